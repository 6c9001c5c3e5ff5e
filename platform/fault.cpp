/*
 * Counts calls by kind and in total in one shared state, and hands out the armed plan once, at the
 * call whose count reaches its number.
 */
#include "fault.h"

#include <array>

namespace Fault {
namespace {

struct State {
    bool armed = false;
    bool fired = false;
    Plan plan;
    std::array<std::uint64_t, static_cast<std::size_t>(Call::Count)> calls{};
};

State& TheState() {
    static State state;
    return state;
}

std::size_t Index(Call call) { return static_cast<std::size_t>(call); }

}  // namespace

void Arm(const Plan& plan) {
    State& state = TheState();
    // Clears the counts too, so nth counts from here.
    state = State{};
    state.plan = plan;
    state.armed = true;
}

void Disarm() { TheState().armed = false; }

bool Fired() { return TheState().fired; }

std::uint64_t Calls(Call call) { return TheState().calls[Index(call)]; }

// The counts grow before the comparison, even when disarmed, so the first call is 1. The returned
// plan lives in the shared state, and the next Arm overwrites it.
const Plan* Strike(Call call) {
    State& state = TheState();
    const std::uint64_t ofKind = ++state.calls[Index(call)];
    const std::uint64_t ofAll = ++state.calls[Index(Call::Any)];
    if (!state.armed) return nullptr;
    const bool matches = state.plan.call == Call::Any ? ofAll == state.plan.nth
                                                      : state.plan.call == call && ofKind == state.plan.nth;
    if (!matches) return nullptr;
    state.armed = false;
    state.fired = true;
    return &state.plan;
}

}  // namespace Fault

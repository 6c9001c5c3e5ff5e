/*
 * Checks what Utils::Base::Release does with the last reference, with one of two and with none
 * left, and what the comparison hooks throw when a class does not override them. Each release test
 * calls Release once, and the Probe's destructor reports into a Destruction that outlives it.
 * LockProbe shows how often the global lock was entered and left.
 */
#include "utils/base.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/lock_probe.h"
#include "support/thrown.h"

namespace {

// What a Probe saw of the global lock when it was destroyed.
struct Destruction {
    bool happened = false;
    // Stays -1 until a Probe is destroyed, so a depth of 0 can only have come from the destructor.
    int lockDepth = -1;
};

// Reports into a struct outside itself, because the result is read after the object is gone. It
// overrides neither Less nor Equals, which the comparison test relies on.
class Probe : public virtual Utils::Base {
public:
    explicit Probe(Destruction& destruction) : destruction_(destruction) {}
    ~Probe() override {
        destruction_.happened = true;
        destruction_.lockDepth = Testing::LockProbe::Depth();
    }

private:
    Destruction& destruction_;
};

TEST(BaseRelease, LastReferenceDestroysTheObjectAfterTheLockIsLeft) {
    Destruction destruction;
    // Made with new and not deleted here, as Release itself must destroy it.
    auto* probe = new Probe(destruction);
    probe->RefCount = 1;
    const Testing::LockProbe lock;

    probe->Release();

    EXPECT_TRUE(destruction.happened);
    EXPECT_EQ(destruction.lockDepth, 0);
    EXPECT_EQ(lock.Enters(), 1);
    EXPECT_EQ(lock.Leaves(), 1);
}

TEST(BaseRelease, AReferenceThatIsNotTheLastKeepsTheObject) {
    Destruction destruction;
    // A local object: Release must not delete it, and its own destructor runs only after the
    // checks.
    Probe probe(destruction);
    probe.RefCount = 2;

    probe.Release();

    EXPECT_EQ(probe.RefCount, 1);
    EXPECT_FALSE(destruction.happened);
}

TEST(BaseRelease, NegativeCountThrowsItsTextAsCharPointerAndKeepsTheObject) {
    Destruction destruction;
    // RefCount is left as constructed, and one Release must bring it to -1. The unique_ptr frees
    // the object, since the failing Release has to leave it alive.
    auto probe = std::make_unique<Probe>(destruction);
    const Testing::LockProbe lock;

    const Testing::Thrown thrown = Testing::CatchThrown([&] { probe->Release(); });

    EXPECT_EQ(thrown.charPointer,
              "Ошибка в методе \"Utils::Base::Release()\".\nОтрицательное значение счётчика указателей.");
    EXPECT_EQ(probe->RefCount, -1);
    EXPECT_FALSE(destruction.happened);
    // The lock must be left on the throwing path as well, or later users of it would be blocked.
    EXPECT_EQ(lock.Depth(), 0);
    EXPECT_EQ(lock.Enters(), 1);
}

struct ComparisonCase {
    const char* hook;
    std::function<void(const Utils::Base&, const Utils::Base&)> call;
    const char* expected;
};

TEST(BaseComparison, HooksThatAreNotOverriddenThrowTheirExplanation) {
    const ComparisonCase cases[] = {
        {"Less", [](const Utils::Base& a, const Utils::Base& b) { (void)a.Less(b); },
         "Этт метод позволяет сравнивать объекты по условию \"меньше\" внутри класса умного указателя.\n"
         "Для использования этого метода необходимо определить его в своём коде.\n"
         "Основной метод \"Utils::Base::Less()\".\n"
         "Тщательно проверьте этот метод, если он нужен."},
        {"Equals", [](const Utils::Base& a, const Utils::Base& b) { (void)a.Equals(b); },
         "Этт метод позволяет сравнивать объекты по условию \"равно\" внутри класса умного указателя.\n"
         "Для использования этого метода необходимо определить его в своём коде.\n"
         "Основной метод \"Utils::Base::Equals()\".\n"
         "Тщательно проверьте этот метод, если он нужен."},
    };
    Destruction destruction;
    const Probe first(destruction);
    const Probe second(destruction);
    for (const ComparisonCase& c : cases) {
        SCOPED_TRACE(c.hook);
        // The hooks must throw a std::string, unlike Release with its char*; the other form would
        // leave text empty and fail the comparison.
        EXPECT_EQ(Testing::CatchThrown([&] { c.call(first, second); }).text, c.expected);
    }
}

}  // namespace

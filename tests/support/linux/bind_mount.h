// A file or folder bound onto another's name (mount --bind) for as long as the object lives, and
// taken away again however the test ends. Without the right to mount (CAP_SYS_ADMIN) nothing is
// bound, and Refusal() says why, for the test to skip with. Header-only: the end-to-end driver,
// a project of its own, uses it too.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace Testing {

class BindMount {
public:
    BindMount(const std::filesystem::path& source, const std::filesystem::path& target)
        : target_(target), error_(::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0 ? 0 : errno) {}
    ~BindMount() {
        if (error_ == 0) ::umount2(target_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    // Empty once bound.
    std::string Refusal() const { return error_ == 0 ? "" : std::string("mount(2) refused: ") + std::strerror(error_); }

private:
    std::filesystem::path target_;
    int error_;
};

}  // namespace Testing

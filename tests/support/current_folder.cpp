#include "current_folder.h"

namespace Testing {

CurrentFolderGuard::CurrentFolderGuard(const std::filesystem::path& folder)
    : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

// A destructor must not throw; the tests never remove the folder they started from.
CurrentFolderGuard::~CurrentFolderGuard() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}

}  // namespace Testing

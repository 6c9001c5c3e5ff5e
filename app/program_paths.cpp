/*
 * Rewrites and compares paths as text: a relative path gets the current folder or its drive put
 * before it, then is split into names and joined again.
 */
#include "program_paths.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "utils/paths.h"
#include "utils/string_s.h"

namespace {

// The first name, a drive or a server, is never popped: in C:\a\..\..\b/ the first ".." removes a,
// the second does nothing, and the result is C:\b. Empty names from doubled or final separators
// drop out.
std::string Normalised(const std::string& path) {
    const bool network = path.starts_with("\\\\");
    std::vector<std::string> names;
    for (std::size_t begin = network ? 2 : 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find_first_of("\\/", begin), path.size());
        std::string name = path.substr(begin, end - begin);
        if (name == "..") {
            if (names.size() > 1) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        begin = end + 1;
    }
    std::string normalised = network ? "\\\\" : "";
    for (std::size_t index = 0; index < names.size(); ++index) normalised += (index ? "\\" : "") + names[index];
    return normalised;
}

}  // namespace

bool SamePath(const std::string& one, const std::string& other) {
    return Utils::StringS::UpperA(one) == Utils::StringS::UpperA(other);
}

bool IsAbsolutePath(const std::string& path) {
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with("\\\\");
}

std::string Absolute(const std::string& path) {
    if (IsAbsolutePath(path)) return Normalised(path);
    const std::string current = Utils::GetCurrentFolder();
    if (path.starts_with("\\")) return Normalised(current.substr(0, 2) + path);
    // Joined without a separator, so this relies on the current folder ending in a backslash.
    return Normalised(current + path);
}

std::string ParentFolder(const std::string& path) {
    // The inner strip makes b the last name of C:\a\b\, so that its parent is C:\a.
    return Utils::StripTrailingBackslash(Utils::GetFolderPart(Utils::StripTrailingBackslash(path)));
}

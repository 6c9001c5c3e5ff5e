/*
 * Both tests judge the text alone, without asking the disk.
 */
#include "program_paths.h"

#include <cctype>

#include "utils/string_s.h"

bool SamePath(const std::string& one, const std::string& other) {
    return Utils::StringS::UpperA(one) == Utils::StringS::UpperA(other);
}

bool IsAbsolutePath(const std::string& path) {
    // C:name has no separator and stays relative to the drive's current folder, so it fails.
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with("\\\\");
}

// Server folders whose symbols.sel the run could not reach, told apart from folders that simply
// hold none: the run passes over both, but tells the trader about the first kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trace.h"
#include "utils/paths.h"

struct UnreachedServer {
    std::string folder;  // the server folder as listed
    std::string reason;  // why its file was not reached, one sentence a trader understands
};

using UnreachedServers = std::vector<UnreachedServer>;

// Called once the search for folder\symbols.sel found no file: kind is what it found, searchError
// the system's last error as the search left it. A folder that simply holds no file, or a folder
// of that name, is traced as not found and yields nothing; a file the search could not reach (a
// name that a Windows name cannot be, a path too long, any failure but "not found") is traced with
// its reason and yields it.
std::optional<UnreachedServer> PassOverFolderWithoutFile(const std::string& folder, const std::string& filePath,
                                                         Utils::PathKind kind, std::uint32_t searchError,
                                                         TraceSink& trace);

// Called once the search found folder\symbols.sel: a path whose full form passes the longest path
// the system's calls take (a short path relative to a deep current folder) is traced as not reached
// and yields its reason, as when the search cannot reach it. Windows takes no such path; Wine 8.0
// opens it, but its final path is then beyond what the checks before the write can look up, or
// beyond what Wine's GetFinalPathNameByHandleA gives (error 234). Nothing for any other path.
std::optional<UnreachedServer> PassOverPathTooLong(const std::string& folder, const std::string& filePath,
                                                   TraceSink& trace);

// One box, before the closing notice, naming every server folder not reached and why; nothing
// when every folder was reached.
void ShowUnreachedServers(const std::string& caption, const UnreachedServers& unreached);

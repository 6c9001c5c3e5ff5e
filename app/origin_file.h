// origin.txt: the file at the root of a terminal's data folder that names the installation folder
// the data folder belongs to. The terminal writes it in UTF-16; copies and other tools leave it in
// UTF-8 or code page 1251, so it is read tolerantly. A file that cannot be read or makes no path
// only means that the folder is no data folder: it never fails the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The path that the bytes of an origin.txt name, in the program's code page: UTF-16LE with or
// without its byte order mark, UTF-8 with or without it, otherwise code page 1251; surrounding
// spaces and line ends and one trailing backslash dropped. Nothing for an empty text, a text of
// more than one line or one longer than a path can be.
std::optional<std::string> OriginFolderText(std::string_view bytes);

// The path that the origin.txt at a path names, as OriginFolderText reads it; nothing when there
// is no such file, or it is unreadable, larger than such a file ever is, or names no path.
std::optional<std::string> OriginFileFolder(const std::string& originFile);

// The names under which the run keeps files of its own beside a symbols.sel: the sorting backup and
// the copies kept of one that cannot be applied. Such a name is the program's, but anything may
// stand at it, and under Wine a delete or a rename through a link there reaches the link's target
// (another terminal's list, a backup elsewhere). So whatever stands at one is looked at first,
// without following a link and without reading it, and nothing but a regular file of one name is
// ever opened, renamed or removed through it.
#pragma once

#include <cstdint>
#include <string>

// What stands at such a name.
enum class AtName : std::uint8_t {
    Nothing,
    File,        // a regular file of this one name
    Link,        // a symbolic link (under Wine told only by its final path) or another reparse point
    Folder,
    Pipe,        // a FIFO
    Device,
    OtherNames,  // a file with other names too (hard links)
};

// Throws the failed call's text.
AtName WhatStandsAt(const std::string& path);

// Whether a regular file of one name stands at path; nothing there is false. Throws the box that
// names path and what stands there when it is anything else, or the failed call's text.
bool OwnFileAt(const std::string& path);

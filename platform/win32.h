// The one header through which the program reaches the operating system's types and constants.
// On Windows it is the real Win32 API; elsewhere it is our own layer that provides the subset of
// Win32 the program uses (platform/linux). Program code calls the system only through Sys (sys.h).
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The process snapshot, which windows.h leaves out.
#include <tlhelp32.h>
#else
#include "linux/win32_api.h"
#endif

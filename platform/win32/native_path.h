// Paths handed to the substitutes go to the file system as they are: a backslash is an ordinary
// character of a Linux name (a user may well call a recording "back\slash.cm8"), never a separator.
// The system's own fixed names (the temp folder, the parameter file beside the program) are built
// with '/'.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace kivic::win32 {

// The path as the file system takes it; a null path gives an empty text.
std::string NativePath(const char* path);

// Copies a text out the way the path queries do: when it fits with its NUL, returns its length;
// otherwise leaves the buffer alone and returns the size needed, NUL included.
DWORD CopyTextOut(const std::string& text, DWORD bufferLength, LPSTR buffer);

} // namespace kivic::win32

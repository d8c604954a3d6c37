// The platform opens files only where a name is a regular file: a FIFO keeps open() or a read waiting
// for good, a device such as /dev/zero never ends, a folder or a socket holds no bytes to read. Every
// opener of the platform (file handles, copies, private profiles, AVI files) goes through here, so the
// rule and the errors that name what a name is instead are the same everywhere.
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/win32/types.h"

namespace kivic::win32 {

// ERROR_SUCCESS for a regular file, else the code that names what the name is (ERROR_NAME_IS_FOLDER,
// ERROR_NAME_IS_PIPE, ERROR_NAME_IS_DEVICE, ERROR_NAME_IS_SOCKET).
DWORD NotAFileError(mode_t mode);

// What opening the name as a file meets first: ERROR_SUCCESS for a regular file, ERROR_FILE_NOT_FOUND
// or ERROR_PATH_NOT_FOUND when there is nothing of that name, else the code that names what it is.
DWORD FileNameError(const std::string& path);

// open(2) that never waits on the name and keeps the descriptor only for a regular file; a write-only
// open may also reach a character device (the null device, a full-disk device), whose writes neither
// wait nor pile up. -1 otherwise, with the last error set: the code that names what the name is, or
// the open's own failure (a missing file or folder, ERROR_FILE_EXISTS for O_EXCL).
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// For the readers of settings files (private profiles, the framework's settings): true when error says
// the file is there but was not read (no regular file, too large, unreadable). The debug output then
// names the file and the reason, once for each name, as its settings are neither read nor saved.
bool SettingsFileRefused(const std::string& path, DWORD error);

} // namespace kivic::win32

// System error codes that the substitutes set through SetLastError, and GetLastError itself.
#pragma once

#include <string>

#include "platform/win32/types.h"

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_LOCKED 158L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_GEN_FAILURE 31L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_DISCARDED 157L

// Names that are no regular file, refused where a file is opened. The platform's own codes: bit 29 is
// the one the system leaves to applications, so no system code can ever mean one of these.
#define ERROR_NAME_IS_FOLDER 0x20000001L
#define ERROR_NAME_IS_PIPE 0x20000002L
#define ERROR_NAME_IS_DEVICE 0x20000003L
#define ERROR_NAME_IS_SOCKET 0x20000004L

// The calling thread's last error (thread-local, set by every substitute that can fail).
DWORD GetLastError();
void SetLastError(DWORD code);

// Maps a C library errno value to the nearest system error code.
DWORD Win32ErrorFromErrno(int err);

namespace kivic::win32 {
// The system's text of an error code (FormatMessage's) on one line; empty when it has none.
std::string SystemMessageText(DWORD code);
} // namespace kivic::win32

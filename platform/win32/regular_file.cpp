/*
 * Opens a name only when it is a regular file, or a character device for a write-only open, and
 * turns what stat reports about any other name into a Windows-style error code. OpenRegularFile
 * opens without waiting and checks the opened descriptor's mode with fstat. It then clears
 * O_NONBLOCK again. When open fails, OpenError stats the name to say what is there before it falls
 * back on the errno. FileNameError gives the same answer without opening anything.
 * SettingsFileRefused reports a settings file that exists but was not read, once per path, under a
 * process-wide mutex.
 */
#include "platform/win32/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>

#include "platform/win32/errors.h"
#include "platform/win32/system.h"

namespace kivic::win32 {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing file in a missing folder is a path error, as on Windows.
DWORD MissingError(const std::string& path) {
    // Only the last slash counts: for "/a/b/c" the parent tested is "/a/b". A bare name, or a name
    // right under the root (slash at 0), is always a missing file.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    return IsFolder(path.substr(0, slash)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

bool Allowed(mode_t mode, int flags) {
    // O_ACCMODE masks the access bits, so O_WRONLY|O_CREAT still counts as write-only. A character
    // device opened for reading or read-write is refused.
    return S_ISREG(mode) || ((flags & O_ACCMODE) == O_WRONLY && S_ISCHR(mode));
}

// Why open(2) failed: what the name is when it is there (a socket, a FIFO without a reader, a folder
// opened for writing), else the failure itself.
DWORD OpenError(int err, const std::string& path, int flags) {
    struct stat info;
    // EEXIST skips the look, since with O_EXCL the name is there by definition and the caller
    // hears that it exists. Otherwise a name that stat finds but that the flags don't allow is
    // named by its kind. For example, a folder opened write-only gives ERROR_NAME_IS_FOLDER, not
    // the errno's translation.
    if (err != EEXIST && ::stat(path.c_str(), &info) == 0 && !Allowed(info.st_mode, flags)) {
        return NotAFileError(info.st_mode);
    }
    switch (err) {
    case ENOENT:
        return MissingError(path);
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    default:
        return Win32ErrorFromErrno(err);
    }
}

} // namespace

DWORD NotAFileError(mode_t mode) {
    if (S_ISREG(mode)) {
        return ERROR_SUCCESS;
    }
    if (S_ISDIR(mode)) {
        return ERROR_NAME_IS_FOLDER;
    }
    if (S_ISFIFO(mode)) {
        return ERROR_NAME_IS_PIPE;
    }
    if (S_ISSOCK(mode)) {
        return ERROR_NAME_IS_SOCKET;
    }
    // Whatever is left, character and block devices included.
    return ERROR_NAME_IS_DEVICE;
}

DWORD FileNameError(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // A failed stat maps like a failed read-only open, so a missing name gives
        // ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
        return OpenError(errno, path, O_RDONLY);
    }
    return NotAFileError(info.st_mode);
}

int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
    // O_NONBLOCK keeps open() of a FIFO without a peer from waiting.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        SetLastError(OpenError(errno, path, flags));
        return -1;
    }
    struct stat info;
    // The check uses fstat on the descriptor, not the name, so it judges what was actually opened.
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        SetLastError(Win32ErrorFromErrno(err));
        return -1;
    }
    if (!Allowed(info.st_mode, flags)) {
        ::close(fd);
        SetLastError(NotAFileError(info.st_mode));
        return -1;
    }
    // Reads and writes of the file wait as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The last error is cleared on success too, so callers may read it after any call.
    SetLastError(ERROR_SUCCESS);
    return fd;
}

bool SettingsFileRefused(const std::string& path, DWORD error) {
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return false;
    }
    // Heap objects that are never deleted, so the statics outlive static destruction.
    static std::mutex* mutex = new std::mutex;
    static auto* reported = new std::set<std::string>;
    std::lock_guard lock(*mutex);
    // insert() reports true only for a path's first refusal; later refusals stay silent but still
    // set the last error and return true.
    if (reported->insert(path).second) {
        const std::string text = "Settings file " + path + ": " + SystemMessageText(error) +
                                 " Settings are neither read nor saved.\n";
        OutputDebugStringA(text.c_str());
    }
    SetLastError(error);
    return true;
}

} // namespace kivic::win32

// Names in the file system: delete, move, copy, attributes, folders, the current and temp folders.
#include "platform/win32/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/native_path.h"
#include "platform/win32/regular_file.h"

using kivic::win32::CopyTextOut;
using kivic::win32::NativePath;

namespace {

// Turns the current errno into the last error, so it must run before any other call that could
// change errno.
void SetErrnoError() {
    SetLastError(Win32ErrorFromErrno(errno));
}

// Each success clears the last error to ERROR_SUCCESS, so a caller never reads a stale code after
// TRUE.
BOOL Succeeded() {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Sets code as the last error and returns FALSE, so a failing branch ends in a single return
// statement.
BOOL Failed(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// stat follows symbolic links, so a link to a folder passes the S_ISDIR checks below as a folder.
bool StatPath(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info) == 0;
}

// True when the part of path before its last '/' is missing or is not a folder. A name with no
// slash, or whose only slash is the first character (as in "/x"), has the current or root folder
// as parent, which is taken as present. Example: "/a/b/c" checks "/a/b".
bool ParentMissing(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    struct stat info;
    return !StatPath(path.substr(0, slash), info) || !S_ISDIR(info.st_mode);
}

// ENOENT alone cannot tell a missing file from a missing folder on the way. For "/no/such/file"
// with "/no/such" absent this gives ERROR_PATH_NOT_FOUND; every other case takes the plain errno
// mapping.
DWORD NameError(int err, const std::string& path) {
    if (err == ENOENT && ParentMissing(path)) {
        return ERROR_PATH_NOT_FOUND;
    }
    return Win32ErrorFromErrno(err);
}

// Copies the bytes of one open file to another; false with errno set on failure.
bool CopyBytes(int from, int to) {
    // One buffer of 1 << 20 bytes (1 MiB) per copy, held on the heap rather than the stack.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // A read of 0 bytes is the end of the source; a failed read interrupted by a signal is
        // retried.
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        ssize_t done = 0;
        // write may take fewer bytes than given, so the rest of this chunk is written from done
        // onward before the next read.
        while (done < got) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            done += put;
        }
    }
}

// The source must be a regular file. The target gets the source's permission bits (st_mode & 0777,
// then reduced by the umask). With failIfExists, O_EXCL makes an existing target fail with
// ERROR_FILE_EXISTS; otherwise an existing target is truncated.
BOOL CopyNative(const std::string& source, const std::string& target, bool failIfExists) {
    const int from = kivic::win32::OpenRegularFile(source, O_RDONLY);
    // Returns at once, leaving the last error as OpenRegularFile left it.
    if (from < 0) {
        return FALSE;
    }
    struct stat info;
    if (::fstat(from, &info) != 0) {
        const int err = errno;
        ::close(from);
        return Failed(Win32ErrorFromErrno(err));
    }
    const int to = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC),
                          info.st_mode & 0777);
    if (to < 0) {
        const int err = errno;
        ::close(from);
        return Failed(err == EEXIST ? ERROR_FILE_EXISTS : NameError(err, target));
    }
    const bool copied = CopyBytes(from, to);
    // errno is saved before the closes, which may overwrite it, so a failed copy reports the cause
    // CopyBytes met.
    const int err = errno;
    ::close(from);
    // A close error on the target counts only when every byte was copied; after a failed copy the
    // copy's own error is reported instead.
    if (::close(to) != 0 && copied) {
        return Failed(Win32ErrorFromErrno(errno));
    }
    if (!copied) {
        ::unlink(target.c_str());
        return Failed(Win32ErrorFromErrno(err));
    }
    return Succeeded();
}

// The checks run before rename because rename replaces an existing target without asking. Without
// MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS, and replacing when
// either side is a folder fails with ERROR_ACCESS_DENIED.
BOOL MoveNative(const std::string& source, const std::string& target, DWORD flags) {
    struct stat sourceInfo;
    if (!StatPath(source, sourceInfo)) {
        return Failed(NameError(errno, source));
    }
    struct stat targetInfo;
    if (StatPath(target, targetInfo)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            return Failed(ERROR_ALREADY_EXISTS);
        }
        if (S_ISDIR(targetInfo.st_mode) || S_ISDIR(sourceInfo.st_mode)) {
            return Failed(ERROR_ACCESS_DENIED);
        }
    }
    if (::rename(source.c_str(), target.c_str()) == 0) {
        return Succeeded();
    }
    // EXDEV means the two names lie on different file systems, where rename cannot work. When the
    // caller allows copies, a file (never a folder) is copied and the source unlinked; success is
    // reported once the copy is made.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(sourceInfo.st_mode)) {
        if (!CopyNative(source, target, false)) {
            return FALSE;
        }
        ::unlink(source.c_str());
        return Succeeded();
    }
    return Failed(NameError(errno, target));
}

} // namespace

BOOL DeleteFileA(LPCSTR fileName) {
    const std::string path = NativePath(fileName);
    struct stat info;
    // The folder test comes first so a folder fails with ERROR_ACCESS_DENIED, not with whatever
    // errno unlink would give for it.
    if (StatPath(path, info) && S_ISDIR(info.st_mode)) {
        return Failed(ERROR_ACCESS_DENIED);
    }
    if (::unlink(path.c_str()) != 0) {
        return Failed(NameError(errno, path));
    }
    return Succeeded();
}

// Moving a file to another file system copies it, as the plain move does on Windows.
BOOL MoveFileA(LPCSTR existing, LPCSTR newName) {
    return MoveNative(NativePath(existing), NativePath(newName), MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
    // MoveNative looks only at the MOVEFILE_REPLACE_EXISTING and MOVEFILE_COPY_ALLOWED bits of
    // flags.
    return MoveNative(NativePath(existing), NativePath(newName), flags);
}

BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists) {
    return CopyNative(NativePath(existing), NativePath(newName), failIfExists);
}

// Builds the attributes from stat: folder; read-only when the owner write bit is clear; hidden for
// a name that starts with '.' and is neither "." nor "..". When none applies the result is
// FILE_ATTRIBUTE_NORMAL, so a success never returns 0. Example: a writable "/home/u/.cfg" gives
// FILE_ATTRIBUTE_HIDDEN only.
DWORD GetFileAttributesA(LPCSTR fileName) {
    const std::string path = NativePath(fileName);
    struct stat info;
    if (path.empty() || !StatPath(path, info)) {
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : NameError(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    if (!(info.st_mode & S_IWUSR)) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    // A trailing '/' leaves name empty, so such a path is never marked hidden.
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 1 && name[0] == '.' && name != "..") {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    SetLastError(ERROR_SUCCESS);
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES /*security*/) {
    const std::string path = NativePath(pathName);
    // The mode 0777 is reduced by the process umask; ENOENT, a missing parent, becomes
    // ERROR_PATH_NOT_FOUND.
    if (::mkdir(path.c_str(), 0777) != 0) {
        return Failed(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    }
    return Succeeded();
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
    const std::string path = NativePath(pathName);
    if (::rmdir(path.c_str()) != 0) {
        // ENOTDIR becomes ERROR_DIRECTORY; every other error goes through NameError.
        return Failed(errno == ENOTDIR ? ERROR_DIRECTORY : NameError(errno, path));
    }
    return Succeeded();
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    // getcwd with a null buffer and size 0 allocates a buffer of the needed length, which is freed
    // once the text is copied.
    char* current = ::getcwd(nullptr, 0);
    if (!current) {
        SetErrnoError();
        return 0;
    }
    const std::string text = current;
    std::free(current);
    SetLastError(ERROR_SUCCESS);
    return CopyTextOut(text, bufferLength, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
    const std::string path = NativePath(pathName);
    if (::chdir(path.c_str()) != 0) {
        // Here ENOENT becomes ERROR_FILE_NOT_FOUND, not ERROR_PATH_NOT_FOUND as in
        // CreateDirectoryA.
        return Failed(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(errno));
    }
    return Succeeded();
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    const char* fromEnvironment = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, and the folder is not checked to exist. A '/' is added only
    // when missing, so "/tmp" and "/tmp/" both give "/tmp/".
    std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    SetLastError(ERROR_SUCCESS);
    return CopyTextOut(folder, bufferLength, buffer);
}

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes) {
    const std::string path = directoryName != nullptr ? NativePath(directoryName) : std::string(".");
    struct statvfs info;
    if (path.empty()) {
        return Failed(ERROR_PATH_NOT_FOUND);
    }
    if (::statvfs(path.c_str(), &info) != 0) {
        return Failed(NameError(errno, path));
    }
    // The block counts are in units of f_frsize, with f_bsize used when f_frsize is 0. Example: a
    // unit of 4096 and f_bavail 1000 give 4096000 bytes available.
    const ULONGLONG unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    if (freeBytesAvailableToCaller) {
        freeBytesAvailableToCaller->QuadPart = unit * info.f_bavail;
    }
    if (totalNumberOfBytes) {
        totalNumberOfBytes->QuadPart = unit * info.f_blocks;
    }
    if (totalNumberOfFreeBytes) {
        totalNumberOfFreeBytes->QuadPart = unit * info.f_bfree;
    }
    return Succeeded();
}

// A relative name is joined to the current folder, then its parts are folded. Example: with
// current folder "/home/u", "a/./b/../c" gives "/home/u/a/c", and filePart points at "c" inside
// buffer. A ".." at the root stays at the root, so "/.." gives "/".
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
    if (filePart) {
        *filePart = nullptr;
    }
    const std::string path = NativePath(fileName);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string joined = path;
    if (path[0] != '/') {
        char* current = ::getcwd(nullptr, 0);
        if (!current) {
            SetErrnoError();
            return 0;
        }
        joined = std::string(current) + "/" + path;
        std::free(current);
    }
    // Folds "." and ".." and repeated slashes without asking the file system, as the original does.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string full;
    for (const auto& part : parts) {
        full += '/';
        full += part;
    }
    // When every part folds away (as in "/" or "/a/..") the result is the root; a trailing '/' on
    // the given name is kept on the result.
    if (full.empty()) {
        full.push_back('/');
    } else if (path.back() == '/') {
        full += '/';
    }
    SetLastError(ERROR_SUCCESS);
    const DWORD result = CopyTextOut(full, bufferLength, buffer);
    // filePart is set only when result is below bufferLength and the result does not end in '/';
    // it points just past the last '/' in buffer.
    if (filePart && result < bufferLength && full.back() != '/') {
        *filePart = buffer + full.find_last_of('/') + 1;
    }
    return result;
}

// File handles over POSIX descriptors. The descriptor's own offset is the file pointer, so it moves
// with every read and write exactly as the handle's pointer does.
#include "platform/win32/files.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/errors.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/native_path.h"
#include "platform/win32/regular_file.h"
#include "platform/win32/write_fault.h"

namespace kivic::win32 {
namespace {

// Owns one descriptor, closed when the last shared_ptr to the object is gone. It keeps the access
// mask given at open and the path passed to WriteFaultInjected.
class FileObject : public KernelObject {
public:
    FileObject(int fd, DWORD access, std::string path) : fd_(fd), access_(access), path_(std::move(path)) {}
    ~FileObject() override { ::close(fd_); }
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }
    // access_ is CreateFileA's desiredAccess; only its GENERIC_READ and GENERIC_WRITE bits are
    // tested.
    bool CanRead() const { return access_ & GENERIC_READ; }
    bool CanWrite() const { return access_ & GENERIC_WRITE; }

private:
    int fd_;
    DWORD access_;
    std::string path_;
};

// Callers treat a null result as failure and return at once without setting a last error of their
// own.
std::shared_ptr<FileObject> FileOf(HANDLE file) {
    return LookupHandleAs<FileObject>(file);
}

void SetErrnoError() {
    SetLastError(Win32ErrorFromErrno(errno));
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Moves the descriptor's offset; false with the last error set on failure.
// A target beyond maxPosition is refused without moving.
bool Seek(int fd, LONGLONG distance, DWORD moveMethod, LONGLONG maxPosition, LONGLONG& newPosition) {
    int whence;
    switch (moveMethod) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // For FILE_CURRENT and FILE_END the base comes from an lseek of 0, which does not move the
    // offset. The target is computed here and set with SEEK_SET, so every range check happens
    // before the offset moves.
    LONGLONG base = 0;
    if (whence != SEEK_SET) {
        const off_t here = ::lseek(fd, 0, whence);
        if (here < 0) {
            SetErrnoError();
            return false;
        }
        base = here;
    }
    // A target below 0, or a sum past LLONG_MAX, fails with ERROR_NEGATIVE_SEEK and leaves the
    // offset where it was. Example: offset 10 with distance -11 gives -1, so it is refused.
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > LLONG_MAX - distance)) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    if (base + distance > maxPosition) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const off_t target = ::lseek(fd, base + distance, SEEK_SET);
    if (target < 0) {
        SetErrnoError();
        return false;
    }
    newPosition = target;
    return true;
}

bool FileSize(int fd, LONGLONG& size) {
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        SetErrnoError();
        return false;
    }
    size = info.st_size;
    return true;
}

// The course ReadFile and WriteFile share: the handle's access, then short transfers from the
// descriptor continued until count bytes have moved; only a read stops early, at the end of the file.
template <typename Byte, typename Transfer>
BOOL MoveBytes(HANDLE file, bool writing, Byte* buffer, DWORD count, LPDWORD moved, Transfer transfer) {
    // moved is zeroed first, so it reads 0 after every early failure.
    if (moved) {
        *moved = 0;
    }
    auto object = FileOf(file);
    if (!object) {
        return FALSE;
    }
    if (writing ? !object->CanWrite() : !object->CanRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A null buffer is accepted only together with a count of 0.
    if (!buffer && count > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An injected fault fails the write before any byte moves; the last error is mapped from
    // whatever errno holds at that point.
    if (writing && count > 0 && WriteFaultInjected(object->Path(), count)) {
        SetErrnoError();
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = transfer(object->Descriptor(), buffer + done, count - done);
        // An error after some bytes moved still reports those bytes through moved, together with
        // FALSE.
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetErrnoError();
            if (moved) {
                *moved = done;
            }
            return FALSE;
        }
        // A read of 0 bytes is the end of the file: the call succeeds with fewer bytes than asked,
        // or with 0 bytes at the end.
        if (n == 0 && !writing) {
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (moved) {
        *moved = done;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

} // namespace
} // namespace kivic::win32

using namespace kivic::win32;

// shareMode, flagsAndAttributes and templateFile are ignored. GENERIC_WRITE alone opens O_WRONLY,
// together with GENERIC_READ it opens O_RDWR, and every other mask opens O_RDONLY, including a
// mask with neither bit.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    const std::string path = NativePath(fileName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = desiredAccess & GENERIC_READ;
    const bool write = desiredAccess & GENERIC_WRITE;
    int flags = (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // O_TRUNC is only taken with write access, so TRUNCATE_EXISTING without GENERIC_WRITE
        // fails with ERROR_INVALID_PARAMETER.
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Existence is tested before the open, since after O_CREAT the file always exists. It matters
    // only for CREATE_ALWAYS and OPEN_ALWAYS, which succeed with ERROR_ALREADY_EXISTS as the last
    // error when the file was already there.
    const bool existed = Exists(path);
    const int fd = OpenRegularFile(path, flags);
    if (fd < 0) {
        return INVALID_HANDLE_VALUE;
    }
    // The FileObject takes over the descriptor, so the descriptor is closed together with the
    // handle.
    HANDLE handle = InsertHandle(std::make_shared<FileObject>(fd, desiredAccess, path));
    const bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID /*overlapped*/) {
    return MoveBytes(file, false, static_cast<char*>(buffer), bytesToRead, bytesRead,
                     [](int fd, char* p, DWORD n) { return ::read(fd, p, n); });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID /*overlapped*/) {
    return MoveBytes(file, true, static_cast<const char*>(buffer), bytesToWrite, bytesWritten,
                     [](int fd, const char* p, DWORD n) { return ::write(fd, p, n); });
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    auto object = FileOf(file);
    if (!object) {
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high half the distance is a signed 32-bit value and the result must fit 32 bits.
    LONGLONG move = distance;
    // The two 32-bit words form one signed 64-bit distance: high 1 with low 0 gives 4294967296,
    // and high -1 with low 0xFFFFFFFF gives -1.
    if (distanceHigh) {
        move = static_cast<LONGLONG>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                     static_cast<DWORD>(distance));
    }
    LONGLONG position = 0;
    const LONGLONG maxPosition = distanceHigh ? LLONG_MAX : 0xFFFFFFFFll;
    if (!Seek(object->Descriptor(), move, moveMethod, maxPosition, position)) {
        return INVALID_SET_FILE_POINTER;
    }
    // Seek never yields a negative position, so this shift gives the high word of the new
    // position.
    if (distanceHigh) {
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position);
}

// Works like SetFilePointer with a full 64-bit distance and no 32-bit cap; newPosition may be
// null.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod) {
    auto object = FileOf(file);
    if (!object) {
        return FALSE;
    }
    LONGLONG position = 0;
    if (!Seek(object->Descriptor(), distance.QuadPart, moveMethod, LLONG_MAX, position)) {
        return FALSE;
    }
    if (newPosition) {
        newPosition->QuadPart = position;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Returns the low 32 bits and passes the high ones through fileSizeHigh when given. Example: a
// 5368709120-byte file gives high 1 and low 1073741824.
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    auto object = FileOf(file);
    LONGLONG size = 0;
    if (!object || !FileSize(object->Descriptor(), size)) {
        return INVALID_FILE_SIZE;
    }
    if (fileSizeHigh) {
        *fileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size) >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
    auto object = FileOf(file);
    LONGLONG bytes = 0;
    if (!object || !FileSize(object->Descriptor(), bytes)) {
        return FALSE;
    }
    if (size) {
        size->QuadPart = bytes;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
    auto object = FileOf(file);
    if (!object) {
        return FALSE;
    }
    if (!object->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const off_t here = ::lseek(object->Descriptor(), 0, SEEK_CUR);
    // The file is cut at the current offset, or grown to it with zero bytes when the offset lies
    // past the end.
    if (here < 0 || ::ftruncate(object->Descriptor(), here) != 0) {
        SetErrnoError();
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto object = FileOf(file);
    if (!object) {
        return FALSE;
    }
    // EINVAL, which fsync returns for a descriptor it cannot sync (such as a character device a
    // write-only handle may open), counts as success.
    if (::fsync(object->Descriptor()) != 0 && errno != EINVAL) {
        SetErrnoError();
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

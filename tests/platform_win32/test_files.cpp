/*
 * Checks the Win32 file calls of platform/win32 against real files on a POSIX system, each test in
 * its own TempFolder. Handles come from OpenWith, and tests check both the return value and
 * GetLastError, which some calls set on success too, as OPEN_ALWAYS and CREATE_ALWAYS do when the
 * file already exists. Paths use '/' as the separator, and a backslash is an ordinary name
 * character. FIFOs, folders, devices and sockets are refused at open, and a FifoRelease guard
 * reports whether any open waited on the FIFO.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>

#include "platform/win32/win32.h"
#include "support/fifo_release.h"
#include "temp_folder.h"

namespace {

// Read sharing and normal attributes are fixed so that callers vary only the access and the
// disposition.
HANDLE OpenWith(const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// A fatal assertion here returns only from this helper, so the calling test carries on after a
// failed write.
void WriteAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

} // namespace

TEST(Files, WriteReadCountsAndEndOfFile) {
    TempFolder temp;
    const std::string path = temp.File("data.bin");
    HANDLE file = OpenWith(path, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    WriteAll(file, "0123456789");
    EXPECT_TRUE(CloseHandle(file));

    file = OpenWith(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    // The 99 shows that each read overwrites got, down to the zero at end of file.
    DWORD got = 99;
    ASSERT_TRUE(ReadFile(file, buffer, 4, &got, nullptr));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Ten bytes were written and four read, so the 16-byte request gets the remaining 6.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &got, nullptr));
    EXPECT_EQ(got, 6u); // short read at the end
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &got, nullptr));
    EXPECT_EQ(got, 0u); // at the end: success with nothing read
    // Writing through a read-only handle is refused.
    EXPECT_FALSE(WriteFile(file, "x", 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
    // The first close already released the handle, so a second close fails.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Walks all five dispositions on one name: CREATE_NEW fails on an existing file, OPEN_ALWAYS keeps
// the contents, and CREATE_ALWAYS and TRUNCATE_EXISTING empty them.
TEST(Files, Dispositions) {
    TempFolder temp;
    const std::string path = temp.File("d.txt");
    EXPECT_EQ(OpenWith(path, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The missing folder on the way makes this ERROR_PATH_NOT_FOUND rather than
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(OpenWith(temp.File("no/such/d.txt"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    HANDLE file = OpenWith(path, GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteAll(file, "abc");
    CloseHandle(file);
    EXPECT_EQ(OpenWith(path, GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    file = OpenWith(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    // Here the code reports that the file existed; the open itself succeeded.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(file, nullptr), 3u); // kept
    CloseHandle(file);

    file = OpenWith(path, GENERIC_WRITE, CREATE_ALWAYS);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(file, nullptr), 0u); // emptied
    WriteAll(file, "xyz");
    CloseHandle(file);

    file = OpenWith(path, GENERIC_WRITE, TRUNCATE_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    CloseHandle(file);
    EXPECT_EQ(OpenWith(temp.Path(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE); // a folder
}

// Because '/' is the only separator, "back\\slash.dat" is one file in the temp folder: no "back"
// entry exists, FindFirstFileA matches it with a backslash in the pattern, and GetFullPathNameA
// keeps the name whole after the last '/'.
TEST(Files, ABackslashIsACharacterOfTheName) {
    TempFolder temp;
    const std::string path = temp.File("back\\slash.dat");
    HANDLE file = OpenWith(path, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteAll(file, "one name");
    CloseHandle(file);
    EXPECT_EQ(TempFolder::Read(temp.File("back\\slash.dat")), "one name");
    EXPECT_EQ(GetFileAttributesA(temp.File("back").c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(temp.File("back\\*.dat").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "back\\slash.dat");
    FindClose(search);
    char full[4096];
    ASSERT_GT(GetFullPathNameA(path.c_str(), sizeof full, full, nullptr), 0u);
    EXPECT_EQ(std::string(full).substr(std::string(full).rfind('/')), "/back\\slash.dat");
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

// Names that are no regular file are not opened, and open() never waits on them: a FIFO, a folder, a
// device and a socket, each refused with the error that names it. A write-only handle may still go to
// a character device.
TEST(Files, OnlyRegularFilesOpenAndNothingWaits) {
    TempFolder temp;
    const std::string fifo = temp.File("rec.cm8");
    ASSERT_TRUE(FifoRelease::Make(fifo));
    const std::string folder = temp.File("folder.cm8");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string socketPath = temp.File("sock.cm8");
    // Binding without listening is enough to leave a socket entry at socketPath for the open
    // below.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address was zeroed and the path is shorter than sun_path, so copying only its characters
    // still leaves a terminating zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        DWORD access;
        DWORD error;
        const char* text;
    };
    // A FIFO is tried both for reading and for writing, since a plain POSIX open of either end
    // without the other can block; each case also checks the system text for its code.
    const Case cases[] = {
        {fifo, GENERIC_READ, ERROR_NAME_IS_PIPE, "The name is a pipe (FIFO), not a file."},
        {fifo, GENERIC_WRITE, ERROR_NAME_IS_PIPE, "The name is a pipe (FIFO), not a file."},
        {folder, GENERIC_READ, ERROR_NAME_IS_FOLDER, "The name is a folder, not a file."},
        {folder, GENERIC_WRITE, ERROR_NAME_IS_FOLDER, "The name is a folder, not a file."},
        {"/dev/zero", GENERIC_READ, ERROR_NAME_IS_DEVICE, "The name is a device, not a file."},
        {socketPath, GENERIC_READ, ERROR_NAME_IS_SOCKET, "The name is a socket, not a file."},
    };
    const FifoRelease guard({fifo});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HANDLE opened = OpenWith(c.path, c.access, OPEN_EXISTING);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(opened, INVALID_HANDLE_VALUE);
        if (opened != INVALID_HANDLE_VALUE)
            CloseHandle(opened); // an end left open would keep the FIFO's next reader waiting
        char text[256] = {};
        // FORMAT_MESSAGE_MAX_WIDTH_MASK drops line breaks, so the text matches the bare sentence.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, c.error, 0, text,
                       sizeof text, nullptr);
        EXPECT_STREQ(text, c.text);
    }
    // Copying from the FIFO must fail with the same code and not wait for a writer.
    EXPECT_FALSE(CopyFileA(fifo.c_str(), temp.File("copy.cm8").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NAME_IS_PIPE));
    EXPECT_FALSE(guard.Released()) << "an open waited for the other end of the FIFO";
    // The FIFO is still in place after the refused opens and the copy.
    EXPECT_TRUE(FifoRelease::IsFifo(fifo));
    ::close(listener);

    // As the comment above allows, a write-only handle to a character device opens and takes
    // writes.
    HANDLE sink = OpenWith("/dev/null", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(sink, INVALID_HANDLE_VALUE);
    WriteAll(sink, "gone");
    CloseHandle(sink);
}

// Seeks to 5 GiB + 123 with split halves, writes four bytes there, and checks that the size and
// pointer calls report the same 64-bit value.
TEST(Files, PositionsPastFourGiB) {
    TempFolder temp;
    const std::string path = temp.File("sparse.bin");
    HANDLE file = OpenWith(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const LONGLONG far = 5LL * 1024 * 1024 * 1024 + 123; // 5 GiB + 123
    // 5 GiB + 123 is 0x14000007B: high half 1, low half 0x4000007B.
    LONG high = static_cast<LONG>(far >> 32);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(static_cast<DWORD>(far)), &high, FILE_BEGIN);
    // A low half could equal INVALID_SET_FILE_POINTER on success, so success is read from
    // GetLastError.
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(low, static_cast<DWORD>(far));
    EXPECT_EQ(high, 1);
    WriteAll(file, "tail");

    DWORD sizeHigh = 0;
    // far + 4 is 0x14000007F, reported as low half 0x4000007F and high half 1.
    EXPECT_EQ(GetFileSize(file, &sizeHigh), static_cast<DWORD>(far + 4));
    EXPECT_EQ(sizeHigh, 1u);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, far + 4);

    // Back from the end, then read the bytes just written.
    LARGE_INTEGER move;
    // Four bytes back from the end is where "tail" starts, at far.
    move.QuadPart = -4;
    LARGE_INTEGER now;
    ASSERT_TRUE(SetFilePointerEx(file, move, &now, FILE_END));
    EXPECT_EQ(now.QuadPart, far);
    char buffer[8] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "tail");

    // The hole before reads as zeros.
    high = 1;
    // High half 1 and low half 0 give 4 GiB, inside the unwritten hole below far.
    SetFilePointer(file, 0, &high, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(file, buffer, 4, &got, nullptr));
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
    CloseHandle(file);
}

// INVALID_SET_FILE_POINTER is both the failure value and a possible low half, so callers must tell
// them apart by GetLastError.
TEST(Files, PointerWhoseLowHalfIsAllOnes) {
    TempFolder temp;
    HANDLE file = OpenWith(temp.File("p.bin"), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    LONG high = 0;
    // Setting 77 first shows that a successful call clears the last error.
    SetLastError(77);
    // With a high half given, -1 is read as the unsigned low half 0xFFFFFFFF, so the position is 4
    // GiB minus 1.
    EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)); // 0xFFFFFFFF is a valid position
    EXPECT_EQ(high, 0);

    // Before the start: a real failure, and the pointer stays where it was.
    SetFilePointer(file, 10, nullptr, FILE_BEGIN);
    // 10 - 20 is -10, which is before the start, so the move fails and the pointer stays at 10.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);

    // Without a high half the result must fit 32 bits.
    high = 1;
    SetFilePointer(file, 0, &high, FILE_BEGIN);
    // Position 4 GiB does not fit in 32 bits when no high half is asked for, so the call fails;
    // only a nonzero error is required.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(NO_ERROR));
    CloseHandle(file);
}

TEST(Files, SetEndOfFileCutsAtThePointer) {
    TempFolder temp;
    const std::string path = temp.File("cut.bin");
    HANDLE file = OpenWith(path, GENERIC_WRITE, CREATE_ALWAYS);
    WriteAll(file, "0123456789");
    SetFilePointer(file, 4, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    EXPECT_EQ(TempFolder::Read(path), "0123");
}

TEST(Files, DeleteMoveCopy) {
    TempFolder temp;
    const std::string a = temp.File("a.txt");
    const std::string b = temp.File("b.txt");
    const std::string c = temp.File("c.txt");
    TempFolder::Write(a, "first");
    TempFolder::Write(b, "second");

    EXPECT_FALSE(MoveFileA(a.c_str(), b.c_str())); // never replaces
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(TempFolder::Read(b), "first");
    EXPECT_EQ(GetFileAttributesA(a.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // TRUE fails if the target exists: c is absent for the first copy and present for the second.
    ASSERT_TRUE(CopyFileA(b.c_str(), c.c_str(), TRUE));
    EXPECT_EQ(TempFolder::Read(c), "first");
    EXPECT_FALSE(CopyFileA(b.c_str(), c.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    ASSERT_TRUE(MoveFileA(c.c_str(), a.c_str()));
    EXPECT_EQ(TempFolder::Read(a), "first");

    EXPECT_TRUE(DeleteFileA(a.c_str()));
    EXPECT_FALSE(DeleteFileA(a.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // DeleteFileA does not remove folders and reports ERROR_ACCESS_DENIED for one.
    EXPECT_FALSE(DeleteFileA(temp.Path().c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// RemoveDirectoryA refuses a folder that still holds a file and succeeds once the folder is
// emptied; FILE_ATTRIBUTE_DIRECTORY tells the folder from the file.
TEST(Files, FoldersAndAttributes) {
    TempFolder temp;
    const std::string sub = temp.File("sub");
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    TempFolder::Write(sub + "/f", "x");
    EXPECT_EQ(GetFileAttributesA((sub + "/f").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(RemoveDirectoryA(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    DeleteFileA((sub + "/f").c_str());
    EXPECT_TRUE(RemoveDirectoryA(sub.c_str()));
}

// Changes the current folder and TMPDIR, and puts the saved values back before the end.
TEST(Files, CurrentTempAndFullPaths) {
    TempFolder temp;
    char saved[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof(saved), saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(temp.Path().c_str()));
    char buffer[4096];
    const DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
    char expected[4096];
    // realpath resolves links in the temp path, and the current folder must read back in that
    // resolved form.
    ASSERT_NE(realpath(temp.Path().c_str(), expected), nullptr);
    EXPECT_STREQ(buffer, expected);
    // When the 3-byte buffer is too small, the return is the size needed including the terminating
    // zero, which is length + 1.
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), length + 1); // too small: the size needed

    LPSTR filePart = nullptr;
    // From the temp folder, "a/../b/./c.txt" collapses to "b/c.txt", and filePart points at the
    // last name inside buffer.
    ASSERT_GT(GetFullPathNameA("a/../b/./c.txt", sizeof(buffer), buffer, &filePart), 0u);
    EXPECT_EQ(std::string(buffer), std::string(expected) + "/b/c.txt");
    ASSERT_NE(filePart, nullptr);
    EXPECT_STREQ(filePart, "c.txt");
    ASSERT_TRUE(SetCurrentDirectoryA(saved));

    EXPECT_FALSE(SetCurrentDirectoryA(temp.File("missing").c_str()));

    const char* old = std::getenv("TMPDIR");
    const std::string oldValue = old ? old : "";
    setenv("TMPDIR", "/var/tmp", 1);
    // TMPDIR is used with a '/' appended, so "/var/tmp" gives "/var/tmp/", which is 9 characters.
    ASSERT_EQ(GetTempPathA(sizeof(buffer), buffer), 9u);
    EXPECT_STREQ(buffer, "/var/tmp/");
    unsetenv("TMPDIR");
    GetTempPathA(sizeof(buffer), buffer);
    EXPECT_STREQ(buffer, "/tmp/");
    // A TMPDIR that was absent at the start stays unset, as it was left above.
    if (old) {
        setenv("TMPDIR", oldValue.c_str(), 1);
    }
}

// The other thread's failure sets only its own last error, replacing ERROR_DISK_FULL, while the
// main thread still reads ERROR_ACCESS_DENIED.
TEST(LastError, IsPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOther = 0;
    std::thread other([&] {
        SetLastError(ERROR_DISK_FULL);
        // The folder in this path does not exist, hence ERROR_PATH_NOT_FOUND rather than file not
        // found.
        DeleteFileA("/nonexistent-folder-kivic/x");
        seenByOther = GetLastError();
    });
    other.join();
    EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(LastError, ErrnoMapping) {
    // Win32ErrorFromErrno maps errno values to Win32 codes, with 0 giving ERROR_SUCCESS.
    EXPECT_EQ(Win32ErrorFromErrno(ENOENT), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Win32ErrorFromErrno(EACCES), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Win32ErrorFromErrno(ENOSPC), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(Win32ErrorFromErrno(0), static_cast<DWORD>(ERROR_SUCCESS));
    // A read-only file system is write-protected media, with the system's own text, not a refusal.
    EXPECT_EQ(Win32ErrorFromErrno(EROFS), static_cast<DWORD>(ERROR_WRITE_PROTECT));
    char text[128] = "";
    // Without FORMAT_MESSAGE_MAX_WIDTH_MASK the stored text keeps its trailing "\r\n".
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             Win32ErrorFromErrno(EROFS), 0, text, sizeof text, nullptr),
              0u);
    EXPECT_STREQ(text, "The media is write protected.\r\n");
}

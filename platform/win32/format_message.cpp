/*
 * Provides substitutes for FormatMessageA and a lookup of text by system error code, both drawing
 * on one fixed table of message texts. SystemText scans that table and gives null for a code it
 * lacks, and SystemMessageText turns that null into an empty text. FormatMessageA takes its text
 * from either the caller's string or the table. It then copies the text into the caller's buffer,
 * or into a block it allocates with LocalAlloc, which the caller releases with LocalFree. Language
 * and insert arguments are never read, so inserts such as %1 stay in the text as written.
 */
#include <cstring>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/memory.h"
#include "platform/win32/sync.h"
#include "platform/win32/system.h"

namespace {

struct MessageText {
    DWORD code;
    const char* text;
};

// The texts of the system error codes that the substitutes set.
constexpr MessageText systemMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_DISCARDED, "The segment is already discarded and cannot be locked."},
    {ERROR_NOT_LOCKED, "The segment is already unlocked."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NAME_IS_FOLDER, "The name is a folder, not a file."},
    {ERROR_NAME_IS_PIPE, "The name is a pipe (FIFO), not a file."},
    {ERROR_NAME_IS_DEVICE, "The name is a device, not a file."},
    {ERROR_NAME_IS_SOCKET, "The name is a socket, not a file."},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2."},
};

// Linear search in which the first entry with the code wins; a code outside the table gives null.
const char* SystemText(DWORD code) {
    for (const auto& message : systemMessages) {
        if (message.code == code) {
            return message.text;
        }
    }
    return nullptr;
}

} // namespace

std::string kivic::win32::SystemMessageText(DWORD code) {
    const char* text = SystemText(code);
    // An unknown code gives an empty string, never null.
    return text ? text : "";
}

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD /*languageId*/, LPSTR buffer,
                     DWORD size, void* /*arguments*/) {
    std::string text;
    // FROM_STRING is tested first, so when both source flags are set the caller's string is used
    // and messageId is ignored.
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        text = static_cast<const char*>(source);
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char* found = SystemText(messageId);
        if (!found) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        // A width limit asks for the text without its line break.
        text = found;
        if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0) {
            text += "\r\n";
        }
    } else {
        // Neither source flag is set, so there is no text to format.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // This check covers both modes. With ALLOCATE_BUFFER, buffer must point at the LPSTR that
    // receives the new block's address.
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char* target = buffer;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // The caller receives a block to release with LocalFree; size is then the least to allocate.
        const std::size_t bytes = std::max<std::size_t>(text.size() + 1, size);
        // Example: a 19-character text with size 0 gets 20 bytes; with size 64 it gets 64, of
        // which 20 are written.
        target = static_cast<char*>(LocalAlloc(LMEM_FIXED, bytes));
        if (!target) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *reinterpret_cast<LPSTR*>(buffer) = target;
    } else if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Copies the NUL too. In either mode, target holds at least text.size() + 1 bytes by this
    // point.
    std::memcpy(target, text.c_str(), text.size() + 1);
    SetLastError(ERROR_SUCCESS);
    // Returns the length without the NUL. For ERROR_ACCESS_DENIED with no width bits, the text is
    // the 17 characters of "Access is denied." plus CR LF, 19 in all. The buffer then needs at
    // least 20 bytes and the result is 19.
    return static_cast<DWORD>(text.size());
}

/*
 * Reads frame numbers out of sequence file names and builds the paths the frames are named from. A
 * name is split into drive, folder, name and extension; a name with no folder, the given extension
 * and the sequence's base leaves its remaining text to be parsed as a signed decimal number.
 */
#include "KivIc/Documents/SequenceFiles.h"

#include <limits>
#include <vector>

#include "KivIc/Playback/SourcePath.h"
#include "platform/win32/files.h"

namespace {

// Only '/' is a separator here: a trailing backslash does not stop SequenceFolder from adding one,
// and a leading backslash does not make a path absolute in FullSequencePath.
bool IsSeparator(char c) {
    return c == '/';
}

} // namespace

BOOL ParseSequenceNumber(const CString& text, LONG* pNumber) {
    const int length = text.GetLength();
    int pos = 0;
    bool negative = false;
    if (pos < length && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Empty text, or a sign with no digits after it, is no number.
    if (pos == length)
        return FALSE;
    // Counted in 64 bits and stopped once past the 32-bit range, so no run of digits wraps into it.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<LONG>::max()) + 1;
    long long value = 0;
    for (; pos < length; ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return FALSE;
        // The limit is one past LONG's maximum so that -2147483648 still fits after negation. Once
        // the value passes the limit, later digits are still checked but no longer added: eleven
        // nines stop growing at 9999999999 and are rejected below.
        if (value <= kLimit)
            value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<LONG>::max() || value < std::numeric_limits<LONG>::min())
        return FALSE;
    if (pNumber != nullptr)
        *pNumber = static_cast<LONG>(value);
    return TRUE;
}

BOOL SequenceFrameNumber(const CString& fileName, const CString& base, const CString& ext, LONG* pNumber) {
    const SourcePathParts parts = SplitSourcePath(fileName);
    if (!parts.drive.IsEmpty() || !parts.dir.IsEmpty() || parts.ext != ext || base.IsEmpty())
        return FALSE;
    if (SequenceBaseName(parts.fileName) != base)
        return FALSE;
    // The digits follow the base, so "run00000003" with base "run" leaves "00000003", which is
    // frame 3.
    const CString number = parts.fileName.Mid(base.GetLength());
    if (number.IsEmpty()) {
        if (pNumber != nullptr)
            *pNumber = 0;
        return TRUE;
    }
    return ParseSequenceNumber(number, pNumber);
}

BOOL IsSequenceEntry(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) == 0 ? TRUE : FALSE;
}

CString SequenceFolder(const CString& drive, const CString& dir) {
    CString folder = drive + dir;
    // An empty folder, or a folder of one character, gets no separator added.
    if (folder.GetLength() > 1 && !IsSeparator(folder[folder.GetLength() - 1]))
        folder += "/";
    return folder;
}

CString FullSequencePath(const CString& path) {
    if (path.IsEmpty())
        return path;
    const bool absolute = IsSeparator(path[0]) || (path.GetLength() >= 2 && path[1] == ':');
    if (absolute)
        return path;
    // Called with no buffer, the function returns the size needed, terminator included; zero means
    // it failed.
    const DWORD needed = GetFullPathNameA(path, 0, nullptr, nullptr);
    if (needed == 0)
        return CString();
    std::vector<char> buffer(needed + 1);
    const DWORD written = GetFullPathNameA(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // This count excludes the terminator, so a count not below the buffer size means the path did
    // not fit, and that is treated as failure.
    if (written == 0 || written >= buffer.size())
        return CString();
    return CString(buffer.data());
}

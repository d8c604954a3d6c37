/*
 * Splits a source path into drive, directory, file name and extension; FolderOf and ExtensionOf
 * build on that split. SequenceBaseName strips a trailing frame number from a name.
 */
#include "KivIc/Playback/SourcePath.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

SourcePathParts SplitSourcePath(const CString& path) {
    SourcePathParts parts;
    CString rest = path;
    // A drive is recognised only by a colon as the second character.
    if (rest.GetLength() >= 2 && rest[1] == ':') {
        parts.drive = rest.Left(2);
        rest = rest.Mid(2);
    }
    // Only '/' separates directories; with no slash, -1 leaves the directory empty.
    const int slash = rest.ReverseFind('/');
    parts.dir = rest.Left(slash + 1);
    const CString name = rest.Mid(slash + 1);
    // The last dot of the name only: "a.b.tif" gives "a.b" and ".tif", the dot kept with the
    // extension.
    const int dot = name.ReverseFind('.');
    if (dot >= 0) {
        parts.fileName = name.Left(dot);
        parts.ext = name.Mid(dot);
    } else {
        parts.fileName = name;
    }
    return parts;
}

CString FolderOf(const CString& path) {
    const SourcePathParts parts = SplitSourcePath(path);
    return parts.drive + parts.dir;
}

CString ExtensionOf(const CString& path) {
    CString ext = SplitSourcePath(path).ext;
    // "C:/x/IMG.TIF" gives "tif".
    if (!ext.IsEmpty() && ext[0] == '.')
        ext = ext.Mid(1);
    ext.MakeLower();
    return ext;
}

CString SequenceBaseName(const CString& fileName) {
    const int length = fileName.GetLength();
    int end = length;
    // end > 1 keeps the first character: "shot+0012" gives "shot", "0012" gives "0".
    while (end > 1 && IsDigit(fileName[end - 1]))
        --end;
    // A sign goes only when digits were stripped and it is not the first character.
    if (end < length && end > 1 && (fileName[end - 1] == '+' || fileName[end - 1] == '-'))
        --end;
    return fileName.Left(end);
}

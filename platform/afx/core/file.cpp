/*
 * Wraps a Win32 file HANDLE in an MFC-style CFile. Open flags are split into the access, sharing,
 * creation and attribute arguments of CreateFileA. Open reports failure through an optional
 * CFileException, while the name constructor and the I/O methods throw one built from the last OS
 * error. The handle, the close-on-delete flag and the stored full path are set together by a
 * successful open and cleared together by Close and Abort, and the destructor closes only handles
 * this object opened.
 */
#include "platform/afx/core/file.h"

#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/files.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The low two bits choose the access; any value other than modeRead or modeWrite asks for both.
DWORD AccessFor(UINT flags) {
    switch (flags & 3u) {
    case CFile::modeRead:
        return GENERIC_READ;
    case CFile::modeWrite:
        return GENERIC_WRITE;
    default:
        return GENERIC_READ | GENERIC_WRITE;
    }
}

// Only the sharing bits are looked at; compatibility and exclusive modes share nothing.
DWORD ShareFor(UINT flags) {
    switch (flags & 0x70u) {
    case CFile::shareDenyWrite:
        return FILE_SHARE_READ;
    case CFile::shareDenyRead:
        return FILE_SHARE_WRITE;
    case CFile::shareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: // shareCompat, shareExclusive
        return 0;
    }
}

// Without modeCreate the file must already exist. With it, the file is created when missing and
// truncated unless modeNoTruncate is also given.
DWORD DispositionFor(UINT flags) {
    if ((flags & CFile::modeCreate) == 0)
        return OPEN_EXISTING;
    return (flags & CFile::modeNoTruncate) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS;
}

DWORD AttributesFor(UINT flags) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if ((flags & CFile::osSequentialScan) != 0)
        attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
    return attributes;
}

// Falls back to the name as given when resolution fails or the result does not fit. When the
// buffer is too small, GetFullPathNameA returns the needed size, which is then at least the buffer
// size.
CString FullPathOf(LPCTSTR name) {
    char full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(name, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full)
        return CString(name);
    return CString(full);
}

} // namespace

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}

// Wraps a handle without taking ownership, so close-on-delete stays off.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// Unlike Open, a failure here throws a new exception carrying the same cause, OS error and name.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile() {
    CFileException error;
    if (!OpenHandle(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete)
        CFile::Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    return OpenHandle(lpszFileName, nOpenFlags, pError);
}

BOOL CFile::OpenHandle(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // Opening requires a closed object; call Close or Abort first.
    ASSERT(m_hFile == INVALID_HANDLE_VALUE);
    if (pError != nullptr)
        pError->ClearError();
    // An empty name fails as badPath without touching the file system.
    if (lpszFileName == nullptr || *lpszFileName == '\0') {
        if (pError != nullptr) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_PATH_NOT_FOUND;
        }
        return FALSE;
    }
    // Resolved before the call so that an error, and the opened file, carry the full path, even
    // though CreateFileA is given the name as passed.
    const CString fullPath = FullPathOf(lpszFileName);
    HANDLE handle = CreateFileA(lpszFileName, AccessFor(nOpenFlags), ShareFor(nOpenFlags), nullptr,
                                DispositionFor(nOpenFlags), AttributesFor(nOpenFlags), nullptr);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        const LONG osError = static_cast<LONG>(GetLastError());
        if (pError != nullptr) {
            pError->m_lOsError = osError;
            pError->m_cause = CFileException::OsErrorToException(osError);
            pError->m_strFileName = fullPath;
        }
        return FALSE;
    }
    m_hFile = handle;
    m_bCloseOnDelete = TRUE;
    m_strFileName = fullPath;
    return TRUE;
}

void CFile::ThrowLastError() const {
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

// Returns the count actually read, which may be smaller than nCount and is 0 at end of file. A
// zero request returns before the buffer is checked.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (nCount == 0)
        return 0;
    if (lpBuf == nullptr)
        AfxThrowInvalidArgException();
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        ThrowLastError();
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0)
        return;
    if (lpBuf == nullptr)
        AfxThrowInvalidArgException();
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        ThrowLastError();
    // A short write is reported as a full disk.
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

// The target is worked out here and always set from the beginning. With a length of 100,
// Seek(-150, end) gives -50 and throws badSeek before any OS call, as does a sum past INT64_MAX.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    LONGLONG origin = 0;
    switch (nFrom) {
    case begin:
        break;
    case current:
        origin = static_cast<LONGLONG>(CFile::GetPosition());
        break;
    case end:
        origin = static_cast<LONGLONG>(CFile::GetLength());
        break;
    default:
        AfxThrowInvalidArgException();
    }
    if ((lOff < 0 && origin + lOff < 0) || (lOff > 0 && origin > INT64_MAX - lOff))
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    LARGE_INTEGER target{};
    target.QuadPart = origin + lOff;
    LARGE_INTEGER reached{};
    if (!SetFilePointerEx(m_hFile, target, &reached, FILE_BEGIN))
        ThrowLastError();
    return static_cast<ULONGLONG>(reached.QuadPart);
}

// Moving by zero from the current position reads the position without changing it.
ULONGLONG CFile::GetPosition() const {
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

// Sizes above INT64_MAX cannot be reached by Seek and are refused. Afterwards the file position
// sits at the new end.
void CFile::SetLength(ULONGLONG dwNewLen) {
    if (dwNewLen > static_cast<ULONGLONG>(INT64_MAX))
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    CFile::Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
}

void CFile::Flush() {
    if (m_hFile == INVALID_HANDLE_VALUE)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError();
}

// The state is cleared before throwing, so the object is closed even when CloseHandle fails, and
// the saved name still goes into the exception.
void CFile::Close() {
    BOOL ok = TRUE;
    DWORD osError = NO_ERROR;
    if (m_hFile != INVALID_HANDLE_VALUE) {
        ok = CloseHandle(m_hFile);
        if (!ok)
            osError = GetLastError();
    }
    const CString name = m_strFileName;
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (!ok)
        CFileException::ThrowOsError(static_cast<LONG>(osError), name);
}

// Like Close, but close errors are ignored, so the destructor, which uses it, does not raise them.
void CFile::Abort() {
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

// ReverseFind gives -1 when there is no '/', so the whole name is kept; "/d/a.txt" gives "a.txt".
CString CFile::GetFileName() const {
    return m_strFileName.Mid(m_strFileName.ReverseFind('/') + 1);
}

// A dot at position 0 does not count, so ".profile" stays whole, while "a.b.txt" gives "a.b".
CString CFile::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
    if (!MoveFileA(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName) {
    if (!DeleteFileA(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

// The status is zeroed first, so it holds nothing on FALSE, and the full name always ends with a
// NUL because strncpy copies at most one byte less than the field. Only the low six attribute bits
// are kept. The size is filled for files, not folders, when FindFirstFileA finds the name.
BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
    std::memset(&rStatus, 0, sizeof rStatus);
    if (lpszFileName == nullptr || *lpszFileName == '\0')
        return FALSE;
    const DWORD attributes = GetFileAttributesA(lpszFileName);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    rStatus.m_attribute = static_cast<BYTE>(attributes & 0x3Fu);
    const CString full = FullPathOf(lpszFileName);
    std::strncpy(rStatus.m_szFullName, full, sizeof rStatus.m_szFullName - 1);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        WIN32_FIND_DATAA data{};
        HANDLE find = FindFirstFileA(lpszFileName, &data);
        if (find != INVALID_HANDLE_VALUE) {
            rStatus.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            FindClose(find);
        }
    }
    return TRUE;
}

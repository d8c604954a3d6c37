/*
 * Implements MFC-style exception classes whose GetErrorMessage fills a caller's buffer with a
 * readable message. CFileException carries a cause code, the OS error and a file name. OS error
 * codes and errno values are both mapped onto the same set of causes. Its message joins the file
 * name with the cause's text or, for an unmapped OS error, with the system's own message.
 * Exceptions are thrown as heap pointers with throw new, and Delete frees one only when
 * auto-delete is set.
 */
#include "platform/afx/core/exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win32/errors.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

// The help context is always zeroed first. Nothing is written when there is no buffer or it has no
// room; otherwise snprintf cuts the text to nMaxError - 1 characters and ends it with a NUL, so a
// 10-byte buffer holds at most 9 characters.
BOOL CopyMessage(LPCTSTR text, LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext != nullptr)
        *pnHelpContext = 0;
    if (lpszError == nullptr || nMaxError == 0)
        return FALSE;
    std::snprintf(lpszError, nMaxError, "%s", text);
    return TRUE;
}

// The texts for fileNotFound, badPath and tooManyOpenFiles are sentence endings meant to follow a
// file name; the others stand as whole sentences.
const char* CauseText(int cause) {
    switch (cause) {
    case CFileException::none:
        return "No error occurred.";
    case CFileException::fileNotFound:
        return "could not be found.";
    case CFileException::badPath:
        return "contains an incorrect path.";
    case CFileException::tooManyOpenFiles:
        return "could not be opened because there are too many open files.";
    case CFileException::accessDenied:
        return "Access is denied.";
    case CFileException::invalidFile:
        return "An invalid file handle was used.";
    case CFileException::removeCurrentDir:
        return "The current folder cannot be removed.";
    case CFileException::directoryFull:
        return "The folder is full.";
    case CFileException::badSeek:
        return "Could not seek to the requested position.";
    case CFileException::hardIO:
        return "A hardware I/O error was reported.";
    case CFileException::sharingViolation:
        return "A sharing violation occurred.";
    case CFileException::lockViolation:
        return "A locking violation occurred.";
    case CFileException::diskFull:
        return "The disk is full.";
    case CFileException::endOfFile:
        return "An attempt was made to access past the end of the file.";
    default:
        return "An unexpected error occurred.";
    }
}

} // namespace

void CException::Delete() {
    if (m_bAutoDelete)
        delete this;
}

// The base class has no message: it leaves an empty string and returns FALSE, which makes
// ReportError use its fixed fallback text.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    CopyMessage("", lpszError, nMaxError, pnHelpContext);
    return FALSE;
}

// Messages longer than 511 characters are cut to fit the local buffer. The message ID is ignored,
// and the box has no owner window.
int CException::ReportError(UINT nType, UINT /*nMessageID*/) const {
    char text[512];
    if (!GetErrorMessage(text, sizeof text))
        std::snprintf(text, sizeof text, "%s", "No error message is available.");
    return MessageBoxA(nullptr, text, nullptr, nType);
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    return CopyMessage("Out of memory.", lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError, pnHelpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    return CopyMessage("An invalid argument was encountered.", lpszError, nMaxError, pnHelpContext);
}

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

// Resets to no error; the -1 keeps GetErrorMessage from looking up a system message.
void CFileException::ClearError() {
    m_cause = none;
    m_lOsError = -1;
    m_strFileName.Empty();
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    CString text;
    // For example, fileNotFound with no name gives "an unnamed file could not be found.", and
    // accessDenied for "/d/a.txt" gives "/d/a.txt: Access is denied.". accessDenied with no name
    // gives just "Access is denied.".
    const CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    switch (m_cause) {
    case fileNotFound:
    case badPath:
    case tooManyOpenFiles:
        text.Format("%s %s", name.GetString(), CauseText(m_cause));
        break;
    default: {
        // A system error without a cause of its own says what it is in the system's words (a name that
        // is a pipe or a folder, for one).
        const std::string systemText = m_cause == genericException && m_lOsError > 0
                                           ? kivic::win32::SystemMessageText(static_cast<DWORD>(m_lOsError))
                                           : std::string();
        // Only genericException with a positive OS error asks the system for text; when that text
        // is empty, the fixed cause text is used instead.
        const char* cause = systemText.empty() ? CauseText(m_cause) : systemText.c_str();
        if (m_strFileName.IsEmpty())
            text = cause;
        else
            text.Format("%s: %s", name.GetString(), cause);
        break;
    }
    }
    return CopyMessage(text, lpszError, nMaxError, pnHelpContext);
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

// The cause comes from the errno value itself, while m_lOsError holds the Win32 code converted
// from it.
void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
    throw new CFileException(ErrnoToException(nErrno), static_cast<LONG>(Win32ErrorFromErrno(nErrno)),
                             lpszFileName);
}

// Several codes share a cause, such as the four that become badPath. Any code not listed becomes
// genericException, whose message then comes from the system text.
int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_DIR_NOT_EMPTY:
        return removeCurrentDir;
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_NOT_LOCKED:
        return lockViolation;
    case ERROR_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

// Maps errno values onto the same causes; 0 means none, and any unlisted value becomes
// genericException.
int CFileException::ErrnoToException(int nErrno) {
    switch (nErrno) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ENOTEMPTY:
    case EBUSY:
        return removeCurrentDir;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOLCK:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

// Thrown as a pointer; the catcher releases it through Delete, which frees it only when
// auto-delete is set.
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowMemoryException() {
    throw new CMemoryException();
}
void AfxThrowNotSupportedException() {
    throw new CNotSupportedException();
}
void AfxThrowInvalidArgException() {
    throw new CInvalidArgException();
}

/*
 * Shows a folder of numbered picture files as a movie. Opening makes the chosen path absolute,
 * searches its folder for files of the same base name and extension, and maps each valid frame
 * number to its full path. It then checks that the chosen file itself reads, and the frame range
 * becomes the lowest to highest number in the map. Information comes from a text file named after
 * the base, or else from the size of the first readable frame, and the frame rate is parsed from
 * it. LoadFrame reads its file from disk on every call under the frame lock.
 */
#include "KivIc/Documents/BmpDoc.h"

#include <exception>

#include "KivIc/Documents/FrameRateText.h"
#include "KivIc/Playback/SourcePath.h"
#include "platform/win32/files.h"
#include "vomLib/Image/BmpFileReader.h"
#include "vomLib/Utility/vomException.h"

IMPLEMENT_DYNCREATE(CBmpDoc, CTrackingDoc)

namespace {

// The folder search of the sequence, closed on every path.
class FindHandle {
public:
    FindHandle(LPCSTR pattern, WIN32_FIND_DATAA* data) : m_handle(FindFirstFileA(pattern, data)) {}
    ~FindHandle() {
        if (IsOpen())
            FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    // FindFirstFileA signals failure with INVALID_HANDLE_VALUE, and a null handle is refused too;
    // Next is called only once IsOpen has held.
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    bool Next(WIN32_FIND_DATAA* data) const { return FindNextFileA(m_handle, data) != FALSE; }

private:
    HANDLE m_handle;
};

// The screen's device context for the time of a read.
class ScreenDc {
public:
    // GetDC(nullptr) gives the device context of the whole screen, and the destructor hands it
    // back.
    ScreenDc() : m_dc(GetDC(nullptr)) {}
    ~ScreenDc() { ReleaseDC(nullptr, m_dc); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
};

} // namespace

CBmpDoc::CBmpDoc() {
    SetTypeText("bmp");
    SetLoop(FALSE);
}

CBmpDoc::~CBmpDoc() {
    // The play thread is stopped before the display bitmap is released.
    StopPlayThread();
    ReplaceFrameBitmap(nullptr);
}

// --- Opening ----------------------------------------------------------------------------------------

BOOL CBmpDoc::OnNewDocument() {
    return CTrackingDoc::OnNewDocument() ? TRUE : FALSE;
}

BOOL CBmpDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    if (!CTrackingDoc::OnOpenDocument(lpszPathName))
        return FALSE;
    // A null path counts as empty; an empty result means the full path could not be made.
    const CString path = FullSequencePath(lpszPathName != nullptr ? lpszPathName : "");
    if (path.IsEmpty()) {
        ReportOpenFailure(lpszPathName, "The current folder cannot be read.");
        return FALSE;
    }
    SetSourcePath(path, TRUE);
    std::vector<CString> names;
    // -1 means the search could not start. A search that finds nothing also leaves the map empty,
    // which is caught below.
    if (ScanSequence(GetFileName(), GetExt(), names) < 0) {
        ReportOpenFailure(path, "Its folder cannot be searched.");
        return FALSE;
    }
    m_frameMap.clear();
    // Only names from which SequenceFrameNumber takes a number enter the map, so files that merely
    // match the wildcard are dropped.
    BuildFrameMap(names, m_frameMap);
    if (m_frameMap.empty()) {
        ReportOpenFailure(path, "No visible file of the sequence has a frame number of 32 bits.");
        return FALSE;
    }
    // The file the user chose must hold a picture; other frames that do not show nothing.
    CString fault;
    // The ScreenDc temporary lives to the end of this statement, so the DC is released right after
    // the read.
    const HBITMAP picture = ReadPicture(ScreenDc(), path, &fault);
    if (picture == nullptr) {
        ReportOpenFailure(path, fault);
        return FALSE;
    }
    // Only the check matters here; the picture is read again when its frame is loaded.
    DeleteObject(picture);
    SetTitle(GetBaseName());
    ReadInfoFile();
    ReadFrameRate();
    // The map is not empty here, so its lowest and highest numbers bound the range, and numbers in
    // between without a file are gaps.
    const long first = m_frameMap.begin()->first;
    const long last = m_frameMap.rbegin()->first;
    OpenFrameRange(first, last);
    return TRUE;
}

void CBmpDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    // The framework names the path it was given; a relative one would mean another file once the
    // current folder changes.
    const CString full = FullSequencePath(lpszPathName != nullptr ? lpszPathName : "");
    // Without a full path the framework keeps the path it was given.
    CTrackingDoc::SetPathName(full.IsEmpty() ? lpszPathName : full.GetString(), bAddToMRU);
    if (!GetBaseName().IsEmpty())
        SetTitle(GetBaseName());
}

void CBmpDoc::ReportOpenFailure(LPCTSTR lpszPath, LPCTSTR lpszReason) {
    CString text;
    text.Format("Can't open %s\n%s", lpszPath != nullptr ? lpszPath : "", lpszReason);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CString CBmpDoc::GetSequenceFolder() const {
    return SequenceFolder(GetDrive(), GetDir());
}

// --- Sequence ---------------------------------------------------------------------------------------

int CBmpDoc::ScanSequence(const CString& fileName, const CString& ext, std::vector<CString>& names) {
    // The wildcard also matches names that are not frames; BuildFrameMap sorts them out.
    const CString pattern = GetSequenceFolder() + SequenceBaseName(fileName) + "*" + ext;
    WIN32_FIND_DATAA data{};
    const FindHandle search(pattern, &data);
    if (!search.IsOpen())
        return -1;
    int count = 0;
    do {
        // Names are appended to what names already held, and the count covers only this search's
        // entries.
        if (IsSequenceEntry(data.dwFileAttributes)) {
            names.emplace_back(data.cFileName);
            ++count;
        }
    } while (search.Next(&data));
    return count;
}

void CBmpDoc::BuildFrameMap(const std::vector<CString>& names, SequenceFrameMap& map) {
    const CString folder = GetSequenceFolder();
    for (const CString& name : names) {
        LONG number = 0;
        if (SequenceFrameNumber(name, GetBaseName(), GetExt(), &number))
            map.emplace(number, folder + name);
    }
}

void CBmpDoc::ReadInfoFile() {
    m_strInformation.Empty();
    CStdioFile file;
    // The text file sits beside the frames: base name plus ".txt" in the sequence folder.
    if (file.Open(GetSequenceFolder() + GetBaseName() + ".txt", CFile::modeRead | CFile::typeText)) {
        try {
            // Read in pieces, so that a file without line ends cannot make one huge line.
            char piece[4096];
            // The limit is checked before each piece, so the text can pass kMaxInfoText by up to
            // one piece of 4095 characters.
            while (m_strInformation.GetLength() < kMaxInfoText &&
                   file.ReadString(piece, sizeof piece) != nullptr)
                m_strInformation += piece;
            if (!m_strInformation.IsEmpty() && m_strInformation[m_strInformation.GetLength() - 1] != '\n')
                m_strInformation += "\n";
            // An opened file ends the work even when it was empty; GetInformation then falls back
            // to the base document's text.
            return;
        } catch (CException* e) {
            // Unreadable (a folder of that name): as if there were none.
            e->Delete();
            m_strInformation.Empty();
        }
    }
    // The size of a frame actually read; nothing is shown yet.
    const ScreenDc dc;
    // Frames are tried in number order until one reads and GetObjectA fills the whole BITMAP; a
    // 640 by 480 frame gives "Picture Size = 640x480". If none does, the information stays empty.
    for (const auto& entry : m_frameMap) {
        HBITMAP bitmap = ReadFrame(dc, entry.first);
        if (bitmap == nullptr)
            continue;
        BITMAP info{};
        const bool known = GetObjectA(bitmap, sizeof info, &info) == static_cast<int>(sizeof info);
        DeleteObject(bitmap);
        if (known) {
            m_strInformation.Format("Picture Size = %dx%d", static_cast<int>(info.bmWidth),
                                    static_cast<int>(info.bmHeight));
            return;
        }
    }
}

void CBmpDoc::ReadFrameRate() {
    const int rate = ParseFrameRateText(m_strInformation);
    if (rate > 0)
        SetFrameRate(rate);
}

CString CBmpDoc::GetInformation() {
    return m_strInformation.IsEmpty() ? CTrackingDoc::GetInformation() : m_strInformation;
}

// --- Frames -----------------------------------------------------------------------------------------

HBITMAP CBmpDoc::ReadFrame(HDC dc, long frame) {
    const auto found = m_frameMap.find(static_cast<LONG>(frame));
    // A number without a file in the map gives no bitmap.
    if (found == m_frameMap.end() || found->first != frame)
        return nullptr;
    HBITMAP bitmap = ReadPicture(dc, found->second, nullptr);
    if (bitmap == nullptr)
        OutputDebugStringA("Error CBmpDoc::ReadFrame\n");
    return bitmap;
}

HBITMAP CBmpDoc::ReadPicture(HDC dc, LPCTSTR lpszPath, CString* pFault) {
    CString fault;
    HBITMAP bitmap = nullptr;
    try {
        bitmap = ReadImageFile(dc, lpszPath);
    } catch (CException* e) {
        char text[512] = {};
        e->GetErrorMessage(text, sizeof text);
        fault = text;
        e->Delete();
    } catch (const vomException& e) {
        fault = e.what();
    } catch (const std::exception& e) {
        fault = e.what();
    }
    if (pFault != nullptr)
        *pFault = bitmap != nullptr ? CString() : fault.IsEmpty() ? CString(kNoPicture) : fault;
    return bitmap;
}

HBITMAP CBmpDoc::ReadImageFile(HDC dc, LPCTSTR lpszPath) {
    BmpFileReader reader;
    try {
        // A file exception is dropped. MakeImage then fails, and the reader's own fault, or a
        // memory message when it has none, is thrown instead.
        reader.ReadFile(lpszPath);
    } catch (CFileException* e) {
        e->Delete(); // the reader says why
    }
    BmpImgObject image;
    if (!reader.MakeImage(image))
        VOM_THROW(reader.GetFault().empty() ? "There is not enough memory for its picture."
                                            : reader.GetFault());
    HBITMAP bitmap = image.CreateBitmapOnDC(dc);
    if (bitmap == nullptr)
        VOM_THROW("Its picture is too large to show.");
    return bitmap;
}

void CBmpDoc::LoadFrame(long frame) {
    // The lock spans both the read and the bitmap change.
    CCriticalSectionLock lock(GetFrameLock());
    HBITMAP bitmap = nullptr;
    {
        const ScreenDc dc;
        // The DC is released at the end of this block, before the bitmap is put in place; an
        // unreadable file also gives null here.
        bitmap = ReadFrame(dc, frame);
    }
    // A gap in the sequence shows no picture.
    ReplaceFrameBitmap(bitmap);
}

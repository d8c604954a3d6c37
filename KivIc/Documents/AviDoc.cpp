/*
 * Plays an AVI movie through a dispatch server object made in the constructor. Opening asks the
 * server for the frame count and the size of frame 0's bitmap, then allocates one zeroed global
 * buffer of that size. Under the frame lock, LoadFrame has the server copy a frame into that
 * buffer and turns it into the display bitmap. Frame range and text data (frame rate, information)
 * are asked of the server each time they are needed. Calls into the opened server first pass
 * CanCallServer, and each caught server exception is deleted once the user has been told.
 */
#include "KivIc/Documents/AviDoc.h"

#include <algorithm>
#include <vector>

#include "KivIc/Documents/FrameBlock.h"
#include "KivIc/Documents/FrameRateText.h"
#include "platform/win32/memory.h"

IMPLEMENT_DYNCREATE(CAviDoc, CTrackingDoc)

namespace {

const char kAviFilterProgId[] = "Ovisk.AVIFilter";
constexpr long kTextChunk = static_cast<long>(MAKEFOURCC('t', 'x', 't', 's'));

// The document title: the file name without folder and extension; a name that is all extension
// (".avi") stays whole.
CString TitleOf(const CString& fileName, const CString& ext) {
    return fileName.IsEmpty() ? ext : fileName;
}

} // namespace

CAviDoc::CAviDoc() : m_pAviFilter(std::make_unique<IAVIFilter>()) {
    // A missing server is told when a file is opened, not while the template makes the document.
    m_bAviFilterCreated = m_pAviFilter->CreateDispatch(kAviFilterProgId);
}

// The play thread is stopped before the display bitmap and the frame buffer are released, and only
// then the server object.
CAviDoc::~CAviDoc() {
    StopPlayThread();
    ReplaceFrameBitmap(nullptr);
    FreeFrameBuffer();
    m_pAviFilter->ReleaseDispatch();
}

// --- Opening and closing ----------------------------------------------------------------------------

BOOL CAviDoc::OnNewDocument() {
    return CTrackingDoc::OnNewDocument() ? TRUE : FALSE;
}

BOOL CAviDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    if (!CTrackingDoc::OnOpenDocument(lpszPathName))
        return FALSE;
    SetSourcePath(lpszPathName, FALSE);
    if (!OpenSource(lpszPathName))
        return FALSE;
    const CString ext = GetExt();
    // The type text drops a leading dot, so ".avi" gives "avi".
    SetTypeText(ext.Left(1) == "." ? ext.Mid(1) : ext);
    SetLoop(FALSE);
    SetTitle(TitleOf(GetFileName(), GetExt()));
    SetPathText(lpszPathName);
    ReadFrameRate();
    // These defaults form an empty range. GetFrameRange returns (0, -1) when the server cannot
    // tell, and a stream with begin 0 and end 0 also gives last -1. Both are refused here, even
    // though OpenSource counted frames.
    long first = 0;
    long last = -1;
    GetFrameRange(&first, &last);
    if (last < first) {
        ReportOpenFailure(lpszPathName, "It holds no frames.");
        return FALSE;
    }
    OpenFrameRange(first, last);
    return TRUE;
}

void CAviDoc::OnCloseDocument() {
    // Nothing may fetch a frame from the closed source.
    StopPlayThread();
    CloseSource();
    CTrackingDoc::OnCloseDocument();
}

void CAviDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    CTrackingDoc::SetPathName(lpszPathName, bAddToMRU);
    if (!GetFullPath().IsEmpty())
        SetTitle(TitleOf(GetFileName(), GetExt()));
}

void CAviDoc::ReportOpenFailure(LPCTSTR lpszPath, LPCTSTR lpszReason) {
    CString text;
    text.Format("Can't open%s\n%s", lpszPath != nullptr ? lpszPath : "", lpszReason);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CAviDoc::ReportFailure(CException* e) {
    StopPlaying();
    e->ReportError(MB_OK | MB_ICONEXCLAMATION);
    e->Delete();
}

void CAviDoc::ReportFrameFailure(long frame, CException* e) {
    StopPlaying();
    CString text;
    text.Format("Can't read frame %ld of %s\n%s", frame, GetFullPath().GetString(),
                DescribeFailure(e).GetString());
    e->Delete();
    // The text holds the frame number, the path and the reason, so a failure of another frame, or
    // for another reason, is told again.
    if (text == m_strToldFrameFailure)
        return;
    // Noted before the box shows: what runs while it is up may ask for the frame again.
    m_strToldFrameFailure = text;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CString CAviDoc::DescribeFailure(CException* e) {
    char text[512] = {};
    // A null exception, one without a message, or an empty message all give "unknown failure".
    if (e == nullptr || !e->GetErrorMessage(text, sizeof text) || text[0] == '\0')
        return CString("unknown failure");
    return CString(text);
}

BOOL CAviDoc::CanCallServer() const {
    if (!m_bAviFilterCreated)
        return FALSE;
    // The server is apartment-threaded: workers hand their calls to the GUI thread.
    if (!AfxIsGuiThread()) {
        // The refusal is only logged. Callers take FALSE as nothing to do, so an off-thread caller
        // gets no frame, range or text.
        OutputDebugStringA("CAviDoc: AVI filter server called off the GUI thread; call refused\n");
        return FALSE;
    }
    return TRUE;
}

// --- Source -----------------------------------------------------------------------------------------

BOOL CAviDoc::OpenSource(LPCTSTR lpszPath) {
    // A server object that was never created is told to the user here, naming its ProgID; a call
    // off the GUI thread below fails without a message box.
    if (!m_bAviFilterCreated) {
        CString reason;
        reason.Format("The AVI filter server (%s) could not be created.", kAviFilterProgId);
        ReportOpenFailure(lpszPath, reason);
        return FALSE;
    }
    if (!CanCallServer())
        return FALSE;
    LONG count = 0;
    LONG size = 0;
    try {
        m_pAviFilter->Open(lpszPath);
        m_pAviFilter->GetFrameCount(&count);
        // Frame 0's bitmap size sets the buffer size for every frame read later.
        if (count >= 1)
            m_pAviFilter->GetBitmapSize(0, &size);
    } catch (CException* e) {
        // The server's reason alone would not say which of the files opened together it refused.
        ReportOpenFailure(lpszPath, DescribeFailure(e));
        e->Delete();
        return FALSE;
    }
    if (count < 1) {
        ReportOpenFailure(lpszPath, "It holds no video frames.");
        return FALSE;
    }
    // The block must at least hold the header that GetImageSize later reads.
    if (size < static_cast<LONG>(sizeof(BITMAPINFOHEADER))) {
        ReportOpenFailure(lpszPath, "Its frames are no bitmaps.");
        return FALSE;
    }
    if (!AllocFrameBuffer(static_cast<size_t>(size))) {
        ReportOpenFailure(lpszPath, "There is no memory for its frames.");
        return FALSE;
    }
    return TRUE;
}

BOOL CAviDoc::OpenSourceStr(const CString& path) {
    return OpenSource(path.GetString());
}

BOOL CAviDoc::CloseSource() {
    // The buffer is freed even when the server cannot be called, and the result is TRUE in every
    // case.
    FreeFrameBuffer();
    if (!CanCallServer())
        return TRUE;
    try {
        m_pAviFilter->Close();
    } catch (CException* e) {
        ReportFailure(e);
    }
    return TRUE;
}

BOOL CAviDoc::AllocFrameBuffer(size_t size) {
    FreeFrameBuffer();
    // GHND gives moveable, zero-filled memory, so until a frame is read the header reads as 0 by
    // 0.
    m_hFrameBuffer = GlobalAlloc(GHND, size);
    return m_hFrameBuffer != nullptr;
}

void CAviDoc::FreeFrameBuffer() {
    if (m_hFrameBuffer != nullptr) {
        GlobalFree(m_hFrameBuffer);
        m_hFrameBuffer = nullptr;
    }
}

void CAviDoc::GetImageSize(SIZE* pSize) {
    if (m_hFrameBuffer == nullptr || pSize == nullptr ||
        GlobalSize(m_hFrameBuffer) < sizeof(BITMAPINFOHEADER))
        return;
    // Width and height come straight from the header at the start of the buffer; a negative height
    // is passed on as it is.
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(m_hFrameBuffer));
    if (header == nullptr)
        return;
    pSize->cx = header->biWidth;
    pSize->cy = header->biHeight;
    GlobalUnlock(m_hFrameBuffer);
}

void CAviDoc::GetImageSizeWords(WORD* pWidth, WORD* pHeight) {
    // size starts at 0, so a buffer whose header cannot be read yields 0 by 0; the casts keep the
    // low 16 bits of each value.
    SIZE size{};
    if (m_hFrameBuffer == nullptr)
        return;
    GetImageSize(&size);
    if (pWidth != nullptr)
        *pWidth = static_cast<WORD>(size.cx);
    if (pHeight != nullptr)
        *pHeight = static_cast<WORD>(size.cy);
}

BOOL CAviDoc::ReadStreamRange(LONG* pBegin, LONG* pEnd) {
    *pBegin = 0;
    *pEnd = 0;
    // Both values are zeroed above, so every FALSE return leaves begin and end at 0.
    if (!CanCallServer())
        return FALSE;
    try {
        // Stream 0 is asked, and end comes back as one past the last frame.
        m_pAviFilter->GetRange(0, pBegin, pEnd);
    } catch (CException* e) {
        ReportFailure(e);
        return FALSE;
    }
    return TRUE;
}

// The end is exclusive: begin 0 and end 100 give frames 0 to 99.
void CAviDoc::GetFrameRange(long* pFirst, long* pLast) {
    LONG begin = 0;
    LONG end = 0;
    // An empty range unless the server tells one.
    const BOOL known = ReadStreamRange(&begin, &end);
    *pFirst = known ? begin : 0;
    *pLast = known ? static_cast<long>(end) - 1 : -1;
}

// On failure both GetRangeBegin and GetRangeEnd return 0, the user having been told if the server
// threw.
long CAviDoc::GetRangeBegin() {
    LONG begin = 0;
    LONG end = 0;
    ReadStreamRange(&begin, &end);
    return begin;
}

long CAviDoc::GetRangeEnd() {
    LONG begin = 0;
    LONG end = 0;
    ReadStreamRange(&begin, &end);
    return end;
}

// --- Frames -----------------------------------------------------------------------------------------

void CAviDoc::LoadFrame(long frame) {
    long first = 0;
    long last = -1;
    // The range check itself asks the server, so it also ends the load when called off the GUI
    // thread.
    GetFrameRange(&first, &last);
    if (frame < first || frame > last)
        return;
    // Reported once everything is in order again: the message box lets other work of the GUI thread
    // run, the closing of this document included.
    CException* failure = nullptr;
    {
        // The lock is held while the server fills the buffer and the bitmap is replaced, so other
        // holders of the frame lock never use the buffer meanwhile.
        CCriticalSectionLock lock(GetFrameLock());
        if (m_hFrameBuffer == nullptr || !CanCallServer())
            return;
        void* block = GlobalLock(m_hFrameBuffer);
        const size_t capacity = GlobalSize(m_hFrameBuffer);
        LONG written = 0;
        try {
            // The server is given the buffer's real size, which GlobalSize may report above the
            // size requested.
            m_pAviFilter->GetBitmap(frame, block, capacity, &written);
            // written is clamped to 0..capacity: a negative count gives 0, and 5000 written into a
            // 4096-byte buffer gives 4096.
            const size_t size = std::min(static_cast<size_t>(std::max<LONG>(written, 0)), capacity);
            // A malformed block keeps the previous picture and is only logged; the user is not
            // told.
            if (!ShowFrameBlock(block, size)) {
                CString text;
                text.Format("CAviDoc::LoadFrame: frame %ld is no bitmap the display takes\n", frame);
                OutputDebugStringA(text);
            }
        } catch (CException* e) {
            failure = e;
        }
        GlobalUnlock(m_hFrameBuffer);
    }
    if (failure != nullptr)
        ReportFrameFailure(frame, failure);
}

BOOL CAviDoc::ShowFrameBlock(const void* block, size_t size) {
    HBITMAP bitmap = CreateFrameBitmap(block, size, GetFrameBitmap());
    if (bitmap == nullptr)
        return FALSE;
    ReplaceFrameBitmap(bitmap);
    // Cleared so that the same failure, should it come back after a good frame, is told again.
    m_strToldFrameFailure.Empty();
    return TRUE;
}

// --- Texts ------------------------------------------------------------------------------------------

void CAviDoc::ReadTextStream(CString& rText) {
    rText.Empty();
    if (!CanCallServer())
        return;
    CException* failure = nullptr;
    try {
        LONG length = 0;
        // A first call with no buffer asks only for the chunk's length.
        m_pAviFilter->GetStreamOptionData(kTextChunk, nullptr, 0, &length);
        // kMaxTextStream is 1 MiB; larger data is logged and the text stays empty.
        if (length > kMaxTextStream) {
            CString text;
            text.Format("CAviDoc::ReadTextStream: text data of %ld bytes ignored\n",
                        static_cast<long>(length));
            OutputDebugStringA(text);
        } else if (length >= 1) {
            // Zero-filled one byte beyond the data, so the text always ends.
            std::vector<char> data(static_cast<size_t>(length) + 1, '\0');
            LONG read = length;
            // At most length bytes are asked for, so the extra zero byte stays and the assignment
            // stops at the first zero byte.
            m_pAviFilter->GetStreamOptionData(kTextChunk, data.data(), static_cast<size_t>(length), &read);
            rText = data.data();
        }
    } catch (CException* e) {
        failure = e;
    }
    // Reported only after the try block has ended.
    if (failure != nullptr)
        ReportFailure(failure);
}

void CAviDoc::ReadFrameRate() {
    CString text;
    ReadTextStream(text);
    const int rate = ParseFrameRateText(text);
    // A parsed rate of 0 or less leaves the rate as it was.
    if (rate > 0)
        SetFrameRate(rate);
}

CString CAviDoc::GetInformation() {
    CString text;
    // The server is asked again on every call; nothing is cached.
    ReadTextStream(text);
    return text;
}

/*
 * Connects a tracking window to its document and its tracking job. Menu and toolbar commands first
 * check the document's state: its tables, its points, whether it is playing, sync mode, and
 * whether a run is going. Only then do they start a run, mark a point lost, edit matching
 * parameters, set up the points or export positions. During a run the window serves the job as its
 * host: it shows frames, hands out each frame as packed RGB and then gray pixels, and writes each
 * found or lost position into the point-frame table. A RunScope marks window and document as
 * running while RunTrackingJob works, so Escape and Stop reach the job instead of playback.
 */
#include "KivIc/Tracking/TrackingChildFrame.h"

#include <cstring>
#include <new>

#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Playback/PlaybackIds.h"
#include "KivIc/Tracking/MatParDlg.h"
#include "KivIc/Tracking/PointTable.h"
#include "KivIc/Tracking/TrackingDoc.h"
#include "KivIc/Tracking/TrackingIds.h"
#include "KivIc/Tracking/TrackingView.h"

// The playback Stop command is mapped here as well, so that during a run it stops the job rather
// than playback.
IMPLEMENT_DYNCREATE(CTrackingChildFrame, CVesloChildFrame)

BEGIN_MESSAGE_MAP(CTrackingChildFrame, CVesloChildFrame)
ON_COMMAND(ID_TRACK_START, OnStartTracking)
ON_UPDATE_COMMAND_UI(ID_TRACK_START, OnUpdateStartTracking)
ON_COMMAND(ID_TRACK_VANISH, OnVanish)
ON_UPDATE_COMMAND_UI(ID_TRACK_VANISH, OnUpdateVanish)
ON_COMMAND(ID_TRACK_MATCHING_PARAM, OnMatchingParam)
ON_UPDATE_COMMAND_UI(ID_TRACK_MATCHING_PARAM, OnUpdateMatchingParam)
ON_COMMAND(ID_TRACK_SETUP_2D, OnSetup2d)
ON_UPDATE_COMMAND_UI(ID_TRACK_SETUP_2D, OnUpdateSetup2d)
ON_COMMAND(ID_TRACK_POINT_INPUT, OnPointInput)
ON_UPDATE_COMMAND_UI(ID_TRACK_POINT_INPUT, OnUpdatePointInput)
ON_COMMAND(ID_RETICLE_INPUT, OnReticlePointInput)
ON_COMMAND(ID_TRACK_EXPORT, OnExportPositions)
ON_UPDATE_COMMAND_UI(ID_TRACK_EXPORT, OnUpdateExportPositions)
ON_COMMAND(ID_PLAY_STOP, OnStopCommand)
ON_UPDATE_COMMAND_UI(ID_PLAY_STOP, OnUpdateStopCommand)
ON_MESSAGE(WM_MATPAR_APPLIED, OnRefreshFrame)
END_MESSAGE_MAP()

namespace {

// Shown when the current frame lies after the play end, since a run goes forward from the current
// frame to the play end.
const char* const kStartAfterEnd = "再生終了フレームより前のフレームから始めてください。";

} // namespace

// Marks the window and its document as running for the time of a run, whatever way it ends.
class CTrackingChildFrame::RunScope {
public:
    // Sets both running marks before the job starts; the slider is disabled only when this window
    // is the active MDI child with a bar owner.
    RunScope(CTrackingChildFrame& frame, CTrackingDoc& doc) : m_frame(frame), m_doc(doc) {
        m_frame.m_bRunning = TRUE;
        m_doc.SetTrackingRun(TRUE);
        if (m_frame.IsActiveWindow())
            m_frame.EnableSlider(FALSE);
    }
    // Runs when the scope block in OnStartTracking closes, also while an exception unwinds it, so
    // the document's busy state and the slider are never left locked after a run.
    ~RunScope() {
        m_doc.SetTrackingRun(FALSE);
        m_frame.m_bRunning = FALSE;
        if (m_frame.IsActiveWindow())
            m_frame.EnableSlider(TRUE);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    CTrackingChildFrame& m_frame;
    CTrackingDoc& m_doc;
};

// The job gets a raw pointer to the image functions this window owns; both live as long as the
// window.
CTrackingChildFrame::CTrackingChildFrame()
    : m_pImages(std::make_unique<CCommImgFunc4Avi>(this, this)),
      m_pJob(std::make_unique<CTracking>(this, m_pImages.get())), m_pLog(std::make_unique<CMatchingLog>()) {}

CTrackingChildFrame::~CTrackingChildFrame() = default;

CTrackingDoc* CTrackingChildFrame::GetTrackingDoc() const {
    // Goes through CTrackingDoc::From, so every caller checks the result for null.
    return CTrackingDoc::From(GetVesloDoc());
}

CTrackingView* CTrackingChildFrame::GetTrackingView() const {
    // Null when there is no view or the view is of another class; the runtime class check is what
    // makes the static_cast sound.
    CVesloView* view = GetVesloView();
    return view != nullptr && view->IsKindOf(RUNTIME_CLASS(CTrackingView)) ? static_cast<CTrackingView*>(view)
                                                                           : nullptr;
}

BOOL CTrackingChildFrame::IsActiveWindow() const {
    // True only when a bar owner exists and this frame is the MDI frame's active child; only then
    // may this window change the control bar's slider.
    return GetBarOwner() != nullptr && GetMDIFrame()->MDIGetActive() == this;
}

void CTrackingChildFrame::EnableSlider(BOOL bEnable) {
    if (CCtrlBar* bar = GetCtrlBar())
        bar->EnableSlider(bEnable);
}

void CTrackingChildFrame::RedrawViews() {
    if (CTrackingDoc* doc = GetTrackingDoc())
        doc->SendFrameChanged();
}

// Point edits need the tables and at least one point, and are blocked during a run. When this
// returns TRUE the document is non-null, which callers such as OnVanish rely on.
BOOL CTrackingChildFrame::CanEditPoints() const {
    CTrackingDoc* doc = GetTrackingDoc();
    return !m_bRunning && doc != nullptr && doc->HasTables() && doc->GetPointCount() > 0;
}

// A run needs everything a point edit needs, plus no playback, no sync mode in the main frame, and
// a picture size of at least 1 x 1.
BOOL CTrackingChildFrame::CanStartTracking() const {
    CTrackingDoc* doc = GetTrackingDoc();
    if (!CanEditPoints() || doc->IsPlaying())
        return FALSE;
    IPlayMainFrame* main = GetPlayMainFrame();
    if (main != nullptr && main->IsSyncMode())
        return FALSE;
    long width = 0;
    long height = 0;
    return doc->GetBitmapSize(&width, &height) && width > 0 && height > 0;
}

// --- The playback frame's hooks ---------------------------------------------------------------------

void CTrackingChildFrame::SyncControlBar(BOOL bActive) {
    // The base class sets the bar up for this window first; a running job then gets its slider
    // disabled again, and the position list is refilled for the shown frame.
    CVesloChildFrame::SyncControlBar(bActive);
    if (!bActive)
        return;
    if (m_bRunning)
        EnableSlider(FALSE);
    if (CTrackingDoc* doc = GetTrackingDoc())
        doc->RefreshPositionList(doc->GetCurrentFrame());
}

BOOL CTrackingChildFrame::PreTranslateMessage(MSG* pMsg) {
    // Escape during a run asks the job to stop and is swallowed, so the base frame never sees it;
    // the job ends after the frame it is working on.
    if (m_bRunning && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        m_pJob->RequestStop();
        return TRUE;
    }
    return CVesloChildFrame::PreTranslateMessage(pMsg);
}

BOOL CTrackingChildFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    CTrackingDoc* doc = GetTrackingDoc();
    // While the document is busy, refused commands show as disabled, and if sent anyway they are
    // taken here and do nothing. Setting pTarget tells the caller this frame handled the command.
    if (doc != nullptr && doc->IsBusy() && IsRefusedWhileBusy(nID)) {
        if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr) {
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            if (pHandlerInfo != nullptr)
                pHandlerInfo->pTarget = this;
            return TRUE;
        }
    }
    return CVesloChildFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- Commands ---------------------------------------------------------------------------------------

void CTrackingChildFrame::OnStartTracking() {
    CTrackingDoc* doc = GetTrackingDoc();
    // CanStartTracking also proves the document is non-null before it is used below.
    if (!CanStartTracking())
        return;
    // Each attempt gets a fresh matching log, made before the checks that may still refuse the
    // run.
    m_pLog = std::make_unique<CMatchingLog>();
    const long start = doc->GetCurrentFrame();
    const long end = doc->GetPlayEnd();
    // Example: current frame 120 with play end 100 is refused with a message; start equal to end
    // is allowed.
    if (start > end) {
        AfxMessageBox(kStartAfterEnd, MB_OK);
        return;
    }
    long width = 0;
    long height = 0;
    doc->GetBitmapSize(&width, &height);
    // The job must have the current tables before StartRefusal, which reads the points set by hand
    // on the start frame.
    m_pJob->SetTables(doc->GetJobTable(), doc->GetPointFrameTable());
    CString skipped;
    const CString refusal =
        m_pJob->StartRefusal(start, static_cast<int>(width), static_cast<int>(height), &skipped);
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Points whose templates do not fit are only reported; the run goes on without them.
    if (!skipped.IsEmpty())
        AfxMessageBox(skipped, MB_OK | MB_ICONINFORMATION);
    {
        // The inner block ends the running state as soon as RunTrackingJob returns, before the
        // list is refreshed and the views are redrawn.
        RunScope run(*this, *doc);
        // Always forward, one frame at a time, with the picture size read above.
        m_pJob->RunTrackingJob(start, end, 1, static_cast<int>(width), static_cast<int>(height), 0);
    }
    // During the run each stored result moved the current frame, so the list shows the frame the
    // run showed last.
    doc->RefreshPositionList(doc->GetCurrentFrame());
    RedrawViews();
}

void CTrackingChildFrame::OnUpdateStartTracking(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanStartTracking());
}

void CTrackingChildFrame::OnVanish() {
    CTrackingDoc* doc = GetTrackingDoc();
    if (!CanEditPoints())
        return;
    // Acts on the row selected in the position bar; -1 when the bar does not show this document or
    // nothing is selected.
    const int row = doc->GetSelectedPositionRow();
    if (row < 0)
        return;
    // Stored as a hand entry on the current frame.
    doc->MarkPointLost(row);
    RedrawViews();
}

void CTrackingChildFrame::OnUpdateVanish(CCmdUI* pCmdUI) {
    CTrackingDoc* doc = GetTrackingDoc();
    // The && keeps the document from being touched unless CanEditPoints has proven it non-null.
    pCmdUI->Enable(CanEditPoints() && doc->GetSelectedPositionRow() >= 0);
}

void CTrackingChildFrame::OnMatchingParam() {
    CTrackingDoc* doc = GetTrackingDoc();
    if (!CanEditPoints())
        return;
    // Every apply changes the document's own parameters at once and redraws (WM_MATPAR_APPLIED).
    CMatParDlg dialog(this, &doc->GetJobTable()->params, this);
    dialog.DoModal();
    // A final redraw after the dialog closes, in addition to the ones each apply triggered.
    RedrawViews();
}

void CTrackingChildFrame::OnUpdateMatchingParam(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanEditPoints());
}

void CTrackingChildFrame::EndReticleInput() {
    CTrackingDoc* doc = GetTrackingDoc();
    CVesloView* view = GetVesloView();
    // Ends the reticle's point input only when it is on, by toggling it through the view.
    if (doc != nullptr && doc->IsPointInput() && view != nullptr)
        view->TogglePointInput();
}

void CTrackingChildFrame::OnSetup2d() {
    CTrackingDoc* doc = GetTrackingDoc();
    // Setup is refused during a run; a cancelled or declined dialog leaves the points and
    // templates as they were.
    if (doc == nullptr || m_bRunning)
        return;
    if (!doc->RunSetup2dDialog())
        return;
    // The templates of points that are gone would be reported with the next run.
    m_pJob->DropTemplateSets(doc->GetPointCount());
    RedrawViews();
}

void CTrackingChildFrame::OnUpdateSetup2d(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetTrackingDoc() != nullptr && !m_bRunning);
}

void CTrackingChildFrame::OnPointInput() {
    CTrackingDoc* doc = GetTrackingDoc();
    if (doc == nullptr || !doc->HasTables() || m_bRunning)
        return;
    // Switches between mode 1 (clicks go to the points) and mode 0.
    doc->SetPointInputMode(doc->GetPointInputMode() == 1 ? 0 : 1);
    // When IsTrackingInput holds after the switch, the reticle's point input is ended.
    if (doc->IsTrackingInput())
        EndReticleInput();
    RedrawViews();
}

void CTrackingChildFrame::OnReticlePointInput() {
    // The base reticle command runs first; if it left the reticle's point input on, point input
    // mode 1 is turned off, so only one of the two takes clicks.
    OnReticleInput();
    CTrackingDoc* doc = GetTrackingDoc();
    if (doc != nullptr && doc->IsPointInput() && doc->GetPointInputMode() == 1) {
        doc->SetPointInputMode(0);
        RedrawViews();
    }
}

void CTrackingChildFrame::OnUpdatePointInput(CCmdUI* pCmdUI) {
    CTrackingDoc* doc = GetTrackingDoc();
    pCmdUI->Enable(doc != nullptr && doc->HasTables() && !m_bRunning);
    // The checkmark shows whether mode 1 is on, even while the command itself is disabled.
    pCmdUI->SetCheck(doc != nullptr && doc->GetPointInputMode() == 1 ? 1 : 0);
}

void CTrackingChildFrame::OnExportPositions() {
    CTrackingDoc* doc = GetTrackingDoc();
    if (doc == nullptr || !doc->HasTables() || m_bRunning)
        return;
    // Asks for a .csv path and confirms before an existing file is overwritten.
    CFileDialog dialog(FALSE, "csv", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    // A failed write is reported together with the chosen path.
    if (!doc->ExportPositions(dialog.GetPathName())) {
        CString message;
        message.Format("The positions could not be written:\n%s", dialog.GetPathName().GetString());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CTrackingChildFrame::OnUpdateExportPositions(CCmdUI* pCmdUI) {
    CTrackingDoc* doc = GetTrackingDoc();
    // Export needs at least one frame record in the point-frame table.
    pCmdUI->Enable(doc != nullptr && doc->HasTables() && doc->GetPointFrameTable()->Count() > 0 &&
                   !m_bRunning);
}

void CTrackingChildFrame::OnStopCommand() {
    // During a run Stop ends the job; otherwise it stops playback as the base frame does.
    if (m_bRunning)
        m_pJob->RequestStop();
    else
        OnStop();
}

void CTrackingChildFrame::OnUpdateStopCommand(CCmdUI* pCmdUI) {
    // Stop stays enabled for the whole run, whatever playback's own rule would say.
    if (m_bRunning)
        pCmdUI->Enable(TRUE);
    else
        OnUpdateStop(pCmdUI);
}

LRESULT CTrackingChildFrame::OnRefreshFrame(WPARAM, LPARAM) {
    // Sent by the matching parameter dialog on each apply; showing the current frame again draws
    // it with the new parameters.
    if (CTrackingDoc* doc = GetTrackingDoc())
        GoToFrame(doc->GetCurrentFrame());
    return 0;
}

// --- Tracking host ----------------------------------------------------------------------------------

void CTrackingChildFrame::ShowFrame(long frame) {
    // The job's frame display goes through GoToFrame, which skips rereading a frame that is
    // already shown.
    GoToFrame(frame);
}

BOOL CTrackingChildFrame::HasInputPosition(long frame, int pointNumber, int* state) {
    CTrackingDoc* doc = GetTrackingDoc();
    // FALSE without tables; otherwise GetInputState looks the point up on that frame and fills
    // *state.
    if (doc == nullptr || !doc->HasTables())
        return FALSE;
    return GetInputState(*doc->GetJobTable(), *doc->GetPointFrameTable(), frame, pointNumber, state);
}

BOOL CTrackingChildFrame::IsInputFrame(long frame) {
    CTrackingDoc* doc = GetTrackingDoc();
    return doc != nullptr && doc->GetJobTable() != nullptr &&
           doc->GetJobTable()->IsInputFrame(static_cast<std::int32_t>(frame));
}

void CTrackingChildFrame::StoreTrackedPosition(int pointNumber, long frame, double x, double y) {
    // Found positions and lost marks share one path; a lost mark stores 0, 0 as its coordinates.
    StoreRunResult(pointNumber, frame, x, y, TRUE);
}

void CTrackingChildFrame::MarkLost(int pointNumber, long frame) {
    StoreRunResult(pointNumber, frame, 0.0, 0.0, FALSE);
}

void CTrackingChildFrame::StoreRunResult(int pointNumber, long frame, double x, double y, BOOL found) {
    CTrackingDoc* doc = GetTrackingDoc();
    if (doc == nullptr || doc->GetPointFrameTable() == nullptr)
        return;
    // pointNumber is 1-based and the table takes a 0-based index. The job table is not passed and
    // byHand is FALSE, so a stored result is kept apart from hand entries.
    SetPointInTable(*doc->GetPointFrameTable(), nullptr, frame, doc->GetPointCount(), pointNumber - 1, x, y,
                    found, FALSE);
    // The list and the shown frame follow each stored result, so the user watches the run advance.
    doc->RefreshPositionList(frame);
    GoToFrame(frame);
}

CString CTrackingChildFrame::GetDocumentPath() {
    CTrackingDoc* doc = GetTrackingDoc();
    if (doc == nullptr)
        return CString();
    const CString path = doc->GetPathName();
    // An untitled document gives its title instead of an empty path.
    return path.IsEmpty() ? doc->GetTitle() : path;
}

// --- Frame services ---------------------------------------------------------------------------------

void CTrackingChildFrame::SetPointPosition(PointFrame* pTable, long frame, int pointCount, int pointIndex,
                                           double x, double y, BOOL found, BOOL byHand) {
    if (pTable == nullptr)
        return;
    CTrackingDoc* doc = GetTrackingDoc();
    // Only hand-set positions pass the job table along; otherwise the table is written without it.
    JobTable* jobs = byHand && doc != nullptr ? doc->GetJobTable() : nullptr;
    SetPointInTable(*pTable, jobs, frame, pointCount, pointIndex, x, y, found, byHand);
}

void CTrackingChildFrame::GoToFrame(long frame) {
    CTrackingDoc* doc = GetTrackingDoc();
    if (doc == nullptr)
        return;
    // The frame shown already is drawn again, not read again.
    if (doc->GetCurrentFrame() == frame && doc->GetFrameBitmap() != nullptr)
        doc->SendFrameChanged();
    else
        doc->ShowFrameNow(frame);
}

void CTrackingChildFrame::ConvertPoint(int height, double x, double y, double* pX, double* pY) {
    // Converts with the given picture height between picture pixels (y from the top) and table
    // coordinates (y up from the bottom).
    m_pImages->MapPoint(x, y, height, pX, pY);
}

BYTE* CTrackingChildFrame::GetFrameRgb(long /*frame*/, int* pWidth, int* pHeight, int* pBits, int* pExtra) {
    CTrackingDoc* doc = GetTrackingDoc();
    if (doc == nullptr)
        return nullptr;
    // The frame lock is held until return, across the size check and GetDIBits.
    CCriticalSectionLock lock(doc->GetFrameLock());
    HBITMAP bitmap = doc->GetFrameBitmap();
    long width = 0;
    long height = 0;
    // Larger pictures than any recording has are not taken (their sizes would overflow).
    constexpr long kLargest = 1L << 15;
    // A missing bitmap, a failed size query, or a size outside 1 to 32768 on either side gives
    // null.
    if (bitmap == nullptr || !doc->GetBitmapSize(&width, &height) || width < 1 || height < 1 ||
        width > kLargest || height > kLargest)
        return nullptr;
    // GetDIBits writes rows padded to four bytes; the picture's rows have none.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Rounds each row up to a multiple of four bytes. Example: width 5 gives a row of 15 bytes and
    // a stride of 16; width 4 gives 12 and 12.
    const std::size_t stride = (row + 3) & ~static_cast<std::size_t>(3);
    std::vector<BYTE> padded;
    // If allocation fails, null is returned and no stale captured picture is kept.
    try {
        padded.resize(stride * static_cast<std::size_t>(height));
        m_captured.resize(row * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        m_captured.clear();
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes GetDIBits write rows top to bottom, so row 0 is the picture's top
    // row, as the job measures it.
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::GetDC(nullptr);
    const int lines =
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), padded.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    // Anything short of every row counts as failure, so a half-filled picture is never returned.
    if (lines != height) {
        m_captured.clear();
        return nullptr;
    }
    // Copies each padded row into the packed buffer, dropping the stride's extra bytes.
    for (long r = 0; r < height; ++r)
        std::memcpy(m_captured.data() + row * static_cast<std::size_t>(r),
                    padded.data() + stride * static_cast<std::size_t>(r), row);
    *pWidth = static_cast<int>(width);
    *pHeight = static_cast<int>(height);
    *pBits = 8;
    *pExtra = 0;
    // Points into m_captured, which stays valid only until the next capture or clear.
    return m_captured.data();
}

BYTE* CTrackingChildFrame::ConvertToGray(const BYTE* pPixels, int width, int height) {
    if (pPixels == nullptr || width < 1 || height < 1)
        return nullptr;
    try {
        // One gray byte per pixel; the buffer is reused from frame to frame.
        m_gray.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    m_grayConverter.RgbToGray(pPixels, width, height, m_gray.data());
    return m_gray.data();
}

BYTE* CTrackingChildFrame::GetFrameGray(long frame, int* pWidth, int* pHeight) {
    int bits = 0;
    int extra = 0;
    const BYTE* rgb = GetFrameRgb(frame, pWidth, pHeight, &bits, &extra);
    BYTE* gray = rgb != nullptr ? ConvertToGray(rgb, *pWidth, *pHeight) : nullptr;
    // The RGB copy is freed right after conversion; only the gray buffer is kept, valid until the
    // next call.
    m_captured.clear();
    m_captured.shrink_to_fit();
    return gray;
}

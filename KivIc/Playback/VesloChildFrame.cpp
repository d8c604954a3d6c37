/*
 * The child frame of a recording window finds its view and document, and reaches the main frame's
 * bars and synchronised playback through dynamic casts of its MDI frame. On activation it hands
 * the control bar to its document; on deactivation it stops the document and ends its input modes.
 * Zoom values typed into the bar go to the view, and the field is then rewritten with what the
 * view shows. Shared bar fields are written only from the active window.
 */
#include "KivIc/Playback/VesloChildFrame.h"

#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Helpers/PropertyDlg.h"
#include "KivIc/Bars/DlgBarImgList.h"
#include "KivIc/Playback/PlaybackIds.h"
#include "KivIc/Playback/VesloDoc.h"
#include "KivIc/Playback/VesloView.h"

IMPLEMENT_DYNCREATE(CVesloChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CVesloChildFrame, CMDIChildWnd)
ON_WM_MDIACTIVATE()
ON_COMMAND(ID_PLAY_PLAY, OnPlay)
ON_UPDATE_COMMAND_UI(ID_PLAY_PLAY, OnUpdatePlay)
ON_COMMAND(ID_PLAY_REWIND, OnRewindPlay)
ON_UPDATE_COMMAND_UI(ID_PLAY_REWIND, OnUpdateRewindPlay)
ON_COMMAND(ID_PLAY_STOP, OnStop)
ON_UPDATE_COMMAND_UI(ID_PLAY_STOP, OnUpdateStop)
ON_COMMAND(ID_PLAY_START_FRAME, OnStartFrame)
ON_UPDATE_COMMAND_UI(ID_PLAY_START_FRAME, OnUpdateAtBegin)
ON_COMMAND(ID_PLAY_END_FRAME, OnEndFrame)
ON_UPDATE_COMMAND_UI(ID_PLAY_END_FRAME, OnUpdateAtEnd)
ON_COMMAND(ID_PLAY_REVERSE_STEP, OnReverseStep)
ON_UPDATE_COMMAND_UI(ID_PLAY_REVERSE_STEP, OnUpdateAtBegin)
ON_COMMAND(ID_PLAY_FORWARD_STEP, OnForwardStep)
ON_UPDATE_COMMAND_UI(ID_PLAY_FORWARD_STEP, OnUpdateAtEnd)
ON_COMMAND(ID_PLAY_T0, OnT0)
ON_UPDATE_COMMAND_UI(ID_PLAY_T0, OnUpdateT0)
ON_COMMAND(ID_PLAY_SET_BEGIN, OnSetPlayBegin)
ON_UPDATE_COMMAND_UI(ID_PLAY_SET_BEGIN, OnUpdateSetPlayBegin)
ON_COMMAND(ID_PLAY_SET_END, OnSetPlayEnd)
ON_UPDATE_COMMAND_UI(ID_PLAY_SET_END, OnUpdateSetPlayEnd)
ON_COMMAND(ID_PLAY_LOOP, OnLoop)
ON_UPDATE_COMMAND_UI(ID_PLAY_LOOP, OnUpdateLoop)
ON_COMMAND(ID_MOUSE_MOVE, OnMouseMove)
ON_UPDATE_COMMAND_UI(ID_MOUSE_MOVE, OnUpdateMouseMove)
ON_COMMAND(ID_MOUSE_ZOOM, OnMouseZoom)
ON_UPDATE_COMMAND_UI(ID_MOUSE_ZOOM, OnUpdateMouseZoom)
ON_COMMAND(ID_MOUSE_ZOOM_RECT, OnMouseZoomRect)
ON_UPDATE_COMMAND_UI(ID_MOUSE_ZOOM_RECT, OnUpdateMouseZoomRect)
ON_COMMAND(ID_ZOOM_IN, OnZoomIn)
ON_COMMAND(ID_ZOOM_OUT, OnZoomOut)
ON_COMMAND(ID_ZOOM_ORIGINAL, OnZoomOriginal)
ON_COMMAND(ID_RETICLE_INPUT, OnReticleInput)
ON_UPDATE_COMMAND_UI(ID_RETICLE_INPUT, OnUpdateReticleInput)
ON_COMMAND(ID_PICTURE_INFO, OnPictureInfo)
ON_COMMAND(ID_FRAME_RATE, OnFrameRate)
ON_UPDATE_COMMAND_UI(ID_FRAME_RATE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_CTRL_2001, OnUpdateDisabled)
END_MESSAGE_MAP()

CVesloChildFrame::CVesloChildFrame() = default;

// Defined here, where CPropertyDlg is a complete type, so that the unique_ptr member can delete
// it.
CVesloChildFrame::~CVesloChildFrame() = default;

CVesloDoc* CVesloChildFrame::GetVesloDoc() const {
    // Null whenever the frame holds no CVesloView.
    CVesloView* view = GetVesloView();
    return view != nullptr ? view->GetVesloDoc() : nullptr;
}

CVesloView* CVesloChildFrame::GetVesloView() const {
    // m_pViewActive may still be null before the first activation, so the first pane is tried
    // instead.
    CView* view = m_pViewActive;
    if (view == nullptr) {
        CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
        view = pane != nullptr && pane->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(pane) : nullptr;
    }
    return view != nullptr && view->IsKindOf(RUNTIME_CLASS(CVesloView)) ? static_cast<CVesloView*>(view)
                                                                        : nullptr;
}

IPlayMainFrame* CVesloChildFrame::GetPlayMainFrame() const {
    // Null when the MDI frame does not implement the interface.
    return dynamic_cast<IPlayMainFrame*>(m_pMDIFrame);
}

ICtrlBarOwner* CVesloChildFrame::GetBarOwner() const {
    return dynamic_cast<ICtrlBarOwner*>(m_pMDIFrame);
}

CCtrlBar* CVesloChildFrame::GetCtrlBar() const {
    ICtrlBarOwner* bars = GetBarOwner();
    // Null also while the bar's window has not been created.
    return bars != nullptr && bars->GetCtrlBar()->GetSafeHwnd() != nullptr ? bars->GetCtrlBar() : nullptr;
}

BOOL CVesloChildFrame::CanEditWhileStopped(CCmdUI* pCmdUI) {
    CVesloDoc* doc = GetVesloDoc();
    // Without a document the item is left as it is, neither enabled nor disabled.
    if (doc == nullptr)
        return FALSE;
    if (doc->IsPlaying()) {
        pCmdUI->Enable(FALSE);
        return FALSE;
    }
    return TRUE;
}

BOOL CVesloChildFrame::IsToolLocked() {
    // Never locked here; derived frames may override it.
    return FALSE;
}

// --- Activation -------------------------------------------------------------------------------------

void CVesloChildFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    // The wait cursor spans the whole activation and is paired with EndWaitCursor at the end.
    BeginWaitCursor();
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    IPlayMainFrame* main = GetPlayMainFrame();
    CVesloDoc* doc = GetVesloDoc();
    // In synchronised mode the document's own bar setup is skipped, since the bar shows the common
    // axis.
    if (doc != nullptr && (main == nullptr || !main->IsSyncMode())) {
        doc->SetActive(bActivate);
        SyncControlBar(bActivate);
        if (bActivate) {
            if (ICtrlBarOwner* bars = GetBarOwner()) {
                bars->GetImgListBar()->SelectDocument(doc);
                if (CCtrlBar* bar = GetCtrlBar())
                    bar->SetPlaySpeed(static_cast<int>(doc->GetPlaySpeedWord() >> 16));
            }
            // Views redraw after the image list has selected the document.
            doc->UpdateAllViews(nullptr);
        }
    }
    // The bar speaks for the active window, also in synchronised mode; after the last recording has
    // closed for none. A window closing while others stay open leaves the bar to the one that follows,
    // and in synchronised mode to the common axis, which it goes on showing.
    CCtrlBar* bar = GetCtrlBar();
    // This branch runs in synchronised mode too.
    if (bActivate && bar != nullptr) {
        bar->EnableRecordingFields();
        ShowColourSettings();
        if (CVesloView* view = GetVesloView())
            WriteZoomField(view->GetZoomPercentShown());
    } else if (pActivateWnd == nullptr && bar != nullptr &&
               GetBarOwner()->GetImgListBar()->GetItemCount() == 0) {
        bar->ShowNoRecording();
    }
    // The menus are renumbered on every activation change, in either mode.
    if (main != nullptr)
        main->RemapMenuCommands();
    EndWaitCursor();
}

void CVesloChildFrame::ShowColourSettings() {
    if (CCtrlBar* bar = GetCtrlBar())
        bar->ShowColourFields(FALSE);
}

void CVesloChildFrame::SyncControlBar(BOOL bActive) {
    CCtrlBar* bar = GetCtrlBar();
    if (bar != nullptr)
        bar->EnableSlider(bActive);
    CVesloDoc* doc = GetVesloDoc();
    if (doc == nullptr)
        return;
    CWnd* speed = bar != nullptr ? bar->GetDlgItem(IDC_CTRL_SPEED) : nullptr;
    if (!bActive) {
        // By the document's own Stop: the Stop command may be disabled by now and would be dropped.
        if (doc->IsPlaying() || doc->IsLoopPlay())
            doc->Stop();
        CVesloView* view = GetVesloView();
        // The crosshair goes off together with point input.
        if (doc->IsPointInput()) {
            doc->EndPointInput();
            if (view != nullptr)
                view->m_painter.m_bCrosshair = false;
        }
        if (view != nullptr) {
            // Clearing the mouse mode and the drag keeps a drag from carrying over to the next
            // activation.
            view->SetMouseMode(CPosInView::ModeNone);
            view->m_drag = CPosInDrag();
        }
        if (speed != nullptr)
            speed->EnableWindow(FALSE);
        if (bar != nullptr && bar->GetSpeedSpin().GetSafeHwnd() != nullptr)
            bar->GetSpeedSpin().EnableWindow(FALSE);
        return;
    }
    if (ICtrlBarOwner* bars = GetBarOwner()) {
        // The bar takes the document's record range, then its play range, then its current frame.
        bars->SetCtrlBarRecordRange(doc->GetRecordBegin(), doc->GetRecordEnd());
        bars->SetCtrlBarPlayRange(doc->GetPlayBegin(), doc->GetPlayEnd());
        bars->SetCtrlBarFrame(doc->GetCurrentFrame());
    }
    if (speed != nullptr)
        speed->EnableWindow(TRUE);
    if (bar != nullptr && bar->GetSpeedSpin().GetSafeHwnd() != nullptr)
        bar->GetSpeedSpin().EnableWindow(TRUE);
}

// --- Control-bar fields -----------------------------------------------------------------------------

BOOL CVesloChildFrame::PreTranslateMessage(MSG* pMsg) {
    // Returning TRUE marks the key handled, so neither the default translation nor accelerators
    // see it.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CMDIChildWnd::PreTranslateMessage(pMsg);
}

void CVesloChildFrame::ShowCtrlBarValue(int id) {
    CVesloView* view = GetVesloView();
    // Only the zoom field is refreshed; any other id is ignored.
    if (id == static_cast<int>(IDC_CTRL_ZOOM) && view != nullptr)
        WriteZoomField(view->GetZoomPercentShown());
}

void CVesloChildFrame::OnCtrlBarValue(int id, int value) {
    if (id != static_cast<int>(IDC_CTRL_ZOOM))
        return;
    CVesloView* view = GetVesloView();
    if (view == nullptr)
        return;
    // The view refuses what lies outside 1:16 to 16:1 (7 to 1600 per cent); a value past 16 bits is
    // refused too, never taken modulo 65536.
    if (value != view->GetZoomPercentShown() && view->SetZoomPercent(value, TRUE))
        view->m_painter.Refresh(view->GetSafeHwnd(), TRUE);
    // Rewritten either way, so a refused entry such as 2000 gives way to the zoom still shown.
    WriteZoomField(view->GetZoomPercentShown());
}

void CVesloChildFrame::WriteZoomField(int percent) {
    WriteBarField(IDC_CTRL_ZOOM, percent);
}

void CVesloChildFrame::WriteBarField(int id, int value) {
    CCtrlBar* bar = GetCtrlBar();
    if (bar == nullptr)
        return;
    // Only the active window speaks for the shared field (the bar is there: the frame is the program's).
    CMDIFrameWnd* frame = GetMDIFrame();
    // The field is written when no child is active or this one is.
    if (frame != nullptr && frame->MDIGetActive() != nullptr && frame->MDIGetActive() != this)
        return;
    // TRUE writes the value as signed.
    bar->SetDlgItemInt(id, static_cast<UINT>(value), TRUE);
}

void CVesloChildFrame::ShowZoom(int percent) {
    // Passes through the same checks as a typed value, so the same bounds apply.
    OnCtrlBarValue(IDC_CTRL_ZOOM, percent);
}

void CVesloChildFrame::ResetZoom() {
    if (CVesloView* view = GetVesloView()) {
        view->SetZoom(1, 1, FALSE);
        view->ScrollToImage(0, 0, TRUE);
    }
    // 100 is written even when there is no view.
    WriteZoomField(100);
}

// The recording window: its playback commands and their enabling, the control bar kept in step, the
// zoom field, picture information, activation and closing by the close box.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include <QMdiSubWindow>

#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Helpers/PropertyDlg.h"
#include "KivIc/Play/PlayThread.h"
#include "KivIc/Playback/PlaybackIds.h"
#include "platform/win32/system.h"
#include "tests/kivic_support/RecordingTestApp.h"

namespace {

// The ten commands expected to be disabled while a recording plays; stop is not among them, since
// it is the one left enabled.
constexpr UINT kPlaybackCommands[] = {
    ID_PLAY_START_FRAME, ID_PLAY_REVERSE_STEP, ID_PLAY_REWIND, ID_PLAY_PLAY,      ID_PLAY_FORWARD_STEP,
    ID_PLAY_END_FRAME,   ID_PLAY_T0,           ID_PLAY_LOOP,   ID_PLAY_SET_BEGIN, ID_PLAY_SET_END};

using ChildFrameTest = RecordingAppTest;

// The window opens on its record begin, -10, so the first forward step gives -9.
TEST_F(ChildFrameTest, StepsAndJumpsMoveTheDocument) {
    CGenRecordingDoc* doc = Open("begin=-10,end=99");
    ASSERT_NE(doc, nullptr);
    // At the first frame nothing can go further back, and stop needs a recording that is playing.
    EXPECT_FALSE(IsEnabled(ID_PLAY_REVERSE_STEP));
    EXPECT_FALSE(IsEnabled(ID_PLAY_START_FRAME));
    EXPECT_FALSE(IsEnabled(ID_PLAY_STOP));
    EXPECT_TRUE(IsEnabled(ID_PLAY_PLAY));
    Command(ID_PLAY_FORWARD_STEP);
    EXPECT_EQ(doc->GetCurrentFrame(), -9);
    EXPECT_TRUE(IsEnabled(ID_PLAY_REVERSE_STEP));
    Command(ID_PLAY_END_FRAME);
    EXPECT_EQ(doc->GetCurrentFrame(), 99);
    EXPECT_STREQ(Field(IDC_CTRL_FRAME), "+00099");
    // At the last frame forward step and play are disabled, while rewind, which plays backward, is
    // not.
    EXPECT_FALSE(IsEnabled(ID_PLAY_FORWARD_STEP));
    EXPECT_FALSE(IsEnabled(ID_PLAY_PLAY));
    EXPECT_TRUE(IsEnabled(ID_PLAY_REWIND));
    // A disabled command sent anyway changes nothing.
    Command(ID_PLAY_FORWARD_STEP);
    EXPECT_EQ(doc->GetCurrentFrame(), 99);
    Command(ID_PLAY_REVERSE_STEP);
    EXPECT_EQ(doc->GetCurrentFrame(), 98);
    // T0 goes to frame 0, shown signed with five digits.
    Command(ID_PLAY_T0);
    EXPECT_EQ(doc->GetCurrentFrame(), 0);
    EXPECT_STREQ(Field(IDC_CTRL_FRAME), "+00000");
    // Start frame goes back to -10, the record begin, because the play range has not been narrowed
    // here.
    Command(ID_PLAY_START_FRAME);
    EXPECT_EQ(doc->GetCurrentFrame(), -10);
}

TEST_F(ChildFrameTest, T0NeedsARecordRangeAroundZero) {
    CGenRecordingDoc* doc = Open("begin=5,end=99");
    ASSERT_NE(doc, nullptr);
    // Neither 5..99 nor -20..-1 contains frame 0, so T0 stays disabled for both.
    EXPECT_FALSE(IsEnabled(ID_PLAY_T0));
    CGenRecordingDoc* other = Open("begin=-20,end=-1");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(IsEnabled(ID_PLAY_T0));
    CGenRecordingDoc* around = Open("begin=0,end=10");
    ASSERT_NE(around, nullptr);
    // The range 0..10 contains 0, but the window opens on frame 0 itself, where T0 is disabled;
    // one step to frame 1 enables it.
    Command(ID_PLAY_FORWARD_STEP);
    EXPECT_TRUE(IsEnabled(ID_PLAY_T0));
}

TEST_F(ChildFrameTest, JumpToStartLandsOnAnInnerPlayBegin) {
    CGenRecordingDoc* doc = Open("begin=0,end=99");
    ASSERT_NE(doc, nullptr);
    Command(ID_PLAY_FORWARD_STEP);
    Command(ID_PLAY_FORWARD_STEP);
    Command(ID_PLAY_FORWARD_STEP);
    // Three steps from 0 put the window on frame 3, which becomes the play begin.
    Command(ID_PLAY_SET_BEGIN);
    EXPECT_EQ(doc->GetPlayBegin(), 3);
    EXPECT_STREQ(Field(IDC_CTRL_PLAYBEGIN), "+00003");
    Command(ID_PLAY_END_FRAME);
    // One step back from the end, 99, gives 98 for the play end.
    Command(ID_PLAY_REVERSE_STEP);
    Command(ID_PLAY_SET_END);
    EXPECT_EQ(doc->GetPlayEnd(), 98);
    EXPECT_STREQ(Field(IDC_CTRL_PLAYEND), "+00098");
    // Start and end frame now land on the play range, 3 and 98, not on the record range 0..99.
    Command(ID_PLAY_START_FRAME);
    EXPECT_EQ(doc->GetCurrentFrame(), 3);
    Command(ID_PLAY_END_FRAME);
    EXPECT_EQ(doc->GetCurrentFrame(), 98);
}

TEST_F(ChildFrameTest, WhilePlayingOnlyStopIsEnabled) {
    CGenRecordingDoc* doc = Open("begin=0,end=100000");
    ASSERT_NE(doc, nullptr);
    Command(ID_PLAY_FORWARD_STEP);
    Bar()->SetPlaySpeed(24);
    Command(ID_PLAY_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return doc->IsPlaying(); }));
    // Playing goes forward one frame per step, at the speed word built from the bar's speed 24.
    EXPECT_EQ(doc->GetPlayStep(), 1);
    EXPECT_EQ(doc->GetPlaySpeedWord(), MakePlaySpeedWord(24));
    for (UINT id : kPlaybackCommands)
        EXPECT_FALSE(IsEnabled(id)) << id;
    EXPECT_TRUE(IsEnabled(ID_PLAY_STOP));
    // The bar's buttons follow at idle time.
    main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(Bar()->GetDlgItem(ID_PLAY_PLAY)->IsWindowEnabled());
    EXPECT_TRUE(Bar()->GetDlgItem(ID_PLAY_STOP)->IsWindowEnabled());
    Command(ID_PLAY_STOP);
    // Stopping completes through the play thread, so the test pumps until playing has ended.
    ASSERT_TRUE(PumpUntil([&] { return !doc->IsPlaying(); }));
    EXPECT_TRUE(IsEnabled(ID_PLAY_PLAY));
    EXPECT_FALSE(IsEnabled(ID_PLAY_STOP));
}

TEST_F(ChildFrameTest, RewindPlaysBackwardAndPlayWhilePlayingOnlyAsksForLooping) {
    CGenRecordingDoc* doc = Open("begin=0,end=100000");
    ASSERT_NE(doc, nullptr);
    // Starting in the middle of the range leaves room to play backward; being two frames lower
    // shows that rewind is running.
    doc->SetCurrentFrame(50000, TRUE);
    Bar()->SetPlaySpeed(24);
    Command(ID_PLAY_REWIND);
    ASSERT_TRUE(PumpUntil([&] { return doc->GetCurrentFrame() <= 49998; }));
    EXPECT_EQ(doc->GetPlayStep(), -1);
    // The window's handler, reached directly (the disabled command never gets there).
    EXPECT_FALSE(doc->IsLoopPlay());
    static_cast<CCmdTarget*>(FrameOf(doc))->OnCmdMsg(ID_PLAY_PLAY, 0, nullptr, nullptr);
    // Play while playing only turns loop on: playing goes on and the direction stays backward,
    // with step -1.
    EXPECT_TRUE(doc->IsLoopPlay());
    EXPECT_TRUE(doc->IsPlaying());
    EXPECT_EQ(doc->GetPlayStep(), -1);
    doc->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !doc->IsPlaying(); }));
}

TEST_F(ChildFrameTest, LoopIsCheckedAndWrapsPlaying) {
    CGenRecordingDoc* doc = Open("begin=0,end=3");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(CheckOf(ID_PLAY_LOOP), 0);
    // Loop sets the document's flag and the command's check mark together.
    Command(ID_PLAY_LOOP);
    EXPECT_TRUE(doc->IsLoopPlay());
    EXPECT_EQ(CheckOf(ID_PLAY_LOOP), 1);
    Bar()->SetPlaySpeed(24);
    Command(ID_PLAY_PLAY);
    std::vector<long> seen;
    // A frame is noted only when it differs from the last one noted, since the same frame can be
    // seen on several polls.
    ASSERT_TRUE(PumpUntil([&] {
        if (seen.empty() || seen.back() != doc->GetCurrentFrame())
            seen.push_back(doc->GetCurrentFrame());
        return seen.size() >= 6;
    }));
    Command(ID_PLAY_STOP);
    ASSERT_TRUE(PumpUntil([&] { return !doc->IsPlaying(); }));
    // Range 0..3 with loop: 0, 1, 2, 3, then back to the begin, 0, 1.
    EXPECT_EQ(std::vector<long>(seen.begin(), seen.begin() + 6), (std::vector<long>{0, 1, 2, 3, 0, 1}));
}

TEST_F(ChildFrameTest, ZoomFieldGoesThroughTheViewsLimits) {
    CGenRecordingDoc* doc = Open("begin=0,end=9,width=200,height=100");
    ASSERT_NE(doc, nullptr);
    CVesloChildFrame* frame = FrameOf(doc);
    CGenRecordingView* view = ViewOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "100");
    // A value from the bar's field goes to the view and is shown back in the field.
    frame->OnCtrlBarValue(IDC_CTRL_ZOOM, 250);
    EXPECT_EQ(view->GetZoomPercentShown(), 250);
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "250");
    // Refused: the zoom stays and the field shows it again.
    frame->OnCtrlBarValue(IDC_CTRL_ZOOM, 0);
    EXPECT_EQ(view->GetZoomPercentShown(), 250);
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "250");
    // 65636 is not 100 per cent in 16 bits: refused as well.
    frame->OnCtrlBarValue(IDC_CTRL_ZOOM, 65636);
    EXPECT_EQ(view->GetZoomPercentShown(), 250);
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "250");
    // Typed into the field and entered.
    Bar()->SetDlgItemText(IDC_CTRL_ZOOM, "400");
    // An Enter key-down aimed at the field; walking the pre-translate chain applies the typed
    // text, and TRUE means the message was taken.
    MSG enter{};
    enter.hwnd = Bar()->GetDlgItem(IDC_CTRL_ZOOM)->GetSafeHwnd();
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &enter));
    EXPECT_EQ(view->GetZoomPercentShown(), 400);
    // No number: the field shows the zoom again.
    Bar()->SetDlgItemText(IDC_CTRL_ZOOM, "x");
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &enter));
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "400");
    // Leaving the field applies it too.
    Bar()->SetDlgItemText(IDC_CTRL_ZOOM, "150");
    // The edit's kill-focus notification as the bar receives it: the control id and EN_KILLFOCUS
    // in wParam, its window in lParam.
    Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CTRL_ZOOM, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(Bar()->GetDlgItem(IDC_CTRL_ZOOM)->GetSafeHwnd()));
    EXPECT_EQ(view->GetZoomPercentShown(), 150);
    Command(ID_ZOOM_ORIGINAL);
    EXPECT_EQ(view->GetZoomPercentShown(), 100);
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "100");
    // Zoom in from 100 gives 200 here.
    Command(ID_ZOOM_IN);
    EXPECT_EQ(view->GetZoomPercentShown(), 200);
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "200");
}

TEST_F(ChildFrameTest, APictureOfAnotherSizeResetsTheZoom) {
    CGenRecordingDoc* doc = Open("begin=0,end=9,width=200,height=100");
    ASSERT_NE(doc, nullptr);
    CGenRecordingView* view = ViewOf(doc);
    FrameOf(doc)->OnCtrlBarValue(IDC_CTRL_ZOOM, 300);
    ASSERT_EQ(view->GetZoomPercentShown(), 300);
    // The same size keeps the zoom.
    Command(ID_PLAY_FORWARD_STEP);
    EXPECT_EQ(view->GetZoomPercentShown(), 300);
    // A 50x40 bitmap, a size other than the recording's 200x100.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP other = CreateCompatibleBitmap(dc, 50, 40);
    view->SetBitmap(other);
    // The new size resets the zoom to 100 and the field follows; the shown width is then the
    // bitmap's 50.
    EXPECT_EQ(view->GetZoomPercentShown(), 100);
    EXPECT_STREQ(Field(IDC_CTRL_ZOOM), "100");
    EXPECT_EQ(view->GetShownWidth(), 50);
    // The recording's own picture goes back to the view before the test bitmap and its DC are
    // deleted.
    view->SetBitmap(doc->GetFrameBitmap());
    DeleteObject(other);
    DeleteDC(dc);
}

TEST_F(ChildFrameTest, MouseModesToggle) {
    CGenRecordingDoc* doc = Open("begin=0,end=9");
    ASSERT_NE(doc, nullptr);
    CGenRecordingView* view = ViewOf(doc);
    Command(ID_MOUSE_MOVE);
    // Move arms the move mode and checks its command.
    EXPECT_EQ(view->GetMouseMode(), CPosInView::ModeMoveArmed);
    EXPECT_EQ(CheckOf(ID_MOUSE_MOVE), 1);
    Command(ID_MOUSE_ZOOM);
    // Zoom mode turns the crosshair on; the same command again turns both the mode and the
    // crosshair off.
    EXPECT_EQ(view->GetMouseMode(), CPosInView::ModeZoom);
    EXPECT_TRUE(view->m_painter.m_bCrosshair);
    Command(ID_MOUSE_ZOOM);
    EXPECT_EQ(view->GetMouseMode(), CPosInView::ModeNone);
    EXPECT_FALSE(view->m_painter.m_bCrosshair);
    // Set on the view directly, the rubber band mode still shows as the check of the
    // zoom-rectangle command, which then turns it off.
    view->SetMouseMode(CPosInView::ModeRubberBand);
    EXPECT_EQ(CheckOf(ID_MOUSE_ZOOM_RECT), 1);
    Command(ID_MOUSE_ZOOM_RECT);
    EXPECT_EQ(view->GetMouseMode(), CPosInView::ModeNone);
}

TEST_F(ChildFrameTest, PictureInformationNamesTheRecording) {
    CGenRecordingDoc* doc = Open("begin=0,end=9,rate=250");
    ASSERT_NE(doc, nullptr);
    CVesloChildFrame* frame = FrameOf(doc);
    // With no width or height in the spec the reported size is 160x120; the title and the path are
    // the spec itself.
    EXPECT_STREQ(frame->GetPictureInformation(),
                 "Title=gen:begin=0,end=9,rate=250\nType=gen\nFilePath=gen:begin=0,end=9,rate=250\n\n"
                 "Generated recording\r\nFrames=0..9\r\nRate=250\r\nSize=160x120\r\n");
    Command(ID_PICTURE_INFO);
    ASSERT_NE(frame->GetPropertyDlg(), nullptr);
    EXPECT_TRUE(frame->GetPropertyDlg()->IsWindowVisible());
    CString shown;
    frame->GetPropertyDlg()->GetDlgItemText(CPropertyDlg::IDC_PROPERTY_TEXT, shown);
    // The header lines end in \n in the information but in \r\n in the dialog, so the dialog's
    // text has its line ends converted.
    EXPECT_NE(shown.Find("Rate=250\r\n"), -1);
    EXPECT_NE(shown.Find("Type=gen\r\n"), -1);
    // The dialog goes with its window.
    doc->OnCloseDocument();
    Pump();
    // Once the only window has closed, no MDI child is active.
    EXPECT_EQ(main->MDIGetActive(), nullptr);
}

TEST_F(ChildFrameTest, ActivatingAnotherWindowStopsThePlayingOne) {
    CGenRecordingDoc* first = Open("begin=0,end=100000");
    CGenRecordingDoc* second = Open("begin=0,end=50");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Pumped so that activation reaches the documents' active flags.
    FrameOf(first)->MDIActivate();
    Pump();
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    Bar()->SetPlaySpeed(24);
    Command(ID_PLAY_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return first->IsPlaying() && first->GetCurrentFrame() >= 2; }));
    // Activating the other window stops the first one; the stop is pumped through.
    FrameOf(second)->MDIActivate();
    ASSERT_TRUE(PumpUntil([&] { return !first->IsPlaying(); }));
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(first->IsActive());
    // The bar shows the now active recording.
    EXPECT_STREQ(Field(IDC_CTRL_PLAYEND), "+00050");
    // Exactly one entry of the image list bar is selected after the switch.
    EXPECT_EQ(main->GetImgListBar()->GetList().GetSelectedCount(), 1);
}

TEST_F(ChildFrameTest, TheCloseBoxClosesTheDocumentAndEndsItsThread) {
    CGenRecordingDoc* keep = Open("begin=0,end=100");
    CGenRecordingDoc* doc = Open("begin=0,end=100000");
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(doc, nullptr);
    // Sync mode on with both documents and off again, then the second window plays on its own.
    Command(ID_SYNC_MODE);
    ASSERT_TRUE(main->IsSyncMode());
    ASSERT_EQ(main->GetSyncList().GetCount(), 2);
    Command(ID_SYNC_MODE);
    Command(ID_PLAY_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return doc->IsPlaying(); }));
    ASSERT_EQ(main->GetImgListBar()->GetItemCount(), 2);
    // Switching sync mode on stops the document's own playback; it then plays on the common axis.
    Command(ID_SYNC_MODE);
    ASSERT_EQ(main->GetSyncList().GetCount(), 2);
    EXPECT_FALSE(doc->IsPlaying());
    Command(ID_SYNC_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return main->IsSyncPlaying() && doc->IsPlaying(); }));

    // One row goes to the position bar; after the close the bar is expected to hold none.
    PositionRow row;
    row.state = 0;
    ASSERT_EQ(main->SetPositionList(&row, 1), 0);

    // The play threads say when they end.
    std::mutex lock;
    int playersDone = 0;
    // The sink can be called from play threads, hence the lock around the counter; the old sink is
    // put back once the close is done.
    const DebugOutputSink old = SetDebugOutputSink([&](const char* text) {
        if (std::string(text) == "Player Done !\n") {
            std::lock_guard<std::mutex> guard(lock);
            ++playersDone;
        }
    });
    CVesloChildFrame* frame = FrameOf(doc);
    // SendMessage returns only after the close has been handled.
    frame->SendMessage(WM_CLOSE);
    {
        // Joined before the close returned: its last words are already there.
        std::lock_guard<std::mutex> guard(lock);
        // Exactly one player has ended by the time WM_CLOSE returns.
        EXPECT_EQ(playersDone, 1);
    }
    SetDebugOutputSink(old);
    Pump();
    // The document is gone from the template, both list bars and the synchronised list.
    CDocTemplate* docTemplate = keep->GetDocTemplate();
    int open = 0;
    POSITION pos = docTemplate->GetFirstDocPosition();
    while (pos != nullptr) {
        EXPECT_EQ(docTemplate->GetNextDoc(pos), keep);
        ++open;
    }
    EXPECT_EQ(open, 1);
    EXPECT_EQ(main->GetImgListBar()->GetItemCount(), 1);
    EXPECT_EQ(main->GetPosBar()->GetRowCount(), 0);
    // The synchronised list drops the closed document and keeps the other one, and keep's window
    // becomes the active one.
    EXPECT_EQ(main->GetSyncList().GetCount(), 1);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(keep));
}

TEST_F(ChildFrameTest, TheSubWindowsCloseBoxTakesTheSameWay) {
    CGenRecordingDoc* keep = Open("begin=0,end=100");
    CGenRecordingDoc* doc = Open("begin=0,end=100000");
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(doc, nullptr);
    Bar()->SetPlaySpeed(24);
    Command(ID_PLAY_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return doc->IsPlaying(); }));
    QMdiSubWindow* sub = FrameOf(doc)->GetSubWindow();
    ASSERT_NE(sub, nullptr);
    // Closing the Qt sub-window directly while the document plays must clean up as the close box
    // does.
    sub->close();
    Pump();
    EXPECT_EQ(main->GetImgListBar()->GetItemCount(), 1);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(keep));
    POSITION pos = keep->GetDocTemplate()->GetFirstDocPosition();
    EXPECT_EQ(keep->GetDocTemplate()->GetNextDoc(pos), keep);
    // pos is null after one document, so the template holds only keep.
    EXPECT_EQ(pos, nullptr);
}

} // namespace

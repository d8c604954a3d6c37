// The tracking window: the capture of the shown picture (rows of any width), a whole run over moving
// spots stored in the table's convention, what a run refuses while it works and how it is stopped, and
// the commands around it (Matching Param, the redraw message, the setup's effect on the job).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <QKeyEvent>
#include <QWidget>

#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Main/MainFrame.h"
#include "KivIc/Playback/PlaybackIds.h"
#include "KivIc/Tracking/MatParDlg.h"
#include "Matching/TemplateInfo.h"
#include "afx/afx_test_app.h"
#include "tests/kivic_tracking_layer/tracking_fixture.h"

namespace {

// This fixture adds a recording with two moving spots that are set by hand on frame 0. It also
// adds a helper that turns a stored position back into a picture pixel.
class TrackingFrameTest : public TrackingLayerTest {
protected:
    // A 320 x 240 recording of frames 0..29 with two spots, both set by hand on frame 0 at their
    // centres.
    CGenRecordingDoc* OpenSpots(const std::string& extra = "") {
        // Both spots are generated by the recording settings, and the 2 points tracked are one per
        // spot.
        CGenRecordingDoc* doc = OpenTracked("begin=0,end=29,width=320,height=240,spots=2" + extra, 2);
        if (doc == nullptr)
            return nullptr;
        for (int k = 0; k < 2; ++k) {
            const POINT c = GenSpotCentre(doc->GetSettings(), k, 0);
            SetByHand(doc, k, c.x, c.y);
        }
        return doc;
    }
    // The stored position of a found point as picture pixels (column, row from the top).
    static bool PixelOf(CGenRecordingDoc* doc, long frame, int index, double* x, double* row) {
        // PixelOf gives false for an entry that is missing or not found. Only found entries carry
        // a position to convert.
        const PointEntry* entry = EntryOf(doc, frame, index);
        if (entry == nullptr || entry->state != PointEntry::kFound)
            return false;
        const PositionRow p = doc->GetPointFrameTable()->GetPosition(*entry);
        *x = p.x;
        *row = doc->GetSettings().height - p.y;
        return true;
    }
};

TEST_F(TrackingFrameTest, TheCaptureCopiesEveryRowOfAPictureWhoseRowsArePadded) {
    // 37 x 3 = 111 bytes per row: the bitmap's rows are padded to 112.
    CGenRecordingDoc* doc = OpenTracked("width=37,height=21,spots=1", 1);
    ASSERT_NE(doc, nullptr);
    CGenRecordingFrame* frame = TrackingFrameOf(doc);
    int width = 0;
    int height = 0;
    int bits = 0;
    int extra = 0;
    // The capture is packed at exactly 3 bytes per pixel, top row first, with 8 bits per channel
    // and no extra bytes.
    const BYTE* rgb = frame->GetFrameRgb(0, &width, &height, &bits, &extra);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(width, 37);
    EXPECT_EQ(height, 21);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(extra, 0);
    // Every pixel is read back from the bitmap selected into a memory DC. The old object is
    // selected again before the DC is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, doc->GetFrameBitmap());
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const COLORREF pixel = GetPixel(dc, column, row);
            // The bytes are in blue, green, red order. With width 37 and no padding, row 1 starts
            // at byte 111, not at the bitmap's 112.
            const BYTE* p = rgb + (static_cast<std::size_t>(row) * width + column) * 3;
            if (p[0] != GetBValue(pixel) || p[1] != GetGValue(pixel) || p[2] != GetRValue(pixel))
                ++wrong;
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(wrong, 0) << "pixels that differ from the picture";
    // The spot's centre pixel is white, so its three bytes sum to 765. That sum only holds when
    // rows are indexed top-down.
    const POINT spot = GenSpotCentre(doc->GetSettings(), 0, 0);
    const BYTE* centre = rgb + (static_cast<std::size_t>(spot.y) * width + spot.x) * 3;
    EXPECT_EQ(centre[0] + centre[1] + centre[2], 3 * 255) << "the spot's bright core, top-down";

    // The gray capture has one byte per pixel with the same row order. It is 255 at the centre and
    // 0 five pixels to the left.
    const BYTE* gray = frame->GetFrameGray(0, &width, &height);
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray[static_cast<std::size_t>(spot.y) * width + spot.x], 255);
    EXPECT_EQ(gray[static_cast<std::size_t>(spot.y) * width + spot.x - 5], 0) << "the dark ring";

    // A table position and a picture row, both ways.
    double x = 0.0;
    double y = 0.0;
    // With a height of 21, ConvertPoint keeps x and flips y: 21 - 4.0 = 17.0. The same formula
    // serves both directions.
    frame->ConvertPoint(21, 3.5, 4.0, &x, &y);
    EXPECT_DOUBLE_EQ(x, 3.5);
    EXPECT_DOUBLE_EQ(y, 17.0);
}

TEST_F(TrackingFrameTest, ARunTracksTheSpotsToTheEndOfThePlayRange) {
    CGenRecordingDoc* doc = OpenSpots();
    ASSERT_NE(doc, nullptr);
    CGenRecordingFrame* frame = TrackingFrameOf(doc);
    ASSERT_TRUE(IsEnabled(ID_TRACK_START));
    // The command returns only after the run is over, so the checks below see the finished result.
    Command(ID_TRACK_START);
    EXPECT_FALSE(frame->IsRunning());
    EXPECT_FALSE(doc->IsTrackingRun());
    EXPECT_EQ(doc->GetCurrentFrame(), 29) << "the run ends on the last frame";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Each point on each frame from 1 to 29 must be found within half a pixel of its spot's
    // centre. The flag must be 0, which marks a tracked entry.
    for (long f = 1; f <= 29; ++f) {
        for (int k = 0; k < 2; ++k) {
            const POINT c = GenSpotCentre(doc->GetSettings(), k, f);
            double x = 0.0;
            double row = 0.0;
            ASSERT_TRUE(PixelOf(doc, f, k, &x, &row)) << "frame " << f << " point " << k;
            EXPECT_NEAR(x, c.x, 0.5) << "frame " << f << " point " << k;
            EXPECT_NEAR(row, c.y, 0.5) << "frame " << f << " point " << k;
            EXPECT_EQ(EntryOf(doc, f, k)->flag, 0) << "tracked, not by hand";
        }
    }
    // Tracked entries do not enter the input frames, so only the hand-set frame 0 stays.
    EXPECT_EQ(doc->GetJobTable()->inputFrames, (std::vector<std::int32_t>{0}));
    ASSERT_EQ(PosBar()->GetRowCount(), 2);
    const POINT last = GenSpotCentre(doc->GetSettings(), 0, 29);
    EXPECT_NEAR(std::atof(PosBar()->GetRowText(0, 1)), last.x, 0.5) << "the list shows the last frame";
    // The list shows table y, so the picture row has to be turned back with 240 - row.
    EXPECT_NEAR(std::atof(PosBar()->GetRowText(0, 2)), 240 - last.y, 0.5);
    // The matching log's timers are how these tests tell that a run took place. The tests that
    // expect no run check that the count is 0.
    EXPECT_GT(frame->GetMatchingLog()->GetTimers()->Count(), 0);

    // Set up again with one point (its positions removed too): the job forgets the second point's
    // templates.
    EXPECT_EQ(frame->GetTrackingJob()->GetTemplateSetCount(), 2);
    // Point 2 holds tracked positions, so removing it asks first, and the recorder answers yes.
    MessageBoxRecorder remove(IDYES);
    AnswerSetup(1, 100);
    Command(ID_TRACK_SETUP_2D);
    EXPECT_EQ(frame->GetTrackingJob()->GetTemplateSetCount(), 1);
}

TEST_F(TrackingFrameTest, DuringARunTheDocumentIsLockedAndStopEndsItAfterTheFrame) {
    // The other recording is opened first, so that the spots recording is the active one when the
    // run starts.
    CGenRecordingDoc* other = OpenTracked("begin=0,end=30", 1);
    CGenRecordingDoc* doc = OpenSpots();
    ASSERT_TRUE(doc != nullptr && other != nullptr && doc != other);
    CGenRecordingFrame* frame = TrackingFrameOf(doc);
    CGenRecordingView* view = ViewOf(doc);
    long stoppedAt = -1;
    int checks = 0;
    // The callback is called from message pumps during the run. It returns false until the run
    // reaches frame 3. Afterwards checks must be exactly 1, so returning true is expected to end
    // the calls.
    WhenPumped([&]() {
        if (!frame->IsRunning() || doc->GetCurrentFrame() < 3)
            return false;
        ++checks;
        EXPECT_TRUE(doc->IsBusy());
        // Each command listed could move, change or close the document, and all of them must be
        // disabled while the run works.
        for (UINT id : std::initializer_list<UINT>{
                 ID_TRACK_START, ID_TRACK_SETUP_2D, ID_TRACK_MATCHING_PARAM, ID_TRACK_VANISH,
                 ID_TRACK_POINT_INPUT, ID_TRACK_EXPORT, ID_PLAY_PLAY, ID_PLAY_FORWARD_STEP,
                 ID_PLAY_START_FRAME, ID_PLAY_LOOP, ID_PLAY_SET_END, ID_RETICLE_INPUT, ID_SYNC_MODE,
                 ID_IMAGE_RELOAD, ID_FILE_CONVERT_SAVE, ID_FILE_CLOSE})
            EXPECT_FALSE(IsEnabled(id)) << id;
        EXPECT_TRUE(IsEnabled(ID_PLAY_STOP)) << "Stop ends the run";
        EXPECT_FALSE(Bar()->GetDlgItem(ID_PLAY_PLAY) == nullptr);

        // Nothing moves the document but the run; a disabled command sent anyway changes nothing.
        const long at = doc->GetCurrentFrame();
        // The frame is pushed in three ways: the command, a direct call and the synchronised
        // setter. None of them may move it.
        Command(ID_PLAY_START_FRAME);
        doc->SetCurrentFrame(0, TRUE);
        main->SyncSetCurrentFrame(0);
        EXPECT_EQ(doc->GetCurrentFrame(), at);
        doc->Play();
        EXPECT_FALSE(doc->IsPlaying());
        // A click sets nothing.
        PosBar()->SelectRow(0);
        // The click lands on table point (5, 5) in client coordinates. No hand-set entry may
        // result from it.
        const CPoint click = view->TablePointToClient(5.0, 5.0);
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(click.x, click.y));
        const PointEntry* entry = EntryOf(doc, at, 0);
        EXPECT_TRUE(entry == nullptr || entry->flag == 0);

        // Neither the window nor the program closes.
        boxes.clear();
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(boxes.size(), 1u) << "the user is told why";
        main->SendMessage(WM_CLOSE);
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_NE(frame->GetSafeHwnd(), nullptr);
        EXPECT_NE(main->GetSafeHwnd(), nullptr);
        EXPECT_EQ(app->m_pMainWnd, main);

        // Another window active: synchronised mode still waits for the run, the other recording plays.
        other->ActivateFirstView();
        EXPECT_EQ(main->MDIGetActive(), TrackingFrameOf(other));
        EXPECT_FALSE(IsEnabled(ID_SYNC_MODE));
        EXPECT_TRUE(IsEnabled(ID_PLAY_FORWARD_STEP));
        Command(ID_SYNC_MODE);
        EXPECT_FALSE(main->IsSyncMode());

        // The current frame is noted before Stop, so the run is expected to end on this frame.
        stoppedAt = doc->GetCurrentFrame();
        frame->SendMessage(WM_COMMAND, ID_PLAY_STOP, 0);
        return true;
    });
    Command(ID_TRACK_START);
    ASSERT_EQ(checks, 1) << "the run did not let messages through";
    EXPECT_FALSE(frame->IsRunning());
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_EQ(doc->GetCurrentFrame(), stoppedAt) << "the run ended with the frame it was on";
    // No record exists after the frame the run stopped on.
    EXPECT_EQ(doc->GetPointFrameTable()->FindFrame(stoppedAt + 1), nullptr);
    double x = 0.0;
    double row = 0.0;
    EXPECT_TRUE(PixelOf(doc, stoppedAt - 1, 0, &x, &row)) << "what was stored stays";
    // Point 2 is found on the stop frame, so Stop only takes effect after every point of that
    // frame has been tracked.
    EXPECT_TRUE(PixelOf(doc, stoppedAt, 1, &x, &row)) << "the frame's points were all tracked";

    // Unlocked again.
    doc->ActivateFirstView();
    EXPECT_TRUE(IsEnabled(ID_PLAY_START_FRAME));
    EXPECT_TRUE(IsEnabled(ID_TRACK_START));
    EXPECT_TRUE(IsEnabled(ID_SYNC_MODE));
    Command(ID_PLAY_START_FRAME);
    EXPECT_EQ(doc->GetCurrentFrame(), 0);
}

TEST_F(TrackingFrameTest, EscapeEndsARun) {
    CGenRecordingDoc* doc = OpenSpots();
    ASSERT_NE(doc, nullptr);
    CGenRecordingFrame* frame = TrackingFrameOf(doc);
    CGenRecordingView* view = ViewOf(doc);
    long stoppedAt = -1;
    WhenPumped([&]() {
        if (!frame->IsRunning() || doc->GetCurrentFrame() < 2)
            return false;
        stoppedAt = doc->GetCurrentFrame();
        // Escape goes to the view's widget, as a key press from the user would.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view->GetWidget(), &press);
        return true;
    });
    Command(ID_TRACK_START);
    ASSERT_GE(stoppedAt, 2);
    EXPECT_EQ(doc->GetCurrentFrame(), stoppedAt);
    // The run stopped before reaching the last frame 29.
    EXPECT_LT(stoppedAt, 29);
    EXPECT_TRUE(boxes.empty());

    // Started again where it stopped, no point has a hand-set position there: the user is told, and
    // nothing runs.
    const int records = doc->GetPointFrameTable()->Count();
    Command(ID_TRACK_START);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "フレーム " + std::to_string(stoppedAt) +
                  " に手動で設定した計測点がありません。追跡する点をこのフレームで設定してください。");
    EXPECT_EQ(doc->GetCurrentFrame(), stoppedAt);
    EXPECT_EQ(doc->GetPointFrameTable()->Count(), records);
    EXPECT_EQ(frame->GetMatchingLog()->GetTimers()->Count(), 0) << "no run";
}

TEST_F(TrackingFrameTest, TemplatesLargerThanThePictureForEveryPointAreRefusedBeforeTheRun) {
    CGenRecordingDoc* doc = OpenSpots();
    ASSERT_NE(doc, nullptr);
    CGenRecordingFrame* frame = TrackingFrameOf(doc);
    // Point 1 gets an x radius of 120 and point 2 a y radius of 100. The message shows each
    // point's other radius at its default of 10.
    doc->GetJobTable()->params.Get(0)->Get(0)->templateRadiusX = 120;
    doc->GetJobTable()->params.Get(1)->Get(0)->templateRadiusY = 100;
    Command(ID_TRACK_START);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "計測点 1 のテンプレートは画像に収まりません。半径 120 x 10 には回転の余地を含めて 341 x 29 "
              "画素が必要ですが、画像は 320 x 240 画素です。\n"
              "計測点 2 のテンプレートは画像に収まりません。半径 10 x 100 には回転の余地を含めて 29 x 283 "
              "画素が必要ですが、画像は 320 x 240 画素です。\n"
              "追跡できる計測点がありません。");
    // With every point refused, nothing runs. The frame stays 0 and the table keeps only frame 0's
    // record.
    EXPECT_EQ(doc->GetCurrentFrame(), 0);
    EXPECT_EQ(doc->GetPointFrameTable()->Count(), 1) << "nothing stored";
    EXPECT_EQ(frame->GetMatchingLog()->GetTimers()->Count(), 0) << "no run";
}

TEST_F(TrackingFrameTest, ARunNeedsAPictureAndAStartBeforeThePlayEnd) {
    CGenRecordingDoc* doc = OpenSpots();
    ASSERT_NE(doc, nullptr);
    CGenRecordingFrame* frame = TrackingFrameOf(doc);
    const HBITMAP picture = doc->GetFrameBitmap();
    // Without a picture, the start command is disabled.
    doc->SetFrameBitmap(nullptr);
    EXPECT_FALSE(IsEnabled(ID_TRACK_START));
    // OnCmdMsg delivers the command past the enable check, and even then no run starts.
    // GetFrameRgb accepts null out pointers and returns null.
    static_cast<CCmdTarget*>(frame)->OnCmdMsg(ID_TRACK_START, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(frame->GetMatchingLog()->GetTimers()->Count(), 0) << "no run without a picture";
    EXPECT_EQ(doc->GetPointFrameTable()->Count(), 1);
    EXPECT_EQ(frame->GetFrameRgb(0, nullptr, nullptr, nullptr, nullptr), nullptr);
    doc->SetFrameBitmap(picture);

    // Starting on frame 10 with the play end at 5 is refused with a box, and nothing is stored.
    doc->SetCurrentFrame(10, TRUE);
    doc->SetPlayEnd(5);
    Command(ID_TRACK_START);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "再生終了フレームより前のフレームから始めてください。");
    EXPECT_EQ(doc->GetPointFrameTable()->Count(), 1);
}

TEST_F(TrackingFrameTest, MatchingParamEditsTheDocumentsParametersAndEveryApplyRedraws) {
    CGenRecordingDoc* doc = OpenSpots();
    ASSERT_NE(doc, nullptr);
    CGenRecordingView* view = ViewOf(doc);
    int redrawsInDialog = -1;
    const int before = view->GetFrameChangeCount();
    // The modal hook types 6 into the template width and clicks Apply. It then measures the
    // redraws caused by that apply and cancels the dialog.
    AfxSetModalHook([&](CDialog* dialog) {
        dialog->SetDlgItemInt(CMatParDlg::IDC_MATPAR_TEMPLATE_WIDTH, 6, TRUE);
        static_cast<CButton*>(dialog->GetDlgItem(CMatParDlg::IDC_MATPAR_APPLY))->Click();
        redrawsInDialog = view->GetFrameChangeCount() - before;
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(IsEnabled(ID_TRACK_MATCHING_PARAM));
    Command(ID_TRACK_MATCHING_PARAM);
    AfxSetModalHook(nullptr);
    // The width field sets templateRadiusX. The applied value stays after the cancel, because
    // Apply had already written it to the document.
    EXPECT_EQ(doc->GetJobTable()->params.Get(0)->Get(0)->templateRadiusX, 6);
    EXPECT_EQ(redrawsInDialog, 1) << "the apply's message redrew the view at once";
    // WM_MATPAR_APPLIED sent straight to the tracking frame returns 0.
    EXPECT_EQ(TrackingFrameOf(doc)->SendMessage(WM_MATPAR_APPLIED, 0, 0), 0);
}

} // namespace

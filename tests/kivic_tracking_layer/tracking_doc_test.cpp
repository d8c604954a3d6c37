// The tracking document: the 2-D setup and set-up again, points set by hand and lost, the position
// list with its selection, and the export of the positions.
#include <gtest/gtest.h>

#include <string>

#include "afx/afx_test_app.h"
#include "afx_core/temp_dir.h"
#include "tests/kivic_tracking_layer/tracking_fixture.h"

namespace {

using TrackingDocTest = TrackingLayerTest;

// The document opened with rate=250 has no point table and no job table, so before any setup only
// the 2-D setup command is enabled.
TEST_F(TrackingDocTest, TheSetupDialogProposesOnePointAndTheRateAndCancelChangesNothing) {
    CGenRecordingDoc* doc = Open("rate=250");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPointFrameTable(), nullptr);
    EXPECT_EQ(doc->GetJobTable(), nullptr);
    EXPECT_EQ(doc->GetPointInputMode(), 0);
    EXPECT_FALSE(IsEnabled(ID_TRACK_MATCHING_PARAM)) << "no parameters before the setup";
    EXPECT_FALSE(IsEnabled(ID_TRACK_START));
    EXPECT_FALSE(IsEnabled(ID_TRACK_POINT_INPUT));
    EXPECT_TRUE(IsEnabled(ID_TRACK_SETUP_2D));

    // The dialog is answered with 4 points and 500, but the false argument keeps it from being
    // confirmed. The dialog must still have proposed 1 point and the recording's rate of 250, and
    // the document keeps no table and its rate of 250.
    AnswerSetup(4, 500, false);
    Command(ID_TRACK_SETUP_2D);
    EXPECT_EQ(proposedPoints, 1);
    EXPECT_EQ(proposedRate, 250);
    EXPECT_EQ(doc->GetPointFrameTable(), nullptr);
    EXPECT_EQ(doc->GetFrameRate(), 250);
    EXPECT_EQ(PosBar()->GetRowCount(), 0);

    // Confirmed with 3 points at 500, the setup creates both tables. The job gets one parameter
    // set per point, point input turns on and the position list gets one row per point.
    AnswerSetup(3, 500);
    Command(ID_TRACK_SETUP_2D);
    ASSERT_NE(doc->GetPointFrameTable(), nullptr);
    ASSERT_NE(doc->GetJobTable(), nullptr);
    // Thousandths of a pixel, so that sub-pixel positions survive.
    EXPECT_DOUBLE_EQ(doc->GetPointFrameTable()->GetScale(), 0.001);
    EXPECT_EQ(doc->GetPointCount(), 3);
    EXPECT_EQ(doc->GetJobTable()->pointCount, 3);
    EXPECT_EQ(doc->GetJobTable()->params.Count(), 3);
    EXPECT_EQ(doc->GetFrameRate(), 500);
    EXPECT_EQ(doc->GetPointInputMode(), 1);
    EXPECT_EQ(PosBar()->GetRowCount(), 3);
    EXPECT_EQ(PosBar()->GetSelectedRow(), 0) << "the first point is ready for a click";
    EXPECT_TRUE(IsEnabled(ID_TRACK_MATCHING_PARAM));
    EXPECT_TRUE(IsEnabled(ID_TRACK_START));
    EXPECT_EQ(CheckOf(ID_TRACK_POINT_INPUT), 1);

    // A repeated setup with the same count must propose the 3 points in force. It must keep
    // exactly one description per point, numbered from 1, named P1 to P3 and flagged 1.
    AnswerSetup(3, 500);
    Command(ID_TRACK_SETUP_2D);
    EXPECT_EQ(proposedPoints, 3) << "the next setup proposes the count in force";
    ASSERT_EQ(doc->GetJobTable()->points.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc->GetJobTable()->points[i].number, i + 1);
        EXPECT_EQ(doc->GetJobTable()->points[i].name, "P" + std::to_string(i + 1));
        EXPECT_EQ(doc->GetJobTable()->points[i].flag, 1);
    }
}

TEST_F(TrackingDocTest, AClickSelectsTheNextPointOnlyWhenThatOneHasNoPositionYet) {
    CGenRecordingDoc* doc = OpenTracked("begin=0,end=20", 3);
    ASSERT_NE(doc, nullptr);
    // Index 1 is point 2. The selection moves on to row 2 because point 3 holds no position yet.
    doc->SetPointPosition(1, 10.0, 20.0);
    EXPECT_EQ(PosBar()->GetSelectedRow(), 2);
    // Setting the last point leaves the selection on its own row, because no row follows it.
    doc->SetPointPosition(2, 30.0, 40.0);
    EXPECT_EQ(PosBar()->GetSelectedRow(), 2) << "the last point keeps its row";
    // Point 2 is set again, but the selection stays on row 1 because point 3 already has a
    // position from the line before.
    doc->SetPointPosition(1, 11.5, 21.25);
    EXPECT_EQ(PosBar()->GetSelectedRow(), 1) << "point 3 has its position already";
    // Column 1 is x and column 2 is y, written without trailing zeros: 11.5, not 11.500.
    EXPECT_STREQ(PosBar()->GetRowText(1, 1), "11.5");
    EXPECT_STREQ(PosBar()->GetRowText(1, 2), "21.25");
    EXPECT_STREQ(PosBar()->GetRowText(0, 1), " ") << "a point without position shows blank";

    // In the rows of frame 0, state -1 marks a point with no position and 0 marks a found point.
    // The found point's x and y come back as the doubles that were set.
    const std::vector<PositionRow> rows = doc->GetPositionRows(0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].state, -1);
    EXPECT_EQ(rows[1].state, 0);
    EXPECT_DOUBLE_EQ(rows[1].x, 11.5);
    EXPECT_DOUBLE_EQ(rows[1].y, 21.25);
    EXPECT_EQ(rows[1].flag, 0);
    // The next point's entry as the click handler asks for it.
    PointEntry next;
    // GetNextPointEntry hands back the entry after the given index on the given frame. From index
    // 1 it gives point 3, found with state 0. It returns false past the last point and on a frame
    // that has no record.
    EXPECT_TRUE(doc->GetNextPointEntry(0, 1, &next));
    EXPECT_EQ(next.state, 0);
    EXPECT_FALSE(doc->GetNextPointEntry(0, 2, &next)) << "no point after the last";
    EXPECT_FALSE(doc->GetNextPointEntry(5, 0, &next)) << "no record on frame 5";
}

TEST_F(TrackingDocTest, HandSetFramesAreListedOnceInAscendingOrder) {
    CGenRecordingDoc* doc = OpenTracked("begin=0,end=20", 2);
    ASSERT_NE(doc, nullptr);
    // The frames come in scrambled order with repeats. Each hand-set position adds its frame to
    // the job's input frames.
    for (long frame : {7L, 3L, 7L, 12L, 3L}) {
        doc->SetCurrentFrame(frame, TRUE);
        doc->SetPointPosition(0, 5.0, 5.0);
    }
    // The repeats collapse and the order is sorted, whatever order the frames were set in.
    EXPECT_EQ(doc->GetJobTable()->inputFrames, (std::vector<std::int32_t>{3, 7, 12}));
    // A frame already in the list returns -1. A new frame returns its insertion index: 5 goes
    // between 3 and 7 at index 1, so the list becomes {3, 5, 7, 12}.
    EXPECT_EQ(CTrackingDoc::AddInputFrame(doc->GetJobTable(), 7), -1);
    EXPECT_EQ(CTrackingDoc::AddInputFrame(doc->GetJobTable(), 5), 1);
}

TEST_F(TrackingDocTest, VanishKeepsTheStoredPositionAndListsThePointLost) {
    CGenRecordingDoc* doc = OpenTracked("begin=0,end=20", 2);
    ASSERT_NE(doc, nullptr);
    doc->SetPointPosition(0, 12.0, 34.0);
    // Vanish acts on the selected row, so a row must be selected before the command is enabled.
    PosBar()->SelectRow(0);
    EXPECT_TRUE(IsEnabled(ID_TRACK_VANISH));
    Command(ID_TRACK_VANISH);
    const PointEntry* entry = EntryOf(doc, 0, 0);
    ASSERT_NE(entry, nullptr);
    // The entry is marked lost with flag 1, as a hand-set mark. The table stores thousandths of a
    // pixel, so 12.0 is kept as 12000.
    EXPECT_EQ(entry->state, PointEntry::kLost);
    EXPECT_EQ(entry->flag, 1);
    EXPECT_EQ(entry->x, 12000) << "the position set before stays stored";
    EXPECT_EQ(entry->y, 34000);
    // The row reports the lost state as 1 and gives no coordinates, even though the entry still
    // holds them.
    const std::vector<PositionRow> rows = doc->GetPositionRows(0);
    EXPECT_EQ(rows[0].state, 1);
    EXPECT_EQ(rows[0].x, 0.0);
    EXPECT_STREQ(PosBar()->GetRowText(0, 1), "Vanish");

    // With row -1 no point is selected, and Vanish is disabled.
    PosBar()->SelectRow(-1);
    EXPECT_FALSE(IsEnabled(ID_TRACK_VANISH)) << "no row, nothing to mark";
}

TEST_F(TrackingDocTest, ThePositionListShowsTheActiveRecordingAndFollowsItsFrame) {
    CGenRecordingDoc* first = OpenTracked("begin=0,end=20", 2);
    ASSERT_NE(first, nullptr);
    first->SetPointPosition(0, 1.0, 2.0);
    first->SetCurrentFrame(4, TRUE);
    first->SetPointPosition(0, 3.0, 4.0);
    // The recording opened last becomes the active one, so the list shows its 3 points.
    CGenRecordingDoc* second = OpenTracked("begin=0,end=21", 3);
    ASSERT_TRUE(second != nullptr && second != first);
    EXPECT_EQ(PosBar()->GetRowCount(), 3) << "the active recording's points";
    // A point of the recording behind changes nothing in the list.
    first->SetPoint(4, 1, 9.0, 9.0, TRUE, TRUE);
    first->RefreshPositionList(4);
    EXPECT_EQ(PosBar()->GetRowCount(), 3);
    EXPECT_EQ(first->GetSelectedPositionRow(), -1);

    // Activating the first recording shows its 2 points on its current frame 4, where point 1 was
    // set to x 3.0.
    first->ActivateFirstView();
    Pump();
    EXPECT_EQ(PosBar()->GetRowCount(), 2);
    EXPECT_STREQ(PosBar()->GetRowText(0, 1), "3");
    // The start frame command moves to frame 0, where point 1 holds x 1.0. One step forward
    // reaches frame 1, which has no position, so the cell is blank.
    Command(ID_PLAY_START_FRAME);
    EXPECT_STREQ(PosBar()->GetRowText(0, 1), "1") << "the list follows the frame shown";
    Command(ID_PLAY_FORWARD_STEP);
    EXPECT_STREQ(PosBar()->GetRowText(0, 1), " ");
}

TEST_F(TrackingDocTest, SettingUpAgainKeepsWhatRemainsAndDropsWhatIsGone) {
    CGenRecordingDoc* doc = OpenTracked("begin=0,end=20", 3);
    ASSERT_NE(doc, nullptr);
    JobTable* jobs = doc->GetJobTable();
    // Parameters of points 1 and 3 and the name of point 1 are changed here, so the checks below
    // can tell whether they survive a new setup.
    jobs->params.Get(0)->Get(0)->templateRadiusX = 4;
    jobs->params.Get(2)->Get(0)->templateRadiusX = 6;
    jobs->points[0].name = "left heel";
    doc->SetPointPosition(0, 10.0, 10.0);
    doc->SetPointPosition(2, 30.0, 30.0);
    doc->SetCurrentFrame(5, TRUE);
    doc->SetPointPosition(2, 35.0, 35.0); // frame 5 holds only point 3 by hand
    doc->SetCurrentFrame(8, TRUE);
    // The fifth argument FALSE marks a tracked entry. Such entries are not added to the input
    // frames, so frame 8 is missing from the list below.
    doc->SetPoint(8, 1, 20.0, 20.0, FALSE, TRUE); // tracked, not by hand
    ASSERT_EQ(jobs->inputFrames, (std::vector<std::int32_t>{0, 5}));

    // Going down to 2 points drops point 3 everywhere. Each frame record shrinks to 2 entries, the
    // kept entries and parameters stay as they were, and frame 5 leaves the input frames.
    doc->ApplySetup2d(2, 100);
    EXPECT_EQ(doc->GetPointCount(), 2);
    EXPECT_EQ(jobs->pointCount, 2);
    ASSERT_EQ(jobs->params.Count(), 2);
    EXPECT_EQ(jobs->params.Get(0)->Get(0)->templateRadiusX, 4) << "a remaining point keeps its parameters";
    ASSERT_EQ(jobs->points.size(), 2u);
    EXPECT_EQ(jobs->points[0].name, "left heel");
    for (int r = 0; r < doc->GetPointFrameTable()->Count(); ++r)
        EXPECT_EQ(doc->GetPointFrameTable()->Get(r)->EntryCount(), 2);
    EXPECT_EQ(EntryOf(doc, 0, 0)->x, 10000);
    EXPECT_EQ(EntryOf(doc, 8, 1)->state, 0);
    EXPECT_EQ(jobs->inputFrames, (std::vector<std::int32_t>{0})) << "frame 5 had only the removed point";

    // Going up to 4 points appends points 3 and 4 with default parameters and names P3 and P4.
    // Their entries start with no position (-1), so point 3's old position at (30, 30) does not
    // come back.
    doc->ApplySetup2d(4, 100);
    ASSERT_EQ(jobs->params.Count(), 4);
    EXPECT_EQ(jobs->params.Get(0)->Get(0)->templateRadiusX, 4);
    EXPECT_EQ(jobs->params.Get(2)->Get(0)->templateRadiusX, MatchingParam().templateRadiusX)
        << "a point added anew starts with the defaults";
    ASSERT_EQ(jobs->points.size(), 4u) << "one description per point, none twice";
    EXPECT_EQ(jobs->points[3].number, 4);
    EXPECT_EQ(jobs->points[3].name, "P4");
    ASSERT_EQ(EntryOf(doc, 0, 3) != nullptr, true);
    EXPECT_EQ(EntryOf(doc, 0, 2)->state, -1) << "the removed point's old entry did not come back";
    EXPECT_EQ(EntryOf(doc, 0, 3)->state, -1);
    EXPECT_EQ(EntryOf(doc, 0, 0)->x, 10000);
    EXPECT_EQ(PosBar()->GetRowCount(), 4);
}

TEST_F(TrackingDocTest, SettingUpFewerPointsAsksBeforeRemovingTheirPositions) {
    CGenRecordingDoc* doc = OpenTracked("begin=0,end=20,rate=250", 4);
    ASSERT_NE(doc, nullptr);
    doc->SetPointPosition(0, 10.0, 10.0);
    doc->SetPointPosition(2, 30.0, 30.0);         // point 3 by hand on frame 0
    // Point 2 was tracked on frame 5, point 3 was lost on frame 6, and point 3 was tracked on
    // frame 7. The fifth argument tells a hand-set entry from a tracked one, and the sixth tells
    // whether the entry has a position.
    doc->SetPoint(5, 1, 20.0, 20.0, FALSE, TRUE); // point 2 tracked on frame 5
    doc->SetPoint(6, 2, 0.0, 0.0, FALSE, FALSE);  // point 3 lost while tracking: no position
    doc->SetPoint(7, 2, 35.0, 35.0, FALSE, TRUE); // point 3 tracked on frame 7
    // Point 4 holds nothing: removing it alone asks nothing.
    AnswerSetup(3, 250);
    Command(ID_TRACK_SETUP_2D);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(doc->GetPointCount(), 3);
    // A point whose only data is a mark set by hand without a position ("Vanish" on frame 3) is asked
    // about, and the mark counted.
    AnswerSetup(4, 250);
    Command(ID_TRACK_SETUP_2D);
    // Removing point 4 now has to ask, and the question counts its mark as 1 position.
    doc->SetPoint(3, 3, 0.0, 0.0, TRUE, FALSE);
    {
        MessageBoxRecorder asked(IDYES);
        AnswerSetup(3, 250);
        Command(ID_TRACK_SETUP_2D);
        EXPECT_EQ(asked.texts,
                  std::vector<std::string>{"The new setup removes 1 of the 4 points, and with them "
                                           "1 tracked or hand-set positions.\nRemove them?"});
    }
    ASSERT_EQ(doc->GetPointCount(), 3);

    // Going from 3 points to 1 removes points 2 and 3. Their positions are point 2 tracked on
    // frame 5, point 3 by hand on frame 0 and point 3 tracked on frame 7, which makes 3. The lost
    // entry on frame 6 has no position and is not counted.
    const std::string question = "The new setup removes 2 of the 3 points, and with them 3 tracked or "
                                 "hand-set positions.\nRemove them?";
    // IDNO and IDCANCEL both abandon the whole setup. The rate stays 250 even though 500 was
    // entered, and no point, entry, parameter set or row is removed.
    for (int answer : {IDNO, IDCANCEL}) {
        MessageBoxRecorder asked(answer);
        AnswerSetup(1, 500);
        Command(ID_TRACK_SETUP_2D);
        EXPECT_EQ(asked.texts, std::vector<std::string>{question});
        EXPECT_EQ(doc->GetPointCount(), 3) << "answer " << answer;
        EXPECT_EQ(doc->GetFrameRate(), 250);
        EXPECT_EQ(EntryOf(doc, 7, 2)->state, PointEntry::kFound);
        EXPECT_EQ(EntryOf(doc, 0, 2)->flag, 1);
        EXPECT_EQ(doc->GetJobTable()->params.Count(), 3);
        EXPECT_EQ(PosBar()->GetRowCount(), 3);
    }
    // IDYES applies the whole setup: 1 point, rate 500, and the entries of point 3 are gone while
    // point 1's position is kept.
    MessageBoxRecorder asked(IDYES);
    AnswerSetup(1, 500);
    Command(ID_TRACK_SETUP_2D);
    EXPECT_EQ(asked.texts, std::vector<std::string>{question});
    EXPECT_EQ(doc->GetPointCount(), 1);
    EXPECT_EQ(doc->GetFrameRate(), 500);
    EXPECT_EQ(EntryOf(doc, 7, 2), nullptr);
    EXPECT_EQ(EntryOf(doc, 0, 0)->x, 10000);
}

TEST_F(TrackingDocTest, PointInputSwitchesBetweenTrackedPointsAndTheReticle) {
    CGenRecordingDoc* doc = OpenTracked("begin=0,end=20", 1);
    ASSERT_NE(doc, nullptr);
    // OpenTracked leaves tracking input on, as a confirmed setup does.
    EXPECT_TRUE(doc->IsTrackingInput());
    // ID_TRACK_POINT_INPUT toggles input mode between 1 and 0, and the menu check follows it.
    Command(ID_TRACK_POINT_INPUT);
    EXPECT_EQ(doc->GetPointInputMode(), 0);
    EXPECT_EQ(CheckOf(ID_TRACK_POINT_INPUT), 0);
    EXPECT_TRUE(IsEnabled(ID_RETICLE_INPUT)) << "the reticle's point input stays reachable";
    Command(ID_TRACK_POINT_INPUT);
    EXPECT_EQ(doc->GetPointInputMode(), 1);
    EXPECT_EQ(CheckOf(ID_TRACK_POINT_INPUT), 1);
}

TEST_F(TrackingDocTest, ExportWritesEveryFrameWithTheNamedPoints) {
    CGenRecordingDoc* doc = OpenTracked("begin=0,end=20", 2);
    ASSERT_NE(doc, nullptr);
    // Export stays disabled until some point has a position.
    EXPECT_FALSE(IsEnabled(ID_TRACK_EXPORT)) << "nothing to export yet";
    doc->SetPointPosition(0, 1.5, 2.25);
    doc->SetPointPosition(1, 3.0, 4.0);
    doc->SetCurrentFrame(1, TRUE);
    doc->SetPointPosition(0, 5.0, 6.0);
    ASSERT_TRUE(IsEnabled(ID_TRACK_EXPORT));
    TempDir dir;
    const std::string path = dir.Path("points.csv");
    // The hook stands in for the save dialog. It sets the path and answers IDOK, and it is removed
    // right after so that it does not leak into later tests.
    AfxSetFileDialogHook([&path](CFileDialog* dialog) {
        dialog->SetPathName(path.c_str());
        return static_cast<INT_PTR>(IDOK);
    });
    Command(ID_TRACK_EXPORT);
    AfxSetFileDialogHook(nullptr);
    // The file has one row per frame, and x and y are written with three decimals. Point 2 has no
    // position on frame 1, so its two fields are left empty.
    EXPECT_EQ(TempDir::ReadAll(path), "Frame No.,P1-X,P1-Y,P2-X,P2-Y\n"
                                      "0,1.500,2.250,3.000,4.000\n"
                                      "1,5.000,6.000,,\n");
    EXPECT_TRUE(boxes.empty());
    // Writing into a folder that does not exist makes ExportPositions return false.
    EXPECT_FALSE(doc->ExportPositions((dir.Path("missing") + "/points.csv").c_str()));
}

} // namespace

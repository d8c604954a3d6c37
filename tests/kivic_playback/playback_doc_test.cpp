// The playback document: positions kept to the play range, time to frame, the bitmap size, the
// information text, the display bitmap of documents that own theirs, playing on its own thread, and
// closing while playing.
#include <gtest/gtest.h>

#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Play/PlayThread.h"
#include "tests/kivic_support/RecordingTestApp.h"

namespace {

// The playback layer alone: no frames of its own.
class BareDoc : public CVesloDoc {
public:
    // Auto-delete is off because each test keeps the document on its own stack, so closing it must
    // not also try to free it.
    BareDoc() { m_bAutoDelete = FALSE; }
    CString GetNoteText() override { return CString(); }
    int GetDocKind() override { return 3; }
    // Records every frame number the playback layer asks for, in order, so a test can check which
    // frames were loaded after clamping.
    void LoadFrame(long frame) override { loaded.push_back(frame); }
    std::vector<long> loaded;
};

class PlaybackDocAlone : public ::testing::Test {
protected:
    // Runs before each test so that the application exists before any document, with its play
    // thread, is built.
    void SetUp() override { AfxEnsureQtApp(); }
};

// GetObjectA returns the size of a BITMAP only for a handle that still exists; a deleted handle
// fails, and null is refused before asking.
bool IsLiveBitmap(HBITMAP bitmap) {
    BITMAP info{};
    return bitmap != nullptr && GetObjectA(bitmap, sizeof info, &info) == static_cast<int>(sizeof info);
}

// A document that owns its display bitmaps, as the file documents do; it notes whether the picture it
// showed was still alive when the next one took its place.
class OwningDoc : public BareDoc {
public:
    using CVesloDoc::ReplaceFrameBitmap;
    // Looks at the picture being replaced: if it is already dead, the old one was deleted before
    // the new one took its place, and the flag records that.
    void SetFrameBitmap(HBITMAP hBitmap) override {
        if (GetFrameBitmap() != nullptr && !IsLiveBitmap(GetFrameBitmap()))
            replacedAfterDeleting = true;
        CVesloDoc::SetFrameBitmap(hBitmap);
    }
    bool replacedAfterDeleting = false;
};

TEST_F(PlaybackDocAlone, StartsEmptyWithoutInformationOrPicture) {
    BareDoc doc;
    EXPECT_STREQ(doc.GetInformation(), "No Infomation");
    long width = -1;
    long height = -1;
    // With no picture the call returns false and leaves both outputs alone, which the -1 seeds
    // reveal.
    EXPECT_FALSE(doc.GetBitmapSize(&width, &height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(doc.GetFrameRate(), 1000);
    // The default speed word and step of a new document, as stored.
    EXPECT_EQ(doc.GetPlaySpeedWord(), 0x60001u);
    EXPECT_EQ(doc.GetPlayStep(), 1);
    EXPECT_FALSE(doc.IsPlaying());
    ASSERT_NE(doc.GetPlayThread(), nullptr);
    EXPECT_STREQ(doc.GetPlayThread()->Name(), "Player");
}

// Play range 100..900 inside the record range 0..2000: 1500 is clamped down to 900 and -4 up to
// 100.
TEST_F(PlaybackDocAlone, PositionsKeepToThePlayRange) {
    BareDoc doc;
    doc.SetRecordBegin(0);
    doc.SetRecordEnd(2000);
    doc.SetPlayBegin(100);
    doc.SetPlayEnd(900);
    doc.SetCurrentFrame(1500, FALSE);
    EXPECT_EQ(doc.GetCurrentFrame(), 900);
    doc.SetCurrentFrame(-4, FALSE);
    EXPECT_EQ(doc.GetCurrentFrame(), 100);
    // At the default rate of 1000, 0.5 s is frame 500; even with FALSE, each clamped frame is
    // still handed to LoadFrame.
    doc.SetCurrentTime(0.5, FALSE);
    EXPECT_EQ(doc.GetCurrentFrame(), 500);
    EXPECT_EQ(doc.loaded, (std::vector<long>{900, 100, 500}));
}

// Each time is k / rate, so the frame must come back as exactly k. In doubles 29 / 100 * 100 is
// just under 29, which truncation would turn into 28.
TEST_F(PlaybackDocAlone, TimeToFrameNeverFallsOneShort) {
    BareDoc doc;
    doc.SetPlayBegin(-100000);
    doc.SetPlayEnd(100000);
    for (int rate : {25, 50, 100, 1000}) {
        doc.SetFrameRate(rate);
        for (long k = -300; k <= 10000; k += 7) {
            doc.SetCurrentTime(static_cast<double>(k) / rate, FALSE);
            ASSERT_EQ(doc.GetCurrentFrame(), k) << "rate " << rate;
        }
    }
    // Just before 0 is frame -1, not 0.
    doc.SetFrameRate(1000);
    // -0.0004 s at rate 1000 is -0.4 frames, which must round down to -1, not toward zero.
    doc.SetCurrentTime(-0.0004, FALSE);
    EXPECT_EQ(doc.GetCurrentFrame(), -1);
}

TEST_F(PlaybackDocAlone, SequenceBaseNameComesFromTheSourcePath) {
    BareDoc doc;
    // With TRUE the trailing number, and at most one sign before it, leaves the base name; with
    // FALSE the whole file name is kept.
    doc.SetSourcePath("/seq/img00000012.bmp", TRUE);
    EXPECT_STREQ(doc.GetBaseName(), "img");
    EXPECT_STREQ(doc.GetDir(), "/seq/");
    EXPECT_STREQ(doc.GetExt(), ".bmp");
    EXPECT_STREQ(doc.GetFullPath(), "/seq/img00000012.bmp");
    doc.SetSourcePath("/seq/img-12.bmp", TRUE);
    EXPECT_STREQ(doc.GetBaseName(), "img");
    doc.SetSourcePath("/seq/0042.bmp", TRUE);
    // An all-digit name keeps its first character as the base.
    EXPECT_STREQ(doc.GetBaseName(), "0");
    doc.SetSourcePath("/seq/img00000012.bmp", FALSE);
    EXPECT_STREQ(doc.GetBaseName(), "img00000012");
}

TEST_F(PlaybackDocAlone, AnOwnedPictureIsDeletedOnlyOnceAnotherHasTakenItsPlace) {
    OwningDoc doc;
    HDC dc = GetDC(nullptr);
    HBITMAP first = CreateCompatibleBitmap(dc, 4, 3);
    HBITMAP second = CreateCompatibleBitmap(dc, 5, 2);
    ReleaseDC(nullptr, dc);
    ASSERT_TRUE(IsLiveBitmap(first) && IsLiveBitmap(second));
    // Handing over the current picture again must neither delete it nor change it.
    doc.ReplaceFrameBitmap(first);
    doc.ReplaceFrameBitmap(first); // the same picture again stays
    EXPECT_EQ(doc.GetFrameBitmap(), first);
    EXPECT_TRUE(IsLiveBitmap(first));
    // The new picture is installed first and the old one deleted afterwards, so
    // replacedAfterDeleting stays false.
    doc.ReplaceFrameBitmap(second);
    EXPECT_EQ(doc.GetFrameBitmap(), second);
    EXPECT_FALSE(IsLiveBitmap(first));
    doc.ReplaceFrameBitmap(nullptr); // as the documents' destructors do
    EXPECT_EQ(doc.GetFrameBitmap(), nullptr);
    EXPECT_FALSE(IsLiveBitmap(second));
    EXPECT_FALSE(doc.replacedAfterDeleting);
}

TEST_F(PlaybackDocAlone, StoppingTheThreadTwiceIsHarmless) {
    BareDoc doc;
    // Stopping before anything has played drops the thread; Play and Stop afterwards must then act
    // on a document that has none, and must not report it as playing.
    doc.StopPlayThread();
    EXPECT_EQ(doc.GetPlayThread(), nullptr);
    doc.Play();
    doc.Stop();
    doc.StopPlayThread();
    EXPECT_FALSE(doc.IsPlaying());
}

// --- In the program's main frame ---------------------------------------------------------------------

using PlaybackDocTest = RecordingAppTest;

TEST_F(PlaybackDocTest, OpeningShowsTheFirstFrameAndItsSize) {
    // The spec string sets the generated recording; opening shows the first frame, begin = -5, and
    // adds one entry to the image list bar.
    CGenRecordingDoc* doc = Open("begin=-5,end=40,rate=50,width=64,height=48");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetCurrentFrame(), -5);
    long width = 0;
    long height = 0;
    ASSERT_TRUE(doc->GetBitmapSize(&width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_STREQ(doc->GetTypeText(), "gen");
    EXPECT_EQ(main->GetImgListBar()->GetItemCount(), 1);
    // The active document's ranges are on the control bar.
    EXPECT_STREQ(Field(IDC_CTRL_FRAME), "-00005");
    EXPECT_STREQ(Field(IDC_CTRL_PLAYBEGIN), "-00005");
    EXPECT_STREQ(Field(IDC_CTRL_PLAYEND), "+00040");
}

TEST_F(PlaybackDocTest, TheBarShowsTheStoredFrame) {
    CGenRecordingDoc* doc = Open("begin=0,end=99");
    ASSERT_NE(doc, nullptr);
    doc->SetPlayEnd(50);
    // TRUE also updates the bar; the request for 80 is clamped to the play end 50, and the bar
    // shows the stored 50, not 80.
    doc->SetCurrentFrame(80, TRUE);
    EXPECT_EQ(doc->GetCurrentFrame(), 50);
    EXPECT_STREQ(Field(IDC_CTRL_FRAME), "+00050");
    EXPECT_EQ(Bar()->GetFrame(), 50);
}

TEST_F(PlaybackDocTest, PlaysToThePlayEndAndStops) {
    CGenRecordingDoc* doc = Open("begin=0,end=99");
    ASSERT_NE(doc, nullptr);
    doc->SetPlayBegin(10);
    doc->SetPlayEnd(14);
    doc->SetCurrentFrame(10, FALSE);
    doc->SetPlaySpeedWord(MakePlaySpeedWord(24));
    doc->Play();
    // The first wait makes sure the thread has begun, or the wait for it to stop could pass before
    // playing even started.
    ASSERT_TRUE(PumpUntil([&] { return doc->IsPlaying(); }));
    ASSERT_TRUE(PumpUntil([&] { return !doc->IsPlaying(); }));
    EXPECT_EQ(doc->GetCurrentFrame(), 14);
    EXPECT_STREQ(Field(IDC_CTRL_FRAME), "+00014");
    // Without loop play it stops at the play end 14; frames 11 to 14 give at least four frame
    // changes.
    EXPECT_GE(ViewOf(doc)->GetFrameChangeCount(), 4);
}

TEST_F(PlaybackDocTest, LoopPlayBackwardWrapsToThePlayEnd) {
    CGenRecordingDoc* doc = Open("begin=0,end=99");
    ASSERT_NE(doc, nullptr);
    doc->SetPlayBegin(20);
    doc->SetPlayEnd(30);
    doc->SetCurrentFrame(21, FALSE);
    doc->SetLoopPlay(TRUE);
    doc->SetPlayStep(-1);
    doc->SetPlaySpeedWord(MakePlaySpeedWord(24));
    // Every frame the view was told of, also those shown while this thread did not look.
    const std::vector<long>& shown = ViewOf(doc)->GetShownFrames();
    // Only frames shown after Play are compared, so the frames from opening are skipped.
    const std::size_t before = shown.size();
    doc->Play();
    // Three frames are enough to see the step down, the wrap and the next step.
    ASSERT_TRUE(PumpUntil([&] { return shown.size() >= before + 3; }));
    // Stop only asks the thread to end, so the test waits until the document no longer reports
    // playing.
    doc->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !doc->IsPlaying(); }));
    // From 21: 20, then past the begin the end, and on down.
    EXPECT_EQ(std::vector<long>(shown.begin() + before, shown.begin() + before + 3),
              (std::vector<long>{20, 30, 29}));
}

TEST_F(PlaybackDocTest, EveryViewRedraws) {
    CGenRecordingDoc* doc = Open("begin=0,end=99,rate=24");
    ASSERT_NE(doc, nullptr);
    // A second window on the same recording.
    CDocTemplate* docTemplate = doc->GetDocTemplate();
    // A new frame window on the same document adds a second view, which the loop below collects.
    CFrameWnd* second = docTemplate->CreateNewFrame(doc, nullptr);
    ASSERT_NE(second, nullptr);
    docTemplate->InitialUpdateFrame(second, doc, TRUE);
    Pump();
    std::vector<CGenRecordingView*> views;
    POSITION pos = doc->GetFirstViewPosition();
    while (pos != nullptr)
        views.push_back(static_cast<CGenRecordingView*>(doc->GetNextView(pos)));
    ASSERT_EQ(views.size(), 2u);
    const int before0 = views[0]->GetFrameChangeCount();
    const int before1 = views[1]->GetFrameChangeCount();
    doc->SetPlayEnd(3);
    doc->SetPlaySpeedWord(MakePlaySpeedWord(24));
    doc->Play();
    // Both conditions are needed because frame 3 is reached before the thread has finished.
    ASSERT_TRUE(PumpUntil([&] { return doc->GetCurrentFrame() == 3 && !doc->IsPlaying(); }));
    // Frames 1, 2, 3, and the step past the end that shows 3 again before stopping.
    EXPECT_EQ(views[0]->GetFrameChangeCount() - before0, 4);
    EXPECT_EQ(views[1]->GetFrameChangeCount() - before1, 4);
    // Both show the document's picture of frame 3.
    EXPECT_EQ(views[0]->GetBitmap(), doc->GetFrameBitmap());
    EXPECT_EQ(views[1]->GetBitmap(), doc->GetFrameBitmap());
}

TEST_F(PlaybackDocTest, ClosingWhilePlayingReturns) {
    // A recording of a million frames at rate 1000 cannot end by itself during the test, so the
    // close must end the play.
    CGenRecordingDoc* doc = Open("begin=0,end=1000000,rate=1000");
    ASSERT_NE(doc, nullptr);
    doc->SetPlaySpeedWord(MakePlaySpeedWord(24));
    doc->Play();
    // Waiting for frame 2 makes sure the thread is really playing when the document closes.
    ASSERT_TRUE(PumpUntil([&] { return doc->GetCurrentFrame() >= 2; }));
    // OnCloseDocument must return while the thread runs; then the image list is empty and no child
    // window is active.
    doc->OnCloseDocument();
    Pump();
    EXPECT_EQ(main->GetImgListBar()->GetItemCount(), 0);
    EXPECT_EQ(main->MDIGetActive(), nullptr);
}

} // namespace

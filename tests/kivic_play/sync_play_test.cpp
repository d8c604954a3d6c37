// The main frame's play thread: a common time for every synchronised document.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "KivIc/Play/SyncPlayThread.h"
#include "play_fakes.h"

namespace {

// Counts the errors the thread reports (they arrive on the play thread).
class CountingSyncPlayThread : public CSyncPlayThread {
public:
    using CSyncPlayThread::CSyncPlayThread;
    // Stops the thread while errors and this override still exist; once this destructor has
    // finished, a report from the play thread could no longer reach either of them.
    ~CountingSyncPlayThread() override { Shutdown(); }
    // Called on the play thread, hence the atomic counter that the GUI thread reads while it
    // pumps.
    void OnError(const vomException& /*error*/) override { ++errors; }
    std::atomic<int> errors{0};
};

class SyncPlayTest : public ::testing::Test {
protected:
    // The application object has to exist before any PumpUntil, because the play thread's calls to
    // the fakes arrive as queued calls. With rates of 100 and 50 per second, a time of 0.5 s
    // becomes frames 50 and 25.
    void SetUp() override {
        EnsureApp();
        frame.documents = {&first, &second};
        first.recordRate = 100;
        second.recordRate = 50;
    }
    // Builds a play thread over the fake main frame and starts it; the unique_ptr destroys it when
    // the test ends.
    std::unique_ptr<CSyncPlayThread> Make() {
        auto thread = std::make_unique<CSyncPlayThread>("SyncPlayer", &frame);
        thread->StartThread();
        return thread;
    }

    FakeMainFrame frame;
    FakeDocument first{0, 1000, 0};
    FakeDocument second{0, 1000, 0};
};

TEST_F(SyncPlayTest, SeekWhileReadyMovesEveryDocument) {
    auto thread = Make();
    double seekTime = 0.5;
    thread->PostEvent(PlayEvent("MainFrame", EVT_TICK, 0, 0, seekTime));
    // Changed after posting, yet the documents still go to 0.5 s, so the event keeps the time it
    // was given.
    seekTime = 0.0;
    ASSERT_TRUE(PumpUntil([&] { return frame.timeChanges.load() == 1; }));
    // SetCurrentTime turns seconds into frames: 0.5 x 100 = 50 and 0.5 x 50 = 25, both inside
    // 0..1000.
    EXPECT_EQ(first.current.load(), 50);
    EXPECT_EQ(second.current.load(), 25);
    EXPECT_EQ(first.redraws.load(), 1);
    EXPECT_EQ(second.redraws.load(), 1);
    EXPECT_DOUBLE_EQ(frame.current.load(), 0.5);
    // shownFrame is the time at the fake's frameRate of 1000: 0.5 x 1000 = 500.
    EXPECT_EQ(frame.shownFrame.load(), 500);
    // A tick while ready only seeks; nothing starts playing.
    EXPECT_FALSE(frame.playing.load());
}

TEST_F(SyncPlayTest, PlayToTheEndStopsEverything) {
    frame.begin = 0.0;
    frame.end = 0.25;
    frame.step = 0.1;
    frame.rate = MakePlaySpeedWord(24);
    auto thread = Make();
    thread->PostEvent(PlayEvent("MainFrame", EVT_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return frame.playing.load(); }));
    EXPECT_TRUE(first.playing.load());
    EXPECT_TRUE(second.playing.load());
    ASSERT_TRUE(PumpUntil([&] { return !frame.playing.load(); }));
    EXPECT_FALSE(first.playing.load());
    EXPECT_FALSE(second.playing.load());
    EXPECT_EQ(thread->Interval(), 41u);
    // 0.1, 0.2, then the step past the end, which stops at the end: no recording shows a frame past it.
    ASSERT_EQ(first.times.size(), 3u);
    // The third step would reach 0.3; it is held to the end of 0.25.
    EXPECT_NEAR(first.times[2], 0.25, 1e-9);
    EXPECT_NEAR(thread->NextTime(), 0.25, 1e-9);
    EXPECT_NEAR(frame.current.load(), 0.25, 1e-9);
    // Every call on the fakes arrived on the thread that built them, the GUI thread, and never on
    // the play thread.
    EXPECT_EQ(frame.offGuiCalls.load() + first.offGuiCalls.load() + second.offGuiCalls.load(), 0);
}

TEST_F(SyncPlayTest, LoopBackwardWrapsToTheEnd) {
    frame.begin = 0.0;
    frame.end = 2.0;
    frame.current = 0.0;
    frame.step = -0.1;
    frame.loop = TRUE;
    frame.rate = MakePlaySpeedWord(24);
    auto thread = Make();
    thread->PostEvent(PlayEvent("MainFrame", EVT_PLAY));
    // Stepping back from 0.0, the begin, with loop on wraps to the end: the first time sent is
    // 2.0, then 2.0 - 0.1 = 1.9.
    ASSERT_TRUE(PumpUntil([&] { return frame.timeChanges.load() >= 2; }));
    thread->PostEvent(PlayEvent("MainFrame", EVT_STOP));
    ASSERT_TRUE(PumpUntil([&] { return !frame.playing.load(); }));
    ASSERT_GE(first.times.size(), 2u);
    EXPECT_DOUBLE_EQ(first.times[0], 2.0);
    EXPECT_NEAR(first.times[1], 1.9, 1e-9);
}

TEST_F(SyncPlayTest, PlayingBackToTheBeginStopsAtTheBegin) {
    frame.begin = 0.05;
    frame.end = 2.0;
    frame.current = 0.25;
    frame.origin = 0.25;
    frame.step = -0.1;
    frame.rate = MakePlaySpeedWord(24);
    auto thread = Make();
    thread->PostEvent(PlayEvent("MainFrame", EVT_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return frame.playing.load(); }));
    ASSERT_TRUE(PumpUntil([&] { return !frame.playing.load(); }));
    // 0.15, 0.05, then the step before the begin, which stops at the begin.
    ASSERT_EQ(first.times.size(), 3u);
    // From 0.25 the steps give 0.15 and then 0.05; the next step, -0.05, is before the begin and
    // is held to 0.05, so 0.05 is sent twice.
    EXPECT_NEAR(first.times[1], 0.05, 1e-9);
    EXPECT_NEAR(first.times[2], 0.05, 1e-9);
    EXPECT_NEAR(frame.current.load(), 0.05, 1e-9);
}

TEST_F(SyncPlayTest, AFailedStepMovesNothing) {
    frame.begin = 0.2;
    frame.end = 2.0;
    frame.current = 0.5;
    frame.step = 0.1;
    frame.rate = MakePlaySpeedWord(24);
    frame.failReads = true;
    auto thread = std::make_unique<CountingSyncPlayThread>("SyncPlayer", &frame);
    thread->StartThread();
    thread->PostEvent(PlayEvent("MainFrame", EVT_PLAY));
    // Each tick's read of the current time throws and is reported; three reports show the thread
    // keeps ticking through failures.
    ASSERT_TRUE(PumpUntil([&] { return thread->errors.load() >= 3; }));
    // No tick went out: no document was sent to time 0.0, the main frame kept its time.
    EXPECT_TRUE(first.times.empty());
    EXPECT_TRUE(second.times.empty());
    EXPECT_EQ(frame.timeChanges.load(), 0);
    EXPECT_DOUBLE_EQ(frame.current.load(), 0.5);
    // Failed steps do not end playing.
    EXPECT_TRUE(frame.playing.load());

    frame.failReads = false;
    ASSERT_TRUE(PumpUntil([&] { return !first.times.empty(); }));
    // The time never moved during the failures, so the first good step goes from 0.5 to 0.6.
    EXPECT_NEAR(first.times.front(), 0.6, 1e-9);
}

TEST_F(SyncPlayTest, DestroyingWhilePlayingReturnsPromptly) {
    frame.end = 1000.0;
    frame.rate = MakePlaySpeedWord(24);
    auto thread = Make();
    thread->PostEvent(PlayEvent("MainFrame", EVT_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return frame.timeChanges.load() >= 1; }));
    // Lets ticks go on so the thread is in the middle of playing when it is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    const auto start = std::chrono::steady_clock::now();
    // Destroying the thread while it plays toward 1000 s must return within two seconds, without
    // waiting for the end of the range.
    thread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace

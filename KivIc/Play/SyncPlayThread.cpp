#include "KivIc/Play/SyncPlayThread.h"

#include <algorithm>
#include <cmath>

#include "KivIc/Play/SyncAxis.h"

CSyncPlayThread::CSyncPlayThread(const char* name, IPlayMainFrame* mainFrame)
    : CPlayThread(name, nullptr), m_mainFrame(mainFrame) {}

CSyncPlayThread::~CSyncPlayThread() {
    // The loop calls this class's operations: it must end before this part is gone.
    Shutdown();
}

PlayEvent CSyncPlayThread::OnTick(int& stop) {
    stop = 0;
    if (m_mainFrame == nullptr) {
        stop = 1;
        return PlayEvent("Handler", EVT_TICK);
    }
    // One step from the current time, counted from the time last asked for (see SyncAxis.h).
    const double step = m_mainFrame->GetSyncStepTime();
    const double current = m_mainFrame->GetSyncCurrentTime();
    const double size = std::fabs(step);
    if (!(size > 0.0) || !std::isfinite(size)) {
        stop = 1;
        return PlayEvent("Handler", EVT_TICK, 0, 0, current);
    }
    const double begin = m_mainFrame->GetSyncBeginTime();
    const double end = m_mainFrame->GetSyncEndTime();
    const int direction = step > 0 ? 1 : -1;
    bool pastEnd = false;
    // The tick that stops shows the end it stopped at, never the time past it: the recordings keep to
    // their own ranges only, and the bar would show a frame outside the play range.
    double next = SyncStep(current, m_mainFrame->GetSyncOriginTime(), begin, end, size, direction, &pastEnd);
    if (pastEnd) {
        if (m_mainFrame->IsSyncLoop())
            next = direction > 0 ? begin : std::max(begin, end);
        else
            stop = 1;
    }
    m_nextTime = next;
    return PlayEvent("Handler", EVT_TICK, 0, 0, next);
}

void CSyncPlayThread::Start() {
    CalcInterval();
    SetAllPlaying(TRUE);
}

void CSyncPlayThread::Stop() {
    StopTicks();
    SetAllPlaying(FALSE);
}

void CSyncPlayThread::CalcInterval() {
    if (m_mainFrame != nullptr)
        SetIntervalFromRate(m_mainFrame->GetSyncPlaySpeedWord());
}

void CSyncPlayThread::SetAllPlaying(BOOL playing) {
    IPlayMainFrame* frame = m_mainFrame;
    if (frame == nullptr)
        return;
    CallOnGui([frame, playing] {
        const int count = frame->GetSyncDocumentCount();
        for (int i = 0; i < count; ++i) {
            if (IPlayDocument* document = frame->GetSyncDocument(i))
                document->SetPlaying(playing);
        }
        frame->SetSyncPlaying(playing);
    });
}

void CSyncPlayThread::SetPosition(const PlayEvent& event) {
    IPlayMainFrame* frame = m_mainFrame;
    if (frame == nullptr)
        return;
    const double seconds = event.time;
    CallOnGui([frame, seconds] {
        const int count = frame->GetSyncDocumentCount();
        for (int i = 0; i < count; ++i) {
            if (IPlayDocument* document = frame->GetSyncDocument(i)) {
                document->SetCurrentTime(seconds, FALSE);
                document->SendFrameChanged();
            }
        }
        frame->SetSyncTime(seconds);
    });
}

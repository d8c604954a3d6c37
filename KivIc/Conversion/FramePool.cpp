/*
 * Implements the pool. Start allocates one zeroed frame buffer per worker, sizes the in-flight
 * window and launches the writer and the worker threads. Workers take indices under m_mutex,
 * convert and encode outside it, and put each result into m_ready; the writer commits m_ready
 * strictly in index order and advances m_committed, which lets more workers start. Every shared
 * member except m_committed is guarded by m_mutex, and each change is signalled on m_changed.
 * m_limit shrinks to the first failing index and Cancel makes nothing wanted, which is how every
 * loop learns to stop.
 */
#include "KivIc/Conversion/FramePool.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <system_error>

#include "KivIc/Conversion/ConvertErrors.h"
#include "platform/win32/memory.h"

int CFramePool::DefaultWorkers() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0; the clamp turns that into 1 and caps the result at 64.
    return static_cast<int>(std::clamp(n, 1u, 64u));
}

namespace {

std::uint64_t DefaultBudget() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    // Unknown, no bound.
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys / 2
                                         : std::numeric_limits<std::uint64_t>::max();
}

} // namespace

CFramePool::CFramePool(const FramePoolSettings& settings, IFrameOutput& output)
    : m_settings(settings), m_count(settings.last >= settings.first ? settings.last - settings.first + 1 : 0),
      m_budget(settings.memoryBudget > 0 ? settings.memoryBudget : DefaultBudget()), m_output(output) {}

std::uint64_t CFramePool::FrameBytes() const {
    // At least 1, so the divisions by it below never divide by zero.
    return std::max<std::uint64_t>(m_settings.frameBytes, 1);
}

std::uint64_t CFramePool::WorkerBytes() const {
    const std::uint64_t holds =
        m_settings.workerBytes > 0 ? m_settings.workerBytes : kWorkerFrames * FrameBytes();
    return holds + FrameBytes();
}

int CFramePool::WorkersFor(int requested) const {
    // Each worker is charged its own bytes and two frames in flight. With 108 MB workers, 12 MB
    // frames and a 4096 MB budget, 4096/132 = 31 workers fit.
    const std::uint64_t fit = m_budget / (WorkerBytes() + 2 * FrameBytes());
    const std::uint64_t most =
        std::min<std::uint64_t>({static_cast<std::uint64_t>(std::max(requested, 1)),
                                 static_cast<std::uint64_t>(std::max(m_count, 1L)), fit});
    // At least one, even when the budget fits none; Start then narrows the window to one frame.
    return static_cast<int>(std::max<std::uint64_t>(most, 1));
}

CFramePool::~CFramePool() {
    // A running pool is stopped and joined before its buffers are freed, because its threads write
    // into them.
    Cancel();
    Join();
    for (auto& worker : m_workers) {
        if (worker->buffer)
            GlobalFree(worker->buffer);
    }
}

bool CFramePool::AddWorker(std::unique_ptr<IFrameConverter> converter, std::string* error) {
    // Refused once the run has started as well, since the threads walk m_workers.
    if (!converter || m_state != State::Idle) {
        *error = "The frame converter of a worker is missing.";
        return false;
    }
    auto worker = std::make_unique<Worker>();
    worker->converter = std::move(converter);
    // The encoder may throw, and RunGuarded keeps the cause. A null encoder with no cause gets a
    // generic message.
    if (!RunGuarded([&] { worker->encoder = m_output.NewEncoder(error); }, error) || !worker->encoder) {
        if (error->empty())
            *error = "The frame writer of a worker could not be made.";
        return false;
    }
    m_workers.push_back(std::move(worker));
    return true;
}

bool CFramePool::Start(std::string* error) {
    if (m_state != State::Idle) {
        *error = "The conversion has already run.";
        return false;
    }
    if (m_count <= 0) {
        *error = "There are no frames to convert.";
        return false;
    }
    if (m_workers.empty()) {
        *error = "There is no worker to convert the frames.";
        return false;
    }
    if (m_settings.frameBytes == 0) {
        *error = "The frames have no size.";
        return false;
    }
    for (auto& worker : m_workers) {
        worker->buffer = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, m_settings.frameBytes);
        if (!worker->buffer) {
            *error = "Not enough memory for a frame buffer of " + std::to_string(m_settings.frameBytes) +
                     " bytes.";
            return false;
        }
    }
    m_inFlight = m_settings.framesInFlight > 0 ? m_settings.framesInFlight : 2 * Workers();
    const std::uint64_t workers = WorkerBytes() * m_workers.size();
    // Frames that fit beside the workers. Example: a 4096 MB budget with 4 workers of 108 MB and
    // 12 MB frames leaves (4096-432)/12 = 305, so the default of 8 stands. A budget below the
    // workers' bytes gives 0, which the clamp raises to 1.
    const std::uint64_t room = m_budget > workers ? (m_budget - workers) / FrameBytes() : 0;
    m_inFlight = static_cast<int>(
        std::clamp<std::uint64_t>(room, 1, static_cast<std::uint64_t>(std::max(m_inFlight, 1))));
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Running;
        // Set before any thread exists, so every frame of the range is wanted from the start.
        m_limit = m_count;
    }
    try {
        m_writer = std::thread([this] { WriterLoop(); });
        for (auto& worker : m_workers) {
            Worker* w = worker.get();
            w->thread = std::thread([this, w] { WorkerLoop(*w); });
        }
    } catch (const std::system_error& e) {
        {
            std::lock_guard lock(m_mutex);
            // Index 0 makes no frame wanted, and Cancel then wakes the threads already running and
            // leaves the state Failed.
            FailLocked(0, std::string("A worker thread could not be started: ") + e.what());
        }
        Cancel();
        Join();
        *error = Error();
        return false;
    }
    return true;
}

void CFramePool::WorkerLoop(Worker& worker) {
    BYTE* buffer = static_cast<BYTE*>(worker.buffer);
    for (;;) {
        long index = 0;
        {
            std::unique_lock lock(m_mutex);
            // Waits while the next index is wanted but lies m_inFlight or more past the last
            // committed frame. With 5 committed and a window of 8, indices up to 12 may start.
            m_changed.wait(lock,
                           [&] { return !WantedLocked(m_next) || m_next < m_committed.load() + m_inFlight; });
            if (!WantedLocked(m_next))
                return;
            index = m_next++;
        }
        std::string error;
        bool ok = false;
        // Runs outside the lock, so workers convert in parallel; a throw becomes a failure of this
        // frame.
        RunGuarded(
            [&] {
                ok = worker.converter->Convert(m_settings.first + index, buffer, m_settings.frameBytes,
                                               &error);
            },
            &error);
        if (ok) {
            {
                std::lock_guard lock(m_mutex);
                if (!WantedLocked(index))
                    return; // a frame that nobody will commit is not written
            }
            EncodedFrame frame;
            RunGuarded(
                [&] { ok = worker.encoder->Encode(index, buffer, m_settings.frameBytes, &frame, &error); },
                &error);
            if (ok) {
                // Also when it is no longer wanted: Join discards what was written ahead.
                {
                    std::lock_guard lock(m_mutex);
                    m_ready.emplace(index, std::move(frame));
                }
                m_changed.notify_all();
                continue;
            }
        }
        {
            // Cuts m_limit to this index, so later indices are neither started nor committed while
            // earlier ones still finish. On its next pass this worker finds nothing wanted and
            // returns.
            std::lock_guard lock(m_mutex);
            FailLocked(index, error.empty() ? "Frame " + std::to_string(m_settings.first + index) +
                                                  " could not be converted."
                                            : error);
        }
        m_changed.notify_all();
    }
}

void CFramePool::WriterLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const long next = m_committed.load();
        // The writer waits for exactly the next index, which keeps the output in frame order.
        m_changed.wait(lock, [&] { return !WantedLocked(next) || m_ready.count(next) != 0; });
        if (!WantedLocked(next)) {
            // Every frame before the end (or before the first failure) is in.
            if (m_state == State::Running)
                m_state = m_failedIndex >= 0 ? State::Failed : State::Done;
            break;
        }
        // Taken out before unlocking, so workers can insert into m_ready while this frame is
        // committed.
        auto node = m_ready.extract(next);
        lock.unlock();
        std::string error;
        bool ok = false;
        RunGuarded([&] { ok = m_output.Commit(next, node.mapped(), &error); }, &error);
        lock.lock();
        if (!ok) {
            // Lowers m_limit to next, so the next pass finds it unwanted and ends the run as
            // Failed.
            FailLocked(next, error.empty() ? "Frame " + std::to_string(m_settings.first + next) +
                                                 " could not be written."
                                           : error);
            continue;
        }
        // Advancing the count opens the window; the notify wakes blocked workers and Wait.
        m_committed.store(next + 1);
        m_changed.notify_all();
    }
    lock.unlock();
    // Wakes Wait and any worker still blocked, so they see the ended state.
    m_changed.notify_all();
}

void CFramePool::FailLocked(long index, std::string error) {
    // After a Cancel only the frames written so far count; a late failure changes nothing.
    if (m_cancel || index >= m_limit)
        return;
    m_limit = index;
    m_failedIndex = index;
    m_error = std::move(error);
}

void CFramePool::Cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancel = true;
        if (m_state == State::Running)
            m_state = m_failedIndex >= 0 ? State::Failed : State::Cancelled;
    }
    m_changed.notify_all();
}

bool CFramePool::EndedLocked() const {
    return m_state != State::Running;
}

bool CFramePool::Wait(int milliseconds) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(std::max(milliseconds, 0)),
                       [&] { return EndedLocked(); });
    return EndedLocked();
}

CFramePool::State CFramePool::Join() {
    for (auto& worker : m_workers) {
        if (worker->thread.joinable())
            worker->thread.join();
    }
    if (m_writer.joinable())
        m_writer.join();
    std::map<long, EncodedFrame> ahead;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock and discarded outside it, so Discard never runs with m_mutex
        // held.
        ahead.swap(m_ready);
    }
    for (auto& entry : ahead)
        m_output.Discard(entry.first);
    return GetState();
}

CFramePool::State CFramePool::GetState() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

long CFramePool::FailedIndex() const {
    std::lock_guard lock(m_mutex);
    return m_failedIndex;
}

std::string CFramePool::Error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

// FIFOs for the tests of names that are no file, and a guard that keeps such a test from waiting on
// one for good: should the code under test wait in open() for the FIFO's other end, the guard opens
// that end after a generous while (again and again until it ends), so the call returns and the test
// fails on Released() instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

class FifoRelease {
public:
    explicit FifoRelease(std::vector<std::string> fifos,
                         std::chrono::seconds bound = std::chrono::seconds(30))
        : m_fifos(std::move(fifos)), m_thread([this, bound] { Watch(bound); }) {}
    ~FifoRelease() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    // Makes a FIFO of that name; false when it cannot be made.
    static bool Make(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }
    static bool IsFifo(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    // True once something waited on a FIFO past the bound.
    bool Released() const {
        std::lock_guard lock(m_mutex);
        return m_released;
    }

private:
    void Watch(std::chrono::seconds bound) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, bound, [this] { return m_stop; }))
            return;
        do {
            for (const std::string& fifo : m_fifos) {
                // Both ends at once: a reader and a writer waiting in open() are let go alike.
                const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_released = true;
                    ::close(fd);
                }
            }
        } while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; }));
    }

    const std::vector<std::string> m_fifos;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_released = false;
    std::thread m_thread;
};

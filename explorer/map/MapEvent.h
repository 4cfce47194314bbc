// A Windows-style event for the drawing thread: manual or automatic reset.
// TryWait is cheap while the event is clear, because the elevation pass asks
// the quit event after every pixel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

class CMapEvent {
public:
    CMapEvent(bool manualReset, bool initiallySet);
    void Set();
    void Reset();
    // Waits without limit; an automatic-reset event is cleared by the wait.
    void Wait();
    // Like a wait with no time-out: true when set (and cleared again if automatic).
    bool TryWait();
    bool IsSet() const { return m_bFlag.load(std::memory_order_acquire); }

private:
    const bool m_bManualReset;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_bFlag;
};

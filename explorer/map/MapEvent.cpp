#include "explorer/map/MapEvent.h"

CMapEvent::CMapEvent(bool manualReset, bool initiallySet) : m_bManualReset(manualReset), m_bFlag(initiallySet) {}

void CMapEvent::Set()
{
    // Notified under the lock: a waiter that wakes may destroy the event at
    // once (the thread's last act is to set "exited"), so the notification
    // must be over before the waiter can get the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFlag.store(true, std::memory_order_release);
    m_changed.notify_all();
}

void CMapEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFlag.store(false, std::memory_order_release);
}

void CMapEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bFlag.load(std::memory_order_acquire); });
    if (!m_bManualReset) m_bFlag.store(false, std::memory_order_release);
}

bool CMapEvent::TryWait()
{
    if (!m_bFlag.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bFlag.load(std::memory_order_acquire)) return false;
    if (!m_bManualReset) m_bFlag.store(false, std::memory_order_release);
    return true;
}

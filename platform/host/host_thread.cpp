// Worker threads and auto-reset events over std::thread and
// std::condition_variable.
#include "platform/host/host_thread.h"

#include <system_error>

// ===========================================================================
// HostEventSet.

HostEventSet::HostEventSet(int count, bool handOff)
    : count_(count < 1    ? 1
             : count > 32 ? 32
                          : count),
      handOff_(handOff) {}

HostEventSet::~HostEventSet() = default;

void HostEventSet::Set(int index) {
    if (index < 0 || index >= count_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ |= 1u << index;
    // WaitAny and WaitHandled sleep on the same condition variable, so waking just one thread
    // could pick the wrong kind of waiter.
    changed_.notify_all();
}

void HostEventSet::Reset(int index) {
    if (index < 0 || index >= count_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ &= ~(1u << index);
    // Clearing the last signalled bit can be what WaitHandled is waiting for.
    changed_.notify_all();
}

bool HostEventSet::IsSet(int index) const {
    if (index < 0 || index >= count_)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return (signalled_ >> index) & 1u;
}

int HostEventSet::WaitAny() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Coming back here means the event taken last has been dealt with.
    busy_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return closed_ || signalled_ != 0; });
    // Closing wins over events still signalled: they are left untaken.
    if (closed_)
        return -1;
    // The wait guarantees a set bit, so the scan ends: with signalled_ 0b1010 it returns 1 and
    // leaves 0b1000.
    int index = 0;
    while (!((signalled_ >> index) & 1u))
        ++index;
    signalled_ &= ~(1u << index);
    // Set under the same lock that cleared the bit, so WaitHandled cannot slip through between the
    // two.
    busy_ = true;
    return index;
}

void HostEventSet::Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
    changed_.notify_all();
}

void HostEventSet::WaitHandled() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || (signalled_ == 0 && !busy_); });
}

void HostEventSet::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

// ===========================================================================
// WorkerThread.

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() {
    Terminate();
}

int WorkerThread::Start(int suspended) {
    // Assigning to a std::thread that is still joinable would end the process, so the old one is
    // joined first.
    Terminate();
    stop_ = false;
    exitCode_ = 0;
    {
        std::lock_guard<std::mutex> lock(gateMutex_);
        released_ = suspended != 1;
    }
    // Set before the thread exists; set afterwards, it could overwrite the false that a quick Body
    // stores.
    running_ = true;
    try {
        thread_ = std::thread(&WorkerThread::Body, this);
    } catch (const std::system_error&) {
        running_ = false;
        return 0;
    }
    return 1;
}

void WorkerThread::Resume() {
    std::lock_guard<std::mutex> lock(gateMutex_);
    released_ = true;
    gate_.notify_all();
}

void WorkerThread::Terminate() {
    // A thread whose Run has returned is still joinable and gets joined here too.
    if (!thread_.joinable())
        return;
    // The flag goes up before the gate opens, so a thread still suspended skips Run and keeps exit
    // code 0.
    stop_ = true;
    Resume();
    Wake();
    thread_.join();
    running_ = false;
}

void WorkerThread::Body() {
    {
        std::unique_lock<std::mutex> lock(gateMutex_);
        gate_.wait(lock, [this] { return released_; });
    }
    if (!stop_)
        exitCode_ = Run();
    running_ = false;
}

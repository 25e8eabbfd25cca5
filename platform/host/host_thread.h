// Worker threads and auto-reset events.
//
// The program has few threads: the main thread, one worker per playing
// streamed sound and the sound device's own thread. A worker waits on a set
// of auto-reset events and does one job per event; it is stopped by asking
// it (a flag it reads and an event that wakes it) and then joined. Nothing
// ever kills a thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A set of 1 to 32 auto-reset events, none signalled at first. WaitAny
// takes the lowest signalled event (the rule of the window system's
// wait-for-any), so when several are signalled the lower index wins.
//
// Hand-over: a set made with handOff true is served by one worker thread,
// and a party that must not go on before the worker has done its job (the
// sound mixer without a device, which runs in lockstep with the workers so
// that every run mixes the same) calls WaitHandled after signalling.
class HostEventSet {
public:
    explicit HostEventSet(int count, bool handOff = false);
    ~HostEventSet();

    HostEventSet(const HostEventSet&) = delete;
    HostEventSet& operator=(const HostEventSet&) = delete;

    int Count() const { return count_; }
    bool HandOff() const { return handOff_; }

    // Signals / un-signals one event; an index outside the set is ignored.
    void Set(int index);
    void Reset(int index);
    bool IsSet(int index) const;

    // Blocks until an event is signalled, un-signals the lowest signalled
    // one and returns its index. -1 once the set is closed.
    int WaitAny();
    // The thread that waits on this set waits no more (it is leaving).
    void Done();
    // Blocks until no event is signalled and the thread that took the last
    // one has come back to WaitAny (or called Done), or the set is closed.
    void WaitHandled();
    // Wakes every waiter: WaitAny returns -1 and WaitHandled returns from
    // now on.
    void Close();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const int count_;
    const bool handOff_;
    uint32_t signalled_ = 0;  // bit i: event i
    bool busy_ = false;       // a waiter has taken an event and not come back
    bool closed_ = false;
};

// A thread that runs the object's Run. Derived classes override Run and,
// when Run blocks, Wake (which must make a blocked Run look at
// StopRequested) and call Terminate in their own destructor: by the time the
// base destructor runs, the derived Wake is gone.
class WorkerThread {
public:
    WorkerThread();
    virtual ~WorkerThread();

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Ends a thread this object still has (Terminate), then starts a new one
    // that runs Run; with suspended 1 it waits for Resume first. 1 ok, 0 when
    // no thread can be made.
    int Start(int suspended);
    // Lets a thread started suspended go on.
    void Resume();
    // When a thread exists: asks it to stop (StopRequested becomes true and
    // Wake is called), waits until it has ended and lets it go. Never call it
    // from the thread itself.
    void Terminate();

    // The work; the result is the thread's exit code.
    virtual int Run() { return 0; }

    bool StopRequested() const { return stop_.load(); }
    // True from Start until Run has returned.
    bool IsRunning() const { return running_.load(); }
    // Run's result, once it has returned.
    int ExitCode() const { return exitCode_.load(); }

protected:
    virtual void Wake() {}

private:
    void Body();

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<int> exitCode_{0};
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool released_ = true;
};

// The teardown of a worker its owner keeps by pointer: ends its thread
// (Terminate), deletes it and clears the pointer; nothing when it is null.
// A worker whose thread never started is only deleted.
template <class Worker>
void Host_EndWorker(Worker*& worker) {
    if (!worker)
        return;
    worker->Terminate();
    delete worker;
    worker = nullptr;
}

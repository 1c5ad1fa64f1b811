#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/messages.h"

namespace Kelmaride::Platform {

// Makes the constructing thread the user-interface thread while it lives; one at a time (a second one
// throws Exception). The Qt event loop pumps its queue through the queue's wake-up hook; core tests
// pump by hand.
class UiThread
{
public:
    UiThread();
    ~UiThread(); // closes the queue (pending payloads are freed, waiting Synchronize calls throw)
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    MessageQueue& Queue() { return queue_; }

    // Handles the messages pending when it starts, without blocking; messages posted meanwhile wait
    // for the next call, so a handler that re-posts cannot starve the caller's event loop. Re-entrant:
    // a handler (a modal loop) may pump again. Exceptions from handlers propagate to the caller.
    // Returns the number handled. Only on the UI thread.
    int ProcessMessages();

    // Receives thread messages (hwnd 0) posted to the UI thread; without one they are dropped.
    void SetThreadMessageHandler(std::function<void(Message&)> handler);

private:
    friend class Thread;
    // Runs only the Synchronize requests that are queued (what Thread::WaitFor may do while it waits).
    void RunSynchronizeRequests();

    MessageQueue queue_;
    HWND synchronizeWindow_ = 0;
    std::mutex handlerMutex_;
    std::function<void(Message&)> threadMessageHandler_;
};

// Null when there is no UI thread. Valid while the UiThread lives; workers rather post with
// PostThreadMessage(UiThreadId(), ...), which fails cleanly once it is gone.
MessageQueue* UiQueue();
ThreadId UiThreadId();
bool IsUiThread();
// Runs fn on the UI thread and waits for it (inline when called there); rethrows what fn throws.
// Throws Exception when there is no UI thread or it shuts down before running fn.
void RunOnUiThread(std::function<void()> fn);

// Base of the worker threads. The OS thread never calls Execute() before the derived object is built:
// - created suspended, it starts at the first Resume();
// - created running, the most-derived constructor calls Start() as its last statement.
// Its message queue and ThreadID exist from construction, so messages posted earlier wait for it; the
// queue closes when Execute returns.
// A derived destructor must stop its thread (Terminate(), post WM_QUIT if it waits for messages, then
// WaitFor()): ~Thread also does so, but by then the derived members Execute uses are already gone.
class Thread
{
public:
    explicit Thread(bool createSuspended);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts a thread created suspended, and lifts a pause requested by Suspend().
    void Resume();
    // Asks for a cooperative pause; it takes effect when the worker calls WaitWhilePaused().
    void Suspend();
    // Sets Terminated(), wakes a paused or sleeping worker (SleepUnlessTerminated) and then calls
    // OnTerminate() on the calling thread; it does not post WM_QUIT.
    void Terminate();
    // Joins the thread (at once when it never started). On the UI thread it keeps running Synchronize
    // requests while it waits, so a worker inside Synchronize cannot deadlock it.
    void WaitFor();
    bool Finished() const { return finished_; }

    ThreadId ThreadID() const { return queue_.Id(); }
    MessageQueue& Queue() { return queue_; }
    // What escaped Execute(), or null.
    std::exception_ptr FatalException() const;

protected:
    virtual void Execute() = 0;
    // Throws Exception for a thread created suspended or already started.
    void Start();
    bool Terminated() const { return terminated_; }
    // Called by Terminate() after Terminated() is set, on the thread that terminates: where a worker cuts
    // short a blocking call of its own (aborts a request in flight). Any thread, so it must be
    // thread-safe and quick. The Terminate() of ~Thread no longer reaches an override.
    virtual void OnTerminate() {}
    // Sleeps ms through the installed clock, cut short by Terminate(); false when terminated. Any
    // thread; never while holding a lock.
    bool SleepUnlessTerminated(std::uint32_t ms);
    // Blocks while a pause is requested and the thread is not terminated. Call it between polls or
    // messages, never while holding a lock.
    void WaitWhilePaused();
    // Runs fn on the UI thread and waits; rethrows what fn throws. Runs inline on the UI thread.
    // Throws Exception when there is no UI thread or it shuts down before running fn.
    void Synchronize(std::function<void()> fn);

private:
    void Launch(); // with mutex_ held
    void Run();
    void WaitOnUiThread();

    const bool createSuspended_;
    MessageQueue queue_;
    mutable std::mutex mutex_;
    std::condition_variable pauseChanged_;
    bool started_ = false;
    bool paused_ = false;
    std::exception_ptr fatal_;
    std::atomic<bool> terminated_ = false;
    std::atomic<bool> finished_ = false;
    std::mutex joinMutex_;
    std::thread thread_;
};

} // namespace Kelmaride::Platform

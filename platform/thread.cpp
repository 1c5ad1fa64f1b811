/*
 * Connects worker threads with a single user-interface thread. A process-wide record, guarded by
 * its own mutex, names the current UI thread and the window that receives synchronous calls. Such
 * a call travels as a message payload, and the caller sleeps until the payload reports that it ran
 * or was dropped. A worker runs Execute, stores what escapes from it, closes its queue and then
 * announces its end. A UI thread waiting for a worker alternates between running queued calls and
 * sleeping on the shared record.
 */
#include "platform/thread.h"

#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/exception.h"

namespace Kelmaride::Platform {

namespace {

struct UiState
{
    std::mutex mutex;
    UiThread* current = nullptr;
    std::thread::id threadId;
    HWND synchronizeWindow = 0;
    // Thread::WaitFor on the UI thread sleeps on this until a Synchronize request comes or a thread ends.
    std::condition_variable changed;
    // Goes up with each posted call and each thread end. A waiter compares it with the value it
    // saw earlier, so an event that falls between its look at the queue and its sleep still
    // counts.
    std::uint64_t generation = 0;
};

// Never destroyed: workers may still look for the UI thread while static destructors run at exit.
UiState& TheUi()
{
    static auto* ui = new UiState;
    return *ui;
}

void NotifyUiWaiters()
{
    UiState& ui = TheUi();
    {
        std::lock_guard lock(ui.mutex);
        ++ui.generation;
    }
    ui.changed.notify_all();
}

// Shared by the waiting worker and the posted request, so it lives until both have let go. done
// with ran false means the request was dropped.
struct SynchronizeCall
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;
    std::exception_ptr error;
};

// Travels to the UI thread as a message payload; if the message is dropped (the UI thread shut down)
// its destructor releases the waiting worker.
class SynchronizeRequest : public MessageObject
{
public:
    SynchronizeRequest(std::function<void()> fn, std::shared_ptr<SynchronizeCall> call)
        : fn_(std::move(fn)), call_(std::move(call))
    {
    }

    ~SynchronizeRequest() override
    {
        // Captures may refer to the worker's stack, so they are destroyed before Finish lets that
        // worker return.
        fn_ = nullptr;
        Finish(false, nullptr);
    }

    void Run()
    {
        std::exception_ptr error;
        try {
            fn_();
        } catch (...) {
            error = std::current_exception();
        }
        // What fn captured dies before the worker goes on.
        fn_ = nullptr;
        Finish(true, std::move(error));
    }

private:
    void Finish(bool ran, std::exception_ptr error)
    {
        std::lock_guard lock(call_->mutex);
        // The first report wins: once Run has finished the call, the destructor's later Finish
        // with ran false changes nothing.
        if (call_->done)
            return;
        call_->done = true;
        call_->ran = ran;
        call_->error = std::move(error);
        call_->finished.notify_all();
    }

    std::function<void()> fn_;
    std::shared_ptr<SynchronizeCall> call_;
};

constexpr UINT kSynchronizeMessage = WM_USER;

} // namespace

void RunOnUiThread(std::function<void()> fn)
{
    if (IsUiThread()) {
        fn();
        return;
    }
    HWND target = 0;
    {
        UiState& ui = TheUi();
        std::lock_guard lock(ui.mutex);
        target = ui.synchronizeWindow;
    }
    if (target == 0)
        throw Exception("Synchronize: there is no user-interface thread");

    auto call = std::make_shared<SynchronizeCall>();
    // A failed post frees the request, which marks the call done without running it.
    PostMessage(target, kSynchronizeMessage, 0, 0, std::make_unique<SynchronizeRequest>(std::move(fn), call));
    // Comes after the post: a UI thread asleep in WaitOnUiThread must find the request already
    // queued when it wakes.
    NotifyUiWaiters();

    std::exception_ptr error;
    {
        std::unique_lock lock(call->mutex);
        call->finished.wait(lock, [&] { return call->done; });
        if (!call->ran)
            throw Exception("Synchronize: the user-interface thread shut down");
        // Taken out, so the UI thread holds no reference: the exception dies on this thread only.
        error = std::move(call->error);
    }
    if (error)
        std::rethrow_exception(error);
}

UiThread::UiThread()
{
    UiState& ui = TheUi();
    std::lock_guard lock(ui.mutex);
    if (ui.current)
        throw Exception("UiThread: there is already a user-interface thread");
    synchronizeWindow_ = CreateWindowHandle(queue_, [](Message& message) -> LRESULT {
        if (auto* request = dynamic_cast<SynchronizeRequest*>(message.object.get()))
            request->Run();
        return 0;
    });
    ui.current = this;
    ui.threadId = std::this_thread::get_id();
    ui.synchronizeWindow = synchronizeWindow_;
}

UiThread::~UiThread()
{
    {
        // The record is cleared before the queue closes, so new calls find no UI thread while
        // those already queued are released by their payloads' destructors. Closing happens
        // outside ui.mutex, since captures destroyed there may call functions that lock it.
        UiState& ui = TheUi();
        std::lock_guard lock(ui.mutex);
        ui.current = nullptr;
        ui.threadId = {};
        ui.synchronizeWindow = 0;
    }
    queue_.Close();
}

int UiThread::ProcessMessages()
{
    if (!queue_.IsOwnerThread())
        throw Exception("UiThread::ProcessMessages: called off the user-interface thread");
    int handled = 0;
    Message message;
    // The count is taken once. With 3 messages pending and a handler that posts a fourth, the loop
    // ends after 3; it ends earlier if a nested pump has emptied the queue.
    for (std::size_t budget = queue_.Count(); budget > 0 && queue_.PeekMessage(message); --budget) {
        if (message.hwnd != 0) {
            DispatchMessage(message);
        } else {
            std::function<void(Message&)> handler;
            {
                std::lock_guard lock(handlerMutex_);
                // Copied so that it runs without the lock and may itself call
                // SetThreadMessageHandler.
                handler = threadMessageHandler_;
            }
            if (handler)
                handler(message);
        }
        ++handled;
    }
    return handled;
}

void UiThread::SetThreadMessageHandler(std::function<void(Message&)> handler)
{
    std::lock_guard lock(handlerMutex_);
    // After the swap the parameter holds the old handler, which is destroyed only after the lock
    // is released.
    threadMessageHandler_.swap(handler);
}

void UiThread::RunSynchronizeRequests()
{
    Message message;
    while (queue_.PeekMessage(message, synchronizeWindow_))
        DispatchMessage(message);
}

MessageQueue* UiQueue()
{
    UiState& ui = TheUi();
    std::lock_guard lock(ui.mutex);
    return ui.current ? &ui.current->Queue() : nullptr;
}

ThreadId UiThreadId()
{
    UiState& ui = TheUi();
    std::lock_guard lock(ui.mutex);
    return ui.current ? ui.current->Queue().Id() : 0;
}

bool IsUiThread()
{
    UiState& ui = TheUi();
    std::lock_guard lock(ui.mutex);
    return ui.current && ui.threadId == std::this_thread::get_id();
}

// The queue has no owner until the OS thread runs, so a send from the creating thread is queued, not
// handled inline on the wrong thread.
Thread::Thread(bool createSuspended) : createSuspended_(createSuspended), queue_(std::thread::id{}) {}

Thread::~Thread()
{
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return;
    }
    Terminate();
    WaitFor();
}

void Thread::Start()
{
    std::lock_guard lock(mutex_);
    if (createSuspended_)
        throw Exception("Thread::Start: a thread created suspended starts with Resume()");
    if (started_)
        throw Exception("Thread::Start: the thread has already started");
    Launch();
}

void Thread::Resume()
{
    std::lock_guard lock(mutex_);
    if (!started_) {
        if (!createSuspended_)
            throw Exception("Thread::Resume: a thread created running starts with Start() in its constructor");
        Launch();
    }
    paused_ = false;
    pauseChanged_.notify_all();
}

void Thread::Suspend()
{
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void Thread::Terminate()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex although it is atomic; otherwise the change and the notify could
        // both fall between a worker's test and its sleep, and the wake-up would be lost.
        terminated_ = true;
    }
    pauseChanged_.notify_all();
    OnTerminate();
}

void Thread::WaitFor()
{
    if (queue_.IsOwnerThread())
        throw Exception("Thread::WaitFor: a thread cannot wait for itself");
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return;
    }
    if (IsUiThread())
        WaitOnUiThread();
    // Several threads may wait at once; the first one joins and the others then find thread_ no
    // longer joinable.
    std::lock_guard lock(joinMutex_);
    if (thread_.joinable())
        thread_.join();
}

std::exception_ptr Thread::FatalException() const
{
    std::lock_guard lock(mutex_);
    return fatal_;
}

void Thread::WaitWhilePaused()
{
    std::unique_lock lock(mutex_);
    pauseChanged_.wait(lock, [this] { return !paused_ || terminated_; });
}

bool Thread::SleepUnlessTerminated(std::uint32_t ms)
{
    std::unique_lock lock(mutex_);
    return !InterruptibleSleep(ms, pauseChanged_, lock, [this] { return terminated_.load(); });
}

void Thread::Synchronize(std::function<void()> fn)
{
    RunOnUiThread(std::move(fn));
}

void Thread::Launch()
{
    // started_ follows the construction, so if the OS thread cannot be created the object still
    // counts as never started.
    thread_ = std::thread(&Thread::Run, this);
    started_ = true;
}

void Thread::Run()
{
    queue_.SetOwner(std::this_thread::get_id());
    std::exception_ptr fatal;
    try {
        Execute();
    } catch (...) {
        fatal = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        fatal_ = std::move(fatal);
    }
    queue_.Close();
    // Set last, so whoever sees finished_ finds fatal_ stored and the queue closed.
    finished_ = true;
    NotifyUiWaiters();
}

void Thread::WaitOnUiThread()
{
    UiState& ui = TheUi();
    std::unique_lock lock(ui.mutex);
    while (!finished_) {
        // Read before the queue is searched. If a request arrives after the search, generation has
        // moved from, say, 4 to 5 and the wait below returns at once.
        std::uint64_t seen = ui.generation;
        UiThread* current = ui.current;
        // Requests run without ui.mutex, since their functions may call IsUiThread or
        // RunOnUiThread, which lock it.
        lock.unlock();
        if (current)
            current->RunSynchronizeRequests();
        lock.lock();
        ui.changed.wait(lock, [&] { return finished_ || ui.generation != seen; });
    }
}

} // namespace Kelmaride::Platform

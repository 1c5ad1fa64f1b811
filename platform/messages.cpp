#include "platform/messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Kelmaride::Platform {

MessageObject::~MessageObject() = default;

namespace Detail {

// Shared by the sender and the queued message, so a late answer never writes to the sender's stack.
struct SendWait
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool handled = false;
    bool cancelled = false;
    LRESULT result = 0;
};

class ReplySlot
{
public:
    explicit ReplySlot(std::shared_ptr<SendWait> wait) : wait_(std::move(wait)) {}
    ReplySlot(const ReplySlot&) = delete;
    ReplySlot& operator=(const ReplySlot&) = delete;
    // A message dropped unhandled wakes its sender at once instead of letting it wait out the time-out.
    ~ReplySlot() { Answer(false, 0); }

    void Answer(bool handled, LRESULT result)
    {
        std::lock_guard lock(wait_->mutex);
        if (wait_->done)
            return;
        wait_->done = true;
        wait_->handled = handled;
        wait_->result = result;
        wait_->answered.notify_all();
    }

private:
    std::shared_ptr<SendWait> wait_;
};

// An installed hook; its calls run with no lock held, so a replacement waits out those under way.
struct WakeUpHook
{
    explicit WakeUpHook(std::function<void()> function) : call(std::move(function)) {}
    const std::function<void()> call;
    int running = 0; // calls under way, guarded by QueueState::hookMutex
};

struct QueueState
{
    ThreadId id = 0;
    std::atomic<std::thread::id> owner;
    mutable std::mutex mutex;
    std::condition_variable posted;
    std::deque<Message> messages;
    bool closed = false;
    // Apart from mutex, and held only to pick the hook, never while it runs: a hook may post or read
    // the queue, and a slow hook holds up neither the consumer nor other posters.
    std::mutex hookMutex;
    std::condition_variable hookIdle;
    std::unique_ptr<WakeUpHook> hook;

    bool IsClosed() const
    {
        std::lock_guard lock(mutex);
        return closed;
    }

    // The message (and its payload) dies after the lock is released, also when the post fails.
    bool Post(Message message)
    {
        {
            std::lock_guard lock(mutex);
            if (closed)
                return false;
            messages.push_back(std::move(message));
        }
        posted.notify_all();
        // Picked after the message is visible, so whichever hook it finds has it to wake up for.
        WakeUp();
        return true;
    }

    void WakeUp()
    {
        WakeUpHook* current = nullptr;
        {
            std::lock_guard lock(hookMutex);
            if (!hook)
                return;
            current = hook.get();
            ++current->running;
        }
        // Counted down also when the hook throws, or ReplaceHook would wait for it forever.
        struct Done
        {
            QueueState& state;
            WakeUpHook& hook;
            // Notified under the lock: once a waiting ReplaceHook may go on, nothing here is touched again.
            ~Done()
            {
                std::lock_guard lock(state.hookMutex);
                --hook.running;
                state.hookIdle.notify_all();
            }
        } done{*this, *current};
        current->call();
    }

    // Returns the replaced hook once none of its calls runs any more; the caller destroys it with no lock held.
    std::unique_ptr<WakeUpHook> ReplaceHook(std::unique_ptr<WakeUpHook> next)
    {
        std::unique_lock lock(hookMutex);
        hook.swap(next);
        if (next)
            hookIdle.wait(lock, [&] { return next->running == 0; });
        return next;
    }
};

} // namespace Detail

namespace {

using Detail::QueueState;

struct Window
{
    std::shared_ptr<QueueState> queue;
    // Shared so a dispatch can run the handler outside the table lock, even while the window is destroyed.
    std::shared_ptr<const WindowProc> handler;
};

struct Table
{
    std::mutex mutex;
    HWND lastHandle = 0;
    ThreadId lastThreadId = 0;
    std::unordered_map<HWND, Window> windows;
    std::unordered_map<ThreadId, std::shared_ptr<QueueState>> queues;
};

// Never destroyed: threads may still post while static destructors run at exit.
Table& TheTable()
{
    static auto* table = new Table;
    return *table;
}

std::optional<Window> FindWindow(HWND hwnd)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.windows.find(hwnd);
    if (it == table.windows.end())
        return std::nullopt;
    return it->second;
}

} // namespace

MessageQueue::MessageQueue(std::thread::id owner) : state_(std::make_shared<QueueState>())
{
    state_->owner = owner;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    state_->id = ++table.lastThreadId;
    table.queues.emplace(state_->id, state_);
}

MessageQueue::~MessageQueue()
{
    Close();
}

ThreadId MessageQueue::Id() const
{
    return state_->id;
}

void MessageQueue::SetOwner(std::thread::id owner)
{
    state_->owner = owner;
}

bool MessageQueue::IsOwnerThread() const
{
    return state_->owner.load() == std::this_thread::get_id();
}

bool MessageQueue::Post(Message message)
{
    return state_->Post(std::move(message));
}

bool MessageQueue::GetMessage(Message& message)
{
    std::unique_lock lock(state_->mutex);
    state_->posted.wait(lock, [this] { return state_->closed || !state_->messages.empty(); });
    if (state_->messages.empty())
        return false;
    Message next = std::move(state_->messages.front());
    state_->messages.pop_front();
    lock.unlock();
    // The previous content of message (a payload nobody took) dies here, outside the lock.
    message = std::move(next);
    return message.message != WM_QUIT;
}

bool MessageQueue::PeekMessage(Message& message, HWND window)
{
    std::unique_lock lock(state_->mutex);
    auto& messages = state_->messages;
    auto it = messages.begin();
    if (window != 0) {
        while (it != messages.end() && it->hwnd != window)
            ++it;
    }
    if (it == messages.end())
        return false;
    Message next = std::move(*it);
    messages.erase(it);
    lock.unlock();
    message = std::move(next);
    return true;
}

bool MessageQueue::WaitMessage(unsigned timeoutMs)
{
    std::unique_lock lock(state_->mutex);
    state_->posted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return state_->closed || !state_->messages.empty(); });
    return !state_->messages.empty();
}

std::size_t MessageQueue::Count() const
{
    std::lock_guard lock(state_->mutex);
    return state_->messages.size();
}

void MessageQueue::SetWakeUpHook(std::function<void()> hook)
{
    std::unique_ptr<Detail::WakeUpHook> next;
    if (hook)
        next = std::make_unique<Detail::WakeUpHook>(std::move(hook));
    // The previous hook dies here, after the lock is released.
    state_->ReplaceHook(std::move(next));
}

void MessageQueue::Close()
{
    std::deque<Message> dropped;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed)
            return;
        state_->closed = true;
        dropped.swap(state_->messages);
    }
    state_->posted.notify_all();

    std::vector<Window> windows;
    {
        Table& table = TheTable();
        std::lock_guard lock(table.mutex);
        table.queues.erase(state_->id);
        for (auto it = table.windows.begin(); it != table.windows.end();) {
            if (it->second.queue == state_) {
                windows.push_back(std::move(it->second));
                it = table.windows.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::unique_ptr<Detail::WakeUpHook> hook = state_->ReplaceHook(nullptr);
    // Handlers, hook and payloads die here with no lock held: their destructors may post again.
}

bool MessageQueue::Closed() const
{
    return state_->IsClosed();
}

HWND CreateWindowHandle(MessageQueue& owner, WindowProc handler)
{
    auto proc = std::make_shared<const WindowProc>(std::move(handler));
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    // Checked under the table lock, so Close cannot miss a window created while it runs.
    if (owner.state_->IsClosed())
        return 0;
    HWND hwnd = ++table.lastHandle;
    table.windows.emplace(hwnd, Window{owner.state_, std::move(proc)});
    return hwnd;
}

void DestroyWindowHandle(HWND hwnd)
{
    std::optional<Window> destroyed;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    if (auto node = table.windows.extract(hwnd))
        destroyed = std::move(node.mapped());
    // lock is released before destroyed dies: the handler's destructor may call back into the table.
}

bool IsWindow(HWND hwnd)
{
    return hwnd != 0 && FindWindow(hwnd).has_value();
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessageObject> object)
{
    std::optional<Window> window = FindWindow(hwnd);
    if (!window)
        return false;
    return window->queue->Post(Message{hwnd, message, wParam, lParam, std::move(object), {}});
}

bool PostThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam,
                       std::unique_ptr<MessageObject> object)
{
    std::shared_ptr<QueueState> queue;
    {
        Table& table = TheTable();
        std::lock_guard lock(table.mutex);
        auto it = table.queues.find(thread);
        if (it == table.queues.end())
            return false;
        queue = it->second;
    }
    return queue->Post(Message{0, message, wParam, lParam, std::move(object), {}});
}

void SendCancellation::Cancel()
{
    std::shared_ptr<Detail::SendWait> wait;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        wait = current_;
    }
    if (!wait)
        return;
    std::lock_guard lock(wait->mutex);
    wait->cancelled = true;
    wait->answered.notify_all();
}

bool SendCancellation::Cancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool SendCancellation::Begin(const std::shared_ptr<Detail::SendWait>& wait)
{
    std::lock_guard lock(mutex_);
    if (cancelled_)
        return false;
    current_ = wait;
    return true;
}

void SendCancellation::End()
{
    std::lock_guard lock(mutex_);
    current_.reset();
}

bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessageObject> object,
                        unsigned timeoutMs, LRESULT* result, SendCancellation* cancellation)
{
    if (cancellation && cancellation->Cancelled())
        return false;
    std::optional<Window> window = FindWindow(hwnd);
    if (!window)
        return false;
    Message sent{hwnd, message, wParam, lParam, std::move(object), {}};
    if (window->queue->owner.load() == std::this_thread::get_id()) {
        LRESULT answer = (*window->handler)(sent);
        if (result)
            *result = answer;
        return true;
    }

    auto wait = std::make_shared<Detail::SendWait>();
    if (cancellation && !cancellation->Begin(wait))
        return false;
    struct EndOnReturn
    {
        SendCancellation* cancellation;
        ~EndOnReturn()
        {
            if (cancellation)
                cancellation->End();
        }
    } endOnReturn{cancellation};
    sent.reply = std::make_shared<Detail::ReplySlot>(wait);
    if (!window->queue->Post(std::move(sent)))
        return false;
    std::unique_lock lock(wait->mutex);
    if (!wait->answered.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return wait->done || wait->cancelled; }))
        return false;
    if (!wait->done)
        return false;
    if (!wait->handled)
        return false;
    if (result)
        *result = wait->result;
    return true;
}

LRESULT DispatchMessage(Message& message)
{
    std::optional<Window> window;
    if (message.hwnd != 0)
        window = FindWindow(message.hwnd);
    if (!window) {
        message.object.reset();
        message.reply.reset();
        return 0;
    }
    LRESULT answer = (*window->handler)(message);
    if (message.reply) {
        message.reply->Answer(true, answer);
        message.reply.reset();
    }
    return answer;
}

} // namespace Kelmaride::Platform

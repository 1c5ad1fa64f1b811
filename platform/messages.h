#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Window messages and thread messages between our threads, with the semantics of the Windows calls
// the client was written against: posted messages queue in FIFO order, sent messages block the sender
// until handled or timed out, and a payload that can never be delivered is freed, never leaked.
namespace Kelmaride::Platform {

using HWND = std::uintptr_t; // 0 = no window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ThreadId = std::uint32_t; // 0 = no thread

inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_USER = 0x0400;

// An object carried by a message; it belongs to the message until a handler moves it out.
class MessageObject
{
public:
    MessageObject() = default;
    virtual ~MessageObject();

protected:
    // Payloads may be copied as what they are, never sliced through the base.
    MessageObject(const MessageObject&) = default;
    MessageObject& operator=(const MessageObject&) = default;
};

namespace Detail {
class ReplySlot;
struct QueueState;
struct SendWait;
} // namespace Detail

struct Message
{
    HWND hwnd = 0; // 0 for a thread message
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<MessageObject> object;
    // Set on a sent message: answers the waiting sender once, or tells it the message was dropped.
    std::shared_ptr<Detail::ReplySlot> reply;
};

using WindowProc = std::function<LRESULT(Message&)>;

// One thread's FIFO of messages. It also has a ThreadId, so PostThreadMessage reaches it while it is open.
class MessageQueue
{
public:
    // The owner is the thread that handles the queue: SendMessageTimeout from it calls handlers directly.
    explicit MessageQueue(std::thread::id owner = std::this_thread::get_id());
    ~MessageQueue(); // closes the queue
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    ThreadId Id() const;
    void SetOwner(std::thread::id owner);
    bool IsOwnerThread() const;

    // Safe from any thread; false once the queue is closed (the message and its payload are freed).
    bool Post(Message message);
    // Blocks until a message is queued; false for WM_QUIT (left in message) or a closed queue.
    bool GetMessage(Message& message);
    // Takes the first message, or with window != 0 the first one for that window; false when there is none.
    bool PeekMessage(Message& message, HWND window = 0);
    // True as soon as a message is queued, false when the time is up or the queue is closed.
    bool WaitMessage(unsigned timeoutMs);
    std::size_t Count() const;

    // Called after each successful post, on the posting thread, with no lock held: it may read this queue
    // or post to it, and posts from several threads may run it at once. Once this returns, the previous
    // hook is no longer running and never called again; so a hook must not call this nor Close.
    void SetWakeUpHook(std::function<void()> hook);

    // Later posts fail; queued messages are dropped and freed; its windows and its ThreadId go away.
    void Close();
    bool Closed() const;

private:
    friend HWND CreateWindowHandle(MessageQueue& owner, WindowProc handler);
    std::shared_ptr<Detail::QueueState> state_;
};

// Handles are process-wide and never reused. Destroy a window on its owner's thread: a dispatch
// already running on another thread may still finish.
HWND CreateWindowHandle(MessageQueue& owner, WindowProc handler);
void DestroyWindowHandle(HWND hwnd);
bool IsWindow(HWND hwnd);

// Every function below frees the payload when it returns false.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessageObject> object = {});
bool PostThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam,
                       std::unique_ptr<MessageObject> object = {});

// Lets another thread end the wait of a SendMessageTimeout at once, as if its time were up: a worker being
// stopped must not wait for a window that does not answer.
class SendCancellation
{
public:
    SendCancellation() = default;
    SendCancellation(const SendCancellation&) = delete;
    SendCancellation& operator=(const SendCancellation&) = delete;

    // Any thread: the send under way and every later one with this object stop waiting.
    void Cancel();
    bool Cancelled() const;

private:
    friend bool SendMessageTimeout(HWND, UINT, WPARAM, LPARAM, std::unique_ptr<MessageObject>, unsigned, LRESULT*,
                                   SendCancellation*);
    // False when already cancelled; the wait is then not taken.
    bool Begin(const std::shared_ptr<Detail::SendWait>& wait);
    void End();

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::shared_ptr<Detail::SendWait> current_;
};

// Queues the message behind those posted earlier and waits until the owner's thread has handled it;
// on the owner's thread it calls the handler directly. On time-out or cancellation it returns false and the
// message stays queued: it is handled later, exactly once, and its result is dropped. result is written only
// when it returns true. A cancellation already given sends nothing and frees the payload.
bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessageObject> object,
                        unsigned timeoutMs, LRESULT* result, SendCancellation* cancellation = nullptr);

// Calls the handler of message.hwnd; a message for a window that is gone (or a thread message) is
// dropped with its payload. Answers the sender of a sent message.
LRESULT DispatchMessage(Message& message);

} // namespace Kelmaride::Platform

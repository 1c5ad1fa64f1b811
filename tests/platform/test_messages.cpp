/*
 * Checks message queues, the windows attached to them, and the two ways to reach a window: a post,
 * which queues and returns, and a send, which waits for the handler's result. A handler runs when
 * the thread of its queue dispatches the message, so the tests pump by hand to decide when, or
 * whether, that happens. Payloads travel inside the message and change owner with it; a counter of
 * living objects shows whether they are freed on every path tried. Tests of waiting use a short
 * time-out for sends that must fail and a very long one for sends that something else must end.
 */
#include "platform/messages.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace Kelmaride::Platform;

namespace {

// Counts the payloads alive, so a leak or a double free of an undelivered payload shows.
class Tracked : public MessageObject
{
public:
    // The counter is atomic because a payload may be made on a sending thread and freed on
    // another. It is held by reference, so it must outlive the payloads.
    explicit Tracked(std::atomic<int>& alive, int value = 0) : value(value), alive_(alive) { ++alive_; }
    ~Tracked() override { --alive_; }
    const int value;

private:
    std::atomic<int>& alive_;
};

// A window on a queue of the test's thread, counting the calls of its handler.
struct Target
{
    explicit Target(int& calls) : hwnd(CreateWindowHandle(queue, [&calls](Message&) { return ++calls; })) {}
    // Some tests destroy the window themselves, so this can be a second call for the same handle.
    ~Target() { DestroyWindowHandle(hwnd); }

    // PeekMessage returns false on an empty queue, so this handles what is there and does not
    // block.
    void Pump()
    {
        Message message;
        while (queue.PeekMessage(message))
            DispatchMessage(message);
    }

    // Must stay above `hwnd`: members are built in the order of declaration, and the initializer
    // of `hwnd` uses the queue.
    MessageQueue queue;
    HWND hwnd;
};

constexpr HWND kUnknownWindow = ~HWND{0};
constexpr unsigned kPatienceMs = 2000;   // how long a thing that must happen may take
constexpr unsigned kSendTimeoutMs = 20;  // a send nobody answers in time
constexpr unsigned kLongSendMs = 10'000; // a send that must end long before its time-out

} // namespace

TEST(MessageQueue, KeepsEachPostersOrderAndLosesNothing)
{
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 500;
    MessageQueue queue;
    // wParam names the poster and lParam numbers its posts, so next[p] is the number expected next
    // from poster p. Post 7 of poster 2 is in order only if next[2] is 7 at that moment; how the
    // posters interleave does not matter. The handler runs on the test's thread alone, so these
    // variables need no lock.
    std::vector<LPARAM> next(kPosters, 0);
    bool inOrder = true;
    HWND hwnd = CreateWindowHandle(queue, [&](Message& message) {
        inOrder = inOrder && message.lParam == next[message.wParam];
        ++next[message.wParam];
        return 0;
    });

    std::vector<std::jthread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([hwnd, poster] {
            for (int i = 0; i < kPerPoster; ++i)
                EXPECT_TRUE(PostMessage(hwnd, WM_USER, poster, i));
        });
    }
    Message message;
    // Takes exactly 4 * 500 = 2000 messages. A lost one would show as a GetMessage that blocks,
    // not as a wrong number.
    for (int handled = 0; handled < kPosters * kPerPoster; ++handled) {
        ASSERT_TRUE(queue.GetMessage(message));
        DispatchMessage(message);
    }
    // Destroying the jthreads joins them, so no poster is running during the checks.
    posters.clear();

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, std::vector<LPARAM>(kPosters, kPerPoster));
    EXPECT_EQ(queue.Count(), 0u);
    DestroyWindowHandle(hwnd);
}

TEST(MessageQueue, QuitEndsTheLoopOnlyAfterWhatWasQueuedBeforeIt)
{
    MessageQueue queue;
    std::vector<LPARAM> handled;
    HWND hwnd = CreateWindowHandle(queue, [&](Message& message) {
        handled.push_back(message.lParam);
        return 0;
    });
    PostMessage(hwnd, WM_USER, 0, 1);
    PostMessage(hwnd, WM_USER, 0, 2);
    PostThreadMessage(queue.Id(), WM_QUIT, 0, 0);
    PostMessage(hwnd, WM_USER, 0, 3);

    Message message;
    while (queue.GetMessage(message))
        DispatchMessage(message);
    // GetMessage returns false for WM_QUIT but still fills in the message.
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(handled, (std::vector<LPARAM>{1, 2}));
    // The message with lParam 3 was posted after WM_QUIT and is still waiting.
    EXPECT_EQ(queue.Count(), 1u);

    // A closed queue ends a loop instead of blocking it.
    queue.Close();
    EXPECT_FALSE(queue.GetMessage(message));
    EXPECT_FALSE(queue.WaitMessage(kPatienceMs));
    // Closing the queue also ends its windows, which is why this test does not destroy the window
    // itself.
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(MessageQueue, WakeUpHookFollowsEachPostUntilReplaced)
{
    MessageQueue queue;
    // The hook runs inside the post, here on another thread, hence the atomic.
    std::atomic<int> wakeUps = 0;
    queue.SetWakeUpHook([&] {
        EXPECT_GT(queue.Count(), 0u); // the message is there when the hook runs
        ++wakeUps;
    });
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            PostThreadMessage(queue.Id(), WM_USER, 0, i);
    }).join();
    EXPECT_EQ(wakeUps, 3);

    // An empty function removes the hook, so the fourth post leaves the count at 3.
    queue.SetWakeUpHook({});
    EXPECT_TRUE(PostThreadMessage(queue.Id(), WM_USER, 0, 0));
    EXPECT_EQ(wakeUps, 3);
}

TEST(MessageQueue, WakeUpHookMayPostToItsOwnQueue)
{
    // Shared with the poster: should its post never return, the queue must not be closed under it.
    auto queue = std::make_shared<MessageQueue>();
    auto wakeUps = std::make_shared<std::atomic<int>>(0);
    // The hook keeps the queue's id and not the shared pointer: a queue owning a hook that owns
    // the queue would never be freed.
    queue->SetWakeUpHook([id = queue->Id(), wakeUps] {
        // Would never return if the post that runs this hook still held a lock of the queue.
        if (wakeUps->fetch_add(1) == 0) {
            // This post runs the hook again, nested in the first call. fetch_add then returns 1,
            // so nothing more is posted and the count ends at 2.
            EXPECT_TRUE(PostThreadMessage(id, WM_USER, 0, 2));
        }
    });
    // A thread of our own rather than std::async, whose future would wait for a stuck post when destroyed.
    std::promise<bool> posted;
    std::future<bool> done = posted.get_future();
    std::thread poster([queue, posted = std::move(posted)]() mutable {
        posted.set_value(PostThreadMessage(queue->Id(), WM_USER, 0, 1));
    });
    if (done.wait_for(std::chrono::milliseconds(kPatienceMs)) != std::future_status::ready) {
        // Joining would hang the test, and destroying a joinable thread would terminate the
        // program. The detached thread keeps the queue alive through its own pointer.
        poster.detach();
        FAIL() << "a post whose wake-up hook posts again never returned";
    }
    poster.join();
    EXPECT_TRUE(done.get());
    EXPECT_EQ(*wakeUps, 2);

    Message message;
    // Message 1 was queued before its hook ran, so it comes ahead of the one posted by the hook.
    for (LPARAM expected : {1, 2}) {
        ASSERT_TRUE(queue->PeekMessage(message));
        EXPECT_EQ(message.lParam, expected);
    }
    EXPECT_FALSE(queue->PeekMessage(message));
}

TEST(MessageQueue, ReplacingTheWakeUpHookWaitsForItsCallUnderWay)
{
    // Time for SetWakeUpHook to reach its wait before the hook goes on; a shorter one only weakens the check.
    constexpr auto kSettleMs = std::chrono::milliseconds(50);
    MessageQueue queue;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished = false;
    queue.SetWakeUpHook([&] {
        entered.set_value();
        released.wait();
        finished = true;
    });
    // Runs the hook, which then blocks until `releaser` lets it go. Both threads are declared
    // after the promises and the queue, so they are joined before anything they use is destroyed.
    std::jthread poster([&] { PostThreadMessage(queue.Id(), WM_USER, 0, 0); });
    EXPECT_EQ(entered.get_future().wait_for(std::chrono::milliseconds(kPatienceMs)), std::future_status::ready);
    std::jthread releaser([&] {
        std::this_thread::sleep_for(kSettleMs);
        release.set_value();
    });

    queue.SetWakeUpHook({});
    // The hook sets this flag last. Had SetWakeUpHook returned without waiting, the flag would
    // still be false, as the hook is held back for about 50 ms.
    EXPECT_TRUE(finished);
}

TEST(MessageWindows, HandlerMayPostSendCreateAndDestroyWindows)
{
    MessageQueue queue;
    std::vector<WPARAM> helperGot;
    HWND helper = 0;
    HWND self = CreateWindowHandle(queue, [&](Message& message) -> LRESULT {
        helper = CreateWindowHandle(queue, [&](Message& inner) -> LRESULT {
            helperGot.push_back(inner.wParam);
            return 5;
        });
        LRESULT result = 0;
        // The helper belongs to the same thread, so its handler runs inside this call and records
        // 1 before the queued 2. That is also why a time-out of 0 is enough.
        EXPECT_TRUE(SendMessageTimeout(helper, WM_USER, 1, 0, {}, 0, &result));
        EXPECT_EQ(result, 5);
        EXPECT_TRUE(PostMessage(helper, WM_USER, 2, 0));
        DestroyWindowHandle(message.hwnd); // the running handler stays alive until it returns
        return 0;
    });
    // The second post is still queued when the first handler destroys the window, and must be
    // dropped. If it were handled too, a second helper would appear and helperGot would be 1, 1,
    // 2, 2.
    PostMessage(self, WM_USER, 0, 0);
    PostMessage(self, WM_USER, 0, 0);

    Message message;
    while (queue.PeekMessage(message))
        DispatchMessage(message);

    EXPECT_EQ(helperGot, (std::vector<WPARAM>{1, 2}));
    EXPECT_FALSE(IsWindow(self));
    EXPECT_TRUE(IsWindow(helper));
    HWND later = CreateWindowHandle(queue, [](Message&) { return LRESULT{0}; });
    EXPECT_NE(later, self); // never reused
    EXPECT_NE(later, helper);
    DestroyWindowHandle(helper);
    DestroyWindowHandle(later);
}

TEST(MessagePayload, MovesToTheHandlerThatKeepsIt)
{
    std::atomic<int> alive = 0;
    MessageQueue queue;
    std::unique_ptr<MessageObject> kept;
    HWND hwnd = CreateWindowHandle(queue, [&](Message& message) {
        // Moving the payload out of the message makes the handler its owner; what stays in the
        // message is freed with it.
        kept = std::move(message.object);
        return 0;
    });
    PostMessage(hwnd, WM_USER, 0, 0, std::make_unique<Tracked>(alive, 42));
    {
        Message message;
        ASSERT_TRUE(queue.PeekMessage(message));
        DispatchMessage(message);
    }
    // The message is gone by now, so a count of 1 means that the payload lives on in `kept`. This
    // has to hold before `kept` is dereferenced.
    ASSERT_EQ(alive, 1);
    EXPECT_EQ(dynamic_cast<Tracked&>(*kept).value, 42);
    kept.reset();
    EXPECT_EQ(alive, 0);
    DestroyWindowHandle(hwnd);
}

TEST(MessagePayload, IsFreedWhenItCannotBeDelivered)
{
    using Payload = std::unique_ptr<MessageObject>;
    struct Case
    {
        const char* name;
        // The target is passed as a reference to its pointer so that a case can destroy the whole
        // target, queue included.
        std::function<void(std::unique_ptr<Target>& target, Payload payload)> run;
    };
    const Case cases[] = {
        {"post to an unknown window",
         [](auto&, Payload p) { EXPECT_FALSE(PostMessage(kUnknownWindow, WM_USER, 0, 0, std::move(p))); }},
        {"send to an unknown window",
         [](auto&, Payload p) {
             EXPECT_FALSE(SendMessageTimeout(kUnknownWindow, WM_USER, 0, 0, std::move(p), kSendTimeoutMs, nullptr));
         }},
        {"post to a destroyed window",
         [](auto& t, Payload p) {
             DestroyWindowHandle(t->hwnd);
             EXPECT_FALSE(PostMessage(t->hwnd, WM_USER, 0, 0, std::move(p)));
         }},
        {"window destroyed with the message queued",
         [](auto& t, Payload p) {
             EXPECT_TRUE(PostMessage(t->hwnd, WM_USER, 0, 0, std::move(p)));
             DestroyWindowHandle(t->hwnd);
         }},
        {"post to a closed queue",
         [](auto& t, Payload p) {
             t->queue.Close();
             EXPECT_FALSE(PostThreadMessage(t->queue.Id(), WM_USER, 0, 0, std::move(p)));
         }},
        {"queue closed with the message queued",
         [](auto& t, Payload p) {
             EXPECT_TRUE(PostMessage(t->hwnd, WM_USER, 0, 0, std::move(p)));
             t->queue.Close();
         }},
        {"queue destroyed with the message queued",
         [](auto& t, Payload p) {
             // A thread message names no window, so destroying the window does not cover it: the
             // queue itself must free the payload when it goes.
             EXPECT_TRUE(PostThreadMessage(t->queue.Id(), WM_USER, 0, 0, std::move(p)));
             t.reset();
         }},
        {"thread message to a queue that is gone",
         [](auto&, Payload p) {
             // The temporary queue is destroyed at the end of this statement, leaving an id
             // without a queue.
             ThreadId gone = MessageQueue().Id();
             EXPECT_FALSE(PostThreadMessage(gone, WM_USER, 0, 0, std::move(p)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> alive = 0;
        int calls = 0;
        auto target = std::make_unique<Target>(calls);
        c.run(target, std::make_unique<Tracked>(alive));
        // Pumping gives a wrongly kept message the chance to reach the handler. The target is null
        // after the case that destroys it.
        if (target)
            target->Pump();
        EXPECT_EQ(calls, 0);
        // Checked while the target usually still exists, so a payload freed only together with the
        // queue would be caught.
        EXPECT_EQ(alive, 0);
    }
}

TEST(MessageSend, RunsInlineOnTheOwnersThread)
{
    MessageQueue queue;
    std::thread::id ranOn;
    HWND hwnd = CreateWindowHandle(queue, [&](Message& message) {
        ranOn = std::this_thread::get_id();
        return static_cast<LRESULT>(message.wParam * 2);
    });
    LRESULT result = 0;
    // Nobody pumps this queue, so a send that went through it could not be answered. The handler
    // has to be called directly, and the queue stays empty.
    EXPECT_TRUE(SendMessageTimeout(hwnd, WM_USER, 21, 0, {}, 0, &result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(queue.Count(), 0u);
    DestroyWindowHandle(hwnd);
}

TEST(MessageSend, WaitsForTheOwnerThreadsAnswer)
{
    std::promise<std::pair<HWND, ThreadId>> created;
    std::jthread owner([&] {
        MessageQueue queue;
        HWND hwnd =
            CreateWindowHandle(queue, [](Message& message) { return static_cast<LRESULT>(message.wParam * 2); });
        // Handed over only when window and queue both exist, so the test cannot send too early.
        created.set_value({hwnd, queue.Id()});
        Message message;
        while (queue.GetMessage(message))
            DispatchMessage(message);
    });
    auto [hwnd, ownerQueue] = created.get_future().get();

    LRESULT result = 0;
    EXPECT_TRUE(SendMessageTimeout(hwnd, WM_USER, 21, 0, {}, kPatienceMs, &result));
    EXPECT_EQ(result, 42);
    // Ends the owner's loop; otherwise the jthread's destructor would wait for it forever.
    PostThreadMessage(ownerQueue, WM_QUIT, 0, 0);
}

TEST(MessageSend, TimedOutMessageIsHandledLaterExactlyOnce)
{
    std::atomic<int> alive = 0;
    int calls = 0;
    Target target(calls);
    std::thread([&] {
        // A send that times out must leave the caller's result alone, so -1 has to survive.
        LRESULT result = -1;
        EXPECT_FALSE(
            SendMessageTimeout(target.hwnd, WM_USER, 0, 0, std::make_unique<Tracked>(alive), kSendTimeoutMs, &result));
        EXPECT_EQ(result, -1);
    }).join(); // the sender's frame is gone before the late answer comes

    // The first round handles the message although its sender gave up; the second shows that it
    // was not queued twice.
    target.Pump();
    target.Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alive, 0);
}

TEST(MessageSend, ACancelledSendStopsWaitingAndItsMessageIsStillHandledOnce)
{
    std::atomic<int> alive = 0;
    int calls = 0;
    Target target(calls);
    SendCancellation cancellation;
    auto sender = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        const bool handled = SendMessageTimeout(target.hwnd, WM_USER, 0, 0, std::make_unique<Tracked>(alive),
                                                kLongSendMs, nullptr, &cancellation);
        return std::make_pair(handled, std::chrono::steady_clock::now() - start);
    });
    // Returns once the send has queued its message. Cancelling earlier would make the send queue
    // nothing, and the handler would never be called.
    ASSERT_TRUE(target.queue.WaitMessage(kPatienceMs));
    cancellation.Cancel();
    auto [handled, waited] = sender.get();
    EXPECT_FALSE(handled);
    // Ending within 5 of the 10 seconds shows that the cancellation, not the time-out, ended the
    // wait.
    EXPECT_LT(waited, std::chrono::milliseconds(kLongSendMs / 2));

    // Once cancelled, a later send queues nothing and frees its payload.
    EXPECT_FALSE(SendMessageTimeout(target.hwnd, WM_USER, 0, 0, std::make_unique<Tracked>(alive), kLongSendMs, nullptr,
                                    &cancellation));
    target.Pump();
    // This one call belongs to the first send, whose message stayed queued after the cancellation.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alive, 0);
}

TEST(MessageSend, DroppedMessageReleasesTheSenderAtOnce)
{
    int calls = 0;
    Target target(calls);
    auto sender = std::async(std::launch::async, [hwnd = target.hwnd] {
        auto start = std::chrono::steady_clock::now();
        bool handled = SendMessageTimeout(hwnd, WM_USER, 0, 0, {}, kLongSendMs, nullptr);
        return std::make_pair(handled, std::chrono::steady_clock::now() - start);
    });
    ASSERT_TRUE(target.queue.WaitMessage(kPatienceMs));
    // Drops the queued message. The sender must learn that no answer will come, instead of sitting
    // out its 10 seconds.
    DestroyWindowHandle(target.hwnd);
    target.Pump();

    auto [handled, waited] = sender.get();
    EXPECT_FALSE(handled);
    EXPECT_LT(waited, std::chrono::milliseconds(kLongSendMs / 2));
    EXPECT_EQ(calls, 0);
}

/*
 * Checks worker threads, the UI thread object and how the two meet. Messages travel through a
 * thread's queue, while Synchronize hands a call to the UI thread and keeps the worker blocked
 * until that call has run, thrown or been given up. The test thread plays the UI thread where one
 * is needed, so it has to serve the queue, by pumping or by WaitFor, before a synchronizing worker
 * can go on. Further tests cover suspending, pausing, terminating and sleeping, with short quiet
 * periods to show that something does not happen.
 */
#include "platform/thread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/fakeclock.h"
#include "support/patience.h"

using namespace Kelmaride::Platform;
using namespace std::chrono_literals;

namespace {

// How long a thing that must happen may take.
constexpr auto kPatienceMs = static_cast<unsigned>(std::chrono::milliseconds(kEventPatience).count());
// Rebuilt from the whole milliseconds, so waits that take an unsigned count and waits that take a
// duration last equally long.
constexpr auto kPatience = std::chrono::milliseconds(kPatienceMs);
constexpr auto kQuietTime = 20ms; // how long a thing that must not happen is watched for
constexpr unsigned kPumpSliceMs = 10;

// A worker whose Execute is a lambda; it is stopped in its own destructor, as every worker must be.
class TestThread : public Thread
{
public:
    using Body = std::function<void(TestThread&)>;
    TestThread(bool createSuspended, Body body) : Thread(createSuspended), body_(std::move(body)) {}
    ~TestThread() override
    {
        // Has to finish before body_ is destroyed, because Execute may still be running that
        // function on the other thread. Terminate comes first so that a paused or sleeping worker
        // wakes and WaitFor can return.
        Terminate();
        WaitFor();
    }

    using Thread::SleepUnlessTerminated;
    using Thread::Start;
    using Thread::Synchronize;
    using Thread::Terminated;
    using Thread::WaitWhilePaused;

protected:
    void Execute() override { body_(*this); }

private:
    Body body_;
};

// Polls every millisecond without serving any queue, so it suits conditions the worker reaches on
// its own; one that needs Synchronize to finish would time out here. The condition runs while the
// worker is active, so it should read atomics or calls meant for use across threads.
bool Eventually(const std::function<bool()>& condition)
{
    for (auto deadline = std::chrono::steady_clock::now() + kPatience; !condition();) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Like Eventually, but runs the UI queue between checks, so a worker blocked in Synchronize can
// proceed. Call it on the thread that owns ui: ProcessMessages throws on another one.
bool PumpUntil(UiThread& ui, const std::function<bool()>& condition)
{
    for (auto deadline = std::chrono::steady_clock::now() + kPatience; !condition();) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Waits in slices of 10 ms, so the condition and the deadline are looked at again even if
        // no message arrives.
        ui.Queue().WaitMessage(kPumpSliceMs);
        ui.ProcessMessages();
    }
    return true;
}

} // namespace

TEST(ThreadUi, IsOneAtATimeAndKnownOnlyOnItsThread)
{
    EXPECT_EQ(UiQueue(), nullptr);
    EXPECT_EQ(UiThreadId(), 0u);
    {
        UiThread ui;
        // The refused second object must leave the first one registered, which the next lines
        // confirm.
        EXPECT_THROW(UiThread(), Exception);
        EXPECT_EQ(UiQueue(), &ui.Queue());
        EXPECT_EQ(UiThreadId(), ui.Queue().Id());
        EXPECT_TRUE(IsUiThread());
        std::thread([&] {
            EXPECT_FALSE(IsUiThread());
            EXPECT_THROW(ui.ProcessMessages(), Exception);
        }).join();
    }
    EXPECT_EQ(UiQueue(), nullptr);
    EXPECT_FALSE(IsUiThread());
    // The registration ends with the object, so the same thread can become the UI thread a second
    // time.
    UiThread again;
    EXPECT_TRUE(IsUiThread());
}

TEST(ThreadUi, ProcessMessagesIsReentrantAndPassesThreadMessagesOn)
{
    UiThread ui;
    std::vector<std::string> log;
    HWND outer = CreateWindowHandle(ui.Queue(), [&](Message&) {
        log.push_back("outer in");
        // This inner call takes the two messages still queued, in the order they were posted,
        // before the outer handler returns. That is why "inner" and "thread 7" stand between
        // "outer in" and "outer out" in the log.
        ui.ProcessMessages(); // a modal loop inside a handler
        log.push_back("outer out");
        return 0;
    });
    HWND inner = CreateWindowHandle(ui.Queue(), [&](Message&) {
        log.push_back("inner");
        return 0;
    });
    ui.SetThreadMessageHandler([&](Message& message) { log.push_back("thread " + std::to_string(message.wParam)); });
    PostMessage(outer, WM_USER, 0, 0);
    PostMessage(inner, WM_USER, 0, 0);
    PostThreadMessage(UiThreadId(), WM_USER, 7, 0);

    ui.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"outer in", "inner", "thread 7", "outer out"}));
    // Nothing is left, because the nested call already handled the rest.
    EXPECT_EQ(ui.ProcessMessages(), 0);
}

TEST(ThreadUi, ProcessMessagesLeavesLaterPostsForTheNextCall)
{
    UiThread ui;
    int calls = 0;
    // Declared ahead of the handler, which captures it by reference and posts to it; the value is
    // filled in once the window exists.
    HWND hwnd = 0;
    hwnd = CreateWindowHandle(ui.Queue(), [&](Message&) {
        // Each call posts a successor. A ProcessMessages that drained until empty would report 10
        // here; one that stops at what was queued on entry reports 1 each time. The limit of ten
        // ends the test even if that breaks.
        if (++calls < 10)
            PostMessage(hwnd, WM_USER, 0, 0);
        return 0;
    });
    PostMessage(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(ui.ProcessMessages(), 1);
    EXPECT_EQ(ui.ProcessMessages(), 1);
    EXPECT_EQ(calls, 2);
}

TEST(ThreadSynchronize, RunsOnTheUiThreadWhileTheWorkerWaits)
{
    UiThread ui;
    // Needs no atomic: the lambda that sets it runs on this very thread, inside PumpUntil, which
    // also reads it.
    std::thread::id ranOn;
    std::atomic<bool> workerWentOn = false;
    // Starts as true, so the check fails if the synchronized lambda never stores the real value.
    bool workerWentOnEarly = true;
    TestThread worker(false, [&](TestThread& self) {
        self.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            workerWentOnEarly = workerWentOn;
        });
        workerWentOn = true;
    });
    worker.Start();

    EXPECT_TRUE(PumpUntil(ui, [&] { return ranOn != std::thread::id{}; }));
    worker.WaitFor();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(workerWentOnEarly);
    EXPECT_TRUE(workerWentOn);
}

TEST(ThreadSynchronize, CarriesTheExceptionBackToTheWorker)
{
    UiThread ui;
    std::string caught;
    TestThread worker(false, [&](TestThread& self) {
        try {
            self.Synchronize([] { throw std::invalid_argument("no such visitor"); });
        } catch (const std::invalid_argument& e) {
            caught = e.what();
        }
    });
    worker.Start();
    // No explicit pumping is needed: WaitFor on the UI thread runs the queued request. The lambda
    // throws here, and the worker must catch it with its type intact, as std::invalid_argument.
    worker.WaitFor();
    EXPECT_EQ(caught, "no such visitor");
}

TEST(ThreadSynchronize, RunsInlineOnTheUiThread)
{
    UiThread ui;
    // Never resumed; it only lends its Synchronize. Called on the UI thread, that runs the lambda
    // directly, so the queue stays empty, whereas queuing and waiting would block the thread that
    // has to serve the queue.
    TestThread idle(true, {});
    bool ran = false;
    idle.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(ui.Queue().Count(), 0u);
}

TEST(ThreadSynchronize, ThrowsWithoutAUiThreadOrWhenItShutsDown)
{
    // Tries one synchronized call and keeps the message if it is refused. The counter is shared by
    // both halves of the test and must stay 0: a refused call is not run as well.
    auto runs = [](TestThread& self, std::atomic<int>& ran, std::string& error) {
        try {
            self.Synchronize([&] { ++ran; });
        } catch (const Exception& e) {
            error = e.Message();
        }
    };
    std::atomic<int> ran = 0;
    {
        std::string error;
        TestThread worker(false, [&](TestThread& self) { runs(self, ran, error); });
        worker.Start();
        worker.WaitFor();
        EXPECT_FALSE(error.empty());
    }
    {
        auto ui = std::make_unique<UiThread>();
        // Declared before the worker and so destroyed after it, once the worker's destructor has
        // waited for the lambda that writes here.
        std::string error;
        TestThread worker(false, [&](TestThread& self) { runs(self, ran, error); });
        worker.Start();
        ASSERT_TRUE(ui->Queue().WaitMessage(kPatienceMs)); // the request is queued: the worker waits
        // Destroying the UI thread object with a request still queued must release the waiting
        // worker with an Exception; otherwise the WaitFor below would hang.
        ui.reset();
        worker.WaitFor();
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(ran, 0);
}

TEST(ThreadSynchronize, WaitForOnTheUiThreadServesAWorkerInsideSynchronize)
{
    UiThread ui;
    bool ran = false;
    TestThread worker(false, [&](TestThread& self) { self.Synchronize([&] { ran = true; }); });
    worker.Start();
    ASSERT_TRUE(ui.Queue().WaitMessage(kPatienceMs));
    worker.WaitFor(); // would never return if it did not run the request
    EXPECT_TRUE(ran);
    EXPECT_TRUE(worker.Finished());
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterResumeAndGetsEarlierMessages)
{
    std::atomic<bool> ran = false;
    std::vector<LPARAM> got;
    TestThread worker(true, [&](TestThread& self) {
        ran = true;
        Message message;
        // GetMessage returns false on WM_QUIT, which ends the loop. Messages with a window go to
        // that window's handler and the others are recorded by lParam.
        while (self.Queue().GetMessage(message)) {
            if (message.hwnd != 0)
                DispatchMessage(message);
            else
                got.push_back(message.lParam);
        }
    });
    std::thread::id handledOn;
    HWND hwnd = CreateWindowHandle(worker.Queue(), [&](Message&) {
        handledOn = std::this_thread::get_id();
        return 0;
    });
    // The queue accepts messages before the thread has run at all; they wait there until Resume.
    EXPECT_TRUE(PostThreadMessage(worker.ThreadID(), WM_USER, 0, 1));
    // Not the worker's thread yet, so the send is queued rather than run here.
    EXPECT_FALSE(SendMessageTimeout(hwnd, WM_USER, 0, 0, {}, 0, nullptr));
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_FALSE(ran);
    EXPECT_EQ(handledOn, std::thread::id{});

    worker.Resume();
    // Posted last, so the loop handles both earlier messages before it quits.
    PostThreadMessage(worker.ThreadID(), WM_QUIT, 0, 0);
    worker.WaitFor();
    EXPECT_TRUE(ran);
    EXPECT_EQ(got, std::vector<LPARAM>{1});
    EXPECT_NE(handledOn, std::thread::id{});
    EXPECT_NE(handledOn, std::this_thread::get_id());
    // Its queue went away with Execute.
    EXPECT_FALSE(PostThreadMessage(worker.ThreadID(), WM_USER, 0, 2));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Thread, PauseHoldsTheWorkerUntilResume)
{
    std::atomic<int> passes = 0;
    TestThread worker(false, [&](TestThread& self) {
        Message message;
        while (self.Queue().GetMessage(message)) {
            // The pause takes hold here, after a message was taken but before it is counted. With
            // the worker suspended, the second message therefore leaves the queue while passes
            // stays at 1; Resume lets that same message through and makes it 2.
            self.WaitWhilePaused();
            ++passes;
        }
    });
    worker.Start();
    PostThreadMessage(worker.ThreadID(), WM_USER, 0, 0);
    ASSERT_TRUE(Eventually([&] { return passes == 1; }));

    worker.Suspend();
    PostThreadMessage(worker.ThreadID(), WM_USER, 0, 0);
    // An empty queue shows that the worker has taken the message, so the quiet time that follows
    // really watches a held worker and not a slow one.
    ASSERT_TRUE(Eventually([&] { return worker.Queue().Count() == 0; }));
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_EQ(passes, 1);

    worker.Resume();
    EXPECT_TRUE(Eventually([&] { return passes == 2; }));
    PostThreadMessage(worker.ThreadID(), WM_QUIT, 0, 0);
}

TEST(Thread, TerminateWakesAPausedWorker)
{
    std::atomic<bool> pausing = false;
    std::atomic<bool> sawTerminated = false;
    TestThread worker(false, [&](TestThread& self) {
        // The worker suspends itself before it raises the flag, so once the test sees the flag the
        // pause is already in force.
        self.Suspend();
        pausing = true;
        self.WaitWhilePaused();
        sawTerminated = self.Terminated();
    });
    worker.Start();
    ASSERT_TRUE(Eventually([&] { return pausing.load(); }));
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_FALSE(worker.Finished());

    // There is no Resume: Terminate alone has to end the pause, and Terminated must already be
    // true when the worker wakes.
    worker.Terminate();
    EXPECT_TRUE(Eventually([&] { return worker.Finished(); }));
    EXPECT_TRUE(sawTerminated);
}

TEST(Thread, StartAndResumeRefuseMisuse)
{
    struct Case
    {
        const char* name;
        bool createSuspended;
        std::function<void(TestThread&)> misuse;
    };
    const Case cases[] = {
        {"Start on a thread created suspended", true, [](TestThread& t) { t.Start(); }},
        {"Resume before Start on a thread created running", false, [](TestThread& t) { t.Resume(); }},
        {"Start twice", false,
         [](TestThread& t) {
             t.Start();
             t.Start();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases leave a worker that never ran, so its destructor must cope with that
        // too. In the third the first Start succeeds and only the second throws, even if the empty
        // body has already ended.
        TestThread worker(c.createSuspended, [](TestThread&) {});
        EXPECT_THROW(c.misuse(worker), Exception);
    }
}

TEST(Thread, KeepsWhatEscapesExecute)
{
    // An exception leaving Execute must not end the process. It is kept, and after WaitFor it can
    // be rethrown here with its type and text.
    TestThread worker(false, [](TestThread&) { throw std::runtime_error("lost connection"); });
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(worker.Finished());
    ASSERT_TRUE(worker.FatalException());
    try {
        std::rethrow_exception(worker.FatalException());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "lost connection");
    }
}

TEST(Thread, DestroyingARunningPausedThreadStopsIt)
{
    // No destructor of its own: the base class has to stop it.
    class Poller : public Thread
    {
    public:
        // Start can be called in the constructor body because pausing_ is bound before that;
        // Execute may use it at once on the new thread.
        explicit Poller(std::atomic<bool>& pausing) : Thread(false), pausing_(pausing) { Start(); }

    protected:
        void Execute() override
        {
            while (!Terminated()) {
                Suspend();
                pausing_ = true;
                WaitWhilePaused();
            }
        }

    private:
        std::atomic<bool>& pausing_;
    };

    std::atomic<bool> pausing = false;
    auto poller = std::make_unique<Poller>(pausing);
    ASSERT_TRUE(Eventually([&] { return pausing.load(); }));
    poller.reset();
}

namespace {

// An hour: no test waits it out, only Terminate can end it in time.
constexpr std::uint32_t kEndlessSleepMs = 3'600'000;
// Far under the hour, with the margin of a loaded machine: how fast the wake is, benchmarks tell.
constexpr auto kWakeBound = 10s;

// A worker that sleeps once and notes what Terminate told it.
class Sleeper : public Thread
{
public:
    Sleeper() : Thread(true) {}
    // Stops the worker while the object is still a Sleeper. Once this destructor is over, the
    // atomics are gone and a virtual call would no longer reach this class's OnTerminate.
    ~Sleeper() override
    {
        Terminate();
        WaitFor();
    }

    std::atomic<bool> sleeping = false;
    std::atomic<bool> sleptFully = false;
    std::atomic<int> onTerminateCalls = 0;
    std::atomic<std::thread::id> onTerminateThread;

protected:
    void Execute() override
    {
        sleeping = true;
        // True means the whole time was slept, false that Terminate cut it short or came before
        // it.
        sleptFully = SleepUnlessTerminated(kEndlessSleepMs);
    }
    void OnTerminate() override
    {
        onTerminateThread = std::this_thread::get_id();
        ++onTerminateCalls;
    }
};

} // namespace

TEST(Thread, TerminateCutsASleepShortAndCallsOnTerminateOnTheTerminatingThread)
{
    Sleeper sleeper;
    sleeper.Resume();
    ASSERT_TRUE(Eventually([&] { return sleeper.sleeping.load(); }));
    // The flag is raised just before the sleep begins, so this gives the worker time to be inside
    // it when Terminate comes.
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_FALSE(sleeper.Finished());

    const auto start = std::chrono::steady_clock::now();
    sleeper.Terminate();
    sleeper.WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWakeBound);
    EXPECT_FALSE(sleeper.sleptFully);
    EXPECT_EQ(sleeper.onTerminateCalls, 1);
    EXPECT_EQ(sleeper.onTerminateThread.load(), std::this_thread::get_id());
}

TEST(Thread, SleepUnlessTerminatedGoesThroughTheInstalledClock)
{
    FakeClock clock;
    // Declared between the clock and the worker: on the way out the worker is stopped first, then
    // the installation ends, and the clock goes last.
    ScopedClock installed(clock);
    // Both flags start at the opposite of what is expected, so a worker that never stores them
    // fails the test.
    std::atomic<bool> before = false;
    std::atomic<bool> after = true;
    TestThread worker(true, [&](TestThread& self) {
        before = self.SleepUnlessTerminated(kEndlessSleepMs);
        self.Terminate();
        after = self.SleepUnlessTerminated(kEndlessSleepMs);
    });
    worker.Resume();
    worker.WaitFor();

    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    // The fake clock slept the first one at once; the second never started.
    EXPECT_EQ(clock.Sleeps(), std::vector<std::uint32_t>{kEndlessSleepMs});
}

// A busy poll brings many notices at once: each comes up within a short wait of its arrival, or stands at
// once in the history by name while the balloon says how many more wait. An offer goes ahead of requests;
// the new-task reminder holds back no news.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/balloons/balloonfixture.h"

namespace {

using namespace BalloonTesting;

// What the balloon says of the notices that will not come up, with the number of them.
QString MoreWaitText(int count)
{
    return QString::fromStdU16String(u"另有(0)条在托盘消息列表中").replace(QStringLiteral("(0)"), QString::number(count));
}

struct Notice
{
    std::string kind; // how the figures name it
    int type;
    std::u16string title;
    std::string id;
    std::u16string message;
};

std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

Notice Request(int i)
{
    return {"request", 7, u"访客 V" + Wide(std::to_string(i)) + u" 请求对话。", "v" + std::to_string(i), u"7"};
}
Notice Offer(int i) { return {"offer", 0, u"客服 Op" + Wide(std::to_string(i)), "t" + std::to_string(i), u"转接对话理由:r"}; }
Notice VisitorMessage(int i)
{
    return {"visitor message", 11, u"访客 M" + Wide(std::to_string(i)), "m" + std::to_string(i), u"hello"};
}
Notice ColleagueMessage(int i)
{
    return {"colleague message", 16, u"客服 C" + Wide(std::to_string(i)), "c" + std::to_string(i), u"在吗"};
}
Notice Refusal(int i) { return {"refusal", 1, u"客服 R" + Wide(std::to_string(i)) + u" 拒绝了", "", u"理由:忙"}; }
Notice Reminder() { return {"reminder", 7, u"有新的任务，请及时处理。", "", u"18"}; }

// What the balloon gives to read of a notice.
std::string ReadsOf(const Notice& notice)
{
    const bool titleLine = notice.type != 7;
    return QString::fromStdU16String(titleLine ? notice.title + u" / " + notice.message : notice.title).toStdString();
}

struct Arrival
{
    int atS;
    Notice notice;
};

struct Poll
{
    std::string name;
    std::vector<Arrival> arrivals;
};

std::vector<Arrival> Together(int atS, std::vector<Notice> notices)
{
    std::vector<Arrival> arrivals;
    for (Notice& notice : notices)
        arrivals.push_back({atS, std::move(notice)});
    return arrivals;
}

std::vector<Arrival> operator+(std::vector<Arrival> first, const std::vector<Arrival>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

std::vector<Notice> Requests(int from, int to)
{
    std::vector<Notice> requests;
    for (int i = from; i <= to; ++i)
        requests.push_back(Request(i));
    return requests;
}

std::vector<Poll> Polls()
{
    std::vector<Notice> many;
    for (int i = 1; i <= 3; ++i) {
        many.push_back(VisitorMessage(i));
        many.push_back(ColleagueMessage(i));
        many.push_back(Refusal(i));
    }
    std::vector<Notice> thirtyAndAnOffer = Requests(1, 30);
    thirtyAndAnOffer.push_back(Offer(1));
    return {
        {"30 requests and an offer in one poll", Together(0, thirtyAndAnOffer)},
        {"10 requests, then an offer in the next poll", Together(0, Requests(1, 10)) + Together(1, {Offer(1)})},
        {"10 requests, then an offer when the first had its moment",
         Together(0, Requests(1, 10)) + Together(3, {Offer(1)})},
        {"messages of many visitors and colleagues, and refusals", Together(0, many)},
        {"a colleague's message, then a refusal, among requests",
         Together(0, Requests(1, 3)) + Together(1, {ColleagueMessage(1)}) + Together(4, {Refusal(1)})},
        {"an offer every second among requests",
         Together(0, Requests(1, 4)) + Together(1, {Offer(1)}) + Together(2, {Offer(2), Request(5)}) +
             Together(3, {Offer(3)})},
        {"the reminder stands when news comes", Together(0, {Reminder()}) + Together(1, {Request(1), VisitorMessage(1)})},
        {"the reminder comes while news waits",
         Together(0, Requests(1, 2)) + Together(1, {Reminder()}) + Together(2, {VisitorMessage(1)})},
    };
}

class BusyPollTest : public BalloonComponentTest
{
protected:
    std::string Reads()
    {
        const QString text = Dialog().Label4->isHidden()
                                 ? Dialog().Label1->text()
                                 : Dialog().Label4->text() + QStringLiteral(" / ") + Dialog().Label1->text();
        return text.toStdString();
    }

    bool InHistory(const Notice& notice, int requestsSoFar)
    {
        if (notice.type == 7)
            return balloons->History().WaitingSummary().count == requestsSoFar;
        Balloon::HistoryMsgItem item;
        for (int position = 0; balloons->History().Record(position, item); ++position)
            if (item.displayText.starts_with(notice.title))
                return true;
        return false;
    }

    // Runs the poll on the fixture's own clock, a second a step: what is due arrives, and the notice on
    // screen gives way once it has stood its moment. Returns, for each notice, the second it came up
    // (-1: never); notes which ones stood in the history as they came.
    std::map<std::string, int> Run(const Poll& poll, std::vector<std::string>& notInHistory)
    {
        const int momentS = Dialog().Timer_Hold->interval() / 1000;
        std::map<std::string, int> cameUp;
        for (const Arrival& arrival : poll.arrivals)
            cameUp[ReadsOf(arrival.notice)] = -1;
        int momentEndsS = -1;
        bool shown = false;
        Balloon::HistoryMsgItem onScreen;
        int requests = 0;
        const auto observe = [&](int nowS) {
            if (!Dialog().isVisible()) {
                shown = false;
                return;
            }
            const Balloon::HistoryMsgItem& record = Dialog().Record();
            // Another matter came up: its moment starts.
            if (!shown || record.kind != onScreen.kind || record.id != onScreen.id)
                momentEndsS = nowS + momentS;
            shown = true;
            onScreen = record;
            if (auto it = cameUp.find(Reads()); it != cameUp.end() && it->second < 0)
                it->second = nowS;
        };
        const int lastS = poll.arrivals.back().atS + 40 * momentS;
        for (int nowS = 0; nowS <= lastS; ++nowS) {
            if (nowS == momentEndsS && Dialog().Timer_Hold->isActive()) {
                EndMoment();
                QCoreApplication::sendPostedEvents();
                observe(nowS);
            }
            for (const Arrival& arrival : poll.arrivals) {
                if (arrival.atS != nowS)
                    continue;
                Show(arrival.notice.type, arrival.notice.title, arrival.notice.id, arrival.notice.message);
                requests += arrival.notice.type == 7 && arrival.notice.message != u"18" ? 1 : 0;
                if (arrival.notice.kind != "reminder" && !InHistory(arrival.notice, requests))
                    notInHistory.push_back(ReadsOf(arrival.notice));
                observe(nowS);
            }
        }
        return cameUp;
    }
};

// Every notice of a busy poll comes up within two moments of its arrival, or stands in the history from
// its arrival with the balloon counting it among those that wait there; an offer comes up ahead of the
// requests waiting when it came; news that comes while the reminder stands comes up at
// once, and a reminder that comes while news waits never comes up.
TEST_F(BusyPollTest, EveryNoticeComesUpSoonOrStandsInTheHistoryCounted)
{
    const int momentS = Dialog().Timer_Hold->interval() / 1000;
    std::map<std::string, int> longestWaitS; // by kind, over every poll
    for (const Poll& poll : Polls()) {
        SCOPED_TRACE(poll.name);
        balloons = std::make_unique<Balloon_S>([this] { return target; }, [] { return QRect(); });
        QCursor::setPos(0, 0);
        std::vector<std::string> notInHistory;
        const std::map<std::string, int> cameUp = Run(poll, notInHistory);
        EXPECT_TRUE(notInHistory.empty()) << notInHistory.front();
        int neverUp = 0;
        for (const Arrival& arrival : poll.arrivals) {
            const std::string reads = ReadsOf(arrival.notice);
            const int upS = cameUp.at(reads);
            if (arrival.notice.kind == "reminder") {
                // The polls bring news before a reminder that does not come first.
                if (arrival.atS > 0) {
                    EXPECT_EQ(upS, -1) << "the reminder took a turn among the news";
                }
                continue;
            }
            if (upS < 0) {
                ++neverUp;
                continue;
            }
            const int waitS = upS - arrival.atS;
            longestWaitS[arrival.notice.kind] = std::max(longestWaitS[arrival.notice.kind], waitS);
            EXPECT_LE(waitS, 2 * momentS) << reads;
            if (arrival.notice.kind == "offer") {
                // Never behind a request: none that was waiting when it came comes up before it.
                for (const Arrival& other : poll.arrivals) {
                    const int otherUpS = other.notice.kind == "request" && other.atS <= arrival.atS
                                             ? cameUp.at(ReadsOf(other.notice))
                                             : -1;
                    if (otherUpS > arrival.atS) {
                        EXPECT_GT(otherUpS, upS) << ReadsOf(other.notice) << " came up before " << reads;
                    }
                }
            }
        }
        // News after the reminder comes up at once: the reminder holds nothing back.
        if (poll.arrivals.front().notice.kind == "reminder") {
            EXPECT_EQ(cameUp.at(ReadsOf(poll.arrivals[1].notice)), poll.arrivals[1].atS);
        }
        const auto* more = Dialog().findChild<QLabel*>("Label_More");
        EXPECT_TRUE(Dialog().isVisible());
        EXPECT_NE(more, nullptr);
        if (more != nullptr) {
            EXPECT_EQ(more->isVisible(), neverUp > 0);
            if (neverUp > 0) {
                EXPECT_EQ(more->text(), MoreWaitText(neverUp));
            }
        }
    }
    for (const auto& [kind, waitS] : longestWaitS)
        RecordProperty("longest wait, " + kind + " (s)", waitS);
}

} // namespace

/*
 * Feeds hand-built down-messages to the agent and checks which event each one fires and what it
 * changes in the visitor, the chat lines and the operators' transcript. A message is made, its
 * fields are filled in, and it is handed over by ownership, so it is not touched afterwards. The
 * recorder collects the events the agent fires, and taking them empties it. The tests therefore
 * take once after their setup to discard its events, and again after the step under test. Visitors
 * and chats are read through pointers the agent hands out, so they are looked up only after the
 * message that creates them.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/down/configmsg.h"
#include "comm/down/groupinfo.h"
#include "comm/down/havereceivedafile.h"
#include "comm/down/info.h"
#include "comm/down/tracinginfo.h"
#include "comm/down/transferchatinfo.h"
#include "comm/down/transferhistorymsg.h"
#include "comm/down/trustfulvisitormsg.h"
#include "support/htmlsafety.h"
#include "dispatchfixture.h"

namespace {

using namespace DispatchTesting;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

class DispatchNoticesTest : public DispatchTest
{
protected:
    // Puts the visitor into a chat held by my operator, then discards the events this fired, so
    // the caller's next take holds only its own.
    Visitor* MyChat(const char16_t* vid)
    {
        Deliver(Chat(vid, u"me", u"c1"));
        events.Take();
        return agent.FindVisitor(Platform::Utf16ToUtf8(vid));
    }

    // Compares the whole event text, arguments included, so the same event for another visitor
    // does not match. The position among the fired events does not matter.
    bool Fired(const Strings& fired, const std::string& event) const
    {
        return std::find(fired.begin(), fired.end(), event) != fired.end();
    }
};

// The types that only tell the windows, each with what it changes on the way.
TEST_F(DispatchNoticesTest, NoticesReachTheirEvents)
{
    Visitor* visitor = MyChat(u"v1");
    Select(visitor);
    // The chat left the visitor in a chatting state. Setting a pending invitation by hand gives
    // the refusal case something to undo, and the check after the loop expects the visitor to be a
    // surfer again.
    agent.SetVisitorState(visitor, Quorlex::VISITOR_STATE_INVITENOTRESPONSE);
    events.Take();
    const struct
    {
        const char* name;
        // A factory and not a ready message, because the handler takes ownership: each message is
        // built only when its case runs.
        std::function<std::unique_ptr<Quorlex::LMDownMessage>()> make;
        // The recorder's text for the event; an underscore stands in place of an argument that is
        // not spelled out.
        std::string event;
    } cases[] = {
        {"advertisement", [&] { auto m = Make<Quorlex::Advertisement>(); m->url = "http://ad"; return m; },
         "OnAdvertisement(_)"},
        {"typing", [&] { auto m = Make<Quorlex::ChaterIsTyping>(); m->vid = "v1"; return m; }, "OnChaterIsTyping()"},
        {"groups", [&] { return Make<Quorlex::GroupInfo>(); }, "OnGroupInfo(_)"},
        {"invite refused", [&] { auto m = Make<Quorlex::SurferRefuseInvite>(); m->vid = "v1"; return m; },
         "OnMyInviteRefused(v1)"},
        {"configuration",
         [&] {
             auto m = Make<Quorlex::ConfigMsg>();
             m->furl = "http://up";
             m->maxSendMsgLength = 900;
             return m;
         },
         "OnConfigMsg(_)"},
        {"flow", [&] { auto m = Make<Quorlex::FlowCapacityInfo>(); m->tfc = 5; return m; },
         "OnFlowCapacityInfo(0,5,0)"},
        {"account", [&] { auto m = Make<Quorlex::AccountTypeInfo>(); m->atp = 2; return m; },
         "OnAccountTypeInfo(2,_,0,_)"},
        {"trusted",
         [&] {
             // The user ID set here must later lead both ways: from the visitor to "u7", and from
             // "u7" back to the same visitor.
             auto m = Make<Quorlex::TrustfulVisitorMsg>();
             m->vid = "v1";
             m->uid = "u7";
             m->vna = "Known";
             return m;
         },
         "OnTrustfulVisitor(_)"},
        {"trusted info", [&] { return Make<Quorlex::TrustfulVisitorInfoUrlMsg>(); }, "OnTrustfulVisitorInfoUrl(_)"},
        {"update", [&] { auto m = Make<Quorlex::UpdateHintMsg>(); m->uid = 4; return m; }, "OnUpdateHintMsg(4,_)"},
        {"notification", [&] { return Make<Quorlex::NotificationMsg>(); }, "OnNotificationMsg(_)"},
        {"leave-words", [&] { auto m = Make<Quorlex::UnReplyLeavewordsHintMsg>(); m->ln = 3; return m; },
         "OnUnReplyLeavewordsHintMsg(3)"},
    };
    // All cases run in order on one agent, so their changes add up and are checked together after
    // the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        agent.LMDownMessageHandler(c.make());
        const Strings fired = events.Take();
        // Stops before back() is called on an empty list. Only the last event is compared, as
        // others may come before it.
        ASSERT_FALSE(fired.empty());
        EXPECT_EQ(fired.back(), c.event);
    }
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_SURFER) << "the refused invitation";
    EXPECT_EQ(agent.GetFileUploadUrl(), "http://up");
    EXPECT_EQ(visitor->trusted, 1);
    EXPECT_EQ(visitor->trustedUserID, "u7");
    EXPECT_EQ(agent.FindVisitorByUserId("u7"), visitor);
}

TEST_F(DispatchNoticesTest, APageTrailKeepsTheTwentyNewestPagesAndTheFirstPageNamesTheVisit)
{
    Deliver(Surfing(u"v1"));
    Visitor* visitor = agent.FindVisitor("v1");
    events.Take();
    // One page more than the trail holds: of pages 1 to 21 the first is dropped, so the front is
    // page 2 and the current page is 21.
    for (int page = 1; page <= 21; ++page) {
        auto m = Make<Quorlex::TracingInfo>(kTime + page);
        m->vid = "v1";
        // Action 0 adds a page to the trail. Further down, action 1 only changes the current
        // address and leaves the trail at 20, and action 2 clears the address.
        m->act = 0;
        m->url = u"http://shop/" + Platform::Utf8ToUtf16(std::to_string(page));
        m->key = u"shoes";
        Deliver(std::move(m));
        if (page == 1) {
            EXPECT_EQ(visitor->keyword, u"shoes");
            EXPECT_TRUE(Fired(events.Take(), "OnVisitorInfoChanged(v1)"));
        }
    }
    ASSERT_EQ(visitor->tracingInfos.size(), 20u);
    EXPECT_EQ(visitor->tracingInfos.front()->url, u"http://shop/2");
    EXPECT_EQ(visitor->currentPageUrl, u"http://shop/21");
    // The take after page 1 emptied the recorder, so this one covers pages 2 to 21 at once.
    EXPECT_FALSE(Fired(events.Take(), "OnVisitorInfoChanged(v1)")) << "only the visit's first page";

    auto moved = Make<Quorlex::TracingInfo>();
    moved->vid = "v1";
    moved->act = 1;
    moved->url = u"http://shop/anchor";
    Deliver(std::move(moved));
    EXPECT_EQ(visitor->tracingInfos.size(), 20u);
    EXPECT_EQ(visitor->currentPageUrl, u"http://shop/anchor");
    auto left = Make<Quorlex::TracingInfo>();
    left->vid = "v1";
    left->act = 2;
    Deliver(std::move(left));
    EXPECT_TRUE(visitor->currentPageUrl.empty());
}

TEST_F(DispatchNoticesTest, AForcedCloseStopsEveryLaterMessage)
{
    auto info = Make<Quorlex::Info>();
    info->lev = 3;
    info->text = "bye";
    Deliver(std::move(info));
    EXPECT_EQ(agent.GetMyOperator()->status, Quorlex::OPERATOR_STATUS_OFFLINE);
    const Strings fired = events.Take();
    // Only the last two events are compared, but their order counts: the information is told
    // before the close.
    EXPECT_EQ(Strings(fired.end() - 2, fired.end()), (Strings{"OnSystemInfo(false,_)", "OnForceClose(3,_)"}));
    // In other tests this message creates the visitor. After the forced close it must leave
    // neither an event nor a visitor.
    Deliver(Surfing(u"v1"));
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(agent.FindVisitor("v1"), nullptr);
}

TEST_F(DispatchNoticesTest, OperatorMessagesToEveryoneAndToMe)
{
    const struct
    {
        const char16_t* from;
        // With 3 the message goes to everyone and the event says true; with 4 it goes to me alone
        // and the event says false.
        std::int32_t ttp;
        bool shown;
        // Null where nothing may be shown: my own message to everyone coming back to me, and a
        // sender the agent does not know. Such a message still fires the general down-message
        // event, and nothing else.
        const char* event;
    } cases[] = {
        {u"me", 3, false, nullptr},
        {u"op2", 3, true, "OnOperatorSendMsgToMe(op2,true,_,0)"},
        {u"op2", 4, true, "OnOperatorSendMsgToMe(op2,false,_,0)"},
        {u"ghost", 4, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.from) + " " + std::to_string(c.ttp));
        // Counted anew for each case, because the transcript is shared and keeps the lines of the
        // cases before.
        const std::size_t before = agent.GetOperatorTranscript()->GetItems().size();
        auto m = Make<Quorlex::OperatorToOperatorMsg>();
        m->fid = c.from;
        m->ttp = c.ttp;
        m->content = u"<b>lunch</b>";
        Deliver(std::move(m));
        EXPECT_EQ(agent.GetOperatorTranscript()->GetItems().size(), before + (c.shown ? 1 : 0));
        const Strings fired = events.Take();
        if (c.event)
            EXPECT_EQ(fired.back(), c.event);
        else
            EXPECT_EQ(fired, Strings{"OnDownMessage(_)"});
    }
}

TEST_F(DispatchNoticesTest, AReceivedFileIsAPictureOrAFileWithItsCancelAnchor)
{
    Visitor* visitor = MyChat(u"v1");
    const struct
    {
        const char* name;
        bool picture;
    } files[] = {{"photo.JpEg", true}, {"notes <b>.txt", false}, {"x.bmp", true}, {"noextension", false}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // The count before delivery is also the index of the line about to be added, and a file's
        // anchor carries it in its ID: with two lines present, the new one gets "div2". A
        // picture's line has no such ID.
        const std::size_t lines = visitor->currentChat->GetItems().size();
        auto m = Make<Quorlex::HaveReceivedAFile>();
        m->pid = "v1";
        m->ptp = 2;
        m->fna = f.name;
        // The quotes in the address and the tag in one of the names would break the line's markup
        // if they were inserted raw.
        m->furl = "http://files/1?a='b'";
        Deliver(std::move(m));
        const std::u16string line = LastLine(*visitor);
        EXPECT_EQ(Contains(line, u"给您传送了一个图片"), f.picture);
        EXPECT_EQ(Contains(line, u"id=\"div" + Platform::Utf8ToUtf16(std::to_string(lines)) + u"\""), !f.picture);
        EXPECT_FALSE(Contains(line, u"<b>"));
        EXPECT_TRUE(HtmlSafety::IsSafe(Platform::Utf16ToUtf8(line)));
        EXPECT_EQ(events.Take().back(), "OnVisitorSendMsgToMe(v1,_,17)");
    }
    // Pictures and files both count as unread, one for each of the four.
    EXPECT_EQ(visitor->unreadCount, 4);

    // A colleague's file goes to the operators' transcript instead of a visitor's chat, and names
    // the sender.
    auto fromOlga = Make<Quorlex::HaveReceivedAFile>();
    fromOlga->pid = "op2";
    fromOlga->ptp = 4;
    fromOlga->fna = "plan.doc";
    fromOlga->furl = "http://files/2";
    Deliver(std::move(fromOlga));
    EXPECT_TRUE(Contains(agent.GetOperatorTranscript()->GetItems().back().text, u"客服Olga给您传送了一个文件"));
    EXPECT_EQ(events.Take().back(), "OnOperatorSendMsgToMe(op2,false,_,17)");
}

TEST_F(DispatchNoticesTest, ATransferOfferedToMeAndAHistoryOfTheChat)
{
    Deliver(Chat(u"v1", u"op2", u"c1"));
    Visitor* visitor = agent.FindVisitor("v1");
    events.Take();
    auto offer = Make<Quorlex::TransferChatInfo>();
    offer->oid = u"op2";
    offer->vid = u"v1";
    offer->content = u"please";
    Deliver(std::move(offer));
    // The offer changes only the state and the reason; the chat is still the colleague's.
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_TRANSFERTOME);
    EXPECT_EQ(visitor->currentChat->transferReason, u"please");
    EXPECT_EQ(events.Take().back(), "OnOperatorTransferChatToMe(op2,v1,_)");

    // The chat ends; its history arrives for the chat of that operator.
    Deliver(Chat(u"v1", u"me", u"c2"));
    auto history = Make<Quorlex::TransferHistoryMsg>();
    history->vid = u"v1";
    // The history is matched by visitor and operator, so it lands in the colleague's finished chat
    // and not in my current one.
    history->oid = u"op2";
    // The first number tells who spoke. Entries 0 and 1 become lines between the start and end
    // lines, entry 2 is skipped: 1 + 2 + 1 = 4 lines.
    history->entries = {{0, kTime + 1, u"hello", u""}, {1, kTime + 2, u"<b>hi</b><script>x()</script>", u""},
                        {2, kTime + 3, u"aside", u"Jo"}};
    Deliver(std::move(history));
    const Quorlex::ChattingActivity& old = *visitor->finishedChats.back();
    ASSERT_EQ(old.GetItems().size(), 4u) << "start line, two entries (the third party's skipped), end line";
    EXPECT_TRUE(Contains(old.GetItems()[0].html, u"客服Olga与访客Ann的对话开始于"));
    EXPECT_TRUE(Contains(old.GetItems()[2].html, u"<font size=\"3\">")) << Platform::Utf16ToUtf8(old.GetItems()[2].html);
    EXPECT_FALSE(Contains(old.GetItems()[2].html, u"script"));
    EXPECT_TRUE(Contains(old.GetItems()[3].html, u"客服Olga与访客Ann的对话结束于"));

    // The visitor has no chat with this operator, so the history has nowhere to go and the
    // finished chat keeps its four lines.
    auto unknown = Make<Quorlex::TransferHistoryMsg>();
    unknown->vid = u"v1";
    unknown->oid = u"ghost";
    unknown->entries = {{0, kTime, u"x", u""}};
    Deliver(std::move(unknown));
    EXPECT_EQ(old.GetItems().size(), 4u);
}

// The colleague takes her offer back (her chat again): the notice offering it goes; a chat of hers that was
// never offered to me closes none.
TEST_F(DispatchNoticesTest, AnOfferTakenBackClosesItsNotice)
{
    Deliver(Chat(u"v1", u"op2", u"c1"));
    Deliver(Chat(u"v2", u"op2", u"c2"));
    auto offer = Make<Quorlex::TransferChatInfo>();
    offer->oid = u"op2";
    offer->vid = u"v1";
    Deliver(std::move(offer));
    events.Take();
    for (const char16_t* vid : {u"v1", u"v2"}) {
        Deliver(Chat(vid, u"op2", u"c1"));
        EXPECT_EQ(agent.FindVisitor(Platform::Utf16ToUtf8(vid))->state, Quorlex::VISITOR_STATE_CHATWITHOTHERS);
        // The same message closes a notice for v1 only, as v2 was never offered. The u16string
        // makes this a comparison of text, not of pointers.
        EXPECT_EQ(Fired(events.Take(), "OnDelBalloonMsg(_,0)"), vid == std::u16string(u"v1"));
    }
}

TEST_F(DispatchNoticesTest, AMonitoredChatsHistoryReplacesItsLines)
{
    Deliver(Chat(u"v1", u"op2", u"c1"));
    Visitor* visitor = agent.FindVisitor("v1");
    agent.SetVisitorState(visitor, Quorlex::VISITOR_STATE_MONITORED);
    visitor->currentChat->AddSystemMsg(0, u"old", 0);
    // A history without entries shows the replacement most plainly: had it been merged, the old
    // line would still be there.
    auto empty = Make<Quorlex::TransferHistoryMsg>();
    empty->vid = u"v1";
    empty->oid = u"op2";
    Deliver(std::move(empty));
    EXPECT_TRUE(visitor->currentChat->GetItems().empty());
}

// A language not known before leaves no bare placeholder in the line.
TEST_F(DispatchNoticesTest, ALanguageChangeFromNoneNamesOnlyTheNewOne)
{
    Visitor* visitor = MyChat(u"v1");
    // With no old language, the expected line has nothing between the words for "from" and "to".
    visitor->language.clear();
    auto language = Make<Quorlex::ChaterLanguage>();
    language->vid = "v1";
    language->lan = "en(0)";
    Deliver(std::move(language));
    EXPECT_TRUE(Contains(LastLine(*visitor), u"访客端语种由变为en(0)")) << Platform::Utf16ToUtf8(LastLine(*visitor));
}

TEST_F(DispatchNoticesTest, VisitorTextsInLinesAreEscapedOrSanitised)
{
    Visitor* visitor = MyChat(u"v1");
    visitor->language = u"zh<i>";
    auto language = Make<Quorlex::ChaterLanguage>();
    language->vid = "v1";
    language->lan = "en<script>x()</script>";
    Deliver(std::move(language));
    // A language is plain text, so its markup is escaped and stays readable in the line. The
    // action further down is HTML, so it is sanitised instead.
    EXPECT_TRUE(Contains(LastLine(*visitor), u"访客端语种由zh&lt;i&gt;变为en&lt;script&gt;"));
    // Neither the escaping nor the new language is written back to the visitor.
    EXPECT_EQ(visitor->language, u"zh<i>") << "the stored language stays";

    auto action = Make<Quorlex::InfoChaterAction>();
    action->vid = "v1";
    // The script address and the click handler must go, while the link's text must survive.
    action->content = "<a href='javascript:x()' onclick='y()'>rated</a>";
    Deliver(std::move(action));
    EXPECT_TRUE(HtmlSafety::IsSafe(Platform::Utf16ToUtf8(LastLine(*visitor))));
    EXPECT_TRUE(Contains(LastLine(*visitor), u"rated"));
}

} // namespace

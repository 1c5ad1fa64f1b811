/*
 * Checks that binding the main window's events ties the slots of the agent and of the manager to
 * the handlers of the same names, that unbinding empties them again, and that the slots of
 * secondary windows are left free. The slot lists shared with the window generate a recorder whose
 * handlers note nothing but their own name, while a table written by hand fires the slots with
 * typed arguments. A test binds first, then fires rows and compares what was recorded with the
 * row's name. Agent, manager, recorder and argument objects live in the fixture, so they last as
 * long as the calls made on them.
 */
#include "ui/main/mainformbindings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/chatinfo.h"
#include "comm/down/configmsg.h"
#include "comm/down/groupinfo.h"
#include "comm/down/trustfulvisitormsg.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "crm/crmmanager.h"
#include "platform/xmldocument.h"
#include "ui/main/mainformevents.h"

namespace Quorlex = Kelmaride::Quorlex;
using Quorlex::BusinessAgent;
using Quorlex::TCRMManager;

namespace {

using namespace Quorlex;

// Records the name of every handler called.
class RecordingHandlers : public MainFormEvents
{
public:
// Expands once for each entry of the lists: slot is joined with Impl to name the method, and
// params is its whole parameter list, parentheses included. OnFUF becomes OnFUFImpl, which records
// "OnFUFImpl". Because of override, an entry whose name or parameters fit no virtual method of
// MainFormEvents does not compile.
#define QUORLEX_RECORD(slot, params)                                                                                   \
    void slot##Impl params override                                                                                    \
    {                                                                                                                  \
        calls.push_back(#slot "Impl");                                                                                 \
    }
    // Together the three lists have to cover whatever MainFormEvents leaves pure, or this class
    // would be abstract and the fixture could not hold one by value.
    QUORLEX_MAINFORM_AGENT_SLOTS_FIRST(QUORLEX_RECORD)
    QUORLEX_MAINFORM_MANAGER_SLOTS(QUORLEX_RECORD)
    QUORLEX_MAINFORM_AGENT_SLOTS_LAST(QUORLEX_RECORD)
#undef QUORLEX_RECORD

    std::vector<std::string> calls;
};

// One row of the firing table. The call is given both event sources, because a few of the slots
// belong to the manager and the others to the agent.
struct Firing
{
    // Spelled as in the slot lists, without the Impl that the test appends to get the expected
    // record.
    const char* slot;
    // Works on the sources passed in rather than on captured ones, so the same row serves after
    // binding and after unbinding.
    std::function<void(BusinessAgent&, TCRMManager&)> fire;
};

class MainFormBindingsTest : public ::testing::Test
{
protected:
    BusinessAgent agent;
    TCRMManager manager;
    RecordingHandlers handlers;
    // Serves two rows, OnConfigMsg and OnDownMessage. Its contents do not matter, since the
    // recorder ignores its arguments.
    ConfigMsg config;
    GroupInfo groups;
    TrustfulVisitorMsg trusted;
    TrustfulVisitorInfoUrlMsg trustedUrl;
    // Shared by the rows OnUpMessagePosted and OnSendFreUFileDone.
    SendFreUFile command{"2", "v1", "f1", "a.txt", 1};
    // Takes ownership of a command of its own, so the member above stays usable for the slots that
    // are given a bare command.
    LMUpResponse response{std::make_unique<SendFreUFile>("2", "v1", "f1", "a.txt", 1), 1};
    bool allow = true;

    // Every slot the window binds, fired once with arguments of its type.
    std::vector<Firing> Firings()
    {
        // Null is enough, as no handler of the recorder reads an argument. The rows capture these
        // pointers by value and so stay valid after the function returns.
        Visitor* const v = nullptr;
        Operator* const o = nullptr;
        // Rows that capture this hand out fixture members, so the table must not outlive the
        // fixture. A slot added to the lists needs a row here as well, or its binding goes
        // untested.
        return {
            {"OnConnectionStatusChanged", [](auto& a, auto&) { a.OnConnectionStatusChanged(true); }},
            {"OnReLoginTimes", [](auto& a, auto&) { a.OnReLoginTimes(1000, 1); }},
            {"OnVisitorAdded", [v](auto& a, auto&) { a.OnVisitorAdded(v); }},
            {"OnVisitorRemoved", [v](auto& a, auto&) { a.OnVisitorRemoved(v); }},
            {"OnDelBalloonMsg", [](auto& a, auto&) { a.OnDelBalloonMsg("v1", 7); }},
            {"OnCurVisitorChanging", [this, v](auto& a, auto&) { a.OnCurVisitorChanging(v, v, allow); }},
            {"OnCurVisitorChanged", [](auto& a, auto&) { a.OnCurVisitorChanged(); }},
            {"OnCurVisitorStateChanged", [](auto& a, auto&) { a.OnCurVisitorStateChanged(); }},
            {"OnCurChattingListChanged", [](auto& a, auto&) { a.OnCurChattingListChanged(); }},
            {"OnCurTracingListChanged", [](auto& a, auto&) { a.OnCurTracingListChanged(); }},
            {"OnVisitorSendMsgToMe", [v](auto& a, auto&) { a.OnVisitorSendMsgToMe(v, "hi", 0); }},
            {"OnVisitorStateChanged", [v](auto& a, auto&) { a.OnVisitorStateChanged(v); }},
            {"OnOperatorAdded", [o](auto& a, auto&) { a.OnOperatorAdded(o); }},
            {"OnOperatorStatusChanged", [o](auto& a, auto&) { a.OnOperatorStatusChanged(o); }},
            {"OnOperatorOnline", [o](auto& a, auto&) { a.OnOperatorOnline(o); }},
            {"OnOperatorOffline", [o](auto& a, auto&) { a.OnOperatorOffline(o); }},
            {"OnMyStatusChanged", [](auto& a, auto&) { a.OnMyStatusChanged(); }},
            {"OnOperatorTransferChatToMe", [o, v](auto& a, auto&) { a.OnOperatorTransferChatToMe(o, v, "r"); }},
            {"OnMyTransferRefused", [v](auto& a, auto&) { a.OnMyTransferRefused(v, "r"); }},
            {"OnMyInviteRefused", [v](auto& a, auto&) { a.OnMyInviteRefused(v); }},
            {"OnChaterIsTyping", [](auto& a, auto&) { a.OnChaterIsTyping(); }},
            {"OnInstantTyping", [](auto& a, auto&) { a.OnInstantTyping(Kelmaride::Platform::XmlNode()); }},
            {"OnSystemInfo", [](auto& a, auto&) { a.OnSystemInfo(true, "info"); }},
            {"OnAdvertisement", [](auto& a, auto&) { a.OnAdvertisement("http://ad"); }},
            {"OnVisitorInfoChanged", [v](auto& a, auto&) { a.OnVisitorInfoChanged(v); }},
            {"OnVisitorVisitingWeb", [v](auto& a, auto&) { a.OnVisitorVisitingWeb(v); }},
            {"OnVisitorChattingWithMe", [v](auto& a, auto&) { a.OnVisitorChattingWithMe(v); }},
            {"OnVisitorChattingWithOthers", [v, o](auto& a, auto&) { a.OnVisitorChattingWithOthers(v, o); }},
            {"OnVisitorOffline", [v](auto& a, auto&) { a.OnVisitorOffline(v); }},
            {"OnVisitorWaitForChatting", [v](auto& a, auto&) { a.OnVisitorWaitForChatting(v); }},
            {"OnOperatorChattingListChanged", [](auto& a, auto&) { a.OnOperatorChattingListChanged(); }},
            {"OnOperatorSendMsgToMe", [o](auto& a, auto&) { a.OnOperatorSendMsgToMe(o, false, "hi", 0); }},
            {"OnVisitorTracingInfo", [v](auto& a, auto&) { a.OnVisitorTracingInfo(v, "http://page"); }},
            {"OnMonitoringOperator", [o](auto& a, auto&) { a.OnMonitoringOperator(o); }},
            {"OnUnMonitoringOperator", [o](auto& a, auto&) { a.OnUnMonitoringOperator(o); }},
            {"OnOPMClosedOperator", [o](auto& a, auto&) { a.OnOPMClosedOperator(o); }},
            {"OnCurInstantTypingChanged", [](auto& a, auto&) { a.OnCurInstantTypingChanged(); }},
            {"OnPersonInformation", [](auto& a, auto&) { a.OnPersonInformation(); }},
            {"OnForceClose", [](auto& a, auto&) { a.OnForceClose(3, "closed"); }},
            {"OnUpMessagePosted", [this](auto& a, auto&) { a.OnUpMessagePosted(command); }},
            {"OnUpResponse", [this](auto& a, auto&) { a.OnUpResponse(response); }},
            {"OnConfigMsg", [this](auto& a, auto&) { a.OnConfigMsg(config); }},
            {"OnFlowCapacityInfo", [](auto& a, auto&) { a.OnFlowCapacityInfo(1, 2, 3); }},
            {"OnAccountTypeInfo", [](auto& a, auto&) { a.OnAccountTypeInfo(1, "ana", 1, "notice"); }},
            {"OnDownMessage", [this](auto& a, auto&) { a.OnDownMessage(config); }},
            {"OnFAQChanged", [](auto& a, auto&) { a.OnFAQChanged(nullptr); }},
            {"OnGroupInfo", [this](auto& a, auto&) { a.OnGroupInfo(groups); }},
            {"OnCannedUrlChanged", [](auto& a, auto&) { a.OnCannedUrlChanged(nullptr); }},
            {"OnFavorChanged", [](auto& a, auto&) { a.OnFavorChanged(nullptr); }},
            {"OnChaterLanguage", [](auto& a, auto&) { a.OnChaterLanguage("v1", u"en"); }},
            {"OnTrustfulVisitor", [this](auto& a, auto&) { a.OnTrustfulVisitor(trusted); }},
            {"OnTrustfulVisitorInfoUrl", [this](auto& a, auto&) { a.OnTrustfulVisitorInfoUrl(trustedUrl); }},
            {"OnTrustfulVisitorCleared", [v](auto& a, auto&) { a.OnTrustfulVisitorCleared(v); }},
            {"OnUpdateHintMsg", [](auto& a, auto&) { a.OnUpdateHintMsg(1, u"update"); }},
            {"OnNotificationMsg", [](auto& a, auto&) { a.OnNotificationMsg(u"notice"); }},
            {"OnUnReplyLeavewordsHintMsg", [](auto& a, auto&) { a.OnUnReplyLeavewordsHintMsg(2); }},
            {"OnGetMemo", [](auto&, auto& m) { m.OnGetMemo(nullptr, false); }},
            {"OnGetContactDetail", [](auto&, auto& m) { m.OnGetContactDetail(ContactDetail{}, true); }},
            {"OnListChatResult", [](auto&, auto& m) { m.OnListChatResult(1, 1, ChatDescList{}, "v1", 1, true); }},
            {"OnGetChatDetail", [](auto&, auto& m) { m.OnGetChatDetail(ChatDetail{}, true); }},
            {"OnWaitForEvalueAdded", [](auto& a, auto&) { a.OnWaitForEvalueAdded(nullptr, 1, false); }},
            {"OnFUF", [](auto& a, auto&) { a.OnFUF(nullptr); }},
            {"OnSendFreUFileDone", [this](auto& a, auto&) { a.OnSendFreUFileDone(command, 1); }},
        };
    }
};

// Firing the rows one at a time shows a slot wired to a neighbour's handler, to two handlers or to
// none under its own name.
TEST_F(MainFormBindingsTest, EachBoundSlotReachesItsOwnHandler)
{
    BindMainFormEvents(agent, &manager, handlers);
    const std::vector<Firing> firings = Firings();
    // Pins the length of the table: a row added or dropped stops the test here until the number
    // follows. A slot that has no row is not noticed by this check.
    ASSERT_EQ(firings.size(), 63u);
    for (const Firing& firing : firings) {
        SCOPED_TRACE(firing.slot);
        // Emptied for each row, so that the comparison sees what this slot alone set off.
        handlers.calls.clear();
        firing.fire(agent, manager);
        EXPECT_EQ(handlers.calls, std::vector<std::string>{std::string(firing.slot) + "Impl"});
    }
}

TEST_F(MainFormBindingsTest, UnbindingClearsEveryBoundSlot)
{
    // Binding comes first, so that the silence checked below is the work of the unbinding.
    BindMainFormEvents(agent, &manager, handlers);
    UnbindMainFormEvents(agent, &manager);
    // The rows also call slots that are now empty, which must do nothing: an exception from one of
    // them would fail the test.
    for (const Firing& firing : Firings())
        firing.fire(agent, manager);
    EXPECT_TRUE(handlers.calls.empty());
}

// The slots that secondary windows bind around their own requests stay free.
TEST_F(MainFormBindingsTest, TheSecondaryWindowsSlotsStayUnbound)
{
    // Before the binding these slots would be empty in any case, and the checks below would prove
    // nothing.
    BindMainFormEvents(agent, &manager, handlers);
    EXPECT_FALSE(agent.OnUploadFAQDone);
    EXPECT_FALSE(agent.OnUploadCannedUrlDone);
    EXPECT_FALSE(agent.OnUploadFavorDone);
    EXPECT_FALSE(agent.OnChangePasswordDone);
    EXPECT_FALSE(agent.OnUploadFUFDone);
    EXPECT_FALSE(agent.OnDelFreUFileDone);
    EXPECT_FALSE(agent.OnFUFManage);
    EXPECT_FALSE(manager.OnSaveChatDone);
}

} // namespace

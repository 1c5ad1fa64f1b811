// The business agent's dispatch of down-messages: visitors arrive, wait, chat, browse and leave;
// operators report their status; chat lines, monitored lines and typing arrive.
#include "business/chatinfo.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/appconfig.h"
#include "app/autoresponseconfigurator.h"
#include "app/encodehelper.h"
#include "app/htmlhelper.h"
#include "app/quorlexbuilder.h"
#include "app/unixdatetimehelper.h"
#include "business/activity.h"
#include "business/agentlines.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "comm/down/chatertooperatormsg.h"
#include "comm/down/instanttyping.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/loginreceipt.h"
#include "comm/down/personinformation.h"
#include "comm/down/waitforacceptinfo.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// Turns server messages into changes of the visitors, operators and activities the agent holds,
// and raises events about them. A message goes through LMDownMessageHandler to Apply, which
// corrects its time and logs handler failures, and on to Dispatch, which picks the handler by
// type. A handler typically finds or creates the visitor, closes the chat or visit that is over,
// links the new one and then sets the state. The activity list owns chats and visits; visitors and
// operators only point to them. Listeners may remove a visitor or end a chat, so some pointers are
// looked up or tested again after events.
constexpr char kModule[] = "BusinessAgent::LMDownMessageHandler";

constexpr std::int32_t kChatEndedId = 50306;
constexpr char16_t kChatEnded[] = u"与访客[(0)]的对话结束于";
constexpr std::int32_t kChatStartedId = 50307;
constexpr char16_t kChatStarted[] = u"与访客(0)的对话开始于";
constexpr std::int32_t kQuestionId = 50308;
constexpr char16_t kQuestion[] = u"访客(0)的问题类型为: [ (1) ] ";
constexpr std::int32_t kMonitorStartId = 50309;
constexpr char16_t kMonitorStart[] = u"对客服(0)的监控开始于";
constexpr char16_t kQuestionColour[] = u"#0000FF";

// The balloon kinds the dispatcher closes.
constexpr std::int32_t kBalloonChatEnded = 11;
// The evaluation window opens at the end of a chat.
constexpr std::int32_t kEvaluationAtChatEnd = 1;

// "ptp" of 806.
constexpr std::int32_t kVisitorLeftSite = 0;
constexpr std::int32_t kVisitorLeftPage = 1;
// Larger "ptp" values are operator types: OnPersonLogout tells visitors from operators by
// comparing with this one.
constexpr std::int32_t kVisitorChatEnded = 2;
// "ftp" and "ttp" of 814.
constexpr std::int32_t kPartyVisitor = 2;

std::string Narrow(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

bool IsOperatorParty(std::int32_t type)
{
    return type == OPERATOR_TYPE_NORMAL || type == OPERATOR_TYPE_ADMIN;
}

Platform::TDateTime DisplayTime(std::int64_t unixMs)
{
    return UnixDateTimeHelper::UnixTimeToDateTime(unixMs);
}

} // namespace

void BusinessAgent::LMDownMessageHandler(std::unique_ptr<LMDownMessage> message)
{
    if (!message)
        return;
    // One poll may end a chat and give it back under its ID: what depends on the chats waits for its end.
    pollGoesOn_ = message->pollGoesOn;
    // While messages are not accepted they are dropped, yet the last one of a poll still gets past
    // this test to OnPollApplied.
    if (acceptDownMessages_)
        Apply(std::move(message));
    // Also reached after a handler threw a standard exception, since Apply logs it and returns.
    // The flag was copied to the member because the message is gone by now.
    if (!pollGoesOn_)
        OnPollApplied();
}

void BusinessAgent::Apply(std::unique_ptr<LMDownMessage> message)
{
    // Checked before anything changes: a time the display zone cannot show would stop a handler half-way.
    message->time = AgentLines::ShownTime(message->time);
    // Listeners see the message with its corrected time and before any handler has changed the
    // agent's data.
    OnDownMessage(*message);
    // Kept aside because the shared-list branch moves the message away, while the log line in the
    // catch block still needs its type.
    const std::int32_t type = message->type;
    // Nothing of a message's handling may cross the event loop; the message goes with this call, but for
    // the lists the windows keep.
    try {
        if (type == LM_D_TYPE_FAVOR || type == LM_D_TYPE_FUF)
            OnSharedList(std::shared_ptr<LMDownMessage>(std::move(message)));
        else
            Dispatch(*message);
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Error(kModule, "type " + std::to_string(type) + ": " + error.what());
    }
}

// The casts are to references, so a message whose class does not fit its type number throws
// std::bad_cast. Apply logs that, and the handler is not entered.
void BusinessAgent::Dispatch(LMDownMessage& message)
{
    switch (message.type) {
    case LM_D_TYPE_WAITFORACCEPTINFO:
        OnWaitForAcceptInfo(dynamic_cast<const WaitForAcceptInfo&>(message));
        break;
    case LM_D_TYPE_CHATERINFO:
        OnChaterInfo(dynamic_cast<const ChaterInfo&>(message));
        break;
    case LM_D_TYPE_SURFERINFO:
        OnSurferInfo(dynamic_cast<const SurferInfo&>(message));
        break;
    case LM_D_TYPE_OPERATORSTATUSINFO:
        OnOperatorStatusInfo(dynamic_cast<const OperatorStatusInfo&>(message));
        break;
    case LM_D_TYPE_REFUSETRANSFERINFO: {
        const auto& refusal = dynamic_cast<const RefuseTransferInfo&>(message);
        Visitor* visitor = FindVisitor(refusal.vid);
        if (!visitor || !IsNewRefusal(refusal, visitor->visitorID))
            break;
        // While a later transfer to another colleague is out unanswered, the refusal may be either's.
        ChattingActivity* chat = visitor->currentChat;
        // Otherwise, with no mark set or with both fields naming the same colleague, the transfer
        // is remembered until OnMyTransferRefused has run, so its listeners can still read whom it
        // named.
        if (chat && chat->transferAskedMark != 0 && chat->transferAsked != chat->transferTarget)
            ForgetTransfer(*chat);
        EndMyTransfers(*visitor);
        OnMyTransferRefused(visitor, refusal.content);
        // The refusal ended the transfer: a later one's refusal must not name this colleague. Looked up again
        // after the event.
        if (Visitor* after = FindVisitor(refusal.vid); after && after->currentChat)
            ForgetTransfer(*after->currentChat);
        break;
    }
    case LM_D_TYPE_PERSONLOGOUTORNOTEXISTINFO:
        OnPersonLogout(dynamic_cast<const PersonLogoutOrNotExistInfo&>(message));
        break;
    case LM_D_TYPE_PERSONINFORMATION:
        // The event passes no data along, so it is raised only when the information concerns the
        // visitor now selected.
        if (curVisitor_ && curVisitor_->visitorID == dynamic_cast<const PersonInformation&>(message).id)
            OnPersonInformation();
        break;
    case LM_D_TYPE_LOGINRECEIPT:
        OnLoginReceipt(dynamic_cast<const LoginReceipt&>(message));
        break;
    case LM_D_TYPE_CHATERTOOPERATORMSG:
        OnChaterToOperatorMsg(dynamic_cast<const ChaterToOperatorMsg&>(message));
        break;
    case LM_D_TYPE_MONITORMSG:
        OnMonitorMsg(dynamic_cast<const MonitorMsg&>(message));
        break;
    case LM_D_TYPE_INSTANTTYPING:
        OnInstantTypingMsg(dynamic_cast<const InstantTyping&>(message));
        break;
    default:
        DispatchNotices(message);
        break;
    }
}

// Returns the known visitor, or adds one that holds only the ID and arrival time. Callers test for
// null, because the result of AddVisitor is passed on as it is. When isNew comes back true, the
// caller must raise OnVisitorAdded itself, after CopyVisitorData, so that listeners meet a
// filled-in visitor.
Visitor* BusinessAgent::FindOrCreateVisitor(const std::u16string& visitorId, std::int64_t entryTime, bool& isNew)
{
    isNew = false;
    const std::string key = Narrow(visitorId);
    if (Visitor* visitor = FindVisitor(key))
        return visitor;
    auto visitor = std::make_unique<Visitor>(key);
    // The lists show it: a time the display zone cannot show is her arrival.
    visitor->entryTime = AgentLines::ShownTime(entryTime);
    isNew = true;
    return AddVisitor(std::move(visitor));
}

void BusinessAgent::CopyVisitorData(Visitor& visitor, const VisitorInfoMessage& message)
{
    visitor.visitorType = message.vtp;
    visitor.card.na = message.vna;
    visitor.cookieID = message.ckid;
    visitor.visitCount = message.tms;
    visitor.ip = Narrow(message.ip);
    visitor.area = Visitor::JoinArea(message.cou, message.pvc, message.ct);
    visitor.country = message.cou;
    visitor.province = message.pvc;
    visitor.city = message.ct;
    // The first language that is not empty stays, while the other fields take the values of every
    // message.
    if (visitor.language.empty())
        visitor.language = message.lan;
}

// Must run before the handler changes the visitor's state: the test for OFFLINE is what shows that
// a trusted visitor has come back. Null is accepted, as the callers pass the result of FindVisitor
// unchecked.
void BusinessAgent::ClearReturnedTrustedVisitor(Visitor* visitor)
{
    if (!visitor || visitor->state != VISITOR_STATE_OFFLINE || visitor->trusted != 1)
        return;
    visitor->trusted = 0;
    visitor->trustedUserID.clear();
    visitor->trustedName.clear();
    visitor->trustedText2.clear();
    visitor->trustedText3.clear();
    OnTrustfulVisitorCleared(visitor);
}

void BusinessAgent::AddStartLine(ChattingActivity& chat, const std::u16string& text, std::int64_t time)
{
    chat.AddSystemMsg(ChattingActivity::kSystemHeading, AgentLines::Stamped(text, DisplayTime(time)), time);
}

// The visitor must have a current chat; callers test that first. Nothing is destroyed: the chat
// moves from current to finished for the visitor and, with leaveOperatorLists, for its operator,
// while the activity list goes on owning it. The closing line is written only into my own chats.
void BusinessAgent::EndCurrentChat(Visitor& visitor, std::int64_t time, bool leaveOperatorLists)
{
    ChattingActivity* chat = visitor.currentChat;
    if (chat->chatOperator == myOperator_) {
        OnDelBalloonMsg(visitor.visitorID, kBalloonChatEnded);
        const std::u16string text =
            AgentLines::Format(kChatEndedId, kChatEnded, EncodeHelper::HtmlEncode(visitor.GetDisplayName()));
        chat->AddSystemMsg(ChattingActivity::kSystemHeading,
                           AgentLines::EndLine(AgentLines::Stamped(text, DisplayTime(time))), time);
        // Raised while currentChat is still set, so a listener can reach the line just added
        // through the visitor.
        if (&visitor == curVisitor_)
            OnCurChattingListChanged();
    }
    chat->ended = true;
    chat->endTime = time;
    visitor.finishedChats.push_back(chat);
    if (leaveOperatorLists && chat->chatOperator) {
        std::vector<ChattingActivity*>& current = chat->chatOperator->currentChats;
        // Erase after remove also copes with a chat that is not in the list: nothing is erased
        // then.
        current.erase(std::remove(current.begin(), current.end(), chat), current.end());
        chat->chatOperator->finishedChats.push_back(chat);
    }
    visitor.currentChat = nullptr;
}

// The visitor must have a current visit. As with chats, only pointers move, and the activity list
// keeps the visit.
void BusinessAgent::EndCurrentVisit(Visitor& visitor, std::int64_t time)
{
    VisitingActivity* visit = visitor.currentVisit;
    visit->ended = true;
    visit->endTime = time;
    visitor.finishedVisits.push_back(visit);
    visitor.currentVisit = nullptr;
}

void BusinessAgent::GoOffline(Visitor& visitor, std::int64_t time)
{
    // Set before the state changes, so that listeners to the state event already read the right
    // time.
    visitor.offlineTime = time;
    SetVisitorState(&visitor, VISITOR_STATE_OFFLINE);
    OnVisitorOffline(&visitor);
}

// The operator may still read and copy what was typed for the chat that ended.
void BusinessAgent::ForgetHiddenOfflineCurrent(const Visitor& visitor)
{
    if (&visitor == curVisitor_ && !AppConfig::GetFilterConfig().GetViewOffline() && !HoldsEndedChatDraft(visitor))
        curVisitor_ = nullptr;
}

// Returns true when the visitor has been destroyed, after which the caller's pointer dangles; so
// callers make this their last step. A visitor with a current or finished chat is kept, because
// the chats still belong to it.
bool BusinessAgent::RemoveVisitorWithoutChats(Visitor* visitor)
{
    if (!visitor->finishedChats.empty() || visitor->currentChat)
        return false;
    // Raised before the erase, while the pointer still leads to a live visitor.
    OnVisitorRemoved(visitor);
    if (visitor == curVisitor_)
        curVisitor_ = nullptr;
    // Its visits stay in the activity list; they must not point at a visitor that is gone.
    for (VisitingActivity* visit : visitor->finishedVisits)
        visit->visitor = nullptr;
    if (visitor->currentVisit)
        visitor->currentVisit->visitor = nullptr;
    // A copy: the key must outlive the visitor it names.
    const std::string id = visitor->visitorID;
    visitors_.erase(id);
    return true;
}

void BusinessAgent::OnWaitForAcceptInfo(const WaitForAcceptInfo& message)
{
    bool isNew = false;
    Visitor* visitor = FindOrCreateVisitor(message.vid, message.etm, isNew);
    if (!visitor)
        return;
    if (isNew && (message.vtp == 0 || message.vtp == 1))
        GetVisitorInfo(visitor->visitorID);
    // A repeated notice about a visitor already waiting stops here, so waitingSeconds does not
    // fall back to 0 and the summary event is not raised twice.
    if (visitor->state == VISITOR_STATE_WAITFOR)
        return;
    // While my pick of her is out the waiting summary counts her already.
    const bool counted = Waits(visitor->state);
    CopyVisitorData(*visitor, message);
    visitor->waitingSeconds = 0;
    // The chat leaves its operator's current chats too, or that operator would go on listing it.
    if (visitor->currentChat)
        EndCurrentChat(*visitor, message.time, true);
    // Announced before the state is set, so that state events concern a visitor that listeners
    // already know. The other handlers keep the same order.
    if (isNew)
        OnVisitorAdded(visitor);
    SetVisitorState(visitor, VISITOR_STATE_WAITFOR);
    // The answer from before the state change is the one needed: a visitor that was counted then
    // must not raise the event a second time.
    if (!counted)
        OnVisitorWaitForChatting(visitor);
}

void BusinessAgent::OnChaterInfo(const ChaterInfo& message)
{
    Operator* op = FindOperator(Narrow(message.oid));
    Visitor* visitor = FindVisitor(Narrow(message.vid));
    // Comes before the operator is tested, so a returned visitor loses the trusted mark even when
    // the operator is unknown and the rest of the message is ignored.
    ClearReturnedTrustedVisitor(visitor);
    if (!op)
        return;
    bool isNew = false;
    if (!visitor) {
        visitor = FindOrCreateVisitor(message.vid, message.time, isNew);
        if (!visitor)
            return;
        if (message.vtp == 0 || message.vtp == 1)
            GetVisitorInfo(visitor->visitorID);
    }
    CopyVisitorData(*visitor, message);
    // The visit is only emptied and stays current. OnPersonLogout relies on that when the chat
    // ends: a visitor with a current visit goes back to SURFER, one without goes off line.
    if (visitor->currentVisit) {
        visitor->currentVisit->ClearItems();
        if (visitor == curVisitor_)
            OnCurTracingListChanged();
    }
    // A visitor has at most one current chat. One still open ends at the time of this message,
    // which is also when the new one starts.
    if (visitor->currentChat)
        EndCurrentChat(*visitor, message.time, true);
    visitor->chatID = message.mid;
    visitor->question = message.q;
    auto made = std::make_unique<ChattingActivity>(message.time, visitor, op, false);
    // Taken before the move: the list then owns the chat, and the operator and the visitor share
    // this plain pointer.
    ChattingActivity* chat = made.get();
    chat->chatID = message.mid;
    activities_.push_back(std::move(made));
    op->currentChats.push_back(chat);
    visitor->currentChat = chat;
    if (isNew)
        OnVisitorAdded(visitor);

    if (op == myOperator_) {
        const std::u16string name = EncodeHelper::HtmlEncode(visitor->GetDisplayName());
        AddStartLine(*chat, AgentLines::Format(kChatStartedId, kChatStarted, name), message.time);
        // Here 0 means the visitor awaits a reply and -1 that none is due. A chat starts at 0, the
        // automatic welcome below sets -1, and the visitor's next line brings it back to 0.
        visitor->unansweredSeconds = 0;
        if (!message.q.empty()) {
            // The question is encoded before the colour span is put round it, or markup typed by
            // the visitor would become part of the line.
            const std::u16string question =
                HtmlHelper::ColorSpan(EncodeHelper::HtmlEncode(message.q), kQuestionColour, false);
            chat->AddSystemMsg(ChattingActivity::kSystemHeading, AgentLines::Format(kQuestionId, kQuestion, name, question),
                               message.time);
        }
        if (visitor == curVisitor_)
            OnCurChattingListChanged();
        // The state changes before newChat is set, so OnVisitorChattingWithMe, raised after both,
        // finds the new state and the mark together.
        SetVisitorState(visitor, VISITOR_STATE_CHATWITHME);
        visitor->newChat = true;
        OnVisitorChattingWithMe(visitor);
        const AutoResponseConfigurator& autoResponse = AppConfig::GetAutoResponseConfigurator();
        if (autoResponse.autoWelcome) {
            const std::string html = HtmlHelper::TextToHtml(autoResponse.welcome);
            SendMsg(visitor, Platform::Utf8ToUtf16(html), html);
            visitor->unansweredSeconds = -1;
        }
    } else {
        // Monitoring may have begun long before this chat, so the chat gets its own monitoring
        // line, stamped with its own start. StartMonitoring adds the line to chats already open at
        // that moment.
        if (op->monitoredByMe) {
            AddStartLine(*chat, AgentLines::Format(kMonitorStartId, kMonitorStart, EncodeHelper::HtmlEncode(op->name)),
                         message.time);
            SetVisitorState(visitor, VISITOR_STATE_MONITORED);
        } else {
            SetVisitorState(visitor, VISITOR_STATE_CHATWITHOTHERS);
        }
        OnVisitorChattingWithOthers(visitor, op);
    }
}

void BusinessAgent::OnSurferInfo(const SurferInfo& message)
{
    Visitor* visitor = FindVisitor(Narrow(message.vid));
    ClearReturnedTrustedVisitor(visitor);
    bool isNew = false;
    if (!visitor) {
        visitor = FindOrCreateVisitor(message.vid, message.etm, isNew);
        if (!visitor)
            return;
    }
    CopyVisitorData(*visitor, message);
    if (visitor->state == VISITOR_STATE_CHATWITHME && visitor->currentVisit)
        EndCurrentVisit(*visitor, message.time);
    auto visit = std::make_unique<VisitingActivity>(message.time, visitor);
    visitor->currentVisit = visit.get();
    activities_.push_back(std::move(visit));
    if (isNew)
        OnVisitorAdded(visitor);
    // During a chat a new page only adds a visit: the chat decides the state until it ends.
    // OnVisitorVisitingWeb is raised either way.
    if (!visitor->currentChat)
        BeginVisitState(*visitor);
    OnVisitorVisitingWeb(visitor);
}

// A new page ends neither waiting nor my pick, invitation or chat start: their states stand, over the
// visit's.
void BusinessAgent::BeginVisitState(Visitor& visitor)
{
    PendingStates& pending = visitor.pending;
    // Without pending commands the visitor's own state counts, otherwise the one beneath them. For
    // example, with a command pending over OFFLINE, the new page makes SURFER the state beneath,
    // and what the command shows stays.
    const std::int32_t under = pending.Empty() ? visitor.state : pending.Settled();
    if (under == VISITOR_STATE_WAITFOR)
        return;
    if (pending.Empty())
        SetVisitorState(&visitor, VISITOR_STATE_SURFER);
    else
        pending.Resettle(VISITOR_STATE_SURFER);
}

void BusinessAgent::OnOperatorStatusInfo(const OperatorStatusInfo& message)
{
    const std::string key = Narrow(message.oid);
    Operator* op = FindOperator(key);
    const bool isNew = !op;
    if (isNew) {
        // AddOperator may give back null; the report is then dropped before anything is filled in.
        op = AddOperator(std::make_unique<Operator>(message.oid));
        if (!op)
            return;
    }
    op->serverID = message.oid;
    op->type = message.otp;
    op->name = message.ona;
    op->email = message.em;
    op->phone = message.ph;
    op->groupID = message.gid;
    if (isNew)
        OnOperatorAdded(op);
    // Comes last, so that listeners to the status find the name, type and group from this same
    // report.
    SetOperatorStatus(op, message.sta);
}

// One message type serves visitors and operators, told apart by "ptp": 0 to 2 concern a visitor,
// values above 2 up to OPERATOR_TYPE_ADMIN set an operator off line, and negative or larger ones
// are ignored.
void BusinessAgent::OnPersonLogout(const PersonLogoutOrNotExistInfo& message)
{
    if (message.ptp > kVisitorChatEnded) {
        if (message.ptp <= OPERATOR_TYPE_ADMIN) {
            if (Operator* op = FindOperator(message.id))
                SetOperatorStatus(op, OPERATOR_STATUS_OFFLINE);
        }
        return;
    }
    Visitor* visitor = FindVisitor(message.id);
    if (!visitor || message.ptp < 0)
        return;
    const std::int64_t time = message.time;
    if (message.ptp == kVisitorLeftSite || message.ptp == kVisitorLeftPage) {
        if (visitor->currentVisit)
            EndCurrentVisit(*visitor, time);
        if (visitor->currentChat) {
            // Leaving the page does not end a chat. With a chat open, a 1 ends just the visit and
            // the visitor stays; a later 2 ends the chat, finds no current visit and takes the
            // visitor off line. A 0 does both at once.
            if (message.ptp == kVisitorLeftPage)
                return;
            EndCurrentChat(*visitor, time, true);
        }
        GoOffline(*visitor, time);
        // Must come before the removal, which may destroy the visitor it reads.
        ForgetHiddenOfflineCurrent(*visitor);
        RemoveVisitorWithoutChats(visitor);
        return;
    }

    // The visitor's chat has ended.
    ChattingActivity* endedChat = visitor->currentChat;
    // Worked out before EndCurrentChat clears currentChat. The chat itself outlives that call, so
    // endedChat can still be tested further down.
    const bool endedMine = endedChat && endedChat->chatOperator == myOperator_;
    if (endedChat)
        EndCurrentChat(*visitor, time, true);
    if (visitor->currentVisit) {
        SetVisitorState(visitor, VISITOR_STATE_SURFER);
    } else {
        GoOffline(*visitor, time);
    }
    if (endedChat) {
        const auto& evalue = AppConfig::GetEvalueConfig();
        // An evaluation is offered only for my own chat, when it was not handled during the chat
        // and the setting does not switch it off. AddChat may return null, and then no event is
        // raised.
        if (endedMine && !visitor->evaluationHandled && !evalue.GetIsCloseEvalueWnd()) {
            if (TWaitForEvalue* entry = waitForEvalueList_->AddChat(
                    Platform::Utf8ToUtf16(visitor->visitorID), visitor->chatID, visitor->cookieID,
                    visitor->GetDisplayName()))
                OnWaitForEvalueAdded(entry, kEvaluationAtChatEnd, evalue.GetChatEndBeginEvalue());
        }
        // Cleared for whichever chat ended, so the next chat with this visitor starts without the
        // mark. The visitor is not removed on this path, as the finished chat keeps it.
        visitor->evaluationHandled = false;
        return;
    }
    ForgetHiddenOfflineCurrent(*visitor);
    RemoveVisitorWithoutChats(visitor);
}

void BusinessAgent::OnLoginReceipt(const LoginReceipt& message)
{
    SetMyOperatorServerID(message.oid);
    myOperator_->type = message.ptp;
    myOperator_->rights = message.rights;
    SetOneTimeID(message.rm);
    // The status comes last, so that its listeners find the IDs, type and rights of this login in
    // place.
    SetOperatorStatus(myOperator_, message.sta);
}

void BusinessAgent::OnChaterToOperatorMsg(const ChaterToOperatorMsg& message)
{
    Visitor* visitor = FindVisitor(Narrow(message.fid));
    if (!visitor)
        return;
    // Set even without a current chat; the line itself is recorded only when there is a chat to
    // hold it.
    visitor->hasNewMessage = true;
    if (!visitor->currentChat)
        return;
    // Counting restarts only from -1. If 40 seconds have already passed without an answer, another
    // line from the visitor leaves the 40 as it is, so the wait is measured from the first
    // unanswered line.
    if (visitor->unansweredSeconds == -1)
        visitor->unansweredSeconds = 0;
    visitor->currentChat->AddVisitorMsg(message.content, message.time);
    visitor->lastMessageTime = message.time;
    ++visitor->unreadCount;
    if (visitor == curVisitor_)
        OnCurChattingListChanged();
    // Raised after the transcript, the time and the unread count are updated, so listeners read
    // them with this line included.
    OnVisitorSendMsgToMe(visitor, Narrow(message.content), 0);
}

// Works once per operator until monitoredByMe is cleared again. The flag is set before any event,
// so a nested call returns at once, and a chat that starts meanwhile is treated as monitored by
// OnChaterInfo.
void BusinessAgent::StartMonitoring(Operator& op, std::int64_t time)
{
    if (op.monitoredByMe)
        return;
    op.monitoredByMe = true;
    const std::u16string text = AgentLines::Format(kMonitorStartId, kMonitorStart, EncodeHelper::HtmlEncode(op.name));
    // Goes by ID, not by pointer, and looks each one up again, because a listener to the state
    // change may remove visitors still to come.
    for (const std::string& id : VisitorsOfOperatorChats(op)) {
        Visitor* visitor = FindVisitor(id);
        if (!visitor)
            continue;
        if (visitor->currentChat)
            AddStartLine(*visitor->currentChat, text, time);
        // A visitor being offered to me keeps that state, though the chat has already received its
        // monitoring line.
        if (!IsOfferToMe(*visitor))
            SetVisitorState(visitor, VISITOR_STATE_MONITORED);
    }
    OnMonitoringOperator(&op);
}

// Sorts a monitored line by its two parties. Between visitor and operator it goes into the
// visitor's current chat; between operators or groups it goes into the operator transcript; other
// pairs, such as visitor to visitor, are ignored.
void BusinessAgent::OnMonitorMsg(const MonitorMsg& message)
{
    const bool visitorToOperator = message.ftp == kPartyVisitor && IsOperatorParty(message.ttp);
    const bool operatorToVisitor = IsOperatorParty(message.ftp) && message.ttp == kPartyVisitor;
    if (visitorToOperator || operatorToVisitor) {
        // The direction decides which ID is whose: from a visitor, "fid" names the visitor and
        // "tid" the operator, and the other way round for a reply.
        Visitor* visitor = FindVisitor(Narrow(visitorToOperator ? message.fid : message.tid));
        Operator* op = FindOperator(Narrow(visitorToOperator ? message.tid : message.fid));
        if (!visitor || !op || !visitor->currentChat)
            return;
        // The first line seen from an operator's chat is what marks that operator as monitored;
        // for later lines the call returns at once.
        StartMonitoring(*op, message.time);
        // A state handler may have ended the chat meanwhile.
        if (!visitor->currentChat)
            return;
        if (visitorToOperator)
            visitor->currentChat->AddVisitorMsg(message.content, message.time);
        else
            visitor->currentChat->AddOperatorMsg(message.content, message.time);
        visitor->lastMessageTime = message.time;
        if (visitor == curVisitor_)
            OnCurChattingListChanged();
        return;
    }
    const auto isOperatorOrGroup = [](std::int32_t type) { return type == 3 || IsOperatorParty(type); };
    if (!isOperatorOrGroup(message.ftp) || !isOperatorOrGroup(message.ttp))
        return;
    Operator* from = FindOperator(Narrow(message.fid));
    Operator* to = FindOperator(Narrow(message.tid));
    // Both ends must be known and different, and lines to or from me are left out: this transcript
    // takes what others say to each other.
    if (!from || !to || from == to || from == myOperator_ || to == myOperator_)
        return;
    operatorTranscript_->AddMonitoredMsg(message.content, from, message.time, to);
    OnOperatorChattingListChanged();
}

void BusinessAgent::OnInstantTypingMsg(const InstantTyping& message)
{
    Visitor* visitor = FindVisitor(message.vid);
    if (!visitor || visitor != curVisitor_ || !visitor->currentChat)
        return;
    // The mark belongs to the chat, so the change event comes once, with the chat's first typing,
    // and again when a new chat begins. It precedes the text, so listeners can switch their view
    // before they receive it.
    if (!visitor->currentChat->viewInstantTyping) {
        visitor->currentChat->viewInstantTyping = true;
        OnCurInstantTypingChanged();
    }
    OnInstantTyping(message.node.Root());
}

} // namespace Kelmaride::Quorlex

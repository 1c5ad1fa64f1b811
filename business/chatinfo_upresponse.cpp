// The business agent's handling of up-command responses: what a sender started is confirmed or rolled
// back when its command's result is back.
#include "business/chatinfo.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "app/htmlhelper.h"
#include "app/htmlsanitizer.h"
#include "app/quorlexbuilder.h"
#include "app/unixdatetimehelper.h"
#include "business/activity.h"
#include "business/agentlines.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/pushfile.h"
#include "platform/datetime.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kModule[] = "BusinessAgent::LMUpResponseHander";
constexpr std::int32_t kFailed = 0;
constexpr std::int32_t kSucceeded = 1;
// A visitor whose information request keeps failing is asked this many times more, then no longer.
constexpr std::int32_t kMaxVisitorInfoRetries = 3;

constexpr std::int32_t kPushFileToVisitor = 2;
constexpr std::int32_t kPushActFile = 0;
constexpr std::int32_t kPushActCapture = 1;

constexpr std::int32_t kLogoutFailedId = 50319;
constexpr char16_t kLogoutFailed[] = u"退出指令成功发送，但是执行失败";
constexpr std::int32_t kLogoutDoneId = 50336;
constexpr char16_t kLogoutDone[] = u"退出指令成功发送，并成功执行";
constexpr std::int32_t kSendFailedId = 50337;
constexpr char16_t kSendFailed[] = u"消息发送失败:";
constexpr std::int32_t kPushFailedId = 50340;
constexpr char16_t kPushFailed[] = u"页面推送失败";
constexpr std::int32_t kFileFailedId = 50322;
constexpr char16_t kFileFailed[] = u"传送文件(0)失败";
constexpr std::int32_t kCaptureFailedId = 50321;
constexpr char16_t kCaptureFailed[] = u"传送截屏图片文件(0)失败";
constexpr std::int32_t kFileDoneId = 50338;
constexpr char16_t kFileDone[] = u"传送文件(0)完成。";
constexpr std::int32_t kCaptureDoneId = 50339;
constexpr char16_t kCaptureDone[] = u"传送截屏图片文件(0)完成。";
constexpr std::int32_t kStoredFileSentId = 50299;
constexpr char16_t kStoredFileSent[] = u"常用文件(0)成功发送给访客";
constexpr std::int32_t kStoredFileFailedId = 50300;
constexpr char16_t kStoredFileFailed[] = u"常用文件(0)未能发送给访客";
constexpr std::int32_t kNotSentChatEndedId = 50575;
constexpr char16_t kNotSentChatEnded[] = u"（对话已结束，未发出）";
constexpr std::int32_t kNotSentChatPassedId = 50576;
constexpr char16_t kNotSentChatPassed[] = u"（对话已转给(0)，未发出）";
constexpr std::int32_t kMonitorStartId = 50309;
constexpr char16_t kMonitorStart[] = u"对客服(0)的监控开始于";
constexpr std::int32_t kMonitorEndId = 50324;
constexpr char16_t kMonitorEnd[] = u"对客服[(0)]的监控结束于";

std::u16string Wide(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

// The text with "(0)" replaced by the escaped value.
std::u16string TextWith(std::int32_t id, const char16_t* builtIn, const std::u16string& value)
{
    return AgentLines::Format(id, builtIn, EncodeHelper::HtmlEncode(value));
}

// The message content the operator sent, as the failure line shows it.
std::u16string FailedContent(const std::string& content)
{
    return Language::UserText(kSendFailedId, kSendFailed) +
           HtmlHelper::FontSizeSpan(HtmlSanitizer::Sanitize(Wide(content)));
}

// The line a send to a visitor that did not go through writes into its chat, as its command's failure
// tells it, followed by why when the client held it back.
struct FailedSendLine
{
    std::int32_t kind = ChattingActivity::kSystemError;
    std::u16string html;
};

std::optional<FailedSendLine> FailedSendLineOf(const LMUpMessage& command, const std::u16string& why)
{
    switch (command.command) {
    case LM_U_CMD_SENDMSG:
        return FailedSendLine{ChattingActivity::kSystemError,
                              FailedContent(CommandAs<Quorlex::SendMsg>(command).msgContent) + why};
    case LM_U_CMD_PUSH: {
        const std::u16string url = Wide(CommandAs<Quorlex::Push>(command).msgContent);
        return FailedSendLine{ChattingActivity::kSystemError,
                              Language::UserText(kPushFailedId, kPushFailed) + HtmlHelper::Link(url, url) + why};
    }
    case LM_U_CMD_PUSHFILE: {
        const auto& push = CommandAs<Quorlex::PushFile>(command);
        const std::u16string name = Wide(push.fna);
        std::u16string line;
        if (push.act == kPushActFile)
            line = TextWith(kFileFailedId, kFileFailed, name);
        else if (push.act == kPushActCapture)
            line = TextWith(kCaptureFailedId, kCaptureFailed, name);
        return FailedSendLine{ChattingActivity::kSystemError, line + why};
    }
    case LM_U_CMD_SENDFREUFILE:
        return FailedSendLine{ChattingActivity::kSystemNotice,
                              BusinessAgent::StoredFileLine(CommandAs<Quorlex::SendFreUFile>(command), false, why)};
    default:
        return std::nullopt;
    }
}

void LogNewsStands(const std::string& what, const std::string& visitorId, const Visitor* visitor)
{
    const std::string now = visitor ? "she stands in state " + std::to_string(visitor->state) + ", chat " +
                                          Platform::Utf16ToUtf8(visitor->chatID)
                                    : "she is gone";
    QuorlexBuilder::GetInstance().GetLoger().Warn(kModule,
                                                  what + " for visitor " + visitorId + " applies no more: " + now);
}

std::string AnswerTo(const LMUpMessage& command)
{
    return "the answer to up-command " + std::to_string(command.command);
}

} // namespace

Visitor* BusinessAgent::FindAsSent(const LMUpMessage& command, const std::string& visitorId) const
{
    Visitor* visitor = FindVisitor(visitorId);
    if (!visitor)
        return nullptr;
    const std::uint64_t mark = command.note.mark;
    const auto blocked = blockedVisitors_.find(visitorId);
    const bool held = blocked != blockedVisitors_.end() && blocked->second.pending.Holds(mark);
    return visitor->pending.Holds(mark) || held ? visitor : nullptr;
}

bool BusinessAgent::ChangePending(const std::string& visitorId, const std::function<bool(PendingStates&)>& change)
{
    Visitor* visitor = FindVisitor(visitorId);
    if (visitor && change(visitor->pending)) {
        if (visitor->pending.Shown() != visitor->state)
            ShowVisitorState(visitor, visitor->pending.Shown());
        return true;
    }
    // Held off line by a block, she comes back as the change leaves her.
    const auto blocked = blockedVisitors_.find(visitorId);
    return blocked != blockedVisitors_.end() && change(blocked->second.pending);
}

void BusinessAgent::Settle(const LMUpMessage& command, const std::string& visitorId, std::int32_t state)
{
    const std::uint64_t mark = command.note.mark;
    const bool applied = ChangePending(visitorId, [mark, state](PendingStates& pending) {
        return state == kStateUnder ? pending.Fail(mark) : pending.Settle(mark, state);
    });
    if (!applied)
        LogNewsStands(AnswerTo(command), visitorId, FindVisitor(visitorId));
}

void BusinessAgent::PutBack(const LMUpMessage& command, const std::string& visitorId)
{
    Settle(command, visitorId, kStateUnder);
}

void BusinessAgent::PutBackMarked(const LMUpMessage& command)
{
    std::vector<std::string> marked;
    for (const auto& [id, visitor] : visitors_) {
        if (FindAsSent(command, id))
            marked.push_back(id);
    }
    for (const std::string& id : marked)
        PutBack(command, id);
}

void BusinessAgent::ForgetTransfer(ChattingActivity& chat)
{
    chat.transferSource = nullptr;
    chat.transferTarget = nullptr;
}

void BusinessAgent::EndMyTransfers(const Visitor& visitor)
{
    const bool ended = ChangePending(
        visitor.visitorID, [](PendingStates& pending) { return pending.Drop(VISITOR_STATE_TRANSFERTOOTHERS); });
    if (!ended)
        LogNewsStands("a colleague's refusal of my transfer", visitor.visitorID, &visitor);
}

void BusinessAgent::EndMyInvitation(Visitor& visitor)
{
    const auto invited = [](std::int32_t state) {
        return state == VISITOR_STATE_INVITENOTRESPONSE || state == VISITOR_STATE_INVITING;
    };
    const bool ended = ChangePending(visitor.visitorID, [&invited](PendingStates& pending) {
        const bool dropped = pending.Drop(VISITOR_STATE_INVITING);
        if (!invited(pending.Settled()))
            return dropped;
        pending.Resettle(VISITOR_STATE_SURFER);
        return true;
    });
    if (!ended && invited(visitor.state))
        SetVisitorState(&visitor, VISITOR_STATE_SURFER);
}

// The server sends its news again after a re-login (the first poll from the session's start): a refusal no
// newer than one already told about her is that one again, and no answer to what I asked since.
bool BusinessAgent::IsNewRefusal(const LMDownMessage& refusal, const std::string& visitorId)
{
    const auto [told, first] = toldRefusals_.try_emplace(std::make_pair(refusal.type, visitorId), refusal.time);
    if (first)
        return true;
    if (refusal.time <= told->second)
        return false;
    told->second = refusal.time;
    return true;
}

Visitor* BusinessAgent::FindMyChatSentFor(const LMUpMessage& command, const std::string& visitorId) const
{
    Visitor* visitor = FindVisitorInMyChat(visitorId);
    return visitor && visitor->chatID == command.note.chatID ? visitor : nullptr;
}

ChattingActivity* BusinessAgent::ChatSentIn(const Visitor& visitor, const LMUpMessage& command) const
{
    // A chat passed to a colleague and my chat before it share the ID: only mine is the one written in.
    const auto sentIn = [&](const ChattingActivity* chat) {
        return chat && chat->chatOperator == myOperator_ && chat->chatID == command.note.chatID;
    };
    if (sentIn(visitor.currentChat))
        return visitor.currentChat;
    const auto found = std::find_if(visitor.finishedChats.rbegin(), visitor.finishedChats.rend(), sentIn);
    return found != visitor.finishedChats.rend() ? *found : nullptr;
}

bool BusinessAgent::AddAnswerLine(const LMUpMessage& command, const std::string& visitorId, std::int32_t kind,
                                  const std::u16string& html)
{
    Visitor* visitor = FindVisitor(visitorId);
    ChattingActivity* chat = visitor ? ChatSentIn(*visitor, command) : nullptr;
    if (!chat) {
        QuorlexBuilder::GetInstance().GetLoger().Warn(kModule, AnswerTo(command) + " goes into no chat: visitor " +
                                                                   visitorId + "'s chat " +
                                                                   Platform::Utf16ToUtf8(command.note.chatID) +
                                                                   " is gone");
        return false;
    }
    // The view shows her ended chats above the current one: a line in either reaches it.
    chat->AddSystemMsg(kind, html, 0);
    if (visitor == curVisitor_)
        OnCurChattingListChanged();
    return true;
}

void BusinessAgent::TellNotSent(const LMUpMessage& command)
{
    const std::string& visitorId = command.note.visitorID;
    QuorlexBuilder::GetInstance().GetLoger().Warn(kModule, "up-command " + std::to_string(command.command) +
                                                               " for visitor " + visitorId + "'s chat " +
                                                               Platform::Utf16ToUtf8(command.note.chatID) +
                                                               " is not sent: that chat is no longer mine");
    // Passed on, the chat goes on under its ID with a colleague; otherwise it ended, her next one begun or not.
    const Visitor* visitor = FindVisitor(visitorId);
    const ChattingActivity* now = visitor ? visitor->currentChat : nullptr;
    const bool passed =
        now && now->chatOperator && now->chatOperator != myOperator_ && now->chatID == command.note.chatID;
    const std::u16string why = passed ? TextWith(kNotSentChatPassedId, kNotSentChatPassed, now->chatOperator->name)
                                      : Language::UserText(kNotSentChatEndedId, kNotSentChatEnded);
    AddFailedSendLine(command, visitorId, why);
}

void BusinessAgent::AddFailedSendLine(const LMUpMessage& command, const std::string& visitorId,
                                      const std::u16string& why)
{
    if (const std::optional<FailedSendLine> line = FailedSendLineOf(command, why))
        AddAnswerLine(command, visitorId, line->kind, line->html);
}

std::u16string BusinessAgent::StoredFileLine(const Quorlex::SendFreUFile& command, bool sent, const std::u16string& why)
{
    const std::u16string name = Wide(command.fna);
    const std::u16string text = sent ? TextWith(kStoredFileSentId, kStoredFileSent, name)
                                     : TextWith(kStoredFileFailedId, kStoredFileFailed, name);
    return u"<font size='3' color='#999999'>" + text + why + u"</font>";
}

void BusinessAgent::LMUpResponseHander(std::unique_ptr<LMUpResponse> response)
{
    if (!response)
        return;
    if (response->message)
        HandleResponse(*response->message, response->result);
    OnUpResponse(*response);
}

void BusinessAgent::HandleResponse(LMUpMessage& command, std::int32_t result)
{
    switch (command.command) {
    case LM_U_CMD_LOGOUT:
        if (result == kFailed) {
            OnForceClose(0, Platform::Utf16ToUtf8(Language::UserText(kLogoutFailedId, kLogoutFailed)));
        } else if (result == kSucceeded) {
            myOperator_->status = OPERATOR_STATUS_OFFLINE;
            OnMyStatusChanged();
            OnForceClose(1, Platform::Utf16ToUtf8(Language::UserText(kLogoutDoneId, kLogoutDone)));
        }
        break;
    case LM_U_CMD_SENDMSG: {
        const auto& message = CommandAs<Quorlex::SendMsg>(command);
        OnOneTimeIdReply(command, result);
        if (result == kFailed)
            AddFailedSendLine(command, message.visitorID);
        break;
    }
    case LM_U_CMD_SENDMSGTOOPERATOR: {
        const auto& message = CommandAs<Quorlex::SendMsgToOperator>(command);
        OnOneTimeIdReply(command, result);
        if (result != kFailed)
            break;
        operatorTranscript_->AddSystemMsg(ChattingActivity::kSystemError, FailedContent(message.msgContent), 0,
                                          nullptr, nullptr);
        OnOperatorChattingListChanged();
        break;
    }
    case LM_U_CMD_PUSH: {
        const auto& push = CommandAs<Quorlex::Push>(command);
        OnOneTimeIdReply(command, result);
        if (result == kFailed)
            AddFailedSendLine(command, push.visitorID);
        break;
    }
    case LM_U_CMD_GETRANDOMID:
        OnOneTimeIdReply(command, result);
        break;
    case LM_U_CMD_PICKVISITOR:
        if (result == kFailed)
            PutBack(command, CommandAs<Quorlex::PickVisitor>(command).visitorID);
        break;
    case LM_U_CMD_CLOSEVISITORCHAT:
        if (result == kFailed)
            PutBack(command, CommandAs<Quorlex::CloseVisitorChat>(command).visitorID);
        break;
    case LM_U_CMD_INITIATEDCHAT:
        if (result == kFailed)
            PutBack(command, CommandAs<Quorlex::InitiatedChat>(command).visitorID);
        break;
    case LM_U_CMD_SETVIEWINSTANTTYPING: {
        const auto& typing = CommandAs<Quorlex::SetViewInstantTyping>(command);
        if (result != kFailed && result != kSucceeded)
            break;
        Visitor* visitor = FindMyChatSentFor(command, typing.visitorID);
        if (!visitor)
            break;
        visitor->currentChat->viewInstantTyping = result == kSucceeded ? typing.view : !typing.view;
        if (visitor == curVisitor_) {
            OnCurInstantTypingChanged();
            OnCurChattingListChanged();
        }
        break;
    }
    case LM_U_CMD_TRANSFERCHAT: {
        const auto& transfer = CommandAs<Quorlex::TransferChat>(command);
        if (Visitor* sentFor = FindVisitor(transfer.visitorID)) {
            ChattingActivity* chat = ChatSentIn(*sentFor, command);
            if (chat && chat->transferAskedMark == command.note.mark) {
                chat->transferAsked = nullptr;
                chat->transferAskedMark = 0;
            }
        }
        Visitor* visitor = FindAsSent(command, transfer.visitorID);
        if (result == kFailed) {
            PutBack(command, transfer.visitorID);
            // Looked up again after the state events; an earlier transfer the server took stands on.
            visitor = visitor ? FindVisitor(transfer.visitorID) : nullptr;
            if (visitor && visitor->currentChat && !visitor->pending.HasState(VISITOR_STATE_TRANSFERTOOTHERS))
                ForgetTransfer(*visitor->currentChat);
        } else if (result == kSucceeded && visitor && visitor->currentChat) {
            visitor->currentChat->transferSource = myOperator_;
            visitor->currentChat->transferTarget = FindOperator(transfer.operatorID);
        }
        break;
    }
    case LM_U_CMD_ACCEPTTRANSFER: {
        const auto& accept = CommandAs<Quorlex::AcceptTransfer>(command);
        if (result == kFailed)
            PutBack(command, accept.visitorID);
        else if (result == kSucceeded && !accept.accept)
            Settle(command, accept.visitorID,
                   myOperator_->monitoring ? VISITOR_STATE_MONITORED : VISITOR_STATE_CHATWITHOTHERS);
        break;
    }
    case LM_U_CMD_INVITEDCHAT: {
        const std::string& visitorId = CommandAs<Quorlex::InvitedChat>(command).visitorID;
        if (result == kFailed)
            PutBack(command, visitorId);
        else if (result == kSucceeded)
            Settle(command, visitorId, VISITOR_STATE_INVITENOTRESPONSE);
        break;
    }
    case LM_U_CMD_SETSTATUS:
        if (result == kSucceeded)
            SetOperatorStatus(myOperator_, CommandAs<Quorlex::SetStatus>(command).status);
        break;
    case LM_U_CMD_CHANGEPASSWORD:
        if (result == kSucceeded)
            SetMyOperatorPassword(CommandAs<Quorlex::ChangePassword>(command).newPassword);
        OnChangePasswordDone(result == kSucceeded);
        break;
    case LM_U_CMD_GETVISITORINFO: {
        const std::string& visitorId = CommandAs<Quorlex::GetVisitorInfo>(command).visitorID;
        if (result == kSucceeded) {
            visitorInfoRetries_.erase(visitorId);
        } else if (result == kFailed) {
            // A server that keeps failing would otherwise be asked at once without end.
            std::int32_t& retries = visitorInfoRetries_[visitorId];
            if (retries < kMaxVisitorInfoRetries) {
                ++retries;
                GetVisitorInfo(visitorId);
            } else {
                visitorInfoRetries_.erase(visitorId);
            }
        }
        break;
    }
    case LM_U_CMD_PUSHFILE:
        OnFilePushReply(command);
        OnPushFileResponse(CommandAs<Quorlex::PushFile>(command), result);
        break;
    case LM_U_CMD_DELFREUFILE:
        OnDelFreUFileDone(result);
        break;
    case LM_U_CMD_SENDFREUFILE:
        OnFilePushReply(command);
        OnSendFreUFileDone(CommandAs<Quorlex::SendFreUFile>(command), result);
        break;
    case LM_U_CMD_SENDQUESTIONARY:
        if (result == kSucceeded) {
            if (Visitor* visitor = FindVisitor(CommandAs<Quorlex::SendQuestionary>(command).visitorID))
                visitor->questionnaireSent = true;
        }
        break;
    case LM_U_CMD_SENDCOLLECTINFOTABLE:
        if (result == kSucceeded) {
            if (Visitor* visitor = FindVisitor(CommandAs<Quorlex::SendCollectInfoTable>(command).visitorID))
                visitor->infoTableSent = true;
        }
        break;
    case LM_U_CMD_MONITOROPERATOR:
        OnMonitorResponse(CommandAs<MonitorOperator>(command), result);
        break;
    case LM_U_CMD_CLOSEOPERATOR: {
        if (result == kFailed) {
            PutBackMarked(command);
        } else if (result == kSucceeded) {
            if (Operator* op = FindOperator(CommandAs<Quorlex::CloseOperator>(command).operatorID))
                OnOPMClosedOperator(op);
        }
        break;
    }
    case LM_U_CMD_UPLOADFAQ:
        OnUploadFAQDone(command, result == kSucceeded);
        break;
    case LM_U_CMD_UPLOADCANNEDURL:
        OnUploadCannedUrlDone(command, result == kSucceeded);
        break;
    case LM_U_CMD_UPLOADFAVOR:
        OnUploadFavorDone(command, result == kSucceeded);
        break;
    default:
        break;
    }
}

void BusinessAgent::OnPushFileResponse(const Quorlex::PushFile& push, std::int32_t result)
{
    if (push.isFreUFile == 1) {
        OnUploadFUFDone(result, push);
        return;
    }
    if (result != kFailed && result != kSucceeded)
        return;
    const std::u16string name = Wide(push.fna);
    std::u16string line;
    if (result == kFailed)
        line = FailedSendLineOf(push, {}).value().html;
    else
        line = push.act == kPushActFile ? TextWith(kFileDoneId, kFileDone, name)
                                        : TextWith(kCaptureDoneId, kCaptureDone, name);
    if (push.ptp == kPushFileToVisitor) {
        AddAnswerLine(push, push.pid,
                      result == kFailed ? ChattingActivity::kSystemError : ChattingActivity::kSystemNotice, line);
    } else if (push.ptp == OPERATOR_TYPE_NORMAL || push.ptp == OPERATOR_TYPE_ADMIN) {
        if (Operator* op = FindOperator(push.pid)) {
            operatorTranscript_->AddSystemMsg(ChattingActivity::kSystemError, line, 0, op, myOperator_);
            OnOperatorChattingListChanged();
        }
    }
}

void BusinessAgent::OnMonitorResponse(const MonitorOperator& monitor, std::int32_t result)
{
    Operator* op = FindOperator(monitor.operatorID);
    if (result == kFailed) {
        if (op)
            op->monitoredByMe = !monitor.monitor;
        PutBackMarked(monitor);
        return;
    }
    if (!op)
        return;
    if (result != kSucceeded)
        return;
    op->monitoredByMe = monitor.monitor;
    myOperator_->monitoring = monitor.monitor;
    const std::u16string heading =
        monitor.monitor ? TextWith(kMonitorStartId, kMonitorStart, op->name) : TextWith(kMonitorEndId, kMonitorEnd, op->name);
    // In the display zone, as every other line; the computer's own zone may differ.
    const std::u16string line =
        AgentLines::Stamped(heading, UnixDateTimeHelper::UnixTimeToDateTime(UnixDateTimeHelper::NowUnixTime()));
    for (const std::string& id : VisitorsOfOperatorChats(*op)) {
        Visitor* visitor = FindVisitor(id);
        if (!visitor || !visitor->currentChat)
            continue;
        visitor->currentChat->AddSystemMsg(ChattingActivity::kSystemHeading, line, 0);
        if (!IsOfferToMe(*visitor))
            SetVisitorState(visitor, monitor.monitor ? VISITOR_STATE_MONITORED : VISITOR_STATE_CHATWITHOTHERS);
    }
    if (monitor.monitor)
        OnMonitoringOperator(op);
    else
        OnUnMonitoringOperator(op);
}

} // namespace Kelmaride::Quorlex

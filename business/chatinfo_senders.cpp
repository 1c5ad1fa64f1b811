// The business agent's senders: one per up-command the operator or the agent itself sends.
#include "business/chatinfo.h"

#include <algorithm>
#include <utility>

#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "app/htmlhelper.h"
#include "app/quorlexbuilder.h"
#include "business/activity.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/pushfile.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// A page push within this many whole seconds of the chat's last one (or its start) is refused.
constexpr std::uint32_t kMinPushIntervalSeconds = 5;
constexpr std::uint32_t kMsPerSecond = 1000;
// Files to a visitor or an operator; screen captures and uploads to the server have no limit.
constexpr std::int64_t kMaxPushFileBytes = PushFile::kMaxSentFileBytes;

constexpr std::int32_t kPushFileToVisitor = 2;
// The peer type of a stored file sent to a visitor.
constexpr char kFileToVisitorPeer[] = "2";
constexpr std::int32_t kPushActFile = 0;
constexpr std::int32_t kPushActCapture = 1;
constexpr std::int32_t kToServerChat = 0;
constexpr std::int32_t kToServerStoredFile = 1;

constexpr std::int32_t kPushTooOftenId = 50340;
constexpr char16_t kPushTooOften[] = u"您不能频繁推送页面";
constexpr std::int32_t kPushedPageId = 50341;
constexpr char16_t kPushedPage[] = u"您推送了一个页面";
constexpr std::int32_t kQuestionarySentId = 50342;
constexpr char16_t kQuestionarySent[] = u"您推送了一个调查表";
constexpr std::int32_t kInfoTableSentId = 50343;
constexpr char16_t kInfoTableSent[] = u"您推送了一个信息收集表";
constexpr std::int32_t kFileTooLargeId = 50325;
constexpr char16_t kFileTooLarge[] = u"您不能传送超过5M的文件！";
constexpr std::int32_t kSendingFileId = 50326;
constexpr char16_t kSendingFile[] = u"正在传送文件";
constexpr std::int32_t kSendingCaptureId = 50327;
constexpr char16_t kSendingCapture[] = u"正在传送截屏图片";

bool IsChattingWithMe(const Visitor& visitor)
{
    return visitor.state == VISITOR_STATE_CHATWITHME || visitor.state == VISITOR_STATE_TRANSFERTOOTHERS ||
           visitor.state == VISITOR_STATE_PICKING;
}

std::u16string Wide(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

std::string Narrow(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

// The command noted with the visitor's chat it is sent for: its answer writes into that chat only.
template <class Command> std::unique_ptr<Command> ForChat(std::unique_ptr<Command> command, const Visitor& visitor)
{
    command->note.visitorID = visitor.visitorID;
    command->note.chatID = visitor.chatID;
    return command;
}

// "text" followed by a link to the path, the path escaped as the link's text and URL.
std::u16string TextAndLink(std::int32_t id, const char16_t* builtIn, const std::string& path)
{
    return Language::UserText(id, builtIn) + HtmlHelper::Link(Wide(path), Wide(path));
}

} // namespace

ChattingActivity* BusinessAgent::CurrentChat() const
{
    return curVisitor_ ? curVisitor_->currentChat : nullptr;
}

Operator* BusinessAgent::CurrentChatOperator() const
{
    const ChattingActivity* chat = CurrentChat();
    return chat ? chat->chatOperator : nullptr;
}

ChattingActivity* BusinessAgent::MyCurrentChat() const
{
    return curVisitor_ && IsMyChat(*curVisitor_) ? curVisitor_->currentChat : nullptr;
}

bool BusinessAgent::IsMyChat(const Visitor& visitor) const
{
    return visitor.currentChat && myOperator_ && visitor.currentChat->chatOperator == myOperator_;
}

Visitor* BusinessAgent::FindVisitorInNotedChat(const ChatNote& chat) const
{
    Visitor* visitor = FindVisitor(chat.visitorId);
    return visitor && visitor->chatID == chat.chatId ? visitor : nullptr;
}

Visitor* BusinessAgent::FindNotedChat(const ChatNote& chat) const
{
    Visitor* visitor = FindVisitorInNotedChat(chat);
    return visitor && ChatNote::Of(*visitor).operatorId == chat.operatorId ? visitor : nullptr;
}

bool BusinessAgent::HandOver(std::unique_ptr<LMUpMessage> command)
{
    const std::int32_t number = command->command;
    if (controller_ && controller_->HandOver(std::move(command)))
        return true;
    QuorlexBuilder::GetInstance().GetLoger().Warn("BusinessAgent::HandOver",
                                                  "no sending thread: up-command " + std::to_string(number) +
                                                      " was dropped");
    return false;
}

bool BusinessAgent::PostAndHandOver(std::unique_ptr<LMUpMessage> command)
{
    OnUpMessagePosted(*command);
    return HandOver(std::move(command));
}

void BusinessAgent::AddChatLine(Visitor* visitor, std::int32_t kind, const std::u16string& html)
{
    visitor->currentChat->AddSystemMsg(kind, html, 0);
    if (visitor == curVisitor_)
        OnCurChattingListChanged();
}

std::vector<std::string> BusinessAgent::VisitorsOfOperatorChats(const Operator& op) const
{
    std::vector<std::string> ids;
    for (const ChattingActivity* chat : op.currentChats) {
        if (chat->visitor && chat->visitor->currentChat == chat)
            ids.push_back(chat->visitor->visitorID);
    }
    return ids;
}

// Held off line by a block, she is an offer as the block keeps her.
bool BusinessAgent::IsOfferToMe(const Visitor& visitor) const
{
    const auto blocked = blockedVisitors_.find(visitor.visitorID);
    const std::int32_t state = blocked != blockedVisitors_.end() ? blocked->second.pending.Shown() : visitor.state;
    return state == VISITOR_STATE_TRANSFERTOME || state == VISITOR_STATE_ACCEPTINGTRANSFER ||
           state == VISITOR_STATE_REFUSINGTRANSFER;
}

void BusinessAgent::SetStateOfOperatorChats(const Operator& op, std::int32_t state, std::uint64_t mark)
{
    // Looked up afresh each time: a state-event handler may remove a visitor meanwhile.
    for (const std::string& id : VisitorsOfOperatorChats(op)) {
        Visitor* visitor = FindVisitor(id);
        if (visitor && !IsOfferToMe(*visitor))
            SetProvisionalState(visitor, state, mark);
    }
}

void BusinessAgent::SendProvisional(Visitor& visitor, std::unique_ptr<LMUpMessage> command, std::int32_t state)
{
    const std::uint64_t mark = ++lastStateMark_;
    command->note = {visitor.visitorID, visitor.chatID, state, mark};
    PostAndHandOver(std::move(command));
    SetProvisionalState(&visitor, state, mark);
}

void BusinessAgent::SendOnOperatorChats(const Operator& op, std::unique_ptr<LMUpMessage> command, std::int32_t state)
{
    const std::uint64_t mark = ++lastStateMark_;
    command->note.stateSet = state;
    command->note.mark = mark;
    PostAndHandOver(std::move(command));
    SetStateOfOperatorChats(op, state, mark);
}

void BusinessAgent::SetViewInstantTyping(bool view)
{
    if (!MyCurrentChat())
        return;
    PostAndHandOver(ForChat(std::make_unique<Quorlex::SetViewInstantTyping>(curVisitor_->visitorID, view), *curVisitor_));
}

void BusinessAgent::SetStatus(std::int32_t status)
{
    PostAndHandOver(std::make_unique<Quorlex::SetStatus>(status));
}

void BusinessAgent::Logout()
{
    PostAndHandOver(std::make_unique<Quorlex::Logout>());
}

void BusinessAgent::ChangePassword(const std::string& oldPassword, const std::string& newPassword)
{
    PostAndHandOver(std::make_unique<Quorlex::ChangePassword>(oldPassword, newPassword));
}

void BusinessAgent::GetVisitorInfo(const std::string& visitorId)
{
    if (!curVisitor_)
        return;
    PostAndHandOver(std::make_unique<Quorlex::GetVisitorInfo>(visitorId));
}

void BusinessAgent::Typing()
{
    if (!MyCurrentChat())
        return;
    PostAndHandOver(std::make_unique<Quorlex::Typing>(curVisitor_->visitorID));
}

std::string BusinessAgent::CurVisitorId() const
{
    return curVisitor_ ? curVisitor_->visitorID : std::string();
}

Visitor* BusinessAgent::FindVisitorInChat(const std::string& visitorId) const
{
    Visitor* visitor = FindVisitor(visitorId);
    return visitor && visitor->currentChat ? visitor : nullptr;
}

// A chat a colleague has taken over keeps its ID: what the operator does to his chat must not reach hers.
Visitor* BusinessAgent::FindVisitorInMyChat(const std::string& visitorId) const
{
    Visitor* visitor = FindVisitor(visitorId);
    return visitor && IsMyChat(*visitor) ? visitor : nullptr;
}

// The offer is a colleague's chat by design: the answer goes to her, not through the check of my chats.

void BusinessAgent::TransferChat(const std::string& operatorId, const std::string& reason)
{
    TransferChat(CurVisitorId(), operatorId, reason);
}

void BusinessAgent::TransferChat(const std::string& visitorId, const std::string& operatorId,
                                 const std::string& reason)
{
    Visitor* visitor = FindVisitorInMyChat(visitorId);
    if (!visitor)
        return;
    // The one the server took stands until it takes this one in its place; its colleague is known till then.
    ChattingActivity* chat = visitor->currentChat;
    chat->transferAsked = FindOperator(operatorId);
    chat->transferAskedMark = lastStateMark_ + 1; // the mark SendProvisional gives
    SendProvisional(*visitor, std::make_unique<Quorlex::TransferChat>(visitor->visitorID, operatorId, reason),
                    VISITOR_STATE_TRANSFERTOOTHERS);
}

void BusinessAgent::AcceptTransfer(bool view)
{
    AcceptTransfer(CurVisitorId(), view);
}

void BusinessAgent::AcceptTransfer(const std::string& visitorId, bool view)
{
    AnswerTransfer(visitorId, true, view, "");
}

void BusinessAgent::RefuseTransfer(const std::string& reason)
{
    RefuseTransfer(CurVisitorId(), reason);
}

void BusinessAgent::RefuseTransfer(const std::string& visitorId, const std::string& reason)
{
    AnswerTransfer(visitorId, false, false, reason);
}

void BusinessAgent::AnswerTransfer(const std::string& visitorId, bool accept, bool view, const std::string& reason)
{
    Visitor* visitor = FindVisitorInChat(visitorId);
    if (!visitor)
        return;
    const ChattingActivity* chat = visitor->currentChat;
    const std::string operatorId = chat->chatOperator ? Narrow(chat->chatOperator->serverID) : std::string();
    SendProvisional(*visitor, std::make_unique<Quorlex::AcceptTransfer>(operatorId, visitor->visitorID, accept, view, reason),
                    accept ? VISITOR_STATE_ACCEPTINGTRANSFER : VISITOR_STATE_REFUSINGTRANSFER);
}

void BusinessAgent::PickVisitor(Visitor* visitor)
{
    if (!visitor)
        return;
    SendProvisional(*visitor, std::make_unique<Quorlex::PickVisitor>(visitor->visitorID), VISITOR_STATE_PICKING);
}

void BusinessAgent::CloseVisitorChat(bool popSurvey)
{
    CloseVisitorChat(CurVisitorId(), popSurvey);
}

void BusinessAgent::CloseVisitorChat(const std::string& visitorId, bool popSurvey)
{
    Visitor* visitor = FindVisitorInMyChat(visitorId);
    if (!visitor)
        return;
    SendProvisional(*visitor, std::make_unique<Quorlex::CloseVisitorChat>(visitor->visitorID, popSurvey),
                    VISITOR_STATE_CLOSING);
}

void BusinessAgent::InvitedChat()
{
    InvitedChat(CurVisitorId());
}

void BusinessAgent::InvitedChat(const std::string& visitorId)
{
    Visitor* visitor = FindVisitor(visitorId);
    if (!visitor)
        return;
    SendProvisional(*visitor, std::make_unique<Quorlex::InvitedChat>(visitor->visitorID), VISITOR_STATE_INVITING);
}

void BusinessAgent::InitiatedChat()
{
    InitiatedChat(CurVisitorId());
}

void BusinessAgent::InitiatedChat(const std::string& visitorId)
{
    Visitor* visitor = FindVisitor(visitorId);
    if (!visitor)
        return;
    SendProvisional(*visitor, std::make_unique<Quorlex::InitiatedChat>(visitor->visitorID),
                    VISITOR_STATE_INITIATING);
}

// The ID a command would carry is mine: a receipt may have given me the ID a colleague's entry holds, so her
// entry is no proof that the server would act on someone else.
bool BusinessAgent::IsMyServerId(const std::string& operatorId) const
{
    return operatorId == GetMyOperatorServerID();
}

// The colleague of the current chat, never one whose ID is mine.
Operator* BusinessAgent::CurrentChatColleague() const
{
    Operator* op = CurrentChatOperator();
    return op && !IsMyServerId(Narrow(op->serverID)) ? op : nullptr;
}

// Monitoring acts on a colleague's chats by design: none of the three passes the check of my chats.
void BusinessAgent::MonitorCurOperator()
{
    if (Operator* op = CurrentChatColleague())
        SendOnOperatorChats(*op, std::make_unique<MonitorOperator>(Narrow(op->serverID), true),
                            VISITOR_STATE_MONITORING);
}

void BusinessAgent::UnMonitorCurOperator()
{
    if (Operator* op = CurrentChatColleague())
        SendOnOperatorChats(*op, std::make_unique<MonitorOperator>(Narrow(op->serverID), false),
                            VISITOR_STATE_UNMONITORING);
}

void BusinessAgent::CloseCurOperator()
{
    if (const Operator* op = CurrentChatColleague())
        CloseChatOperator(Narrow(op->serverID));
}

// Never my own operator: that would put every chat of mine into closing.
void BusinessAgent::CloseChatOperator(const std::string& operatorId)
{
    Operator* op = FindOperator(operatorId);
    if (op == nullptr || op == myOperator_ || IsMyServerId(Narrow(op->serverID)))
        return;
    SendOnOperatorChats(*op, std::make_unique<Quorlex::CloseOperator>(Narrow(op->serverID)),
                        VISITOR_STATE_CLOSINGOPERATOR);
}

void BusinessAgent::CloseOperator(const std::string& operatorId)
{
    if (IsMyServerId(operatorId))
        return;
    PostAndHandOver(std::make_unique<Quorlex::CloseOperator>(operatorId));
}

std::uint64_t BusinessAgent::UploadFAQ(const std::string& xml)
{
    PostAndHandOver(std::make_unique<Quorlex::UploadFAQ>(xml, ++lastUpload_));
    return lastUpload_;
}

std::uint64_t BusinessAgent::UploadCannedUrl(const std::string& xml)
{
    PostAndHandOver(std::make_unique<Quorlex::UploadCannedUrl>(xml, ++lastUpload_));
    return lastUpload_;
}

void BusinessAgent::UploadFavor(const std::string& xml)
{
    PostAndHandOver(std::make_unique<Quorlex::UploadFavor>(xml));
}

void BusinessAgent::ConnectivityTest()
{
    PostAndHandOver(std::make_unique<Quorlex::ConnectivityTest>());
    SendQueuedMsg();
}

void BusinessAgent::GetFAQ()
{
    PostAndHandOver(std::make_unique<Quorlex::GetFAQ>(GetFaqVersion()));
}

void BusinessAgent::GetCannedUrl()
{
    PostAndHandOver(std::make_unique<Quorlex::GetCannedUrl>(GetCannedUrlVersion()));
}

void BusinessAgent::SendFreUFile(const std::string& ptp, const std::string& pid, const std::string& fid,
                                 const std::string& fna, std::int32_t fsz)
{
    auto command = std::make_unique<Quorlex::SendFreUFile>(ptp, pid, fid, fna, fsz);
    if (ptp == kFileToVisitorPeer) {
        const Visitor* visitor = FindVisitorInMyChat(pid);
        if (!visitor)
            return;
        command = ForChat(std::move(command), *visitor);
    }
    // The retry thread fetches a one-time ID of its own for it, as a file push does.
    Enqueue(filePushQueue_, std::move(command), false);
}

void BusinessAgent::DelFreUFile(const std::string& fileList)
{
    HandOver(std::make_unique<Quorlex::DelFreUFile>(EncodeHelper::UrlEncodeUtf8(fileList)));
}

void BusinessAgent::GetVisitorInfoUrl()
{
    HandOver(std::make_unique<VisitorInfoUrl>());
}

bool BusinessAgent::SendMsg(Visitor* visitor, const std::u16string& transcriptHtml, const std::string& content)
{
    if (!visitor || !IsMyChat(*visitor))
        return false;
    Enqueue(sendMsgQueue_, ForChat(std::make_unique<Quorlex::SendMsg>(visitor->visitorID, content), *visitor));
    visitor->currentChat->AddOperatorMsg(transcriptHtml, 0);
    if (visitor == curVisitor_)
        OnCurChattingListChanged();
    return true;
}

void BusinessAgent::SendMsgToOperator(const std::string& operatorId, const std::u16string& text)
{
    Enqueue(sendMsgToOperatorQueue_, std::make_unique<Quorlex::SendMsgToOperator>(operatorId, Narrow(text)));
    operatorTranscript_->AddMsg(text, myOperator_, 0, operatorId.empty() ? nullptr : FindOperator(operatorId));
    OnOperatorChattingListChanged();
}

void BusinessAgent::Push(const std::u16string& url)
{
    ChattingActivity* chat = MyCurrentChat();
    if (!chat)
        return;
    const std::uint32_t now = Platform::GetTickCount();
    // Unsigned arithmetic keeps the interval right across the tick's wrap.
    if ((now - chat->lastPushTick) / kMsPerSecond < kMinPushIntervalSeconds) {
        AddChatLine(curVisitor_, ChattingActivity::kSystemError, Language::UserText(kPushTooOftenId, kPushTooOften));
        return;
    }
    chat->lastPushTick = now;
    Enqueue(pushQueue_, ForChat(std::make_unique<Quorlex::Push>(curVisitor_->visitorID, Narrow(url)), *curVisitor_));
    AddChatLine(curVisitor_, ChattingActivity::kSystemNotice,
                Language::UserText(kPushedPageId, kPushedPage) + u":" + HtmlHelper::Link(url, url));
}

void BusinessAgent::SendQuestionary()
{
    SendQuestionary(CurVisitorId());
}

void BusinessAgent::SendQuestionary(const std::string& visitorId)
{
    Visitor* visitor = FindVisitorInMyChat(visitorId);
    if (!visitor)
        return;
    auto command = std::make_unique<Quorlex::SendQuestionary>(visitor->visitorID);
    OnUpMessagePosted(*command);
    HandOver(std::move(command));
    AddChatLine(visitor, ChattingActivity::kSystemNotice, Language::UserText(kQuestionarySentId, kQuestionarySent));
}

void BusinessAgent::SendCollectInfoTable()
{
    SendCollectInfoTable(CurVisitorId());
}

void BusinessAgent::SendCollectInfoTable(const std::string& visitorId)
{
    Visitor* visitor = FindVisitorInMyChat(visitorId);
    if (!visitor)
        return;
    auto command = std::make_unique<Quorlex::SendCollectInfoTable>(visitor->visitorID);
    OnUpMessagePosted(*command);
    HandOver(std::move(command));
    AddChatLine(visitor, ChattingActivity::kSystemNotice, Language::UserText(kInfoTableSentId, kInfoTableSent));
}

void BusinessAgent::PushFile(const std::string& path, std::int32_t toServer)
{
    if (toServer == kToServerStoredFile) {
        Enqueue(filePushQueue_,
                std::make_unique<Quorlex::PushFile>(GetMyOperatorServerID(), kPushFileToVisitor, path, kPushActFile,
                                                    GetOneTimeID(), 1, GetSessionID()),
                false);
        return;
    }
    if (toServer == kToServerChat)
        PushFileToVisitor(CurVisitorId(), path);
}

void BusinessAgent::PushFileToVisitor(const std::string& visitorId, const std::string& path)
{
    Visitor* visitor = FindVisitorInMyChat(visitorId);
    if (!visitor)
        return;
    auto command = std::make_unique<Quorlex::PushFile>(visitor->visitorID, kPushFileToVisitor, path, kPushActFile,
                                                       GetOneTimeID(), 0, GetSessionID());
    if (command->fsz > kMaxPushFileBytes) {
        command.reset(); // closes the file
        AddChatLine(visitor, ChattingActivity::kSystemNotice, Language::UserText(kFileTooLargeId, kFileTooLarge));
        return;
    }
    Enqueue(filePushQueue_, ForChat(std::move(command), *visitor));
    AddChatLine(visitor, ChattingActivity::kSystemNotice, TextAndLink(kSendingFileId, kSendingFile, path));
}

void BusinessAgent::PushFileToOperator(const std::string& operatorId, const std::string& path)
{
    Operator* op = FindOperator(operatorId);
    if (!op)
        return;
    auto command = std::make_unique<Quorlex::PushFile>(operatorId, op->type, path, kPushActFile, GetOneTimeID(), 0,
                                                       GetSessionID());
    if (command->fsz > kMaxPushFileBytes) {
        command.reset(); // closes the file
        operatorTranscript_->AddSystemMsg(ChattingActivity::kSystemNotice,
                                          Language::UserText(kFileTooLargeId, kFileTooLarge), 0, op, myOperator_);
    } else {
        Enqueue(filePushQueue_, std::move(command));
        operatorTranscript_->AddSystemMsg(ChattingActivity::kSystemNotice,
                                          TextAndLink(kSendingFileId, kSendingFile, path), 0, op, myOperator_);
    }
    OnOperatorChattingListChanged();
}

BusinessAgent::CapturePush BusinessAgent::PushCapturePicture(const ChatNote& chat, const std::string& path)
{
    Visitor* visitor = FindVisitorInNotedChat(chat);
    if (!visitor || !visitor->currentChat)
        return CapturePush::ChatGone;
    if (!IsMyChat(*visitor) || visitor != FindNotedChat(chat))
        return CapturePush::NotMyChat;
    Enqueue(filePushQueue_, ForChat(std::make_unique<Quorlex::PushFile>(visitor->visitorID, kPushFileToVisitor, path,
                                                                        kPushActCapture, GetOneTimeID(), 0,
                                                                        GetSessionID()),
                                    *visitor));
    AddChatLine(visitor, ChattingActivity::kSystemNotice,
                TextAndLink(kSendingCaptureId, kSendingCapture, path) + HtmlHelper::ImageLink(Wide(path)));
    return CapturePush::Pushed;
}

std::int32_t BusinessAgent::GetMyChatCount() const
{
    return static_cast<std::int32_t>(std::count_if(visitors_.begin(), visitors_.end(),
                                                   [](const auto& entry) { return IsChattingWithMe(*entry.second); }));
}

Visitor* BusinessAgent::FindVisitorByUserId(const std::string& userId) const
{
    for (const auto& [id, visitor] : visitors_) {
        if (visitor->trustedUserID == userId)
            return visitor.get();
    }
    return nullptr;
}

Visitor* BusinessAgent::GetChatVisitorByWaitRank(std::int32_t n) const
{
    std::vector<Visitor*> chatting;
    for (const auto& [id, visitor] : visitors_) {
        if (IsChattingWithMe(*visitor))
            chatting.push_back(visitor.get());
    }
    std::stable_sort(chatting.begin(), chatting.end(),
                     [](const Visitor* a, const Visitor* b) { return a->unansweredSeconds < b->unansweredSeconds; });
    const auto count = static_cast<std::int64_t>(chatting.size());
    const std::int64_t position = count - n;
    if (n <= 0 || position < 0)
        return nullptr;
    return chatting[static_cast<std::size_t>(position)];
}

void BusinessAgent::SetMainWindow(Platform::HWND window)
{
    if (controller_)
        controller_->SetMainWindow(window);
}

} // namespace Kelmaride::Quorlex

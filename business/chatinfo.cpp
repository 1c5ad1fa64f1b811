#include "business/chatinfo.h"

#include <cmath>
#include <utility>

#include "app/hotkeyconfig2.h"
#include "business/activity.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "comm/up/lmupcommand.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

BusinessAgent* TheBusinessAgent = nullptr;

namespace {

constexpr char kMaxWindowHotKeyName[] = "maxwindow";
// The chat IDs a visitor carries before and outside any chat.
constexpr char kNoChatId[] = "-1";
constexpr char kZeroChatId[] = "0";

// The right to handle visitor chats ("1_1"); without it I am away whenever I am on line.
constexpr std::size_t kChatRightFlag = 0;

// The balloon kinds of the matters a state change ends, and the waiting summary's ID.
constexpr std::int32_t kBalloonTransfer = 0;
constexpr std::int32_t kBalloonWaiting = 7;
constexpr char kBalloonWaitingId[] = "7";

template <typename Map> std::vector<std::string> KeysOf(const Map& map)
{
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

} // namespace

BusinessAgent::BusinessAgent(const AgentControllerFactory& makeController)
    : ownMyOperator_(std::make_unique<Operator>(std::u16string())),
      operatorTranscript_(std::make_unique<OperatorChattingActivity>(ownMyOperator_.get())),
      waitForEvalueList_(std::make_unique<TWaitForEvalueList>())
{
    myOperator_ = ownMyOperator_.get();
    TheBusinessAgent = this;
    Net::SetSessionSource(this);
    // Last: the controller starts threads that may read the agent, so every field exists by then.
    if (makeController)
        controller_ = makeController(*this);
}

BusinessAgent::~BusinessAgent()
{
    // The controller's threads stop and are joined here; nothing below can be read by a worker, and no
    // request of theirs goes out without the session.
    controller_.reset();
    if (TheBusinessAgent == this)
        TheBusinessAgent = nullptr;
    Net::SetSessionSource(nullptr);
    sendMsgQueue_.clear();
    sendMsgToOperatorQueue_.clear();
    pushQueue_.clear();
    filePushQueue_.clear();
    curVisitor_ = nullptr;
    visitors_.clear();
    myOperator_ = nullptr;
    operators_.clear();
    ownMyOperator_.reset();
    activities_.clear();
    operatorTranscript_.reset();
    waitForEvalueList_.reset();
    maxWindowHotKey_.reset();
}

void BusinessAgent::SetMyOperatorServerID(const std::string& serverId)
{
    const std::string oldKey = Platform::Utf16ToUtf8(myOperator_->serverID);
    myOperator_->serverID = Platform::Utf8ToUtf16(serverId);
    session_.Set(&Session::myServerID, serverId);
    if (!ownMyOperator_)
        RekeyMyOperator(oldKey, serverId);
}

// A re-login or a login receipt may give me a new server ID: the map must find me under it, or the
// next status of that ID would enter a second me and messages naming it would find nobody. The entry
// moves as it is, so every pointer to my operator stays valid.
void BusinessAgent::RekeyMyOperator(const std::string& oldKey, const std::string& newKey)
{
    if (oldKey == newKey)
        return;
    const auto found = operators_.find(oldKey);
    // Another operator already shown under the new ID keeps it; I stay where I was.
    if (found == operators_.end() || found->second.get() != myOperator_ || operators_.contains(newKey))
        return;
    auto entry = operators_.extract(found);
    entry.key() = newKey;
    operators_.insert(std::move(entry));
}

void BusinessAgent::SetMyOperatorLoginID(const std::string& loginId)
{
    myOperator_->loginID = Platform::Utf8ToUtf16(loginId);
    session_.Set(&Session::myLoginID, loginId);
}

void BusinessAgent::SetMyOperatorPassword(const std::string& password)
{
    myOperator_->password = Platform::Utf8ToUtf16(password);
    session_.Set(&Session::myPassword, password);
}

void BusinessAgent::SetPollPeriod(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        return;
    session_.Set(&Session::pollPeriod, seconds);
}

Visitor* BusinessAgent::FindVisitor(const std::string& visitorId) const
{
    if (Platform::Trim(visitorId).empty())
        return nullptr;
    const auto found = visitors_.find(visitorId);
    return found == visitors_.end() ? nullptr : found->second.get();
}

Visitor* BusinessAgent::FindVisitorByChatId(const std::string& chatId) const
{
    const std::string trimmed = Platform::Trim(chatId);
    if (trimmed.empty() || trimmed == kZeroChatId || trimmed == kNoChatId)
        return nullptr;
    const std::u16string wanted = Platform::Utf8ToUtf16(chatId);
    for (const auto& [id, visitor] : visitors_) {
        if (visitor->chatID == wanted)
            return visitor.get();
        for (const ChatDesc& row : visitor->chatHistory) {
            if (row.mid == wanted)
                return visitor.get();
        }
    }
    return nullptr;
}

Operator* BusinessAgent::FindOperator(const std::string& serverId) const
{
    const auto found = operators_.find(serverId);
    return found == operators_.end() ? nullptr : found->second.get();
}

bool BusinessAgent::HoldsEndedChatDraft(const Visitor& visitor) const
{
    const ChattingActivity* chat = visitor.currentChat;
    return !visitor.pendingInput.empty() && (chat == nullptr || chat->chatOperator != myOperator_);
}

void BusinessAgent::SetCurVisitor(Visitor* visitor)
{
    InternalSetCurVisitor(visitor);
}

void BusinessAgent::InternalSetCurVisitor(Visitor* visitor)
{
    bool allow = true;
    OnCurVisitorChanging(curVisitor_, visitor, allow);
    if (!allow)
        return;
    curVisitor_ = visitor;
    OnCurVisitorChanged();
    // A handler may have selected another visitor meanwhile; its own selection has fired the rest.
    if (curVisitor_ != visitor || !visitor)
        return;
    OnVisitorStateChanged(visitor);
    OnCurVisitorStateChanged();
    OnCurChattingListChanged();
    OnCurTracingListChanged();
    if (visitor->currentChat)
        OnCurInstantTypingChanged();
    OnPersonInformation();
}

bool BusinessAgent::Waits(std::int32_t state)
{
    return state == VISITOR_STATE_WAITFOR || state == VISITOR_STATE_PICKING;
}

void BusinessAgent::SetVisitorState(Visitor* visitor, std::int32_t state)
{
    visitor->pending.Reset(state);
    ShowVisitorState(visitor, state);
}

void BusinessAgent::SetProvisionalState(Visitor* visitor, std::int32_t state, std::uint64_t mark)
{
    visitor->pending.Push(mark, state, visitor->state);
    ShowVisitorState(visitor, state);
}

void BusinessAgent::ShowVisitorState(Visitor* visitor, std::int32_t state)
{
    NoteVisitorStateChange(visitor);
    visitor->previousState = visitor->state;
    visitor->state = state;
    OnVisitorStateChanged(visitor);
    EndLeftMatters(*visitor);
    if (visitor != curVisitor_)
        return;
    OnCurVisitorStateChanged();
    if (visitor->currentChat) {
        OnCurInstantTypingChanged();
        OnCurChattingListChanged();
        OnCurTracingListChanged();
    }
}

// Whatever took a visitor out of waiting or out of an offer to me (a pick, a colleague, its chat ending,
// its leaving), the notices about it end here, once.
void BusinessAgent::EndLeftMatters(const Visitor& visitor)
{
    if (Waits(visitor.previousState) && !Waits(visitor.state))
        OnDelBalloonMsg(kBalloonWaitingId, kBalloonWaiting);
    if (visitor.previousState == VISITOR_STATE_TRANSFERTOME && visitor.state != VISITOR_STATE_TRANSFERTOME)
        OnDelBalloonMsg(visitor.visitorID, kBalloonTransfer);
}

// A colleague who goes takes her offers with her; they are filed under their visitors.
void BusinessAgent::EndOffersOf(const Operator& op)
{
    for (const std::string& id : KeysOf(visitors_)) {
        const Visitor* visitor = FindVisitor(id);
        if (visitor != nullptr && visitor->state == VISITOR_STATE_TRANSFERTOME && visitor->currentChat != nullptr &&
            visitor->currentChat->chatOperator == &op)
            OnDelBalloonMsg(id, kBalloonTransfer);
    }
}

bool BusinessAgent::IsMe(const Operator& op) const
{
    return !op.loginID.empty() && op.loginID == myOperator_->loginID;
}

void BusinessAgent::SetOperatorStatus(Operator* op, std::int32_t status)
{
    ChangeOperatorStatus(op, status, true);
}

void BusinessAgent::ChangeOperatorStatus(Operator* op, std::int32_t status, bool announceOffline)
{
    const std::int32_t before = op->status;
    // Without the right to chat I may be away at most, but off line stays off line: a lost connection
    // or a forced close must not show me as present.
    const bool forcedAway = IsMe(*op) && myOperator_->type != OPERATOR_TYPE_ADMIN &&
                            !myOperator_->rights[kChatRightFlag] && status != OPERATOR_STATUS_OFFLINE;
    if (forcedAway) {
        myOperator_->status = OPERATOR_STATUS_AWAY;
        op->status = OPERATOR_STATUS_AWAY;
    } else {
        op->status = status;
    }
    OnOperatorStatusChanged(op);
    if (op == myOperator_) {
        OnMyStatusChanged();
    } else if (op->status == OPERATOR_STATUS_ONLINE) {
        OnOperatorOnline(op);
    } else if (op->status == OPERATOR_STATUS_OFFLINE) {
        op->monitoredByMe = false;
        if (before != OPERATOR_STATUS_OFFLINE)
            EndOffersOf(*op);
        // Only a colleague who was there can leave.
        if (announceOffline && before != OPERATOR_STATUS_OFFLINE)
            OnOperatorOffline(op);
    }
    if (curVisitor_)
        OnCurVisitorStateChanged();
}

void BusinessAgent::OnConnectionLost()
{
    // By key, looked up afresh each time: a handler may remove a visitor or an operator meanwhile.
    for (const std::string& id : KeysOf(visitors_)) {
        if (Visitor* visitor = FindVisitor(id))
            SetVisitorState(visitor, VISITOR_STATE_OFFLINE);
    }
    SetCurVisitor(curVisitor_);
    for (const std::string& id : KeysOf(operators_)) {
        if (Operator* op = FindOperator(id))
            ChangeOperatorStatus(op, OPERATOR_STATUS_OFFLINE, false);
    }
    OnConnectionStatusChanged(false);
}

void BusinessAgent::OnConnectionRestored()
{
    // A chain command still out is answered in any case (every command handed to the workers is), and its
    // reply moves the chain on; a second chain beside it would send with an ID the server has replaced.
    randomIdFailures_ = 0;
    GetRandomID();
    // The re-login has set my status without a word: the windows still show me off line.
    SetOperatorStatus(myOperator_, myOperator_->status);
    OnConnectionStatusChanged(true);
}

void BusinessAgent::InitMaxWindowHotKey(Platform::HWND owner)
{
    if (!maxWindowHotKey_)
        maxWindowHotKey_ = std::make_unique<HotKeyConfig2>(owner, kMaxWindowHotKeyName);
}

bool BusinessAgent::EnterMyOperator()
{
    if (!ownMyOperator_)
        return true;
    const std::string key = Platform::Utf16ToUtf8(ownMyOperator_->serverID);
    if (operators_.contains(key))
        return false;
    operators_.emplace(key, std::move(ownMyOperator_));
    return true;
}

Visitor* BusinessAgent::AddVisitor(std::unique_ptr<Visitor> visitor)
{
    const std::string key = visitor->visitorID;
    const auto [entry, added] = visitors_.try_emplace(key, std::move(visitor));
    return added ? entry->second.get() : nullptr;
}

Operator* BusinessAgent::AddOperator(std::unique_ptr<Operator> op)
{
    const std::string key = Platform::Utf16ToUtf8(op->serverID);
    const auto [entry, added] = operators_.try_emplace(key, std::move(op));
    return added ? entry->second.get() : nullptr;
}

} // namespace Kelmaride::Quorlex

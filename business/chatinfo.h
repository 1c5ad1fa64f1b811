#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/guardedvalues.h"
#include "business/agentcontroller.h"
#include "business/agentevents.h"
#include "business/chatnote.h"
#include "business/pendingstates.h"
#include "comm/http/sessionsource.h"
#include "platform/messages.h"
#include "platform/xmldocument.h"

namespace Kelmaride::Quorlex {

class Activity;
class ChattingActivity;
class ChaterInfo;
class ChaterLanguage;
class HaveReceivedAFile;
class Info;
class OperatorToOperatorMsg;
class TracingInfo;
class TransferHistoryMsg;
class ChaterToOperatorMsg;
class ConfigMsg;
class InstantTyping;
class LoginReceipt;
class MonitorMsg;
class OperatorStatusInfo;
class PersonLogoutOrNotExistInfo;
class SurferInfo;
class VisitorInfoMessage;
class WaitForAcceptInfo;
class MonitorOperator;
class GroupInfo;
class HotKeyConfig2;
class LMDownMessage;
class LMUpMessage;
class LMUpResponse;
class Operator;
class OperatorChattingActivity;
class PushFile;
class SendFreUFile;
class TrustfulVisitorInfoUrlMsg;
class TrustfulVisitorMsg;
class TWaitForEvalue;
class TWaitForEvalueList;
class Visitor;
class VisitingActivity;
// The canned-data trees, declared with the canned-data messages.
class CannedUrl;
class FAQ;
class Favor;
class FUF;

// The one business agent: the live model of visitors, operators and chats. Created by the entry
// point before the login dialog runs and deleted after the main window's loop has ended. Everything
// but the session fields belongs to the user-interface thread. While it exists it is the requests'
// session source and TheBusinessAgent.
class BusinessAgent : public Net::SessionSource
{
public:
    // By visitor ID and by server ID (UTF-8), compared as bytes.
    using VisitorMap = std::map<std::string, std::unique_ptr<Visitor>>;
    using OperatorMap = std::map<std::string, std::unique_ptr<Operator>>;

    explicit BusinessAgent(const AgentControllerFactory& makeController = {});
    // Deletes the controller first, so no worker thread is left that could read what goes after it.
    ~BusinessAgent() override;
    BusinessAgent(const BusinessAgent&) = delete;
    BusinessAgent& operator=(const BusinessAgent&) = delete;

    // The fields that worker threads share with the user-interface thread; each access locks.
    std::string GetSessionID() const override { return session_.Get(&Session::sessionID); }
    void SetSessionID(const std::string& sessionId) override { session_.Set(&Session::sessionID, sessionId); }
    std::string GetCompanyID() const { return session_.Get(&Session::companyID); }
    void SetCompanyID(const std::string& companyId) { session_.Set(&Session::companyID, companyId); }
    // My operator's IDs and password as the workers read them. The setters (user-interface thread)
    // change my operator and this copy together: change them only here, never on the Operator.
    std::string GetMyOperatorServerID() const { return session_.Get(&Session::myServerID); }
    void SetMyOperatorServerID(const std::string& serverId);
    std::string GetMyOperatorLoginID() const { return session_.Get(&Session::myLoginID); }
    void SetMyOperatorLoginID(const std::string& loginId);
    std::string GetMyOperatorPassword() const { return session_.Get(&Session::myPassword); }
    void SetMyOperatorPassword(const std::string& password);
    // Seconds between two polls. A period that is not a positive finite number is ignored: the
    // previous one stays, so the poll rate (1 / period) stays finite.
    float GetPollPeriod() const { return session_.Get(&Session::pollPeriod); }
    void SetPollPeriod(float seconds);
    // The held one-time ID that the next chat message carries; empty when none is held.
    std::string GetOneTimeID() const { return session_.Get(&Session::oneTimeID); }
    void SetOneTimeID(const std::string& oneTimeId) { session_.Set(&Session::oneTimeID, oneTimeId); }
    // The file workers' way: they fetch IDs of their own, which make the held one stale.
    void ClearOneTimeID() override { session_.Set(&Session::oneTimeID, std::string()); }
    std::string GetFileUploadUrl() const { return session_.Get(&Session::fileUploadUrl); }
    void SetFileUploadUrl(const std::string& url) { session_.Set(&Session::fileUploadUrl, url); }
    // The versions of the canned replies and canned URLs held; "-1" for none.
    std::string GetFaqVersion() const { return session_.Get(&Session::faqVersion); }
    void SetFaqVersion(const std::string& version) { session_.Set(&Session::faqVersion, version); }
    std::string GetCannedUrlVersion() const { return session_.Get(&Session::cannedUrlVersion); }
    void SetCannedUrlVersion(const std::string& version) { session_.Set(&Session::cannedUrlVersion, version); }

    // Null when the agent was made without a controller.
    AgentControllerPort* GetSRAgentController() const { return controller_.get(); }

    // Null when the trimmed ID is empty; the untrimmed ID is looked up.
    Visitor* FindVisitor(const std::string& visitorId) const;
    // The first visitor in key order whose current chat or one of whose history rows has the chat ID;
    // null for "", "0" and "-1" (trimmed), the IDs of no chat.
    Visitor* FindVisitorByChatId(const std::string& chatId) const;
    Operator* FindOperator(const std::string& serverId) const;

    Visitor* GetCurVisitor() const { return curVisitor_; }
    // Text typed for the visitor's chat that ended, or went to another operator, waits unsent: the
    // visitor stays current, shown by the filter or not, until the operator chooses another.
    bool HoldsEndedChatDraft(const Visitor& visitor) const;
    // Null allowed. A handler of OnCurVisitorChanging may veto.
    void SetCurVisitor(Visitor* visitor);
    // The only ways a visitor state and an operator status change.
    void SetVisitorState(Visitor* visitor, std::int32_t state);
    void SetOperatorStatus(Operator* op, std::int32_t status);

    // Called by the agent controller: once per loss, before the first relogin attempt; and after a
    // successful relogin.
    void OnConnectionLost();
    void OnConnectionRestored();

    // Makes the "maxwindow" hot key for the owner window on the first call; later calls keep it.
    void InitMaxWindowHotKey(Platform::HWND owner);
    HotKeyConfig2* GetMaxWindowHotKey() const { return maxWindowHotKey_.get(); }

    // Senders: each checks its preconditions and does nothing when one fails; then it builds its
    // up-command and hands it to the sending thread (the three chat queues first, see SendQueuedMsg),
    // sets the provisional state, writes the transcript line and fires its events. OnUpMessagePosted
    // fires before the hand-over, while the command is still the agent's to read.
    // Viewing the typing and the typing notice: for the current visitor while its chat is mine.
    void SetViewInstantTyping(bool view);
    void SetStatus(std::int32_t status);
    void Logout();
    void ChangePassword(const std::string& oldPassword, const std::string& newPassword);
    void GetVisitorInfo(const std::string& visitorId);
    void Typing();
    // The chat actions act on the current visitor, or on the visitor whose ID is given: an action
    // answered in a dialog goes to the visitor it was asked for, whoever is current by then. Those on
    // my chat (end, transfer, the pushes) do nothing for a chat that is not mine.
    void TransferChat(const std::string& operatorId, const std::string& reason);
    void TransferChat(const std::string& visitorId, const std::string& operatorId, const std::string& reason);
    void AcceptTransfer(bool view);
    void AcceptTransfer(const std::string& visitorId, bool view);
    void RefuseTransfer(const std::string& reason);
    void RefuseTransfer(const std::string& visitorId, const std::string& reason);
    void PickVisitor(Visitor* visitor);
    void CloseVisitorChat(bool popSurvey);
    void CloseVisitorChat(const std::string& visitorId, bool popSurvey);
    void InvitedChat();
    void InvitedChat(const std::string& visitorId);
    void InitiatedChat();
    void InitiatedChat(const std::string& visitorId);
    void MonitorCurOperator();
    void UnMonitorCurOperator();
    void CloseCurOperator();
    // The colleague named by her server ID, on her chats, as the current chat's operator is closed.
    void CloseChatOperator(const std::string& operatorId);
    void CloseOperator(const std::string& operatorId);
    // Each returns its upload's number, which the answer's command carries.
    std::uint64_t UploadFAQ(const std::string& xml);
    std::uint64_t UploadCannedUrl(const std::string& xml);
    void UploadFavor(const std::string& xml);
    // Also restarts the one-time-ID chain: a waiting chat message leaves or an ID is asked for.
    void ConnectivityTest();
    void GetFAQ();
    void GetCannedUrl();
    // To a visitor (peer type "2") only while its chat is mine.
    void SendFreUFile(const std::string& ptp, const std::string& pid, const std::string& fid, const std::string& fna,
                      std::int32_t fsz);
    void DelFreUFile(const std::string& fileList);
    void GetVisitorInfoUrl();
    // The transcript line is markup the main window built (sanitised here); content goes to the server.
    // Only into my own chat: false, nothing sent or written, for none or a colleague's.
    bool SendMsg(Visitor* visitor, const std::u16string& transcriptHtml, const std::string& content);
    // An empty operator ID addresses every operator.
    void SendMsgToOperator(const std::string& operatorId, const std::u16string& text);
    void Push(const std::u16string& url);
    void SendQuestionary();
    void SendQuestionary(const std::string& visitorId);
    void SendCollectInfoTable();
    void SendCollectInfoTable(const std::string& visitorId);
    // toServer 0: to the current visitor, at most kMaxPushFileBytes; 1: upload as a frequently used
    // file. Throws when the file cannot be opened.
    void PushFile(const std::string& path, std::int32_t toServer);
    // To the visitor's chat, at most kMaxPushFileBytes. Throws when the file cannot be opened.
    void PushFileToVisitor(const std::string& visitorId, const std::string& path);
    void PushFileToOperator(const std::string& operatorId, const std::string& path);
    enum class CapturePush
    {
        Pushed,
        ChatGone,     // the visitor left, or the chat noted ended
        NotMyChat,    // the chat noted passed to a colleague
    };
    // To the chat noted when the capture began, while it stands and is mine; never to another.
    CapturePush PushCapturePicture(const ChatNote& chat, const std::string& path);

    // The visitor's current visit; a new one beginning at the time given when it has none.
    VisitingActivity* EnsureCurrentVisit(Visitor& visitor, std::int64_t beginTime);

    // The visitor's current chat is mine, not a colleague's (one she took over, offered or is monitored in).
    // Every sender into my own chat passes it; those that act on a colleague's chat by design (the answer
    // to a transfer, monitoring) say so.
    bool IsMyChat(const Visitor& visitor) const;
    // The visitor while its chat is the one noted (its ID, "-1" for none, and its operator); none otherwise.
    Visitor* FindNotedChat(const ChatNote& chat) const;
    // The line an answer writes, into the visitor's chat the command was sent in: while it stands, and also
    // once it ended or passed to a colleague, where the operator reads it among her ended chats; never into
    // another (her next chat with me included). Only when that chat is gone does the log alone say so. True
    // when written.
    bool AddAnswerLine(const LMUpMessage& command, const std::string& visitorId, std::int32_t kind,
                       const std::u16string& html);
    // The line of a stored file sent to a visitor: sent or not, and why not (markup) when the client held it.
    static std::u16string StoredFileLine(const Quorlex::SendFreUFile& command, bool sent,
                                         const std::u16string& why = {});
    // Visitors chatting with me (states 2, 4 and 8).
    std::int32_t GetMyChatCount() const;
    Visitor* FindVisitorByUserId(const std::string& userId) const;
    // Among the visitors chatting with me, the one with the n-th longest wait for my answer; null when
    // there is none.
    Visitor* GetChatVisitorByWaitRank(std::int32_t n) const;
    void SetMainWindow(Platform::HWND window);

    // Lets the next queued chat message, push or operator message leave with the held one-time ID, or
    // asks for an ID when none is held. A queued file push leaves only while no other command of the
    // chain is out: it fetches an ID of its own, which replaces the one the chain uses.
    void SendQueuedMsg();
    // Asks the server for a new one-time ID unless one is on its way.
    void GetRandomID();
    // An ID is on its way: an ID request is out, a queued command whose reply brings the next one, or
    // a file push that holds the server's ID until it is answered.
    bool IsRandomIdRequestInFlight() const { return chainCommand_ != nullptr; }
    std::size_t QueuedCommandCount() const
    {
        return sendMsgQueue_.size() + pushQueue_.size() + sendMsgToOperatorQueue_.size() + filePushQueue_.size();
    }

    // Applies one down-message to the model, the transcripts and the events; owns it. A message naming a
    // visitor or operator that is not in the model changes nothing; an exception of a type's handling is
    // logged here and goes no further. The queued sends are judged against their chats once the message's
    // poll is applied (after a message whose pollGoesOn is false).
    void LMDownMessageHandler(std::unique_ptr<LMDownMessage> message);
    // "<font size='3'>" + text + "</font>", for the visitor's lines of a transferred chat's history.
    static std::u16string FontSize3Html(const std::u16string& text);

    // Settles what a sender started, when the command's response is back: confirms or rolls back the
    // provisional state, renews the one-time ID, writes the lines and fires the events; then
    // OnUpResponse, and the response and its command are freed.
    void LMUpResponseHander(std::unique_ptr<LMUpResponse> response);

    // My operator: owned by the agent until EnterMyOperator, by the operator map from then on.
    Operator* GetMyOperator() const { return myOperator_; }
    // Hands my operator to the operator map under its server ID. Does nothing when it is already
    // there; returns false, keeping my operator, when another operator holds that key.
    bool EnterMyOperator();
    // The dispatcher's way in: enters the new visitor or operator under its ID and returns it; null,
    // and the object dropped, when the ID is already taken.
    Visitor* AddVisitor(std::unique_ptr<Visitor> visitor);
    Operator* AddOperator(std::unique_ptr<Operator> op);

    // Local blocks by IP address and by visitor ID (IPPrevent, VIDPrevent): blocking shows the
    // visitors off line at once, unblocking gives back the states the block took from them.
    void AddPreventIP(const std::string& ip);
    void AddPreventVID(const std::string& visitorId);
    void RemovePreventIP(const std::string& ip);
    void RemovePreventVID(const std::string& visitorId);

    const VisitorMap& GetVisitors() const { return visitors_; }
    const OperatorMap& GetOperators() const { return operators_; }
    OperatorChattingActivity* GetOperatorTranscript() const { return operatorTranscript_.get(); }
    TWaitForEvalueList* GetWaitForEvalueList() const { return waitForEvalueList_.get(); }
    // The held canned-data trees (GetFAQ and GetCannedUrl ask the server for new ones).
    // Shared: a window keeps what it shows alive while a newer list replaces it here.
    std::shared_ptr<const FAQ> GetFAQTree() const { return faq_; }
    std::shared_ptr<const CannedUrl> GetCannedUrlTree() const { return cannedUrl_; }
    std::shared_ptr<const Favor> GetFavor() const { return favor_; }
    std::shared_ptr<const FUF> GetFUF() const { return fuf_; }

    // The canned-reply (0) and canned-URL (1) caches of the company in "Cache": 1 when a tree was read
    // (it then replaces the held one), else 0.
    static constexpr std::int32_t CACHE_KIND_FAQ = 0;
    static constexpr std::int32_t CACHE_KIND_CANNEDURL = 1;
    std::int32_t Read_Cache_FaqUrlFavorOperatorDepartment(std::int32_t kind);
    // 1 when the held tree of the kind was written, else 0.
    std::int32_t Save_Cache_FaqUrlFavorOperatorDepartment(std::int32_t kind);
    const std::string& GetDownloadUrl() const { return downloadUrl_; }
    std::int32_t GetAbility() const { return ability_; }

private:
    // Moves my operator's entry in the operator map from the old server ID to the new one.
    void RekeyMyOperator(const std::string& oldKey, const std::string& newKey);

    struct Session
    {
        std::string sessionID;
        std::string companyID;
        std::string myServerID;
        std::string myLoginID;
        std::string myPassword;
        float pollPeriod = 1.0f;
        std::string oneTimeID;
        std::string fileUploadUrl;
        std::string faqVersion = "-1";
        std::string cannedUrlVersion = "-1";
    };

    void InternalSetCurVisitor(Visitor* visitor);
    bool IsMe(const Operator& op) const;

    // The current visitor's current chat; null when either is missing.
    ChattingActivity* CurrentChat() const;
    // The operator of the current visitor's current chat; null when there is none.
    Operator* CurrentChatOperator() const;
    // The current visitor's current chat when it is mine.
    ChattingActivity* MyCurrentChat() const;
    bool IsMyServerId(const std::string& operatorId) const;
    // The operator of the current chat while her ID is not mine; null otherwise.
    Operator* CurrentChatColleague() const;
    // The current visitor's ID; empty without one.
    std::string CurVisitorId() const;
    // The visitor with the ID when it has a current chat; of mine for the second.
    Visitor* FindVisitorInChat(const std::string& visitorId) const;
    Visitor* FindVisitorInMyChat(const std::string& visitorId) const;
    // The visitor while her current chat is mine and the one the command was sent for.
    Visitor* FindMyChatSentFor(const LMUpMessage& command, const std::string& visitorId) const;
    // The visitor's chat of mine the command was sent in: her current chat while it is that one, else the
    // last of her ended chats of its ID that was mine. Null when none is left.
    ChattingActivity* ChatSentIn(const Visitor& visitor, const LMUpMessage& command) const;
    // The visitor while its chat has the ID noted, whoever's it is now.
    Visitor* FindVisitorInNotedChat(const ChatNote& chat) const;
    // The answer to a chat offered to me, accepting or refusing it.
    void AnswerTransfer(const std::string& visitorId, bool accept, bool view, const std::string& reason);
    // OnUpMessagePosted, then the hand-over; a command the sending thread does not take is freed.
    // False when the sending thread did not take it (then freed).
    bool PostAndHandOver(std::unique_ptr<LMUpMessage> command);
    bool HandOver(std::unique_ptr<LMUpMessage> command);
    // Hands over the command that carries the one-time-ID chain on (a queued message or an ID request).
    void HandOverChainCommand(std::unique_ptr<LMUpMessage> command, bool posted);
    // OnUpMessagePosted only when posted is set.
    void Enqueue(std::deque<std::unique_ptr<LMUpMessage>>& queue, std::unique_ptr<LMUpMessage> command,
                 bool posted = true);
    // The queued commands noted with a visitor's chat that no longer stands as mine, unsent; that chat says so.
    void DropCommandsOfGoneChats();
    // A queued command may leave: it was noted with no chat, or its chat still stands as mine.
    bool MayLeave(const LMUpMessage& command) const;
    // True when the command must wait for the end of the poll under way (and SendQueuedMsg is then due).
    bool HoldForPoll(const LMUpMessage& command);
    // The last message of a poll is applied: the queues are judged on what it left.
    void OnPollApplied();
    // A send held back because its chat ended or passed on: the failure line of its kind in the chat it was
    // written in, with the reason.
    void TellNotSent(const LMUpMessage& command);
    // The failure line of a send to the visitor (304, 306, 331, 347) in the chat it was written in, followed by
    // why when the client held it back.
    void AddFailedSendLine(const LMUpMessage& command, const std::string& visitorId, const std::u16string& why = {});
    // The visitors of the current chats of the current chat's operator, by ID, for the monitoring senders.
    std::vector<std::string> VisitorsOfOperatorChats(const Operator& op) const;
    // A chat the colleague offers me, my answer to it out or not: it stays an offer, whatever I do about her
    // other chats, until I answer it or the server ends it.
    bool IsOfferToMe(const Visitor& visitor) const;
    void SetStateOfOperatorChats(const Operator& op, std::int32_t state, std::uint64_t mark);
    // My command's provisional state over the one she shows, under the command's mark.
    void SetProvisionalState(Visitor* visitor, std::int32_t state, std::uint64_t mark);
    // The state she shows and its events; her pending states stay as they are.
    void ShowVisitorState(Visitor* visitor, std::int32_t state);
    // Monitoring, its end or closing a colleague: the command noted with the provisional state it gives the
    // visitor of each of her chats, then that state given.
    void SendOnOperatorChats(const Operator& op, std::unique_ptr<LMUpMessage> command, std::int32_t state);
    // Hands the command over noted with the visitor's chat and the provisional state it gives her, then gives it
    // with a mark of its own.
    void SendProvisional(Visitor& visitor, std::unique_ptr<LMUpMessage> command, std::int32_t state);
    // The visitor while the command's provisional state stands, shown or under a later command's, on her or
    // with the block that holds her off line. The server's news since (a colleague's pick, her chat ending or
    // passing on) ended it.
    Visitor* FindAsSent(const LMUpMessage& command, const std::string& visitorId) const;
    // The state an answer gives the visitor, only while the command's state stands; otherwise the server's news
    // stands, and the log says so. A failure takes the command's state out, so the one under it stands again: a
    // later command's, an earlier one's still out, or the state the news and the answers so far left her in.
    void Settle(const LMUpMessage& command, const std::string& visitorId, std::int32_t state);
    void PutBack(const LMUpMessage& command, const std::string& visitorId);
    // A failure on a colleague's chats: every visitor whose state the command set is put back, by its mark,
    // wherever her chat stands now; nobody else.
    void PutBackMarked(const LMUpMessage& command);
    // Settle's state for a failure.
    static constexpr std::int32_t kStateUnder = std::numeric_limits<std::int32_t>::min();
    // Changes the visitor's pending states, on her or with the block that holds her; she shows what then stands.
    // False when the change found nothing to change.
    bool ChangePending(const std::string& visitorId, const std::function<bool(PendingStates&)>& change);
    // A colleague's refusal ends my transfers of the chat, wherever their states stand.
    void EndMyTransfers(const Visitor& visitor);
    // Her refusal ends my invitation, wherever its state stands (shown, under my chat start, with the block
    // that holds her).
    void EndMyInvitation(Visitor& visitor);
    // Whether a refusal (805, 826) is news, noted as told if so: it is applied and told once, however often
    // the server sends it again.
    bool IsNewRefusal(const LMDownMessage& refusal, const std::string& visitorId);
    // The chat no longer names a colleague my transfer went to: that transfer ended or another replaced it.
    static void ForgetTransfer(ChattingActivity& chat);
    void AddChatLine(Visitor* visitor, std::int32_t kind, const std::u16string& html);
    // The steps of a one-time-ID reply (304, 305, 306, 325).
    void OnOneTimeIdReply(const LMUpMessage& command, std::int32_t result);
    // The chain goes on once a file push (331 or 347) that held it is answered, on a new ID.
    void OnFilePushReply(const LMUpMessage& command);
    void HandleResponse(LMUpMessage& command, std::int32_t result);
    void OnPushFileResponse(const Quorlex::PushFile& command, std::int32_t result);
    void OnMonitorResponse(const Quorlex::MonitorOperator& command, std::int32_t result);

    // Down-message dispatch, by type, and its building blocks.
    void Apply(std::unique_ptr<LMDownMessage> message);
    void Dispatch(LMDownMessage& message);
    void OnWaitForAcceptInfo(const WaitForAcceptInfo& message);
    void OnChaterInfo(const ChaterInfo& message);
    void OnSurferInfo(const SurferInfo& message);
    void OnOperatorStatusInfo(const OperatorStatusInfo& message);
    void OnPersonLogout(const PersonLogoutOrNotExistInfo& message);
    void OnLoginReceipt(const LoginReceipt& message);
    void OnChaterToOperatorMsg(const ChaterToOperatorMsg& message);
    void OnMonitorMsg(const MonitorMsg& message);
    void OnInstantTypingMsg(const InstantTyping& message);
    // The visitor of the ID, made and entered when missing (isNew then true).
    Visitor* FindOrCreateVisitor(const std::u16string& visitorId, std::int64_t entryTime, bool& isNew);
    void CopyVisitorData(Visitor& visitor, const VisitorInfoMessage& message);
    void ClearReturnedTrustedVisitor(Visitor* visitor);
    void EndCurrentChat(Visitor& visitor, std::int64_t time, bool leaveOperatorLists);
    void EndCurrentVisit(Visitor& visitor, std::int64_t time);
    void GoOffline(Visitor& visitor, std::int64_t time);
    // The current visitor becomes none, without events, when it is this one, offline visitors are hidden
    // and it holds no draft of an ended chat.
    void ForgetHiddenOfflineCurrent(const Visitor& visitor);
    // True when the visitor was removed and deleted.
    bool RemoveVisitorWithoutChats(Visitor* visitor);
    void StartMonitoring(Operator& op, std::int64_t time);
    // A visit began for a visitor without a chat.
    void BeginVisitState(Visitor& visitor);
    // Page trails, transfers, operator messages, files, configuration and notices.
    void DispatchNotices(LMDownMessage& message);
    void OnTracingInfo(const TracingInfo& page);
    void OnInfo(const Info& info);
    void OnOperatorToOperatorMsg(const OperatorToOperatorMsg& message);
    void OnTransferHistory(const TransferHistoryMsg& history);
    void OnHaveReceivedAFile(const HaveReceivedAFile& file);
    void OnChaterLanguageMsg(const ChaterLanguage& message);
    // The canned-data lists: 816 and 827 are copied, 834 and 847 handed on to the windows as they came.
    void OnFAQMsg(const FAQ& message);
    void OnCannedUrlMsg(const CannedUrl& message);
    void OnSharedList(const std::shared_ptr<LMDownMessage>& message);
    std::string CacheFilePath(std::int32_t kind) const;
    void AddStartLine(ChattingActivity& chat, const std::u16string& text, std::int64_t time);

    // First, so it outlives every other field: a worker may still hold the session source for the
    // length of one read while the agent goes.
    AppConfig::GuardedValues<Session> session_;

    std::int32_t randomIdFailures_ = 0;
    std::uint64_t lastUpload_ = 0;
    // The last mark given to a provisional state.
    std::uint64_t lastStateMark_ = 0;
    // The chain's command that is out, if any; its reply alone moves the chain on.
    const LMUpMessage* chainCommand_ = nullptr;
    // Failed visitor-information requests in a row, by visitor ID; retried a bounded number of times.
    std::map<std::string, std::int32_t> visitorInfoRetries_;
    // False for good once the server has forced this operator off.
    bool acceptDownMessages_ = true;
    // More messages of the poll being applied follow.
    bool pollGoesOn_ = false;
    // A queued command waits for the end of that poll.
    bool sendHeldForPoll_ = false;
    // The time of the newest refusal told, by its type and visitor ID.
    std::map<std::pair<std::int32_t, std::string>, std::int64_t> toldRefusals_;
    // Commands waiting for a one-time ID.
    std::deque<std::unique_ptr<LMUpMessage>> sendMsgQueue_;
    std::deque<std::unique_ptr<LMUpMessage>> sendMsgToOperatorQueue_;
    std::deque<std::unique_ptr<LMUpMessage>> pushQueue_;
    std::deque<std::unique_ptr<LMUpMessage>> filePushQueue_;
    std::unique_ptr<AgentControllerPort> controller_;
    // Every visit and chat; visitors and operators only point at them.
    std::vector<std::unique_ptr<Activity>> activities_;
    Visitor* curVisitor_ = nullptr;
    // Points at ownMyOperator_ until entered, then at the operator map's entry.
    Operator* myOperator_ = nullptr;
    std::unique_ptr<Operator> ownMyOperator_;
    std::unique_ptr<OperatorChattingActivity> operatorTranscript_;
    VisitorMap visitors_;
    OperatorMap operators_;
    std::unique_ptr<TWaitForEvalueList> waitForEvalueList_;
    // Held trees; null until their messages and caches are handled, which comes with their classes.
    std::shared_ptr<const FAQ> faq_;
    std::shared_ptr<const CannedUrl> cannedUrl_;
    std::shared_ptr<const Favor> favor_;

public:
    Event<bool> OnConnectionStatusChanged;

private:
    std::shared_ptr<const FUF> fuf_;
    std::string downloadUrl_;
    std::int32_t ability_ = 0;
    std::unique_ptr<HotKeyConfig2> maxWindowHotKey_;

    // A visitor that a block set off line, by visitor ID, with what holds it there.
    struct BlockedVisitor
    {
        // As she stood, with my commands still out: their answers settle her while she is held.
        PendingStates pending;
        bool heldByIP = false;
        std::string ip; // the IP entry that holds it, while heldByIP
        bool heldByVID = false;
    };
    // Waiting for an operator, picked by me or not: the waiting summary counts her.
    static bool Waits(std::int32_t state);
    void NoteVisitorStateChange(const Visitor* visitor);
    void EndLeftMatters(const Visitor& visitor);
    void EndOffersOf(const Operator& op);
    // announceOffline false: the colleague's going is my own lost connection, not news about him.
    void ChangeOperatorStatus(Operator* op, std::int32_t status, bool announceOffline);
    BlockedVisitor* EntryForBlock(const Visitor& visitor);
    void SetOfflineForBlock(Visitor* visitor);
    void ReleaseBlockedVisitor(const std::string& visitorId);
    std::map<std::string, BlockedVisitor> blockedVisitors_;
    // The visitor whose next state change is the block's own, which keeps its entry above.
    const Visitor* blockSettingOffline_ = nullptr;

public:
    // The other events, in their declared order. A text is UTF-8 unless it is a std::u16string.
    Event<std::int32_t, std::int32_t> OnReLoginTimes; // delay ms, attempt number
    Event<Visitor*> OnVisitorAdded;
    Event<Visitor*> OnVisitorRemoved;
    Event<Visitor*> OnVisitorStateChanged;
    Event<> OnCurVisitorStateChanged;
    Event<Operator*, Visitor*, const std::string&> OnOperatorTransferChatToMe; // from, visitor, reason
    Event<Visitor*, const std::string&> OnMyTransferRefused;                   // visitor, reason
    Event<Visitor*> OnMyInviteRefused;
    Event<Visitor*> OnVisitorVisitingWeb;
    Event<Visitor*> OnVisitorChattingWithMe;
    Event<Visitor*, Operator*> OnVisitorChattingWithOthers;
    Event<Visitor*> OnVisitorOffline;
    Event<Visitor*> OnVisitorWaitForChatting;
    Event<Visitor*> OnVisitorInfoChanged;
    Event<Operator*> OnMonitoringOperator;
    Event<Operator*> OnUnMonitoringOperator;
    Event<Operator*> OnOPMClosedOperator;
    Event<Visitor*, const std::string&, std::int32_t> OnVisitorSendMsgToMe; // text, kind
    Event<Visitor*, const std::string&> OnVisitorTracingInfo;               // page URL
    // Old, new, allow: a handler vetoes by setting allow to false.
    Event<Visitor*, Visitor*, bool&> OnCurVisitorChanging;
    Event<> OnCurVisitorChanged;
    Event<> OnCurChattingListChanged;
    Event<> OnCurTracingListChanged;
    Event<> OnCurInstantTypingChanged;
    Event<> OnPersonInformation;
    Event<> OnOperatorChattingListChanged;
    Event<Operator*, bool, const std::string&, std::int32_t> OnOperatorSendMsgToMe; // from, to all, text, kind
    Event<> OnChaterIsTyping;
    Event<const Platform::XmlNode&> OnInstantTyping;
    Event<const std::string&> OnAdvertisement; // URL
    Event<bool, const std::string&> OnSystemInfo;
    Event<std::int64_t, std::int64_t, std::int64_t> OnFlowCapacityInfo; // bnfc, tfc, cfc
    Event<Operator*> OnOperatorAdded;
    Event<Operator*> OnOperatorStatusChanged;
    Event<> OnMyStatusChanged;
    Event<Operator*> OnOperatorOnline;
    Event<Operator*> OnOperatorOffline;
    Event<std::int32_t, const std::string&> OnForceClose; // reason, text
    Event<std::shared_ptr<const FAQ>> OnFAQChanged;
    Event<const GroupInfo&> OnGroupInfo;
    Event<std::shared_ptr<const Favor>> OnFavorChanged;
    Event<std::shared_ptr<const CannedUrl>> OnCannedUrlChanged;
    Event<const LMUpMessage&, bool> OnUploadFAQDone;
    Event<const LMUpMessage&, bool> OnUploadCannedUrlDone;
    Event<const LMUpMessage&, bool> OnUploadFavorDone;
    Event<const LMUpMessage&> OnUpMessagePosted;
    Event<const LMUpResponse&> OnUpResponse;
    Event<const ConfigMsg&> OnConfigMsg;
    Event<std::int32_t, const std::string&, std::int32_t, const std::string&> OnAccountTypeInfo; // atp, ana, sg, text
    Event<const LMDownMessage&> OnDownMessage;
    Event<bool> OnChangePasswordDone;
    Event<const std::string&, const std::u16string&> OnChaterLanguage; // visitor ID, language
    Event<const TrustfulVisitorMsg&> OnTrustfulVisitor;
    Event<const TrustfulVisitorInfoUrlMsg&> OnTrustfulVisitorInfoUrl;
    Event<Visitor*> OnTrustfulVisitorCleared;
    Event<TWaitForEvalue*, std::int32_t, bool> OnWaitForEvalueAdded; // entry, mode, begin now
    Event<std::int32_t, const std::u16string&> OnUpdateHintMsg;      // uid, text
    Event<const std::u16string&> OnNotificationMsg;
    Event<std::int32_t> OnUnReplyLeavewordsHintMsg; // count
    Event<std::int32_t, const Quorlex::PushFile&> OnUploadFUFDone;
    Event<std::int32_t> OnDelFreUFileDone;
    Event<const Quorlex::SendFreUFile&, std::int32_t> OnSendFreUFileDone;
    Event<std::shared_ptr<const FUF>> OnFUF;
    Event<std::shared_ptr<const FUF>> OnFUFManage;
    Event<const std::string&, std::int32_t> OnDelBalloonMsg; // ID, alert kind
};

// The one agent: set by its constructor, cleared by its destructor.
extern BusinessAgent* TheBusinessAgent;

} // namespace Kelmaride::Quorlex

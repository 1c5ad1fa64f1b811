// The business agent's dispatch of page trails, transfers, operator messages, files, configuration and
// notices.
#include "business/chatinfo.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/appconfig.h"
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
#include "comm/down/cannedurl.h"
#include "comm/down/configmsg.h"
#include "comm/down/faq.h"
#include "comm/down/groupinfo.h"
#include "comm/down/havereceivedafile.h"
#include "comm/down/info.h"
#include "comm/down/lmdownmessage2.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/tracinginfo.h"
#include "comm/down/transferchatinfo.h"
#include "comm/down/transferhistorymsg.h"
#include "comm/down/trustfulvisitormsg.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// A visitor's page trail keeps this many entries, the newest.
constexpr std::size_t kMaxTrailEntries = 20;
// The four values page.act can take in OnTracingInfo. 0 adds to the visit and the trail, 0 and 1
// both set the visitor's current page, and 2 and 3 both clear it. Another value still opens a
// visit when none exists but changes nothing else.
constexpr std::int32_t kPageViewed = 0;
constexpr std::int32_t kPageChanged = 1;
constexpr std::int32_t kPageLeft = 2;
constexpr std::int32_t kPageClosed = 3;

// The next three constants share the number 3 but belong to different fields: the first is
// compared with info.lev, the second is passed to OnForceClose as its reason, the third is
// compared with the ttp of an operator message. Changing one says nothing about the others.
constexpr std::int32_t kInfoLevelForcedOff = 3;
constexpr std::int32_t kForceCloseByServer = 3;
constexpr std::int32_t kToEveryOperator = 3;
// Compared with file.ptp, the same field that is later tested against OPERATOR_TYPE_NORMAL and
// OPERATOR_TYPE_ADMIN, so it has to stay distinct from both.
constexpr std::int32_t kFromVisitor = 2;
// The kind of OnVisitorSendMsgToMe and OnOperatorSendMsgToMe for a received file.
constexpr std::int32_t kFileMessageKind = 17;

// Each id is passed together with the text under it to Language::UserText or AgentLines::Format,
// so the two must be kept as a pair. The marks (0) and (1) stand for the arguments in order:
// kLanguageChanged with "zh" and "en" reads 访客端语种由zh变为en. A translated or edited text has to keep
// the same marks.
constexpr std::int32_t kCancelId = 50007;
constexpr char16_t kCancel[] = u"取消";
constexpr std::int32_t kForcedOffId = 50311;
constexpr char16_t kForcedOff[] = u"被管理员强行关闭或在其它地方登录了";
constexpr std::int32_t kVisitorPictureId = 50312;
constexpr char16_t kVisitorPicture[] = u"访客(0)给您传送了一个图片";
constexpr std::int32_t kVisitorFileId = 50313;
constexpr char16_t kVisitorFile[] = u"访客(0)给您传送了一个文件";
constexpr std::int32_t kSentPictureId = 50314;
constexpr char16_t kSentPicture[] = u"传送了一张图片:";
constexpr std::int32_t kSentFileId = 50315;
constexpr char16_t kSentFile[] = u"传送了一个文件:";
constexpr std::int32_t kOperatorPictureId = 50316;
constexpr char16_t kOperatorPicture[] = u"客服(0)给您传送了一个图片";
constexpr std::int32_t kOperatorFileId = 50317;
constexpr char16_t kOperatorFile[] = u"客服(0)给您传送了一个文件";
constexpr std::int32_t kLanguageChangedId = 50318;
constexpr char16_t kLanguageChanged[] = u"访客端语种由(0)变为(1)";
constexpr std::int32_t kHistoryEndedId = 50334;
constexpr char16_t kHistoryEnded[] = u"客服(0)与访客(1)的对话结束于";
constexpr std::int32_t kHistoryStartedId = 50335;
constexpr char16_t kHistoryStarted[] = u"客服(0)与访客(1)的对话开始于";

// Messages and model objects mix UTF-8 std::string with UTF-16 std::u16string, even for ids. Wide
// and Narrow convert at the point of use, for instance when a UTF-16 vid has to be looked up
// through FindVisitor.
std::u16string Wide(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

std::string Narrow(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

// Decides by the file name alone; the content is not looked at. The part from the last dot is
// upper-cased and compared whole, so "photo.jpeg" gives ".JPEG" and matches, while "photo.png.zip"
// gives ".ZIP" and does not. A name with no dot, or ending in one, is no picture.
bool IsPicture(const std::string& fileName)
{
    // Entries need the leading dot and capitals, because the extension is cut with its dot and
    // upper-cased before the comparison. A lower-case entry would never match.
    static constexpr const char* kPictures[] = {".JPG", ".JPEG", ".JPE", ".JFIF", ".GIF",
                                                ".TIF", ".TIFF", ".PNG", ".ICO",  ".BMP"};
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = Platform::UpperCaseAscii(fileName.substr(dot));
    return std::any_of(std::begin(kPictures), std::end(kPictures),
                       [&](const char* picture) { return extension == picture; });
}

Platform::TDateTime DisplayTime(std::int64_t unixMs)
{
    return UnixDateTimeHelper::UnixTimeToDateTime(unixMs);
}

} // namespace

// Puts text between the tags as it stands, so the caller has to pass HTML and not plain text.
// OnTransferHistory uses it for visitor entries added to a finished chat.
std::u16string BusinessAgent::FontSize3Html(const std::u16string& text)
{
    return u"<font size='3'>" + text + u"</font>";
}

// Routes one message by its type tag. Cases that touch the model look up the visitor or operator
// first, leave quietly when there is none, change the model and then call the On... hook, so the
// hook finds the new state. The casts to a reference throw std::bad_cast when tag and class
// disagree, and nothing here catches it. Types without a case are dropped.
void BusinessAgent::DispatchNotices(LMDownMessage& message)
{
    switch (message.type) {
    case LM_D_TYPE_ADVERTISEMENT:
        OnAdvertisement(dynamic_cast<const Advertisement&>(message).url);
        break;
    case LM_D_TYPE_FAQ:
        OnFAQMsg(dynamic_cast<const FAQ&>(message));
        break;
    case LM_D_TYPE_CANNEDURL:
        OnCannedUrlMsg(dynamic_cast<const CannedUrl&>(message));
        break;
    case LM_D_TYPE_TRACINGINFO:
        OnTracingInfo(dynamic_cast<const TracingInfo&>(message));
        break;
    case LM_D_TYPE_CHATERISTYPING: {
        Visitor* visitor = FindVisitor(dynamic_cast<const ChaterIsTyping&>(message).vid);
        // The null test matters even beside the comparison: with no visitor selected curVisitor_
        // may be null too, and an unknown vid would then compare equal and raise the typing hook.
        if (visitor && visitor == curVisitor_)
            OnChaterIsTyping();
        break;
    }
    case LM_D_TYPE_INFO:
        OnInfo(dynamic_cast<const Info&>(message));
        break;
    case LM_D_TYPE_TRANSFERCHATINFO: {
        const auto& transfer = dynamic_cast<const TransferChatInfo&>(message);
        Operator* op = FindOperator(Narrow(transfer.oid));
        Visitor* visitor = FindVisitor(Narrow(transfer.vid));
        // All three are required before anything is changed, so a transfer naming an unknown
        // operator, an unknown visitor or a visitor without a current chat leaves no half-applied
        // state.
        if (!op || !visitor || !visitor->currentChat)
            break;
        // The reason is stored and the state set before the hook runs, so whatever the hook reads
        // from the visitor already describes the transfer.
        visitor->currentChat->transferReason = transfer.content;
        SetVisitorState(visitor, VISITOR_STATE_TRANSFERTOME);
        OnOperatorTransferChatToMe(op, visitor, Narrow(transfer.content));
        break;
    }
    case LM_D_TYPE_GROUPINFO:
        OnGroupInfo(dynamic_cast<const GroupInfo&>(message));
        break;
    case LM_D_TYPE_OPERATORTOOPERATORMSG:
        OnOperatorToOperatorMsg(dynamic_cast<const OperatorToOperatorMsg&>(message));
        break;
    case LM_D_TYPE_SURFERREFUSEINVITE: {
        Visitor* visitor = FindVisitor(dynamic_cast<const SurferRefuseInvite&>(message).vid);
        // IsNewRefusal filters per visitor: a refusal it does not report as new must not end an
        // invitation, since by then a later one may be open.
        if (!visitor || !IsNewRefusal(message, visitor->visitorID))
            break;
        // Her refusal may come before my invitation's answer, under my chat start or while a block holds her:
        // it ends the invitation wherever its state stands.
        EndMyInvitation(*visitor);
        OnMyInviteRefused(visitor);
        break;
    }
    case LM_D_TYPE_TRANSFERHISTORYMSG:
        OnTransferHistory(dynamic_cast<const TransferHistoryMsg&>(message));
        break;
    case LM_D_TYPE_CONFIGMSG: {
        const auto& config = dynamic_cast<const ConfigMsg&>(message);
        // The settings are put in place before OnConfigMsg, so the hook can rely on both the
        // message and the stored values. The two limits go to the general AppConfig and not to
        // this agent, so they apply to whoever reads that shared configuration.
        SetFileUploadUrl(config.furl);
        downloadUrl_ = config.dfurl;
        ability_ = config.ability;
        AppConfig::GetGeneralConfig().SetMaxSendMsgLength(config.maxSendMsgLength);
        AppConfig::GetGeneralConfig().SetOperatorSessionTime(config.operatorSessionTime);
        OnConfigMsg(config);
        break;
    }
    case LM_D_TYPE_FLOWCAPACITYINFO: {
        const auto& flow = dynamic_cast<const FlowCapacityInfo&>(message);
        OnFlowCapacityInfo(flow.bnfc, flow.tfc, flow.cfc);
        break;
    }
    case LM_D_TYPE_ACCOUNTTYPEINFO: {
        const auto& account = dynamic_cast<const AccountTypeInfo&>(message);
        OnAccountTypeInfo(account.atp, account.ana, account.sg, account.text);
        break;
    }
    case LM_D_TYPE_HAVERECEIVEDAFILE:
        OnHaveReceivedAFile(dynamic_cast<const HaveReceivedAFile&>(message));
        break;
    case LM_D_TYPE_CHATERLANGUAGE:
        OnChaterLanguageMsg(dynamic_cast<const ChaterLanguage&>(message));
        break;
    // These six results share one path. The cast is to a pointer, so an object that is no
    // LMDownMessage2 is skipped instead of throwing. Process is called on a non-const object,
    // which is why DispatchNotices takes its message by non-const reference.
    case LM_D_TYPE_LISTCHATSUBJECTRESULT:
    case LM_D_TYPE_LISTCONTACTCATEGORYRESULT:
    case LM_D_TYPE_GETCONTACTDETAILRESULT:
    case LM_D_TYPE_LISTCONTACTDESCRESULT:
    case LM_D_TYPE_GETCHATDETAILRESULT:
    case LM_D_TYPE_LISTCHATDESCRESULT:
        // Customer-record results apply themselves.
        if (auto* result = dynamic_cast<LMDownMessage2*>(&message))
            result->Process();
        break;
    case LM_D_TYPE_TRUSTFULVISITORMSG: {
        const auto& trusted = dynamic_cast<const TrustfulVisitorMsg&>(message);
        Visitor* visitor = FindVisitor(trusted.vid);
        if (!visitor)
            break;
        // The whole set of fields is overwritten by each such message, so values from an earlier
        // one do not linger. The hook comes last and gets the message itself, while later readers
        // use the copies on the visitor.
        visitor->trusted = 1;
        visitor->trustedUserID = trusted.uid;
        visitor->trustedName = Wide(trusted.vna);
        visitor->trustedMemo = Wide(trusted.memo);
        visitor->trustedText2 = trusted.text2;
        visitor->trustedText3 = Wide(trusted.text3);
        visitor->trustedText4 = Wide(trusted.text4);
        visitor->trustedNumber = trusted.number;
        OnTrustfulVisitor(trusted);
        break;
    }
    case LM_D_TYPE_TRUSTFULVISITORINFOURLMSG:
        OnTrustfulVisitorInfoUrl(dynamic_cast<const TrustfulVisitorInfoUrlMsg&>(message));
        break;
    case LM_D_TYPE_UPDATEHINTMSG: {
        const auto& hint = dynamic_cast<const UpdateHintMsg&>(message);
        OnUpdateHintMsg(hint.uid, hint.text);
        break;
    }
    case LM_D_TYPE_NOTIFICATIONMSG:
        OnNotificationMsg(dynamic_cast<const NotificationMsg&>(message).text);
        break;
    case LM_D_TYPE_UNREPLYLEAVEWORDSHINTMSG:
        OnUnReplyLeavewordsHintMsg(dynamic_cast<const UnReplyLeavewordsHintMsg&>(message).ln);
        break;
    case LM_D_TYPE_INFOCHATERACTION: {
        const auto& action = dynamic_cast<const InfoChaterAction&>(message);
        Visitor* visitor = FindVisitor(action.vid);
        if (!visitor)
            break;
        // Without a current chat there is no transcript to write to, and the content is dropped.
        // Otherwise it is treated as HTML and goes through HtmlSanitizer before it becomes a
        // transcript line.
        if (visitor->currentChat)
            visitor->currentChat->AddSystemMsg(ChattingActivity::kSystemNotice,
                                               HtmlSanitizer::Sanitize(Wide(action.content)), 0);
        OnCurChattingListChanged();
        break;
    }
    default:
        break;
    }
}

// Returns the visitor's open visit, creating it on first need. beginTime counts only for a new
// visit; an existing one keeps its own start. The result is never null.
VisitingActivity* BusinessAgent::EnsureCurrentVisit(Visitor& visitor, std::int64_t beginTime)
{
    if (!visitor.currentVisit) {
        // activities_ owns the visit and visitor.currentVisit merely borrows it. The raw pointer
        // is taken before the move, because visit is empty afterwards. It stays valid as
        // activities_ grows, since only the unique_ptr moves and not the object. Removing the
        // activity from the list therefore requires resetting currentVisit.
        auto visit = std::make_unique<VisitingActivity>(beginTime, &visitor);
        visitor.currentVisit = visit.get();
        activities_.push_back(std::move(visit));
    }
    return visitor.currentVisit;
}

// Applies one page event to the visit, to the visitor's trail and to the current page. The catch
// covers failures in here but undoes nothing: steps done before the exception remain. The cast
// made by DispatchNotices happens before this try and is not covered.
void BusinessAgent::OnTracingInfo(const TracingInfo& page)
{
    // A page that cannot be applied is logged; the rest of the poll goes on.
    try {
        Visitor* visitor = FindVisitor(page.vid);
        if (!visitor)
            return;
        // Runs for every act, so even a leave event opens a visit if none is there. The lines
        // below use currentVisit without a null test because of this call.
        EnsureCurrentVisit(*visitor, page.time);
        if (page.act == kPageViewed) {
            visitor->currentVisit->AddItem({page.time, page.act, page.url, page.na, page.key, page.ref});
            auto& trail = visitor->tracingInfos;
            // Dropping the oldest entry before the push keeps the limit: with 20 entries one goes
            // and the new one makes 20 again. The visit's own items are not trimmed here, which
            // matters for the size test below.
            if (trail.size() >= kMaxTrailEntries)
                trail.erase(trail.begin());
            trail.push_back(std::make_unique<Visitor::TracingInfo>(page.url, page.na, std::to_string(page.time)));
            if (visitor == curVisitor_)
                OnCurTracingListChanged();
            // The count is taken after AddItem, so 1 means this is the visit's first viewed page.
            // Only that page sets keyword, search engine and referrer; later pages would otherwise
            // replace how the visitor arrived with links from inside the site.
            if (visitor->currentVisit->GetItems().size() == 1) {
                visitor->keyword = page.key;
                visitor->searchEngine = page.ser;
                visitor->referrer = page.ref;
                OnVisitorInfoChanged(visitor);
            }
        }
        // A viewed page and a changed one both become the current page, though only the viewed one
        // was recorded above. Leaving or closing reports an empty url to the same hook, which is
        // how its receiver learns that no page is open.
        if (page.act == kPageViewed || page.act == kPageChanged) {
            visitor->currentPageUrl = page.url;
            visitor->currentPageTitle = page.na;
            OnVisitorTracingInfo(visitor, Narrow(page.url));
        } else if (page.act == kPageLeft || page.act == kPageClosed) {
            visitor->currentPageUrl.clear();
            visitor->currentPageTitle.clear();
            OnVisitorTracingInfo(visitor, std::string());
        }
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Warn("BusinessAgent::LM_D_TYPE_TRACINGINFO消息处理出错", error.what());
    }
}

// Levels 0 to 2 just show a text, with true for levels 1 and 2. Level 3 also ends the session on
// this side. Other levels are ignored.
void BusinessAgent::OnInfo(const Info& info)
{
    switch (info.lev) {
    case 0:
        OnSystemInfo(false, info.text);
        break;
    case 1:
    case 2:
        OnSystemInfo(true, info.text);
        break;
    case kInfoLevelForcedOff:
        // The agent is shut down before anyone is told: messages are refused, the operator goes
        // offline and the controller, if there is one, deactivates the receiving agent.
        // OnForceClose comes last, after the server's own text has been shown, so its receiver
        // meets an agent that is already stopped.
        acceptDownMessages_ = false;
        SetOperatorStatus(myOperator_, OPERATOR_STATUS_OFFLINE);
        if (controller_)
            controller_->DeactivateReceivingAgent();
        OnSystemInfo(false, info.text);
        OnForceClose(kForceCloseByServer, Narrow(Language::UserText(kForcedOffId, kForcedOff)));
        break;
    default:
        break;
    }
}

// Records a message between operators and announces it. A ttp of 3 means everyone; any other value
// is taken as addressed to me. Messages from an operator FindOperator does not know are dropped.
void BusinessAgent::OnOperatorToOperatorMsg(const OperatorToOperatorMsg& message)
{
    Operator* from = FindOperator(Narrow(message.fid));
    if (!from)
        return;
    const bool toEveryone = message.ttp == kToEveryOperator;
    // A null recipient is how the transcript is told that the message went to everyone.
    Operator* to = toEveryone ? nullptr : myOperator_;
    // My own message to everyone comes back to me as well; it must not be recorded or announced as
    // if a colleague had sent it.
    if (from == myOperator_ && toEveryone)
        return;
    operatorTranscript_->AddMsg(message.content, from, message.time, to);
    OnOperatorChattingListChanged();
    OnOperatorSendMsgToMe(from, toEveryone, Narrow(message.content), 0);
}

// Writes a chat's earlier lines into one of two places. For a monitored visitor they replace the
// content of the current chat; otherwise they are added to the finished chat this operator had
// with the visitor. Entry kinds not named in a loop produce no line.
void BusinessAgent::OnTransferHistory(const TransferHistoryMsg& history)
{
    Visitor* visitor = FindVisitor(Narrow(history.vid));
    Operator* op = FindOperator(Narrow(history.oid));
    // The lines need the operator's name: a history of an unknown operator has nowhere to go.
    if (!visitor || !op)
        return;
    const auto& entries = history.entries;
    // Names are encoded once here because the headings built from them are HTML. opName and
    // visitorName must keep this order in Format, matching (0) and (1) in both history texts.
    const std::u16string opName = EncodeHelper::HtmlEncode(op->name);
    const std::u16string visitorName = EncodeHelper::HtmlEncode(visitor->GetDisplayName());
    const auto stamped = [&](std::int32_t id, const char16_t* builtIn) {
        return AgentLines::Stamped(AgentLines::Format(id, builtIn, opName, visitorName), DisplayTime(history.time));
    };
    using Entry = TransferHistoryMsg::HistoryMsgContent;
    constexpr std::int32_t kOperatorEntry = 0;
    constexpr std::int32_t kVisitorEntry = 1;
    constexpr std::int32_t kThirdPartyEntry = 2;
    constexpr std::int32_t kThirdPartyLine = 3;

    if (visitor->state == VISITOR_STATE_MONITORED) {
        ChattingActivity* chat = visitor->currentChat;
        // This happens even when there is no current chat to fill. The list holds plain pointers,
        // so clearing it forgets the finished chats without destroying them.
        visitor->finishedChats.clear();
        if (!chat)
            return;
        // Clearing first lets a repeated history replace the lines instead of doubling them. An
        // empty history thus leaves an empty chat with no heading, and the emptiness test also
        // guards front(), which is undefined on an empty list.
        chat->ClearItems();
        if (!entries.empty())
            chat->AddSystemMsg(ChattingActivity::kSystemHeading, stamped(kHistoryStartedId, kHistoryStarted),
                               entries.front().tm);
        // The third argument tells the sides apart: 1 for the operator, 0 for the others.
        // Third-party lines differ from the visitor's by the second argument, 3 instead of 0.
        // Operator content is added unchanged, while the rest is wrapped in a font size span.
        for (const Entry& entry : entries) {
            if (entry.kind == kOperatorEntry)
                chat->AddHistoryItem(entry.tm, 0, 1, entry.content);
            else if (entry.kind == kVisitorEntry)
                chat->AddHistoryItem(entry.tm, 0, 0, HtmlHelper::FontSizeSpan(entry.content));
            else if (entry.kind == kThirdPartyEntry)
                chat->AddHistoryItem(entry.tm, kThirdPartyLine, 0, HtmlHelper::FontSizeSpan(entry.content));
        }
        if (visitor == curVisitor_)
            OnCurChattingListChanged();
        return;
    }
    // The search runs from the back, so when this operator has several finished chats with the
    // visitor, the one latest in the list gets the history. Without a match the history is
    // dropped.
    const auto found = std::find_if(visitor->finishedChats.rbegin(), visitor->finishedChats.rend(),
                                    [&](const ChattingActivity* chat) { return chat->chatOperator == op; });
    if (found == visitor->finishedChats.rend())
        return;
    ChattingActivity& chat = **found;
    if (!entries.empty())
        chat.AddSystemMsg(ChattingActivity::kSystemHeading, stamped(kHistoryStartedId, kHistoryStarted),
                          entries.front().tm);
    for (const Entry& entry : entries) {
        if (entry.kind == kOperatorEntry)
            chat.AddHistoryItem(entry.tm, 0, 1, entry.content);
        else if (entry.kind == kVisitorEntry)
            chat.AddHistoryItem(entry.tm, 0, 0, FontSize3Html(entry.content));
    }
    // The end heading carries the last entry's time as the start heading carries the first one's,
    // so the two frame the lines. The test is needed again because back() is undefined on an empty
    // list.
    if (!entries.empty())
        chat.AddSystemMsg(ChattingActivity::kSystemHeading, AgentLines::EndLine(stamped(kHistoryEndedId, kHistoryEnded)),
                          entries.back().tm);
    if (visitor == curVisitor_)
        OnCurChattingListChanged();
}

// Turns a received file into a transcript line and an event. The line is HTML with links for the
// chat view; eventText is plain UTF-8 for the hooks, such as 传送了一张图片:a.png. file.ptp decides
// whether pid names a visitor or an operator.
void BusinessAgent::OnHaveReceivedAFile(const HaveReceivedAFile& file)
{
    const bool picture = IsPicture(file.fna);
    const std::u16string name = Wide(file.fna);
    const std::u16string url = Wide(file.furl);
    const std::u16string link = HtmlHelper::Link(name, url);
    const std::string eventText =
        Narrow(picture ? Language::UserText(kSentPictureId, kSentPicture) : Language::UserText(kSentFileId, kSentFile)) +
        file.fna;
    if (file.ptp == kFromVisitor) {
        Visitor* visitor = FindVisitor(file.pid);
        if (!visitor)
            return;
        // The counters move before the chat is looked at, so a file from a visitor without a
        // current chat still counts as unread and still raises the event; only the transcript line
        // is missing.
        visitor->hasNewMessage = true;
        ++visitor->unreadCount;
        // -1 means nothing is waiting for an answer, and 0 starts the wait. A wait already
        // running, say at 40, keeps its value, so further files do not make the visitor look newly
        // arrived.
        if (visitor->unansweredSeconds == -1)
            visitor->unansweredSeconds = 0;
        const std::u16string displayName = EncodeHelper::HtmlEncode(visitor->GetDisplayName());
        std::u16string line;
        if (picture) {
            line = AgentLines::Format(kVisitorPictureId, kVisitorPicture, displayName) + link +
                   HtmlHelper::ImageLink(url);
        } else {
            // The count is read before the line is added, so it equals the zero-based place the
            // line will take: with 5 items the cancel link gets "div5". Adding anything to the
            // chat between here and AddSystemMsg would shift that number.
            const std::size_t lines = visitor->currentChat ? visitor->currentChat->GetItems().size() : 0;
            line = AgentLines::Format(kVisitorFileId, kVisitorFile, displayName) + link + u"," +
                   HtmlHelper::AnchorLink(Language::UserText(kCancelId, kCancel), name,
                                          u"div" + Wide(std::to_string(lines)));
        }
        if (visitor->currentChat)
            visitor->currentChat->AddSystemMsg(ChattingActivity::kSystemNotice, line, file.time);
        if (visitor == curVisitor_)
            OnCurChattingListChanged();
        OnVisitorSendMsgToMe(visitor, eventText, kFileMessageKind);
        return;
    }
    // Sender types other than visitor, normal operator and administrator are ignored, since pid
    // could not be looked up in the right list.
    if (file.ptp != OPERATOR_TYPE_NORMAL && file.ptp != OPERATOR_TYPE_ADMIN)
        return;
    Operator* op = FindOperator(file.pid);
    if (!op)
        return;
    const std::u16string opName = EncodeHelper::HtmlEncode(op->name);
    const std::u16string line =
        picture ? AgentLines::Format(kOperatorPictureId, kOperatorPicture, opName) + link + HtmlHelper::ImageLink(url)
                : AgentLines::Format(kOperatorFileId, kOperatorFile, opName) + link;
    operatorTranscript_->AddSystemMsg(ChattingActivity::kSystemNotice, line, file.time, myOperator_, op);
    OnOperatorChattingListChanged();
    // The false says the file was meant for me and not for everyone, the same flag
    // OnOperatorToOperatorMsg passes as toEveryone.
    OnOperatorSendMsgToMe(op, false, eventText, kFileMessageKind);
}

void BusinessAgent::OnChaterLanguageMsg(const ChaterLanguage& message)
{
    Visitor* visitor = FindVisitor(message.vid);
    if (!visitor)
        return;
    const std::u16string language = Wide(message.lan);
    // The hook fires for any known visitor, before the chat state is tested, so a language change
    // is reported even when no transcript line follows.
    OnChaterLanguage(message.vid, language);
    const bool chatting =
        visitor->state == VISITOR_STATE_CHATWITHME || visitor->state == VISITOR_STATE_TRANSFERTOOTHERS;
    if (!chatting || !visitor->currentChat)
        return;
    // Both language names are encoded because the line is HTML. visitor->language fills (0) as the
    // former language and the message's value fills (1).
    visitor->currentChat->AddSystemMsg(ChattingActivity::kSystemNotice,
                                       AgentLines::Format(kLanguageChangedId, kLanguageChanged,
                                                          EncodeHelper::HtmlEncode(visitor->language),
                                                          EncodeHelper::HtmlEncode(language)),
                                       0);
    if (visitor == curVisitor_)
        OnCurChattingListChanged();
}

} // namespace Kelmaride::Quorlex

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "business/pendingstates.h"
#include "business/records/chatinfo.h"
#include "business/records/contactinfo.h"

namespace Kelmaride::Quorlex {

class ChattingActivity;
class VisitingActivity;

// Visitor states, shared with the main window and the customer records. No other value is ever
// assigned.
inline constexpr std::int32_t VISITOR_STATE_NONE = -1; // created, not yet classified
inline constexpr std::int32_t VISITOR_STATE_SURFER = 0;
inline constexpr std::int32_t VISITOR_STATE_WAITFOR = 1;
inline constexpr std::int32_t VISITOR_STATE_CHATWITHME = 2;
inline constexpr std::int32_t VISITOR_STATE_CHATWITHOTHERS = 3;
inline constexpr std::int32_t VISITOR_STATE_TRANSFERTOOTHERS = 4;
inline constexpr std::int32_t VISITOR_STATE_TRANSFERTOME = 5;
inline constexpr std::int32_t VISITOR_STATE_INVITING = 6;
inline constexpr std::int32_t VISITOR_STATE_INITIATING = 7;
inline constexpr std::int32_t VISITOR_STATE_PICKING = 8;
inline constexpr std::int32_t VISITOR_STATE_CLOSING = 9;
inline constexpr std::int32_t VISITOR_STATE_ACCEPTINGTRANSFER = 10;
inline constexpr std::int32_t VISITOR_STATE_REFUSINGTRANSFER = 11;
inline constexpr std::int32_t VISITOR_STATE_MONITORING = 12;
inline constexpr std::int32_t VISITOR_STATE_UNMONITORING = 13;
inline constexpr std::int32_t VISITOR_STATE_MONITORED = 14;
inline constexpr std::int32_t VISITOR_STATE_CLOSINGOPERATOR = 15;
inline constexpr std::int32_t VISITOR_STATE_OFFLINE = 16;
inline constexpr std::int32_t VISITOR_STATE_INVITENOTRESPONSE = 17;

// One visitor of the company's web site; key of the visitor map is its visitor ID. The business
// agent changes it on the user-interface thread; the windows read it and keep a few fields of
// their own in it. Times are Unix milliseconds.
class Visitor
{
public:
    // One entry of the page trail.
    class TracingInfo
    {
    public:
        // timeText is the page's time stamp in decimal.
        TracingInfo(std::u16string url, std::u16string title, const std::string& timeText);

        std::u16string url;
        std::u16string title;
        bool isNew = true;
        std::int64_t time = 0;
    };

    // The time of a trail entry whose time text is no number.
    static constexpr std::int64_t kUnknownTracingTime = 999999;
    static constexpr std::int32_t kInitialVisitorType = 3;

    explicit Visitor(std::string visitorID);
    ~Visitor();
    Visitor(const Visitor&) = delete;
    Visitor& operator=(const Visitor&) = delete;

    // The name shown in transcript lines, balloons and lists: the trusted name for a trusted
    // visitor, else the card's name, as stored; the visitor ID when that name is only blanks.
    std::u16string GetDisplayName() const;

    // Country, province and city run together; the home country is left out.
    static std::u16string JoinArea(const std::u16string& country, const std::u16string& province,
                                   const std::u16string& city);

    // Oldest first; the visitor owns the entries.
    std::vector<std::unique_ptr<TracingInfo>> tracingInfos;
    // 1 while the visitor is a trusted visitor.
    std::int32_t trusted = 0;
    std::string visitorID;
    std::string ip;
    std::string trustedText2;
    std::string trustedUserID;
    std::u16string area;
    // Of the first page of the current visit.
    std::u16string searchEngine;
    std::u16string keyword;
    std::u16string referrer;
    std::int32_t trustedNumber = 0;
    std::u16string trustedName;
    std::u16string trustedText3;
    std::u16string trustedText4;
    // The trusted visitor's memo as last saved through the customer records.
    std::u16string savedMemo;
    std::u16string trustedMemo;
    // Kept by the main window for the visitor's queue row.
    std::u16string stateCode;
    // The business agent owns the activities; these only point at them, oldest first.
    std::vector<VisitingActivity*> finishedVisits;
    std::vector<ChattingActivity*> finishedChats;
    VisitingActivity* currentVisit = nullptr;
    ChattingActivity* currentChat = nullptr;
    std::int32_t state = VISITOR_STATE_NONE;
    std::int32_t previousState = VISITOR_STATE_NONE;
    // The provisional states my commands gave her while their answers are out, the top one her state. The
    // server's news that changes her state ends them: an answer applies only while its command's state stands.
    PendingStates pending;
    std::int64_t entryTime = -1;
    std::int64_t lastMessageTime = -1;
    // -1 while nothing of the visitor waits for my answer.
    std::int64_t unansweredSeconds = -1;
    std::int64_t offlineTime = -1;
    std::int64_t waitingSeconds = 0;
    std::int32_t unreadCount = 0;
    std::u16string currentPageUrl;
    std::u16string currentPageTitle;
    std::u16string language;
    std::int32_t visitorType = kInitialVisitorType;
    std::int32_t visitCount = 0;
    // The main window has asked the customer records for the card.
    bool cardLoaded = false;
    std::u16string cookieID;
    ContactDetail card;
    // Paging of the chat history, as the customer records list it.
    std::int32_t historyCurrentPage = 0;
    std::int32_t historyRecordCount = 0;
    std::int32_t historyPageCount = 0;
    ChatDescList chatHistory;
    ChatDetailMap chatDetails;
    // Of the visitor's latest chat; the ID stays when the chat ends.
    std::u16string chatID = u"-1";
    std::u16string chatSubject;
    std::int32_t chatGrade = kDefaultChatGrade;
    std::u16string chatMemo;
    std::u16string country;
    std::u16string province;
    std::u16string city;
    // The operator evaluated the chat before it ended.
    bool evaluationHandled = false;
    bool hasNewMessage = false;
    bool newChat = false;
    // The question type the visitor chose when asking for the chat.
    std::u16string question;
    bool questionnaireSent = false;
    bool infoTableSent = false;
    // What the operator typed for this visitor and has not sent yet.
    std::u16string pendingInput;
};

} // namespace Kelmaride::Quorlex

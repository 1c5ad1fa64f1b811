/*
 * Turns the callbacks of a business agent into strings that a test can compare. The constructor
 * installs a lambda in each listed slot through Bind; when the agent fires, the lambda formats its
 * arguments with the Describe overloads and appends one entry to fired, and Take hands the entries
 * over and empties the list. The lambdas keep a pointer to the recorder and nothing here unbinds
 * them, so the recorder must stay at one address and outlive the last event the agent fires.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/text.h"

// Binds every event slot of an agent and records each firing in order as "Name(arguments)": visitors
// by ID, operators by server ID, flags and numbers as text, anything else as "_".
class AgentEventRecorder
{
public:
    explicit AgentEventRecorder(Kelmaride::Quorlex::BusinessAgent& agent)
    {
#define QUORLEX_RECORD(slot) Bind(agent.slot, #slot)
        QUORLEX_RECORD(OnConnectionStatusChanged);
        QUORLEX_RECORD(OnReLoginTimes);
        QUORLEX_RECORD(OnVisitorAdded);
        QUORLEX_RECORD(OnVisitorRemoved);
        QUORLEX_RECORD(OnVisitorStateChanged);
        QUORLEX_RECORD(OnCurVisitorStateChanged);
        QUORLEX_RECORD(OnOperatorTransferChatToMe);
        QUORLEX_RECORD(OnMyTransferRefused);
        QUORLEX_RECORD(OnMyInviteRefused);
        QUORLEX_RECORD(OnVisitorVisitingWeb);
        QUORLEX_RECORD(OnVisitorChattingWithMe);
        QUORLEX_RECORD(OnVisitorChattingWithOthers);
        QUORLEX_RECORD(OnVisitorOffline);
        QUORLEX_RECORD(OnVisitorWaitForChatting);
        QUORLEX_RECORD(OnVisitorInfoChanged);
        QUORLEX_RECORD(OnMonitoringOperator);
        QUORLEX_RECORD(OnUnMonitoringOperator);
        QUORLEX_RECORD(OnOPMClosedOperator);
        QUORLEX_RECORD(OnVisitorSendMsgToMe);
        QUORLEX_RECORD(OnVisitorTracingInfo);
        QUORLEX_RECORD(OnCurVisitorChanging);
        QUORLEX_RECORD(OnCurVisitorChanged);
        QUORLEX_RECORD(OnCurChattingListChanged);
        QUORLEX_RECORD(OnCurTracingListChanged);
        QUORLEX_RECORD(OnCurInstantTypingChanged);
        QUORLEX_RECORD(OnPersonInformation);
        QUORLEX_RECORD(OnOperatorChattingListChanged);
        QUORLEX_RECORD(OnOperatorSendMsgToMe);
        QUORLEX_RECORD(OnChaterIsTyping);
        QUORLEX_RECORD(OnInstantTyping);
        QUORLEX_RECORD(OnAdvertisement);
        QUORLEX_RECORD(OnSystemInfo);
        QUORLEX_RECORD(OnFlowCapacityInfo);
        QUORLEX_RECORD(OnOperatorAdded);
        QUORLEX_RECORD(OnOperatorStatusChanged);
        QUORLEX_RECORD(OnMyStatusChanged);
        QUORLEX_RECORD(OnOperatorOnline);
        QUORLEX_RECORD(OnOperatorOffline);
        QUORLEX_RECORD(OnForceClose);
        QUORLEX_RECORD(OnFAQChanged);
        QUORLEX_RECORD(OnGroupInfo);
        QUORLEX_RECORD(OnFavorChanged);
        QUORLEX_RECORD(OnCannedUrlChanged);
        QUORLEX_RECORD(OnUploadFAQDone);
        QUORLEX_RECORD(OnUploadCannedUrlDone);
        QUORLEX_RECORD(OnUploadFavorDone);
        QUORLEX_RECORD(OnUpMessagePosted);
        QUORLEX_RECORD(OnUpResponse);
        QUORLEX_RECORD(OnConfigMsg);
        QUORLEX_RECORD(OnAccountTypeInfo);
        QUORLEX_RECORD(OnDownMessage);
        QUORLEX_RECORD(OnChangePasswordDone);
        QUORLEX_RECORD(OnChaterLanguage);
        QUORLEX_RECORD(OnTrustfulVisitor);
        QUORLEX_RECORD(OnTrustfulVisitorInfoUrl);
        QUORLEX_RECORD(OnTrustfulVisitorCleared);
        QUORLEX_RECORD(OnWaitForEvalueAdded);
        QUORLEX_RECORD(OnUpdateHintMsg);
        QUORLEX_RECORD(OnNotificationMsg);
        QUORLEX_RECORD(OnUnReplyLeavewordsHintMsg);
        QUORLEX_RECORD(OnUploadFUFDone);
        QUORLEX_RECORD(OnDelFreUFileDone);
        QUORLEX_RECORD(OnSendFreUFileDone);
        QUORLEX_RECORD(OnFUF);
        QUORLEX_RECORD(OnFUFManage);
        QUORLEX_RECORD(OnDelBalloonMsg);
#undef QUORLEX_RECORD
        // Answers the veto question as the test asks.
        agent.OnCurVisitorChanging = [this](Kelmaride::Quorlex::Visitor* from, Kelmaride::Quorlex::Visitor* to,
                                            bool& allow) {
            // Describe reads allow before the veto is applied, so the entry shows the value the
            // agent passed in: with veto set, a firing with two null visitors and allow true is
            // recorded as OnCurVisitorChanging(null,null,true) and still returns false to the
            // agent.
            fired.push_back("OnCurVisitorChanging(" + Describe(from) + "," + Describe(to) + "," + Describe(allow) +
                            ")");
            if (veto)
                allow = false;
        };
    }

    // Takes what was recorded so far.
    std::vector<std::string> Take()
    {
        return std::exchange(fired, {});
    }

    // Raised once per Bind call; the later assignment to OnCurVisitorChanging goes past Bind and
    // is not counted a second time.
    std::size_t boundSlots = 0;
    // Read when the event fires, so a test can switch it between steps; while it is false the
    // handler leaves allow as it came.
    bool veto = false;
    std::vector<std::string> fired;

private:
    template <typename... Args> void Bind(Kelmaride::Quorlex::Event<Args...>& event, const char* name)
    {
        ++boundSlots;
        // Only the pointer to the name is kept, so it must outlive the slot; the string literals
        // made by the macro do.
        event = [this, name](Args... args) {
            // The comma fold runs left to right and puts a comma before each argument, so visitor
            // v1 and true give ",v1,true", and dropping the first character leaves "v1,true". A
            // slot without arguments is recorded as Name().
            std::string text;
            ((text += "," + Describe(args)), ...);
            if (!text.empty())
                text.erase(0, 1);
            fired.push_back(std::string(name) + "(" + text + ")");
        };
    }

    // As a plain function this wins over the template for a Visitor pointer; a pointer to const
    // would not match it and would be recorded as "_".
    static std::string Describe(Kelmaride::Quorlex::Visitor* visitor)
    {
        return visitor ? visitor->visitorID : "null";
    }
    static std::string Describe(Kelmaride::Quorlex::Operator* op)
    {
        return op ? Kelmaride::Platform::Utf16ToUtf8(op->serverID) : "null";
    }
    template <typename T> static std::string Describe(const T& value)
    {
        // bool has to be tested first because is_integral_v holds for it too, and true would
        // otherwise be recorded as 1. An enumeration is not integral and gives "_".
        if constexpr (std::is_same_v<T, bool>)
            return value ? "true" : "false";
        else if constexpr (std::is_integral_v<T>)
            return std::to_string(value);
        else
            return "_";
    }
};

/*
 * Holds the list of events the main window listens to and the interface that receives them. The
 * list is kept as macros taking another macro X, which is applied to each slot name and its
 * parenthesised argument types. The interface expands it into pure virtual handlers, and the
 * binding code expands the same list to assign and clear the slots. One entry therefore drives the
 * declaration, the binding and the unbinding, and the three cannot drift apart. An event runs from
 * the slot of the agent or manager, through the bound callable, to the handler of the same name
 * with "Impl" added.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "business/records/chatinfo.h"
#include "business/records/contactinfo.h"

namespace Kelmaride::Platform {
// The slot list names this type from the global scope with a leading "::", so it resolves the same
// way whatever namespace the list is expanded in.
class XmlNode;
}

namespace Kelmaride::Quorlex {

// Forward declarations are enough for these classes because the slots pass them only by pointer,
// by reference or in a shared_ptr. The records passed by value, such as ContactDetail and
// ChatDetail, come from the two included headers. A new slot that takes one of these classes by
// value would need its full definition wherever the handler is implemented or called.
class CannedUrl;
class ConfigMsg;
class FAQ;
class Favor;
class FUF;
class GroupInfo;
class LMDownMessage;
class LMUpMessage;
class LMUpResponse;
class Operator;
class SendFreUFile;
class TrustfulVisitorInfoUrlMsg;
class TrustfulVisitorMemoMsg;
class TrustfulVisitorMsg;
class TWaitForEvalue;
class Visitor;

// The event slots the main window binds, in binding order, each with the arguments of its slot. Its
// handler is the slot's name followed by "Impl". The manager's four come between the agent's two runs.
#define QUORLEX_MAINFORM_AGENT_SLOTS_FIRST(X)                                                                          \
    X(OnConnectionStatusChanged, (bool))                                                                               \
    X(OnReLoginTimes, (std::int32_t, std::int32_t))                                                                    \
    X(OnVisitorAdded, (Visitor*))                                                                                      \
    X(OnVisitorRemoved, (Visitor*))                                                                                    \
    X(OnDelBalloonMsg, (const std::string&, std::int32_t))                                                             \
    X(OnCurVisitorChanging, (Visitor*, Visitor*, bool&))                                                               \
    X(OnCurVisitorChanged, ())                                                                                         \
    X(OnCurVisitorStateChanged, ())                                                                                    \
    X(OnCurChattingListChanged, ())                                                                                    \
    X(OnCurTracingListChanged, ())                                                                                     \
    X(OnVisitorSendMsgToMe, (Visitor*, const std::string&, std::int32_t))                                              \
    X(OnVisitorStateChanged, (Visitor*))                                                                               \
    X(OnOperatorAdded, (Operator*))                                                                                    \
    X(OnOperatorStatusChanged, (Operator*))                                                                            \
    X(OnOperatorOnline, (Operator*))                                                                                   \
    X(OnOperatorOffline, (Operator*))                                                                                  \
    X(OnMyStatusChanged, ())                                                                                           \
    X(OnOperatorTransferChatToMe, (Operator*, Visitor*, const std::string&))                                           \
    X(OnMyTransferRefused, (Visitor*, const std::string&))                                                             \
    X(OnMyInviteRefused, (Visitor*))                                                                                   \
    X(OnChaterIsTyping, ())                                                                                            \
    X(OnInstantTyping, (const ::Kelmaride::Platform::XmlNode&))                                                        \
    X(OnSystemInfo, (bool, const std::string&))                                                                        \
    X(OnAdvertisement, (const std::string&))                                                                           \
    X(OnVisitorInfoChanged, (Visitor*))                                                                                \
    X(OnVisitorVisitingWeb, (Visitor*))                                                                                \
    X(OnVisitorChattingWithMe, (Visitor*))                                                                             \
    X(OnVisitorChattingWithOthers, (Visitor*, Operator*))                                                              \
    X(OnVisitorOffline, (Visitor*))                                                                                    \
    X(OnVisitorWaitForChatting, (Visitor*))                                                                            \
    X(OnOperatorChattingListChanged, ())                                                                               \
    X(OnOperatorSendMsgToMe, (Operator*, bool, const std::string&, std::int32_t))                                      \
    X(OnVisitorTracingInfo, (Visitor*, const std::string&))                                                            \
    X(OnMonitoringOperator, (Operator*))                                                                               \
    X(OnUnMonitoringOperator, (Operator*))                                                                             \
    X(OnOPMClosedOperator, (Operator*))                                                                                \
    X(OnCurInstantTypingChanged, ())                                                                                   \
    X(OnPersonInformation, ())                                                                                         \
    X(OnForceClose, (std::int32_t, const std::string&))                                                                \
    X(OnUpMessagePosted, (const LMUpMessage&))                                                                         \
    X(OnUpResponse, (const LMUpResponse&))                                                                             \
    X(OnConfigMsg, (const ConfigMsg&))                                                                                 \
    X(OnFlowCapacityInfo, (std::int64_t, std::int64_t, std::int64_t))                                                  \
    X(OnAccountTypeInfo, (std::int32_t, const std::string&, std::int32_t, const std::string&))                         \
    X(OnDownMessage, (const LMDownMessage&))                                                                           \
    X(OnFAQChanged, (std::shared_ptr<const FAQ>))                                                                      \
    X(OnGroupInfo, (const GroupInfo&))                                                                                 \
    X(OnCannedUrlChanged, (std::shared_ptr<const CannedUrl>))                                                          \
    X(OnFavorChanged, (std::shared_ptr<const Favor>))                                                                  \
    X(OnChaterLanguage, (const std::string&, const std::u16string&))                                                   \
    X(OnTrustfulVisitor, (const TrustfulVisitorMsg&))                                                                  \
    X(OnTrustfulVisitorInfoUrl, (const TrustfulVisitorInfoUrlMsg&))                                                    \
    X(OnTrustfulVisitorCleared, (Visitor*))                                                                            \
    X(OnUpdateHintMsg, (std::int32_t, const std::u16string&))                                                          \
    X(OnNotificationMsg, (const std::u16string&))                                                                      \
    X(OnUnReplyLeavewordsHintMsg, (std::int32_t))

// These slots are members of the manager, not of the agent, and stand in a list of their own
// because they are also bound separately: again after a dialog has taken some over, and not at all
// when there is no manager. Each line but the last must end in a backslash. Do not put a "//"
// comment inside a list: lines are joined before comments are removed, so it would swallow all the
// entries after it.
#define QUORLEX_MAINFORM_MANAGER_SLOTS(X)                                                                              \
    X(OnGetMemo, (const TrustfulVisitorMemoMsg*, bool))                                                                \
    X(OnGetContactDetail, (ContactDetail, bool))                                                                       \
    X(OnListChatResult, (std::int32_t, std::int32_t, ChatDescList, std::string, std::int32_t, bool))                   \
    X(OnGetChatDetail, (ChatDetail, bool))

// The rest of the agent's slots, kept apart from the first run only so that the manager's four are
// bound between them. A new agent slot goes into one of the two runs, not both, since a second
// entry would declare its handler twice. It also needs a member of exactly that name in the agent,
// and an Impl override in each concrete class that implements the interface.
#define QUORLEX_MAINFORM_AGENT_SLOTS_LAST(X)                                                                           \
    X(OnWaitForEvalueAdded, (TWaitForEvalue*, std::int32_t, bool))                                                     \
    X(OnFUF, (std::shared_ptr<const FUF>))                                                                             \
    X(OnSendFreUFileDone, (const SendFreUFile&, std::int32_t))

// The handlers of the bound slots: the main window implements them; tests record them.
class MainFormEvents
{
public:
// Pastes the name and the parenthesised types into a declaration: OnReLoginTimes with
// (std::int32_t, std::int32_t) becomes "virtual void OnReLoginTimesImpl (std::int32_t,
// std::int32_t) = 0;". The parentheses also keep the commas between the types from splitting the
// macro's arguments. The types must match what the slot passes, including the bool& of
// OnCurVisitorChanging, through which the handler can hand a value back to the caller.
#define QUORLEX_DECLARE_HANDLER(slot, params) virtual void slot##Impl params = 0;
    // All three lists are expanded here, so a class that leaves out one handler stays abstract and
    // cannot be created.
    QUORLEX_MAINFORM_AGENT_SLOTS_FIRST(QUORLEX_DECLARE_HANDLER)
    QUORLEX_MAINFORM_MANAGER_SLOTS(QUORLEX_DECLARE_HANDLER)
    QUORLEX_MAINFORM_AGENT_SLOTS_LAST(QUORLEX_DECLARE_HANDLER)
#undef QUORLEX_DECLARE_HANDLER

protected:
    // Has to be declared, because the deleted copy constructor below suppresses the implicit
    // default one.
    MainFormEvents() = default;
    // Protected and not virtual: nobody can delete an implementation through this interface, so
    // its lifetime stays with whoever holds the concrete object.
    ~MainFormEvents() = default;
    // The bound slots hold the address of one particular object, so a copy would receive no
    // events. Moving is ruled out as well, because no move operations are declared and a move
    // falls back to these deleted copies.
    MainFormEvents(const MainFormEvents&) = delete;
    MainFormEvents& operator=(const MainFormEvents&) = delete;
};

} // namespace Kelmaride::Quorlex

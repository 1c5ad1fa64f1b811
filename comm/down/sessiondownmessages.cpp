/*
 * Fills a factory with the session messages, one line per class. Each line pairs a type number
 * with a class, and the factory later creates that class when the number is asked for. The
 * concrete message headers are included here because the template needs complete,
 * default-constructible types.
 */
#include "comm/down/sessiondownmessages.h"

#include "comm/down/configmsg.h"
#include "comm/down/groupinfo.h"
#include "comm/down/havereceivedafile.h"
#include "comm/down/info.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/lmdownmessagefactory.h"
#include "comm/down/tracinginfo.h"
#include "comm/down/transferchatinfo.h"
#include "comm/down/transferhistorymsg.h"
#include "comm/down/trustfulvisitormsg.h"

namespace Kelmaride::Quorlex {

// The factory does not compare the key with the number that a class's constructor gives its base,
// so a wrong constant here would silently create the wrong class.
void RegisterSessionDownMessages(DownMessageFactory& factory)
{
    factory.Register<Advertisement>(LM_D_TYPE_ADVERTISEMENT);
    factory.Register<TracingInfo>(LM_D_TYPE_TRACINGINFO);
    factory.Register<ChaterIsTyping>(LM_D_TYPE_CHATERISTYPING);
    factory.Register<Info>(LM_D_TYPE_INFO);
    factory.Register<TransferChatInfo>(LM_D_TYPE_TRANSFERCHATINFO);
    factory.Register<GroupInfo>(LM_D_TYPE_GROUPINFO);
    factory.Register<OperatorToOperatorMsg>(LM_D_TYPE_OPERATORTOOPERATORMSG);
    factory.Register<SurferRefuseInvite>(LM_D_TYPE_SURFERREFUSEINVITE);
    // 827 is left out between this line and the one above.
    factory.Register<TransferHistoryMsg>(LM_D_TYPE_TRANSFERHISTORYMSG);
    factory.Register<ConfigMsg>(LM_D_TYPE_CONFIGMSG);
    factory.Register<FlowCapacityInfo>(LM_D_TYPE_FLOWCAPACITYINFO);
    factory.Register<AccountTypeInfo>(LM_D_TYPE_ACCOUNTTYPEINFO);
    factory.Register<HaveReceivedAFile>(LM_D_TYPE_HAVERECEIVEDAFILE);
    // The numbers jump from 835 to 842, because the customer-record results between them are not
    // registered here.
    factory.Register<ChaterLanguage>(LM_D_TYPE_CHATERLANGUAGE);
    factory.Register<TrustfulVisitorMsg>(LM_D_TYPE_TRUSTFULVISITORMSG);
    factory.Register<TrustfulVisitorInfoUrlMsg>(LM_D_TYPE_TRUSTFULVISITORINFOURLMSG);
    factory.Register<UpdateHintMsg>(LM_D_TYPE_UPDATEHINTMSG);
    factory.Register<NotificationMsg>(LM_D_TYPE_NOTIFICATIONMSG);
    factory.Register<UnReplyLeavewordsHintMsg>(LM_D_TYPE_UNREPLYLEAVEWORDSHINTMSG);
    factory.Register<GetMsgPeriodMsg>(LM_D_TYPE_GETMSGPERIODMSG);
    factory.Register<InfoChaterAction>(LM_D_TYPE_INFOCHATERACTION);
}

} // namespace Kelmaride::Quorlex

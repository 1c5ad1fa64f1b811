/*
 * Forwards lookups, change notices and log access to application-wide objects, testing the agent
 * pointer on each use.
 */
#include "crm/crmmodel.h"

#include "app/quorlexbuilder.h"
#include "business/chatinfo.h"

namespace Kelmaride::Quorlex::CRMModel {

Visitor* FindVisitor(const std::string& visitorId)
{
    return TheBusinessAgent ? TheBusinessAgent->FindVisitor(visitorId) : nullptr;
}

Visitor* FindVisitorByChatId(const std::string& chatId)
{
    return TheBusinessAgent ? TheBusinessAgent->FindVisitorByChatId(chatId) : nullptr;
}

// A null visitor is ignored, so the result of a lookup can be passed on unchecked.
void VisitorInfoChanged(Visitor* visitor)
{
    if (TheBusinessAgent && visitor)
        TheBusinessAgent->OnVisitorInfoChanged(visitor);
}

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

} // namespace Kelmaride::Quorlex::CRMModel

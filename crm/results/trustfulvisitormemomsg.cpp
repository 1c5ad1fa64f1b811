/*
 * Fills the memo reply from two attributes of its element, passing 0 as the message type.
 */
#include "crm/results/trustfulvisitormemomsg.h"

namespace Kelmaride::Quorlex {

TrustfulVisitorMemoMsg::TrustfulVisitorMemoMsg() : LMDownMessage(0) {}

void TrustfulVisitorMemoMsg::Parse(const Platform::XmlNode& element)
{
    uid = element.Attribute("uid");
    memo = element.Attribute("memo");
}

} // namespace Kelmaride::Quorlex

/*
 * Reads two messages about trusted visitors, one with a visitor's identity and one with the
 * address and key of the information page. Both take text attributes only.
 */
#include "comm/down/trustfulvisitormsg.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

TrustfulVisitorMsg::TrustfulVisitorMsg() : LMDownMessage(LM_D_TYPE_TRUSTFULVISITORMSG) {}

void TrustfulVisitorMsg::Parse(const Platform::XmlNode& element)
{
    // The members text2 to text4 and number are not touched here.
    vid = ReadText(element, "vid");
    vna = ReadText(element, "vna");
    uid = ReadText(element, "uid");
    memo = ReadText(element, "memo");
}

TrustfulVisitorInfoUrlMsg::TrustfulVisitorInfoUrlMsg() : LMDownMessage(LM_D_TYPE_TRUSTFULVISITORINFOURLMSG) {}

void TrustfulVisitorInfoUrlMsg::Parse(const Platform::XmlNode& element)
{
    url = ReadText(element, "url");
    key = ReadText(element, "key");
}

} // namespace Kelmaride::Quorlex

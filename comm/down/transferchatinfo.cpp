/*
 * Reads what another operator sends: attributes for the people involved, then the element's inner
 * XML as the content.
 */
#include "comm/down/transferchatinfo.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

TransferChatInfo::TransferChatInfo() : LMDownMessage(LM_D_TYPE_TRANSFERCHATINFO) {}

void TransferChatInfo::Parse(const Platform::XmlNode& element)
{
    oid = ReadWideText(element, "oid");
    vid = ReadWideText(element, "vid");
    content = ReadInnerWideXml(element);
}

OperatorToOperatorMsg::OperatorToOperatorMsg() : LMDownMessage(LM_D_TYPE_OPERATORTOOPERATORMSG) {}

void OperatorToOperatorMsg::Parse(const Platform::XmlNode& element)
{
    fid = ReadWideText(element, "fid");
    // If this number fails, the sender is already stored but the content is still empty.
    ttp = ReadInt32(element, "ttp");
    content = ReadInnerWideXml(element);
}

} // namespace Kelmaride::Quorlex

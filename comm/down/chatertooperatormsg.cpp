/*
 * Fills three message types from an XML element, taking the IDs from attributes and the body from
 * the inner XML. Each constructor hands its type constant to the base class.
 */
#include "comm/down/chatertooperatormsg.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

RefuseTransferInfo::RefuseTransferInfo() : LMDownMessage(LM_D_TYPE_REFUSETRANSFERINFO) {}

void RefuseTransferInfo::Parse(const Platform::XmlNode& element)
{
    vid = ReadText(element, "vid");
    // Both fields are narrow strings here; the other two messages hold theirs as UTF-16.
    content = ReadInnerXml(element);
}

ChaterToOperatorMsg::ChaterToOperatorMsg() : LMDownMessage(LM_D_TYPE_CHATERTOOPERATORMSG) {}

void ChaterToOperatorMsg::Parse(const Platform::XmlNode& element)
{
    fid = ReadWideText(element, "fid");
    content = ReadInnerWideXml(element);
}

MonitorMsg::MonitorMsg() : LMDownMessage(LM_D_TYPE_MONITORMSG) {}

void MonitorMsg::Parse(const Platform::XmlNode& element)
{
    fid = ReadWideText(element, "fid");
    ftp = ReadInt32(element, "ftp");
    tid = ReadWideText(element, "tid");
    ttp = ReadInt32(element, "ttp");
    content = ReadInnerWideXml(element);
}

} // namespace Kelmaride::Quorlex

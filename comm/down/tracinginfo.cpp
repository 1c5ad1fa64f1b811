/*
 * Reads five messages about what a visitor does, each identified by "vid". They differ in how they
 * treat bad input: TracingInfo swallows a read error and keeps what it has, while InfoChaterAction
 * throws when its element is empty.
 */
#include "comm/down/tracinginfo.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

TracingInfo::TracingInfo() : LMDownMessage(LM_D_TYPE_TRACINGINFO) {}

void TracingInfo::Parse(const Platform::XmlNode& element)
{
    // A bad "act" ends the reading but not the message: the visitor's page is still reported.
    try {
        // Read before "act", so the visitor is known even when the number is bad.
        vid = ReadText(element, "vid");
        // On failure the assignment does not happen: act keeps its value of -1, and url to ref
        // stay empty.
        act = ReadInt32(element, "act");
        url = ReadWideText(element, "url");
        na = ReadWideText(element, "na");
        ser = ReadWideText(element, "ser");
        key = ReadWideText(element, "key");
        ref = ReadWideText(element, "ref");
    } catch (const EDownMessageError&) {
    }
}

ChaterIsTyping::ChaterIsTyping() : LMDownMessage(LM_D_TYPE_CHATERISTYPING) {}

void ChaterIsTyping::Parse(const Platform::XmlNode& element)
{
    vid = ReadText(element, "vid");
}

SurferRefuseInvite::SurferRefuseInvite() : LMDownMessage(LM_D_TYPE_SURFERREFUSEINVITE) {}

void SurferRefuseInvite::Parse(const Platform::XmlNode& element)
{
    vid = ReadText(element, "vid");
}

ChaterLanguage::ChaterLanguage() : LMDownMessage(LM_D_TYPE_CHATERLANGUAGE) {}

void ChaterLanguage::Parse(const Platform::XmlNode& element)
{
    vid = ReadText(element, "vid");
    lan = ReadText(element, "lan");
}

InfoChaterAction::InfoChaterAction() : LMDownMessage(LM_D_TYPE_INFOCHATERACTION) {}

void InfoChaterAction::Parse(const Platform::XmlNode& element)
{
    vid = ReadText(element, "vid");
    const Platform::XmlNode first = element.FirstChild();
    // Checked before Xml() is called on the node; vid is already set when this throws.
    if (!first) {
        throw EDownMessageError("the action element has no child node");
    }
    // Later siblings are ignored: of two child nodes only the first reaches the chat line.
    content = first.Xml();
}

} // namespace Kelmaride::Quorlex

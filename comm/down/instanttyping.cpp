/*
 * Keeps the vid attribute and the whole element as it is, leaving its mixed children to whoever
 * handles the message.
 */
#include "comm/down/instanttyping.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

InstantTyping::InstantTyping() : LMDownMessage(LM_D_TYPE_INSTANTTYPING) {}

void InstantTyping::Parse(const Platform::XmlNode& element)
{
    vid = ReadText(element, "vid");
    node = Platform::XmlFragment(element);
}

} // namespace Kelmaride::Quorlex

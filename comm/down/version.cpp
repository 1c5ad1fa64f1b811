/*
 * Reads the server's version as plain text, without splitting or comparing it.
 */
#include "comm/down/version.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

Version::Version() : LMDownMessage(LM_D_TYPE_VERSION) {}

void Version::Parse(const Platform::XmlNode& element)
{
    ver = ReadText(element, "ver");
}

} // namespace Kelmaride::Quorlex

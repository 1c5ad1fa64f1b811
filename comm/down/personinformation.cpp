/*
 * Reads the two messages about a person, both keyed by "id": the notice that the person is gone
 * and the person's details.
 */
#include "comm/down/personinformation.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

PersonLogoutOrNotExistInfo::PersonLogoutOrNotExistInfo() : LMDownMessage(LM_D_TYPE_PERSONLOGOUTORNOTEXISTINFO) {}

void PersonLogoutOrNotExistInfo::Parse(const Platform::XmlNode& element)
{
    id = ReadText(element, "id");
    // Read after "id", so the id is already stored if this number fails.
    ptp = ReadInt32(element, "ptp");
}

PersonInformation::PersonInformation() : LMDownMessage(LM_D_TYPE_PERSONINFORMATION) {}

void PersonInformation::Parse(const Platform::XmlNode& element)
{
    // All eight fields are plain text; no number is converted here.
    id = ReadText(element, "id");
    gid = ReadText(element, "gid");
    na = ReadText(element, "na");
    gen = ReadText(element, "gen");
    ad = ReadText(element, "ad");
    ph = ReadText(element, "ph");
    em = ReadText(element, "em");
    ip = ReadText(element, "ip");
}

} // namespace Kelmaride::Quorlex

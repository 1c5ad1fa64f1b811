/*
 * Reads the three messages that describe a visitor. Each Parse reads identity first, then its
 * required times, and then calls ReadVisitOrigin for the shared attributes. A failing time
 * therefore leaves the identity set and the origin fields at their initial values.
 */
#include "comm/down/waitforacceptinfo.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

// Where a read order differs from the member order it is kept on purpose: it decides which fields
// are set when a required time fails.

void VisitorInfoMessage::ReadVisitOrigin(const Platform::XmlNode& element)
{
    ip = ReadWideText(element, "ip");
    cou = ReadWideText(element, "cou");
    pvc = ReadWideText(element, "pvc");
    ct = ReadWideText(element, "ct");
    lan = ReadWideText(element, "lan");
    ckid = ReadWideText(element, "ckid");
    // The default of 1 applies only when this line is reached; after a failed time, tms stays 0.
    tms = ReadInt32(element, "tms", kDefaultVisitCount);
}

WaitForAcceptInfo::WaitForAcceptInfo() : VisitorInfoMessage(LM_D_TYPE_WAITFORACCEPTINFO) {}

void WaitForAcceptInfo::Parse(const Platform::XmlNode& element)
{
    vid = ReadWideText(element, "vid");
    vtp = ReadInt32(element, "vtp", kDefaultVisitorType);
    vna = ReadWideText(element, "vna");
    etm = ReadInt64(element, "etm");
    // When this fails, etm is already stored.
    wtm = ReadInt64(element, "wtm");
    ReadVisitOrigin(element);
}

ChaterInfo::ChaterInfo() : VisitorInfoMessage(LM_D_TYPE_CHATERINFO) {}

void ChaterInfo::Parse(const Platform::XmlNode& element)
{
    vid = ReadWideText(element, "vid");
    vtp = ReadInt32(element, "vtp", kDefaultVisitorType);
    vna = ReadWideText(element, "vna");
    oid = ReadWideText(element, "oid");
    // Called only for its failure: a bad "stm" stops the parse with oid set, but ip to q unread.
    ReadInt64(element, "stm");
    ReadVisitOrigin(element);
    mid = ReadWideText(element, "mid");
    q = ReadWideText(element, "q");
}

SurferInfo::SurferInfo() : VisitorInfoMessage(LM_D_TYPE_SURFERINFO) {}

void SurferInfo::Parse(const Platform::XmlNode& element)
{
    vid = ReadWideText(element, "vid");
    vna = ReadWideText(element, "vna");
    // Falls back to 3 instead of failing, so it cannot keep "etm" from being read.
    vtp = ReadInt32(element, "vtp", kDefaultVisitorType);
    etm = ReadInt64(element, "etm");
    ReadVisitOrigin(element);
}

} // namespace Kelmaride::Quorlex

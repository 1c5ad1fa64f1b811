/*
 * Reads a file notice from its element's attributes; ptp, fsz and act must be valid integers, and
 * a bad one throws with the fields after it unchanged.
 */
#include "comm/down/havereceivedafile.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

HaveReceivedAFile::HaveReceivedAFile() : LMDownMessage(LM_D_TYPE_HAVERECEIVEDAFILE) {}

void HaveReceivedAFile::Parse(const Platform::XmlNode& element)
{
    ptp = ReadInt32(element, "ptp");
    pid = ReadText(element, "pid");
    fid = ReadText(element, "fid");
    fna = ReadText(element, "fna");
    furl = ReadText(element, "furl");
    fsz = ReadInt32(element, "fsz");
    ftp = ReadText(element, "ftp");
    act = ReadInt32(element, "act");
}

} // namespace Kelmaride::Quorlex

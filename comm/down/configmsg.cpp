/*
 * Reads four kinds of server settings and account data from XML elements into plain fields. Three
 * use the base class's readers alone; the poll period has its own parser, which replaces unusable
 * text with a default instead of failing.
 */
#include "comm/down/configmsg.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

namespace {

// The whole text must be the number; from_chars takes no '+', so a leading one is skipped here.
float ReadPeriod(std::string_view text)
{
    // "+1.5" is read as 1.5. "+-2" keeps its plus, so from_chars rejects it; stripping it would
    // let the text pass as -2.
    if (text.starts_with('+') && !text.starts_with("+-")) {
        text.remove_prefix(1);
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "5s" parses as 5 and only the end
    // check turns it down. It also accepts "inf" and "nan", which isfinite catches.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return GetMsgPeriodMsg::kDefaultPeriodSeconds;
    }
    return value;
}

} // namespace

ConfigMsg::ConfigMsg() : LMDownMessage(LM_D_TYPE_CONFIGMSG) {}

void ConfigMsg::Parse(const Platform::XmlNode& element)
{
    maxSendMsgLength = ReadInt32(element, "maxSendMsgLength");
    operatorSessionTime = ReadInt32(element, "operatorSessionTime");
    furl = ReadText(element, "furl");
    dfurl = ReadText(element, "dfurl");
    ability = ReadInt32(element, "ability", kDefaultAbility);
}

FlowCapacityInfo::FlowCapacityInfo() : LMDownMessage(LM_D_TYPE_FLOWCAPACITYINFO) {}

void FlowCapacityInfo::Parse(const Platform::XmlNode& element)
{
    bnfc = ReadInt64(element, "bnfc");
    tfc = ReadInt64(element, "tfc");
    cfc = ReadInt64(element, "cfc");
}

AccountTypeInfo::AccountTypeInfo() : LMDownMessage(LM_D_TYPE_ACCOUNTTYPEINFO) {}

void AccountTypeInfo::Parse(const Platform::XmlNode& element)
{
    atp = ReadInt32(element, "atp");
    ana = ReadText(element, "ana");
    sg = ReadInt32(element, "sg");
    text = ReadElementText(element);
}

GetMsgPeriodMsg::GetMsgPeriodMsg() : LMDownMessage(LM_D_TYPE_GETMSGPERIODMSG) {}

void GetMsgPeriodMsg::Parse(const Platform::XmlNode& element)
{
    period = ReadPeriod(element.Attribute("period"));
}

} // namespace Kelmaride::Quorlex

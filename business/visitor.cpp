/*
 * Constructs visitors and their page-trail entries, and derives the display name and the area text
 * from stored or passed values.
 */
#include "business/visitor.h"

#include <algorithm>
#include <utility>

#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char16_t kHomeCountry[] = u"中国";

// The class library's Trim drops every character up to the blank.
bool IsBlankText(const std::u16string& text)
{
    // An empty text counts as blank too, because all_of holds for an empty range, so an unset name
    // falls back to the visitor ID.
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; });
}

} // namespace

Visitor::TracingInfo::TracingInfo(std::u16string url, std::u16string title, const std::string& timeText)
    : url(std::move(url)), title(std::move(title)), time(Platform::StrToInt64Def(timeText, kUnknownTracingTime))
{
}

Visitor::Visitor(std::string visitorID) : visitorID(std::move(visitorID)) {}

Visitor::~Visitor() = default;

std::u16string Visitor::GetDisplayName() const
{
    const std::u16string& name = trusted == 1 ? trustedName : card.na;
    if (IsBlankText(name))
        return Platform::Utf8ToUtf16(visitorID);
    return name;
}

std::u16string Visitor::JoinArea(const std::u16string& country, const std::u16string& province,
                                 const std::u16string& city)
{
    // The match is exact: 中国, 广东, 深圳 gives 广东深圳, while any other country text stays in front.
    if (country == kHomeCountry)
        return province + city;
    return country + province + city;
}

} // namespace Kelmaride::Quorlex

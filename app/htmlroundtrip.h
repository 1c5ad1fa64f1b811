#pragma once

#include <string_view>

#include <libxml/tree.h>

// A style sheet with xsl:output method="html" writes its page with libxml2's HTML serialiser, and the view
// reads that back with an HTML5 parser, which may build another tree than the one written: an element
// left open takes in what follows it, the content of one that HTML writes as void is lost, a link or
// paragraph inside another is split. Here both are run on one element to see whether it comes back.
namespace Kelmaride::Quorlex::HtmlRoundTrip {

// Whether the element, written by the HTML serialiser and followed by a paragraph of text, reads back
// through an HTML5 parser as the same tree (names in any case, blank text between elements aside) with
// the paragraph after it as its sibling, untouched.
bool ReadsBackAsWritten(const xmlNode* element);

// Whether HTML gives the name (in any case) a meaning of its own.
bool IsHtmlElementName(std::string_view name);

} // namespace Kelmaride::Quorlex::HtmlRoundTrip

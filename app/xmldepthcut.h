#pragma once

#include <string>
#include <string_view>

// The cut before an XML fragment is parsed: the parser refuses a document deeper than its own limit, and
// every line with it, so the elements nested too deep go first, found by their tags alone. The parsers
// check each attribute of a tag against the others before it, so a tag keeps only its first attributes.
namespace Kelmaride::Quorlex::XmlDepthCut {

// Appends the fragment without the elements nested deeper than maxDepth, with their content, and without
// the attributes of a start tag past its first maxAttributes (namespace declarations are all kept). What
// is not well-formed is appended as it is, for the parser to refuse.
void AppendWithinLimits(std::string& out, std::string_view xml, int maxDepth, int maxAttributes);

} // namespace Kelmaride::Quorlex::XmlDepthCut

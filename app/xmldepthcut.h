#pragma once

#include <string>
#include <string_view>

// The cut before an XML fragment is parsed: the parser refuses a document deeper than its own limit, and
// every line with it, so the elements nested too deep go first, found by their tags alone.
namespace Kelmaride::Quorlex::XmlDepthCut {

// Appends the fragment without the elements nested deeper than maxDepth, with their content. What is not
// well-formed is appended as it is, for the parser to refuse.
void AppendWithinDepth(std::string& out, std::string_view xml, int maxDepth);

} // namespace Kelmaride::Quorlex::XmlDepthCut

#pragma once

#include <string>
#include <string_view>

// The cut before an XML fragment is parsed: the parser refuses a document deeper than its own limit, and
// every line with it, so the elements nested too deep go first, found by their tags alone. The parsers
// check each attribute and namespace declaration of a tag against the others before it, and look each
// name's prefix up through the declarations in scope, so a tag keeps only its first attributes and the
// declarations that names use, and only a few hundred declarations stand in scope at once.
namespace Kelmaride::Quorlex::XmlDepthCut {

// Appends the fragment without the elements nested deeper than maxDepth, with their content, without
// the attributes of a start tag past its first maxAttributes, and without the namespace declarations of
// the prefixes that no name of an element or of an attribute kept uses (a default namespace stays). Of
// the prefixes' declarations no more than four times maxAttributes stand in scope at once: past them an
// element declares its own name's prefix itself while such copies add no more than the fragment brought,
// and otherwise loses its tag, its content staying; an attribute whose prefix's declaration does not
// stand goes. What is not well-formed is appended as it is, for the parser to refuse.
void AppendWithinLimits(std::string& out, std::string_view xml, int maxDepth, int maxAttributes);

} // namespace Kelmaride::Quorlex::XmlDepthCut

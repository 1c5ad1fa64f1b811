#pragma once

#include <string>
#include <string_view>

// The pass over a chat transcript (an XML fragment from the server) before it becomes a page of its own.
// The HTML sanitiser would flatten the XML the style sheet reads, so this one keeps the record's own
// elements and writes the document out again node by node, always as well-formed XML. The style sheet
// writes the page as HTML and the view parses it again as HTML, so what is kept must read back as the
// same tree and mean no more to HTML than the transcript's data; names are judged by local name, in any
// case and any namespace.
// - The record: the top elements and their elements, the lines (a top element holding text or HTML is a
//   line itself). Elements in the namespaces a browser acts on (XHTML, SVG, MathML, XSLT, XLink, XInclude)
//   are kept only when they are the HTML sanitiser's message markup; elements a page would run, style,
//   fetch, embed, submit or follow (script, style, iframe, object, embed, form, meta, base, svg, video and
//   the like) and those whose content HTML reads as raw text (xmp, title, noframes, plaintext...) go with
//   their content. Attributes: those of no namespace or a namespace of the transcript's own, and xml:lang,
//   xml:space; never an "on..." handler, nor one that makes HTML edit, drag, ping, fetch or lay a box over
//   the lines (contenteditable, draggable, ping, srcset, a link's rel, a dialog's open...), nor any of html
//   and body, which HTML puts on the page's own; a style only with the declarations the HTML sanitiser
//   keeps; a value that is an absolute URL only of the schemes http, https and the client's own pages.
// - A line keeps every word but those of code and style (script, style, in any namespace). Its markup: a
//   message's rich text (the HTML sanitiser's markup and attributes but for paragraphs and blocks, and the
//   transcript's link, href only) in lower case and no namespace; a line break where a block (paragraph,
//   div, list item, table row or cell, preformatted text and textarea...) begins or ends inside the line,
//   never at its ends; elements HTML does not know, for the style sheet, with their names, nesting and
//   namespaces and the attributes kept above but those that would hide them, each declaring only the
//   namespaces that it and the elements inside it use (declarations copied onto them from elements that
//   lost their tag add no more than the transcript's size; past that, an element keeps its text). Of any
//   other element, and of one named like the record's lines, its text; the content of a void element (br,
//   img, link) after it; no markup left empty. A line whose markup, written as HTML inside a paragraph, an
//   HTML5 parser would read as another tree keeps only its text and line breaks.
// - Elements nested deeper than the HTML sanitiser walks go with their content; the rest stays. A tag keeps
//   its first 64 attributes and the namespace declarations whose prefixes names use; no more than 256 of
//   those stand in scope at once (past them an element declares its own prefix, or loses its tag).
// - Text and the entity &nbsp; as they came, CDATA sections as text; comments and processing
//   instructions go.
// A fragment that is not namespace-well-formed XML gives the empty text: nothing of it reaches the page.
namespace Kelmaride::Quorlex::XmlSanitizer {

// UTF-8 in, UTF-8 out.
std::string Sanitize(std::string_view xml);
std::u16string Sanitize(const std::u16string& xml);

} // namespace Kelmaride::Quorlex::XmlSanitizer

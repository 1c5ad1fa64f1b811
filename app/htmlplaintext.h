#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text a piece of HTML shows, as plain text: what an input box takes of a paste or a drop of HTML
// alone. One pass over the markup, in proportion to its length however deep or unclosed its elements
// are: no tree is built, and nothing the markup names (a style sheet, a picture, a frame) is read.
// - Words as a page shows them: a run of blanks is one blank, none at either end of a line; preformatted
//   text (pre, listing, plaintext, xmp, textarea) keeps its blanks and line ends.
// - A line break for each br, and one where a block (paragraph, div, list item, table row or cell,
//   heading, preformatted text...) begins or ends between words; blocks alone make no empty line, and a
//   br right after a text box ends the box's line.
// - Character references as their characters, a no-break space as a blank; tags, comments, pictures and
//   what a page does not show as text (script, style, title, template, noscript, frames) go.
namespace Kelmaride::Quorlex::HtmlPlainText {

// At most maxLength UTF-16 code units, never half a character: the reading stops there.
std::u16string Read(std::u16string_view html, std::size_t maxLength);

} // namespace Kelmaride::Quorlex::HtmlPlainText

#pragma once

#include <array>
#include <string_view>

namespace Kelmaride::Quorlex::HtmlBlocks {

// Blocks a message's or a pasted page's markup brings (a browser's editing box makes a div per Enter,
// pasted text brings paragraphs, lists and tables): shown as text, a line break stands where one begins
// or ends between words. Lower-case names.
inline constexpr std::array<std::string_view, 45> kBlockElements = {
    "address", "article", "aside", "blockquote", "caption",  "center",     "dd",     "details", "dialog",
    "dir",     "div",     "dl",    "dt",         "fieldset", "figcaption", "figure", "footer",  "form",
    "h1",      "h2",      "h3",    "h4",         "h5",       "h6",         "header", "hgroup",  "hr",
    "legend",  "li",      "main",  "menu",       "nav",      "ol",         "p",      "search",  "section",
    "summary", "table",   "tbody", "td",         "tfoot",    "th",         "thead",  "tr",      "ul"};

} // namespace Kelmaride::Quorlex::HtmlBlocks

#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one sanitiser of markup that comes from the server or a visitor (message content): parsed as
// HTML, walked against an allow-list and written out again element by element, so only what is allowed
// reaches a page.
// Kept: span, font, b, i, u, em, strong, br, p, div, a, img (and the text of any other element).
// Dropped with their content: script, style, iframe, object, embed, form and the like; comments and
// processing instructions too. "<![CDATA[" means nothing in HTML and stays as escaped text.
// Attributes: span/font/p/div: style, color, face, size, class, align; a: href, target, title;
// img: src, alt, width, height, border, title; all others (every on* handler) dropped. An a's href may
// be http, https or mailto, an img's src http or https; any other, relative ones included, is dropped.
// A style keeps only its declarations of colour, background colour, font family, size, weight and style,
// text decoration and text alignment whose values are plain (no function but rgb/hsl, no url(), no
// escape, no comment); every other declaration is dropped, and the style with it when none is left.
namespace Kelmaride::Quorlex::HtmlSanitizer {

// UTF-8 in, UTF-8 out.
std::string Sanitize(std::string_view html);
std::u16string Sanitize(const std::u16string& html);

// Shared with the transcript pass.
// Deeper than any message's formatting; what lies below is dropped rather than walked.
inline constexpr int kMaxNestingDepth = 200;
// The scheme of an absolute URL, in lower case, read as a browser reads it (blanks and control
// characters anywhere skipped); empty for a relative URL or plain text.
std::string UrlScheme(std::string_view value);
// The declarations of a style attribute that Sanitize keeps; empty when none is left.
std::string KeptStyle(std::string_view style);
// The elements Sanitize keeps with their tags (lower-case names).
bool IsMarkupElement(std::string_view name);
// The value Sanitize keeps of the attribute on the element (lower-case names), or nothing when it drops it.
std::optional<std::string> AllowedValue(std::string_view element, std::string_view attribute, std::string_view value);

} // namespace Kelmaride::Quorlex::HtmlSanitizer

#pragma once

// The chat server's style sheets for a transcript page ("/chatHtmlFiles/chatContentDetailForOperator"
// with "", "_en" or "_ja" before ".xsl" under the base path), for chatsim's own transcript layout:
//   <chat><m who="v|o" t="unix ms">text</m>...</chat>
// A line's markup (bold, links, pictures) is copied into the page as the line's layout.

#include <optional>
#include <string>
#include <string_view>

namespace Kelmaride::ChatSim {

inline constexpr std::string_view kTranscriptStylePath = "/chatHtmlFiles/chatContentDetailForOperator";

// The style sheet of a path below the base path; none for any other path.
std::optional<std::string> TranscriptStyleSheet(std::string_view pathBelowBase);

} // namespace Kelmaride::ChatSim

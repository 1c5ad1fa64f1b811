#pragma once

// The one place where chatsim writes XML. Every document is compact (no blanks between elements)
// and has the layout the client reads: a root "content" whose children are "msg" elements that
// carry "tp" and "tm" first, then their own attributes, in double quotes:
//   <?xml version="1.0" encoding="UTF-8"?><content><msg tp="820" tm="5" vid="v1">text</msg></content>
// The login receipt and the server list are one-message documents of the same layout:
//   <content><msg tp="808" tm="NOW" rtp="1" ptp="4" sta="1" rm="1" oid="S1" old="0"
//     server="BASEURL" plg="1_1,2_2">note</msg></content>
//   <content><msg tp="0" tm="0"><url>URL1</url><url>URL2</url></msg></content>
// The server list has no type of its own; "tp" and "tm" 0 are there because the client's
// header parse requires both.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmaride::ChatSim {

struct Field
{
    std::string name{};
    std::string value{};
    bool operator==(const Field&) const = default;
};

struct DownMessage
{
    int tp = 0;
    std::int64_t tm = 0;
    std::vector<Field> attributes{}; // values are escaped when written
    std::string inner{};             // the element's content, written as given (markup allowed)
};

// Escapes &, <, >, " and ' for text and attribute values.
std::string EscapeXml(std::string_view text);
// Reads those five entities back; anything else stands as written.
std::string UnescapeXml(std::string_view text);
std::string DocumentXml(const std::vector<DownMessage>& messages);

} // namespace Kelmaride::ChatSim

#pragma once

// The server's management pages, as the client's tabs load them: a GET of a page command on either
// server path, with or without ";jsessionid=" in the path. A page is titled after the page opened and
// holds, out of sight, its command, the "ip" and "action" values and the session cookie that came with
// it (all escaped) and a mark its script sets; it links to the same origin without the session in the
// address, links to and redirects (with "redirect=1") to another origin, and holds a form.

#include <optional>
#include <string>
#include <string_view>

namespace Kelmaride::ChatSim {

struct RecordedRequest;
struct Reply;

// 329, 341, 343, 351, 354, 403, 404, 405, 408, 409 and 413.
bool IsManagementPageCommand(int command);
// The path without its path parameters (";jsessionid=..."): "/quorlex/OperatorServer".
std::string_view WithoutPathParameters(std::string_view path);
// The page, or the redirect to the other origin; none for a request that is no page's.
std::optional<Reply> ManagementPageReply(const RecordedRequest& request, const std::string& otherOrigin);

} // namespace Kelmaride::ChatSim

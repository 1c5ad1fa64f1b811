#include "tools/chatsim/managementpage.h"

#include <algorithm>
#include <array>

#include "tools/chatsim/chatsim.h"
#include "tools/chatsim/downxml.h"

namespace Kelmaride::ChatSim {

namespace {

constexpr std::array kPageCommands = {329, 341, 343, 351, 354, 403, 404, 405, 408, 409, 413};
constexpr int kRedirect = 302;

} // namespace

bool IsManagementPageCommand(int command)
{
    return std::ranges::find(kPageCommands, command) != kPageCommands.end();
}

std::string_view WithoutPathParameters(std::string_view path)
{
    return path.substr(0, path.find(';'));
}

std::optional<Reply> ManagementPageReply(const RecordedRequest& request, const std::string& otherOrigin)
{
    if (request.method != "GET" || !IsManagementPageCommand(request.command))
        return std::nullopt;
    const std::string path(WithoutPathParameters(request.path));
    if (!request.QueryValue("redirect").empty()) {
        Reply moved{kRedirect, {}, "text/plain; charset=UTF-8"};
        moved.location = otherOrigin + "/elsewhere?from=redirect";
        return moved;
    }
    const std::string command = std::to_string(request.command);
    const std::string same = EscapeXml(path + "?cmd=" + command + "&plain=1");
    const std::string other = EscapeXml(otherOrigin + "/elsewhere?from=link");
    const std::string redirect = EscapeXml(path + "?cmd=" + command + "&redirect=1");
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>管理页 " + command +
        "</title></head><body style=\"font-family:sans-serif\"><h3>管理页</h3>"
        "<p>cmd: <b id=\"cmd\">" + command + "</b></p>"
        "<p>ip: <b id=\"ip\">" + EscapeXml(request.QueryValue("ip")) + "</b></p>"
        "<p>action: <b id=\"action\">" + EscapeXml(request.QueryValue("action")) + "</b></p>"
        "<p>JSESSIONID: <b id=\"cookie\">" + EscapeXml(request.sessionId) + "</b></p>"
        "<p>脚本: <span id=\"script\">未运行</span></p>"
        "<p><a id=\"same\" href=\"" + same + "\">本站链接</a> · "
        "<a id=\"other\" href=\"" + other + "\">其他网站</a> · "
        "<a id=\"redirect\" href=\"" + redirect + "\">转向其他网站</a></p>"
        "<form id=\"form\" method=\"get\" action=\"" + EscapeXml(path) + "\">"
        "<input type=\"hidden\" name=\"cmd\" value=\"" + command + "\">"
        "<input name=\"note\" value=\"\"><button type=\"submit\">提交</button></form>"
        "<script>document.getElementById('script').textContent = '已运行'; document.title += ' ok';</script>"
        "</body></html>";
    return Reply{200, std::move(page), "text/html; charset=UTF-8"};
}

} // namespace Kelmaride::ChatSim

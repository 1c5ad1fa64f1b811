/*
 * Carries a customer-record command from its form fields to its parsed reply. Send puts the
 * request out on the command thread; the completion later reads the reply through ReadResult or
 * ProcessReply. The free functions at the end build field maps that derived commands return from
 * FormFields.
 */
#include "crm/commands/crmcommand.h"

#include <exception>

#include "app/encodehelper.h"
#include "comm/threads/threadmessages.h"
#include "crm/crmmodel.h"
#include "crm/results/crmresult.h"

namespace Kelmaride::Quorlex {

namespace {

// Where the command thread logs what its commands raise.
constexpr char kReadErrorModule[] = "CRMThread.Execute";

} // namespace

CRMCommand::CRMCommand(std::int32_t command, Server server, Method method)
    : LMUpMessage2(command), server_(server), method_(method)
{
}

std::string CRMCommand::Url() const
{
    const std::string base = server_ == Server::Operator ? GetOperatorServerUrl() : GetOperatorManagerServerUrl();
    return base + "?cmd=" + std::to_string(command);
}

void CRMCommand::Send()
{
    const std::string url = Url();
    if (method_ == Method::Get) {
        request->GetHttpDataByMethod(url, "GET", u"", reply);
        AfterRequest(url);
        return;
    }
    // Encoded into a second map, as FormFields returns the plain values; the hook and the request
    // both get this encoded one.
    RecordFormFields encoded;
    for (const auto& [key, value] : FormFields())
        encoded[key] = EncodeHelper::UrlEncodeUtf8(value);
    BeforeRequest(url, encoded);
    SendMsgToServer(url, encoded);
    AfterRequest(url);
}

bool CRMCommand::ReadResult(LMDownMessage& result) const
{
    // Counts as read: for "" or "0" ProcessReply goes on to process the result as constructed.
    if (!Usable())
        return true;
    try {
        LoadResult(result, reply);
        return true;
    } catch (const std::exception& error) {
        // The exception ends here, so a caller learns of the failure from the return value alone.
        CRMModel::Log().Error(kReadErrorModule, std::to_string(WM_CRMCOMMAND) + "  " + error.what());
        return false;
    }
}

void CRMCommand::ProcessReply(LMDownMessage2& result, const std::function<void()>& failed) const
{
    if (ReadResult(result))
        result.Process();
    else
        failed();
}

RecordFormFields VisitorSearchFields(const std::string& visitorId, const std::string& cookieId, const std::string& ip,
                                     std::int32_t pageNumber)
{
    return {{"visitorid", visitorId}, {"cookieid", cookieId}, {"ip", ip}, {"pagenumber", std::to_string(pageNumber)}};
}

RecordFormFields ActionFields(std::int32_t action, RecordFormFields fields)
{
    // Set last, so it replaces an "action" already among the fields.
    fields["action"] = std::to_string(action);
    return fields;
}

} // namespace Kelmaride::Quorlex

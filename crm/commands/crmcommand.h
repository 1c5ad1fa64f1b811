#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "business/records/recordfields.h"
#include "comm/down/lmdownmessage.h"
#include "comm/down/lmdownmessage2.h"
#include "comm/up/lmupcommand2.h"

namespace Kelmaride::Quorlex {

// A customer-record command: one request on the command thread, then the completion on the
// user-interface thread. A POST sends its form fields, every value URL-encoded as UTF-8, keys as they
// stand, in key order; a GET sends no body.
class CRMCommand : public LMUpMessage2
{
public:
    enum class Method
    {
        Get,
        Post
    };
    enum class Server
    {
        Operator,
        Manager
    };

    // Command thread.
    void Send() override;

    Method GetMethod() const { return method_; }
    // The server base URL, the path and the command number.
    std::string Url() const;
    // The fields as plain UTF-8, before encoding; empty for a GET.
    virtual RecordFormFields FormFields() const = 0;

protected:
    CRMCommand(std::int32_t command, Server server, Method method);

    // The reply of an update: "1" alone is success.
    bool Succeeded() const { return reply == u"1"; }
    // The reply of a list: anything but the empty text and "0" is to be read as a result.
    bool Usable() const { return !reply.empty() && reply != u"0"; }

    // A usable reply read into the result. False when it cannot be read (logged): the caller then
    // reports the failure and changes nothing. An unusable reply leaves the result as constructed.
    bool ReadResult(LMDownMessage& result) const;
    // ReadResult, then the result's processing, or `failed` when the reply cannot be read.
    void ProcessReply(LMDownMessage2& result, const std::function<void()>& failed) const;

    // Hooks of Send for the commands that log around their request; a GET has no BeforeRequest.
    virtual void BeforeRequest(const std::string& /*url*/, const RecordFormFields& /*encoded*/) {}
    virtual void AfterRequest(const std::string& /*url*/) {}

private:
    const Server server_;
    const Method method_;
};

// "action" with the action number, then the fields of that action.
RecordFormFields ActionFields(std::int32_t action, RecordFormFields fields = {});

// The two searches of cards and chats: for a visitor, or by the search fields of a record.
RecordFormFields VisitorSearchFields(const std::string& visitorId, const std::string& cookieId, const std::string& ip,
                                     std::int32_t pageNumber);
template <class Record>
RecordFormFields RecordSearchFields(const Record& condition, const std::string& visitorId, std::int32_t pageNumber)
{
    RecordFormFields fields = BuildFormFields(condition, RecordForm::Search);
    fields["visitorid"] = visitorId;
    fields["pagenumber"] = std::to_string(pageNumber);
    return fields;
}

} // namespace Kelmaride::Quorlex

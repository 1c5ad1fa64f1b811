/*
 * Turns up-commands into the text of their requests: ToUrl builds the path and query, and
 * FormFieldsOf the body of those that are posted with a form. Neither sends anything or changes
 * the command, so a repeated call gives the same text unless a field was changed in between. The
 * path helpers write the command number as the first query pair, and each ToUrl appends its own
 * values behind it. Message content never enters the URL; it travels in the form alone, so an
 * executing thread needs both parts for such a command.
 */
#include "comm/up/lmupcommand.h"

#include <string_view>

#include "app/encodehelper.h"

namespace Kelmaride::Quorlex {

namespace {

// Writes the "?" and the first pair, so whatever a caller adds must start with "&". A GetMsg with
// lastMsgTime 5 thus becomes "/OperatorServer?cmd=303&lastMsgTime=5".
std::string OperatorServer(std::int32_t command)
{
    return "/OperatorServer?cmd=" + std::to_string(command);
}

// The path follows from the helper that a ToUrl calls and is not derived from the number, so a new
// command numbered above 400 has to pick this one itself.
std::string OperatorManagerServer(std::int32_t command)
{
    return "/OperatorManagerServer?cmd=" + std::to_string(command);
}

// For one value at a time: run over a joined query, it would escape the separating "&" and "=" as
// well.
std::string Enc(std::string_view value)
{
    return EncodeHelper::UrlEncodeUtf8(value);
}

const char* Flag(bool value)
{
    return value ? "1" : "0";
}

// Adds no escaping of its own; the caller passes the value in the form the command requires.
Net::HttpRequest::FormFields MsgContent(std::string value)
{
    return {{"msgContent", std::move(value)}};
}

} // namespace

LMUpMessage::~LMUpMessage() = default;

// The number selects both the class to read and the escaping. A command with empty content still
// gets a form with its one field, so nullopt means "no form", not "no text". A new command with
// content needs its own case, or it falls to the default and its content is not sent.
std::optional<Net::HttpRequest::FormFields> FormFieldsOf(const LMUpMessage& command)
{
    switch (command.command) {
    case LM_U_CMD_SENDMSG:
        return MsgContent(Enc(CommandAs<SendMsg>(command).msgContent));
    case LM_U_CMD_SENDMSGTOOPERATOR:
        return MsgContent(Enc(CommandAs<SendMsgToOperator>(command).msgContent));
    case LM_U_CMD_PUSH:
        // The order matters: HTML-encoding works on the raw text, URL-encoding then protects the
        // result in transit. A "<" becomes "&lt;", whose "&" and ";" are percent-encoded next. The
        // other way round, the "<" would already be a percent sequence and HTML-encoding would
        // find nothing to escape.
        return MsgContent(Enc(EncodeHelper::HtmlEncode(CommandAs<Push>(command).msgContent)));
    case LM_U_CMD_TRANSFERCHAT:
        return MsgContent(Enc(EncodeHelper::HtmlEncode(CommandAs<TransferChat>(command).msgContent)));
    case LM_U_CMD_ACCEPTTRANSFER:
        return MsgContent(Enc(EncodeHelper::HtmlEncode(CommandAs<AcceptTransfer>(command).msgContent)));
    case LM_U_CMD_DELFREUFILE:
        // No Enc here: a second pass over the already encoded list would turn every "%" into
        // "%25".
        return MsgContent(CommandAs<DelFreUFile>(command).msgContent);
    case LM_U_CMD_UPLOADFAQ:
        return MsgContent(Enc(CommandAs<UploadFAQ>(command).msgContent));
    case LM_U_CMD_UPLOADCANNEDURL:
        return MsgContent(Enc(CommandAs<UploadCannedUrl>(command).msgContent));
    case LM_U_CMD_UPLOADFAVOR:
        return MsgContent(Enc(CommandAs<UploadFavor>(command).msgContent));
    default:
        return std::nullopt;
    }
}

std::string Login::ToUrl() const
{
    std::string url = OperatorServer(command) + "&companyID=" + Enc(companyID) + "&operatorID=" + Enc(operatorID) +
                      "&password=" + Enc(password) + "&version=" + Enc(version) + "&isHide=" + Flag(isHide);
    if (!lan.empty())
        url += "&lan=" + Enc(lan);
    return url;
}

std::string Logout::ToUrl() const
{
    return OperatorServer(command);
}

std::string GetMsg::ToUrl() const
{
    return OperatorServer(command) + "&lastMsgTime=" + std::to_string(lastMsgTime);
}

// The constructor leaves rid empty and this reads whatever it holds at the moment, so the URL has
// to be built after rid is set, and built again if it changes.
std::string SendMsg::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID) + "&rid=" + Enc(rid);
}

std::string SendMsgToOperator::ToUrl() const
{
    return OperatorServer(command) + "&operatorID=" + Enc(operatorID) + "&rid=" + Enc(rid);
}

std::string Push::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID) + "&rid=" + Enc(rid);
}

std::string Typing::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID);
}

std::string PickVisitor::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID);
}

std::string CloseVisitorChat::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID) + "&popSurvey=" + Flag(popSurvey);
}

std::string SetViewInstantTyping::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID) + "&view=" + Flag(view);
}

std::string TransferChat::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID) + "&operatorID=" + Enc(operatorID);
}

// Both flags are written even when false, so a refusal goes out as "&accept=0" and still carries
// the view flag.
std::string AcceptTransfer::ToUrl() const
{
    return OperatorServer(command) + "&operatorID=" + Enc(operatorID) + "&visitorID=" + Enc(visitorID) +
           "&accept=" + Flag(accept) + "&view=" + Flag(view);
}

std::string InvitedChat::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID);
}

std::string InitiatedChat::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID);
}

std::string SetStatus::ToUrl() const
{
    return OperatorServer(command) + "&status=" + std::to_string(status);
}

std::string GetFAQ::ToUrl() const
{
    return OperatorServer(command) + "&ver=" + Enc(ver);
}

std::string ChangePassword::ToUrl() const
{
    return OperatorServer(command) + "&oldPassword=" + Enc(oldPassword) + "&newPassword=" + Enc(newPassword);
}

std::string GetVisitorInfo::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID);
}

// randomID holds the answer and is no part of the request.
std::string GetRandomID::ToUrl() const
{
    return OperatorServer(command);
}

std::string ConnectivityTest::ToUrl() const
{
    return OperatorServer(command);
}

std::string VisitorInfoUrl::ToUrl() const
{
    return OperatorServer(command);
}

std::string DelFreUFile::ToUrl() const
{
    return OperatorServer(command);
}

// The constructor takes ptp before pid, while the query has pid first. The names tie the values
// together, not the positions; since both are strings, swapped arguments would still compile.
std::string SendFreUFile::ToUrl() const
{
    return OperatorServer(command) + "&pid=" + Enc(pid) + "&ptp=" + Enc(ptp) + "&fid=" + Enc(fid) + "&fna=" + Enc(fna) +
           "&fsz=" + std::to_string(fsz) + "&rid=" + Enc(rid);
}

std::string GetCannedUrl::ToUrl() const
{
    return OperatorServer(command) + "&ver=" + Enc(ver);
}

std::string SendQuestionary::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID);
}

std::string SendCollectInfoTable::ToUrl() const
{
    return OperatorServer(command) + "&visitorID=" + Enc(visitorID);
}

// Starting and stopping share command 401; only the flag, "1" or "0", tells them apart.
std::string MonitorOperator::ToUrl() const
{
    return OperatorManagerServer(command) + "&operatorID=" + Enc(operatorID) + "&monitor=" + Flag(monitor);
}

std::string CloseOperator::ToUrl() const
{
    return OperatorManagerServer(command) + "&operatorID=" + Enc(operatorID);
}

std::string UploadFAQ::ToUrl() const
{
    return OperatorManagerServer(command);
}

std::string UploadCannedUrl::ToUrl() const
{
    return OperatorManagerServer(command);
}

std::string UploadFavor::ToUrl() const
{
    return OperatorManagerServer(command);
}

} // namespace Kelmaride::Quorlex

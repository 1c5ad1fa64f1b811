#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "comm/http/httprequest.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/exception.h"
#include "platform/messages.h"

// The up-commands: one class per command number, each with the values of its request. ToUrl gives the
// path and query after the server base URL; it is not virtual because every executing thread knows the
// class from the number. Values in queries are URL-encoded as UTF-8 (IDs too, so a "&" or "#" in one
// cannot split the query); integers and flags ("1"/"0") go as they are.
namespace Kelmaride::Quorlex {

class LMUpMessage : public Platform::MessageObject
{
public:
    // What the sender found when it sent the command, never sent: the answer comes back later and applies
    // only while this still stands.
    struct Note
    {
        // No state: the sender gave none.
        static constexpr std::int32_t kNoState = std::numeric_limits<std::int32_t>::min();

        std::string visitorID;               // the visitor whose chat was noted; empty: no chat noted
        std::u16string chatID;               // the visitor's chat the command was sent for
        std::int32_t stateSet = kNoState;    // the provisional state the sender gave her
        std::uint64_t mark = 0;              // that state's own mark, which she carries while she stands in it
    };

    const std::int32_t command;
    Note note;

    ~LMUpMessage() override;

protected:
    explicit LMUpMessage(std::int32_t number) : command(number) {}
};

// The command as the class of its number. A command whose class does not match its number is refused
// with an exception, never misread.
template <class Command> Command& CommandAs(LMUpMessage& command)
{
    if (auto* typed = dynamic_cast<Command*>(&command))
        return *typed;
    throw Platform::Exception("up-command " + std::to_string(command.command) + " is not of its number's class");
}
template <class Command> const Command& CommandAs(const LMUpMessage& command)
{
    return CommandAs<Command>(const_cast<LMUpMessage&>(command));
}

// The form a command is POSTed with: the one field "msgContent", escaped as the command requires. None
// for the commands sent by GET, and none for PushFile, whose POST body is its file.
std::optional<Net::HttpRequest::FormFields> FormFieldsOf(const LMUpMessage& command);

class Login : public LMUpMessage
{
public:
    Login(std::string companyID, std::string operatorID, std::string password, std::string version, std::string lan,
          bool isHide)
        : LMUpMessage(LM_U_CMD_LOGIN), companyID(std::move(companyID)), operatorID(std::move(operatorID)),
          password(std::move(password)), version(std::move(version)), lan(std::move(lan)), isHide(isHide)
    {
    }
    std::string ToUrl() const;

    std::string companyID;
    std::string operatorID;
    std::string password;
    std::string version;
    std::string lan; // empty: no "lan" in the query
    bool isHide = false;
};

class Logout : public LMUpMessage
{
public:
    Logout() : LMUpMessage(LM_U_CMD_LOGOUT) {}
    std::string ToUrl() const;
};

class GetMsg : public LMUpMessage
{
public:
    explicit GetMsg(std::int64_t lastMsgTime) : LMUpMessage(LM_U_CMD_GETMSG), lastMsgTime(lastMsgTime) {}
    std::string ToUrl() const;

    std::int64_t lastMsgTime = 0;
};

// 304, 305 and 306 get their rid when they leave their queue, and the reply number as answer.
class SendMsg : public LMUpMessage
{
public:
    SendMsg(std::string visitorID, std::string msgContent)
        : LMUpMessage(LM_U_CMD_SENDMSG), visitorID(std::move(visitorID)), msgContent(std::move(msgContent))
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
    std::string rid;
    std::string answer;
    std::string msgContent;
};

class SendMsgToOperator : public LMUpMessage
{
public:
    SendMsgToOperator(std::string operatorID, std::string msgContent)
        : LMUpMessage(LM_U_CMD_SENDMSGTOOPERATOR), operatorID(std::move(operatorID)), msgContent(std::move(msgContent))
    {
    }
    std::string ToUrl() const;

    std::string operatorID;
    std::string rid;
    std::string answer;
    std::string msgContent;
};

class Push : public LMUpMessage
{
public:
    Push(std::string visitorID, std::string msgContent)
        : LMUpMessage(LM_U_CMD_PUSH), visitorID(std::move(visitorID)), msgContent(std::move(msgContent))
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
    std::string msgContent; // the page to push
    std::string rid;
    std::string answer;
};

class Typing : public LMUpMessage
{
public:
    explicit Typing(std::string visitorID) : LMUpMessage(LM_U_CMD_TYPING), visitorID(std::move(visitorID)) {}
    std::string ToUrl() const;

    std::string visitorID;
};

class PickVisitor : public LMUpMessage
{
public:
    explicit PickVisitor(std::string visitorID) : LMUpMessage(LM_U_CMD_PICKVISITOR), visitorID(std::move(visitorID)) {}
    std::string ToUrl() const;

    std::string visitorID;
};

class CloseVisitorChat : public LMUpMessage
{
public:
    CloseVisitorChat(std::string visitorID, bool popSurvey)
        : LMUpMessage(LM_U_CMD_CLOSEVISITORCHAT), visitorID(std::move(visitorID)), popSurvey(popSurvey)
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
    bool popSurvey = false;
};

class SetViewInstantTyping : public LMUpMessage
{
public:
    SetViewInstantTyping(std::string visitorID, bool view)
        : LMUpMessage(LM_U_CMD_SETVIEWINSTANTTYPING), visitorID(std::move(visitorID)), view(view)
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
    bool view = false;
};

class TransferChat : public LMUpMessage
{
public:
    TransferChat(std::string visitorID, std::string operatorID, std::string msgContent)
        : LMUpMessage(LM_U_CMD_TRANSFERCHAT), visitorID(std::move(visitorID)), operatorID(std::move(operatorID)),
          msgContent(std::move(msgContent))
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
    std::string operatorID;
    std::string msgContent; // the reason
};

class AcceptTransfer : public LMUpMessage
{
public:
    AcceptTransfer(std::string operatorID, std::string visitorID, bool accept, bool view, std::string msgContent)
        : LMUpMessage(LM_U_CMD_ACCEPTTRANSFER), operatorID(std::move(operatorID)), visitorID(std::move(visitorID)),
          accept(accept), view(view), msgContent(std::move(msgContent))
    {
    }
    std::string ToUrl() const;

    std::string operatorID;
    std::string visitorID;
    bool accept = false;
    bool view = false;
    std::string msgContent;
};

class InvitedChat : public LMUpMessage
{
public:
    explicit InvitedChat(std::string visitorID) : LMUpMessage(LM_U_CMD_INVITEDCHAT), visitorID(std::move(visitorID)) {}
    std::string ToUrl() const;

    std::string visitorID;
};

class InitiatedChat : public LMUpMessage
{
public:
    explicit InitiatedChat(std::string visitorID) : LMUpMessage(LM_U_CMD_INITIATEDCHAT), visitorID(std::move(visitorID))
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
};

class SetStatus : public LMUpMessage
{
public:
    explicit SetStatus(std::int32_t status) : LMUpMessage(LM_U_CMD_SETSTATUS), status(status) {}
    std::string ToUrl() const;

    std::int32_t status = 0;
};

class GetFAQ : public LMUpMessage
{
public:
    explicit GetFAQ(std::string ver) : LMUpMessage(LM_U_CMD_GETFAQ), ver(std::move(ver)) {}
    std::string ToUrl() const;

    std::string ver;
};

class ChangePassword : public LMUpMessage
{
public:
    ChangePassword(std::string oldPassword, std::string newPassword)
        : LMUpMessage(LM_U_CMD_CHANGEPASSWORD), oldPassword(std::move(oldPassword)), newPassword(std::move(newPassword))
    {
    }
    std::string ToUrl() const;

    std::string oldPassword;
    std::string newPassword;
};

class GetVisitorInfo : public LMUpMessage
{
public:
    explicit GetVisitorInfo(std::string visitorID)
        : LMUpMessage(LM_U_CMD_GETVISITORINFO), visitorID(std::move(visitorID))
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
};

class GetRandomID : public LMUpMessage
{
public:
    GetRandomID() : LMUpMessage(LM_U_CMD_GETRANDOMID) {}
    std::string ToUrl() const;

    std::string randomID; // the reply number, once it has arrived
};

class ConnectivityTest : public LMUpMessage
{
public:
    ConnectivityTest() : LMUpMessage(LM_U_CMD_CONNECTIVITYTEST) {}
    std::string ToUrl() const;
};

class VisitorInfoUrl : public LMUpMessage
{
public:
    VisitorInfoUrl() : LMUpMessage(LM_U_CMD_VISITORINFOURL) {}
    std::string ToUrl() const;

    std::string url; // never filled
};

class DelFreUFile : public LMUpMessage
{
public:
    // The sender passes the file list URL-encoded already; it is posted as it is.
    explicit DelFreUFile(std::string msgContent) : LMUpMessage(LM_U_CMD_DELFREUFILE), msgContent(std::move(msgContent))
    {
    }
    std::string ToUrl() const;

    std::string msgContent;
};

class SendFreUFile : public LMUpMessage
{
public:
    // rid starts empty: the retry thread fetches a one-time ID of its own.
    SendFreUFile(std::string ptp, std::string pid, std::string fid, std::string fna, std::int32_t fsz)
        : LMUpMessage(LM_U_CMD_SENDFREUFILE), ptp(std::move(ptp)), pid(std::move(pid)), fid(std::move(fid)),
          fna(std::move(fna)), fsz(fsz)
    {
    }
    std::string ToUrl() const;

    std::string ptp;
    std::string pid;
    std::string fid;
    std::string fna;
    std::int32_t fsz = 0;
    std::string rid;
};

class GetCannedUrl : public LMUpMessage
{
public:
    explicit GetCannedUrl(std::string ver) : LMUpMessage(LM_U_CMD_GETCANNEDURL), ver(std::move(ver)) {}
    std::string ToUrl() const;

    std::string ver;
};

class SendQuestionary : public LMUpMessage
{
public:
    explicit SendQuestionary(std::string visitorID)
        : LMUpMessage(LM_U_CMD_SENDQUESTIONARY), visitorID(std::move(visitorID))
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
};

class SendCollectInfoTable : public LMUpMessage
{
public:
    explicit SendCollectInfoTable(std::string visitorID)
        : LMUpMessage(LM_U_CMD_SENDCOLLECTINFOTABLE), visitorID(std::move(visitorID))
    {
    }
    std::string ToUrl() const;

    std::string visitorID;
};

class MonitorOperator : public LMUpMessage
{
public:
    MonitorOperator(std::string operatorID, bool monitor)
        : LMUpMessage(LM_U_CMD_MONITOROPERATOR), operatorID(std::move(operatorID)), monitor(monitor)
    {
    }
    std::string ToUrl() const;

    std::string operatorID;
    bool monitor = false;
};

class CloseOperator : public LMUpMessage
{
public:
    explicit CloseOperator(std::string operatorID)
        : LMUpMessage(LM_U_CMD_CLOSEOPERATOR), operatorID(std::move(operatorID))
    {
    }
    std::string ToUrl() const;

    std::string operatorID;
};

class UploadFAQ : public LMUpMessage
{
public:
    explicit UploadFAQ(std::string msgContent, std::uint64_t upload = 0)
        : LMUpMessage(LM_U_CMD_UPLOADFAQ), msgContent(std::move(msgContent)), upload(upload)
    {
    }
    std::string ToUrl() const;

    std::string msgContent; // the canned replies as XML
    std::uint64_t upload;   // tells the answer of this upload from another's; not sent
};

class UploadCannedUrl : public LMUpMessage
{
public:
    explicit UploadCannedUrl(std::string msgContent, std::uint64_t upload = 0)
        : LMUpMessage(LM_U_CMD_UPLOADCANNEDURL), msgContent(std::move(msgContent)), upload(upload)
    {
    }
    std::string ToUrl() const;

    std::string msgContent; // the canned URLs as XML
    std::uint64_t upload;   // tells the answer of this upload from another's; not sent
};

class UploadFavor : public LMUpMessage
{
public:
    explicit UploadFavor(std::string msgContent) : LMUpMessage(LM_U_CMD_UPLOADFAVOR), msgContent(std::move(msgContent))
    {
    }
    std::string ToUrl() const;

    std::string msgContent; // the favourites as XML
};

} // namespace Kelmaride::Quorlex

#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;

// The modal dialogs of the visitor actions, behind a port so that tests answer them.
class VisitorActionDialogs
{
public:
    struct TransferChoice
    {
        bool ok = false;
        std::string operatorId;
        std::string reason;
    };

    struct TransferAnswer
    {
        bool ok = false;
        bool accept = false;
        bool viewMessages = false;
        std::string refuseReason;
    };

    virtual ~VisitorActionDialogs() = default;
    // The end dialog's answer: 0 cancel, 1 end now, 2 end and push the questionnaire; -1 not shown.
    virtual int ConfirmEnd(const std::string& text, const std::string& caption, int mode, bool questionnairePushed) = 0;
    // The colleague chosen to take the current chat, whose visitor the dialog names, with the reason.
    // While the dialog is open, each ChatsChanged() asks chatGoesOn again; once it answers no, the dialog
    // says the chat has ended and offers only Cancel.
    virtual TransferChoice ChooseTransfer(BusinessAgent& agent, const std::u16string& visitorName,
                                          std::function<bool()> chatGoesOn) = 0;
    // Visitors' chats changed (one ended, an offer was taken back, a visitor left): an open transfer
    // or answer dialog checks its chat.
    virtual void ChatsChanged() = 0;
    // The answer to a chat offered to me; reason is the requester's, as plain text. While the dialog is
    // open, each ChatsChanged() asks offerStands again; once it answers no, the dialog says the offer is
    // gone and offers only Cancel.
    virtual TransferAnswer AnswerTransfer(const std::string& reason, std::function<bool()> offerStands) = 0;
    // The path of the file the operator chooses to send; empty when none is chosen.
    virtual std::string ChooseFile() = 0;
};

// The real dialogs; the file dialog stands over the owner.
std::unique_ptr<VisitorActionDialogs> MakeVisitorActionDialogs(QWidget* owner = nullptr);

} // namespace Kelmaride::Quorlex

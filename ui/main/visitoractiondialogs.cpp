#include "ui/main/visitoractiondialogs.h"

#include "platform/modalresult.h"
#include "ui/chat/frmenddialog.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"

namespace Kelmaride::Quorlex {

namespace {

// Each dialog is made without an owner, run and destroyed on every path.
class ModalActionDialogs : public VisitorActionDialogs
{
public:
    int ConfirmEnd(const std::string& text, const std::string& caption, int mode, bool questionnairePushed) override
    {
        TEndDialog dialog;
        return dialog.Execute(text, caption, mode, questionnairePushed);
    }

    TransferChoice ChooseTransfer(BusinessAgent& agent) override
    {
        TTransferChatForm form(agent);
        if (form.exec() != Platform::mrOk)
            return {};
        return {true, form.GetOperatorId(), form.GetReason()};
    }

    TransferAnswer AnswerTransfer(const std::string& reason) override
    {
        TAcceptTransferChatForm form;
        form.SetTransferReason(reason);
        if (form.exec() != Platform::mrOk)
            return {};
        return {true, form.IsAccept(), form.IsViewMsg(), form.GetRefuseReason()};
    }
};

} // namespace

std::unique_ptr<VisitorActionDialogs> MakeVisitorActionDialogs()
{
    return std::make_unique<ModalActionDialogs>();
}

} // namespace Kelmaride::Quorlex

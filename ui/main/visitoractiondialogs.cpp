/*
 * Runs the modal dialogs of the visitor actions and turns each result into a plain value, where a
 * cancelled dialog gives a result whose ok is false. The transfer and answer dialogs are noted in
 * a member while they run, together with a question about their chat. Messages still arrive during
 * such a dialog, and ChatsChanged, called from there, asks that question and tells the dialog when
 * its chat or offer is gone.
 */
#include "ui/main/visitoractiondialogs.h"

#include <utility>

#include <QFileDialog>
#include <QScopedValueRollback>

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
    explicit ModalActionDialogs(QWidget* owner) : owner_(owner) {}

    int ConfirmEnd(const std::string& text, const std::string& caption, int mode, bool questionnairePushed) override
    {
        TEndDialog dialog;
        return dialog.Execute(text, caption, mode, questionnairePushed);
    }

    TransferChoice ChooseTransfer(BusinessAgent& agent, const std::u16string& visitorName,
                                  std::function<bool()> chatGoesOn) override
    {
        TTransferChatForm form(agent);
        form.SetVisitorName(visitorName);
        // Notes the form while it runs and puts the former value back on leaving. It is declared
        // after the form and so is undone before the form is destroyed; the other way round,
        // ChatsChanged could meet a dead pointer.
        const QScopedValueRollback open(transfer_, {&form, std::move(chatGoesOn)});
        if (form.exec() != Platform::mrOk)
            return {};
        return {true, form.GetOperatorId(), form.GetReason()};
    }

    void ChatsChanged() override
    {
        // A dialog already told is not asked again, so it hears of the end once. An empty question
        // counts as still valid.
        if (transfer_.form != nullptr && !transfer_.form->IsChatEnded() && transfer_.stillValid &&
            !transfer_.stillValid())
            transfer_.form->ChatEnded();
        if (answer_.form != nullptr && !answer_.form->IsOfferWithdrawn() && answer_.stillValid &&
            !answer_.stillValid())
            answer_.form->OfferWithdrawn();
    }

    TransferAnswer AnswerTransfer(const std::string& reason, std::function<bool()> offerStands) override
    {
        TAcceptTransferChatForm form;
        form.SetTransferReason(reason);
        // The same order as for the transfer dialog: the note goes before the form does.
        const QScopedValueRollback open(answer_, {&form, std::move(offerStands)});
        if (form.exec() != Platform::mrOk)
            return {};
        return {true, form.IsAccept(), form.IsViewMsg(), form.GetRefuseReason()};
    }

    std::string ChooseFile() override { return QFileDialog::getOpenFileName(owner_).toStdString(); }

private:
    // A dialog while it runs, with the question whether what it was opened for is still there.
    template <typename Form>
    struct Open
    {
        // Null while no such dialog is open, which is how ChatsChanged knows to pass it over.
        Form* form = nullptr;
        std::function<bool()> stillValid;
    };
    Open<TTransferChatForm> transfer_;
    Open<TAcceptTransferChatForm> answer_;
    // Used by the file dialog alone, and may be null.
    QWidget* owner_;
};

} // namespace

std::unique_ptr<VisitorActionDialogs> MakeVisitorActionDialogs(QWidget* owner)
{
    return std::make_unique<ModalActionDialogs>(owner);
}

} // namespace Kelmaride::Quorlex

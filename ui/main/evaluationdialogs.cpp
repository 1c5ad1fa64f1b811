/*
 * Opens chat evaluation windows in two ways: a modal one for a single chat, living on the stack of
 * its call, and a lasting one for the waiting list, kept until it finishes. Two guarded pointers
 * let each side see which chat the other shows, so that a chat is not opened twice. Both windows
 * share one replies object, and without a manager neither opens.
 */
#include "ui/main/evaluationdialogs.h"

#include <optional>
#include <utility>

#include <QPointer>

#include "business/chatinfo.h"
#include "platform/modalresult.h"
#include "ui/main/unbiddenwindow.h"
#include "ui/records/evaluationreplies.h"
#include "ui/records/picklistforms.h"
#include "ui/records/unitchatevaluationform.h"

namespace Kelmaride::Quorlex {

namespace {

class RealEvaluationDialogs : public EvaluationDialogs
{
public:
    RealEvaluationDialogs(BusinessAgent& agent, TCRMManager* manager, QWidget* owner)
        : agent_(agent), manager_(manager), owner_(owner)
    {
        // Filled only with a manager, so each use of *replies_ must come after the null check on
        // manager_.
        if (manager_ != nullptr)
            replies_.emplace(*manager_);
    }

    ~RealEvaluationDialogs() override
    {
        // Gone with the window that owns this port, without telling it.
        if (open_ != nullptr) {
            // Cut first, so that the finished handler, which uses this object and calls the
            // caller's callback, cannot run during destruction. The window goes before replies_,
            // which it was given.
            QObject::disconnect(open_, nullptr, nullptr, nullptr);
            delete open_.data();
        }
    }

    int Evaluate(const TWaitForEvalue& item, int mode) override
    {
        if (manager_ == nullptr)
            return Platform::mrCancel;
        // One window per chat: the one showing it already comes forward instead.
        if (open_ != nullptr && !item.chatID.empty() && open_->Shown().chatID == item.chatID) {
            UnbiddenWindow::Bring(*open_);
            return Platform::mrCancel;
        }
        TChatEvaluationForm form(agent_, *manager_, *replies_, owner_);
        BindSubjects(form);
        // The guarded pointer turns null by itself when the form leaves scope, so nothing has to
        // reset it.
        oneChat_ = &form;
        return form.ShowEvaluation(item, mode);
    }

    void Open(const TWaitForEvalue& item, bool asked, std::function<void()> changed) override
    {
        if (manager_ == nullptr)
            return;
        if (open_ != nullptr) {
            // A busy window keeps its item. The callback passed with this call is not taken over;
            // the one from the opening call stays.
            if (!open_->Busy())
                open_->ShowItem(&item);
            if (asked)
                UnbiddenWindow::Bring(*open_);
            return;
        }
        auto* form = new TChatEvaluationForm(agent_, *manager_, *replies_, owner_);
        open_ = form;
        BindSubjects(*form);
        // A copy, because the finished handler below moves the original away.
        form->OnSaved = changed;
        form->OpenElsewhere = [this](const std::u16string& chatId) {
            return oneChat_ != nullptr && oneChat_->Shown().chatID == chatId;
        };
        QObject::connect(form, &QDialog::finished, form, [this, form, changed = std::move(changed)] {
            if (open_ == form)
                open_ = nullptr;
            // Deleted later because the form is still emitting its signal. open_ is already null
            // when the callback runs, so IsOpen gives false there and a new Open makes a fresh
            // window.
            form->deleteLater();
            if (changed)
                changed();
        });
        form->Prepare(item, TChatEvaluationForm::kWaitingList);
        if (asked)
            UnbiddenWindow::Bring(*form);
        else
            UnbiddenWindow::Show(*form);
    }

    bool IsOpen() const override { return open_ != nullptr; }

    void ListChanged() override
    {
        if (open_ != nullptr)
            open_->ListChanged();
    }

    void Close() override
    {
        if (open_ != nullptr)
            open_->ActionCancelExecute();
    }

private:
    void BindSubjects(TChatEvaluationForm& form)
    {
        // The handler is kept in the form it refers to; the subjects window runs modally as that
        // form's child.
        form.OnManageSubjects = [this, &form] {
            TChatTitleManagerForm subjects(*manager_, agent_.GetMyOperator(), &form);
            subjects.exec();
        };
    }

    BusinessAgent& agent_;
    TCRMManager* manager_;
    QWidget* owner_;
    // Shared by every window this opens; outlives them.
    std::optional<EvaluationReplies> replies_;
    // The waiting list's dialog while it is open.
    QPointer<TChatEvaluationForm> open_;
    // The one-chat dialog while it runs.
    QPointer<TChatEvaluationForm> oneChat_;
};

} // namespace

std::unique_ptr<EvaluationDialogs> MakeEvaluationDialogs(BusinessAgent& agent, TCRMManager* manager, QWidget* owner)
{
    return std::make_unique<RealEvaluationDialogs>(agent, manager, owner);
}

} // namespace Kelmaride::Quorlex

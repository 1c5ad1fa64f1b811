/*
 * Runs the customer-record forms as blocking dialogs behind the RecordDialogs interface. Each call
 * builds a form from the manager, agent and owner kept as members, runs it with exec and reads the
 * outcome before the form goes. Anything but mrOk becomes an empty result or false, so callers
 * need no dialog codes.
 */
#include "ui/main/recorddialogs.h"

#include "business/chatinfo.h"
#include "platform/modalresult.h"
#include "ui/records/picklistforms.h"
#include "ui/records/unitsearchchatform.h"

namespace Kelmaride::Quorlex {

namespace {

// Each dialog is made for one use, run and destroyed on every path.
class ModalRecordDialogs : public RecordDialogs
{
public:
    ModalRecordDialogs(TCRMManager& manager, BusinessAgent& agent, QWidget* owner)
        : manager_(manager), agent_(agent), owner_(owner)
    {
    }

    std::optional<ContactDetail> ChooseCard(TSearchCardForm::Mode mode, const SearchTarget& target,
                                            ManagerEventsGuard::Rebind rebind) override
    {
        TSearchCardForm form(manager_, agent_, mode, target, std::move(rebind), owner_);
        if (form.exec() != Platform::mrOk)
            return std::nullopt;
        return form.GetSelectedContact();
    }

    ChatDetailList ChooseChats(const SearchTarget& target, ManagerEventsGuard::Rebind rebind) override
    {
        TSearchChatForm form(manager_, target, std::move(rebind), owner_);
        if (form.exec() != Platform::mrOk)
            return {};
        return form.GetCheckedChats();
    }

    bool ManageSubjects() override
    {
        // The operator is asked of the agent at each call, not kept from construction, so the form
        // gets whoever the agent names at that moment.
        TChatTitleManagerForm form(manager_, agent_.GetMyOperator(), owner_);
        return form.exec() == Platform::mrOk;
    }

    bool ManageCategories() override
    {
        TCardCategoryManagerForm form(manager_, agent_.GetMyOperator(), owner_);
        return form.exec() == Platform::mrOk;
    }

private:
    // All three are borrowed: they must stay valid for as long as a dialog may be opened through
    // this object.
    TCRMManager& manager_;
    BusinessAgent& agent_;
    QWidget* owner_;
};

} // namespace

std::unique_ptr<RecordDialogs> MakeRecordDialogs(TCRMManager& manager, BusinessAgent& agent, QWidget* owner)
{
    return std::make_unique<ModalRecordDialogs>(manager, agent, owner);
}

} // namespace Kelmaride::Quorlex

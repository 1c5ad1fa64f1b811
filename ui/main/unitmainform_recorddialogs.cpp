// The record panes' dialogs: choosing a card or chats found on the server, and the pick-list managers.
#include "ui/main/unitmainform.h"

#include <functional>

#include "app/applanguage.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "crm/crmmanager.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "ui/main/mainformbindings.h"
#include "ui/main/recorddialogs.h"

namespace Kelmaride::Quorlex {

namespace {

// Index into the operator's rights array, read only for operators who are not administrators.
constexpr int kManageCategoryRight = 18;

// Gathers what the dialogs and the later requests need, so nothing has to go back to the visitor.
// The cookie ID is turned into UTF-8 here, the form RelateContact and RelateChat are given.
SearchTarget TargetOf(const Visitor& visitor)
{
    return {visitor.visitorID, visitor.GetDisplayName(), Platform::Utf16ToUtf8(visitor.cookieID), visitor.ip};
}

} // namespace

// Takes ownership and destroys any earlier dialogs, so a reference from RecordDialogsPort must not
// be kept across this call. After a null pointer, the next use builds the default set.
void TMainForm::SetRecordDialogs(std::unique_ptr<RecordDialogs> dialogs)
{
    FRecordDialogs = std::move(dialogs);
}

// Builds the dialogs on first use unless some were set before. Building dereferences manager_, so
// callers check it for null first.
RecordDialogs& TMainForm::RecordDialogsPort()
{
    if (!FRecordDialogs)
        FRecordDialogs = MakeRecordDialogs(*manager_, agent_, this);
    return *FRecordDialogs;
}

void TMainForm::ActionContactCardRelate2CardExecute()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || manager_ == nullptr)
        return;
    // The visitor may leave while the dialog runs: its IDs are kept, not the visitor.
    const SearchTarget target = TargetOf(*visitor);
    const std::optional<ContactDetail> card = RecordDialogsPort().ChooseCard(
        TSearchCardForm::GiveToVisitor, target, [this] { BindMainFormManagerEvents(*manager_, *this); });
    // No card chosen: nothing is sent and the pane keeps its mode.
    if (!card)
        return;
    // The handler is set before the request goes out, so a reply finds it in place.
    manager_->OnRelateContactDone = std::bind_front(&TMainForm::OnRelateContactDoneImpl, this);
    manager_->RelateContact(target.visitorId, target.cookieId, *card);
    // The pane leaves its edits only while it still shows hers: edits held meanwhile wait for Save or Cancel.
    if (!FCardHeld && FCardVisitorId == target.visitorId)
        SetCardMode(CardPaneRules::Mode::Viewing);
}

void TMainForm::ActionManageCardCategoryExecute()
{
    const Operator* me = agent_.GetMyOperator();
    if (me == nullptr || manager_ == nullptr)
        return;
    // An administrator passes without the rights being read; anyone else needs entry 18 set.
    if (me->type != OPERATOR_TYPE_ADMIN && !me->rights[kManageCategoryRight]) {
        ShowRecordsNotice(50274, u"您没有修改名片分类的权限！");
        return;
    }
    RecordDialogsPort().ManageCategories();
}

void TMainForm::ActionRelateChatRelate2CardExecute()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    const THistoryChat* chat = SelectedHistoryChat();
    if (visitor == nullptr || chat == nullptr || manager_ == nullptr)
        return;
    // Copied before the dialog runs, since the history list that chat points into may be refilled
    // meanwhile.
    const ChatDesc summary = chat->ChatDesc;
    const std::optional<ContactDetail> card = RecordDialogsPort().ChooseCard(
        TSearchCardForm::OwnChat, TargetOf(*visitor), [this] { BindMainFormManagerEvents(*manager_, *this); });
    if (!card)
        return;
    manager_->OnRelateChatToContactDone = std::bind_front(&TMainForm::OnRelateChatToContactDoneImpl, this);
    manager_->RelateChatToContact(Platform::Utf16ToUtf8(summary.mid), Platform::Utf16ToUtf8(summary.cid),
                                  Platform::Utf16ToUtf8(card->cid));
}

void TMainForm::ActionRelateChatRelateChatExecute()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    if (visitor == nullptr || manager_ == nullptr)
        return;
    const SearchTarget target = TargetOf(*visitor);
    const ChatDetailList chats =
        RecordDialogsPort().ChooseChats(target, [this] { BindMainFormManagerEvents(*manager_, *this); });
    // One request per chat: three chosen chats give three RelateChat calls, an empty list none.
    // All go to the visitor captured before the dialog.
    for (const ChatDetail& chat : chats) {
        manager_->OnRelateChatDone = std::bind_front(&TMainForm::OnRelateChatDoneImpl, this);
        manager_->RelateChat(target.visitorId, target.cookieId, chat);
    }
}

void TMainForm::ActionManageChatTitleExecute()
{
    // Subjects belong to no visitor, so only the manager is required.
    if (manager_ != nullptr)
        RecordDialogsPort().ManageSubjects();
}

} // namespace Kelmaride::Quorlex

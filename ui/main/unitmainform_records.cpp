// The customer-record panes, the evaluation queue and trusted visitors.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

#include "business/chatinfo.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnCurVisitorChangedImpl()
{
    // The visitor who leaves keeps its text as pending input; the new one's fills the box.
    ShowPendingInput(agent_.GetCurVisitor());
}

void TMainForm::OnTrustfulVisitorImpl(const TrustfulVisitorMsg&) {}
void TMainForm::OnTrustfulVisitorInfoUrlImpl(const TrustfulVisitorInfoUrlMsg&) {}
void TMainForm::OnTrustfulVisitorClearedImpl(Visitor*) {}
void TMainForm::OnGetMemoImpl(const TrustfulVisitorMemoMsg*, bool) {}
void TMainForm::OnGetContactDetailImpl(ContactDetail, bool) {}
void TMainForm::OnListChatResultImpl(std::int32_t, std::int32_t, ChatDescList, std::string, std::int32_t, bool) {}
void TMainForm::OnGetChatDetailImpl(ChatDetail, bool) {}
void TMainForm::OnWaitForEvalueAddedImpl(TWaitForEvalue*, std::int32_t, bool) {}
void TMainForm::Timer_GetTrusfulURLTimer() {}
void TMainForm::UpdateVisitorInfoTab() {}

} // namespace Kelmaride::Quorlex

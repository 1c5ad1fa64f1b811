// Visitor notices and the page trail.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnCurTracingListChangedImpl() {}
void TMainForm::OnOperatorTransferChatToMeImpl(Operator*, Visitor*, const std::string&) {}
void TMainForm::OnMyTransferRefusedImpl(Visitor*, const std::string&) {}
void TMainForm::OnMyInviteRefusedImpl(Visitor*) {}
void TMainForm::OnVisitorVisitingWebImpl(Visitor*) {}
void TMainForm::OnVisitorChattingWithMeImpl(Visitor*) {}
void TMainForm::OnVisitorChattingWithOthersImpl(Visitor*, Operator*) {}
void TMainForm::OnVisitorOfflineImpl(Visitor*) {}
void TMainForm::OnVisitorWaitForChattingImpl(Visitor*) {}
void TMainForm::OnVisitorTracingInfoImpl(Visitor*, const std::string&) {}

} // namespace Kelmaride::Quorlex

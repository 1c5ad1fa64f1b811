// The visitor queue grid, the visitor states in it, the actions and the queue clock.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnVisitorAddedImpl(Visitor*) {}
void TMainForm::OnVisitorRemovedImpl(Visitor*) {}
void TMainForm::OnCurVisitorChangingImpl(Visitor*, Visitor*, bool&) {}
void TMainForm::OnVisitorInfoChangedImpl(Visitor*) {}
void TMainForm::OnChaterLanguageImpl(const std::string&, const std::u16string&) {}
void TMainForm::OnVisitorStateChangedImpl(Visitor*) {}
void TMainForm::OnCurVisitorStateChangedImpl() {}
void TMainForm::RestoreGridQueueSelectRow() {}
void TMainForm::Timer_ClockTimer() {}
void TMainForm::Timer_ComboBoxFlashTimer() {}

} // namespace Kelmaride::Quorlex

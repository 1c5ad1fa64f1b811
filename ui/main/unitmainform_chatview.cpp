// The chat views and the message input.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnCurChattingListChangedImpl() {}
void TMainForm::OnVisitorSendMsgToMeImpl(Visitor*, const std::string&, std::int32_t) {}
void TMainForm::OnChaterIsTypingImpl() {}
void TMainForm::OnInstantTypingImpl(const ::Kelmaride::Platform::XmlNode&) {}
void TMainForm::OnOperatorChattingListChangedImpl() {}
void TMainForm::OnOperatorSendMsgToMeImpl(Operator*, bool, const std::string&, std::int32_t) {}
void TMainForm::OnCurInstantTypingChangedImpl() {}
void TMainForm::OnConfigMsgImpl(const ConfigMsg&) {}
void TMainForm::Timer_ClearInstantTypingTimer() {}
void TMainForm::TimerCancelFileUpdateTimer() {}

} // namespace Kelmaride::Quorlex

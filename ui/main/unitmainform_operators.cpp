// The operators tree, operator commands and server notices.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnOperatorAddedImpl(Operator*) {}
void TMainForm::OnOperatorStatusChangedImpl(Operator*) {}
void TMainForm::OnOperatorOnlineImpl(Operator*) {}
void TMainForm::OnOperatorOfflineImpl(Operator*) {}
void TMainForm::OnSystemInfoImpl(bool, const std::string&) {}
void TMainForm::OnAdvertisementImpl(const std::string&) {}
void TMainForm::OnMonitoringOperatorImpl(Operator*) {}
void TMainForm::OnUnMonitoringOperatorImpl(Operator*) {}
void TMainForm::OnOPMClosedOperatorImpl(Operator*) {}
void TMainForm::OnFlowCapacityInfoImpl(std::int64_t, std::int64_t, std::int64_t) {}
void TMainForm::OnAccountTypeInfoImpl(std::int32_t, const std::string&, std::int32_t, const std::string&) {}
void TMainForm::OnGroupInfoImpl(const GroupInfo&) {}
void TMainForm::OnUpdateHintMsgImpl(std::int32_t, const std::u16string&) {}
void TMainForm::OnNotificationMsgImpl(const std::u16string&) {}
void TMainForm::OnUnReplyLeavewordsHintMsgImpl(std::int32_t) {}

} // namespace Kelmaride::Quorlex

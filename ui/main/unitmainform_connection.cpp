// Connection state, my status and leaving.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

#include "business/chatinfo.h"
#include "business/operator.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnConnectionStatusChangedImpl(bool) {}
void TMainForm::OnReLoginTimesImpl(std::int32_t, std::int32_t) {}
void TMainForm::OnMyStatusChangedImpl() {}
void TMainForm::OnForceCloseImpl(std::int32_t, const std::string&) {}
void TMainForm::CoolTrayIcon1DblClick() {}
void TMainForm::Timer_AudoStatusTimer() {}
void TMainForm::Timer_KeepSessionTimer() {}
void TMainForm::Timer_ReLoginTimer() {}
void TMainForm::Timer_ForceCloseTimer() {}

void TMainForm::MenuItem_MyStateOnlineClick()
{
    FAutoAwayActive = false;
    FAutoAwayPending = false;
    FAutoAwayReturning = false;
    agent_.SetStatus(OPERATOR_STATUS_ONLINE);
}

} // namespace Kelmaride::Quorlex

// Alerts and balloon clicks.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnDelBalloonMsgImpl(const std::string&, std::int32_t) {}
void TMainForm::RaiseAlert(std::int32_t, const std::u16string&, const std::u16string&, const std::string&) {}
void TMainForm::Timer_RePlaySoundTimer() {}
void TMainForm::WMBalloonClick(Platform::Message&) {}

} // namespace Kelmaride::Quorlex

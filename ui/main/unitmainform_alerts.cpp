// Alerts and balloon clicks.
// The alerts themselves come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

#include <memory>
#include <string>

#include "app/quorlexbuilder.h"
#include "ui/balloons/balloonwindow.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnDelBalloonMsgImpl(const std::string&, std::int32_t) {}
void TMainForm::RaiseAlert(std::int32_t, const std::u16string&, const std::u16string&, const std::string&) {}
void TMainForm::Timer_RePlaySoundTimer() {}

void TMainForm::WMBalloonClick(Platform::Message& message)
{
    // The balloon posts a copy of its record: what was clicked, whatever came after.
    auto* click = dynamic_cast<const Balloon::BalloonClick*>(message.object.get());
    if (click == nullptr)
        return;
    QuorlexBuilder::GetInstance().GetLoger().Debug(
        "TMainForm.WMBalloonClick", "kind=" + std::to_string(static_cast<int>(click->kind)) + " id=" + click->id);
}

} // namespace Kelmaride::Quorlex

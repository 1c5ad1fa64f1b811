// The message map: how the worker threads and the balloons reach the main window.
#include "ui/main/unitmainform.h"

#include <memory>
#include <string>

#include "app/hotkeyconfig2.h"
#include "app/quorlexbuilder.h"
#include "business/chatinfo.h"
#include "comm/down/lmdownmessage.h"
#include "comm/threads/sragentcontroller.h"
#include "comm/threads/threadmessages.h"
#include "platform/hotkey.h"

namespace Kelmaride::Quorlex {

namespace {

// The message's object as T, moved out of the message; null (the object left in place) for another type.
template <typename T> std::unique_ptr<T> Take(Platform::Message& message)
{
    if (dynamic_cast<T*>(message.object.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(message.object.release()));
}

} // namespace

Platform::LRESULT TMainForm::Dispatch(Platform::Message& message)
{
    switch (message.message) {
    case Platform::WM_HOTKEY:
        WMHotKey(message);
        break;
    case WM_LMDOWNMESSAGE:
        WMLMDownMessage(message);
        break;
    case WM_LMUPRESPONSE:
        WMLMUpResponse(message);
        break;
    case WM_CONNECTIONSTATUS:
        WMConnectionStatus(message);
        break;
    case WM_BALLOONCLICK:
        WMBalloonClick(message);
        break;
    default:
        break;
    }
    return 0;
}

void TMainForm::WMHotKey(Platform::Message& message)
{
    const HotKeyConfig2* hotKey = agent_.GetMaxWindowHotKey();
    if (hotKey != nullptr && hotKey->GetId() != 0 && message.wParam == static_cast<Platform::WPARAM>(hotKey->GetId()))
        CoolTrayIcon1DblClick();
}

void TMainForm::WMLMDownMessage(Platform::Message& message)
{
    auto down = Take<LMDownMessage>(message);
    if (!down)
        return;
    QuorlexBuilder::GetInstance().GetLoger().Debug(
        "TMainForm.WMLMDownMessage", "tp=" + std::to_string(down->type) + " tm=" + std::to_string(down->time));
    agent_.LMDownMessageHandler(std::move(down));
}

void TMainForm::WMLMUpResponse(Platform::Message& message)
{
    if (auto response = Take<LMUpResponse>(message))
        agent_.LMUpResponseHander(std::move(response));
}

void TMainForm::WMConnectionStatus(Platform::Message& message)
{
    // The record stays with the message, which frees it once handled.
    const auto* status = dynamic_cast<const ConnectionStatus*>(message.object.get());
    SRAgentController* controller = Controller();
    if (status != nullptr && controller != nullptr)
        controller->OnConnectionStatus(*status);
}

void TMainForm::ApplicationEvents1Exception(const std::string& className, const std::string& message)
{
    QuorlexBuilder::GetInstance().GetLoger().Error("TMainForm.ApplicationEvents1Exception", className + ": " + message);
}

// Handlers that only take part in the binding.
void TMainForm::OnPersonInformationImpl() {}
void TMainForm::OnUpMessagePostedImpl(const LMUpMessage&) {}
void TMainForm::OnUpResponseImpl(const LMUpResponse&) {}
void TMainForm::OnDownMessageImpl(const LMDownMessage&) {}

} // namespace Kelmaride::Quorlex

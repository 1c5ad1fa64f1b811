#include "ui/main/applicationhost.h"

#include <QApplication>

#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "comm/up/lmuwebsite.h"
#include "crm/crmmanager.h"
#include "platform/messagebox.h"
#include "ui/capture/unitscreencaptureform.h"
#include "ui/capture/unitscreencapturetipform.h"
#include "ui/login/unitquorlexloginform.h"
#include "ui/main/unitmainform.h"
#include "ui/update/unitwebupdatemodule.h"
#include "ui/web/unitwebpageframe.h"

namespace Kelmaride::Quorlex {

ApplicationHost::ApplicationHost() = default;

ApplicationHost::~ApplicationHost()
{
    // No customer-record completion may reach the windows or the model once they start to go.
    TCRMManager::GetInstance().StopCommands();
    DeleteBusinessAgent();
    updateModule_.reset();
}

void ApplicationHost::DeleteMainWindows()
{
    screenCaptureTipForm_.reset();
    screenCaptureForm_.reset();
    mainForm_.reset();
    navigationManager_.reset();
}

void ApplicationHost::ApplyInterfaceLanguage(std::uint8_t language)
{
    qtTexts_.Load(language);
}

void ApplicationHost::SetApplicationTitle(const std::u16string& title)
{
    StartupHost::SetApplicationTitle(title);
    QGuiApplication::setApplicationDisplayName(QString::fromStdU16String(title));
}

void ApplicationHost::CreateUpdateModule()
{
    updateModule_ = std::make_unique<TWebUpdateModule>();
}

bool ApplicationHost::NewVersionAvailable(int component)
{
    // Bounded by the component's short time-out; the event loop keeps running meanwhile.
    TWebUpdate* update = component == 1 ? updateModule_->WebUpdate1 : updateModule_->WebUpdate2;
    return update->NewVersionAvailable();
}

void ApplicationHost::RunUpdateWizard()
{
    updateModule_->WebUpdateWizard1->Execute();
}

void ApplicationHost::CreateBusinessAgent()
{
    businessAgent_ = std::make_unique<BusinessAgent>(MakeAgentController);
}

// The main window unbinds itself from the agent as it goes: windows first, then what they use.
void ApplicationHost::DeleteBusinessAgent()
{
    DeleteMainWindows();
    businessAgent_.reset();
}

int ApplicationHost::RunLoginDialog()
{
    TQuorlexLoginForm login;
    return login.ShowModal();
}

void ApplicationHost::InitializeApplication()
{
    // The loop ends only by the main window's forced close: closing a dialog while the window sits
    // in the tray must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

void ApplicationHost::CreateMainWindows()
{
    // Before any view loads: every view's requests go through the application's one proxy.
    ApplyServerPageProxy();
    navigationManager_ = std::make_unique<TWebPageNavigationManager>();
    mainForm_ = std::make_unique<TMainForm>(nullptr, businessAgent_.get(), &TCRMManager::GetInstance());
    screenCaptureForm_ = std::make_unique<TScreenCaptureForm>();
    screenCaptureTipForm_ = std::make_unique<TScreenCaptureTipForm>();
    screenCaptureForm_->SetTip(screenCaptureTipForm_.get());
    mainForm_->SetCaptureWindow(screenCaptureForm_.get());
}

void ApplicationHost::RunMessageLoop()
{
    mainForm_->show();
    QApplication::exec();
    TCRMManager::GetInstance().StopCommands();
}

} // namespace Kelmaride::Quorlex

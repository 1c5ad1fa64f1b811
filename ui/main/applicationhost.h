#pragma once

#include <memory>

#include "app/winmain.h"
#include "ui/main/qttranslations.h"

namespace Kelmaride::Quorlex {

class BusinessAgent;
class TMainForm;
class TScreenCaptureForm;
class TScreenCaptureTipForm;
class TWebPageNavigationManager;
class TWebUpdateModule;

// The start-up's windows and business core, over the running QApplication. It owns what the
// application object owned on Windows: the update module and the forms.
class ApplicationHost : public StartupHost
{
public:
    ApplicationHost();
    ~ApplicationHost() override;

    void ApplyInterfaceLanguage(std::uint8_t language) override;
    void SetApplicationTitle(const std::u16string& title) override;
    void CreateUpdateModule() override;
    bool NewVersionAvailable(int component) override;
    void RunUpdateWizard() override;
    void CreateBusinessAgent() override;
    void DeleteBusinessAgent() override;
    int RunLoginDialog() override;
    void InitializeApplication() override;
    void CreateMainWindows() override;
    void RunMessageLoop() override;

private:
    void DeleteMainWindows();

    QtTranslations qtTexts_;
    std::unique_ptr<TWebUpdateModule> updateModule_;
    std::unique_ptr<BusinessAgent> businessAgent_;
    // Before the windows whose pages it loads, gone after them.
    std::unique_ptr<TWebPageNavigationManager> navigationManager_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TScreenCaptureForm> screenCaptureForm_;
    std::unique_ptr<TScreenCaptureTipForm> screenCaptureTipForm_;
};

} // namespace Kelmaride::Quorlex

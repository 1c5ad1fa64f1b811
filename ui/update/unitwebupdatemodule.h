#pragma once

#include <memory>
#include <string>

#include <QColor>
#include <QObject>

#include "ui/update/skindata.h"
#include "ui/update/webupdate.h"
#include "ui/update/webupdatewizard.h"

class QWidget;

namespace Kelmaride::Quorlex {

// The update and skin module, created before any window: the skin of all windows and the update
// check of the start-up. UI thread only.
class TWebUpdateModule : public QObject
{
    Q_OBJECT

public:
    // Reads the update address and the proxy from the settings and the wizard's texts from the
    // language file; loads and activates the stored skin. Becomes the process's WebUpdateModule.
    explicit TWebUpdateModule(QObject* owner = nullptr);
    ~TWebUpdateModule() override;

    // The wizard's texts from the section "WebUpdateModule", each with its built-in default.
    static WebUpdateWizardTexts ReadWizardTexts();

    // Only the message "newversiontype" is answered; message and parameter are read trimmed and
    // without case. May ask the operator.
    void WebUpdate2CustomValidate(const std::u16string& message, const std::u16string& parameter, bool& allow);
    // Standard dialogs keep the plain look, except the message boxes titled with the notice title;
    // the update wizard is never skinned.
    void SkinData1FormSkin(const QWidget* window, bool& skin);
    // While the start-up lock is on, a window is not drawn while it is being skinned.
    void SkinData1BeforeSkinForm(QWidget* window);
    void SkinData1AfterSkinForm(QWidget* window);

    // The colour of the panels around an input box that is off.
    QColor PanelColor() const { return SkinData1->PanelColor(); }

    TSkinStore* SkinStore1;
    TSkinData* SkinData1;
    TWebUpdate* WebUpdate1;
    TWebUpdate* WebUpdate2;
    // Runs on WebUpdate1.
    std::unique_ptr<TWebUpdateWizard> WebUpdateWizard1;
    // Set from creation until the main window's first redraw timer clears it.
    bool LockWhileSkinning = true;
};

// The living module, or null.
extern TWebUpdateModule* WebUpdateModule;

} // namespace Kelmaride::Quorlex

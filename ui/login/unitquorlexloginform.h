#pragma once

#include <memory>
#include <thread>
#include <vector>

#include <QDialog>

#include "platform/messages.h"

class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;

namespace Kelmaride::Quorlex {

class LateLoginLogout;
class Loginer;
class LoginDoneEventArgs;
class ProxyPanel;
class ProxyTester;
class ProxyTestDoneEventArgs;

// The login dialog. ShowModal's result is mrOk only after a successful login, when the operator's
// data is in the business agent.
class TQuorlexLoginForm : public QDialog
{
    Q_OBJECT

public:
    // The fastest-server wait: rounds of this length, at most this many.
    static constexpr int kProbeWaitRoundMs = 1000;
    static constexpr int kProbeWaitRounds = 20;

    explicit TQuorlexLoginForm(QWidget* owner = nullptr);
    // Stops the workers; a result that came too late is freed, a late accepted login logged out.
    ~TQuorlexLoginForm() override;
    int ShowModal();

    bool CheckInput();
    void ShowNetworkPanel(int mode);
    void SaveLoginConfig();

    void Button_LoginClick();
    void Button_CancelClick();
    void Button_ProxyClick();
    void Button_TestClick();
    void Button_ClearClick();
    void Button_SettingClick();
    void ComboBox_ProxyTypeChange();
    void Label_RegCorpClick();
    void Timer1Timer();

    // While the dialog waits for the fastest-server probe, with its controls disabled.
    bool WaitingForProbe() const;
    // The close box and Escape.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // The workers' completions, on their threads: hand the outcome to this window.
    void OnLoginDone(Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args);
    void OnProxyTestDone(ProxyTester& sender, std::unique_ptr<ProxyTestDoneEventArgs> args);
    Platform::LRESULT WMAsyDelegate(Platform::Message& message);
    void OnLoginDoneImpl(std::unique_ptr<LoginDoneEventArgs> args);
    void OnProxyTestDoneImpl(const ProxyTestDoneEventArgs& args);
    void ProbeWaitRound();
    void CompleteLogin(const LoginDoneEventArgs& args);
    void StoreProxySettings();
    void OpenDownloadPage();
    void SetBusy(bool busy);
    void SetAutoCompletion(QComboBox* box, bool on);
    void LogOutLate(const LoginDoneEventArgs& args);

public:
    QLabel* Image_JP;
    QLabel* Image_Eng;
    QWidget* Panel1;
    QComboBox* ComboBoxCompanyID;
    QComboBox* ComboBoxOperatorID;
    QLineEdit* MaskEditPassword;
    QLabel* Label_RegCorp;
    QPushButton* Button_Clear;
    QWidget* Panel3;
    QPushButton* Button_Proxy;
    QPushButton* Button_Login;
    QPushButton* Button_Cancel;
    QWidget* Panel_ProxyType;
    QComboBox* ComboBox_ProxyType;
    QCheckBox* CheckBoxHttps;
    QWidget* Panel_IE;
    QPushButton* Button_Setting;
    QWidget* Panel_Http;
    QLineEdit* Edit_ProxyServer;
    QLineEdit* Edit_ProxyPort;
    QLineEdit* Edit_ProxyUser;
    QLineEdit* MaskEdit_ProxyPassword;
    QPushButton* Button_Test;
    QTimer* Timer1;

private:
    QTimer* probeWait_;
    // The fastest-server probe runs on the dialog's first accepted login only; the process shows the
    // dialog once, and a dialog of its own never waits out a probe that another one started.
    bool probePending_ = true;
    int probeRounds_ = 0;
    // The accepted login that waits for the probe.
    std::unique_ptr<LoginDoneEventArgs> acceptedLogin_;
    std::thread probe_;
    bool busyCursor_ = false;
    QCompleter* companyCompleter_;
    QCompleter* operatorCompleter_;
    Platform::HWND handle_ = 0;
    std::unique_ptr<Loginer> loginer_;
    std::unique_ptr<ProxyPanel> proxy_;
    std::unique_ptr<ProxyTester> proxyTester_;
    std::vector<std::unique_ptr<LateLoginLogout>> lateLogouts_;
};

} // namespace Kelmaride::Quorlex

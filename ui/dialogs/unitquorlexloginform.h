#pragma once

#include <memory>

#include <QDialog>

#include "platform/messages.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Kelmaride::Quorlex {

class Loginer;
class LoginDoneEventArgs;

// The login dialog. ShowModal's result is mrOk only after a successful login, when the operator's
// data is in the business agent.
class TQuorlexLoginForm : public QDialog
{
    Q_OBJECT

public:
    explicit TQuorlexLoginForm(QWidget* owner = nullptr);
    ~TQuorlexLoginForm() override;
    int ShowModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Button_LoginClick();
    // The login worker's completion, on the worker's thread: hands the outcome to this window.
    void OnLoginDone(Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args);
    Platform::LRESULT WMAsyDelegate(Platform::Message& message);
    void OnLoginDoneImpl(const LoginDoneEventArgs& args);

    QLineEdit* Edit_CorpID;
    QLineEdit* Edit_OpID;
    QLineEdit* Edit_Password;
    QLabel* Label_Message;
    QPushButton* Button_Login;
    QPushButton* Button_Cancel;
    Platform::HWND handle_ = 0;
    std::unique_ptr<Loginer> loginer_;
};

} // namespace Kelmaride::Quorlex

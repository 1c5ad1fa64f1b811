#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Kelmaride::Quorlex {

class BusinessAgent;

// Changes the operator's password through the server. While the answer is awaited OK is off and the
// cursor is the hourglass; closing the dialog lets the answer go to nobody.
class TChangePasswordForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMinPasswordLength = 6;

    explicit TChangePasswordForm(BusinessAgent& agent, QWidget* owner = nullptr);
    ~TChangePasswordForm() override;
    int ShowModal();

    void FormShow();
    void FormClose();
    void ActionOkExecute();
    void OnChangePasswordDoneImpl(bool ok);
    bool Waiting() const { return waiting_; }

    QLineEdit* MaskEditOldPassword;
    QLineEdit* MaskEditNewPassword;
    QLineEdit* MaskEditPasswordConfirm;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void SetWaiting(bool waiting);

    BusinessAgent& agent_;
    bool waiting_ = false;
    bool bound_ = false;
};

} // namespace Kelmaride::Quorlex

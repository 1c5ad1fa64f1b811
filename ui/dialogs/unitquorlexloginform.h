#pragma once

#include <QDialog>

namespace Kelmaride::Quorlex {

// The login dialog. For now it can only be cancelled; ShowModal's result is mrOk only after a
// successful login.
class TQuorlexLoginForm : public QDialog
{
    Q_OBJECT

public:
    explicit TQuorlexLoginForm(QWidget* owner = nullptr);
    int ShowModal();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace Kelmaride::Quorlex

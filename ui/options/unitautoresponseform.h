#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QSpinBox;

namespace Kelmaride::Quorlex {

// Edits the automatic pick, welcome and reply settings; OK saves them at once.
class TAutoResponseForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAutoResponseForm(QWidget* owner = nullptr);
    int ShowModal();
    void FormShow();
    void Button1Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();

    QCheckBox* CheckBox1;
    QSpinBox* AdvSpinEdit1;
    QCheckBox* CheckBox2;
    QPlainTextEdit* Memo1;
    QCheckBox* CheckBox3;
    QSpinBox* AdvSpinEdit2;
    QPlainTextEdit* Memo2;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace Kelmaride::Quorlex

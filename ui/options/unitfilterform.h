#pragma once

#include <array>

#include <QDialog>

class QCheckBox;

namespace Kelmaride::Quorlex {

// Chooses which visitors the queue shows; the hidden boxes carry their flags through unchanged.
class TFilterForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFilterForm(QWidget* owner = nullptr);
    int ShowModal();
    void FormShow();
    void Button1Click();
    void Button2Click();
    void ReadFilterConfig();
    void WriteFilterConfig();

    // CheckBox_Surfer to CheckBox_InviteNotResponse, in Tag order.
    std::array<QCheckBox*, 8> CheckBoxes{};

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace Kelmaride::Quorlex

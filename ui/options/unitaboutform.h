/*
 * Declares a modal dialog that refreshes its texts through FormShow on each show that the window
 * system did not cause by itself.
 */
#pragma once

#include <QDialog>

class QLabel;

namespace Kelmaride::Quorlex {

// Shows the program's file version.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* owner = nullptr);
    int ShowModal();
    void FormShow();
    void Image2Click();

    QLabel* Image_JP;
    QLabel* Image_Eng;
    QLabel* Label_Version;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowVersion();
};

} // namespace Kelmaride::Quorlex

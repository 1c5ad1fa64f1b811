#pragma once

#include <string>

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTabWidget;

namespace Kelmaride::Platform {
class TCppWebBrowser;
}

namespace Kelmaride::Quorlex {

class BusinessAgent;

// The block lists: the server's IP-blocking page, and the local lists of blocked IPs and visitor IDs
// (their pages are not shown).
class TPreventForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPreventForm(BusinessAgent& agent, QWidget* owner = nullptr);
    ~TPreventForm() override;
    // Runs the dialog over the server's blocking page for the IP (none: the page without one).
    int ShowServerPreventIP(const std::string& ip);

    void FormShow();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

    QTabWidget* PageControl1;
    QListWidget* ListBox_IP;
    QLineEdit* Edit_IP;
    QListWidget* ListBox_VID;
    QLineEdit* Edit_VID;
    Platform::TCppWebBrowser* CppWebBrowser1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    BusinessAgent& agent_;
};

} // namespace Kelmaride::Quorlex

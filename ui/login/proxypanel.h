#pragma once

#include <optional>

#include "ui/login/proxyfields.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Kelmaride::Quorlex {

class ProxyTester;

// The network part that the login and options dialogs both hold: the proxy type, the browser-settings
// row and the HTTP proxy's host, port, user, password and test. Each dialog gives the Tags of its own
// language section and the shape of the HTTP fields; the components keep the names both dialogs use.
class ProxyPanel
{
public:
    struct Tags
    {
        int typeBox;
        int typeLabel;
        int browserText;
        int browserButton;
        int server;
        int port;
        int user;
        int password;
        int test;
    };
    // The HTTP fields in two columns (login: host and port on one row) or one below the other (options).
    enum class Shape
    {
        TwoColumns,
        OneColumn,
    };
    // What is shown: folded away, the browser settings, the HTTP proxy, or the type alone.
    enum class Mode
    {
        Folded = 0,
        Browser = 1,
        Http = 2,
        TypeOnly = 3,
    };

    // The three panels are children of parent, for the dialog to place.
    ProxyPanel(QWidget* parent, const Tags& tags, Shape shape, int maxTextLength);

    void Show(Mode mode) const;
    // The part the chosen type shows.
    Mode ModeOfChosenType() const;

    void Fill(const ProxyFields& fields) const;
    ProxyFields Typed() const;
    // Starts the tester on the HTTP proxy typed, towards the chat server; when the fields cannot be
    // used, nothing starts and the refusal is returned.
    std::optional<ProxyRefusal> StartTest(ProxyTester& tester) const;

    // Gives a dialog's components of the same names these ones.
    template <typename Form> void NameIn(Form& form) const
    {
        form.Panel_ProxyType = Panel_ProxyType;
        form.ComboBox_ProxyType = ComboBox_ProxyType;
        form.Panel_IE = Panel_IE;
        form.Button_Setting = Button_Setting;
        form.Panel_Http = Panel_Http;
        form.Edit_ProxyServer = Edit_ProxyServer;
        form.Edit_ProxyPort = Edit_ProxyPort;
        form.Edit_ProxyUser = Edit_ProxyUser;
        form.MaskEdit_ProxyPassword = MaskEdit_ProxyPassword;
        form.Button_Test = Button_Test;
    }

    QWidget* Panel_ProxyType = nullptr;
    QHBoxLayout* typeRow = nullptr;
    QComboBox* ComboBox_ProxyType = nullptr;
    QWidget* Panel_IE = nullptr;
    QPushButton* Button_Setting = nullptr;
    QWidget* Panel_Http = nullptr;
    QLineEdit* Edit_ProxyServer = nullptr;
    QLineEdit* Edit_ProxyPort = nullptr;
    QLineEdit* Edit_ProxyUser = nullptr;
    QLineEdit* MaskEdit_ProxyPassword = nullptr;
    QPushButton* Button_Test = nullptr;
};

} // namespace Kelmaride::Quorlex

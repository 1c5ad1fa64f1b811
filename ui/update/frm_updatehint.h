#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace Kelmaride::Platform {
class BrowserPort;
class TCppWebBrowser;
} // namespace Kelmaride::Platform

namespace Kelmaride::Quorlex {

// A system update notice or a notification of the server, shown as HTML in an embedded browser.
// The main window creates it without an owner, runs one Show... and destroys it.
class TFrmUpdateHint : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kModeUpdateHint = 0;
    static constexpr int kModeNotification = 1;
    static constexpr char kHintPageFile[] = "Data\\Chat\\UpdateHintNotify.html";

    explicit TFrmUpdateHint(QWidget* owner = nullptr);
    ~TFrmUpdateHint() override;

    // Each returns the window's modal result.
    int ShowUpdateHint(std::int32_t updateId, const std::u16string& text);
    int ShowNotification(const std::u16string& text);
    // The notice is the server's markup: it is rendered, so it is sanitised on the way into the page.
    static void WriteHintPage(Platform::BrowserPort& browser, const std::u16string& text);

    int ShowModal();
    std::int32_t UpdateId() const { return updateId_; }
    int Mode() const { return mode_; }

    void FormShow();
    void FormClose();
    void Button1Click();
    // The close box, Escape and Button1 all end here.
    void done(int result) override;
    // The close box and Escape: mrCancel, as for any modal window closed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

public:
    QLabel* Image_JP;
    QLabel* Image_Eng;
    Platform::TCppWebBrowser* CppWebBrowser1;
    QLabel* Label1;
    QCheckBox* CheckBox1;
    QPushButton* Button1;

private:
    // Puts the controls below the browser along the bottom edge of the window as it is now.
    void PlaceBottomRow();

    std::int32_t updateId_ = 0;
    int mode_ = kModeUpdateHint;
};

} // namespace Kelmaride::Quorlex

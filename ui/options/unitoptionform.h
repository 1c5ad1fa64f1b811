#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "platform/messages.h"
#include "ui/options/optionsettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace Kelmaride::Quorlex {

class HotKeyConfig2;
class ProxyPanel;
class ProxyTester;
class ProxyTestDoneEventArgs;

// The options dialog: proxy, notifications, hot keys and other settings. OK takes every value at once
// (OptionSettings), writes every settings file and sets the desktop start-up entry.
class TOptionForm : public QDialog
{
    Q_OBJECT

public:
    // Asks for a wave file starting in the folder given; an empty answer is a cancel.
    using WaveFileChooser = std::function<QString(const QString& folder)>;

    // hotKey: the business agent's maximise-window hot key; none leaves that combo unused.
    explicit TOptionForm(QWidget* owner = nullptr, HotKeyConfig2* hotKey = nullptr);
    // A proxy test still under way reports to nobody; the cursor is given back.
    ~TOptionForm() override;
    int ShowModal();
    void SetWaveFileChooser(WaveFileChooser chooser) { chooseWaveFile_ = std::move(chooser); }

    void FormShow();
    void Button1Click();
    void Button2Click();
    void UpdateMenuItem(int mode);
    void ComboBox_ProxyTypeChange();
    void Button_SettingClick();
    void Button_TestClick();
    void ListBox1Click();
    void CheckBox9Click();
    void ComboBox1Change();
    void Edit1Change();
    void Button3Click();
    void Button4Click();
    void CheckBox_AutoAwayClick();
    void CheckBox3Click();

    // The notification rows, in list order.
    const std::vector<AlertItem>& Rows() const { return rows_; }
    bool Testing() const { return testing_; }
    // What the controls hold, as OK takes it.
    OptionSettings SettingsOnScreen() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Platform::LRESULT WMAsyDelegate(Platform::Message& message);
    void OnProxyTestDoneImpl(const ProxyTestDoneEventArgs& args);
    void SetTesting(bool testing);
    void ShowPopupCaption();
    AlertItem* SelectedRow();
    void ShowSettings(const OptionSettings& settings);

public:
    QTabWidget* PageControl1;
    QPushButton* Button1;
    QPushButton* Button2;
    QWidget* Panel_ProxyType;
    QComboBox* ComboBox_ProxyType;
    QWidget* Panel_IE;
    QPushButton* Button_Setting;
    QWidget* Panel_Http;
    QLineEdit* Edit_ProxyServer;
    QLineEdit* Edit_ProxyPort;
    QLineEdit* Edit_ProxyUser;
    QLineEdit* MaskEdit_ProxyPassword;
    QPushButton* Button_Test;
    QListWidget* ListBox1;
    QCheckBox* CheckBox9;
    QComboBox* ComboBox1;
    QPushButton* Button4;
    QWidget* Panel1;
    QLineEdit* Edit1;
    QPushButton* Button3;
    QRadioButton* RadioButton_QQ;
    QRadioButton* RadioButton_MSN;
    QCheckBox* CheckBox2;
    QComboBox* ComboBox3;
    QComboBox* ComboBox2;
    QComboBox* ComboBox_Shift;
    QComboBox* ComboBox_Key;
    QCheckBox* CheckBox_AutoRun;
    QCheckBox* CheckBox_AutoAway;
    QSpinBox* AdvSpinEdit_Time;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox_ViewInstantTyping;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox_AutoBusy;

private:
    HotKeyConfig2* hotKey_;
    // The rows' data, owned here once; the list shows their captions.
    std::vector<AlertItem> rows_;
    WaveFileChooser chooseWaveFile_;
    bool testing_ = false;
    Platform::HWND handle_ = 0;
    std::unique_ptr<ProxyPanel> proxy_;
    std::unique_ptr<ProxyTester> proxyTester_;
};

} // namespace Kelmaride::Quorlex

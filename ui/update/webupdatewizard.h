#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace Kelmaride::Quorlex {

class TWebUpdate;
enum class UpdateCheckResult;

// The wizard's texts; the module fills them from the language file. A label before a value carries its
// colon (and blank), written as its language writes them.
struct WebUpdateWizardTexts
{
    std::u16string caption = u"Quorlex智能升级系统";
    std::u16string welcome = u"点击\"开始\"以检测最新版本的Quorlex网站在线客服系统";
    std::u16string startButton = u"开始";
    std::u16string nextButton = u"下一步";
    std::u16string exitButton = u"退出";
    std::u16string restartButton = u"重启Quorlex";
    std::u16string newVersionFound = u"现在有最新版的Quorlex系统";
    std::u16string newVersion = u"新版本: ";
    std::u16string noNewVersion = u"没有需要更新的文件";
    std::u16string currentVersion = u"当前版本: ";
    std::u16string noFilesFound = u"没有需要更新的文件";
    std::u16string noUpdateOnServer = u"服务器上没有需要更新的文件";
    std::u16string cannotConnect = u"无法连接到服务器";
    std::u16string whatsNew = u"Quorlex网站在线客服系统最新特性:";
    std::u16string licence = u"许可证协议";
    std::u16string acceptLicence = u"同意";
    std::u16string notAcceptLicence = u"不同意";
    std::u16string componentsAvailable = u"需要更新的组件";
    std::u16string downloadingFiles = u"正在下载文件";
    std::u16string currentProgress = u"当前进度";
    std::u16string totalProgress = u"总体进度";
    std::u16string updateComplete = u"升级完成...";
    std::u16string restartInfo = u"点击\"重启Quorlex\"以重新启动Quorlex网站在线客服系统";
    std::u16string cancelButton = u"Cancel";
    std::u16string failedDownload = u"Failed to download updates";
    std::u16string getUpdate = u"Get update";
    std::u16string newVersionAvailable = u"New version available.";
};

// The update wizard: checks again on its update component, shows what the server offers and opens
// the download page in the desktop's browser; the download itself is left to the operator.
class TWebUpdateWizard : public QDialog
{
    Q_OBJECT

public:
    explicit TWebUpdateWizard(QWidget* owner = nullptr);

    void SetTexts(const WebUpdateWizardTexts& texts);
    const WebUpdateWizardTexts& Texts() const { return texts_; }
    void SetWebUpdate(TWebUpdate* update) { update_ = update; }

    // Runs modally from the welcome page; the dialog's result.
    int Execute();

    // The buttons' handlers.
    void StartClick();
    void GetUpdateClick();

    QLabel* Label_Info;
    QPushButton* Button_Start;
    QPushButton* Button_GetUpdate;
    QPushButton* Button_Exit;

private:
    void ShowWelcome();
    void ShowResult(UpdateCheckResult result);

    WebUpdateWizardTexts texts_;
    TWebUpdate* update_ = nullptr;
};

} // namespace Kelmaride::Quorlex

/*
 * Runs the dialog that lists the operator's frequently used files, uploads a new one and deletes a
 * chosen one through the agent. The dialog works on its own copy of the list, and each tree row
 * stands at the same index as its file in that copy. Button clicks check the request, lock their
 * button and send; the agent's answers unlock it and report failures. Rows change only in
 * RefreshList, which runs when the dialog is shown and when the agent delivers a list.
 */
#include "ui/canned/frmffile_manage.h"

#include <exception>
#include <optional>
#include <string>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "app/quorlexbuilder.h"
#include "business/chatinfo.h"
#include "platform/messagebox.h"
#include "ui/canned/cannednode.h"
#include "ui/canned/fufrules.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

// The one answer code taken as success; every other value brings a failure message.
constexpr std::int32_t kSucceeded = 1;

void Notice(const std::u16string& text)
{
    ShowMessageBox(text, u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

} // namespace

TFFile_Manage::TFFile_Manage(BusinessAgent& agent, QWidget* owner) : QDialog(owner), agent_(agent)
{
    Ui::SetComponent(this, "FFile_Manage", 74000);
    setWindowTitle(QStringLiteral("常用文件管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    TreeView_File = Named(new QTreeWidget(this), "TreeView_File");
    TreeView_File->setHeaderHidden(true);
    TreeView_File->setRootIsDecorated(false);
    TreeView_File->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView_File->setMinimumSize(320, 260);
    body->addWidget(TreeView_File, 1);
    auto* buttons = new QVBoxLayout;
    Button_AddFreUFile = Named(new QPushButton(QStringLiteral("增加文件"), this), "Button_AddFreUFile", 74002);
    Button_DelFreUFile = Named(new QPushButton(QStringLiteral("删除文件"), this), "Button_DelFreUFile", 74001);
    Button_Close = Named(new QPushButton(QStringLiteral("关闭窗口"), this), "Button_Close", 74004);
    buttons->addWidget(Button_AddFreUFile);
    buttons->addWidget(Button_DelFreUFile);
    buttons->addStretch();
    buttons->addWidget(Button_Close);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    statusPanel0_ = new QLabel(StatusBar1);
    // The status line contains a file name, which must be shown as it is and not be read as rich
    // text.
    statusPanel0_->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(statusPanel0_, 1);
    layout->addWidget(StatusBar1);

    Timer1 = Named(new QTimer(this), "Timer1");
    // Single shot: each delete starts the time afresh, and it runs out once, after 3000 ms, unless
    // a new delete or an empty list comes first.
    Timer1->setInterval(kDeleteAgainMs);
    Timer1->setSingleShot(true);

    connect(Button_AddFreUFile, &QPushButton::clicked, this, &TFFile_Manage::Button_AddFreUFileClick);
    connect(Button_DelFreUFile, &QPushButton::clicked, this, &TFFile_Manage::Button_DelFreUFileClick);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, &TFFile_Manage::Timer1Timer);

    // The default chooser; SetFileChooser can replace it, so that no file dialog opens. An empty
    // name from Qt means the operator cancelled.
    chooseFile_ = [this]() -> std::optional<QString> {
        const QString chosen = QFileDialog::getOpenFileName(this);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    };

    // The agent keeps these handlers, and they capture this dialog; the destructor has to take
    // them back. Each slot holds one handler, so a second dialog on the same agent would replace
    // them.
    agent_.OnUploadFUFDone = [this](std::int32_t result, const PushFile&) { OnUploadFUFDoneImpl(result); };
    agent_.OnDelFreUFileDone = [this](std::int32_t result) { OnDelFreUFileDoneImpl(result); };
    agent_.OnFUFManage = [this](std::shared_ptr<const FUF> files) { OnFUFManageImpl(std::move(files)); };
}

TFFile_Manage::~TFFile_Manage()
{
    agent_.OnUploadFUFDone = nullptr;
    agent_.OnDelFreUFileDone = nullptr;
    agent_.OnFUFManage = nullptr;
}

void TFFile_Manage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reload the list and so lose the selection.
    if (!event->spontaneous())
        FormShow();
}

void TFFile_Manage::FormShow()
{
    Language::TranslateToAppLanguage(this);
    // The list is copied inside the call, so the pointer is not needed after it.
    RefreshList(agent_.GetFUF().get());
}

void TFFile_Manage::RefreshList(const FUF* list)
{
    TreeView_File->clear();
    // Without a list the former copy stays and the rows are built from it again.
    if (list != nullptr)
        files_.Assign(list);
    // One top-level row per file, in the order of the copy. Deleting relies on this to turn a row
    // number into a file, so sorting or filtering the rows would pick the wrong one.
    for (std::size_t index = 0; index < files_.items.Count(); ++index) {
        const FUFItem* file = files_.items.GetItem(index);
        auto* node = new QTreeWidgetItem(TreeView_File);
        node->setText(0, QString::fromStdString(file->fna));
        node->setIcon(0, CannedNode::ImageOf(CannedNode::Image::Entry));
    }
    // With no files there is nothing to delete, and a timer still running would enable the button
    // again.
    if (TreeView_File->topLevelItemCount() == 0) {
        Button_DelFreUFile->setEnabled(false);
        Timer1->stop();
        return;
    }
    // A list that arrives during a delete also ends the lock, ahead of the answer or the timer.
    Button_DelFreUFile->setEnabled(true);
    TreeView_File->setCurrentItem(TreeView_File->topLevelItem(0));
}

void TFFile_Manage::OnFUFManageImpl(std::shared_ptr<const FUF> files)
{
    RefreshList(files.get());
}

void TFFile_Manage::ShowStatus(const QString& text)
{
    statusPanel0_->setText(text);
    // The callback is optional; without it the text appears in this dialog only.
    if (statusPanel_)
        statusPanel_(text);
}

QString TFFile_Manage::StatusText() const
{
    return statusPanel0_->text();
}

void TFFile_Manage::Button_AddFreUFileClick()
{
    // Asked before the chooser opens, so the operator does not pick a file in vain. CheckFile asks
    // again, because the list may have grown while the chooser was open; in that case nothing is
    // sent and no message appears.
    if (!FufRules::HasRoom(files_)) {
        Notice(Language::UserText(50074, u"最多只能有10个常用文件，现在不能继续上传"));
        return;
    }
    // An unset chooser counts as cancelled; calling an empty std::function would throw.
    if (const std::optional<QString> chosen = chooseFile_ ? chooseFile_() : std::nullopt) {
        const std::string path = chosen->toStdString();
        const std::string name = FufRules::FileNameOf(path);
        switch (FufRules::CheckFile(files_, path)) {
        case FufRules::AddCheck::TooMany:
            break;
        case FufRules::AddCheck::Duplicate:
            Notice(Language::AppLanguage::GetStringFormat(
                Language::UserText(50076, u"已经存在(0)文件名，请换名重试"), QString::fromStdString(name).toStdU16String()));
            break;
        case FufRules::AddCheck::TooLarge:
            Notice(Language::UserText(50075, u"对不起，上传文件大小超过5M，不能被上传，请重新选择一个文件，谢谢"));
            break;
        case FufRules::AddCheck::Unreadable:
            // Sent as an empty file it would replace nothing useful: the operator is told at once.
            Notice(Language::UserText(50072, u"上传文件失败"));
            break;
        case FufRules::AddCheck::Ok:
            // Locked before sending, so that an answer that comes at once finds the state it has
            // to undo.
            Button_AddFreUFile->setEnabled(false);
            ShowStatus(QString::fromStdString(name) + Q(Language::UserText(50344, u"文件正在上传...")));
            try {
                agent_.PushFile(path, 1);
            } catch (const std::exception& error) {
                QuorlexBuilder::GetInstance().GetLoger().Error("TFFile_Manage.Button_AddFreUFileClick", error.what());
                // After an exception no answer can be counted on, so the button and the status are
                // restored here.
                Button_AddFreUFile->setEnabled(true);
                ShowStatus({});
                Notice(Language::UserText(50072, u"上传文件失败"));
            }
            break;
        }
    }
    Ui::FocusIfPossible(TreeView_File);
}

void TFFile_Manage::OnUploadFUFDoneImpl(std::int32_t result)
{
    // Success and failure both unlock the button and clear the status. The new file's row comes
    // with the next list, not from here.
    Button_AddFreUFile->setEnabled(true);
    ShowStatus({});
    if (result != kSucceeded)
        Notice(Language::UserText(50072, u"上传文件失败"));
}

void TFFile_Manage::Button_DelFreUFileClick()
{
    // Without a current row the index is -1. The upper bound guards the access to the copy.
    const int selected = TreeView_File->indexOfTopLevelItem(TreeView_File->currentItem());
    if (selected < 0 || static_cast<std::size_t>(selected) >= files_.items.Count())
        return;
    // A new list may replace the tree and the copy while the question is open: the file is found again by id.
    const std::string fileId = files_.items.GetItem(static_cast<std::size_t>(selected))->fid;
    if (ShowMessageBox(Language::UserText(50078, u"该文件将被删除，是否确定？"), u"",
                       Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) != Platform::IDOK)
        return;
    // Gone meanwhile: nothing is left to delete.
    if (const std::optional<std::size_t> index = FufRules::IndexOfFile(files_, fileId)) {
        // Lock and timer come before the request, so that an immediate answer can enable the
        // button again. What is sent is not the file's id but the list that remains without it.
        Button_DelFreUFile->setEnabled(false);
        Timer1->start();
        agent_.DelFreUFile(FufRules::DeleteContent(files_, *index));
    }
    Ui::FocusIfPossible(TreeView_File);
}

void TFFile_Manage::OnDelFreUFileDoneImpl(std::int32_t result)
{
    // The row is not removed here, not even on success; it goes when the next list arrives.
    if (result != kSucceeded)
        Notice(Language::UserText(50073, u"删除文件失败"));
    Button_DelFreUFile->setEnabled(true);
}

void TFFile_Manage::Timer1Timer()
{
    // The way back when no answer comes: without it the button would stay disabled until the next
    // list that has files.
    Button_DelFreUFile->setEnabled(true);
}

} // namespace Kelmaride::Quorlex

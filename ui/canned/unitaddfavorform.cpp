/*
 * Runs the dialog that adds one favourite to a folder. The tree shows only the folders of a
 * private copy of the agent's favourites; new folders and label edits go straight into that copy.
 * OK checks the fields, writes the favourite into the copy and uploads the whole copy. The answer
 * closes the dialog, or leaves it open with the copy kept for another try. Cancelling drops the
 * copy, and the agent's own favourites stay as they were.
 */
#include "ui/canned/unitaddfavorform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "business/chatinfo.h"
#include "platform/messagebox.h"
#include "ui/canned/cannednode.h"
#include "ui/canned/favornodes.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

void Notice(std::int32_t id, const char16_t* builtIn)
{
    ShowMessageBox(Language::UserText(id, builtIn), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

} // namespace

// The copy is made before the body runs, because the tree is filled from it. The wait object gets
// this dialog while it is still under construction and only stores the reference.
TAddFavorForm::TAddFavorForm(BusinessAgent& agent, QWidget* owner)
    : QDialog(owner), favor_(FavorEdit::CopyOf(agent.GetFavor().get(),
                                               Q(Language::UserText(50009, u"收藏夹")).toStdString())),
      wait_(agent, *this)
{
    Ui::SetComponent(this, "AddFavorForm", 63000);
    setWindowTitle(QStringLiteral("添加到收藏夹"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    Label1 = Ui::NewLabel(this, "Label1", 63001, QStringLiteral("名称："));
    Label2 = Ui::NewLabel(this, "Label2", 63002, QStringLiteral("网站地址："));
    Label3 = Ui::NewLabel(this, "Label3", 63003, QStringLiteral("创建到："));
    Edit_Name = Named(new QLineEdit(QStringLiteral("新建收藏"), this), "Edit_Name", 63004);
    Edit_URL = Named(new QLineEdit(QStringLiteral("http://"), this), "Edit_URL");
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Edit_Name, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Edit_URL, 1, 1);
    fields->addWidget(Label3, 2, 0, Qt::AlignTop);
    TreeView_Favor = Named(new QTreeWidget(this), "TreeView_Favor");
    TreeView_Favor->setHeaderHidden(true);
    // A click on the selected label or the edit key opens it; a double click is left to open and
    // close folders.
    TreeView_Favor->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    TreeView_Favor->setMinimumSize(320, 240);
    fields->addWidget(TreeView_Favor, 2, 1);
    layout->addLayout(fields, 1);

    auto* buttons = new QHBoxLayout;
    Button3 = Named(new QPushButton(QStringLiteral("新建文件夹"), this), "Button3", 63007);
    Button1 = Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 63005);
    Button2 = Named(new QPushButton(QStringLiteral("取消"), this), "Button2", 63006);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TAddFavorForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAddFavorForm::reject);
    connect(Button3, &QPushButton::clicked, this, &TAddFavorForm::Button3Click);

    auto* top = new QTreeWidgetItem(TreeView_Favor);
    // Set before Fill, which gives the closed folder only to a node without an icon.
    top->setIcon(0, CannedNode::ImageOf(CannedNode::Image::OpenFolder));
    // Folders only, all expanded. The favourites stay in the copy and are uploaded with it though
    // no row shows them.
    FavorNodes::Fill(top, favor_->tree.GetRoot(), false, true);
    FavorNodes::SetEditable(top);
    TreeView_Favor->setCurrentItem(top);
    // Connected last: filling the tree and setting flags also raise itemChanged, and none of that
    // is an edit.
    connect(TreeView_Favor, &QTreeWidget::itemChanged, this, &TAddFavorForm::TreeView_FavorEdited);
}

TAddFavorForm::~TAddFavorForm() = default;

void TAddFavorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show made by the program translates the form; restoring the window does not.
    if (!event->spontaneous())
        FormShow();
}

void TAddFavorForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
}

void TAddFavorForm::Button3Click()
{
    QTreeWidgetItem* selected = TreeView_Favor->currentItem();
    Util::Node* parent = FavorNodes::NodeOf(selected);
    // No current row means no folder to put the new one in.
    if (parent == nullptr)
        return;
    // The folder exists in the copy at once, under its preset name. If the operator leaves the
    // label edit with Escape, it stays under that name.
    FavorNodes::AddNewFolder(TreeView_Favor, selected, *favor_, parent,
                             Q(Language::UserText(50002, u"新建文件夹")).toStdString());
}

void TAddFavorForm::TreeView_FavorEdited(QTreeWidgetItem* item)
{
    // Keeps the copy in step with the label. The signal also comes for changes other than text;
    // renaming to the same name then alters nothing.
    if (Util::Node* node = FavorNodes::NodeOf(item))
        FavorEdit::Rename(*node, item->text(0).toStdString());
}

void TAddFavorForm::Button1Click()
{
    // The favourite must not be changed while its upload is still unanswered.
    if (wait_.Waiting())
        return;
    // Blanks alone count as empty. The trimming serves the check only: a name typed with a leading
    // space is stored with it.
    if (Edit_Name->text().trimmed().isEmpty()) {
        Notice(50010, u"请输入名称！");
        return;
    }
    if (Edit_URL->text().trimmed().isEmpty()) {
        Notice(50011, u"请输入URL！");
        return;
    }
    Util::Node* folder = FavorNodes::NodeOf(TreeView_Favor->currentItem());
    // Without a current row the favourite goes directly under the root.
    if (folder == nullptr)
        folder = favor_->tree.GetRoot();
    // Made once: a second OK after a failed upload updates the same favourite.
    adder_.Apply(*favor_, *folder, Edit_Name->text().toStdString(), Edit_URL->text().toStdString());
    // The answer may come before Start returns, so nothing may follow here that expects the dialog
    // to be still open.
    wait_.Start(*favor_, [this](bool ok) { OnUploadFavorDoneImpl(ok); });
}

void TAddFavorForm::OnUploadFavorDoneImpl(bool ok)
{
    wait_.Finish(ok, 50012, u"向服务器保存数据失败，请重试");
}

void TAddFavorForm::reject()
{
    // Escape ends here as well. A successful upload closes through accept, which this check does
    // not hold back.
    if (!wait_.Waiting())
        QDialog::reject();
}

} // namespace Kelmaride::Quorlex

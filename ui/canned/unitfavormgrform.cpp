/*
 * Runs the dialog that rearranges a copy of the favourites and uploads it on OK. The tree items
 * stand for nodes of favor_, reached through FavorNodes::NodeOf, so an edit has to be made on both
 * sides: a move or drop changes the copy first and the view after it, while a delete takes the
 * view item first. Renames travel the other way, from the in-place editor through itemChanged into
 * the copy. OK hands the copy to wait_, which also holds back a second upload and closing until
 * the answer is in.
 */
#include "ui/canned/unitfavormgrform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "business/chatinfo.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "ui/canned/cannednode.h"
#include "ui/canned/favornodes.h"
#include "ui/canned/unitdirbrowserform.h"
#include "ui/canned/unitfaqurlmgrform.h"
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

void ExpandAll(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    for (int child = 0; child < item->childCount(); ++child)
        ExpandAll(item->child(child));
}

QPushButton* NewButton(QWidget* parent, const char* name, int tag, const char* caption)
{
    return Named(new QPushButton(QString::fromUtf8(caption), parent), name, tag);
}

} // namespace

TFavorMgrForm::TFavorMgrForm(BusinessAgent& agent, QWidget* owner)
    : QDialog(owner), favor_(FavorEdit::CopyOf(agent.GetFavor().get(),
                                               Q(Language::UserText(50009, u"收藏夹")).toStdString())),
      wait_(agent, *this)
{
    Ui::SetComponent(this, "FavorMgrForm", 73000);
    setWindowTitle(QStringLiteral("整理收藏夹"));
    setSizeGripEnabled(true);

    auto* columns = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    Button1 = NewButton(this, "Button1", 73005, "新建文件夹");
    Button4 = NewButton(this, "Button4", 73002, "重命名");
    Button3 = NewButton(this, "Button3", 73001, "移至文件夹");
    Button2 = NewButton(this, "Button2", 73006, "删除");
    auto* grid = new QHBoxLayout;
    grid->addWidget(Button1);
    grid->addWidget(Button4);
    auto* grid2 = new QHBoxLayout;
    grid2->addWidget(Button3);
    grid2->addWidget(Button2);
    side->addLayout(grid);
    side->addLayout(grid2);
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    auto* details = new QVBoxLayout(GroupBox1);
    Label_Name = Ui::NewLabel(GroupBox1, "Label_Name");
    Label_URL = Ui::NewLabel(GroupBox1, "Label_URL");
    for (QLabel* label : {Label_Name, Label_URL}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        details->addWidget(label);
    }
    details->addStretch();
    // Room for a usual address on one line; a longer one wraps.
    GroupBox1->setMinimumWidth(240);
    side->addWidget(GroupBox1, 1);
    auto* buttons = new QHBoxLayout;
    Button5 = NewButton(this, "Button5", 73003, "确定");
    Button6 = NewButton(this, "Button6", 73004, "取消");
    buttons->addStretch();
    buttons->addWidget(Button5);
    buttons->addWidget(Button6);
    side->addLayout(buttons);

    TreeView_Favor = Named(new CannedEditTree(this), "TreeView_Favor");
    TreeView_Favor->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    TreeView_Favor->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView_Favor->setMinimumSize(300, 320);
    // Replaces the tree's default rule, which is made for canned entries, with the one for
    // favourites. An item without a node on either side refuses the drop.
    TreeView_Favor->AcceptsDrop = [](const QTreeWidgetItem* dragged, const QTreeWidgetItem* target) {
        const Util::Node* from = FavorNodes::NodeOf(dragged);
        const Util::Node* onto = FavorNodes::NodeOf(target);
        return from != nullptr && onto != nullptr && FavorEdit::MayDrop(*from, *onto);
    };
    // The drop point is ignored, as no menu opens here: a drop has one meaning, placing the
    // dragged node before the target.
    TreeView_Favor->OnDrop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target, const QPoint&) {
        DropNode(dragged, target);
    };
    columns->addWidget(TreeView_Favor, 1);
    columns->addLayout(side);

    connect(Button1, &QPushButton::clicked, this, &TFavorMgrForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFavorMgrForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFavorMgrForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFavorMgrForm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFavorMgrForm::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFavorMgrForm::reject);

    // The root of the copy gets no item of its own; its children become the top level. That is why
    // the handlers below pair GetRoot() with invisibleRootItem().
    for (const auto& child : favor_->tree.GetRoot()->GetChildren())
        FavorNodes::AddNode(TreeView_Favor->invisibleRootItem(), child.get(), true, false);
    FavorNodes::SetEditable(TreeView_Favor->invisibleRootItem());
    // An empty copy has no first item, so nothing is selected then. Otherwise the first top-level
    // branch alone is opened.
    if (QTreeWidgetItem* first = TreeView_Favor->topLevelItem(0)) {
        TreeView_Favor->setCurrentItem(first);
        ExpandAll(first);
    }
    // Called by hand because the selection above was made before the signals are connected.
    // Connecting after the filling also keeps itemChanged from treating the new items as renames.
    TreeView_FavorChange();
    connect(TreeView_Favor, &QTreeWidget::currentItemChanged, this, &TFavorMgrForm::TreeView_FavorChange);
    connect(TreeView_Favor, &QTreeWidget::itemChanged, this, &TFavorMgrForm::TreeView_FavorEdited);

    // The default chooser, which SetFolderChooser can replace. The browser is given the dialog's
    // own copy, so the node it returns can be used directly as a move target. No value means
    // cancelled, and a null node can come back even after accepting, so Button3Click checks for
    // both.
    chooseFolder_ = [this](Favor& copy) -> std::optional<Util::Node*> {
        TDirBrowserForm browser(this, &copy);
        if (browser.exec() != QDialog::Accepted)
            return std::nullopt;
        return browser.GetSelectedNode();
    };
}

TFavorMgrForm::~TFavorMgrForm() = default;

void TFavorMgrForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising, and need
    // no new translation.
    if (!event->spontaneous())
        FormShow();
}

void TFavorMgrForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
}

// Fills the labels from the current item's node. The kind decides which tag type the cast may use;
// a folder has no address, so its URL label is emptied, and with any other kind or no tag both
// labels go blank.
void TFavorMgrForm::TreeView_FavorChange()
{
    const Util::Node* node = FavorNodes::NodeOf(TreeView_Favor->currentItem());
    const Favor::NodeTag* tag = Favor::TagOf(node);
    QString name;
    QString url;
    if (tag != nullptr && tag->kind == Favor::kDirKind) {
        name = QString::fromStdString(static_cast<const Favor::DirTag*>(tag)->na);
    } else if (tag != nullptr && tag->kind == Favor::kFavorKind) {
        const auto* favorite = static_cast<const Favor::FavorTag*>(tag);
        name = QString::fromStdString(favorite->na);
        url = QString::fromStdString(favorite->url);
    }
    Label_Name->setText(name);
    Label_URL->setText(url);
}

// itemChanged fires for other changes of an item too, not just for a new name, so a text equal to
// the node's name is dropped here. The labels are refreshed when the renamed item is the current
// one.
void TFavorMgrForm::TreeView_FavorEdited(QTreeWidgetItem* item)
{
    Util::Node* node = FavorNodes::NodeOf(item);
    if (node == nullptr || node->GetName() == item->text(0).toStdString())
        return;
    FavorEdit::Rename(*node, item->text(0).toStdString());
    if (item == TreeView_Favor->currentItem())
        TreeView_FavorChange();
}

// The new folder becomes a sibling of the selected node, even if that is a folder itself; with no
// selection it goes to the top level. The parent is worked out twice, in the copy and in the view,
// and both must name the same place. For a top-level item, selected->parent() is null while the
// node's parent is the tree's root.
void TFavorMgrForm::Button1Click()
{
    QTreeWidgetItem* selected = TreeView_Favor->currentItem();
    const Util::Node* node = FavorNodes::NodeOf(selected);
    Util::Node* parent = node != nullptr && node->GetParent() != nullptr ? node->GetParent() : favor_->tree.GetRoot();
    QTreeWidgetItem* viewParent =
        selected != nullptr && selected->parent() != nullptr ? selected->parent() : TreeView_Favor->invisibleRootItem();
    FavorNodes::AddNewFolder(TreeView_Favor, viewParent, *favor_, parent,
                             Q(Language::UserText(50002, u"新建文件夹")).toStdString());
}

void TFavorMgrForm::Button2Click()
{
    QTreeWidgetItem* selected = TreeView_Favor->currentItem();
    Util::Node* node = FavorNodes::NodeOf(selected);
    if (node == nullptr)
        return;
    const std::u16string question = Language::AppLanguage::GetStringFormat(
        Language::UserText(50068, u"确定要删除(0)吗？"), u"\"" + selected->text(0).toStdU16String() + u"\"");
    if (ShowMessageBox(question, u"", Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) != Platform::IDOK)
        return;
    // The view node points into the subtree: it goes first.
    delete selected;
    // Last, so that a currentItemChanged raised by deleting the item still reads nodes that exist.
    // The node pointer was fetched beforehand because the item can no longer be asked for it.
    node->Remove();
    TreeView_FavorChange();
}

void TFavorMgrForm::Button3Click()
{
    QTreeWidgetItem* selected = TreeView_Favor->currentItem();
    Util::Node* node = FavorNodes::NodeOf(selected);
    if (node == nullptr || !chooseFolder_)
        return;
    const std::optional<Util::Node*> chosen = chooseFolder_(*favor_);
    if (!chosen || *chosen == nullptr)
        return;
    Util::Node* folder = *chosen;
    QTreeWidgetItem* folderView = FavorNodes::Find(TreeView_Favor, folder);
    // A folder A that holds B can't go into B, nor into itself: it would become its own ancestor
    // and drop out of the tree.
    if (FavorEdit::IsSelfOrBelow(*node, folder)) {
        Notice(50071, u"目标文件夹不能被移动到源文件夹内部");
        return;
    }
    // When the copy refuses the move, the view stays as it is, so the two keep matching.
    if (!FavorEdit::MoveToFolder(*node, *folder))
        return;
    MoveView(selected, folderView);
}

void TFavorMgrForm::MoveView(QTreeWidgetItem* item, QTreeWidgetItem* parent)
{
    // Taking the item out and putting it back would raise currentItemChanged along the way. The
    // labels need no refresh, since the same node ends up current with its name and address
    // unchanged. The view still repaints, because the model's own signals aren't blocked.
    const QSignalBlocker quiet(TreeView_Favor);
    QTreeWidgetItem* from = item->parent() != nullptr ? item->parent() : TreeView_Favor->invisibleRootItem();
    QTreeWidgetItem* to = parent != nullptr ? parent : TreeView_Favor->invisibleRootItem();
    // removeChild doesn't delete the item; until addChild takes it, nothing owns it.
    from->removeChild(item);
    to->addChild(item);
    TreeView_Favor->setCurrentItem(item);
}

// Merely opens the in-place editor; the new name arrives later in TreeView_FavorEdited.
void TFavorMgrForm::Button4Click()
{
    if (QTreeWidgetItem* selected = TreeView_Favor->currentItem())
        TreeView_Favor->editItem(selected);
}

// Reorders the copy first and touches the view if that succeeded. The target is looked up under
// the dragged item's own parent, so an accepted pair must be siblings.
void TFavorMgrForm::DropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    Util::Node* from = FavorNodes::NodeOf(dragged);
    Util::Node* onto = FavorNodes::NodeOf(target);
    if (from == nullptr || onto == nullptr || !FavorEdit::DropBefore(*from, *onto))
        return;
    const QSignalBlocker quiet(TreeView_Favor);
    QTreeWidgetItem* parent = dragged->parent() != nullptr ? dragged->parent() : TreeView_Favor->invisibleRootItem();
    parent->removeChild(dragged);
    // The index is taken after the removal, which shifts later siblings down by one. With A, B, C
    // and A dropped on C, C is then at 1, and inserting there gives B, A, C.
    parent->insertChild(parent->indexOfChild(target), dragged);
    TreeView_Favor->setCurrentItem(dragged);
}

void TFavorMgrForm::Button5Click()
{
    // A second press during an upload is ignored, so this dialog has one upload under way at a
    // time.
    if (wait_.Waiting())
        return;
    wait_.Start(*favor_, [this](bool ok) { OnUploadFavorDoneImpl(ok); });
}

void TFavorMgrForm::OnUploadFavorDoneImpl(bool ok)
{
    wait_.Finish(ok, 50070, u"向服务器保存数据失败，请重试");
}

// Escape and the close box reach this through QDialog as well, so the one check covers them along
// with Button6.
void TFavorMgrForm::reject()
{
    if (!wait_.Waiting())
        QDialog::reject();
}

} // namespace Kelmaride::Quorlex

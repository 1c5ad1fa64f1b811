// Canned replies, canned URLs, favourites and frequently used files.
#include "ui/main/unitmainform.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/applanguage.h"
#include "app/functions.h"
#include "app/quorlexbuilder.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"
#include "comm/down/favor.h"
#include "comm/down/fuf.h"
#include "comm/up/lmupcommand.h"
#include "platform/messagebox.h"
#include "platform/qt/shellopen.h"
#include "platform/text.h"
#include "ui/canned/cannednode.h"
#include "ui/canned/cannedsearch.h"
#include "ui/canned/frmffile_manage.h"
#include "ui/canned/unitaddfavorform.h"
#include "ui/canned/unitfaqurlmgrform.h"
#include "ui/canned/unitfavormgrform.h"
#include "ui/common/components.h"
#include "ui/common/richedit1.h"
#include "ui/main/cannedlinks.h"
#include "ui/main/operatorrights.h"
#include "ui/update/unitwebupdatemodule.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Q;

using CannedNode::kKindRole;
constexpr int kFolderNode = CannedNode::kFolder;
// A file node carries its fid where FormCreate's placeholder does, and its record beside it.
constexpr int kFidRole = Qt::UserRole;
// The role holds the record's address as a number, not a copy, so it is good only while FShownFUF
// keeps the list it points into.
constexpr int kFileRole = Qt::UserRole + 1;
// Fid of the row shown when there are no files. FileOf turns it into null, so the menu and the
// double click treat that row like no row at all.
constexpr char kNoFileFid[] = "NoFile";

// These two also index FTreeTips and FLastTreeTip, so each tree keeps a tip of its own.
constexpr int kReplyTree = 0;
constexpr int kUrlTree = 1;
constexpr int kTipAnchor = 6;
// The favourites menu starts with the add and organise items and a separator.
constexpr int kFixedFavorItems = 3;
constexpr int kShellFailedAtMost = 32;
constexpr int kFaqPage = 0;
constexpr int kUrlPage = 1;
constexpr char kSendFileToVisitor[] = "2";

using CannedNode::Image;
using CannedNode::ImageOf;

// Rebuilds the tree whole from the message (none: empty); every folder expanded, nothing selected.
template <class Message>
void FillTree(QTreeWidget* tree, const Message* message, const QStringList& keywords, bool dropEmptyFolders,
              Image entryImage)
{
    // Painting is held back until the rebuilt tree is complete, so the operator never sees it half
    // filled.
    tree->setUpdatesEnabled(false);
    // Clearing deletes every node, so no QTreeWidgetItem pointer taken before a fill may be used
    // after it.
    tree->clear();
    if (message != nullptr) {
        const auto shape = CannedSearch::Shape(*message, keywords, dropEmptyFolders);
        CannedNode::AddShape(tree->invisibleRootItem(), shape, ImageOf(entryImage), ImageOf(Image::OpenFolder));
        tree->expandAll();
    }
    tree->setUpdatesEnabled(true);
}

// Callers hand in the current item, which may be null, and test the result before they use it.
template <class Item> const Item* EntryOf(const QTreeWidgetItem* node)
{
    return CannedNode::ObjectOf<const Item>(node, CannedNode::kEntry);
}

const CannedUrl::CannedUrlItem* LinkOf(const QTreeWidgetItem* node)
{
    return EntryOf<CannedUrl::CannedUrlItem>(node);
}

// The node's own state does not count, only that of the folders above it. A top-level node has
// none and passes; a link in an open folder inside a closed one does not.
bool Unfolded(const QTreeWidgetItem* node)
{
    for (const QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent())
        if (!parent->isExpanded())
            return false;
    return true;
}

// The URL tree shows selected the link whose address the push field holds, the first of them; none when
// no link the tree shows has it.
void SelectLinkOf(QTreeWidget* tree, const QString& address)
{
    // The address must match exactly, and a link inside a closed folder counts as not shown.
    const auto names = [&address](const QTreeWidgetItem* node) {
        const CannedUrl::CannedUrlItem* link = LinkOf(node);
        return link != nullptr && Unfolded(node) && QString::fromStdString(link->text) == address;
    };
    // Several links may share one address. If the operator clicks the second of them, the field
    // changes and control comes here; without this test the selection would jump to the first.
    if (names(tree->currentItem()))
        return;
    QTreeWidgetItem* named = nullptr;
    for (QTreeWidgetItemIterator node(tree); *node != nullptr && named == nullptr; ++node)
        if (names(*node))
            named = *node;
    // A found link fires currentItemChanged, which writes the same address back; the field's text
    // does not change, so textChanged stays quiet and the round ends here. A null item leaves the
    // field as typed.
    tree->setCurrentItem(named);
    if (named == nullptr)
        tree->clearSelection();
}

// Null for no node and for the placeholder. Otherwise the result points into the list FShownFUF
// holds, so don't keep it past the next OnFUFImpl.
const FUFItem* FileOf(const QTreeWidgetItem* node)
{
    if (node == nullptr || node->data(0, kFidRole).toString() == QLatin1String(kNoFileFid))
        return nullptr;
    return reinterpret_cast<const FUFItem*>(node->data(0, kFileRole).value<quintptr>());
}

// Works on everything below the item but not on the item itself, which is why the invisible root
// can be passed in.
void SetFolderIcons(QTreeWidgetItem* item, bool expanded)
{
    for (int child = 0; child < item->childCount(); ++child) {
        QTreeWidgetItem* node = item->child(child);
        if (node->data(0, kKindRole).toInt() == kFolderNode)
            node->setIcon(0, ImageOf(expanded ? Image::OpenFolder : Image::ClosedFolder));
        SetFolderIcons(node, expanded);
    }
}

// Works from the bottom up: the rows below are settled before the index itself. Opening a folder
// thus opens all folders inside it, and closing it leaves none open within.
void SetExpandedBelow(QTreeView* tree, const QModelIndex& index, bool expanded)
{
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(index); ++row)
        SetExpandedBelow(tree, model->index(row, 0, index), expanded);
    tree->setExpanded(index, expanded);
}

// The node's icon and text with their margins, as the tree draws them; the rest of the row is not the node.
bool InsideNodeText(const QTreeView& tree, const QModelIndex& index, const QPoint& pos)
{
    constexpr int kTextRectPadding = 12;
    const QRect cell = tree.visualRect(index);
    // With a 16 pixel icon and a text 80 pixels wide this gives 16 + 80 + 12 = 108, so a press 108
    // pixels right of the cell's left edge still counts and one at 109 does not.
    const int width = tree.iconSize().width() +
                      tree.fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()) + kTextRectPadding;
    return cell.contains(pos) && pos.x() <= cell.left() + width;
}

// A menu caption shows the name as it is: "&" marks no shortcut.
QString MenuCaption(const std::string& name)
{
    // Qt draws a doubled "&" as a single one: "R&D" becomes "R&&D" here and reads "R&D" in the
    // menu.
    return QString::fromStdString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Mouse presses and moves over a tree's items, which Qt has no signals for.
class TreeMouseHook : public QObject
{
public:
    using Press = std::function<void(Qt::MouseButton, const QPoint&)>;
    using Move = std::function<void(const QPoint&)>;

    static void Install(QAbstractItemView* tree, Press press, Move move)
    {
        // The viewport is made the hook's parent, so it deletes the hook along with itself, and
        // eventFilter can cast parent() back to a widget.
        tree->viewport()->installEventFilter(new TreeMouseHook(std::move(press), std::move(move), tree->viewport()));
        // Hover events come whether or not the view tracks the mouse.
        if (move)
            tree->viewport()->setAttribute(Qt::WA_Hover);
    }

    // The hook runs before the tree's own handling and only watches: it returns false whatever the
    // event, so selecting, dragging and the branch arrows keep working.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && press_) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            press_(mouse->button(), mouse->position().toPoint());
        } else if (event->type() == QEvent::HoverMove && move_) {
            move_(static_cast<QHoverEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::HoverLeave && move_) {
            // A window shown above the tree sends a leave too; only the pointer's going counts.
            auto* viewport = static_cast<QWidget*>(parent());
            // The pointer is read afresh because the leave event does not tell where it went. A
            // position outside, such as x = -5, goes to the move callback, which finds no node
            // there and hides the tip.
            const QPoint pos = viewport->mapFromGlobal(QCursor::pos());
            if (!viewport->rect().contains(pos))
                move_(pos);
        }
        return false;
    }

private:
    // Private, so that Install is the one way to make a hook and its parent is a viewport.
    TreeMouseHook(Press press, Move move, QObject* parent)
        : QObject(parent), press_(std::move(press)), move_(std::move(move))
    {
    }

    // Either callback may be empty; eventFilter tests it before the call.
    Press press_;
    Move move_;
};

void ShowCannotOpen()
{
    ShowMessageBox(Language::UserText(50008, u"无法打开指定的页面！"), u"",
                   Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

bool OpenInBrowser(const std::string& url)
{
    // A result of 33 or more means the page was opened, 32 or less that it was not.
    return Platform::ShellOpen(url) > kShellFailedAtMost;
}

} // namespace

// The widgets, menus and actions looked up by name must exist by now, as most are used without a
// test. Run this once: a second call would add further hooks and connections, and each press would
// then toggle a folder twice.
void TMainForm::BindCannedData()
{
    for (QTreeWidget* tree : {TreeView_FAQTree, TreeView_UrlTree}) {
        // Folders open on a single press through the hook, and a double click has its own handler;
        // Qt's toggle on double click would work against both.
        tree->setExpandsOnDoubleClick(false);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        TreeMouseHook::Install(
            tree, [this, tree](Qt::MouseButton button, const QPoint& pos) { TreeView_FAQTreeMouseDown(tree, button, pos); },
            [this, tree](const QPoint& pos) { TreeView_FAQTreeMouseMove(tree, pos); });
        // Keeps a folder's icon in step when it is opened or closed by the arrow, the keys or
        // SetExpandedBelow. Entries keep the icon they were given.
        const auto setImage = [](QTreeWidgetItem* item, Image image) {
            if (item->data(0, kKindRole).toInt() == kFolderNode)
                item->setIcon(0, ImageOf(image));
        };
        connect(tree, &QTreeWidget::itemExpanded, this,
                [setImage](QTreeWidgetItem* item) { setImage(item, Image::OpenFolder); });
        connect(tree, &QTreeWidget::itemCollapsed, this,
                [setImage](QTreeWidgetItem* item) { setImage(item, Image::ClosedFolder); });
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both trees share one menu. The position is relative to the viewport, not to the tree
        // with its frame, so the viewport must map it.
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            findChild<QMenu*>("FAQ_Reful")->popup(tree->viewport()->mapToGlobal(pos));
        });
    }
    connect(TreeView_FAQTree, &QTreeWidget::itemDoubleClicked, this, &TMainForm::TreeView_FAQTreeDblClick);
    connect(TreeView_UrlTree, &QTreeWidget::itemDoubleClicked, this, &TMainForm::TreeView_UrlTreeDblClick);
    // The selected link and the push field agree: a link the operator reaches (a click, the keys) fills
    // the field, and whatever changes the field selects the link it names or none.
    auto* pushField = findChild<QLineEdit*>("Edit_Url");
    // When the current item is a folder or null, the field keeps its text.
    connect(TreeView_UrlTree, &QTreeWidget::currentItemChanged, this, [pushField](QTreeWidgetItem* current) {
        if (const CannedUrl::CannedUrlItem* link = LinkOf(current))
            pushField->setText(QString::fromStdString(link->text));
    });
    // textChanged fires for typing and for setText alike, so an address set by code moves the
    // selection too.
    connect(pushField, &QLineEdit::textChanged, this,
            [this](const QString& address) { SelectLinkOf(TreeView_UrlTree, address); });
    connect(findChild<QToolButton*>("Button_ExpandFAQTree"), &QToolButton::clicked, this,
            &TMainForm::Button_ExpandFAQTreeClick);
    connect(findChild<QToolButton*>("Button_ExpandUrlTree"), &QToolButton::clicked, this,
            &TMainForm::Button_ExpandUrlTreeClick);
    connect(findChild<QLineEdit*>("AdvEditBtn_SearchStr"), &QLineEdit::textChanged, this,
            &TMainForm::AdvEditBtn_SearchStrChange);
    connect(findChild<QAction*>("FAQ_CUR_CacheRefur"), &QAction::triggered, this, &TMainForm::FAQ_CUR_CacheRefurClick);

    TreeView_FFile->setExpandsOnDoubleClick(false);
    connect(TreeView_FFile, &QTreeWidget::itemDoubleClicked, this, &TMainForm::TreeView_FFileDblClick);
    auto* filesMenu = findChild<QMenu*>("PopupMenu3");
    TreeView_FFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView_FFile, &QWidget::customContextMenuRequested, this, [this, filesMenu](const QPoint& pos) {
        // Must come before the popup, so that N47 is enabled or disabled for the row that is
        // current now.
        PopupMenu3Popup();
        filesMenu->popup(TreeView_FFile->viewport()->mapToGlobal(pos));
    });
    connect(findChild<QAction*>("N47"), &QAction::triggered, this, &TMainForm::N47Click);

    connect(findChild<QAction*>("MenuItem_FAQUrlMgr"), &QAction::triggered, this, &TMainForm::ActionManageFAQExecute);
    connect(findChild<QAction*>("s1"), &QAction::triggered, this, &TMainForm::ActionManagerCannedUrlExecute);
    connect(findChild<QAction*>("MenuItem_AddFavor"), &QAction::triggered, this, &TMainForm::MenuItem_AddFavorClick);
    connect(findChild<QAction*>("MenuItem_FavorMgr"), &QAction::triggered, this, &TMainForm::MenuItem_FavorMgrClick);
    connect(findChild<QAction*>("Menu_FFreUFileManger"), &QAction::triggered, this,
            &TMainForm::Menu_FFreUFileMangerClick);
    if (QAction* tools = findChild<QAction*>("MainMenuItem_Tools"); tools != nullptr && tools->menu() != nullptr)
        connect(tools->menu(), &QMenu::aboutToShow, this, &TMainForm::ActionManageFAQUpdate);
}

bool TMainForm::MaySeeCannedData() const
{
    // The rights are read anew at each call, so a change takes effect at the next message or
    // search. The operator's record must exist by then, as it is used without a test.
    const Operator* me = agent_.GetMyOperator();
    return !OperatorRightsPlan(me->type, me->rights).BlockCannedTrees();
}

void TMainForm::OnFAQChangedImpl(std::shared_ptr<const FAQ> faq)
{
    if (!MaySeeCannedData())
        return;
    // The message is kept, not just shown: a search refills the tree from it without asking the
    // agent again. A null message is allowed and empties the tree.
    FShownFAQ = std::move(faq);
    FillFAQTree();
}

void TMainForm::OnCannedUrlChangedImpl(std::shared_ptr<const CannedUrl> urls)
{
    if (!MaySeeCannedData())
        return;
    FShownCannedUrl = std::move(urls);
    FillUrlTree();
}

void TMainForm::FillFAQTree()
{
    // Folders left without a matching entry are dropped here, while FillUrlTree keeps its empty
    // folders.
    FillTree(TreeView_FAQTree, FShownFAQ.get(), FSearchKeywords, true, Image::Entry);
    // The refill lost the old selection, so the list starts again from the top. An empty tree has
    // no first item.
    if (QTreeWidgetItem* first = TreeView_FAQTree->topLevelItem(0)) {
        TreeView_FAQTree->setCurrentItem(first);
        TreeView_FAQTree->scrollToItem(first);
    }
}

void TMainForm::FillUrlTree()
{
    FillTree(TreeView_UrlTree, FShownCannedUrl.get(), FSearchKeywords, false, Image::Url);
    // The rebuild also lost this tree's selection. The field still holds the address, so the link
    // is found again by it, if it is still listed.
    SelectLinkOf(TreeView_UrlTree, findChild<QLineEdit*>("Edit_Url")->text());
}

void TMainForm::AdvEditBtn_SearchStrChange()
{
    // Without the right the trees hold the notice saying so, whatever is searched.
    if (!MaySeeCannedData())
        return;
    try {
        const QString search = CannedSearch::Normalise(findChild<QLineEdit*>("AdvEditBtn_SearchStr")->text());
        // An edit that normalises to the same search must not refill the tree, since that would
        // throw away the selection and reopen closed folders.
        if (search == FLastSearchText)
            return;
        const QStringList keywords = CannedSearch::ParseKeywords(search);
        // Stored only after the parsing has succeeded. If it throws, the old search stays in force
        // and the same text can be tried again.
        FLastSearchText = search;
        FSearchKeywords = keywords;
        FillFAQTree();
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Error("TMainForm.AdvEditBtn_SearchStrChange", error.what());
    }
}

void TMainForm::TreeView_FAQTreeDblClick()
{
    // The reply is added to the input as plain text, and only while chat input is on. The focus
    // moves to the input in either case, even for a folder.
    if (const FAQ::FAQItem* reply = EntryOf<FAQ::FAQItem>(TreeView_FAQTree->currentItem());
        reply != nullptr && ChatInputOn())
        AppendPlainText(*RichEdit_MsgInput, QString::fromStdString(reply->text));
    Ui::FocusIfPossible(RichEdit_MsgInput);
}

// Selecting the link has as a rule filled the field already; what the double click adds is the
// focus. On a folder nothing happens.
void TMainForm::TreeView_UrlTreeDblClick()
{
    const CannedUrl::CannedUrlItem* url = EntryOf<CannedUrl::CannedUrlItem>(TreeView_UrlTree->currentItem());
    if (url == nullptr)
        return;
    auto* edit = findChild<QLineEdit*>("Edit_Url");
    edit->setText(QString::fromStdString(url->text));
    Ui::FocusIfPossible(edit);
}

void TMainForm::TreeView_FAQTreeMouseDown(QTreeView* tree, Qt::MouseButton button, const QPoint& pos)
{
    const QModelIndex index = tree->indexAt(pos);
    if (!index.isValid())
        return;
    // Any button selects the node, so a right press makes it current before its menu opens.
    tree->setCurrentIndex(index);
    // Only a left press on a folder's own icon or text toggles it. The branch arrow lies left of
    // the cell and stays with Qt; if both acted on it, the folder would open and close at once.
    if (button != Qt::LeftButton || !tree->model()->hasChildren(index) || !InsideNodeText(*tree, index, pos))
        return;
    SetExpandedBelow(tree, index, !tree->isExpanded(index));
}

void TMainForm::TreeView_FAQTreeMouseMove(QTreeWidget* tree, const QPoint& pos)
{
    try {
        const int which = tree == TreeView_FAQTree ? kReplyTree : kUrlTree;
        const QIcon icon = ImageOf(which == kReplyTree ? Image::Entry : Image::Url);
        // A reference, so the tip made below is stored in the form. QPointer turns null by itself
        // when the tip is destroyed, and a new one is then made.
        QPointer<Platform::TBalloonTip>& tip = FTreeTips[which];
        QTreeWidgetItem* node = tree->itemAt(pos);
        const std::string* text = nullptr;
        // The second test matters for positions outside the viewport, which the hook sends when
        // the pointer leaves.
        if (node != nullptr && tree->visualItemRect(node).contains(pos)) {
            if (which == kReplyTree) {
                if (const auto* reply = EntryOf<FAQ::FAQItem>(node))
                    text = &reply->text;
            } else if (const auto* url = EntryOf<CannedUrl::CannedUrlItem>(node)) {
                text = &url->text;
            }
        }
        if (text == nullptr) {
            // Forgetting the last pair makes the tip count as new when the pointer comes back to
            // the same node.
            FLastTreeTip[which].clear();
            Platform::TCtlBalloon::UpdateBalloon({}, tree, tip, {}, icon);
            if (tip)
                tip->hide();
            return;
        }
        const QString tipText = CannedSearch::TipText(*text);
        // The caption is part of the key because two nodes may hold the same text under different
        // names, and the tip shows both.
        const QString pair = tipText + node->text(0);
        // Moving within one node must not redraw its tip. A tip that has meanwhile gone from view
        // fails the isVisible test and is shown again.
        if (pair == FLastTreeTip[which] && tip && tip->isVisible())
            return;
        FLastTreeTip[which] = pair;
        if (!tip) {
            tip = Platform::TCtlBalloon::ShowBalloon(tipText.toStdString(), tree, node->text(0).toStdString(), icon,
                                                     true, true, false, kTipAnchor);
            return;
        }
        Platform::TCtlBalloon::UpdateBalloon(tipText.toStdString(), tree, tip, node->text(0).toStdString(), icon);
        tip->show();
    } catch (const std::exception&) {
        // A tip is not worth an error.
    }
}

// The flag tells what the button's last press did, not how the folders stand now; folders opened
// or closed by hand do not change it.
void TMainForm::ToggleWholeTree(QTreeWidget* tree, bool& expanded, const char* button)
{
    tree->setUpdatesEnabled(false);
    expanded = !expanded;
    expanded ? tree->expandAll() : tree->collapseAll();
    // The icons are set directly for the whole tree, without relying on a signal from each folder.
    SetFolderIcons(tree->invisibleRootItem(), expanded);
    findChild<QToolButton*>(button)->setIcon(ImageOf(expanded ? Image::OpenFolder : Image::ClosedFolder));
    tree->setUpdatesEnabled(true);
    if (QTreeWidgetItem* first = tree->topLevelItem(0))
        tree->scrollToItem(first);
}

void TMainForm::Button_ExpandFAQTreeClick()
{
    ToggleWholeTree(TreeView_FAQTree, FFAQTreeExpanded, "Button_ExpandFAQTree");
    // Closing the folders may have hidden the selected reply, so the selection moves to the first
    // top-level item.
    if (QTreeWidgetItem* first = TreeView_FAQTree->topLevelItem(0))
        TreeView_FAQTree->setCurrentItem(first);
}

void TMainForm::Button_ExpandUrlTreeClick()
{
    ToggleWholeTree(TreeView_UrlTree, FUrlTreeExpanded, "Button_ExpandUrlTree");
    // Links in closed folders don't count as shown, so closing drops the selection while the field
    // keeps its address; opening the tree again finds the link by that address.
    SelectLinkOf(TreeView_UrlTree, findChild<QLineEdit*>("Edit_Url")->text());
}

void TMainForm::FAQ_CUR_CacheRefurClick()
{
    // The operator asked for this refresh, so a missing right is told in a box and not passed over
    // in silence as in the change handlers.
    if (!MaySeeCannedData()) {
        ShowMessageBox(Language::UserText(50296, u"您不能查看该项内容"), u"", Platform::MB_OK);
        return;
    }
    agent_.Read_Cache_FaqUrlFavorOperatorDepartment(BusinessAgent::CACHE_KIND_FAQ);
    agent_.Read_Cache_FaqUrlFavorOperatorDepartment(BusinessAgent::CACHE_KIND_CANNEDURL);
    agent_.GetFAQ();
    agent_.GetCannedUrl();
}

void TMainForm::Get_FAQURL_TIMERTimer()
{
    // Stopped first, so one start of the timer leads to one request for each list.
    Get_FAQURL_TIMER->stop();
    agent_.GetFAQ();
    agent_.GetCannedUrl();
}

void TMainForm::Timer_ReDrawGridRowTimer()
{
    // Runs once per start. The update module may be null; the widgets are shown either way.
    Timer_ReDrawGridRow->stop();
    if (WebUpdateModule != nullptr)
        WebUpdateModule->LockWhileSkinning = false;
    TreeView_FAQTree->show();
    findChild<QLineEdit*>("AdvEditBtn_SearchStr")->show();
    findChild<QLineEdit*>("Edit_Url")->show();
}

QMenu* TMainForm::FavorMenu() const
{
    return findChild<QAction*>("MenuItem_Favor")->menu();
}

void TMainForm::OnFavorChangedImpl(std::shared_ptr<const Favor> favor)
{
    QMenu* menu = FavorMenu();
    menu->setUpdatesEnabled(false);
    // The old items point into the list they were made from: gone before it may go.
    const QList<QAction*> items = menu->actions();
    // The loop walks a copy of the action list, so removing items does not shift the indexes. With
    // five actions, those at 3 and 4 go and the first three stay.
    for (qsizetype index = kFixedFavorItems; index < items.size(); ++index) {
        QAction* item = items[index];
        menu->removeAction(item);
        // A submenu owns the action that stands for it, so deleting the submenu is enough;
        // deleting the action as well would free it twice. The parent tests spare whatever this
        // menu does not own.
        if (QMenu* sub = item->menu(); sub != nullptr && sub->parent() == menu)
            delete sub;
        else if (item->parent() == menu)
            delete item;
    }
    FShownFavor = std::move(favor);
    if (FShownFavor != nullptr)
        AddFavorMenuItems(menu, FShownFavor->tree.GetRoot());
    // Still three items means that nothing was added: no list, an empty one, or only nodes without
    // a tag. The disabled line sits at index 3, so the next change removes it like any other.
    if (menu->actions().size() == kFixedFavorItems)
        menu->addAction(Q(Language::UserText(50253, u" (空) ")))->setEnabled(false);
    menu->setUpdatesEnabled(true);
}

void TMainForm::AddFavorMenuItems(QMenu* menu, const Util::Node* node)
{
    for (const auto& child : node->GetChildren()) {
        const Favor::NodeTag* tag = Favor::TagOf(child.get());
        // A node without a tag is left out together with everything below it.
        if (tag == nullptr)
            continue;
        const QString caption = MenuCaption(child->GetName());
        if (tag->kind == Favor::kDirKind) {
            QMenu* sub = menu->addMenu(ImageOf(Image::ClosedFolder), caption);
            // Calls itself for each folder, so the menus nest as deep as the tree. A folder that
            // yields nothing gets the disabled line for empty.
            AddFavorMenuItems(sub, child.get());
            if (sub->isEmpty())
                sub->addAction(Q(Language::UserText(50253, u" (空) ")))->setEnabled(false);
        } else {
            QAction* item = menu->addAction(ImageOf(Image::Url), caption);
            // Only the node's address is stored. It is good while FShownFavor holds the tree,
            // which is why OnFavorChangedImpl deletes the items before it replaces the list.
            item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
            connect(item, &QAction::triggered, this, [this, item] { OnFavorMenuItemClick(item); });
        }
    }
}

void TMainForm::OnFavorMenuItemClick(QAction* item)
{
    try {
        const auto* node = reinterpret_cast<const Util::Node*>(item->data().value<quintptr>());
        const auto* favorite = static_cast<const Favor::FavorTag*>(Favor::TagOf(node));
        if (favorite == nullptr || favorite->kind != Favor::kFavorKind)
            return;
        const std::optional<std::string> url = CannedLinks::FavoriteUrl(favorite->url);
        // An address that FavoriteUrl does not accept never reaches the browser and ends in the
        // same box as a browser that fails to open.
        if (!url || !OpenInBrowser(*url))
            ShowCannotOpen();
    } catch (const std::exception&) {
        // Nothing to tell beyond the box above.
    }
}

void TMainForm::OnFUFImpl(std::shared_ptr<const FUF> files)
{
    if (!MaySeeCannedData())
        return;
    FShownFUF = std::move(files);
    TreeView_FFile->clear();
    // A null list counts as zero files and ends at the placeholder below.
    const std::size_t count = FShownFUF != nullptr ? FShownFUF->items.Count() : 0;
    for (std::size_t index = 0; index < count; ++index) {
        const FUFItem* file = FShownFUF->items.GetItem(index);
        auto* node = new QTreeWidgetItem(TreeView_FFile);
        node->setText(0, QString::fromStdString(file->fna));
        node->setIcon(0, ImageOf(Image::Entry));
        node->setData(0, kFidRole, QString::fromStdString(file->fid));
        node->setData(0, kFileRole, QVariant::fromValue(reinterpret_cast<quintptr>(file)));
    }
    if (count == 0) {
        auto* placeholder = new QTreeWidgetItem(TreeView_FFile);
        placeholder->setText(0, Q(Language::UserText(50297, u"您目前还没有上传文件")));
        // The placeholder gets no file record, so its fid is what FileOf must recognise it by.
        placeholder->setData(0, kFidRole, QString::fromLatin1(kNoFileFid));
    }
}

void TMainForm::PopupMenu3Popup()
{
    findChild<QAction*>("N47")->setEnabled(FileOf(TreeView_FFile->currentItem()) != nullptr);
}

void TMainForm::TreeView_FFileDblClick()
{
    const FUFItem* file = FileOf(TreeView_FFile->currentItem());
    Visitor* visitor = agent_.GetCurVisitor();
    // Needs a real file row, a current visitor and chat input switched on; if one is missing,
    // nothing is sent and no flag changes.
    if (file == nullptr || visitor == nullptr || !ChatInputOn())
        return;
    agent_.SendFreUFile(kSendFileToVisitor, visitor->visitorID, file->fid, file->fna, file->fsz);
    // A file sent counts as an answer, so the visitor's new message and new chat flags are cleared
    // before the row is marked. The outcome comes later, in OnSendFreUFileDoneImpl.
    visitor->hasNewMessage = false;
    visitor->newChat = false;
    MarkVisitorAnswered(visitor);
}

void TMainForm::N47Click()
{
    const FUFItem* file = FileOf(TreeView_FFile->currentItem());
    if (file == nullptr)
        return;
    const std::string& base = agent_.GetDownloadUrl();
    // Without a base address no browser is tried and the box appears at once.
    if (base.empty() ||
        !OpenInBrowser(CannedLinks::FileDownloadUrl(base, agent_.GetCompanyID(), file->fid, file->fna)))
        ShowCannotOpen();
}

void TMainForm::OnSendFreUFileDoneImpl(const SendFreUFile& command, std::int32_t result)
{
    // The answer may come after the operator moved on: the line goes into the chat the file was sent in,
    // ended or passed on meanwhile, never into another.
    agent_.AddAnswerLine(command, command.pid, ChattingActivity::kSystemNotice,
                         BusinessAgent::StoredFileLine(command, result == 1));
}

void TMainForm::OpenFAQUrlMgr(int startPage)
{
    // exec returns only when the dialog is closed, so it can live on the stack. Both menu commands
    // come through here and differ only in the page they start on.
    TFAQUrlMgrForm dialog(agent_, startPage);
    dialog.exec();
}

void TMainForm::ActionManageFAQExecute()
{
    OpenFAQUrlMgr(kFaqPage);
}

void TMainForm::ActionManagerCannedUrlExecute()
{
    OpenFAQUrlMgr(kUrlPage);
}

void TMainForm::MenuItem_AddFavorClick()
{
    TAddFavorForm dialog(agent_, this);
    dialog.exec();
}

void TMainForm::MenuItem_FavorMgrClick()
{
    TFavorMgrForm dialog(agent_, this);
    dialog.exec();
}

void TMainForm::Menu_FFreUFileMangerClick()
{
    TFFile_Manage dialog(agent_);
    // The dialog writes its status into the main form's first panel. The callback holds this form,
    // which outlives the dialog, as exec ends before the method returns.
    dialog.SetStatusPanel([this](const QString& text) { SetStatusPanelText(0, text); });
    dialog.exec();
}

void TMainForm::ActionManageFAQUpdate()
{
    // Runs each time the tools menu is about to open. A name that finds no action is skipped.
    for (const char* name : {"MenuItem_FAQUrlMgr", "s1"}) {
        if (auto* action = findChild<QAction*>(name))
            action->setEnabled(true);
    }
}

} // namespace Kelmaride::Quorlex

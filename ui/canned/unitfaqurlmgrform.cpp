/*
 * Edits two lists, canned replies and canned links, on private copies and uploads what changed.
 * FormShow takes the copies from the agent and keeps their XML as the saved state. Typing changes
 * the copy and the node's caption in place, while adding, deleting, dropping and importing change
 * the copy and then rebuild the tree. Tree nodes hold addresses of objects inside the copy, so a
 * rebuild must follow such a change, and because it selects silently, UpdatePane has to show a
 * newly selected node. Upload answers meet in ShowUploadResult, which reports them together and
 * may close the dialog.
 */
#include "ui/canned/unitfaqurlmgrform.h"

#include <exception>
#include <stdexcept>
#include <type_traits>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "comm/down/messagecopy.h"
#include "comm/up/lmupcommand.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "ui/canned/cannednode.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"
#include "ui/update/skinpause.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
using Ui::Q;

// Index into the operator's rights that MayBackUp checks for anyone who is not an administrator.
constexpr int kSeeCannedRight = 4;
// Shared by AddDir, AddSubDir and FixEmptyName, so a folder whose name was cleared gets the same
// name as a new one.
constexpr char16_t kNewFolderName[] = u"新建目录";
constexpr int kNewFolderNameId = 50061;

QString Text(std::int32_t id, const char16_t* builtIn)
{
    return Q(Language::UserText(id, builtIn));
}

// Passing 0 as icon gives a box without one, as Import does for its load error.
void Notice(const std::u16string& text, unsigned icon = Platform::MB_ICONINFORMATION)
{
    ShowMessageBox(text, u"", Platform::MB_OK | icon);
}

// The URL editor takes no line breaks.
class NoEnter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true ends the event here, so neither the editor nor the dialog's default
        // button sees the Enter key. Other events and keys pass through.
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
};

// The page's texts, by page: reply texts first, URL texts second.
struct PageTexts
{
    const char* tab;
    int tabTag;
    // The four-element arrays share one order: new folder, new subfolder, new entry, delete.
    // BuildPage pairs them by index with its buttons and commands, and UpdatePane with its enabled
    // flags, so a change of order has to be made in all of these places.
    std::array<std::pair<const char*, int>, 4> buttons;
    std::array<const char*, 4> buttonCaptions;
    std::array<std::pair<const char*, int>, 4> items;
    std::array<const char*, 4> itemCaptions;
    const char* treeName;
    const char* titleLabel;
    int titleLabelTag;
    const char* title;
    const char* textLabel;
    int textLabelTag;
    const char* text;
    std::pair<const char*, int> save;
    const char* saveCaption;
    std::pair<const char*, int> load;
    const char* loadCaption;
};

// Indexed directly by the page number, so the rows must stay in the order of kFaqPage and
// kUrlPage.
const PageTexts kPageTexts[] = {
    {"TabSheet1", 72003,
     {{{"Button_AddFAQDir", 72007}, {"Button_AddFAQSubDir", 72004}, {"Button_AddFAQ", 72005}, {"Button_DelFAQ", 72006}}},
     {"新建目录", "新建子目录", "新建常用语", "删除"},
     {{{"MenuItem_AddFAQDir", 72021},
       {"MenuItem_AddFAQSubDir", 72022},
       {"MenuItem_AddFAQ", 72023},
       {"MenuItem_DelFAQ", 72024}}},
     {"新建目录(&N)", "新建子目录(&S)", "新建常用语(&F)", "删除(&D)"},
     "TreeView_FAQ", "Label_FAQ1", 72008, "Memo_FAQTitle", "Label_FAQ2", 72009, "Memo_FAQ",
     {"Button_SaveFAQ", 72010}, "导出常用语", {"Button_ImportFAQ", 72011}, "导入常用语"},
    {"TabSheet2", 72012,
     {{{"Button_AddCannedUrlDir", 72016},
       {"Button_AddCannedUrlSubDir", 72013},
       {"Button_AddCannedUrl", 72014},
       {"Button_DelCannedUrl", 72015}}},
     {"新建目录", "新建子目录", "新建常用链接", "删除"},
     {{{"MenuItem_AddCannedUrlDir", 72025},
       {"MenuItem_AddCannedUrlSubDir", 72026},
       {"MenuItem_AddCannedUrl", 72027},
       {"MenuItem_DelCannedUrl", 72028}}},
     {"新建目录(&N)", "新建子目录(&S)", "新建常用链接(&U)", "删除(&D)"},
     "TreeView_CannedUrl", "Label_CannedUrl1", 72017, "Memo_CannedUrlTitle", "Label_CannedUrl2", 72018,
     "Memo_CannedUrl", {"Button_SaveCannedUrl", 72019}, "导出常用链接", {"Button_ImportCannedUrl", 72020},
     "导入常用链接"},
};

QPushButton* NewButton(QWidget* parent, std::pair<const char*, int> name, const char* caption)
{
    return Named(new QPushButton(QString::fromUtf8(caption), parent), name.first, name.second);
}

// Whether the answered command is the upload of that number: a closed dialog's upload may still be
// answered while this one waits.
template <class Command> bool IsUpload(const LMUpMessage& command, std::uint64_t upload)
{
    // The cast gives null for another kind of command, which then counts as no match.
    const auto* sent = dynamic_cast<const Command*>(&command);
    return sent != nullptr && sent->upload == upload;
}

// Searches depth first for the node that carries the address of the given object. Only addresses
// are compared and the object is not read. The result is null when no node below parent carries
// it.
template <class Message> QTreeWidgetItem* FindNode(QTreeWidgetItem* parent, const void* object)
{
    for (int child = 0; child < parent->childCount(); ++child) {
        QTreeWidgetItem* node = parent->child(child);
        if (node->data(0, CannedNode::kObjectRole).value<quintptr>() == reinterpret_cast<quintptr>(object))
            return node;
        if (QTreeWidgetItem* found = FindNode<Message>(node, object))
            return found;
    }
    return nullptr;
}

} // namespace

// Names are changed in the title editor beside the tree, so editing in place is off. Dragging is
// on, but a drop only reports the two nodes through OnDrop.
CannedEditTree::CannedEditTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Decides by kind alone: a folder may go onto a folder, an entry onto a folder or another entry. A
// folder dropped on an entry is refused, as is a drop on empty space, where the target is null.
// Whether the two nodes are the same one is checked by the callers.
bool CannedEditTree::MayDrop(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target)
{
    if (dragged == nullptr || target == nullptr)
        return false;
    if (CannedNode::Is(dragged, CannedNode::kFolder))
        return CannedNode::Is(target, CannedNode::kFolder);
    return CannedNode::Is(dragged, CannedNode::kEntry) &&
           (CannedNode::Is(target, CannedNode::kFolder) || CannedNode::Is(target, CannedNode::kEntry));
}

void CannedEditTree::startDrag(Qt::DropActions actions)
{
    // The base call runs the whole drag and returns after the drop, so dragged_ is set exactly
    // while dragMoveEvent and dropEvent need it. Clearing it afterwards matters because a drop may
    // rebuild the tree and delete that item.
    dragged_ = currentItem();
    QTreeWidget::startDrag(actions);
    dragged_ = nullptr;
}

void CannedEditTree::dragMoveEvent(QDragMoveEvent* event)
{
    const int y = event->position().toPoint().y();
    QScrollBar* bar = verticalScrollBar();
    // Near the upper or lower edge each move event scrolls by one step, which lets a drag reach
    // rows out of view. The scroll comes before itemAt, so the target is the row under the pointer
    // after scrolling.
    if (y < kDragScrollEdgePx)
        bar->setValue(bar->value() - bar->singleStep());
    else if (y > viewport()->height() - kDragScrollEdgePx)
        bar->setValue(bar->value() + bar->singleStep());
    // Drags from other widgets are refused even if they look alike: the nodes must belong to this
    // tree and so to its copy.
    if (event->source() == this && AcceptsDrop(dragged_, itemAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CannedEditTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The copy is edited and the tree rebuilt from it: Qt must not move the items itself.
    event->setDropAction(Qt::IgnoreAction);
    // Accepted with the ignore action, the drop counts as handled, yet the drag does not end as a
    // move, after which the base startDrag would remove the selected rows.
    event->accept();
    // The handler may rebuild the tree and so delete both items; nothing may use them after this
    // call.
    if (event->source() == this && dragged_ != nullptr && target != dragged_ && AcceptsDrop(dragged_, target) && OnDrop)
        OnDrop(dragged_, target, event->position().toPoint());
}

// Builds both pages, the buttons and the move menu, but loads no data: the copies start as empty
// lists and FormShow replaces them. The move menu and the file dialogs sit behind chooseMove_ and
// chooseFile_, so DropNode, Export and Import see only an optional result.
TFAQUrlMgrForm::TFAQUrlMgrForm(BusinessAgent& agent, int startPage, QWidget* owner)
    : QDialog(owner), StartPage(startPage), agent_(agent), faq_(std::make_unique<FAQ>()),
      url_(std::make_unique<CannedUrl>())
{
    Ui::SetComponent(this, "FAQUrlMgrForm", 72000);
    setWindowTitle(QStringLiteral("常用语与常用链接管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);
    BuildPage(kFaqPage);
    BuildPage(kUrlPage);

    Label1 = Ui::NewLabel(this, "Label1");
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_EditFAQ = NewButton(this, {"Button_EditFAQ", 72002}, "上传到服务器");
    Button_Close = NewButton(this, {"Button_Close", 72001}, "关闭");
    buttons->addWidget(Button_EditFAQ);
    buttons->addWidget(Button_Close);
    layout->addLayout(buttons);
    connect(Button_EditFAQ, &QPushButton::clicked, this, &TFAQUrlMgrForm::Button_EditFAQClick);
    connect(Button_Close, &QPushButton::clicked, this, &TFAQUrlMgrForm::reject);

    PopupMenu_Move = Named(new QMenu(this), "PopupMenu_Move");
    // Each action stores its position here, 0 to 4, and chooseMove_ casts that number to
    // FolderMove. The order of the entries must therefore match the order of the enumerators.
    const std::pair<const char*, int> moves[] = {
        {"MenuItem_AsUp", 72029}, {"N5", 72030}, {"MenuItem_AsDown", 72031}, {"MenuItem_AsSub", 72032}, {"MenuItem_Cancel", 72033}};
    const char* moveCaptions[] = {"移动到顶部(&U)", "移动到前面(&P)", "移动到底部(&D)", "作为子结点(&S)", "取消(&C)"};
    for (std::size_t index = 0; index < std::size(moves); ++index)
        Named(PopupMenu_Move->addAction(QString::fromUtf8(moveCaptions[index])), moves[index].first,
              moves[index].second)
            ->setData(static_cast<int>(index));
    chooseMove_ = [this](const QPoint& at) -> std::optional<FolderMove> {
        const QAction* chosen = PopupMenu_Move->exec(at);
        // Closing the menu without a choice gives a null action and so -1. That and any position
        // past FolderMove::Child mean that nothing is moved.
        const int index = chosen != nullptr ? chosen->data().toInt() : -1;
        if (index < 0 || index > static_cast<int>(FolderMove::Child))
            return std::nullopt;
        return static_cast<FolderMove>(index);
    };
    chooseFile_ = [this](bool save, const QString& title, const QString& file) -> std::optional<QString> {
        const QString filter = QStringLiteral("(*.xml)");
        const QString chosen = save ? QFileDialog::getSaveFileName(this, title, file, filter)
                                    : QFileDialog::getOpenFileName(this, title, file, filter);
        // An empty name means the user cancelled.
        if (chosen.isEmpty())
            return std::nullopt;
        // When saving, a missing suffix is added: "backup" becomes "backup.xml", while
        // "backup.XML" stays as it is because case is ignored. A name chosen for loading is
        // returned unchanged.
        return save && !chosen.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? chosen + ".xml" : chosen;
    };
}

TFAQUrlMgrForm::~TFAQUrlMgrForm()
{
    // An answer that comes later must find nothing of this dialog.
    agent_.OnUploadFAQDone = nullptr;
    // Both callbacks capture this dialog, so they must not outlive it.
    agent_.OnUploadCannedUrlDone = nullptr;
    // The override cursor belongs to the whole application; closing during an upload would
    // otherwise leave the wait cursor on everywhere.
    if (uploading_)
        QApplication::restoreOverrideCursor();
}

// Builds one page from its row in kPageTexts and stores the widgets in Pages[page]. Both pages use
// the same slots, with the page number captured in each lambda, so the handlers choose the list to
// work on from that number.
void TFAQUrlMgrForm::BuildPage(int page)
{
    const PageTexts& texts = kPageTexts[page];
    Page& controls = Pages[page];
    auto* sheet = Named(new QWidget(PageControl1), texts.tab, texts.tabTag);
    PageControl1->addTab(sheet, page == kFaqPage ? QStringLiteral("常用语") : QStringLiteral("常用链接"));
    auto* columns = new QHBoxLayout(sheet);

    auto* left = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    // Pointers to the members, so that the loop can create each button and store it in its Page
    // field in one step.
    std::array<QPushButton**, 4> buttons = {&controls.addDir, &controls.addSubDir, &controls.addEntry, &controls.del};
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        *buttons[index] = NewButton(sheet, texts.buttons[index], texts.buttonCaptions[index]);
        tools->addWidget(*buttons[index]);
    }
    left->addLayout(tools);
    controls.tree = Named(new CannedEditTree(sheet), texts.treeName);
    // Right-clicking the tree shows the actions that are added to it below.
    controls.tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    left->addWidget(controls.tree, 1);
    columns->addLayout(left, 1);

    // Same order as the buttons and menu texts. A menu item and the button at its index run the
    // same command.
    const std::array<void (TFAQUrlMgrForm::*)(int), 4> commands = {&TFAQUrlMgrForm::AddDir, &TFAQUrlMgrForm::AddSubDir,
                                                                    &TFAQUrlMgrForm::AddEntry, &TFAQUrlMgrForm::Delete};
    for (std::size_t index = 0; index < commands.size(); ++index) {
        QAction* item = Named(new QAction(QString::fromUtf8(texts.itemCaptions[index]), controls.tree),
                              texts.items[index].first, texts.items[index].second);
        controls.tree->addAction(item);
        controls.menuItems[index] = item;
        const auto command = commands[index];
        connect(item, &QAction::triggered, this, [this, page, command] { (this->*command)(page); });
        connect(*buttons[index], &QPushButton::clicked, this, [this, page, command] { (this->*command)(page); });
    }

    auto* right = new QVBoxLayout;
    controls.titleLabel = Ui::NewLabel(sheet, texts.titleLabel, texts.titleLabelTag, QStringLiteral("标题:"));
    controls.title = Named(new QPlainTextEdit(sheet), texts.title);
    // Room for about three lines of title; the content editor takes the rest of the column.
    controls.title->setMaximumHeight(controls.title->fontMetrics().lineSpacing() * 3);
    controls.textLabel = Ui::NewLabel(sheet, texts.textLabel, texts.textLabelTag, QStringLiteral("内容:"));
    controls.text = Named(new QPlainTextEdit(sheet), texts.text);
    Ui::LimitMemoLength(*controls.text, kMaxTextLength);
    // The editor owns the filter, which is destroyed along with it.
    if (page == kUrlPage)
        controls.text->installEventFilter(new NoEnter(controls.text));
    for (QWidget* widget : {static_cast<QWidget*>(controls.titleLabel), static_cast<QWidget*>(controls.title),
                            static_cast<QWidget*>(controls.textLabel), static_cast<QWidget*>(controls.text)})
        right->addWidget(widget);
    right->setStretchFactor(controls.text, 1);
    // Takes the room of the text editor while a folder hides it.
    right->addStretch(0);
    auto* files = new QHBoxLayout;
    controls.save = NewButton(sheet, texts.save, texts.saveCaption);
    controls.load = NewButton(sheet, texts.load, texts.loadCaption);
    files->addWidget(controls.save);
    files->addWidget(controls.load);
    right->addLayout(files);
    columns->addLayout(right, 1);

    // Nothing is selected yet, and these three commands need a selected node. UpdatePane sets the
    // real state once the lists are loaded.
    controls.addSubDir->setEnabled(false);
    controls.addEntry->setEnabled(false);
    controls.del->setEnabled(false);
    if (page == kUrlPage) {
        for (QWidget* widget : {static_cast<QWidget*>(controls.titleLabel), static_cast<QWidget*>(controls.title),
                                static_cast<QWidget*>(controls.textLabel), static_cast<QWidget*>(controls.text)})
            widget->hide();
    }

    connect(controls.title, &QPlainTextEdit::textChanged, this, [this, page] { EditTitle(page); });
    connect(controls.text, &QPlainTextEdit::textChanged, this, [this, page] { EditText(page); });
    // The order matters: FixEmptyName renames the node being left through the title editor, which
    // must still show that node. UpdatePane then fills the editors from the new one.
    connect(controls.tree, &QTreeWidget::currentItemChanged, this,
            [this, page](QTreeWidgetItem*, QTreeWidgetItem* previous) {
                FixEmptyName(page, previous);
                UpdatePane(page);
            });
    connect(controls.save, &QPushButton::clicked, this, [this, page] { Export(page); });
    connect(controls.load, &QPushButton::clicked, this, [this, page] { Import(page); });
    // The drop position is relative to the viewport, while the move menu opens at a screen
    // position.
    controls.tree->OnDrop = [this, page](QTreeWidgetItem* dragged, QTreeWidgetItem* target, const QPoint& at) {
        DropNode(page, dragged, target, Pages[page].tree->viewport()->mapToGlobal(at));
    };
}

void TFAQUrlMgrForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show made by the program loads the data. FormShow takes fresh copies, so running it
    // when the window system restores a minimised window would throw away the edits made so far.
    if (!event->spontaneous())
        FormShow();
}

// Starts an editing session: translates the texts, opens the requested page, where anything but
// kUrlPage means the reply page, and loads both lists.
void TFAQUrlMgrForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    PageControl1->setCurrentIndex(StartPage == kUrlPage ? kUrlPage : kFaqPage);
    Label1->setText(Text(50038, u"提示：1.您可以通过拖动目录和标题来进行排序。") + "\n" +
                    Text(50039, u"2.您可以使用导出按扭对常用语或常链接进行备份"));
    faq_ = CopyOf(agent_.GetFAQTree().get());
    // The saved state is the XML of the copy itself, not of the agent's list, so Changed compares
    // two results of the same conversion and reports no difference before the first edit.
    savedFaqXml_ = faq_->ToXml();
    RebuildPage(kFaqPage);
    url_ = CopyOf(agent_.GetCannedUrlTree().get());
    savedUrlXml_ = url_->ToXml();
    RebuildPage(kUrlPage);
    // Each page's first node is selected: its pane shows it whichever page comes first.
    UpdatePane(kFaqPage);
    UpdatePane(kUrlPage);
}

// Empties the tree and fills it again from the copy, then selects the node of the object at
// address select. Without such an object, as after a deletion or an import, the first top-level
// node is selected; an empty list leaves no selection.
template <class Message> void TFAQUrlMgrForm::RebuildTree(int page, const Message& copy, const void* select)
{
    CannedEditTree* tree = Pages[page].tree;
    // Clearing and selecting would otherwise emit currentItemChanged, and its handler would run
    // FixEmptyName on nodes that are being removed. The price is that the pane does not follow, so
    // a caller that selects another node must call UpdatePane.
    const QSignalBlocker quiet(tree);
    tree->setUpdatesEnabled(false);
    tree->clear();
    const auto shape = CannedSearch::Shape(copy, {}, false);
    CannedNode::AddShape(tree->invisibleRootItem(), shape,
                         CannedNode::ImageOf(page == kFaqPage ? CannedNode::Image::Entry : CannedNode::Image::Url),
                         CannedNode::ImageOf(CannedNode::Image::OpenFolder));
    tree->expandAll();
    QTreeWidgetItem* current = select != nullptr ? FindNode<Message>(tree->invisibleRootItem(), select) : nullptr;
    if (current == nullptr)
        current = tree->topLevelItem(0);
    if (current != nullptr) {
        tree->setCurrentItem(current);
        tree->scrollToItem(current);
    }
    tree->setUpdatesEnabled(true);
}

void TFAQUrlMgrForm::RebuildPage(int page, const void* select)
{
    if (page == kFaqPage)
        RebuildTree(page, *faq_, select);
    else
        RebuildTree(page, *url_, select);
}

bool TFAQUrlMgrForm::MayBackUp() const
{
    // Backup is for administrators and operators holding the right. While the agent has no
    // operator of its own, the answer is no.
    const Operator* me = agent_.GetMyOperator();
    return me != nullptr && (me->type == OPERATOR_TYPE_ADMIN || me->rights[kSeeCannedRight]);
}

// Brings commands and editors in line with the current node. A folder shows its name only, an
// entry its title and content, and no node hides all editors.
void TFAQUrlMgrForm::UpdatePane(int page)
{
    Page& controls = Pages[page];
    QTreeWidgetItem* node = controls.tree->currentItem();
    const bool folder = CannedNode::Is(node, CannedNode::kFolder);
    const bool entry = CannedNode::Is(node, CannedNode::kEntry);
    // In button order. With a folder selected all four are on; with an entry only delete is on;
    // with no selection only the new folder command is on, which is how an empty list gets its
    // first folder.
    const std::array<bool, 4> enabled = {!entry, folder, folder, folder || entry};
    const std::array<QPushButton*, 4> buttons = {controls.addDir, controls.addSubDir, controls.addEntry, controls.del};
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        buttons[index]->setEnabled(enabled[index]);
        controls.menuItems[index]->setEnabled(enabled[index]);
    }
    // Filling the editors fires textChanged. Without this flag EditTitle and EditText would write
    // the text back, and an editor that turns "\r\n" into "\n" would make an untouched entry count
    // as changed.
    fillingPane_ = true;
    controls.titleLabel->setVisible(folder || entry);
    controls.title->setVisible(folder || entry);
    controls.textLabel->setVisible(entry);
    controls.text->setVisible(entry);
    if (folder) {
        controls.titleLabel->setText(Text(50059, u"目录名:"));
        controls.title->setPlainText(node->text(0));
    } else if (entry) {
        controls.titleLabel->setText(Text(50060, u"标题:"));
        if (page == kUrlPage)
            controls.textLabel->setText(QStringLiteral("URL:"));
        controls.title->setPlainText(node->text(0));
        // Refers to the text inside the copy and is used at once, before anything can change the
        // list.
        const std::string& text = page == kFaqPage
                                      ? CannedNode::ObjectOf<FAQ::FAQItem>(node, CannedNode::kEntry)->text
                                      : CannedNode::ObjectOf<CannedUrl::CannedUrlItem>(node, CannedNode::kEntry)->text;
        controls.text->setPlainText(QString::fromStdString(text));
    }
    fillingPane_ = false;
    const bool backUp = MayBackUp();
    // The right does not depend on the page, so the backup buttons of both pages are set together.
    for (const Page& each : Pages) {
        each.save->setVisible(backUp);
        each.load->setVisible(backUp);
    }
}

// Writes the typed title straight into the object in the copy and into the node's caption, without
// a rebuild, so the selection and the cursor position stay. An empty title is stored as well;
// FixEmptyName deals with it when the node is left, or before an upload or closing.
void TFAQUrlMgrForm::EditTitle(int page)
{
    if (fillingPane_)
        return;
    QTreeWidgetItem* node = Pages[page].tree->currentItem();
    const QString title = Pages[page].title->toPlainText();
    const std::string name = title.toStdString();
    if (CannedNode::Is(node, CannedNode::kFolder)) {
        (page == kFaqPage ? CannedNode::ObjectOf<FAQ::FAQDirItem>(node, CannedNode::kFolder)->na
                          : CannedNode::ObjectOf<CannedUrl::CannedUrlDirItem>(node, CannedNode::kFolder)->na) = name;
    } else if (page == kFaqPage && CannedNode::Is(node, CannedNode::kEntry)) {
        CannedNode::ObjectOf<FAQ::FAQItem>(node, CannedNode::kEntry)->ft = name;
    } else if (CannedNode::Is(node, CannedNode::kEntry)) {
        CannedNode::ObjectOf<CannedUrl::CannedUrlItem>(node, CannedNode::kEntry)->na = name;
    } else {
        return;
    }
    // The caption must stay equal to the stored name, since FixEmptyName tests the caption and
    // UpdatePane fills the title editor from it.
    node->setText(0, title);
}

void TFAQUrlMgrForm::EditText(int page)
{
    if (fillingPane_)
        return;
    EditTitle(page);
    QTreeWidgetItem* node = Pages[page].tree->currentItem();
    const std::string text = Pages[page].text->toPlainText().toStdString();
    // The page decides which type the node's object is read as; with a folder or no node selected
    // nothing is stored.
    if (page == kFaqPage) {
        if (auto* reply = CannedNode::ObjectOf<FAQ::FAQItem>(node, CannedNode::kEntry))
            reply->text = text;
    } else if (auto* url = CannedNode::ObjectOf<CannedUrl::CannedUrlItem>(node, CannedNode::kEntry)) {
        url->text = text;
    }
}

// Gives a node whose name was cleared a default name, after telling the user. Nodes that have a
// name or carry no object are left alone, so it can be called at any point where an edit may end.
void TFAQUrlMgrForm::FixEmptyName(int page, QTreeWidgetItem* node)
{
    if (node == nullptr || !node->text(0).isEmpty() || !node->data(0, CannedNode::kObjectRole).isValid())
        return;
    const bool folder = CannedNode::Is(node, CannedNode::kFolder);
    QString name;
    if (folder) {
        Notice(Language::UserText(50045, u"目录名不能为空！"));
        name = Text(kNewFolderNameId, kNewFolderName);
    } else if (page == kFaqPage) {
        Notice(Language::UserText(50410, u"常用语标题不能为空！"));
        name = Text(50042, u"新建常用语标题");
    } else {
        Notice(Language::UserText(50062, u"常用链接标题不能为空！"));
        name = Text(50044, u"新建常用链接标题");
    }
    // Renamed through the editor's own rule, as if typed, while the editor still shows this node.
    QTreeWidget* tree = Pages[page].tree;
    QTreeWidgetItem* shown = tree->currentItem();
    // After a change of selection the tree's current node is already the new one, but EditTitle
    // writes to the current node. The node being left is made current for the moment of renaming,
    // quietly, as the signal would start this handler again.
    if (shown != node) {
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(node);
    }
    // Setting the text fires textChanged, so EditTitle stores the name in the copy and the
    // caption. This must happen with fillingPane_ off.
    Pages[page].title->setPlainText(name);
    if (shown != node) {
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(shown);
    }
}

// Adds a folder with the default name. The selected folder, if there is one, is passed to the
// editor as reference point; with an entry selected the command does nothing, matching its
// disabled button.
void TFAQUrlMgrForm::AddDir(int page)
{
    QTreeWidgetItem* node = Pages[page].tree->currentItem();
    if (CannedNode::Is(node, CannedNode::kEntry))
        return;
    const std::string name = Text(kNewFolderNameId, kNewFolderName).toStdString();
    const void* added = nullptr;
    if (page == kFaqPage)
        added = CannedTreeEditor<FAQ>(*faq_).NewFolder(CannedNode::ObjectOf<FAQ::FAQDirItem>(node, CannedNode::kFolder),
                                                       name);
    else
        added = CannedTreeEditor<CannedUrl>(*url_).NewFolder(
            CannedNode::ObjectOf<CannedUrl::CannedUrlDirItem>(node, CannedNode::kFolder), name);
    // The returned address serves only to find the new object's node, so that the new folder is
    // selected and can be renamed at once.
    RebuildPage(page, added);
    UpdatePane(page);
}

void TFAQUrlMgrForm::AddSubDir(int page)
{
    QTreeWidgetItem* node = Pages[page].tree->currentItem();
    const std::string name = Text(kNewFolderNameId, kNewFolderName).toStdString();
    const void* added = nullptr;
    // Both branches ask for a folder, so the page test decides which list is edited. The pointer
    // read as a reply folder is used on the reply page only.
    if (auto* folder = CannedNode::ObjectOf<FAQ::FAQDirItem>(node, CannedNode::kFolder); folder && page == kFaqPage)
        added = CannedTreeEditor<FAQ>(*faq_).NewSubFolder(*folder, name);
    else if (auto* urls = CannedNode::ObjectOf<CannedUrl::CannedUrlDirItem>(node, CannedNode::kFolder); urls)
        added = CannedTreeEditor<CannedUrl>(*url_).NewSubFolder(*urls, name);
    // Null means nothing was added, and the tree stays as it is.
    if (added == nullptr)
        return;
    RebuildPage(page, added);
    UpdatePane(page);
}

void TFAQUrlMgrForm::AddEntry(int page)
{
    QTreeWidgetItem* node = Pages[page].tree->currentItem();
    const void* added = nullptr;
    if (auto* folder = CannedNode::ObjectOf<FAQ::FAQDirItem>(node, CannedNode::kFolder); folder && page == kFaqPage)
        added = CannedTreeEditor<FAQ>(*faq_).NewEntry(*folder, Text(50042, u"新建常用语标题").toStdString(),
                                                      Text(50043, u"新建常用语内容").toStdString());
    else if (auto* urls = CannedNode::ObjectOf<CannedUrl::CannedUrlDirItem>(node, CannedNode::kFolder); urls)
        added = CannedTreeEditor<CannedUrl>(*url_).NewEntry(*urls, Text(50044, u"新建常用链接标题").toStdString(),
                                                            "http://");
    if (added == nullptr)
        return;
    RebuildPage(page, added);
    UpdatePane(page);
}

// Deletes the current node with everything below it, after a confirmation. The change stays in the
// copy until it is uploaded.
void TFAQUrlMgrForm::Delete(int page)
{
    QTreeWidgetItem* node = Pages[page].tree->currentItem();
    if (node == nullptr || !node->data(0, CannedNode::kObjectRole).isValid())
        return;
    const std::u16string question = page == kFaqPage
                                        ? Language::UserText(50040, u"该结点及其所有子结点都将被删除，是否确定？")
                                        : Language::UserText(50047, u"该结点及其所有子结点都将被删除，是否确定？");
    if (ShowMessageBox(question, u"", Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) != Platform::IDOK)
        return;
    const bool folder = CannedNode::Is(node, CannedNode::kFolder);
    if (page == kFaqPage) {
        CannedTreeEditor<FAQ> editor(*faq_);
        folder ? editor.Delete(*CannedNode::ObjectOf<FAQ::FAQDirItem>(node, CannedNode::kFolder))
               : editor.Delete(*CannedNode::ObjectOf<FAQ::FAQItem>(node, CannedNode::kEntry));
    } else {
        CannedTreeEditor<CannedUrl> editor(*url_);
        folder ? editor.Delete(*CannedNode::ObjectOf<CannedUrl::CannedUrlDirItem>(node, CannedNode::kFolder))
               : editor.Delete(*CannedNode::ObjectOf<CannedUrl::CannedUrlItem>(node, CannedNode::kEntry));
    }
    // Must follow the deletion directly, because the old nodes still carry addresses of deleted
    // objects. No object is named, so the first top-level node becomes current.
    RebuildPage(page);
    UpdatePane(page);
}

void TFAQUrlMgrForm::DropNode(int page, QTreeWidgetItem* dragged, QTreeWidgetItem* target, const QPoint& globalPos)
{
    // The lambda below dereferences the target's object without a test of its own. This check
    // guarantees that an entry meets a folder or an entry, and a folder meets a folder.
    if (dragged == target || !CannedEditTree::MayDrop(dragged, target))
        return;
    // One body for both lists. It returns the address of the moved object, or null when the user
    // cancelled or the editor refused the move.
    const auto move = [&](auto& copy) -> const void* {
        using Message = std::remove_reference_t<decltype(copy)>;
        using Folder = typename Message::Folder;
        using Item = typename Message::Item;
        CannedTreeEditor<Message> editor(copy);
        if (auto* item = CannedNode::ObjectOf<Item>(dragged, CannedNode::kEntry)) {
            // Dropped on a folder, the entry goes into it; dropped on another entry, it goes
            // before that one.
            if (auto* folder = CannedNode::ObjectOf<Folder>(target, CannedNode::kFolder))
                editor.MoveEntryInto(*item, *folder);
            else if (!editor.MoveEntryBefore(*item, *CannedNode::ObjectOf<Item>(target, CannedNode::kEntry)))
                return nullptr;
            return item;
        }
        auto* folder = CannedNode::ObjectOf<Folder>(dragged, CannedNode::kFolder);
        auto* onto = CannedNode::ObjectOf<Folder>(target, CannedNode::kFolder);
        // Only a folder on a folder is ambiguous, so only then is the user asked where it should
        // go.
        const std::optional<FolderMove> chosen = chooseMove_(globalPos);
        if (!chosen || !editor.MoveFolder(*folder, *onto, *chosen))
            return nullptr;
        return folder;
    };
    const void* moved = page == kFaqPage ? move(*faq_) : move(*url_);
    // The pane needs no update: the dragged node was the current one when the drag began, and the
    // same object is selected again.
    if (moved != nullptr)
        RebuildPage(page, moved);
}

// Compares content rather than keeping a flag, so a name changed and then typed back counts as
// unchanged.
bool TFAQUrlMgrForm::Changed() const
{
    return faq_->ToXml() != savedFaqXml_ || url_->ToXml() != savedUrlXml_;
}

// Uploads the lists that differ from their saved XML and starts waiting for the answers. A second
// click during the wait does nothing.
void TFAQUrlMgrForm::Button_EditFAQClick()
{
    if (uploading_)
        return;
    const int page = PageControl1->currentIndex();
    // An empty name is replaced before the comparison, so the default name is part of what is
    // compared and sent.
    FixEmptyName(page, Pages[page].tree->currentItem());
    bool started = false;
    if (faq_->ToXml() != savedFaqXml_) {
        faqAnswered_ = faqSucceeded_ = false;
        agent_.OnUploadFAQDone = [this](const LMUpMessage& command, bool ok) {
            if (IsUpload<UploadFAQ>(command, faqUpload_))
                OnUploadFAQDoneImpl(ok);
        };
        faqUpload_ = agent_.UploadFAQ(faq_->DirsToXml());
        started = true;
    } else {
        // A list without changes counts as answered and successful. With only the replies edited,
        // the result then depends on the one answer still due.
        faqAnswered_ = faqSucceeded_ = true;
    }
    if (url_->ToXml() != savedUrlXml_) {
        urlAnswered_ = urlSucceeded_ = false;
        agent_.OnUploadCannedUrlDone = [this](const LMUpMessage& command, bool ok) {
            if (IsUpload<UploadCannedUrl>(command, urlUpload_))
                OnUploadCannedUrlDoneImpl(ok);
        };
        urlUpload_ = agent_.UploadCannedUrl(url_->DirsToXml());
        started = true;
    } else {
        urlAnswered_ = urlSucceeded_ = true;
    }
    if (!started) {
        Notice(Language::UserText(50041, u"您未做任何修改！"));
        return;
    }
    // The answers may have come already, with a sender that answers at once.
    if (faqAnswered_ && urlAnswered_)
        return;
    uploading_ = true;
    // The pages stay disabled during the wait, because the handlers take the copy's XML at the
    // time of the answer as the uploaded state. An edit in between would be recorded as saved
    // without having been sent. The close button stays usable.
    PageControl1->setEnabled(false);
    Button_EditFAQ->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TFAQUrlMgrForm::OnUploadFAQDoneImpl(bool ok)
{
    // The answer has arrived, so the callback is removed; the next upload sets a new one.
    agent_.OnUploadFAQDone = nullptr;
    UploadAnswered(ok, faqAnswered_, faqSucceeded_, savedFaqXml_, faq_->ToXml());
}

void TFAQUrlMgrForm::OnUploadCannedUrlDoneImpl(bool ok)
{
    agent_.OnUploadCannedUrlDone = nullptr;
    UploadAnswered(ok, urlAnswered_, urlSucceeded_, savedUrlXml_, url_->ToXml());
}

// Common end of both uploads, working on the flags and saved XML of the list that was answered.
void TFAQUrlMgrForm::UploadAnswered(bool ok, bool& answered, bool& succeeded, std::string& savedXml,
                                    std::string uploadedXml)
{
    answered = true;
    succeeded = ok;
    // Only a success moves the saved state forward. A failed list still differs from it, so the
    // next click sends that list again and leaves out the one that succeeded.
    if (ok)
        savedXml = std::move(uploadedXml);
    ShowUploadResult();
}

void TFAQUrlMgrForm::EndUploadWait()
{
    PageControl1->setEnabled(true);
    Button_EditFAQ->setEnabled(true);
    // Restored only if it was set: with answers that come at once, the result is shown before any
    // wait began.
    if (uploading_)
        QApplication::restoreOverrideCursor();
    uploading_ = false;
}

void TFAQUrlMgrForm::ShowUploadResult()
{
    // The first of two answers only records its outcome; the second one reports for both.
    if (!faqAnswered_ || !urlAnswered_)
        return;
    std::u16string text;
    bool close = false;
    // Each text names the part that failed. If the replies fail and the links succeed or were
    // unchanged, the third branch is taken and text 50036 reports the replies.
    if (faqSucceeded_ && urlSucceeded_) {
        text = Language::UserText(50034, u"设置成功");
        close = closePending_;
        closePending_ = false;
    } else if (faqSucceeded_) {
        text = Language::UserText(50035, u"常用链接设置失败，请重试");
    } else if (urlSucceeded_) {
        text = Language::UserText(50036, u"常用语设置失败，请重试");
    } else {
        text = Language::UserText(50037, u"设置失败，请重试");
    }
    // Ends the wait before the message box opens, so the box is not shown under the wait cursor.
    EndUploadWait();
    ShowMessageBox(text, u"Quorlex", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    // Calls the base directly; the dialog's own reject would go through its checks and question
    // again.
    if (close)
        QDialog::reject();
}

// The close button, the window's close box and Escape all end here. Unchanged lists close at once;
// otherwise OK uploads first and any other answer closes without uploading.
void TFAQUrlMgrForm::reject()
{
    const int page = PageControl1->currentIndex();
    FixEmptyName(page, Pages[page].tree->currentItem());
    if (!Changed()) {
        QDialog::reject();
        return;
    }
    if (ShowMessageBox(Language::UserText(50048, u"您已经做了修改，是否保存设置？"), u"",
                       Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) != Platform::IDOK) {
        QDialog::reject();
        return;
    }
    // Keeps the dialog open for now. ShowUploadResult closes it after everything has succeeded, so
    // a failed upload does not lose the edits.
    closePending_ = true;
    // An upload on its way closes the dialog when it succeeds; no second one.
    if (!uploading_)
        Button_EditFAQClick();
}

// Writes the list held by the agent, not the copy being edited, so changes that were not uploaded
// are not in the file.
void TFAQUrlMgrForm::Export(int page)
{
    const bool faq = page == kFaqPage;
    const std::optional<QString> file =
        chooseFile_(true, faq ? Text(50053, u"请指定常用语保存文件名") : Text(50056, u"请指定常用链接保存文件名"),
                    fileNames_[page]);
    if (!file)
        return;
    const std::u16string failure =
        faq ? Language::UserText(50055, u"无法保存常用语！") : Language::UserText(50411, u"无法保存常用链接！");
    try {
        // Held here, the list stays whole while it is written, whatever arrives meanwhile.
        const std::shared_ptr<const LMDownMessage> held =
            faq ? std::shared_ptr<const LMDownMessage>(agent_.GetFAQTree())
                : std::shared_ptr<const LMDownMessage>(agent_.GetCannedUrlTree());
        // A list that has not been received, or has no XML, is reported as a failure and no file
        // is written.
        if (held == nullptr || held->ToXml().empty()) {
            Notice(failure);
        } else {
            held->SaveToFile(file->toStdU16String());
            Notice(faq ? Language::UserText(50054, u"保存常用语成功！")
                       : Language::UserText(50057, u"保存常用链接成功！"));
        }
    } catch (const std::exception& error) {
        // Saving reports errors by exception. The text of the error is added for the reply list
        // only.
        Notice(faq ? failure + Platform::Utf8ToUtf16(error.what()) : failure);
    }
    // Remembered per page, also after a failure, as the suggested name for the next export or
    // import there.
    fileNames_[page] = *file;
}

// Replaces the copy with the content of a file. The saved XML is not touched, so an import that
// differs from it counts as a change and reaches the server only through an upload.
void TFAQUrlMgrForm::Import(int page)
{
    const bool faq = page == kFaqPage;
    // The file dialog keeps the plain look; the skin comes back however the import ends.
    const SkinPause plain;
    const std::optional<QString> file = chooseFile_(
        false, faq ? Text(50049, u"请选择常用语备份数据文件") : Text(50050, u"请选择常用链接备份数据文件"),
        fileNames_[page]);
    if (!file)
        return;
    const auto load = [&](auto& copy) {
        using Message = typename std::remove_reference_t<decltype(copy)>::element_type;
        // Loaded into a separate object that replaces the copy only after reading and the type
        // check have succeeded. A file that fails leaves the current edits as they were.
        auto loaded = std::make_unique<Message>();
        loaded->LoadFromFile(file->toStdU16String());
        // A backup of the other list would pass for this one.
        if (loaded->type != Message().type)
            throw std::runtime_error("wrong list type");
        copy = std::move(loaded);
    };
    try {
        faq ? load(faq_) : load(url_);
    } catch (const std::exception&) {
        Notice(u"Load Data Error!", 0);
        return;
    }
    // The former copy is gone, so the tree must be rebuilt before anything reads the objects
    // behind its old nodes.
    RebuildPage(page);
    // The rebuild selects quietly: the page's pane must show that node, or typing there renames it.
    UpdatePane(page);
    Notice(Language::UserText(50067, u"导入数据成功！"));
}

} // namespace Kelmaride::Quorlex

// The operators tree, operator commands and server notices.
#include "ui/main/unitmainform.h"

#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/generalconfig.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/messagebox.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/eventhook.h"
#include "ui/main/heldview.h"
#include "ui/main/mainformtext.h"
#include "ui/main/operatortreerules.h"
#include "ui/main/servernoticewindows.h"
#include "ui/main/visitoractionrules.h"

namespace Kelmaride::Quorlex {

namespace {

namespace Rules = OperatorTreeRules;

// Kinds of alert passed to RaiseAlert. kSystemInfoAlert serves two cases: server messages in
// OnSystemInfoImpl and the arrears warning in OnAccountTypeInfoImpl.
constexpr std::int32_t kMonitoringAlert = 8;
constexpr std::int32_t kUnMonitoringAlert = 9;
constexpr std::int32_t kClosedOperatorAlert = 10;
constexpr std::int32_t kAdvertisementAlert = 13;
constexpr std::int32_t kSystemInfoAlert = 14;
constexpr std::int32_t kOperatorStatusAlert = 15;
// Index into an operator's rights. It is read only for operators who are not administrators, since
// PopupMenu2Popup accepts the administrator type first.
constexpr std::size_t kCloseOperatorsRight = 2;
constexpr int kTotalVisitsPanel = 2;
constexpr int kTodayVisitsPanel = 3;
constexpr int kCurrentVisitsPanel = 4;
constexpr int kAccountPanel = 5;
// The two account states that OnAccountTypeInfoImpl acts on. Any other value changes only the
// account panel and leaves the strip and FArrearsText as they were.
constexpr std::int32_t kInArrears = 0;
constexpr std::int32_t kPaidUp = 1;
constexpr int kLeaveWordsItem = 3;
constexpr int kStatusIconSize = 12;

std::u16string Decimal(std::int64_t value)
{
    return Platform::Utf8ToUtf16(std::to_string(value));
}

// The tree's images: a dot in the status colour, a folder for a department.
QIcon TreeImage(int image)
{
    if (image == Rules::kImageDepartmentOpen)
        return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    if (image == Rules::kImageDepartmentClosed)
        return QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The image number is the index here, so the order of the colours must follow the image
    // numbers of the rules. The array is built once, on the first call that needs a dot.
    static const QColor kColours[] = {Qt::gray, QColor(0x2e, 0xa0, 0x43), QColor(0xd0, 0x3b, 0x3b),
                                      QColor(0xe0, 0xa0, 0x20), Qt::lightGray};
    QPixmap dot(kStatusIconSize, kStatusIconSize);
    // A new pixmap starts with undefined content, so it is cleared before the dot is drawn;
    // otherwise the corners around the circle could show rubbish.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A number outside 0 to 4 falls back to the first colour: -1 or 7 both give gray instead of
    // reading past the array.
    painter.setBrush(kColours[image >= 0 && image < 5 ? image : 0]);
    // One pixel is left free on each side: with a size of 12 the circle is 10 by 10 at (1, 1), so
    // its smoothed edge is not cut off.
    painter.drawEllipse(1, 1, kStatusIconSize - 2, kStatusIconSize - 2);
    return QIcon(dot);
}

// Text, image number and icon are set together so that the number stored under kNodeImageRole
// agrees with the icon shown.
void SetNode(QTreeWidgetItem& node, const std::u16string& text, int image)
{
    node.setText(0, Ui::Q(text));
    node.setData(0, TMainForm::kNodeImageRole, image);
    node.setIcon(0, TreeImage(image));
}

// The tree argument counts only when parent is null; the node then becomes a top-level one. The
// constructor appends the node and hands it to its parent or tree, which deletes it. Only id and
// kind are set here, so callers follow with SetNode for text and image.
QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& id, const char16_t* kind)
{
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setData(0, TMainForm::kNodeIdRole, id);
    node->setData(0, TMainForm::kNodeKindRole, QString::fromStdU16String(kind));
    return node;
}

bool IsKind(const QTreeWidgetItem& node, const char16_t* kind)
{
    return node.data(0, TMainForm::kNodeKindRole).toString() == QString::fromStdU16String(kind);
}

// The advertisement view opens web pages only: no local file, no other scheme.
bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

void TMainForm::BindOperators()
{
    ComboBox_Operator->clear();
    // Entry 0 stands for everyone and carries no id. The loops that look for a colleague in this
    // list therefore start at 1, and this entry is never removed by them.
    ComboBox_Operator->addItem(Ui::Q(MainFormText(60169, u"所有人")));
    // Click and double click share one handler. A double click may run it more than once, which
    // does no harm: it selects the same colleague and focuses the same box again.
    connect(TreeViewGroup, &QTreeWidget::itemClicked, this, [this] { TreeViewGroup___DblClick(); });
    connect(TreeViewGroup, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewGroup___DblClick(); });
    connect(TreeViewGroup, &QTreeWidget::itemCollapsed, this, &TMainForm::TreeViewGroup___Collapsed);
    connect(TreeViewGroup, &QTreeWidget::itemExpanded, this, &TMainForm::TreeViewGroup___Expanded);
    // A press on a department's text opens and closes it; a double click would do it twice.
    TreeViewGroup->setExpandsOnDoubleClick(false);
    // The hook sits on the viewport because a scroll area receives its mouse presses there; the
    // position is thus already in the coordinates used to find a node.
    EventHook::Install(TreeViewGroup->viewport(), QEvent::MouseButtonPress, [this](QEvent& event) {
        const auto& press = static_cast<const QMouseEvent&>(event);
        TreeView_FAQTreeMouseDown(TreeViewGroup, press.button(), press.position().toPoint());
    });
    HeldView::Install(*TreeViewGroup);
    connect(TreeViewGroup, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Empty space keeps the node selected before: the menu would act on a node not under the pointer.
        if (TreeViewGroup->itemAt(at) == nullptr) {
            FTreeMenuTarget.reset();
            return;
        }
        // PopupMenu2Popup both prepares the action and decides whether there is anything to offer.
        // The point comes in viewport coordinates, so the viewport maps it to the screen.
        if (PopupMenu2Popup())
            PopupMenu2->popup(TreeViewGroup->viewport()->mapToGlobal(at));
    });
    // Both objects are looked up by object name, so renaming them in the form without changing
    // these strings would leave the connection unmade.
    connect(findChild<QAction*>("NCloseOp"), &QAction::triggered, this, &TMainForm::NCloseOpClick);
    connect(findChild<QPushButton*>("Button2"), &QPushButton::clicked, this, &TMainForm::Button2Click);
}

// The form takes ownership. The windows must be set before a deferred update hint or notification
// opens, because both use the pointer directly.
void TMainForm::SetNoticeWindows(std::unique_ptr<ServerNoticeWindows> windows)
{
    FNoticeWindows = std::move(windows);
}

// Brings the tree in line with one operator: nodes she already has are redrawn in place, and if
// the rules ask for it new ones are added under her departments or at the top level. She may have
// several nodes, one for each department node that carries her group id.
void TMainForm::UpdateOperatorNode(Operator* op)
{
    if (op == nullptr)
        return;
    const Operator* me = agent_.GetMyOperator();
    const Rules::NodeLook look = Rules::Look(*op, op == me, me->type == OPERATOR_TYPE_ADMIN);
    const QString id = Ui::Q(op->serverID);
    const QString groupId = Ui::Q(op->groupID);
    int matched = 0;
    std::vector<QTreeWidgetItem*> departments;
    // One pass both redraws her nodes and collects her departments. Nothing is added during the
    // walk; insertion waits until the iterator is done.
    for (QTreeWidgetItemIterator it(TreeViewGroup); *it != nullptr; ++it) {
        QTreeWidgetItem& node = **it;
        const QString nodeId = node.data(0, kNodeIdRole).toString();
        // The kind is compared along with the id, so a department and an operator with the same id
        // are not taken for each other.
        if (IsKind(node, Rules::kOperatorKind) && nodeId == id) {
            SetNode(node, look.text, look.image);
            ++matched;
        } else if (IsKind(node, Rules::kDepartmentKind) && nodeId == groupId) {
            departments.push_back(&node);
        }
    }
    const Rules::Place place = Rules::Placement(matched, op->groupID, static_cast<int>(departments.size()));
    // Only additions wait. The nodes redrawn in the loop above keep their place, so their new text
    // and icon appear even while the tree is held.
    if (HeldView& held = HeldView::Of(*TreeViewGroup); place != Rules::Place::Existing && held.InHand()) {
        // A new node would push down those under the operator's hand: it comes once he lets go.
        const std::string serverId = Platform::Utf16ToUtf8(op->serverID);
        // The id is kept rather than the pointer, because the operator may be gone by the time the
        // tree is free. She is looked up again then, and a null result ends the call at its first
        // check.
        held.WhenFree("node " + serverId, [this, serverId] { UpdateOperatorNode(agent_.FindOperator(serverId)); });
        return;
    }
    switch (place) {
    case Rules::Place::Existing:
        break;
    case Rules::Place::UnderDepartments:
        for (QTreeWidgetItem* department : departments)
            SetNode(*NewNode(department, nullptr, id, Rules::kOperatorKind), look.text, look.image);
        break;
    case Rules::Place::Root:
        SetNode(*NewNode(nullptr, TreeViewGroup, id, Rules::kOperatorKind), look.text, look.image);
        break;
    }
}

// Adds the descendants of a group, depth first; the group passed in gets no node itself. A root
// holding A and B, with A1 inside A, gives A and B at the top level and A1 under A, because the
// root call passes a null parent.
void TMainForm::AddGroupNodes(const GroupInfo::GroupInfoItem& group, QTreeWidgetItem* parent)
{
    for (const GroupInfo::GroupInfoItem& child : group.children) {
        QTreeWidgetItem* node = NewNode(parent, TreeViewGroup, QString::fromStdString(child.id), Rules::kDepartmentKind);
        // Departments start with the open image because OnGroupInfoImpl expands the whole tree
        // once it is built.
        SetNode(*node, Platform::Utf8ToUtf16(child.na), Rules::kImageDepartmentOpen);
        AddGroupNodes(child, node);
    }
}

void TMainForm::OnOperatorAddedImpl(Operator* op)
{
    UpdateOperatorNode(op);
}

// Updates the tree first, then the list of colleagues to write to. My own status changes my node
// but never this list.
void TMainForm::OnOperatorStatusChangedImpl(Operator* op)
{
    UpdateOperatorNode(op);
    const Operator* me = agent_.GetMyOperator();
    if (op == nullptr || op == me)
        return;
    const QString id = Ui::Q(op->serverID);
    // Every entry with this id is collected, in ascending order, so that a removal also clears
    // duplicates.
    std::vector<int> holding;
    for (int index = 1; index < ComboBox_Operator->count(); ++index) {
        if (ComboBox_Operator->itemData(index).toString() == id)
            holding.push_back(index);
    }
    switch (Rules::OnStatus(op->status, !holding.empty(), me->type == OPERATOR_TYPE_ADMIN,
                            op->type == OPERATOR_TYPE_ADMIN)) {
    case Rules::ListChange::None:
        break;
    case Rules::ListChange::Add:
        ComboBox_Operator->addItem(Ui::Q(op->name), id);
        break;
    case Rules::ListChange::Remove:
        // Removal runs from the back because each one shifts the entries after it. With 2 and 4 to
        // remove, taking 2 first would move the other to 3. The lowest index held is 1, so
        // selecting the entry before it lands on entry 0 at worst.
        for (auto index = holding.rbegin(); index != holding.rend(); ++index) {
            // The item before a removed selection is selected first.
            if (ComboBox_Operator->currentIndex() == *index)
                ComboBox_Operator->setCurrentIndex(*index - 1);
            ComboBox_Operator->removeItem(*index);
        }
        break;
    }
}

void TMainForm::OnOperatorOnlineImpl(Operator* op)
{
    RaiseAlert(kOperatorStatusAlert,
               Language::AppLanguage::GetStringFormat(Language::UserText(50224, u"客服(0)上线了。"), op->name), u"",
               "");
}

void TMainForm::OnOperatorOfflineImpl(Operator* op)
{
    RaiseAlert(kOperatorStatusAlert,
               Language::AppLanguage::GetStringFormat(Language::UserText(50225, u"客服(0)离线了。"), op->name), u"",
               "");
    // Her offers end with her (the agent takes down their notices): an open answer dialog says so.
    NoteChatsChanged();
}

// Built anew, the tree would move the nodes under the operator's hand: it waits until he lets go.
void TMainForm::OnGroupInfoImpl(const GroupInfo& groups)
{
    // The items are copied into the task, since it may run after the groups reference has ended.
    HeldView::Of(*TreeViewGroup).WhenFree("groups", [this, items = groups.items] {
        // Clearing deletes all nodes, so no node pointer may be kept across a group message; the
        // menu remembers an id for this reason.
        TreeViewGroup->clear();
        for (const GroupInfo::GroupInfoItem& root : items)
            AddGroupNodes(root, nullptr);
        // Operators come after the departments because UpdateOperatorNode finds a department only
        // among the nodes already in the tree.
        for (const auto& [id, op] : agent_.GetOperators())
            UpdateOperatorNode(op.get());
        TreeViewGroup->expandAll();
    });
}

// Only departments change image here: an operator's image shows her status, which opening or
// closing a node must not overwrite. The text is written back unchanged.
void TMainForm::TreeViewGroup___Collapsed(QTreeWidgetItem* node)
{
    if (node != nullptr && IsKind(*node, Rules::kDepartmentKind))
        SetNode(*node, node->text(0).toStdU16String(), Rules::DepartmentImage(false));
}

void TMainForm::TreeViewGroup___Expanded(QTreeWidgetItem* node)
{
    if (node != nullptr && IsKind(*node, Rules::kDepartmentKind))
        SetNode(*node, node->text(0).toStdU16String(), Rules::DepartmentImage(true));
}

// Selects the clicked colleague as the receiver and puts the cursor in the message box.
// Departments and my own node do nothing.
void TMainForm::TreeViewGroup___DblClick()
{
    const QTreeWidgetItem* node = TreeViewGroup->currentItem();
    if (node == nullptr || !IsKind(*node, Rules::kOperatorKind))
        return;
    const QString id = node->data(0, kNodeIdRole).toString();
    if (id == Ui::Q(agent_.GetMyOperator()->serverID))
        return;
    // A colleague who is not in the list leaves the present receiver selected, and the focus still
    // moves to the message box.
    for (int index = 1; index < ComboBox_Operator->count(); ++index) {
        if (ComboBox_Operator->itemData(index).toString() == id)
            ComboBox_Operator->setCurrentIndex(index);
    }
    Ui::FocusIfPossible(RichEdit_OP_SendMsg);
}

// The menu offers "close" only on a colleague's node: a department, empty space or my own node offer
// nothing, and no menu opens there.
bool TMainForm::PopupMenu2Popup()
{
    const QTreeWidgetItem* node = TreeViewGroup->currentItem();
    // A department or operator message handled while the menu is open rebuilds the tree: the menu acts on
    // the node it opened on.
    FTreeMenuTarget.reset();
    auto* close = findChild<QAction*>("NCloseOp");
    // Hidden first, so that each early return below leaves the action out of the menu.
    close->setVisible(false);
    if (node == nullptr || !IsKind(*node, Rules::kOperatorKind))
        return false;
    const std::string id = node->data(0, kNodeIdRole).toString().toStdString();
    const Operator* op = agent_.FindOperator(id);
    const Operator* me = agent_.GetMyOperator();
    // An administrator passes without the right being read; anyone else needs it. The rules still
    // decide whether this particular colleague can be offered.
    if (op == nullptr || me == nullptr ||
        !Rules::OffersClose(*op, *me, me->type == OPERATOR_TYPE_ADMIN || me->rights[kCloseOperatorsRight]))
        return false;
    FTreeMenuTarget = TreeMenuTarget{id, true};
    close->setVisible(true);
    // The action stays visible but gray when she may not be closed at present, so the menu still
    // opens on her node.
    close->setEnabled(Rules::MayBeClosed(*op));
    return true;
}

// The question names the colleague, when the agent knows her, so that OK closes the one the operator read.
bool TMainForm::ConfirmCloseOperator(const Operator* op)
{
    const std::u16string question =
        op != nullptr ? Language::AppLanguage::GetStringFormat(Language::UserText(50585, u"您确定要关闭客服(0)吗？"),
                                                               op->name)
                      : Language::UserText(50202, u"您确定要关闭该客服？");
    // Anything but OK counts as a refusal.
    return ShowMessageBox(question, u"", Platform::MB_OKCANCEL | Platform::MB_ICONWARNING) == Platform::IDOK;
}

// The colleague is the node the menu opened on; on OK she is closed only while she still may be.
void TMainForm::NCloseOpClick()
{
    // The remembered target is used, not the tree's current node, which may have changed since the
    // menu opened.
    if (!FTreeMenuTarget || !FTreeMenuTarget->isOperator)
        return;
    // Copied, because the target can be reset while the question is open, and the lambda below
    // refers to this string on both calls.
    const std::string id = FTreeMenuTarget->id;
    // Looks everything up afresh on each call, once before the question and once after it. The
    // right to close was settled when the menu opened, so true is passed for it.
    const auto closable = [this, &id]() -> const Operator* {
        const Operator* op = agent_.FindOperator(id);
        const Operator* me = agent_.GetMyOperator();
        return op != nullptr && me != nullptr && Rules::OffersClose(*op, *me, true) && Rules::MayBeClosed(*op) ? op
                                                                                                              : nullptr;
    };
    const Operator* op = closable();
    if (op == nullptr)
        return;
    // The name is copied before the question for the message below: by then the operator may no
    // longer exist.
    const std::u16string name = op->name;
    if (!ConfirmCloseOperator(op))
        return;
    // The question ran the server's messages: she may have gone off line, or the ID be mine now.
    if (closable() == nullptr) {
        ShowMessageBox(Language::AppLanguage::GetStringFormat(
                           Language::UserText(50600, u"客服(0)已经不能被关闭，没有执行任何操作。"), name),
                       u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
        return;
    }
    agent_.CloseOperator(id);
}

void TMainForm::MenuItem_MonitorClick()
{
    agent_.MonitorCurOperator();
}

void TMainForm::MenuItem_UnMonitorClick()
{
    agent_.UnMonitorCurOperator();
}

// The colleague is the current chat's operator at the click; on OK she is closed only while that chat is
// still hers: it may pass to another colleague or to me while the question is open.
void TMainForm::MenuItem_CloseOperatorClick()
{
    const Visitor* visitor = agent_.GetCurVisitor();
    const Operator* op =
        visitor != nullptr && visitor->currentChat != nullptr ? visitor->currentChat->chatOperator : nullptr;
    if (op == nullptr || op == agent_.GetMyOperator())
        return;
    // Taken before the question opens, as it records the chat that the answer will be checked
    // against.
    const AskedChat asked(*visitor, AskedChat::Need::ColleagueChat);
    // Id and name are copied now because op must not be used after the question; the operator may
    // have gone by then.
    const std::string operatorId = Platform::Utf16ToUtf8(op->serverID);
    const std::u16string name = op->name;
    if (!ConfirmCloseOperator(op))
        return;
    // A null result means the chat is no longer the one asked about, and the command ends without
    // closing anyone.
    if (AskedChatStands(asked, Language::AppLanguage::GetStringFormat(
                                   Language::UserText(50586, u"该对话已不再由客服(0)负责，没有关闭该客服。"), name)) ==
        nullptr)
        return;
    agent_.CloseChatOperator(operatorId);
}

void TMainForm::OnMonitoringOperatorImpl(Operator* op)
{
    RaiseAlert(kMonitoringAlert,
               Language::AppLanguage::GetStringFormat(Language::UserText(50245, u"开始监控客服 (0)。"), op->name), u"",
               "");
}

void TMainForm::OnUnMonitoringOperatorImpl(Operator* op)
{
    RaiseAlert(kUnMonitoringAlert,
               Language::AppLanguage::GetStringFormat(Language::UserText(50246, u"取消监控客服 (0)。"), op->name), u"",
               "");
}

void TMainForm::OnOPMClosedOperatorImpl(Operator* op)
{
    RaiseAlert(kClosedOperatorAlert,
               Language::AppLanguage::GetStringFormat(Language::UserText(50247, u"客服(0)被管理员强行关闭。"),
                                                      op->name),
               u"", "");
}

void TMainForm::OnSystemInfoImpl(bool balloon, const std::string& text)
{
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    if (balloon) {
        ShowSystemBalloon(Language::UserText(50237, u"系统消息:") + wide);
    } else {
        // The box is deferred with its own copy of the text, so the alert below is raised without
        // waiting for the operator to answer it.
        FDeferredModals.Defer([wide] {
            ShowMessageBox(wide, u"", Platform::MB_OK | Platform::MB_ICONINFORMATION | Platform::MB_TOPMOST);
        });
    }
    RaiseAlert(kSystemInfoAlert, wide, u"", "");
}

void TMainForm::OnAdvertisementImpl(const std::string& address)
{
    // The alert comes before the address is checked: an address that is refused still raises it
    // but leaves the panel as it was.
    RaiseAlert(kAdvertisementAlert, Language::UserText(50238, u"您收到了一条广告"), u"", "");
    // Strict parsing marks a malformed address as invalid instead of repairing it, and
    // IsWebAddress then refuses it.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!IsWebAddress(url))
        return;
    // The navigation bar and the advertisement panel take turns; Button2Click swaps them back.
    AdvNavBar1->hide();
    findChild<QWidget*>("Panel_Ad")->show();
    findChild<Platform::TCppWebBrowser*>("CppWebBrowser_Ad")->Navigate(url.toString(QUrl::FullyEncoded).toStdString());
}

void TMainForm::Button2Click()
{
    // The page goes with the panel: nothing of it plays on unseen.
    findChild<Platform::TCppWebBrowser*>("CppWebBrowser_Ad")->Navigate("");
    findChild<QWidget*>("Panel_Ad")->hide();
    AdvNavBar1->show();
}

void TMainForm::OnFlowCapacityInfoImpl(std::int64_t total, std::int64_t today, std::int64_t current)
{
    SetStatusPanelText(kTotalVisitsPanel, Ui::Q(Language::UserText(50248, u"网站总访问量: ") + Decimal(total)));
    SetStatusPanelText(kTodayVisitsPanel, Ui::Q(Language::UserText(50249, u"今日访问量: ") + Decimal(today)));
    SetStatusPanelText(kCurrentVisitsPanel, Ui::Q(Language::UserText(50250, u"当前访问量: ") + Decimal(current)));
}

void TMainForm::OnAccountTypeInfoImpl(std::int32_t, const std::string& typeName, std::int32_t state,
                                      const std::string& text)
{
    SetStatusPanelText(kAccountPanel,
                       Ui::Q(Language::UserText(50251, u"计费类型: ") + Platform::Utf8ToUtf16(typeName)));
    auto* strip = static_cast<QLabel*>(Panel_ConnectionStatus);
    if (state == kInArrears) {
        // The text is kept so that ShowArrearsOrHideStrip can bring it back later. The leading
        // space also keeps it from being empty: a server text of "" still counts as arrears there.
        FArrearsText = u" " + Platform::Utf8ToUtf16(text);
        strip->setText(Ui::Q(FArrearsText));
        strip->show();
        RaiseAlert(kSystemInfoAlert, Language::UserText(50252, u"你已欠费，请尽快充值。"), u"", "");
    } else if (state == kPaidUp) {
        // Clearing the stored text is what makes ShowArrearsOrHideStrip hide the strip from now
        // on.
        FArrearsText.clear();
        strip->setText(QStringLiteral(" "));
        strip->hide();
    }
}

// Returns the strip to its resting state: the arrears text while one is stored, hidden otherwise.
void TMainForm::ShowArrearsOrHideStrip()
{
    if (FArrearsText.empty()) {
        Panel_ConnectionStatus->hide();
        return;
    }
    static_cast<QLabel*>(Panel_ConnectionStatus)->setText(Ui::Q(FArrearsText));
    Panel_ConnectionStatus->show();
}

void TMainForm::OnUpdateHintMsgImpl(std::int32_t updateId, const std::u16string& text)
{
    FDeferredModals.Defer([this, updateId, text] {
        // Asked when it opens: a notice closed meanwhile may have stored this id already.
        const std::int32_t seen = AppConfig::GetGeneralConfig().GetUpdateId();
        // With 5 stored, notice 5 is skipped and notice 6 is shown; a stored -1 lets any id
        // through.
        if (seen == -1 || seen < updateId)
            FNoticeWindows->ShowUpdateHint(updateId, text);
    });
}

void TMainForm::OnNotificationMsgImpl(const std::u16string& text)
{
    const Operator* me = agent_.GetMyOperator();
    // Without a transcript the text is not recorded, but the list is still refreshed and the
    // window still shown.
    if (OperatorChattingActivity* transcript = agent_.GetOperatorTranscript())
        transcript->AddNotification(text, me, me);
    OnOperatorChattingListChangedImpl();
    // The transcript is written at once, while the window waits its turn among the deferred
    // dialogs.
    FDeferredModals.Defer([this, text] { FNoticeWindows->ShowNotification(text); });
}

void TMainForm::OnUnReplyLeavewordsHintMsgImpl(std::int32_t count)
{
    // The caption is built from the plain text each time, so counts do not pile up: 3 gives
    // "访客留言(3)" with the default text, and a later 0 gives the caption without brackets.
    std::u16string caption = MainFormText(60415, u"访客留言");
    if (count != 0)
        caption += u"(" + Decimal(count) + u")";
    if (QListWidgetItem* item = InspectorBar_Chat->item(kLeaveWordsItem))
        item->setText(Ui::Q(caption));
}

} // namespace Kelmaride::Quorlex

// The main window's widget tree: every component with its name (objectName) and Tag.
#include "ui/main/unitmainform.h"

#include <string>
#include <tuple>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "platform/qt/cooltrayicon.h"
#include "platform/qt/cppwebbrowser.h"
#include "ui/balloons/balloon_s.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/itemtags.h"
#include "ui/common/richedit1.h"
#include "ui/main/navigationrules.h"
#include "ui/web/unitwebpageframe.h"

namespace Kelmaride::Quorlex {

namespace {

// Takes the wheel turns over the tabs: Qt would switch tabs on them, and leaving a records tab may ask
// about its edits. A tab is chosen by a click only.
class TabsTakeNoWheel : public QObject
{
public:
    using QObject::QObject;
    // Returning true ends the event here, so the watched tab bar does not get the wheel turn; any
    // other event type returns false and goes on to the widget as usual. The filter keeps no
    // state, and the inherited constructor gives it a parent that deletes it.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Wheel; }
};

// One entry per status bar panel, in panel order. BuildStatusBar indexes it up to
// StatusBar1Panels.size(), so the table must have at least as many entries as that array. A 0
// means a hidden panel: here panel 1 is made and named like the others but is not shown.
constexpr int kStatusPanelWidths[] = {170, 0, 140, 140, 110, 160, 80, 80, 50};
constexpr int kNavigationWidth = 150;
constexpr int kQueueMinimumHeight = 160;
constexpr int kReferenceMemoHeight = 60;
// A search engine's name is short; a long one must leave the keyword beside it room to show.
constexpr int kSearchEngineMostWidth = 240;
constexpr int kInstantMemoHeight = 60;
constexpr int kMessageInputHeight = 90;
constexpr int kMessageFontPoints = 11;
constexpr int kSendButtonWidth = 64;
constexpr int kPushUrlMaxLength = 1200;

using Ui::Named;

// The menu owns the new action. The returned pointer is what callers use to make the item
// checkable, hide it or put it in a group, so most plain items are kept in no variable and are
// reached later by name or Tag.
QAction* AddItem(QMenu* menu, const char* name, int tag, const char* caption)
{
    return Named(menu->addAction(QString::fromUtf8(caption)), name, tag);
}

QAction* AddSeparator(QMenu* menu, const char* name)
{
    return Named(menu->addSeparator(), name);
}

// A submenu is reached by its item (the menu's own action), which carries the name and the Tag.
QMenu* AddSubmenu(QMenu* menu, const char* name, int tag, const char* caption)
{
    QMenu* sub = menu->addMenu(QString::fromUtf8(caption));
    Named(sub->menuAction(), name, tag);
    return sub;
}

// As with a submenu, the name and the Tag go on the menu's action and the returned QMenu itself
// stays unnamed, so a search by this name must ask for a QAction. Hiding a top menu goes through
// menuAction() for the same reason, as BuildMenus does with the language menu.
QMenu* AddTopMenu(QMenuBar* bar, const char* name, int tag, const char* caption)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    Named(menu->menuAction(), name, tag);
    return menu;
}

// Puts the same four states into a menu. BuildMenus calls it three times, and the suffix keeps the
// names apart: MenuItem_MyStateBusy in the main menu, MenuItem_MyStateBusy2 in the tool bar's
// popup, MenuItem_MyStateBusy3 in the tray menu. The Tags are the same in all three, so 60094
// means that state whichever menu it came from.
void AddStatusItems(QMenu* menu, const char* suffix)
{
    struct Item
    {
        const char* name;
        int tag;
        const char* caption;
    };
    static constexpr Item kItems[] = {{"MenuItem_MyStateOnline", 60093, "联机"},
                                      {"MenuItem_MyStateBusy", 60094, "忙碌"},
                                      {"MenuItem_MyStateAway", 60095, "离开"},
                                      {"MenuItem_MyStateHide", 60096, "隐身"}};
    // A QActionGroup is exclusive by default: checking one state unchecks the other three. The
    // group covers this menu alone, so a change of state has to be checked in each of the three
    // menus that show it.
    auto* group = new QActionGroup(menu);
    for (const Item& item : kItems) {
        // The joined name lives for one pass of the loop, so its c_str() is good for the AddItem
        // call and no longer.
        const std::string name = std::string(item.name) + suffix;
        QAction* action = AddItem(menu, name.c_str(), item.tag, item.caption);
        action->setCheckable(true);
        group->addAction(action);
    }
}

// The bar must already have a layout, since the button is added through bar->layout(), which is
// null on a bare widget. NewPanel gives its panels one, so bars made with it qualify.
QToolButton* AddToolButton(QWidget* bar, const char* name, int tag, const char* caption)
{
    auto* button = Named(new QToolButton(bar), name, tag);
    button->setText(QString::fromUtf8(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    bar->layout()->addWidget(button);
    return button;
}

void AddToolSeparator(QWidget* bar, const char* name)
{
    auto* line = Named(new QFrame(bar), name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bar->layout()->addWidget(line);
}

// The layout comes in without a parent and setLayout hands it to the panel, which then owns it.
// layout() returns a plain QLayout, so callers that need addStretch, addLayout or setStretch cast
// it back; the cast must match the type passed in here, QHBoxLayout or QVBoxLayout.
QWidget* NewPanel(QWidget* parent, const char* name, QBoxLayout* layout)
{
    auto* panel = Named(new QWidget(parent), name);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->setLayout(layout);
    return panel;
}

// A line under an input that says why what the operator did there did not take; shown only then. One
// line whose room stays when hidden: the note coming or going moves nothing the pointer may rest on.
QLabel* NewInputNote(QWidget* parent, const char* name)
{
    QLabel* note = Ui::NewElidingLabel(parent, name);
    note->setStyleSheet(QStringLiteral("color:#C00000;"));
    // sizePolicy() returns a copy, so the flag takes effect when the changed copy is set back on
    // the label.
    QSizePolicy keep = note->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    note->setSizePolicy(keep);
    note->hide();
    return note;
}

// Typed messages start in the size of the transcript's own lines.
void SetMessageFont(QWidget* box)
{
    QFont font = box->font();
    font.setPointSize(kMessageFontPoints);
    box->setFont(font);
}

QTreeWidget* NewTree(QWidget* parent, const char* name)
{
    auto* tree = Named(new QTreeWidget(parent), name);
    tree->setHeaderHidden(true);
    return tree;
}

// The page joins the tab widget at the end, so the order of the calls is the order of the tabs. It
// arrives with an empty vertical layout, which callers fill through page->layout(); that layout
// keeps the style's margins, unlike the ones made by NewPanel.
QWidget* NewTab(QTabWidget* tabs, const char* name, int tag, const char* caption)
{
    auto* page = Named(new QWidget(tabs), name, tag);
    page->setLayout(new QVBoxLayout);
    tabs->addTab(page, QString::fromUtf8(caption));
    return page;
}

// The expand-all or collapse-all toggle of a canned-data tree; its trees start expanded.
QToolButton* NewExpandButton(QWidget* parent, const char* name)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setAutoRaise(true);
    return button;
}

// A page of the server's management web pages with its frame.
TWebPageFrame* NewWebPage(QStackedWidget* tabs, const char* name, const char* frameName)
{
    // The page is appended to the stack, so its index follows from the order of the calls. The
    // page and the frame inside it have separate names, and neither gets a Tag here.
    auto* page = Named(new QWidget(tabs), name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TWebPageFrame(page, frameName);
    layout->addWidget(frame);
    tabs->addWidget(page);
    return frame;
}

} // namespace

// The order of the steps matters. BuildMenus comes before BuildToolBar because the state button
// there takes PopupMenu_Status, and each Build step must run before the line that adds its panel
// to a layout, since it is the step that sets the member.
void TMainForm::BuildLayout()
{
    Ui::SetComponent(this, "MainForm", 60000);
    setWindowTitle(QStringLiteral("Quorlex网站在线客服系统"));
    BuildMenus();
    auto* central = Named(new QWidget(this), "Panel_Main");
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    setCentralWidget(central);
    BuildToolBar();
    // Panel_ToolBar was made as a child of the form; adding it to this layout moves it under the
    // central widget. The same happens to Panel_Control, Panel_Compart and AllTabs below. They
    // remain descendants of the form, so a recursive findChild from it still reaches them.
    rows->addWidget(Panel_ToolBar);

    Panel_ConnectionStatus = Ui::NewElidingLabel(central, "Panel_ConnectionStatus");
    // A hidden widget takes no room in the layout, so showing this line or the tip below it pushes
    // the work area down. The input notes behave differently: they keep their room while hidden.
    Panel_ConnectionStatus->hide();
    rows->addWidget(Panel_ConnectionStatus);
    Panel_ControlTip = Ui::NewLabel(central, "Panel_ControlTip");
    Panel_ControlTip->hide();
    rows->addWidget(Panel_ControlTip);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // With stretch 1 the body takes all the spare height, and the rows above keep their own. It is
    // added to rows before it gets any widgets, so it already knows the central widget they have
    // to be moved to.
    rows->addLayout(body, 1);
    BuildNavigation();
    body->addWidget(Panel_Control);
    body->addWidget(Panel_Compart);
    BuildWorkArea();
    // Panel_Control and Panel_Compart have fixed widths, so the work area takes whatever width the
    // window has left.
    body->addWidget(AllTabs, 1);
    BuildStatusBar();
    BuildTimers();
}

void TMainForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    MainMenu_System = AddTopMenu(bar, "MainMenuItem_System", 60900, "系统(&S)");
    AddItem(MainMenu_System, "MenuItem_MyPassword", 60100, "修改密码(&P)");
    AddStatusItems(AddSubmenu(MainMenu_System, "N18", 60092, "我的状态"), "");
    AddSeparator(MainMenu_System, "N3");
    AddItem(MainMenu_System, "MenuItem_Quit", 60098, "退出(&Q)");

    QMenu* view = AddTopMenu(bar, "MainMenuItem_View", 60101, "查看(&V)");
    MenuItem_IsToolBar = AddItem(view, "MenuItem_IsToolBar", 60102, "工具栏(&T)");
    MenuItem_IsToolBar->setCheckable(true);
    MenuItem_IsStatusBar = AddItem(view, "MenuItem_IsStatusBar", 60103, "状态栏(&S)");
    MenuItem_IsStatusBar->setCheckable(true);
    AddItem(view, "MenuItem_FilterQueue", 60108, "过滤队列(&V)");
    QMenu* sort = AddSubmenu(view, "N26", 60109, "访客排序");
    // The rows stand in menu order and the Tags do not follow it: 60117 is followed by 60119 and
    // 60120, and then comes 60118. A Tag therefore cannot be worked out from the position of an
    // item.
    struct Sort
    {
        const char* name;
        int tag;
        const char* caption;
    };
    static constexpr Sort kSorts[] = {
        {"ActionSortByState", 60110, "按访客状态"},
        {"ActionSortByID", 60111, "按访客ID"},
        {"ActionSortByName", 60112, "按访客姓名"},
        {"ActionSortByCount", 60113, "按访问次数"},
        {"ActionSortByIP", 60114, "按IP地址"},
        {"ActionSortByArea", 60115, "按地理位置"},
        {"ActionSortByEnterTime", 60116, "按进入时刻"},
        {"ActionSortByWaitTime", 60117, "按等待时间"},
        {"ActionSortByLastMsgTime", 60119, "按最后消息"},
        {"ActionSortByLeaveTime", 60120, "按离开时刻"},
        {"ActionSortByOperator", 60118, "按接待的客服"},
        {"ActionSortByCurrentPage", 60121, "按当前访问页面"},
        {"ActionSortByLanguage", 60122, "按访客端语种排序"},
    };
    // The exclusive group leaves at most one sort order checked. None is checked here, so the menu
    // starts without a mark until other code sets one.
    auto* sorts = new QActionGroup(sort);
    for (const Sort& item : kSorts)
        sorts->addAction(AddItem(sort, item.name, item.tag, item.caption))->setCheckable(true);

    QMenu* favor = AddTopMenu(bar, "MenuItem_Favor", 60123, "收藏(&A)");
    AddItem(favor, "MenuItem_AddFavor", 60124, "添加到收藏夹(&A)");
    AddItem(favor, "MenuItem_FavorMgr", 60125, "整理收藏夹(&O)");
    AddSeparator(favor, "N45");

    QMenu* tools = AddTopMenu(bar, "MainMenuItem_Tools", 60126, "工具(&T)");
    AddItem(tools, "MenuItem_FAQUrlMgr", 60127, "常用语管理");
    AddItem(tools, "s1", 60128, "常用链接管理");
    AddItem(tools, "Menu_FFreUFileManger", 60129, "常用文件管理");
    AddSeparator(tools, "N44");
    AddItem(tools, "N23", 60902, "名片分类管理");
    AddSeparator(tools, "N20");
    AddItem(tools, "MenuItem_Prevent", 60132, "访客阻止设置(&P)");
    AddItem(tools, "N19", 60133, "自动应答设置(&A)");
    AddSeparator(tools, "N22");
    AddItem(tools, "MenuItem_ToolOption", 60134, "选项(&O)");

    QMenu* help = AddTopMenu(bar, "MainMenuItem_Help", 60901, "帮助(&H)");
    // A hidden item is still built with its name and Tag, so it can be found and shown later
    // without changing the order of the menu. Leaving it out instead would make a search by its
    // name return null.
    AddItem(help, "N39", 60135, "帮助(&H)")->setVisible(false);
    AddItem(help, "N8", 60136, "技术支持(&S)")->setVisible(false);
    AddItem(help, "N41", 60137, "关于Quorlex(&A)");
    AddItem(help, "N46", 60138, "在线联系Quorlex(&L)")->setVisible(false);
    AddItem(help, "N24", 0, "Deactive")->setVisible(false);
    AddItem(help, "Active1", 0, "Active")->setVisible(false);

    QMenu* language = AddTopMenu(bar, "MainMenu_Language", 99, "Language");
    language->menuAction()->setVisible(false);
    auto* languages = new QActionGroup(language);
    // The names and the captions run parallel to LanguageItems. The loop goes by the size of that
    // array, so both lists need at least as many entries as it has. The items share Tag 0, which
    // leaves the index or the name to tell one language from another.
    const char* names[] = {"MainMenuItem_Chin1", "MainMenuItem_English1", "MainMenuItem_Japanese1",
                           "MainMenuItem_China_TW"};
    const char* captions[] = {"China(Simplified)--简体中文", "English", "Japanese", "China(Traditional)--繁体中文"};
    for (std::size_t index = 0; index < LanguageItems.size(); ++index) {
        LanguageItems[index] = AddItem(language, names[index], 0, captions[index]);
        LanguageItems[index]->setCheckable(true);
        languages->addAction(LanguageItems[index]);
    }

    // The icon styles: a test menu, never shown.
    QMenu* styles = AddTopMenu(bar, "N50", 0, "图标样式(测试)");
    styles->menuAction()->setVisible(false);
    auto* styleGroup = new QActionGroup(styles);
    // Each std::pair is written out so that its string literals become const char* and all the
    // pairs have one type; the loop could not deduce a type from bare inner braces.
    for (const auto& [name, caption] : {std::pair{"MainMenuItem_Style1", "样式1"}, std::pair{"MainMenuItem_Style2", "样式2"},
                                        std::pair{"MainMenu_Skin_User", "自定义.."}}) {
        QAction* item = AddItem(styles, name, 0, caption);
        item->setCheckable(true);
        styleGroup->addAction(item);
    }
    // The style items are kept in no member, so the first is looked up again by its object name,
    // down through the menu bar and its menus. The result is used without a null check: the name
    // here must stay equal to the one in the list above.
    findChild<QAction*>("MainMenuItem_Style1")->setChecked(true);

    PopupMenu_Status = Named(new QMenu(this), "PopupMenu_Status");
    AddStatusItems(PopupMenu_Status, "2");

    // Names are unique but Tags are shared between menus: the exit item here has 60098 like
    // MenuItem_Quit, and the state submenu has 60092 like N18. A command can thus be recognised by
    // its Tag from either menu, while a search by Tag may match more than one action.
    PopupMenu_TrayIconMenu = Named(new QMenu(this), "PopupMenu_TrayIconMenu");
    AddItem(PopupMenu_TrayIconMenu, "TIMenuItem_MainForm", 60097, "显示主窗口(&M)");
    AddStatusItems(AddSubmenu(PopupMenu_TrayIconMenu, "MenuItem_MyState3", 60092, "我的状态"), "3");
    AddItem(PopupMenu_TrayIconMenu, "N49", 60090, "隐藏消息提示框");
    AddItem(PopupMenu_TrayIconMenu, "TIMenuItem_WebIndex", 60091, "Quorlex主页");
    AddSeparator(PopupMenu_TrayIconMenu, "N12");
    AddItem(PopupMenu_TrayIconMenu, "TIMenuItem_Exit", 60098, "退出(&Q)");

    PopupMenu_SendUpMessage = Named(new QMenu(this), "PopupMenu_SendUpMessage");
    QMenu* visitor = PopupMenu_SendUpMessage;
    AddItem(visitor, "MenuItem_InvitedChating2", 60078, "邀请访客(&D)");
    AddItem(visitor, "MenuItem_InitiatedChating2", 60079, "主动对话(&F)");
    AddSeparator(visitor, "N2");
    AddItem(visitor, "MenuItem_PickVisitor2", 60080, "接受对话(&A)");
    AddItem(visitor, "MenuItem_EndChating2", 60081, "结束对话(&C)");
    AddSeparator(visitor, "N16");
    AddItem(visitor, "MenuItem_TransferChating2", 60082, "传送对话(&T)");
    AddItem(visitor, "MenuItem_ResponseTransferChating2", 60083, "响应传送(&R)");
    AddSeparator(visitor, "N6");
    AddItem(visitor, "MenuItem_Monitor2", 60084, "监控客服(&M)");
    AddItem(visitor, "MenuItem_UnMonitor2", 60085, "取消监控(&U)");
    AddItem(visitor, "MenuItem_CloseOperator2", 60086, "关闭客服(&S)");
    AddSeparator(visitor, "N17");
    AddItem(visitor, "MenuItem_PreventVID", 60087, "阻止该访客ID(&I)");
    AddItem(visitor, "MenuItem_PreventIP", 60088, "阻止IP(&P)");
    AddItem(visitor, "MenuItem_UnPrevent", 60089, "取消阻止(&Q)")->setVisible(false);

    PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
    AddItem(PopupMenu2, "NCloseOp", 60157, "关闭客服(&C)");

    // The second callback given to Balloon_S1 below reads this member when it is called, not when
    // it is made, so the icon has to exist before any balloon asks for its geometry.
    CoolTrayIcon1 = Named(new Platform::TCoolTrayIcon(this), "CoolTrayIcon1");
    CoolTrayIcon1->SetPopupMenu(PopupMenu_TrayIconMenu);
    CoolTrayIcon1->SetIconList(Platform::StatusTrayIcons());
    CoolTrayIcon1->SetCycleList(Platform::FlashingTrayIcons());
    // The handle is made after the layout: the balloons ask for it when they post.
    Balloon_S1 = std::make_unique<Balloon_S>([this] { return Handle(); }, [this] { return CoolTrayIcon1->Geometry(); });
}

void TMainForm::BuildToolBar()
{
    // The outer panel holds three things from left to right: ToolBar4 with the buttons, a spacer,
    // and Panel22. The buttons therefore go into bar, not into Panel_ToolBar itself.
    Panel_ToolBar = NewPanel(this, "Panel_ToolBar", new QHBoxLayout);
    auto* bar = NewPanel(Panel_ToolBar, "ToolBar4", new QHBoxLayout);
    bar->layout()->setSpacing(2);
    Panel_ToolBar->layout()->addWidget(bar);
    // Buttons and the separators after them; a separator has no caption.
    struct Tool
    {
        const char* name;
        int tag;
        const char* caption;
    };
    // A row without a caption becomes a QFrame line and its tag is ignored. ToolButton2 is such a
    // row, so despite its name a search for a QToolButton called ToolButton2 finds nothing. The
    // Tags also differ from those of the visitor menu: 邀请访客 is 60980 here and 60078 there.
    static constexpr Tool kTools[] = {
        {"ToolButtonInvitedChating", 60980, "邀请访客"},
        {"ToolButton2", 0, nullptr},
        {"ToolButtonInitiatedChating", 60981, "主动对话"},
        {"ToolButton9", 0, nullptr},
        {"ToolButtonPickVisitor", 60982, "接受对话"},
        {"ToolButton3", 0, nullptr},
        {"ToolButtonEndChating", 60983, "结束对话"},
        {"ToolButton14", 0, nullptr},
        {"ToolButtonTransferChating", 60984, "传送对话"},
        {"ToolButton10", 0, nullptr},
        {"ToolButtonAcceptTransferChating", 60985, "响应传送"},
        {"ToolButton13", 0, nullptr},
        {"ToolButton_Monitor", 60986, "监控客服"},
        {"ToolButton18", 0, nullptr},
        {"ToolButton_UnMonitor", 60987, "取消监控"},
        {"ToolButton16", 0, nullptr},
        {"ToolButton_CloseOperator", 60988, "关闭客服"},
        {"ToolButton6", 0, nullptr},
        {"ToolButton_Filter", 60989, "过滤队列"},
        {"ToolButton5", 0, nullptr},
    };
    for (const Tool& tool : kTools) {
        if (tool.caption != nullptr)
            AddToolButton(bar, tool.name, tool.tag, tool.caption);
        else
            AddToolSeparator(bar, tool.name);
    }
    // This button stands outside the table because it needs a menu. With InstantPopup a press
    // opens the menu at once and triggers no action of the button's own. setMenu does not take
    // ownership: PopupMenu_Status stays a child of the form.
    ToolButton_MyState2 = AddToolButton(bar, "ToolButton_MyState2", 60903, "我的状态");
    ToolButton_MyState2->setMenu(PopupMenu_Status);
    ToolButton_MyState2->setPopupMode(QToolButton::InstantPopup);
    AddToolSeparator(bar, "ToolButton4");
    AddToolSeparator(bar, "ToolButton11");
    // The spacer takes the spare width, which keeps the buttons at the left and pushes Panel22 to
    // the right edge. It is added as an item because the plain QLayout returned by layout() has no
    // addStretch.
    Panel_ToolBar->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding));
    auto* banner = NewPanel(Panel_ToolBar, "Panel22", new QHBoxLayout);
    banner->layout()->addWidget(Ui::NewLabel(banner, "Image_Eng"));
    Panel_ToolBar->layout()->addWidget(banner);
}

void TMainForm::BuildNavigation()
{
    Panel_Control = NewPanel(this, "Panel_Control", new QVBoxLayout);
    Panel_Control->setFixedWidth(kNavigationWidth);
    AdvNavBar1 = Named(new QToolBox(Panel_Control), "AdvNavBar1");
    struct Item
    {
        int tag;
        const char* caption;
    };
    static constexpr Item kSetItems[] = {{60402, "网页代码"}, {60403, "风格设置"}, {60416, "客服管理"},
                                         {60419, "通知客服"}, {60405, "公司信息"}, {60406, "本人信息"}};
    static constexpr Item kChatItems[] = {{60412, "访客对话"}, {60413, "客服对话"}, {60414, "对话记录"},
                                          {60415, "访客留言"}, {60417, "数据分析"}, {60404, "访客名片"}};
    // Works for both tables, whatever their length. Each Tag is stored in the item that was just
    // appended: after the third addItem count() is 3, so the item is at row 2. Selecting row 0 at
    // the end gives each list a current row from the start.
    const auto fill = [](QListWidget* bar, const auto& items) {
        for (const Item& item : items) {
            bar->addItem(QString::fromUtf8(item.caption));
            bar->item(bar->count() - 1)->setData(Ui::kItemTagRole, item.tag);
        }
        bar->setCurrentRow(0);
    };
    InspectorBar_Set = Named(new QListWidget(AdvNavBar1), "InspectorBar_Set", 60401);
    fill(InspectorBar_Set, kSetItems);
    // Rows count from 0, so row 3 of kSetItems is the one with Tag 60419. Changing the order of
    // that table would hide another item. A hidden row still counts, so the items after it stay at
    // rows 4 and 5.
    InspectorBar_Set->item(3)->setHidden(true);
    InspectorBar_Chat = Named(new QListWidget(AdvNavBar1), "InspectorBar_Chat", 60411);
    fill(InspectorBar_Chat, kChatItems);
    AdvNavBar1->addItem(InspectorBar_Set, QStringLiteral("配置管理"));
    AdvNavBar1->addItem(InspectorBar_Chat, QStringLiteral("对话管理"));
    // Index 1 is InspectorBar_Chat, the second one added. Its row 0, the visitor chat with Tag
    // 60412, is current, which agrees with BuildWorkArea ending on page 0 of AllTabs, the ChatTab.
    AdvNavBar1->setCurrentIndex(1);
    Panel_Control->layout()->addWidget(AdvNavBar1);

    auto* ad = NewPanel(Panel_Control, "Panel_Ad", new QVBoxLayout);
    // The server's advertisement: a web page of its own, no page script, no session.
    ad->layout()->addWidget(Named(new Platform::TCppWebBrowser(ad, Platform::BrowserContent::ClientPages), "CppWebBrowser_Ad"));
    auto* close = Named(new QPushButton(QStringLiteral("关闭"), ad), "Button2", 60013);
    ad->layout()->addWidget(close);
    ad->hide();
    Panel_Control->layout()->addWidget(ad);

    Panel_Compart = NewPanel(this, "Panel_Compart", new QVBoxLayout);
    // The strip is 8 pixels wide, and the button and the picture in it are held to the same width;
    // by their own size hints they could ask for more than the strip has. The stretch at the end
    // keeps both at the top.
    Panel_Compart->setFixedWidth(8);
    auto* fold = Named(new QToolButton(Panel_Compart), "Panel_DisMenu");
    fold->setText(QStringLiteral("<"));
    fold->setAutoRaise(true);
    fold->setFixedWidth(8);
    Panel_Compart->layout()->addWidget(fold);
    QLabel* foldPicture = Ui::NewLabel(Panel_Compart, "Image_HideOrShow");
    foldPicture->setPixmap(Panel_Compart->style()->standardIcon(QStyle::SP_ArrowLeft).pixmap(8, 16));
    foldPicture->setFixedWidth(8);
    Panel_Compart->layout()->addWidget(foldPicture);
    static_cast<QVBoxLayout*>(Panel_Compart->layout())->addStretch();
}

// Fills AllTabs page by page, and the order fixes the indexes: 0 is ChatTab, 1 is
// ChatWithOperatorTab, and the web pages follow from 2 in the order of kWebPages. The helpers
// called on the way run once the widgets named just before them exist, so moving a call up may
// leave it with unset members.
void TMainForm::BuildWorkArea()
{
    AllTabs = Named(new QStackedWidget(this), "AllTabs");

    // The visitor chat: the queue above, the visitor's pages and the canned data below.
    auto* chatTab = Named(new QWidget(AllTabs), "ChatTab");
    auto* chatLayout = new QVBoxLayout(chatTab);
    chatLayout->setContentsMargins(2, 2, 2, 2);
    // Two splitters are nested: this vertical one holds the queue above and Splitter2 below, and
    // Splitter2 holds the chat column and the canned data side by side. A child made with a
    // splitter as its parent already joins it; the later addWidget call settles its place as the
    // last one.
    auto* split = Named(new QSplitter(Qt::Vertical, chatTab), "Splitter3");
    AdvColumnGrid_Queue = Named(new QTableView(split), "AdvColumnGrid_Queue", 60501);
    // Dragging the splitter stops at this height, short of collapsing the queue altogether, which
    // a QSplitter allows by default.
    AdvColumnGrid_Queue->setMinimumHeight(kQueueMinimumHeight);
    AdvColumnGrid_Queue->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvColumnGrid_Queue->verticalHeader()->hide();
    split->addWidget(AdvColumnGrid_Queue);

    auto* lower = Named(new QSplitter(Qt::Horizontal, split), "Splitter2");
    auto* chatColumn = Named(new QWidget(lower), "Panel_VisitorChat");
    auto* chatColumnLayout = new QVBoxLayout(chatColumn);
    chatColumnLayout->setContentsMargins(0, 0, 0, 0);
    PageControl_VisitorActivity = Named(new QTabWidget(chatColumn), "PageControl_VisitorActivity");
    // The filter goes on the tab bar because that is the widget that acts on the wheel, not the
    // tab widget around it. The tab widget is its parent, so the filter lives as long as the bar
    // it watches. PageControl1 below gets no such filter and keeps Qt's own behaviour.
    PageControl_VisitorActivity->tabBar()->installEventFilter(new TabsTakeNoWheel(PageControl_VisitorActivity));
    QWidget* chatSheet = NewTab(PageControl_VisitorActivity, "TabSheet_Chat", 60904, "对话");
    CppWebBrowser_Display = Named(new Platform::TCppWebBrowser(chatSheet), "CppWebBrowser_Display");
    chatSheet->layout()->addWidget(CppWebBrowser_Display);
    QWidget* trail = NewTab(PageControl_VisitorActivity, "TabSheet_VisitorInfo", 60905, "访问轨迹");
    auto* reference = Named(new QPlainTextEdit(trail), "Memo_Reference");
    reference->setReadOnly(true);
    reference->setMaximumHeight(kReferenceMemoHeight);
    trail->layout()->addWidget(reference);
    auto* visitSource = new QHBoxLayout;
    QLabel* searchEngine = Ui::NewElidingLabel(trail, "LabelVisitorSearchEngine");
    // The engine's name may take up to 240 pixels; the keyword is added with stretch 1 and gets
    // the rest of the row. Both labels elide, so a long text does not force the page wider.
    searchEngine->setMaximumWidth(kSearchEngineMostWidth);
    visitSource->addWidget(searchEngine);
    visitSource->addWidget(Ui::NewElidingLabel(trail, "LabelVisitorKeyword"), 1);
    static_cast<QVBoxLayout*>(trail->layout())->addLayout(visitSource);
    trail->layout()->addWidget(Named(new QTableView(trail), "AdvColumnGrid_TracingInfo", 60601));
    // The table made just above is not stored in a member here but is already named and placed on
    // the page, so it can be found by its object name from this point on.
    BuildTracingGrid();
    // The customer-record panes: their controls are built by the panes' own units.
    BuildHistoryPane(NewTab(PageControl_VisitorActivity, "TabSheetHistory", 60906, "历史对话"));
    // The argument is evaluated first, so the tab is already in place, with an empty vertical
    // layout, when the pane starts to fill it.
    BuildCardPane(NewTab(PageControl_VisitorActivity, "TabSheetCard", 60907, "访客名片"));
    chatColumnLayout->addWidget(PageControl_VisitorActivity, 1);

    // What the visitor is typing, while live typing is on.
    auto* instant = NewPanel(chatColumn, "Panel_InstantMsg", new QVBoxLayout);
    auto* instantMemo = Named(new QPlainTextEdit(instant), "Memo_InstantTypingMsg");
    instantMemo->setReadOnly(true);
    instantMemo->setMaximumHeight(kInstantMemoHeight);
    instant->layout()->addWidget(instantMemo);
    instant->hide();
    chatColumnLayout->addWidget(instant);

    auto* sendAll = NewPanel(chatColumn, "Panel_Chat_Send_All", new QVBoxLayout);
    auto* tools = NewPanel(sendAll, "Panel_ChatTools", new QHBoxLayout);
    // These tools are kept in no member and are reached by object name. Their Tags skip 60020, so
    // a Tag does not follow from a tool's place in the row. The written-out std::tuple serves the
    // same purpose as the pairs in BuildMenus.
    for (const auto& [name, tag, caption] : {std::tuple{"ToolButton_Font", 60016, "字体"},
                                              std::tuple{"ToolButton_Capture", 60017, "截屏"},
                                              std::tuple{"ToolButton_File", 60018, "传送文件"},
                                              std::tuple{"ToolButton_ViewInstantTyping", 60019, "实时查看"},
                                              std::tuple{"ToolButton_SendQuestionary", 60021, "信息收集"}}) {
        auto* tool = Named(new QToolButton(tools), name, tag);
        tool->setText(QString::fromUtf8(caption));
        tool->setAutoRaise(true);
        tools->layout()->addWidget(tool);
    }
    static_cast<QHBoxLayout*>(tools->layout())->addStretch();
    sendAll->layout()->addWidget(tools);
    auto* send = NewPanel(sendAll, "Panel_Chat_Send", new QHBoxLayout);
    // RichEdit_OP_SendMsg has the same Tag, 88888, so the Tag does not tell the two message boxes
    // apart; the name does.
    RichEdit_MsgInput = Named(new TrichEdit1(send), "RichEdit_MsgInput", 88888);
    RichEdit_MsgInput->setMaximumHeight(kMessageInputHeight);
    SetMessageFont(RichEdit_MsgInput);
    send->layout()->addWidget(RichEdit_MsgInput);
    // Index 0 is the input box, which must already be in the layout for the stretch to apply to
    // it. The button column comes in at index 1 with stretch 0, so extra width goes to the text.
    static_cast<QHBoxLayout*>(send->layout())->setStretch(0, 1);
    auto* sendButtons = NewPanel(send, "Panel_SendButtons", new QVBoxLayout);
    auto* sendButton = Named(new QToolButton(sendButtons), "AdvToolButton_SendMsg", 60023);
    sendButton->setText(QStringLiteral("发送"));
    sendButton->setMinimumWidth(kSendButtonWidth);
    sendButtons->layout()->addWidget(sendButton);
    auto* sendKey = Named(new QToolButton(sendButtons), "SpeedButton_SetSendMsgKey");
    sendKey->setText(QStringLiteral("↓"));
    sendKey->hide();
    sendButtons->layout()->addWidget(sendKey);
    static_cast<QVBoxLayout*>(sendButtons->layout())->addStretch();
    send->layout()->addWidget(sendButtons);
    sendAll->layout()->addWidget(send);
    sendAll->layout()->addWidget(NewInputNote(sendAll, "Label_MsgInputNote"));
    sendAll->layout()->addWidget(Ui::NewLabel(sendAll, "Label_InstantTypingTip"));
    chatColumnLayout->addWidget(sendAll);
    lower->addWidget(chatColumn);

    PageControl1 = Named(new QTabWidget(lower), "PageControl1");
    QWidget* faq = NewTab(PageControl1, "TabSheet1", 60024, "常用语");
    auto* searchRow = NewPanel(faq, "Panel_SearchStr", new QHBoxLayout);
    auto* search = Named(new QLineEdit(searchRow), "AdvEditBtn_SearchStr", 60304);
    search->setPlaceholderText(QStringLiteral("请输入关键字"));
    searchRow->layout()->addWidget(search);
    searchRow->layout()->addWidget(NewExpandButton(searchRow, "Button_ExpandFAQTree"));
    faq->layout()->addWidget(searchRow);
    TreeView_FAQTree = NewTree(faq, "TreeView_FAQTree");
    faq->layout()->addWidget(TreeView_FAQTree);
    QWidget* urls = NewTab(PageControl1, "TabSheet2", 60025, "常用链接");
    auto* push = NewPanel(urls, "Panel_PushUrl", new QHBoxLayout);
    auto* url = Named(new QLineEdit(push), "Edit_Url");
    Ui::LimitEditLength(*url, kPushUrlMaxLength);
    // The field starts with a bare scheme, not empty, so a test for an empty text does not
    // recognise a field the operator has left untouched.
    url->setText(QStringLiteral("http://"));
    push->layout()->addWidget(url);
    auto* pushButton = Named(new QToolButton(push), "Button_Push", 60026);
    pushButton->setText(QStringLiteral("推送"));
    pushButton->setToolTip(QStringLiteral("推送链接给访客"));
    push->layout()->addWidget(pushButton);
    push->layout()->addWidget(NewExpandButton(push, "Button_ExpandUrlTree"));
    urls->layout()->addWidget(push);
    TreeView_UrlTree = NewTree(urls, "TreeView_UrlTree");
    urls->layout()->addWidget(TreeView_UrlTree);
    QWidget* files = NewTab(PageControl1, "TabSheet3", 60027, "常用文件");
    TreeView_FFile = NewTree(files, "TreeView_FFile");
    files->layout()->addWidget(TreeView_FFile);
    // This menu and PopupMenu3 are children of the form and are attached to no widget here. Code
    // that opens them has to look them up by name.
    auto* refresh = Named(new QMenu(this), "FAQ_Reful");
    AddItem(refresh, "FAQ_CUR_CacheRefur", 60150, "刷新");
    auto* fileMenu = Named(new QMenu(this), "PopupMenu3");
    AddItem(fileMenu, "N47", 60149, "下载此文件");
    // Every canned-data tab stays readable however much room the record panes ask for.
    PageControl1->setUsesScrollButtons(false);
    // Both settings are needed. Without scroll buttons the tab bar's minimum width covers all its
    // tabs, and without eliding each tab counts with its full caption. The splitter therefore
    // cannot squeeze the tabs until their captions are cut.
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    lower->addWidget(PageControl1);
    // The indexes follow the order of the addWidget calls: 0 is the chat column and 1 the canned
    // data, so extra width goes mainly to the chat. In the outer splitter below, 0 is the queue
    // and 1 the lower half, which is favoured there.
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 1);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    chatLayout->addWidget(split, 1);

    auto* strip = NewPanel(chatTab, "Panel_NavigationStrip", new QHBoxLayout);
    // These three boxes are only named, while the fourth, ComboBox_WaitForEvalue, is also kept in
    // a member. The order of the names is their order in the strip.
    for (const char* name : {"ComboBox_ChatWithMe", "ComboBox_TransferChat", "ComboBox_WaitFor"})
        strip->layout()->addWidget(Named(new QComboBox(strip), name));
    ComboBox_WaitForEvalue = Named(new QComboBox(strip), "ComboBox_WaitForEvalue");
    strip->layout()->addWidget(ComboBox_WaitForEvalue);
    chatLayout->addWidget(strip);
    AllTabs->addWidget(chatTab);
    BuildQueueGrid();
    BindCannedData();

    // The chat between operators.
    auto* operatorTab = Named(new QWidget(AllTabs), "ChatWithOperatorTab");
    auto* operatorLayout = new QHBoxLayout(operatorTab);
    operatorLayout->setContentsMargins(2, 2, 2, 2);
    auto* operatorSplit = Named(new QSplitter(Qt::Horizontal, operatorTab), "Splitter4");
    TreeViewGroup = NewTree(operatorSplit, "TreeViewGroup");
    // With this policy the tree opens no menu itself but emits customContextMenuRequested, so a
    // right click does nothing until a slot is connected to that signal.
    TreeViewGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    operatorSplit->addWidget(TreeViewGroup);
    auto* talk = Named(new QWidget(operatorSplit), "Panel_OPChat");
    auto* talkLayout = new QVBoxLayout(talk);
    talkLayout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser_OPMsgs = Named(new Platform::TCppWebBrowser(talk), "CppWebBrowser_OPMsgs");
    talkLayout->addWidget(CppWebBrowser_OPMsgs, 1);
    // Both chat views, CppWebBrowser_Display and CppWebBrowser_OPMsgs, exist from here on; before
    // this point the second member has not been set.
    BindChatViews();
    ComboBox_Operator = Named(new QComboBox(talk), "ComboBox_Operator");
    Ui::KeepComboNarrow(*ComboBox_Operator);
    talkLayout->addWidget(ComboBox_Operator);
    talkLayout->addWidget(NewInputNote(talk, "Label_OPRecipientNote"));
    auto* talkTools = NewPanel(talk, "Panel_OPTools", new QHBoxLayout);
    auto* operatorFont = Named(new QToolButton(talkTools), "ToolButton_OpFont", 60016);
    operatorFont->setText(QStringLiteral("字体"));
    operatorFont->setAutoRaise(true);
    talkTools->layout()->addWidget(operatorFont);
    auto* fileAction = Named(new QAction(QStringLiteral("传送文件"), this), "ActionTransferFileToOperator", 60018);
    auto* operatorFile = Named(new QToolButton(talkTools), "ToolButtonTransferFileToOperator", 60018);
    // The button takes its text, tool tip and enabled state from the action, and a click triggers
    // the action. That is why no text is set on it, and why it should be disabled through the
    // action. Button and action have separate names but share Tag 60018 with ToolButton_File of
    // the visitor chat.
    operatorFile->setDefaultAction(fileAction);
    operatorFile->setAutoRaise(true);
    talkTools->layout()->addWidget(operatorFile);
    static_cast<QHBoxLayout*>(talkTools->layout())->addStretch();
    talkLayout->addWidget(talkTools);
    auto* talkSend = new QHBoxLayout;
    RichEdit_OP_SendMsg = Named(new TrichEdit1(talk), "RichEdit_OP_SendMsg", 88888);
    RichEdit_OP_SendMsg->setMaximumHeight(kMessageInputHeight);
    SetMessageFont(RichEdit_OP_SendMsg);
    talkSend->addWidget(RichEdit_OP_SendMsg, 1);
    auto* operatorSend = Named(new QToolButton(talk), "AdvToolButton_OPSendMsg", 60076);
    operatorSend->setText(QStringLiteral("发送"));
    // The button keeps its own height and sits at the bottom edge of the input box instead of
    // being stretched along it.
    talkSend->addWidget(operatorSend, 0, Qt::AlignBottom);
    talkLayout->addLayout(talkSend);
    talkLayout->addWidget(NewInputNote(talk, "Label_OPMsgInputNote"));
    operatorSplit->addWidget(talk);
    // Index 1 is the talk panel. The tree at index 0 has no stretch, so it keeps its width when
    // the window grows and the talk panel takes the difference.
    operatorSplit->setStretchFactor(1, 1);
    operatorLayout->addWidget(operatorSplit);
    AllTabs->addWidget(operatorTab);

    for (const NavigationRules::WebPage& page : NavigationRules::kWebPages)
        NewWebPage(AllTabs, page.page, page.frame);
    AllTabs->setCurrentIndex(0);
}

void TMainForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    for (std::size_t panel = 0; panel < StatusBar1Panels.size(); ++panel) {
        auto* label = Ui::NewElidingLabel(bar, ("StatusBar1Panel" + std::to_string(panel)).c_str());
        // Panel 0 keeps its width: the page progress is drawn over it and its messages come and go. The
        // others grow to a longer text (a traffic count in English) while the window has room, and elide
        // beyond it.
        if (panel == 0 || kStatusPanelWidths[panel] == 0)
            label->setFixedWidth(kStatusPanelWidths[panel]);
        else
            label->setMinimumWidth(kStatusPanelWidths[panel]);
        // The visibility is set before the label joins the bar: QStatusBar shows a widget it is
        // given unless that widget was hidden explicitly. With the widths above, panel 0 is fixed
        // at 170, panel 1 is hidden, and panel 2 starts at 140 and may grow.
        label->setVisible(kStatusPanelWidths[panel] > 0);
        bar->addWidget(label);
        StatusBar1Panels[panel] = label;
    }
    StatusBar1Panels[0]->setText(Ui::Q(Language::UserText(50150, u"就绪")));
}

void TMainForm::BuildTimers()
{
    // One row describes one timer. The first field points to the form's member that will hold the
    // timer and the last to the method to call, so a new timer needs a row here and no further
    // code in this function.
    struct Design
    {
        QTimer* TMainForm::*timer;
        const char* name;
        int intervalMs;
        bool enabled;
        void (TMainForm::*handler)();
    };
    // Intervals and start states as designed; FormCreate decides Get_FAQURL_TIMER's. Timer_Hint has no use.
    static constexpr Design kTimers[] = {
        {&TMainForm::Timer_Clock, "Timer_Clock", 1000, true, &TMainForm::Timer_ClockTimer},
        {&TMainForm::Timer_ComboBoxFlash, "Timer_ComboBoxFlash", 500, true, &TMainForm::Timer_ComboBoxFlashTimer},
        {&TMainForm::Timer_ClearInstantTyping, "Timer_ClearInstantTyping", 3000, false,
         &TMainForm::Timer_ClearInstantTypingTimer},
        {&TMainForm::Timer_AudoStatus, "Timer_AudoStatus", 5000, true, &TMainForm::Timer_AudoStatusTimer},
        {&TMainForm::Timer_KeepSession, "Timer_KeepSession", 30000, true, &TMainForm::Timer_KeepSessionTimer},
        {&TMainForm::Timer_ReLogin, "Timer_ReLogin", 0, false, &TMainForm::Timer_ReLoginTimer},
        {&TMainForm::Timer_RePlaySound, "Timer_RePlaySound", 15000, false, &TMainForm::Timer_RePlaySoundTimer},
        {&TMainForm::Timer_ForceClose, "Timer_ForceClose", 2000, false, &TMainForm::Timer_ForceCloseTimer},
        {&TMainForm::Timer_ReDrawGridRow, "Timer_ReDrawGridRow", 200, true, &TMainForm::Timer_ReDrawGridRowTimer},
        {&TMainForm::Get_FAQURL_TIMER, "Get_FAQURL_TIMER", 15000, false, &TMainForm::Get_FAQURL_TIMERTimer},
        {&TMainForm::TimerCancelFileUpdate, "TimerCancelFileUpdate", 300, true, &TMainForm::TimerCancelFileUpdateTimer},
        {&TMainForm::Timer_GetTrusfulURL, "Timer_GetTrusfulURL", 2000, true, &TMainForm::Timer_GetTrusfulURLTimer},
        {&TMainForm::Timer_Hint, "Timer_Hint", 10000, false, nullptr},
    };
    for (const Design& design : kTimers) {
        auto* timer = Named(new QTimer(this), design.name);
        // The interval is set for timers that are not started as well, so a later start() without
        // an argument uses the value from the table.
        timer->setInterval(design.intervalMs);
        // The dot binds tighter than ->*, so this reads as this->*(design.timer): the row picks
        // the member and the member receives the new timer. The form is also the timer's parent
        // and deletes it.
        this->*design.timer = timer;
        // A null handler means the timer is made and stored but connected to nothing, which is the
        // case for the Timer_Hint row.
        if (design.handler != nullptr)
            connect(timer, &QTimer::timeout, this, design.handler);
        // Timers fire from the event loop only, so none runs before FormCreate has ended.
        if (design.enabled)
            timer->start();
    }
}

} // namespace Kelmaride::Quorlex

/*
 * Builds a three-page dialog for blocking visitors and keeps its two local lists in step with the
 * agent. The tab bar is hidden and the dialog opens on the server page, a web view that
 * ShowServerPreventIP points at one IP before it runs the dialog. The show event fills the local
 * lists from the process-wide block lists. After that, an add or remove changes the list widget
 * and the agent together, without reading the block lists again.
 */
#include "ui/options/unitpreventform.h"

#include <array>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "business/blocklists.h"
#include "business/chatinfo.h"
#include "comm/up/lmuwebsite.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/cppwebbrowser.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"
#include "ui/options/notice.h"
#include "ui/web/unitwebpageframe.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;

// Zero-based position in the order of the addTab calls: IP list 0, visitor ID list 1, server page
// 2. Reordering those calls without changing this value would open the dialog on another page.
constexpr int kServerPage = 2;

// The two widgets of a page that the click handlers need later. The page owns them as their Qt
// parent; copying this struct copies pointers only.
struct ListPage
{
    QListWidget* list;
    QLineEdit* edit;
};

// One local list's page: the list, the field with its caption, add and remove, and the note.
ListPage BuildListPage(QWidget* page, const char* list, const char* edit, const char* caption, int captionTag,
                       std::array<const char*, 2> buttons, std::array<int, 2> buttonTags, const char* noteName,
                       int noteTag, const QString& note, QPushButton*& add, QPushButton*& remove)
{
    ListPage parts{Named(new QListWidget(page), list), Named(new QLineEdit(page), edit)};
    // The buttons go back through the reference parameters because the constructor connects each
    // page's pair to different handlers.
    add = Named(new QPushButton(QStringLiteral("添加"), page), buttons[0], buttonTags[0]);
    remove = Named(new QPushButton(QStringLiteral("移除"), page), buttons[1], buttonTags[1]);
    auto* label = Ui::NewLabel(page, noteName, noteTag, note);
    label->setWordWrap(true);
    auto* grid = new QGridLayout(page);
    // The list covers rows 0 to 2 of column 0, beside the field in row 0 and the buttons in rows 1
    // and 2; the note takes row 3 across all three columns.
    grid->addWidget(parts.list, 0, 0, 3, 1);
    // The tag also selects the wording: the IP page passes 79004 and gets the IP caption, the ID
    // page passes 0 and gets the visitor ID one. Giving the ID page a tag of its own would switch
    // its caption to the IP text.
    grid->addWidget(Ui::NewLabel(page, caption, captionTag, captionTag == 0 ? QStringLiteral("访客ID：")
                                                                            : QStringLiteral("IP地址：")),
                    0, 1);
    grid->addWidget(parts.edit, 0, 2);
    grid->addWidget(add, 1, 2);
    grid->addWidget(remove, 2, 2);
    grid->addWidget(label, 3, 0, 1, 3);
    return parts;
}

// Replaces the whole content, so rows and selection from an earlier show are lost. Values are read
// as UTF-8 and keep their order.
void Refill(QListWidget* list, const std::vector<std::string>& values)
{
    list->clear();
    for (const std::string& value : values)
        list->addItem(QString::fromStdString(value));
}

// Exact, case-sensitive comparison with the rows on screen, not with the agent's own data. The
// callers trim the text first.
bool Listed(const QListWidget* list, const QString& text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return true;
    }
    return false;
}

} // namespace

TPreventForm::TPreventForm(BusinessAgent& agent, QWidget* owner) : QDialog(owner), agent_(agent)
{
    Ui::SetComponent(this, "PreventForm", 79000);
    setWindowTitle(QStringLiteral("访客阻止设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // Hiding the bar only removes the tabs to click; all three pages are still built, filled and
    // connected.
    PageControl1->tabBar()->hide();

    // Slots 0 and 1 are add and remove of the IP page, 2 and 3 those of the ID page; the
    // connections at the end rely on this order.
    QPushButton* buttons[4];
    // The pages start without a parent; addTab hands them to the tab widget, which deletes them
    // with itself.
    auto* ipPage = Named(new QWidget, "TabSheet1", 79003);
    const ListPage ips = BuildListPage(
        ipPage, "ListBox_IP", "Edit_IP", "Label1", 79004, {"Button3", "Button4"}, {79006, 79007}, "Label2", 79005,
        QStringLiteral("本地IP阻止列表中的设置只对自己有效，并不会对其它客服造成任何影响。访客被阻止后将处于离线状态。"
                       "在重启Quorlex后，该列表将会自动清空。"),
        buttons[0], buttons[1]);
    auto* idPage = Named(new QWidget, "TabSheet2", 79008);
    const ListPage ids = BuildListPage(
        idPage, "ListBox_VID", "Edit_VID", "Label3", 0, {"Button5", "Button6"}, {0, 0}, "Label4", 0,
        QStringLiteral("本地访客ID阻止列表中的设置只对自己有效，并不会对其它客服造成任何影响。访客被阻止后将处于离线状态。"
                       "在重启Quorlex后，该列表将会自动清空。"),
        buttons[2], buttons[3]);
    ListBox_IP = ips.list;
    Edit_IP = ips.edit;
    ListBox_VID = ids.list;
    Edit_VID = ids.edit;

    auto* serverPage = Named(new QWidget, "TabSheet3", 79002);
    CppWebBrowser1 = Named(new Platform::TCppWebBrowser(serverPage, Platform::BrowserContent::ServerPages),
                           "CppWebBrowser1");
    auto* note = Ui::NewLabel(serverPage, "Label5", 79014,
                              QStringLiteral("服务器ip阻止：在设定时间范围内对所有客服有效；阻止访客：阻止后看不到该访客的任何"
                                             "信息；阻止对话：可以看到访客的信息，但不能对话"));
    note->setWordWrap(true);
    auto* serverLayout = new QVBoxLayout(serverPage);
    serverLayout->addWidget(CppWebBrowser1, 1);
    serverLayout->addWidget(note);

    PageControl1->addTab(ipPage, QStringLiteral("本地IP 阻止列表"));
    PageControl1->addTab(idPage, QStringLiteral("本地访客ID阻止列表"));
    PageControl1->addTab(serverPage, QStringLiteral("服务器IP阻止"));
    PageControl1->setCurrentIndex(kServerPage);

    auto* close = Named(new QPushButton(QStringLiteral("关闭"), this), "Button1", 79001);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(closeRow);
    resize(720, 520);

    // There is nothing left to confirm on closing: adds and removes reached the agent when their
    // buttons were clicked.
    connect(close, &QPushButton::clicked, this, [this] { done(Platform::mrOk); });
    connect(buttons[0], &QPushButton::clicked, this, &TPreventForm::Button3Click);
    connect(buttons[1], &QPushButton::clicked, this, &TPreventForm::Button4Click);
    connect(buttons[2], &QPushButton::clicked, this, &TPreventForm::Button5Click);
    connect(buttons[3], &QPushButton::clicked, this, &TPreventForm::Button6Click);
}

TPreventForm::~TPreventForm()
{
    // Before Qt takes the dialog's children down: the engine may still reach the view while its page goes.
    Platform::DestroyBrowsersIn(*this);
}

// The order matters: the proxy is applied before the navigation that should use it, and both come
// before exec, which blocks until the dialog closes.
int TPreventForm::ShowServerPreventIP(const std::string& ip)
{
    ApplyServerPageProxy();
    TWebPageNavigationManager::GetInstance().NavigateServerPreventIP(*CppWebBrowser1, false, ip);
    return exec();
}

void TPreventForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): what the operator changed stays.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TPreventForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    // Copies taken under each list's lock; the lists may change on the agent's side meanwhile.
    Refill(ListBox_IP, IPPrevent::GetInstance().CopyValues());
    Refill(ListBox_VID, VIDPrevent::GetInstance().CopyValues());
}

void TPreventForm::Button3Click()
{
    const QString ip = Edit_IP->text().trimmed();
    if (ip.isEmpty())
        return SayNotice(50112, u"请输入IP地址！");
    if (Listed(ListBox_IP, ip))
        return SayNotice(50113, u"该IP已经被包含在列表中！");
    ListBox_IP->addItem(ip);
    agent_.AddPreventIP(ip.toStdString());
}

// Acts on the current row and does nothing when there is none, as in an empty list.
void TPreventForm::Button4Click()
{
    if (QListWidgetItem* item = ListBox_IP->currentItem()) {
        // The agent is told first because the text comes from the item, which the next line
        // destroys.
        agent_.RemovePreventIP(item->text().toStdString());
        // takeItem only detaches the row and leaves the item to the caller, hence the delete.
        delete ListBox_IP->takeItem(ListBox_IP->row(item));
    }
}

// Same steps as Button3Click on the visitor ID list. The two lists are not compared with each
// other, so the same text may stand in both.
void TPreventForm::Button5Click()
{
    const QString id = Edit_VID->text().trimmed();
    if (id.isEmpty())
        return SayNotice(50114, u"请输入访客ID！");
    if (Listed(ListBox_VID, id))
        return SayNotice(50115, u"该访客ID已经被包含在列表中！");
    ListBox_VID->addItem(id);
    agent_.AddPreventVID(id.toStdString());
}

// Counterpart of Button4Click for visitor IDs, in the same order: agent first, then the item.
void TPreventForm::Button6Click()
{
    if (QListWidgetItem* item = ListBox_VID->currentItem()) {
        agent_.RemovePreventVID(item->text().toStdString());
        delete ListBox_VID->takeItem(ListBox_VID->row(item));
    }
}

} // namespace Kelmaride::Quorlex

/*
 * Builds the proxy part of a dialog as three sibling panels and moves values between its edits and
 * ProxyFields. Fill puts stored values into the edits, and Typed reads them back with the host and
 * port trimmed. Show decides which panels are visible, usually from the mode that ModeOfChosenType
 * derives from the list. StartTest hands the typed values to the tester directly, so a test does
 * not need the settings to be stored first.
 */
#include "ui/login/proxypanel.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/appconfig.h"
#include "app/proxyconfig.h"
#include "app/serverconfig.h"
#include "comm/threads/proxytester.h"
#include "platform/text.h"
#include "ui/common/components.h"

namespace Kelmaride::Quorlex {

namespace {

// Enough digits for the highest TCP port, 65535.
constexpr int kMaxPortLength = 5;
// The test asks the chat server for its list of servers through the proxy.
constexpr char kTestCommand[] = "/OperatorServer?cmd=327";

using Ui::Named;

QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength, bool masked = false)
{
    auto* edit = Named(new QLineEdit(parent), name);
    Ui::LimitEditLength(*edit, maxLength);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

ProxyPanel::ProxyPanel(QWidget* parent, const Tags& tags, Shape shape, int maxTextLength)
{
    Panel_ProxyType = Named(new QWidget(parent), "Panel_ProxyType");
    ComboBox_ProxyType = Named(new QComboBox(Panel_ProxyType), "ComboBox_ProxyType", tags.typeBox);
    ComboBox_ProxyType->addItems(
        {QStringLiteral("使用浏览器设置"), QStringLiteral("HTTP代理"), QStringLiteral("不使用代理")});
    // Kept as a member so that a dialog can append its own controls to this row, as the login form
    // does with its Https box.
    typeRow = new QHBoxLayout(Panel_ProxyType);
    typeRow->addWidget(Ui::NewLabel(Panel_ProxyType, "Label4", tags.typeLabel, QStringLiteral("类  型:")));
    typeRow->addWidget(ComboBox_ProxyType, 1);

    Panel_IE = Named(new QWidget(parent), "Panel_IE");
    Button_Setting = Named(new QPushButton(QStringLiteral("设置"), Panel_IE), "Button_Setting", tags.browserButton);
    auto* ieRow = new QHBoxLayout(Panel_IE);
    auto* ieText = Ui::NewLabel(Panel_IE, "Label9", tags.browserText, QStringLiteral("点击设置按钮修改您的浏览器设置"));
    ieText->setWordWrap(true);
    ieRow->addWidget(ieText, 1);
    ieRow->addWidget(Button_Setting);

    Panel_Http = Named(new QWidget(parent), "Panel_Http");
    Edit_ProxyServer = NewEdit(Panel_Http, "Edit_ProxyServer", maxTextLength);
    Edit_ProxyPort = NewEdit(Panel_Http, "Edit_ProxyPort", kMaxPortLength);
    Edit_ProxyUser = NewEdit(Panel_Http, "Edit_ProxyUser", maxTextLength);
    MaskEdit_ProxyPassword = NewEdit(Panel_Http, "MaskEdit_ProxyPassword", maxTextLength, true);
    Button_Test = Named(new QPushButton(QStringLiteral("测试"), Panel_Http), "Button_Test", tags.test);
    // The order of these rows decides the place of each field in the grid below.
    const struct
    {
        const char* name;
        int tag;
        const char* text;
        QLineEdit* edit;
    } rows[] = {
        {"Label5", tags.server, "IP地址:", Edit_ProxyServer},
        {"Label7", tags.port, "端口:", Edit_ProxyPort},
        {"Label6", tags.user, "用户名:", Edit_ProxyUser},
        {"Label8", tags.password, "密码:", MaskEdit_ProxyPassword},
    };
    auto* http = new QGridLayout(Panel_Http);
    const bool twoColumns = shape == Shape::TwoColumns;
    for (int i = 0; i < 4; ++i) {
        // In two columns each field takes a label cell and an edit cell. The password, i = 3, gets
        // row 1, with its label in column 2 and its edit in column 3; in one column it gets row 3
        // and columns 0 and 1.
        const int row = twoColumns ? i / 2 : i;
        const int column = twoColumns ? 2 * (i % 2) : 0;
        http->addWidget(Ui::NewLabel(Panel_Http, rows[i].name, rows[i].tag, QString::fromUtf8(rows[i].text)), row,
                        column);
        http->addWidget(rows[i].edit, row, column + 1);
    }
    // The button goes on the first free row under the last edit: row 2 after two rows of pairs,
    // row 4 after four single rows.
    if (twoColumns)
        http->addWidget(Button_Test, 2, 3);
    else
        http->addWidget(Button_Test, 4, 1, Qt::AlignRight);
    http->setColumnStretch(1, 1);
}

void ProxyPanel::Show(Mode mode) const
{
    // TypeOnly needs no test of its own: it is not Folded, so the type row shows, and it matches
    // neither of the other two.
    Panel_ProxyType->setVisible(mode != Mode::Folded);
    Panel_IE->setVisible(mode == Mode::Browser);
    Panel_Http->setVisible(mode == Mode::Http);
}

// Mode is the list index plus one, because 0 means Folded: index 1, the HTTP proxy, gives Http, 2.
// With nothing chosen the index is -1, which is clamped to 0 and gives Browser.
ProxyPanel::Mode ProxyPanel::ModeOfChosenType() const
{
    // The types in their order show the browser settings, the HTTP proxy, the type alone.
    return static_cast<Mode>(std::clamp(ComboBox_ProxyType->currentIndex(), 0, ProxyFields::kTypeCount - 1) + 1);
}

void ProxyPanel::Fill(const ProxyFields& fields) const
{
    // This does not emit activated, the signal the login form listens to, so filling the panel
    // does not unfold it.
    ComboBox_ProxyType->setCurrentIndex(fields.typeIndex);
    Edit_ProxyServer->setText(QString::fromStdString(fields.server));
    Edit_ProxyPort->setText(QString::fromStdString(fields.port));
    Edit_ProxyUser->setText(QString::fromStdString(fields.user));
    MaskEdit_ProxyPassword->setText(QString::fromStdString(fields.password));
}

// The one trim of the host and port: what the test tries is what the dialogs check, store and use.
ProxyFields ProxyPanel::Typed() const
{
    // An index of -1, nothing chosen, becomes 0. The user and password are passed on with their
    // blanks.
    return {std::max(0, ComboBox_ProxyType->currentIndex()), Platform::TrimTyped(Edit_ProxyServer->text().toStdString()),
            Platform::TrimTyped(Edit_ProxyPort->text().toStdString()), Edit_ProxyUser->text().toStdString(),
            MaskEdit_ProxyPassword->text().toStdString()};
}

std::optional<ProxyRefusal> ProxyPanel::StartTest(ProxyTester& tester) const
{
    const ProxyFields typed = Typed();
    if (const std::optional<ProxyRefusal> refusal = CheckHttpProxy(typed.server, typed.port))
        return refusal;
    // Dereferencing the port relies on CheckHttpProxy having refused any text for which
    // ProxyPortOf gives nothing. The chosen type is not looked at: the HTTP fields are tested
    // whatever it is.
    tester.Test(typed.server, *AppConfig::ProxyPortOf(typed.port), typed.user, typed.password,
                AppConfig::GetServerConfig().GetCurrentUrl() + kTestCommand);
    return std::nullopt;
}

} // namespace Kelmaride::Quorlex

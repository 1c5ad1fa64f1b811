/*
 * Ties a table of check boxes to getters and setters of FilterConfig, so that building, reading
 * and writing the dialog are three loops over the same rows. Each show translates the texts and
 * loads the flags; OK writes them back and closes, Cancel closes without writing. Row i of kBoxes,
 * CheckBoxes[i] and Tag 75001 + i belong together, so the order of the rows carries meaning.
 */
#include "ui/options/unitfilterform.h"

#include <iterator>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/filterconfig.h"
#include "platform/modalresult.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

using Config = AppConfig::FilterConfig;

// get and set have to name the same flag, since what get loads on show is handed to set on OK, for
// rows that are not shown as well.
struct FilterBox
{
    const char* name;
    const char16_t* text;
    bool shown;
    bool (Config::*get)() const;
    void (Config::*set)(bool);
};

constexpr int kFirstTag = 75001;
// The Tag follows from the position: CheckBox_Surfer at 0 gets 75001 and CheckBox_Offline at 6
// gets 75007. A row inserted in the middle would shift the Tags of the rows after it, and a ninth
// row would run into Button1's 75009.
const FilterBox kBoxes[] = {
    {"CheckBox_Surfer", u"浏览网站的访客(建议在网站流量大的情况下过滤掉此项)", true, &Config::GetViewSurfer,
     &Config::SetViewSurfer},
    {"CheckBox_WaitFor", u"请求对话的访客", false, &Config::GetViewWaitFor, &Config::SetViewWaitFor},
    {"CheckBox_ChatWithMe", u"和我对话的访客", false, &Config::GetViewChatWithMe, &Config::SetViewChatWithMe},
    {"CheckBox_ChatWithOthers", u"正在和别人对话的访客", true, &Config::GetViewChatWithOthers,
     &Config::SetViewChatWithOthers},
    {"CheckBox_TransferToOthers", u"和我对话并正在传送对话给其他客服的访客", false,
     &Config::GetViewTransferToOthers, &Config::SetViewTransferToOthers},
    {"CheckBox_TransferToMe", u"和其他客服对话并正在传送对话给我的访客", false, &Config::GetViewTransferToMe,
     &Config::SetViewTransferToMe},
    {"CheckBox_Offline", u"已离线的对话", true, &Config::GetViewOffline, &Config::SetViewOffline},
    {"CheckBox_InviteNotResponse", u"邀请对话但未收到响应的访客", false, &Config::GetViewInviteNotResponse,
     &Config::SetViewInviteNotResponse},
};

} // namespace

// A row without a slot in CheckBoxes, or a slot without a row, stops the build here; the loops
// below advance through both in step and do not check.
static_assert(std::size(kBoxes) == std::tuple_size_v<decltype(TFilterForm::CheckBoxes)>);

TFilterForm::TFilterForm(QWidget* owner) : QDialog(owner)
{
    Ui::SetComponent(this, "FilterForm", 75000);
    setWindowTitle(QStringLiteral("选择要显示的访客"));
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
        const FilterBox& box = kBoxes[i];
        CheckBoxes[i] = Ui::Named(new QCheckBox(QString::fromUtf16(box.text), this), box.name,
                                  kFirstTag + static_cast<int>(i));
        CheckBoxes[i]->setEnabled(box.shown);
        CheckBoxes[i]->setVisible(box.shown);
        layout->addWidget(CheckBoxes[i]);
    }
    auto* ok = Ui::Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 75009);
    auto* cancel = Ui::Named(new QPushButton(QStringLiteral("取消"), this), "Button2", 75010);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFilterForm::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &TFilterForm::Button2Click);
}

int TFilterForm::ShowModal()
{
    return exec();
}

void TFilterForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): what the operator changed stays.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFilterForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    ReadFilterConfig();
}

void TFilterForm::ReadFilterConfig()
{
    const Config& config = AppConfig::GetFilterConfig();
    auto checkBox = CheckBoxes.begin();
    for (const FilterBox& box : kBoxes)
        (*checkBox++)->setChecked((config.*box.get)());
}

// Writes all eight flags. The hidden boxes hold what ReadFilterConfig put there, so that has to
// have run before; otherwise their flags would be written as false, the state of a new check box.
void TFilterForm::WriteFilterConfig()
{
    Config& config = AppConfig::GetFilterConfig();
    auto checkBox = CheckBoxes.begin();
    for (const FilterBox& box : kBoxes)
        (config.*box.set)((*checkBox++)->isChecked());
}

void TFilterForm::Button1Click()
{
    WriteFilterConfig();
    done(Platform::mrOk);
}

void TFilterForm::Button2Click()
{
    done(Platform::mrCancel);
}

} // namespace Kelmaride::Quorlex

/*
 * Builds the common layout and wording of the record search dialogs. Callers create the widgets
 * and pass them in; the layout functions place them and wire the switch between explanation and
 * conditions. The text functions turn paging numbers and counts into captions, and the day
 * functions turn dates into the bounds of a time range. Nothing is kept here between calls.
 */
#include "ui/records/searchforms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/eventhook.h"
#include "ui/records/searchresults.h"

namespace Kelmaride::Quorlex::SearchForms {

namespace {

constexpr int kMaxCondition = 50;

std::u16string Number(std::int32_t value)
{
    return Platform::Utf8ToUtf16(std::to_string(value));
}

} // namespace

QLineEdit* NewConditionEdit(QWidget* parent, const char* name)
{
    auto* edit = Ui::Named(new QLineEdit(parent), name);
    Ui::LimitEditLength(*edit, kMaxCondition);
    return edit;
}

void LayOutFields(QWidget* panel, std::initializer_list<Field> fields)
{
    auto* grid = new QGridLayout(panel);
    int cell = 0;
    for (const Field& field : fields) {
        // Each field takes two columns, label then widget, and two fields fill a row: cell 3, the
        // fourth field, has its label at row 1, column 2 and its widget at column 3.
        grid->addWidget(Ui::NewLabel(panel, field.label, field.tag, QString::fromUtf8(field.text)), cell / 2,
                        (cell % 2) * 2);
        grid->addWidget(field.field, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    }
}

QWidget* NewExplanationPanel(QWidget* parent, std::initializer_list<Field> lines)
{
    auto* panel = Ui::Named(new QWidget(parent), "PanelAuto");
    auto* layout = new QVBoxLayout(panel);
    // The field member is not read here, so a line needs only its label, tag and text.
    for (const Field& line : lines)
        layout->addWidget(Ui::NewLabel(panel, line.label, line.tag, QString::fromUtf8(line.text)));
    // The stretch takes the spare height, keeping the labels together at the top.
    layout->addStretch();
    return panel;
}

void LayOutSearchForm(QDialog* form, const Frame& frame)
{
    // The starting state is set by hand because the toggled handler is connected only at the end:
    // automatic checked, conditions hidden.
    frame.automatic->setChecked(true);
    frame.conditionsPanel->hide();
    frame.help->setWordWrap(true);
    frame.status->setSizeGripEnabled(false);
    auto* radios = new QHBoxLayout;
    radios->addWidget(frame.automatic);
    radios->addWidget(frame.conditions);
    radios->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(frame.help, 1);
    buttons->addWidget(frame.search);
    buttons->addWidget(frame.ok);
    buttons->addWidget(frame.close);
    auto* layout = new QVBoxLayout(form);
    layout->addLayout(radios);
    layout->addWidget(frame.explanation);
    layout->addWidget(frame.conditionsPanel);
    layout->addWidget(frame.results, 1);
    layout->addLayout(buttons);
    layout->addWidget(frame.status);
    // One button's signal serves both directions, as it also fires on switching off. The lambda
    // copies the two pointers, since frame may be gone by then, and the form as context ends the
    // connection when it is destroyed.
    QObject::connect(frame.automatic, &QRadioButton::toggled, form,
                     [explanation = frame.explanation, panel = frame.conditionsPanel](bool on) {
                         explanation->setVisible(on);
                         panel->setVisible(!on);
                     });
}

void Refill(QComboBox* box, const std::vector<std::string>& entries)
{
    // Refilling an editable box clears its text; the operator's text stays.
    const QString text = box->currentText();
    box->clear();
    for (const std::string& entry : entries)
        box->addItem(QString::fromStdString(entry));
    // Put back even when the new entries no longer contain it.
    box->setEditText(text);
}

void FillOnDropDown(QComboBox* box, std::function<void()> fill)
{
    // The hook sits on the popup's view, which is shown when the list opens, not on the box
    // itself.
    EventHook::Install(box->view(), QEvent::Show, std::move(fill));
}

std::u16string PageLabelText(const SearchPaging& paging)
{
    // Shown() is already 1-based: current 0 of 5 pages reads 1/5, and no results read 0.
    return Language::UserText(50119, u"第") + Number(paging.Shown()) + u"/" + Number(paging.pages) +
           Language::UserText(50120, u"页");
}

std::u16string SearchingPageText(std::int32_t page)
{
    // The page is 0-based, so page 2 is announced as 3.
    return Language::AppLanguage::GetStringFormat(Language::UserText(50161, u"正在查找第(0)页..."), Number(page + 1));
}

std::u16string ResultTabText(std::int64_t records)
{
    // Converted directly because Number takes 32 bits and would cut a larger count.
    return Language::AppLanguage::GetStringFormat(Language::UserText(50491, u"查询结果[(0)个]"),
                                                  Platform::Utf8ToUtf16(std::to_string(records)));
}

std::u16string FailureText()
{
    return Language::UserText(50400, u"查询失败，请重试！");
}

Platform::TDateTime DayStart(QDate day)
{
    return Platform::EncodeDate(day.year(), day.month(), day.day());
}

Platform::TDateTime DayEnd(QDate day)
{
    // With DayStart of the same date this spans one day, 00:00:00 to 23:59:59, without touching
    // the next midnight.
    return Platform::EncodeDateTime(day.year(), day.month(), day.day(), 23, 59, 59, 0);
}

} // namespace Kelmaride::Quorlex::SearchForms

/*
 * Helpers for the record search dialogs: box lists filled on demand, paging and failure texts
 * looked up by number, and the day bounds of a chat search.
 */
#include "crm/ui/searchforms.h"

#include <QAbstractItemView>
#include <QComboBox>

#include "app/applanguage.h"
#include "crm/ui/searchresults.h"
#include "platform/text.h"
#include "ui/common/eventhook.h"

namespace Kelmaride::Quorlex::SearchForms {

namespace {

std::u16string Number(std::int32_t value)
{
    return Platform::Utf8ToUtf16(std::to_string(value));
}

} // namespace

void Refill(QComboBox* box, const std::vector<std::string>& entries)
{
    // Refilling an editable box clears its text; the operator's text stays.
    const QString text = box->currentText();
    box->clear();
    for (const std::string& entry : entries)
        box->addItem(QString::fromStdString(entry));
    box->setEditText(text);
}

void FillOnDropDown(QComboBox* box, std::function<void()> fill)
{
    // Watches the list's view, not the box: the view is shown whenever the list opens, whereas the
    // box is shown along with its dialog.
    EventHook::Install(box->view(), QEvent::Show, std::move(fill));
}

std::u16string PageLabelText(const SearchPaging& paging)
{
    return Language::UserText(50119, u"第") + Number(paging.Shown()) + u"/" + Number(paging.pages) +
           Language::UserText(50120, u"页");
}

std::u16string SearchingPageText(std::int32_t page)
{
    // Page 1 is the second page and is announced as 2.
    return Language::AppLanguage::GetStringFormat(Language::UserText(50161, u"正在查找第(0)页..."), Number(page + 1));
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
    // The bound is 23:59:59.000, so the same day passed to DayStart and DayEnd spans one second
    // less than 24 hours.
    return Platform::EncodeDateTime(day.year(), day.month(), day.day(), 23, 59, 59, 0);
}

} // namespace Kelmaride::Quorlex::SearchForms

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDate>

#include "platform/datetime.h"

class QComboBox;

namespace Kelmaride::Quorlex {

struct SearchPaging;

// What the record dialogs show alike.
namespace SearchForms {

// Refills an editable box's list, keeping the text the operator typed.
void Refill(QComboBox* box, const std::vector<std::string>& entries);
// Calls fill each time the box's list drops down.
void FillOnDropDown(QComboBox* box, std::function<void()> fill);

// "第n/m页" of the paging.
std::u16string PageLabelText(const SearchPaging& paging);
// While a page other than the first is asked for (page 0-based).
std::u16string SearchingPageText(std::int32_t page);
// A search, page or detail request that failed.
std::u16string FailureText();

// A chat search's range: the first day from its start, the last to its end second, in local time.
Platform::TDateTime DayStart(QDate day);
Platform::TDateTime DayEnd(QDate day);

} // namespace SearchForms

} // namespace Kelmaride::Quorlex

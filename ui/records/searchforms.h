#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <QDate>
#include <QString>

#include "platform/datetime.h"

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace Kelmaride::Quorlex {

struct SearchPaging;

// What the record dialogs show alike.
namespace SearchForms {

// A condition field: at most 50 characters.
QLineEdit* NewConditionEdit(QWidget* parent, const char* name);

// A labelled field of a conditions panel.
struct Field
{
    const char* label; // the label's name
    int tag;
    const char* text;
    QWidget* field;
};
// The fields two by two on a grid of the panel.
void LayOutFields(QWidget* panel, std::initializer_list<Field> fields);
// The explanation of the server's recommendation: one label a line.
QWidget* NewExplanationPanel(QWidget* parent, std::initializer_list<Field> lines);

// The parts every search dialog shows, top to bottom.
struct Frame
{
    QRadioButton* automatic;
    QRadioButton* conditions;
    QWidget* explanation;
    QWidget* conditionsPanel;
    QTabWidget* results;
    QLabel* help;
    QPushButton* search;
    QPushButton* ok;
    QPushButton* close;
    QStatusBar* status;
};
// Lays the parts out on the dialog; the radio buttons switch the two panels.
void LayOutSearchForm(QDialog* form, const Frame& frame);

// Refills an editable box's list, keeping the text the operator typed.
void Refill(QComboBox* box, const std::vector<std::string>& entries);
// Calls fill each time the box's list drops down.
void FillOnDropDown(QComboBox* box, std::function<void()> fill);

// "第n/m页" of the paging.
std::u16string PageLabelText(const SearchPaging& paging);
// While a page other than the first is asked for (page 0-based).
std::u16string SearchingPageText(std::int32_t page);
// The caption of a search dialog's result tab: one text with the count in its place, the same in both dialogs.
std::u16string ResultTabText(std::int64_t records);
// A search, page or detail request that failed.
std::u16string FailureText();

// A chat search's range: the first day from its start, the last to its end second, in local time.
Platform::TDateTime DayStart(QDate day);
Platform::TDateTime DayEnd(QDate day);

} // namespace SearchForms

} // namespace Kelmaride::Quorlex

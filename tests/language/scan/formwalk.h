#pragma once

#include <string>
#include <vector>

class QWidget;

// What the windows ask of the language files, found by building each window offscreen and walking
// its widget tree as the translation does.
namespace LanguageScan {

struct FormKey
{
    std::string section;   // the form's component name
    int tag = 0;
    std::string text;      // UTF-8: the caption the window is built with (a grid header as a comma list)
    std::string component; // the component's name, for reports
    bool isText = true;    // false for components whose Tag only sets fonts
    bool header = false;   // a grid's header row: its titles separated by commas
};

// The keys one form's translation reads: its own caption by its Tag, whatever the Tag, and each
// component with a Tag of 10000 or more.
std::vector<FormKey> WalkForm(QWidget& form);

// Every window of the client, built with default collaborators (needs a QApplication).
std::vector<FormKey> WalkAllForms();

} // namespace LanguageScan

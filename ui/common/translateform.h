#pragma once

#include <string>

class QWidget;

namespace Kelmaride::Language {

class AppLanguage;

// Puts a form into the current language: its font and caption, then the texts and fonts of its
// components with a Tag of 10000 or more, read by Tag from the form's section of the language file.
// A form is a window (QWidget::isWindow); any other widget is left alone. A failure ends the
// translation at the failing component and is reported in a message box.
void TranslateForm(AppLanguage& language, QWidget* component, const std::u16string& section);
// The same in the interface language, when one is loaded, from the section named as the form's component.
void TranslateToAppLanguage(QWidget* form);

} // namespace Kelmaride::Language

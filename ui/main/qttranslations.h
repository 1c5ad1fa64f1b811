#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

class QTranslator;

namespace Kelmaride::Quorlex {

// Qt's own texts (message-box buttons, the font and file dialogs, the input boxes' and the browser's
// context menus) in the interface language, from the catalogues installed with Qt.
class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations(); // takes its catalogues out of the application again
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Replaces the catalogues loaded before. English needs none; a missing catalogue leaves Qt's text, but for
    // the client pages' menu, which then takes the client's own texts.
    void Load(std::uint8_t language);

    // The locale of an interface language ("zh_CN", "en", "ja", "zh_TW"); Simplified Chinese for any other.
    static QString LocaleName(std::uint8_t language);

private:
    void Unload();

    std::vector<std::unique_ptr<QTranslator>> installed_;
};

} // namespace Kelmaride::Quorlex

#include "ui/main/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/applanguage.h"

namespace Kelmaride::Quorlex {

namespace {

// qtbase: widgets, dialogs and standard buttons; qtwebengine: the browser's context menu.
constexpr const char* kCatalogues[] = {"qtbase", "qtwebengine"};

} // namespace

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    Unload();
}

QString QtTranslations::LocaleName(std::uint8_t language)
{
    switch (language) {
    case Language::LANG_ENG:
        return QStringLiteral("en");
    case Language::LANG_JPN:
        return QStringLiteral("ja");
    case Language::LANG_CHS_TW:
        return QStringLiteral("zh_TW");
    default:
        return QStringLiteral("zh_CN");
    }
}

void QtTranslations::Load(std::uint8_t language)
{
    Unload();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString locale = LocaleName(language);
    for (const char* catalogue : kCatalogues) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QString::fromLatin1(catalogue) + u'_' + locale, folder) &&
            QCoreApplication::installTranslator(translator.get()))
            installed_.push_back(std::move(translator));
    }
}

void QtTranslations::Unload()
{
    for (const auto& translator : installed_)
        QCoreApplication::removeTranslator(translator.get());
    installed_.clear();
}

} // namespace Kelmaride::Quorlex

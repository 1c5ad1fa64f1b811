/*
 * Installs Qt's translation catalogues for one interface language in the application and takes
 * them out again. Load first drops the previous set, then tries each catalogue and keeps the
 * translators that were installed. If the browser's catalogue is not among them, a small built-in
 * translator supplies two menu texts. The vector owns what the application only points to, so each
 * translator must be removed from the application before it is destroyed.
 */
#include "ui/main/qttranslations.h"

#include <cstring>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/applanguage.h"

namespace Kelmaride::Quorlex {

namespace {

// qtbase: widgets, dialogs and standard buttons; qtwebengine: the browser's context menu.
constexpr const char* kCatalogues[] = {"qtbase", "qtwebengine"};
constexpr char kBrowserCatalogue[] = "qtwebengine";
constexpr char kBrowserMenuContext[] = "RenderViewContextMenuQt";

// The two entries of a client page's context menu, from the client's own texts, for a language whose
// browser catalogue Qt does not ship (Traditional Chinese). An empty text leaves Qt's.
class ClientPageMenuTexts final : public QTranslator
{
public:
    // A translator without a loaded catalogue counts as empty by default, and installTranslator
    // does not report success for an empty one. Load would then drop this object.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        // A null string means no translation here, so Qt goes on to the other translators and
        // finally the source text. Other contexts must get it, as this translator is asked about
        // every text.
        if (context == nullptr || sourceText == nullptr || std::strcmp(context, kBrowserMenuContext) != 0)
            return {};
        if (std::strcmp(sourceText, "Copy") == 0)
            return QString::fromStdU16String(Language::UserText(50492, u"复制"));
        if (std::strcmp(sourceText, "Select all") == 0)
            return QString::fromStdU16String(Language::UserText(50493, u"全选"));
        return {};
    }
};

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
        // LANG_CHS and unknown values alike end here, so a catalogue name can be built for any
        // input.
        return QStringLiteral("zh_CN");
    }
}

void QtTranslations::Load(std::uint8_t language)
{
    Unload();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString locale = LocaleName(language);
    bool browserMenu = false;
    for (const char* catalogue : kCatalogues) {
        auto translator = std::make_unique<QTranslator>();
        // The name joins catalogue and locale, as in "qtbase_ja". A translator that fails to load
        // or install is destroyed at the end of the round.
        if (translator->load(QString::fromLatin1(catalogue) + u'_' + locale, folder) &&
            QCoreApplication::installTranslator(translator.get())) {
            browserMenu = browserMenu || std::strcmp(catalogue, kBrowserCatalogue) == 0;
            installed_.push_back(std::move(translator));
        }
    }
    // Decided by what was really installed, not by the language, so a missing browser catalogue
    // has the same effect in any language.
    if (!browserMenu) {
        auto texts = std::make_unique<ClientPageMenuTexts>();
        if (QCoreApplication::installTranslator(texts.get()))
            installed_.push_back(std::move(texts));
    }
}

void QtTranslations::Unload()
{
    for (const auto& translator : installed_)
        QCoreApplication::removeTranslator(translator.get());
    installed_.clear();
}

} // namespace Kelmaride::Quorlex

// The windows as the operator sees them in each language of the repository: what they show is in
// that language, and no text is cut by its widget or runs past its window.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include "app/applanguage.h"
#include "business/chatinfo.h"
#include "language/languagefiles.h"
#include "language/languagefixture.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "support/scopedapplanguage.h"
#include "ui/balloons/balloon_s.h"
#include "ui/balloons/balloonhiswnd.h"
#include "ui/capture/unitscreencapturetipform.h"
#include "ui/chat/frmenddialog.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"
#include "ui/options/unitoptionform.h"

namespace {

// A text a window shows, whether its widget shows it whole, and whether its lines share it evenly.
struct Shown
{
    std::string where;
    QString text;
    bool whole = true;
    bool even = true;
};

// Kana and CJK ideographs: no English window shows them.
bool HasCjk(const QString& text)
{
    for (const QChar c : text) {
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF))
            return true;
    }
    return false;
}

bool InsideWindow(const QWidget& widget, const QWidget& window)
{
    return window.rect().contains(QRect(widget.mapTo(&window, QPoint()), widget.size()));
}

// A label or button shows its text whole when it got the size its text asks for (a wrapping label: the
// height for its width).
bool Whole(const QWidget& widget)
{
    const QSize hint = widget.sizeHint();
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label != nullptr && label->wordWrap())
        return widget.height() >= widget.heightForWidth(widget.width());
    return widget.width() >= hint.width() && widget.height() >= hint.height();
}

// A wrapping label's lines as drawn: the last one holds at least a third of the widest, so that no word or
// kana stands alone under the rest. Each line is a band of the label's pixels one line spacing high, from
// the top of the text block, and its width the span of the pixels that differ from the background.
bool EvenLines(QLabel& label)
{
    if (!label.wordWrap() || !label.isVisible())
        return true;
    const int lineSpacing = label.fontMetrics().lineSpacing();
    const int textHeight = label.heightForWidth(label.width());
    const int lines = (textHeight + lineSpacing / 2) / lineSpacing;
    if (lines < 2)
        return true;
    const QPixmap drawn = label.grab();
    const QImage image = drawn.toImage();
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    const auto inked = [&](int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        constexpr int kInkDifference = 96;
        return std::abs(qGray(pixel) - qGray(background)) > kInkDifference;
    };
    const int top = (label.height() - textHeight) / 2;
    const double scale = drawn.devicePixelRatio();
    std::vector<int> widths;
    for (int line = 0; line < lines; ++line) {
        int left = image.width();
        int right = -1;
        const int from = static_cast<int>((top + line * lineSpacing) * scale);
        const int to = std::min(image.height(), static_cast<int>((top + (line + 1) * lineSpacing) * scale));
        for (int y = std::max(0, from); y < to; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (inked(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        widths.push_back(std::max(0, right - left + 1));
    }
    return widths.back() * 3 >= *std::max_element(widths.begin(), widths.end());
}

std::string Name(const QObject& object)
{
    return object.metaObject()->className() + std::string(" ") + object.objectName().toStdString();
}

// The texts of the widgets on the window's current pages.
void Collect(const QWidget& window, std::vector<Shown>& shown)
{
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        const bool inside = InsideWindow(*widget, window);
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->text().isEmpty())
            shown.push_back({Name(*label), label->text(), inside && Whole(*label), EvenLines(*label)});
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button != nullptr)
            shown.push_back({Name(*button), button->text(), inside && Whole(*button)});
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            shown.push_back({Name(*group), group->title(), inside});
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int item = 0; item < combo->count(); ++item)
                shown.push_back({Name(*combo), combo->itemText(item), inside});
        } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
            for (int row = 0; row < list->count(); ++row)
                shown.push_back({Name(*list), list->item(row)->text(), inside});
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                shown.push_back({Name(*tabs), tabs->tabText(tab), inside});
        }
    }
}

// Every text the window shows, page by page of its tab widgets.
std::vector<Shown> ShownTexts(QWidget& window)
{
    std::vector<Shown> shown{{Name(window), window.windowTitle()}};
    const QList<QTabWidget*> tabWidgets = window.findChildren<QTabWidget*>();
    const auto settle = [&] {
        QApplication::processEvents();
        window.layout()->activate();
    };
    settle();
    Collect(window, shown);
    for (QTabWidget* tabs : tabWidgets) {
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            settle();
            Collect(window, shown);
        }
    }
    return shown;
}

// A window, shown as it is when all its texts are out.
struct Window
{
    const char* name;
    std::function<std::unique_ptr<QWidget>(Kelmaride::Quorlex::BusinessAgent&)> show;
};

using Kelmaride::Quorlex::TAcceptTransferChatForm;

std::unique_ptr<TAcceptTransferChatForm> ShownAnswerToTransfer()
{
    auto form = std::make_unique<TAcceptTransferChatForm>();
    form->SetTransferReason("reason");
    form->show();
    return form;
}

// The quit question as the main window asks it, shown without its loop of its own.
class ShownQuitQuestion : public Kelmaride::Quorlex::TEndDialog
{
protected:
    int RunModal() override
    {
        show();
        return kAnswerCancel;
    }
};

const Window kWindows[] = {
    {"quit question",
     [](Kelmaride::Quorlex::BusinessAgent&) {
         auto question = std::make_unique<ShownQuitQuestion>();
         question->Execute("text", Kelmaride::Platform::Utf16ToUtf8(Kelmaride::Language::UserText(50196, u"请选择")),
                           Kelmaride::Quorlex::TEndDialog::kModeQuitWithEvaluations, false);
         return question;
     }},
    {"options",
     [](Kelmaride::Quorlex::BusinessAgent&) {
         auto form = std::make_unique<Kelmaride::Quorlex::TOptionForm>();
         form->show();
         return form;
     }},
    {"capture tip with a rectangle drawn",
     [](Kelmaride::Quorlex::BusinessAgent&) {
         auto tip = std::make_unique<Kelmaride::Quorlex::TScreenCaptureTipForm>();
         tip->show();
         tip->ShowSendButton(true);
         return tip;
     }},
    {"transfer whose chat ended",
     [](Kelmaride::Quorlex::BusinessAgent& agent) {
         auto form = std::make_unique<Kelmaride::Quorlex::TTransferChatForm>(agent);
         form->show();
         form->ChatEnded();
         return form;
     }},
    // The answer to a transfer: accepting, refusing, and the offer taken back while it is open.
    {"answer to a transfer",
     [](Kelmaride::Quorlex::BusinessAgent&) { return ShownAnswerToTransfer(); }},
    {"answer to a transfer, refusing",
     [](Kelmaride::Quorlex::BusinessAgent&) {
         auto form = ShownAnswerToTransfer();
         form->RadioButton_Refuse->click();
         return form;
     }},
    {"answer to a transfer taken back",
     [](Kelmaride::Quorlex::BusinessAgent&) {
         auto form = ShownAnswerToTransfer();
         form->OfferWithdrawn();
         return form;
     }},
};

// The options dialog's message window needs the UI thread's queue.
class LanguageWindows : public LanguageFolderTest
{
protected:
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    Kelmaride::Quorlex::BusinessAgent agent;
};

TEST_F(LanguageWindows, EachLanguageShowsItsOwnTextsWholeInsideTheWindow)
{
    for (const LanguageFile& file : kLanguageFiles) {
        CopyLanguageFile(file.language, RepositoryLanguageFile(file.name));
        Kelmaride::Language::AppLanguage language;
        language.LoadLanguage(file.language);
        const ScopedAppLanguage scoped(language);
        for (const Window& window : kWindows) {
            SCOPED_TRACE(std::string(file.name) + ", " + window.name);
            const std::unique_ptr<QWidget> form = window.show(agent);
            // A dialog has a title bar: it says something in every language.
            if (qobject_cast<QDialog*>(form.get()) != nullptr) {
                EXPECT_FALSE(form->windowTitle().trimmed().isEmpty()) << "no title";
            }
            for (const Shown& shown : ShownTexts(*form)) {
                EXPECT_TRUE(shown.whole) << shown.where << ": \"" << shown.text.toStdString() << "\" is cut";
                EXPECT_TRUE(shown.even) << shown.where << ": \"" << shown.text.toStdString()
                                        << "\" leaves its last line nearly empty";
                // A text built in and never translated shows in every language: English shows none.
                if (file.language == 1) {
                    EXPECT_FALSE(HasCjk(shown.text)) << shown.where << ": \"" << shown.text.toStdString() << "\"";
                }
            }
            form->hide();
        }
    }
}

// The history of pending notices, given the heading of the language as the main window gives it: the
// heading shows whole, clear of the page and close images; a long name from outside in a row elides and
// widens nothing.
TEST_F(LanguageWindows, TheBalloonHistoryShowsItsHeadingWholeInEveryLanguage)
{
    using Kelmaride::Language::UserText;
    for (const LanguageFile& file : kLanguageFiles) {
        SCOPED_TRACE(file.name);
        CopyLanguageFile(file.language, RepositoryLanguageFile(file.name));
        Kelmaride::Language::AppLanguage language;
        language.LoadLanguage(file.language);
        const ScopedAppLanguage scoped(language);
        const QString heading = QString::fromStdU16String(UserText(50349, u"未处理的消息和对话:"));
        ASSERT_FALSE(heading.isEmpty());
        std::vector<int> widths;
        for (const std::u16string& name : {std::u16string(u"Ann"), std::u16string(500, u'W')}) {
            Kelmaride::Quorlex::Balloon_S balloons({}, [] { return QRect(); });
            balloons.ChangeLanguage(heading, QString::fromStdU16String(UserText(50348, u"未处理的请求对话")),
                                    QString::fromStdU16String(language.GetFontName()), language.GetCharset());
            balloons.SetShowBalloon(false);
            balloons.ShowBalloonWnd(11, name, u"hello", "v1");
            balloons.ShowHistoryWnd();
            const Kelmaride::Quorlex::TBallonWnd_History_Form& history = *balloons.HistoryWindow();
            ASSERT_TRUE(history.isVisible());
            const QLabel& shown = *history.Label2;
            EXPECT_EQ(shown.text(), heading);
            EXPECT_TRUE(Whole(shown) && InsideWindow(shown, history))
                << "\"" << heading.toStdString() << "\" is cut: " << shown.width() << " of "
                << shown.sizeHint().width();
            for (const QLabel* image : {history.Image_PageDown, history.Image_PageUp, history.Image_Close}) {
                EXPECT_FALSE(shown.geometry().intersects(image->geometry())) << Name(*image);
                EXPECT_TRUE(InsideWindow(*image, history)) << Name(*image);
            }
            widths.push_back(history.width());
        }
        EXPECT_EQ(widths.front(), widths.back());
    }
}

} // namespace

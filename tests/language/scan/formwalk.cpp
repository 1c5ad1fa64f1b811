/*
 * Builds the client's windows one at a time and reads from their widgets which Tags they use and
 * which captions they were built with. Each window passes through a recursive search of its child
 * objects, and the class of a tagged child decides how many keys it yields and where its caption
 * is found. The window's object name becomes the section of all its keys. The result is a flat
 * list in which a key may occur more than once. Widgets are created here, so a QApplication must
 * exist before the walk starts.
 */
#include "language/scan/formwalk.h"

#include <functional>
#include <memory>
#include <string_view>

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "business/chatinfo.h"
#include "comm/http/httpglobal.h"
#include "crm/crmmanager.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "ui/canned/unitfaqurlmgrform.h"
#include "ui/capture/unitscreencaptureform.h"
#include "ui/capture/unitscreencapturetipform.h"
#include "ui/chat/frmenddialog.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"
#include "ui/common/components.h"
#include "ui/common/itemtags.h"
#include "ui/login/unitquorlexloginform.h"
#include "ui/main/unitmainform.h"
#include "ui/options/unitaboutform.h"
#include "ui/options/unitautoresponseform.h"
#include "ui/options/unitchangepasswordform.h"
#include "ui/options/unitfilterform.h"
#include "ui/options/unitoptionform.h"
#include "ui/options/unitpreventform.h"
#include "ui/records/picklistforms.h"
#include "ui/records/unitchatevaluationform.h"
#include "ui/records/unitsearchcardform.h"
#include "ui/records/unitsearchchatform.h"
#include "ui/update/frm_updatehint.h"

namespace LanguageScan {

namespace {

using namespace Kelmaride::Quorlex;
using Kelmaride::Ui::ComponentTag;

// Child components with a smaller Tag are left out of the walk; the window's own Tag is not held
// to this limit.
constexpr int kFirstTranslatedTag = 10000;

std::string U8(const QString& text)
{
    // Qt gives UTF-8 here, the encoding the language files are checked for.
    return text.toStdString();
}

// A plain widget's caption is its tab text when it is the page of a tab widget.
QString TabText(const QWidget& page)
{
    // Qt puts a tab page into an inner stacked widget, so the tab widget is two steps up, not the
    // direct parent.
    const QWidget* stack = page.parentWidget();
    const auto* tabs = stack != nullptr ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    // A widget that is no page of the tab widget gets -1, and with it an empty text.
    const int index = tabs != nullptr ? tabs->indexOf(const_cast<QWidget*>(&page)) : -1;
    return index >= 0 ? tabs->tabText(index) : QString();
}

// A widget that stands for a panel of a tool box has the panel's caption.
QString ToolBoxText(const QWidget& page)
{
    // Qt wraps a tool box page in a scroll area, so the page's parent is the viewport and the box
    // itself lies further up. Three ancestors are tried; the cast turns a missing one into null,
    // which is skipped.
    const QWidget* stack = page.parentWidget();
    const QWidget* scroll = stack != nullptr ? stack->parentWidget() : nullptr;
    const QWidget* outer = scroll != nullptr ? scroll->parentWidget() : nullptr;
    for (const QWidget* w : {stack, scroll, outer}) {
        if (const auto* box = qobject_cast<const QToolBox*>(w)) {
            const int index = box->indexOf(const_cast<QWidget*>(&page));
            if (index >= 0)
                return box->itemText(index);
        }
    }
    return {};
}

// Joins the column titles as one header value holds them: three columns give "A,B,C". Without a
// model or columns the text is empty.
QString HeaderList(const QAbstractItemModel* model)
{
    QStringList titles;
    if (model != nullptr) {
        for (int column = 0; column < model->columnCount(); ++column)
            titles << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return titles.join(QLatin1Char(','));
}

// The first matching class wins, so the order of the tests matters: a QTreeWidget is also a
// QTreeView and has to be tested before it. Check boxes, radio buttons, push buttons and tool
// buttons share the QAbstractButton case.
void AddKeys(const QString& section, QObject& component, int tag, std::vector<FormKey>& keys)
{
    const std::string name = U8(component.objectName());
    const auto add = [&](int key, const QString& text, bool isText = true, bool header = false) {
        keys.push_back({U8(section), key, U8(text), name, isText, header});
    };
    // Plain containers are recognised by their exact class name. A cast to QWidget would also
    // accept the rich edits and status bars meant for the last branch.
    const std::string_view className = component.metaObject()->className();
    if (auto* group = qobject_cast<QGroupBox*>(&component)) {
        add(tag, group->title());
    } else if (auto* button = qobject_cast<QAbstractButton*>(&component)) {
        add(tag, button->text());
    } else if (auto* label = qobject_cast<QLabel*>(&component)) {
        add(tag, label->text());
    } else if (auto* action = qobject_cast<QAction*>(&component)) {
        // A separator adds no entry at all, not even one with an empty text.
        if (!action->isSeparator() && action->text() != QLatin1String("-"))
            add(tag, action->text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(&component)) {
        // The placeholder is taken only when the field itself is empty; text in the field goes
        // first.
        add(tag, edit->text().isEmpty() && !edit->placeholderText().isEmpty() ? edit->placeholderText() : edit->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(&component)) {
        // A combo box without items still records its Tag, with the current text.
        if (combo->count() == 0)
            add(tag, combo->currentText());
        // Items take consecutive numbers from the Tag on: a Tag of 20000 with three items covers
        // 20000, 20001 and 20002. The Tags of other components must stay out of that range.
        for (int item = 0; item < combo->count(); ++item)
            add(tag + item, combo->itemText(item));
    } else if (auto* list = qobject_cast<QTreeWidget*>(&component)) {
        // Columns are numbered like combo items, one key for each title, unlike the table below,
        // which keeps its titles in one value.
        for (int column = 0; column < list->columnCount(); ++column)
            add(tag + column, list->headerItem()->text(column));
    } else if (auto* view = qobject_cast<QTreeView*>(&component); view != nullptr && view->model() != nullptr) {
        // A tree view without a model fails the condition above and ends in the last branch, as a
        // component without text.
        for (int column = 0; column < view->model()->columnCount(); ++column)
            add(tag + column, view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&component)) {
        add(tag, memo->toPlainText());
    } else if (auto* grid = qobject_cast<QTableView*>(&component)) {
        // The whole header row is one value under one Tag. The last argument marks it as a comma
        // list, so that its number of titles can be compared between languages.
        add(tag, HeaderList(grid->model()), true, true);
    } else if (auto* panel = qobject_cast<QListWidget*>(&component); panel != nullptr && !ToolBoxText(*panel).isEmpty()) {
        // Only a list that is a panel of a tool box comes here; the panel's title goes under the
        // list's Tag. Any other list widget falls through to the last branch.
        add(tag, ToolBoxText(*panel));
        for (int row = 0; row < panel->count(); ++row) {
            // Items carry Tags of their own instead of counting on from the list's. Without that
            // data the number reads as 0 and the item is skipped.
            if (const int itemTag = panel->item(row)->data(Kelmaride::Ui::kItemTagRole).toInt(); itemTag > 0)
                add(itemTag, panel->item(row)->text());
        }
    } else if (className == "QWidget" || className == "QFrame") {
        auto& widget = static_cast<QWidget&>(component);
        const QString tab = TabText(widget);
        // When the widget is neither a tab page nor a tool box panel, the text is empty; the Tag
        // is still recorded as walked, but needs no key.
        add(tag, tab.isEmpty() ? ToolBoxText(widget) : tab);
    } else {
        // Rich edits, status bars, font dialogs, page controls: fonts only.
        add(tag, QString(), false);
    }
}

} // namespace

std::vector<FormKey> WalkForm(QWidget& form)
{
    std::vector<FormKey> keys;
    const QString section = form.objectName();
    // The window comes first, with its title as the text and its own name in place of a
    // component's.
    keys.push_back({U8(section), ComponentTag(&form), U8(form.windowTitle()), U8(section)});
    // The search goes through all levels and asks for QObject rather than QWidget, because actions
    // are not widgets.
    for (QObject* component : form.findChildren<QObject*>()) {
        const int tag = ComponentTag(component);
        if (tag >= kFirstTranslatedTag)
            AddKeys(section, *component, tag, keys);
    }
    return keys;
}

std::vector<FormKey> WalkAllForms()
{
    // The main window's message window needs the UI thread's queue.
    Kelmaride::Net::HttpGlobal http;
    // These objects are declared before any window is made and so outlive them all; the pump holds
    // on to the UI thread and has to come after it.
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    BusinessAgent agent;
    TCRMManager manager;
    using Kind = TPickListViewForm::Kind;
    // The makers capture the locals above by reference, so they may only be called inside this
    // function.
    const std::vector<std::function<std::unique_ptr<QWidget>()>> makers = {
        [&] { return std::make_unique<TMainForm>(nullptr, &agent); },
        [] { return std::make_unique<TAboutForm>(); },
        [] { return std::make_unique<TAcceptTransferChatForm>(); },
        [] { return std::make_unique<TAutoResponseForm>(); },
        [&] { return std::make_unique<TPickListManagerForm>(Kind::CardCategory, manager, nullptr); },
        [] { return std::make_unique<TPickListViewForm>(Kind::CardCategory); },
        [&] { return std::make_unique<TChangePasswordForm>(agent); },
        [&] { return std::make_unique<TChatEvaluationForm>(agent, manager); },
        [&] { return std::make_unique<TPickListManagerForm>(Kind::ChatSubject, manager, nullptr); },
        [] { return std::make_unique<TPickListViewForm>(Kind::ChatSubject); },
        [] { return std::make_unique<TEndDialog>(); },
        [&] { return std::make_unique<TFAQUrlMgrForm>(agent, 0); },
        [] { return std::make_unique<TFilterForm>(); },
        [] { return std::make_unique<TFrmUpdateHint>(); },
        [] { return std::make_unique<TQuorlexLoginForm>(); },
        [] { return std::make_unique<TOptionForm>(); },
        [&] { return std::make_unique<TPreventForm>(agent); },
        [] { return std::make_unique<TScreenCaptureForm>(); },
        [] { return std::make_unique<TScreenCaptureTipForm>(); },
        [&] {
            // This form is walked in two modes, so the keys both have in common appear twice in
            // the result.
            return std::make_unique<TSearchCardForm>(manager, agent, TSearchCardForm::GiveToVisitor, SearchTarget{},
                                                     ManagerEventsGuard::Rebind{});
        },
        // The help line differs by mode.
        [&] {
            return std::make_unique<TSearchCardForm>(manager, agent, TSearchCardForm::OwnChat, SearchTarget{},
                                                     ManagerEventsGuard::Rebind{});
        },
        [&] { return std::make_unique<TSearchChatForm>(manager, SearchTarget{}, ManagerEventsGuard::Rebind{}); },
        [&] { return std::make_unique<TTransferChatForm>(agent); },
    };
    std::vector<FormKey> keys;
    for (const auto& make : makers) {
        // The window is destroyed at the end of each round, so no two of them exist side by side.
        // The keys hold texts of their own and stay valid after it.
        const std::unique_ptr<QWidget> form = make();
        std::vector<FormKey> found = WalkForm(*form);
        keys.insert(keys.end(), found.begin(), found.end());
    }
    return keys;
}

} // namespace LanguageScan

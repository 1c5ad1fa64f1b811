// The visitor panes of the main window (trail, history, card) and its lists keep text from the server or
// a visitor inside the window however long it is.
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "business/operator.h"
#include "crm/crmfixture.h"
#include "platform/text.h"
#include "ui/main/unitmainform.h"

namespace {

using namespace CRMTesting;
using Kelmaride::Quorlex::TMainForm;

constexpr int kScreenWidth = 1366;
constexpr int kLongText = 60000;
constexpr int kLeastShownWidth = 100;

class OutsidePanesTest : public CRMTest
{
protected:
    void SetUp() override
    {
        CRMTest::SetUp();
        std::filesystem::create_directories(folder / "data/chat");
        // The lists the window asks for as it opens.
        server.Crm().SetSubjects({lots});
        server.Crm().SetCategories({lots});
        form = std::make_unique<TMainForm>(nullptr, &*agent, &*manager);
        EXPECT_TRUE(PumpUntil([&] { return server.Requests().size() >= 2; }));
        form->showNormal();
        form->resize(kScreenWidth, 700);
        QApplication::processEvents();
        shownWidth = form->width();
    }
    void TearDown() override
    {
        form.reset();
        CRMTest::TearDown();
    }

    QLabel* Label(const char* name) const { return form->findChild<QLabel*>(name); }

    // The widget's right edge lies within the window, and within the scroll area's view that holds it.
    void ExpectInside(const QWidget* widget) const
    {
        ASSERT_NE(widget, nullptr);
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_LE(widget->mapTo(form.get(), QPoint(widget->width(), 0)).x(), form->width());
        for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
            if (const auto* scroller = qobject_cast<const QScrollArea*>(up)) {
                const QWidget* view = scroller->viewport();
                EXPECT_LE(widget->mapTo(view, QPoint(widget->width(), 0)).x(), view->width());
            }
    }
    void ExpectWindowKeptItsWidth() const
    {
        EXPECT_EQ(form->width(), shownWidth);
        EXPECT_LE(form->minimumSizeHint().width(), kScreenWidth);
        EXPECT_LE(form->minimumSize().width(), kScreenWidth);
    }

    const std::string lots = std::string(kLongText, 'w');
    const std::u16string lotsWide = std::u16string(kLongText, u'欠');
    std::unique_ptr<TMainForm> form;
    int shownWidth = 0;
};

TEST_F(OutsidePanesTest, LongTextsInEveryVisitorPaneStayInsideTheWindow)
{
    const std::string card = server.Crm().AddCard({{"na", lots},  {"nna", lots}, {"cou", lots}, {"pvc", lots},
                                                   {"ct", lots},  {"em", lots},  {"ad1", lots}, {"ad2", lots},
                                                   {"hpg", lots}, {"cgy", lots}, {"cop", lots}, {"mop", lots}});
    server.Crm().LinkVisitor("v1", card);
    server.Crm().AddChat({{"cid", card}, {"sbj", lots}, {"ip", lots}, {"ref", lots}, {"key", lots}, {"cou", lots}},
                         "<chat><msg>1</msg></chat>");
    Visitor& visitor = AddVisitor("v1", "k1");
    visitor.keyword = lotsWide;
    visitor.searchEngine = lotsWide;
    visitor.referrer = lotsWide;
    visitor.tracingInfos.push_back(std::make_unique<Visitor::TracingInfo>(lotsWide, lotsWide, "0"));
    agent->OnVisitorAdded(&visitor);
    agent->SetVisitorState(&visitor, Quorlex::VISITOR_STATE_SURFER);
    auto colleague = std::make_unique<Quorlex::Operator>(Kelmaride::Platform::Utf8ToUtf16("a1"));
    colleague->name = lotsWide;
    colleague->status = Quorlex::OPERATOR_STATUS_ONLINE;
    Quorlex::Operator* op = agent->AddOperator(std::move(colleague));
    form->OnOperatorAddedImpl(op);
    form->OnOperatorStatusChangedImpl(op);
    agent->SetCurVisitor(&visitor);

    auto* tabs = form->PageControl_VisitorActivity;
    const struct
    {
        const char* tab;
        // Shown once the tab has what it loads.
        const char* filled;
        // The button that shows the labels, where they start hidden.
        const char* more;
        std::initializer_list<const char*> labels;
        std::initializer_list<const char*> combos;
    } cases[] = {
        {"TabSheet_VisitorInfo", "LabelVisitorKeyword", nullptr, {"LabelVisitorSearchEngine", "LabelVisitorKeyword"}, {}},
        {"TabSheetHistory", "LabelKeyword", "Button3", {"LabelIP", "LabelArea", "LabelKeyword"}, {"ComboBoxTitle"}},
        {"TabSheetCard",
         "LabelCreator",
         nullptr,
         {"LabelCreator", "LabelUpdator"},
         {"ComboBoxCategory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        tabs->setCurrentWidget(form->findChild<QWidget*>(c.tab));
        ASSERT_TRUE(PumpUntil([&] { return Label(c.filled)->text().size() >= kLongText; }));
        // The chat's details show on request.
        if (c.more != nullptr) {
            auto* more = form->findChild<QToolButton*>(c.more);
            ASSERT_NE(more, nullptr);
            QTest::mousePress(more, Qt::LeftButton);
            QTest::mouseRelease(more, Qt::LeftButton);
            ASSERT_TRUE(Label(c.filled)->isVisible());
        }
        // The drop-down lists fill from the server's lists as they open.
        for (const char* name : c.combos) {
            auto* box = form->findChild<QComboBox*>(name);
            ASSERT_NE(box, nullptr) << name;
            QShowEvent opened;
            QApplication::sendEvent(box->view(), &opened);
            EXPECT_GE(box->count(), 1) << name;
        }
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
        ExpectWindowKeptItsWidth();
        for (const char* name : c.labels) {
            ASSERT_NE(Label(name), nullptr) << name;
            // The label keeps the whole text; only what it shows is cut.
            EXPECT_GE(Label(name)->text().size(), kLongText) << name;
            // And shows a part of it, whatever its neighbours hold.
            EXPECT_GE(Label(name)->width(), kLeastShownWidth) << name;
            ExpectInside(Label(name));
        }
        for (const char* name : c.combos)
            ExpectInside(form->findChild<QComboBox*>(name));
    }
    // The card's right-hand column stays in reach.
    for (const char* name : {"LabeledEditNickname", "ComboBoxProvince", "LabelUpdator", "Button5"})
        ExpectInside(form->findChild<QWidget*>(name));

    // The colleague's name in the list of operators to write to; the queue's columns keep their widths.
    ASSERT_GE(form->ComboBox_Operator->count(), 2);
    ExpectInside(form->ComboBox_Operator);
    auto* queue = form->findChild<QTableView*>("AdvColumnGrid_Queue");
    for (int column = 0; column < queue->horizontalHeader()->count(); ++column)
        EXPECT_LE(queue->horizontalHeader()->sectionSize(column), kScreenWidth) << column;
    ExpectWindowKeptItsWidth();
}

} // namespace

// The history pane's paging through the main window when the server's numbers sit at the integer edges.
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "crm/crmfixture.h"
#include "mainformrecordsfixture.h"
#include "support/widgetclick.h"
#include "ui/main/unitmainform.h"

namespace {

using namespace CRMTesting;

// The server's list of the visitor's chats with its counts, and what the pane then shows and asks.
struct EdgeCase
{
    const char* name;
    const char* counts; // the attributes of the list
    const char* chats; // one of them listed
    QString label;
    bool back, next;
    const char* backPage; // what the back button asks for, when enabled
};

class HistoryPagingTest : public MainFormRecordsTest, public ::testing::WithParamInterface<EdgeCase>
{
protected:
    // The visitor v1 in its chat m1, current.
    void CurrentVisitor()
    {
        Visitor& visitor = AddVisitor("v1", "k1");
        visitor.chatID = u"m1";
        agent->OnVisitorAdded(&visitor);
        agent->SetVisitorState(&visitor, Kelmaride::Quorlex::VISITOR_STATE_SURFER);
        agent->SetCurVisitor(&visitor);
    }

    // Takes the page numbers the history list was asked for since the call before into `asked`.
    void TakePagesAsked()
    {
        const auto requests = server.Requests();
        for (std::size_t i = seen; i < requests.size(); ++i) {
            if (requests[i].command != 336)
                continue;
            for (const auto& field : ChatSim::ParseForm(requests[i].body))
                if (field.name == "pagenumber")
                    asked.push_back(field.value);
        }
        seen = requests.size();
    }

    int Rows() const { return form->findChild<QTreeView*>("ListViewChat")->model()->rowCount(); }
    QString Label() const { return form->findChild<QLabel*>("LabelPage")->text(); }
    bool Enabled(const char* action) const { return form->findChild<QAction*>(action)->isEnabled(); }

    std::vector<std::string> asked;
};

TEST_P(HistoryPagingTest, TheServersNumbersAtTheIntegerEdgesShowAndPageSanely)
{
    const EdgeCase& c = GetParam();
    server.SetCommandResult(336, std::string(R"(<content><m tp="841" tm="1" vid="v1" act="1" )") + c.counts + ">" +
                                     c.chats + "</m></content>");
    CurrentVisitor();
    form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>("TabSheetHistory"));
    ASSERT_TRUE(PumpUntil([&] { return Label() == c.label && Rows() == 1; })) << Label().toStdString();
    EXPECT_EQ(Enabled("ActionRelateChatLastPage"), c.back);
    EXPECT_EQ(Enabled("ActionRelateChatNextPage"), c.next);
    TakePagesAsked();
    EXPECT_EQ(asked, std::vector<std::string>{"0"});
    if (!c.back)
        return;
    asked.clear();
    ClickWidget(form->findChild<QToolButton*>("Button11"));
    ASSERT_TRUE(PumpUntil([&] {
        TakePagesAsked();
        return !asked.empty();
    }));
    EXPECT_EQ(asked, std::vector<std::string>{c.backPage});
}

INSTANTIATE_TEST_SUITE_P(
    Edges, HistoryPagingTest,
    ::testing::Values(EdgeCase{"TheLargestPage", R"(rn="25" pn="10" cpn="2147483647")", R"(<r mid="m5"/>)",
                               QStringLiteral("第2147483647/3页"), true, false, "2147483645"},
                      EdgeCase{"TheLargestCounts", R"(rn="2147483647" pn="1" cpn="2147483645")", R"(<r mid="m5"/>)",
                               QStringLiteral("第2147483646/2147483647页"), true, true, "2147483644"},
                      EdgeCase{"TheSmallestCountAndTheCurrentChatDropped",
                               R"(rn="-2147483648" pn="10" cpn="-2147483648")", R"(<r mid="m1"/><r mid="m5"/>)",
                               QStringLiteral("第0/0页"), false, false, ""}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

} // namespace

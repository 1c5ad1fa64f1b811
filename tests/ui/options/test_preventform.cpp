/*
 * Drives the block-list dialog through its handlers and compares three things: the rows in its
 * list boxes, the shared block lists behind them and the message boxes it raises. One test runs
 * the same add and remove steps over both kinds of list, and the other refreshes the dialog while
 * a second thread adds blocks through the agent. The block lists are single shared instances that
 * outlive a test, so the fixture empties them before and after each one.
 */
#include "ui/options/unitpreventform.h"

#include <string>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include "business/blocklists.h"
#include "business/chatinfo.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

std::vector<std::string> Items(const QListWidget* list)
{
    std::vector<std::string> items;
    for (int row = 0; row < list->count(); ++row)
        items.push_back(list->item(row)->text().toStdString());
    return items;
}

class PreventFormTest : public ::testing::Test
{
protected:
    PreventFormTest() { Clear(); }
    ~PreventFormTest() override { Clear(); }
    static void Clear()
    {
        Quorlex::IPPrevent::GetInstance().ClearForTests();
        Quorlex::VIDPrevent::GetInstance().ClearForTests();
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(Platform::Utf16ToUtf8(box.text));
        return texts;
    }

    // The pump is built on ui, so ui has to be declared before it: members are constructed in this
    // order and destroyed in reverse.
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    Platform::RecordingMessageBox boxes;
    Quorlex::BusinessAgent agent;
};

TEST_F(PreventFormTest, EachListAddsTrimmedValuesOnceAndRemovesTheSelectedOne)
{
    // Pointers to members let one loop run the same steps on the address controls and on the
    // visitor controls.
    struct ListCase
    {
        QLineEdit* Quorlex::TPreventForm::*edit;
        QListWidget* Quorlex::TPreventForm::*list;
        void (Quorlex::TPreventForm::*add)();
        void (Quorlex::TPreventForm::*remove)();
        Quorlex::PreventList& blocked;
        const char* emptyText;
        const char* listedText;
    };
    const ListCase cases[] = {
        {&Quorlex::TPreventForm::Edit_IP, &Quorlex::TPreventForm::ListBox_IP, &Quorlex::TPreventForm::Button3Click,
         &Quorlex::TPreventForm::Button4Click, Quorlex::IPPrevent::GetInstance(), "请输入IP地址！",
         "该IP已经被包含在列表中！"},
        {&Quorlex::TPreventForm::Edit_VID, &Quorlex::TPreventForm::ListBox_VID, &Quorlex::TPreventForm::Button5Click,
         &Quorlex::TPreventForm::Button6Click, Quorlex::VIDPrevent::GetInstance(), "请输入访客ID！",
         "该访客ID已经被包含在列表中！"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.emptyText);
        // The recorder keeps messages from both cases, so this count marks where the current case
        // starts: 0 for the first, 2 for the second.
        const std::size_t before = boxes.Shown().size();
        Quorlex::TPreventForm form(agent);
        form.FormShow();
        QLineEdit* edit = form.*c.edit;
        QListWidget* list = form.*c.list;
        for (const char* typed : {"   ", " 10.1.1.1 ", "10.1.1.1", "10.2.2.2"}) {
            edit->setText(typed);
            (form.*c.add)();
        }
        EXPECT_EQ(Items(list), (std::vector<std::string>{"10.1.1.1", "10.2.2.2"}));
        EXPECT_EQ(c.blocked.CopyValues(), Items(list));
        const std::vector<std::string> shown = Shown();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()),
                  (std::vector<std::string>{c.emptyText, c.listedText}));
        // With no row selected, removing must change nothing.
        list->setCurrentRow(-1);
        (form.*c.remove)();
        EXPECT_EQ(list->count(), 2);
        list->setCurrentRow(0);
        (form.*c.remove)();
        EXPECT_EQ(Items(list), (std::vector<std::string>{"10.2.2.2"}));
        EXPECT_EQ(c.blocked.CopyValues(), Items(list));
    }
}

TEST_F(PreventFormTest, TheListsAreShownWhileAnotherThreadBlocks)
{
    constexpr int kBlocks = 300;
    std::thread writer([this] {
        for (int i = 0; i < kBlocks; ++i) {
            agent.AddPreventIP("10.0.0." + std::to_string(i));
            agent.AddPreventVID("v" + std::to_string(i));
        }
    });
    Quorlex::TPreventForm form(agent);
    for (int round = 0; round < 50; ++round) {
        form.FormShow();
        // Whatever the moment, each list shows a prefix of the blocks in their order.
        const auto ips = Items(form.ListBox_IP);
        for (std::size_t i = 0; i < ips.size(); ++i)
            ASSERT_EQ(ips[i], "10.0.0." + std::to_string(i));
    }
    writer.join();
    // After the join all the adds are done, so one more refresh must show the full count in both
    // lists.
    form.FormShow();
    EXPECT_EQ(form.ListBox_IP->count(), kBlocks);
    EXPECT_EQ(form.ListBox_VID->count(), kBlocks);
}

} // namespace

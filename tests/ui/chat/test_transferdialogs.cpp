/*
 * Drives the form that hands a chat to a colleague and the form that answers such a transfer,
 * through their public widgets and getters. The first form reads its operators from a
 * BusinessAgent when it is shown, so each test prepares the agent and then calls show(). Showing
 * also clears what was typed before, which is why text meant to last is set afterwards. Both forms
 * are shown without a modal loop, and the way they ended is read from result(). The last test
 * checks that both take their texts from the language file.
 */
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "app/generalconfig.h"
#include "app/test_appconfig_fixture.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "platform/modalresult.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Language = Kelmaride::Language;
using Quorlex::Operator;
using Quorlex::TAcceptTransferChatForm;
using Quorlex::TTransferChatForm;
using Strings = std::vector<std::string>;

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// Keeps the order of the box, so a comparison checks sorting as well as content.
Strings Items(const QComboBox& box)
{
    Strings items;
    for (int index = 0; index < box.count(); ++index)
        items.push_back(Utf8(box.itemText(index)));
    return items;
}

// sendEvent() delivers straight to the widget and returns when the event has been handled, so
// neither keyboard focus nor a running event loop is needed.
void TypeKey(QWidget& widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

// Holds an agent that starts without operators; a test adds colleagues and, where it matters, logs
// in the user before it builds a form on the agent.
class TransferChatFormTest : public ::testing::Test
{
protected:
    // Returns void because ASSERT_NE leaves the function with a plain return. The name and status
    // are written through the returned pointer after the agent has taken ownership.
    void AddOperator(const char16_t* serverId, const char16_t* name, std::int32_t status)
    {
        Operator* op = agent->AddOperator(std::make_unique<Operator>(serverId));
        ASSERT_NE(op, nullptr);
        op->name = name;
        op->status = status;
    }

    // The ID comes first because GetMyOperator() is then used to fill in that operator, and
    // EnterMyOperator() comes last, when type and status are set. A failed assertion leaves only
    // this helper, not the calling test.
    void LogInMe(std::int32_t type)
    {
        agent->SetMyOperatorServerID("30");
        Operator* me = agent->GetMyOperator();
        me->name = u"Me";
        me->type = type;
        me->status = Quorlex::OPERATOR_STATUS_ONLINE;
        ASSERT_TRUE(agent->EnterMyOperator());
    }

    // Optional so that a test can replace the agent with emplace() or destroy it with reset()
    // while a form still exists; std::in_place builds the first one at once.
    std::optional<Quorlex::BusinessAgent> agent{std::in_place};
};

// Keys compare as bytes, so "10" comes before "2"; I am "30", on line.
TEST_F(TransferChatFormTest, TheListOffersTheColleaguesWhoCanTakeAChatInServerIdOrder)
{
    struct Case
    {
        const char* name;
        std::int32_t myType;
        Strings listed;
    };
    // Dan is hidden and appears for an administrator only. Eve is offline and appears for neither,
    // and the user's own entry "30" is never offered. Away and busy colleagues do count as able to
    // take a chat.
    const Case cases[] = {
        {"operator", Quorlex::OPERATOR_TYPE_NORMAL, {"Ann", "Bob", "Cat"}},
        {"administrator", Quorlex::OPERATOR_TYPE_ADMIN, {"Ann", "Bob", "Cat", "Dan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with a new agent, since the previous round destroyed its agent and the
        // operators in it.
        agent.emplace();
        AddOperator(u"3", u"Cat", Quorlex::OPERATOR_STATUS_AWAY);
        AddOperator(u"2", u"Bob", Quorlex::OPERATOR_STATUS_BUSY);
        AddOperator(u"10", u"Ann", Quorlex::OPERATOR_STATUS_ONLINE);
        AddOperator(u"4", u"Dan", Quorlex::OPERATOR_STATUS_HIDDEN);
        AddOperator(u"5", u"Eve", Quorlex::OPERATOR_STATUS_OFFLINE);
        LogInMe(c.myType);

        TTransferChatForm form(*agent);
        // Leftovers are planted before show(), so the checks below also prove that showing
        // rebuilds the list and empties the memo.
        form.ComboBox_Operators->addItem("left from before");
        form.Memo1->setPlainText("left from before");
        form.show();

        EXPECT_EQ(Items(*form.ComboBox_Operators), c.listed);
        EXPECT_EQ(form.ComboBox_Operators->currentIndex(), 0);
        // The IDs sort as "10", "2", "3", "4", so Ann is first and preselected although she was
        // added third.
        EXPECT_EQ(form.GetOperatorId(), "10");
        EXPECT_TRUE(form.Button3->isEnabled());
        EXPECT_EQ(form.GetReason(), "");

        // Index 2 is Cat with ID "3" in both cases, because Dan's "4" sorts after it.
        form.ComboBox_Operators->setCurrentIndex(2);
        EXPECT_EQ(form.GetOperatorId(), "3");
        // The form holds IDs only: what it returns needs no operator to be alive.
        agent.reset();
        EXPECT_EQ(form.GetOperatorId(), "3");
    }
}

// With an empty list the OK button is disabled and the ID is an empty string, so a caller never
// gets an ID that stands for nobody.
TEST_F(TransferChatFormTest, WithNobodyToTakeTheChatTheFormOffersNoOperatorAndOnlyCancel)
{
    AddOperator(u"5", u"Eve", Quorlex::OPERATOR_STATUS_OFFLINE);
    AddOperator(u"4", u"Dan", Quorlex::OPERATOR_STATUS_HIDDEN);
    LogInMe(Quorlex::OPERATOR_TYPE_NORMAL);
    TTransferChatForm form(*agent);
    form.show();

    EXPECT_EQ(form.ComboBox_Operators->count(), 0);
    EXPECT_EQ(form.GetOperatorId(), "");
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_TRUE(form.Button4->isEnabled());
}

// The chat to hand over ended while the form is open: it says so, and only Cancel is left, also when the
// list is filled again.
TEST_F(TransferChatFormTest, AChatEndedWhileOpenIsToldAndLeavesOnlyCancel)
{
    AddOperator(u"2", u"Bob", Quorlex::OPERATOR_STATUS_ONLINE);
    TTransferChatForm form(*agent);
    form.show();
    ASSERT_TRUE(form.Button3->isEnabled());
    EXPECT_FALSE(form.Label_ChatEnded->isVisible());

    // Called while the form is visible: the notice must appear and OK must go grey at once,
    // without a new show().
    form.ChatEnded();
    EXPECT_TRUE(form.IsChatEnded());
    EXPECT_TRUE(form.Label_ChatEnded->isVisible());
    EXPECT_EQ(form.Label_ChatEnded->text().toStdU16String(), TTransferChatForm::ChatEndedText());
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_TRUE(form.Button4->isEnabled());
    // Hiding and showing fills the list again. Bob is back in it, which would normally enable OK,
    // so the ended state has to outlive the refill and win over it.
    form.hide();
    form.show();
    EXPECT_EQ(form.ComboBox_Operators->count(), 1);
    EXPECT_FALSE(form.Button3->isEnabled());
}

// The visitor is named as "log out operator" names its colleague; her name is plain text, taken as written.
TEST_F(TransferChatFormTest, TheFormNamesTheVisitorWhoseChatItHandsOver)
{
    AddOperator(u"2", u"Bob", Quorlex::OPERATOR_STATUS_ONLINE);
    TTransferChatForm form(*agent);
    // The markup in the name would turn bold and lose its tags in a label that detects rich text;
    // with Qt::PlainText the tags stay visible as characters.
    form.SetVisitorName(u"<b>Bo(1)</b>");
    form.show();
    EXPECT_TRUE(form.Label_Visitor->isVisible());
    EXPECT_EQ(form.Label_Visitor->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.Label_Visitor->text(), QStringLiteral("传送与访客<b>Bo(1)</b>的对话"));
}

TEST_F(TransferChatFormTest, NothingSelectedGivesNoOperatorId)
{
    AddOperator(u"2", u"Bob", Quorlex::OPERATOR_STATUS_ONLINE);
    TTransferChatForm form(*agent);
    form.show();
    ASSERT_EQ(form.GetOperatorId(), "2");
    // An index of -1 is Qt's value for no selection. The list still holds Bob, so the getter must
    // look at the selection and not just at whether the list is empty.
    form.ComboBox_Operators->setCurrentIndex(-1);
    EXPECT_EQ(form.GetOperatorId(), "");
}

TEST_F(TransferChatFormTest, TheButtonsAndTheCloseBoxEndTheFormWithOkOrCancel)
{
    struct Case
    {
        const char* name;
        void (*close)(TTransferChatForm&);
        int result;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Everything except
    // the OK button has to end as mrCancel.
    const Case cases[] = {
        {"ok", [](TTransferChatForm& form) { form.Button3->click(); }, Platform::mrOk},
        {"cancel", [](TTransferChatForm& form) { form.Button4->click(); }, Platform::mrCancel},
        {"close box", [](TTransferChatForm& form) { form.close(); }, Platform::mrCancel},
        {"escape", [](TTransferChatForm& form) { TypeKey(form, Qt::Key_Escape); }, Platform::mrCancel},
    };
    AddOperator(u"2", u"Bob", Quorlex::OPERATOR_STATUS_ONLINE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each way of closing, so that a result left by the case before cannot
        // satisfy the check.
        TTransferChatForm form(*agent);
        form.show();
        c.close(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), c.result);
    }
}

// The reasons of both forms: trimmed when read, never longer than 100 UTF-16 units however they come in.
TEST(TransferReasonTest, ReasonsAreTrimmedAndCutAtOneHundredUnits)
{
    const QString hundred(100, QLatin1Char('a'));
    struct Case
    {
        const char* name;
        QString before;
        // Where the cursor stands and what is pasted there.
        int at;
        QString pasted;
        QString after;
    };
    // The limit applies to the text as a whole. With 95 units present, 5 are free, so "ABCDE" goes
    // in at position 10 and the other 85 units follow it. The emoji takes 2 units: after 99 it
    // would end at 101 and is dropped whole, since half a surrogate pair is not a character; after
    // 98 it ends at exactly 100 and stays.
    const Case cases[] = {
        {"short", "", 0, "理由", "理由"},
        {"long paste", "", 0, QString(120, QLatin1Char('b')), QString(100, QLatin1Char('b'))},
        {"paste in the middle keeps what was there", QString(95, QLatin1Char('x')), 10, "ABCDEFGHIJ",
         QString(10, QLatin1Char('x')) + "ABCDE" + QString(85, QLatin1Char('x'))},
        {"a full memo takes nothing", hundred, 50, "z", hundred},
        {"no half character", QString(99, QLatin1Char('a')), 99, QString::fromUtf8("😀"), QString(99, QLatin1Char('a'))},
        {"a whole character fits", QString(98, QLatin1Char('a')), 98, QString::fromUtf8("😀"),
         QString(98, QLatin1Char('a')) + QString::fromUtf8("😀")},
    };
    Quorlex::BusinessAgent agent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTransferChatForm transfer(agent);
        TAcceptTransferChatForm accept;
        // Both memos run through the same table, so the two forms must keep the same limit.
        // Neither form is shown here: the limit has to work from construction on.
        for (QPlainTextEdit* memo : {transfer.Memo1, accept.Memo_RefuseReason}) {
            memo->setPlainText(c.before);
            // textCursor() returns a copy, so the moved cursor takes effect only through
            // setTextCursor(). It is placed after setPlainText(), which resets the cursor.
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(c.at);
            memo->setTextCursor(cursor);
            memo->insertPlainText(c.pasted);
            EXPECT_EQ(memo->toPlainText(), c.after);
        }
    }

    TTransferChatForm form(agent);
    // Shown before the text is set, because showing clears the memo.
    form.show();
    // Text the window sets is shown whole; typing adds nothing to it.
    form.Memo1->setPlainText(QString(130, QLatin1Char('c')));
    EXPECT_EQ(form.Memo1->toPlainText().size(), 130);
    // The cursor moves to the end so that a "d" let through would show up as character 131.
    form.Memo1->moveCursor(QTextCursor::End);
    TypeKey(*form.Memo1, Qt::Key_D, "d");
    EXPECT_EQ(form.Memo1->toPlainText(), QString(130, QLatin1Char('c')));

    // Spaces, tabs and line breaks go from both ends: two leading spaces, a trailing space and a
    // newline in the first case, everything in the second. The space inside "a b" stays.
    const struct
    {
        const char* typed;
        const char* reason;
    } trims[] = {{"  不方便 \n", "不方便"}, {" \t\n ", ""}, {"a b", "a b"}};
    TAcceptTransferChatForm accept;
    // Shown before the loop for the same reason as the transfer form: showing empties the refusal
    // memo.
    accept.show();
    for (const auto& trim : trims) {
        form.Memo1->setPlainText(QString::fromUtf8(trim.typed));
        accept.Memo_RefuseReason->setPlainText(QString::fromUtf8(trim.typed));
        EXPECT_EQ(form.GetReason(), trim.reason);
        EXPECT_EQ(accept.GetRefuseReason(), trim.reason);
    }
}

// Follows one form through accept, refuse and back. Accepting is the starting state, and exactly
// one of the two scroll boxes is visible after each switch.
TEST(AcceptTransferChatFormTest, TheRadioButtonsSwitchBetweenTheViewOptionAndTheRefusalReason)
{
    TAcceptTransferChatForm form;
    // Both texts are set before show(), but only the colleague's reason survives it; the refusal
    // left over from an earlier use is cleared.
    form.SetTransferReason("请帮忙\n处理");
    form.Memo_RefuseReason->setPlainText("left from before");
    form.show();

    EXPECT_EQ(Utf8(form.Memo_TransferReason->toPlainText()), "请帮忙\n处理");
    EXPECT_TRUE(form.Memo_TransferReason->isReadOnly());
    EXPECT_EQ(form.GetRefuseReason(), "");
    EXPECT_TRUE(form.IsAccept());
    EXPECT_TRUE(form.IsViewMsg());
    EXPECT_TRUE(form.ScrollBox_Accept->isVisible());
    EXPECT_FALSE(form.ScrollBox_Refuse->isVisible());
    // Taken while the accept part is visible and compared after the switch, so the window must not
    // jump when one part replaces the other.
    const QSize size = form.size();

    form.RadioButton_Refuse->click();
    EXPECT_FALSE(form.IsAccept());
    EXPECT_FALSE(form.RadioButton_Accept->isChecked());
    EXPECT_FALSE(form.ScrollBox_Accept->isVisible());
    EXPECT_TRUE(form.ScrollBox_Refuse->isVisible());
    EXPECT_EQ(form.size(), size);
    form.Memo_RefuseReason->setPlainText(" 正忙 ");
    EXPECT_EQ(form.GetRefuseReason(), "正忙");

    // Calls the handler directly, without a click that would have checked the button first. The
    // handler therefore has to move the selection itself as well as swap the two parts.
    form.RadioButton_AcceptClick();
    EXPECT_TRUE(form.IsAccept());
    EXPECT_TRUE(form.ScrollBox_Accept->isVisible());
    EXPECT_FALSE(form.ScrollBox_Refuse->isVisible());
    // The box starts checked, as IsViewMsg() showed above, so one click turns it off.
    form.CheckBox_IsViewMsg->click();
    EXPECT_FALSE(form.IsViewMsg());

    form.RadioButton_RefuseClick();
    EXPECT_TRUE(form.RadioButton_Refuse->isChecked());
    EXPECT_TRUE(form.ScrollBox_Refuse->isVisible());
}

// The window offers no close button, yet a close() from outside can still arrive and must count as
// Cancel, never as an answer.
TEST(AcceptTransferChatFormTest, OnlyOkAndCancelEndTheFormAndItHasNoCloseBox)
{
    struct Case
    {
        const char* name;
        void (*close)(TAcceptTransferChatForm&);
        int result;
    };
    const Case cases[] = {
        {"ok", [](TAcceptTransferChatForm& form) { form.Button1->click(); }, Platform::mrOk},
        {"cancel", [](TAcceptTransferChatForm& form) { form.Button2->click(); }, Platform::mrCancel},
        {"escape", [](TAcceptTransferChatForm& form) { TypeKey(form, Qt::Key_Escape); }, Platform::mrCancel},
        {"closed by the system", [](TAcceptTransferChatForm& form) { form.close(); }, Platform::mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAcceptTransferChatForm form;
        // With CustomizeWindowHint Qt uses just the title bar parts that are asked for, so the
        // missing close and system menu hints are what keep the close box away.
        const Qt::WindowFlags flags = form.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
        form.show();
        c.close(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), c.result);
    }
}

// TheAppLanguage is a global pointer that the test aims at a local object. The destructor resets
// it, since forms in later tests would otherwise read their texts through a dangling pointer.
class TransferLanguageTest : public AppConfigTest
{
protected:
    TransferLanguageTest() { Start(); }
    ~TransferLanguageTest() override { Language::TheAppLanguage = nullptr; }
};

TEST_F(TransferLanguageTest, EachFormTakesItsTextsFromItsOwnSection)
{
    // Each form has its own section and number range, so a form that read the other's section
    // would find none of its keys.
    WriteFile("Language/QuorlexENG.ini", "[TransferChatForm]\n84000=Transfer\n84001=To:\n84002=Reason:\n"
                                         "84003=OK\n84004=Cancel\n"
                                         "[AcceptTransferChatForm]\n62000=Answer transfer\n62001=View the chat\n"
                                         "62002=Why not:\n62003=Their reason:\n62004=Accept\n62005=Refuse\n"
                                         "62006=OK\n62007=Cancel\n");
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_ENG);
    // Declared before the forms, so it is destroyed after them, and TheAppLanguage is set before
    // they are built and shown.
    Language::AppLanguage language;
    Language::TheAppLanguage = &language;
    Quorlex::BusinessAgent agent;
    TTransferChatForm transfer(agent);
    transfer.show();
    TAcceptTransferChatForm accept;
    accept.show();

    // Listed in key order, 84000 to 84004, so a mismatch at position n points to key 84000 + n.
    const Strings transferTexts = {Utf8(transfer.windowTitle()), Utf8(transfer.Label2->text()),
                                   Utf8(transfer.Label3->text()), Utf8(transfer.Button3->text()),
                                   Utf8(transfer.Button4->text())};
    EXPECT_EQ(transferTexts, (Strings{"Transfer", "To:", "Reason:", "OK", "Cancel"}));
    // Also in key order, 62000 to 62007. Label2 stands before Label1 because it carries the
    // refusal caption, 62002, while Label1 carries 62003.
    const Strings acceptTexts = {Utf8(accept.windowTitle()),
                                 Utf8(accept.CheckBox_IsViewMsg->text()),
                                 Utf8(accept.Label2->text()),
                                 Utf8(accept.Label1->text()),
                                 Utf8(accept.RadioButton_Accept->text()),
                                 Utf8(accept.RadioButton_Refuse->text()),
                                 Utf8(accept.Button1->text()),
                                 Utf8(accept.Button2->text())};
    EXPECT_EQ(acceptTexts, (Strings{"Answer transfer", "View the chat", "Why not:", "Their reason:", "Accept", "Refuse",
                                    "OK", "Cancel"}));
}

} // namespace

// The chat dialogs keep visitor and operator names and reasons inside the screen however long they are.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include "business/chatinfo.h"
#include "business/operator.h"
#include "ui/chat/frmenddialog.h"
#include "ui/chat/unitaccepttransferchatform.h"
#include "ui/chat/unittransferchatform.h"

namespace Quorlex = Kelmaride::Quorlex;

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
// Counted in bytes for std::string and in UTF-16 units for std::u16string, so the Chinese name
// below is 60000 characters long.
constexpr int kLongText = 60000;
constexpr int kLongestTitle = 200;

struct Sizes
{
    int width = 0;
    int height = 0;
    int minimumWidth = 0;
    int titleLength = 0;
};

Sizes SizesOf(const QWidget& form)
{
    // A window can be forced wide by its layout's hint or by a minimum set on it directly, so the
    // larger of the two counts.
    return {form.width(), form.height(), std::max(form.minimumSizeHint().width(), form.minimumSize().width()),
            static_cast<int>(form.windowTitle().size())};
}

void ExpectInsideTheScreen(const Sizes& sizes)
{
    EXPECT_LE(sizes.width, kScreenWidth);
    EXPECT_LE(sizes.height, kScreenHeight);
    EXPECT_LE(sizes.minimumWidth, kScreenWidth);
    EXPECT_LE(sizes.titleLength, kLongestTitle);
}

// The end dialog measured while it is shown, in place of its modal loop.
class MeasuredEndDialog : public Quorlex::TEndDialog
{
public:
    Sizes shown;

protected:
    // The sizes are read between show() and close(), after processEvents() has let pending layout
    // work finish; read earlier, they could still be those from before the long text was laid out.
    int RunModal() override
    {
        show();
        QApplication::processEvents();
        shown = SizesOf(*this);
        close();
        return 0;
    }
};

// Words, so that wrapping has somewhere to break.
std::string LongWords()
{
    std::string text;
    // Each round adds 5 bytes, so the loop stops after 12000 rounds at exactly 60000.
    while (text.size() < kLongText)
        text += "word ";
    return text;
}

TEST(OutsideChatTextTest, TheEndQuestionWithALongNameAndCaptionStaysOnTheScreen)
{
    // The first name has no place to break and strains the width; the second can wrap at its
    // spaces and strains the height instead.
    for (const std::string& name : {std::string(kLongText, 'w'), LongWords()}) {
        SCOPED_TRACE(name.substr(0, 10));
        for (const int mode : {Quorlex::TEndDialog::kModeQuit, Quorlex::TEndDialog::kModeEndChat}) {
            MeasuredEndDialog dialog;
            dialog.Execute("End the chat with " + name + "?", name, mode, false);
            ExpectInsideTheScreen(dialog.shown);
        }
    }
}

TEST(OutsideChatTextTest, TheTransferFormsWithALongOperatorNameAndReasonStayOnTheScreen)
{
    Quorlex::BusinessAgent agent;
    // The agent takes ownership, and the returned pointer is used to fill in the operator
    // afterwards.
    Quorlex::Operator* colleague = agent.AddOperator(std::make_unique<Quorlex::Operator>(u"10"));
    colleague->name = std::u16string(kLongText, u'欠');
    colleague->status = Quorlex::OPERATOR_STATUS_ONLINE;
    agent.SetMyOperatorServerID("30");
    agent.GetMyOperator()->status = Quorlex::OPERATOR_STATUS_ONLINE;
    ASSERT_TRUE(agent.EnterMyOperator());

    Quorlex::TTransferChatForm transfer(agent);
    transfer.show();
    QApplication::processEvents();
    // Shows that the long name really is in the list; with an empty combo box the measurement
    // would prove nothing.
    ASSERT_EQ(transfer.ComboBox_Operators->count(), 1);
    ExpectInsideTheScreen(SizesOf(transfer));

    Quorlex::TAcceptTransferChatForm accept;
    accept.SetTransferReason(LongWords());
    accept.show();
    QApplication::processEvents();
    ExpectInsideTheScreen(SizesOf(accept));
}

} // namespace

// The record dialogs keep names, subjects and categories from the server or a visitor inside the screen
// however long they are, their titles included.
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QShowEvent>

#include "business/operator.h"
#include "business/waitforevaluelist.h"
#include "crm/crmfixture.h"
#include "platform/text.h"
#include "ui/records/unitchatevaluationform.h"
#include "ui/records/unitsearchcardform.h"
#include "ui/records/unitsearchchatform.h"

namespace {

using namespace CRMTesting;
using Quorlex::SearchTarget;
using Quorlex::TChatEvaluationForm;
using Quorlex::TSearchCardForm;
using Quorlex::TSearchChatForm;

constexpr int kScreenWidth = 1366;
constexpr int kLongText = 60000;
// Longer than any title bar shows, far shorter than the text.
constexpr int kLongestTitle = 200;

// Fills the subject, the category, an operator name and the visitor name with 60000 characters
// each, so that a control sized by its content would push a dialog far past the screen width.
class OutsideRecordsTest : public CRMTest
{
protected:
    void SetUp() override
    {
        CRMTest::SetUp();
        std::filesystem::create_directories(folder / "data/chat");
        manager->SetChatSubjectList({lots});
        manager->SetContactCategoryList({lots});
        auto colleague = std::make_unique<Quorlex::Operator>(Kelmaride::Platform::Utf8ToUtf16("a1"));
        colleague->name = lotsWide;
        agent->AddOperator(std::move(colleague));
    }

    // Each drop-down list fills as it opens; then the dialog's sizes and title are read.
    static void ExpectInsideTheScreen(QWidget& form, std::initializer_list<QComboBox*> lists)
    {
        // Sending a show event to the popup's view triggers the filling without opening the popup.
        // The count check proves that the long entry is really there before sizes are measured.
        for (QComboBox* list : lists) {
            QShowEvent opened;
            QApplication::sendEvent(list->view(), &opened);
            EXPECT_GE(list->count(), 1) << list->objectName().toStdString();
        }
        // The size is recomputed only after the lists are filled, since their entries are what
        // could widen the form.
        form.adjustSize();
        QApplication::processEvents();
        EXPECT_LE(form.width(), kScreenWidth);
        // The minimum is checked as well as the width, because a large minimum would keep the user
        // from narrowing the window.
        EXPECT_LE(form.minimumSizeHint().width(), kScreenWidth);
        EXPECT_LE(form.minimumSize().width(), kScreenWidth);
        EXPECT_LE(form.windowTitle().size(), kLongestTitle);
        // Maps each box's right edge into the form, which catches a box cut off inside a narrow
        // form: one starting at 100 and 300 wide ends at 400, so the form must be at least 400
        // wide.
        for (QComboBox* list : lists)
            EXPECT_LE(list->mapTo(&form, QPoint(list->width(), 0)).x(), form.width())
                << list->objectName().toStdString();
    }

    const std::string lots = std::string(kLongText, 'w');
    const std::u16string lotsWide = std::u16string(kLongText, u'欠');
    // Copies lotsWide while it is initialised, so it must be declared after it.
    const SearchTarget target{"v1", lotsWide, "k1", "10.0.0.1"};
};

TEST_F(OutsideRecordsTest, TheCardSearchWithALongVisitorNameCategoryAndOperatorName)
{
    TSearchCardForm form(*manager, *agent, TSearchCardForm::GiveToVisitor, target, [] {});
    form.show();
    ExpectInsideTheScreen(form, {form.findChild<QComboBox*>("ComboBox1"), form.findChild<QComboBox*>("ComboBoxCreator"),
                                 form.findChild<QComboBox*>("ComboBoxUpdater")});
}

TEST_F(OutsideRecordsTest, TheChatSearchWithALongVisitorName)
{
    TSearchChatForm form(*manager, target, [] {});
    form.show();
    // No drop-down lists are passed, so only the sizes and the title are checked.
    ExpectInsideTheScreen(form, {});
}

TEST_F(OutsideRecordsTest, TheEvaluationWithALongVisitorNameAndSubject)
{
    for (const int mode : {TChatEvaluationForm::kWaitingList, TChatEvaluationForm::kOneChat}) {
        SCOPED_TRACE(mode);
        // Putting the mode into the id gives each pass a visitor of its own.
        Visitor& visitor = AddVisitor("v" + std::to_string(mode), "k1");
        const std::string chatId = server.Crm().AddChat({{"na", lots}, {"sbj", lots}});
        visitor.chatID = Kelmaride::Platform::Utf8ToUtf16(chatId);
        Quorlex::TWaitForEvalueList& list = *agent->GetWaitForEvalueList();
        list.AddChat(Kelmaride::Platform::Utf8ToUtf16(visitor.visitorID), visitor.chatID, visitor.cookieID, lotsWide);
        TChatEvaluationForm form(*agent, *manager);
        // Nothing is evaluated here, so the first pass leaves its chat waiting and the one just
        // added is the last entry: index 0, then index 1.
        form.Prepare(*list.GetItem(list.Count() - 1), mode);
        form.show();
        ExpectInsideTheScreen(form, {form.findChild<QComboBox*>("ComboBoxTitle")});
    }
}

} // namespace

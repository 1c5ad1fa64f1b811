#pragma once

#include <functional>
#include <memory>

#include <string>
#include <vector>

#include <QDialog>

#include "business/waitforevaluelist.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace Kelmaride::Platform {
class TCppWebBrowser;
}

namespace Kelmaride::Quorlex {

class BusinessAgent;
class EvaluationReplies;
class TCRMManager;
class Visitor;

// Evaluating ended chats: a subject, a grade and a comment for one chat (mode 0), or for each chat of
// the waiting list in turn (mode 1, with the chat text and the navigation). The dialog copies the chat
// it shows and finds list entries by chat ID: entries are freed while it is open (a visitor leaving).
// Every evaluation window sends through the same replies, so each reply reaches the window that sent it.
class TChatEvaluationForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kOneChat = 0;
    static constexpr int kWaitingList = 1;
    // The page the chat text is written to; the chat view has a file of its own.
    static constexpr char kChatTextFile[] = "Data\\Chat\\EvaluationChatBox.html";

    // Alone, it sends through replies of its own.
    TChatEvaluationForm(BusinessAgent& agent, TCRMManager& manager, QWidget* owner = nullptr);
    TChatEvaluationForm(BusinessAgent& agent, TCRMManager& manager, EvaluationReplies& replies,
                        QWidget* owner = nullptr);
    ~TChatEvaluationForm() override;

    // Prepares the dialog for the chat and runs it: mrOk when the evaluation was saved (in mode 1 the
    // last waiting one), mrCancel otherwise.
    int ShowEvaluation(const TWaitForEvalue& item, int mode);
    // ShowEvaluation without the modal loop.
    void Prepare(const TWaitForEvalue& item, int mode);
    // Null: the empty state ("nobody to evaluate").
    void ShowItem(const TWaitForEvalue* item);
    // The waiting list changed while the dialog is open: a chat that has left it (its visitor went)
    // gives way to the first one waiting, and the navigation follows the list.
    void ListChanged();

    // The index in the list of the subject to preselect: the first non-empty of the chat's subject,
    // the visitor's question and the default subject, compared ignoring case; -1 when it is not listed.
    static int SubjectToSelect(const std::vector<std::string>& subjects, const std::u16string& subject,
                               const std::u16string& question, const std::string& defaultSubject);

    void OnEvaluateChatDoneImpl(std::string chatId, bool success);
    void ActionOKExecute();
    void ActionCancelExecute();
    void ActionManageChatSubjectExecute();
    void ComboBoxTitleDropDown();
    void Button_First_Click();
    void Button_Next_Click();
    // An evaluation is outstanding (the wait cursor is shown).
    bool Busy() const { return busy_; }
    int Mode() const { return mode_; }
    // The chat shown; its chat ID is empty in the empty state.
    const TWaitForEvalue& Shown() const { return item_; }

    void done(int result) override;
    void reject() override;

    // Opens the chat-subject manager over the dialog; given by the opener, so tests answer it.
    std::function<void()> OnManageSubjects;
    // An evaluation was saved and its chat left the waiting list.
    std::function<void()> OnSaved;
    // Whether another window shows the chat: the waiting list's dialog does not move on to it.
    std::function<bool(const std::u16string& chatId)> OpenElsewhere;

private:
    void BuildLayout();
    void SetBusy(bool busy);
    void UpdateButtons();
    void ShowChatText(const Visitor* visitor);
    void ShowPage(const std::u16string& body);
    void FillSubjects();
    // The shown chat's index in the waiting list, -1 when it is not listed.
    int ShownIndex() const;
    // The first chat of the waiting list that no other window shows; null when there is none.
    const TWaitForEvalue* FirstWaiting() const;
    // The evaluation sent is no longer waited for.
    void DropSent();
    void ShowListed(int index);
    // FormClose: the setting is stored and a late reply reaches nobody.
    void FormClose();

    BusinessAgent& agent_;
    TCRMManager& manager_;
    std::unique_ptr<EvaluationReplies> ownReplies_;
    EvaluationReplies& replies_;
    int mode_ = kWaitingList;
    TWaitForEvalue item_;
    bool hasItem_ = false;
    bool busy_ = false;
    // The evaluation outstanding, 0 when none.
    std::uint64_t sent_ = 0;
    // Not prepared, or closed already: nothing to store on closing.
    bool closed_ = true;

public:
    QGroupBox* GroupBox1;
    QComboBox* ComboBoxTitle;
    QPushButton* Button6;
    QComboBox* ComboBoxValue;
    QPlainTextEdit* MemoChatMemo;
    QGroupBox* GroupBox3;
    Platform::TCppWebBrowser* CppWebBrowser1;
    QWidget* Panel_Navegation;
    QPushButton* Button_First;
    QPushButton* Button_Next;
    QWidget* Panel_Enter;
    QPushButton* Button_Enter;
    QPushButton* Button2;
    QCheckBox* CheckBox1;
};

} // namespace Kelmaride::Quorlex

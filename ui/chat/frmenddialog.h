#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QWidget;

namespace Kelmaride::Quorlex {

// The confirmation of quitting (modes 0 and 1) and of ending a chat (mode 1000).
class TEndDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kAnswerCancel = 0;
    static constexpr int kAnswerNow = 1;
    static constexpr int kAnswerEvaluate = 2;
    static constexpr int kModeQuitWithEvaluations = 0;
    static constexpr int kModeQuit = 1;
    static constexpr int kModeEndChat = 1000;

    explicit TEndDialog(QWidget* owner = nullptr);

    // Runs the dialog and returns the answer (kAnswer...); -1, showing nothing, for a mode below 0.
    // In mode 1000 the end-now answer becomes kAnswerEvaluate when the questionnaire box is ticked.
    int Execute(const std::string& text, const std::string& caption, int mode, bool questionnairePushed);
    int Answer() const { return answer_; }

    // The questionnaire box's state as the last closed end dialog of the process left it.
    static bool RememberedQuestionnaire() { return questionnaireRemembered_; }

    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    // Every way of closing (buttons, close box, Escape) ends here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // The modal loop; a test replaces it to drive the shown dialog.
    virtual int RunModal();

    // Not saved: it lasts as long as the process.
    static inline bool questionnaireRemembered_ = true;

public:
    QLabel* Image1;
    QLabel* Label1;
    QPushButton* Button1;
    QWidget* Panel1;
    QPushButton* Button2;
    QPushButton* Button3;
    QWidget* Panel4;
    QCheckBox* CheckBox1;

private:
    int answer_ = kAnswerCancel;
    QString caption_;
};

} // namespace Kelmaride::Quorlex

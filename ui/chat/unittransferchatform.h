#pragma once

#include <string>

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;

// The most UTF-16 code units a transfer or refusal reason may hold.
inline constexpr int kMaxTransferReasonLength = 100;

// Choosing the colleague to hand the current chat to. Read the getters only after a result of mrOk.
class TTransferChatForm : public QDialog
{
    Q_OBJECT

public:
    // On the process-wide business agent.
    explicit TTransferChatForm(QWidget* owner = nullptr);
    explicit TTransferChatForm(BusinessAgent& agent, QWidget* owner = nullptr);

    // Names the visitor whose chat is handed over, in the line above the fields.
    void SetVisitorName(const std::u16string& name);
    // The server ID of the chosen operator; empty when the list is empty or nothing is chosen.
    std::string GetOperatorId() const;
    // The reason, trimmed.
    std::string GetReason() const;

    void FormShow();
    // The close box and Escape: a cancel.
    void reject() override;
    // The chat to hand over has ended (or its visitor left) while the dialog is open: the dialog says so
    // and only Cancel is left.
    void ChatEnded();
    bool IsChatEnded() const { return chatEnded_; }
    // What the operator is told when the chat ended before it could be handed over.
    static std::u16string ChatEndedText();

protected:
    void showEvent(QShowEvent* event) override;

public:
    QLabel* Label_Visitor;
    QLabel* Label2;
    QComboBox* ComboBox_Operators;
    QLabel* Label3;
    QPlainTextEdit* Memo1;
    QPushButton* Button3;
    QPushButton* Button4;
    QLabel* Label_ChatEnded;

private:
    void FillOperators();

    BusinessAgent& agent_;
    bool chatEnded_ = false;
};

} // namespace Kelmaride::Quorlex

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

    // The server ID of the chosen operator; empty when the list is empty or nothing is chosen.
    std::string GetOperatorId() const;
    // The reason, trimmed.
    std::string GetReason() const;

    void FormShow();
    // The close box and Escape: a cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

public:
    QLabel* Label2;
    QComboBox* ComboBox_Operators;
    QLabel* Label3;
    QPlainTextEdit* Memo1;
    QPushButton* Button3;
    QPushButton* Button4;

private:
    void FillOperators();

    BusinessAgent& agent_;
};

} // namespace Kelmaride::Quorlex

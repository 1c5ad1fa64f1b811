#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QWidget;

namespace Kelmaride::Quorlex {

// Answering a chat offered to me: accept (optionally viewing the chat so far) or refuse with a reason.
// It ends with mrOk or mrCancel only; read the getters after mrOk.
class TAcceptTransferChatForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAcceptTransferChatForm(QWidget* owner = nullptr);

    // The requester's reason, as plain text.
    void SetTransferReason(const std::string& text);
    bool IsAccept() const;
    bool IsViewMsg() const;
    // The refusal reason, trimmed.
    std::string GetRefuseReason() const;

    void FormShow();
    void RadioButton_AcceptClick();
    void RadioButton_RefuseClick();
    // Escape: a cancel.
    void reject() override;
    // The offer is gone (taken back, its chat ended or its visitor left) while the dialog is open: the
    // dialog says so and only Cancel is left.
    void OfferWithdrawn();
    bool IsOfferWithdrawn() const { return offerWithdrawn_; }
    // What the operator is told when the offer went before it could be answered.
    static std::u16string OfferWithdrawnText();

protected:
    void showEvent(QShowEvent* event) override;

public:
    QLabel* Label1;
    QPlainTextEdit* Memo_TransferReason;
    QRadioButton* RadioButton_Accept;
    QRadioButton* RadioButton_Refuse;
    QWidget* ScrollBox_Accept;
    QCheckBox* CheckBox_IsViewMsg;
    QWidget* ScrollBox_Refuse;
    QLabel* Label2;
    QPlainTextEdit* Memo_RefuseReason;
    QLabel* Label_OfferWithdrawn;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    bool offerWithdrawn_ = false;
};

} // namespace Kelmaride::Quorlex

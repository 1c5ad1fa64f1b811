#pragma once

#include <memory>

#include <QDialog>

#include "ui/canned/favoredit.h"
#include "ui/canned/favoruploadwait.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace Kelmaride::Quorlex {

class BusinessAgent;

// Adds one favourite into a chosen folder of a copy of the agent's favourites and uploads the copy.
class TAddFavorForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAddFavorForm(BusinessAgent& agent, QWidget* owner = nullptr);
    ~TAddFavorForm() override;

    void FormShow();
    void Button1Click();
    void Button3Click();
    void TreeView_FavorEdited(QTreeWidgetItem* item);
    void OnUploadFavorDoneImpl(bool ok);
    // Cancel and the close box; nothing closes while an upload waits for its answer.
    void reject() override;

    const Favor& Copy() const { return *favor_; }
    bool Waiting() const { return wait_.Waiting(); }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLineEdit* Edit_URL = nullptr;
    QTreeWidget* TreeView_Favor = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:

    std::unique_ptr<Favor> favor_;
    FavorEdit::FavorAdder adder_;
    FavorUploadWait wait_;
};

} // namespace Kelmaride::Quorlex

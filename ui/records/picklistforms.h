#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "ui/records/busycursor.h"
#include "ui/records/managereventsguard.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;
class QToolButton;

namespace Kelmaride::Quorlex {

class Operator;
class TCRMManager;

// The one-field dialog in which one subject or category is typed; OK only with a text that is not blank.
class TPickListViewForm : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        ChatSubject,
        CardCategory,
    };

    explicit TPickListViewForm(Kind kind, QWidget* owner = nullptr);

    // Trimmed both ways.
    void SetText(const QString& text);
    QString GetText() const;

protected:
    void showEvent(QShowEvent* event) override;

public:
    QLineEdit* LabeledEdit15;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    const char16_t* section_;
};

class TChatTitleViewForm : public TPickListViewForm
{
public:
    explicit TChatTitleViewForm(QWidget* owner = nullptr) : TPickListViewForm(Kind::ChatSubject, owner) {}
};

class TCardCategoryViewForm : public TPickListViewForm
{
public:
    explicit TCardCategoryViewForm(QWidget* owner = nullptr) : TPickListViewForm(Kind::CardCategory, owner) {}
};

// Editing one of the company's pick lists and uploading it whole; the chat-subject list also has its
// order and the operator's default subject. Closes with mrOk once the upload is done.
class TPickListManagerForm : public QDialog
{
    Q_OBJECT

public:
    using Kind = TPickListViewForm::Kind;
    // The view dialog, preset with the text: the typed text, none when cancelled. Tests answer it.
    using AskEntry = std::function<std::optional<QString>(Kind kind, const QString& preset, QWidget* owner)>;

    // me: the own operator, whose rights decide over the chat subjects.
    TPickListManagerForm(Kind kind, TCRMManager& manager, const Operator* me, QWidget* owner = nullptr);
    ~TPickListManagerForm() override;

    void SetAskEntry(AskEntry ask) { ask_ = std::move(ask); }
    QStringList Entries() const;
    bool Busy() const { return uploading_; }

    void FormShow();
    void ActionAddExecute();
    void ActionDeleteExecute();
    void ActionUpdateExecute();
    void ActionOKExecute();
    void UpClick();
    void DownClick();
    void Button6Click();
    void UpdateActions();
    void OnUploadDoneImpl(bool ok);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

public:
    QListWidget* ListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QToolButton* UP = nullptr;
    QToolButton* Down = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button4;
    QPushButton* Button5;

private:
    bool Subjects() const { return kind_ == Kind::ChatSubject; }
    bool MayEdit() const;
    int SelectedRow() const;
    void SetEntries(const QStringList& entries, int selected);
    void Notice(const std::u16string& text);

    const Kind kind_;
    TCRMManager& manager_;
    const Operator* me_;
    AskEntry ask_;
    ManagerEventsGuard events_;
    BusyCursor cursor_;
    bool uploading_ = false;
};

class TChatTitleManagerForm : public TPickListManagerForm
{
public:
    TChatTitleManagerForm(TCRMManager& manager, const Operator* me, QWidget* owner = nullptr)
        : TPickListManagerForm(Kind::ChatSubject, manager, me, owner)
    {
    }
};

class TCardCategoryManagerForm : public TPickListManagerForm
{
public:
    TCardCategoryManagerForm(TCRMManager& manager, const Operator* me, QWidget* owner = nullptr)
        : TPickListManagerForm(Kind::CardCategory, manager, me, owner)
    {
    }
};

} // namespace Kelmaride::Quorlex

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>
#include <QString>
#include <QTreeWidget>

#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"
#include "ui/canned/cannedtreeeditor.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;
class LMUpMessage;

// A tree of the manager: drags move folders and entries through the dialog, which edits its copy of
// the list and rebuilds the tree; the tree never moves its own items.
class CannedEditTree : public QTreeWidget
{
    Q_OBJECT

public:
    // Within this distance of the top or bottom edge a drag scrolls the tree by one line.
    static constexpr int kDragScrollEdgePx = 15;

    explicit CannedEditTree(QWidget* parent);

    // Whether the dragged node may be dropped on the target: an entry on a folder or an entry, a folder
    // on a folder.
    static bool MayDrop(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target);
    // The rule a drag obeys; MayDrop unless a tree of another list sets its own.
    std::function<bool(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target)> AcceptsDrop = &MayDrop;
    // The drop of the dragged node on the target node, at a point of the viewport.
    std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target, const QPoint& at)> OnDrop;

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* dragged_ = nullptr;
};

// Editing the canned replies and canned URLs on copies of the agent's lists; uploads what changed.
class TFAQUrlMgrForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFaqPage = 0;
    static constexpr int kUrlPage = 1;
    static constexpr int kMaxTextLength = 500;

    using FolderMove = CannedFolderMove;
    // The file dialogs: the chosen file, or none when cancelled.
    using FileChooser = std::function<std::optional<QString>(bool save, const QString& title, const QString& file)>;
    // The move menu of a dropped folder: the chosen move, or none for cancel.
    using MoveChooser = std::function<std::optional<FolderMove>(const QPoint& globalPos)>;

    TFAQUrlMgrForm(BusinessAgent& agent, int startPage, QWidget* owner = nullptr);
    ~TFAQUrlMgrForm() override;

    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetMoveChooser(MoveChooser chooser) { chooseMove_ = std::move(chooser); }

    void FormShow();
    void AddDir(int page);
    void AddSubDir(int page);
    void AddEntry(int page);
    void Delete(int page);
    // The drop of a node on another in the page's tree.
    void DropNode(int page, QTreeWidgetItem* dragged, QTreeWidgetItem* target, const QPoint& globalPos);
    void Button_EditFAQClick();
    void OnUploadFAQDoneImpl(bool ok);
    void OnUploadCannedUrlDoneImpl(bool ok);
    void Export(int page);
    void Import(int page);
    // Button_Close and the close box.
    void reject() override;

    bool ClosePending() const { return closePending_; }
    bool Changed() const;
    const FAQ& FaqCopy() const { return *faq_; }
    const CannedUrl& UrlCopy() const { return *url_; }

    int StartPage = 0;

    // One page's controls.
    struct Page
    {
        CannedEditTree* tree = nullptr;
        QLabel* titleLabel = nullptr;
        QPlainTextEdit* title = nullptr;
        QLabel* textLabel = nullptr;
        QPlainTextEdit* text = nullptr;
        QPushButton* addDir = nullptr;
        QPushButton* addSubDir = nullptr;
        QPushButton* addEntry = nullptr;
        QPushButton* del = nullptr;
        QPushButton* save = nullptr;
        QPushButton* load = nullptr;
        std::array<QAction*, 4> menuItems{}; // new folder, new sub-folder, new entry, delete
    };
    std::array<Page, 2> Pages;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* Button_EditFAQ = nullptr;
    QPushButton* Button_Close = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* PopupMenu_Move = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPage(int page);
    template <class Message> void RebuildTree(int page, const Message& copy, const void* select = nullptr);
    void RebuildPage(int page, const void* select = nullptr);
    void UpdatePane(int page);
    // The selected node with an empty name gets the default name, after a notice.
    void FixEmptyName(int page, QTreeWidgetItem* node);
    void EditTitle(int page);
    void EditText(int page);
    // One list's answer: saved on success, then the result once both are in.
    void UploadAnswered(bool ok, bool& answered, bool& succeeded, std::string& savedXml, std::string uploadedXml);
    void ShowUploadResult();
    void EndUploadWait();
    bool MayBackUp() const;

    BusinessAgent& agent_;
    std::unique_ptr<FAQ> faq_;
    std::unique_ptr<CannedUrl> url_;
    std::string savedFaqXml_;
    std::string savedUrlXml_;
    std::array<QString, 2> fileNames_;
    bool faqAnswered_ = true;
    bool urlAnswered_ = true;
    bool faqSucceeded_ = false;
    bool urlSucceeded_ = false;
    // The numbers of the uploads this dialog waits for.
    std::uint64_t faqUpload_ = 0;
    std::uint64_t urlUpload_ = 0;
    bool uploading_ = false;
    bool closePending_ = false;
    bool fillingPane_ = false;
    FileChooser chooseFile_;
    MoveChooser chooseMove_;
};

} // namespace Kelmaride::Quorlex

#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>

#include "ui/canned/favoredit.h"
#include "ui/canned/favoruploadwait.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QTreeWidgetItem;

namespace Kelmaride::Quorlex {

class BusinessAgent;
class CannedEditTree;

// Organises a copy of the agent's favourites (folders, renames, deletes, order, moves) and uploads it.
class TFavorMgrForm : public QDialog
{
    Q_OBJECT

public:
    // The folder browser over the copy: the chosen folder, or none when cancelled.
    using FolderChooser = std::function<std::optional<Util::Node*>(Favor& copy)>;

    explicit TFavorMgrForm(BusinessAgent& agent, QWidget* owner = nullptr);
    ~TFavorMgrForm() override;

    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

    void FormShow();
    void TreeView_FavorChange();
    void TreeView_FavorEdited(QTreeWidgetItem* item);
    void Button1Click(); // new folder
    void Button2Click(); // delete
    void Button3Click(); // move to folder
    void Button4Click(); // rename
    void Button5Click(); // OK: upload
    // The drop of a dragged node on a target node of the tree.
    void DropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void OnUploadFavorDoneImpl(bool ok);
    // Cancel and the close box; nothing closes while an upload waits for its answer.
    void reject() override;

    const Favor& Copy() const { return *favor_; }
    bool Waiting() const { return wait_.Waiting(); }

    CannedEditTree* TreeView_Favor = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label_Name = nullptr;
    QLabel* Label_URL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The view node moves to be the last child of parent (the top level for none).
    void MoveView(QTreeWidgetItem* item, QTreeWidgetItem* parent);

    std::unique_ptr<Favor> favor_;
    FavorUploadWait wait_;
    FolderChooser chooseFolder_;
};

} // namespace Kelmaride::Quorlex

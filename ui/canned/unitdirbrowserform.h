#pragma once

#include <QDialog>

#include "app/tree.h"

class QLabel;
class QPushButton;
class QShowEvent;
class QTreeWidget;

namespace Kelmaride::Quorlex {

class Favor;

// Picks a folder of the organiser's favourites copy (not owned) as the target of a move.
class TDirBrowserForm : public QDialog
{
    Q_OBJECT

public:
    TDirBrowserForm(QWidget* owner, Favor* favor);

    void FormShow();
    // The folder of the selected view node; none without a selection.
    Util::Node* GetSelectedNode() const;

    QLabel* Label1 = nullptr;
    QTreeWidget* TreeView_Favor = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace Kelmaride::Quorlex

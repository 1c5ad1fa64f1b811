/*
 * Builds a fixed-size dialog around a tree of favourites and lets the user confirm one node of it.
 * The constructor fills the tree once from the given Favor, the two buttons end the dialog through
 * accept or reject, and GetSelectedNode maps the current tree item back to its node.
 */
#include "ui/canned/unitdirbrowserform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "comm/down/favor.h"
#include "ui/canned/cannednode.h"
#include "ui/canned/favornodes.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

TDirBrowserForm::TDirBrowserForm(QWidget* owner, Favor* favor) : QDialog(owner)
{
    Ui::SetComponent(this, "DirBrowserForm", 68000);
    setWindowTitle(QStringLiteral("浏览文件夹"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = Ui::NewLabel(this, "Label1", 68001, QStringLiteral("单击目标文件夹"));
    TreeView_Favor = Ui::Named(new QTreeWidget(this), "TreeView_Favor");
    TreeView_Favor->setHeaderHidden(true);
    TreeView_Favor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView_Favor->setMinimumSize(280, 300);
    layout->addWidget(Label1);
    layout->addWidget(TreeView_Favor, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = Ui::Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 68002);
    Button2 = Ui::Named(new QPushButton(QStringLiteral("取消"), this), "Button2", 68003);
    // Enter confirms the current selection.
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // A null favor leaves the tree empty, so there is no current item to map to a node.
    if (favor != nullptr) {
        auto* top = new QTreeWidgetItem(TreeView_Favor);
        top->setIcon(0, CannedNode::ImageOf(CannedNode::Image::OpenFolder));
        FavorNodes::Fill(top, favor->tree.GetRoot(), false, true);
        // The top item starts out current, so confirming without a click still has an item for
        // GetSelectedNode to work on.
        TreeView_Favor->setCurrentItem(top);
    }
}

void TDirBrowserForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example after a minimised window is
    // restored; the texts are translated only when the program shows the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TDirBrowserForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
}

Util::Node* TDirBrowserForm::GetSelectedNode() const
{
    return FavorNodes::NodeOf(TreeView_Favor->currentItem());
}

} // namespace Kelmaride::Quorlex

// What the operator's role and permissions show, hide, enable and disable.
#include "ui/main/unitmainform.h"

#include <QAction>
#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>

#include "app/applanguage.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "ui/main/operatorrights.h"

namespace Kelmaride::Quorlex {

namespace {

// A change that names an item of a list touches that item alone. With a negative item number the
// list is handled like any other widget, as a whole. A component that is neither a widget nor an
// action is left as it is.
void Apply(QObject* component, const OperatorRightsPlan::Change& change)
{
    const bool visible = change.property == OperatorRightsPlan::Property::Visible;
    if (auto* bar = qobject_cast<QListWidget*>(component); bar != nullptr && change.item >= 0) {
        // A row number the list does not have yields null, and the change is dropped.
        if (QListWidgetItem* item = bar->item(change.item); item != nullptr) {
            // A list item has no setter for being enabled, so that one bit of its flags is set or
            // cleared and the other flags stay.
            if (visible)
                item->setHidden(!change.value);
            else
                item->setFlags(change.value ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        }
    } else if (auto* widget = qobject_cast<QWidget*>(component)) {
        visible ? widget->setVisible(change.value) : widget->setEnabled(change.value);
    } else if (auto* action = qobject_cast<QAction*>(component)) {
        visible ? action->setVisible(change.value) : action->setEnabled(change.value);
    }
}

void BlockTree(QTreeWidget* tree, const QString& text)
{
    // Clearing deletes the old items; the new one belongs to the tree through its constructor.
    tree->clear();
    (new QTreeWidgetItem(tree))->setText(0, text);
}

} // namespace

void TMainForm::ApplyOperatorRights()
{
    // The agent must already know its own operator: the plan is worked out from that operator's
    // type and rights.
    const Operator* me = agent_.GetMyOperator();
    const OperatorRightsPlan plan(me->type, me->rights);
    for (const OperatorRightsPlan::Change& change : plan.Changes()) {
        // Components are found by object name, and a name the window does not have is skipped.
        // Changes are applied in the plan's order, so a later one to the same component wins.
        if (QObject* component = findChild<QObject*>(QString::fromStdString(change.component)))
            Apply(component, change);
    }
    // Only set here, so a notice still pending from an earlier call is not lost when this plan has
    // none.
    if (plan.AwayOnlyNoticePending())
        FAwayOnlyNoticePending = true;
    if (plan.BlockCannedTrees()) {
        const QString text = QString::fromStdU16String(Language::UserText(50296, u"您不能查看该项内容"));
        for (QTreeWidget* tree : {TreeView_FAQTree, TreeView_UrlTree, TreeView_FFile})
            BlockTree(tree, text);
    }
    if (const auto selection = plan.SetBarSelection())
        InspectorBar_Set->setCurrentRow(*selection);
}

} // namespace Kelmaride::Quorlex

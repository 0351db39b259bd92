/*
 * Gives the rows their sort order, their names and their reactions to model notifications. Group
 * and output rows are observers themselves: they cast a notification to the type they expect, drop
 * it if it does not fit, and write the result into item data or fields that the delegate paints.
 * Rows below a group have no tree pointer and reach the tree through their parent row.
 */
#include "UI/OutputTree/TQItemWidget.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include "UI/OutputTree/TQOutputTree.h"

#include <QSignalBlocker>

using namespace OutputTreeRoles;

TQItemWidget::TQItemWidget(TQOutputTree* t) : QTreeWidgetItem(t, 0), tree(t) {}

TQItemWidget::TQItemWidget() : QTreeWidgetItem(0) {}

int TQItemWidget::Kind() const
{
    return data(0, KindRole).toInt();
}

// The tree sorts in descending order, so the row that compares greater is listed higher. Outputs,
// kind 2, thus come above surfaces, kind 1, and a closed group comes above an open one.
bool TQItemWidget::operator<(const QTreeWidgetItem& o) const
{
    const int kind = Kind();
    const int otherKind = o.data(0, KindRole).toInt();
    const bool closed = data(0, ClosedRole).toBool();
    const bool otherClosed = o.data(0, ClosedRole).toBool();
    if (closed != otherClosed && kind != Kind_VirtualScreen && otherKind != Kind_VirtualScreen)
        return int(closed) < int(otherClosed);
    if (kind == Kind_Group)
    {
        const QString name = data(0, NameRole).toString(), otherName = o.data(0, NameRole).toString();
        // Groups of one name (the displays of a machine often share theirs) are listed by id, the
        // order the mapping file keeps them in, and not by the order their rows were made in, which
        // differs between a first start and a mapping read back.
        const auto* other = dynamic_cast<const TQItemWidget*>(&o);
        // With equal names and ids 3 and 7, row 7 compares as less, so row 3 is listed first.
        if (name == otherName && other)
            return GetId() > other->GetId();
        return name < otherName;
    }
    if (kind == Kind_VirtualScreen && otherKind == Kind_VirtualScreen)
    {
        const auto* other = dynamic_cast<const TQItemWidget*>(&o);
        return other && zIndex < other->zIndex;
    }
    return kind < otherKind;
}

// Compares with the last name given here, not with the row's data, so text typed in the editor
// leaves savedName as it was.
void TQItemWidget::SetName(const std::string& name)
{
    if (name == savedName)
        return;
    savedName = name;
    const QString text = QString::fromStdString(name);
    setData(0, NameRole, text);
    setData(0, Qt::ToolTipRole, text);
}

std::string TQItemWidget::GetCurrentName() const
{
    return data(0, NameRole).toString().toStdString();
}

void GroupItemWidget::Init(unsigned int groupID, TQOutputTreeController* c)
{
    TQItemWidget::Init(c);
    setData(0, KindRole, Kind_Group);
    setData(0, ClosedRole, false);
    id = groupID;
    setExpanded(true);
    setFlags(flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    groupController = c;
}

void GroupItemWidget::UpdateItemDescription(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::TQOutputGroupDescriptionNotifier::Data*>(data);
    if (!d || updating)
        return;
    // Holds back itemChanged, so a change coming from the model cannot be taken for an edit by the
    // user.
    const QSignalBlocker blocker(tree);
    // Kind 0 brings name and closed state together, 1 the name, 2 the closed state. An empty name
    // leaves the old one in place.
    if ((d->kind == 0 || d->kind == 1) && !d->name.empty())
        SetName(d->name);
    if (d->kind == 0 || d->kind == 2)
        setData(0, ClosedRole, d->closed);
    if (d->kind == 3)
        setData(0, ConnectedRole, false);
}

void GroupItemWidget::UpdateItemDisplayInfo(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::GroupDisplaySettingsNotifier::Data*>(data);
    if (!d || (d->kind != 0 && d->kind != 3) || !d->info)
        return;
    // A plain field, not item data, so the view has to be told to repaint.
    active = d->info->enabled != 0;
    if (tree)
        tree->viewport()->update();
}

SubItemOutputWidget::SubItemOutputWidget()
{
    setFlags(flags() & ~Qt::ItemIsDragEnabled);
}

void SubItemOutputWidget::Init(unsigned int outputID, TQOutputTreeController* c)
{
    TQItemWidget::Init(c);
    setData(0, KindRole, Kind_Output);
    id = outputID;
    // setHidden has no effect on an item outside a tree, so the row must be inserted before Init
    // runs.
    setHidden(true);
}

void SubItemOutputWidget::UpdateOutputInfo(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutput::DisplaySettingsNotifier::Data*>(data);
    if (!d || d->kind != TQ::TQOutput::DisplaySettingsNotifier::Kind_ConnectionState || !d->output)
        return;
    setData(0, ConnectedRole, d->output->IsConnected());
    // The group's row shows whether all of its outputs are connected.
    auto* groupRow = dynamic_cast<TQItemWidget*>(parent());
    // Taken from the group row, because an output row is made without a tree and its own pointer
    // stays null.
    TQOutputTree* view = groupRow ? groupRow->tree : nullptr;
    TQ::TQOutputGroup* group =
        view && view->GetOutputManager() ? view->GetOutputManager()->GetOutputGroup(groupRow->id) : nullptr;
    if (group)
        groupRow->setData(0, ConnectedRole, group->AreAllOutputsConnectedToDisplays());
}

void SubItemVirtualScreen::Init(unsigned int vsID, const std::string& name, TQOutputTreeController* c)
{
    TQItemWidget::Init(c);
    id = vsID;
    setData(0, KindRole, Kind_VirtualScreen);
    setData(0, HiddenRole, false);
    setData(0, LockedRole, false);
    setData(0, ClosedRole, false);
    SetName(name);
    setFlags(flags() | Qt::ItemIsEditable);
    // The largest value lists a new surface above its siblings until SyncZOrderWithModel numbers
    // it.
    zIndex = INT_MAX;
}

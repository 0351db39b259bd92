/*
 * Paints the rows of the output tree from their item data and turns mouse events on the painted
 * buttons into calls on the tree. Painting and hit testing use the same rectangle helpers, but the
 * conditions for showing a button stand separately in paint and editorEvent and have to be changed
 * together. The delegate keeps no row state: it reads roles from the index and gets the row object
 * from the tree for marks, output count and active flag. A click goes through the tree to its
 * controller, and the row changes when the model reports back.
 */
#include "UI/OutputTree/OutputTreeItemDelegate.h"

#include "UI/OutputTree/TQItemWidget.h"
#include "UI/OutputTree/TQOutputTree.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace OutputTreeRoles;

namespace
{
// Keys two pictures by the On or Off state that paintButton asks for, so a toggle needs no second
// icon member.
QIcon twoStates(const char* on, const char* off)
{
    QIcon icon;
    icon.addFile(on, QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(off, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

// Painted aligned left and vertically centred in the rectangle.
void paintButton(QPainter* painter, const QIcon& icon, const QRect& rect, bool on)
{
    icon.paint(painter, rect, Qt::AlignLeft | Qt::AlignVCenter, QIcon::Normal, on ? QIcon::On : QIcon::Off);
}

// The one-pixel inset leaves a gap between filled neighbours: a row of 200 by 40 is filled 198 by
// 38.
void fillRounded(QPainter* painter, const QRect& row, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(row.adjusted(1, 1, -1, -1)), 7.0, 7.0);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->fillPath(path, colour);
    painter->restore();
}
} // namespace

OutputTreeItemDelegate::OutputTreeItemDelegate(TQOutputTree* t)
    : eyeIcon(twoStates(":/bitmaps/Bin/bitmaps/surfaceVisible-on.png",
                        ":/bitmaps/Bin/bitmaps/surfaceVisible-off.png")),
      lockIcon(
          twoStates(":/bitmaps/Bin/bitmaps/surfaceLock-on.png", ":/bitmaps/Bin/bitmaps/surfaceLock-off.png")),
      closeIcon(twoStates(":/bitmaps/Bin/bitmaps/Close-icon.png", ":/bitmaps/Bin/bitmaps/Close-iconOff.png")),
      ejectIcon(twoStates(":/bitmaps/Bin/bitmaps/Eject-icon.png", ":/bitmaps/Bin/bitmaps/Eject-iconOff.png")),
      activateIcon(twoStates(":/bitmaps/Bin/bitmaps/activateGroupButton-on.png",
                             ":/bitmaps/Bin/bitmaps/activateGroupButton-off.png")),
      tree(t)
{
    // The add buttons have one picture, under Off, and are painted asking for On, which shows it.
    addRectangleIcon.addFile(":/bitmaps/Bin/bitmaps/addRectangleButton.png", QSize(), QIcon::Normal,
                             QIcon::Off);
    addTriangleIcon.addFile(":/bitmaps/Bin/bitmaps/addTriangleButton.png", QSize(), QIcon::Normal,
                            QIcon::Off);
}

// The cut is for drawing; NameRole keeps the full name. A name of 25 characters stays whole, one
// of 30 is drawn as 29: its first 25 and the four added.
QString OutputTreeItemDelegate::ShownName(const QString& name)
{
    return name.size() > kMaxNameLength ? name.left(kMaxNameLength) + " ..." : name;
}

// The offset runs from the row's right edge to the button's left edge, so the buttons follow the
// tree's width. For a row at (0, 0) of 200 by 40, right() is 199 and h is 40: offset 30 gives
// (169, 12) and offset 50 gives (149, 12), which leaves four pixels between the two pictures.
QRect OutputTreeItemDelegate::rightButton(const QRect& row, int offset) const
{
    const int h = row.bottom() - row.top() + 1;
    return QRect(QPoint(row.right() - offset, row.top() + h / 2 - 8), buttonSize);
}

// A role that was not set yet gives an invalid QVariant, which converts to false; in
// GetConnectionState that means disconnected.
bool OutputTreeItemDelegate::GetCloseState(const QModelIndex& index)
{
    return index.data(ClosedRole).toBool();
}
bool OutputTreeItemDelegate::GetConnectionState(const QModelIndex& index)
{
    return index.data(ConnectedRole).toBool();
}
bool OutputTreeItemDelegate::GetEyeState(const QModelIndex& index)
{
    return index.data(HiddenRole).toBool();
}
bool OutputTreeItemDelegate::GetLockState(const QModelIndex& index)
{
    return index.data(LockedRole).toBool();
}

QSize OutputTreeItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(100, 40);
}

void OutputTreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The base class paints background, hover and selection. It adds no text, as the rows have no
    // display text, and the rest is drawn on top.
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    QFont font("Arial");
    QString name = ShownName(index.data(NameRole).toString());
    const QRect& r = option.rect;
    const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
    // May be null; the marks and the activate button are then left out, while the texts are still
    // drawn.
    TQItemWidget* row = tree ? tree->GetItemFromModelIndex(index) : nullptr;
    QColor colour = Qt::white;
    QRect textRect;
    switch (index.data(KindRole).toInt())
    {
    case Kind_Group:
    {
        const bool closed = GetCloseState(index);
        colour = GetConnectionState(index) ? QColor(Qt::white) : QColor(Qt::red);
        // Filled before the button and the name, which would otherwise be covered.
        if (closed)
            fillRounded(painter, r, QColor(85, 88, 95));
        const QString gpu = index.data(GpuNameRole).toString();
        // Added after the shortening, so the GPU name does not use up the 25 characters.
        if (!gpu.isEmpty())
            name = gpu + "   " + name;
        textRect = QRect(QPoint(r.left() + 30, r.top() + 10), QPoint(r.right(), r.bottom() - 13));
        auto* group = dynamic_cast<GroupItemWidget*>(row);
        // The same outputCount test guards the click in editorEvent, so an empty group has neither
        // picture nor hit area.
        if (group && group->outputCount > 0)
            paintButton(painter, activateIcon, ActivateRect(r), group->active);
        if (hot && !closed)
        {
            paintButton(painter, addTriangleIcon, AddTriangleRect(r), true);
            paintButton(painter, addRectangleIcon, AddRectangleRect(r), true);
        }
        font.setPixelSize(12);
        font.setWeight(75);
        // This opaque fill hides the buttons painted before it; the name is drawn later and stays
        // readable.
        if (row && row->showInsertionMark)
            fillRounded(painter, r, QColor(0, 157, 202));
        break;
    }
    case Kind_VirtualScreen:
        textRect = QRect(QPoint(r.left() + 50, r.top() + 10), QPoint(r.right(), r.bottom() - 13));
        paintButton(painter, eyeIcon, EyeRect(r), GetEyeState(index));
        paintButton(painter, lockIcon, LockRect(r), GetLockState(index));
        if (hot)
            paintButton(painter, closeIcon, CloseRect(r), true);
        if (row && row->showInsertionMark)
        {
            // The line lies on the edge that dragMoveEvent chose from the half of the row under
            // the pointer.
            const int y = row->insertBelow ? r.bottom() : r.top();
            painter->setPen(QPen(Qt::white, 2));
            painter->drawLine(r.left() + 5, y, r.right() - 5, y);
        }
        font.setPixelSize(11);
        font.setWeight(50);
        break;
    default:
        colour = GetConnectionState(index) ? QColor(Qt::white) : QColor(Qt::red);
        textRect = QRect(QPoint(r.left() + 50, r.top() + 10), QPoint(r.right(), r.bottom() - 13));
        painter->setPen(Qt::white);
        painter->setFont(font);
        painter->drawText(gpuNameRect.translated(r.topLeft()), Qt::AlignLeft | Qt::AlignBottom,
                          index.data(GpuNameRole).toString());
        if (hot)
            paintButton(painter, ejectIcon, CloseRect(r), true);
        break;
    }
    painter->setPen(colour);
    painter->setFont(font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignBottom, name);
    painter->restore();
}

// Takes four kinds of mouse event and leaves the others to the base class. Returning true tells
// the view that the event is used, so a double click on the eye or the lock does not open the name
// editor. The action itself runs on release.
bool OutputTreeItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                         const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint p = static_cast<QMouseEvent*>(event)->localPos().toPoint();
    const bool release = type == QEvent::MouseButtonRelease;
    const QRect& r = option.rect;
    TQItemWidget* row = tree ? tree->GetItemFromModelIndex(index) : nullptr;
    switch (index.data(KindRole).toInt())
    {
    case Kind_Group:
    {
        auto* group = dynamic_cast<GroupItemWidget*>(row);
        const bool closed = GetCloseState(index);
        if (group && group->outputCount > 0 && ActivateRect(r).contains(p))
        {
            // A closed group swallows the click without acting on it.
            if (release && !closed && tree)
                tree->ActiveOutputClicked(!group->active, index);
            return true;
        }
        // paint shows no add buttons on a closed group, so their areas must not react either.
        if (closed)
            return false;
        if (AddRectangleRect(r).contains(p))
        {
            if (release && tree)
                tree->AddSurfaceIconGroupClicked(index, false);
            return true;
        }
        if (AddTriangleRect(r).contains(p))
        {
            if (release && tree)
                tree->AddSurfaceIconGroupClicked(index, true);
            return true;
        }
        return false;
    }
    case Kind_VirtualScreen:
        if (EyeRect(r).contains(p))
        {
            if (release && tree)
                tree->EyeClicked(!GetEyeState(index), index);
            return true;
        }
        if (LockRect(r).contains(p))
        {
            if (release && tree)
                tree->LockClicked(!GetLockState(index), index);
            return true;
        }
        if (CloseRect(r).contains(p))
        {
            // 1 is the row kind of a surface, as CloseClicked expects; the output case below
            // passes 2.
            if (release && tree)
                tree->CloseClicked(true, index, 1);
            return true;
        }
        return false;
    case Kind_Output:
        if (CloseRect(r).contains(p))
        {
            if (release && tree)
                tree->CloseClicked(true, index, 2);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// With a null result the view opens no editor. Group rows depend on this, because their Init gives
// them the editable flag.
QWidget* OutputTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    if (index.data(KindRole).toInt() != Kind_VirtualScreen)
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(kMaxEditLength);
    return edit;
}

void OutputTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
    {
        // The full name is edited, not the shortened one, since setModelData writes the whole text
        // back.
        edit->setText(index.data(NameRole).toString());
        edit->setAcceptDrops(false);
    }
}

void OutputTreeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), NameRole);
}

void OutputTreeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const
{
    const QRect& r = option.rect;
    // Starts at the same 50-pixel indent as a surface's name, so the text does not jump sideways.
    // In a 40-pixel row at y 0 it covers y 9 to 28.
    editor->setGeometry(QRect(QPoint(r.left() + 50, r.top() + 9), QPoint(r.right() - 10, r.bottom() - 11)));
}

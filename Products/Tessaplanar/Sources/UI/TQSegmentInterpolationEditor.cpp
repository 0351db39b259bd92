/*
 * Keeps five squares, one for each segment slot and one in the middle for the points themselves,
 * and uses them as the shared state of display and input. UpdateSegmentData condenses the selected
 * points into them, paintEvent draws the active ones, and mouseReleaseEvent toggles one and then
 * signals which it was. Their rectangles are relative to the widget centre, so a resize needs no
 * new layout.
 */
#include "UI/TQSegmentInterpolationEditor.h"

#include "UI/TQWarpGridCommands.h"

#include "LibBase/System/Debug/TQLog.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

TQSegmentInterpolationEditor::TQSegmentInterpolationEditor(QWidget* parent) : QWidget(parent)
{
    const int h = elementSize / 2;
    // This QRect constructor includes both corners: with size 24 it runs from -12 to 11, which is
    // 24 pixels.
    const QRect middle(QPoint(-h, -h), QPoint(elementSize - h - 1, elementSize - h - 1));
    // The index is the slot number, clockwise from the top: up, right, down, left, then the
    // middle. Y grows downwards, so up is negative.
    const QPoint shifts[kElementCount] = {
        {0, -elementOffset}, {elementOffset, 0}, {0, elementOffset}, {-elementOffset, 0}, {0, 0}};
    for (int i = 0; i < kElementCount; ++i)
    {
        elements[i].rect = middle.translated(shifts[i]);
        elements[i].active = false;
        elements[i].interpolation = 0;
        elements[i].element = static_cast<GRID_ELEMENT_CTRP>(i);
    }
    icon.addFile(":/bitmaps/GridInterpolationIcon1.png", QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(":/bitmaps/GridInterpolationIcon2.png", QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(":/bitmaps/GridInterpolationIcon3.png", QSize(), QIcon::Active, QIcon::On);
    // addFile reports no failure, so a load is recognised by the sizes the icon offers. One
    // picture out of the three is enough.
    hasIcon_ = !icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty() ||
               !icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty() ||
               !icon.availableSizes(QIcon::Active, QIcon::On).isEmpty();
    if (!hasIcon_)
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"TQSegmentInterpolationEditor : error loading icon");
}

bool TQSegmentInterpolationEditor::UpdateSegmentData(std::list<TQ::SWControlPoint>* points)
{
    if (!points || points->empty())
    {
        // An empty selection hides all the squares. Only the first such call in a row returns
        // true, which spares the caller repeated repaints.
        for (SegmentInterpolationElement& e : elements)
        {
            e.active = false;
            e.interpolation = 0;
        }
        if (cleared)
            return false;
        cleared = true;
        return true;
    }
    SegmentInterpolationElement saved[kElementCount];
    // Snapshot for the comparison at the end, which decides the return value.
    for (int i = 0; i < kElementCount; ++i)
        saved[i] = elements[i];

    // The first point sets the starting values and the others are merged into them. A slot without
    // a segment stays inactive with value 2.
    TQ::SWControlPoint& first = points->front();
    elements[4].active = true;
    elements[4].interpolation = first.type;
    for (int slot = 0; slot < 4; ++slot)
    {
        if (const TQ::SWControlSegment* s = SegmentOfSlot(first, slot))
        {
            elements[slot].active = true;
            elements[slot].interpolation = s->type;
        }
        else
        {
            elements[slot].active = false;
            elements[slot].interpolation = 2;
        }
    }
    for (auto it = std::next(points->begin()); it != points->end(); ++it)
    {
        // Once a value is 2 it stays so: points of type 0, 1, 0 give 0, then 2, and the last 0
        // differs from 2 again.
        if (it->type != elements[4].interpolation)
            elements[4].interpolation = 2;
        for (int slot = 0; slot < 4; ++slot)
        {
            const TQ::SWControlSegment* s = SegmentOfSlot(*it, slot);
            if (!s)
                continue;
            // A missing segment does not count as a difference: the slot takes its value from the
            // first point that has one there.
            if (!elements[slot].active)
            {
                elements[slot].active = true;
                elements[slot].interpolation = s->type;
            }
            else if (elements[slot].interpolation != s->type)
                elements[slot].interpolation = 2;
        }
    }
    cleared = false;
    for (int i = 0; i < kElementCount; ++i)
        if (saved[i].rect != elements[i].rect || saved[i].active != elements[i].active ||
            saved[i].interpolation != elements[i].interpolation || saved[i].element != elements[i].element)
            return true;
    return false;
}

void TQSegmentInterpolationEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.translate(centre());
    painter.drawLine(0, 0, axisLength, 0);
    painter.drawLine(0, 0, 0, -axisLength);
    painter.drawLine(0, 0, -axisLength, 0);
    painter.drawLine(0, 0, 0, axisLength);
    for (const SegmentInterpolationElement& e : elements)
    {
        if (!e.active)
            continue;
        // Active/On is the picture for mixed; straight and curved replace it below.
        QIcon::Mode mode = QIcon::Active;
        QIcon::State state = QIcon::On;
        if (e.interpolation == 0)
            mode = QIcon::Normal, state = QIcon::On;
        else if (e.interpolation == 1)
            mode = QIcon::Normal, state = QIcon::Off;
        icon.paint(&painter, e.rect, Qt::AlignLeft | Qt::AlignVCenter, mode, state);
    }
}

void TQSegmentInterpolationEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // The same origin as in paintEvent, so the stored rectangles serve for hit testing unchanged.
    const QPoint p = event->pos() - centre();
    for (SegmentInterpolationElement& e : elements)
    {
        // Neighbouring squares overlap by a few pixels, and the first active hit in array order
        // wins, so a segment goes before the middle.
        if (!e.active || !e.rect.contains(p))
            continue;
        // Straight becomes curved; curved and mixed both become straight.
        e.interpolation = e.interpolation == 0 ? 1 : 0;
        if (e.element == GRID_ELEMENT_CTRP_ALL)
        {
            for (int slot = 0; slot < 4; ++slot)
                elements[slot].interpolation = e.interpolation;
        }
        else
        {
            // The middle follows the majority of the four slots, where a value of 2 counts as not
            // straight. Three straight against one gives 0, one against three gives 1, and two
            // against two leaves it as it was.
            int straight = 0;
            for (int slot = 0; slot < 4; ++slot)
                straight += elements[slot].interpolation == 0 ? 1 : 0;
            if (straight > 4 - straight)
                elements[4].interpolation = 0;
            else if (straight < 4 - straight)
                elements[4].interpolation = 1;
        }
        update();
        // Emitted after all the squares are updated, as the signal names only the element and a
        // receiver has to read the new value through GetElement.
        emit segmentInterpolationChange(e.element);
        return;
    }
}

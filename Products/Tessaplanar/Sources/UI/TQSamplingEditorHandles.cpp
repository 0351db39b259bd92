// The sampling editor's shape handles: triangle corners and rotation handle, the corner boxes and
// rotation handle of rotated rectangles and grid outlines, and the control points of warp grids,
// by mouse and by key. Rotations are taken in the proportions of the picture.
#include "UI/TQSamplingEditorController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "UI/TQGeometryCommands.h"
#include "UI/TQUndoService.h"
#include "UI/TQWarpGridCommands.h"

#include <QKeyEvent>

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;

GPU::Vector2DF sub(const GPU::Vector2DF& a, const GPU::Vector2DF& b)
{
    return GPU::Vector2DF(a.x - b.x, a.y - b.y);
}
GPU::Vector2DF add(const GPU::Vector2DF& a, const GPU::Vector2DF& b)
{
    return GPU::Vector2DF(a.x + b.x, a.y + b.y);
}
float length(const GPU::Vector2DF& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
// A box test, not a circle: each axis has its own radius because identity space is -1..1 on both
// axes, so one editor pixel can span different amounts in x and in y. A point exactly on the
// radius counts as a hit.
bool within(const GPU::Vector2DF& q, const GPU::Vector2DF& p, const GPU::Vector2DF& r)
{
    return std::fabs(q.x - p.x) <= r.x && std::fabs(q.y - p.y) <= r.y;
}
// Adds one turn at most, so the result lies in 0..2π only for inputs above -2π. The callers pass
// an atan2 result or the difference of two, which stay in that range.
float wrapAngle(float a)
{
    return a < 0.0f ? a + kTwoPi : a;
}
// Turns v by angle in picture proportions (aspect = picture width / height).
GPU::Vector2DF turn(const GPU::Vector2DF& v, float angle, float aspect)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Dividing y by the aspect puts both axes in the same unit before the turn, and the return
    // multiplies it back. With aspect 2, (0.5, 0) turned a quarter becomes (0, 1): the same length
    // on the picture, though twice the number. Turning by -angle with the same aspect undoes it.
    const float y = v.y / aspect;
    return GPU::Vector2DF(v.x * c - y * s, (y * c + v.x * s) * aspect);
}
// The displacement of an arrow key: f picture pixels left, up, right or down; false for other keys.
bool arrowStep(int key, float f, const GPU::Vector2DF& step, GPU::Vector2DF& d)
{
    // Identity y points up, so Up is positive and Down negative. For another key d is left
    // untouched, so the caller must not use it then.
    switch (key)
    {
    case Qt::Key_Left:
        d = GPU::Vector2DF(-f * step.x, 0.0f);
        return true;
    case Qt::Key_Up:
        d = GPU::Vector2DF(0.0f, f * step.y);
        return true;
    case Qt::Key_Right:
        d = GPU::Vector2DF(f * step.x, 0.0f);
        return true;
    case Qt::Key_Down:
        d = GPU::Vector2DF(0.0f, -f * step.y);
        return true;
    default:
        return false;
    }
}
// Where the rotation handle of a shape lies: its anchor plus its offset in editor pixels.
GPU::Vector2DF handleAt(float ax, float ay, float ox, float oy, const GPU::Vector2DF& unit)
{
    // The offset is scaled by the identity size of an editor pixel, so the handle keeps its
    // distance from the shape in pixels however much of the picture one pixel covers.
    return GPU::Vector2DF(ax + ox * unit.x, ay + oy * unit.y);
}
// The direction of a box handle in the shape's frame.
GPU::Vector2DF handleDirection(int handle, float W, float H)
{
    // Handles run round the box from the lower left: 0, 2, 4 and 6 are corners, 1 bottom, 3 right,
    // 5 top and 7 left. Only the direction counts, so full sizes serve as well as half sizes. The
    // rotation handle, 8, has no direction of its own and gets that of handle 0.
    switch (handle)
    {
    case 0:
        return {-W, -H};
    case 1:
        return {0.0f, -H};
    case 2:
        return {W, -H};
    case 3:
        return {W, 0.0f};
    case 4:
        return {W, H};
    case 5:
        return {0.0f, H};
    case 6:
        return {-W, H};
    case 7:
        return {-W, 0.0f};
    default:
        return {-W, -H};
    }
}
// One displacement of a box handle: the new box (and, for handle 8, angle) from the box at press.
// A symmetric resize keeps the present centre; edge handles use the centre-shift angle given.
void moveBoxHandle(int handle, const GPU::Vector2DF& d, const GPU::Vector2DF& l, bool symmetric,
                   float shapeAspect, float shiftAngle, float aspect, const GPU::Rectangle& oldBox,
                   GPU::Rectangle& newBox)
{
    // A one-sided resize moves the centre by half the displacement and grows the half size by the
    // other half, which keeps the opposite side still. Centre 0, half width 0.2, right handle
    // dragged by 0.1: centre 0.05 and half width 0.25, so the right edge goes to 0.3 and the left
    // stays at -0.2. A symmetric one gives half width 0.3 about the same centre.
    const float k = symmetric ? 1.0f : 0.5f;
    if (handle == 0 || handle == 2 || handle == 4 || handle == 6)
    {
        // Signs point outwards from the centre, so that a drag away from the centre enlarges the
        // box for each of the four corners.
        const float sx = (handle == 2 || handle == 4) ? 1.0f : -1.0f;
        const float sy = (handle == 4 || handle == 6) ? 1.0f : -1.0f;
        // The centre shifts by d, in picture axes, while the half sizes below use l, the same
        // displacement in the box's own axes. Mixing the two would make the opposite corner of a
        // turned box drift.
        if (!symmetric)
        {
            newBox.x = oldBox.x + d.x * 0.5f;
            newBox.y = oldBox.y + d.y * 0.5f;
        }
        newBox.halfWidth = oldBox.halfWidth + sx * l.x * k;
        newBox.halfHeight = oldBox.halfHeight + sy * l.y * k;
        // The width leads and the height follows from the proportions at press, replacing the
        // height just computed; l.y has no effect on a symmetric corner resize.
        if (symmetric)
            newBox.halfHeight = shapeAspect * newBox.halfWidth;
        return;
    }
    const bool vertical = handle == 1 || handle == 5;
    if (!symmetric)
    {
        // Only the part of the drag across the edge counts. It is taken in the box's axes and
        // turned back into picture axes, so sliding along the edge moves nothing.
        const GPU::Vector2DF shift =
            turn(vertical ? GPU::Vector2DF(0.0f, l.y) : GPU::Vector2DF(l.x, 0.0f), shiftAngle, aspect);
        newBox.x = oldBox.x + shift.x * 0.5f;
        newBox.y = oldBox.y + shift.y * 0.5f;
    }
    // Only one half size is written; the other keeps what newBox held.
    switch (handle)
    {
    case 1:
        newBox.halfHeight = oldBox.halfHeight - l.y * k;
        break;
    case 5:
        newBox.halfHeight = oldBox.halfHeight + l.y * k;
        break;
    case 3:
        newBox.halfWidth = oldBox.halfWidth + l.x * k;
        break;
    case 7:
        newBox.halfWidth = oldBox.halfWidth - l.x * k;
        break;
    default:
        break;
    }
}
} // namespace

Qt::KeyboardModifiers TQSamplingEditorController::heldModifiers() const
{
    return KeyboardModifiers();
}

// Triangle

bool TQSamplingEditorController::onMousePressVSTriangle(GPU::Vector2DF const& p, ItemIDInfo const& item)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    auto* triangle = vs ? dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry()) : nullptr;
    if (!triangle)
        return false;
    // The search stops at the first hit, so where handles overlap the lower corner number wins,
    // and the rotation handle is tried only after all three corners have missed.
    grabbedHandle = -1;
    for (int i = 0; i < 3 && grabbedHandle == -1; ++i)
        if (within(GPU::Vector2DF(triangle->GetCorner(i).x, triangle->GetCorner(i).y), p, handleRadius))
            grabbedHandle = i;
    if (grabbedHandle == -1)
    {
        const GPU::Vector3DF& a = triangle->GetRotationHandleBase();
        const GPU::Vector3DF& o = triangle->GetRotationHandleOffset();
        if (within(handleAt(a.x, a.y, o.x, o.y, convertor.GetIdentityPerEditorPixel()), p, handleRadius))
            grabbedHandle = 3;
    }
    // Reported on a miss as well, with -1, so the surface does not keep the handle of an earlier
    // press.
    vs->SetSelectedCornerBox(grabbedHandle, true);
    if (grabbedHandle == -1)
        return false;
    // A command left from an earlier press is dropped before its pointer is replaced; delete does
    // nothing on null.
    delete triangleCommand;
    triangleCommand = new VirtScreenTriangleModCommand(*outputManager_, *selection_);
    triangleCommand->item = item;
    // Both sets start equal. oldCorners stays as the reference for the whole gesture, while
    // newCorners is rewritten by the moves.
    for (int i = 0; i < 3; ++i)
        triangleCommand->oldCorners[i] = triangleCommand->newCorners[i] = triangle->GetCorner(i);
    transformPending = true;
    // The pivot is fixed at press. Taking it again during the drag would let it wander as the
    // corners move.
    shapeCentre = triangle->GetCentre2D();
    handleAngle = std::atan2(p.y - shapeCentre.y, p.x - shapeCentre.x);
    return true;
}

void TQSamplingEditorController::onMouseMoveReleaseVSTriangle(bool release, GPU::Vector2DF const& p)
{
    VirtScreenTriangleModCommand* c = triangleCommand;
    if (!c)
        return;
    const GPU::Vector2DF m = shapeCentre;
    const GPU::Vector2DF d = sub(p, pressPos);
    const Qt::KeyboardModifiers modifiers = heldModifiers();
    auto rel = [&](const GPU::Vector3DF& v) { return GPU::Vector2DF(v.x - m.x, v.y - m.y); };
    if (grabbedHandle == 3)
    {
        const float a = std::atan2(p.y - m.y, p.x - m.x);
        // Each move adds only the turn since the previous one, because it works on newCorners;
        // handleAngle must therefore advance every time or earlier turns would be applied again.
        // When atan2 jumps between π and -π, delta is off by a full turn, which sine and cosine
        // ignore.
        const float delta = a - handleAngle;
        handleAngle = a;
        for (GPU::Vector3DF& corner : c->newCorners)
        {
            const GPU::Vector2DF t = turn(rel(corner), delta, pixelAspect);
            corner = GPU::Vector3DF(m.x + t.x, m.y + t.y, corner.z);
        }
    }
    else if (grabbedHandle >= 0 && grabbedHandle < 3 && modifiers == Qt::ShiftModifier)
    {
        // Shift scales about the centre. The modifier test is an exact match, so Shift together
        // with another modifier ends in the plain corner drag below.
        const GPU::Vector2DF from = sub(pressPos, m), to = sub(p, m);
        if (length(from) > 0.0f)
        {
            // The scale is the pointer's distance from the centre now over that at press: pressed
            // at 0.4 and now at 0.6 gives 1.5. Once the pointer is on the far side of the centre
            // (negative dot product) the distance counts as 0.001, here 0.0025, so the triangle
            // shrinks almost to a point instead of turning inside out.
            float s = (from.x * to.x + from.y * to.y < 0.0f ? 0.001f : length(to)) / length(from);
            if (snapEnabled)
                for (int i = 0; i < 3; ++i)
                {
                    // Each corner is tried at the scale reached so far, so a snap of one corner
                    // changes where the next is tested, and the last one to snap decides. Working
                    // from oldCorners keeps the scale relative to the press.
                    const GPU::Vector3DF o = c->oldCorners[i];
                    GPU::Vector3DF q(m.x + (o.x - m.x) * s, m.y + (o.y - m.y) * s, o.z * s);
                    const GPU::Vector3DF before = q;
                    snapToOuterEdge(q);
                    const float lo =
                        std::sqrt((o.x - m.x) * (o.x - m.x) + (o.y - m.y) * (o.y - m.y) + o.z * o.z);
                    // The new scale is the snapped corner's distance from the centre over its
                    // distance at press. A corner lying on the centre has no distance to compare
                    // and is passed over.
                    if ((q.x != before.x || q.y != before.y || q.z != before.z) && lo > 0.0f)
                        s = std::sqrt((q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y) + q.z * q.z) / lo;
                }
            for (int i = 0; i < 3; ++i)
            {
                const GPU::Vector3DF& o = c->oldCorners[i];
                c->newCorners[i] = GPU::Vector3DF(m.x + (o.x - m.x) * s, m.y + (o.y - m.y) * s, o.z * s);
            }
        }
    }
    else if (grabbedHandle >= 0 && grabbedHandle < 3 && modifiers == Qt::AltModifier)
    {
        const GPU::Vector2DF from = sub(pressPos, m), to = sub(p, m);
        // Alt scales and turns at once. Unlike the rotation handle, the angle here is the whole
        // turn since press, so it is applied to oldCorners and nothing has to be carried from move
        // to move.
        const float delta = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
        const float s = length(from) > 0.0f ? length(to) / length(from) : 1.0f;
        for (int i = 0; i < 3; ++i)
        {
            const GPU::Vector3DF& o = c->oldCorners[i];
            const GPU::Vector2DF t =
                turn(GPU::Vector2DF((o.x - m.x) * s, (o.y - m.y) * s), delta, pixelAspect);
            c->newCorners[i] = GPU::Vector3DF(m.x + t.x, m.y + t.y, o.z * s);
        }
    }
    else if (grabbedHandle >= 0 && grabbedHandle < 3)
    {
        // All three corners go back to their places at press first. If a modifier was held earlier
        // in this gesture, its scaling or turning is thereby undone before the single corner
        // moves.
        for (int i = 0; i < 3; ++i)
            c->newCorners[i] = c->oldCorners[i];
        GPU::Vector3DF& corner = c->newCorners[grabbedHandle];
        corner = GPU::Vector3DF(corner.x + d.x, corner.y + d.y, corner.z);
        snapToOuterEdge(corner);
    }
    StepDragCommand(triangleCommand, release, true);
}

// A nudge is a complete edit with its own undo command, so it does not touch triangleCommand,
// which belongs to a mouse drag. The triangle itself is only read here; the new corners exist in
// the command alone.
void TQSamplingEditorController::moveVSTrianglePoint(ItemIDInfo const& item, GPU::Vector3DF const& step)
{
    auto* triangle = item.virtualScreen
                         ? dynamic_cast<TQ::TQGeometryTriangle*>(item.virtualScreen->GetGeometry())
                         : nullptr;
    if (!triangle || grabbedHandle < 0 || grabbedHandle > 2)
        return;
    auto* c = new VirtScreenTriangleModCommand(*outputManager_, *selection_);
    c->item = item;
    for (int i = 0; i < 3; ++i)
        c->oldCorners[i] = c->newCorners[i] = triangle->GetCorner(i);
    GPU::Vector3DF& corner = c->newCorners[grabbedHandle];
    corner = GPU::Vector3DF(corner.x + step.x, corner.y + step.y, corner.z + step.z);
    TQUndoService::Instance()->Push(c);
}

bool TQSamplingEditorController::onKeyPressVSTriangle(QKeyEvent* event, ItemIDInfo const& item,
                                                      const float& factor)
{
    auto* triangle = item.virtualScreen
                         ? dynamic_cast<TQ::TQGeometryTriangle*>(item.virtualScreen->GetGeometry())
                         : nullptr;
    if (!triangle)
        return false;
    const GPU::Vector2DF& step = convertor.GetIdentityPerPicturePixel();
    // The grabbed handle outlives the mouse gesture, so arrows act on the corner pressed last.
    // With the rotation handle or nothing grabbed they return false and leave the key to the
    // caller.
    const bool corner = grabbedHandle >= 0 && grabbedHandle < 3;
    switch (event->key())
    {
    case Qt::Key_Left:
        if (!corner)
            return false;
        moveVSTrianglePoint(item, GPU::Vector3DF(-factor * step.x, 0.0f, 0.0f));
        return true;
    case Qt::Key_Up:
        if (!corner)
            return false;
        moveVSTrianglePoint(item, GPU::Vector3DF(0.0f, factor * step.y, 0.0f));
        return true;
    case Qt::Key_Right:
        if (!corner)
            return false;
        moveVSTrianglePoint(item, GPU::Vector3DF(factor * step.x, 0.0f, 0.0f));
        return true;
    case Qt::Key_Down:
        if (!corner)
            return false;
        moveVSTrianglePoint(item, GPU::Vector3DF(0.0f, -factor * step.y, 0.0f));
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    {
        // Plus and Minus need no grabbed handle. They scale about the mean of the three corners,
        // depth included, which is worked out here rather than taken from GetCentre2D().
        GPU::Vector3DF g(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i)
        {
            g.x += triangle->GetCorner(i).x / 3.0f;
            g.y += triangle->GetCorner(i).y / 3.0f;
            g.z += triangle->GetCorner(i).z / 3.0f;
        }
        const GPU::Vector3DF& c0 = triangle->GetCorner(0);
        const float r = std::sqrt((c0.x - g.x) * (c0.x - g.x) + (c0.y - g.y) * (c0.y - g.y) +
                                  (c0.z - g.z) * (c0.z - g.z));
        // Corner 0 sets the measure: its distance from the mean changes by factor picture pixels,
        // and all corners follow by the same ratio. With r = 0.5 and a step of 0.01, Plus gives k
        // = 0.51 / 0.5 = 1.02. A step larger than r would go negative and mirror the shape, hence
        // the small floor.
        float r2 = event->key() == Qt::Key_Plus ? r + factor * step.x : r - factor * step.x;
        if (r2 < 0.0f)
            r2 = 0.001f;
        auto* c = new VirtScreenTriangleModCommand(*outputManager_, *selection_);
        c->item = item;
        for (int i = 0; i < 3; ++i)
        {
            const GPU::Vector3DF& o = triangle->GetCorner(i);
            c->oldCorners[i] = o;
            const float k = r > 0.0f ? r2 / r : 1.0f;
            c->newCorners[i] =
                GPU::Vector3DF(g.x + (o.x - g.x) * k, g.y + (o.y - g.y) * k, g.z + (o.z - g.z) * k);
        }
        TQUndoService::Instance()->Push(c);
        return true;
    }
    default:
        return false;
    }
}

// Rotated rectangles and grid outlines

bool TQSamplingEditorController::onMousePressVSRotRectangle(GPU::Vector2DF const& p, ItemIDInfo const& item)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    auto* rect = vs ? dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry()) : nullptr;
    if (!rect)
        return false;
    grabbedHandle = -1;
    int box = -1;
    // The hit test also stores the box's own position in grabbedHandlePos, which snapping later
    // measures from. The rotation handle does not set it, as turning does not use the
    // displacement.
    if (rect->IsCornerBoxInRadius(p, cornerBoxRadius, box, &grabbedHandlePos) && box >= 0)
        grabbedHandle = box;
    else
    {
        const GPU::Vector2DF& a = rect->GetRotationHandleBase();
        const GPU::Vector2DF& o = rect->GetRotationHandleOffset();
        if (within(handleAt(a.x, a.y, o.x, o.y, convertor.GetIdentityPerEditorPixel()), p, handleRadius))
            grabbedHandle = 8;
    }
    vs->SetSelectedCornerBox(grabbedHandle, true);
    if (grabbedHandle == -1)
        return false;
    delete rotRectangleCommand;
    rotRectangleCommand = new VirtScreenRotRectangleModCommand(*outputManager_, *selection_);
    rotRectangleCommand->item = item;
    rotRectangleCommand->oldAngle = rotRectangleCommand->newAngle = rect->GetAngle();
    rotRectangleCommand->oldBox = rotRectangleCommand->newBox = rect->GetRectangle();
    transformPending = true;
    const GPU::Rectangle& r = rect->GetRectangle();
    shapeCentre = GPU::Vector2DF(r.x, r.y);
    const float W = 2.0f * r.halfWidth, H = 2.0f * r.halfHeight;
    // Height over width in identity units, for resizes that keep proportions: half sizes 0.4 and
    // 0.2 give 0.5. A box with almost no width would divide by zero and counts as square.
    shapeAspect = std::fabs(W) > 0.00001f ? H / W : 1.0f;
    const GPU::Vector2DF v = handleDirection(grabbedHandle, W, H);
    // The handle's direction in the box's frame plus the box's angle: the reference against which
    // an Alt drag measures its turn.
    handleAngle = wrapAngle(std::atan2(v.y, v.x)) + rect->GetAngle();
    const GPU::Vector2DF& k = rect->GetCornerBox(3);
    const GPU::Vector2DF m = shapeCentre;
    // The angle from corner box 3 to the press point, in picture proportions. Subtracting it
    // during a turn keeps the box from jumping at the first move: with box 3 at 30 degrees and the
    // press at 120, this is 90, and the first new angle is 120 - 90 = 30 again.
    startAngle = wrapAngle(std::atan2((p.y - m.y) / pixelAspect, p.x - m.x) -
                           std::atan2((k.y - m.y) / pixelAspect, k.x - m.x));
    lastPos = pressPos;
    return true;
}

bool TQSamplingEditorController::boxHandleDrag(const GPU::Vector2DF& p, bool snap,
                                               Qt::KeyboardModifiers modifiers, float oldAngle,
                                               const GPU::Rectangle& oldBox, float& newAngle,
                                               GPU::Rectangle& newBox, bool grid)
{
    const GPU::Vector2DF m = shapeCentre;
    if (modifiers == Qt::AltModifier)
    {
        const float a = wrapAngle(std::atan2(p.y - m.y, p.x - m.x));
        const float delta = a - handleAngle;
        // An Alt drag turns and resizes together. lastPos becomes the place the press point
        // reaches by the turn alone, so that p - lastPos below holds only the resize. Without Alt,
        // lastPos and the new angle keep their last values.
        lastPos = add(m, turn(sub(pressPos, m), delta, pixelAspect));
        newAngle = oldAngle + delta;
    }
    GPU::Vector2DF d;
    GPU::Vector3DF q(p.x, p.y, 0.0f);
    // A snapped drag is measured from the handle's position, not from the press point, so the
    // handle itself lands on the edge. With the handle at 0.90, pressed at 0.91 and an edge at
    // 1.0, d.x is 0.10; from the press point it would be 0.09 and the handle would stop at 0.99.
    if (snap && snapToOuterEdge(q))
        d = GPU::Vector2DF(q.x - grabbedHandlePos.x, q.y - grabbedHandlePos.y);
    else
    {
        d = sub(p, lastPos);
        if (d.x == 0.0f && d.y == 0.0f)
            return false;
    }
    // Must follow the Alt step, which may just have changed newAngle: the displacement is taken in
    // the axes of the box as it is now turned.
    const GPU::Vector2DF l = turn(d, -newAngle, pixelAspect);
    const bool symmetric = modifiers == Qt::ShiftModifier || modifiers == Qt::AltModifier;
    if (grabbedHandle == 8)
        newAngle = std::atan2(p.y - m.y, (p.x - m.x) * pixelAspect) - startAngle;
    else
    {
        // The angle matters only for a one-sided resize by an edge handle. For a rectangle the two
        // angles part only after an Alt step or a turn has changed the new one.
        const bool rectSide = !grid && (grabbedHandle == 3 || grabbedHandle == 7);
        moveBoxHandle(grabbedHandle, d, l, symmetric, shapeAspect, rectSide ? newAngle : oldAngle,
                      pixelAspect, oldBox, newBox);
    }
    return true;
}

void TQSamplingEditorController::onMouseMoveReleaseVSRotRectangle(bool release, GPU::Vector2DF const& p)
{
    VirtScreenRotRectangleModCommand* c = rotRectangleCommand;
    if (!c)
        return;
    // The drag starts from the command's old values each time and writes straight into its new
    // ones, so rounding does not pile up over many moves.
    const bool changed =
        boxHandleDrag(p, true, heldModifiers(), c->oldAngle, c->oldBox, c->newAngle, c->newBox, false);
    StepDragCommand(rotRectangleCommand, release, changed);
}

bool TQSamplingEditorController::onKeyPressVSRotRectangle(QKeyEvent* event, ItemIDInfo const& item,
                                                          const float& factor)
{
    auto* rect = item.virtualScreen
                     ? dynamic_cast<TQ::TQGeometryRotRectangle*>(item.virtualScreen->GetGeometry())
                     : nullptr;
    if (!rect)
        return false;
    const GPU::Vector2DF& step = convertor.GetIdentityPerPicturePixel();
    GPU::Vector2DF d;
    switch (event->key())
    {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        arrowStep(event->key(), factor, step, d);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    {
        // s is the change of the full width, so each half size gets half of it, and the height is
        // scaled by H / W to keep the proportions. Half sizes 0.4 and 0.2 with s = 0.02 become
        // 0.41 and 0.205. No handle has to be grabbed.
        const float s = event->key() == Qt::Key_Plus ? factor * step.x : -factor * step.x;
        auto* c = new VirtScreenRotRectangleModCommand(*outputManager_, *selection_);
        c->item = item;
        c->oldAngle = c->newAngle = rect->GetAngle();
        c->oldBox = c->newBox = rect->GetRectangle();
        const float W = 2.0f * c->oldBox.halfWidth, H = 2.0f * c->oldBox.halfHeight;
        c->newBox.halfWidth += s * 0.5f;
        c->newBox.halfHeight += (std::fabs(W) > 0.00001f ? H / W : 1.0f) * s * 0.5f;
        TQUndoService::Instance()->Push(c);
        return true;
    }
    default:
        return false;
    }
    // Arrows resize by the box handle pressed last; with the rotation handle or none grabbed the
    // key is not used.
    if (grabbedHandle < 0 || grabbedHandle > 7)
        return false;
    auto* c = new VirtScreenRotRectangleModCommand(*outputManager_, *selection_);
    c->item = item;
    c->oldAngle = c->newAngle = rect->GetAngle();
    c->oldBox = c->newBox = rect->GetRectangle();
    // Arrow keys move the handle along the picture's axes, not the box's. On a box turned by a
    // quarter, Right gives l.x = 0, so its handle 3 leaves the width alone.
    const GPU::Vector2DF l = turn(d, -c->newAngle, pixelAspect);
    const bool side = grabbedHandle == 3 || grabbedHandle == 7;
    // The resize is one-sided, so the shape aspect passed is never read, and both angles are equal
    // here as no turn has taken place.
    moveBoxHandle(grabbedHandle, d, l, false, 1.0f, side ? c->newAngle : c->oldAngle, pixelAspect, c->oldBox,
                  c->newBox);
    TQUndoService::Instance()->Push(c);
    return true;
}

// Warp grids

bool TQSamplingEditorController::onMousePressVSGrid(GPU::Vector2DF const& p, ItemIDInfo const& item)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    auto* geometry = vs ? dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry()) : nullptr;
    TQ::SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr;
    if (!grid)
        return false;
    const Qt::KeyboardModifiers modifiers = heldModifiers();
    GPU::Vector2DI index(-1, -1);
    TQ::SWControlPoint* point = nullptr;
    const bool hit = grid->IsControlPointInRadius(p, handleRadius, index, &point) && point;
    bool deselected = false;
    // A plain press on a point that is already selected keeps the selection, so that the whole
    // group can be dragged by any of its points. A plain press elsewhere, or on an unselected
    // point, clears it first; Shift and Ctrl add to it.
    if (modifiers != Qt::ShiftModifier && modifiers != Qt::ControlModifier && (!hit || !point->selected))
    {
        grid->DeSelectAllControlPoints();
        deselected = true;
    }
    if (hit)
        point->selected = 1;
    grabbedHandle = -1;
    // Control points go before the outline's handles. A Shift or Ctrl press that misses while
    // points are selected grabs no handle either, so the selection survives a slip.
    if (!hit && (deselected || !grid->AreThereAnyControlPointsSelected()))
    {
        const std::vector<GPU::Vector3DF>& boxes = geometry->GetCornerBoxes();
        for (int i = 0; i < 8 && i < static_cast<int>(boxes.size()); ++i)
            if (within(GPU::Vector2DF(boxes[i].x, boxes[i].y), p, cornerBoxRadius))
            {
                grabbedHandle = i;
                grabbedHandlePos = GPU::Vector2DF(boxes[i].x, boxes[i].y);
                break;
            }
        if (grabbedHandle == -1)
        {
            const GPU::Vector3DF& a = geometry->GetRotationHandleBase();
            const GPU::Vector3DF& o = geometry->GetRotationHandleOffset();
            if (within(handleAt(a.x, a.y, o.x, o.y, convertor.GetIdentityPerEditorPixel()), p,
                       cornerBoxRadius))
                grabbedHandle = 8;
        }
    }
    vs->SetSelectedCornerBox(grabbedHandle, true);
    // Sent whether or not something was hit, since the selection may have been cleared or extended
    // above.
    geometry->SendControlPointSelectionUpdate();
    if (hit)
    {
        delete controlPointMoveCommand;
        controlPointMoveCommand =
            new VirtScreenGridCtrpMoveCommand(*outputManager_, *selection_, item, linkSurfaces);
        std::list<ItemControlPointInfo> list;
        int rows = 0, columns = 0;
        grid->GetCoreData().GetControlPointArraySize(rows, columns);
        // Every selected point is collected, not just the one under the mouse. The index holds the
        // row in x and the column in y, the order in which snapGridControlPoints() looks a point
        // up again.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < static_cast<int>(grid->GetCoreData().rows[r].points.size()); ++c)
                if (grid->GetCoreData().rows[r].points[c].selected)
                    list.push_back(
                        ItemControlPointInfo{GPU::Vector2DI(r, c), &grid->GetCoreData().rows[r].points[c]});
        if (!list.empty())
        {
            controlPointMoveCommand->setControlPointList(list);
            transformPending = true;
        }
        else
        {
            delete controlPointMoveCommand;
            controlPointMoveCommand = nullptr;
            transformPending = false;
        }
        return true;
    }
    if (grabbedHandle == -1)
        return false;
    delete gridResizeCommand;
    gridResizeCommand = new VirtScreenGridResizeCommand(*outputManager_, *selection_, item);
    // The command already holds the outline's box and angle once constructed from the item; the
    // drag's reference values are derived from those.
    const GPU::Rectangle& b = gridResizeCommand->boxBefore;
    const float W = 2.0f * b.halfWidth, H = 2.0f * b.halfHeight;
    shapeAspect = std::fabs(W) > 0.00001f ? H / W : 1.0f;
    shapeCentre = GPU::Vector2DF(b.x, b.y);
    gridResizeCommand->anchor = shapeCentre;
    const GPU::Vector2DF v = handleDirection(grabbedHandle, W, H);
    handleAngle = wrapAngle(std::atan2(v.y, v.x)) + gridResizeCommand->angleBefore;
    // A fixed reference, unlike the measured one of rotated rectangles. With the pointer straight
    // above the centre the drag's atan2 gives about 1.571, so the new angle comes out close to 0.
    startAngle = 1.57f;
    lastPos = pressPos;
    transformPending = true;
    return true;
}

void TQSamplingEditorController::onMouseMoveReleaseVSGrid(bool release, GPU::Vector2DF const& p)
{
    VirtScreenGridResizeCommand* c = gridResizeCommand;
    if (!c)
        return;
    const bool changed = boxHandleDrag(p, true, heldModifiers(), c->angleBefore, c->boxBefore, c->angleAfter,
                                       c->boxAfter, true);
    StepDragCommand(gridResizeCommand, release, changed);
}

void TQSamplingEditorController::controlPointMoveRelease(bool release, GPU::Vector2DF const& p)
{
    VirtScreenGridCtrpMoveCommand* c = controlPointMoveCommand;
    if (!c)
        return;
    GPU::Vector2DF d = sub(p, pressPos);
    // The result can be ignored: d is changed only if a point snaps, and otherwise the plain
    // displacement since press is used.
    snapGridControlPoints(d);
    StepControlPointDrag(controlPointMoveCommand, release, d);
}

bool TQSamplingEditorController::snapGridControlPoints(GPU::Vector2DF& d)
{
    VirtScreenGridCtrpMoveCommand* c = controlPointMoveCommand;
    if (!snapEnabled || !c || c->GetControlPoints().empty())
        return false;
    TQ::TQVirtualScreen* vs = c->getVirtualScreen();
    TQ::SWGridObject* grid = VirtScreenGridModCommand::getGridObject(vs);
    if (!grid)
        return false;
    bool any = false;
    int rows = 0, columns = 0;
    grid->GetCoreData().GetControlPointArraySize(rows, columns);
    for (const ItemControlPointInfo& info : c->GetControlPoints())
    {
        const TQ::SWControlPoint* point = info.controlPoint;
        if (!point)
            point = grid->GetCoreData().GetControlPointPointer(info.gridIndex.x, info.gridIndex.y);
        if (!point)
            continue;
        // The points move live during the drag, so the command's displacement is taken off to get
        // back to the place at press; d already counts from there. A point now at 0.35 after a
        // move of 0.05 gives 0.30, and with d = 0.07 it is tested at 0.37.
        const GPU::Vector2DF o = sub(point->position, c->GetPosition());
        GPU::Vector3DF q(o.x + d.x, o.y + d.y, 0.0f);
        if (snapToOuterEdge(q))
        {
            // The correction applies to the common displacement, so the points keep their
            // distances from each other. Later points are tested with the corrected d, and the
            // last one to snap decides.
            d = GPU::Vector2DF(q.x - o.x, q.y - o.y);
            any = true;
        }
    }
    return any;
}

bool TQSamplingEditorController::onKeyPressVSGrid(QKeyEvent* event, ItemIDInfo const& item,
                                                  const float& factor)
{
    auto* geometry =
        item.virtualScreen ? dynamic_cast<TQ::TQGeometryGrid*>(item.virtualScreen->GetGeometry()) : nullptr;
    TQ::SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr;
    if (!grid)
        return false;
    const GPU::Vector2DF& step = convertor.GetIdentityPerPicturePixel();
    GPU::Vector2DF d;
    switch (event->key())
    {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        arrowStep(event->key(), factor, step, d);
        break;
    default:
        return false;
    }
    // A grabbed outline handle takes the arrows before any selected control points do. The press
    // code leaves it at -1 when a control point was hit, so after such a press the arrows move
    // points.
    if (grabbedHandle >= 0 && grabbedHandle <= 7)
    {
        auto* c = new VirtScreenGridResizeCommand(*outputManager_, *selection_, item);
        const GPU::Vector2DF l = turn(d, -c->angleAfter, pixelAspect);
        moveBoxHandle(grabbedHandle, d, l, false, 1.0f, c->angleBefore, pixelAspect, c->boxBefore,
                      c->boxAfter);
        TQUndoService::Instance()->Push(c);
        return true;
    }
    if (!grid->AreThereAnyControlPointsSelected())
        return false;
    std::list<ItemControlPointInfo> list;
    auto& rows = grid->GetCoreData().rows;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int col = 0; col < static_cast<int>(rows[r].points.size()); ++col)
            if (rows[r].points[col].selected)
                list.push_back(ItemControlPointInfo{GPU::Vector2DI(r, col), &rows[r].points[col]});
    auto* c = new VirtScreenGridCtrpMoveCommand(*outputManager_, *selection_, item, linkSurfaces);
    c->setControlPointList(list);
    // A key step is a whole move of its own: it goes from no displacement to d, starting at the
    // points' present positions, and it is not snapped.
    c->setDiffPrevPosition(GPU::Vector2DF(0.0f, 0.0f));
    c->setDiffPosition(d);
    TQUndoService::Instance()->Push(c);
    return true;
}

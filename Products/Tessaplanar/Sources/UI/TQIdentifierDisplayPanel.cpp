/*
 * Keeps a clickable picture of the desktop in step with the output model and the selection. Init
 * wires everything up: model notifiers lead to rebuild, which throws away the display elements and
 * makes new ones from the groups' outputs, while a timer moves the pointer mark. Selection runs
 * both ways, from the scene to the controller through DisplayElementSelectionChanged and back
 * through ExternalSelectionChanged, with ownSelection and blocked scene signals keeping the two
 * from triggering each other. The scene owns the items, and the elements list holds plain pointers
 * that must be emptied whenever those items are deleted.
 */
#include "UI/TQIdentifierDisplayPanel.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include "UI/TQAspectRatioHelper.h"
#include "UI/TQSelectionController.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

TQIdentifierDisplayElement::TQIdentifierDisplayElement(QPointF position, float w, float h,
                                                       QGraphicsItem* parent)
    : QGraphicsItem(parent), width(w), height(h)
{
    // Without this flag a click would select nothing and setSelected would have no effect.
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setAcceptHoverEvents(true);
    setPos(position);
    label = new QGraphicsSimpleTextItem("A1", this);
    QFont font("Helvetica [Cronyx]");
    // The font is half the display's height, so a 1080 pixel high display (h = 10.8) gets 5.4
    // points. The lower bound keeps the size above zero for a display without height, since Qt
    // rejects sizes of zero or less.
    font.setPointSizeF(std::max(0.01, static_cast<double>(h) * 0.5));
    label->setFont(font);
    label->setBrush(QBrush(Qt::white));
    const QRectF text = label->boundingRect();
    label->setPos((w - text.width()) * 0.5, (h - text.height()) * 0.5);
}

QRectF TQIdentifierDisplayElement::boundingRect() const
{
    // Local coordinates: the place on the desktop is carried by setPos alone.
    return QRectF(0, 0, width, height);
}

void TQIdentifierDisplayElement::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The pen width is in scene units, so 0.5 stands for 50 desktop pixels and scales with the
    // view.
    painter->setPen(QPen(QColor(171, 179, 191, 255), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(isSelected() ? QColor(160, 160, 160) : QColor(109, 117, 128));
    painter->drawRect(boundingRect());
}

TQCursorElement::TQCursorElement(QPointF s)
    : size(s), pen(QColor(240, 240, 240, 255), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
}

QRectF TQCursorElement::boundingRect() const
{
    return QRectF(0, 0, size.x(), size.y());
}

void TQCursorElement::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(pen);
    painter->drawEllipse(boundingRect());
}

// The scene is a member, so it is given no parent that would try to delete it.
TQIdentifierDisplayPanel::TQIdentifierDisplayPanel(QWidget* parent) : QWidget(parent), scene(nullptr) {}

TQIdentifierDisplayPanel::~TQIdentifierDisplayPanel()
{
    // The order matters: the timer stops first so that no tick reaches a deleted mark, then the
    // view lets go of the scene, which is destroyed along with this panel.
    if (timer)
        timer->stop();
    if (view && view->scene() == &scene)
        view->setScene(nullptr);
    // Clearing selected items can emit selectionChanged, which would call into the selection
    // controller during destruction.
    const QSignalBlocker blocker(&scene);
    // This deletes the displays and the mark, so the list is only emptied afterwards and nothing
    // is deleted twice.
    scene.clear();
    elements.clear();
}

QPointF TQIdentifierDisplayPanel::ConvertToSceneCoordinates(long x, long y)
{
    // A display starting at x = 1920 is placed at 19.2; a display left of the primary one gets a
    // negative x.
    return QPointF(static_cast<float>(x) / 100.0f, static_cast<float>(y) / 100.0f);
}

// Call this once, since each call adds another mark and another timer. Any of the three pointers
// may be null, and the part that depends on it is then skipped.
void TQIdentifierDisplayPanel::Init(TQ::TQOutputManager* manager, TQSelectionController* selection,
                                    QGraphicsView* v)
{
    outputManager = manager;
    selectionController = selection;
    view = v;
    cursorSize = QPointF(0.5, 0.5);
    if (view)
    {
        view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        view->setScene(&scene);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignHCenter);
        view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    }
    cursorElement = new TQCursorElement(cursorSize);
    scene.addItem(cursorElement);
    // Displays keep the default z of 0, so the mark stays on top even of elements that a later
    // rebuild adds.
    cursorElement->setZValue(1.0);
    if (outputManager)
    {
        RegisterCallback(outputManager->groupManagementNotifier,
                         &TQIdentifierDisplayPanel::GroupManagerChanged);
        RegisterCallback(outputManager->gpuLayoutNotifier, &TQIdentifierDisplayPanel::GPULayoutRegenerated);
        // Groups found before the panel was bound (the displays at start) are followed too.
        for (const auto& [id, group] : outputManager->GetOutputGroups())
            RegisterCallback(group->outputManagementNotifier,
                             &TQIdentifierDisplayPanel::OutputManagementChanged);
    }
    if (selectionController)
        RegisterCallback(selectionController->selectionNotifier,
                         &TQIdentifierDisplayPanel::ExternalSelectionChanged);
    QObject::connect(&scene, &QGraphicsScene::selectionChanged, this,
                     [this] { DisplayElementSelectionChanged(); });
    timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this] { UpdateCursorPosition(); });
    // The pointer is polled about 33 times a second because it is mostly outside this widget,
    // where no mouse events arrive.
    timer->start(30);
    rebuild();
}

// Goes through the manager, its groups and the controller, so it has to run while they still
// exist.
void TQIdentifierDisplayPanel::UnregisterCallbacks()
{
    if (selectionController)
        UnregisterCallback(selectionController->selectionNotifier);
    if (outputManager)
    {
        UnregisterCallback(outputManager->gpuLayoutNotifier);
        UnregisterCallback(outputManager->groupManagementNotifier);
        for (const auto& [id, group] : outputManager->GetOutputGroups())
            UnregisterCallback(group->outputManagementNotifier);
    }
}

void TQIdentifierDisplayPanel::GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputManager::GroupManagementNotifier::Data*>(data);
    TQ::TQOutputGroup* group = d && outputManager ? outputManager->GetOutputGroup(d->targetGroup) : nullptr;
    if (!group)
        return;
    // A new group is only subscribed to here; its displays are drawn by the rebuild that a later
    // output or layout notice sets off.
    if (d->kind == TQ::TQOutputManager::GroupManagementNotifier::Kind_Created)
        RegisterCallback(group->outputManagementNotifier, &TQIdentifierDisplayPanel::OutputManagementChanged);
    else if (d->kind == TQ::TQOutputManager::GroupManagementNotifier::Kind_Removed)
    {
        UnregisterCallback(group->outputManagementNotifier);
        rebuild();
    }
}

void TQIdentifierDisplayPanel::GPULayoutRegenerated(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputManager::GPULayoutNotifier::Data*>(data);
    if (d && d->phase == 1)
        rebuild();
}

void TQIdentifierDisplayPanel::OutputManagementChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::OutputManagementNotifier::Data*>(data);
    // Elements are placed by desktop coordinates, so a change of arrangement within the group
    // needs no redraw.
    if (d && d->kind != TQ::TQOutputGroup::OutputManagementNotifier::Kind_Arrangement)
        rebuild();
}

void TQIdentifierDisplayPanel::DeleteAllDisplayElements()
{
    // Removing a selected element would otherwise be reported as the user clearing the selection.
    const QSignalBlocker blocker(&scene);
    for (TQIdentifierDisplayElement* element : elements)
    {
        // removeItem hands ownership back to the caller, hence the delete. The mark is not in the
        // list and survives.
        scene.removeItem(element);
        delete element;
    }
    elements.clear();
}

void TQIdentifierDisplayPanel::rebuild()
{
    DeleteAllDisplayElements();
    if (!outputManager)
        return;
    const std::shared_ptr<TQ::TQDisplayLayout> layout = outputManager->GetGPULayout();
    for (const auto& [groupId, group] : outputManager->GetOutputGroups())
    {
        if (group->IsRemoved())
            continue;
        for (const auto& [outputId, output] : group->GetOutputs())
        {
            // A display that is not connected has no place on the desktop.
            const TQ::TQAdapterOutput* display = output->GetGPUAdapterOutput();
            if (!display || !output->IsConnected())
                continue;
            std::wstring adapterName;
            // The layout may be null or hold fewer adapters than the index; the name then stays
            // empty and the tooltip loses its second line.
            if (layout && output->GetAdapterIndex() < layout->adapters.size())
                adapterName = layout->adapters[output->GetAdapterIndex()].name;
            const int w = display->currentMode.width, h = display->currentMode.height;
            TQIdentifierDisplayElement* element = CreateIdentifierDisplayElement(
                ConvertToSceneCoordinates(display->desktopLeft, display->desktopTop),
                static_cast<float>(w) / 100.0f, static_cast<float>(h) / 100.0f, output->GetName(),
                QString::fromStdWString(display->name) + "  ", *display, adapterName);
            // Both ids are needed for selection: groupId when a click is reported, outputId when a
            // selection from elsewhere is shown.
            element->outputId = outputId;
            element->groupId = groupId;
        }
    }
    if (view)
        view->fitInView(scene.itemsBoundingRect(), Qt::KeepAspectRatio);
}

TQIdentifierDisplayElement* TQIdentifierDisplayPanel::CreateIdentifierDisplayElement(
    QPointF position, float width, float height, const std::string& label, const QString& displayName,
    const TQ::TQAdapterOutput& output, const std::wstring& adapterName)
{
    auto* element = new TQIdentifierDisplayElement(position, width, height);
    scene.addItem(element);
    element->label->setText(QString::fromStdString(label));
    // Negative sizes are clamped before the cast, as -1 would turn into a huge unsigned number.
    const auto w = static_cast<unsigned>(std::max(output.currentMode.width, 0));
    const auto h = static_cast<unsigned>(std::max(output.currentMode.height, 0));
    unsigned n = 0, d = 0;
    const QString aspect = TQAspectRatioHelper::getAspectRatioFraction(w, h, n, d)
                               ? QString("(%1:%2)").arg(n).arg(d)
                               : QString();
    QString tip = QString("%1 %2 x %3 %4").arg(displayName).arg(w).arg(h).arg(aspect);
    if (!adapterName.empty())
        tip += "\n" + QString::fromStdWString(adapterName) +
               QString(" (max %1 x %2)").arg(output.maxTextureSize).arg(output.maxTextureSize);
    element->setToolTip(tip);
    elements.push_back(element);
    return element;
}

void TQIdentifierDisplayPanel::UpdateCursorPosition()
{
    const QPoint p = QCursor::pos();
    // Both values start at 0, which matches the mark's initial place at the scene's origin, so
    // skipping an unmoved pointer is right from the first tick.
    if (p.x() == lastX && p.y() == lastY)
        return;
    lastX = p.x();
    lastY = p.y();
    if (cursorElement)
        cursorElement->setPos(ConvertToSceneCoordinates(lastX, lastY));
}

void TQIdentifierDisplayPanel::DisplayElementSelectionChanged()
{
    if (!selectionController)
        return;
    // Stays set during the controller call, so that a notification raised inside it does not come
    // back and reselect the displays being clicked.
    ownSelection = true;
    std::list<ItemIDInfo> items;
    for (QGraphicsItem* item : scene.selectedItems())
    {
        auto* element = dynamic_cast<TQIdentifierDisplayElement*>(item);
        // A group is listed once however many of its displays are selected: two displays of group
        // 3 give one item. With nothing selected the controller receives an empty list.
        if (!element || std::any_of(items.begin(), items.end(),
                                    [&](const ItemIDInfo& i) { return i.itemID == element->groupId; }))
            continue;
        ItemIDInfo info;
        info.itemID = element->groupId;
        info.itemType = ItemType_OutputGroup;
        items.push_back(info);
    }
    selectionController->IdentifierWidgetSelectionChanged(items);
    ownSelection = false;
}

void TQIdentifierDisplayPanel::ExternalSelectionChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQSelectionController::Data*>(data);
    if (!d || ownSelection)
        return;
    // Keeps the changes below from being sent to the controller as if the user had clicked.
    const QSignalBlocker blocker(&scene);
    scene.clearSelection();
    if (d->selectionKind != TQSelectionController::Kind_Nothing && outputManager)
    {
        std::list<unsigned int> groups;
        for (const ItemIDInfo& item : d->items)
        {
            // Anything other than a group is traced to its group through parentID, so selecting
            // two items of one group highlights that group's displays once.
            const unsigned int id = item.itemType == ItemType_OutputGroup ? item.itemID : item.parentID;
            if (std::find(groups.begin(), groups.end(), id) == groups.end())
                groups.push_back(id);
        }
        for (const unsigned int id : groups)
            if (TQ::TQOutputGroup* group = outputManager->GetOutputGroup(id))
                for (TQIdentifierDisplayElement* element : elements)
                    if (group->GetOutput(element->outputId))
                    {
                        element->setSelected(true);
                        element->update();
                    }
    }
}

/*
 * Connects the inspector's widgets to the output group that is selected. A selection change picks
 * one of three views and, for a single group, moves the observer registrations to it and fills the
 * page by hand once. From then on model changes arrive through notifiers, while user changes run
 * through the handlers connected in DoConnect and end in calls on the manager or the group. The
 * group is kept as an id and looked up again for each use, so a group that has gone is simply
 * skipped.
 */
#include "UI/TQOutputInspectorController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"

#include "UI/TQOutputInspector.h"
#include "UI/TQSelectionController.h"
#include "ui_TQMainWindow.h"

#include <QFileDialog>
#include <QIntValidator>
#include <QSettings>
#include <QSignalBlocker>

#include <memory>

// The group's registrations go first, as stopObserving finds the group through the manager. If a
// group is still observed, the form's inspector must be alive here too.
TQOutputInspectorController::~TQOutputInspectorController()
{
    stopObserving();
    if (outputManager)
        UnregisterCallback(outputManager->groupManagementNotifier);
    if (selectionController)
        UnregisterCallback(selectionController->selectionNotifier);
}

// Needs a non-null form; the manager, selection controller and pool may be null. Call it once,
// because a second call would connect every handler again and run each twice per signal.
int TQOutputInspectorController::Init(Ui::TQMainWindow* f, TQ::TQOutputManager* m, TQSelectionController* s,
                                      TQ::TQMaskSourcePool* p)
{
    form = f;
    outputManager = m;
    selectionController = s;
    maskSourcePool = p;
    DoConnect();
    // The handlers are already connected, so clearing a ticked box runs
    // UseCustomResolutionChanged, which enables the fields when the resolution list is empty. The
    // lines below must therefore come after it.
    form->customResolutioncheckBox->setChecked(false);
    form->HResolutionLineEdit->setEnabled(false);
    form->VResolutionLineEdit->setEnabled(false);
    form->applyCustomResolutionButton->setEnabled(false);
    // Owned by this controller through the parent argument and shared by both fields.
    validator = new QIntValidator(1, 100000, this);
    form->HResolutionLineEdit->setValidator(validator);
    form->VResolutionLineEdit->setValidator(validator);
    if (selectionController)
        RegisterCallback(selectionController->selectionNotifier,
                         &TQOutputInspectorController::ItemIsSelected);
    // A group that goes while shown is let go of before it is destroyed.
    if (outputManager)
        RegisterCallback(outputManager->groupManagementNotifier,
                         &TQOutputInspectorController::GroupManagerChanged);
    SetEmptyView();
    return 1;
}

void TQOutputInspectorController::DoConnect()
{
    using Combo = void (QComboBox::*)(int);
    connect(form->resolutionComboBox, static_cast<Combo>(&QComboBox::currentIndexChanged), this,
            [this](int i) { ResolutionComboBoxChanged(i); });
    connect(form->frequencyComboBox, static_cast<Combo>(&QComboBox::currentIndexChanged), this,
            [this](int i) { FrequencyComboBoxChanged(i); });
    connect(form->forceResolutionCheckBox, &QCheckBox::stateChanged, this,
            [this](int s) { ScreenModeChanged(s); });
    connect(form->customResolutioncheckBox, &QCheckBox::stateChanged, this,
            [this](int s) { UseCustomResolutionChanged(s); });
    // textEdited fires for typing only. The setText calls that fill these fields from code do not
    // count as an edit by the user.
    connect(form->HResolutionLineEdit, &QLineEdit::textEdited, this,
            [this](const QString& t) { ResolutionTextChanged(t); });
    connect(form->VResolutionLineEdit, &QLineEdit::textEdited, this,
            [this](const QString& t) { ResolutionTextChanged(t); });
    connect(form->applyCustomResolutionButton, &QPushButton::clicked, this,
            [this] { ApplyCustomResolutionClicked(); });
    connect(form->groupTestPatternMode, static_cast<Combo>(&QComboBox::currentIndexChanged), this,
            [this](int i) { GroupTestPatternModeChange(i); });
    connect(form->groupTestPatternOpenBitmap, &QPushButton::clicked, this,
            [this] { GroupTestPatternOpenBitmap(); });
    connect(form->groupTestPatternThumbnail, &TQMaskThumbnailWidget::clicked, this,
            [this] { GroupTestPatternOpenBitmap(); });
    using Spin = void (QDoubleSpinBox::*)(double);
    connect(form->displaySpanH, static_cast<Spin>(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { UpdateSpanH(v); });
    connect(form->displaySpanV, static_cast<Spin>(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { UpdateSpanV(v); });
    connect(form->arrangementSelection, static_cast<Combo>(&QComboBox::currentIndexChanged), this,
            [this](int i) { ArrangementChanged(i); });
}

// With a null argument a default QSettings is opened for this call and destroyed on return; a
// passed object stays the caller's.
void TQOutputInspectorController::ReadSettings(QSettings* settings)
{
    std::unique_ptr<QSettings> own;
    if (!settings)
        settings = (own = std::make_unique<QSettings>()).get();
    testPatternFolder = settings->value("TestPatternPath", QString()).toString();
}

void TQOutputInspectorController::WriteSettings(QSettings* settings)
{
    std::unique_ptr<QSettings> own;
    if (!settings)
        settings = (own = std::make_unique<QSettings>()).get();
    settings->setValue("TestPatternPath", testPatternFolder);
}

// One item shows its group, whether it is the group itself or something whose parentID names the
// group. No items empties the page, and other combinations grey it, apart from the pair handled
// below.
void TQOutputInspectorController::ItemIsSelected(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQSelectionController::Data*>(data);
    if (!d)
        return;
    const std::list<ItemIDInfo>& items = d->items;
    if (items.empty())
    {
        SetEmptyView();
        return;
    }
    if (items.size() == 1)
    {
        const ItemIDInfo& item = items.front();
        ObserveOutputGroup(item.itemType == ItemType_OutputGroup ? item.itemID : item.parentID);
        SetOutputInspectorView();
        return;
    }
    if (items.size() == 2)
    {
        // An output and a sampling item selected together, in either order, still count as one
        // group, taken from the first item's parent.
        const ItemType a = items.front().itemType, b = items.back().itemType;
        if ((a == ItemType_VirtualScreenOutput && b == ItemType_VirtualScreenSampling) ||
            (a == ItemType_VirtualScreenSampling && b == ItemType_VirtualScreenOutput))
        {
            ObserveOutputGroup(items.front().parentID);
            SetOutputInspectorView();
            return;
        }
    }
    SetGreyView();
}

// Undoes the four registrations made by ObserveOutputGroup, two for this object and two for the
// page. If the group can no longer be found there is nothing to unregister. Only the flag is
// cleared; currentGroup keeps its id.
void TQOutputInspectorController::stopObserving()
{
    if (!observing)
        return;
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
    {
        UnregisterCallback(group->descriptionNotifier);
        UnregisterCallback(group->propertyNotifier);
        form->outputInspector->UnregisterCallback(group->groupDisplaySettingsNotifier);
        form->outputInspector->UnregisterCallback(group->outputManagementNotifier);
    }
    observing = false;
}

void TQOutputInspectorController::GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputManager::GroupManagementNotifier::Data*>(data);
    // Removal of a group other than the one shown changes nothing here.
    if (d && d->kind == TQ::TQOutputManager::GroupManagementNotifier::Kind_Removed && observing &&
        d->targetGroup == currentGroup)
        SetEmptyView();
}

// The window moves the page's content to a tab of its own ("Display"), out of the page the three
// views switch; the content follows the views itself, so that a group no longer shown (deselected,
// grouped into another) is never offered as if it were.
void TQOutputInspectorController::SetEmptyView()
{
    form->outputInspector->setCurrentIndex(0);
    form->DisplayInsptorContent->setEnabled(false);
    stopObserving();
}

// Unlike the empty view, this keeps observing the last group, so the disabled page still follows
// its changes.
void TQOutputInspectorController::SetGreyView()
{
    form->outputInspector->setCurrentIndex(1);
    form->outputInspector->widget(1)->setEnabled(false);
    form->DisplayInsptorContent->setEnabled(false);
}

void TQOutputInspectorController::SetOutputInspectorView()
{
    form->outputInspector->setCurrentIndex(1);
    form->outputInspector->widget(1)->setEnabled(true);
    form->DisplayInsptorContent->setEnabled(true);
}

// Switches the page to another group. The old registrations are dropped first, so selecting the
// same group again does not register twice but refreshes the page in full.
void TQOutputInspectorController::ObserveOutputGroup(unsigned int groupId)
{
    stopObserving();
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId) : nullptr;
    if (!group)
    {
        observing = false;
        currentGroup = 0xFFFFFFFFu;
        return;
    }
    RegisterCallback(group->descriptionNotifier, &TQOutputInspectorController::UpdateGroupDescription);
    RegisterCallback(group->propertyNotifier, &TQOutputInspectorController::GroupPropertyNotification);
    TQOutputInspector* page = form->outputInspector;
    page->RegisterCallback(group->groupDisplaySettingsNotifier,
                           &TQOutputInspector::UpdateGroupDisplaySettings);
    page->RegisterCallback(group->outputManagementNotifier,
                           &TQOutputInspector::UpdateOutputManagementSettings);
    // Both must be set before the calls below: UpdateGroupDescription looks the group up by
    // currentGroup, updateGroupTestPatternGUI tests observing, and the span boxes, whose signals
    // are not blocked during the fill, write to currentGroup. With the old id they would change
    // the previous group.
    observing = true;
    currentGroup = groupId;

    // Registering brings later changes only, so the present state is sent through the same
    // handlers as hand-made notifications.
    TQ::TQOutputGroup::TQOutputGroupDescriptionNotifier::Data description;
    description.kind = 1;
    description.name = group->GetName();
    UpdateGroupDescription(group->descriptionNotifier, &description);
    TQ::TQOutputGroup::GroupDisplaySettingsNotifier::Data display;
    // Kind 0 makes the page rebuild its mode list, which still holds the previous group's modes.
    display.kind = 0;
    display.groupId = groupId;
    display.info = &group->GetDisplayInfo();
    page->UpdateGroupDisplaySettings(group->groupDisplaySettingsNotifier, &display);
    TQ::TQOutputGroup::TQOutputGroupPropertyNotifier::Data property;
    property.groupId = groupId;
    property.property = 1;
    GroupPropertyNotification(group->propertyNotifier, &property);
    updateGroupTestPatternGUI();
}

void TQOutputInspectorController::UpdateGroupDescription(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::TQOutputGroupDescriptionNotifier::Data*>(data);
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr;
    if (!d || d->kind != 1 || d->name.empty() || !group)
        return;
    const QString name = QString::fromStdString(d->name);
    // Follows the page's visibility rule: the group name shows from two outputs up, the display
    // name for one.
    if (group->GetOutputCount() >= 2)
        form->groupName->setText(name);
    else
        form->displayName->setText(name);
}

void TQOutputInspectorController::GroupPropertyNotification(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::TQOutputGroupPropertyNotifier::Data*>(data);
    // Only property 0 refreshes the test pattern widgets.
    if (d && observing && d->property == 0)
        updateGroupTestPatternGUI();
}

void TQOutputInspectorController::updateGroupTestPatternGUI()
{
    TQ::TQOutputGroup* group =
        observing && outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr;
    if (!group)
        return;
    TQ::TQSource* source = group->GetGroupOutputTestScreenSource();
    form->groupTestPatternThumbnail->SetThumbNail(source ? source->GetQtThumbnail() : nullptr);
    // Reaches GroupTestPatternModeChange, which the group ignores for its own mode.
    form->groupTestPatternMode->setCurrentIndex(static_cast<int>(group->GetGroupOutputTestScreenMode()));
}

// The order matters: the chosen size selects which rates are listed, and ApplyCurrentSettings then
// reads the selected rate. The frequency list is refilled with its signals blocked, so settings
// are applied once here and not again from FrequencyComboBoxChanged. An index of -1 leaves the
// chosen size as it was.
void TQOutputInspectorController::ResolutionComboBoxChanged(int index)
{
    TQOutputInspector* page = form->outputInspector;
    page->GetComboBoxResolution(index, page->ChosenResolution().width, page->ChosenResolution().height);
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
    {
        page->UpdateFrequencyComboBox(&group->GetDisplayInfo(), true);
        ApplyCurrentSettings();
    }
}

void TQOutputInspectorController::FrequencyComboBoxChanged(int)
{
    ApplyCurrentSettings();
}

void TQOutputInspectorController::ScreenModeChanged(int state)
{
    // Unchecked is state 0 and gives screen mode 1; ticked gives mode 0. The page reads the mode
    // back the same way round.
    const int mode = state == 0 ? 1 : 0;
    if (outputManager)
        outputManager->SetOutputGroupScreenMode(currentGroup, mode);
    form->customResolutionPanel->setEnabled(mode == 1);
    ResolutionComboBoxChanged(form->resolutionComboBox->currentIndex());
}

// Ticking the box only opens the fields, and the model hears nothing until the apply button is
// clicked. Unticking sends the listed resolution at once. With an empty list the fields stay open
// even when unticked, as there is no entry to return to.
void TQOutputInspectorController::UseCustomResolutionChanged(int state)
{
    const bool bothEmpty =
        form->HResolutionLineEdit->text().isEmpty() && form->VResolutionLineEdit->text().isEmpty();
    if (state != 0 || form->resolutionComboBox->count() == 0)
    {
        form->HResolutionLineEdit->setEnabled(true);
        form->VResolutionLineEdit->setEnabled(true);
        form->resolutionComboBox->setEnabled(false);
        form->applyCustomResolutionButton->setEnabled(customEdited || !bothEmpty);
        return;
    }
    form->HResolutionLineEdit->setEnabled(false);
    form->VResolutionLineEdit->setEnabled(false);
    form->applyCustomResolutionButton->setEnabled(false);
    form->resolutionComboBox->setEnabled(true);
    ResolutionComboBoxChanged(form->resolutionComboBox->currentIndex());
}

void TQOutputInspectorController::ResolutionTextChanged(const QString&)
{
    // Only the first edit since the last apply has anything to do; ApplyCustomResolutionClicked
    // resets the flag.
    if (customEdited)
        return;
    form->applyCustomResolutionButton->setEnabled(true);
    customEdited = true;
}

namespace
{
// The text is taken by value because validate() wants a string it may modify. Empty text and "0"
// are not acceptable and leave value untouched; "1920" sets it to 1920.
bool acceptable(const QIntValidator* validator, QString text, int& value)
{
    int position = 0;
    if (!validator || validator->validate(text, position) != QValidator::Acceptable)
        return false;
    value = text.toInt();
    return true;
}
} // namespace

void TQOutputInspectorController::ApplyCustomResolutionClicked()
{
    customEdited = false;
    form->applyCustomResolutionButton->setEnabled(false);
    int width = 0, height = 0;
    // One bad field replaces both. With "2560" and an empty height while 1920 x 1080 is selected,
    // the fields become 1920 and 1080 and that size is sent.
    if (!acceptable(validator, form->HResolutionLineEdit->text(), width) ||
        !acceptable(validator, form->VResolutionLineEdit->text(), height))
    {
        // Reset first, because the width may already have been parsed and the lookup writes
        // nothing when no entry is selected.
        width = height = 0;
        form->outputInspector->GetComboBoxResolution(form->resolutionComboBox->currentIndex(), width, height);
        if (width <= 0 || height <= 0)
            return; // nothing listed to fall back on
        form->HResolutionLineEdit->setText(QString::number(width));
        form->VResolutionLineEdit->setText(QString::number(height));
    }
    if (outputManager)
        outputManager->SetOutputGroupResolution(currentGroup, width, height, true, 0);
}

// Sends the listed mode behind the selected refresh rate. The path is frequency row, then
// frequencyEntries, then the index into the modes, so an empty frequency list leaves modeIndex at
// -1 and nothing is sent.
void TQOutputInspectorController::ApplyCurrentSettings()
{
    int width = 640, height = 480, modeIndex = -1;
    TQOutputInspector* page = form->outputInspector;
    const int f = form->frequencyComboBox->currentIndex();
    if (f >= 0 && f < static_cast<int>(page->GetFrequencyEntries().size()))
    {
        // With frequencyEntries {3, 4}, row 1 means mode 4, whose size is then read from the
        // page's copy of the modes.
        const int m = static_cast<int>(page->GetFrequencyEntries()[static_cast<size_t>(f)]);
        modeIndex = m;
        if (m >= 0 && m < static_cast<int>(page->GetModes().size()))
        {
            width = page->GetModes()[static_cast<size_t>(m)].width;
            height = page->GetModes()[static_cast<size_t>(m)].height;
        }
    }
    if (form->forceResolutionCheckBox->isChecked())
    {
        // Unblocked, clearing the box would run UseCustomResolutionChanged, which comes back here
        // through ResolutionComboBoxChanged and applies the settings a second time.
        const QSignalBlocker blocker(form->customResolutioncheckBox);
        form->customResolutioncheckBox->setChecked(false);
    }
    else if (form->customResolutioncheckBox->isChecked())
    {
        int w = 0, h = 0;
        // Both fields must be acceptable, otherwise the listed size is kept; a typed width is
        // never paired with a listed height.
        if (acceptable(validator, form->HResolutionLineEdit->text(), w) &&
            acceptable(validator, form->VResolutionLineEdit->text(), h))
            width = w, height = h;
    }
    // The model reads the mode at the index whenever the resolution is not custom: without a mode
    // of the group to name, nothing is sent.
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr;
    // The index came from the page's tables, so it is checked against the group's present list
    // before use.
    if (!group || modeIndex < 0 ||
        modeIndex >= static_cast<int>(group->GetDisplayInfo().supportedResolutions.size()))
        return;
    outputManager->SetOutputGroupResolution(currentGroup, width, height, false,
                                            static_cast<unsigned>(modeIndex));
}

void TQOutputInspectorController::GroupTestPatternModeChange(int index)
{
    // Every row other than 0 and 1 means the image mode, including -1 for no selection.
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
        group->SetGroupOutputTestScreenMode(index == 0   ? TQ::EGROUPTESTPATTERNMODE_0
                                            : index == 1 ? TQ::EGROUPTESTPATTERNMODE_1
                                                         : TQ::EGROUPTESTPATTERNMODE_IMAGE);
}

void TQOutputInspectorController::GroupTestPatternOpenBitmap()
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr;
    if (!group)
        return;
    // Files already set here take the place of the dialog. Only the first file is used in either
    // case.
    QStringList files = chosenFilesForTest;
    if (files.isEmpty())
        files = QFileDialog::getOpenFileNames(nullptr, QObject::tr("Open Mask"), testPatternFolder,
                                              QObject::tr("Image Files (*.png *.jpg *.bmp)"));
    // The dialog ran the event loop: the group is looked up again.
    group = outputManager->GetOutputGroup(currentGroup);
    if (files.isEmpty() || !group)
        return;
    const QString& file = files.front();
    // Keeps the folder with its final slash: "C:/masks/a.png" gives "C:/masks/". A name without a
    // slash gives an empty folder, since lastIndexOf returns -1.
    testPatternFolder = file.left(file.lastIndexOf('/') + 1);
    TQ::TQSource* source = maskSourcePool ? maskSourcePool->LoadSourceImage(file.toStdWString()) : nullptr;
    // The source is set before the mode, so the group already has it when it switches to the
    // image.
    group->SetGroupOutputTestScreenSource(source);
    group->SetGroupOutputTestScreenMode(TQ::EGROUPTESTPATTERNMODE_IMAGE);
}

// The span is stored in whole units, so 12.7 becomes 12. The other axis is read from the group and
// passed back unchanged, as the setter takes both.
void TQOutputInspectorController::UpdateSpanH(double value)
{
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
        group->SetDisplaySpan(GPU::Vector2DI(static_cast<int>(value), group->GetDisplayInfo().displaySpan.y));
}

void TQOutputInspectorController::UpdateSpanV(double value)
{
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
        group->SetDisplaySpan(GPU::Vector2DI(group->GetDisplayInfo().displaySpan.x, static_cast<int>(value)));
}

void TQOutputInspectorController::ArrangementChanged(int index)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr;
    // The index is -1 when the list has no selection. A non-null group also means outputManager is
    // non-null, which the last line relies on.
    if (!group || index < 0)
        return;
    const auto shapes = TQ::ScreenArrangement::GetPossibleDimensions(group->GetOutputCount());
    if (index >= static_cast<int>(shapes.size()))
        return;
    const TQ::Dimensions& shape = shapes[static_cast<size_t>(index)];
    TQ::ScreenArrangement arrangement = group->GetScreenArrangement();
    // The page builds its rows from the number of arranged ids, but the shapes here come from the
    // output count. A shape is used only if it holds exactly the ids: with four of them 2 x 2
    // passes and 3 x 1 is refused.
    if (static_cast<size_t>(shape.columns) * static_cast<size_t>(shape.rows) != arrangement.ids.size())
        return;
    // Only the shape changes in this copy; the ids keep their order, and the manager receives the
    // whole arrangement.
    arrangement.size = GPU::Vector2DI(shape.columns, shape.rows);
    outputManager->SetScreenArrangement(currentGroup, arrangement);
}

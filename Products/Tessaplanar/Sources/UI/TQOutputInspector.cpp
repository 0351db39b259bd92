/*
 * Turns a group's notifications into the contents and enabled state of the form's widgets.
 * UpdateGroupDisplaySettings is the main entry: it rebuilds or refreshes the parts named by the
 * notification's kind, then refills the frequency list and settles what is enabled. Modes of the
 * same size share one resolution entry, so index tables lead from list rows back to the model's
 * modes. The controller reads those tables and the chosen size when the user picks something, so
 * they must stay in step with the lists.
 */
#include "UI/TQOutputInspector.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include "UI/TQAspectRatioHelper.h"
#include "ui_TQMainWindow.h"

#include <QPoint>
#include <QSignalBlocker>

void TQOutputInspector::Init(Ui::TQMainWindow* f, TQ::TQOutputManager* manager)
{
    form = f;
    outputManager = manager;
}

// A null group or form leaves the old text standing, so callers may pass the result of a lookup
// unchecked.
void TQOutputInspector::updateGroupResolution(const TQ::TQOutputGroup* group)
{
    if (!group || !form)
        return;
    const GPU::Vector2DI size = group->GetGroupResolution();
    form->groupResolutionValue->setText(QString("%1 x %2").arg(size.x).arg(size.y));
}

void TQOutputInspector::UpdateOutputManagementSettings(TQ::Observable&, TQ::ObservableData* data)
{
    // The cast gives null for data of another type, which is then ignored.
    auto* d = dynamic_cast<TQ::TQOutputGroup::OutputManagementNotifier::Data*>(data);
    if (d && d->kind == TQ::TQOutputGroup::OutputManagementNotifier::Kind_Arrangement && outputManager)
        updateGroupResolution(outputManager->GetOutputGroup(d->groupId));
}

// Kind 0 refreshes everything and is the only one that rebuilds the mode list. Kind 1 covers the
// custom and current resolution, 2 the screen mode and the single or multiple output widgets, 5
// the span and arrangement. Whatever the kind, applyEnabling runs at the end.
void TQOutputInspector::UpdateGroupDisplaySettings(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::GroupDisplaySettingsNotifier::Data*>(data);
    if (!d || !d->info || !form)
        return;
    const TQ::OutputGroupDisplayInfo& info = *d->info;
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(d->groupId) : nullptr;
    // Held to the end of the function, including applyEnabling. Without them, filling these
    // widgets would run the controller's handlers, which send settings back to the model.
    const QSignalBlocker b1(form->resolutionComboBox), b2(form->customResolutioncheckBox),
        b3(form->forceResolutionCheckBox);
    const int kind = d->kind;
    if (kind == 0)
    {
        form->resolutionComboBox->clear();
        entryOfMode.clear();
        int previousWidth = -1, previousHeight = -1, last = -1;
        for (const TQ::TQResolution& mode : info.supportedResolutions)
        {
            // Only neighbouring modes of equal size are merged. 1920x1080 at 60, 1920x1080 at 50
            // and 1280x720 at 60 give two entries and entryOfMode {0, 0, 1}. The same size met
            // again later in the list would get a second entry.
            if (mode.width != previousWidth || mode.height != previousHeight)
            {
                unsigned n = 0, dd = 0;
                const QString text =
                    TQAspectRatioHelper::getAspectRatioFraction(static_cast<unsigned>(mode.width),
                                                                static_cast<unsigned>(mode.height), n, dd)
                        ? QString::asprintf("%d x %d  (%u:%u)", mode.width, mode.height, n, dd)
                        : QString::asprintf("%d x %d", mode.width, mode.height);
                form->resolutionComboBox->addItem(text);
                ++last;
            }
            entryOfMode.push_back(static_cast<unsigned int>(last));
            previousWidth = mode.width;
            previousHeight = mode.height;
        }
        // Filled from the same list as entryOfMode, so one index serves both tables and the
        // model's supportedResolutions.
        modes.clear();
        for (const TQ::TQResolution& mode : info.supportedResolutions)
            modes.push_back(Mode{mode.width, mode.height, mode.refreshRate});
    }
    // A missing group counts as 0 outputs, which hides both the group widgets and the single
    // display's name.
    const unsigned outputs = group ? group->GetOutputCount() : 0;
    if (kind == 0 || kind == 2)
    {
        // Mode 1 clears the box and mode 0 ticks it; any other value leaves it as it was.
        if (info.screenMode == 1)
            form->forceResolutionCheckBox->setChecked(false);
        else if (info.screenMode == 0)
            form->forceResolutionCheckBox->setChecked(true);
        const bool several = outputs >= 2;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form->groupLabel, form->groupName, form->arrangementTitle, form->arrangementSelection,
                 form->groupResolutionTitle, form->groupResolutionValue, form->screenArrangementGraphicsView,
                 form->groupProperties})
            w->setVisible(several);
        form->displayTitle->setVisible(outputs == 1);
        form->displayName->setVisible(outputs == 1);
    }
    if (kind == 0 || kind == 1)
    {
        form->customResolutioncheckBox->setChecked(info.usesCustomResolution != 0);
        // A size of 0 is shown as an empty field, not as "0".
        form->HResolutionLineEdit->setText(info.customWidth ? QString::number(info.customWidth) : QString());
        form->VResolutionLineEdit->setText(info.customHeight ? QString::number(info.customHeight)
                                                             : QString());
        const int i = info.currentResolutionIndex;
        // Both sizes are checked because entryOfMode is rebuilt only for kind 0 and may be older
        // than the list in this notification.
        if (i >= 0 && i < static_cast<int>(entryOfMode.size()) &&
            i < static_cast<int>(info.supportedResolutions.size()))
        {
            const TQ::TQResolution& mode = info.supportedResolutions[static_cast<size_t>(i)];
            chosen = Mode{mode.width, mode.height, mode.refreshRate};
            form->resolutionComboBox->setCurrentIndex(static_cast<int>(entryOfMode[static_cast<size_t>(i)]));
        }
        else
        {
            // The group runs at a size its displays do not list (a display of other modes grouped
            // with it): no entry is chosen, rather than the first one the rebuilt list shows.
            chosen = Mode{-1, -1, 0};
            form->resolutionComboBox->setCurrentIndex(-1);
        }
        // Must follow the choice above, since it lists only modes of the chosen size. With -1 x -1
        // nothing matches and the list stays empty.
        UpdateFrequencyComboBox(&info, false);
    }
    if (kind == 0 || kind == 1 || kind == 5)
        updateGroupResolution(group);
    if (kind == 0 || kind == 5)
    {
        form->displaySpanH->setValue(info.displaySpan.x);
        form->displaySpanV->setValue(info.displaySpan.y);
        if (group)
            UpdateDimensionList(group->GetId(), static_cast<int>(group->GetScreenArrangement().ids.size()));
    }
    // Comes last because it reads the check box and the two text fields filled above.
    applyEnabling(group);
}

// Needs a non-null form, which the caller has checked. A ticked force box hides the custom size
// and leaves the list usable; otherwise the group's own usesCustomResolution, not the check box,
// decides between the text fields and the list.
void TQOutputInspector::applyEnabling(const TQ::TQOutputGroup* group)
{
    if (form->forceResolutionCheckBox->isChecked())
    {
        form->customResolutionPanel->setEnabled(false);
        form->customResolutionPanel->hide();
        form->customResolutioncheckBox->hide();
        form->customResolutioncheckBox->setChecked(false);
        form->HResolutionLineEdit->setEnabled(false);
        form->VResolutionLineEdit->setEnabled(false);
        form->resolutionComboBox->setEnabled(true);
        return;
    }
    form->customResolutioncheckBox->show();
    form->customResolutionPanel->show();
    form->customResolutionPanel->setEnabled(true);
    if (group && group->GetDisplayInfo().usesCustomResolution)
    {
        form->HResolutionLineEdit->setEnabled(true);
        form->VResolutionLineEdit->setEnabled(true);
        form->resolutionComboBox->setEnabled(false);
        form->applyCustomResolutionButton->setEnabled(
            !(form->HResolutionLineEdit->text().isEmpty() && form->VResolutionLineEdit->text().isEmpty()));
    }
    else
    {
        form->HResolutionLineEdit->setEnabled(false);
        form->VResolutionLineEdit->setEnabled(false);
        form->applyCustomResolutionButton->setEnabled(false);
        form->resolutionComboBox->setEnabled(true);
    }
}

// Lists the refresh rates of the chosen size. frequencyEntries holds, for each row, the index of
// its mode in supportedResolutions, which is what the controller sends to the model.
void TQOutputInspector::UpdateFrequencyComboBox(const TQ::OutputGroupDisplayInfo* info, bool preferSixty)
{
    if (!info || !form)
        return;
    const QSignalBlocker blocker(form->frequencyComboBox);
    form->frequencyComboBox->clear();
    frequencyEntries.clear();
    int select = 0;
    bool zero = false;
    for (size_t i = 0; i < info->supportedResolutions.size(); ++i)
    {
        const TQ::TQResolution& mode = info->supportedResolutions[i];
        if (mode.width != chosen.width || mode.height != chosen.height)
            continue;
        form->frequencyComboBox->addItem(QString("%1Hz").arg(static_cast<unsigned>(mode.refreshRate)));
        frequencyEntries.push_back(static_cast<unsigned int>(i));
        zero |= mode.refreshRate == 0;
        // The last row to pass either test wins. With 60 Hz at index 0, 50 Hz at index 1, current
        // index 1 and preferSixty set, row 0 is taken first and then replaced by row 1.
        if (static_cast<int>(i) == info->currentResolutionIndex || (preferSixty && mode.refreshRate == 60))
            select = form->frequencyComboBox->count() - 1;
    }
    if (!frequencyEntries.empty())
        form->frequencyComboBox->setCurrentIndex(select);
    // One mode with rate 0 hides the list for the whole size. The rows and the selection remain,
    // and the controller still reads them while hidden.
    const bool shown = form->forceResolutionCheckBox->isChecked() && !zero;
    form->frequencyComboBox->setVisible(shown);
    form->frequencyLabel->setVisible(shown);
}

void TQOutputInspector::UpdateDimensionList(unsigned int groupId, int count)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId) : nullptr;
    if (!group || !form)
        return;
    const QSignalBlocker blocker(form->arrangementSelection);
    form->arrangementSelection->clear();
    // Rows keep the order of GetPossibleDimensions, because the controller uses the row number as
    // an index into that same sequence.
    for (const TQ::Dimensions& d : TQ::ScreenArrangement::GetPossibleDimensions(static_cast<unsigned>(count)))
        form->arrangementSelection->addItem(QString::asprintf("%d x %d", d.columns, d.rows),
                                            QPoint(d.columns, d.rows));
    const GPU::Vector2DI size = group->GetScreenArrangement().size;
    // If no row has the group's present shape, findData returns -1 and nothing is selected.
    form->arrangementSelection->setCurrentIndex(form->arrangementSelection->findData(QPoint(size.x, size.y)));
}

// Gives the size of the first mode behind an entry. When no mode belongs to it, as for -1, width
// and height are left untouched, so the caller's starting values act as the fallback.
void TQOutputInspector::GetComboBoxResolution(int entry, int& width, int& height) const
{
    for (size_t i = 0; i < entryOfMode.size(); ++i)
        if (static_cast<int>(entryOfMode[i]) == entry)
        {
            if (i >= modes.size())
            {
                width = 800;
                height = 600;
                return;
            }
            width = modes[i].width;
            height = modes[i].height;
            return;
        }
}

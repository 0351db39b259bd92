#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QObject>
#include <QString>

class QIntValidator;
class QSettings;
class TQSelectionController;
namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQMaskSourcePool;
class TQOutputManager;
} // namespace TQ

// The output-group inspector's controls: follows the selection to the group it belongs to and turns
// the user's choices of resolution, frequency, screen mode, custom size, span, arrangement and test
// pattern into calls on the document model; the page redraws from the model's notifications.
class TQOutputInspectorController : public QObject, public TQ::T_CallbackObserver<TQOutputInspectorController>
{
public:
    TQOutputInspectorController() = default;
    ~TQOutputInspectorController() override;

    int Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager, TQSelectionController* selection,
             TQ::TQMaskSourcePool* masks);
    void DoConnect();
    void ReadSettings(QSettings* settings);
    void WriteSettings(QSettings* settings);

    void ItemIsSelected(TQ::Observable&, TQ::ObservableData* data);
    void SetEmptyView();
    void SetGreyView();
    void SetOutputInspectorView();
    void ObserveOutputGroup(unsigned int groupId);
    void UpdateGroupDescription(TQ::Observable&, TQ::ObservableData* data);
    void GroupPropertyNotification(TQ::Observable&, TQ::ObservableData* data);
    void GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data);
    void updateGroupTestPatternGUI();

    void ResolutionComboBoxChanged(int index);
    void FrequencyComboBoxChanged(int index);
    void ScreenModeChanged(int isChecked);
    void UseCustomResolutionChanged(int state);
    void ResolutionTextChanged(const QString& text);
    void ApplyCustomResolutionClicked();
    void ApplyCurrentSettings();
    void GroupTestPatternModeChange(int index);
    void GroupTestPatternOpenBitmap();
    void UpdateSpanH(double value);
    void UpdateSpanV(double value);
    void ArrangementChanged(int index);

    unsigned int GetCurrentGroup() const { return currentGroup; }
    bool IsObserving() const { return observing; }
    const QString& GetTestPatternFolder() const { return testPatternFolder; }
    // The bitmap dialog's answer in tests; empty runs the dialog.
    void SetChosenFilesForTest(const QStringList& files) { chosenFilesForTest = files; }

private:
    void stopObserving();

    Ui::TQMainWindow* form = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    unsigned int currentGroup = 0xFFFFFFFFu;
    bool observing = false;
    TQSelectionController* selectionController = nullptr;
    bool customEdited = false;
    QIntValidator* validator = nullptr;
    QString testPatternFolder;
    TQ::TQMaskSourcePool* maskSourcePool = nullptr;
    QStringList chosenFilesForTest;
};

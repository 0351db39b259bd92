#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QStackedWidget>

#include <vector>

namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQOutputGroup;
class TQOutputManager;
struct OutputGroupDisplayInfo;
struct TQResolution;
} // namespace TQ

// The output-group inspector's two pages (0 nothing selected, 1 a group). Fills the resolution,
// frequency and arrangement lists and the group's texts from the model's notifications, and keeps
// the modes behind the lists. Its controller registers it on the group it follows.
class TQOutputInspector : public QStackedWidget, public TQ::T_CallbackObserver<TQOutputInspector>
{
public:
    struct Mode
    {
        int width = -1, height = -1, frequency = 0;
    };

    explicit TQOutputInspector(QWidget* parent = nullptr) : QStackedWidget(parent) {}
    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager);

    void UpdateGroupDisplaySettings(TQ::Observable&, TQ::ObservableData* data);
    void UpdateOutputManagementSettings(TQ::Observable&, TQ::ObservableData* data);
    void updateGroupResolution(const TQ::TQOutputGroup* group);
    void UpdateFrequencyComboBox(const TQ::OutputGroupDisplayInfo* info, bool preferSixty);
    void UpdateDimensionList(unsigned int groupId, int count);
    void GetComboBoxResolution(int entry, int& width, int& height) const;

    const std::vector<Mode>& GetModes() const { return modes; }
    const std::vector<unsigned int>& GetFrequencyEntries() const { return frequencyEntries; }
    Mode& ChosenResolution() { return chosen; }

private:
    void applyEnabling(const TQ::TQOutputGroup* group);

    std::vector<Mode> modes;
    std::vector<unsigned int> entryOfMode;
    Mode chosen;
    std::vector<unsigned int> frequencyEntries;
    Ui::TQMainWindow* form = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
};

/*
 * Moves three switches between the members and a settings store, and owns the preferred GPU's id
 * in memory.
 */
#include "Application/TQPreferences.h"

#include <QSettings>

void TQPreferences::ReadSettings(QSettings* settings)
{
    QSettings fallback;
    QSettings& s = settings ? *settings : fallback;
    // The keys must match those in WriteSettings to the letter, or the stored choice is ignored
    // and true is read.
    autoRelocateGUI = s.value("autRelocateGUI", true).toBool();
    launchAtStartup = s.value("launchAtStartup", true).toBool();
    multiSampling = s.value("multisampling", true).toBool();
}

void TQPreferences::WriteSettings(QSettings* settings) const
{
    QSettings fallback;
    QSettings& s = settings ? *settings : fallback;
    s.setValue("autRelocateGUI", autoRelocateGUI);
    s.setValue("launchAtStartup", launchAtStartup);
    s.setValue("multisampling", multiSampling);
}

void TQPreferences::Destroy()
{
    preferredGPUID.reset();
    preferredGPUIDLength = 0;
}

void TQPreferences::SetPreferredGPUID(std::unique_ptr<uint8_t[]> bytes, uint32_t length)
{
    preferredGPUID = std::move(bytes);
    // A null buffer forces the length to 0, whatever the caller passed.
    preferredGPUIDLength = preferredGPUID ? length : 0;
}

const uint8_t* TQPreferences::GetPreferredGPUID(uint32_t& length) const
{
    length = preferredGPUIDLength;
    // Still owned here: the pointer is valid until the next SetPreferredGPUID or Destroy.
    return preferredGPUID.get();
}

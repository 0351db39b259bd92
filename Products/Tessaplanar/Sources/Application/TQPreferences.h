#pragma once

#include <cstdint>
#include <memory>

class QSettings;

// The user's few preferences and their keys in the settings store ("autRelocateGUI",
// "launchAtStartup", "multisampling", each true when missing), edited by `TQPreferencesDialog`.
// A preferred GPU's id is held too, never stored.
class TQPreferences
{
public:
    TQPreferences() = default;
    ~TQPreferences() { Destroy(); }
    TQPreferences(const TQPreferences&) = delete;
    TQPreferences& operator=(const TQPreferences&) = delete;

    bool Init() { return true; }
    // Drops the preferred GPU's id.
    void Destroy();
    // A null store opens the default store of the application for this one read or write.
    void ReadSettings(QSettings* settings);
    void WriteSettings(QSettings* settings) const;

    // Takes the buffer (freeing the one held before).
    void SetPreferredGPUID(std::unique_ptr<uint8_t[]> bytes, uint32_t length);
    const uint8_t* GetPreferredGPUID(uint32_t& length) const;

    bool autoRelocateGUI = true;
    bool launchAtStartup = true;
    bool multiSampling = true;

private:
    std::unique_ptr<uint8_t[]> preferredGPUID;
    uint32_t preferredGPUIDLength = 0;
};

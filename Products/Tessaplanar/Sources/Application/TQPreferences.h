#pragma once

class QSettings;

// The user's few preferences and their keys in the settings store. The dialog that edits them is
// built later; the values already drive start-up (multisampling) and are kept across runs.
class TQPreferences
{
public:
    bool Init() { return true; }
    void Destroy() {}
    // A null store opens the default store of the application for this one read or write.
    void ReadSettings(QSettings* settings);
    void WriteSettings(QSettings* settings) const;

    bool autoRelocateGUI = true;
    bool launchAtStartup = true;
    bool multiSampling = true;
};

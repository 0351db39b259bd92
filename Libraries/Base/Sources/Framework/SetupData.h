#pragma once

#include <string>

#include "Framework/T_Singleton.h"

// Small key/value store in "prefs:<short name>_settings.xml". Holds nothing in memory: every read
// loads the file, every save loads it, changes or adds one entry and writes it back. Not locked:
// callers use it from one thread at a time, at start-up and on user actions.
class SetupData : public T_Singleton<SetupData>
{
public:
    SetupData();

    // Read operations write their output only when they return true (ReadString clears it first).
    bool ReadString(const wchar_t* key, std::wstring& value);
    // Saves return false, with a log line, when the file could not be written; the previous file
    // then stays as it was.
    bool SaveString(const wchar_t* key, const std::wstring& value);
    // On entry size is the capacity of buffer (which may be null); on return the stored size.
    bool Read(const wchar_t* key, unsigned char* buffer, unsigned int& size);
    bool Save(const wchar_t* key, unsigned char* data, unsigned int size);
    bool ReadInt(const wchar_t* key, int& value);
    bool SaveInt(const wchar_t* key, int value);
    bool ReadFloat(const wchar_t* key, float& value);
    bool SaveFloat(const wchar_t* key, float value);
    bool ReadBool(const wchar_t* key, bool& value);
    bool SaveBool(const wchar_t* key, bool value);

    void OverrideDefaultName(const wchar_t* name);
    const std::wstring& GetFileName() const { return fileName_; }
    // "prefs:" and the file name, expanded.
    std::wstring GetFilePath() const;

private:
    std::wstring fileName_;
};

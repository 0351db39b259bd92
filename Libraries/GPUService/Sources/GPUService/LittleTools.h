#pragma once

#include <string>
#include <vector>

#include "Framework/T_Singleton.h"

class Path;

// Wide-string helpers shared by the GPU library and the engine.
class LittleTools : public T_Singleton<LittleTools>
{
public:
    LittleTools() = default;
    ~LittleTools() override = default;

    // The whole resource or file as text; empty when it cannot be opened.
    std::wstring ReadTextFile(const Path& path);
    // True when `part` occurs in `whole` as a contiguous run; true for an empty `part`.
    static bool IsInString(const std::wstring& part, const std::wstring& whole);
    // The pieces between separators; a trailing separator adds no empty piece.
    static std::vector<std::wstring> CutString(const std::wstring& text, wchar_t separator);
    static std::wstring RemoveChar(const std::wstring& text, wchar_t character);
    static std::wstring RemoveCharAtStartAndEnd(const std::wstring& text, wchar_t character);

    void Close() {}
};

#pragma once

// The demo project edited for a test: saved beside the test's other files, mappings added.

#include <fstream>
#include <functional>
#include <string>

#include "Testing/TempHome.h"

namespace windowtest
{
// The demo project changed by `edit`, saved as `name` in the folder; empty when `edit` finds
// nothing to change.
inline std::string editedDemo(const std::string& folder, const std::string& name,
                              const std::function<bool(std::string&)>& edit)
{
    const std::string utf8 = folder + "/edited.xml", project = folder + "/" + name;
    RunCommand("iconv -f UTF-16 -t UTF-8 '" + std::string(MRV_DEMO_PROJECT) + "' > '" + utf8 + "'");
    std::string text = ReadWholeFile(utf8);
    if (!edit(text))
        return std::string();
    std::ofstream(utf8, std::ios::binary) << text;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    return project;
}

// The matrix's (the first bank set's) trigger mappings of one type with one mapping to its fifth
// cell ("Plasma"); false when the project has no empty list of that type.
inline bool mapFifthCell(std::string& text, const std::string& type, const std::string& mapping)
{
    const std::string empty = "<TRIGGERMAPPINGS TYPE=\"" + type + "\" />";
    const std::size_t at = text.find(empty);
    if (at == std::string::npos)
        return false;
    text.replace(at, empty.size(),
                 "<TRIGGERMAPPINGS TYPE=\"" + type + "\"><CELLTRIGGERMAPPING MAPPING=\"" + mapping +
                     "\" CELLID=\"4\" /></TRIGGERMAPPINGS>");
    return true;
}

} // namespace windowtest

#pragma once

#include "Model/TQDisplays.h"
#include "Model/TQOutputManager.h"

#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

namespace TQ
{

// The displays of a test machine: adapters and displays as the test lists them.
class FakeDisplayService : public I_TQDisplayService
{
public:
    int CreateGPULayout(std::shared_ptr<TQDisplayLayout>& layout) override
    {
        if (fail)
            return -1;
        layout = std::make_shared<TQDisplayLayout>(machine);
        return 0;
    }
    int GenerateAvailableDisplayModes(TQDisplayLayout& layout) override
    {
        for (auto& a : layout.adapters)
            for (auto& o : a.outputs)
                o.modesGenerated = true;
        return 0;
    }

    // A display of the given size whose mode list holds it and 800 x 600.
    void AddDisplay(size_t adapter, const std::string& id, const std::wstring& name, int width, int height)
    {
        if (machine.adapters.size() <= adapter)
            machine.adapters.resize(adapter + 1);
        TQAdapterOutput o;
        o.name = name;
        o.uniqueIdentifier = id;
        o.currentMode = TQDisplayMode{width, height, 60};
        o.modes = {TQDisplayMode{800, 600, 60}, TQDisplayMode{width, height, 60}};
        machine.adapters[adapter].outputs.push_back(o);
    }

    TQDisplayLayout machine;
    bool fail = false;
};

// How many of the log lines contain `part`.
inline int CountLinesWith(const std::vector<std::wstring>& lines, const std::wstring& part)
{
    int n = 0;
    for (const auto& line : lines)
        n += line.find(part) != line.npos;
    return n;
}

// A manager bound to a fake machine, its displays detected.
struct MappingFixture
{
    MappingFixture()
    {
        manager = std::make_unique<TQOutputManager>();
        manager->Init(&displays);
    }
    void Detect() { manager->DisplayHasReconfigured(); }

    // Restores the "OUTPUTMANAGER" element of the text.
    bool Restore(const std::string& xml)
    {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS)
            return false;
        const tinyxml2::XMLElement* om = doc.RootElement();
        if (om && std::string(om->Name()) != "OUTPUTMANAGER")
            om = om->FirstChildElement("OUTPUTMANAGER");
        return om && manager->Restore(om);
    }

    FakeDisplayService displays;
    std::unique_ptr<TQOutputManager> manager;
};

} // namespace TQ

#pragma once

#include <memory>

class TiXmlElement;

// The project's "LIBRARY" element. Until the visual library takes it over, the element read from
// a project is kept as it was and written back unchanged, so a load and save loses nothing.
class VisualLibraryElement
{
public:
    static VisualLibraryElement& Instance();

    void Save(TiXmlElement& parent) const;
    bool Restore(TiXmlElement& element);
    void Clear();

private:
    std::unique_ptr<TiXmlElement> kept_;
};

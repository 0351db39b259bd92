#pragma once

#include <cstddef>
#include <memory>

class TiXmlElement;

// The project's "LIBRARY" element. Until the visual library takes it over, the element read from
// a project is kept as it was and written back unchanged, so a load and save loses nothing.
// What is kept is bounded: the saved text grows with the square of the nesting (every level is
// indented again), so elements nested deeper than kKeptDepth below "LIBRARY" are dropped, and a
// library larger than kKeptBytes is not kept at all; each refusal is logged.
class VisualLibraryElement
{
public:
    static constexpr int kKeptDepth = 32;
    static constexpr size_t kKeptBytes = 16u << 20;

    static VisualLibraryElement& Instance();

    void Save(TiXmlElement& parent) const;
    bool Restore(TiXmlElement& element);
    void Clear();

private:
    std::unique_ptr<TiXmlElement> kept_;
};

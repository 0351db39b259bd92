#pragma once

#include <string>
#include <vector>

namespace TQ
{

class TQOutputManager;

// The mapping file ("Mapping.xml"): root "TESSAPLANAR" with its "version", the output manager's
// "OUTPUTMANAGER" element, then the input source pool's "SOURCE_POOL". Elements this library does not
// own are kept as text and written back unchanged.
class TQMappingFile
{
public:
    static constexpr const char* kRootName = "TESSAPLANAR";
    static constexpr const char* kRootVersion = "1";

    // Reads the file into the manager. On failure returns false with a message for the user.
    bool Load(const std::string& path, TQOutputManager& manager, std::string& error);
    // Writes the manager and the kept elements through a temporary file; the target is untouched on
    // failure.
    bool Save(const std::string& path, const TQOutputManager& manager, std::string& error) const;

    const std::string& GetRootVersion() const { return rootVersion_; }

private:
    std::string rootVersion_ = kRootVersion;
    // Top-level elements after "OUTPUTMANAGER" (the source pool), printed.
    std::vector<std::string> keptElements_;
};

} // namespace TQ

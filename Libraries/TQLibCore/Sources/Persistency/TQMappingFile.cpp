/*
 * Loads and saves a whole mapping document. Load reads and parses the text, checks the root, the
 * manager's element and the format version, and only then lets the manager restore itself. The
 * elements after the manager's are remembered as text, along with the root's version, and Save
 * writes them back with the manager's current state. They survive only if the object that loaded a
 * file also saves it.
 */
#include "Persistency/TQMappingFile.h"

#include "Model/TQOutputManager.h"
#include "Persistency/TQFiles.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"

#include <tinyxml2.h>

#include <cstring>

namespace TQ
{

bool TQMappingFile::Load(const std::string& path, TQOutputManager& manager, std::string& error)
{
    std::string text;
    if (!TQFiles::ReadRegularFile(path, TQFiles::kMaxMappingFileBytes, text, error))
    {
        error = path + ": " + error;
        return false;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    std::string why, repaired;
    if (!TQFiles::ParseDocument(doc, text, why, &repaired))
    {
        error = path + ": not a mapping file: " + why;
        return false;
    }
    // Replaced bytes do not stop the load; they are only logged.
    if (!repaired.empty())
        TQLog::UserLog(__FILE__, __LINE__, L"%ls: %ls", TQStringConvert::Convert(path).c_str(),
                       TQStringConvert::Convert(repaired).c_str());
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), kRootName) != 0)
    {
        error = path + ": not a mapping file (the root element is not " + kRootName + ")";
        return false;
    }
    rootVersion_ = root->Attribute("version") ? root->Attribute("version") : kRootVersion;
    const tinyxml2::XMLElement* om = root->FirstChildElement("OUTPUTMANAGER");
    if (!om)
    {
        error = path + ": the mapping holds no OUTPUTMANAGER element";
        return false;
    }
    // A missing VERSION leaves 0 and passes; one that is present but not a number is refused.
    int version = 0;
    if (om->Attribute("VERSION") && om->QueryIntAttribute("VERSION", &version) != tinyxml2::XML_SUCCESS)
    {
        error = path + ": the mapping's format version is not a number";
        return false;
    }
    if (version > TQOutputManager::kFileVersion)
    {
        error = path + ": mapping format version " + std::to_string(version) +
                " is newer than this program reads (" + std::to_string(TQOutputManager::kFileVersion) + ")";
        return false;
    }
    // Drops what an earlier Load on this object kept, which Save would otherwise write into this
    // mapping.
    keptElements_.clear();
    for (const auto* e = om->NextSiblingElement(); e; e = e->NextSiblingElement())
    {
        // A fresh printer for each element makes every string a document of its own, which Save
        // can parse separately.
        tinyxml2::XMLPrinter printer;
        e->Accept(&printer);
        keptElements_.emplace_back(printer.CStr());
    }
    if (!manager.Restore(om))
    {
        error = path + ": the mapping cannot be read (see the log)";
        return false;
    }
    return true;
}

bool TQMappingFile::Save(const std::string& path, const TQOutputManager& manager, std::string& error) const
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement(kRootName);
    root->SetAttribute("version", rootVersion_.c_str());
    doc.InsertEndChild(root);
    // The manager goes first because Load keeps only the elements that follow its own; kept ones
    // written ahead of it would be lost on the next load.
    manager.Save(root);
    for (const std::string& kept : keptElements_)
    {
        tinyxml2::XMLDocument part;
        std::string why;
        if (!TQFiles::ParseDocument(part, kept, why) || !part.RootElement())
            continue;
        // part and its nodes end with this pass of the loop, so the root gets a deep copy owned by
        // doc.
        root->InsertEndChild(part.RootElement()->DeepClone(&doc));
    }
    if (!TQFiles::SaveDocumentAtomically(doc, path, error))
    {
        error = "cannot save the mapping: " + error;
        return false;
    }
    return true;
}

} // namespace TQ

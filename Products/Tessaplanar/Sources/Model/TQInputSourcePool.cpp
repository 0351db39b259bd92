/*
 * Owns the two managers that bring in sources from other programs, and saves and restores the
 * user's image files. Init builds the frame-sharing manager first, because the companion-source
 * manager is handed a pointer to it, and Destroy takes them down in the reverse order. Trigger
 * drives the scan on each call, while connection changes reach the companion-source manager
 * through ipcManagementUpdate. Either manager pointer can be null, so the methods test it before
 * use.
 */
#include "Model/TQInputSourcePool.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/Halcyondeck/TQHalcyondeckSource.h"
#include "Model/Halcyondeck/TQHalcyondeckSourceManager.h"
#include "Model/Syphon/TQSyphonManager.h"
#include "Model/TQText.h"
#include "Model/VisualSources/TQImageSource.h"

#include <tinyxml2.h>

namespace TQ
{

TQInputSourcePool::TQInputSourcePool() : Persistent("SOURCE_POOL") {}

TQInputSourcePool::~TQInputSourcePool()
{
    TQInputSourcePool::Destroy();
}

bool TQInputSourcePool::Init(TQ::GPU::GPUService* service, TQOutputManager& outputManager,
                             IPCManager& ipcManager, std::string companionName)
{
    // Must be set before the frame-sharing manager's Init, which copies it as its application
    // filter and scans at once.
    companionName_ = std::move(companionName);
    outputManager_ = &outputManager;
    syphonManager_ = std::make_unique<TQSyphonManager>(*this);
    if (!syphonManager_->Init(service))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"Failed to initialize Syphon! You won't be able to use external sources in Mac");
        syphonManager_->Destroy();
        // From here a null pointer means this kind of source is off: Trigger skips the scan, and
        // the companion-source manager is given a null external manager.
        syphonManager_.reset();
    }
    externalManager_ = syphonManager_.get();
    halcyondeckManager_ = std::make_unique<TQHalcyondeckSourceManager>(*this, ipcManager);
    halcyondeckManager_->Init(service, externalManager_);
    return true;
}

void TQInputSourcePool::Trigger()
{
    TQSourcePool::Trigger();
    if (syphonManager_)
        syphonManager_->Trigger();
    // That Trigger is empty; the manager's sources follow connection changes instead.
    if (halcyondeckManager_)
        halcyondeckManager_->Trigger();
}

void TQInputSourcePool::Destroy()
{
    // The base goes first, while the managers still hold their own references; the frame-sharing
    // manager then removes only sources the pool still lists.
    TQSourcePool::Destroy();
    externalManager_ = nullptr;
    if (halcyondeckManager_)
    {
        halcyondeckManager_->Destroy();
        halcyondeckManager_.reset();
    }
    if (syphonManager_)
    {
        syphonManager_->Destroy();
        syphonManager_.reset();
    }
}

void TQInputSourcePool::ipcManagementUpdate(const ::TQ_IPC_DATA::ConnectionInfo& connection)
{
    if (halcyondeckManager_)
        halcyondeckManager_->ipcManagementUpdate(connection);
}

bool TQInputSourcePool::SelectHalcyondeckSource()
{
    TQHalcyondeckSource* first =
        halcyondeckManager_ ? halcyondeckManager_->GetFirstHalcyondeckSource() : nullptr;
    // A source found here arrives with a reference for this method, which is given back only after
    // its id has been used.
    if (!first)
        return false;
    SelectSource(first->GetId());
    first->Release();
    return true;
}

void TQInputSourcePool::saveContent(tinyxml2::XMLElement* element) const
{
    tinyxml2::XMLElement* sources = element->GetDocument()->NewElement("SOURCES");
    for (const auto& [id, source] : sources_)
    {
        // Streams are not written, since they exist only while their program runs. If a stream is
        // the current source, no image is saved as selected and a restore selects none.
        if (!source || source->GetKind() != ESOURCE_TYPE_IMAGE)
            continue;
        tinyxml2::XMLElement* image = element->GetDocument()->NewElement("IMAGE");
        image->SetAttribute("path", TQText::EncodeUtf8(source->GetPath().GetPath()).c_str());
        image->SetAttribute("selected", id == currentSourceId_);
        sources->InsertEndChild(image);
    }
    element->InsertEndChild(sources);
}

bool TQInputSourcePool::restoreContent(const tinyxml2::XMLElement* element)
{
    const tinyxml2::XMLElement* sources = element->FirstChildElement("SOURCES");
    if (!sources || !sources->FirstChildElement())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"empty node");
        return false;
    }
    // 0 stands for no selection. The choice is made after the loop, so if several images are
    // marked, the last one that loaded wins.
    unsigned long selectedId = 0;
    for (const tinyxml2::XMLElement* e = sources->FirstChildElement(); e; e = e->NextSiblingElement())
    {
        bool selected = false;
        if (!restoreAttribute(e, "selected", selected, false))
            return false;
        const char* path = e->Attribute("path");
        // An element without a path is passed over and the rest still load.
        if (!path)
            continue;
        // Only regular files of bounded size are read (the image source checks); others are logged
        // and skipped.
        TQImageSource* image = LoadSourceImage(TQText::DecodeUtf8(path));
        // A marked image that fails to load leaves the selection as it was.
        if (image && selected)
            selectedId = image->GetId();
    }
    if (selectedId != 0)
        SelectSource(selectedId);
    return true;
}

} // namespace TQ

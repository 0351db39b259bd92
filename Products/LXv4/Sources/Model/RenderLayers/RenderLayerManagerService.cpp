/*
 * Gives each render layer a slot in a table of 256 and keeps that order in an XML file. The
 * manager's notifications arrive in onRenderLayerListUpdate, which fits the table to the current
 * list with Update and decides when to Load or Save. The table, indexOfLayer_ and usedIndices_
 * describe the same placement and have to change together under mutex_. Where the list's mutex is
 * needed as well, it is taken second. Until Init supplies a list, Update and Load do nothing.
 */
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/ApplicationModes.h"

#include <tinyxml.h>

#include "Model/Persistency/XmlFile.h"
#include "Model/RenderLayers/RenderLayerArchive.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "System/SysFileSystem.h"

namespace
{
// Layers with a fixed slot are left out by Save and refused by Load, so the file cannot move them.
bool IsFixedLayer(uint32_t id)
{
    return id == RLID_AllOutputs || id == RLID_VospaNet || id == RLID_Diodrix;
}

// The slot a system layer always takes, -1 for any other layer.
int FixedSlotOf(uint32_t id)
{
    if (id == RLID_Diodrix)
        return 250;
    if (id == RLID_VospaNet)
        return 251;
    if (id == RLID_AllOutputs)
        return 0;
    return -1;
}
} // namespace

RenderLayerManagerService::RenderLayerManagerService() : table_(kSlotCount, nullptr) {}

RenderLayerManagerService::~RenderLayerManagerService()
{
    emptyTable();
}

void RenderLayerManagerService::SetFolders(const std::wstring& userFolder)
{
    std::wstring base = userFolder;
    // With or without the closing slash the result is the same: "/home/u" gives
    // "/home/u/Outputs.xml" for own outputs and "/home/u/Tessaplanar/Outputs.xml" for mapping.
    if (!base.empty() && base.back() != L'/')
        base += L'/';
    mappingFolder_ = base + L"Tessaplanar/";
    mappingFile_ = mappingFolder_ + L"Outputs.xml";
    userFile_ = base + L"Outputs.xml";
}

bool RenderLayerManagerService::Init(RenderLayerManager* manager)
{
    manager_ = manager;
    list_ = manager ? manager->GetCurrentList() : nullptr;
    emptyTable();
    if (manager)
        manager->AddObserver([this](const RenderLayerManagerNotifierData& data)
                             { onRenderLayerListUpdate(data); });
    // Folders set beforehand through SetFolders are kept.
    if (mappingFolder_.empty())
        SetFolders(Path(L"userres:").GetPath());
    if (SysFileSystem* files = T_Installable<SysFileSystem>::Instance())
        if (!Path(mappingFolder_).IsDirectory())
            files->CreateDirRecursive(mappingFolder_.c_str());
    RenderLayerArchive::RemoveLeftovers(mappingFolder_);
    // The mode decides which file GetFilePath names, and is remembered so that a later change of
    // the preferences can be noticed.
    displayOutputMode_ = manager ? manager->GetDisplayOutputMode() : 0;
    return true;
}

void RenderLayerManagerService::Destroy()
{
    // The manager's observer list holds a callback into this object; the manager outlives
    // nothing here, so only the pointers are dropped.
    manager_ = nullptr;
    list_ = nullptr;
}

void RenderLayerManagerService::onRenderLayerListUpdate(const RenderLayerManagerNotifierData& data)
{
    // The callback stays registered after Destroy; with manager_ null it has no effect.
    if (!manager_)
        return;
    switch (data.type)
    {
    case RenderLayerManagerNotifierData::ZonesSynchronised:
        Update(false);
        if (displayOutputMode_ == DisplayOutputMode_Mapping)
        {
            // The first synchronisation in mapping mode loads the file and later ones save it.
            // Saving before that load would overwrite the stored order with a freshly assigned
            // one.
            if (loaded_)
                Save();
            else
            {
                Load();
                // Set whatever Load returned: when there is no file yet, the next synchronisation
                // writes one.
                loaded_ = true;
                // Gives a slot to layers the file did not name and to groups it could not place.
                Update(false);
            }
        }
        break;
    case RenderLayerManagerNotifierData::ZoneNamesChanged:
        // New names leave ids and pointers as they were, so without force Update would return
        // before telling the observers.
        Update(true);
        break;
    case RenderLayerManagerNotifierData::NewMappingLoaded:
        // Also resets loaded_, so the next synchronisation in mapping mode reads the file again
        // instead of saving an empty table.
        clearData();
        break;
    case RenderLayerManagerNotifierData::PreferencesChanged:
    {
        list_ = manager_->GetCurrentList();
        const int mode = manager_->GetPreferences() ? manager_->GetPreferences()->GetVideoMappingMode() : 0;
        // Each mode has its own layers and file, so indexes from the previous mode must not carry
        // over.
        if (mode != displayOutputMode_)
        {
            clearData();
            loaded_ = false;
        }
        displayOutputMode_ = mode;
        break;
    }
    case RenderLayerManagerNotifierData::DefaultsRebuilt:
        Update(false);
        // In mapping mode the zones come from the integration service, so loading waits for
        // ZonesSynchronised unless the service works standalone (mode 2). With own outputs this is
        // where the file is loaded.
        if (displayOutputMode_ == DisplayOutputMode_Mapping &&
            !(manager_->GetIntegration() && manager_->GetIntegration()->GetMode() == 2))
            break;
        if (!loaded_)
        {
            Load();
            loaded_ = true;
            Update(false);
        }
        break;
    default:
        break;
    }
}

// The new layer gains its reference before the old one is released, and placing the same layer
// again leaves its count alone. The index is not checked; callers pass 0 to 255. indexOfLayer_ and
// usedIndices_ are left to the caller.
void RenderLayerManagerService::placeAt(int index, RenderLayer* layer)
{
    RenderLayer* before = table_[index];
    if (before == layer)
        return;
    if (layer)
        layer->AddRef();
    table_[index] = layer;
    if (before)
        before->Release();
}

void RenderLayerManagerService::emptyTable()
{
    for (int i = 0; i < kSlotCount; ++i)
        placeAt(i, nullptr);
}

// Each layer of the list goes to its remembered index, else to its fixed slot, else to the first
// free slot of its range. Slots not confirmed in that pass are then emptied. The index map and the
// observers are reached only if a slot or the zones changed, or if force is set.
void RenderLayerManagerService::Update(bool force)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!list_)
        return;
    bool changed = false;
    std::vector<bool> kept(kSlotCount, false);
    {
        std::lock_guard<std::recursive_mutex> listLock(list_->mutex);
        for (auto& [id, layer] : list_->layers)
        {
            auto known = indexOfLayer_.find(id);
            if (known != indexOfLayer_.end())
            {
                const int i = known->second;
                kept[i] = true;
                // A remembered index with an empty slot belongs to a mapping layer that was away
                // and is back.
                if (!table_[i])
                {
                    placeAt(i, layer);
                    changed = true;
                }
                continue;
            }
            const int fixed = FixedSlotOf(id);
            if (fixed >= 0)
            {
                if (table_[fixed] != layer)
                    changed = true;
                placeAt(fixed, layer);
                kept[fixed] = true;
                continue;
            }
            // Presets (mirrored) search 200 to 249, mapping layers 1 to 199.
            const int first = layer->mirrored ? ranges_[2] : ranges_[0];
            const int last = layer->mirrored ? ranges_[3] : ranges_[1];
            // An empty slot may still be reserved for an absent layer, hence the test of
            // usedIndices_. With 1 and 2 occupied and 3 reserved that way, a new mapping layer
            // gets 4. When the range is full the layer stays without a slot and is tried again at
            // the next update.
            for (int i = first; i <= last; ++i)
                if (!table_[i] && !usedIndices_.count(i))
                {
                    placeAt(i, layer);
                    indexOfLayer_[id] = i;
                    usedIndices_.insert(i);
                    kept[i] = true;
                    changed = true;
                    break;
                }
        }
        // Slots whose layer left the list (the slot's reference still holds it): a preset forgets
        // its index, a mapping layer keeps it for when it returns.
        for (int i = 0; i < kSlotCount; ++i)
            if (table_[i] && !kept[i])
            {
                if (table_[i]->mirrored)
                {
                    // The id is read before placeAt, which may release the last reference to the
                    // layer.
                    indexOfLayer_.erase(table_[i]->GetId());
                    usedIndices_.erase(i);
                }
                placeAt(i, nullptr);
                changed = true;
            }
        // Equal sizes are established first, so the parallel walk below cannot run past the end of
        // the snapshot. Ids and pointers are compared, not the contents of the zones.
        bool zonesDiffer = zoneSnapshot_.size() != list_->zones.size();
        if (!zonesDiffer)
        {
            auto a = zoneSnapshot_.begin();
            for (auto b = list_->zones.begin(); b != list_->zones.end(); ++a, ++b)
                if (a->first != b->first || a->second != b->second)
                {
                    zonesDiffer = true;
                    break;
                }
        }
        if (zonesDiffer)
            zoneSnapshot_ = list_->zones;
        else if (!changed && !force)
            return;
    }
    list_->UpdateRenderLayerIndexMap(table_);
    // mutex_ is still held here; being recursive, it lets an observer call back into this object
    // from the same thread.
    notifyObservers();
}

void RenderLayerManagerService::notifyObservers()
{
    // A copy: an observer may remove itself or another while it is told.
    const auto observers = observers_;
    // An observer removed during this round is therefore still called once more in it.
    for (const auto& [token, observer] : observers)
        observer();
}

// Load uses this for mapping layers as well as presets. An occupied slot is left alone, so of two
// file entries with the same index the first wins. The caller holds mutex_.
void RenderLayerManagerService::setPresetAtIndex(RenderLayer* layer, int index)
{
    if (!layer || index < 0 || index >= kSlotCount || table_[index])
        return;
    placeAt(index, layer);
    indexOfLayer_[layer->GetId()] = index;
    usedIndices_.insert(index);
}

// Moves a layer to a chosen slot. With A at 3 and B at 7, moving A to 7 puts B at 3, and both
// indexes stay in use. If slot 7 is empty, slot 3 becomes free. The index map is refreshed, but
// observers are not told.
void RenderLayerManagerService::ReassignRenderLayer(RenderLayer* layer, int index)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!layer || index < 0 || index >= kSlotCount)
        return;
    auto known = indexOfLayer_.find(layer->GetId());
    const int old = known == indexOfLayer_.end() ? -1 : known->second;
    if (old == index)
        return;
    // Emptying its old slot may drop the table's last reference before the new slot takes one.
    layer->AddRef();
    RenderLayer* other = table_[index];
    if (other && other != layer && old >= 0)
    {
        // The other layer gets its reference in the old slot before the target slot gives up its
        // own, so it stays alive through the swap.
        placeAt(old, other);
        indexOfLayer_[other->GetId()] = old;
    }
    else if (old >= 0)
    {
        placeAt(old, nullptr);
        usedIndices_.erase(old);
    }
    else if (other)
        indexOfLayer_.erase(other->GetId());
    usedIndices_.insert(index);
    placeAt(index, layer);
    indexOfLayer_[layer->GetId()] = index;
    // Gives back the temporary reference; the slot now holds its own.
    layer->Release();
    if (list_)
        list_->UpdateRenderLayerIndexMap(table_);
}

// A remembered index is reported even while its slot is empty because the layer is away. When
// false is returned, index is left as it was.
bool RenderLayerManagerService::GetRenderLayerIndex(RenderLayer* layer, unsigned& index) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!layer)
        return false;
    auto known = indexOfLayer_.find(layer->GetId());
    if (known != indexOfLayer_.end())
    {
        index = static_cast<unsigned>(known->second);
        return true;
    }
    // The fixed layers sit in their own slots without being remembered.
    for (int i = 0; i < kSlotCount; ++i)
        if (table_[i] == layer)
        {
            index = static_cast<unsigned>(i);
            return true;
        }
    return false;
}

// With slots 0, 5 and 200 filled, 200 leads to 5, 5 leads to 0, and 0 wraps round to 200. An index
// of 256 is accepted and gives the last filled slot. The result is -1 if nothing is found.
int RenderLayerManagerService::GetPrevRenderLayerIndex(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index < 0 || index > kSlotCount)
        return -1;
    const int from = index == 0 ? kSlotCount - 1 : index - 1;
    for (int i = from; i >= 0; --i)
        if (table_[i])
            return i;
    return -1;
}

// With slots 0, 5 and 200 filled, 5 leads to 200, and 200 wraps round to 0. The second loop
// includes the starting slot, so a layer that is alone in the table is its own successor.
int RenderLayerManagerService::GetNextRenderLayerIndex(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index < 0 || index >= kSlotCount - 1)
        return -1;
    for (int i = index + 1; i < kSlotCount; ++i)
        if (table_[i])
            return i;
    for (int i = 0; i <= index; ++i)
        if (table_[i])
            return i;
    return -1;
}

// Forgets the indexes of absent layers too, so mapping layers start again from slot 1 unless the
// file is loaded. The zone snapshot stays and no observer is told.
void RenderLayerManagerService::clearData()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    indexOfLayer_.clear();
    usedIndices_.clear();
    emptyTable();
    loaded_ = false;
}

// A system layer takes its slot back at every update, so a file's layer placed there would fall
// out of the table and out of the next save.
bool RenderLayerManagerService::heldBySystemLayer(int index) const
{
    // A fixed slot counts as held only while its layer is in the list: index 250 is open to a file
    // entry as long as RLID_Diodrix is absent. list_ must not be null; Load checks that first.
    for (uint32_t id : {RLID_AllOutputs, RLID_VospaNet, RLID_Diodrix})
        if (FixedSlotOf(id) == index && list_->FindRenderLayer(id))
            return true;
    return false;
}

// Replaces the table and the presets with what the file holds: mapping layers are placed first,
// then groups are built from existing zones. Until the root element is found nothing is changed,
// so a missing or unreadable file leaves the table as it was. Observers are not told; the
// notification handler calls Update afterwards.
bool RenderLayerManagerService::Load()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!list_)
        return false;
    TiXmlDocument document;
    if (!XmlFile::Load(document, GetFilePath()))
        return false;
    const TiXmlElement* root = XmlText::FirstChild(document, "Outputs");
    if (!root)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls has no Outputs element", GetFilePath().c_str());
        return false;
    }
    indexOfLayer_.clear();
    usedIndices_.clear();
    emptyTable();
    // The file's groups replace the presets of the list. They go before any "Surface" is placed:
    // one naming a preset would put in the table a layer that is no longer in the list.
    {
        std::lock_guard<std::recursive_mutex> listLock(list_->mutex);
        for (auto it = list_->layers.begin(); it != list_->layers.end();)
            if (it->second->mirrored && !IsFixedLayer(it->first))
            {
                it->second->Release();
                it = list_->layers.erase(it);
            }
            else
                ++it;
    }
    ++list_->changeCount;
    for (const TiXmlElement* e = root->FirstChildElement("Surface"); e; e = e->NextSiblingElement("Surface"))
    {
        int id = 0, index = -1;
        XmlText::GetIntAttribute(*e, "udid", id);
        XmlText::GetIntAttribute(*e, "index", index);
        // The system's own layers keep their fixed slots whatever the file says.
        if (index < 0 || index >= kSlotCount || IsFixedLayer(static_cast<uint32_t>(id)))
            continue;
        // A "Surface" entry only places a layer that is already in the list; it does not create
        // one.
        RenderLayer* layer = list_->FindRenderLayer(static_cast<uint32_t>(id));
        if (layer && !heldBySystemLayer(index))
            setPresetAtIndex(layer, index);
    }
    for (const TiXmlElement* g = root->FirstChildElement("Group"); g; g = g->NextSiblingElement("Group"))
    {
        std::wstring name;
        int id = 0, index = -1;
        XmlText::GetAttribute(*g, "name", name);
        XmlText::GetIntAttribute(*g, "udid", id);
        XmlText::GetIntAttribute(*g, "index", index);
        // Any slot of the table can hold a preset; only one the table lacks is refused.
        if (index < 0 || index >= kSlotCount)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: group %d has an index out of range (%d)",
                           GetFilePath().c_str(), id, index);
            continue;
        }
        // An id already in the list is skipped, so of two groups with the same id the first one
        // with a zone left is kept.
        if (IsFixedLayer(static_cast<uint32_t>(id)) || list_->FindRenderLayer(static_cast<uint32_t>(id)))
            continue;
        auto* group = new RenderLayer(static_cast<uint32_t>(id));
        group->hasZones = true;
        group->InitMirrored(name);
        for (const TiXmlElement* s = g->FirstChildElement("Surface"); s; s = s->NextSiblingElement("Surface"))
        {
            int zoneId = 0;
            XmlText::GetIntAttribute(*s, "udid", zoneId);
            // Zones that no longer exist are left out. A group of zones 10, 11 and 12 loads with
            // 11 alone if the others are gone, and is dropped when none remain.
            if (RenderZone* zone = list_->FindRenderZone(static_cast<uint32_t>(zoneId)))
                group->AddZone(*zone);
        }
        if (group->GetZones().empty())
        {
            group->Release();
            continue;
        }
        group->Recalc();
        // A slot that is taken leaves the preset unplaced: the next update gives it a free one.
        if (!heldBySystemLayer(index))
            setPresetAtIndex(group, index);
        // Inserted even without a slot, because Update finds layers to place by walking the list.
        list_->InsertRenderLayer(group);
    }
    list_->UpdateRenderLayerIndexMap(table_);
    return true;
}

// The document is built under the lock and written after it is released, so disk access does not
// hold up users of the table. Entries come from occupied slots, so an index remembered for an
// absent layer is not stored.
bool RenderLayerManagerService::Save()
{
    TiXmlDocument document;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto* root = XmlText::NewElement(L"Outputs");
        document.LinkEndChild(root);
        for (int i = 0; i < kSlotCount; ++i)
        {
            RenderLayer* layer = table_[i];
            if (!layer || IsFixedLayer(layer->GetId()))
                continue;
            auto* element = XmlText::NewElement(layer->mirrored ? L"Group" : L"Surface");
            XmlText::SetAttribute(*element, "name", layer->GetName());
            XmlText::SetIntAttribute(*element, "udid", static_cast<int>(layer->GetId()));
            XmlText::SetIntAttribute(*element, "index", i);
            // A preset exists nowhere but in this file, so its zones are stored with it; a mapping
            // layer needs just its id and index.
            if (layer->mirrored)
                for (const RenderZone* zone : layer->GetZones())
                {
                    auto* child = XmlText::NewElement(L"Surface");
                    XmlText::SetIntAttribute(*child, "udid", static_cast<int>(zone->id));
                    element->LinkEndChild(child);
                }
            root->LinkEndChild(element);
        }
    }
    if (!XmlFile::Save(document, GetFilePath()))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"The output table could not be saved to %ls",
                       GetFilePath().c_str());
        return false;
    }
    return true;
}

// Draws from 0 to 65535 until an id is neither reserved nor used by a layer or zone. The id is not
// set aside: until the caller inserts something under it, a later call may return it again.
uint32_t RenderLayerManagerService::GenerateUniqueIdentifier()
{
    std::uniform_int_distribution<uint32_t> draw(0, 65535);
    for (;;)
    {
        const uint32_t id = draw(random_);
        if (id >= RLID_AllOutputs && id <= RLID_Diodrix)
            continue;
        if (!list_)
            return id;
        std::lock_guard<std::recursive_mutex> listLock(list_->mutex);
        if (!list_->layers.count(id) && !list_->zones.count(id))
            return id;
    }
}

// Only unpacks the files; the table and the list stay as they are until a later Load.
bool RenderLayerManagerService::Import(const std::wstring& archive)
{
    return RenderLayerArchive::Extract(archive, mappingFolder_);
}

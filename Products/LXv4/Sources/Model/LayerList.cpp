/*
 * Keeps the mixer layers in one fixed array and guards them with a process-wide recursive lock
 * shared through static methods. A caller that asks for pumping gets idle work done while it
 * waits; others simply block. Lookups and bulk operations walk the array from index 0 upwards.
 * Saving writes the layers in that same order, and restoring matches elements to layers by
 * position alone.
 */
#include "Model/LayerList.h"

#include "Model/Persistency/XmlText.h"
#include "Framework/Trace.h"
#include "Model/ModelHost.h"

#include <tinyxml.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace
{
// Never destroyed: singletons freed during static destruction may still take it.
std::recursive_mutex& modelMutex()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// SetMainThread stores the id before raising this flag, so a thread that sees true also sees the
// id. While it is false, Lock skips the thread check and lets any caller pump.
std::atomic<bool> gMainKnown{false};
std::thread::id gMainThread;
} // namespace

LayerList::LayerList()
{
    // Built in place because Layer cannot be copied. The capacity is fixed, so the layer pointers
    // handed out stay valid as long as the list lives.
    for (int i = 0; i < kLayerCount; ++i)
        layers_.emplace_back(i, false);
}

LayerList::~LayerList()
{
    layers_.clear();
}

void LayerList::SetMainThread()
{
    gMainThread = std::this_thread::get_id();
    gMainKnown = true;
}

void LayerList::ClearMainThread()
{
    gMainKnown = false;
}

void LayerList::Lock(bool pumpIdle)
{
    std::recursive_mutex& lock = modelMutex();
    if (!pumpIdle)
    {
        lock.lock();
        return;
    }
    if (gMainKnown && std::this_thread::get_id() != gMainThread)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Pumping idle messages from non-Main thread requested.This is bad!");
        lock.lock();
        return;
    }
    // The main thread keeps the players' main-thread steps running while the engine holds the lock.
    while (!lock.try_lock())
    {
        // DoIdle runs before this call owns the lock, so model values read before Lock may have
        // changed by the time it returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ModelHost::Get().DoIdle();
    }
}

bool LayerList::TryLock()
{
    return modelMutex().try_lock();
}

void LayerList::Unlock()
{
    // The lock is recursive: each Lock or successful TryLock needs its own Unlock on the same
    // thread.
    modelMutex().unlock();
}

Layer* LayerList::FindRunningLayer(LXv4::Cell& cell)
{
    // Compares the followed cell, not the running flag; if two layers follow the cell, the lower
    // index wins.
    for (Layer& layer : layers_)
        if (layer.GetCell() == &cell)
            return &layer;
    return nullptr;
}

Layer* LayerList::FindRunningLayerBySourceCell(LXv4::Cell& cell)
{
    for (Layer& layer : layers_)
        if (layer.GetSourceCell() == &cell)
            return &layer;
    return nullptr;
}

void LayerList::ForgetCell(LXv4::Cell& cell)
{
    // Only the UI thread writes the layers' cells, so it may look without the lock; the lock is
    // taken only when a layer names the cell (closing a project destroys thousands of cells).
    bool named = false;
    for (Layer& layer : layers_)
        named = named || layer.GetCell() == &cell || layer.GetSourceCell() == &cell;
    if (!named)
        return;
    Lock(true);
    for (Layer& layer : layers_)
        layer.ForgetCell(cell);
    Unlock();
}

void LayerList::Reset()
{
    Lock(true);
    for (Layer& layer : layers_)
        layer.Reset();
    Unlock();
}

void LayerList::Close()
{
    for (Layer& layer : layers_)
        layer.Reset();
}

void LayerList::InitDefaultTransitions()
{
    for (Layer& layer : layers_)
        layer.InitDefaultTransitions();
}

void LayerList::SetRenderLayerIndexToAllLayers(int index)
{
    for (Layer& layer : layers_)
        layer.GetTQOutput().SetRenderLayerIndex(index);
}

void LayerList::SaveContent(TiXmlElement& parent)
{
    TiXmlElement layers("LAYERS");
    for (Layer& layer : layers_)
        layer.Save(layers);
    // TinyXML inserts a copy, so the element must be filled before this call.
    parent.InsertEndChild(layers);
}

bool LayerList::RestoreContent(TiXmlElement& element)
{
    TiXmlElement* first = element.FirstChildElement();
    if (!first)
        return true;
    int n = 0;
    // Position counts foreign elements too: if the second child is not a LAYER, layer 1 stays as
    // it is and the third child goes to layer 2. Children past the last layer are ignored.
    for (TiXmlElement* child = first->FirstChildElement(); child && n < kLayerCount;
         child = child->NextSiblingElement(), ++n)
        if (XmlText::HasName(*child, "LAYER"))
            layers_[n].Restore(*child);
    return true;
}

void LayerList::SaveMixerState(TiXmlElement& root)
{
    TiXmlElement layers("LAYERS");
    for (Layer& layer : layers_)
        layer.SaveState(layers);
    root.InsertEndChild(layers);
}

bool LayerList::RestoreMixerState(TiXmlElement& root)
{
    // Found by name here, whereas RestoreContent takes the first child whatever it is called. A
    // missing element counts as success and leaves the layers alone.
    TiXmlElement* layers = root.FirstChildElement("LAYERS");
    if (!layers)
        return true;
    int n = 0;
    for (TiXmlElement* child = layers->FirstChildElement(); child && n < kLayerCount;
         child = child->NextSiblingElement(), ++n)
        if (XmlText::HasName(*child, "LAYER"))
            layers_[n].RestoreState(*child);
    return true;
}

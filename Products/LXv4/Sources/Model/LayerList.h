#pragma once

#include <string>
#include <thread>

#include <boost/container/static_vector.hpp>

#include "Framework/T_Singleton.h"
#include "Model/Layer.h"

class TiXmlElement;

// The eight mixer layers (index 0 on top) and the model lock that guards them against the
// engine thread, which takes it once per frame to copy the layers.
class LayerList : public T_Singleton<LayerList>
{
public:
    static constexpr int kLayerCount = 8;

    LayerList();
    ~LayerList() override;

    // The model lock, recursive. The UI thread passes true: it keeps running idle processing while
    // it waits. The engine thread passes false and blocks.
    static void Lock(bool pumpIdle);
    // Takes the model lock only when no other thread holds it; true when the caller now holds it.
    static bool TryLock();
    static void Unlock();
    // Records the calling thread as the main (UI) thread.
    static void SetMainThread();
    static void ClearMainThread();

    Layer& GetLayer(int index) { return layers_[index]; }
    // The layer a control-tree node named "1" (the top layer, index 7) to "8" stands for; null for
    // any other name.
    Layer* FindByNodeName(const std::wstring& name)
    {
        const int index = name.size() == 1 ? L'8' - name[0] : -1;
        return index >= 0 && index < kLayerCount ? &layers_[index] : nullptr;
    }
    int GetLayerCount() const { return kLayerCount; }
    Layer* FindRunningLayer(LXv4::Cell& cell);
    Layer* FindRunningLayerBySourceCell(LXv4::Cell& cell);
    void Reset();
    void Close();
    // A cell is going away: no layer may keep following or naming it.
    void ForgetCell(LXv4::Cell& cell);
    void InitDefaultTransitions();
    void SetRenderLayerIndexToAllLayers(int index);

    virtual void SaveContent(TiXmlElement& parent);
    virtual bool RestoreContent(TiXmlElement& element);
    virtual void SaveMixerState(TiXmlElement& root);
    virtual bool RestoreMixerState(TiXmlElement& root);

private:
    boost::container::static_vector<Layer, kLayerCount> layers_;
};

// Holds the model lock for a scope and lets it go however the scope ends, so that a throw between
// taking and releasing it cannot leave another thread waiting for ever. The UI thread takes
// ModelLock(), which keeps idle processing running while it waits; the engine thread takes
// ModelLock(false).
class ModelLock
{
public:
    explicit ModelLock(bool pumpIdle = true) { LayerList::Lock(pumpIdle); }
    ~ModelLock() { LayerList::Unlock(); }
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;
};

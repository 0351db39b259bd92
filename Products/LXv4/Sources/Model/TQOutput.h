#pragma once

#include <memory>

class TiXmlElement;

// The mixer output of one layer, as far as the layers need it: its render-layer index, its
// engine copy and its "LAYEROUTPUT" element in the mixer-state file (kept as read until the
// crossfader transitions own it).
class TQOutput
{
public:
    TQOutput(int layerIndex, bool engineCopy);
    ~TQOutput();
    TQOutput(const TQOutput&) = delete;
    TQOutput& operator=(const TQOutput&) = delete;

    int GetLayerIndex() const { return layerIndex_; }
    int GetRenderLayerIndex() const { return renderLayerIndex_; }
    void SetRenderLayerIndex(int index) { renderLayerIndex_ = index; }
    void Reset() {}
    void InitDefaultTransitions() {}
    void CopyFrom(const TQOutput& other) { renderLayerIndex_ = other.renderLayerIndex_; }

    void SaveState(TiXmlElement& parent) const;
    bool RestoreState(TiXmlElement& element);

private:
    int layerIndex_;
    bool engineCopy_;
    int renderLayerIndex_ = 0;
    std::unique_ptr<TiXmlElement> state_;
};

#pragma once

#include "Effects/Effect.h"

// "Invert": the colour negative of the picture, alpha kept. No parameters; any GPU level.
class Invert : public Effect
{
public:
    Invert();
    bool Init(GPU::Renderer& renderer) override;
    void Close() override {}
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 0; }
    const wchar_t* GetParameterName(int) const override { return nullptr; }
    float GetPameterDefault(int) const override { return 0.5f; }

private:
    GPU::Renderer* renderer_ = nullptr;
};

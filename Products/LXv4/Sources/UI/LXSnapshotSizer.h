#pragma once

#include "Services/VisualSources/VisualSizer.h"

// The size of the snapshot pictures the visual source service makes for the browsers and the
// previews: always 260 x 196, whatever the source's own size. Stateless; any thread.
class LXSnapshotSizer : public VisualSizer
{
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 196;

    ~LXSnapshotSizer() override = default;
    void Size(int& width, int& height) override;
};

#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"

// Triggers a capture card (as the engine does, through its worker) until a frame newer than the
// last one taken is in use, and reads it between Lock and Unlock; false when none comes in time.
inline bool TakeCardFrame(DeckLinkCamera& camera, const std::function<void(const ZelBitmap&)>& read,
                          std::chrono::milliseconds within)
{
    const auto until = std::chrono::steady_clock::now() + within;
    double time = 0.0;
    while (std::chrono::steady_clock::now() < until)
    {
        camera.Trigger(time, nullptr);
        camera.WaitForFrame();
        if (camera.Updated())
        {
            camera.Lock();
            ZelBitmap* bitmap = camera.GetBitmap();
            if (bitmap)
                read(*bitmap);
            camera.Unlock();
            if (bitmap)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

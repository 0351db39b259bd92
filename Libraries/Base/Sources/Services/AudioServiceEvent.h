#pragma once

#include <cstdint>

#include "Framework/ObservableData.h"

// The payload of every notification of the audio service. The samples belong to the audio layer
// and are valid only during the notification.
class AudioServiceEvent : public ObservableData
{
public:
    enum Type : std::int32_t
    {
        kInputReady = 0,        // an input buffer is ready
        kOutputToFill = 1,      // an output buffer is to be filled
        kFrameCountChanged = 2, // the frame count changed (no samples)
    };

    AudioServiceEvent(std::int32_t type, std::int32_t byteCount, std::int16_t* samples)
        : type_(type), byteCount_(byteCount), samples_(samples)
    {
    }

    std::int32_t type_;
    std::int32_t byteCount_;
    std::int16_t* samples_;
};

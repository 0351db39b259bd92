#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls `done` about every millisecond until it holds or about `milliseconds` have passed; whether
// it holds at the end. For what another thread does: the test waits for what it checks, never a
// fixed time.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    for (int i = 0; i < milliseconds && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

#pragma once

#include "Testing/FakeClock.h"

namespace audiotest
{
// A program clock that tests move by hand; installed for the scope.
using ScopedClock = ScopedFakeClock;
} // namespace audiotest

#pragma once

// The theme lives with the widget kit, which draws with its colours and fonts.
#include "UIBase/Theme/ThemeManager.h"

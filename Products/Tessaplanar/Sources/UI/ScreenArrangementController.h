#pragma once

#include "UI/GroupPanelController.h"

// The screen arrangement of the current output group (the grid of its displays).
class ScreenArrangementController : public GroupPanelController
{
};

#pragma once

#include "UI/GroupPanelController.h"

// The display selection of the current output group.
class TQDisplaySelectionController : public GroupPanelController
{
};

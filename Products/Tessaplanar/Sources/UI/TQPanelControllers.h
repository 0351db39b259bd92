#pragma once

// The controllers of the panels around the editors, each in a header of its own: the output tree's,
// the sources panel's and the output-group inspector's here; the surface inspectors'
// (TQSamplingInspectorController.h, TQVirtualScreenOutputInspectorController.h) beside them.

#include "UI/SourcesPanel/TQSourceListController.h"
#include "UI/TQOutputInspectorController.h"
#include "UI/TQOutputTreeController.h"

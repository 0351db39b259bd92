/*
 * Registers the preview panel with wxWidgets' run-time class information.
 */
#include "UIBase/Widgets/ZelDeckPreview.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelDeckPreview, wxPanel);

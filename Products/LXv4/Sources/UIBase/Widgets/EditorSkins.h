#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/window.h>

#include "GPU/Common/Vector2DI.h"

// What the editors share: a skin picture "<folder>/<name>" from the bitmap cache (null when it
// cannot be loaded), its size (0 × 0 for none) and the scroll event that announces a drag step.
namespace EditorSkins
{
std::shared_ptr<const wxBitmap> Load(const wchar_t* folder, const wchar_t* name);
GPU::Vector2DI SizeOf(const std::shared_ptr<const wxBitmap>& bitmap);
void SendScroll(wxWindow& window, wxEventType type);
} // namespace EditorSkins

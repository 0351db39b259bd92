#pragma once

#include <string>

#include <wx/dnd.h>

#include "UIBase/DnD/ZelTransferData.h"

class wxWindow;

// The two ways content leaves and enters a window of the program: the clipboard and a drag, each
// with one item of the "ZelData" format. GUI thread.
namespace ZelTransfer
{
// Puts an item on the clipboard; false when the clipboard could not be opened.
bool CopyToClipboard(ZelTransferDataType type, const std::wstring& text);
// The clipboard's item when it holds one of the expected type; false (text untouched) when the
// clipboard cannot be opened, holds no "ZelData" item, or one that does not read or is of another
// type.
bool PasteFromClipboard(ZelTransferDataType expected, std::wstring& text);
// Runs a drag of one item from the window and returns how it ended.
wxDragResult StartDrag(wxWindow& window, ZelTransferDataType type, const std::wstring& text);
} // namespace ZelTransfer

/*
 * Carries one kind and text out through the clipboard or a drag, and back in through a paste,
 * wrapped in a ZelDragStringObject.
 */
#include "UIBase/DnD/ZelTransfer.h"

#include <wx/clipbrd.h>

#include "UIBase/DnD/ZelDragStringObject.h"

namespace ZelTransfer
{
bool CopyToClipboard(ZelTransferDataType type, const std::wstring& text)
{
    if (!wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the object, so nothing here deletes it.
    wxTheClipboard->SetData(new ZelDragStringObject(type, text.c_str()));
    wxTheClipboard->Close();
    return true;
}

bool PasteFromClipboard(ZelTransferDataType expected, std::wstring& text)
{
    if (!wxTheClipboard->Open())
        return false;
    ZelDragStringObject item;
    const bool read = wxTheClipboard->IsSupported(ZelDataFormat()) && wxTheClipboard->GetData(item);
    wxTheClipboard->Close();
    if (!read || item.GetTransferType() != expected)
        return false;
    text = item.GetText();
    return true;
}

wxDragResult StartDrag(wxWindow& window, ZelTransferDataType type, const std::wstring& text)
{
    ZelDragStringObject item(type, text.c_str());
    // The toolkit's own cursors (its null ones).
    wxDropSource source(item, &window);
    // Blocks until the drop or cancel, so the item can live on the stack; 0 allows copying only.
    return source.DoDragDrop(0);
}
} // namespace ZelTransfer

#include "UIBase/Widgets/EditorSkins.h"

#include <cwchar>

#include <wx/event.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

namespace EditorSkins
{
std::shared_ptr<const wxBitmap> Load(const wchar_t* folder, const wchar_t* name)
{
    if (!name || !*name)
        return nullptr;
    wchar_t text[512];
    std::swprintf(text, 512, L"%ls/%ls", folder, name);
    auto bitmap = BitmapResourceService::Instance()->GetBitmap(Path(text));
    return bitmap && bitmap->IsOk() ? bitmap : nullptr;
}

GPU::Vector2DI SizeOf(const std::shared_ptr<const wxBitmap>& bitmap)
{
    return bitmap ? GPU::Vector2DI(bitmap->GetWidth(), bitmap->GetHeight()) : GPU::Vector2DI(0, 0);
}

void SendScroll(wxWindow& window, wxEventType type)
{
    wxScrollEvent event(type, window.GetId(), 0, 0);
    event.SetEventObject(&window);
    window.HandleWindowEvent(event);
}
} // namespace EditorSkins

/*
 * Keeps an effect's name, icons and failure flag. Setting a name or an icon file runs the icon
 * lookup, which tries the built-in pictures first and the user's folder second. OnInit and
 * OnPrepare wrap the subclass's own steps and record their outcome in dirty_, which OnPrepare
 * reads before doing any work.
 */
#include "Effects/Effect.h"

#include <cwchar>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

std::shared_ptr<wxBitmap> Effect::smallIcon_;

namespace
{
std::wstring Format(const wchar_t* format, const wchar_t* a, const wchar_t* b)
{
    wchar_t buffer[1024];
    int n = b ? std::swprintf(buffer, 1024, format, a, b) : std::swprintf(buffer, 1024, format, a);
    // A text that does not fit the buffer makes swprintf return a negative number; the empty
    // result then counts as no picture.
    return n < 0 ? std::wstring() : std::wstring(buffer);
}
} // namespace

Effect::Effect() : name_(L"<NO NAME>") {}

Effect::Effect(const wchar_t* name) : name_(name ? name : L"")
{
    // Inside the constructor this is the base class's loader, as for every built-in effect.
    Effect::loadEffectIcons();
}

Effect::~Effect() = default;

void Effect::SetName(const wchar_t* name)
{
    name_ = name ? name : L"";
    dirty_ = false;
    category_ = nullptr;
    // An icon already held survives a change of name.
    if (!icon_)
        loadEffectIcons();
}

void Effect::SetIconFilename(const wchar_t* file)
{
    iconFilename_ = file ? file : L"";
    if (!loadEffectIcons())
    {
        // With the file name cleared, the second lookup goes by the effect's name.
        iconFilename_.clear();
        loadEffectIcons();
    }
}

bool Effect::OnInit(GPU::Renderer& renderer)
{
    bool ok = Init(renderer);
    // Written on success too, so a good Init clears the failure of an earlier start.
    dirty_ = !ok;
    return ok;
}

bool Effect::OnPrepare()
{
    if (dirty_)
        return false;
    // Only ever set here: a preparation done elsewhere may have found a failure meanwhile.
    if (!Prepare())
        dirty_ = true;
    return !dirty_;
}

std::shared_ptr<wxBitmap> Effect::GetIcon(EffectIconType type) const
{
    return type == EIT_Own ? icon_ : smallIcon_;
}

std::shared_ptr<wxBitmap> Effect::LoadIfExists(const std::wstring& text, bool mayBeResource)
{
    if (text.empty())
        return nullptr;
    Path path(text.c_str(), mayBeResource);
    if (!path.Exists())
        return nullptr;
    return BitmapResourceService::Instance()->GetBitmap(path);
}

bool Effect::takeIcon(const std::wstring& path, bool mayBeResource)
{
    std::shared_ptr<wxBitmap> bitmap = LoadIfExists(path, mayBeResource);
    if (!bitmap)
        return false;
    // Icon and path change together, and only on success, so iconPath_ keeps naming the picture
    // that icon_ holds.
    icon_ = bitmap;
    iconPath_ = path;
    return true;
}

bool Effect::loadEffectIcons()
{
    // The name "Invert" gives "bitmap:effects/Invert.jpg"; a set icon file name is used as it is,
    // with its own extension.
    std::wstring candidate = iconFilename_.empty()
                                 ? Format(L"%ls%ls.jpg", L"bitmap:effects/", name_.c_str())
                                 : Format(L"%ls%ls", L"bitmap:effects/", iconFilename_.c_str());
    takeIcon(candidate, true);
    if (!icon_)
        takeIcon(Format(L"userres:FXFiles/%ls.jpg", name_.c_str(), nullptr), false);
    bool loaded = static_cast<bool>(icon_);
    // Static, so the first effect to get here loads it for all the others.
    if (!smallIcon_)
        smallIcon_ = BitmapResourceService::Instance()->GetBitmap(
            Path(Format(L"%lseffect_small.png", L"bitmap:effects/", nullptr).c_str(), true));
    return loaded;
}

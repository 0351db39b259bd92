/*
 * Keeps one converter sized to the per-axis maximum of the registered sizes and copies engine
 * textures through it into system memory. Registering or unregistering a size recomputes that
 * maximum and calls replaceConverter when the maximum is affected; Update and UpdateTiles then
 * convert, read back and publish the bitmap pointer. The pool below maps names to managers through
 * two parallel vectors guarded by one mutex.
 */
#include "Application/TextureToBitmapManager.h"

#include <algorithm>

#include "GPUService/Texture.h"
#include "GPUService/TextureToBitmapConverter.h"

TextureToBitmapManager::TextureToBitmapManager(GPU::Renderer& renderer) : renderer_(renderer) {}

TextureToBitmapManager::~TextureToBitmapManager()
{
    delete converter_;
}

void TextureToBitmapManager::replaceConverter()
{
    // The bitmap belongs to the converter, so its pointer is dropped along with it. With no size
    // left, both stay null and updates return 0.
    delete converter_;
    converter_ = nullptr;
    bitmap_ = nullptr;
    if (largest_.x > 0 && largest_.y > 0)
    {
        converter_ = GPU::TextureToBitmapConverter::Create(renderer_, largest_);
        // A new converter knows nothing of the earlier setting, so the remembered one is applied
        // again.
        converter_->SetOneFrameLate(late_);
        ++converters_;
    }
}

void TextureToBitmapManager::SetOneFrameLate(bool late)
{
    late_ = late;
    if (converter_)
        converter_->SetOneFrameLate(late);
}

void TextureToBitmapManager::RegisterBitmapSize(const GPU::Vector2DI& size)
{
    sizes_.push_back(size);
    if (size.x <= largest_.x && size.y <= largest_.y)
        return;
    // Each axis grows on its own: 640x360 and 320x480 together give 640x480, a size nobody
    // registered.
    largest_ = GPU::Vector2DI(std::max(largest_.x, size.x), std::max(largest_.y, size.y));
    replaceConverter();
}

void TextureToBitmapManager::UnregisterBitmapSize(const GPU::Vector2DI& size)
{
    auto it = std::find(sizes_.begin(), sizes_.end(), size);
    if (it == sizes_.end())
        return;
    sizes_.erase(it);
    // Only the size that is the largest in both sides makes the largest size shrink.
    if (!(size == largest_))
        return;
    largest_ = GPU::Vector2DI(0, 0);
    for (const GPU::Vector2DI& s : sizes_)
        largest_ = GPU::Vector2DI(std::max(largest_.x, s.x), std::max(largest_.y, s.y));
    replaceConverter();
}

int TextureToBitmapManager::Update(GPU::Texture2D& texture)
{
    if (!converter_)
        return 0;
    if (const int result = converter_->convert(texture))
        return result;
    const int result = converter_->updateSystemMemory();
    bitmap_ = converter_->GetBitmap();
    return result;
}

int TextureToBitmapManager::UpdateTiles(GPU::Texture2D* const* textures, int count, int columns)
{
    if (!converter_)
        return 0;
    if (const int result = converter_->convertTiles(textures, count, columns))
        return result;
    const int result = converter_->updateSystemMemory();
    bitmap_ = converter_->GetBitmap();
    return result;
}

void TextureToBitmapManagerPool::AddConverter(const std::string& name, TextureToBitmapManager* manager)
{
    // Both vectors grow under one lock, so an index found in one always fits the other.
    std::lock_guard<std::mutex> lock(mutex_);
    managers_.push_back(manager);
    names_.push_back(name);
}

void TextureToBitmapManagerPool::RemoveConverter(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end())
        return;
    // The index comes from the iterator into names_, so the manager must be erased before the
    // name; erasing the name first would invalidate the iterator.
    managers_.erase(managers_.begin() + (it - names_.begin()));
    names_.erase(it);
}

TextureToBitmapManager* TextureToBitmapManagerPool::GetManager(const std::string& name)
{
    // The lock covers the lookup only. The manager's owner must keep it alive while the returned
    // pointer is in use.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? nullptr : managers_[it - names_.begin()];
}

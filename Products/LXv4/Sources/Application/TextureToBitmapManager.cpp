#include "Application/TextureToBitmapManager.h"

#include "GPUService/Texture.h"
#include "GPUService/TextureToBitmapConverter.h"

TextureToBitmapManager::TextureToBitmapManager(GPU::Renderer& renderer, const GPU::Vector2DI& size)
    : converter_(GPU::TextureToBitmapConverter::Create(renderer, size))
{
}

TextureToBitmapManager::~TextureToBitmapManager() = default;

int TextureToBitmapManager::Update(GPU::Texture2D& texture)
{
    if (!converter_)
        return -1;
    int result = converter_->convert(texture);
    if (result == 0)
        result = converter_->updateSystemMemory();
    if (result == 0)
        ++updates_;
    return result;
}

ZelBitmap* TextureToBitmapManager::GetBitmap() const
{
    return converter_ ? converter_->GetBitmap() : nullptr;
}

void TextureToBitmapManagerPool::AddConverter(const std::wstring& name, TextureToBitmapManager* converter)
{
    std::lock_guard<std::mutex> lock(mutex_);
    converters_[name] = converter;
}

void TextureToBitmapManagerPool::RemoveConverter(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    converters_.erase(name);
}

TextureToBitmapManager* TextureToBitmapManagerPool::Find(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = converters_.find(name);
    return it == converters_.end() ? nullptr : it->second;
}

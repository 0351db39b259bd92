/*
 * Creates the ImageSource for JPEG pictures and supplies the handler code, which needs no padding.
 */
#include "Services/VisualSources/ImageLoaders/JPEGLoader.h"

#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

VisualSource* JPEGLoader::CreateSource(const Path& path) const
{
    return new ImageSource(path, FILETYPE_JPEG);
}

int32_t JPEGLoader::GetFourCC() const
{
    return MakeFourCC("JPEG");
}

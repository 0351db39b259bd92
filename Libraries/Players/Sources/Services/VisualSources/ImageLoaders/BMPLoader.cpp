/*
 * Creates the ImageSource for BMP pictures and supplies the handler code, space-padded to four
 * characters.
 */
#include "Services/VisualSources/ImageLoaders/BMPLoader.h"

#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

VisualSource* BMPLoader::CreateSource(const Path& path) const
{
    return new ImageSource(path, FILETYPE_BMP);
}

int32_t BMPLoader::GetFourCC() const
{
    return MakeFourCC("BMP ");
}

/*
 * Loads a still picture, from disk or from the program's own resources, into a plain 32-bit bitmap
 * and derives the thumbnail and the texture upload from it. Init has to succeed first; until then,
 * and after Destroy, there is no bitmap and MakeTextureData returns false. Limits on file size and
 * picture size are applied before decoding, and the decoded picture is measured once more.
 */
#include "Model/VisualSources/TQImageSource.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/TQText.h"
#include "Persistency/TQFiles.h"

#include <QBuffer>
#include <QFile>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace TQ
{

TQImageSource::TQImageSource(const unsigned long& id, const std::wstring& path)
    : TQSource(id, ESOURCE_TYPE_IMAGE, path)
{
}

// The base class then releases the cached controller and the thumbnail.
void TQImageSource::Destroy()
{
    bitmap_.reset();
    TQSource::Destroy();
}

// The bitmap is replaced only at the very end, so a failed call leaves an earlier one in place.
bool TQImageSource::Init()
{
    const std::wstring& path = path_.GetPath();
    std::string bytes, error;
    QImage image;
    bool read = false;
    // Searching backwards from position 0 tests for a prefix only: ":/cards/a.png" matches, while
    // "C:/a.png" does not, since its ":/" starts at 1.
    if (path.rfind(L":/", 0) == 0)
    {
        // A picture compiled into the program (the built-in test cards).
        QFile file(QString::fromStdWString(path));
        if (file.open(QIODevice::ReadOnly) && file.size() <= static_cast<qint64>(TQFiles::kMaxImageFileBytes))
        {
            const QByteArray all = file.readAll();
            bytes.assign(all.constData(), static_cast<size_t>(all.size()));
            read = true;
        }
        else
            error = "no such compiled-in picture";
    }
    else
        read = TQFiles::ReadRegularFile(TQText::EncodeUtf8(path), TQFiles::kMaxImageFileBytes, bytes, error);
    if (read)
    {
        // fromRawData does not copy, so bytes must outlive data, buffer and reader.
        QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // A small file may claim a huge picture: its size is checked before anything is decoded.
        const QSize size = reader.size();
        if (!size.isValid())
            error = "the picture's size cannot be read";
        else if (!TQFiles::ImageSizeIsAllowed(size.width(), size.height()))
            error = "the picture is " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                    " pixels, more than " + std::to_string(TQFiles::kMaxImageSide) + " on a side or " +
                    std::to_string(TQFiles::kMaxImagePixels) + " in all";
        else
            image = reader.read();
    }
    // The size is tested again on the decoded image, because the reader's earlier answer came from
    // the file's header.
    if (!read || image.isNull() || !TQFiles::ImageSizeIsAllowed(image.width(), image.height()))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"TQImageSource: Could not open file %ls!", path.c_str());
        // When the decoder itself fails, error is empty and only the line above is logged.
        if (!error.empty())
            TQLog::UserLog(__FILE__, __LINE__, L"TQImageSource: %ls", TQText::DecodeUtf8(error).c_str());
        return false;
    }
    // MakeTextureData relies on this layout: on a little-endian machine the bytes of a pixel lie
    // as blue, green, red, alpha.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    auto bitmap = std::make_unique<TQBitmap>();
    bitmap->width = image.width();
    bitmap->height = image.height();
    bitmap->rowBytes = static_cast<int>(image.bytesPerLine());
    // The pixels are copied out, since image is gone when Init returns.
    bitmap->pixels.assign(image.constBits(), image.constBits() + image.sizeInBytes());
    bitmap_ = std::move(bitmap);
    GenerateQtThumbnail();
    return true;
}

void TQImageSource::GenerateQtThumbnail()
{
    if (!bitmap_)
        return;
    // Wraps the bitmap's pixels without copying them, so the bitmap must stay alive while image is
    // used.
    const QImage image(bitmap_->pixels.data(), bitmap_->width, bitmap_->height, bitmap_->rowBytes,
                       QImage::Format_ARGB32);
    // The whole picture into the whole thumbnail: the aspect ratio is not kept.
    thumbnail_ =
        std::make_unique<QImage>(image.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32));
}

bool TQImageSource::MakeTextureData(std::vector<uint8_t>& data, int& width, int& height, int& rowBytes) const
{
    if (!bitmap_)
        return false;
    width = bitmap_->width;
    height = bitmap_->height;
    rowBytes = bitmap_->rowBytes;
    // Both factors are widened before multiplying, so the product is not computed in int.
    data.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
    for (int i = 0; i < height; ++i)
    {
        // Turns the rows upside down: with a height of 3, output row 0 reads bitmap row 2 and
        // output row 2 reads row 0.
        const uint8_t* src = bitmap_->pixels.data() + static_cast<size_t>(height - 1 - i) * rowBytes;
        uint8_t* dst = data.data() + static_cast<size_t>(i) * rowBytes;
        for (int x = 0; x < width; ++x)
        {
            // Red and blue change places: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
            dst[4 * x + 0] = src[4 * x + 2];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 0];
            dst[4 * x + 3] = src[4 * x + 3];
        }
    }
    return true;
}

} // namespace TQ

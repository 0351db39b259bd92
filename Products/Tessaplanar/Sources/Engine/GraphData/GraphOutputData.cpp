/*
 * Ties a display output to its group and paints the picture that identifies the display. The
 * constructor joins the group through SetParent, and Destroy leaves it again while holding an
 * extra reference. ConstructIdentifierTexture paints with Qt into an image and uploads it through
 * the texture pool, repeating this only when the display's size or its indices change.
 */
#include "GraphData/GraphOutputData.h"

#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "VivAvev/Textures/TexturePool.h"
#include "VivAvev/VivAvevRenderer.h"
#include "GPU/Renderer/GPUObject.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace TQ
{

GraphOutputData::GraphOutputData(const GraphDataInitParams& params, TQOutput& output,
                                 GraphOutputGroupData& group,
                                 const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& settingsOutput,
                                 TQ::GPU::GPUAdapterOutput* adapterOutput, unsigned int adapterIndex,
                                 unsigned int outputIndex)
    : GraphDataObject(params), outputId_(output.GetId()), settingsOutput_(settingsOutput),
      adapterOutput_(adapterOutput), adapterIndex_(adapterIndex), outputIndex_(outputIndex)
{
    SetParent(&group);
}

// Takes one reference on the new group and enters this output there. Passing null only gives up
// the reference; taking the output off the group's list is left to RemoveOutput.
void GraphOutputData::SetParent(GraphOutputGroupData* group)
{
    TQ::GPU::ReleaseReference(group_);
    if (!group)
        return;
    group->AddRef();
    group_ = group;
    group->AddOutput(*this);
}

::GPU::Matrix4x4 GraphOutputData::OutputTransformation() const
{
    return group_ ? group_->OutputTransformation(outputId_) : ::GPU::Matrix4x4();
}

void GraphOutputData::ConstructIdentifierTexture()
{
    const int dw = settingsOutput_ ? settingsOutput_->width : 0,
              dh = settingsOutput_ ? settingsOutput_->height : 0;
    const int32_t key[4] = {dw, dh, int32_t(adapterIndex_), int32_t(outputIndex_)};
    // A failed upload leaves no texture, so the next call tries again even though the key still
    // matches.
    if (identifierTexture_ && std::equal(key, key + 4, key_))
        return;
    std::copy(key, key + 4, key_);
    TQ::GPU::ReleaseReference(identifierTexture_);
    // The key holds the unclamped size, while the image is limited to 1..5000 on each side.
    const int W = std::clamp(dw, 1, 5000), H = std::clamp(dh, 1, 5000);
    // The largest centred square, up to 1024: a 1920 x 1080 display gives B = 1024 at (448, 28),
    // with bottom = 1051.
    const int B = std::min(std::min(W, H), 1024);
    const QRect square((W - B) / 2, (H - B) / 2, B, B);
    const int bottom = (H - B) / 2 + B - 1;
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(0);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // upload reads it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour(58, 194, 255, 90);
        p.setPen(colour);
        p.setBrush(QBrush(colour));
        // A host without Qt's GUI application gets the identifier's ring without its texts.
        if (GraphData::CanPaintText())
        {
            QFont font(QStringLiteral("Courier New"), 128, 128, false);
            font.setPixelSize(std::max(1, int(float(B) * 0.5f)));
            p.setFont(font);
            // Adapter 0 with output 0 reads "A1", adapter 1 with output 2 reads "B3".
            const QString name = QString(QChar('A' + int(adapterIndex_))) + QString::number(outputIndex_ + 1);
            p.drawText(square, Qt::AlignCenter, name);
            // The small texts scale with the image width: 1920 pixels give 48 points.
            font.setPointSizeF(std::max(1.0, double(W) / 40.0));
            p.setFont(font);
            if (settingsOutput_)
                p.drawText(QRect(square.left(), bottom - 200, B, 60), Qt::AlignCenter,
                           QStringLiteral("%1x%2").arg(dw).arg(dh));
            if (adapterOutput_)
                p.drawText(QRect(square.left(), bottom - 210 - W / 40, B, 60), Qt::AlignCenter,
                           QString::fromStdWString(adapterOutput_->displayName.empty()
                                                       ? adapterOutput_->deviceName
                                                       : adapterOutput_->displayName));
        }
        QPen pen(colour, 40, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The inset of 80 keeps the 40 wide pen inside the square, as half its width lies outside
        // the ellipse.
        p.drawEllipse(square.adjusted(80, 80, -80, -80));
    }
    TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
    if (!initParams.miniRenderer || !initParams.miniRenderer->texturePool ||
        initParams.miniRenderer->texturePool->CreateTexture2DFromQPixMap(d, image, &identifierTexture_) < 0)
    {
        identifierTexture_ = nullptr;
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"GrapuOutputData: Failed to create Identifier texture!");
    }
}

void GraphOutputData::Destroy()
{
    if (GraphOutputGroupData* g = group_)
    {
        // RemoveOutput gives up our reference, which may be the last one; this extra reference
        // keeps the group alive until the call has returned.
        g->AddRef();
        g->RemoveOutput(*this); // calls SetParent(null), which drops our reference
        SetParent(nullptr);
        g->Release();
    }
    TQ::GPU::ReleaseReference(identifierTexture_);
    settingsOutput_.reset();
    // Cleared after the group is left, so the output still reports its own id during RemoveOutput.
    outputId_ = 0;
}

} // namespace TQ

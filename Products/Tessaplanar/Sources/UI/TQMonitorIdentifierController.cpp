/*
 * Covers displays with large letter-and-number overlays and takes them away again after a few
 * seconds. ShowMonitorIdentifiers() walks the outputs of the groups and makes one self-deleting
 * widget per usable display; Trigger(), called repeatedly, hides them once their time is up. The
 * controller holds plain pointers in overlays, and a closing widget clears its own slot through
 * setIdiMonWidgetToNull(), so the vector must keep its size while widgets are being closed.
 */
#include "UI/TQMonitorIdentifierController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include "Engine/EngineAdapter.h"
#include "LibBase/System/Time/TimeService.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

namespace
{
QFont identifierFont(int pixelSize)
{
    QFont font("Arial");
    // QFont takes only pixel sizes above 0, and a display 1 pixel high would give 4 * 1 / 5 = 0.
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}
} // namespace

TQMonitorIdentifierWidget::TQMonitorIdentifierWidget(STQMonitorIdentifierWidgetInfo& info,
                                                     TQMonitorIdentifierController* controller,
                                                     QWidget* parent, int index)
    : QWidget(parent), identifierText(info.identifierText), displayRect(info.displayRect),
      identifierController(controller), overlayIndex(index)
{
    // An empty rectangle still gets a picture of 1 x 1, because QPainter cannot paint on a null
    // pixmap.
    const int w = std::max(1, displayRect.width());
    const int h = std::max(1, displayRect.height());
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    // A display of another X screen: the window is made on that screen.
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (info.screen > 0 && info.screen < screens.size())
    {
        // windowHandle() is null until the native window exists, so create() has to come before
        // the screen is set.
        create();
        if (QWindow* window = windowHandle())
            window->setScreen(screens[info.screen]);
    }
    setGeometry(displayRect);

    // The shape: white letters on black, whose brightness becomes the alpha of a second picture; the
    // mask of that picture keeps only the letters' pixels.
    QPixmap shape(w, h);
    shape.fill(Qt::black);
    {
        QPainter painter(&shape);
        painter.setPen(Qt::white);
        painter.setFont(identifierFont(4 * h / 5));
        painter.drawText(QRect(0, 0, w, h), Qt::AlignHCenter | Qt::AlignVCenter, identifierText);
    }
    QImage alpha(w, h, QImage::Format_ARGB32);
    alpha.fill(Qt::white);
    alpha.setAlphaChannel(shape.toImage().convertToFormat(QImage::Format_Grayscale8));
    setMask(QPixmap::fromImage(alpha).mask());
    show();
}

void TQMonitorIdentifierWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour(91, 189, 211);
    painter.setPen(colour);
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    // Two pixels more than the shape's letters: a display 1080 high has a shape of 864 and painted
    // letters of 866.
    painter.setFont(identifierFont(4 * displayRect.height() / 5 + 2));
    painter.drawText(QRect(0, 0, displayRect.width(), displayRect.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter, identifierText);
}

void TQMonitorIdentifierWidget::closeEvent(QCloseEvent* event)
{
    // WA_DeleteOnClose destroys this widget after the close, so the controller has to forget its
    // pointer now.
    if (identifierController)
        identifierController->setIdiMonWidgetToNull(overlayIndex);
    event->accept();
}

TQMonitorIdentifierController::TQMonitorIdentifierController(TQMainWindow& window,
                                                             TQ::TQOutputManager& manager,
                                                             TQ::EngineAdapter& engine)
    : TQMonitorIdentifierController(&window, &manager, &engine)
{
}

TQMonitorIdentifierController::TQMonitorIdentifierController(TQMainWindow* window,
                                                             TQ::TQOutputManager* manager,
                                                             TQ::EngineAdapter* engine)
    : engineAdapter(engine), outputManager(manager), mainWindow(window)
{
}

TQMonitorIdentifierController::~TQMonitorIdentifierController()
{
    Destroy();
}

double TQMonitorIdentifierController::now() const
{
    return clock_ ? clock_() : TQ::TimeService::Instance().GetElapsedTime();
}

void TQMonitorIdentifierController::ShowMonitorIdentifiers()
{
    // close() runs closeEvent() at once, which writes null into the slot being visited. The loop
    // goes by index, and the vector is cleared only afterwards.
    for (size_t i = 0; i < overlays.size(); ++i)
        if (TQMonitorIdentifierWidget* overlay = overlays[i])
            overlay->close();
    overlays.clear();
    if (!outputManager)
        return;
    outputManager->SetScreenIdentifiers(true);
    // Without an engine adapter this is false, and enabled displays get an overlay too.
    const bool fullscreen = engineAdapter && engineAdapter->GetMode() != TQ::EENGINEADAPTERMODE_PREVIEW;
    for (const auto& [groupId, group] : outputManager->GetOutputGroups())
        for (const auto& [outputId, output] : group->GetOutputs())
        {
            const TQ::TQAdapterOutput* adapterOutput = output->GetGPUAdapterOutput();
            const TQ::TQDisplaySettingsOutputRef& settings = output->GetDisplaySettingsOutput();
            if (!adapterOutput || !settings || (fullscreen && settings->enabled))
                continue;
            STQMonitorIdentifierWidgetInfo info;
            // The adapter index picks the letter and the output index counts from 0, so adapter 1
            // with output 0 reads "B1".
            info.identifierText = QString("%0%1")
                                      .arg(QChar(char('A' + output->GetAdapterIndex())))
                                      .arg(output->GetOutputIndex() + 1);
            // QRect takes its bottom right corner as inclusive while the desktop's right and
            // bottom are exclusive: 0 to 1920 becomes 0 to 1919, a width of 1920.
            info.displayRect =
                QRect(QPoint(adapterOutput->desktopLeft, adapterOutput->desktopTop),
                      QPoint(adapterOutput->desktopRight - 1, adapterOutput->desktopBottom - 1));
            info.screen = adapterOutput->screen;
            // The size before the push is the index of the new slot, which the widget hands back
            // when it closes.
            overlays.push_back(
                new TQMonitorIdentifierWidget(info, this, nullptr, static_cast<int>(overlays.size())));
        }
    shownAt = now();
    shown = true;
}

void TQMonitorIdentifierController::HideMonitorIdentifiers()
{
    if (outputManager)
        outputManager->SetScreenIdentifiers(false);
    for (size_t i = 0; i < overlays.size(); ++i)
        if (TQMonitorIdentifierWidget* overlay = overlays[i])
            overlay->close();
    overlays.clear();
    shown = false;
}

void TQMonitorIdentifierController::Trigger()
{
    // The time must be exceeded, so at exactly kShowSeconds the overlays still stand.
    if (shown && now() - shownAt > kShowSeconds)
        HideMonitorIdentifiers();
}

void TQMonitorIdentifierController::setIdiMonWidgetToNull(int index)
{
    // An index outside the vector is ignored, as when a widget closes after the overlays were
    // cleared.
    if (index >= 0 && index < static_cast<int>(overlays.size()))
        overlays[index] = nullptr;
}

void TQMonitorIdentifierController::Destroy()
{
    // Hiding needs outputManager to switch the document's identifiers off, so the pointer is
    // cleared last. A second call then skips that step.
    HideMonitorIdentifiers();
    outputManager = nullptr;
}

#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class TQMainWindow;
class TQMonitorIdentifierController;
namespace TQ
{
class EngineAdapter;
class TQOutputManager;
} // namespace TQ

// What the controller hands to each overlay.
struct STQMonitorIdentifierWidgetInfo
{
    QString identifierText;
    // The display's desktop rectangle.
    QRect displayRect;
    // The X screen (index among the application's screens) that holds the display.
    int screen = 0;
};

// One display's identifier: a tool window covering the display, shaped to the letters of its text
// (X SHAPE through setMask), so that only the letters show over what is behind.
class TQMonitorIdentifierWidget : public QWidget
{
public:
    TQMonitorIdentifierWidget(STQMonitorIdentifierWidgetInfo& info, TQMonitorIdentifierController* controller,
                              QWidget* parent, int index);

    const QString& GetIdentifierText() const { return identifierText; }
    const QRect& GetDisplayRect() const { return displayRect; }
    // The pixel size of the letters of the shape (the painted letters are 2 pixels larger).
    int ShapePixelSize() const { return 4 * displayRect.height() / 5; }
    void DetachController() { identifierController = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString identifierText;
    QRect displayRect;
    TQMonitorIdentifierController* identifierController = nullptr;
    int overlayIndex = -1;
};

// Shows, for 3 seconds, a very large identifier ("A1", "A2", "B1" ...: adapter letter and output
// number) on every display an output of the mapping can use, and switches the document's own screen
// identifiers on for the displays that show fullscreen output. Ticked by the application's 35 ms
// timer; Qt main thread.
class TQMonitorIdentifierController
{
public:
    static constexpr double kShowSeconds = 3.0;

    TQMonitorIdentifierController(TQMainWindow& window, TQ::TQOutputManager& manager,
                                  TQ::EngineAdapter& engine);
    // Without an engine every display counts as showing no fullscreen output.
    TQMonitorIdentifierController(TQMainWindow* window, TQ::TQOutputManager* manager,
                                  TQ::EngineAdapter* engine);
    ~TQMonitorIdentifierController();

    void ShowMonitorIdentifiers();
    void HideMonitorIdentifiers();
    void Trigger();
    void setIdiMonWidgetToNull(int index);
    void Destroy();

    bool IsShown() const { return shown; }
    const std::vector<TQMonitorIdentifierWidget*>& GetOverlays() const { return overlays; }
    // The clock in seconds (the program's time service unless a test sets another).
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

private:
    double now() const;

    std::vector<TQMonitorIdentifierWidget*> overlays;
    TQ::EngineAdapter* engineAdapter = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    TQMainWindow* mainWindow = nullptr;
    bool shown = false;
    double shownAt = 0.0;
    std::function<double()> clock_;
};

/*
 * Checks that a QtRendererWidget works both as an editor that gets mouse input and as something
 * the renderer can draw into. Both tests call application() first, because Qt widgets need a
 * QApplication, and that helper creates one on first use and hands it back afterwards. One test
 * sends a press and a resize by way of the widget's inner container; the other turns two widgets
 * into outputs and compares size, identity and native view.
 */
#include "VivAvev/DisplaySettingsOutputGenerator/DisplaySettingsOutputGenerator.h"
#include "VivAvev/DisplaySettingsOutputGenerator/QtRendererWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>

#include <gtest/gtest.h>

using namespace TQ::GPU;

namespace
{

// Widgets need an application; the offscreen platform needs no display. It lives until the process
// ends: destroying it among the static destructors would run after parts of Qt are gone.
QApplication& application()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlive it; as statics they do.
    static int argc = 1;
    static char name[] = "TQVivAvevTests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
    {
        // Qt reads this variable while the application is being constructed, so it has to be set
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    return *static_cast<QApplication*>(QApplication::instance());
}

class Editor : public VivAvev::QtRendererWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(RendererWidgetTest, MousePressesOnTheViewReachTheEditor)
{
    application();
    Editor editor;
    editor.resize(640, 480);
    editor.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(editor.GetContainer(), &press);
    EXPECT_EQ(1, editor.presses) << "the view leaves the press to the editor";

    editor.resize(300, 200);
    // Delivers events still queued by the resize before the container's geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(QRect(0, 0, 300, 200), editor.GetContainer()->geometry());
}

TEST(RendererWidgetTest, AWidgetBecomesAViewOutput)
{
    application();
    VivAvev::QtRendererWidget a, b;
    a.resize(640, 480);
    b.resize(640, 480);
    auto output = VivAvev::DisplaySettingsOutputGenerator::GenerateDisplaySettingsFromQWidget(a);
    ASSERT_TRUE(output);
    EXPECT_EQ(640, output->width);
    EXPECT_EQ(480, output->height);
    EXPECT_EQ(60, output->refreshRate);
    EXPECT_EQ(int(DisplaySettingsOutput::OutputType_View), output->outputType);
    EXPECT_EQ(1, output->enabled);
    EXPECT_EQ(1, output->widgetOutput);
    ASSERT_TRUE(output->uniqueIdentifier);
    EXPECT_EQ(int(DispSet_UniqueIdentifier::Kind_View), output->uniqueIdentifier->kind);
    // A clone must count as the same output, while the second widget's identifier below must not.
    EXPECT_TRUE(output->uniqueIdentifier->IsTheSame(*output->uniqueIdentifier->clone()));
    EXPECT_EQ(a.GetNativeView(), output->window->GetNativeWindow())
        << "the renderer draws into the widget's view";
    auto other = VivAvev::DisplaySettingsOutputGenerator::GenerateDisplaySettingsFromQWidget(b);
    EXPECT_FALSE(output->uniqueIdentifier->IsTheSame(*other->uniqueIdentifier));
    // The output keeps its size until the editor resizes it.
    a.resize(300, 200);
    EXPECT_EQ(640, output->width);
}

} // namespace

// The tooltip switch the heartbeat applies at each tick under a private X server.
#include "../UIBase/KitGuiTest.h"

#include <gtk/gtk.h>

#include "UI/ToolTipSwitch.h"

namespace
{
class ToolTipSwitchGuiTest : public KitGuiTest
{
};

void countNotice(GObject*, GParamSpec*, gpointer count)
{
    ++*static_cast<int*>(count);
}

TEST_F(ToolTipSwitchGuiTest, TheToolkitIsToldOnlyOfChanges)
{
    GtkSettings* settings = gtk_settings_get_default();
    ASSERT_NE(settings, nullptr);
    const auto shown = [settings]
    {
        gboolean on = FALSE;
        g_object_get(settings, "gtk-enable-tooltips", &on, nullptr);
        return on != FALSE;
    };
    ToolTipSwitch::Apply(true);
    ASSERT_TRUE(shown());
    int notices = 0;
    const gulong handler =
        g_signal_connect(settings, "notify::gtk-enable-tooltips", G_CALLBACK(countNotice), &notices);
    // Tick after tick with the same preference, then it changes twice.
    for (int tick = 0; tick < 10; ++tick)
        ToolTipSwitch::Apply(true);
    EXPECT_EQ(notices, 0);
    for (int tick = 0; tick < 10; ++tick)
        ToolTipSwitch::Apply(false);
    EXPECT_FALSE(shown());
    EXPECT_EQ(notices, 1);
    for (int tick = 0; tick < 10; ++tick)
        ToolTipSwitch::Apply(true);
    EXPECT_TRUE(shown());
    EXPECT_EQ(notices, 2);
    g_signal_handler_disconnect(settings, handler);
}
} // namespace

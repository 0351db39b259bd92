/*
 * Creates one real control of each kind and checks how KeyRouting::CheckFocus classifies it. The
 * window is passed in directly, so none of the controls has to hold the focus. In these cases a
 * control that takes typing sets textInput, several others set holdBack, no control sets both and
 * a button sets neither.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "Services/KeyRouting.h"
#include "Testing/ToolkitGuiTest.h"

namespace
{
// Real toolkit controls on a private X server: the focus check must classify each kind.
class KeyRoutingGuiTest : public ToolkitGuiTest
{
protected:
    static void SetUpTestSuite() { StartToolkit({"1920x1080x24", "1280x720x24"}, "KeyRoutingGuiTest"); }
    static void TearDownTestSuite() { StopToolkit(); }
};
} // namespace

TEST_F(KeyRoutingGuiTest, FocusedControlDecidesTextInputAndHoldingBack)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys");
    auto* panel = new wxPanel(frame);
    wxString items[] = {"one", "two"};
    // The two combo boxes share a class and differ only in wxCB_READONLY, yet expect opposite
    // answers, so a check by class alone would fail one of them.
    struct
    {
        const char* what;
        wxWindow* window;
        bool textInput;
        bool holdBack;
    } cases[] = {
        {"text control", new wxTextCtrl(panel, wxID_ANY), true, false},
        {"editable combo box",
         new wxComboBox(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 2, items), true, false},
        {"read-only combo box",
         new wxComboBox(panel, wxID_ANY, "one", wxDefaultPosition, wxDefaultSize, 2, items, wxCB_READONLY),
         false, true},
        {"check box", new wxCheckBox(panel, wxID_ANY, "c"), false, true},
        {"choice", new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, items), false, true},
        {"panel", panel, false, true},
        {"button (any other window)", new wxButton(panel, wxID_ANY, "b"), false, false},
    };
    // One frame serves all cases, and the case text in each message tells which control was
    // classified wrongly.
    for (auto& c : cases)
    {
        KeyRouting::Focus f = KeyRouting::CheckFocus(c.window);
        EXPECT_EQ(f.textInput, c.textInput) << c.what;
        EXPECT_EQ(f.holdBack, c.holdBack) << c.what;
    }
    // The controls are children of the panel, which belongs to the frame, so this releases them
    // all.
    frame->Destroy();
}

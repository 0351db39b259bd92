// The drag shell of the drawn editors: what a press, the moves, a late release and a lost capture
// make of a drag, whatever editor is inside.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include <wx/event.h>

#include "KitGuiTest.h"
#include "UIBase/Widgets/EditorShell.h"

namespace
{
// An editor whose one handle is the left half; it writes down every step it is given.
class StepEditor : public EditorShell
{
public:
    std::vector<std::tuple<int, int, int>> steps; // handle, dx, dy
    int refusals = 0;                             // the next steps that move nothing

protected:
    int grab(int x, int) override { return x < 50 ? 1 : 0; }
    bool dragStep(int handle, int dx, int dy) override
    {
        if (refusals > 0)
        {
            --refusals;
            return false;
        }
        steps.emplace_back(handle, dx, dy);
        return true;
    }
};

class EditorShellTest : public KitGuiTest
{
};
} // namespace

TEST_F(EditorShellTest, PressesMovesReleasesAndALostCaptureMakeTheDragsTheyShould)
{
    enum Kind
    {
        Down,
        Move,
        Up,
        Lost,
        Refuse // the editor's next step moves nothing
    };
    struct Event
    {
        Kind kind;
        int x, y;
    };
    const struct
    {
        const char* what;
        std::vector<Event> events;
        std::vector<std::tuple<int, int, int>> steps;
    } cases[] = {
        {"a press on the handle drags it step by step",
         {{Down, 10, 10}, {Move, 15, 12}, {Move, 18, 12}, {Up, 18, 12}},
         {{1, 5, 2}, {1, 3, 0}}},
        {"a release seen before the last moves ends the drag where it is",
         {{Down, 10, 10}, {Up, 30, 14}},
         {{1, 20, 4}}},
        {"a press beside the handles drags nothing", {{Down, 80, 10}, {Move, 90, 10}, {Up, 90, 10}}, {}},
        {"a lost capture ends the drag", {{Down, 10, 10}, {Lost, 0, 0}, {Move, 20, 10}, {Up, 20, 10}}, {}},
        {"a step that moved nothing is measured again from the same point",
         {{Down, 10, 10}, {Refuse, 0, 0}, {Move, 12, 10}, {Move, 14, 10}, {Up, 14, 10}},
         {{1, 4, 0}}},
    };
    for (const auto& c : cases)
    {
        auto* editor = new StepEditor();
        editor->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(100, 40));
        for (const Event& e : c.events)
        {
            if (e.kind == Down)
                SendMouse(*editor, wxEVT_LEFT_DOWN, e.x, e.y);
            else if (e.kind == Move)
                SendMouse(*editor, wxEVT_MOTION, e.x, e.y);
            else if (e.kind == Up)
                SendMouse(*editor, wxEVT_LEFT_UP, e.x, e.y);
            else if (e.kind == Refuse)
                editor->refusals = 1;
            else
            {
                wxMouseCaptureLostEvent lost;
                lost.SetEventObject(editor);
                editor->GetEventHandler()->ProcessEvent(lost);
            }
        }
        EXPECT_EQ(editor->steps, c.steps) << c.what;
        // A real lost capture takes the capture away; the one sent here leaves it to be let go.
        if (c.events[1].kind == Lost && editor->HasCapture())
            editor->ReleaseMouse();
        EXPECT_FALSE(editor->HasCapture()) << c.what;
        editor->Destroy();
        Pump();
    }
}

/*
 * Turns a help region number into the text the interface shows for it: a short tooltip or a longer
 * help paragraph. Both lookups work the same way: a range check turns away unknown regions with an
 * empty string, a block of preset regions gets its text formatted on the fly, and the rest are
 * read from a constant table indexed directly by region number. The order of these steps matters,
 * because the table holds null pointers for the preset regions and for row 0, and a std::wstring
 * must not be built from a null pointer. The table is never modified and the lookups keep no state
 * between calls, so they can be made in any order. Callers receive their own std::wstring rather
 * than a pointer into the table.
 */
#include "UIBase/Widgets/ContextHelpProvider.h"

#include <cwchar>

#include <wx/intl.h>

namespace
{
// The two texts of one help region. A row doesn't store its region number: its position in kRows
// is the number, so rows can't be reordered, and removing one from the middle would give each
// later region its neighbour's texts. Both members point to string literals, which live as long as
// the program, so a row owns nothing and has nothing to free.
struct Row
{
    // The short text, returned by GetToolTip. It isn't unique: regions 21 and 82 both have
    // "Transparency", so a region can't be found back from its tooltip. It is null just where text
    // is null too, in row 0 and in the preset rows, and those rows must not reach the conversion
    // to std::wstring.
    const wchar_t* toolTip;
    // The longer text, returned by GetRegionText. In many rows it repeats the tooltip as a
    // heading, followed by "\n\n" for a blank line and then the explanation. The two are separate
    // literals with nothing linking them, so rewording a heading means editing both members.
    const wchar_t* text;
};

// Region 1 to 184; 158 to 167 are formatted ("Transition preset %d") and have null rows.
const Row kRows[] = {
    {nullptr, nullptr},
    {L"",
     L"Cell: drag and drop visual, effect and/or transition here.\n\nHit corresponding key on controller or "
     L"left-click to trigger.\n\nRight-click to edit and hold to see cell menu options."}, // 1
    {L"Toggle to mixer mode", L"Toggle to mixer mode.\n\nIn mixer mode the layers are routed to Deck A or "
                              L"Deck B and mixed with the crossfader."}, // 2
    {L"Toggle to synth mode", L"Toggle to synth mode.\n\nIn synth mode every triggered cell starts a layer "
                              L"that plays on top of the others."}, // 3
    {L"Toggle latch mode", L"Toggle latch mode.\n\nWhen latch is on, a triggered cell keeps playing after "
                           L"its key or pad is released."}, // 4
    {L"Hold running layers", L"Hold running layers.\n\nWhile hold is on, running layers are not replaced by "
                             L"newly triggered cells."},                   // 5
    {L"Clear all layers", L"Press Kill button stops all running layers."}, // 6
    {L"Input volume gain control", L"Input volume gain control.\n\nDrag to raise or lower the level of the "
                                   L"audio input before it reaches the analysis."}, // 7
    {L"Audio input level meter", L"Audio input level meter.\n\nShows the level of the audio input that "
                                 L"drives the audio-reactive parameters."}, // 8
    {L"Audio output level meter",
     L"Audio output level meter.\n\nShows the level of the audio that Morvane plays."}, // 9
    {L"Audio output level control",
     L"Audio output level control.\n\nDrag to set the volume of the audio that Morvane plays."},       // 10
    {L"MIDI activity", L"MIDI activity.\n\nLights up when a MIDI message arrives from a controller."}, // 11
    {L"OSC activity",
     L"OSC activity.\n\nLights up when an OSC message arrives on one of the listening ports."}, // 12
    {L"Zentil Connect status", L"Zentil Connect activity LED light up when Morvane is connected to a remote "
                               L"Zentil Connect plugin."}, // 13
    {L"Toggle full screen", L"Toggle full screen.\n\nShows the output on the display chosen in the "
                            L"preferences, or returns to the windowed output."}, // 14
    {L"Toggle blackout", L"Toggle blackout.\n\nWhile blackout is on, the output shows black; the layers keep "
                         L"running underneath."},                                             // 15
    {L"Toggle matrix view", L"Toggle matrix view.\n\nShows the cells as a matrix of banks."}, // 16
    {L"Toggle keyboard view",
     L"Toggle keyboard view.\n\nShows the cells laid out as the keys of the computer keyboard."}, // 17
    {L"Test Audio Input coming from Zentil Connect",
     L"Test Audio Input coming from Zentil Connect.\n\nHear the sound coming from a running Zentil Connect "
     L"plugin. This temporary sound-previewer allows to test if Morvane is receiving audio from the audio "
     L"sequencer."},                                                                               // 18
    {L"Master brightness", L"Master brightness.\n\nDrag to brighten or darken the whole output."}, // 19
    {L"Master contrast",
     L"Master contrast.\n\nDrag to raise or lower the contrast of the whole output."},   // 20
    {L"Transparency", L"Transparency.\n\nDrag to fade the layer in or out of the mix."}, // 21
    {L"Transition Time",
     L"Transition Time.\n\nThe time a transition takes when a layer starts or stops."},        // 22
    {L"Play/Pause layer", L"Play/Pause layer.\n\nStarts or pauses the visual of this layer."}, // 23
    {L"Kill layer", L"Kill layer.\n\nStops this layer and frees it for another cell."},        // 24
    {L"Play/Pause selected layer",
     L"Play/Pause selected layer.\n\nStarts or pauses the visual of the selected layer."}, // 25
    {L"Kill selected layer",
     L"Kill selected layer.\n\nStops the selected layer and frees it for another cell."}, // 26
    {L"Movie speed",
     L"Movie speed.\n\nDrag to play the movie slower or faster; the middle is the normal speed."}, // 27
    {L"Movie scratch",
     L"Movie scratch.\n\nDrag the wheel to scratch the movie forwards or backwards, like a record."}, // 28
    {L"Movie scratch sensitivity",
     L"Movie scratch sensitivity.\n\nHow far the movie moves for one turn of the scratch wheel."}, // 29
    {L"Movie audio volume",
     L"Movie audio volume.\n\nDrag to set the volume of the movie's own sound track."}, // 30
    {L"Master preview",
     L"Preview display of master mix output.\n\nIn Mixer mode, it can also be used to preview A or B "
     L"composition by using A and B buttons that are respectively on left and right."},      // 31
    {L"Visual preview", L"Visual preview.\n\nShows the visual of the cell being edited."},   // 32
    {L"Layer preview", L"Layer preview.\n\nShows what the selected layer adds to the mix."}, // 33
    {L"Mix copy mode",
     L"Mix copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 34
    {L"Addition copy mode",
     L"Addition copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 35
    {L"Subtraction copy mode",
     L"Subtraction copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 36
    {L"Multiplication copy mode",
     L"Multiplication copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 37
    {L"Minimum copy mode",
     L"Minimum copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 38
    {L"Maximum copy mode",
     L"Maximum copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 39
    {L"Screen copy mode.",
     L"Screen copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 40
    {L"Overlay copy mode.",
     L"Overlay copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 41
    {L"Darken copy mode.",
     L"Darken copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 42
    {L"Lighten copy mode.",
     L"Lighten copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 43
    {L"Color Dodge copy mode.",
     L"Color Dodge copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 44
    {L"Color Burn copy mode.",
     L"Color Burn copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 45
    {L"Hard Light copy mode.",
     L"Hard Light copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 46
    {L"Soft Light copy mode.",
     L"Soft Light copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 47
    {L"Difference copy mode.",
     L"Difference copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 48
    {L"Exclusion copy mode.",
     L"Exclusion copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 49
    {L"Linear Burn copy mode.",
     L"Linear Burn copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 50
    {L"Vivid Light copy mode.",
     L"Vivid Light copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 51
    {L"Linear Light copy mode.",
     L"Linear Light copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 52
    {L"Pin Light copy mode.",
     L"Pin Light copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 53
    {L"Hard mix copy mode.",
     L"Hard mix copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 54
    {L"Invert copy mode.",
     L"Invert copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 55
    {L"Invert Multiply copy mode.",
     L"Invert Multiply copy mode.\n\nThe layer is combined with the layers below it in this mode."}, // 56
    {L"No masking mode", L"No masking mode.\n\nThe layer is drawn without a mask."},                 // 57
    {L"Luminance Pass masking mode",
     L"Luminance Pass masking mode.\n\nParts of the layer are hidden according to this mask; set the centre, "
     L"width and smoothness with the mask editor."}, // 58
    {L"Luminance Reject masking mode",
     L"Luminance Reject masking mode.\n\nParts of the layer are hidden according to this mask; set the "
     L"centre, width and smoothness with the mask editor."}, // 59
    {L"Chrominance Pass masking mode",
     L"Chrominance Pass masking mode.\n\nParts of the layer are hidden according to this mask; set the "
     L"centre, width and smoothness with the mask editor."}, // 60
    {L"Chrominance Reject masking mode",
     L"Chrominance Reject masking mode.\n\nParts of the layer are hidden according to this mask; set the "
     L"centre, width and smoothness with the mask editor."}, // 61
    {L"Play-once-forward mode",
     L"Play-once-forward mode.\n\nThe movie of the layer plays in this mode."}, // 62
    {L"Play-once-backward mode",
     L"Play-once-backward mode.\n\nThe movie of the layer plays in this mode."}, // 63
    {L"Play-once-and-freeze-forward mode",
     L"Play-once-and-freeze-forward mode.\n\nThe movie of the layer plays in this mode."}, // 64
    {L"Play-once-and-freeze-backward mode",
     L"Play-once-and-freeze-backward mode.\n\nThe movie of the layer plays in this mode."}, // 65
    {L"Play loop forward mode",
     L"Play loop forward mode.\n\nThe movie of the layer plays in this mode."}, // 66
    {L"Play loop backward mode",
     L"Play loop backward mode.\n\nThe movie of the layer plays in this mode."}, // 67
    {L"Play loop back and forth mode",
     L"Play loop back and forth mode.\n\nThe movie of the layer plays in this mode."}, // 68
    {L"In frame", L"In frame.\n\nSets the first frame of the movie loop."},            // 69
    {L"Out frame", L"Out frame.\n\nSets the last frame of the movie loop."},           // 70
    {L"Play time code",
     L"Play time code.\n\nPlays the movie at the position given by the incoming time code."}, // 71
    {L"Play random jump",
     L"Play random jump.\n\nJumps to a random position of the movie on each beat."}, // 72
    {L"Create Thumbnail",
     L"Create Thumbnail.\n\nMakes the thumbnail of the cell from the current frame."}, // 73
    {L"Mask center, width and smooth", L"Mask center, width and smooth.\n\nDrag the handles to set the "
                                       L"centre, width and smoothness of the mask."},          // 74
    {L"Select the layer", L"Select the layer.\n\nClick to make this layer the selected one."}, // 75
    {L"Select the active layer",
     L"Select the active layer.\n\nSelects the layer that plays the active cell."},                     // 76
    {L"Select previous layer", L"Select previous layer.\n\nSelects the layer below the selected one."}, // 77
    {L"Select next layer", L"Select next layer.\n\nSelects the layer above the selected one."},         // 78
    {L"Select Deck A for current layer",
     L"Select Deck A for current layer.\n\nRoutes the current layer to Deck A."}, // 79
    {L"Select Deck B for current layer",
     L"Select Deck B for current layer.\n\nRoutes the current layer to Deck B."},                      // 80
    {L"Position and size", L"Position and size.\n\nDrag to move and resize the layer on the output."}, // 81
    {L"Transparency", L"Transparency.\n\nDrag to fade the layer in or out of the mix."},               // 82
    {L"Movie loop control", L"Movie loop control.\n\nDrag the markers to set the start, length and position "
                            L"of the movie loop."},                                              // 83
    {L"Rotation X mode", L"Rotation X mode.\n\nChooses how the layer turns around the X axis."}, // 84
    {L"Rotation Y mode", L"Rotation Y mode.\n\nChooses how the layer turns around the Y axis."}, // 85
    {L"Rotation Z mode", L"Rotation Z mode.\n\nChooses how the layer turns around the Z axis."}, // 86
    {L"Assign visuals to layers",
     L"Assign visuals to layers.\n\nSends the visuals of the selection to consecutive layers."}, // 87
    {L"Copy EFFECT parameters to layer when a cell is triggered",
     L"Copy EFFECT parameters to layer when a cell is triggered.\n\nWhen on, the effect parameters of a "
     L"triggered cell are copied to its layer."}, // 88
    {L"Copy MIXING parameters to layer when a cell is triggered",
     L"Copy MIXING parameters to layer when a cell is triggered.\n\nWhen on, the mixing parameters of a "
     L"triggered cell are copied to its layer."}, // 89
    {L"Copy POSITION/SIZE parameters to layer when a cell is triggered",
     L"Copy POSITION/SIZE parameters to layer when a cell is triggered.\n\nWhen on, the position and size of "
     L"a triggered cell are copied to its layer."},                                                    // 90
    {L"Effect parameter 1", L"Effect parameter 1.\n\nDrag to set parameter 1 of the layer's effect."}, // 91
    {L"Effect parameter 2", L"Effect parameter 2.\n\nDrag to set parameter 2 of the layer's effect."}, // 92
    {L"Effect parameter 3", L"Effect parameter 3.\n\nDrag to set parameter 3 of the layer's effect."}, // 93
    {L"Effect parameter 4", L"Effect parameter 4.\n\nDrag to set parameter 4 of the layer's effect."}, // 94
    {L"Transition parameter 1",
     L"Transition parameter 1.\n\nDrag to set parameter 1 of the transition."}, // 95
    {L"Transition parameter 2",
     L"Transition parameter 2.\n\nDrag to set parameter 2 of the transition."}, // 96
    {L"Transition parameter 3",
     L"Transition parameter 3.\n\nDrag to set parameter 3 of the transition."}, // 97
    {L"Transition parameter 4",
     L"Transition parameter 4.\n\nDrag to set parameter 4 of the transition."},              // 98
    {L"Red balance", L"Red balance.\n\nDrag to raise or lower the red of the layer."},       // 99
    {L"Green balance", L"Green balance.\n\nDrag to raise or lower the green of the layer."}, // 100
    {L"Blue balance", L"Blue balance.\n\nDrag to raise or lower the blue of the layer."},    // 101
    {L"Tiling", L"Tiling.\n\nDrag to repeat the visual across the layer."},                  // 102
    {L"Position X", L"Position X.\n\nDrag to move the layer left or right."},                // 103
    {L"Position Y", L"Position Y.\n\nDrag to move the layer up or down."},                   // 104
    {L"Position Z", L"Position Z.\n\nDrag to move the layer nearer or further."},            // 105
    {L"Size X", L"Size X.\n\nDrag to set the width of the layer."},                          // 106
    {L"Size Y", L"Size Y.\n\nDrag to set the height of the layer."},                         // 107
    {L"Rotation X", L"Rotation X.\n\nDrag to turn the layer around the X axis."},            // 108
    {L"Rotation Y", L"Rotation Y.\n\nDrag to turn the layer around the Y axis."},            // 109
    {L"Rotation Z", L"Rotation Z.\n\nDrag to turn the layer around the Z axis."},            // 110
    {L"No priority", L"No priority.\n\nThe layer takes the next free place in the stack."},  // 111
    {L"Foreground priority",
     L"Foreground priority.\n\nThe layer is always drawn above the layers of normal priority."}, // 112
    {L"Backgroung priority",
     L"Background priority.\n\nThe layer is always drawn below the layers of normal priority."}, // 113
    {L"Plane mapping", L"Plane mapping.\n\nThe visual is drawn on a flat plane."},               // 114
    {L"Cube mapping", L"Cube mapping.\n\nThe visual is drawn on the faces of a cube."},          // 115
    {L"Sphere mapping", L"Sphere mapping.\n\nThe visual is wrapped around a sphere."},           // 116
    {L"Flash text", L"Enter Flash text.\n\n This text will be displayed in the flash animation. The maximum "
                    L"string size depends on the animation."},                                          // 117
    {L"Mixing presets", L"Mixing presets.\n\nChoose a stored set of mixing parameters for the layer."}, // 118
    {L"Position presets", L"Position presets.\n\nChoose a stored position and size for the layer."},    // 119
    {L"Mixing copy modes",
     L"Mixing copy modes.\n\nChoose how the layer is combined with the layers below it."}, // 120
    {L"Previous visual",
     L"Previous visual.\n\nReplaces the layer's visual by the previous one of the library."},         // 121
    {L"Next visual", L"Next visual.\n\nReplaces the layer's visual by the next one of the library."}, // 122
    {L"Previous effect",
     L"Previous effect.\n\nReplaces the layer's effect by the previous one of the list."},             // 123
    {L"Next effect", L"Next effect.\n\nReplaces the layer's effect by the next one of the list."},     // 124
    {L"Previous Surface", L"Previous Surface.\n\nSends the layer to the previous output surface."},    // 125
    {L"Next Surface", L"Next Surface.\n\nSends the layer to the next output surface."},                // 126
    {L"Select an effect", L"Select an effect.\n\nChoose the effect applied to the layer."},            // 127
    {L"Previous transition", L"Previous transition.\n\nChooses the previous transition of the list."}, // 128
    {L"Next transition", L"Next transition.\n\nChooses the next transition of the list."},             // 129
    {L"Assign to selected layer",
     L"Assign to selected layer.\n\nTriggered cells play on the selected layer."},                    // 130
    {L"Assign to layer 1", L"Assign to layer 1.\n\nTriggered cells play on layer 1."},                // 131
    {L"Assign to layer 2", L"Assign to layer 2.\n\nTriggered cells play on layer 2."},                // 132
    {L"Assign to layer 3", L"Assign to layer 3.\n\nTriggered cells play on layer 3."},                // 133
    {L"Assign to layer 4", L"Assign to layer 4.\n\nTriggered cells play on layer 4."},                // 134
    {L"Assign to layer 5", L"Assign to layer 5.\n\nTriggered cells play on layer 5."},                // 135
    {L"Assign to layer 6", L"Assign to layer 6.\n\nTriggered cells play on layer 6."},                // 136
    {L"Assign to layer 7", L"Assign to layer 7.\n\nTriggered cells play on layer 7."},                // 137
    {L"Assign to layer 8", L"Assign to layer 8.\n\nTriggered cells play on layer 8."},                // 138
    {L"Enable Output", L"Enable Output.\n\nSwitches the layer's output on or off."},                  // 139
    {L"Select a bank", L"Select a bank.\n\nClick a tab to show and trigger the cells of that bank."}, // 140
    {L"Previous bank", L"Previous bank.\n\nMakes the previous bank the active one."},                 // 141
    {L"Next bank", L"Next bank.\n\nMakes the next bank the active one."},                             // 142
    {L"Select one bank", L"Select one bank.\n\nMakes this bank the active one."},                     // 143
    {L"Edit a cell", L"Edit a cell.\n\nShows the parameters of the cell in the parameter panel."},    // 144
    {L"CPU/GPU meter",
     L"Gives real-time informations about the Main (CPU) and Graphical (GPU) processing units "
     L"activity.\n\nThe GPU value indicates the number of frames per second the graphical engine is running "
     L"at. \n\nIn fullscreen mode, an extra value on right of the GPU meter gives the display device's "
     L"refresh frequency. \n\nIdeally, the current value on the left should be as close as possible to this "
     L"value, to keep the animation as smooth as possible."}, // 145
    {L"Edit the layer",
     L"Edit the layer.\n\nShows the parameters of the layer in the parameter panel."}, // 146
    {L"Edit the mixer",
     L"Edit the mixer.\n\nShows the parameters of the mixer in the parameter panel."},                 // 147
    {L"Delete the mixer", L"Delete the mixer.\n\nRemoves the mixer from the stack of layers."},        // 148
    {L"Preview Deck A", L"Preview Deck A.\n\nShows the composition of Deck A in the master preview."}, // 149
    {L"Preview Deck B", L"Preview Deck B.\n\nShows the composition of Deck B in the master preview."}, // 150
    {L"Route to Deck A", L"Route to Deck A.\n\nSends the layer to Deck A of the crossfader."},         // 151
    {L"Route to Deck B", L"Route to Deck B.\n\nSends the layer to Deck B of the crossfader."},         // 152
    {L"Full Deck A",
     L"Full Deck A.\n\nFades the crossfader all the way to Deck A in the crossfader fade time."}, // 153
    {L"Full Deck B",
     L"Full Deck B.\n\nFades the crossfader all the way to Deck B in the crossfader fade time."}, // 154
    {L"Insert a mixer above the selected layer", L"Insert a mixer above the selected layer.\n\nThe layers "
                                                 L"below the mixer are mixed with its crossfader."}, // 155
    {L"Crossfader", L"Crossfader.\n\nDrag to fade between Deck A and Deck B."},                      // 156
    {L"Crossfader Fade Time", L"This is the time for fading between Deck A and Deck B when the Full Deck A "
                              L"or Full Deck B is pressed."}, // 157
    {nullptr, nullptr},                                       // 158
    {nullptr, nullptr},                                       // 159
    {nullptr, nullptr},                                       // 160
    {nullptr, nullptr},                                       // 161
    {nullptr, nullptr},                                       // 162
    {nullptr, nullptr},                                       // 163
    {nullptr, nullptr},                                       // 164
    {nullptr, nullptr},                                       // 165
    {nullptr, nullptr},                                       // 166
    {nullptr, nullptr},                                       // 167
    {L"Show/Hide Cross Fader Transition Panel",
     L"Show/Hide Cross Fader Transition Panel.\n\nShows the transition presets of the crossfader."}, // 168
    {L"Show/Hide Action Recorder Settings",
     L"Show/Hide Action Recorder Settings.\n\nShows the settings of the action recorder."}, // 169
    {L"Start/Stop Recording Actions", L"Start/Stop Recording Actions.\n\nWhile recording, triggers and "
                                      L"parameter changes are stored with their time."}, // 170
    {L"Play/Pause Recorded Actions",
     L"Play/Pause Recorded Actions.\n\nPlays the recorded actions again at their recorded times."}, // 171
    {L"Stop Playing Recorded Actions",
     L"Stop Playing Recorded Actions.\n\nStops the playback of the recorded actions."}, // 172
    {L"Turn Auto Preview On/Off",
     L"Turn Auto Preview On or Off.\n\nWhen an item is selected in the browser, the preview will immediately "
     L"start previewing this item if the auto preview is enabled. If disabled, an item can still be "
     L"previewed via drag and drop or via double click.\n\nThe previewer will automaticly stop previewing if "
     L"the preview panel is out of focus for a certain period of time."}, // 173
    {L"Enable/Disable Audio for the Preview",
     L"Enable/Disable Audio for the Preview.\n\nPlays or mutes the sound of the previewed item."}, // 174
    {L"Play/Pause Preview", L"Play/Pause Preview.\n\nStarts or pauses the previewed item."},       // 175
    {L"Stop Preview", L"Stop Preview.\n\nStops the previewed item and rewinds it."},               // 176
    {L"Browser previewer", L"Browser previewer.\n\nShows the item selected in the browser."},      // 177
    {L"Show/Hide browser",
     L"Show/Hide browser.\n\nShows or hides the browser of visuals, effects and transitions."}, // 178
    {L"Show/Hide Midi Keyboard",
     L"Show/Hide Midi Keyboard.\n\nShows or hides the keyboard view of the cells."},              // 179
    {L"Show/Hide Cell Matrix", L"Show/Hide Cell Matrix.\n\nShows or hides the matrix of cells."}, // 180
    {L"Open Tessaplanar", L"Open the Tessaplanar. You can then edit your output mapping. It is recommended "
                          L"to close Tessaplanar during live show"}, // 181
    {L"Autoplay Settings",
     L"Autoplay Settings.\n\nSets how often automatic play triggers a new cell."}, // 182
    {L"Autoplay on/off",
     L"Autoplay on/off.\n\nWhen on, Morvane triggers cells on its own at the autoplay tempo."}, // 183
    {L"Beats per minute", L"Beats per minute.\n\nClick in rhythm to tap the tempo; the value drives the "
                          L"automatic play and the tempo-synchronised parameters."}, // 184
};

// Ties the table's length to the highest region number the class declares, so that a region
// accepted by known() can't index past the end. Row 0 is an unused filler that lets region n sit
// at index n, hence the + 1: the filler and regions 1 to 184 make 185 rows. A region added at the
// end needs a new row and a higher kLastRegion together, or the build stops here. Only the count
// is checked: two swapped rows would still compile and show each other's texts, so the number in
// the comment after each row is the guide when editing.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == ContextHelpProvider::kLastRegion + 1);

// The first region whose text is generated instead of stored. It is used both to detect a preset
// region and to work out its number, so moving it shifts the numbering as well. The null rows in
// kRows have to cover the same span: a null row outside the preset range would be read as text,
// while a filled row inside it would never be shown.
constexpr ContextHelpRegion kFirstPreset = 158;
// The last preset region, itself included, so 158 to 167 give ten presets. Region 168 is read from
// the table again. Extending the range means taking over the regions that follow, whose rows
// already hold texts of their own.
constexpr ContextHelpRegion kLastPreset = 167;

// Builds the text of a preset region from its number, for both the tooltip and the help text, so
// the two are identical for presets. It doesn't check its argument: the callers call it only after
// testing that the region lies between kFirstPreset and kLastPreset. Outside that range it would
// still produce a text, but with a number that belongs to no preset, such as 0 for region 157.
std::wstring presetText(ContextHelpRegion region)
{
    // Room for 120 wide characters, counting the terminator. The longest result, "Transition
    // preset 10", takes 20 characters plus the terminator, so the text is never cut short and the
    // result of swprintf needs no check. A much longer format would change that, since swprintf
    // reports a negative value when the output doesn't fit.
    wchar_t buffer[120];
    // Presets are numbered from 1, so the value subtracted is one less than the first preset
    // region, 157. Region 158 gives 158 - 157 = 1, "Transition preset 1", and region 167 gives 10.
    // The second argument is a count of wide characters, not of bytes, and must match the array's
    // length; sizeof(buffer) would be too large here because a wchar_t takes more than one byte on
    // the usual desktop platforms.
    std::swprintf(buffer, 120, L"Transition preset %d", region - (kFirstPreset - 1));
    // The return type makes a std::wstring from the characters up to the terminator. That copy is
    // what lets the text outlive the local array, which is gone once the function returns.
    return buffer;
}

// Tells whether a region may be looked up at all. Both public lookups call it before anything
// else, and the indexing into kRows relies on it, as the array access itself checks no bounds. It
// also returns true for the preset regions, although their rows are null, so passing this test
// alone is not enough to read a row.
bool known(ContextHelpRegion region)
{
    // Both ends are included. The upper bound matches the static_assert on the table, so region
    // 184 is the last one accepted and 185 is refused. The lower bound has to stay above 0,
    // because row 0 holds null pointers and no later test filters it out.
    return region >= ContextHelpProvider::kFirstRegion && region <= ContextHelpProvider::kLastRegion;
}
} // namespace

// Returns the short text for a region, or an empty string when there is none to show. The special
// cases are tested from the outside in: unknown regions and region 1 first, then the formatted
// presets, then the one translated tooltip, and the plain table read last. An empty result
// therefore doesn't tell the caller whether the region is unknown or simply has no tooltip.
std::wstring ContextHelpProvider::GetToolTip(ContextHelpRegion region)
{
    // Region 1, the cells, is a valid region that deliberately yields no tooltip, though
    // GetRegionText still returns its help paragraph. An out-of-range number such as 185 ends here
    // too, before it can be used as an index.
    if (!known(region) || region == 1)
        return std::wstring();
    // Must come before the table reads below. The rows of 158 to 167 hold null pointers, and
    // passing one to wxGetTranslation or to the std::wstring constructor would not give an empty
    // string but undefined behaviour.
    if (region >= kFirstPreset && region <= kLastPreset)
        return presetText(region);
    // The tooltip of region 2 is looked up in the loaded translation catalogs, with the wording in
    // the table as the key. When no catalog has an entry for it, wxGetTranslation gives back the
    // wording itself, so the tooltip still appears. Changing that wording in kRows also changes
    // the key, and an existing translation would then no longer be found. The help text of the
    // same region is returned by GetRegionText as it stands in the table.
    if (region == 2)
        return wxGetTranslation(kRows[region].toolTip).ToStdWstring();
    // By now the region is in range, is not a preset and is neither 1 nor 2, so it is 3 to 157 or
    // 168 to 184. These rows have a non-null tooltip, which the implicit conversion to
    // std::wstring requires. A new region must not be given a null tooltip as a way of saying
    // "none"; it needs an empty literal or an early return like the one for region 1.
    return kRows[region].toolTip;
}

// Returns the longer help paragraph for a region. It follows the path of GetToolTip without two of
// its exceptions: region 1 gets its stored text, and no region goes through translation.
std::wstring ContextHelpProvider::GetRegionText(ContextHelpRegion region)
{
    // An unknown region gives an empty string rather than an error, so a caller can pass a number
    // without testing it first and show nothing when the result is empty.
    if (!known(region))
        return std::wstring();
    // The same guard as in GetToolTip, needed here because the text pointers of these rows are
    // null as well. Both methods rely on the same two constants, so a change to the preset range
    // reaches them together. For region 160, for instance, both return "Transition preset 3".
    if (region >= kFirstPreset && region <= kLastPreset)
        return presetText(region);
    // Reached for 1 to 157 and 168 to 184, whose text is non-null. The line breaks inside the
    // literal are passed on unchanged, so whatever displays the paragraph receives the blank lines
    // as "\n\n".
    return kRows[region].text;
}

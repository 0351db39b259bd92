// The main window's event table: every menu command, toolbar click, slider move, timer tick and
// window event, by identifier. Resource identifiers are looked up by name as the table is built.
#include <wx/menu.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "UI/LXFrame.h"

// The program's own events go first: the table below refers to them.
wxDEFINE_EVENT(wxEVT_START, wxCommandEvent);
// Both events get their type number from wxWidgets while the program starts, so the number must
// not be stored or assumed equal between runs. The table binds this one to LXFrame::onIdle through
// wx__DECLARE_EVT0, which takes no identifier: the event reaches the handler whatever identifier
// its sender gave it. The menu and button entries match on type and identifier together, which is
// why ID_MENU_FULLSCREEN can stand there twice, once as a menu command and once as a toggle
// button, with the same handler. The timer entries match the plain numbers 1 to 6, so the frame's
// timers must be created with those identifiers.
wxDEFINE_EVENT(wxEVT_DO_IDLE, wxCommandEvent);

// Every kind of scroll event of a slider goes to one handler.
#define LX_EVT_SLIDER(name, handler)                                                                         \
    EVT_COMMAND_SCROLL_TOP(XRCID(name), handler)                                                             \
    EVT_COMMAND_SCROLL_BOTTOM(XRCID(name), handler)                                                          \
    EVT_COMMAND_SCROLL_LINEUP(XRCID(name), handler)                                                          \
    EVT_COMMAND_SCROLL_LINEDOWN(XRCID(name), handler)                                                        \
    EVT_COMMAND_SCROLL_PAGEUP(XRCID(name), handler)                                                          \
    EVT_COMMAND_SCROLL_PAGEDOWN(XRCID(name), handler)                                                        \
    EVT_COMMAND_SCROLL_THUMBTRACK(XRCID(name), handler)                                                      \
    EVT_COMMAND_SCROLL_THUMBRELEASE(XRCID(name), handler)                                                    \
    EVT_COMMAND_SCROLL_CHANGED(XRCID(name), handler)

// clang-format off
wxBEGIN_EVENT_TABLE(LXFrame, wxFrame)
    EVT_TIMER(3, LXFrame::onTimerLabel)
    EVT_TIMER(2, LXFrame::onTimerCode)
    EVT_TIMER(1, LXFrame::onTimer)
    EVT_TIMER(5, LXFrame::onStartFullScreenTimer)
    EVT_TIMER(4, LXFrame::onTimeCodeValueUpdate)
    EVT_TIMER(6, LXFrame::onTimeCodeReset)

    EVT_MENU_OPEN(LXFrame::onUpdateMenu)
    wx__DECLARE_EVT0(wxEVT_START, wxCommandEventHandler(LXFrame::OnStartEvent))
    wx__DECLARE_EVT0(wxEVT_DO_IDLE, wxCommandEventHandler(LXFrame::onIdle))
    EVT_CLOSE(LXFrame::onClose)
    EVT_SIZE(LXFrame::onSize)

    EVT_TOGGLEBUTTON(XRCID("ID_MODE_MIXER"), LXFrame::onMixerMode)
    EVT_TOGGLEBUTTON(XRCID("ID_MODE_LX"), LXFrame::onLXMode)
    EVT_TOGGLEBUTTON(XRCID("ID_MODE_LATCH"), LXFrame::onLatchChanged)
    EVT_TOGGLEBUTTON(XRCID("ID_MODE_HOLD"), LXFrame::onHoldChanged)
    EVT_TOGGLEBUTTON(XRCID("ID_MODE_CLEAR"), LXFrame::onClearChanged)
    EVT_TOGGLEBUTTON(XRCID("ID_BLACKOUT"), LXFrame::onBlackoutChanged)
    EVT_TOGGLEBUTTON(XRCID("ID_BTN_SHOW_BROWSER"), LXFrame::onBrowserShow)
    EVT_TOGGLEBUTTON(XRCID("ID_BTN_SHOW_KEYS"), LXFrame::onKeysShow)
    EVT_TOGGLEBUTTON(XRCID("ID_BTN_SHOW_MATRIX"), LXFrame::onMatrixShow)
    EVT_TOGGLEBUTTON(XRCID("ID_OPEN_TESSAPLANAR"), LXFrame::onOpenTessaplanar)

    LX_EVT_SLIDER("ID_VOLUME_SLIDER", LXFrame::onVolumeSlider)
    LX_EVT_SLIDER("ID_VOLUME_OUTPUT_SLIDER", LXFrame::onVolumeOutputSlider)

    EVT_TOGGLEBUTTON(XRCID("ID_EVTRECTLB_SETTINGS"), LXFrame::onEventRecorder)
    EVT_TOGGLEBUTTON(XRCID("ID_EVTRECTLB_RECORD"), LXFrame::onEventRecorderRecord)
    EVT_TOGGLEBUTTON(XRCID("ID_EVTRECTLB_PLAYPAUSE"), LXFrame::onEventRecorderPlay)
    EVT_TOGGLEBUTTON(XRCID("ID_EVTRECTLB_STOP"), LXFrame::onEventRecorderStop)
    EVT_TOGGLEBUTTON(XRCID("ID_TIMECODE_WARNING"), LXFrame::OnLeftTimeCodeDown)
    EVT_CHOICE(XRCID("ID_EVTRECTLB_RECORDINGLIST"), LXFrame::onEventRecordingList)

    EVT_MENU(XRCID("ID_NEW"), LXFrame::OnNew)
    EVT_MENU(XRCID("ID_LOAD"), LXFrame::OnLoad)
    EVT_MENU(XRCID("ID_SAVE"), LXFrame::OnSave)
    EVT_MENU(XRCID("ID_SAVEAS"), LXFrame::OnSaveAs)
    EVT_MENU(XRCID("ID_LOAD_MAPPING_TEMPLATE"), LXFrame::OnLoadMappingTemplate)
    EVT_MENU(XRCID("ID_SAVE_MAPPING_TEMPLATE"), LXFrame::OnSaveMappingTemplate)
    EVT_MENU(XRCID("ID_PREFERENCE_MENU"), LXFrame::onPreferences)
    EVT_MENU(XRCID("ID_PREFERENCE_MENU_MAC"), LXFrame::onPreferences)
    EVT_MENU_RANGE(LXFrame::kFirstRecentProjectId, LXFrame::kLastRecentProjectId, LXFrame::OnMRUSelected)
    EVT_MENU(XRCID("ID_QUIT"), LXFrame::onQuit)
    EVT_MENU(XRCID("ID_QUIT_MAC"), LXFrame::onQuit)

    EVT_MENU(XRCID("ID_MENU_UNDO"), LXFrame::onUndo)
    EVT_MENU(XRCID("ID_MENU_REDO"), LXFrame::onRedo)
    EVT_MENU(XRCID("ID_MENU_CUT"), LXFrame::onCut)
    EVT_MENU(XRCID("ID_MENU_COPY"), LXFrame::onCopy)
    EVT_MENU(XRCID("ID_MENU_PASTE"), LXFrame::onPaste)
    EVT_MENU(XRCID("ID_MENU_REMOVE_VISUAL"), LXFrame::onRemoveVisual)
    EVT_MENU(XRCID("ID_MENU_REMOVE_EFFECT"), LXFrame::onRemoveEffect)
    EVT_MENU(XRCID("ID_MENU_PURGE"), LXFrame::onPurge)
    EVT_UPDATE_UI(XRCID("ID_MENU_UNDO"), LXFrame::onUpdateEditEntry)
    EVT_UPDATE_UI(XRCID("ID_MENU_REDO"), LXFrame::onUpdateEditEntry)
    EVT_UPDATE_UI(XRCID("ID_MENU_CUT"), LXFrame::onUpdateEditEntry)
    EVT_UPDATE_UI(XRCID("ID_MENU_COPY"), LXFrame::onUpdateEditEntry)
    EVT_UPDATE_UI(XRCID("ID_MENU_PASTE"), LXFrame::onUpdateEditEntry)
    EVT_MENU(XRCID("ID_MENU_HOST_PLAY"), LXFrame::onHostTransportPlay)
    EVT_MENU(XRCID("ID_MENU_HOST_STOP"), LXFrame::onHostTransportStop)

    EVT_MENU(XRCID("ID_MENU_FULLSCREEN"), LXFrame::onFullscreen)
    EVT_MENU(XRCID("ID_MENU_SHOW_HIDE_MATRIX"), LXFrame::onShowHideMatrix)
    EVT_MENU(XRCID("ID_MENU_EXTRACT_MATRIX"), LXFrame::onExtractMatrix)
    EVT_MENU(XRCID("ID_MENU_SHOW_HIDE_KEYBOARD"), LXFrame::onShowHideKeyboard)
    EVT_MENU(XRCID("ID_MENU_EXTRACT_KEYBOARD"), LXFrame::onExtractKeyboard)
    EVT_MENU(XRCID("ID_MENU_RESET_PERSPECTIVE"), LXFrame::onResetPerspective)
    EVT_MENU(XRCID("ID_MENU_SHOW_HIDE_BROWSER"), LXFrame::onShowHideBrowser)
    EVT_MENU(XRCID("ID_MATRIX_SIZE"), LXFrame::onMatrixSize)
    EVT_MENU(XRCID("ID_EDIT_MIDI_MAPPING"), LXFrame::onEditMidiMapping)
    EVT_MENU(XRCID("ID_EDIT_KEYBOARD_MAPPING"), LXFrame::onEditKeyboardMapping)
    EVT_MENU(XRCID("ID_EDIT_OSC_MAPPING"), LXFrame::onEditOscMapping)
    EVT_MENU(XRCID("ID_MENU_SELECTEDLAYER"), LXFrame::onMapSelectedLayer)
    EVT_MENU(XRCID("ID_MENU_OPEN_TESSAPLANAR"), LXFrame::onOpenTessaplanar)
    EVT_MENU(XRCID("ID_MENU_CLEARMAPPING"), LXFrame::onClearMapping)
    EVT_MENU(XRCID("ID_MENU_EVENTRECORDER"), LXFrame::onEventRecorder)
    EVT_TOGGLEBUTTON(XRCID("ID_MENU_FULLSCREEN"), LXFrame::onFullscreen)
    EVT_MENU(XRCID("ID_MENU_MODE_MIXER"), LXFrame::onMixerMode)
    EVT_MENU(XRCID("ID_MENU_MODE_LX"), LXFrame::onLXMode)

    EVT_MENU(XRCID("ID_MENU_TESSAPLANAR_QUICKSTART"), LXFrame::OnTessaplanarGettingStarted)
    EVT_MENU(XRCID("ID_MENU_DOCDOC"), LXFrame::OnReferenceManual)
    EVT_MENU(XRCID("ID_MENU_DOCRELEASE"), LXFrame::OnReleaseNotes)
    EVT_MENU(XRCID("ID_MENU_ZENTILCONNECT_QUICKSTART"), LXFrame::OnZentilConnectQuickstartGuide)
    EVT_MENU(XRCID("ID_MENU_SITE"), LXFrame::OnGotoWebSite)
    EVT_MENU(XRCID("ID_MENU_SHOP"), LXFrame::OnGotoShop)

    EVT_MENU(wxID_ABOUT, LXFrame::onAbout)

    EVT_TOGGLEBUTTON(XRCID("ID_AUDIO_OUTPUT_BUTTON"), LXFrame::onZentilConnectOutput)
wxEND_EVENT_TABLE()
    // clang-format on

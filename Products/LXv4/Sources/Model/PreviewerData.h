#pragma once

class Effect;
class SourceController;
class Transition;
class VisualSource;
namespace LXv4
{
class Cell;
}

// What the source previewer plays, shared between the previewer on the UI thread and its render
// graph on the engine thread. The previewer's record is guarded by the one process-wide previewer
// mutex (Lock/Unlock, not recursive): the UI thread holds it whenever it changes the visual, the
// state, the ended flag or resets the record, and copies a previewed cell's values into the
// record under it on its tick; the engine thread holds it while it copies the record in either
// direction and while it stores its controllers. Volume, playback mode, the wanted position and
// position changed are single values the UI writes without the lock; restart request and position
// changed are cleared by the engine without it. The engine never reads a cell: only this record.
class PreviewerData
{
public:
    enum ContentKind
    {
        CK_None = 0,
        CK_Visual = 1,
        CK_Effect = 2,
        CK_Transition = 3,
        CK_Cell = 4
    };
    enum State
    {
        ST_NothingLoaded = 0,
        ST_Stopped = 1,
        ST_Playing = 2,
        ST_Paused = 3
    };

    PreviewerData() = default;
    virtual ~PreviewerData() = default;
    PreviewerData(const PreviewerData&) = delete;
    PreviewerData& operator=(const PreviewerData&) = delete;

    static void Lock();
    static void Unlock();

    // Every field to its default but the two controllers.
    void Reset();
    // Every field but position, ended and the main controller (the engine takes the UI's record).
    void CopyFrom(PreviewerData& other);
    // Position and ended (the engine gives its results back).
    void CopySomeDataBackFromEngineThread(PreviewerData& other);
    // A cell's visual, effect, transition and values, content kind 4; UI thread, under the lock.
    void CopyFrom(LXv4::Cell& cell);
    Effect* GetEffect() const { return effect; }
    bool IsPlayingOrPaused() const { return state == ST_Playing || state == ST_Paused; }

    VisualSource* visual = nullptr;
    int contentKind = CK_None;
    LXv4::Cell* cell = nullptr; // identifies the previewed cell; only the UI thread reads it
    int playbackMode = 0;
    float speed = 1.0f;
    float loopStart = 0.0f;
    float loopEnd = 1.0f;
    float volume = 0.0f;
    int timeCodeOffset = 0;
    double position = 0.0; // engine
    bool ended = false;    // engine
    Effect* effect = nullptr;
    float effectParameters[4] = {0, 0, 0, 0};
    Transition* transition = nullptr;
    float transitionParameters[4] = {0, 0, 0, 0};
    VisualSource* secondVisual = nullptr;
    SourceController* secondController = nullptr; // engine
    int copyMode = 0;
    float transparency = 1.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    float maskCentre = 0.0f, maskWidth = 0.0f, maskSmoothing = 0.0f;
    int maskingMode = 0;
    bool restartRequest = false;
    float wantedPosition = 0.0f;
    bool positionChanged = false;
    int state = ST_NothingLoaded;
    SourceController* mainController = nullptr; // engine
};

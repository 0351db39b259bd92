#pragma once

class MoviePlayer;
struct SCFrame;

// One outstanding frame request to a movie player's worker. The controller asks for a frame at a
// time, goes on with its frame and takes the picture once the worker has finished; it waits only
// when it has nothing else to show. Engine thread only.
class FrameServer
{
public:
    // Refused while a request is pending or for a frame without a player frame. The time is
    // clamped to the player's duration and written back.
    bool SetRequest(MoviePlayer& player, SCFrame& frame, double& time);
    bool HasRequest() const { return requested_ && player_; }
    // The player's worker is done with the request.
    bool IsCompleted() const;
    void WaitForCompletion();
    // How long the player's worker took for its last request, in seconds.
    double GetRequestTime() const;
    SCFrame* GetFrame() const { return frame_; }
    void ClearRequest();

private:
    bool requested_ = false;
    MoviePlayer* player_ = nullptr; // not owned
    SCFrame* frame_ = nullptr;      // not owned: the controller's pool
};

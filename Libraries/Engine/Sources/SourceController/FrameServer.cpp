/*
 * Tracks a single frame request from SetRequest until ClearRequest, which must come before the
 * next one is accepted, even when the player has finished.
 */
#include "SourceController/FrameServer.h"

#include <algorithm>

#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "SourceController/SCFrame.h"

bool FrameServer::SetRequest(MoviePlayer& player, SCFrame& frame, double& time)
{
    if (requested_ || player_ || !frame.playerFrame)
        return false;
    player_ = &player;
    frame_ = &frame;
    // The inner max keeps the upper bound from falling below 0, as clamp requires. With a duration
    // of 10, a time of 12 becomes 10.
    time = std::clamp(time, 0.0, std::max(0.0, player.GetDuration()));
    player.RequestFrame(*frame.playerFrame, time);
    requested_ = true;
    return true;
}

bool FrameServer::IsCompleted() const
{
    // No request counts as completed.
    return !player_ || !player_->IsWaitingForFrame();
}

void FrameServer::WaitForCompletion()
{
    if (requested_ && player_)
        player_->WaitForFrame();
}

double FrameServer::GetRequestTime() const
{
    return player_ ? player_->GetLastResolutionTime() : 0.0;
}

void FrameServer::ClearRequest()
{
    // The player is told first, while both pointers are still known.
    if (player_ && frame_ && frame_->playerFrame)
        player_->EndRequestFrame(*frame_->playerFrame);
    requested_ = false;
    player_ = nullptr;
    frame_ = nullptr;
}

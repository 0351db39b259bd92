#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Framework/Path.h"
#include "Framework/T_Singleton.h"

// A composition the program can play: the composition file and the path its visual source goes
// by (the full path, aliases resolved).
class QuartzComposerPlayer
{
public:
    QuartzComposerPlayer(const Path& file, bool initialised);
    const Path& GetFilePath() const { return file_; }
    const Path& GetPath() const { return path_; }
    bool IsInitialised() const { return initialised_; }

private:
    Path file_;
    Path path_;
    bool initialised_;
};

// The compositions of the user's folder ("userres:Quartz Composer/Visuals/") and the built-in
// ones, each in load order. Filled by the composition renderer at start-up; in this build nothing
// renders compositions, so both lists stay empty unless a test fills them. UI thread only.
class QuartzComposerService : public T_Singleton<QuartzComposerService>
{
public:
    using PlayerList = std::vector<std::unique_ptr<QuartzComposerPlayer>>;

    const PlayerList& GetUserCompositions() const { return user_; }
    const PlayerList& GetBuiltInCompositions() const { return builtIn_; }
    void AddUserComposition(std::unique_ptr<QuartzComposerPlayer> player)
    {
        user_.push_back(std::move(player));
    }
    void AddBuiltInComposition(std::unique_ptr<QuartzComposerPlayer> player)
    {
        builtIn_.push_back(std::move(player));
    }
    // The first initialised player, user compositions first, whose file name equals the text
    // exactly; null when none.
    QuartzComposerPlayer* FindByName(const wchar_t* fileName) const;
    void Close()
    {
        user_.clear();
        builtIn_.clear();
    }

private:
    PlayerList user_;
    PlayerList builtIn_;
};

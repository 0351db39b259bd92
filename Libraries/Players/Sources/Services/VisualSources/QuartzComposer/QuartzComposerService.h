#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Framework/Path.h"
#include "Framework/T_Singleton.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerPlayer.h"

class OSXAVMoviePlayer;
namespace GPU
{
class Renderer;
class WorkerTextures;
} // namespace GPU

// Unpacks a zip archive into a folder without overwriting: folder entries are made with their
// permission bits, a file entry is written (through the safe save) only when no file of that name
// exists. Entries named with ".." or from the root are refused (logged) and skipped. False when
// the archive or the folder is missing or an entry cannot be read or written.
bool CopyDefaultVisuals(const Path& archive, const Path& folder);

// Every composition the program offers and every composition source alive: at start-up it unpacks
// the default compositions into the user's folder and opens the compositions of that folder and of
// the built-in list (with their snapshot pictures), in the order the source browser shows them. It
// hands the renderer to every composition source, and the renderer with a context sharing its
// objects (GPU::WorkerTextures, made while the renderer is up) to every "AV  " movie player, so
// that those deliver their frames as textures.
//
// Threads: filled on the GUI thread at start-up; AddPlayer and RemovePlayer come from the sources'
// initialisation and closing, the renderer hooks from the engine adapter. mutex_ guards players_,
// moviePlayers_, renderer_ and workerTextures_; it is taken before a movie player's own lock.
class QuartzComposerService : public T_Singleton<QuartzComposerService>
{
public:
    using PlayerList = std::vector<std::unique_ptr<QuartzComposerPlayer>>;

    QuartzComposerService();
    ~QuartzComposerService() override;

    bool Init() { return true; }
    void Close();
    bool LoadCompositionsFromResources(const Path& list);
    bool CopyDefaultCompositionsInFolder(const Path& archive, const Path& folder);
    bool LoadCompositionsFromFolder(const Path& folder);

    void AddPlayer(QuartzComposerPlayer* player);
    void RemovePlayer(QuartzComposerPlayer& player);
    void AddPlayer(OSXAVMoviePlayer* player);
    void RemovePlayer(OSXAVMoviePlayer& player);
    bool OnRendererInit(GPU::Renderer& renderer);
    void OnRendererClose();

    const PlayerList& GetUserCompositions() const { return user_; }
    const PlayerList& GetBuiltInCompositions() const { return builtIn_; }
    void AddUserComposition(std::unique_ptr<QuartzComposerPlayer> player);
    void AddBuiltInComposition(std::unique_ptr<QuartzComposerPlayer> player);
    // The first registered player whose file name equals the text exactly; null when none.
    QuartzComposerPlayer* FindByName(const wchar_t* fileName) const;
    // Every registered player, in registration order.
    std::vector<QuartzComposerPlayer*> GetPlayers() const;

    // The composition file extensions (ISF): "fs" and "isf".
    static bool IsCompositionName(const std::wstring& name);

private:
    std::unique_ptr<QuartzComposerPlayer> open(const Path& path);

    mutable std::recursive_mutex mutex_;
    GPU::Renderer* renderer_ = nullptr;
    std::vector<QuartzComposerPlayer*> players_;  // not owned
    std::vector<OSXAVMoviePlayer*> moviePlayers_; // not owned
    // While the renderer is up; null when the renderer is no OpenGL one or the context failed.
    std::unique_ptr<GPU::WorkerTextures> workerTextures_;
    PlayerList builtIn_;
    PlayerList user_;
};

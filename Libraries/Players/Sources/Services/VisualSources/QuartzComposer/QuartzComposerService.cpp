/*
 * Keeps track of composition and movie players and passes the renderer on to them as it comes and
 * goes. Default compositions are unpacked from an archive; a folder or an XML list is then turned
 * into players owned by two lists. Other lists hold plain pointers to the players that register
 * themselves, so an owned player can stand in both kinds. A player registering before the renderer
 * gets it in OnRendererInit, a later one straight from AddPlayer. mutex_ guards the registrations
 * and the renderer pointer, not the owned lists.
 */
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"

#include "Files/SafeSave.h"
#include "Files/XmlInput.h"
#include "Framework/Dir.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "GPUService/WorkerTextures.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"

#include <tinyxml.h>

#include <sys/stat.h>

#include <algorithm>

namespace
{
// An entry name that stays inside the folder: relative, without "..".
bool IsInside(const std::wstring& name)
{
    if (name.empty() || name[0] == L'/')
        return false;
    size_t start = 0;
    // Each part between slashes is compared whole: "a/../b" is refused while "a..b/c" passes. The
    // <= allows one last pass over the empty part after a trailing slash.
    while (start <= name.size())
    {
        size_t end = name.find(L'/', start);
        if (end == std::wstring::npos)
            end = name.size();
        if (name.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    StringService::Native_to_MultiByte(text, out);
    return out;
}
} // namespace

// Unpacks the archive through a callback called per entry. Refused entries and files that already
// exist count as success; only a folder that cannot be made or a file that cannot be written
// reports false.
bool CopyDefaultVisuals(const Path& archive, const Path& folder)
{
    if (!archive.Exists() || !folder.IsDirectory())
        return false;
    const std::wstring base = folder.GetPath();
    return ZelResourcesService::ReadArchive(
        archive,
        [&base](const ZipFileEntry& entry, const std::vector<unsigned char>* bytes)
        {
            if (!IsInside(entry.name))
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Refused archive entry %ls: outside the folder",
                               entry.name.c_str());
                return true;
            }
            const std::wstring target = base + L"/" + entry.name;
            SysFileSystem* fs = T_Installable<SysFileSystem>::Instance();
            // An entry without bytes is treated as a folder.
            if (!bytes)
            {
                if (!fs || !fs->CreateDirRecursive(target.c_str()))
                    return false;
                // Unix permissions sit in the upper 16 bits of a zip entry's external attributes:
                // 0x41ED0000 gives 0755. When they are 0 the folder keeps the mode it was created
                // with.
                const mode_t mode = (entry.externalAttributes >> 16) & 0777;
                // The owner's rights are added whatever the archive says, since files still have
                // to be written inside: 0555 becomes 0755.
                if (mode != 0)
                    chmod(Narrow(target).c_str(), mode | S_IRWXU);
                return true;
            }
            if (Path(target).Exists())
                return true; // the user's copy stays
            // The parent folder is made here because an archive can hold a file without an entry
            // for its folder.
            const size_t slash = target.rfind(L'/');
            if (fs && slash != std::wstring::npos)
                fs->CreateDirRecursive(target.substr(0, slash).c_str());
            std::string error;
            if (!SafeSave::Save(Narrow(target),
                                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                &error))
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Cannot write %ls: %ls", target.c_str(),
                               StringService::Convert(error).c_str());
                return false;
            }
            return true;
        });
}

QuartzComposerService::QuartzComposerService() = default;

QuartzComposerService::~QuartzComposerService()
{
    // Done in the destructor's body, while mutex_ and players_ still exist: closing players may
    // call back into RemovePlayer.
    Close();
}

// The owned lists are moved into locals first, so they are already empty while the players close,
// and a second call finds nothing. The players are destroyed when the locals go out of scope.
void QuartzComposerService::Close()
{
    // The sources unregister while they close.
    PlayerList user = std::move(user_), builtIn = std::move(builtIn_);
    for (PlayerList* list : {&user, &builtIn})
        for (auto& player : *list)
            player->Close();
}

// Only the tail is lowered, so "Glow.FS" matches, and the suffixes passed in must be lower case
// themselves.
bool QuartzComposerService::IsCompositionName(const std::wstring& name)
{
    auto endsWith = [&name](const wchar_t* suffix)
    {
        const std::wstring s = suffix;
        if (name.size() < s.size())
            return false;
        std::wstring tail = name.substr(name.size() - s.size());
        StringService::ToLower(tail);
        return tail == s;
    };
    return endsWith(L".fs") || endsWith(L".isf");
}

// Asks the general source service and keeps the result only if it is a composition player. Any
// other source is closed and deleted here, so the caller gets either a player it owns or null.
std::unique_ptr<QuartzComposerPlayer> QuartzComposerService::open(const Path& path)
{
    VisualSource* source = VisualSourceService::Instance()->GetSource(path, nullptr, false);
    auto* player = dynamic_cast<QuartzComposerPlayer*>(source);
    if (!player)
    {
        if (source)
        {
            source->Close();
            delete source;
        }
        return nullptr;
    }
    return std::unique_ptr<QuartzComposerPlayer>(player);
}

// A missing folder is created first, because CopyDefaultVisuals returns false for one that is not
// there.
bool QuartzComposerService::CopyDefaultCompositionsInFolder(const Path& archive, const Path& folder)
{
    if (!folder.IsDirectory())
        if (SysFileSystem* fs = T_Installable<SysFileSystem>::Instance())
            fs->CreateDirRecursive(folder.GetPath());
    return CopyDefaultVisuals(archive, folder);
}

// False only when the folder is missing. A file that does not open is skipped, yet it still counts
// in the logged number, which is that of the matching files.
bool QuartzComposerService::LoadCompositionsFromFolder(const Path& folder)
{
    if (!folder.IsDirectory())
        return false;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Browsing Quartz Composer Visual folder: %ls", folder.GetPath());
    std::unique_ptr<Dir> dir(new Dir(folder));
    dir->GetContent(L"*");
    std::vector<std::wstring> files;
    for (std::unique_ptr<I_Iterator<Path>> it(dir->GetIterator()); !it->IsDone(); it->Next())
        if (IsCompositionName(it->CurrentItem()->GetPath()) && it->CurrentItem()->IsFile())
            files.push_back(it->CurrentItem()->GetPath());
    for (const std::wstring& file : files)
    {
        std::unique_ptr<QuartzComposerPlayer> player = open(Path(file));
        if (!player)
            continue;
        // A picture of the composition's name beside it is its snapshot.
        const size_t dot = file.rfind(L'.');
        // "Wave.fs" looks for "Wave.png". A dot is certain to be found, since IsCompositionName
        // let through only names ending in a dotted suffix.
        const Path picture(file.substr(0, dot) + L".png");
        if (picture.IsFile())
            player->LoadSnapshotFromImageFile(picture);
        AddUserComposition(std::move(player));
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Found: %d Quartz Composer Visual files",
                   static_cast<int>(files.size()));
    return true;
}

// Expects a Compositions root whose Composition children carry a path and, if wanted, a snapshot.
// Children without a path or whose file does not open are skipped; false means that the list
// itself could not be read.
bool QuartzComposerService::LoadCompositionsFromResources(const Path& list)
{
    ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance();
    if (!resources)
        return false;
    std::string utf8 = Narrow(resources->CreateBuffer(list, false));
    std::string refused;
    // Prepare has to accept the text before TinyXML parses it; an empty or refused list ends here.
    if (utf8.empty() || !XmlInput::Prepare(utf8, &refused))
        return false;
    TiXmlDocument document;
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.Error() ? nullptr : document.FirstChildElement("Compositions");
    if (!root)
        return false;
    for (const TiXmlElement* element = root->FirstChildElement("Composition"); element;
         element = element->NextSiblingElement("Composition"))
    {
        const char* path = element->Attribute("path");
        if (!path)
            continue;
        std::unique_ptr<QuartzComposerPlayer> player = open(Path(StringService::Convert(std::string(path))));
        if (!player)
            continue;
        if (const char* snapshot = element->Attribute("snapshot"))
            player->LoadSnapshotFromImageFile(Path(StringService::Convert(std::string(snapshot)), true));
        AddBuiltInComposition(std::move(player));
    }
    return true;
}

// Null is dropped, so Close can call each entry without checking it.
void QuartzComposerService::AddUserComposition(std::unique_ptr<QuartzComposerPlayer> player)
{
    if (player)
        user_.push_back(std::move(player));
}

void QuartzComposerService::AddBuiltInComposition(std::unique_ptr<QuartzComposerPlayer> player)
{
    if (player)
        builtIn_.push_back(std::move(player));
}

// Registers without taking ownership: the player must be removed before it is destroyed, as its
// own destructor does.
void QuartzComposerService::AddPlayer(QuartzComposerPlayer* player)
{
    if (!player)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    players_.push_back(player);
    if (renderer_)
        player->OnRendererInit(*renderer_);
}

// Removing a player that is not in the list changes nothing, so onClose and the destructor can
// both call this.
void QuartzComposerService::RemovePlayer(QuartzComposerPlayer& player)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    players_.erase(std::remove(players_.begin(), players_.end(), &player), players_.end());
}

// A repeated registration is ignored. The player gets the renderer and the worker textures
// together or neither, so without worker textures it is told nothing and stays on bitmaps.
void QuartzComposerService::AddPlayer(OSXAVMoviePlayer* player)
{
    if (!player)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (std::find(moviePlayers_.begin(), moviePlayers_.end(), player) != moviePlayers_.end())
        return;
    moviePlayers_.push_back(player);
    if (renderer_ && workerTextures_)
    {
        player->OnRendererInit(*renderer_);
        player->OnRendererInit(*workerTextures_);
    }
}

// Only a registered player gets OnRendererClose, so a second removal has no effect.
void QuartzComposerService::RemovePlayer(OSXAVMoviePlayer& player)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = std::find(moviePlayers_.begin(), moviePlayers_.end(), &player);
    if (found == moviePlayers_.end())
        return;
    moviePlayers_.erase(found);
    // Its textures go while the context they were made in is still there.
    player.OnRendererClose();
}

bool QuartzComposerService::OnRendererInit(GPU::Renderer& renderer)
{
    // Held while the players are called, and a composition player then takes its frameMutex_. A
    // player must therefore not call into this service with frameMutex_ held, or the two threads
    // could block each other.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    renderer_ = &renderer;
    for (QuartzComposerPlayer* player : players_)
        player->OnRendererInit(renderer);
    // Without a context of their own the movie players stay on bitmaps, which the engine uploads.
    workerTextures_ = GPU::WorkerTextures::Create(renderer);
    // Failing to get worker textures is only logged: composition players already have the
    // renderer, and the result is still true.
    if (!workerTextures_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Movie players: no context sharing the renderer's, frames stay bitmaps");
    else
        for (OSXAVMoviePlayer* player : moviePlayers_)
        {
            player->OnRendererInit(renderer);
            player->OnRendererInit(*workerTextures_);
        }
    return true;
}

// Clearing renderer_ first means that a player registered after this is given no renderer until
// the next OnRendererInit.
void QuartzComposerService::OnRendererClose()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    renderer_ = nullptr;
    for (QuartzComposerPlayer* player : players_)
        player->OnRendererClose();
    for (OSXAVMoviePlayer* player : moviePlayers_)
        player->OnRendererClose();
    // Last, because the movie players let go of their textures in the loop above and need this
    // context for it.
    workerTextures_.reset();
}

// Compares with the GetName of each player's path exactly, including case, and returns the first
// match in order of registration. The player is not owned by the caller.
QuartzComposerPlayer* QuartzComposerService::FindByName(const wchar_t* fileName) const
{
    if (!fileName)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (QuartzComposerPlayer* player : players_)
        if (std::wstring(player->GetFilePath().GetName()) == fileName)
            return player;
    return nullptr;
}

// Returns a copy of the list, so the caller can walk it without mutex_ while players come and go.
// The pointers themselves do not keep the players alive.
std::vector<QuartzComposerPlayer*> QuartzComposerService::GetPlayers() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return players_;
}

#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"

QuartzComposerPlayer::QuartzComposerPlayer(const Path& file, bool initialised)
    : file_(file), path_(file.GetPath(), false), initialised_(initialised)
{
}

QuartzComposerPlayer* QuartzComposerService::FindByName(const wchar_t* fileName) const
{
    if (!fileName)
        return nullptr;
    for (const PlayerList* list : {&user_, &builtIn_})
        for (const auto& player : *list)
            if (player->IsInitialised() && std::wstring(player->GetFilePath().GetName()) == fileName)
                return player.get();
    return nullptr;
}

/*
 * Draws ids and keeps the process-wide books on which are taken. ClaimNewID avoids both live and
 * reserved ids, while ClaimID checks a wanted id against the live ones only, so that an object
 * read from a file can take the id reserved for it. Reservations and scratch scopes change these
 * books for their own lifetime and undo the change when destroyed.
 */
#include "Model/IDService.h"

#include "LibBase/System/Debug/TQLog.h"

#include <cstdlib>
#include <ctime>
#include <set>

namespace TQ
{

namespace
{

IDService*& TheInstance()
{
    static IDService* instance = nullptr;
    return instance;
}

// Main thread only, like the whole document.
std::multiset<unsigned int>& LiveIds()
{
    static std::multiset<unsigned int> ids;
    return ids;
}

std::multiset<unsigned int>& ReservedIds()
{
    static std::multiset<unsigned int> ids;
    return ids;
}

bool Free(unsigned int id)
{
    return id != 0 && id != 0xFFFFFFFFu && LiveIds().count(id) == 0;
}

bool Usable(unsigned int id)
{
    return Free(id) && ReservedIds().count(id) == 0;
}

} // namespace

IDService::IDService()
{
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
}

IDService& IDService::Instance()
{
    if (!TheInstance())
        TheInstance() = new IDService();
    return *TheInstance();
}

void IDService::DestroyInstance()
{
    delete TheInstance();
    TheInstance() = nullptr;
}

unsigned int IDService::GenerateNewID()
{
    const auto seconds = static_cast<unsigned int>(std::time(nullptr));
    // The shift drops the upper half of the time, so the high part repeats after 65536 seconds;
    // uniqueness comes from the checks in ClaimNewID.
    return (seconds << 16) | (static_cast<unsigned int>(std::rand()) & 0xFFFFu);
}

unsigned int IDService::ClaimNewID()
{
    unsigned int id = Instance().GenerateNewID();
    // Within one second only the low 16 bits change: after many failed draws, count upwards.
    for (int attempt = 0; attempt < 1000 && !Usable(id); ++attempt)
        id = Instance().GenerateNewID();
    // Counting past 0xFFFFFFFF wraps to 0; Usable rejects both, so the search carries on at 1.
    while (!Usable(id))
        ++id;
    LiveIds().insert(id);
    return id;
}

unsigned int IDService::ClaimID(unsigned int wanted, const wchar_t* what)
{
    if (Free(wanted))
    {
        LiveIds().insert(wanted);
        return wanted;
    }
    const unsigned int id = ClaimNewID();
    TQLog::UserLog(__FILE__, __LINE__, L"%ls id %u is already in use or not valid: renumbered %u", what,
                   wanted, id);
    return id;
}

bool IDService::IsInUse(unsigned int id)
{
    return LiveIds().count(id) != 0;
}

IDService::ScratchScope::ScratchScope() : setAside_(std::move(LiveIds()))
{
    // A moved-from set has no guaranteed content, so it is emptied explicitly.
    LiveIds().clear();
}

IDService::ScratchScope::~ScratchScope()
{
    LiveIds() = std::move(setAside_);
}

IDService::Reservation::Reservation(const std::set<unsigned int>& ids) : ids_(ids)
{
    ReservedIds().insert(ids_.begin(), ids_.end());
}

IDService::Reservation::~Reservation()
{
    // Erasing through an iterator removes a single entry, so an id also held by another
    // reservation stays reserved. Erasing by value would drop both.
    for (unsigned int id : ids_)
        ReservedIds().erase(ReservedIds().find(id));
}

void IDService::ReleaseID(unsigned int id)
{
    // Releasing an id that is not live does nothing.
    auto it = LiveIds().find(id);
    if (it != LiveIds().end())
        LiveIds().erase(it);
}

} // namespace TQ

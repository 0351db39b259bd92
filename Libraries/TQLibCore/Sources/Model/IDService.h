#pragma once

#include <set>

namespace TQ
{

// Identifiers of groups, outputs, virtual screens and editors: the time in seconds in the high 16 bits
// and a random number below. The service also keeps the ids of the live objects of the document, so
// that an id drawn at random or read from a file never names two live objects: an object claims its
// id when it is made and gives it back when it goes.
class IDService
{
public:
    static IDService& Instance();
    static void DestroyInstance();

    // A drawn id; it may be in use.
    unsigned int GenerateNewID();

    // A fresh id, claimed for the caller: never 0, never 0xFFFFFFFF, never one in use or reserved.
    static unsigned int ClaimNewID();
    // The wanted id when it is free (and neither 0 nor 0xFFFFFFFF; a reserved id is free for this),
    // otherwise a fresh one; the log names what was renumbered.
    static unsigned int ClaimID(unsigned int wanted, const wchar_t* what);
    static bool IsInUse(unsigned int id);
    static void ReleaseID(unsigned int id);

    // While it lives, fresh ids leave the given ones alone: the ids a file being read names are kept
    // for the objects read from it, whatever is made while it is read.
    class Reservation
    {
    public:
        explicit Reservation(const std::set<unsigned int>& ids);
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        bool Holds(unsigned int id) const { return ids_.count(id) != 0; }

    private:
        std::set<unsigned int> ids_;
    };

    // While it lives, the ids of the live document are set aside: a scratch document read beside it
    // claims the ids of its file as they are (nothing is renumbered or logged), and what it still
    // holds when the scope ends is forgotten. The scratch document must go before the scope does.
    class ScratchScope
    {
    public:
        ScratchScope();
        ~ScratchScope();
        ScratchScope(const ScratchScope&) = delete;
        ScratchScope& operator=(const ScratchScope&) = delete;

    private:
        std::multiset<unsigned int> setAside_;
    };

private:
    IDService();
};

} // namespace TQ

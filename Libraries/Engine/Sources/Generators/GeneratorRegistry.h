#pragma once

#include <memory>
#include <string>
#include <vector>

struct GraphInitParams;

// What the registries of generator modules and camera modules share: kinds by exact name, in
// registration order, owned by the registry. Filled before the engine starts and only read
// afterwards (no lock).
template <class Kind> class GeneratorRegistry
{
public:
    bool Init() { return true; }
    void Close() {}
    // Every kind's OnGraphInit, results ignored.
    bool OnGraphInit(GraphInitParams& params)
    {
        for (const auto& kind : kinds_)
            kind->OnGraphInit(params);
        return true;
    }
    void OnGraphClose()
    {
        for (const auto& kind : kinds_)
            kind->OnGraphClose();
    }
    Kind* FindByName(const std::wstring& name)
    {
        for (const auto& kind : kinds_)
            if (kind->GetName() == name)
                return kind.get();
        return nullptr;
    }
    // False when a kind of that name is registered (the caller keeps it).
    bool addToList(Kind& kind)
    {
        if (FindByName(kind.GetName()))
            return false;
        kinds_.emplace_back(&kind);
        ++count_;
        return true;
    }
    // Without the name check, not counted: the built-in kinds.
    void append(Kind& kind) { kinds_.emplace_back(&kind); }
    const std::vector<std::unique_ptr<Kind>>& GetModules() const { return kinds_; }
    int GetCount() const { return count_; }

private:
    int count_ = 0;
    std::vector<std::unique_ptr<Kind>> kinds_;
};

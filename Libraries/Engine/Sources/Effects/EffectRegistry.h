#pragma once

#include <cwchar>
#include <map>

#include "Effects/EffectCategory.h"
#include "Framework/T_SimpleList.h"
#include "GPUService/GPULevelService.h"

// What the effect and transition registries share: registration gated by the machine's GPU level,
// same-name replacement by level, lookups by name, by position and by neighbourhood. No lock:
// the list changes only at registration and engine start.
template <class T> class EffectRegistry
{
public:
    EffectRegistry() = default;
    virtual ~EffectRegistry() = default;
    EffectRegistry(const EffectRegistry&) = delete;
    EffectRegistry& operator=(const EffectRegistry&) = delete;

    // Takes ownership. An effect the machine cannot run, or a same-named one that does not win
    // (equal or lower level than the one registered), is deleted here.
    void Add(T& effect, const wchar_t* categoryName)
    {
        // Registering the same object twice would delete an effect the list still holds.
        if (effects_.Contains(effect))
            return;
        GPULevel level = GPULevelService::Instance()->GetLevel();
        if (effect.GetRequiredGPULevel() > level)
        {
            delete &effect;
            return;
        }
        effect.SetCategory(FindOrCreateCategory(categoryName ? categoryName : L""));
        if (T* existing = FindByName(effect.GetName()))
        {
            if (existing->GetRequiredGPULevel() < effect.GetRequiredGPULevel())
            {
                effects_.Remove(*existing);
                indexDirty_ = true;
            }
            else
            {
                delete &effect;
                return;
            }
        }
        effects_.Insert(effect);
        indexDirty_ = true;
    }

    T* FindByName(const wchar_t* name, int* index = nullptr)
    {
        int position = 0;
        T_SimpleListIterator<T> it(effects_);
        for (it.Begin(); !it.IsDone(); it.Next(), ++position)
            if (name && std::wcscmp(it.CurrentItem()->GetName(), name) == 0)
            {
                if (index)
                    *index = position;
                return it.CurrentItem();
            }
        if (index)
            *index = -1;
        return nullptr;
    }

    T* FindByIndex(int index)
    {
        if (index < 0 || index >= effects_.GetCount())
            return nullptr;
        if (indexDirty_)
        {
            indexMap_.clear();
            int position = 0;
            T_SimpleListIterator<T> it(effects_);
            for (it.Begin(); !it.IsDone(); it.Next())
                indexMap_[position++] = it.CurrentItem();
            indexDirty_ = false;
        }
        auto found = indexMap_.find(index);
        return found == indexMap_.end() ? nullptr : found->second;
    }

    void RemoveByName(const wchar_t* name)
    {
        while (T* effect = FindByName(name))
            effects_.Remove(*effect);
        indexDirty_ = true;
    }

    // New iterators, deleted by the caller.
    T_SimpleListIterator<T>* GetIterator(bool backward)
    {
        auto* it = new T_SimpleListIterator<T>(effects_, backward);
        it->Begin();
        return it;
    }
    T_SimpleListIterator<EffectCategory>* GetCategoryIterator()
    {
        auto* it = new T_SimpleListIterator<EffectCategory>(categories_);
        it->Begin();
        return it;
    }

    // Null gives the first (last) effect; the last (first) gives null; an effect that is not
    // registered comes back unchanged.
    T* GetNextEffect(T* effect) { return Step(effect, false); }
    T* GetPreviousEffect(T* effect) { return Step(effect, true); }

    int GetCount() const { return effects_.GetCount(); }

protected:
    // Neighbours for the adjacent-names queries; false when the library is empty and no effect given.
    bool FindNeighbours(T* effect, T*& previous, T*& next)
    {
        previous = nullptr;
        next = nullptr;
        if (!effect)
        {
            if (effects_.GetCount() == 0)
                return false;
            next = Step(nullptr, false);
            previous = Step(nullptr, true);
            return true;
        }
        bool found = false;
        T_SimpleListIterator<T> it(effects_);
        for (it.Begin(); !it.IsDone(); it.Next())
        {
            if (found)
            {
                next = it.CurrentItem();
                break;
            }
            if (it.CurrentItem() == effect)
                found = true;
            else
                previous = it.CurrentItem();
        }
        return true;
    }

    // The three texts of the adjacent-names queries.
    template <class Out> void AdjacentNames(T* effect, Out& previousName, Out& nextName, const wchar_t* none)
    {
        T* previous;
        T* next;
        if (!FindNeighbours(effect, previous, next))
        {
            previousName = L"-";
            nextName = L"-";
            return;
        }
        if (previous)
        {
            previousName = previous->GetName();
            nextName = next ? next->GetName() : none;
        }
        else if (next)
        {
            previousName = none;
            nextName = next->GetName();
        }
        else
        {
            previousName = L"-";
            nextName = L"-";
        }
    }

    T_SimpleList<T> effects_{true, false};
    T_SimpleList<EffectCategory> categories_{true, false};
    bool indexDirty_ = true;
    std::map<int, T*> indexMap_;

private:
    EffectCategory& FindOrCreateCategory(const wchar_t* name)
    {
        T_SimpleListIterator<EffectCategory> it(categories_);
        for (it.Begin(); !it.IsDone(); it.Next())
            if (std::wcscmp(it.CurrentItem()->GetName(), name) == 0)
                return *it.CurrentItem();
        auto* category = new EffectCategory(name);
        categories_.Insert(*category);
        return *category;
    }

    T* Step(T* effect, bool backward)
    {
        T_SimpleListIterator<T> it(effects_, backward);
        it.Begin();
        if (!effect)
            return it.IsDone() ? nullptr : it.CurrentItem();
        for (; !it.IsDone(); it.Next())
            if (it.CurrentItem() == effect)
            {
                it.Next();
                return it.IsDone() ? nullptr : it.CurrentItem();
            }
        return effect;
    }
};

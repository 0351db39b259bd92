#pragma once

#include <string>

#include "Framework/Path.h"
#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"

// A procedural visual source by name; its visual path is "#generator:" followed by the name.
class Generator
{
public:
    explicit Generator(const std::wstring& name);
    virtual ~Generator() = default;
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    const wchar_t* GetName() const { return name_.c_str(); }
    const Path& GetPath() const { return path_; }

    static constexpr const wchar_t* kPathPrefix = L"#generator:";

private:
    std::wstring name_;
    Path path_;
};

// The loaded generators, in load order. The generator descriptions are read by the generator
// loader, which this build does not have yet: the library starts empty. UI thread only.
class GeneratorLibrary : public T_Singleton<GeneratorLibrary>
{
public:
    GeneratorLibrary() = default;

    // Takes ownership; appended at the end.
    void Add(Generator& generator) { generators_.Insert(generator); }
    // A new iterator, deleted by the caller.
    T_SimpleListIterator<Generator>* GetIterator(bool backward);
    // The generator with exactly that name, or null.
    Generator* FindByName(const wchar_t* name);
    int GetCount() const { return generators_.GetCount(); }
    void Close() { generators_.Empty(); }

private:
    T_SimpleList<Generator> generators_{true, false};
};

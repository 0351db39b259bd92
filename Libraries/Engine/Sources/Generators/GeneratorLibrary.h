#pragma once

#include "Framework/Path.h"
#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"
#include "Generators/Generator.h"

class GeneratorModuleLibrary;
class GeneratorCameraModuleLibrary;
struct GraphInitParams;

// The generators described by the "*.xml" files of "gen:", in listing order, each kept when it
// loads, when the machine's GPU can run it and when no generator before it has its name. The
// constructor registers the built-in modules and cameras.
//
// Threads: Init on the main thread at start-up, before the engine starts; OnGraphInit and
// OnGraphClose on the engine thread; GetIterator and FindByName on the main thread. The list is
// filled before the engine starts and never changes afterwards, so it needs no lock.
class GeneratorLibrary : public T_Singleton<GeneratorLibrary>
{
public:
    GeneratorLibrary();
    ~GeneratorLibrary() override;

    bool Init();
    // Takes the generator when it is kept (true); otherwise the caller still owns it.
    bool addToList(Generator* generator);
    // Appends without the rules (tests and tools that make generators of their own).
    void Add(Generator& generator);
    // A new iterator, deleted by the caller.
    T_SimpleListIterator<Generator>* GetIterator(bool backwards);
    // The generator with exactly that name, or null.
    Generator* FindByName(const wchar_t* name);
    int GetCount() const { return count_; }
    bool OnGraphInit(GraphInitParams& params);
    void OnGraphClose();
    void Close();

private:
    int count_ = 0;
    T_SimpleList<Generator> generators_{true, false};
    GeneratorModuleLibrary* moduleLibrary_;
    GeneratorCameraModuleLibrary* cameraModuleLibrary_;
    Path folder_;
};

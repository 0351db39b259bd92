/*
 * Loads the generator descriptions of a folder and keeps the accepted ones in a list that can be
 * searched by name. The constructor fills the module and camera registries, and Init opens them
 * before it loads any description. Graph and close calls likewise reach the registries first and
 * the generators after them.
 */
#include "Generators/GeneratorLibrary.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Dir.h"
#include "GPUService/GPULevelService.h"
#include "Generators/Cameras/GeneratorCameras.h"
#include "Generators/GeneratorCamera.h"
#include "Generators/GeneratorModule.h"
#include "Generators/Modules/BuiltInGeneratorModules.h"

GeneratorLibrary::GeneratorLibrary()
    : moduleLibrary_(GeneratorModuleLibrary::Instance()),
      cameraModuleLibrary_(GeneratorCameraModuleLibrary::Instance())
{
    // The registries are singletons and may already be filled, so registering only into an empty
    // one avoids duplicate entries.
    if (moduleLibrary_->GetModules().empty())
        BuiltInGeneratorModules::Register(*moduleLibrary_);
    if (cameraModuleLibrary_->GetModules().empty())
    {
        cameraModuleLibrary_->append(*new YRotatingCamera());
        cameraModuleLibrary_->append(*new BeatAnimatedCamera());
        cameraModuleLibrary_->append(*new ZoomingCamera());
    }
}

GeneratorLibrary::~GeneratorLibrary()
{
    Close();
}

bool GeneratorLibrary::Init()
{
    if (!moduleLibrary_->Init() || !cameraModuleLibrary_->Init())
        return false;
    folder_ = Path(L"gen:", true);
    // In name order, so that every machine lists the generators alike.
    std::vector<std::wstring> files;
    Dir dir(folder_);
    dir.GetContent(L"*.xml");
    T_SimpleListIterator<Path> it(dir);
    for (it.Begin(); !it.IsDone(); it.Next())
        files.emplace_back(it.CurrentItem()->GetPath());
    std::sort(files.begin(), files.end());
    // When two descriptions carry the same name, the file that sorts first wins, because addToList
    // refuses the second.
    for (const std::wstring& file : files)
    {
        auto generator = std::make_unique<Generator>(Path(file, true));
        // Ownership passes to the list only after addToList accepts; a generator that fails to
        // load or is refused is deleted at the end of its pass.
        if (generator->LoadResources() && addToList(generator.get()))
            generator.release();
    }
    return true;
}

bool GeneratorLibrary::addToList(Generator* generator)
{
    // An equal level is enough: on a level 2 machine a generator requiring 2 is kept and one
    // requiring 3 is refused.
    if (!generator || generator->GetRequiredGPULevel() > GPULevelService::Instance()->GetLevel())
        return false;
    if (FindByName(generator->GetName()))
        return false;
    generators_.Insert(*generator);
    ++count_;
    return true;
}

// Names are not compared here, so with a duplicate FindByName returns whichever the iterator meets
// first.
void GeneratorLibrary::Add(Generator& generator)
{
    generator.updatePath();
    generators_.Insert(generator);
    ++count_;
}

T_SimpleListIterator<Generator>* GeneratorLibrary::GetIterator(bool backwards)
{
    auto* it = new T_SimpleListIterator<Generator>(generators_, backwards);
    it->Begin();
    return it;
}

Generator* GeneratorLibrary::FindByName(const wchar_t* name)
{
    if (!name)
        return nullptr;
    T_SimpleListIterator<Generator> it(generators_);
    for (it.Begin(); !it.IsDone(); it.Next())
        if (std::wcscmp(it.CurrentItem()->GetName(), name) == 0)
            return it.CurrentItem();
    return nullptr;
}

bool GeneratorLibrary::OnGraphInit(GraphInitParams& params)
{
    if (!moduleLibrary_->OnGraphInit(params) || !cameraModuleLibrary_->OnGraphInit(params))
        return false;
    T_SimpleListIterator<Generator> it(generators_);
    // The generators' results are dropped, so one that fails neither stops the rest nor makes this
    // call return false.
    for (it.Begin(); !it.IsDone(); it.Next())
        it.CurrentItem()->OnGraphInit(params);
    return true;
}

void GeneratorLibrary::OnGraphClose()
{
    moduleLibrary_->OnGraphClose();
    cameraModuleLibrary_->OnGraphClose();
    T_SimpleListIterator<Generator> it(generators_);
    for (it.Begin(); !it.IsDone(); it.Next())
        it.CurrentItem()->OnGraphClose();
}

void GeneratorLibrary::Close()
{
    moduleLibrary_->Close();
    cameraModuleLibrary_->Close();
    T_SimpleListIterator<Generator> it(generators_);
    // Generators are closed while still listed, and the list is emptied last. When the destructor
    // calls Close again after an explicit call, this loop finds nothing.
    for (it.Begin(); !it.IsDone(); it.Next())
        it.CurrentItem()->Close();
    generators_.Empty();
    count_ = 0;
}

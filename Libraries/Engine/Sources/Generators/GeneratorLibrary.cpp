#include "Generators/GeneratorLibrary.h"

#include <cwchar>

Generator::Generator(const std::wstring& name)
    : name_(name), path_((std::wstring(kPathPrefix) + name).c_str(), false)
{
}

T_SimpleListIterator<Generator>* GeneratorLibrary::GetIterator(bool backward)
{
    auto* it = new T_SimpleListIterator<Generator>(generators_, backward);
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

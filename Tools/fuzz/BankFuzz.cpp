// One bank element as a project holds it, restored into a matrix bank of a fresh project.
#include "FuzzSupport.h"

#include "Files/XmlInput.h"
#include "Framework/T_Singleton.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

#include <tinyxml.h>

#include <vector>

namespace
{
Project* project = nullptr;
}

// The fresh project is made once, before the first input, so that its making is not timed as one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Folder();
    ModelHost::Install(new ModelHost());
    project = T_Singleton<Project>::Instance();
    project->Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!XmlInput::Prepare(text))
        return 0;
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    TiXmlDocument document;
    document.Parse(exact.data(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlElement* root = document.RootElement();
    BankSet* set = project->GetBankSet(BankSetType_Matrix);
    if (!root || !set || !set->GetBank(0))
        return 0;
    set->GetBank(0)->RestoreBank(*root);
    TiXmlElement saved("BANKS");
    set->GetBank(0)->SaveBank(saved, false);
    return 0;
}

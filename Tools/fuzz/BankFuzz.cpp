// One bank element as a project holds it, restored into a matrix bank of a fresh project.
#include "FuzzSupport.h"

#include "Files/XmlDepth.h"
#include "Framework/T_Singleton.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

#include <tinyxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Project* project = []
    {
        fuzz::Folder();
        ModelHost::Install(new ModelHost());
        Project* p = T_Singleton<Project>::Instance();
        p->Init();
        return p;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!XmlDepth::Within(text))
        return 0;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlElement* root = document.RootElement();
    BankSet* set = project->GetBankSet(BankSetType_Matrix);
    if (!root || !set || !set->GetBank(0))
        return 0;
    set->GetBank(0)->RestoreBank(*root);
    TiXmlElement saved("BANKS");
    set->GetBank(0)->SaveBank(saved, false);
    return 0;
}

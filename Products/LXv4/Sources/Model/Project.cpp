/*
 * Creates, resizes, saves and restores the performance, whose bank sets are the items of the list
 * the class derives from. Init reads the stored settings and then adds the bank sets that are
 * missing; restoreContent fills the list from a project element and ends with the same step, so
 * both leave a matrix and a keyboard set behind. Close empties the project, after which GetBankSet
 * returns null until one of the two has run again. Matrix sides pass through LimitSide wherever
 * they enter, from settings, caller or file.
 */
#include "Model/Project.h"

#include "Model/Persistency/XmlText.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ModelHost.h"
#include "Model/PersistentItems.h"
#include "Model/VisualLibraryElement.h"

#include <tinyxml.h>

#include <memory>

namespace
{
// Brings a side into 1 to kMaxMatrixSide: 0 becomes 1 and 20 becomes 12. The matrix therefore has
// at least one cell.
int LimitSide(int v)
{
    if (v < 1)
        return 1;
    if (v > Project::kMaxMatrixSide)
        return Project::kMaxMatrixSide;
    return v;
}

// Writes value only when the setting exists and has exactly the size of an int; otherwise the
// caller's value stands, which is how defaults are supplied.
bool ReadSettingInt(const wchar_t* key, int& value)
{
    int stored = 0;
    unsigned int size = sizeof stored;
    if (!T_Singleton<SetupData>::Instance()->Read(key, reinterpret_cast<unsigned char*>(&stored), size) ||
        size != sizeof stored)
        return false;
    value = stored;
    return true;
}

void SaveSettingInt(const wchar_t* key, int value)
{
    T_Singleton<SetupData>::Instance()->Save(key, reinterpret_cast<unsigned char*>(&value), sizeof value);
}
} // namespace

Project::Project() : T_SimpleList<BankSet>(true, false), Persistent(L"PROJECT")
{
    readSettings();
}

Project::~Project()
{
    Empty();
}

void Project::readSettings()
{
    // The locals start from the present size, so a setting that is missing leaves that side
    // unchanged.
    int w = width_, h = height_;
    ReadSettingInt(L"MATRIXWIDTH", w);
    ReadSettingInt(L"MATRIXHEIGHT", h);
    width_ = LimitSide(w);
    height_ = LimitSide(h);
}

bool Project::Init()
{
    // Back to the defaults before reading, so that a side without a stored setting does not keep
    // the size of the project before. The bank sets come last because their banks are made with
    // width times height cells, 16 for 8 by 2.
    width_ = 8;
    height_ = 2;
    dataMode_ = 0;
    readSettings();
    unsigned char flag = 0;
    unsigned int size = 1;
    if (T_Singleton<SetupData>::Instance()->Read(L"MAPPINGSELECTEDLAYER", &flag, size) && size == 1)
        mapSelectedLayer_ = flag != 0;
    addMissingBankSets();
    return true;
}

void Project::addMissingBankSets()
{
    // The first bank can become active only once the banks have been appended, hence the order.
    auto add = [this](BankSet* set, int cells)
    {
        Insert(set);
        for (int i = 0; i < BankSet::kBankCount; ++i)
            set->AppendBank(cells);
        set->SetActiveBank(set->GetBank(0));
    };
    // Each type is checked on its own, so a set that is already there keeps its banks and cells.
    if (!GetBankSet(BankSetType_Matrix))
        add(new MatrixBankSet(), width_ * height_);
    if (!GetBankSet(BankSetType_Keyboard))
    {
        auto* keyboard = new KeyboardBankSet();
        add(keyboard, BankSet::kKeyboardCellCount);
        ModelHost& host = ModelHost::Get();
        keyboard->InstallMapping(host.GetKeyboardBanksOmni(), host.GetKeyboardBanksChannel());
    }
}

// The matrix size, the modes and the patch version are not reset here.
void Project::Close()
{
    Empty();
    path_.clear();
    VisualLibraryElement::Instance().Clear();
}

// Returns the first set of the type, or null; callers have to expect null, as SetMatrixSize does.
// The iterator is allocated for each call and freed by the unique_ptr.
BankSet* Project::GetBankSet(int type)
{
    std::unique_ptr<I_Iterator<BankSet>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        if (it->CurrentItem()->GetType() == type)
            return it->CurrentItem();
    return nullptr;
}

void Project::SetMatrixSize(int width, int height)
{
    width_ = LimitSide(width);
    height_ = LimitSide(height);
    // The settings receive the sides as requested, and readSettings applies the limits when it
    // reads them: a stored 20 comes back as 12.
    SaveSettingInt(L"MATRIXWIDTH", width);
    SaveSettingInt(L"MATRIXHEIGHT", height);
    const int n = width_ * height_;
    BankSet* matrix = GetBankSet(BankSetType_Matrix);
    // Without a matrix set the new size is still remembered, and addMissingBankSets uses it later.
    if (!matrix)
        return;
    std::unique_ptr<I_Iterator<Bank>> it(matrix->GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        Bank* bank = it->CurrentItem();
        // Cells are added and removed at the end of each bank, so the others keep their index.
        // Going from 8 by 2 to 6 by 2 drops cells 12 to 15 of every bank, together with their
        // content.
        while (bank->GetCellCount() < n)
            bank->AppendCell();
        while (bank->GetCellCount() > n)
            bank->RemoveLastCell();
    }
    // Both trigger mappings are emptied on every call that finds a matrix set, even when the size
    // stays the same.
    matrix->GetKeyboardTriggerMapping().Empty();
    matrix->GetMidiTriggerMapping().Empty();
}

void Project::SetMappingOnSelectedLayer(bool on)
{
    mapSelectedLayer_ = on;
    unsigned char flag = on ? 1 : 0;
    T_Singleton<SetupData>::Instance()->Save(L"MAPPINGSELECTEDLAYER", &flag, 1);
}

void Project::EnablePropertyMapping(bool enable)
{
    std::unique_ptr<I_Iterator<BankSet>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->EnablePropertyMapping(enable);
}

void Project::Trigger(double time)
{
    std::unique_ptr<I_Iterator<BankSet>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->Trigger(time);
}

void Project::saveContent(TiXmlElement& element) const
{
    XmlText::SetAttribute(element, "PATH", path_);
    XmlText::SetIntAttribute(element, "VERSION", kSoftwarePatchVersion);

    TiXmlElement data("DATA");
    // The mode comes from the host, not from dataMode_. Any other mode writes no MODE attribute,
    // and restoring such a file leaves dataMode_ as it was.
    int mode = ModelHost::Get().GetMode();
    if (mode == 0)
        data.SetAttribute("MODE", "LX");
    else if (mode == 1)
        data.SetAttribute("MODE", "MIXER");
    XmlText::SetIntAttribute(data, "MATRIXWIDTH", width_);
    XmlText::SetIntAttribute(data, "MATRIXHEIGHT", height_);
    XmlText::SetIntAttribute(data, "MAPPINGSELECTEDLAYER", mapSelectedLayer_ ? 1 : 0);
    element.InsertEndChild(data);

    // restoreContent goes through the children in document order, so the library written here is
    // restored before the bank sets that follow it.
    VisualLibraryElement::Instance().Save(element);

    PersistentItems::Save<BankSet>(*this, element);

    T_Singleton<ControlRoom>::Instance()->GetNodeMappingList().Save(element);
}

// Bank sets already in the list win over those of the file, because a type that is present is
// refused below. The list must therefore be empty for the file's sets to load. After a false
// result from the library, what was read before it stays in place.
bool Project::restoreContent(TiXmlElement& element)
{
    int version = 0;
    if (XmlText::GetIntAttribute(element, "VERSION", version))
        patchVersion_ = version;
    // Checked before the path or any content is touched: a file of version 3 is refused while the
    // program knows 2. Without a VERSION attribute the earlier number stands, 1 on a new object.
    if (patchVersion_ > kSoftwarePatchVersion)
        return false;
    path_.clear();
    XmlText::GetAttribute(element, "PATH", path_);

    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (XmlText::HasName(*child, "LIBRARY"))
        {
            if (!VisualLibraryElement::Instance().Restore(*child))
                return false;
        }
        else if (XmlText::HasName(*child, "DATA"))
        {
            for (TiXmlAttribute* a = child->FirstAttribute(); a; a = a->Next())
            {
                std::string name = a->Name();
                std::wstring value = XmlText::FromUtf8(a->Value());
                if (name == "MATRIXWIDTH")
                    width_ = LimitSide(XmlText::ParseInt(value));
                else if (name == "MATRIXHEIGHT")
                    height_ = LimitSide(XmlText::ParseInt(value));
                else if (name == "MAPONLYSELECTEDLAYER" || name == "MAPPINGSELECTEDLAYER")
                    mapSelectedLayer_ = XmlText::ParseInt(value) != 0;
                else if (name == "MODE")
                {
                    if (value == L"LX")
                        dataMode_ = 0;
                    else if (value == L"MIXER")
                        dataMode_ = 1;
                }
            }
        }
        else if (XmlText::HasName(*child, "BANKSET"))
        {
            // The larger of the two indices wins, each limited to 31 first: ACTIVE 5 with
            // ACTIVE_EXT 20 gives 20. With neither attribute the result is 0, the first bank. An
            // index of -1 needs a negative ACTIVE_EXT and leaves the choice to the set's own
            // Restore and the fallback after it.
            int type = 0, active = -1, activeExt = 0;
            XmlText::GetIntAttribute(*child, "TYPE", type);
            XmlText::GetIntAttribute(*child, "ACTIVE", active);
            XmlText::GetIntAttribute(*child, "ACTIVE_EXT", activeExt);
            if (active > 31)
                active = 31;
            if (activeExt > 31)
                activeExt = 31;
            int index = active > activeExt ? active : activeExt;
            if (index < -1)
            {
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"Bank index %d refused: the first bank becomes active", index);
                index = 0;
            }
            // A project has one matrix and one keyboard bank set; more would each cost a full set
            // of banks and cells.
            if ((type == BankSetType_Matrix || type == BankSetType_Keyboard) && GetBankSet(type))
            {
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"Extra bank set of type %d refused: the first is kept", type);
                continue;
            }
            BankSet* set = nullptr;
            if (type == BankSetType_Matrix)
                set = new MatrixBankSet();
            else if (type == BankSetType_Keyboard)
                set = new KeyboardBankSet();
            else
                continue;
            // Inserted before the next child is read, so GetBankSet finds it and a second set of
            // the same type is refused.
            Insert(set);
            set->Restore(*child);
            if (index != -1)
                set->SetActiveBank(set->GetBank(index));
            // Every bank set has an active bank: the first, when the file names none.
            if (!set->GetActiveBank())
                set->SetActiveBank(set->GetBank(0));
        }
        else if (XmlText::HasName(*child, "NODEMAPPINGLIST"))
        {
            // Emptied first, so the file's mappings replace the present ones instead of joining
            // them. A file without this element leaves the list alone.
            NodeMappingList& list = T_Singleton<ControlRoom>::Instance()->GetNodeMappingList();
            list.Empty();
            list.Restore(*child);
        }
    }
    // The window shows a matrix and a keyboard bank set whatever the file held.
    if (!GetBankSet(BankSetType_Matrix) || !GetBankSet(BankSetType_Keyboard))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"The project has no matrix or no keyboard bank set: an empty one is added");
        addMissingBankSets();
    }
    return true;
}

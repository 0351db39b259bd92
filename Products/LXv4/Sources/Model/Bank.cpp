/*
 * Holds one page of cells and moves it to and from XML. Cells come and go only at the end, so a
 * cell's position matches the index it was created with. Restoring fills cells that already exist,
 * so the caller appends them first, as BankSet does.
 */
#include "Model/Bank.h"

#include "Model/Persistency/XmlText.h"

#include <tinyxml.h>

#include <cwchar>

Bank::Bank(BankSetType type, int index) : Persistent(L"BANK"), type_(type), index_(index)
{
    name_ = defaultName();
}

Bank::~Bank()
{
    while (!cells_.empty())
        cells_.pop_back();
}

std::wstring Bank::defaultName() const
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"Bank %d", index_ + 1);
    return buffer;
}

int Bank::GetCellPosition(const LXv4::Cell& cell) const
{
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].get() == &cell)
            return static_cast<int>(i);
    return -1;
}

LXv4::Cell& Bank::AppendCell()
{
    // The count is read before the push, so the first cell gets index 0.
    cells_.push_back(std::make_unique<LXv4::Cell>(type_, index_, GetCellCount()));
    return *cells_.back();
}

void Bank::RemoveLastCell()
{
    if (!cells_.empty())
        cells_.pop_back();
}

void Bank::Trigger(double time)
{
    for (auto& cell : cells_)
        cell->Trigger(time);
}

void Bank::EnablePropertyMapping(bool enable)
{
    for (auto& cell : cells_)
        cell->EnablePropertyMapping(enable);
}

void Bank::SaveBank(TiXmlElement& parent, bool extended) const
{
    TiXmlElement element(extended ? "BANK_EXT" : "BANK");
    saveContent(element);
    parent.InsertEndChild(element);
}

bool Bank::RestoreBank(TiXmlElement& element)
{
    if (!XmlText::HasName(element, "BANK") && !XmlText::HasName(element, "BANK_EXT"))
        return false;
    return restoreContent(element);
}

void Bank::saveContent(TiXmlElement& element) const
{
    TiXmlElement cells("CELLS");
    for (const auto& cell : cells_)
        cell->Save(cells);
    element.InsertEndChild(cells);
    TiXmlElement name("NAME");
    XmlText::SetAttribute(name, "name", name_);
    element.InsertEndChild(name);
}

bool Bank::restoreContent(TiXmlElement& element)
{
    TiXmlElement* first = element.FirstChildElement();
    if (first)
    {
        // Elements are matched to cells by position: surplus elements are ignored, and cells
        // without an element keep their present state.
        std::size_t n = 0;
        for (TiXmlElement* child = first->FirstChildElement(); child && n < cells_.size();
             child = child->NextSiblingElement(), ++n)
            cells_[n]->Restore(*child);
    }
    std::wstring name;
    // The name is looked for only among the siblings after the first child, which saveContent
    // writes as CELLS. A missing or empty name falls back to the default, "Bank 3" for index 2.
    TiXmlElement* nameElement = first ? first->NextSiblingElement("NAME") : nullptr;
    if (nameElement && XmlText::GetAttribute(*nameElement, "name", name) && !name.empty())
        name_ = name;
    else
        name_ = defaultName();
    return true;
}

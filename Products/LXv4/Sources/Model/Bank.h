#pragma once

#include <deque>
#include <memory>
#include <string>

#include "Model/Persistency/Persistent.h"
#include "Model/Cell.h"

// One page of cells of a bank set. Cells keep their addresses while cells are appended to or
// removed from the end. UI thread only.
class Bank : public Persistent
{
public:
    Bank(BankSetType type, int index);
    ~Bank() override;

    int GetCellCount() const { return static_cast<int>(cells_.size()); }
    LXv4::Cell& GetCell(int index) { return *cells_[index]; }
    LXv4::Cell* FindCell(int index)
    {
        return index >= 0 && index < GetCellCount() ? cells_[index].get() : nullptr;
    }
    // The position of the cell in this bank, -1 when it is not one of its cells.
    int GetCellPosition(const LXv4::Cell& cell) const;
    LXv4::Cell& AppendCell();
    void RemoveLastCell();

    const std::wstring& GetName() const { return name_; }
    void SetName(const std::wstring& name) { name_ = name; }
    int GetIndex() const { return index_; }
    BankSetType GetType() const { return type_; }

    void Trigger(double time);
    void EnablePropertyMapping(bool enable);
    void SaveBank(TiXmlElement& parent, bool extended) const;
    bool RestoreBank(TiXmlElement& element);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    std::wstring defaultName() const;

    std::deque<std::unique_ptr<LXv4::Cell>> cells_;
    BankSetType type_;
    std::wstring name_;
    int index_;
};

/*
 * Walks the cells of up to two notebooks and plays them one at a time on the layer in assignment_.
 * Trigger asks GetNextCell for a candidate, which goes to the random, in-bank or cycling walk;
 * each walk ends in pick, which tests the candidate with ValidCell and leaves its place in picked_
 * for Trigger to copy into current_. The two ordered walks share cellIndex_ and bankIndex_ as
 * their position, while the random walk reads bankIndex_ but moves neither. Cells are kept as
 * places and resolved again at each use, so no cell pointer is held between calls.
 */
#include "Application/AutoPlay.h"
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Framework/WatchedVariable.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/BankTriggerMapping.h"

#include <cstdlib>
#include <vector>

namespace
{
} // namespace

AutoPlay::AutoPlay() : rand_([] { return std::rand(); }) {}

void AutoPlay::initAutoplay()
{
    for (int source : {Source_Matrix, Source_Keyboard})
        bankIndex_[source] = notebooks_[source] ? notebooks_[source]->GetSelectedBankIndex() : 0;
    running_ = true;
    // Must come before Trigger, which starts a cell on the same layer; afterwards the layer's
    // source cell would be ours and not the one to bring back.
    SetBeforeCell();
    Trigger();
}

void AutoPlay::StopAutoplay()
{
    running_ = false;
    StopCell();
}

AutoPlayCell* AutoPlay::resolve(const CellPlace& place) const
{
    // The source is tested first because -1, the mark for no cell, would index before the array.
    AutoPlayBanks* banks = place.source >= 0 ? notebooks_[place.source] : nullptr;
    return banks ? banks->GetBankCell(place.bank, place.index) : nullptr;
}

// picked_ is written only for a valid candidate, so after a failed search it still holds an older
// place and must not be read.
AutoPlayCell* AutoPlay::pick(AutoPlayCellSource source, int bank, int index, bool allowCurrent)
{
    AutoPlayCell* cell = notebooks_[source] ? notebooks_[source]->GetBankCell(bank, index) : nullptr;
    if (!ValidCell(cell, allowCurrent))
        return nullptr;
    picked_ = CellPlace{source, bank, index};
    return cell;
}

void AutoPlay::Trigger()
{
    AutoPlayCell* next = GetNextCell();
    // With no valid candidate the current cell plays on and current_ stays as it was.
    if (!next)
        return;
    const CellPlace nextPlace = picked_;
    if (AutoPlayCell* current = resolve(current_))
    {
        if (LXv4::Cell* cell = current->GetCell())
        {
            ApplicationHost::Get().RefreshCell(*cell);
            if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
                dispatcher->Kill(*cell);
        }
    }
    // Stored only now, because the lookup above still needed the place of the old cell.
    current_ = nextPlace;
    next->TriggerCell(false, assignment_);
}

void AutoPlay::StopCell()
{
    // Assignments count from 1 and in the opposite direction to layer indices: 1 is index
    // kLayerCount - 1, and kLayerCount is index 0. Outside that range there is no layer to stop,
    // and the previous cell is not started either.
    if (assignment_ < 1 || assignment_ > LayerList::kLayerCount)
        return;
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->KillLayer(LayerList::Instance()->GetLayer(LayerList::kLayerCount - assignment_));
    // TriggerCell toggles, so the layer is killed first: a previous cell still running there would
    // be faded out instead of started.
    if (AutoPlayCell* previous = resolve(previous_))
        previous->TriggerCell(false, assignment_);
}

void AutoPlay::SetBeforeCell()
{
    // Cleared before the early returns, so that an idle layer leaves nothing to restart instead of
    // a cell from an earlier run.
    previous_ = CellPlace();
    if (assignment_ < 1 || assignment_ > LayerList::kLayerCount)
        return;
    LXv4::Cell* playing =
        LayerList::Instance()->GetLayer(LayerList::kLayerCount - assignment_).GetSourceCell();
    if (!playing)
        return;
    const AutoPlayCellSource source =
        playing->GetBankSetType() == BankSetType_Keyboard ? Source_Keyboard : Source_Matrix;
    previous_ = CellPlace{source, playing->GetBankIndex(), playing->GetCellIndex()};
}

void AutoPlay::SetLayerAssignment(LayerAssignment assignment)
{
    if (assignment == assignment_)
        return;
    if (!running_)
    {
        assignment_ = assignment;
        return;
    }
    // StopCell still works with the old assignment_ and SetBeforeCell with the new one, so the
    // assignment has to change between them. The new layer gets its first cell at the next
    // Trigger.
    StopCell();
    assignment_ = assignment;
    SetBeforeCell();
}

bool AutoPlay::ValidCell(AutoPlayCell* cell, bool allowCurrent)
{
    if (!cell || (cell == resolve(current_) && !allowCurrent))
        return false;
    LXv4::Cell* model = cell->GetCell();
    if (!model || (!model->GetEffect() && !model->GetVisual()))
        return false;
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    // Applies even when allowCurrent is set, so the current cell can be repeated only once it no
    // longer runs on a layer.
    if (dispatcher && dispatcher->FindRunningLayer(*model))
        return false;
    if (ApplicationHost::Get().GetMode() == ApplicationMode_Live)
    {
        WatchedVariable* priority = model->FindVariable(VarID::PRIORITY);
        return !priority || priority->GetInt() == 0;
    }
    // Outside live mode the cell's own layer decides: with assignment_ 2, cells assigned to 0 or 2
    // pass and one assigned to 3 does not.
    const int layer = model->GetLayerAssignment();
    return layer == 0 || layer == assignment_;
}

AutoPlayCell* AutoPlay::GetNextCell()
{
    if (random_)
        return nextRandom();
    return bankCycling_ ? nextCycling() : nextInBank();
}

AutoPlayCell* AutoPlay::nextRandom()
{
    std::vector<CellPlace> valid;
    for (AutoPlayCellSource source : {Source_Matrix, Source_Keyboard})
    {
        AutoPlayBanks* banks = included(source);
        if (!banks)
            continue;
        // The remainder folds the numbers 32 to 63, which nextCycling can leave for the keyboard,
        // back to banks 0 to 31.
        const int first = bankCycling_ ? 0 : bankIndex_[source] % AutoPlayBanks::kBankCount;
        const int last = bankCycling_ ? AutoPlayBanks::kBankCount - 1 : first;
        for (int bank = first; bank <= last; ++bank)
            for (int i = 0; i < banks->GetBankCellCount(bank); ++i)
                if (ValidCell(banks->GetBankCell(bank, i), false))
                    valid.push_back(CellPlace{source, bank, i});
    }
    if (valid.empty())
        return nullptr;
    // A source set by SetRandomSource may return negative numbers: -7 with 5 valid cells becomes 7
    // % 5 = 2, the third one.
    const int r = rand_();
    const CellPlace& place = valid[static_cast<size_t>((r < 0 ? -r : r) % static_cast<int>(valid.size()))];
    return pick(static_cast<AutoPlayCellSource>(place.source), place.bank, place.index, false);
}

AutoPlayCell* AutoPlay::nextInBank()
{
    for (int& bank : bankIndex_)
        bank %= AutoPlayBanks::kBankCount;
    AutoPlayBanks* matrix = included(Source_Matrix);
    AutoPlayBanks* keyboard = included(Source_Keyboard);
    if (matrix && keyboard)
    {
        const int a = matrix->GetBankCellCount(bankIndex_[Source_Matrix]);
        const int b = keyboard->GetBankCellCount(bankIndex_[Source_Keyboard]);
        const int total = a + b;
        if (total <= 0)
            return nullptr;
        // The walk starts one past cellIndex_ and comes back to it last, where the current cell is
        // allowed as well. With a = 4, b = 3 and cellIndex_ 5 the order is 6, 0, 1, 2, 3, 4, 5.
        bool allowCurrent = false;
        for (int i = 0; i < total; ++i)
        {
            const int candidate = (cellIndex_ + 1 + i) % total;
            if (candidate == cellIndex_)
                allowCurrent = true;
            // Candidates below a are matrix cells. The other b candidates are consecutive, so the
            // remainder reaches each keyboard index once, starting at a % b. An empty bank never
            // gets a candidate, so there is no division by zero.
            AutoPlayCell* cell =
                candidate < a
                    ? pick(Source_Matrix, bankIndex_[Source_Matrix], candidate % a, allowCurrent)
                    : pick(Source_Keyboard, bankIndex_[Source_Keyboard], candidate % b, allowCurrent);
            if (cell)
            {
                cellIndex_ = candidate;
                return cell;
            }
        }
        return nullptr;
    }
    const AutoPlayCellSource source = matrix ? Source_Matrix : Source_Keyboard;
    AutoPlayBanks* banks = matrix ? matrix : keyboard;
    if (!banks)
        return nullptr;
    const int n = banks->GetBankCellCount(bankIndex_[source]);
    for (int i = 0; i < n; ++i)
    {
        // Starts at cellIndex_ itself; if that is the current cell, pick refuses it and the walk
        // moves on.
        const int index = (cellIndex_ + i) % n;
        if (AutoPlayCell* cell = pick(source, bankIndex_[source], index, false))
        {
            cellIndex_ = index;
            return cell;
        }
    }
    return nullptr;
}

AutoPlayCell* AutoPlay::nextCycling()
{
    const bool matrix = included(Source_Matrix) != nullptr;
    const bool keyboard = included(Source_Keyboard) != nullptr;
    if (matrix && keyboard)
    {
        const int banks = 2 * AutoPlayBanks::kBankCount;
        // Both notebooks form one ring of 64 numbers, 0 to 31 for the matrix and 32 to 63 for the
        // keyboard, so 31 is followed by keyboard bank 0. The extra round visits the starting bank
        // again: its first visit began at cellIndex_, the second begins at cell 0.
        for (int i = 0; i <= banks; ++i)
        {
            const int number = (bankIndex_[currentSource_] + i) % banks;
            const AutoPlayCellSource source =
                number < AutoPlayBanks::kBankCount ? Source_Matrix : Source_Keyboard;
            if (AutoPlayCell* cell = GetCellFromCurrentBank(source, number))
            {
                currentSource_ = source;
                return cell;
            }
        }
        return nullptr;
    }
    if (!matrix && !keyboard)
        return nullptr;
    const AutoPlayCellSource source = matrix ? Source_Matrix : Source_Keyboard;
    for (int i = 0; i <= AutoPlayBanks::kBankCount; ++i)
        if (AutoPlayCell* cell =
                GetCellFromCurrentBank(source, (bankIndex_[source] + i) % AutoPlayBanks::kBankCount))
            return cell;
    return nullptr;
}

AutoPlayCell* AutoPlay::GetCellFromCurrentBank(AutoPlayCellSource source, int bankNumber)
{
    AutoPlayBanks* banks = notebooks_[source];
    const int bank = bankNumber % AutoPlayBanks::kBankCount;
    const int n = banks ? banks->GetBankCellCount(bank) : 0;
    // Resumes at the shared cellIndex_. A bank with fewer cells than that, or none, falls through
    // to the reset, so the next bank tried starts at its first cell.
    for (int i = cellIndex_; i < n; ++i)
    {
        if (AutoPlayCell* cell = pick(source, bank, i, false))
        {
            cellIndex_ = i;
            // Keeps the number as passed, up to 63, because the ring in nextCycling goes on from
            // it.
            bankIndex_[source] = bankNumber;
            return cell;
        }
    }
    cellIndex_ = 0;
    return nullptr;
}

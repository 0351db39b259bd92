#pragma once

#include <functional>

#include "Application/LayerDispatcher.h"

namespace LXv4
{
class Cell;
}

// One trigger cell of a bank view, as the automatic player uses it: its model cell (or none) and
// the toggle a command gives it (a running cell fades out, any other fades in on the layer).
class AutoPlayCell
{
public:
    virtual ~AutoPlayCell() = default;
    virtual LXv4::Cell* GetCell() const = 0;
    virtual void TriggerCell(bool activateBank, LayerAssignment assignment) = 0;
};

// The 32 bank views of one bank notebook, as the automatic player walks them. The trigger cells
// it hands out keep their identity while the views exist.
class AutoPlayBanks
{
public:
    static constexpr int kBankCount = 32;
    virtual ~AutoPlayBanks() = default;
    // The bank of the page shown.
    virtual int GetSelectedBankIndex() = 0;
    virtual int GetBankCellCount(int bank) = 0;
    // Null outside the bank.
    virtual AutoPlayCell* GetBankCell(int bank, int index) = 0;
};

// Plays cells by itself, one after the other, on one layer: each Trigger stops the cell it started
// last and starts the next valid one of the visible banks of the matrix and keyboard notebooks, at
// random or in order, optionally walking all 32 banks of each. Switched off, it stops its cell
// and starts again the cell that played on the layer before it began. It keeps no time: its owner
// calls Trigger on the beats. UI thread only.
class AutoPlay
{
public:
    enum AutoPlayCellSource
    {
        Source_Matrix = 0,
        Source_Keyboard = 1
    };

    AutoPlay();

    void initAutoplay();
    void StopAutoplay();
    void Trigger();
    void StopCell();
    void SetBeforeCell();
    bool IsRunning() const { return running_; }

    void SetLayerAssignment(LayerAssignment assignment);
    LayerAssignment GetLayerAssignment() const { return assignment_; }
    bool GetInclude(AutoPlayCellSource source) const { return include_[source]; }
    void SetInclude(bool include, AutoPlayCellSource source) { include_[source] = include; }
    bool GetRandom() const { return random_; }
    void SetRandom(bool random) { random_ = random; }
    bool GetBankCycling() const { return bankCycling_; }
    void SetBankCycling(bool cycling) { bankCycling_ = cycling; }
    bool GetBeatDetection() const { return beatDetection_; }
    void SetBeatDetection(bool on) { beatDetection_ = on; }
    int GetDivisor() const { return divisor_; }
    // 1 to 100; any other value is taken as 1.
    void SetDivisor(int divisor) { divisor_ = divisor >= 1 && divisor <= 100 ? divisor : 1; }
    void SetMatrixNotebook(AutoPlayBanks* banks) { notebooks_[Source_Matrix] = banks; }
    void SetKeyboardNotebook(AutoPlayBanks* banks) { notebooks_[Source_Keyboard] = banks; }
    AutoPlayBanks* GetMatrixNotebook() const { return notebooks_[Source_Matrix]; }
    AutoPlayBanks* GetKeyboardNotebook() const { return notebooks_[Source_Keyboard]; }

    // Looked up afresh in the notebooks, so that views made again are found again.
    AutoPlayCell* GetCurrentCell() const { return resolve(current_); }
    AutoPlayCell* GetPreviousCell() const { return resolve(previous_); }
    // The random source of the random walk (rand by default); tests give their own.
    void SetRandomSource(std::function<int()> source) { rand_ = std::move(source); }

    // Whether a trigger cell may be started now (the current cell only when allowed).
    bool ValidCell(AutoPlayCell* cell, bool allowCurrent);
    AutoPlayCell* GetNextCell();

private:
    // A trigger cell by its place: which notebook, bank and index; source -1 for none.
    struct CellPlace
    {
        int source = -1;
        int bank = 0;
        int index = 0;
    };
    AutoPlayCell* resolve(const CellPlace& place) const;
    // The candidate at a place, remembered as the one picked when it is valid.
    AutoPlayCell* pick(AutoPlayCellSource source, int bank, int index, bool allowCurrent);

    AutoPlayCell* nextRandom();
    AutoPlayCell* nextInBank();
    AutoPlayCell* nextCycling();
    AutoPlayCell* GetCellFromCurrentBank(AutoPlayCellSource source, int bankNumber);
    AutoPlayBanks* included(AutoPlayCellSource source) const
    {
        return include_[source] ? notebooks_[source] : nullptr;
    }

    CellPlace current_;
    CellPlace previous_;
    CellPlace picked_;
    LayerAssignment assignment_ = 1;
    int bankIndex_[2] = {0, 0};
    AutoPlayCellSource currentSource_ = Source_Matrix;
    int cellIndex_ = 0;
    AutoPlayBanks* notebooks_[2] = {nullptr, nullptr}; // not owned
    bool include_[2] = {true, true};
    bool random_ = false;
    bool bankCycling_ = false;
    bool beatDetection_ = false;
    int divisor_ = 1;
    bool running_ = false;
    std::function<int()> rand_;
};

#pragma once

#include <string>

#include "Model/Persistency/Persistent.h"
#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"

class Channel;
class TiXmlElement;

// Triggers the cell at a position of whichever bank is active, from a controller channel.
class CellTriggerMapping : public Persistent, public ObservableBase<ObserverSmallVector>, public Observer
{
public:
    CellTriggerMapping(int cellId, const std::wstring& address);
    ~CellTriggerMapping() override;

    int GetCellID() const { return cellId_; }
    Channel* GetChannel() const { return channel_; }
    const std::wstring& GetMappingString() const { return address_; }
    // Re-resolves the address; an address naming no available channel is kept as text.
    void UpdateChannel(const std::wstring& address);

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // The stored form, shared with the records of mapping templates: "MAPPING" then "CELLID".
    static void SaveFields(TiXmlElement& element, int cellId, const std::wstring& address);
    // False, with a log line, when the address is refused; without "CELLID" the id stays.
    static bool RestoreFields(const TiXmlElement& element, int& cellId, std::wstring& address);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    int cellId_;
    std::wstring address_;
    Channel* channel_ = nullptr; // not owned
};

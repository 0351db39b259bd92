#pragma once

#include <string>

#include "Model/Persistency/Persistent.h"
#include "Framework/T_SimpleList.h"
#include "Model/Mappings/BankTriggerMapping.h"
#include "Model/Mappings/ChannelMapping.h"

class NodeMappingList;

// A cell trigger mapping detached from its channel: the cell position and the address as text.
class CellTriggerMappingRecord : public Persistent
{
public:
    CellTriggerMappingRecord();
    CellTriggerMappingRecord(int cellId, const std::wstring& mapping);

    int GetCellID() const { return cellId_; }
    const std::wstring& GetMappingString() const { return mapping_; }

protected:
    void saveContent(TiXmlElement& element) const override;
    // False, with a log line, when the address is refused.
    bool restoreContent(TiXmlElement& element) override;

private:
    int cellId_ = 0;
    std::wstring mapping_;
};

// The trigger records of one input kind ("TRIGGERMAPPINGS"); owns its records.
class CellTriggerMappingRecordList : public T_SimpleList<CellTriggerMappingRecord>, public Persistent
{
public:
    explicit CellTriggerMappingRecordList(BankTriggerMappingType type);
    BankTriggerMappingType GetType() const { return type_; }
    // One record per mapping of the list, in list order.
    void CopyFrom(BankTriggerMapping& mappings);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    BankTriggerMappingType type_;
};

// A control-node mapping detached from its node and channel: both addresses and the range.
class NodeMappingRecord : public Persistent
{
public:
    NodeMappingRecord();
    NodeMappingRecord(const std::wstring& node, const std::wstring& channel, const MappingRange& range);

    const std::wstring& GetNodeURL() const { return node_; }
    const std::wstring& GetChannelURL() const { return channel_; }
    const MappingRange& GetRange() const { return range_; }

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    std::wstring node_;
    std::wstring channel_;
    MappingRange range_;
};

// "NODEMAPPINGLIST" of a template; owns its records.
class NodeMappingRecordList : public T_SimpleList<NodeMappingRecord>, public Persistent
{
public:
    NodeMappingRecordList();
    void CopyFrom(NodeMappingList& mappings);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;
};

// A saved controller set-up that can be applied to any project: the application mode, both
// layouts, the matrix size, the selected-layer flag, the matrix bank set's trigger mappings and
// every control-node mapping, all as plain text and numbers. UI thread only.
class MappingTemplate : public Persistent
{
public:
    static constexpr int kLayoutHidden = 2;
    // Names and descriptions longer than this are refused when read.
    static constexpr std::size_t kMaxTextLength = 1023;

    MappingTemplate();
    MappingTemplate(const std::wstring& name, const std::wstring& description, int applicationMode,
                    int matrixLayout, int keyboardLayout, int matrixWidth, int matrixHeight,
                    bool mapOnlySelectedLayer, BankTriggerMapping& keyboard, BankTriggerMapping& midi,
                    BankTriggerMapping& osc, NodeMappingList& nodes);

    const std::wstring& GetName() const { return name_; }
    void SetName(const std::wstring& name) { name_ = name; }
    const std::wstring& GetDescription() const { return description_; }
    void SetDescription(const std::wstring& description) { description_ = description; }
    int GetApplicationMode() const { return applicationMode_; }
    int GetMatrixLayout() const { return matrixLayout_; }
    int GetKeyboardLayout() const { return keyboardLayout_; }
    int GetMatrixWidth() const { return matrixWidth_; }
    int GetMatrixHeight() const { return matrixHeight_; }
    bool GetMapOnlySelectedLayer() const { return mapOnlySelectedLayer_; }
    CellTriggerMappingRecordList& GetKeyboardRecords() { return keyboard_; }
    CellTriggerMappingRecordList& GetMidiRecords() { return midi_; }
    CellTriggerMappingRecordList& GetOscRecords() { return osc_; }
    CellTriggerMappingRecordList& GetRecords(BankTriggerMappingType type);
    NodeMappingRecordList& GetNodeRecords() { return nodes_; }

protected:
    void saveContent(TiXmlElement& element) const override;
    // False, with a log line, for a name or description beyond kMaxTextLength.
    bool restoreContent(TiXmlElement& element) override;

private:
    std::wstring name_;
    std::wstring description_;
    int applicationMode_ = 0;
    int matrixLayout_ = 0;
    int keyboardLayout_ = 0;
    int matrixWidth_ = 8;
    int matrixHeight_ = 4;
    bool mapOnlySelectedLayer_ = false;
    CellTriggerMappingRecordList keyboard_{BankTriggerMappingType_Keyboard};
    CellTriggerMappingRecordList midi_{BankTriggerMappingType_MIDI};
    CellTriggerMappingRecordList osc_{BankTriggerMappingType_OSC};
    NodeMappingRecordList nodes_;
};

#pragma once

#include <string>

#include <wx/dataobj.h>

#include "UIBase/DnD/ZelTransferData.h"

// The format "ZelData", registered with the toolkit on first use. GUI thread.
const wxDataFormat& ZelDataFormat();

// One item of the program's own format: what a drag or the clipboard carries, and what a paste
// reads back into. GUI thread.
class ZelDragStringObject : public wxDataObjectSimple
{
public:
    // Type -1 and no text: a paste whose read fails matches no expected type.
    ZelDragStringObject();
    ZelDragStringObject(ZelTransferDataType type, const wchar_t* text);

    ZelTransferDataType GetTransferType() const { return type_; }
    const std::wstring& GetText() const { return text_; }

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    // False for data that is no item (see ZelTransferCodec::Decode); the object is then unchanged.
    bool SetData(size_t size, const void* buffer) override;

    // The toolkit calls these forms.
    size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override { return GetDataHere(buffer); }
    bool SetData(const wxDataFormat&, size_t size, const void* buffer) override
    {
        return SetData(size, buffer);
    }

private:
    ZelTransferDataType type_ = ZelTransferDataType_None;
    std::wstring text_;
};

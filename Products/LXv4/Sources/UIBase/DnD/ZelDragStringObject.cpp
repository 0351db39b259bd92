#include "UIBase/DnD/ZelDragStringObject.h"

const wxDataFormat& ZelDataFormat()
{
    static const wxDataFormat format(ZelTransferCodec::kFormatName);
    return format;
}

ZelDragStringObject::ZelDragStringObject() : wxDataObjectSimple(ZelDataFormat()) {}

ZelDragStringObject::ZelDragStringObject(ZelTransferDataType type, const wchar_t* text)
    : wxDataObjectSimple(ZelDataFormat()), type_(type), text_(text ? text : L"")
{
}

size_t ZelDragStringObject::GetDataSize() const
{
    return ZelTransferCodec::EncodedSize(text_);
}

bool ZelDragStringObject::GetDataHere(void* buffer) const
{
    if (!buffer)
        return false;
    ZelTransferCodec::Encode(type_, text_, buffer);
    return true;
}

bool ZelDragStringObject::SetData(size_t size, const void* buffer)
{
    return ZelTransferCodec::Decode(buffer, size, type_, text_);
}

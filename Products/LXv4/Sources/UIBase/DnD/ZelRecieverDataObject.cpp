#include "UIBase/DnD/ZelRecieverDataObject.h"

#include <string>

#include "UIBase/DnD/ZelDragStringObject.h"

ZelRecieverDataObject::ZelRecieverDataObject() = default;

wxDataFormat ZelRecieverDataObject::GetPreferredFormat(Direction) const
{
    return wxDataFormat(wxDF_FILENAME);
}

size_t ZelRecieverDataObject::GetFormatCount(Direction) const
{
    return 2;
}

void ZelRecieverDataObject::GetAllFormats(wxDataFormat* formats, Direction) const
{
    formats[0] = wxDataFormat(wxDF_FILENAME);
    formats[1] = ZelDataFormat();
}

bool ZelRecieverDataObject::SetData(const wxDataFormat& format, size_t size, const void* buffer)
{
    if (!buffer && size > 0)
        return false;
    if (format == wxDataFormat(wxDF_FILENAME))
    {
        // The toolkit's list parser reads up to a zero byte: it gets a copy that ends in one, so
        // data from another program is never read beyond its size.
        std::string list(static_cast<const char*>(buffer), size);
        list.push_back('\0');
        if (!files_.SetData(list.size(), list.data()))
            return false;
        type_ = ZelTransferDataType_FileList;
        return true;
    }
    return ZelTransferCodec::Decode(buffer, size, type_, text_);
}

#pragma once

#include <string>

#include <wx/dataobj.h>
#include <wx/gdicmn.h>

#include "UIBase/DnD/ZelTransferData.h"

// What a drop target receives: an item of the program's own format, or the list of files another
// program (a file manager) dropped, which makes the type ZelTransferDataType_FileList. It only
// receives and offers nothing. Reused for every drop on one window, so receivers read it only
// while they handle a drop. GUI thread.
class ZelRecieverDataObject : public wxDataObject
{
public:
    ZelRecieverDataObject();

    ZelTransferDataType GetTransferType() const { return type_; }
    const std::wstring& GetText() const { return text_; }
    const wxArrayString& GetFileNames() const { return files_.GetFilenames(); }
    size_t GetFileCount() const { return files_.GetFilenames().GetCount(); }
    // In the coordinates of the window that owns the drop target; (-1, -1) before a drop.
    wxPoint GetDropPoint() const { return wxPoint(x_, y_); }
    void SetDropPoint(int x, int y)
    {
        x_ = x;
        y_ = y;
    }

    // The file list first (also the preferred format), then "ZelData".
    wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
    size_t GetFormatCount(Direction dir = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
    size_t GetDataSize(const wxDataFormat&) const override { return 0; }
    bool GetDataHere(const wxDataFormat&, void*) const override { return false; }
    // A file list becomes type 4 with the text kept; "ZelData" reads as ZelDragStringObject does.
    // False, with nothing changed, for data that cannot be read.
    bool SetData(const wxDataFormat& format, size_t size, const void* buffer) override;

private:
    ZelTransferDataType type_ = ZelTransferDataType_None;
    wxFileDataObject files_;
    std::wstring text_;
    int x_ = -1;
    int y_ = -1;
};

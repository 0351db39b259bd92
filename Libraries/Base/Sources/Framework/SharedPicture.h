#pragma once

#include <memory>
#include <string>
#include <utility>

#include <wx/bitmap.h>

// A picture of the bitmap cache named by its file and decoded the first time it is asked for
// (a widget's first paint with it), or one decoded already. Copies name the same picture. UI
// thread only.
class SharedPicture
{
public:
    SharedPicture() = default;
    explicit SharedPicture(std::wstring file) : file_(std::move(file)) {}
    SharedPicture(std::shared_ptr<wxBitmap> decoded) : bitmap_(std::move(decoded)), asked_(true) {}

    // Whether it names a file or holds a picture (a file that does not decode still counts).
    explicit operator bool() const { return !file_.empty() || bitmap_; }
    bool operator==(const SharedPicture& other) const
    {
        return file_.empty() && other.file_.empty() ? bitmap_ == other.bitmap_ : file_ == other.file_;
    }
    // Null when the file cannot be decoded (logged by the cache the first time).
    const std::shared_ptr<wxBitmap>& Get() const;
    wxBitmap* get() const { return Get().get(); }
    bool IsDecoded() const { return asked_; }
    // The size, read from the file's header while it is not decoded.
    wxSize GetSize() const;

private:
    std::wstring file_;
    mutable std::shared_ptr<wxBitmap> bitmap_;
    mutable bool asked_ = false;
};

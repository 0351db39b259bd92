#pragma once

#include <memory>
#include <string>
#include <vector>

class FXCore;
class Path;

// The descriptions read from one effect folder and its user counterpart, duplicates refused.
// UI thread, at start-up.
class FXList
{
public:
    // Reads the folder and the user folder once; 0 always (does nothing when already filled).
    int initialize(const Path& folder);
    int get_shader_fx_count() const { return static_cast<int>(descriptions_.size()); }
    std::shared_ptr<FXCore> get_shader_fx(int index) const;
    std::shared_ptr<FXCore> get_shader_fx_from_fx_id(int id) const;
    int add_new_fx(const std::shared_ptr<FXCore>& description);
    void release();
    const std::vector<std::wstring>& GetCategories() const { return categories_; }

    // Reads one description file; the accepted description, or empty after the outcome line.
    std::shared_ptr<FXCore> LoadFile(const std::wstring& path);

private:
    std::vector<std::shared_ptr<FXCore>> descriptions_;
    std::vector<std::wstring> categories_;
};

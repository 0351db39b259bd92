#pragma once

#include <string>

class Dir;

// A file or folder name that may start with an alias ("log:log.txt", "res:FXFiles").
// A resource path names an entry of the resource archives instead of a file.
// The expanded and relative forms are caches: the returned characters stay valid until the
// next call that refills the same cache on the same object.
class Path
{
public:
    // What a path names, as the file system and the resource archives answer it.
    enum
    {
        TYPE_FILE = 0,
        TYPE_DIRECTORY = 1,
        TYPE_NONE = 2
    };

    class Alias
    {
    public:
        Alias(const wchar_t* name, const wchar_t* path);
        const wchar_t* GetAliasName() const { return name_.c_str(); }
        const wchar_t* GetPath() const { return path_.c_str(); }
        void SetAliasName(const wchar_t* name);
        void SetPath(const wchar_t* path);

    private:
        std::wstring path_;
        std::wstring name_;
    };

    Path();
    // With checkResource the path becomes a resource path when the resource archives know it.
    explicit Path(const wchar_t* text, bool checkResource = false);
    explicit Path(const std::wstring& text, bool checkResource = false);
    Path(const Path& other);
    Path& operator=(const Path& other);

    bool operator==(const Path& other) const;

    // Aliases are set on the GUI thread during start-up and only read afterwards.
    static void SetAlias(const wchar_t* name, const wchar_t* path);
    static const wchar_t* resolveAlias(const wchar_t* name);

    const wchar_t* GetPath() const;
    bool IsFile() const;
    bool IsDirectory() const;
    bool Exists() const;
    int GetFileType() const;
    const wchar_t* GetVolume() const;
    static wchar_t GetPathSeparator();
    // A new listing object on this path's folder; the caller deletes it.
    Dir* GetDir() const;
    const wchar_t* GetName() const;
    const wchar_t* GetCanonicalForm() const;
    // Null when the volumes differ.
    const wchar_t* GetRelativePath(const Path& base, wchar_t separator) const;
    std::wstring GetPathDisplayString(unsigned maxLength) const;
    bool DirectoryToFile(const wchar_t* name);

    const std::wstring& GetText() const { return text_; }
    bool IsResource() const { return resource_; }

private:
    void CheckResource();

    std::wstring text_;
    mutable std::wstring expanded_;
    mutable std::wstring relative_;
    bool resource_ = false;
};

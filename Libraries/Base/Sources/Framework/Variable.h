#pragma once

#include <string>

// A named, identified value of one type, read and written as any type through fixed conversions.
// Not locked: one thread at a time (the GUI thread, or under the model lock).
class Variable
{
public:
    enum Type
    {
        TYPE_INT = 0,
        TYPE_FLOAT = 1,
        TYPE_BOOL = 2,
        TYPE_LIST = 3,
        TYPE_POINTER = 4,
        TYPE_STRING = 5
    };

    // The name is not copied: the creator keeps it alive (usually a literal).
    Variable(const wchar_t* name, int id, float value);
    Variable(const wchar_t* name, int id, int value);
    Variable(const wchar_t* name, int id, bool value);
    // The choices are not copied either; the selection is stored as given.
    Variable(const wchar_t* name, int id, wchar_t** choices, int count, int selection);
    Variable(const wchar_t* name, int id, void* pointer);
    Variable(const wchar_t* name, int id, const wchar_t* text);
    Variable(const Variable& other);
    Variable& operator=(const Variable& other);
    virtual ~Variable() = default;

    int GetType() const { return type_; }
    int GetID() const { return id_; }
    const wchar_t* GetName() const { return name_; }
    int GetChoiceCount() const { return choiceCount_; }

    // Every writer ends with onChange(), whether or not the value changed or the type took it.
    void SetFloat(float f);
    void SetInt(int i);
    void SetBool(bool b);
    void SetString(const wchar_t* s);
    void SetPointer(void* p);
    void CopyFrom(const Variable& other);
    // What CopyFrom would copy is already here: the same name, identifier, type and value.
    bool Holds(const Variable& other) const;

    float GetFloat() const;
    int GetInt() const;
    bool GetBool() const;
    std::wstring GetString() const;
    void* GetPointer() const;

protected:
    Variable();
    virtual void onChange() {}

private:
    std::wstring text_;
    union
    {
        int i;
        float f;
        bool b;
        wchar_t** choices;
        void* pointer;
    } value_;
    int choiceCount_ = 0;
    int selection_ = 0;
    const wchar_t* name_ = nullptr;
    int id_ = 0;
    int type_ = TYPE_INT;
};

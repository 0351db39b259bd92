/*
 * Converts a tagged value between numbers, flags, list selections, pointers and text. The stored
 * type decides which field is live: text sits in its own string, a list pairs a borrowed array
 * with a selection index, and the other types share a union. Setters convert the argument to the
 * stored type and getters convert back, so a write leaves the type alone; CopyFrom replaces it
 * along with name and id. Writers finish in the virtual onChange hook, which sees the new state.
 * Holds mirrors the field choices of CopyFrom, so the two must change together.
 */
#include "Framework/Variable.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace
{
// Counts the terminator. An int needs at most 11 characters, but the largest float needs 46 with
// %f.
constexpr std::size_t kNumberChars = 40;

// Leading 0x is hexadecimal, another leading 0 octal, else decimal; stops at the first character
// that does not fit; nothing read gives 0.
int readInteger(const wchar_t* s)
{
    if (!s)
        return 0;
    // Base 0 selects the radix from the prefix: "0x1F" gives 31, "010" gives 8 and "12ab" gives
    // 12.
    return static_cast<int>(std::wcstol(s, nullptr, 0));
}

float readFloat(const wchar_t* s)
{
    if (!s)
        return 0.0f;
    return std::wcstof(s, nullptr);
}
} // namespace

Variable::Variable()
{
    // The widest member is cleared first because Holds compares all the bytes of the union,
    // including those a smaller member does not cover.
    value_.pointer = nullptr;
}

Variable::Variable(const wchar_t* name, int id, float value) : name_(name), id_(id), type_(TYPE_FLOAT)
{
    value_.pointer = nullptr;
    value_.f = value;
}

Variable::Variable(const wchar_t* name, int id, int value) : name_(name), id_(id), type_(TYPE_INT)
{
    value_.pointer = nullptr;
    value_.i = value;
}

Variable::Variable(const wchar_t* name, int id, bool value) : name_(name), id_(id), type_(TYPE_BOOL)
{
    value_.pointer = nullptr;
    value_.b = value;
}

Variable::Variable(const wchar_t* name, int id, wchar_t** choices, int count, int selection)
    : choiceCount_(count), selection_(selection), name_(name), id_(id), type_(TYPE_LIST)
{
    value_.choices = choices;
}

Variable::Variable(const wchar_t* name, int id, void* pointer) : name_(name), id_(id), type_(TYPE_POINTER)
{
    value_.pointer = pointer;
}

Variable::Variable(const wchar_t* name, int id, const wchar_t* text)
    : text_(text ? text : L""), name_(name), id_(id), type_(TYPE_STRING)
{
    value_.pointer = nullptr;
}

// Delegating first gives the fields that CopyFrom skips their defaults. The onChange call runs the
// base version here, since a derived part does not exist yet.
Variable::Variable(const Variable& other) : Variable()
{
    CopyFrom(other);
}

Variable& Variable::operator=(const Variable& other)
{
    // Self-assignment skips the copy, so onChange does not run.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void Variable::CopyFrom(const Variable& other)
{
    name_ = other.name_;
    id_ = other.id_;
    type_ = other.type_;
    switch (type_)
    {
    // Just the flag is copied; the other union bytes keep their former contents, which is why
    // Holds compares flags by value.
    case TYPE_BOOL:
        value_.b = other.value_.b;
        break;
    case TYPE_LIST:
        value_.choices = other.value_.choices;
        choiceCount_ = other.choiceCount_;
        selection_ = other.selection_;
        break;
    case TYPE_STRING:
        text_ = other.text_;
        break;
    default:
        value_ = other.value_;
        break;
    }
    onChange();
}

bool Variable::Holds(const Variable& other) const
{
    // Names are compared by address, so equal text stored at two addresses counts as different.
    if (name_ != other.name_ || id_ != other.id_ || type_ != other.type_)
        return false;
    switch (type_)
    {
    case TYPE_BOOL:
        return value_.b == other.value_.b;
    case TYPE_LIST:
        return value_.choices == other.value_.choices && choiceCount_ == other.choiceCount_ &&
               selection_ == other.selection_;
    case TYPE_STRING:
        return text_ == other.text_;
    default:
        // Bit for bit, as CopyFrom copies it (a NaN holds itself).
        return std::memcmp(&value_, &other.value_, sizeof value_) == 0;
    }
}

void Variable::SetFloat(float f)
{
    switch (type_)
    {
    case TYPE_INT:
        // Truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
        value_.i = static_cast<int>(f);
        break;
    case TYPE_FLOAT:
        value_.f = f;
        break;
    case TYPE_BOOL:
        value_.b = !(f == 0.0f);
        break;
    case TYPE_LIST:
        // A float acts as an on/off choice: 3.0 selects entry 1, whereas SetInt(3) selects entry
        // 3.
        selection_ = f > 0.0f ? 1 : 0;
        break;
    default:
        break;
    }
    onChange();
}

void Variable::SetInt(int i)
{
    switch (type_)
    {
    case TYPE_INT:
        value_.i = i;
        break;
    case TYPE_FLOAT:
        value_.f = static_cast<float>(i);
        break;
    case TYPE_BOOL:
        value_.b = i != 0;
        break;
    case TYPE_LIST:
        // Stored without a range check; GetString checks the index before using it.
        selection_ = i;
        break;
    case TYPE_POINTER:
        // The pointer word takes the integer's value (sign-extended on 64-bit).
        value_.pointer = reinterpret_cast<void*>(static_cast<std::intptr_t>(i));
        break;
    default:
        break;
    }
    onChange();
}

void Variable::SetBool(bool b)
{
    switch (type_)
    {
    case TYPE_INT:
        value_.i = b ? 1 : 0;
        break;
    case TYPE_FLOAT:
        value_.f = b ? 1.0f : 0.0f;
        break;
    case TYPE_BOOL:
        value_.b = b;
        break;
    case TYPE_LIST:
        selection_ = b ? 1 : 0;
        break;
    default:
        break;
    }
    onChange();
}

void Variable::SetString(const wchar_t* s)
{
    switch (type_)
    {
    case TYPE_INT:
        value_.i = readInteger(s);
        break;
    case TYPE_FLOAT:
        value_.f = readFloat(s);
        break;
    case TYPE_BOOL:
        // Only the exact text "false" clears the flag; null, "0" and "False" all set it.
        value_.b = !(s && std::wcscmp(s, L"false") == 0);
        break;
    case TYPE_LIST:
        // The first matching choice wins; without a match the selection stays as it was.
        if (s && value_.choices)
            for (int i = 0; i < choiceCount_; ++i)
                if (value_.choices[i] && std::wcscmp(value_.choices[i], s) == 0)
                {
                    selection_ = i;
                    break;
                }
        break;
    case TYPE_POINTER:
        // Keeps the address, not a copy, so the text must outlive its use through GetPointer.
        value_.pointer = const_cast<wchar_t*>(s);
        break;
    case TYPE_STRING:
        text_ = s ? s : L"";
        break;
    default:
        break;
    }
    onChange();
}

void Variable::SetPointer(void* p)
{
    if (type_ == TYPE_POINTER)
        value_.pointer = p;
    onChange();
}

float Variable::GetFloat() const
{
    switch (type_)
    {
    case TYPE_INT:
        return static_cast<float>(value_.i);
    case TYPE_FLOAT:
        return value_.f;
    case TYPE_BOOL:
        return value_.b ? 1.0f : 0.0f;
    case TYPE_LIST:
        return static_cast<float>(selection_);
    // Text is not parsed: a string variable holding "5" reads as 0 here, and likewise in GetInt
    // and GetBool.
    default:
        return 0.0f;
    }
}

int Variable::GetInt() const
{
    switch (type_)
    {
    case TYPE_INT:
        return value_.i;
    case TYPE_FLOAT:
        return static_cast<int>(value_.f);
    case TYPE_BOOL:
        return value_.b ? 1 : 0;
    case TYPE_LIST:
        return selection_;
    case TYPE_POINTER:
        // Keeps the low bits, so a value stored by SetInt, such as -1, reads back unchanged.
        return static_cast<int>(reinterpret_cast<std::intptr_t>(value_.pointer));
    default:
        return 0;
    }
}

bool Variable::GetBool() const
{
    switch (type_)
    {
    case TYPE_INT:
        return value_.i != 0;
    case TYPE_FLOAT:
        return value_.f != 0.0f;
    case TYPE_BOOL:
        return value_.b;
    case TYPE_LIST:
        return selection_ != 0;
    // A pointer reads as false even when it is not null.
    default:
        return false;
    }
}

std::wstring Variable::GetString() const
{
    wchar_t buffer[kNumberChars];
    switch (type_)
    {
    case TYPE_INT:
        std::swprintf(buffer, kNumberChars, L"%d", value_.i);
        return buffer;
    case TYPE_FLOAT:
        // A float too large for the buffer is cut rather than lost.
        if (std::swprintf(buffer, kNumberChars, L"%f", static_cast<double>(value_.f)) < 0)
            buffer[kNumberChars - 1] = L'\0';
        return buffer;
    case TYPE_BOOL:
        return value_.b ? L"true" : L"false";
    case TYPE_LIST:
        // With three choices, a selection of 3 or -1 yields empty text, as does a null entry.
        if (value_.choices && selection_ >= 0 && selection_ < choiceCount_ && value_.choices[selection_])
            return value_.choices[selection_];
        return std::wstring();
    case TYPE_STRING:
        return text_;
    default:
        return std::wstring();
    }
}

void* Variable::GetPointer() const
{
    return type_ == TYPE_POINTER ? value_.pointer : nullptr;
}

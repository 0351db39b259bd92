#pragma once

#include <cstring>
#include <string>

// Eight bytes read as whichever type was written last.
struct ThreaderMessageSlot
{
    template <class T> void Set(T value)
    {
        std::memset(bytes, 0, sizeof(bytes));
        std::memcpy(bytes, &value, sizeof(T));
    }
    template <class T> T Get() const
    {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    unsigned char bytes[8] = {};
};

// One request handed to the thread where a player's platform objects must run, with its answer. It lives on
// the requesting thread's stack for the duration of the request.
template <class Type, class Source> class T_ThreaderMessage
{
public:
    explicit T_ThreaderMessage(Type type) : type_(type) {}
    T_ThreaderMessage(Source& source, Type type) : type_(type), source_(&source) {}

    Type GetType() const { return type_; }
    Source* GetSource() const { return source_; }

    // The argument and the result are each one storage place: the float and bool forms overwrite
    // the time form.
    void SetTimeArgument(double time) { argument_.Set(time); }
    double GetTimeArgument() const { return argument_.Get<double>(); }
    void SetFloatArgument(float value) { argument_.Set(value); }
    float GetFloatArgument() const { return argument_.Get<float>(); }
    void SetBoolArgument(bool value) { argument_.Set(value); }
    bool GetBoolArgument() const { return argument_.Get<bool>(); }

    void SetTextArgument(const wchar_t* text) { textArgument_ = text ? text : L""; }
    const wchar_t* GetTextArgument() const { return textArgument_.c_str(); }
    void SetTextArguments(const wchar_t* first, const wchar_t* second)
    {
        textArguments_[0] = first ? first : L"";
        textArguments_[1] = second ? second : L"";
    }
    void GetTextArguments(std::wstring& first, std::wstring& second) const
    {
        first = textArguments_[0];
        second = textArguments_[1];
    }

    void SetBoolResult(bool value) { result_.Set(value); }
    bool GetBoolResult() const { return result_.Get<bool>(); }
    void SetTimeResult(double time) { result_.Set(time); }
    double GetTimeResult() const { return result_.Get<double>(); }

    void SetTextResult(std::wstring text) { textResult_ = std::move(text); }
    // Null when the text result is empty.
    const wchar_t* GetTextResult() const { return textResult_.empty() ? nullptr : textResult_.c_str(); }

private:
    ThreaderMessageSlot argument_;
    std::wstring textArgument_;
    std::wstring textArguments_[2];
    ThreaderMessageSlot result_;
    std::wstring textResult_;
    Type type_;
    Source* source_ = nullptr; // not owned
};

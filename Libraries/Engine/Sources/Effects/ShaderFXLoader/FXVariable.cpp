/*
 * Reads user variables and pass conditions from a shader description, then evaluates them as time
 * advances. A list parse turns each ui_variable element into a variable and stores a copy. Later
 * update_value moves a variable's value from a control position p and a time t, and conditions
 * compare that stored value with constants fixed at parse time. Names are looked up in the
 * description's own list first and in the builtin list second, both for filter levels and for
 * conditions. The two single-object parse functions hand ownership to the caller, or return null
 * when the text can't be used.
 */
#include "Effects/ShaderFXLoader/FXVariable.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXText.h"
#include "Framework/StringTokenizer.h"
#include "Framework/Trace.h"

namespace
{
// Names a ui_variable may not take. Lookups try the own list before the builtin one, so an own
// variable with one of these names would hide a builtin entry of that name. The match is exact,
// including case.
const char* const kReservedVariableNames[] = {"timer",          "render_count",   "audio_level",
                                              "bass_level",     "layer_width",    "layer_height",
                                              "input_waveform", "input_spectrum", "WorldViewProj"};

bool IsReserved(const std::wstring& name)
{
    const std::string narrow = FXText::Narrow(name);
    for (const char* reserved : kReservedVariableNames)
        if (narrow == reserved)
            return true;
    return false;
}

// The text goes in as an argument to "%ls", so a percent sign in it is printed and not taken as a
// format.
void Log(const wchar_t* text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}
} // namespace

// Current value and default both start at initial, so the variable already reads sensibly before
// any update.
FXVariable::FXVariable(const char* name, float initial) : name_(name), default_(initial), value_(initial) {}

// Only display_name and variable_name are required. An absent optional attribute keeps the
// member's initial value, while one that is present but malformed rejects the whole variable. The
// unique_ptr frees the half-built object on every early return.
FXVariable* FXVariable::parse(const TiXmlElement& element)
{
    auto variable = std::make_unique<FXVariable>();
    std::wstring text;
    if (!FXText::Attribute(element, "display_name", variable->displayName_))
    {
        Log(L"Variable display name is not defined (\"display_name\").");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Variable display name", variable->displayName_))
        return nullptr;
    std::wstring name;
    if (!FXText::Attribute(element, "variable_name", name))
    {
        Log(L"Variable display name is not defined (\"variable_name\").");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Variable name", name))
        return nullptr;
    // Checked on the wide name before it is stored, so the log can print the name as written.
    if (IsReserved(name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable name: %ls is reserved", name.c_str());
        return nullptr;
    }
    variable->name_ = FXText::Narrow(name);
    if (FXText::Attribute(element, "type", text))
    {
        if (text == L"normal")
            variable->type_ = SFVT_Normal;
        else if (text == L"incremental")
            variable->type_ = SFVT_Incremental;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown variable_type: %ls", text.c_str());
            return nullptr;
        }
    }
    if (FXText::Attribute(element, "default", text) && !FXText::ReadNumber(text, variable->default_))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable \"%ls\" default value is incorrect: \"%ls\"",
                       name.c_str(), text.c_str());
        return nullptr;
    }
    if (FXText::Attribute(element, "range", text))
    {
        float range[2];
        if (FXText::ReadNumbers(text, range, 2) != 2)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable parameter \"range\" is incorrect: \"%ls\"",
                           text.c_str());
            return nullptr;
        }
        // Equal ends would pin the value to one point whatever p is. A descending range is
        // accepted: with minimum 10 and maximum 0, p = 0.25 gives 10 - 10 * 0.25 = 7.5.
        if (range[0] == range[1])
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Variable parameter \"range\" is incorrect, min is equal to max: \"%ls\"",
                           text.c_str());
            return nullptr;
        }
        variable->minimum_ = range[0];
        variable->maximum_ = range[1];
    }
    // An overlong unit is cut to kMaxUnit characters, unlike overlong names, which reject the
    // variable.
    if (FXText::Attribute(element, "unit", text))
        variable->unit_ = text.substr(0, kMaxUnit);
    if (FXText::Attribute(element, "increment_min", text) &&
        !FXText::ReadNumber(text, variable->incrementMinimum_))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable parameter \"increment_min\" is incorrect: \"%ls\"",
                       text.c_str());
        return nullptr;
    }
    if (FXText::Attribute(element, "increment_max", text) &&
        !FXText::ReadNumber(text, variable->incrementMaximum_))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable parameter \"increment_max\" is incorrect: \"%ls\"",
                       text.c_str());
        return nullptr;
    }
    // The level is kept as text because it may name another variable; LevelValue resolves it at
    // each update that needs it.
    if (FXText::Attribute(element, "increase_filter_level", text))
    {
        if (!FXText::CheckLength(L"Variable filter level", text))
            return nullptr;
        variable->increaseFilterLevel_ = FXText::Narrow(text);
    }
    if (FXText::Attribute(element, "decrease_filter_level", text))
    {
        if (!FXText::CheckLength(L"Variable filter level", text))
            return nullptr;
        variable->decreaseFilterLevel_ = FXText::Narrow(text);
    }
    if (FXText::Attribute(element, "enumeration", text))
    {
        std::vector<std::wstring> names;
        std::vector<float> values;
        // Names and values alternate once the separators are gone: "Off=0;On=1" gives Off, 0, On,
        // 1. Each pass takes one pair, so "Off=0;On" fails because On has no number after it.
        StringTokenizer tokens(text.c_str(), 3, L"=,;");
        for (Token* token = tokens.first; token; token = token->next)
        {
            Token* value = token->next;
            if (!value || !value->isFloat)
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable enumeration syntax error: \"%ls\"",
                               text.c_str());
                return nullptr;
            }
            names.emplace_back(token->text);
            values.push_back(value->floatValue);
            // Stepping onto the value here makes the loop's own advance land on the next name.
            token = value;
        }
        // Must come before set_enumeration, which would silently drop the extra entries; the same
        // goes for the name lengths checked next.
        if (names.size() > static_cast<size_t>(kMaxEnumeration))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable enumeration has more than %d entries: \"%ls\"",
                           kMaxEnumeration, text.c_str());
            return nullptr;
        }
        for (const std::wstring& entry : names)
            if (!FXText::CheckLength(L"Variable enumeration name", entry, kMaxEnumerationName))
                return nullptr;
        variable->set_enumeration(static_cast<int>(names.size()), names.data(), values.data());
    }
    // Runs last because it needs the final type and default. An incremental variable starts at 0
    // and ignores its default.
    variable->value_ = variable->type_ == SFVT_Normal ? variable->default_ : 0.0f;
    return variable.release();
}

// Resolves a filter level: own variable, then builtin variable, then a literal such as "2.5", and
// 0 if none fits. A variable whose name looks like a number therefore wins over the literal. With
// both lists null the result is 0 even for a literal.
float FXVariable::LevelValue(const std::string& level, const FXVariableList* own,
                             const FXVariableList* builtin)
{
    if (!own && !builtin)
        return 0.0f;
    if (own)
        if (const FXVariable* v = own->get_fx_variable(level))
            return v->value_;
    if (builtin)
        if (const FXVariable* v = builtin->get_fx_variable(level))
            return v->value_;
    float number = 0.0f;
    if (FXText::ReadNumber(std::wstring(level.begin(), level.end()), number))
        return number;
    return 0.0f;
}

// Levels read the current value of other variables, so the order in which variables are updated
// decides whether a level sees this step's value or the previous one.
void FXVariable::update_value(float p, float t, const FXVariableList* own, const FXVariableList* builtin)
{
    if (type_ == SFVT_Incremental)
    {
        // A last time of 0 means there is no earlier moment to measure from, so that call only
        // records t. Otherwise p blends the two rates: with increments 1 and 3, p = 0.25 gives
        // 0.75 + 0.75 = 1.5 per time unit, so 2 units add 3.
        if (lastTime_ != 0.0f)
            value_ += (t - lastTime_) * (p * incrementMaximum_ + (1.0f - p) * incrementMinimum_);
    }
    else if (type_ == SFVT_Normal)
    {
        const float target = minimum_ + (maximum_ - minimum_) * p;
        if (value_ > target)
        {
            if (decreaseFilterLevel_.empty())
                value_ = target;
            else
            {
                // The level is the time taken to move by one unit. With level 0.5 and 0.1 elapsed
                // the step is 0.2, so 1.0 falls to 0.8, or stops at 0.9 if that is the target.
                // Keep target as the first argument: 0 / 0 gives NaN, and std::max then returns
                // its first argument.
                const float g = LevelValue(decreaseFilterLevel_, own, builtin);
                // A level of 0 takes the target at once (the division gives an infinite step).
                value_ = std::max(target, value_ - (t - lastTime_) / g);
            }
        }
        else if (value_ < target)
        {
            if (increaseFilterLevel_.empty())
                value_ = target;
            else
            {
                const float g = LevelValue(increaseFilterLevel_, own, builtin);
                // Mirror of the falling case; target comes first here for the same NaN reason.
                value_ = std::min(target, value_ + (t - lastTime_) / g);
            }
        }
    }
    // Recorded for both types, even when the value did not move, so the next step covers only the
    // time since this call.
    lastTime_ = t;
}

// Both arrays must hold at least count entries, up to kMaxEnumeration. Excess entries and overlong
// names are cut without a log line, and a count of 0 or less empties the enumeration.
void FXVariable::set_enumeration(int count, const std::wstring* names, const float* values)
{
    enumerationCount_ = std::clamp(count, 0, kMaxEnumeration);
    for (int i = 0; i < enumerationCount_; ++i)
    {
        enumerationNames_[i] = names[i].substr(0, kMaxEnumerationName);
        enumerationValues_[i] = values[i];
    }
}

// Compares floats exactly, so a value between two entries gives -1. If two entries share a value,
// the first one wins.
int FXVariable::get_enumeration_index_of_value(float value) const
{
    for (int i = 0; i < enumerationCount_; ++i)
        if (enumerationValues_[i] == value)
            return i;
    return -1;
}

// Clearing first invalidates pointers handed out by the getters. On a bad element the list keeps
// the variables read before it, so callers must look at the result.
bool FXVariableList::parse(const TiXmlElement& element)
{
    variables_.clear();
    for (const TiXmlElement* item = element.FirstChildElement("ui_variable"); item;
         item = item->NextSiblingElement("ui_variable"))
    {
        std::unique_ptr<FXVariable> variable(FXVariable::parse(*item));
        if (!variable)
            return false;
        variables_.push_back(*variable);
    }
    return true;
}

FXVariable* FXVariableList::get_fx_variable(int index)
{
    return index >= 0 && index < get_fx_variable_count() ? &variables_[static_cast<size_t>(index)] : nullptr;
}

const FXVariable* FXVariableList::get_fx_variable(int index) const
{
    return const_cast<FXVariableList*>(this)->get_fx_variable(index);
}

// Duplicate names are not rejected by parse; the first in document order is found.
FXVariable* FXVariableList::get_fx_variable(const std::string& name)
{
    for (FXVariable& variable : variables_)
        if (variable.GetName() == name)
            return &variable;
    return nullptr;
}

const FXVariable* FXVariableList::get_fx_variable(const std::string& name) const
{
    return const_cast<FXVariableList*>(this)->get_fx_variable(name);
}

// Pass conditions.

namespace
{
bool ReadConditionNumber(const Token* token, float& value)
{
    return token && FXText::ReadNumber(token->text, value);
}
} // namespace

// Tokens are split on spaces, so the operator needs spaces around it: "level >=and< 0.2 0.8"
// works, while "level>0.2" is read as one name with no operator. Empty text returns null without a
// log line, and tokens beyond those needed are ignored.
FXPassCondition* FXPassCondition::parse(const std::wstring& text)
{
    StringTokenizer tokens(text.c_str(), 1, L" ");
    Token* first = tokens.first;
    if (!first)
        return nullptr;
    auto condition = std::make_unique<FXPassCondition>();
    const std::wstring subject = first->text;
    if (subject == L"RequiresRGBInputOnATIMac")
    {
        condition->kind_ = CT_RequiresRGBInput;
        return condition.release();
    }
    if (subject == L"!RequiresRGBInputOnATIMac")
    {
        condition->kind_ = CT_NotRequiresRGBInput;
        return condition.release();
    }
    if (!FXText::CheckLength(L"Pass condition variable name", subject))
        return nullptr;
    condition->variable_ = FXText::Narrow(subject);
    Token* op = first->next;
    if (!op)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error in pass condition \"%ls\", no operator",
                       text.c_str());
        return nullptr;
    }
    struct Operator
    {
        const wchar_t* text;
        ConditionType kind;
    };
    static const Operator kOperators[] = {
        {L"==", CT_Equal},  {L"!=", CT_NotEqual},       {L"<", CT_Less},        {L"<=", CT_LessOrEqual},
        {L">", CT_Greater}, {L">=", CT_GreaterOrEqual}, {L">=and<", CT_InRange}};
    bool known = false;
    for (const Operator& candidate : kOperators)
        if (std::wcscmp(op->text, candidate.text) == 0)
        {
            condition->kind_ = candidate.kind;
            known = true;
        }
    if (!known)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error in pass condition \"%ls\", unknwon operator",
                       text.c_str());
        return nullptr;
    }
    // The order matters: a missing first number fails the first test, so op->next is known to be
    // non-null when the range case reads the token after it.
    if (!ReadConditionNumber(op->next, condition->first_) ||
        (condition->kind_ == CT_InRange && !ReadConditionNumber(op->next->next, condition->second_)))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error in pass condition \"%ls\", second argument must be an integer or float",
                       text.c_str());
        return nullptr;
    }
    return condition.release();
}

bool FXPassCondition::is_condition_true(const FXVariableList* own, const FXVariableList* builtin,
                                        const GPU::Renderer&) const
{
    // No renderer of ours needs its input converted to RGB first (that was a quirk of one family
    // of graphics hardware), so the flag always reads false.
    constexpr bool requiresRGBInput = false;
    if (kind_ == CT_RequiresRGBInput)
        return requiresRGBInput;
    if (kind_ == CT_NotRequiresRGBInput)
        return !requiresRGBInput;
    const FXVariable* variable = own ? own->get_fx_variable(variable_) : nullptr;
    if (!variable && builtin)
        variable = builtin->get_fx_variable(variable_);
    // An unknown variable makes every comparison false, including "!=".
    if (!variable)
        return false;
    const float v = variable->GetValue();
    switch (kind_)
    {
    case CT_Equal:
        return v == first_;
    case CT_Greater:
        return v > first_;
    case CT_GreaterOrEqual:
        return v >= first_;
    case CT_Less:
        return v < first_;
    case CT_LessOrEqual:
        return v <= first_;
    case CT_NotEqual:
        return v != first_;
    case CT_InRange:
        // Half open, so adjoining ranges never both match: for 0.2 and 0.8, a value of 0.2 passes
        // and 0.8 does not.
        return first_ <= v && v < second_;
    default:
        return false;
    }
}

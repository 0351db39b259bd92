#pragma once

#include <string>
#include <vector>

class TiXmlElement;
class FXVariableList;

enum Shader_Fx_Variable_Type
{
    SFVT_Normal = 0,
    SFVT_Incremental = 1
};

// One variable of an effect: a user variable ("ui_variable", one effect parameter) or one of the
// runner's built-in values. update_value turns the frame's parameter (0..1) into the current value,
// at once or through the filter levels, or as a rate for incremental variables.
class FXVariable
{
public:
    static constexpr int kMaxEnumeration = 16;
    static constexpr size_t kMaxEnumerationName = 63;
    static constexpr size_t kMaxUnit = 10;

    FXVariable() = default;
    // A built-in: normal, range 0..1, no filter levels.
    FXVariable(const char* name, float initial);

    // A new variable, or null after its log line.
    static FXVariable* parse(const TiXmlElement& element);

    void update_value(float parameter, float time, const FXVariableList* own, const FXVariableList* builtin);
    void set_enumeration(int count, const std::wstring* names, const float* values);
    int get_enumeration_index_of_value(float value) const;
    void set_increase_filter_level(const std::string& level) { increaseFilterLevel_ = level; }
    void set_decrease_filter_level(const std::string& level) { decreaseFilterLevel_ = level; }

    const std::wstring& GetDisplayName() const { return displayName_; }
    const std::string& GetName() const { return name_; }
    Shader_Fx_Variable_Type GetType() const { return type_; }
    float GetDefault() const { return default_; }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }
    float GetIncrementMinimum() const { return incrementMinimum_; }
    float GetIncrementMaximum() const { return incrementMaximum_; }
    const std::wstring& GetUnit() const { return unit_; }
    int GetEnumerationCount() const { return enumerationCount_; }
    const std::wstring& GetEnumerationName(int i) const { return enumerationNames_[i]; }
    float GetEnumerationValue(int i) const { return enumerationValues_[i]; }
    float GetValue() const { return value_; }
    void SetValue(float value) { value_ = value; }
    // The default mapped onto the range, as the parameter that gives it.
    float GetNormalizedDefault() const { return (default_ - minimum_) / (maximum_ - minimum_); }

private:
    static float LevelValue(const std::string& level, const FXVariableList* own,
                            const FXVariableList* builtin);

    std::wstring displayName_;
    std::string name_;
    Shader_Fx_Variable_Type type_ = SFVT_Normal;
    float default_ = 0.0f;
    float incrementMinimum_ = -1.0f;
    float incrementMaximum_ = 1.0f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    std::string increaseFilterLevel_;
    std::string decreaseFilterLevel_;
    std::wstring unit_ = L"%";
    std::wstring enumerationNames_[kMaxEnumeration];
    float enumerationValues_[kMaxEnumeration] = {};
    float lastTime_ = 0.0f;
    float value_ = 0.0f;
    int enumerationCount_ = 0;
};

// The variables of a description (or the runner's built-ins), by value, in file order.
class FXVariableList
{
public:
    // Reads every "ui_variable" of the element; false at the first refused one.
    bool parse(const TiXmlElement& element);
    void add_fx_variable(const FXVariable& variable) { variables_.push_back(variable); }
    int get_fx_variable_count() const { return static_cast<int>(variables_.size()); }
    FXVariable* get_fx_variable(int index);
    const FXVariable* get_fx_variable(int index) const;
    FXVariable* get_fx_variable(const std::string& name);
    const FXVariable* get_fx_variable(const std::string& name) const;

private:
    std::vector<FXVariable> variables_;
};

enum ConditionType
{
    CT_Equal = 0,
    CT_Greater = 1,
    CT_GreaterOrEqual = 2,
    CT_Less = 3,
    CT_LessOrEqual = 4,
    CT_NotEqual = 5,
    CT_InRange = 6,
    CT_RequiresRGBInput = 7,
    CT_NotRequiresRGBInput = 8
};

namespace GPU
{
class Renderer;
}

// Whether a pass runs this frame: a comparison of a variable's current value, or a renderer flag.
class FXPassCondition
{
public:
    // A new condition, or null after its log line.
    static FXPassCondition* parse(const std::wstring& text);
    bool is_condition_true(const FXVariableList* own, const FXVariableList* builtin,
                           const GPU::Renderer& renderer) const;

    ConditionType GetKind() const { return kind_; }
    const std::string& GetVariableName() const { return variable_; }
    float GetFirst() const { return first_; }
    float GetSecond() const { return second_; }

private:
    ConditionType kind_ = CT_Equal;
    std::string variable_;
    float first_ = 0.0f;
    float second_ = 0.0f;
};

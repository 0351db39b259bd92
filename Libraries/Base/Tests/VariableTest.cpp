/*
 * Checks how a variable converts what is written to it and read from it, and how a watched
 * variable tells its observers. For the table of writes, make builds a variable of the wanted
 * type, apply performs one coded write, and the test reads the result as float and as text. A
 * write leaves the type as it is, while CopyFrom takes over the type of the other variable. The
 * observer tests remove their recorders before these go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Framework/Variable.h"
#include "Framework/WatchedVariable.h"

namespace
{
// Arrays instead of literals, because the list takes pointers to non-const wchar_t, to which a
// literal does not convert.
wchar_t choiceA[] = L"off";
wchar_t choiceB[] = L"on";
wchar_t choiceC[] = L"auto";
wchar_t choiceD[] = L"manual";
wchar_t* choices[] = {choiceA, choiceB, choiceC, choiceD};

// Builds a variable with a known start value. The case numbers must equal what GetType() returns,
// since the test compares the two. The start values also show when a write is ignored: the list
// stays at index 2, "auto", and the text stays "hello".
Variable make(int type)
{
    switch (type)
    {
    case 0:
        return Variable(L"i", 1, 7);
    case 1:
        return Variable(L"f", 2, 2.75f);
    case 2:
        return Variable(L"b", 3, false);
    case 3:
        return Variable(L"l", 4, choices, 4, 2);
    case 4:
        return Variable(L"p", 5, static_cast<void*>(nullptr));
    default:
        return Variable(L"s", 6, L"hello");
    }
}

struct WriteCase
{
    int type;
    const char* write; // "f:", "i:", "b:", "s:" followed by the value
    float expectFloat;
    std::wstring expectString;
};

// The first letter of op picks the setter and the value starts at index 2, after the colon, so
// "s:" writes an empty text. std::stof and std::stoi throw when no number can be read, so "f:" and
// "i:" need one.
void apply(Variable& v, const std::string& op)
{
    std::string value = op.substr(2);
    switch (op[0])
    {
    case 'f':
        v.SetFloat(std::stof(value));
        break;
    case 'i':
        v.SetInt(std::stoi(value));
        break;
    case 'b':
        v.SetBool(value == "1");
        break;
    case 's':
        // Widens byte by byte, which gives the right text for ASCII values only.
        v.SetString(std::wstring(value.begin(), value.end()).c_str());
        break;
    }
}

class VariableWriteTest : public ::testing::TestWithParam<WriteCase>
{
};
} // namespace

TEST_P(VariableWriteTest, ConvertsTheWrittenValueByTheStoredType)
{
    const WriteCase& c = GetParam();
    Variable v = make(c.type);
    apply(v, c.write);
    EXPECT_EQ(v.GetType(), c.type);
    EXPECT_FLOAT_EQ(v.GetFloat(), c.expectFloat) << c.write;
    EXPECT_EQ(v.GetString(), c.expectString) << c.write;
}

// Floats written to an integer are cut towards zero. Integer texts take their base from the
// prefix, so 010 is octal 8, and reading stops at the first character that does not fit. For a
// bool, text other than exactly "false" is true, even an empty one. A list takes 0.4 as index 1
// because it is not zero, and an unknown text leaves the selection alone.
INSTANTIATE_TEST_SUITE_P(
    Table, VariableWriteTest,
    ::testing::Values(
        // integer
        WriteCase{0, "f:-3.9", -3.0f, L"-3"}, WriteCase{0, "i:12", 12.0f, L"12"},
        WriteCase{0, "b:1", 1.0f, L"1"}, WriteCase{0, "s:0x10", 16.0f, L"16"},
        WriteCase{0, "s:010", 8.0f, L"8"}, WriteCase{0, "s:42abc", 42.0f, L"42"},
        WriteCase{0, "s:abc", 0.0f, L"0"},
        // float
        WriteCase{1, "f:0.5", 0.5f, L"0.500000"}, WriteCase{1, "i:3", 3.0f, L"3.000000"},
        WriteCase{1, "b:0", 0.0f, L"0.000000"}, WriteCase{1, "s:1.25e1", 12.5f, L"12.500000"},
        WriteCase{1, "s:x", 0.0f, L"0.000000"},
        // bool
        WriteCase{2, "f:0.0", 0.0f, L"false"}, WriteCase{2, "f:0.01", 1.0f, L"true"},
        WriteCase{2, "i:-2", 1.0f, L"true"}, WriteCase{2, "s:false", 0.0f, L"false"},
        WriteCase{2, "s:False", 1.0f, L"true"}, WriteCase{2, "s:", 1.0f, L"true"},
        // list: a float selects 1 or 0, an int selects that index, a text the first equal choice
        WriteCase{3, "f:0.4", 1.0f, L"on"}, WriteCase{3, "f:0.0", 0.0f, L"off"},
        WriteCase{3, "i:3", 3.0f, L"manual"}, WriteCase{3, "b:1", 1.0f, L"on"},
        WriteCase{3, "s:auto", 2.0f, L"auto"}, WriteCase{3, "s:none", 2.0f, L"auto"},
        // pointer: only SetInt and SetString change it
        WriteCase{4, "f:1.0", 0.0f, L""}, WriteCase{4, "b:1", 0.0f, L""},
        // text: only SetString changes it
        WriteCase{5, "i:5", 0.0f, L"hello"}, WriteCase{5, "f:2.0", 0.0f, L"hello"},
        WriteCase{5, "s:bye", 0.0f, L"bye"}));

TEST(VariableTest, ReadersConvertByTheStoredType)
{
    Variable f(L"f", 1, 2.75f);
    EXPECT_EQ(f.GetInt(), 2);
    EXPECT_TRUE(f.GetBool());
    EXPECT_EQ(f.GetPointer(), nullptr);
    Variable neg(L"f", 1, -2.75f);
    // Cut towards zero, not rounded down to -3.
    EXPECT_EQ(neg.GetInt(), -2);

    Variable b(L"b", 1, true);
    EXPECT_EQ(b.GetInt(), 1);
    EXPECT_FLOAT_EQ(b.GetFloat(), 1.0f);

    int target = 0;
    Variable p(L"p", 1, static_cast<void*>(&target));
    EXPECT_EQ(p.GetPointer(), &target);
    // A pointer that is set still reads as false, 0 and empty text; the address comes from
    // GetPointer().
    EXPECT_FALSE(p.GetBool());
    EXPECT_FLOAT_EQ(p.GetFloat(), 0.0f);
    EXPECT_EQ(p.GetString(), L"");
    const wchar_t* text = L"caller's text";
    // A pointer variable keeps the caller's address, not a copy of the text, so the text must live
    // as long as the pointer is used.
    p.SetString(text);
    EXPECT_EQ(p.GetPointer(), text);
    p.SetInt(0);
    EXPECT_EQ(p.GetPointer(), nullptr);

    Variable s(L"s", 1, L"12");
    // The readers do not parse text: "12" gives 0 and false.
    EXPECT_EQ(s.GetInt(), 0);
    EXPECT_FALSE(s.GetBool());
    EXPECT_EQ(s.GetPointer(), nullptr);

    Variable nan(L"b", 1, false);
    nan.SetFloat(std::numeric_limits<float>::quiet_NaN());
    // NaN does not compare equal to zero, so it counts as true.
    EXPECT_TRUE(nan.GetBool());
}

TEST(VariableTest, CopyTakesNameIdTypeAndValueAndOwnsItsText)
{
    std::wstring source = L"abc";
    Variable s(L"name", 0x4450534D, source.c_str());
    source = L"changed";
    EXPECT_EQ(s.GetString(), L"abc");
    Variable copy(s);
    EXPECT_EQ(copy.GetID(), 0x4450534D);
    EXPECT_STREQ(copy.GetName(), L"name");
    EXPECT_EQ(copy.GetType(), Variable::TYPE_STRING);
    EXPECT_EQ(copy.GetString(), L"abc");
    Variable list(L"l", 2, choices, 4, 3);
    Variable other(L"i", 9, 1);
    other.CopyFrom(list);
    EXPECT_EQ(other.GetType(), Variable::TYPE_LIST);
    EXPECT_EQ(other.GetString(), L"manual");
    EXPECT_EQ(other.GetChoiceCount(), 4);
}

TEST(VariableTest, SelectionOutsideTheChoicesReadsAsEmptyText)
{
    Variable list(L"l", 1, choices, 4, 0);
    // The index is stored as given, not limited to 0 to 3. Only the lookup of the text comes back
    // empty.
    list.SetInt(9);
    EXPECT_EQ(list.GetInt(), 9);
    EXPECT_EQ(list.GetString(), L"");
    list.SetInt(-1);
    EXPECT_EQ(list.GetString(), L"");
}

namespace
{
// Counts its notifications and, with writeBack set, writes to the variable from inside one. The
// cast relies on being attached to WatchedVariable objects only.
struct Recorder : Observer
{
    void ObserverUpdate(Observable& o, ObservableData* d) override
    {
        ++calls;
        EXPECT_EQ(d, nullptr);
        if (writeBack)
            static_cast<WatchedVariable&>(o).SetInt(99);
    }
    int calls = 0;
    bool writeBack = false;
};
} // namespace

TEST(WatchedVariableTest, EveryWriteNotifiesEvenWhenNothingChanged)
{
    WatchedVariable text(L"t", 1, L"x");
    Recorder r;
    text.AddObserver(r);
    // An integer write cannot change a text and the next write sets an equal one, yet both notify.
    text.SetInt(5);
    EXPECT_EQ(text.GetString(), L"x");
    text.SetString(L"x");
    EXPECT_EQ(r.calls, 2);
    text.RemoveObserver(r);
}

TEST(WatchedVariableTest, WriteFromAnObserverDoesNotNotifyAgain)
{
    WatchedVariable v(L"v", 1, 0);
    Recorder writer, plain;
    writer.writeBack = true;
    v.AddObserver(writer);
    v.AddObserver(plain);
    v.SetInt(1);
    EXPECT_EQ(writer.calls, 1);
    EXPECT_EQ(plain.calls, 1);
    EXPECT_EQ(v.GetInt(), 99);
    // The write of 99 inside the first round started no round of its own. This second write
    // notifies again, so the suppression ends with the round.
    v.SetInt(2);
    EXPECT_EQ(writer.calls, 2);
    v.RemoveObserver(writer);
    v.RemoveObserver(plain);
}

TEST(WatchedVariableTest, CopyStartsWithoutObserversAndFortyIsTheLimit)
{
    WatchedVariable v(L"v", 1, 1.0f);
    Recorder r;
    // The same observer may be added repeatedly and takes a place each time, so it fills all 40
    // and has to be removed 40 times.
    for (int i = 0; i < 40; ++i)
        v.AddObserver(r);
    EXPECT_THROW(v.AddObserver(r), std::bad_alloc);
    WatchedVariable copy(v);
    EXPECT_EQ(copy.GetObserverCount(), 0);
    EXPECT_FALSE(copy.HasChanged());
    EXPECT_FLOAT_EQ(copy.GetFloat(), 1.0f);
    copy.SetFloat(2.0f);
    EXPECT_EQ(r.calls, 0);
    for (int i = 0; i < 40; ++i)
        v.RemoveObserver(r);
}

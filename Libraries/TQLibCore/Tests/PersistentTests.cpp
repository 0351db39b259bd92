/*
 * Checks how Persistent reads typed attributes, compares element names and converts to and from
 * text. A small subclass saves and restores just two of its fields, and counts its restore calls
 * so a test can tell whether content was reached at all. The attribute tests call restoreAttribute
 * directly, both statically with a node name and through an instance. LogCapture is set up before
 * the calls under test, so the return value, the untouched target and the logged message can be
 * checked together.
 */
#include "Persistency/Persistent.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

using namespace TQ;

namespace
{

// A small persisted object with one attribute of every reader type.
class Sample : public Persistent
{
public:
    explicit Sample(const char* name = "OUTPUT_GROUP") : Persistent(name) {}

    int i = 11;
    unsigned u = 12;
    long l = 13;
    unsigned long ul = 14;
    bool b = false;
    double d = 1.5;
    float f = 2.5f;
    // Handed to both reads in restoreContent, so by default a missing "i" or "f" keeps the field's
    // value and still succeeds.
    bool optional = true;
    int restoreCalls = 0;

protected:
    void saveContent(tinyxml2::XMLElement* e) const override
    {
        e->SetAttribute("i", i);
        e->SetAttribute("f", f);
    }
    bool restoreContent(const tinyxml2::XMLElement* e) override
    {
        ++restoreCalls;
        // The && stops at the first failure: if "i" has the wrong type, "f" is not read.
        return restoreAttribute(e, "i", i, optional) && restoreAttribute(e, "f", f, optional);
    }
};

struct AttributeCase
{
    const char* xml;
    bool optional;
    bool expectOk;
    int expectI;
    const wchar_t* expectLog; // nullptr: nothing logged
};

class PersistentAttributes : public ::testing::TestWithParam<AttributeCase>
{
};

// The returned element belongs to doc, so doc must outlive it. A parse failure is recorded with
// EXPECT because ASSERT cannot be used in a function that returns a value.
const tinyxml2::XMLElement* Parse(tinyxml2::XMLDocument& doc, const char* xml)
{
    EXPECT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS);
    return doc.RootElement();
}

} // namespace

TEST_P(PersistentAttributes, FollowsOptionalAndTypeRules)
{
    const AttributeCase& c = GetParam();
    LogCapture log;
    tinyxml2::XMLDocument doc;
    const auto* e = Parse(doc, c.xml);
    int value = 11;
    EXPECT_EQ(Persistent::restoreAttribute("NODE", e, "i", value, c.optional), c.expectOk);
    EXPECT_EQ(value, c.expectI);
    if (c.expectLog)
    {
        // Has to stop the test on a mismatch, since the next line indexes the first message.
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], c.expectLog);
    }
    else
    {
        EXPECT_TRUE(log.messages.empty());
    }
}

// The optional flag excuses only absence. "abc" fails with it set or not, and the value stays 11
// in every case but the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersistentAttributes,
    ::testing::Values(
        AttributeCase{"<NODE i=\"5\"/>", false, true, 5, nullptr},
        AttributeCase{"<NODE/>", true, true, 11, nullptr},
        AttributeCase{"<NODE/>", false, false, 11, L"Node name 'NODE' expected attribute 'i' of type int"},
        AttributeCase{"<NODE i=\"abc\"/>", true, false, 11,
                      L"Node name 'NODE' expected attribute 'i' of type int, but attribute has wrong type"},
        AttributeCase{"<NODE i=\"abc\"/>", false, false, 11,
                      L"Node name 'NODE' expected attribute 'i' of type int, but attribute has wrong type"}));

TEST(Persistent, OtherTypesFollowTinyXmlConversions)
{
    LogCapture log;
    tinyxml2::XMLDocument doc;
    const auto* e = Parse(doc, "<N u=\"-1\" b=\"7\" l=\"-3\" ul=\"4\" d=\"x\" f=\"0.25\" w=\"abc\"/>");
    const Sample s("N");
    unsigned u = 1, tu = 0;
    // The expected result comes from tinyxml2 itself, so no assumption is made about whether "-1"
    // counts as unsigned.
    EXPECT_EQ(s.restoreAttribute(e, "u", u, false),
              e->QueryUnsignedAttribute("u", &tu) == tinyxml2::XML_SUCCESS);
    bool b = false, tb = false;
    EXPECT_EQ(s.restoreAttribute(e, "b", b, false), e->QueryBoolAttribute("b", &tb) == tinyxml2::XML_SUCCESS);
    long l = 0;
    EXPECT_TRUE(s.restoreAttribute(e, "l", l, false));
    EXPECT_EQ(l, -3);
    unsigned long ul = 0;
    EXPECT_TRUE(s.restoreAttribute(e, "ul", ul, false));
    EXPECT_EQ(ul, 4u);
    float f = 0;
    EXPECT_TRUE(s.restoreAttribute(e, "f", f, false));
    EXPECT_FLOAT_EQ(f, 0.25f);

    // Drops anything logged by the reads above, so the three messages counted below come from "d",
    // "w" and the required "missing". The optional "missing" adds none.
    log.messages.clear();
    double d = 3.0;
    EXPECT_FALSE(s.restoreAttribute(e, "d", d, true));
    EXPECT_EQ(d, 3.0);
    unsigned w = 5;
    EXPECT_FALSE(s.restoreAttribute(e, "w", w, true));
    unsigned long missing = 6;
    EXPECT_FALSE(s.restoreAttribute(e, "missing", missing, false));
    EXPECT_TRUE(s.restoreAttribute(e, "missing", missing, true));
    EXPECT_EQ(missing, 6u);
    ASSERT_EQ(log.messages.size(), 3u);
    EXPECT_EQ(log.messages[0],
              L"Node name 'N' expected attribute 'd' of type double, but attribute has wrong type");
    EXPECT_EQ(log.messages[1],
              L"Node name 'N' expected attribute 'w' of type unsigned, but attribute has wrong type");
    EXPECT_EQ(log.messages[2], L"Node name 'N' expected attribute 'missing' of type unsigned long");
}

TEST(Persistent, RestoreChecksTheElementNameExactly)
{
    // The second name differs from OUTPUT_GROUP in case alone and must still be refused before
    // restoreContent runs.
    for (const char* xml : {"<OUTPUT i=\"3\"/>", "<output_group i=\"3\"/>"})
    {
        LogCapture log;
        tinyxml2::XMLDocument doc;
        Sample s;
        EXPECT_FALSE(s.Restore(Parse(doc, xml)));
        EXPECT_EQ(s.restoreCalls, 0);
        EXPECT_EQ(s.i, 11);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].find(L"Node name 'OUTPUT_GROUP' expected but '"), 0u);
    }
    tinyxml2::XMLDocument doc;
    Sample s;
    EXPECT_TRUE(s.Restore(Parse(doc, "<OUTPUT_GROUP i=\"3\" f=\"1\"/>")));
    EXPECT_EQ(s.i, 3);
}

TEST(Persistent, TextFormRoundTripsAndReportsBadInput)
{
    Sample a;
    a.i = 42;
    a.f = 0.125f;
    const std::string text = a.ToString();
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_NE(text.find("<CLIPBOARDDATA>"), std::string::npos);
    Sample b;
    EXPECT_TRUE(b.FromString(text));
    EXPECT_EQ(b.i, 42);
    EXPECT_FLOAT_EQ(b.f, 0.125f);

    struct Case
    {
        const char* text;
        const wchar_t* log;
    };
    // 300 opening tags without a closing one, so the text is both deeply nested and malformed.
    std::string nested = "<CLIPBOARDDATA>";
    for (int i = 0; i < 300; ++i)
        nested += "<OUTPUT>";
    // A null log means the failure must be silent. The nested entry points into the string above,
    // which must stay unchanged while the cases are used.
    const Case cases[] = {{"", nullptr},
                          {"not xml <", nullptr},
                          {nested.c_str(), nullptr},
                          {"<OTHER><OUTPUT_GROUP/></OTHER>", L"could not find master node"},
                          {"<CLIPBOARDDATA/>", L"could not find any child elements"}};
    for (const Case& c : cases)
    {
        LogCapture log;
        Sample s;
        EXPECT_FALSE(s.FromString(c.text)) << c.text;
        if (c.log)
            EXPECT_TRUE(log.Contains(c.log)) << c.text;
        else
            EXPECT_TRUE(log.messages.empty()) << c.text;
    }
    // The text form does not compare the child's name.
    Sample s;
    // The same OUTPUT element name that Restore refuses in the test above is accepted here.
    EXPECT_TRUE(s.FromString("<CLIPBOARDDATA><OUTPUT i=\"9\" f=\"1\"/></CLIPBOARDDATA>"));
    EXPECT_EQ(s.i, 9);
}

/*
 * Tests helpers that read, write and search values in an XML tree by query, and that build an
 * XPath leading back to a node. The fixture loads one nested menu and keeps its inner MENU element
 * as the starting point for relative queries. Required reads fail when the query finds nothing,
 * while the optional ones succeed and report it through a flag. Path tests first switch the
 * document to XPath selection and then run the generated path to see that it finds the same node.
 */
#include <gtest/gtest.h>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "XmlTestSupport.h"
#include "platform/com/Locale.h"

namespace {

// The attributes serve different tests: empty for empty text, ratio and comma for the two decimal
// separators, and the empty ID of VARIABLE for paths that must leave the ID out.
constexpr const wchar_t* kMenu =
    L"<MENU ID=\"0\"><ITEM><MENU ID=\"200000\" empty=\"\" ratio=\"1.5\" comma=\"1,5\"><VALUE>text</VALUE>"
    L"<VARIABLE ID=\"\" name=\"v\"/></MENU></ITEM></MENU>";

class XmlNodeValuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_document = LoadDocument(kMenu);
        m_menu = SelectOne(m_document, L"//MENU[@ID=200000]");
        ASSERT_TRUE(m_menu);
    }
    void TearDown() override
    {
        // The locale defaults are process-wide, and the decimal test changes them. Resetting them
        // here also covers a test that stopped early.
        SetUserDefaultLCID(LCID_ENGLISH_US);
        SetSystemDefaultLCID(LCID_ENGLISH_US);
    }

    CComPtr<IXMLDOMDocument2> m_document;
    CComPtr<IXMLDOMNode> m_menu;
};

TEST_F(XmlNodeValuesTest, NumbersByQueryWithAndWithoutFoundFlag)
{
    ULONG id = 7;
    EXPECT_EQ(S_OK, GetXMLNodeULong(&id, m_menu, CComBSTR(L"@ID")));
    EXPECT_EQ(200000u, id);
    ULONG untouched = 7;
    EXPECT_EQ(E_FAIL, GetXMLNodeULong(&untouched, m_menu, CComBSTR(L"@none")));
    EXPECT_EQ(7u, untouched);
    bool found = true;
    // Same missing attribute as above, but the optional form returns S_OK and clears found. The
    // output keeps its 7, so a caller can preset a default.
    EXPECT_EQ(S_OK, GetOptionalXMLNodeULong(&untouched, &found, m_menu, CComBSTR(L"@none")));
    EXPECT_FALSE(found);
    EXPECT_EQ(7u, untouched);
    LONG signedValue = 0;
    EXPECT_EQ(S_OK, GetOptionalXMLNodeLong(&signedValue, &found, m_menu, CComBSTR(L"@ID")));
    EXPECT_TRUE(found);
    EXPECT_EQ(200000, signedValue);
}

TEST_F(XmlNodeValuesTest, EmptyTextBecomesZeroOrFalse)
{
    ULONG unsignedValue = 9;
    LONG signedValue = 9;
    bool flag = true;
    EXPECT_EQ(S_OK, GetXMLNodeULong(&unsignedValue, m_menu, CComBSTR(L"@empty")));
    EXPECT_EQ(S_OK, GetXMLNodeLong(&signedValue, m_menu, CComBSTR(L"@empty")));
    EXPECT_EQ(S_OK, GetXMLNodeBool(&flag, m_menu, CComBSTR(L"@empty")));
    EXPECT_EQ(0u, unsignedValue);
    EXPECT_EQ(0, signedValue);
    EXPECT_FALSE(flag);
}

TEST_F(XmlNodeValuesTest, DecimalPointFollowsTheSystemLocale)
{
    // In the first two rows the text uses the separator the locale does not: a point under German,
    // a comma under US English. Each row must still give 1.5, where a plain German reading of 1.5
    // could take the point as a grouping mark and give 15.
    struct Case {
        LCID locale;
        const wchar_t* query;
    } cases[] = {{LCID_GERMAN, L"@ratio"}, {LCID_ENGLISH_US, L"@comma"}, {LCID_ENGLISH_US, L"@ratio"}};
    for (const Case& c : cases) {
        SetSystemDefaultLCID(c.locale);
        SetUserDefaultLCID(c.locale);
        CComVariant value;
        EXPECT_EQ(S_OK, GetXMLNodeValue(m_menu, CComBSTR(c.query), &value, VT_R8)) << c.locale;
        EXPECT_EQ(VT_R8, value.vt);
        EXPECT_DOUBLE_EQ(1.5, value.dblVal) << c.locale;
    }
}

TEST_F(XmlNodeValuesTest, ElementsHaveNoValueButATypedValue)
{
    CComBSTR text;
    // In the DOM an element's own node value is null; its text is reached through the typed value
    // instead.
    EXPECT_TRUE(FAILED(GetXMLNodeBSTR(&text, m_menu, CComBSTR(L"VALUE"))));
    CComVariant typed;
    EXPECT_EQ(S_OK, GetXMLNodeTypedValue(&typed, m_menu, CComBSTR(L"VALUE")));
    EXPECT_EQ(CComBSTR(L"text"), CComBSTR(typed.bstrVal));
    EXPECT_FALSE(XMLNodeExists(m_menu, CComBSTR(L"")));
    EXPECT_FALSE(XMLNodeExists(nullptr, CComBSTR(L"@ID")));
    CComVariant none;
    // An empty query is a bad argument and a null node a bad pointer, while XMLNodeExists simply
    // answers false for both.
    EXPECT_EQ(E_INVALIDARG, GetXMLNodeValue(m_menu, CComBSTR(L""), &none, VT_BSTR));
    EXPECT_EQ(E_POINTER, GetXMLNodeValue(nullptr, CComBSTR(L"@ID"), &none, VT_BSTR));
}

TEST_F(XmlNodeValuesTest, TypedValueAndAttributeWrites)
{
    EXPECT_EQ(S_OK, SetXMLNodeTypedValue(m_menu, CComBSTR(L"VALUE"), CComVariant(42)));
    // A missing node is not created; only AddXMLAttribute adds something new.
    EXPECT_EQ(E_FAIL, SetXMLNodeTypedValue(m_menu, CComBSTR(L"NONE"), CComVariant(1)));
    // An existing attribute is overwritten in place, so ratio keeps its position between empty and
    // comma, while the new access attribute goes to the end.
    EXPECT_EQ(S_OK, AddXMLAttribute(m_menu, m_document, CComBSTR(L"ratio"), CComVariant(L"2")));
    EXPECT_EQ(S_OK, AddXMLAttribute(m_menu, m_document, CComBSTR(L"access"), CComVariant(L"offline")));
    EXPECT_EQ(L"<MENU ID=\"200000\" empty=\"\" ratio=\"2\" comma=\"1,5\" access=\"offline\"><VALUE>42</VALUE>"
              L"<VARIABLE ID=\"\" name=\"v\"/></MENU>",
              XmlOf(m_menu));
}

TEST_F(XmlNodeValuesTest, FindWalksParentsOrFirstChildren)
{
    CComPtr<IXMLDOMNode> variable = SelectOne(m_menu, L"VARIABLE");
    CComBSTR text;
    bool found = true;
    EXPECT_EQ(S_FALSE, FindXMLNodeValue(&text, &found, variable, CComBSTR(L"@label"), true));
    EXPECT_FALSE(found);
    // VARIABLE has no ratio, so the search climbs to its parent MENU and returns 1.5 from there.
    EXPECT_EQ(S_OK, FindXMLNodeValue(&text, &found, variable, CComBSTR(L"@ratio"), true));
    EXPECT_TRUE(found);
    EXPECT_EQ(CComBSTR(L"1.5"), text);
    CComBSTR down;
    // Going down from the document, the search passes the outer MENU and ITEM before the inner
    // MENU matches. The value is empty, so only found tells it apart from no match.
    EXPECT_EQ(S_OK, FindXMLNodeValue(&down, &found, m_document, CComBSTR(L"@empty"), false));
    EXPECT_TRUE(found);
    EXPECT_EQ(CComBSTR(L""), down);
}

TEST_F(XmlNodeValuesTest, NodePathsSelectTheirNodeAgain)
{
    ASSERT_EQ(S_OK, m_document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
    CComBSTR path;
    ASSERT_EQ(S_OK, GetXMLNodeXPath(m_menu, &path));
    // An element with an ID gets a predicate and one without, such as ITEM, only its name. Numeric
    // IDs are written without quotes.
    EXPECT_EQ(CComBSTR(L"/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]"), path);
    CComPtr<IXMLDOMNode> again = SelectOne(m_document, path);
    EXPECT_TRUE(again.IsEqualObject(m_menu));

    CComBSTR variablePath;
    ASSERT_EQ(S_OK, GetXMLNodeXPath(SelectOne(m_menu, L"VARIABLE"), &variablePath));
    // The empty ID of VARIABLE adds no predicate.
    EXPECT_EQ(CComBSTR(L"/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]/VARIABLE"), variablePath);
    CComBSTR documentPath;
    ASSERT_EQ(S_OK, GetXMLNodeXPath(m_document, &documentPath));
    EXPECT_EQ(0u, documentPath.Length());
    EXPECT_EQ(E_INVALIDARG, GetXMLNodeXPath(nullptr, &documentPath));

    CComPtr<IXMLDOMDocument2> plain = LoadDocument(L"<MENU><ITEM/></MENU>");
    CComBSTR rootPath;
    ASSERT_EQ(S_OK, GetXMLNodeXPath(SelectOne(plain, L"MENU"), &rootPath));
    EXPECT_EQ(CComBSTR(L"/MENU"), rootPath);
}

TEST_F(XmlNodeValuesTest, IdsThatAreNoNumbersStayLiterals)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    ASSERT_EQ(S_OK, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The IDs are chosen to break a path that pastes them in unquoted: one closes the predicate
    // and adds a union, one has an apostrophe, one has both kinds of quote, and one is a negative
    // number.
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<MENU><M ID=\"1] | //*[@ID\"/><M ID=\"a'b\"/><M ID='q\"&apos;'/>"
                                               L"<M ID=\"-12\"/></MENU>"),
                                      &loaded));
    struct Case {
        const wchar_t* query;
        const wchar_t* path;
    } cases[] = {
        {L"/MENU/M[1]", L"/MENU/M[@ID = '1] | //*[@ID']"},
        {L"/MENU/M[2]", L"/MENU/M[@ID = \"a'b\"]"},
        {L"/MENU/M[3]", L"/MENU/M[@ID = concat('q\"', \"'\", '')]"},
        {L"/MENU/M[4]", L"/MENU/M[@ID = -12]"},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMNode> node = SelectOne(document, c.query);
        CComBSTR path;
        ASSERT_EQ(S_OK, GetXMLNodeXPath(node, &path));
        EXPECT_EQ(std::wstring(c.path), path.Str());
        // Finding the node is not enough: a count of exactly 1 shows that the ID text did not
        // widen the query to other nodes.
        EXPECT_EQ(1, CountOf(document, path));
        EXPECT_TRUE(SelectOne(document, path).IsEqualObject(node));
    }
}

}  // namespace

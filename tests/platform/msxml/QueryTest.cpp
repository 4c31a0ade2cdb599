#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "platform/msxml/XslPatterns.h"

namespace {

// An FDT function-call document: a default namespace and the func: and ops: prefixes.
constexpr const wchar_t* kFunctionCall =
    L"<?xml version=\"1.0\"?><FDT xmlns=\"urn:call\" xmlns:func=\"urn:functions\" xmlns:ops=\"urn:phases\">"
    L"<FDTFunctionCall func:functionId=\"17\" ops:operationPhase=\"engineering\"/></FDT>";

constexpr const wchar_t* kFunctions =
    L"<FDT xmlns=\"urn:functions\" xmlns:appId=\"urn:ids\" xmlns:fdt=\"urn:types\">"
    L"<Functions><StandardFunction functionId=\"3\" fdt:name=\"Observe\">"
    L"<Inner><appId:ApplicationId applicationId=\"fdtObserve\"/></Inner></StandardFunction>"
    L"<Function functionId=\"4\" fdt:name=\"MainOperation\"/></Functions></FDT>";

TEST(XslPatternTest, PrefixedAndDefaultNamespaceNamesMatchAsWritten)
{
    CComPtr<IXMLDOMDocument2> call = LoadDocument(kFunctionCall);
    CComPtr<IXMLDOMNode> id = SelectOne(call, L"FDT/FDTFunctionCall/@func:functionId");
    ASSERT_TRUE(id);
    EXPECT_EQ(L"17", TextOf(id));
    CComPtr<IXMLDOMNode> phase = SelectOne(call, L"*/FDTFunctionCall/@ops:operationPhase");
    ASSERT_TRUE(phase);
    EXPECT_EQ(L"engineering", TextOf(phase));

    CComPtr<IXMLDOMDocument2> functions = LoadDocument(kFunctions);
    CComPtr<IXMLDOMNode> standard = SelectOne(functions, L"//StandardFunction[@functionId=3]");
    ASSERT_TRUE(standard);
    EXPECT_EQ(L"Observe", TextOf(SelectOne(standard, L"@fdt:name")));
    EXPECT_EQ(L"fdtObserve", TextOf(SelectOne(standard, L"Inner/appId:ApplicationId/@applicationId")));
    EXPECT_TRUE(SelectOne(functions, L"//*[@functionId=4]"));
    SelectOne(functions, L"//Function[@functionId=5]", S_FALSE);
}

TEST(XslPatternTest, AncestorIsTheNearestMatchingOne)
{
    CComPtr<IXMLDOMDocument2> page = LoadDocument(
        L"<MENU><CHART ID=\"1\"><ITEM><CHART ID=\"2\"><SOURCE ID=\"3\"><MEMBER><VARIABLE ID=\"9\"/></MEMBER>"
        L"</SOURCE></CHART></ITEM></CHART>"
        L"<GUI_ELEMENT guitype=\"Val\" ID=\"10\"><GUI_ELEMENT guitype=\"Image\" ID=\"11\"><GUI_ELEMENT "
        L"guitype=\"Group\" ID=\"12\"><VARIABLE ID=\"20\"/></GUI_ELEMENT></GUI_ELEMENT></GUI_ELEMENT></MENU>");
    CComPtr<IXMLDOMNode> variable = SelectOne(page, L"//VARIABLE[@ID=9]");
    ASSERT_TRUE(variable);
    EXPECT_EQ(L"2", TextOf(SelectOne(variable, L"ancestor(CHART)/@ID")));
    EXPECT_EQ(L"3", TextOf(SelectOne(SelectOne(variable, L"ancestor(SOURCE)"), L"@ID")));
    SelectOne(variable, L"ancestor(GRAPH)", S_FALSE);

    CComPtr<IXMLDOMNode> grouped = SelectOne(page, L"//VARIABLE[@ID=20]");
    CComPtr<IXMLDOMNode> display =
        SelectOne(grouped, L"ancestor(GUI_ELEMENT[@guitype!='Val' and@guitype!='Group'])");
    ASSERT_TRUE(display);
    EXPECT_EQ(L"11", TextOf(SelectOne(display, L"@ID")));
}

TEST(XslPatternTest, PageQueriesOfTheSystemRunUnchanged)
{
    CComPtr<IXMLDOMDocument2> page = LoadDocument(
        L"<MENU parentQualifier=\"\"><TR><TD Column=\"1\" Row=\"1\">"
        L"<ITEM><VARIABLE ID=\"1\" class=\"DYNAMIC\"/></ITEM>"
        L"<ITEM><MENU><VARIABLE ID=\"2\"/></MENU></ITEM>"
        L"<ITEM><GUI_ELEMENT guitype=\"Group\"><TR><TD><ITEM><VALUE><VARIABLE ID=\"3\"/></VALUE></ITEM></TD></TR>"
        L"</GUI_ELEMENT></ITEM>"
        L"<ITEM><EDIT_DISPLAY><VARIABLE ID=\"4\"/></EDIT_DISPLAY></ITEM>"
        L"</TD></TR></MENU>");
    CComPtr<IXMLDOMNode> root = SelectOne(page, L"/MENU");
    ASSERT_TRUE(root);
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE"));
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE"));
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM/EDIT_DISPLAY//VARIABLE"));
    EXPECT_EQ(2, CountOf(root, L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY)]//VARIABLE"));
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY)]//VALUE"));
    EXPECT_TRUE(SelectOne(root, L"TR/TD[@Column='1' and @Row='1']"));
    EXPECT_TRUE(SelectOne(root, L".//VARIABLE[contains(@class,'DYNAMIC')]"));
    EXPECT_TRUE(SelectOne(page, L"//@guitype"));
    EXPECT_EQ(L"3", TextOf(SelectOne(page, L"//VALUE/VARIABLE/@ID")));
}

TEST(XslPatternTest, FirstInDocumentOrderAndFailuresForBadQueries)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<R><a n=\"1\"><a n=\"2\"/></a><a n=\"3\"/></R>");
    EXPECT_EQ(L"1", TextOf(SelectOne(document, L"//a/@n")));
    EXPECT_EQ(3, CountOf(document, L"//a"));
    CComPtr<IXMLDOMNode> none;
    for (const wchar_t* bad : {L"//a[", L"a $eq$ 1", L"@", L"", L"count(//a)"}) {
        none = nullptr;
        EXPECT_TRUE(FAILED(document->selectSingleNode(CComBSTR(bad), &none))) << WideToUtf8(std::wstring_view(bad));
        EXPECT_EQ(nullptr, none.p);
    }
}

TEST(XslPatternTest, TranslationTable)
{
    struct Case {
        const char* pattern;
        const char* xpath;
    } cases[] = {
        {"ITEM/MENU", "*[name()='ITEM']/*[name()='MENU']"},
        {"@func:functionId", "@*[name()='func:functionId']"},
        {"ancestor(CHART)", "ancestor::*[name()='CHART'][1]"},
        {"a[@x!='1' and@y='2']", "*[name()='a'][@*[name()='x']!='1' and @*[name()='y']='2']"},
        {"p:*", "*[starts-with(name(),'p:')]"},
        {"./MEMBER//VARIABLE", "./*[name()='MEMBER']//*[name()='VARIABLE']"},
        {"//MENU[@ID=12]/..", "//*[name()='MENU'][@*[name()='ID']=12]/.."},
        {"*[not(text())]", "*[not(text())]"},
    };
    for (const Case& c : cases) {
        std::string xpath;
        ASSERT_TRUE(msxml::TranslateXslPattern(c.pattern, &xpath)) << c.pattern;
        EXPECT_EQ(c.xpath, xpath) << c.pattern;
    }
    std::string unchanged = "kept";
    EXPECT_FALSE(msxml::TranslateXslPattern("ancestor(a/b)", &unchanged));
    EXPECT_EQ("kept", unchanged);
}

TEST(XPathTest, SelectionLanguageSwitchesToXPath)
{
    CComPtr<IXMLDOMDocument2> document =
        LoadDocument(L"<MENU ID=\"0\"><ITEM qualifier=\"A\"><MENU ID=\"200000\"><ITEM qualifier=\"\"><MENU ID=\"5\"/>"
                     L"</ITEM></MENU></ITEM></MENU>");
    CComVariant language;
    ASSERT_EQ(S_OK, document->getProperty(CComBSTR(L"SelectionLanguage"), &language));
    EXPECT_EQ(CComBSTR(L"XSLPattern"), CComBSTR(language.bstrVal));
    ASSERT_EQ(S_OK, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
    CComPtr<IXMLDOMNode> inner = SelectOne(document, L"/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]/ITEM/MENU");
    ASSERT_TRUE(inner);
    EXPECT_EQ(1, CountOf(inner, L"ancestor::ITEM[@qualifier!=\"\"]"));
    EXPECT_EQ(L"0", TextOf(SelectOne(inner, L"ancestor::MENU/@ID")));
    // The old language's ancestor form is no XPath.
    CComPtr<IXMLDOMNode> none;
    EXPECT_TRUE(FAILED(inner->selectSingleNode(CComBSTR(L"ancestor(MENU)"), &none)));
    EXPECT_EQ(E_FAIL, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"Other")));
}

}  // namespace

/*
 * Loads small XML texts through the COM document object and compares the resulting nodes,
 * serialized text and HRESULTs with expected values. The cases cover parse errors, white space,
 * namespaces, entities, edits of children and attributes, and how nodes and documents keep each
 * other alive. One test works below the COM layer and hands the same text to the parser as wide
 * and as UTF-8 characters, because both ways must give the same tree and the same error.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "XmlTestSupport.h"
#include "platform/msxml/XmlLoader.h"
#include "platform/msxml/XmlSerializer.h"

namespace {

TEST(DomDocumentTest, WellFormedTextLoadsAndBadTextReportsPosition)
{
    CComPtr<IXMLDOMDocument2> good = LoadDocument(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MENU ID=\"0\"/>");
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, good->get_documentElement(&root));
    EXPECT_EQ(L"MENU", NameOf(root));

    // ITEM is still open when the end tag of MENU arrives, so the text is not well formed. The
    // break after the first tag puts that fault on the second line, the line expected below.
    CComPtr<IXMLDOMDocument2> bad = LoadDocument(L"<MENU>\n<ITEM></MENU>", S_FALSE);
    CComPtr<IXMLDOMParseError> error;
    ASSERT_EQ(S_OK, bad->get_parseError(&error));
    LONG code = 0, line = 0, column = 0;
    error->get_errorCode(&code);
    error->get_line(&line);
    error->get_linepos(&column);
    EXPECT_EQ(XML_E_NOT_WELL_FORMED, code);
    EXPECT_NE(XML_E_RESOURCE_NOT_FOUND, code);
    EXPECT_EQ(2, line);
    EXPECT_GT(column, 0);
    EXPECT_FALSE(ParseErrorReason(bad).empty());
    CComPtr<IXMLDOMElement> none;
    EXPECT_EQ(S_FALSE, bad->get_documentElement(&none));
    EXPECT_EQ(nullptr, none.p);
}

TEST(DomDocumentTest, WhitespaceOnlyTextIsDroppedAtLoad)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<a>\n  <b> </b>\n  <c>x y</c>\n</a>");
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, document->get_documentElement(&root));
    CComPtr<IXMLDOMNodeList> children;
    ASSERT_EQ(S_OK, root->get_childNodes(&children));
    LONG length = 0;
    children->get_length(&length);
    // Five children are written below a: three runs of line break and spaces, plus b and c. The
    // blank runs are dropped while loading, which leaves two.
    EXPECT_EQ(2, length);
    CComPtr<IXMLDOMNode> first;
    ASSERT_EQ(S_OK, root->get_firstChild(&first));
    EXPECT_EQ(L"b", NameOf(first));
    VARIANT_BOOL has = VARIANT_TRUE;
    // The single space inside b was dropped as well, so b has no child. The space in "x y" stays
    // because that text node is not blank.
    EXPECT_EQ(S_FALSE, first->hasChildNodes(&has));
    EXPECT_EQ(L"<a><b/><c>x y</c></a>", XmlOf(root));
}

TEST(DomDocumentTest, XmlTextOfElementsWithAndWithoutChildren)
{
    CComPtr<IXMLDOMDocument2> document =
        LoadDocument(L"<?xml version=\"1.0\"?>\r\n<MENU ID=\"1\" label=\"a&amp;b &lt;&quot;\">"
                     L"<ITEM><X a=\"1\"/></ITEM><T>\u00e4 &lt; 3</T></MENU>\r\n");
    CComPtr<IXMLDOMNode> item = SelectOne(document, L"MENU/ITEM");
    CComPtr<IXMLDOMNode> empty = SelectOne(document, L"MENU/ITEM/X");
    EXPECT_EQ(L"<X a=\"1\"/>", XmlOf(empty));
    EXPECT_EQ(L"<ITEM><X a=\"1\"/></ITEM>", XmlOf(item));
    // The document's text starts at the root element: the XML declaration and the line breaks
    // around MENU in the input are not part of it.
    std::wstring whole = XmlOf(document);
    EXPECT_EQ(L"<MENU ID=\"1\" label=\"a&amp;b &lt;&quot;\"><ITEM><X a=\"1\"/></ITEM><T>\u00e4 &lt; 3</T></MENU>", whole);
    // The text parses back to the same tree.
    CComPtr<IXMLDOMDocument2> again = LoadDocument(whole.c_str());
    EXPECT_EQ(whole, XmlOf(again));
}

TEST(DomDocumentTest, NodeTextCarriesTheNamespacesItUses)
{
    CComPtr<IXMLDOMDocument2> document =
        LoadDocument(L"<FDT xmlns=\"urn:call\" xmlns:func=\"urn:f\" xmlns:other=\"urn:o\"><Call func:id=\"1\"/></FDT>");
    CComPtr<IXMLDOMNode> call = SelectOne(document, L"FDT/Call");
    std::wstring text = XmlOf(call);
    // FDT declares three namespaces, but Call carries two: the default one, which its name is in,
    // and func, which its attribute uses. With them the text can stand alone, as the reload below
    // shows.
    EXPECT_EQ(L"<Call xmlns=\"urn:call\" xmlns:func=\"urn:f\" func:id=\"1\"/>", text);
    CComPtr<IXMLDOMDocument2> alone = LoadDocument(text.c_str());
    CComPtr<IXMLDOMNode> again = SelectOne(alone, L"Call");
    CComBSTR uri;
    ASSERT_EQ(S_OK, again->get_namespaceURI(&uri));
    EXPECT_EQ(CComBSTR(L"urn:call"), uri);
}

TEST(DomDocumentTest, ExternalEntityNamingALocalFileIsNotRead)
{
    // The process id in the name keeps test processes that run at the same time from writing or
    // removing one another's file.
    std::string path = testing::TempDir() + "lumivex_secret_" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream file(path);
        file << "SECRET-CONTENT";
    }
    std::wstring url = L"file://" + Utf8ToWide(path);
    // Four ways for a text to name the file: a general entity, a parameter entity, the external
    // subset of the DOCTYPE and an XInclude element.
    std::wstring texts[] = {
        L"<!DOCTYPE MENU [<!ENTITY secret SYSTEM \"" + url + L"\"><!ENTITY inner \"kept\">]>"
        L"<MENU a=\"&inner;\">&secret;|&inner;</MENU>",
        L"<!DOCTYPE MENU [<!ENTITY % outside SYSTEM \"" + url + L"\"> %outside;]><MENU/>",
        L"<!DOCTYPE MENU SYSTEM \"" + url + L"\"><MENU/>",
        L"<MENU xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + url +
        L"\" parse=\"text\"/></MENU>",
    };
    for (const std::wstring& text : texts) {
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // Whether each text loads is left open; what counts is that the file's content does not
        // show up in the resulting document.
        document->loadXML(CComBSTR(text.c_str()), &loaded);
        std::wstring xml = XmlOf(document);
        EXPECT_EQ(std::wstring::npos, xml.find(L"SECRET")) << WideToUtf8(std::wstring_view(xml));
    }
    // The first text does load. Its external entity yields nothing and its internal one expands in
    // the attribute and in the content, so &secret;|&inner; becomes |kept.
    CComPtr<IXMLDOMDocument2> internal = LoadDocument(texts[0].c_str());
    EXPECT_EQ(L"<MENU a=\"kept\">|kept</MENU>", XmlOf(internal));
    std::remove(path.c_str());
}

TEST(DomDocumentTest, NestingBeyondTheLimitDoesNotLoad)
{
    // 300 levels lie above the 257 that still load in EntityExpansionIsBoundedInTextAndNesting.
    std::wstring text;
    for (int i = 0; i < 300; ++i)
        text += L"<a>";
    for (int i = 0; i < 300; ++i)
        text += L"</a>";
    LoadDocument(text.c_str(), S_FALSE);
}

TEST(DomDocumentTest, EntityExpansionIsBoundedInTextAndNesting)
{
    // A short text that names a large entity many times: 2000 references of 10 000 characters.
    std::wstring many = L"<!DOCTYPE a [<!ENTITY e \"" + std::wstring(10000, L'x') + L"\">]><a>";
    // A reference takes three characters, so the text stays near 16 000 characters while its
    // expansion would reach 20 million.
    for (int i = 0; i < 2000; ++i)
        many += L"&e;";
    many += L"</a>";
    // Two entities of `levels` nested elements each, one inside the other, below the root.
    auto nestedEntities = [](int levels) {
        // e0 refers to e1 at its innermost level, so the depths add up with the root: 1 + 129 +
        // 129 = 259 levels fail, while 1 + 128 + 128 = 257 load. Neither entity alone nests that
        // deep.
        std::wstring open;
        std::wstring close;
        for (int i = 0; i < levels; ++i) {
            open += L"<a>";
            close += L"</a>";
        }
        return L"<!DOCTYPE r [<!ENTITY e0 \"" + open + L"&e1;" + close + L"\"><!ENTITY e1 \"" + open + L"x" + close +
               L"\">]><r>&e0;</r>";
    };
    for (const std::wstring& text : {many, nestedEntities(129)}) {
        CComPtr<IXMLDOMDocument2> document = LoadDocument(text.c_str(), S_FALSE);
        EXPECT_EQ(XML_E_NOT_WELL_FORMED, ParseErrorCode(document));
        CComPtr<IXMLDOMElement> root;
        EXPECT_EQ(S_FALSE, document->get_documentElement(&root));
    }
    // As deep as a text may nest by itself (the root and 2 x 128 levels) still loads.
    LoadDocument(nestedEntities(128).c_str());
    // Within the bounds entities still expand, adjacent texts merged into one node.
    CComPtr<IXMLDOMDocument2> small = LoadDocument(L"<!DOCTYPE a [<!ENTITY e \"xy\">]><a>&e;-&e;&e;</a>");
    CComPtr<IXMLDOMNode> root = SelectOne(small, L"a");
    EXPECT_EQ(1, CountOf(root, L"text()"));
    EXPECT_EQ(L"xy-xyxy", TextOf(root));
}

TEST(DomDocumentTest, EntitiesExpandBeforeWhiteSpaceIsDropped)
{
    // o is itself built from references to i, so &o; expands in two steps to in-in. el brings
    // elements with blank text of their own.
    const std::wstring declarations =
        L"<!DOCTYPE a [<!ENTITY x \"x\"><!ENTITY sp \" \"><!ENTITY i \"in\"><!ENTITY o \"&i;-&i;\">"
        L"<!ENTITY el \"<b> </b> <c> &x;</c>\">]>";
    // The first row shows the order of steps: &x; expands first, so the content is " x ", which is
    // not blank and keeps its spaces. In the second, &sp; becomes a lone space between b and c,
    // which is dropped unless preserve is set.
    struct Case {
        const wchar_t* body;
        bool preserve;
        const wchar_t* xml;
    } cases[] = {
        {L"<a> &x; </a>", false, L"<a> x </a>"},
        {L"<a><b/>&sp;<c/></a>", false, L"<a><b/><c/></a>"},
        {L"<a><b/>&sp;<c/></a>", true, L"<a><b/> <c/></a>"},
        {L"<a>&o;</a>", false, L"<a>in-in</a>"},
        {L"<a>&el;</a>", false, L"<a><b/><c> x</c></a>"},
        {L"<a>&el;</a>", true, L"<a><b> </b> <c> x</c></a>"},
        {L"<a t=\" &x; &o;\"> <b>&sp;&sp;</b>\n</a>", false, L"<a t=\" x in-in\"><b/></a>"},
        {L"<a>&undeclared;</a>", false, L"<a/>"},
    };
    for (const Case& c : cases) {
        const std::wstring text = declarations + c.body;
        SCOPED_TRACE(WideToUtf8(text));
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        // The setting has to be in place before loadXML, because blank text is dropped during the
        // load.
        ASSERT_EQ(S_OK, document->put_preserveWhiteSpace(c.preserve ? VARIANT_TRUE : VARIANT_FALSE));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(CComBSTR(text.c_str()), &loaded);
        if (std::wstring(c.body).find(L"undeclared") != std::wstring::npos) {
            // A reference to nothing declared is no well-formed text.
            EXPECT_EQ(VARIANT_FALSE, loaded);
            continue;
        }
        ASSERT_EQ(VARIANT_TRUE, loaded);
        EXPECT_EQ(c.xml, XmlOf(SelectOne(document, L"a")));
    }
}

TEST(DomDocumentTest, AWideTextLoadsAsItsUtf8TextWould)
{
    // Texts longer than one piece of reading, with multi-byte characters across the pieces' ends, and
    // errors on lines of their own.
    std::wstring long_text = L"<r>";
    // Each pass adds 22 to 25 bytes of UTF-8, growing with the digits of the number, about 74 000
    // in all. The changing length moves the characters of two, three and four bytes to ever
    // different offsets.
    for (int i = 0; i < 3000; ++i)
        long_text += L"<v n=\"\u20ac" + std::to_wstring(i) + L"\">\u00e4\U0001D11E</v>";
    // The row with the null passes its length of 10 (3 + 1 + 1 + 1 + 4), as the constructor would
    // otherwise stop at the null and cut the text.
    const std::wstring cases[] = {
        long_text + L"</r>",
        long_text + L"</x>",
        L"<a>\r\n<b>\u00fc\r\n</c></a>",
        L"",
        L"   ",
        L"<a/><b/>",
        std::wstring(L"<a>x\0y</a>", 10),
        L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00e9</a>",
        L"<a>\n\n<b attr='1' attr='2'/></a>",
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring_view(text).substr(0, 60)));
        msxml::LoadOptions options;
        xmlDocPtr fromWide = nullptr;
        xmlDocPtr fromUtf8 = nullptr;
        const msxml::ParseErrorInfo wide = msxml::ParseXmlText(std::wstring_view(text), options, &fromWide);
        const std::string utf8 = WideToUtf8(std::wstring_view(text));
        const msxml::ParseErrorInfo narrow = msxml::ParseXmlText(std::string_view(utf8), options, &fromUtf8);
        EXPECT_EQ(wide.code, narrow.code);
        EXPECT_EQ(wide.reason, narrow.reason);
        EXPECT_EQ(wide.line, narrow.line);
        EXPECT_EQ(wide.linePosition, narrow.linePosition);
        EXPECT_EQ(wide.sourceText, narrow.sourceText);
        ASSERT_EQ(fromWide != nullptr, fromUtf8 != nullptr);
        if (fromWide) {
            EXPECT_EQ(msxml::SerializeNode(reinterpret_cast<xmlNodePtr>(fromWide)),
                      msxml::SerializeNode(reinterpret_cast<xmlNodePtr>(fromUtf8)));
        }
        // ParseXmlText hands the trees to the caller, so both are freed here; xmlFreeDoc accepts
        // the null of a text that built none.
        xmlFreeDoc(fromWide);
        xmlFreeDoc(fromUtf8);
    }
}

TEST(DomDocumentTest, IdAttributesLeaveTheIdTableWhenTheyMoveOrChange)
{
    CComPtr<IXMLDOMDocument2> source = LoadDocument(L"<r><e xml:id=\"moved\"/><f xml:id=\"old\"/></r>");
    {
        // The target lives only in this block. When the block ends, it goes together with the
        // attribute moved into it, and so do the last references to the removed f. Entries left in
        // the source's id table would then point at freed nodes.
        CComPtr<IXMLDOMDocument2> target = LoadDocument(L"<s/>");
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        ASSERT_EQ(S_OK, SelectOne(source, L"r/e")->get_attributes(&attributes));
        CComPtr<IXMLDOMNode> id;
        ASSERT_EQ(S_OK, attributes->removeNamedItem(CComBSTR(L"xml:id"), &id));
        CComPtr<IXMLDOMNamedNodeMap> targetAttributes;
        ASSERT_EQ(S_OK, SelectOne(target, L"s")->get_attributes(&targetAttributes));
        CComPtr<IXMLDOMNode> replaced;
        ASSERT_EQ(S_OK, targetAttributes->setNamedItem(id, &replaced));

        CComPtr<IXMLDOMNode> f = SelectOne(source, L"r/f");
        CComQIPtr<IXMLDOMElement> element(f);
        ASSERT_EQ(S_OK, element->setAttribute(CComBSTR(L"xml:id"), CComVariant(L"new")));
        CComPtr<IXMLDOMNode> removed;
        ASSERT_EQ(S_OK, SelectOne(source, L"r")->removeChild(f, &removed));
    }
    // Both attributes are gone with the target and the removed element; the source's id() finds neither.
    SelectOne(source, L"id('moved')", S_FALSE);
    SelectOne(source, L"id('old')", S_FALSE);
}

TEST(DomDocumentTest, NodeKindsHaveTheirNamesAndTypes)
{
    CComPtr<IXMLDOMDocument2> document =
        LoadDocument(L"<?go now?><p:R xmlns:p=\"urn:p\" p:a=\"1\">t<![CDATA[c]]><!--n--></p:R>");
    CComPtr<IXMLDOMNode> root = SelectOne(document, L"p:R");
    CComPtr<IXMLDOMNode> fragment;
    ASSERT_EQ(S_OK, document->createDocumentFragment(&fragment));
    // The CDATA section is reached as text()[2], as text() counts it after the plain text. The
    // fragment is not part of the tree, so it is created for its row.
    struct Case {
        CComPtr<IXMLDOMNode> node;
        const wchar_t* name;
        DOMNodeType type;
        const wchar_t* typeString;
    } cases[] = {
        {CComPtr<IXMLDOMNode>(document), L"#document", NODE_DOCUMENT, L"document"},
        {SelectOne(document, L"processing-instruction()"), L"go", NODE_PROCESSING_INSTRUCTION, L"processinginstruction"},
        {root, L"p:R", NODE_ELEMENT, L"element"},
        {SelectOne(root, L"@p:a"), L"p:a", NODE_ATTRIBUTE, L"attribute"},
        {SelectOne(root, L"text()[1]"), L"#text", NODE_TEXT, L"text"},
        {SelectOne(root, L"text()[2]"), L"#cdata-section", NODE_CDATA_SECTION, L"cdatasection"},
        {SelectOne(root, L"comment()"), L"#comment", NODE_COMMENT, L"comment"},
        {fragment, L"#document-fragment", NODE_DOCUMENT_FRAGMENT, L"documentfragment"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.node) << WideToUtf8(std::wstring_view(c.name));
        EXPECT_EQ(c.name, NameOf(c.node));
        DOMNodeType type = NODE_INVALID;
        ASSERT_EQ(S_OK, c.node->get_nodeType(&type));
        EXPECT_EQ(c.type, type) << WideToUtf8(std::wstring_view(c.name));
        CComBSTR typeString;
        ASSERT_EQ(S_OK, c.node->get_nodeTypeString(&typeString));
        EXPECT_EQ(c.typeString, typeString.Str());
    }
}

TEST(DomDocumentTest, NodeKeepsItsDocumentAlive)
{
    CComPtr<IXMLDOMNode> item;
    {
        CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<MENU><ITEM ID=\"7\"/></MENU>");
        // After the block item is the only reference left. It must keep the whole tree alive, not
        // just its own element: the owner and the parent are read from it below.
        item = SelectOne(document, L"//ITEM");
    }
    CComPtr<IXMLDOMDocument> owner;
    ASSERT_EQ(S_OK, item->get_ownerDocument(&owner));
    EXPECT_EQ(L"<MENU><ITEM ID=\"7\"/></MENU>", XmlOf(owner));
    CComPtr<IXMLDOMNode> parent;
    ASSERT_EQ(S_OK, item->get_parentNode(&parent));
    EXPECT_EQ(L"MENU", NameOf(parent));
}

TEST(DomDocumentTest, SameNodeGivesSameObject)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<MENU><ITEM/></MENU>");
    CComPtr<IXMLDOMNode> first = SelectOne(document, L"//ITEM");
    CComPtr<IXMLDOMNode> second = SelectOne(document, L"MENU/ITEM");
    // Two different queries reach one element and must give the same COM object, not two with
    // equal content.
    EXPECT_TRUE(first.IsEqualObject(second));
}

TEST(DomDocumentTest, NodesMoveBetweenDocumentsWithoutCorruptingEither)
{
    CComPtr<IXMLDOMDocument2> source = LoadDocument(L"<A xmlns:p=\"urn:p\"><p:B x=\"1\"><C/></p:B><D/></A>");
    CComPtr<IXMLDOMDocument2> target = LoadDocument(L"<T/>");
    CComPtr<IXMLDOMNode> moving = SelectOne(source, L"A/p:B");
    CComPtr<IXMLDOMNode> targetRoot = SelectOne(target, L"T");
    CComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(S_OK, targetRoot->appendChild(moving, &appended));
    EXPECT_TRUE(appended.IsEqualObject(moving));
    source.Release();  // the source document goes while its former node lives on in the target
    // Appending moved B out of its old tree. It now declares p itself, since that declaration
    // stood on A and stayed behind, while C and the attribute x came along.
    EXPECT_EQ(L"<T><p:B xmlns:p=\"urn:p\" x=\"1\"><C/></p:B></T>", XmlOf(target));
    CComPtr<IXMLDOMDocument> owner;
    ASSERT_EQ(S_OK, moving->get_ownerDocument(&owner));
    EXPECT_TRUE(CComPtr<IXMLDOMNode>(owner).IsEqualObject(target));
    EXPECT_EQ(1, CountOf(target, L"//p:B/C"));
}

TEST(DomDocumentTest, ChildEditsKeepTheTreeConsistent)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<R><a/><b/><c/></R>");
    CComPtr<IXMLDOMNode> root = SelectOne(document, L"R");
    CComPtr<IXMLDOMNode> a = SelectOne(root, L"a");
    CComPtr<IXMLDOMNode> c = SelectOne(root, L"c");
    CComPtr<IXMLDOMNode> inserted;
    // c is already a child, so this moves it rather than adding a second one: a, b, c becomes c,
    // a, b.
    ASSERT_EQ(S_OK, root->insertBefore(c, CComVariant(static_cast<IUnknown*>(a)), &inserted));
    EXPECT_EQ(L"<R><c/><a/><b/></R>", XmlOf(root));

    CComPtr<IXMLDOMElement> fresh;
    ASSERT_EQ(S_OK, document->createElement(CComBSTR(L"n"), &fresh));
    CComPtr<IXMLDOMNode> old;
    ASSERT_EQ(S_OK, root->replaceChild(fresh, a, &old));
    EXPECT_TRUE(old.IsEqualObject(a));
    EXPECT_EQ(L"<R><c/><n/><b/></R>", XmlOf(root));

    CComPtr<IXMLDOMNode> removed;
    ASSERT_EQ(S_OK, root->removeChild(c, &removed));
    EXPECT_EQ(L"<R><n/><b/></R>", XmlOf(root));
    CComPtr<IXMLDOMNode> noParent;
    EXPECT_EQ(S_FALSE, removed->get_parentNode(&noParent));

    CComPtr<IXMLDOMNode> clone;
    // VARIANT_TRUE asks for a deep copy, so the clone takes n and b along. The copy is made before
    // it is appended, and so does not contain itself.
    ASSERT_EQ(S_OK, root->cloneNode(VARIANT_TRUE, &clone));
    CComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(S_OK, root->appendChild(clone, &appended));
    EXPECT_EQ(L"<R><n/><b/><R><n/><b/></R></R>", XmlOf(root));

    // A node cannot go below itself.
    CComPtr<IXMLDOMNode> refused;
    EXPECT_TRUE(FAILED(clone->appendChild(root, &refused)));
    EXPECT_EQ(nullptr, refused.p);
    // A child of another parent is not removed here.
    CComPtr<IXMLDOMNode> inner = SelectOne(clone, L"b");
    // inner is the b inside the clone; root has a b of its own, so the parent decides, not the
    // name.
    EXPECT_EQ(E_INVALIDARG, root->removeChild(inner, &refused));
}

TEST(DomDocumentTest, AttributesAreReadAddedAndReplacedByName)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<V ID=\"5\" name=\"n\"/>");
    CComPtr<IXMLDOMNode> variable = SelectOne(document, L"V");
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    ASSERT_EQ(S_OK, variable->get_attributes(&attributes));
    CComPtr<IXMLDOMNode> id;
    ASSERT_EQ(S_OK, attributes->getNamedItem(CComBSTR(L"ID"), &id));
    CComVariant value;
    ASSERT_EQ(S_OK, id->get_nodeValue(&value));
    EXPECT_EQ(VT_BSTR, value.vt);
    EXPECT_EQ(CComBSTR(L"5"), CComBSTR(value.bstrVal));

    CComPtr<IXMLDOMAttribute> replacement;
    ASSERT_EQ(S_OK, document->createAttribute(CComBSTR(L"ID"), &replacement));
    ASSERT_EQ(S_OK, replacement->put_nodeValue(CComVariant(7)));
    CComPtr<IXMLDOMNode> old;
    // An attribute named ID exists, so it is replaced in its place in front of name, and the old
    // one is returned. A new name, as with access below, goes to the end and returns nothing.
    ASSERT_EQ(S_OK, attributes->setNamedItem(replacement, &old));
    EXPECT_TRUE(old.IsEqualObject(id));
    EXPECT_EQ(L"<V ID=\"7\" name=\"n\"/>", XmlOf(variable));

    CComPtr<IXMLDOMAttribute> added;
    ASSERT_EQ(S_OK, document->createAttribute(CComBSTR(L"access"), &added));
    ASSERT_EQ(S_OK, added->put_nodeTypedValue(CComVariant(1.5)));
    CComPtr<IXMLDOMNode> nothingReplaced;
    ASSERT_EQ(S_OK, attributes->setNamedItem(added, &nothingReplaced));
    EXPECT_EQ(nullptr, nothingReplaced.p);
    EXPECT_EQ(L"<V ID=\"7\" name=\"n\" access=\"1.5\"/>", XmlOf(variable));

    CComVariant elementValue;
    // An element has no value of its own: the answer is S_FALSE with VT_NULL, not an empty string.
    EXPECT_EQ(S_FALSE, variable->get_nodeValue(&elementValue));
    EXPECT_EQ(VT_NULL, elementValue.vt);
    CComPtr<IXMLDOMNode> missing;
    EXPECT_EQ(S_FALSE, attributes->getNamedItem(CComBSTR(L"none"), &missing));
}

TEST(DomDocumentTest, TypedValueOfAnElementIsItsText)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<V><VALUE>12</VALUE></V>");
    CComPtr<IXMLDOMNode> value = SelectOne(document, L"V/VALUE");
    CComVariant typed;
    ASSERT_EQ(S_OK, value->get_nodeTypedValue(&typed));
    EXPECT_EQ(CComBSTR(L"12"), CComBSTR(typed.bstrVal));
    // CComVariant(true) holds VARIANT_TRUE, which is -1, and that number becomes the text.
    ASSERT_EQ(S_OK, value->put_nodeTypedValue(CComVariant(true)));
    EXPECT_EQ(L"<VALUE>-1</VALUE>", XmlOf(value));
}

// An element's and a document's text lose their outer white space unless white space is preserved;
// a text node's data, attribute values and typed values keep every character.
TEST(DomDocumentTest, TextOfElementsLosesOuterWhiteSpaceUnlessPreserved)
{
    const wchar_t* text = L"<V a=\" 1 \"><T>  two words\t\n</T><P xml:space=\"preserve\"> kept </P><E> </E></V>";
    CComPtr<IXMLDOMDocument2> document = LoadDocument(text);
    struct Case {
        const wchar_t* query;
        const wchar_t* expected;
    };
    // T loses its outer blanks while its inner space stays, P keeps them through its xml:space
    // attribute, and E is empty because its blank text was dropped at load.
    const Case cases[] = {
        {L"V/T", L"two words"},
        {L"V/P", L" kept "},
        {L"V/E", L""},
        {L"V/T/text()", L"  two words\t\n"},
        {L"V/@a", L" 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring_view(c.query)));
        CComPtr<IXMLDOMNode> node = SelectOne(document, c.query);
        ASSERT_TRUE(node);
        EXPECT_EQ(c.expected, TextOf(node));
    }
    CComBSTR whole;
    ASSERT_EQ(S_OK, document->get_text(&whole));
    // The texts of T and P are joined first and only then trimmed at the outer ends, so the tab,
    // the line break and the space between them stay, while the blank after "kept" goes although P
    // preserves it.
    EXPECT_EQ(CComBSTR(L"two words\t\n kept"), whole);
    CComVariant typed;
    ASSERT_EQ(S_OK, SelectOne(document, L"V/T/text()")->get_nodeTypedValue(&typed));
    EXPECT_EQ(CComBSTR(L"  two words\t\n"), CComBSTR(typed.bstrVal));

    CComPtr<IXMLDOMDocument2> preserving = NewDocument();
    ASSERT_EQ(S_OK, preserving->put_preserveWhiteSpace(VARIANT_TRUE));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, preserving->loadXML(CComBSTR(text), &loaded));
    EXPECT_EQ(L"  two words\t\n", TextOf(SelectOne(preserving, L"V/T")));
}

}  // namespace

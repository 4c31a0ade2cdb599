// Names in XSL Patterns match as the document writes them, whether or not the document uses namespaces
// and however its tree came to be: loaded, edited, or given nodes of other documents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "platform/msxml/XslPatterns.h"

namespace {

// Each node as its name and its attributes' values, in document order.
std::vector<std::wstring> Answers(IXMLDOMNode* context, const wchar_t* query)
{
    std::vector<std::wstring> answers;
    CComPtr<IXMLDOMNodeList> nodes;
    HRESULT hr = context->selectNodes(CComBSTR(query), &nodes);
    // A failed query becomes one answer of its own, so two documents that both refuse a query
    // compare as equal, and one that refuses alone does not.
    if (FAILED(hr)) {
        answers.push_back(L"failed");
        return answers;
    }
    LONG length = 0;
    nodes->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> node;
        nodes->get_item(i, &node);
        // The VARIABLE with ID 31 gives "VARIABLE= ID:31": its text, here empty, follows the
        // equals sign, and then come the attributes.
        std::wstring answer = NameOf(node) + L"=" + TextOf(node);
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        LONG count = 0;
        // Nodes without attributes, such as those that a query for @ID selects, leave count at 0,
        // so the loop never touches the null map.
        if (node->get_attributes(&attributes) == S_OK)
            attributes->get_length(&count);
        for (LONG a = 0; a < count; ++a) {
            CComPtr<IXMLDOMNode> attribute;
            attributes->get_item(a, &attribute);
            answer += L" " + NameOf(attribute) + L":" + TextOf(attribute);
        }
        answers.push_back(answer);
    }
    return answers;
}

// Callers use the result at once with an arrow, so this is for documents that have a root. A
// missing one is recorded as a failure but does not stop the test.
CComPtr<IXMLDOMElement> RootOf(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(S_OK, document->get_documentElement(&root));
    return root;
}

// A page without any namespace, with prefixed names written as they stand (made through the DOM, as no
// text could declare them away).
constexpr const wchar_t* kPlainPage =
    L"<MENU ID=\"10\" parentQualifier=\"TOP\"><TR Column=\"0\" Row=\"1\"><TD Column=\"1\" Row=\"1\">"
    L"<ITEM qualifier=\"A\"><VALUE value_object=\"7\"><VARIABLE ID=\"7\" class=\"DYNAMIC\"/></VALUE></ITEM>"
    L"<ITEM><MENU ID=\"30\"><VARIABLE ID=\"31\"/></MENU></ITEM>"
    L"<ITEM><CHART ID=\"15\"><MEMBER><SOURCE ID=\"16\"><MEMBER><VALUE value_object=\"17\"><VARIABLE ID=\"17\"/>"
    L"</VALUE></MEMBER></SOURCE></MEMBER></CHART></ITEM></TD>"
    L"<TD Column=\"2\" Row=\"1\"><ITEM><GUI_ELEMENT ID=\"12\" guitype=\"Group\"><ITEM><VARIABLE ID=\"6\"/></ITEM>"
    L"</GUI_ELEMENT></ITEM><ITEM><and ID=\"50\"><text ID=\"51\"/></and></ITEM>"
    L"<ITEM><child ID=\"52\"><self ID=\"53\"/></child></ITEM><COLUMNBREAK/></TD></TR></MENU>";

// The same page with a namespace declared that no name uses.
std::wstring WithUnusedNamespace(const wchar_t* text)
{
    std::wstring declared(text);
    // The first blank in the text follows the name of the root, so the declaration lands in the
    // root's start tag, between MENU and ID. The root therefore needs an attribute: without any
    // blank find gives npos and insert throws.
    declared.insert(declared.find(L' '), L" xmlns:unused=\"urn:unused\"");
    return declared;
}

// Prefixed names as the DOM writes them without a namespace: an element and an attribute.
void AddPrefixedNames(IXMLDOMDocument2* document)
{
    // This adds p:x with the attribute q:a as the last child of the root, and in it a VARIABLE
    // with ID 60, so a document holds one VARIABLE more than its text. An ASSERT_ that fails here
    // ends this helper, not the test that called it.
    CComPtr<IXMLDOMElement> prefixed;
    ASSERT_EQ(S_OK, document->createElement(CComBSTR(L"p:x"), &prefixed));
    ASSERT_EQ(S_OK, prefixed->setAttribute(CComBSTR(L"q:a"), CComVariant(L"1")));
    CComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(S_OK, RootOf(document)->appendChild(prefixed, &appended));
    CComPtr<IXMLDOMElement> variable;
    ASSERT_EQ(S_OK, document->createElement(CComBSTR(L"VARIABLE"), &variable));
    ASSERT_EQ(S_OK, variable->setAttribute(CComBSTR(L"ID"), CComVariant(L"60")));
    CComPtr<IXMLDOMNode> inner;
    ASSERT_EQ(S_OK, prefixed->appendChild(variable, &inner));
}

// Every query answers the same on a document without namespaces as on one that declares a namespace.
TEST(QueryNamesTest, DocumentWithoutNamespacesAnswersAsOneWithThem)
{
    CComPtr<IXMLDOMDocument2> plain = LoadDocument(kPlainPage);
    std::wstring declaredText = WithUnusedNamespace(kPlainPage);
    CComPtr<IXMLDOMDocument2> declared = LoadDocument(declaredText.c_str());
    // Both documents get the same additions, so the unused declaration stays the only difference
    // between them.
    AddPrefixedNames(plain);
    AddPrefixedNames(declared);
    struct Case {
        const wchar_t* start;  // empty: the document
        const wchar_t* query;
    } cases[] = {
        {L"", L"//VARIABLE"},
        {L"", L"/MENU"},
        {L"", L"MENU/TR/TD[@Column='2' and @Row='1']"},
        {L"/MENU", L"./TR/TD/ITEM"},
        {L"/MENU", L"./TR/TD/ITEM[not(MENU) and not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE"},
        {L"/MENU", L".//VARIABLE[contains(@class,'DYNAMIC')]"},
        {L"/MENU", L"@parentQualifier"},
        {L"/MENU", L"//@ID"},
        {L"/MENU", L"*"},
        {L"/MENU", L"TR/TD/ITEM[1]"},
        {L"/MENU", L"TR/TD/ITEM[last()]/.."},
        {L"//VARIABLE[@ID=17]", L"ancestor(CHART)"},
        {L"//VARIABLE[@ID=17]", L"ancestor(MEMBER)"},
        {L"//VARIABLE[@ID=17]", L"ancestor(ITEM[@qualifier])"},
        {L"//VARIABLE[@ID=6]", L"ancestor(GUI_ELEMENT[@guitype!='Val' and@guitype!='Group'])"},
        {L"//VARIABLE[@ID=6]", L"ancestor::ITEM"},
        {L"//VARIABLE[@ID=6]", L"ancestor-or-self::*"},
        {L"", L"//and"},
        {L"", L"//and/text"},
        {L"", L"//child/self"},
        {L"", L"//child[self]"},
        {L"//self", L"ancestor(child)"},
        {L"", L"//p:x"},
        {L"", L"//p:*"},
        {L"", L"//p:x/@q:a"},
        {L"", L"//@q:a"},
        {L"", L"//p:x/VARIABLE"},
        {L"", L"//VARIABLE[@ID=60]/ancestor(p:x)"},
        {L"", L"//x"},
        {L"", L"//a"},
        {L"", L"//*[@q:a='1']"},
        {L"", L"//VARIABLE[@ID = 7] | //VARIABLE[@ID = 31]"},
        {L"", L"//VARIABLE["},
    };
    // Only agreement is checked in this loop, so an empty answer or a refused query is as good as
    // a match. The query for a guitype other than Val and Group has no GUI_ELEMENT to find, and
    // the last query lacks its closing bracket. For //x and //a the point is that both documents
    // treat the part after a colon alike.
    for (const Case& c : cases) {
        std::vector<CComPtr<IXMLDOMNode>> starts;
        // The order fixes the indexes used below: starts[0] belongs to plain and starts[1] to
        // declared. An empty start leaves the document itself as the context.
        for (IXMLDOMDocument2* document : {plain.p, declared.p}) {
            CComPtr<IXMLDOMNode> start(document);
            if (*c.start)
                start = SelectOne(document, c.start);
            ASSERT_TRUE(start) << WideToUtf8(std::wstring_view(c.start));
            starts.push_back(start);
        }
        std::string label = WideToUtf8(std::wstring_view(c.query)) + " from '" + WideToUtf8(std::wstring_view(c.start)) + "'";
        // The document with the namespace is the expected side, the plain one the side under test.
        EXPECT_EQ(Answers(starts[1], c.query), Answers(starts[0], c.query)) << label;
    }
    // Names that XPath also reads as axes, node types or operators are still names here.
    for (const wchar_t* one : {L"//child/self", L"//and/text", L"//child[self]", L"//p:x/@q:a"})
        EXPECT_EQ(1u, Answers(plain, one).size()) << WideToUtf8(std::wstring_view(one));
    // Two equal answers could both be wrong, so some counts are fixed as well. The five are the
    // IDs 7, 31, 17 and 6 from the page and 60 from AddPrefixedNames.
    EXPECT_EQ(5u, Answers(plain, L"//VARIABLE").size());
    // One node for each part of the union: ID 7, ID 31, the p:x and the element named and.
    EXPECT_EQ(4u, Answers(plain, L"//VARIABLE[@ID = 7] | //VARIABLE[@ID = 31] | //p:x | //and").size());
}

// A document that had no namespaces gains an element in a default namespace; its name still matches as
// written, whichever way the element came in, and after plain names were already used on the document.
// (The element declares its namespace itself, so it keeps its name when it moves.)
TEST(QueryNamesTest, NamespacedNodeThatEntersAPlainDocumentStillMatchesAsWritten)
{
    // The declaration on x covers y as well, so both arrive in urn:other. z is outside it and
    // stays behind for the last check.
    constexpr const wchar_t* kOther = L"<S><x xmlns=\"urn:other\" n=\"moved\"><y/></x><z/></S>";
    // Each entry brings incoming into the target by another DOM call, and one set of checks serves
    // them all. An entry has to leave the target's own x in the tree, below an element named R,
    // because the checks count two x and look for R as an ancestor.
    struct Case {
        const char* how;
        std::function<void(IXMLDOMDocument2* target, IXMLDOMNode* incoming)> bringIn;
    } cases[] = {
        {"appended",
         [](IXMLDOMDocument2* target, IXMLDOMNode* incoming) {
             CComPtr<IXMLDOMNode> appended;
             ASSERT_EQ(S_OK, RootOf(target)->appendChild(incoming, &appended));
         }},
        {"inserted before the first child",
         [](IXMLDOMDocument2* target, IXMLDOMNode* incoming) {
             CComPtr<IXMLDOMNode> first;
             ASSERT_EQ(S_OK, RootOf(target)->get_firstChild(&first));
             CComPtr<IXMLDOMNode> inserted;
             ASSERT_EQ(S_OK, RootOf(target)->insertBefore(incoming, CComVariant(first.p), &inserted));
         }},
        {"replacing a child",
         [](IXMLDOMDocument2* target, IXMLDOMNode* incoming) {
             CComPtr<IXMLDOMNode> last;
             // The last child is w, so replacing it leaves the target's own x in place.
             ASSERT_EQ(S_OK, RootOf(target)->get_lastChild(&last));
             CComPtr<IXMLDOMNode> replaced;
             ASSERT_EQ(S_OK, RootOf(target)->replaceChild(incoming, last, &replaced));
         }},
        {"through a fragment",
         [](IXMLDOMDocument2* target, IXMLDOMNode* incoming) {
             CComPtr<IXMLDOMNode> fragment;
             ASSERT_EQ(S_OK, target->createDocumentFragment(&fragment));
             CComPtr<IXMLDOMNode> held;
             ASSERT_EQ(S_OK, fragment->appendChild(incoming, &held));
             CComPtr<IXMLDOMNode> appended;
             // Appending a fragment moves its children and not the fragment, so x ends up directly
             // below the root.
             ASSERT_EQ(S_OK, RootOf(target)->appendChild(fragment, &appended));
         }},
        {"inside a detached element that is appended later",
         [](IXMLDOMDocument2* target, IXMLDOMNode* incoming) {
             CComPtr<IXMLDOMElement> holder;
             ASSERT_EQ(S_OK, target->createElement(CComBSTR(L"holder"), &holder));
             CComPtr<IXMLDOMNode> held;
             ASSERT_EQ(S_OK, holder->appendChild(incoming, &held));
             // Asked while detached, the holder's tree is the one with the namespace.
             EXPECT_EQ(1, CountOf(holder, L"x"));
             EXPECT_EQ(1, CountOf(holder, L"x/y"));
             CComPtr<IXMLDOMNode> appended;
             // The holder stays as a parent, so here x is a grandchild of the root. The checks
             // after the move search with // to allow for that.
             ASSERT_EQ(S_OK, RootOf(target)->appendChild(holder, &appended));
         }},
        {"as the new document element",
         [](IXMLDOMDocument2* target, IXMLDOMNode* incoming) {
             // The new root is filled while detached, with incoming first and then the old root's
             // own x, and only then put in place. The old root goes out with w still in it.
             CComPtr<IXMLDOMElement> old = RootOf(target);
             CComPtr<IXMLDOMElement> r;
             ASSERT_EQ(S_OK, target->createElement(CComBSTR(L"R"), &r));
             CComPtr<IXMLDOMNode> moved;
             ASSERT_EQ(S_OK, r->appendChild(incoming, &moved));
             CComPtr<IXMLDOMNode> first;
             ASSERT_EQ(S_OK, old->get_firstChild(&first));
             CComPtr<IXMLDOMNode> movedOwn;
             ASSERT_EQ(S_OK, r->appendChild(first, &movedOwn));
             ASSERT_EQ(S_OK, target->putref_documentElement(r));
         }},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMDocument2> target = LoadDocument(L"<R><x n=\"own\"/><w/></R>");
        // These two queries run before the move on purpose. Whatever the document keeps from
        // answering them must not decide how names match once a namespaced node is in.
        ASSERT_EQ(1, CountOf(target, L"//x")) << c.how;
        ASSERT_EQ(1, CountOf(target, L"R/x")) << c.how;
        CComPtr<IXMLDOMDocument2> other = LoadDocument(kOther);
        CComPtr<IXMLDOMNode> incoming = SelectOne(other, L"S/x");
        ASSERT_TRUE(incoming) << c.how;
        c.bringIn(target, incoming);
        // One x has no namespace and the other is in urn:other, yet the same unprefixed name finds
        // both.
        EXPECT_EQ(2, CountOf(target, L"//x")) << c.how;
        EXPECT_EQ(1, CountOf(target, L"//x/y")) << c.how;
        // The predicate picks the x that has a y, which is the moved one, and its attribute must
        // have come with it.
        EXPECT_EQ(1, CountOf(target, L"//x[y]/@n[.='moved']")) << c.how;
        CComPtr<IXMLDOMNode> y = SelectOne(target, L"//y");
        ASSERT_TRUE(y) << c.how;
        EXPECT_TRUE(SelectOne(y, L"ancestor(x)")) << c.how;
        EXPECT_TRUE(SelectOne(y, L"ancestor(R)")) << c.how;
        // The move leaves no x behind in the source document, which can still be queried for the z
        // it kept.
        EXPECT_EQ(0, CountOf(other, L"//x")) << c.how;
        EXPECT_EQ(1, CountOf(other, L"S/z")) << c.how;
    }
}

// A node kept from a tree with a default namespace that loadXML replaced comes back into the new tree.
TEST(QueryNamesTest, NodeOfAReplacedTreeWithANamespaceStillMatchesAsWritten)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<S><x xmlns=\"urn:old\"/></S>");
    // This pointer keeps the node usable after loadXML has put another tree into the document.
    CComPtr<IXMLDOMNode> kept = SelectOne(document, L"S/x");
    ASSERT_TRUE(kept);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<R><x/></R>"), &loaded));
    // Only the x of the new tree counts. The kept node still exists but is no longer in the
    // document.
    EXPECT_EQ(1, CountOf(document, L"//x"));
    // Asked from the replaced tree, which still has its namespace.
    EXPECT_EQ(1, CountOf(kept, L"self::x"));
    CComPtr<IXMLDOMNode> appended;
    // The node goes from the replaced tree into the current one, much as a node of another
    // document would.
    ASSERT_EQ(S_OK, RootOf(document)->appendChild(kept, &appended));
    EXPECT_EQ(2, CountOf(document, L"//x"));
    EXPECT_EQ(2, CountOf(document, L"R/x"));

    // New texts with and without namespaces, each after the other.
    CComPtr<IXMLDOMDocument2> plain = LoadDocument(L"<R><x/></R>");
    EXPECT_EQ(1, CountOf(plain, L"R/x"));
    // The same object goes from a text without a namespace to one with a default namespace, and
    // the unprefixed path has to match in both. Below, document goes through texts with, without
    // and again with a namespace, so a way of matching kept from the previous text would fail at
    // one of the changes.
    ASSERT_EQ(S_OK, plain->loadXML(CComBSTR(L"<R xmlns=\"urn:r\"><x/></R>"), &loaded));
    EXPECT_EQ(1, CountOf(plain, L"R/x"));
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<T xmlns=\"urn:t\"><x/></T>"), &loaded));
    EXPECT_EQ(1, CountOf(document, L"T/x"));
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<T><x/></T>"), &loaded));
    EXPECT_EQ(1, CountOf(document, L"T/x"));
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<T xmlns=\"urn:t\"><x/></T>"), &loaded));
    EXPECT_EQ(1, CountOf(document, L"T/x"));
    // A copy of the document is a document of its own.
    CComPtr<IXMLDOMNode> copy;
    ASSERT_EQ(S_OK, document->cloneNode(VARIANT_TRUE, &copy));
    EXPECT_EQ(1, CountOf(copy, L"T/x"));
}

// Attributes that name or declare namespaces, set through the DOM on a document without namespaces.
TEST(QueryNamesTest, AttributesSetThroughTheDomMatchAsWritten)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<R><x/><y/></R>");
    // Asked first, so that the document has already answered a query as one without namespaces
    // before the attributes bring some in.
    ASSERT_EQ(2, CountOf(document, L"R/*"));
    CComPtr<IXMLDOMElement> x;
    ASSERT_EQ(S_OK, SelectOne(document, L"R/x")->QueryInterface(&x));
    ASSERT_EQ(S_OK, x->setAttribute(CComBSTR(L"xmlns"), CComVariant(L"urn:set")));
    ASSERT_EQ(S_OK, x->setAttribute(CComBSTR(L"xmlns:p"), CComVariant(L"urn:p")));
    // The prefix p is declared on x by the line above, unlike q:a in AddPrefixedNames, which
    // stands without a declaration.
    ASSERT_EQ(S_OK, x->setAttribute(CComBSTR(L"p:a"), CComVariant(L"1")));
    CComPtr<IXMLDOMAttribute> created;
    ASSERT_EQ(S_OK, document->createAttribute(CComBSTR(L"b"), &created));
    ASSERT_EQ(S_OK, created->put_text(CComBSTR(L"2")));
    CComPtr<IXMLDOMAttribute> replaced;
    ASSERT_EQ(S_OK, x->setAttributeNode(created, &replaced));
    // x had no b before, so there is nothing to hand back.
    EXPECT_EQ(nullptr, replaced.p);
    // x now carries an xmlns attribute that was set after the element was made. The path must
    // still find it by the name it was written with.
    EXPECT_EQ(1, CountOf(document, L"R/x"));
    EXPECT_EQ(1, CountOf(document, L"R/x[@p:a='1' and @b='2']"));
    EXPECT_EQ(L"1", TextOf(SelectOne(document, L"//@p:a")));
    EXPECT_EQ(1, CountOf(document, L"//x/@p:*"));
    EXPECT_EQ(1, CountOf(document, L"//y"));

    // A namespaced attribute from another document, cloned over.
    CComPtr<IXMLDOMDocument2> other = LoadDocument(L"<S xmlns:f=\"urn:f\" f:id=\"7\"/>");
    CComPtr<IXMLDOMNode> id = SelectOne(other, L"S/@f:id");
    ASSERT_TRUE(id);
    CComPtr<IXMLDOMNode> copy;
    // The clone belongs to no element, so it can be set on y, while other keeps its own f:id.
    ASSERT_EQ(S_OK, id->cloneNode(VARIANT_TRUE, &copy));
    CComPtr<IXMLDOMAttribute> copied;
    ASSERT_EQ(S_OK, copy->QueryInterface(&copied));
    CComPtr<IXMLDOMElement> y;
    ASSERT_EQ(S_OK, SelectOne(document, L"R/y")->QueryInterface(&y));
    CComPtr<IXMLDOMAttribute> none;
    ASSERT_EQ(S_OK, y->setAttributeNode(copied, &none));
    // The text of this document never mentions f. The attribute brings its namespace along, and
    // the pattern finds it by prefix and name.
    EXPECT_EQ(L"7", TextOf(SelectOne(document, L"R/y/@f:id")));
    EXPECT_EQ(1, CountOf(document, L"//*[@f:id=7]"));
}

// One document's evaluation context serves every query in turn: positions, failures, other documents
// and freed trees between them leave nothing behind.
TEST(QueryNamesTest, QueriesInTurnDoNotDisturbEachOther)
{
    CComPtr<IXMLDOMDocument2> first = LoadDocument(L"<R><a n=\"1\"/><a n=\"2\"/><a n=\"3\"/></R>");
    CComPtr<IXMLDOMDocument2> second = LoadDocument(L"<F xmlns=\"urn:f\"><a n=\"9\"/></F>");
    CComPtr<IXMLDOMNode> none;
    // Repeating the round lets each query also run after the failures and after the other
    // document's queries.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(L"3", TextOf(SelectOne(first, L"R/a[last()]/@n")));
        EXPECT_EQ(L"2", TextOf(SelectOne(first, L"R/a[position()=2]/@n")));
        // Two kinds of failure: a query that does not parse, and one that is well formed as XPath
        // but gives a number where nodes are wanted.
        EXPECT_TRUE(FAILED(first->selectSingleNode(CComBSTR(L"R/a["), &none)));
        EXPECT_TRUE(FAILED(first->selectSingleNode(CComBSTR(L"count(R/a)"), &none)));
        EXPECT_EQ(L"9", TextOf(SelectOne(second, L"F/a/@n")));
        // last() is 1 here and 3 in the first document, so a size left over from another query
        // would miss the node.
        EXPECT_EQ(1, CountOf(second, L"F/a[last()]"));
        EXPECT_EQ(3, CountOf(first, L"//a"));
    }
    ASSERT_EQ(S_OK, second->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
    // Under XPath the unprefixed F means no namespace, while the element is in urn:f, so the path
    // that matched in each round now finds nothing. The next query gets there with wildcards.
    EXPECT_EQ(0, CountOf(second, L"F/a"));
    EXPECT_EQ(1, CountOf(second, L"*/*[@n=9]"));

    // The tree the context last ran on is freed by loading another.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // None of these texts contains an a, so any hit could come only from a tree that is already
    // replaced.
    for (const wchar_t* text : {L"<R><b/></R>", L"<R><b/><b/></R>", L"<Q/>"}) {
        ASSERT_EQ(S_OK, first->loadXML(CComBSTR(text), &loaded));
        EXPECT_EQ(0, CountOf(first, L"//a"));
    }
    EXPECT_EQ(1, CountOf(first, L"Q"));
}

TEST(QueryNamesTest, PlainTranslationTable)
{
    // In plain mode a simple name passes through as it is. A name with a colon, one that XPath
    // also reads as an operator or node type, or one outside ASCII becomes a comparison with
    // name(), which needs no prefix to be declared. ancestor(CHART) turns into the nearest such
    // ancestor, as [1] counts outwards from the node on that axis. The last entry is an umlaut in
    // UTF-8.
    struct Case {
        const char* pattern;
        const char* xpath;
    } cases[] = {
        {"ITEM/MENU", "ITEM/MENU"},
        {"@func:functionId", "@*[name()='func:functionId']"},
        {"func:Call/@id", "*[name()='func:Call']/@id"},
        {"ancestor(CHART)", "ancestor::CHART[1]"},
        {"a[@x!='1' and@y='2']", "a[@x!='1' and @y='2']"},
        {"p:*", "*[starts-with(name(),'p:')]"},
        {"//and/text", "//*[name()='and']/*[name()='text']"},
        {"//text()", "//text()"},
        {"child::a", "child::a"},
        {"x-y.z", "x-y.z"},
        {"\xc3\xa4", "*[name()='\xc3\xa4']"},
    };
    for (const Case& c : cases) {
        std::string xpath;
        // The output is compared only after the translation reports success, so a refused pattern
        // is named as such.
        ASSERT_TRUE(msxml::TranslateXslPattern(c.pattern, &xpath, msxml::NameTests::Plain)) << c.pattern;
        EXPECT_EQ(c.xpath, xpath) << c.pattern;
    }
}

}  // namespace

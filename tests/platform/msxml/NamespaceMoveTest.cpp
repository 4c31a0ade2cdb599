// Elements and attributes keep their names as written (prefix, or none for a default namespace) when
// they move, within a document, between documents, through a detached holder, or as copies.
#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"

namespace {

// "name{uri}" of the node, its attributes and its element descendants, in document order.
std::wstring Signature(IXMLDOMNode* node)
{
    CComBSTR uri;
    node->get_namespaceURI(&uri);  // S_FALSE without a namespace
    // The x of the first case below gives "x{urn:a} (y{urn:a})". A name without a namespace gets
    // empty braces, so losing a namespace changes the string.
    std::wstring out = NameOf(node) + L"{" + uri.Str() + L"}";
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    // Both the result and the pointer are tested, so a node without an attribute map simply adds
    // no attributes.
    if (node->get_attributes(&attributes) == S_OK && attributes) {
        LONG count = 0;
        attributes->get_length(&count);
        for (LONG index = 0; index < count; ++index) {
            CComPtr<IXMLDOMNode> attribute;
            EXPECT_EQ(S_OK, attributes->get_item(index, &attribute));
            CComBSTR attributeUri;
            attribute->get_namespaceURI(&attributeUri);
            out += L" @" + NameOf(attribute) + L"{" + attributeUri.Str() + L"}";
        }
    }
    CComPtr<IXMLDOMNodeList> children;
    EXPECT_EQ(S_OK, node->get_childNodes(&children));
    LONG count = 0;
    children->get_length(&count);
    for (LONG index = 0; index < count; ++index) {
        CComPtr<IXMLDOMNode> child;
        EXPECT_EQ(S_OK, children->get_item(index, &child));
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        // Text, comments and other kinds are passed over. Only elements recurse, so the brackets
        // mirror how elements nest.
        if (type == NODE_ELEMENT)
            out += L" (" + Signature(child) + L")";
    }
    return out;
}

// The text of the node read as a document of its own gives the same names and namespaces.
void ExpectXmlReadsBackTheSame(IXMLDOMNode* node)
{
    // The new document has no ancestors that could supply declarations, so the node's text has to
    // carry each one its subtree needs. A lost one would fail the load or change a uri in the
    // signature.
    std::wstring xml = XmlOf(node);
    CComPtr<IXMLDOMDocument2> reread = LoadDocument(xml.c_str());
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, reread->get_documentElement(&root));
    ASSERT_TRUE(root);
    EXPECT_EQ(Signature(node), Signature(CComPtr<IXMLDOMNode>(root))) << WideToUtf8(xml);
}

// Moves child out of whatever tree holds it. EXPECT_ is used because ASSERT_ works only in
// functions that return void, so a caller that depends on the result has to check it.
CComPtr<IXMLDOMNode> Appended(IXMLDOMNode* parent, IXMLDOMNode* child)
{
    CComPtr<IXMLDOMNode> appended;
    EXPECT_EQ(S_OK, parent->appendChild(child, &appended));
    return appended;
}

// The holder belongs to the document but hangs in no tree, and it has no namespace that it could
// lend to what is put in it.
CComPtr<IXMLDOMNode> NewHolder(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMElement> holder;
    EXPECT_EQ(S_OK, document->createElement(CComBSTR(L"H"), &holder));
    return CComPtr<IXMLDOMNode>(holder);
}

// In XPath an unprefixed name means no namespace, unlike in XSL Patterns. That is why the XPath
// queries of the cases compare name() instead of naming the element.
void UseXPath(IXMLDOMDocument2* document)
{
    ASSERT_EQ(S_OK, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
}

// ToOtherDocument and CopyToOtherDocument end below T in a second document, the others in the
// source tree. Two routes pass through a detached state, where declarations on the old ancestors
// are out of reach. The loop in the test lists the values by hand, so a new one has to be added
// there and in its switch.
enum class Route { WithinDocument, ToOtherDocument, ThroughDetachedHolder, RemovedAndPutBack, CopyWithinDocument, CopyToOtherDocument };

}  // namespace

// Every route of a move, over trees with a default namespace declared above the moving element, nested
// default namespaces and prefixed names next to unprefixed ones.
TEST(NamespaceMoveTest, MovedElementsKeepTheirNamesAsWritten)
{
    // The fourth case is the strictest: x is in urn:b through its parent P, while Q, where it
    // goes, has urn:a as its default. In the third the moving subtree holds a second default
    // namespace, and in the last a prefixed element has an unprefixed child.
    struct Case {
        const wchar_t* text;
        const wchar_t* moving;  // XSL Patterns, names as written
        const wchar_t* target;  // the new parent in the target document ("T" in another document)
        const wchar_t* afterwards;  // from the new parent, XSL Patterns
        const wchar_t* afterwardsXPath;  // the same, XPath
    } cases[] = {
        {L"<R xmlns=\"urn:a\"><P><x><y/></x></P><Q/></R>", L"R/P/x", L"R/Q", L"x/y",
         L"*[name()='x']/*[name()='y']"},
        {L"<R xmlns=\"urn:a\" xmlns:p=\"urn:p\"><P><x p:k=\"1\" j=\"2\"><p:z/><y/></x></P><Q/></R>", L"R/P/x", L"R/Q",
         L"x[@p:k='1' and @j='2']/p:z", L"*[name()='x'][@*[name()='p:k']='1']/*[name()='p:z']"},
        {L"<R xmlns=\"urn:a\"><P><x><p xmlns=\"urn:b\"><q/></p><y/></x></P><Q/></R>", L"R/P/x", L"R/Q",
         L"x/p/q", L"*[name()='x']/*[name()='p']/*[name()='q']"},
        {L"<R xmlns=\"urn:a\"><P xmlns=\"urn:b\"><x><y/></x></P><Q/></R>", L"R/P/x", L"R/Q", L"x/y",
         L"*[name()='x']/*[name()='y']"},
        {L"<p:R xmlns:p=\"urn:p\" xmlns=\"urn:a\"><P><p:x><y p:k=\"1\"/></p:x></P><Q/></p:R>", L"p:R/P/p:x",
         L"p:R/Q", L"p:x/y/@p:k", L"*[name()='p:x']/*[name()='y']/@*[name()='p:k']"},
    };
    for (Route route : {Route::WithinDocument, Route::ToOtherDocument, Route::ThroughDetachedHolder,
                        Route::RemovedAndPutBack, Route::CopyWithinDocument, Route::CopyToOtherDocument}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << "route " << static_cast<int>(route) << ", "
                                            << WideToUtf8(std::wstring_view(test.text)));
            // The moves change the trees, so every pair of route and case starts from freshly
            // loaded documents.
            CComPtr<IXMLDOMDocument2> source = LoadDocument(test.text);
            CComPtr<IXMLDOMDocument2> other = LoadDocument(L"<T/>");
            CComPtr<IXMLDOMNode> moving = SelectOne(source, test.moving);
            ASSERT_TRUE(moving);
            std::wstring before = Signature(moving);
            bool staysInSource = route != Route::ToOtherDocument && route != Route::CopyToOtherDocument;
            // For the routes that stay, target is a second pointer to the source document.
            CComPtr<IXMLDOMDocument2> target = staysInSource ? source : other;
            CComPtr<IXMLDOMNode> parent = SelectOne(target, staysInSource ? test.target : L"T");
            ASSERT_TRUE(parent);
            CComPtr<IXMLDOMNode> moved;
            switch (route) {
            case Route::WithinDocument:
            case Route::ToOtherDocument:
                moved = Appended(parent, moving);
                break;
            case Route::ThroughDetachedHolder: {
                CComPtr<IXMLDOMNode> holder = NewHolder(source);
                // The names of moving rest on declarations of R, which the holder does not have.
                // They must hold here as well as at the final place.
                Appended(holder, moving);
                EXPECT_EQ(before, Signature(moving));
                ExpectXmlReadsBackTheSame(holder);
                moved = Appended(parent, moving);
                break;
            }
            case Route::RemovedAndPutBack: {
                CComPtr<IXMLDOMNode> oldParent;
                ASSERT_EQ(S_OK, moving->get_parentNode(&oldParent));
                CComPtr<IXMLDOMNode> removed;
                // Between removal and the next append the node has no parent at all, so its own
                // text has to make every declaration.
                ASSERT_EQ(S_OK, oldParent->removeChild(moving, &removed));
                EXPECT_EQ(before, Signature(removed));
                ExpectXmlReadsBackTheSame(removed);
                moved = Appended(parent, removed);
                break;
            }
            case Route::CopyWithinDocument:
            case Route::CopyToOtherDocument: {
                CComPtr<IXMLDOMNode> copy;
                ASSERT_EQ(S_OK, moving->cloneNode(VARIANT_TRUE, &copy));
                moved = Appended(parent, copy);
                break;
            }
            }
            ASSERT_TRUE(moved);
            if (!staysInSource)
                source.Release();  // the names must not lean on the old document
            EXPECT_EQ(before, Signature(moved));
            ExpectXmlReadsBackTheSame(moved);
            // This reads the whole target back from its root, so the parents and siblings of the
            // new place are checked too.
            ExpectXmlReadsBackTheSame(SelectOne(target, L"*"));
            std::wstring xml = XmlOf(target);
            // A default namespace has to be written as a plain xmlns and not through an invented
            // prefix.
            EXPECT_EQ(std::wstring::npos, xml.find(L"default:")) << WideToUtf8(xml);
            // The count starts at the new parent, so the original that the copy routes leave in P
            // does not add to it.
            EXPECT_EQ(1, CountOf(parent, test.afterwards));
            // The setting holds for the whole document from here on, so the XSL Patterns query has
            // to come first.
            UseXPath(target);
            EXPECT_EQ(1, CountOf(parent, test.afterwardsXPath));
        }
    }
}

// The text written after a move: a declaration only where the new place does not make it already.
TEST(NamespaceMoveTest, MovedElementWritesTheDeclarationsItNeeds)
{
    // The xml prefix of xml:lang is bound by the XML standard itself, so no text below declares
    // it.
    CComPtr<IXMLDOMDocument2> source =
        LoadDocument(L"<R xmlns=\"urn:a\" xmlns:p=\"urn:p\"><P><x p:k=\"1\" xml:lang=\"en\"><p:z/><y/></x><w/></P><Q/></R>");
    CComPtr<IXMLDOMNode> x = SelectOne(source, L"R/P/x");
    Appended(SelectOne(source, L"R/Q"), x);
    EXPECT_EQ(L"<R xmlns=\"urn:a\" xmlns:p=\"urn:p\"><P><w/></P><Q><x p:k=\"1\" xml:lang=\"en\"><p:z/><y/></x></Q></R>",
              XmlOf(source));
    // Inside the document x writes no declarations, since R makes both. Taken alone, the same node
    // has to add them.
    EXPECT_EQ(L"<x xmlns=\"urn:a\" xmlns:p=\"urn:p\" p:k=\"1\" xml:lang=\"en\"><p:z/><y/></x>", XmlOf(x));

    CComPtr<IXMLDOMDocument2> target = LoadDocument(L"<T/>");
    CComPtr<IXMLDOMNode> w = SelectOne(source, L"R/P/w");
    // T has no namespaces, so each arriving element declares its own: x needs the default one and
    // p, w only the default one.
    Appended(SelectOne(target, L"T"), x);
    Appended(SelectOne(target, L"T"), w);
    source.Release();
    EXPECT_EQ(L"<T><x xmlns=\"urn:a\" xmlns:p=\"urn:p\" p:k=\"1\" xml:lang=\"en\"><p:z/><y/></x><w xmlns=\"urn:a\"/></T>",
              XmlOf(target));
    EXPECT_EQ(L"en", TextOf(SelectOne(target, L"T/x/@xml:lang")));
    EXPECT_EQ(2, CountOf(target, L"T/x/*"));
    EXPECT_EQ(1, CountOf(target, L"T/w"));
}

// A detached element keeps the names its subtree used; its text declares them.
TEST(NamespaceMoveTest, DetachedElementDeclaresWhatItsSubtreeUses)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<R xmlns=\"urn:a\"><x><p xmlns=\"urn:b\"><q/></p><y/></x></R>");
    CComPtr<IXMLDOMNode> root = SelectOne(document, L"R");
    // q and x are fetched before the edits, as paths from the document no longer reach them once x
    // is out.
    CComPtr<IXMLDOMNode> q = SelectOne(document, L"R/x/p/q");
    CComPtr<IXMLDOMNode> x = SelectOne(document, L"R/x");
    CComPtr<IXMLDOMNode> removed;
    ASSERT_EQ(S_OK, root->removeChild(x, &removed));
    // x had urn:a from R and now declares it itself. p keeps its own declaration, and y needs none
    // below x.
    EXPECT_EQ(L"<x xmlns=\"urn:a\"><p xmlns=\"urn:b\"><q/></p><y/></x>", XmlOf(x));
    // q goes from the detached tree straight below R, whose default is urn:a, so it has to bring
    // the declaration of urn:b that p made for it.
    Appended(root, q);
    EXPECT_EQ(L"<R xmlns=\"urn:a\"><q xmlns=\"urn:b\"/></R>", XmlOf(document));
    CComBSTR uri;
    ASSERT_EQ(S_OK, q->get_namespaceURI(&uri));
    EXPECT_EQ(L"urn:b", std::wstring(uri.Str()));
    EXPECT_EQ(L"q", NameOf(q));
    EXPECT_EQ(1, CountOf(document, L"R/q"));
}

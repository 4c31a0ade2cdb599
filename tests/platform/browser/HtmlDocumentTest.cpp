#include "BrowserTestSupport.h"

#include "FDT_Toolkit/interfaces/IvqFDTDisplayObject.h"
#include "peers/controls/PeerControlClasses.h"

namespace {

// Starts from -1, which no real collection can report, so an object that is not a collection
// cannot pass for an empty one.
LONG Length(IDispatch* collection)
{
    CComQIPtr<IHTMLElementCollection> elements(collection);
    LONG length = -1;
    EXPECT_TRUE(elements);
    if (elements)
        elements->get_length(&length);
    return length;
}

// Takes IUnknown so that typed and untyped element pointers both fit. A null pointer or a
// non-element leaves the tag unset, and the comparison with a tag name then fails instead of
// dereferencing null.
std::wstring TagOf(IUnknown* element)
{
    CComQIPtr<IHTMLElement> html(element);
    CComBSTR tag;
    if (html)
        html->get_tagName(&tag);
    return tag.Str();
}

TEST(HtmlDocumentTest, IdIndexFollowsEveryChange)
{
    LoadedPage page(L"<div id='500000'>a</div><span id='x'>b</span><p id='x'>c</p>");
    EXPECT_EQ(L"DIV", TagOf(page.ById(L"500000")));
    EXPECT_EQ(L"SPAN", TagOf(page.ById(L"x")));  // the first of two in document order
    EXPECT_FALSE(page.ById(L"X"));               // ids compare exactly

    // This pointer is kept to the end of the test: first to rename the element, then to see what
    // it answers once the body has been replaced.
    CComPtr<IHTMLElement> span = page.ById(L"x");
    span->put_id(CComBSTR(L"renamed"));
    // With the span renamed, the paragraph is the first and only element left with id x, so the
    // lookup has to move on to it.
    EXPECT_EQ(L"P", TagOf(page.ById(L"x")));
    EXPECT_EQ(L"SPAN", TagOf(page.ById(L"renamed")));

    CComQIPtr<IHTMLDOMNode> node(page.ById(L"500000"));
    CComPtr<IHTMLDOMNode> removed;
    ASSERT_EQ(S_OK, node->removeNode(VARIANT_TRUE, &removed));
    EXPECT_FALSE(page.ById(L"500000"));

    // Reuses an id that was removed a moment ago, but on another tag. An index that kept old
    // entries would answer null or DIV here, not B.
    page.body->put_innerHTML(CComBSTR(L"<b id='500000'>new</b>"));
    EXPECT_EQ(L"B", TagOf(page.ById(L"500000")));
    EXPECT_FALSE(page.ById(L"x"));
    // An element of the old body is let go, not left dangling.
    CComBSTR tag;
    // The variable still holds its COM reference, so the call itself is legal; the element behind
    // it has left the document, which shows as E_FAIL.
    EXPECT_EQ(E_FAIL, span->get_tagName(&tag));
}

TEST(HtmlDocumentTest, MarkupGivenAsUtf8MakesTheBodyTheWideMarkupMakes)
{
    const wchar_t* markups[] = {
        L"<table id='500000'><tr><td>a &amp; b</td></tr></table>",
        L"<span id='s' title='\u00c4\u20ac'>\u00fc \U0001D11E</span><p>x</p>",
        L"text only, <b>then</b> more",
        L"",
    };
    for (const wchar_t* markup : markups) {
        SCOPED_TRACE(WideToUtf8(std::wstring_view(markup)));
        LoadedPage wide(L"<i>old</i>");
        ASSERT_EQ(S_OK, wide.body->put_innerHTML(CComBSTR(markup)));
        LoadedPage utf8(L"<i>old</i>");
        ASSERT_EQ(S_OK, PutInnerHtmlUtf8(utf8.body, WideToUtf8(std::wstring_view(markup))));
        CComBSTR wideHtml;
        CComBSTR utf8Html;
        ASSERT_EQ(S_OK, wide.body->get_innerHTML(&wideHtml));
        ASSERT_EQ(S_OK, utf8.body->get_innerHTML(&utf8Html));
        EXPECT_EQ(wideHtml.Str(), utf8Html.Str());
        EXPECT_EQ(TagOf(wide.ById(L"500000")), TagOf(utf8.ById(L"500000")));
        EXPECT_EQ(TagOf(wide.ById(L"s")), TagOf(utf8.ById(L"s")));
    }
    EXPECT_EQ(E_INVALIDARG, PutInnerHtmlUtf8(nullptr, "<b/>"));
}

TEST(HtmlDocumentTest, IdIndexStaysCurrentUnderTextAndMarkupWrites)
{
    LoadedPage page(L"<div id='outer'><pre id='text'><i id='inner'>a</i></pre><span id='dup'>1</span></div>"
                    L"<p id='dup'>2</p><select id='s'><option value='a'>A</option></select>");
    // Writing a text takes the ids of what it replaces out.
    page.ById(L"text")->put_innerText(CComBSTR(L"<i id='fake'>x</i>"));
    EXPECT_FALSE(page.ById(L"inner"));
    EXPECT_FALSE(page.ById(L"fake"));  // a text makes no element
    EXPECT_EQ(L"PRE", TagOf(page.ById(L"text")));
    // Replacing an element by markup: its ids go, the new ones come, a duplicate keeps document order.
    page.ById(L"s")->put_outerHTML(CComBSTR(L"<select id='s2'><option value='b'>B</option></select><em id='dup'>3</em>"));
    EXPECT_FALSE(page.ById(L"s"));
    EXPECT_EQ(L"SELECT", TagOf(page.ById(L"s2")));
    EXPECT_EQ(L"SPAN", TagOf(page.ById(L"dup")));
    page.ById(L"dup")->put_outerHTML(CComBSTR(L"<b>no id</b>"));
    EXPECT_EQ(L"P", TagOf(page.ById(L"dup")));
    CComQIPtr<IHTMLDOMNode> paragraph(page.ById(L"dup"));
    CComPtr<IHTMLDOMNode> removed;
    paragraph->removeNode(VARIANT_TRUE, &removed);
    EXPECT_EQ(L"EM", TagOf(page.ById(L"dup")));
    // An element taken out and renamed stays out of the index.
    CComQIPtr<IHTMLElement> detached(removed);
    detached->put_id(CComBSTR(L"gone"));
    EXPECT_FALSE(page.ById(L"gone"));
    VARIANT_BOOL done = VARIANT_FALSE;
    page.ById(L"outer")->removeAttribute(CComBSTR(L"id"), 0, &done);
    EXPECT_TRUE(done);
    EXPECT_FALSE(page.ById(L"outer"));
}

TEST(HtmlDocumentTest, SelectsAnswerTheirValue)
{
    LoadedPage page(L"<select id='s'><option value='a'>A</option><option value='b' selected>B</option></select>"
                    L"<select id='empty'></select><input id='i' value='x'>");
    CComQIPtr<IHTMLSelectElement> select(page.ById(L"s"));
    ASSERT_TRUE(select);
    CComBSTR value;
    ASSERT_EQ(S_OK, select->get_value(&value));
    EXPECT_EQ(L"b", value.Str());
    ASSERT_EQ(S_OK, select->put_value(CComBSTR(L"a")));
    value.Empty();
    select->get_value(&value);
    EXPECT_EQ(L"a", value.Str());
    CComQIPtr<IHTMLSelectElement> empty(page.ById(L"empty"));
    value.Empty();
    ASSERT_EQ(S_OK, empty->get_value(&value));
    EXPECT_EQ(L"", value.Str());
    EXPECT_FALSE(CComQIPtr<IHTMLSelectElement>(page.ById(L"i")));
}

// Without a flag AttributeText matches names in any case; with the case-sensitive flag the
// spelling must match the stored name exactly.
TEST(HtmlDocumentTest, AttributesReadWithoutRegardToCaseUnlessAsked)
{
    LoadedPage page(L"<span id='s' ParId='7' title='t'>x</span>");
    CComPtr<IHTMLElement> span = page.ById(L"s");
    EXPECT_EQ(L"7", AttributeText(span, L"PARID"));
    // The markup says ParId, yet the exact lookup succeeds with parid, because HTML parsing stores
    // attribute names in lower case.
    EXPECT_EQ(L"7", AttributeText(span, L"parid", HTML_ATTRIBUTE_CASE_SENSITIVE));
    EXPECT_EQ(L"<null>", AttributeText(span, L"PARID", HTML_ATTRIBUTE_CASE_SENSITIVE));
    EXPECT_EQ(L"<null>", AttributeText(span, L"missing"));

    // Setting with exact case lets two names that differ only in case live side by side, each with
    // its own value.
    span->setAttribute(CComBSTR(L"Marker"), CComVariant(L"one"), HTML_ATTRIBUTE_CASE_SENSITIVE);
    span->setAttribute(CComBSTR(L"marker"), CComVariant(L"two"), HTML_ATTRIBUTE_CASE_SENSITIVE);
    EXPECT_EQ(L"one", AttributeText(span, L"Marker", HTML_ATTRIBUTE_CASE_SENSITIVE));
    EXPECT_EQ(L"two", AttributeText(span, L"marker", HTML_ATTRIBUTE_CASE_SENSITIVE));
    // The any-case write lands on an attribute that already exists: Marker goes from one to three.
    span->setAttribute(CComBSTR(L"MARKER"), CComVariant(L"three"), HTML_ATTRIBUTE_ANY_CASE);
    EXPECT_EQ(L"three", AttributeText(span, L"Marker", HTML_ATTRIBUTE_CASE_SENSITIVE));
    span->setAttribute(CComBSTR(L"n"), CComVariant(42), HTML_ATTRIBUTE_CASE_SENSITIVE);
    EXPECT_EQ(L"42", AttributeText(span, L"n"));

    VARIANT_BOOL removed = VARIANT_FALSE;
    // Flag 0 ignores case, so TITLE removes the title attribute from the markup, and the out value
    // reports that something was removed.
    span->removeAttribute(CComBSTR(L"TITLE"), 0, &removed);
    EXPECT_EQ(VARIANT_TRUE, removed);
    EXPECT_EQ(L"<null>", AttributeText(span, L"title"));
}

// Reads form state through getAttribute-style calls, including state the markup never spells out,
// then writes it and reads it back through a fresh lookup by id.
TEST(HtmlDocumentTest, FormFieldsAnswerTheirStateAsTheOldBrowserDid)
{
    LoadedPage page(
        L"<input id='t' value='1.5'><input id='c' type='CHECKBOX' checked><input id='d' disabled type='text'>"
        L"<select id='s'><option value='a'>A</option><option value='b' selected>B</option><option>C</option></select>"
        L"<textarea id='m'>line</textarea><span id='p'>x</span>");
    struct Case {
        const wchar_t* id;
        const wchar_t* attribute;
        const wchar_t* expected;
    };
    // Answers that differ from the bare markup: t has no type but says text, CHECKBOX comes back
    // in lower case, s takes its value from the selected option, and the plain span p has no value
    // yet still answers false for disabled.
    const Case cases[] = {
        {L"t", L"value", L"1.5"},     {L"t", L"type", L"text"},      {L"t", L"checked", L"<false>"},
        {L"t", L"disabled", L"<false>"}, {L"c", L"checked", L"<true>"}, {L"c", L"type", L"checkbox"},
        {L"d", L"disabled", L"<true>"}, {L"s", L"value", L"b"},      {L"s", L"type", L"select-one"},
        {L"m", L"value", L"line"},    {L"m", L"type", L"textarea"},  {L"p", L"value", L"<null>"},
        {L"p", L"disabled", L"<false>"},
    };
    for (const Case& c : cases) {
        // Prints character codes of the first letters, which are enough to tell the rows apart: t
        // with value shows as 116 118.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.id[0]) << " " << static_cast<int>(c.attribute[0]));
        EXPECT_EQ(c.expected, AttributeText(page.ById(c.id), c.attribute));
    }

    page.ById(L"c")->setAttribute(CComBSTR(L"checked"), CComVariant(false), 1);
    EXPECT_EQ(L"<false>", AttributeText(page.ById(L"c"), L"checked"));
    page.ById(L"t")->setAttribute(CComBSTR(L"disabled"), CComVariant(true), 1);
    EXPECT_EQ(L"<true>", AttributeText(page.ById(L"t"), L"disabled"));
    page.ById(L"t")->setAttribute(CComBSTR(L"value"), CComVariant(L"2,5"), 1);
    EXPECT_EQ(L"2,5", AttributeText(page.ById(L"t"), L"value"));
    // The third option has no value attribute, so its text C serves as its value and can be used
    // to select it.
    page.ById(L"s")->setAttribute(CComBSTR(L"value"), CComVariant(L"C"), 1);
    EXPECT_EQ(L"C", AttributeText(page.ById(L"s"), L"value"));
    page.ById(L"m")->setAttribute(CComBSTR(L"value"), CComVariant(L"new text"), 1);
    EXPECT_EQ(L"new text", AttributeText(page.ById(L"m"), L"value"));
}

TEST(HtmlDocumentTest, CollectionsTagsChildrenAndParents)
{
    LoadedPage page(L"<table id='tab'><tr><th>h1</th><th>h2</th></tr><tr><td id='cell'>v</td></tr></table>"
                    L"<div name='n'>1</div><div name='n'>2</div>");
    CComPtr<IHTMLElementCollection> all;
    ASSERT_EQ(S_OK, page.document->get_all(&all));
    CComPtr<IDispatch> headings;
    ASSERT_EQ(S_OK, all->tags(CComVariant(L"TH"), &headings));
    EXPECT_EQ(2, Length(headings));

    CComPtr<IDispatch> named;
    // A name shared by several elements answers a collection; adding an index, as below, answers
    // one element. The index counts from 0, so 1 picks the second div.
    ASSERT_EQ(S_OK, all->item(CComVariant(L"n"), CComVariant(), &named));
    EXPECT_EQ(2, Length(named));
    CComPtr<IDispatch> second;
    ASSERT_EQ(S_OK, all->item(CComVariant(L"n"), CComVariant(1), &second));
    CComQIPtr<IHTMLElement> secondDiv(second);
    CComBSTR text;
    secondDiv->get_innerText(&text);
    EXPECT_EQ(L"2", text.Str());
    CComPtr<IDispatch> none;
    // A name without a match is a success with a null result, so callers must test the pointer and
    // not just the HRESULT.
    EXPECT_EQ(S_OK, all->item(CComVariant(L"nothing"), CComVariant(), &none));
    EXPECT_FALSE(none);

    CComPtr<IHTMLElement> cell = page.ById(L"cell");
    CComPtr<IHTMLElement> row;
    cell->get_parentElement(&row);
    EXPECT_EQ(L"TR", TagOf(row));
    CComPtr<IDispatch> children;
    row->get_children(&children);
    // The row holding the cell is the second one, which has a single td; the two headings belong
    // to the other row.
    EXPECT_EQ(1, Length(children));

    // Collections are live: removing a heading shows at once.
    CComQIPtr<IHTMLElementCollection> headingList(headings);
    CComPtr<IDispatch> first;
    headingList->item(CComVariant(0), CComVariant(0), &first);
    // The collection in headings was fetched while two th elements existed and is not fetched
    // again, so its count has to drop from 2 to 1 by itself.
    CComQIPtr<IHTMLDOMNode>(first)->removeNode(VARIANT_TRUE, nullptr);
    EXPECT_EQ(1, Length(headings));
}

TEST(HtmlDocumentTest, TextMarkupAndStyle)
{
    LoadedPage page(L"<div id='d' style='color: red'><b>bold</b> &amp; plain</div>");
    CComPtr<IHTMLElement> div = page.ById(L"d");
    CComBSTR text;
    div->get_innerText(&text);
    // Inner text drops the tags and decodes the entity, while inner HTML below must write the
    // ampersand as an entity again.
    EXPECT_EQ(L"bold & plain", text.Str());
    CComBSTR inner;
    div->get_innerHTML(&inner);
    EXPECT_EQ(L"<b>bold</b> &amp; plain", inner.Str());
    CComBSTR outer;
    div->get_outerHTML(&outer);
    // The markup used single quotes, but serialising writes double ones. Only the start of the tag
    // is searched, which leaves the rest of its form open.
    EXPECT_NE(std::wstring::npos, outer.Str().find(L"<div id=\"d\""));

    CComPtr<IHTMLStyle> style;
    ASSERT_EQ(S_OK, page.body->get_style(&style));
    style->put_backgroundColor(CComVariant(L"buttonface"));
    CComVariant colour;
    style->get_backgroundColor(&colour);
    // The colour name has to come back as the text that was put in, not turned into a number.
    EXPECT_EQ(L"buttonface", CComBSTR(colour.bstrVal).Str());
    CComPtr<IHTMLStyle> divStyle;
    div->get_style(&divStyle);
    divStyle->put_display(CComBSTR(L"none"));
    // The style object and the style attribute are two views of one state: the new property is
    // appended after the color that the markup already had.
    EXPECT_EQ(L"color: red; display: none", AttributeText(div, L"style"));

    // Text put in this way must not be parsed, so the angle brackets turn into entities when the
    // content is read as HTML.
    div->put_innerText(CComBSTR(L"<not markup>"));
    CComBSTR escaped;
    div->get_innerHTML(&escaped);
    EXPECT_EQ(L"&lt;not markup&gt;", escaped.Str());
}

TEST(HtmlDocumentTest, ObjectElementsHostTheirControls)
{
    // Registered before the page is built, so that the class is known by the time the object
    // element needs its control.
    RegisterPeerControlClasses();
    LoadedPage page(std::wstring(L"<object id='7001' classid='clsid:") + CLSID_TEXT_vqGraphControl +
                    L"'></object><object id='7002' classid='clsid:00000000-1111-2222-3333-444444444444'></object>"
                    L"<span id='s'></span>");
    CComPtr<IHTMLElement> graph = page.ById(L"7001");
    // Asking the element for the control's interface reaches the hosted control, while the query
    // for IHTMLObjectElement below is still answered by the element.
    CComQIPtr<IvqFDTDisplayObject> display(graph);
    EXPECT_TRUE(display);
    CComQIPtr<IHTMLObjectElement> object(graph);
    ASSERT_TRUE(object);
    CComPtr<IDispatch> control;
    EXPECT_EQ(E_NOINTERFACE, object->get_object(&control));  // the peer has no IDispatch
    CComQIPtr<IUnknown> same(graph);
    // Although queries are passed on to the control, IUnknown must stay the element's own, or COM
    // identity comparisons would break.
    EXPECT_TRUE(CComPtr<IUnknown>(same).IsEqualObject(graph));

    EXPECT_FALSE(CComQIPtr<IvqFDTDisplayObject>(page.ById(L"7002")));  // unknown class: empty object
    EXPECT_FALSE(CComQIPtr<IHTMLObjectElement>(page.ById(L"s")));
    RevokePeerControlClasses();
}

// Setting the outer markup swaps the element itself, not just its content, so the old id
// disappears and the new one is found in its place.
TEST(HtmlDocumentTest, OuterHtmlReplacesTheElement)
{
    LoadedPage page(L"<div id='a'>x</div>");
    page.ById(L"a")->put_outerHTML(CComBSTR(L"<p id='b'>y</p>"));
    EXPECT_FALSE(page.ById(L"a"));
    EXPECT_EQ(L"P", TagOf(page.ById(L"b")));
}

}  // namespace

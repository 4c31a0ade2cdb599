// The browser stand-in's document model: a page from outside put in as the body's HTML, then edited and
// queried as the control does (ids, tags, collections, attributes, texts, styles, removals, events).
// Input: the page (up to a NUL byte), then one operation a byte with its arguments.
#include "FuzzGlobals.h"
#include "FuzzInput.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/browser/MsHtml.h"
#include "platform/com/ComPtr.h"

namespace {

// Counts input bytes, not characters: the limit applies before the UTF-8 is converted.
constexpr size_t kPageBytes = 16384;
constexpr int kOperations = 64;

// The position wraps round the length of the collection, so an existing index is asked for
// whatever byte the input gives: with 10 elements, position 37 gives item 7. The unsigned casts
// keep a negative position from producing a negative index. The result is null when there is no
// collection, it is empty, or the item is not an element, and the caller must handle that.
CComPtr<IHTMLElement> ElementAt(IHTMLDocument2* document, LONG position)
{
    CComPtr<IHTMLElementCollection> all;
    CComPtr<IHTMLElement> element;
    LONG length = 0;
    if (FAILED(document->get_all(&all)) || !all || FAILED(all->get_length(&length)) || length == 0)
        return element;
    CComPtr<IDispatch> item;
    all->item(CComVariant(static_cast<int>(static_cast<ULONG>(position) % static_cast<ULONG>(length))), CComVariant(),
              &item);
    element = CComQIPtr<IHTMLElement>(item);
    return element;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // There is nothing to set up here, but the call must still come before the FuzzRun: it
    // installs the virtual clock and takes the registry snapshot that each run loads.
    FuzzGlobals::SetUpOnce([] {});
    // Declared ahead of the COM pointers so that it is destroyed after them: the page's references
    // held here are released first, then the destructor drains the queue and ends the apartment.
    FuzzRun run;
    FuzzInput input(data, size);
    CComPtr<IUnknown> made;
    if (FAILED(CreateWebBrowser(L"about:blank", &made)))
        return 0;
    run.Drain();
    CComQIPtr<IWebBrowser2> browser(made);
    CComQIPtr<IBrowserStandIn> standIn(made);
    CComPtr<IDispatch> dispatch;
    browser->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument2> document(dispatch);
    CComQIPtr<IHTMLDocument3> document3(dispatch);
    CComPtr<IHTMLElement> body;
    // The document and its body are required; document3 and standIn may be null and are checked
    // where they are used.
    if (!document || FAILED(document->get_body(&body)) || !body)
        return 0;
    body->put_innerHTML(CComBSTR(input.WideText(kPageBytes).c_str()));
    for (int i = 0; i < kOperations && !input.Empty(); ++i) {
        const uint8_t operation = input.Byte();
        // Looked up afresh each time, as the operation before may have added or removed elements.
        // Bytes 04 05 'i' 'd' 00 01 00 mean operation 4 on position 5 with the text "id", then the
        // flag 1 for the read and 0 for the removal.
        CComPtr<IHTMLElement> element = ElementAt(document, static_cast<LONG>(input.Byte()));
        if (!element)
            element = body;
        CComBSTR text(input.WideText(256).c_str());
        switch (operation % 12) {
        case 0: element->put_innerHTML(text); break;
        case 1: element->put_innerText(text); break;
        case 2:
            // The body is the fallback target for the whole input, so it is neither replaced here
            // nor removed in case 8.
            if (element != body)
                element->put_outerHTML(text);
            break;
        case 3: element->setAttribute(text, CComVariant(input.WideText(128).c_str()), input.Byte() & 1); break;
        case 4: {
            CComVariant value;
            element->getAttribute(text, input.Byte() & 1, &value);
            VARIANT_BOOL removed = VARIANT_FALSE;
            element->removeAttribute(text, input.Byte() & 1, &removed);
            break;
        }
        case 5: {
            CComPtr<IHTMLElement> found;
            if (document3)
                document3->getElementById(text, &found);
            CComPtr<IHTMLElementCollection> tagged;
            if (document3)
                document3->getElementsByTagName(text, &tagged);
            break;
        }
        case 6: {
            CComPtr<IDispatch> children;
            element->get_children(&children);
            CComQIPtr<IHTMLElementCollection> collection(children);
            CComPtr<IDispatch> named;
            if (collection)
                collection->item(CComVariant(text.m_str), CComVariant(static_cast<int>(input.Byte())), &named);
            CComPtr<IDispatch> tags;
            if (collection)
                collection->tags(CComVariant(text.m_str), &tags);
            break;
        }
        case 7: {
            CComPtr<IHTMLStyle> style;
            element->get_style(&style);
            CComVariant colour;
            // Read before cssText is replaced, so it sees the style that earlier operations left.
            if (style)
                style->get_backgroundColor(&colour);
            if (style)
                style->put_cssText(text);
            break;
        }
        case 8: {
            CComQIPtr<IHTMLDOMNode> node(element);
            CComPtr<IHTMLDOMNode> removed;
            // The flag byte is read only when the removal goes ahead; for the body it stays in the
            // input and becomes the next operation.
            if (node && element != body)
                node->removeNode(input.Byte() & 1 ? VARIANT_TRUE : VARIANT_FALSE, &removed);
            break;
        }
        case 9:
            if (standIn)
                standIn->FirePageEvent(element, text);
            break;
        case 10:
            if (standIn)
                standIn->FocusElement(element);
            break;
        // Only remainder 11 gets here. The id set from the text is one that a later case 5 can
        // look up.
        default: {
            CComBSTR html;
            element->get_outerHTML(&html);
            CComBSTR inner;
            element->get_innerText(&inner);
            element->put_id(text);
            element->put_className(text);
            element->put_title(text);
            break;
        }
        }
    }
    return 0;
}

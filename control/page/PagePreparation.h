#pragma once
// Page preparation: a menu node of the held document becomes the page document, with its variables'
// value objects, default enumerators, ranges and the page's objects and pictures prepared.
#include "control/page/SValueRange.h"
#include "FDT_Toolkit/interfaces/IvqFdtEddServices.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"

template <class T>
class CPagePreparation {
public:
    // Turns a menu node of the held document into the page document and hands out its root.
    HRESULT PrepareMenuNodeForDisplay(IXMLDOMNode* node, IXMLDOMNode** prepared);
    HRESULT GetValueObject(IXMLDOMNode* variable, ULONG* id);
    HRESULT AddDefaultEnumerator(IXMLDOMNode* variable);
    HRESULT PreparePageObjects(IXMLDOMNode* root);
    HRESULT PrepareImageObjects(IXMLDOMNode* root);
    // The ranges the DTM reported for the shown page; emptied when a page is shown.
    const ValueRangeTable& ValueRanges() const { return m_mapValueRanges; }
    void ClearValueRanges() { m_mapValueRanges.clear(); }

protected:
    CPagePreparation() = default;
    ~CPagePreparation() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    HRESULT ReadInheritedAccess(IXMLDOMNode* node, BSTR* access);
    HRESULT ReadParentQualifiers(IXMLDOMNode* node, BSTR* qualifiers);
    HRESULT CopyNodeIntoPageDocument(IXMLDOMNode* node, IXMLDOMDocument2** page, IXMLDOMNode** root);
    HRESULT PrepareVariables(IXMLDOMDocument2* page, IvqFdtEddServices** services);
    HRESULT PrepareVariable(IXMLDOMDocument2* page, IXMLDOMNode* variable, ULONG position,
                            IvqFdtEddServices** services, bool* stop);

    ValueRangeTable m_mapValueRanges;
};

#pragma once
// The group display pipeline: a menu of the held document becomes the page the user works with, and the
// shown page is left again.
#include "control/document/MenuDocumentIndex.h"
#include "platform/browser/MsHtml.h"
#include "platform/msxml/MsXml.h"

template <class T>
class CGroupDisplay {
public:
    // Finds, prepares and shows the group's page; S_FALSE when the id is not a node of the document.
    virtual HRESULT DisplayNewGroup(ULONG groupId);
    // Leaves the shown page: EXIT actions of its graphs' and charts' members, its embedded controls
    // stopped or released, the cyclic update stopped.
    virtual HRESULT StopDisplayGroup(ULONG groupId);
    HRESULT StopDisplayGroupObject(IHTMLElement* element, IXMLDOMNode* groupNode);
    // MenuDisplay: a menu that only wraps one sub-menu shows the sub-menu. S_OK when replaced.
    HRESULT CheckForMenuDisplay(IXMLDOMNode* node, ULONG* id, IXMLDOMNode** shown);
    // The shown group id of the tree level (-1: none).
    LONG ShownGroupId() const { return static_cast<const T&>(*this).m_lShownGroupId; }
    void SetShownGroupId(LONG id) { Control().m_lShownGroupId = id; }
    // The PRE_EDIT actions of the shown page ran.
    bool PreEditDone() const { return m_bPreEditDone; }
    void SetPreEditDone(bool done) { m_bPreEditDone = done; }

protected:
    CGroupDisplay() = default;
    ~CGroupDisplay() = default;

private:
    T& Control() { return static_cast<T&>(*this); }

    bool m_bPreEditDone = false;
    // The first graph and chart of each id in a document other than the held one, only while the objects
    // of one page are being left; forgotten when that walk ends and whenever an EXIT action ran, which may
    // edit the document.
    CMenuDocumentIndex m_leavingIndex;
    CComPtr<IXMLDOMDocument2> m_spLeavingDocument;
    bool m_bLeavingPage = false;
};

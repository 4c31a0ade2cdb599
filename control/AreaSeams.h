#pragma once
// The seams of the areas still to come: the operations the landed areas call on them, each with the
// minimal answer of a page without such content, and the flags those areas own. Each
// operation and flag moves into its area's folder when that area lands; tests replace the operations in
// a derived class to watch the calls.
#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CAreaSeams {
public:
    // The next document shows the page again although its text did not change, and a document that
    // arrives does not touch the tree (DTM message handler).
    bool ForcesRedisplay() const { return m_bForceRedisplay; }
    void SetForceRedisplay(bool force) { m_bForceRedisplay = force; }
    bool KeepsTree() const { return m_bKeepTree; }
    void SetKeepTree(bool keep) { m_bKeepTree = keep; }

protected:
    CAreaSeams() = default;
    ~CAreaSeams() = default;

private:
    T& Control() { return static_cast<T&>(*this); }

    bool m_bForceRedisplay = false;
    bool m_bKeepTree = false;
};

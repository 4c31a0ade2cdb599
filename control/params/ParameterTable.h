#pragma once
// The parameter table of a page: the toolkit's Parameter Map made afresh from the page document each time
// a page is shown (the six identification entries, then one entry per VARIABLE of the page's own items),
// the cycle times parked until the cyclic update starts, and an index from parameter id to the entries
// that carry it, so that a lookup by id costs the same on a page of ten values as on one of thousands.
#include <map>
#include <unordered_map>
#include <vector>

#include "FDT_Toolkit/include/SParamEntry.h"
#include "platform/com/Bstr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CParameterTable {
public:
    // Puts the table of the page node in place. E_INVALIDARG without a node; E_OUTOFMEMORY when the table
    // cannot be made (the old one stays, the parked cycle times too).
    virtual HRESULT InitParMapFromNode(IXMLDOMNode* page);
    // One entry per node of the list at index *count onwards; *count advances. Nothing without a table, a
    // count or a list.
    void AddVariablesToParMap(SParamEntry* table, ULONG* count, IXMLDOMNodeList* variables, bool review);
    // The qualifier attributes of the node's ancestors, outermost first, joined by "|".
    CComBSTR RetrieveParentQualifiers(IXMLDOMNode* node);
    // The cycle time in milliseconds of a variable inside a CHART or GRAPH: 0 when its member element is
    // refreshed by its own actions, else the object's cycle_time (0 when it has none).
    ULONG SetParameterUpdateMode(IXMLDOMNode* variable, IXMLDOMNode* object, const wchar_t* memberQuery);

    // Parameter Map index to cycle time: the periodic parameters of the page waiting for the cyclic update.
    // The first value parked for an index stays.
    const std::map<ULONG, ULONG>& ParkedCycles() const { return m_mapParkedCycles; }
    void ParkCycle(ULONG index, ULONG milliseconds) { m_mapParkedCycles.emplace(index, milliseconds); }
    void ClearParkedCycles() { m_mapParkedCycles.clear(); }

    // The indexes of the entries with this id, ascending, among those before the first entry without a
    // name: what a scan of the table by id visits. Null when none has it.
    const std::vector<ULONG>* EntriesOfId(ULONG id);
    // The index of the first entry with the id, or -1: the answer of the toolkit's scan.
    LONG FindParamIndex(ULONG id);

protected:
    CParameterTable() = default;
    ~CParameterTable() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    void IndexTable();

    std::map<ULONG, ULONG> m_mapParkedCycles;
    // Which table the index describes; a table put in place by anyone else is indexed on first use.
    const SParamEntry* m_pIndexedMap = nullptr;
    ULONG m_nIndexedCount = 0;
    std::unordered_map<ULONG, std::vector<ULONG>> m_idIndex;
};

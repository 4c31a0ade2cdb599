#pragma once
// The private interface through which the DOM classes find the libxml2 node behind one of their own
// node objects (a node from another implementation answers no such interface).
#include <libxml/tree.h>

#include "platform/com/Unknown.h"

struct IDomNodeAccess : IUnknown {
    LUMIVEX_INTERFACE_ID(0x6C1D2A47, 0x3B8E, 0x4F0A, 0x9D, 0x41, 0x2E, 0x7A, 0x55, 0x10, 0xC3, 0x8B);
    virtual xmlNodePtr LibNode() = 0;

protected:
    ~IDomNodeAccess() = default;
};

namespace msxml {

// The libxml2 node of one of our node objects; null for null or a foreign object.
inline xmlNodePtr LibNodeOf(IUnknown* object)
{
    if (object == nullptr)
        return nullptr;
    IDomNodeAccess* access = nullptr;
    if (FAILED(object->QueryInterface(__uuidof(IDomNodeAccess), reinterpret_cast<void**>(&access))) || !access)
        return nullptr;
    xmlNodePtr node = access->LibNode();
    access->Release();
    return node;
}

}  // namespace msxml

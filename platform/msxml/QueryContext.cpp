#include "QueryContext.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

namespace msxml {

QueryContext::~QueryContext()
{
    if (m_context)
        xmlXPathFreeContext(m_context);
}

xmlXPathContextPtr QueryContext::Begin(xmlNodePtr node)
{
    if (m_context == nullptr)
        m_context = xmlXPathNewContext(nullptr);
    if (m_context == nullptr)
        return nullptr;
    // What an evaluation may leave behind is put back to the values of a new context.
    m_context->doc = node->doc;
    m_context->node = node;
    m_context->contextSize = -1;
    m_context->proximityPosition = -1;
    m_context->depth = 0;
    m_context->opCount = 0;
    return m_context;
}

void QueryContext::Done()
{
    if (m_context == nullptr)
        return;
    m_context->doc = nullptr;
    m_context->node = nullptr;
    // A walk of the namespace axis that an error cut short leaves its list.
    if (m_context->tmpNsList) {
        xmlFree(m_context->tmpNsList);
        m_context->tmpNsList = nullptr;
        m_context->tmpNsNr = 0;
    }
    xmlResetError(&m_context->lastError);
}

}  // namespace msxml

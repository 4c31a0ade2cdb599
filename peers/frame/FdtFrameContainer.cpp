/*
 * Answers the schema folder as a newly made string or, once set, a fixed failure; each request is
 * counted, even a failing one.
 */
#include "FdtFrameContainer.h"

#include "platform/com/Bstr.h"

FdtFrameContainer::FdtFrameContainer(std::wstring schemaFolder) : m_schemaFolder(std::move(schemaFolder)) {}

HRESULT FdtFrameContainer::GetXmlSchemaPath(BSTR* schemaPath)
{
    ++m_requests;
    RETURN_HR_IF(E_POINTER, schemaPath == nullptr);
    *schemaPath = nullptr;
    if (m_failure)
        return *m_failure;
    CComBSTR folder(m_schemaFolder);
    return folder.CopyTo(schemaPath);
}

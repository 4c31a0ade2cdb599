#pragma once
// The frame's container as the user interface receives it: it answers the folder of the FDT schemas.
#include <optional>
#include <string>

#include "FDT_Toolkit/interfaces/IFdtContainer.h"
#include "platform/com/ComObject.h"

class FdtFrameContainer : public ComObject<IFdtContainer> {
public:
    explicit FdtFrameContainer(std::wstring schemaFolder);

    HRESULT GetXmlSchemaPath(BSTR* schemaPath) override;

    const std::wstring& SchemaFolder() const { return m_schemaFolder; }
    void SetSchemaFolder(std::wstring folder) { m_schemaFolder = std::move(folder); }
    // From now on GetXmlSchemaPath answers hr and no folder.
    void FailSchemaPath(HRESULT hr) { m_failure = hr; }
    size_t SchemaPathRequests() const { return m_requests; }

private:
    std::wstring m_schemaFolder;
    std::optional<HRESULT> m_failure;
    size_t m_requests = 0;
};

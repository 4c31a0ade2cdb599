#include "FrameSchemaFolder.h"

#include "platform/com/Bstr.h"

std::wstring FrameSchemaFolder()
{
    // The build copies the schemas next to the library and names that folder here.
    return Utf8ToWide(LUMIVEX_FRAME_SCHEMA_FOLDER);
}

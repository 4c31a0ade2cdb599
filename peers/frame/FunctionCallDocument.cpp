/*
 * Builds the function-call XML as one string, with the function id and, if given, the operation
 * phase as attributes of a single element.
 */
#include "FunctionCallDocument.h"

namespace {

// The phase comes from the caller; it must not be able to change the document's structure.
std::wstring EscapedAttributeText(std::wstring_view text)
{
    // Each character is replaced once in a single pass, so the "&" of an inserted entity is not
    // escaped again: a<b becomes a&lt;b.
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        case L'\'': escaped += L"&apos;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

}  // namespace

std::wstring WriteFunctionCallDocument(LONG functionId, std::wstring_view operationPhase)
{
    std::wstring document = L"<?xml version=\"1.0\"?>"
                            L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\""
                            L" xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"";
    // The ops prefix is declared under the same condition as the attribute that uses it; an
    // undeclared prefix would make the document invalid.
    if (!operationPhase.empty())
        document += L" xmlns:ops=\"x-schema:FDTOperationPhaseSchema.xml\"";
    document += L"><FDTFunctionCall func:functionId=\"" + std::to_wstring(functionId) + L"\"";
    if (!operationPhase.empty())
        document += L" ops:operationPhase=\"" + EscapedAttributeText(operationPhase) + L"\"";
    document += L"/></FDT>";
    return document;
}

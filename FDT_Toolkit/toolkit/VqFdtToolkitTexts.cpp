/*
 * Maps message ids to fixed English texts and captions for uploading, downloading and applying
 * parameters. The results are string literals, so callers must not free them, and an unknown id
 * gives an empty string instead of null, which spares callers a null check.
 */
#include "FDT_Toolkit/include/VqFdtToolkitTexts.h"

const wchar_t* VqFdtToolkitMessageText(ULONG id)
{
    switch (id) {
    case VQFDT_TEXT_UPLOAD_ERROR:
        return L"There was an error during upload parameters.\r\nDo you want to stop upload?";
    case VQFDT_TEXT_UPLOAD_CAPTION:
        return L"Upload Parameters";
    case VQFDT_TEXT_DOWNLOAD_ERROR:
        return L"There was an error during download parameters.\r\nDo you want to stop download?";
    case VQFDT_TEXT_DOWNLOAD_CAPTION:
        return L"Download Parameters";
    case VQFDT_TEXT_UPLOAD_PROMPT:
        return L"Parameter changed in the device, do you want to load the changes to the data set?";
    case VQFDT_TEXT_DOWNLOAD_PROMPT:
        return L"Parameter changed in the DTM, do you want to store the changes to the device?";
    case VQFDT_TEXT_WARNING_CAPTION:
        return L"Warning";
    case VQFDT_TEXT_APPLY_PROMPT:
        return L"Apply changes?";
    default:
        return L"";
    }
}

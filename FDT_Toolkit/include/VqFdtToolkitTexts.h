#pragma once
// The toolkit's own message texts, in English; the DTM's translation service may replace them.
#include "platform/com/ComTypes.h"

constexpr ULONG VQFDT_TEXT_UPLOAD_ERROR = 1001;
constexpr ULONG VQFDT_TEXT_UPLOAD_CAPTION = 1002;
constexpr ULONG VQFDT_TEXT_DOWNLOAD_ERROR = 1003;
constexpr ULONG VQFDT_TEXT_DOWNLOAD_CAPTION = 1004;
constexpr ULONG VQFDT_TEXT_UPLOAD_PROMPT = 1005;
constexpr ULONG VQFDT_TEXT_DOWNLOAD_PROMPT = 1006;
constexpr ULONG VQFDT_TEXT_WARNING_CAPTION = 4001;
constexpr ULONG VQFDT_TEXT_APPLY_PROMPT = 4002;

// The built-in text of a message id; the empty text for an id the toolkit does not know.
const wchar_t* VqFdtToolkitMessageText(ULONG id);

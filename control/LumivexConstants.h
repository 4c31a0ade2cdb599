#pragma once
// Ids and fixed numbers of the menu document and of the control's page engine. The document messages and
// the action-list codes are in FDT_Toolkit/interfaces/DtmMessageIds.h; the queries and attribute
// names of the menu document in MenuVocabulary.h.
#include "platform/com/ComTypes.h"

// Menus with a meaning of their own.
constexpr ULONG LUMIVEX_MENU_ID_ROOT = 0;
constexpr ULONG LUMIVEX_MENU_ID_BUS_CONFIGURATION = 10001;
constexpr ULONG LUMIVEX_MENU_ID_ONLINE = 100000;
constexpr ULONG LUMIVEX_MENU_ID_OFFLINE = 200000;

// Menus under the offline branch carry ids below the online branch's in the DTM's text; the control moves
// them out of the way of the online menus they copy.
constexpr ULONG LUMIVEX_OFFLINE_COPY_LIMIT = LUMIVEX_MENU_ID_ONLINE;
constexpr ULONG LUMIVEX_OFFLINE_COPY_OFFSET = 200000;

// Value objects from here on are local variables of the DTM.
constexpr ULONG LUMIVEX_LOCAL_VARIABLE_BASE = 400000;
// Parameter id = item id (value object) + this, in every table of the control and towards the DTM.
constexpr ULONG LUMIVEX_PARAM_ID_OFFSET = 1000;
// Display id of the n-th VARIABLE of a page: the id of its HTML element.
constexpr ULONG LUMIVEX_DISPLAY_ID_BASE = 500000;

// FDT application ids the control gives a meaning of its own.
constexpr LONG LUMIVEX_FUNCTION_MENU_DISPLAY = 1;
constexpr LONG LUMIVEX_FUNCTION_MAIN_OPERATION = 13;

// Module resources of type HTML.
constexpr WORD LUMIVEX_RESOURCE_PAGE_STYLESHEET = 205;
constexpr WORD LUMIVEX_RESOURCE_BASE_PAGE = 209;
constexpr WORD LUMIVEX_RESOURCE_OFFLINE_TABLE_STYLESHEET = 228;
constexpr WORD LUMIVEX_RESOURCE_VALUE_FREE_COPY = 236;
constexpr WORD LUMIVEX_RESOURCE_MENU_TO_GROUP = 238;

// The largest menu document the control takes (characters), its deepest nesting (elements, the root
// counting as one) and its longest single text (an attribute's value or a text node, characters).
// Beyond them the document is refused with a message that names the limit. (The parser looks ahead at
// most 10,000,000 bytes on its own, so a text in one huge line meets that limit first.)
constexpr UINT LUMIVEX_MAX_MENU_DOCUMENT_CHARACTERS = 32u * 1024u * 1024u;
constexpr UINT LUMIVEX_MAX_MENU_DEPTH = 128;
constexpr UINT LUMIVEX_MAX_MENU_TEXT_CHARACTERS = 65536;

// The page grid.
constexpr int LUMIVEX_LAYOUT_COLUMNS = 5;

// The cycle time of a periodically read (DYNAMIC) variable while the DTM reads it, in milliseconds.
constexpr ULONG LUMIVEX_DYNAMIC_CYCLE_MS = 5000;

// The control's own status-bar item: whether a method, an action or a device transfer runs.
constexpr ULONG LUMIVEX_STATUS_ITEM_METHOD = 1024;

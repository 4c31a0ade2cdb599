#pragma once
// The queries and attribute names the control runs on menu documents: the held menu document, which is
// switched to XPath, and the documents the loader makes (page documents, node copies, the previous text),
// which keep XSL Patterns. The code takes its texts from here, and the query tests run every entry of
// kMenuVocabulary in the languages it names, so a text cannot change without its test.
#include <cstddef>

enum class MenuQueryLanguage { XPath, XslPatterns, Both };

struct MenuQuery {
    const wchar_t* text;
    MenuQueryLanguage language;
    // Texts with %u or %d are formats; the number is filled in before the query runs.
    constexpr operator const wchar_t*() const { return text; }
};

namespace MenuVocabulary {

using enum MenuQueryLanguage;

// Attributes read from menu and page nodes.
inline constexpr MenuQuery kId{L"@ID", Both};
inline constexpr MenuQuery kOwnId{L"./@ID", Both};
inline constexpr MenuQuery kName{L"@name", Both};
inline constexpr MenuQuery kLabel{L"@label", Both};
inline constexpr MenuQuery kValidity{L"@validity", Both};
inline constexpr MenuQuery kGuiType{L"@guitype", Both};
inline constexpr MenuQuery kAccess{L"@access", Both};
inline constexpr MenuQuery kQualifier{L"@qualifier", Both};
inline constexpr MenuQuery kType{L"@type", XslPatterns};
inline constexpr MenuQuery kValue{L"@value", XslPatterns};
inline constexpr MenuQuery kValueObject{L"@value_object", XslPatterns};
inline constexpr MenuQuery kPath{L"@path", XslPatterns};
inline constexpr MenuQuery kDisplayWidth{L"@display_width", XslPatterns};
inline constexpr MenuQuery kColumn{L"@Column", XslPatterns};
inline constexpr MenuQuery kRow{L"@Row", XslPatterns};
inline constexpr MenuQuery kSpan{L"@Span", XslPatterns};
inline constexpr MenuQuery kPreEditActions{L"@PRE_EDIT_ACTIONS", Both};
inline constexpr MenuQuery kExitActions{L"@EXIT_ACTIONS", Both};
inline constexpr MenuQuery kInitActions{L"@INIT_ACTIONS", Both};

// The parameter table of a page document: the page's qualifiers, the variables of the page's own items,
// of groups on the page, of groups inside those and of edit displays, the attributes of a variable, and
// the embedded control that shows it (an ancestor query selects the nearest ancestor of that kind).
inline constexpr MenuQuery kParentQualifier{L"@parentQualifier", XslPatterns};
// The items whose variables the table takes (kVariablesBelow runs from each: see
// CMenuDocumentIndex::SelectBelowEach).
inline constexpr MenuQuery kPageVariableItems{
    L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]", XslPatterns};
inline constexpr MenuQuery kGroupVariableItems{
    L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and "
    L"not(GUI_ELEMENT[@guitype=\"Group\"])]",
    XslPatterns};
inline constexpr MenuQuery kInnerGroupVariableItems{
    L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) "
    L"and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]",
    XslPatterns};
inline constexpr MenuQuery kPageEditDisplays{L"./TR/TD/ITEM/EDIT_DISPLAY", XslPatterns};
inline constexpr MenuQuery kDisplayId{L"@displayId", XslPatterns};
inline constexpr MenuQuery kClass{L"@class", XslPatterns};
inline constexpr MenuQuery kCycleTime{L"@cycle_time", XslPatterns};
inline constexpr MenuQuery kPostEditActions{L"@POST_EDIT_ACTIONS", Both};
inline constexpr MenuQuery kRefreshActions{L"@REFRESH_ACTIONS", Both};
inline constexpr MenuQuery kPreReadActions{L"@PRE_READ_ACTIONS", XslPatterns};
inline constexpr MenuQuery kPostReadActions{L"@POST_READ_ACTIONS", XslPatterns};
inline constexpr MenuQuery kAncestorDisplayElement{L"ancestor(GUI_ELEMENT[@guitype!='Val' and@guitype!='Group'])",
                                                   XslPatterns};
inline constexpr MenuQuery kAncestorChart{L"ancestor(CHART)", XslPatterns};
inline constexpr MenuQuery kAncestorGrid{L"ancestor(GRID)", XslPatterns};
inline constexpr MenuQuery kAncestorGraph{L"ancestor(GRAPH)", XslPatterns};
inline constexpr MenuQuery kAncestorSource{L"ancestor(SOURCE)", XslPatterns};
inline constexpr MenuQuery kAncestorWaveform{L"ancestor(WAVEFORM)", XslPatterns};
// Reading values: the page's own items, whose VALUE elements (kValuesBelow) are read, and their value
// attribute.
inline constexpr MenuQuery kPageValueItems{L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY)]", XslPatterns};

// Document intake: the offline branch and every menu below its items, renumbered. The descendant axis is
// what runs: the abbreviated form selects the same menus but collects every node below each ITEM and
// merges those sets with a duplicate check, which grows with the square of the branch's size.
inline constexpr MenuQuery kOfflineBranch{L"//MENU[@ID = %u]", XPath};
inline constexpr MenuQuery kMenusBelowItems{L"ITEM/descendant::MENU", XPath};
inline constexpr MenuQuery kMenusBelowItemsAbbreviated{L"ITEM//MENU", Both};

// The root menu by application id.
inline constexpr MenuQuery kTopMenu{L"/MENU", Both};
inline constexpr MenuQuery kFirstSubMenu{L"/MENU/ITEM/MENU[1]", XPath};
inline constexpr MenuQuery kOfflineMenu{L"/MENU/ITEM/MENU[@name='Offline']", XPath};
inline constexpr MenuQuery kOnlineMenu{L"/MENU/ITEM/MENU[@name='Online']", XPath};

// The tree walk and the node search, in this order; the removal pass looks the item's id up in the same
// three kinds of element.
inline constexpr MenuQuery kChildMenus{L"ITEM/MENU", XPath};
inline constexpr MenuQuery kChildEditDisplays{L"ITEM/EDIT_DISPLAY", XPath};
inline constexpr MenuQuery kChildGroups{L"ITEM/GUI_ELEMENT[@guitype='Group']", XPath};
inline constexpr MenuQuery kMenuById{L"//MENU[@ID=%d]", XPath};
inline constexpr MenuQuery kEditDisplayById{L"//EDIT_DISPLAY[@ID=%d]", XPath};
// The tree's marks: every menu and edit display of the held document (indexed once by id), the items of a
// menu whose variables mark it (without sub-menus; start-up and the search also without edit displays),
// and the variables below an item (kVariablesBelow).
inline constexpr MenuQuery kAllMenus{L"//MENU", XPath};
inline constexpr MenuQuery kAllEditDisplays{L"//EDIT_DISPLAY", XPath};
inline constexpr MenuQuery kStatusItems{L"./ITEM[not(MENU)]", XPath};
inline constexpr MenuQuery kEditDisplayChild{L"EDIT_DISPLAY", XPath};
inline constexpr MenuQuery kGroupById{L"//GUI_ELEMENT[@ID=%d]", XPath};

// The group display: the top of the held document, the graphs' and charts' members whose EXIT actions
// run when a page is left, and the first guitype of the document for the MenuDisplay function.
inline constexpr MenuQuery kTopEditDisplay{L"/EDIT_DISPLAY", Both};
inline constexpr MenuQuery kGraphById{L"//GRAPH[@ID=%u]", Both};
inline constexpr MenuQuery kGraphMembers{L"./MEMBER/WAVEFORM", Both};
inline constexpr MenuQuery kChartById{L"//CHART[@ID=%u]", Both};
inline constexpr MenuQuery kChartMembers{L"./MEMBER/SOURCE", Both};
// Every graph and chart of a document in document order, from which the lookups by id above are indexed
// (in the held document, the document of a page being left and the shown page's own).
inline constexpr MenuQuery kAllGraphs{L"//GRAPH", Both};
inline constexpr MenuQuery kAllCharts{L"//CHART", Both};
inline constexpr MenuQuery kFirstGuiType{L"//@guitype", XPath};

// Display objects on the page: the attributes of grids, graphs, charts and their members and axes, the
// points of waveforms, sources and vectors, and the items an OBJECT's id names (with kGraphById and
// kChartById).
inline constexpr MenuQuery kHelp{L"@help", XslPatterns};
inline constexpr MenuQuery kDescription{L"@description", XslPatterns};
inline constexpr MenuQuery kHandling{L"@handling", XslPatterns};
inline constexpr MenuQuery kOrientation{L"@orientation", XslPatterns};
inline constexpr MenuQuery kXAxis{L"@x_axis", XslPatterns};
inline constexpr MenuQuery kLength{L"@length", XslPatterns};
inline constexpr MenuQuery kDisplayHeight{L"@display_height", XslPatterns};
inline constexpr MenuQuery kEmphasis{L"@emphasis", XslPatterns};
inline constexpr MenuQuery kLineType{L"@line_type", XslPatterns};
inline constexpr MenuQuery kLineColor{L"@line_color", XslPatterns};
inline constexpr MenuQuery kYAxis{L"@y_axis", XslPatterns};
inline constexpr MenuQuery kUnit{L"@unit", XslPatterns};
inline constexpr MenuQuery kAxisId{L"AXIS/@ID", XslPatterns};
inline constexpr MenuQuery kAxisName{L"AXIS/@name", XslPatterns};
inline constexpr MenuQuery kAxisLabel{L"AXIS/@label", XslPatterns};
inline constexpr MenuQuery kAxisHelp{L"AXIS/@help", XslPatterns};
inline constexpr MenuQuery kAxisUnit{L"AXIS/@unit", XslPatterns};
inline constexpr MenuQuery kAxisConstantUnit{L"AXIS/@constant_unit", XslPatterns};
inline constexpr MenuQuery kAxisScaling{L"AXIS/@scaling", XslPatterns};
inline constexpr MenuQuery kAxisMin{L"AXIS/@min", XslPatterns};
inline constexpr MenuQuery kAxisMax{L"AXIS/@max", XslPatterns};
inline constexpr MenuQuery kNumberOfPoints{L".//NUMBER_OF_POINTS/@value", XslPatterns};
inline constexpr MenuQuery kKeyPoints{L"KEY_POINTS", XslPatterns};
inline constexpr MenuQuery kKeyPointList{L"./KEY_POINTS/POINT", XslPatterns};
inline constexpr MenuQuery kXyXValues{L"./XY/X_VALUES//VALUE", XslPatterns};
inline constexpr MenuQuery kXyXData{L"./XY/X_VALUES//DATA", XslPatterns};
inline constexpr MenuQuery kXyYValues{L"./XY/Y_VALUES//VALUE", XslPatterns};
inline constexpr MenuQuery kXyYData{L"./XY/Y_VALUES//DATA", XslPatterns};
inline constexpr MenuQuery kYtYValues{L"./YT/Y_VALUES//VALUE", XslPatterns};
inline constexpr MenuQuery kYtYData{L"./YT/Y_VALUES//DATA", XslPatterns};
inline constexpr MenuQuery kHorizontalYValues{L"./HORIZONTAL/Y_VALUES//VALUE", XslPatterns};
inline constexpr MenuQuery kHorizontalYData{L"./HORIZONTAL/Y_VALUES//DATA", XslPatterns};
inline constexpr MenuQuery kVerticalXValues{L"./VERTICAL/X_VALUES//VALUE", XslPatterns};
inline constexpr MenuQuery kVerticalXData{L"./VERTICAL/X_VALUES//DATA", XslPatterns};
inline constexpr MenuQuery kYtInitial{L"YT/X_INITIAL/@value", XslPatterns};
inline constexpr MenuQuery kYtIncrement{L"YT/X_INCREMENT/@value", XslPatterns};
inline constexpr MenuQuery kPointVariableId{L"VARIABLE/@ID", XslPatterns};
inline constexpr MenuQuery kPointVariableUnit{L"VARIABLE/@unit", XslPatterns};
inline constexpr MenuQuery kSourceVariables{L"./MEMBER//VARIABLE", XslPatterns};
inline constexpr MenuQuery kVectorData{L"./DATA", XslPatterns};
inline constexpr MenuQuery kValuesBelow{L".//VALUE", XslPatterns};
inline constexpr MenuQuery kGridById{L"//GRID[@ID=%u]", XslPatterns};
inline constexpr MenuQuery kAllGrids{L"//GRID", XslPatterns};
inline constexpr MenuQuery kGridMembers{L"./VECTOR", XslPatterns};
inline constexpr MenuQuery kVariablesBelow{L".//VARIABLE", Both};
inline constexpr MenuQuery kEnumeratorsBelow{L".//ENUMERATOR", XslPatterns};
inline constexpr MenuQuery kBitEnumeratorsBelow{L".//BITENUMERATOR", XslPatterns};

// Page preparation: inherited access and qualifiers (on the held node), the root of the copy, its
// variables, sub-menus and pictures.
inline constexpr MenuQuery kOutermostAccessMenu{L"ancestor::MENU[@access]", XPath};
inline constexpr MenuQuery kQualifiedItems{L"ancestor::ITEM[@qualifier!=\"\"]", XPath};
inline constexpr MenuQuery kTopGroup{L"/GUI_ELEMENT[@guitype='Group']", XslPatterns};
inline constexpr MenuQuery kTopGuiElement{L"/GUI_ELEMENT", XslPatterns};
inline constexpr MenuQuery kAllVariables{L"//VARIABLE", XslPatterns};
inline constexpr MenuQuery kPageSubMenus{L"./ITEM/MENU", XslPatterns};

// The page grid.
inline constexpr MenuQuery kAnyColumnBreak{L"//COLUMNBREAK", XslPatterns};
inline constexpr MenuQuery kAllImages{L"//IMAGE", XslPatterns};

// Apply and the DTM's messages: the write actions of the shown page's node, the option names of the root
// menu, and the variables of the held document, indexed once for the values changed outside.
inline constexpr MenuQuery kPreWriteActions{L"@PRE_WRITE_ACTIONS", Both};
inline constexpr MenuQuery kPostWriteActions{L"@POST_WRITE_ACTIONS", Both};
inline constexpr MenuQuery kMenuOptions{L"/MENU/@options", XPath};
inline constexpr MenuQuery kHeldVariables{L"//VARIABLE", XPath};

// The node paths of the branches, which the HTML view compares with the shown node's path.
inline constexpr MenuQuery kOfflineBranchPath{L"/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]", Both};
inline constexpr MenuQuery kOnlineBranchPath{L"/MENU[@ID = 0]/ITEM/MENU[@ID = 100000]", Both};
inline constexpr MenuQuery kBusConfigurationPath{L"/MENU[@ID = 0]/ITEM/MENU[@ID = 10001]", Both};


// The cyclic update: the periodically read variables below a node of the held document.
inline constexpr MenuQuery kDynamicVariables{L".//VARIABLE[contains(@class,'DYNAMIC')]", XPath};
// Display-control events: the waveform or source that a refresh request names, in the held document.
inline constexpr MenuQuery kWaveformById{L"//WAVEFORM[@ID=%u]", XPath};
inline constexpr MenuQuery kSourceById{L"//SOURCE[@ID=%u]", XPath};
}  // namespace MenuVocabulary

inline constexpr const MenuQuery* kMenuVocabulary[] = {
    &MenuVocabulary::kId,
    &MenuVocabulary::kOwnId,
    &MenuVocabulary::kName,
    &MenuVocabulary::kLabel,
    &MenuVocabulary::kValidity,
    &MenuVocabulary::kGuiType,
    &MenuVocabulary::kAccess,
    &MenuVocabulary::kQualifier,
    &MenuVocabulary::kType,
    &MenuVocabulary::kValue,
    &MenuVocabulary::kValueObject,
    &MenuVocabulary::kPath,
    &MenuVocabulary::kDisplayWidth,
    &MenuVocabulary::kColumn,
    &MenuVocabulary::kRow,
    &MenuVocabulary::kSpan,
    &MenuVocabulary::kPreEditActions,
    &MenuVocabulary::kExitActions,
    &MenuVocabulary::kInitActions,
    &MenuVocabulary::kParentQualifier,
    &MenuVocabulary::kPageVariableItems,
    &MenuVocabulary::kGroupVariableItems,
    &MenuVocabulary::kInnerGroupVariableItems,
    &MenuVocabulary::kPageEditDisplays,
    &MenuVocabulary::kDisplayId,
    &MenuVocabulary::kClass,
    &MenuVocabulary::kCycleTime,
    &MenuVocabulary::kPostEditActions,
    &MenuVocabulary::kRefreshActions,
    &MenuVocabulary::kPreReadActions,
    &MenuVocabulary::kPostReadActions,
    &MenuVocabulary::kPreWriteActions,
    &MenuVocabulary::kPostWriteActions,
    &MenuVocabulary::kMenuOptions,
    &MenuVocabulary::kHeldVariables,
    &MenuVocabulary::kAncestorDisplayElement,
    &MenuVocabulary::kAncestorChart,
    &MenuVocabulary::kAncestorGrid,
    &MenuVocabulary::kAncestorGraph,
    &MenuVocabulary::kAncestorSource,
    &MenuVocabulary::kAncestorWaveform,
    &MenuVocabulary::kPageValueItems,
    &MenuVocabulary::kOfflineBranch,
    &MenuVocabulary::kMenusBelowItems,
    &MenuVocabulary::kMenusBelowItemsAbbreviated,
    &MenuVocabulary::kTopMenu,
    &MenuVocabulary::kFirstSubMenu,
    &MenuVocabulary::kOfflineMenu,
    &MenuVocabulary::kOnlineMenu,
    &MenuVocabulary::kChildMenus,
    &MenuVocabulary::kChildEditDisplays,
    &MenuVocabulary::kChildGroups,
    &MenuVocabulary::kMenuById,
    &MenuVocabulary::kEditDisplayById,
    &MenuVocabulary::kAllMenus,
    &MenuVocabulary::kAllEditDisplays,
    &MenuVocabulary::kStatusItems,
    &MenuVocabulary::kEditDisplayChild,
    &MenuVocabulary::kGroupById,
    &MenuVocabulary::kTopEditDisplay,
    &MenuVocabulary::kGraphById,
    &MenuVocabulary::kGraphMembers,
    &MenuVocabulary::kChartById,
    &MenuVocabulary::kChartMembers,
    &MenuVocabulary::kAllGraphs,
    &MenuVocabulary::kAllCharts,
    &MenuVocabulary::kFirstGuiType,
    &MenuVocabulary::kHelp,
    &MenuVocabulary::kDescription,
    &MenuVocabulary::kHandling,
    &MenuVocabulary::kOrientation,
    &MenuVocabulary::kXAxis,
    &MenuVocabulary::kLength,
    &MenuVocabulary::kDisplayHeight,
    &MenuVocabulary::kEmphasis,
    &MenuVocabulary::kLineType,
    &MenuVocabulary::kLineColor,
    &MenuVocabulary::kYAxis,
    &MenuVocabulary::kUnit,
    &MenuVocabulary::kAxisId,
    &MenuVocabulary::kAxisName,
    &MenuVocabulary::kAxisLabel,
    &MenuVocabulary::kAxisHelp,
    &MenuVocabulary::kAxisUnit,
    &MenuVocabulary::kAxisConstantUnit,
    &MenuVocabulary::kAxisScaling,
    &MenuVocabulary::kAxisMin,
    &MenuVocabulary::kAxisMax,
    &MenuVocabulary::kNumberOfPoints,
    &MenuVocabulary::kKeyPoints,
    &MenuVocabulary::kKeyPointList,
    &MenuVocabulary::kXyXValues,
    &MenuVocabulary::kXyXData,
    &MenuVocabulary::kXyYValues,
    &MenuVocabulary::kXyYData,
    &MenuVocabulary::kYtYValues,
    &MenuVocabulary::kYtYData,
    &MenuVocabulary::kHorizontalYValues,
    &MenuVocabulary::kHorizontalYData,
    &MenuVocabulary::kVerticalXValues,
    &MenuVocabulary::kVerticalXData,
    &MenuVocabulary::kYtInitial,
    &MenuVocabulary::kYtIncrement,
    &MenuVocabulary::kPointVariableId,
    &MenuVocabulary::kPointVariableUnit,
    &MenuVocabulary::kSourceVariables,
    &MenuVocabulary::kVectorData,
    &MenuVocabulary::kValuesBelow,
    &MenuVocabulary::kGridById,
    &MenuVocabulary::kAllGrids,
    &MenuVocabulary::kGridMembers,
    &MenuVocabulary::kVariablesBelow,
    &MenuVocabulary::kEnumeratorsBelow,
    &MenuVocabulary::kBitEnumeratorsBelow,
    &MenuVocabulary::kOutermostAccessMenu,
    &MenuVocabulary::kQualifiedItems,
    &MenuVocabulary::kTopGroup,
    &MenuVocabulary::kTopGuiElement,
    &MenuVocabulary::kAllVariables,
    &MenuVocabulary::kPageSubMenus,
    &MenuVocabulary::kAnyColumnBreak,
    &MenuVocabulary::kAllImages,
    &MenuVocabulary::kOfflineBranchPath,
    &MenuVocabulary::kOnlineBranchPath,
    &MenuVocabulary::kBusConfigurationPath,
    &MenuVocabulary::kDynamicVariables,
    &MenuVocabulary::kWaveformById,
    &MenuVocabulary::kSourceById,
};

/*
 * Adds a navigation tree on top of the parameter dialog: the group id stored in the selected item
 * decides which group the control class T shows. SetControlIds has to run first, then
 * ActiveX_Initialize, which connects the group display, marks the view ready and lets T fill the
 * tree. From then on OnTreeTab compares the selection's group with m_lShownGroupId and has T leave
 * the old group and show the new one. Beside this runs a list of last displayed values, kept index
 * by index with the parameter map, which answers for parameters that have no control in the
 * dialog.
 */
#pragma once
// The top level of the toolkit stack: a tree view that lists the groups of the user interface and shows
// the group whose item is selected, and the dialog's control ids. The control class builds the items
// (with InsertTreeItem and FindTreeItem) and shows and leaves groups.
//
// What the tree level calls on the final class T, beyond the frame's needs:
//   HRESULT DisplayNewGroup(ULONG id)   shows a group and sets the shown group id
//   HRESULT StopDisplayGroup(ULONG id)  leaves the shown group
//   void BuildTree(HWND tree)           fills the tree
//   HRESULT UpdateOnLanguageChanged()   tree texts after a language change
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VqFdtBaseActiveXImplEx.h"
#include "VqFdtTreeItems.h"
#include "platform/com/Bstr.h"

// Calls written Base:: go straight to the lowest level and pass over whatever the frame level adds
// to the same method, while Frame:: includes it. Changing one qualifier for the other therefore
// changes which code runs, even though both compile.
template <class T>
class CvqFDT_TreeActiveXImpl : public CvqFDT_BaseActiveXImplEx<T> {
public:
    using Frame = CvqFDT_BaseActiveXImplEx<T>;
    using Base = CvqFDT_BaseActiveXImpl<T>;
    static constexpr int kTreeTextRoom = CvqFDT_TreeItems::kTreeTextRoom;

    // One entry of the value list. Its place in the list equals the index of the parameter in the
    // map, and lParamId is kept so that readers can notice when the two no longer match.
    struct SParamValueNode {
        LONG lParamId = 0;
        CComVariant varLastValue;
    };
    struct SGroupRecord {
        // -1 is also what m_lShownGroupId holds while no group is shown, so a record left at this
        // default would be found by a search for "nothing shown".
        LONG lGroupId = -1;
        CComBSTR bstrName;
        CComBSTR bstrHelp;
        // FocusParameter searches these ids to learn which group a parameter belongs to; the first
        // record that contains the id wins.
        std::vector<LONG> paramIds;
    };

    CvqFDT_TreeActiveXImpl();
    ~CvqFDT_TreeActiveXImpl() override = default;

    // Operations of the composite control's table, after the frame's.
    virtual HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, LPCWSTR path, LPARAM data, HTREEITEM after);
    // This default and the next do nothing and report success, so a control class without such
    // work need not override them.
    virtual HRESULT GetAllParamsFromDevice() { return S_OK; }
    virtual HRESULT StartDynamicUpdate() { return S_OK; }

    HTREEITEM FindTreeItem(HWND tree, HTREEITEM parent, LPCWSTR text);
    LONG SelectNextGroupInTree(HWND tree);
    const SGroupRecord* FindGroupById(LONG groupId) const;
    HRESULT FocusParameter(LONG paramId);
    HTREEITEM FindTreeItemByParam(HWND tree, HTREEITEM first, LONG groupId);

    LRESULT OnPreTreeTab(int controlId, LPNMHDR header, BOOL& handled);
    LRESULT OnTreeTab(int controlId, LPNMHDR header, BOOL& handled);
    LRESULT OnF1Help(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    HRESULT ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok) override;
    // An override hides all inherited overloads of its name; the using line after it brings the
    // frame's back into view.
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override;
    using Frame::ActiveXMessage;
    HRESULT SetDirty(BOOL dirty) override;
    HRESULT SelectInvalidParam() override;
    HRESULT DisplayParameterByID(ULONG id, VARIANT value) override;
    HRESULT ReadParameterDisplayByID(ULONG id, VARIANT* value) override;

    // Entries are tried from top to bottom, and a handler that leaves handled at FALSE lets the
    // message go on to the frame's map, so the chain entry has to stay last. The ids are members
    // read for each message, which is why they can be set at run time. Code 0 of the command
    // entries is BN_CLICKED.
    BEGIN_MSG_MAP(CvqFDT_TreeActiveXImpl)
        NOTIFY_HANDLER(m_wTreeId, TVN_SELCHANGINGW, this->OnPreTreeTab)
        NOTIFY_HANDLER(m_wTreeId, TVN_SELCHANGEDW, this->OnTreeTab)
        COMMAND_HANDLER(m_wCancelId, 0, this->OnCancel)
        COMMAND_HANDLER(m_wOkId, 0, this->OnOk)
        COMMAND_HANDLER(m_wApplyId, 0, this->OnApply)
        MESSAGE_HANDLER(WM_HELP, this->OnF1Help)
        CHAIN_MSG_MAP(Frame)
    END_MSG_MAP()

    void SetControlIds(WORD tree, WORD paramDisplay, WORD ok, WORD cancel, WORD apply, WORD help);
    WORD GetTreeId() const { return m_wTreeId; }
    WORD GetOkId() const { return m_wOkId; }
    WORD GetCancelId() const { return m_wCancelId; }
    WORD GetApplyId() const { return m_wApplyId; }
    // The tree view: a descendant of the dialog (it may sit in a splitter) with the tree id.
    HWND GetTreeWindow();
    bool IsViewReady() const { return m_bViewReady != 0; }
    LONG GetShownGroupId() const { return m_lShownGroupId; }
    // The vector is const but the nodes behind its pointers are not: a caller can change a stored
    // value, though not add, remove or reorder entries.
    const std::vector<std::unique_ptr<SParamValueNode>>& ParameterValueList() const { return m_paramValues; }

protected:
    void BuildParameterAndValueList();
    void RedrawButtons();
    static LPARAM ItemData(HWND tree, HTREEITEM item) { return CvqFDT_TreeItems::ItemData(tree, item); }

    WORD m_wTreeId = 0;
    WORD m_wParamDisplayId = 0;
    WORD m_wOkId = 0;
    WORD m_wCancelId = 0;
    WORD m_wApplyId = 0;
    WORD m_wHelpId = 0;
    // Same order and length as the parameter map at the time of BuildParameterAndValueList. That
    // method clears the list, so pointers to nodes do not outlive a rebuild.
    std::vector<std::unique_ptr<SParamValueNode>> m_paramValues;
    std::vector<SGroupRecord> m_groups;
    // Nonzero switches the value list off: values are then neither stored when displayed nor
    // answered from the list.
    BYTE m_bNoValueList = 0;
    // Until this is set, OnTreeTab swallows selection changes without showing anything.
    BYTE m_bViewReady = 0;
    // Read here but not written: T has to keep it up to date in DisplayNewGroup and
    // StopDisplayGroup, or the comparison in OnTreeTab goes wrong.
    LONG m_lShownGroupId = -1;
    HTREEITEM m_hTreeRoot = nullptr;
};

template <class T>
CvqFDT_TreeActiveXImpl<T>::CvqFDT_TreeActiveXImpl()
{
    BuildParameterAndValueList();
}

template <class T>
void CvqFDT_TreeActiveXImpl<T>::BuildParameterAndValueList()
{
    // Starting from empty makes a repeated call a rebuild, which also drops every remembered
    // value. It is needed whenever the map changes, because the readers of the list go by index.
    m_paramValues.clear();
    const SParamEntry* map = this->GetParamMap();
    // The map ends at the entry without a name; a null map simply gives an empty list.
    for (ULONG i = 0; map && map[i].pszName != nullptr; ++i) {
        auto node = std::make_unique<SParamValueNode>();
        node->lParamId = static_cast<LONG>(map[i].ulParamId);
        m_paramValues.push_back(std::move(node));
    }
}

// Has to be called before ActiveX_Initialize, which refuses to start while one of the first five
// ids is 0. The help id may stay 0.
template <class T>
void CvqFDT_TreeActiveXImpl<T>::SetControlIds(WORD tree, WORD paramDisplay, WORD ok, WORD cancel, WORD apply,
                                              WORD help)
{
    m_wTreeId = tree;
    m_wParamDisplayId = paramDisplay;
    m_wOkId = ok;
    m_wCancelId = cancel;
    m_wApplyId = apply;
    m_wHelpId = help;
}

template <class T>
HWND CvqFDT_TreeActiveXImpl<T>::GetTreeWindow()
{
    HWND dialog = this->DialogWindow();
    // Windows without an id report 0 from GetDlgCtrlID, so searching for id 0 would return the
    // first such window instead of the tree.
    if (dialog == nullptr || m_wTreeId == 0)
        return nullptr;
    // Breadth first: the tree is a direct child or a child of the splitter.
    std::vector<HWND> level{dialog};
    while (!level.empty()) {
        std::vector<HWND> next;
        // GetDlgItem would see direct children alone, hence the walk over each level. If two
        // descendants carry the id, the one nearer to the dialog is returned.
        for (HWND parent : level) {
            for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                if (::GetDlgCtrlID(child) == m_wTreeId)
                    return child;
                next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

// ---- Tree items --------------------------------------------------------------------------------------------

template <class T>
HTREEITEM CvqFDT_TreeActiveXImpl<T>::InsertTreeItem(HWND tree, HTREEITEM parent, LPCWSTR path, LPARAM data,
                                                    HTREEITEM after)
{
    return CvqFDT_TreeItems::InsertTreeItem(tree, parent, path, data, after);
}

template <class T>
HTREEITEM CvqFDT_TreeActiveXImpl<T>::FindTreeItem(HWND tree, HTREEITEM parent, LPCWSTR text)
{
    return CvqFDT_TreeItems::FindTreeItem(tree, parent, text);
}

template <class T>
LONG CvqFDT_TreeActiveXImpl<T>::SelectNextGroupInTree(HWND tree)
{
    // Despite its name this stays with the current selection and goes down from it. If the
    // selected item has data -1 and its first child has 7, the result is 7 and the selection of
    // that child is posted; if the chain of first children ends without a group, the result is -1.
    return CvqFDT_TreeItems::SelectNextGroupInTree(tree);
}

template <class T>
const typename CvqFDT_TreeActiveXImpl<T>::SGroupRecord* CvqFDT_TreeActiveXImpl<T>::FindGroupById(LONG groupId) const
{
    for (const SGroupRecord& group : m_groups) {
        if (group.lGroupId == groupId)
            return &group;
    }
    return nullptr;
}

// Returns the first item, in display order, that carries the group id, looking through first, its
// later siblings and everything below them. A search for -1 would stop at an item that merely
// groups others.
template <class T>
HTREEITEM CvqFDT_TreeActiveXImpl<T>::FindTreeItemByParam(HWND tree, HTREEITEM first, LONG groupId)
{
    // Depth first with an explicit stack: each item, then its children, then its next sibling.
    std::vector<HTREEITEM> pending;
    if (first)
        pending.push_back(first);
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        if (ItemData(tree, item) == static_cast<LPARAM>(groupId))
            return item;
        // The sibling is pushed before the child so that the child is popped first. With A (child
        // A1) followed by B, the visits are A, A1, B; the other way round B would come before A1.
        if (HTREEITEM next = reinterpret_cast<HTREEITEM>(
                ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
            pending.push_back(next);
        if (HTREEITEM child = reinterpret_cast<HTREEITEM>(
                ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))))
            pending.push_back(child);
    }
    return nullptr;
}

// Brings up the group that owns a parameter by selecting its tree item, then lets the base class
// focus an invalid value. S_FALSE means that no group lists the parameter, or that the tree or the
// group's item was not found.
template <class T>
HRESULT CvqFDT_TreeActiveXImpl<T>::FocusParameter(LONG paramId)
{
    const SGroupRecord* owner = nullptr;
    for (const SGroupRecord& group : m_groups) {
        if (std::find(group.paramIds.begin(), group.paramIds.end(), paramId) != group.paramIds.end()) {
            owner = &group;
            break;
        }
    }
    if (owner == nullptr)
        return S_FALSE;
    HWND tree = GetTreeWindow();
    if (tree == nullptr)
        return S_FALSE;
    HTREEITEM root = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    HTREEITEM item = FindTreeItemByParam(tree, root, owner->lGroupId);
    if (item == nullptr)
        return S_FALSE;
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // The selection above is sent, not posted, so OnTreeTab has already run and switched the group
    // by the time the base class looks for a control to focus.
    return Base::SelectInvalidParam();
}

// ---- Selection -------------------------------------------------------------------------------------------

template <class T>
LRESULT CvqFDT_TreeActiveXImpl<T>::OnPreTreeTab(int, LPNMHDR header, BOOL& handled)
{
    HWND tree = header ? header->hwndFrom : GetTreeWindow();
    if (tree) {
        // While the selection is still changing, the caret is on the item being left, so this
        // takes the bold face off the old item. OnTreeTab puts it on the new one afterwards.
        if (HTREEITEM selected = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0))) {
            TVITEM described{};
            described.mask = TVIF_HANDLE | TVIF_STATE;
            described.hItem = selected;
            described.state = 0;
            // The mask limits the write to the bold bit; expansion and selection state stay as
            // they are.
            described.stateMask = TVIS_BOLD;
            ::SendMessage(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&described));
        }
    }
    handled = TRUE;
    return 0;
}

template <class T>
LRESULT CvqFDT_TreeActiveXImpl<T>::OnTreeTab(int, LPNMHDR header, BOOL& handled)
{
    if (!m_bViewReady) {
        handled = TRUE;
        return 0;
    }
    // A selection that brings no new group is passed on to the frame's map; showing a group sets
    // this back to TRUE.
    handled = FALSE;
    HWND tree = header ? header->hwndFrom : GetTreeWindow();
    if (tree == nullptr)
        return 0;
    const LONG groupId = SelectNextGroupInTree(tree);
    // Also stops a group from being shown twice. When a grouping item leads to its first child
    // with group 7, group 7 is shown at once; the posted selection of the child then arrives here
    // with 7 already shown, and just the bold face moves.
    if (groupId != -1 && groupId != m_lShownGroupId) {
        if (m_lShownGroupId != -1)
            this->Control().StopDisplayGroup(static_cast<ULONG>(m_lShownGroupId));
        this->Control().DisplayNewGroup(static_cast<ULONG>(groupId));
        handled = TRUE;
    }
    if (HTREEITEM selected = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0))) {
        TVITEM described{};
        described.mask = TVIF_HANDLE | TVIF_STATE;
        described.hItem = selected;
        described.state = TVIS_BOLD;
        described.stateMask = TVIS_BOLD;
        ::SendMessage(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&described));
    }
    RedrawButtons();
    return 0;
}

template <class T>
void CvqFDT_TreeActiveXImpl<T>::RedrawButtons()
{
    HWND dialog = this->DialogWindow();
    if (dialog == nullptr)
        return;
    // Ids that are 0 or name no direct child of the dialog are skipped. RDW_UPDATENOW paints the
    // buttons before the call returns instead of leaving them to a later WM_PAINT.
    for (WORD id : {m_wOkId, m_wCancelId, m_wApplyId, m_wHelpId}) {
        if (HWND button = id ? ::GetDlgItem(dialog, id) : nullptr)
            ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

template <class T>
LRESULT CvqFDT_TreeActiveXImpl<T>::OnF1Help(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Handled in every case, so the frame's help does not run behind it.
    const SGroupRecord* group = FindGroupById(m_lShownGroupId);
    if (group && !group->bstrHelp.IsEmpty())
        this->ShowHelpDialog(group->bstrHelp);
    handled = TRUE;
    return 0;
}

// ---- Operations of the table -------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_TreeActiveXImpl<T>::ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok)
{
    // Checked before anything is started, so missing ids leave the base class untouched. The help
    // id is not required.
    RETURN_HR_IF(E_UNEXPECTED, m_wParamDisplayId == 0 || m_wTreeId == 0 || m_wOkId == 0 || m_wCancelId == 0 ||
                                   m_wApplyId == 0);
    RETURN_IF_FAILED(Base::ActiveX_Initialize(dtm, ok));
    HWND tree = GetTreeWindow();
    RETURN_HR_IF(E_FAIL, tree == nullptr);

    CComPtr<IvqFDTParamGroupDisplay> display;
    this->Control().GetDlgControl(m_wParamDisplayId, __uuidof(IvqFDTParamGroupDisplay),
                                  reinterpret_cast<void**>(&display));
    // The result of GetDlgControl is not looked at; the pointer it fills decides whether the
    // display exists.
    RETURN_HR_IF(E_POINTER, !display);
    VARIANT_BOOL displayOk = VARIANT_FALSE;
    HRESULT hr = display->Init(this->GetDataSet(), &displayOk);
    RETURN_IF_FAILED(hr);
    if (!displayOk)
        return hr;
    hr = display->SetItem(m_wParamDisplayId, this->ControlUnknown(), &displayOk);
    RETURN_IF_FAILED(hr);
    if (!displayOk)
        return hr;
    // Set before the tree is filled, so a selection made inside BuildTree already shows its group
    // through OnTreeTab.
    m_bViewReady = 1;
    this->Control().BuildTree(tree);
    return S_OK;
}

template <class T>
HRESULT CvqFDT_TreeActiveXImpl<T>::ActiveXMessage(ULONG id, VARIANT data)
{
    static_assert(requires(T& control) { { control.UpdateOnLanguageChanged() } -> std::same_as<HRESULT>; },
                  "the control class needs HRESULT UpdateOnLanguageChanged(), the tree texts after a language change");
    // The tree texts change first, and the frame then receives the same message for its own part;
    // other ids go straight to the frame.
    if (id == VQFDT_MSG_LANGUAGE)
        this->Control().UpdateOnLanguageChanged();
    return Frame::ActiveXMessage(id, data);
}

// Keeps the Apply button in step with the dirty state. The caller gets the result of the button
// call, not that of the base class.
template <class T>
HRESULT CvqFDT_TreeActiveXImpl<T>::SetDirty(BOOL dirty)
{
    Base::SetDirty(dirty);
    return this->Control().EnableApplyButton(dirty);
}

// Goes by the stored status words and validates nothing itself. An invalid value with a control is
// left to the base class; failing that, the group of the first one without a control is brought
// up. E_FAIL is the signal that an invalid value was found, and it is returned even if
// FocusParameter could not show the group.
template <class T>
HRESULT CvqFDT_TreeActiveXImpl<T>::SelectInvalidParam()
{
    const SParamEntry* map = this->GetParamMap();
    auto invalidEditable = [](const SParamEntry& entry) {
        return (entry.ulStatus & VQFDT_PS_INVALID) && !(entry.ulStatus & VQFDT_PS_HIDDEN) &&
               (entry.ulStatus & VQFDT_PS_EDITABLE);
    };
    for (ULONG i = 0; map && map[i].pszName != nullptr; ++i) {
        if (invalidEditable(map[i]) && map[i].nControlId != 0)
            return Base::SelectInvalidParam();
    }
    for (ULONG i = 0; map && map[i].pszName != nullptr; ++i) {
        if (invalidEditable(map[i])) {
            FocusParameter(static_cast<LONG>(map[i].ulParamId));
            return E_FAIL;
        }
    }
    return S_OK;
}

// After the base class has displayed the value, a copy is kept as the parameter's last value, so
// that ReadParameterDisplayByID can answer later for a parameter without a control. S_FALSE from
// the base class does not prevent this.
template <class T>
HRESULT CvqFDT_TreeActiveXImpl<T>::DisplayParameterByID(ULONG id, VARIANT value)
{
    const HRESULT hr = Base::DisplayParameterByID(id, value);
    if (FAILED(hr) || m_bNoValueList)
        return hr;
    const LONG index = this->GetParamIndex(id);
    if (index < 0)
        return hr;
    // This and the id check below catch a map that was replaced without rebuilding the list;
    // otherwise the value would land on another parameter's node.
    RETURN_HR_IF(E_FAIL, static_cast<size_t>(index) >= m_paramValues.size());
    SParamValueNode* node = m_paramValues[static_cast<size_t>(index)].get();
    RETURN_HR_IF(E_POINTER, node == nullptr);
    RETURN_HR_IF(E_FAIL, node->lParamId != static_cast<LONG>(id));
    node->varLastValue.Clear();
    return node->varLastValue.Copy(&value);
}

// A parameter with a control is read from its display, and the list takes over what was read. One
// without a control is answered from the list, which gives an empty variant if nothing was ever
// displayed for it.
template <class T>
HRESULT CvqFDT_TreeActiveXImpl<T>::ReadParameterDisplayByID(ULONG id, VARIANT* value)
{
    const LONG index = this->GetParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index < 0);
    // Without the parameter/value list the displays alone answer.
    if (m_bNoValueList)
        return Base::ReadParameterDisplayByID(id, value);
    const bool shownInDialog = this->GetParamMap()[index].nControlId != 0;
    if (shownInDialog) {
        const HRESULT hr = Base::ReadParameterDisplayByID(id, value);
        // A display that could not give its value (S_FALSE) stays unreadable: nothing is kept.
        if (hr != S_OK)
            return hr;
    }
    // The parameter/value list keeps the last value of every entry, by index.
    RETURN_HR_IF(E_FAIL, static_cast<size_t>(index) >= m_paramValues.size());
    SParamValueNode* node = m_paramValues[static_cast<size_t>(index)].get();
    RETURN_HR_IF(E_POINTER, node == nullptr);
    RETURN_HR_IF(E_FAIL, node->lParamId != static_cast<LONG>(id));
    if (shownInDialog) {
        node->varLastValue.Clear();
        return node->varLastValue.Copy(value);
    }
    RETURN_HR_IF(E_POINTER, value == nullptr);
    // VariantCopy frees what the target held, so the caller has to pass an initialised variant.
    return VariantCopy(value, &node->varLastValue);
}

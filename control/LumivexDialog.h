#pragma once
// Dialog 109, the control's window: buttons, option buttons, the maker's header control and status
// bar; the toolbar, splitter, tree and browser are made by OnInitDialog. Also the icons of the tree
// pictures and of the toolbar.
#include "platform/win/ImageList.h"
#include "platform/win/WinTypes.h"

constexpr WORD LUMIVEX_DIALOG_ID = 109;
constexpr int IDC_BTN_RECONNECT = 3012;
constexpr int IDC_FDTPARAMIDENTCTRL1 = 3014;
constexpr int IDC_FDTSTATUSBARCTRL1 = 3015;
constexpr int IDC_BTN_PRINT = 3016;
constexpr int IDC_BTN_OPTION1 = 4001;
constexpr int LUMIVEX_OPTION_BUTTONS = 7;
constexpr int IDC_SPLITTER = 1001;
constexpr int IDC_TREE = 1200;
constexpr int IDC_EXPLORER1 = 3002;
constexpr int IDC_BTN_CLOSE = 8;
constexpr int IDC_BTN_HELP = 9;
// Tree pictures: clean, modified, invalid; toolbar pictures in the order of the toolbar's list.
constexpr WORD LUMIVEX_ICONS_TREE[] = {231, 232, 233};
constexpr WORD LUMIVEX_ICONS_TOOLBAR[] = {243, 242, 244};

// Registers dialog 109 (with its initialisation data) and the icons in the module's resources.
void RegisterLumivexDialogResources(HINSTANCE instance);

// An image list that the control made and destroys with itself.
class OwnedImageList {
public:
    OwnedImageList() = default;
    OwnedImageList(const OwnedImageList&) = delete;
    OwnedImageList& operator=(const OwnedImageList&) = delete;
    ~OwnedImageList() { Reset(nullptr); }
    void Reset(HIMAGELIST list)
    {
        if (m_list)
            ImageList_Destroy(m_list);
        m_list = list;
    }
    HIMAGELIST Get() const { return m_list; }

private:
    HIMAGELIST m_list = nullptr;
};

// The layer's own window classes.
#include "SystemControls.h"
#include "WindowClassRegistry.h"

void RegisterSystemWindowClasses(WindowClassRegistry& registry)
{
    RegisterSystemClass(registry, WC_DIALOG, DefDlgProc);
    RegisterSystemClass(registry, WC_BUTTON, ButtonWindowProc);
    RegisterSystemClass(registry, WC_EDIT, EditWindowProc);
    RegisterSystemClass(registry, WC_STATIC, StaticWindowProc);
    RegisterSystemClass(registry, WC_COMBOBOX, ComboBoxWindowProc);
    RegisterSystemClass(registry, WC_LISTBOX, ListBoxWindowProc);
    RegisterSystemClass(registry, WC_TREEVIEW, TreeViewWindowProc);
    RegisterSystemClass(registry, TOOLBARCLASSNAME, ToolbarWindowProc);
    RegisterSystemClass(registry, TOOLTIPS_CLASS, TooltipWindowProc);
    RegisterSystemClass(registry, PROGRESS_CLASS, ProgressBarWindowProc);
}

// The modal element editors' common frame: the editor runs on one
// element with a value backup taken on entry; anything but OK (ｷｬﾝｾﾙ, the
// close box, a dialog that could not be shown) puts the backup back.
// The elements edited this way own no memory, so a value copy is the
// whole element.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/host/host_dialog.h"

template <typename T>
struct ElementEdit {
    T* element;
    T backup;
    HostDlg* dlg;       // the editor's dialog, once it runs
    HostDlg* pages[2];  // child pages, for the editors that have them
};

// Runs template templateId modally over owner with an ElementEdit<T>* as
// the procedure's DLG_INIT value (the procedure ends the run with 1 for
// OK). 1 kept, 0 restored.
template <typename T>
int Tool_RunElementEditor(int32_t templateId, HostDlg* owner, HostDlgProc proc, T* element) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!element)
        return 0;
    ElementEdit<T> edit{element, *element, nullptr, {nullptr, nullptr}};
    if (HostDlg_RunModal(templateId, owner, proc, reinterpret_cast<intptr_t>(&edit)) == 1)
        return 1;
    *element = edit.backup;
    return 0;
}

// OK and ｷｬﾝｾﾙ of an element editor end its run (OK keeps the element,
// ｷｬﾝｾﾙ has the backup put back). true when id was one of them.
inline bool Tool_EditorButton(HostDlg* dlg, int32_t id) {
    if (id != DLG_IDOK && id != DLG_IDCANCEL)
        return false;
    HostDlg_EndModal(dlg, id == DLG_IDOK ? 1 : 0);
    return true;
}

// The editor state of a procedure's dialog (null before DLG_INIT).
template <typename T>
ElementEdit<T>* Tool_EditOf(HostDlg* dlg, uint32_t message, intptr_t lParam) {
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        if (lParam)
            reinterpret_cast<ElementEdit<T>*>(lParam)->dlg = dlg;
    }
    return reinterpret_cast<ElementEdit<T>*>(HostDlg_User(dlg));
}

// The dialog layer's private seam: the two back ends (GTK, the headless
// model) behind one interface, chosen at the first HostDlg_Start by
// Host_IsHeadless(). host_dialog.cpp forwards the public calls of
// host_dialog.h and keeps what both share (the handle bookkeeping, the miss
// counter, the layout resources).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_dialog.h"

// What every dialog carries; a back end derives its own.
struct HostDlg {
    virtual ~HostDlg() = default;
    int32_t templateId = 0;
    HostDlgProc proc = nullptr;
    intptr_t user = 0;
    HostDlg* owner = nullptr;   // modeless owner or modal owner (null: the game's window)
    HostDlg* parent = nullptr;  // child pages: the dialog whose stack holds them
    bool modal = false;
    bool destroying = false;
    std::vector<HostDlg*> children;  // child pages in creation order
};

namespace host_detail {

// The bytes of "res/tool/dN.ui" (resource "/tessaline/tool/dN.ui"); empty
// when the template does not exist.
std::string DlgLayout(int32_t templateId);
// The template numbers the resources hold, ascending.
std::vector<int32_t> DlgTemplates();
// The names of template's unnumbered controls in the layer's numbering
// (host_dialog.h: HOSTDLG_NAMED_ID + the index), UTF-8.
std::vector<std::string> DlgNamedControls(int32_t templateId);
// Counts one missed control call and writes its debug line.
void DlgMiss(const HostDlg* dlg, int32_t id, const char* what);
// Sends a message to the dialog's procedure (0 without one). Sending
// DLG_INIT makes the dialog a live handle (DlgAdopt) first, so that the
// procedure may use it from its first message on.
intptr_t DlgSend(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Counts a new dialog among the live handles (done by DlgSend(DLG_INIT) and
// by the core for what Create returns; once is enough). A back end ends its
// modal's dialog with HostDlg_Destroy, which sends DLG_DESTROY, destroys the
// pages and takes the handle out before DlgBackend::Destroy.
void DlgAdopt(HostDlg* dlg);

// The headless model's share with the rest of the host
// (host_dialog_model.cpp): an event line to the sink of
// DlgSim_SetEventSink, and the headless message box (Host_MessageBox's and
// HostDlg_MessageBox's alike): a queued answer or the --msgbox policy,
// reported as a "box" event.
void DlgReportEvent(const std::string& utf8Line);
int DlgModelMessageBox(const std::string& utf8Text, const std::string& utf8Title, uint32_t style);

class DlgBackend {
public:
    virtual ~DlgBackend() = default;
    virtual bool Start() = 0;
    virtual HostDlg* Create(int32_t templateId, HostDlg* owner, HostDlgProc proc,
                            intptr_t param, int closeBox) = 0;
    virtual HostDlg* CreateChild(int32_t templateId, HostDlg* parent, HostDlgProc proc,
                                 intptr_t param) = 0;
    virtual void ShowPage(HostDlg* page) = 0;
    virtual intptr_t RunModal(int32_t templateId, HostDlg* owner, HostDlgProc proc,
                              intptr_t param) = 0;
    virtual void EndModal(HostDlg* dlg, intptr_t result) = 0;
    // Frees the back end's part after DLG_DESTROY was sent.
    virtual void Destroy(HostDlg* dlg) = 0;
    virtual void GetRect(const HostDlg* dlg, int32_t rect[4]) = 0;
    virtual void MoveTo(HostDlg* dlg, int32_t x, int32_t y) = 0;
    virtual void Activate(HostDlg* dlg) = 0;
    virtual std::vector<std::vector<int32_t>> WorkAreas() = 0;

    virtual int HasControl(const HostDlg* dlg, int32_t id) = 0;
    virtual void SetText(HostDlg* dlg, int32_t id, const std::string& utf8) = 0;
    // 1 with the UTF-8 text; 0 for a missing control.
    virtual int GetText(const HostDlg* dlg, int32_t id, std::string* utf8) = 0;
    virtual void SetCheck(HostDlg* dlg, int32_t id, int checked) = 0;
    virtual int GetCheck(const HostDlg* dlg, int32_t id) = 0;
    virtual void Enable(HostDlg* dlg, int32_t id, int enabled) = 0;
    virtual int IsEnabled(const HostDlg* dlg, int32_t id) = 0;
    virtual void ShowControl(HostDlg* dlg, int32_t id, int visible) = 0;
    virtual void ComboReset(HostDlg* dlg, int32_t id) = 0;
    virtual void ComboAdd(HostDlg* dlg, int32_t id, const std::string& utf8) = 0;
    virtual void ComboSetSel(HostDlg* dlg, int32_t id, int32_t index) = 0;
    virtual int32_t ComboGetSel(const HostDlg* dlg, int32_t id) = 0;
    virtual void TabAdd(HostDlg* dlg, int32_t id, const std::string& utf8) = 0;
    virtual void TabSetSel(HostDlg* dlg, int32_t id, int32_t index) = 0;
    virtual int32_t TabGetSel(const HostDlg* dlg, int32_t id) = 0;

    virtual void LvSetup(HostDlg* dlg, int32_t id, int checkBoxes) = 0;
    virtual void LvAddColumn(HostDlg* dlg, int32_t id, const std::string& utf8Title,
                             int32_t align, int32_t width) = 0;
    virtual void LvSetRowCount(HostDlg* dlg, int32_t id, int32_t count) = 0;
    virtual int32_t LvRowCount(const HostDlg* dlg, int32_t id) = 0;
    virtual void LvSetCell(HostDlg* dlg, int32_t id, int32_t row, int32_t column,
                           const std::string& utf8) = 0;
    virtual void LvSetRowColours(HostDlg* dlg, int32_t id, int32_t row, uint32_t text,
                                 uint32_t background) = 0;
    virtual void LvSetDefaultColours(HostDlg* dlg, int32_t id, uint32_t text,
                                     uint32_t background) = 0;
    virtual void LvSetRowCheck(HostDlg* dlg, int32_t id, int32_t row, int checked) = 0;
    virtual int LvGetRowCheck(const HostDlg* dlg, int32_t id, int32_t row) = 0;
    virtual int32_t LvGetSel(const HostDlg* dlg, int32_t id) = 0;
    virtual void LvSelect(HostDlg* dlg, int32_t id, int32_t row) = 0;
    virtual void LvEnsureVisible(HostDlg* dlg, int32_t id, int32_t row) = 0;
    virtual int32_t LvTopRow(const HostDlg* dlg, int32_t id) = 0;
    virtual int32_t LvRowsPerPage(const HostDlg* dlg, int32_t id) = 0;

    virtual int FileName(HostDlg* owner, const std::vector<std::string>& utf8Filter,
                         const std::string& initial, int mode, std::string* chosen) = 0;
    virtual int MessageBox(HostDlg* owner, const std::string& utf8Text,
                           const std::string& utf8Title, uint32_t style) = 0;
    virtual void PreviewSet(HostDlg* dlg, int32_t id, const uint16_t* pixels, int32_t width,
                            int32_t height, int32_t pitch, bool is555) = 0;
    virtual void Pump() = 0;
};

// The two back ends (host_dialog_gtk.cpp, host_dialog_model.cpp).
DlgBackend* NewGtkDlgBackend();
DlgBackend* NewModelDlgBackend();

}  // namespace host_detail

// The GTK 3 back end of the dialog layer. Until it is built there is none:
// on the SDL back end HostDlg_Start answers 0 (with its debug line).
#include "platform/host/host_dialog_internal.h"

host_detail::DlgBackend* host_detail::NewGtkDlgBackend() {
    return nullptr;
}

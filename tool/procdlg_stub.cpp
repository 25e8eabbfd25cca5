// Placeholders of the process editor's dialogs until they are built.
#include "tool/procdlg.h"

int StepDlg_Run(HostDlg*) {
    return 0;
}
int SprInfoDlg_Run(HostDlg*) {
    return 0;
}
int SprMultiDlg_Run(HostDlg*) {
    return 0;
}

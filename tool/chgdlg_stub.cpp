// Placeholders of the change conditions until their page and dialog are
// built.
#include "tool/chgdlg.h"

void ChgPage_Columns(HostDlg*, int32_t) {}
void ChgPage_RowText(HostDlg*, int32_t, int32_t, const ChgElement*, int32_t) {}
int ChgDlg_Run(HostDlg*) { return 0; }

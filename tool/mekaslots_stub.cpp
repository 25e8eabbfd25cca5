// Placeholder of the move-list picker until the character sheet is built.
#include "tool/mekaslots.h"

int Tool_PickMoveList(HostDlg*, int32_t*) {
    return 0;
}

// Placeholders of the sound pickers until their windows are built.
#include "tool/pickers.h"

int Tool_PickSe(HostDlg*, SeChoice*) { return 0; }
int Tool_PickVoices(HostDlg*, VoiceChoice*) { return 0; }
int Tool_PickVoice(HostDlg*, int32_t*, int32_t*) { return 0; }

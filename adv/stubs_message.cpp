// Stand-ins of the message display's entries until it is built.
#include "adv/message.h"
#include "adv/screenclasses.h"

void Adv_ChangeExpression(const char*) {
    Adv_NotBuilt("FaceIcon");
}
bool Adv_IsStandPictureBusy() {
    return false;
}
void Adv_HideMessageGroup() {}
void Adv_ShowMessageGroup() {}

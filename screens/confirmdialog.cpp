/*
 * Registers the factory of a dialog that confirms and kills itself within Init.
 */
#include "screens/confirmdialog.h"

#include "adv/screenclasses.h"

namespace {

const ScreenClassRegistrar kRegisterConfirmDialog(SCREEN_CONFIRM_DIALOG, []() -> ScreenObject* {
    return new ConfirmDialog;
});

}  // namespace

void ConfirmDialog::Init(const ObjectParams* params) {
    // Null params give kind 0, same as a save.
    kind = params ? params->Word(1) : 0;
    ConfirmResult = 1;
    Kill();
}

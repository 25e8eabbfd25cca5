// The confirmation step of the system menus before an action that loses or
// overwrites progress (kind 0 save, 1 load, 2 back to the title, 3 quit).
// The answer is always yes, given at once: Init sets ConfirmResult to 1
// and kills the dialog, which is never drawn. ObjectParams word 1: the
// kind.
#pragma once

#include "adv/screenobject.h"

class ConfirmDialog : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
};

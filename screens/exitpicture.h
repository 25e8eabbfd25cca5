// The farewell plate shown while the program ends: "Exit.bmp" slides in at
// the bottom right over 64 frames, slowing down and fading in, with a
// subtractive shadow 2 pixels right and down; it comes to rest 8 pixels from
// the right and bottom edges. The title's exit item and the confirmed quit of
// the system menus make it without a parameter block; it is never closed.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenobject.h"

class ExitPicture : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    // The plate's place as drawn now (its shadow is 2 pixels right and down).
    int32_t PlateX() const;
    int32_t PlateY() const;

    Image* picture = nullptr;  // owned
};

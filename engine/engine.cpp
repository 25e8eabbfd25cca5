#include "engine/engine.h"

// The project database and the sound effects are not built yet; their
// entries accept every call and hold nothing.

int Db_Load(const char*) {
    return 1;
}
void Db_FreeAll() {}

void Se_SetVolume(int32_t) {}

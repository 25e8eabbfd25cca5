#include "engine/engine.h"

// The project database is not built yet; its entries accept every call and
// hold nothing.

int Db_Load(const char*) {
    return 1;
}
void Db_FreeAll() {}


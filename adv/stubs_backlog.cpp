// Stand-ins of the backlog's entries until it is built.
#include "adv/backlog.h"
#include "adv/screenclasses.h"

void Adv_AddBacklog(uint32_t, int32_t, const char*) {
    Adv_NotBuilt("AdventureGame::AddBacklog");
}
void Adv_AppendBacklog(const char*) {}
void Adv_ClearBacklog() {}
int32_t Adv_BacklogCount() {
    return 0;
}

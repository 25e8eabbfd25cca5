// What opening the config menu does until the menu itself exists: nothing
// but the debug line. The title, which waits for the menu to close, sees
// that no menu came and shows itself again.
#include "adv/advgame.h"
#include "adv/screenclasses.h"

void AdventureGame::OpenConfigMenu() {
    Adv_NotBuilt("AdventureGame::OpenConfigMenu");
}

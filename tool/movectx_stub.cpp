// The move context until the move editor lands: its state, and an editor
// that opens nothing.
#include "tool/movectx.h"

MoveContextState MoveContext;

void MoveEditor_Open() {}

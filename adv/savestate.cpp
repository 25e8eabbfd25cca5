// The saved adventure state: the one live record.
#include "adv/savestate.h"

SaveState Save;

// The sprite, task and content engine: the entries that the shell calls at
// start-up, every frame and at shutdown.
#pragma once

#include <cstdint>

#include "engine/capture.h"
#include "engine/database.h"
#include "engine/exec.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"

// What the game-over screen reaches of the adventure engine core: the scene
// reset, the retry files' check and load, the refusal of an unusable file
// and the load slot list.
//
// - Adv_ResetScene(time): the message window and its text closed, a fade to
//   black and a music fade-out of time hundredths of a second, the saved
//   music cleared, pictures, sound objects, voice and backlog removed, a
//   title or game over killed.
// - Adv_SaveSlotUsable(slot): 1 when save slot slot (file slot + 1) exists
//   and passes the load's checks, 0 when it is missing or would be refused.
// - Adv_RefuseLoad(slot): the refusal of slot as an empty one (the red
//   notice, the fail sound); the game stays where it was.
// - Adv_LoadGame(slot): the load of slot; 1 loaded, 0 refused.
// - Adv_OpenSlotList(forLoad): the slot list over the screen (1 the load
//   list, 0 the save list).
//
// Main thread only.
#pragma once

#include <cstdint>

void Adv_ResetScene(int32_t time);
int Adv_SaveSlotUsable(int32_t slot);
void Adv_RefuseLoad(int32_t slot);
int Adv_LoadGame(int32_t slot);
void Adv_OpenSlotList(int32_t forLoad);

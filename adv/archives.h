// The mounting of the program's archives (platform/io/archives.h) at
// start-up. Each archive file "NAME.pac" of the current folder (found in any letter
// case) may be replaced by a folder NAME of loose files.
#pragma once

#include "platform/io/archives.h"

// Creates the seven archives and mounts into them, in this order: Dat, Bmp,
// Se into BattleArchive; System, Script, Bgm, Se, Table into AdvArchive
// (the first file added under a name wins); then the optional Stand, Face,
// Voice and Thumb. Each is "NAME.pac", or the folder NAME when there is no
// such file. 1 ok; 0 (a debug line) when one of the first eight is missing
// or damaged, the archives made so far staying. An optional one that is
// missing leaves its archive empty. In debug mode (DebugMode) the folders
// Dat, Bmp and Se, where present, are added to BattleArchive before all of
// its archive files, so that loose files there win over the archives.
int Adv_MountArchives();
// Deletes the battle-side archive object and clears its pointer.
void Adv_DeleteBattleArchive();
// Deletes the other six archive objects and clears their pointers.
void Adv_DeleteArchives();

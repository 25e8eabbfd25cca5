/*
 * Defines the shared archive pointers, each null until start-up code elsewhere assigns it.
 */
#include "platform/io/archives.h"

PacArchive* BattleArchive = nullptr;
PacArchive* AdvArchive = nullptr;
PacArchive* StandArchive = nullptr;
PacArchive* FaceArchive = nullptr;
PacArchive* VoiceArchive = nullptr;
PacArchive* SpareArchive = nullptr;
PacArchive* ThumbArchive = nullptr;

// The program's archive objects: every data file is read by its bare name
// through one of them (PacArchive::Find and DataStream::OpenEntry).
//
// They live here, below every reader, and are created and mounted by the
// adventure engine at start-up (adv/archives.h, Adv_MountArchives).
#pragma once

class PacArchive;

// The battle-side archive ("Dat", "Bmp", "Se"): Res_Open and the battle-side
// loaders.
extern PacArchive* BattleArchive;
// The adventure archive ("System", "Script", "Bgm", "Se", "Table").
extern PacArchive* AdvArchive;
// Standing pictures and chapter characters ("Stand", optional).
extern PacArchive* StandArchive;
// Face icons and backlog pictures ("Face", optional).
extern PacArchive* FaceArchive;
// Message voices ("Voice", optional).
extern PacArchive* VoiceArchive;
// Nothing is mounted into it and nothing reads it.
extern PacArchive* SpareArchive;
// Gallery thumbnails ("Thumb", optional).
extern PacArchive* ThumbArchive;

// The subcommands of tesstool. Each takes the arguments after its own name
// and returns the exit code; errors go to standard error.
#pragma once

#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;

int Cmd_Reg(const ToolArgs& args);
// huff, lzss, lzpack: the codecs and the fixture LZ encoders (cmd_codec.cpp).
int Cmd_Huff(const ToolArgs& args);
int Cmd_Lzss(const ToolArgs& args);
int Cmd_LzPack(const ToolArgs& args);
// pac: list, read and build PAC archives (cmd_pac.cpp).
int Cmd_Pac(const ToolArgs& args);
// script, asm: run a compiled script, assemble its text form (cmd_script.cpp).
int Cmd_Script(const ToolArgs& args);
int Cmd_Asm(const ToolArgs& args);
// bmp, blit: convert a BMP into surface pixels, draw one BMP onto another
// with a blend mode (cmd_gfx.cpp).
int Cmd_Bmp(const ToolArgs& args);
int Cmd_Blit(const ToolArgs& args);
// movie: play a movie headless through the movie player (cmd_movie.cpp).
int Cmd_Movie(const ToolArgs& args);
// sound: decode a sound file, play one through the streamed path into a
// WAVE file (cmd_sound.cpp).
int Cmd_Sound(const ToolArgs& args);
// se, voice: one battle sound effect or voice played frame by frame by the
// program's players into a WAVE file (cmd_battlesound.cpp).
int Cmd_Se(const ToolArgs& args);
int Cmd_Voice(const ToolArgs& args);
// gen: fixture files (BMP, .fil, ANI, Info tables) from their text forms
// (cmd_gen.cpp). GenInfo: Info tables (cmd_info.cpp).
int Cmd_Gen(const ToolArgs& args);
int GenInfo(const ToolArgs& args);
// ani: an ANI animation set as the program reads it (cmd_ani.cpp).
int Cmd_Ani(const ToolArgs& args);
// config show: the fields of a settings file (cmd_config.cpp).
int Cmd_Config(const ToolArgs& args);
// text layout, glyph: the text object's layout and one glyph as rendered
// (cmd_text.cpp).
int Cmd_Text(const ToolArgs& args);
int Cmd_Glyph(const ToolArgs& args);
// spr: sprite files built from their text form, shown, animated and drawn
// as the game does (cmd_spr.cpp).
int Cmd_Spr(const ToolArgs& args);
// map: a battle map file as the program reads it (cmd_map.cpp).
int Cmd_Map(const ToolArgs& args);
// task run: tasks and their step lists driven frame by frame (cmd_task.cpp).
int Cmd_Task(const ToolArgs& args);
// lines: the focus or speed lines run for some updates and drawn onto a
// black screen (cmd_lines.cpp).
int Cmd_Lines(const ToolArgs& args);
// osy, wa2, db resave: the project database and move-set files read and
// written back by the program (cmd_db.cpp).
int Cmd_Osy(const ToolArgs& args);
int Cmd_Wa2(const ToolArgs& args);
int Cmd_Db(const ToolArgs& args);
// save info, save check: a save file as the game reads it (cmd_save.cpp).
int Cmd_Save(const ToolArgs& args);
// survival wave, rank check|result: the survival waves of rounds and the
// rank screens' grades of a trial's result (cmd_modes.cpp).
int Cmd_Survival(const ToolArgs& args);
int Cmd_Rank(const ToolArgs& args);
// scrollbar: the battle-mode menus' scroll bar laid out and dragged
// (cmd_modes.cpp).
int Cmd_Scrollbar(const ToolArgs& args);
// ranking: time attack results entered into the ranking, its file written
// after each (cmd_modes.cpp).
int Cmd_Ranking(const ToolArgs& args);
// blocking table|rank|pad: the blocking training's stage table, the rank of
// points and a stage's scripted pad (cmd_blocking.cpp).
int Cmd_Blocking(const ToolArgs& args);
// record show: the battle record file as the game reads it (cmd_record.cpp).
int Cmd_Record(const ToolArgs& args);

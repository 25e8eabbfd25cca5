// tesstool: the developer's data tool. It exposes the program's own readers
// and writers to the shell, so that tests can check them from outside.
// "tesstool" alone lists the commands; each command says its own usage.

#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "tools/tesstool/commands.h"

namespace {

// One row of the dispatch table: the word typed in the shell, the function that gets the arguments
// after it and returns the exit code, and the line shown in the command list.
struct Command {
    const char* name;
    int (*run)(const ToolArgs&);
    const char* summary;
};

// The order here is the order of the printed list. main takes the first row whose name matches, so
// a name must be unique. A new command needs its declaration in commands.h and a row here.
const Command kCommands[] = {
    {"reg", Cmd_Reg, "read and write the stored settings"},
    {"huff", Cmd_Huff, "HuffPack encode and decode"},
    {"lzss", Cmd_Lzss, "LZSS decode, and the fixture encoder"},
    {"lzpack", Cmd_LzPack, "LzPack decode, and the fixture encoder"},
    {"pac", Cmd_Pac, "list, read and build PAC archives"},
    {"script", Cmd_Script, "run a compiled script, print its host commands"},
    {"asm", Cmd_Asm, "assemble the text form of a compiled script"},
    {"bmp", Cmd_Bmp, "print the pixels of a BMP converted to 5-6-5 or 5-5-5"},
    {"blit", Cmd_Blit, "draw a BMP onto another with a blend mode, write a BMP"},
    {"movie", Cmd_Movie, "play a movie headless, write its pictures and sound"},
    {"sound", Cmd_Sound, "decode a sound file; stream one through the mixer into a WAVE"},
    {"se", Cmd_Se, "play a battle sound effect frame by frame into a WAVE"},
    {"voice", Cmd_Voice, "play a battle voice frame by frame into a WAVE"},
    {"gen", Cmd_Gen, "write a BMP, .fil mask, ANI set or Info table from its text form"},
    {"ani", Cmd_Ani, "print the cells and per-tick animations of an ANI set"},
    {"config", Cmd_Config, "show the fields of a settings file"},
    {"text", Cmd_Text, "lay out a text with its markup, print where each glyph goes"},
    {"glyph", Cmd_Glyph, "render one character as a text glyph, print its mask"},
    {"spr", Cmd_Spr, "build a sprite file; show, animate and draw one as the game does"},
    {"map", Cmd_Map, "read a battle map as the game does, print its grid and chips"},
    {"task", Cmd_Task, "run tasks and their step lists frame by frame"},
    {"lines", Cmd_Lines, "run the focus or speed lines, draw them onto a black screen"},
    {"osy", Cmd_Osy, "read a project file and write the database back"},
    {"wa2", Cmd_Wa2, "read a move-set file and write the set back"},
    {"db", Cmd_Db, "resave the database of a data folder as the authoring tool does"},
    {"save", Cmd_Save, "show or check a save file as the game reads it"},
    {"survival", Cmd_Survival, "print the survival wave of each round given"},
    {"rank", Cmd_Rank, "grade a trial's result as the rank check or rank result does"},
    {"scrollbar", Cmd_Scrollbar, "lay out the list menus' scroll bar and drag its thumb"},
    {"ranking", Cmd_Ranking, "enter time attack results into the ranking and write its file"},
    {"blocking", Cmd_Blocking, "print the blocking stages, the rank of points or a stage's pad"},
    {"record", Cmd_Record, "show the battle record file as the game reads it"},
};

int Usage() {
    std::fputs("usage: tesstool COMMAND ARGS...\ncommands:\n", stderr);
    // The width of 8 is a minimum: a longer name such as "scrollbar" is printed whole and pushes
    // its summary one column to the right.
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  %-8s %s\n", c.name, c.summary);
    return 2;
}

}  // namespace

// Looks up the command, starts the host, runs the command and shuts the host down. The host starts
// only after a name has matched, so the command list needs no host.
int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const Command& c : kCommands) {
            if (std::strcmp(argv[1], c.name) != 0)
                continue;
            HostOptions o;
            // Both options must be set before Host_Init, which receives them.
            o.headless = true;
            // The commands run the game's readers for a developer: what
            // they say about the data is their output.
            o.debugOut = true;
            if (!Host_Init(o)) {
                std::fprintf(stderr, "tesstool: cannot start the host\n");
                return 1;
            }
            // Skips the program and command names. With argc 2 both pointers are equal and the
            // vector is empty, so a command has to check args before reading args[0].
            const int code = c.run(ToolArgs(argv + 2, argv + argc));
            // Runs whatever code the command returned, so a command should return its failure
            // rather than call exit, which would skip this.
            Host_Quit();
            return code;
        }
        std::fprintf(stderr, "tesstool: unknown command %s\n", argv[1]);
    }
    // Reached with no command or an unknown one; in the second case the list follows the error
    // message, and both exit with 2.
    return Usage();
}

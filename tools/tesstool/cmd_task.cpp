// tesstool task run: tasks, their step lists and the screen capture driven
// frame by frame from a small script, with the state of every named task
// printed after each frame and the composed picture dumped on request.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/mapstate.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/gamestate.h"
#include "platform/io/pacarchive.h"
#include "platform/io/random.h"
#include "tools/fixtures/textform.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

// As with the other subcommands, 2 stands for a wrong command line, and 1 is kept for a run that
// failed.
int Usage() {
    std::fputs(
        "usage: tesstool task run SCRIPT [--frames N] [--bg BMP] [--seed S]\n"
        "                         [--dump F:OUT.bmp]...\n"
        "Runs frames 0 to N (default 10). SCRIPT's lines are F CMD ARGS, applied\n"
        "before the runner's call F (lines of 0 and 1 before the first call):\n"
        "  bitmap NAME FILE X Y PRIO [CAT]     sprite NAME FILE FRAME X Y PRIO [CAT]\n"
        "  spriteanim NAME FILE ANIM LOOP X Y PRIO [CAT]     delete NAME\n"
        "  clear|kill NAME SLOT     move NAME SLOT X Y FRAMES\n"
        "  blend|shake NAME SLOT MODE FROM TO FRAMES\n"
        "  color NAME SLOT MODE R0 G0 B0 R1 G1 B1 FRAMES     scale NAME SLOT FROM TO FRAMES\n"
        "  wait NAME SLOT N     loop NAME SLOT COUNT TARGET     setframe NAME SLOT FRAME\n"
        "  anim NAME SLOT ANIM LOOP RESTART\n"
        "  capture     fade FROM TO FRAMES     release     deletebattle\n"
        "(CAT 5 when left out). SCRIPT's folder (or PAC) is the battle-side archive\n"
        "of the bitmaps and sprite files. Each frame from 1 runs the tasks and the\n"
        "sprite animation and composes the battle screen: black, the scene at\n"
        "100 % with BMP as the map's back layer, the interface sprites. After every\n"
        "frame, per named task: F NAME live x X y Y mode 0xM p1 P p2 Q scale SX SY\n"
        "frame N busy B, or F NAME dead; F capture state S busy B once the script\n"
        "uses the capture.\n",
        stderr);
    return 2;
}

// words[0] is the command, so the argument numbers used with Num count from 1. frame is the
// runner's call before which the line is applied.
struct ScriptLine {
    int number;
    long frame;
    std::vector<std::string> words;  // the command and its arguments
};

// The state shared by the script commands, the drawing hooks and the printing. Tasks are kept as
// TaskRef and resolved at each use, since a task can end between two frames. The named list keeps
// the order of first naming, which is also the order of printing. bg is released by RunScript at
// the end.
struct Run {
    std::vector<ScriptLine> lines;
    std::vector<std::pair<std::string, TaskRef>> named;
    std::vector<std::pair<std::string, int32_t>> sprites;  // file name, slot
    bool captureUsed = false;
    Surface* bg = nullptr;
};
// The drawing hooks take no arguments, so they reach the run through this pointer. It points at a
// local of RunScript and is valid only while that runs.
Run* TheRun = nullptr;

// Accepts decimal, 0x and leading-0 octal numbers, and only when the whole text is used. The test
// for empty text is needed because strtol would read it as 0 with nothing left over.
bool ParseLong(const std::string& text, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end)
        return false;
    *out = v;
    return true;
}

// The argument counts of the commands (after the command word).
struct CommandShape {
    const char* name;
    size_t least, most;
};
// For bitmap, NAME FILE X Y PRIO make five and the optional CAT six. Apply reads words by fixed
// index without looking at the count, except for CAT, so a change to a command's arguments must be
// made both here and there.
constexpr CommandShape kShapes[] = {
    {"bitmap", 5, 6}, {"sprite", 6, 7},   {"spriteanim", 7, 8},   {"delete", 1, 1},
    {"clear", 2, 2},  {"kill", 2, 2},     {"move", 5, 5},         {"blend", 6, 6},
    {"shake", 6, 6},  {"color", 10, 10},  {"scale", 5, 5},        {"wait", 3, 3},
    {"loop", 4, 4},   {"setframe", 3, 3}, {"anim", 5, 5},         {"capture", 0, 0},
    {"fade", 3, 3},   {"release", 0, 0},  {"deletebattle", 0, 0},
};

// The whole script is checked before any of it runs, which lets Apply and Num work without checks
// of their own. It stops at the first bad line, with a message that gives the line's number.
bool ReadScript(const std::string& text, Run* run) {
    for (const TextLine& line : TextForm_Lines(text)) {
        const int n = line.number;
        const std::vector<std::string>& w = line.words;
        ScriptLine s;
        s.number = n;
        if (w.size() < 2 || !ParseLong(w[0], &s.frame) || s.frame < 0) {
            std::fprintf(stderr, "tesstool: line %d: not F CMD ARGS\n", n);
            return false;
        }
        s.words.assign(w.begin() + 1, w.end());
        const CommandShape* shape = nullptr;
        for (const CommandShape& c : kShapes) {
            if (s.words[0] == c.name)
                shape = &c;
        }
        if (!shape) {
            std::fprintf(stderr, "tesstool: line %d: unknown command %s\n", n, s.words[0].c_str());
            return false;
        }
        const size_t args = s.words.size() - 1;
        if (args < shape->least || args > shape->most) {
            std::fprintf(stderr, "tesstool: line %d: %s takes %zu to %zu arguments\n", n,
                         shape->name, shape->least, shape->most);
            return false;
        }
        // Every argument but names and files is a number.
        const std::string& c = s.words[0];
        // The index of the first word that must be a number. In "sprite A f.spr 0 10 20 5" words 1
        // and 2 are the name and the file, so checking starts at 3. Step commands have only a name
        // before their numbers and start at 2. For delete, capture and release the loop finds
        // nothing to check.
        const size_t firstNumber =
            c == "bitmap" || c == "sprite" || c == "spriteanim"                      ? 3
            : c == "capture" || c == "fade" || c == "release" || c == "deletebattle" ? 1
                                                                                     : 2;
        for (size_t i = firstNumber; i < s.words.size(); ++i) {
            // The value is thrown away; only the test counts here, and Num converts the text again
            // when the line is applied.
            long v;
            if (!ParseLong(s.words[i], &v)) {
                std::fprintf(stderr, "tesstool: line %d: '%s' is not a number\n", n,
                             s.words[i].c_str());
                return false;
            }
        }
        // This is set while reading, not when the command runs, so a script that first captures at
        // frame 5 prints the capture's state from frame 0 on.
        if (c == "capture" || c == "fade" || c == "release")
            run->captureUsed = true;
        // The move comes last because c refers to a word inside s.
        run->lines.push_back(std::move(s));
    }
    return true;
}

// There is no error check: it relies on ReadScript having tested the counts and the numbers.
int32_t Num(const ScriptLine& s, size_t i) {
    return int32_t(std::strtol(s.words[i].c_str(), nullptr, 0));
}

// Null has two causes that look alike to the caller: the name was never given to a task, or its
// task has ended.
Task* Named(const std::string& name) {
    for (auto& [n, ref] : TheRun->named) {
        if (n == name)
            return TASK_Resolve(ref);
    }
    return nullptr;
}

// A name used again is pointed at the new task and keeps its place in the printed order. The
// earlier task is not deleted by this; it is just no longer followed under the name.
void Name(const std::string& name, Task* task) {
    for (auto& [n, ref] : TheRun->named) {
        if (n == name) {
            ref = TASK_Ref(task);
            return;
        }
    }
    TheRun->named.push_back({name, TASK_Ref(task)});
}

// The sprite-file slot of a file of the archive, loaded at first use; -1
// when it cannot be loaded.
int32_t SpriteFileOf(const std::string& file) {
    // Files are matched by the spelling used in the script, so several sprites from one file share
    // a single slot.
    for (const auto& [name, slot] : TheRun->sprites) {
        if (name == file)
            return slot;
    }
    const int32_t slot = Spr_FindFree();
    if (slot < 0 || !Spr_Load(slot, Host_Utf8ToSjis(file).c_str(), 0)) {
        std::fprintf(stderr, "tesstool: %s is not a sprite file the program reads\n", file.c_str());
        return -1;
    }
    TheRun->sprites.push_back({file, slot});
    return slot;
}

// Only a sprite file that cannot be loaded gives false, which ends the run.
bool Apply(const ScriptLine& s) {
    const std::string& c = s.words[0];
    if (c == "bitmap" || c == "sprite" || c == "spriteanim") {
        const size_t n = s.words.size();
        // The index CAT would have. A sprite line with CAT has 8 words, so 8 > 7 and word 7 is
        // read; without it there are 7 words and the category falls back to TASK_PARTS.
        const size_t last = c == "bitmap" ? 6 : c == "sprite" ? 7 : 8;
        const int32_t cat = n > last ? Num(s, last) : TASK_PARTS;
        Task* t = nullptr;
        if (c == "bitmap") {
            t = TASK_CreateBitmap(Host_Utf8ToSjis(s.words[2]).c_str(), nullptr, Num(s, 3),
                                  Num(s, 4), Num(s, 5), cat);
        } else {
            const int32_t file = SpriteFileOf(s.words[2]);
            if (file < 0)
                return false;
            if (c == "sprite")
                t = TASK_CreateSprite(file, Num(s, 3), Num(s, 4), Num(s, 5), Num(s, 6), cat);
            else
                t = TASK_CreateSpriteAnim(file, Num(s, 3), Num(s, 4), Num(s, 5), Num(s, 6),
                                          Num(s, 7), cat);
        }
        Name(s.words[1], t);
        return true;
    }
    // The four commands from here on name no task, so they must be dealt with before words[1] is
    // looked up as a name: capture has no such word, and for fade it is a number.
    if (c == "capture") {
        ScreenCapture.Capture();
        return true;
    }
    if (c == "fade") {
        ScreenCapture.FadeTo(Num(s, 1), Num(s, 2), Num(s, 3));
        return true;
    }
    if (c == "release") {
        ScreenCapture.Release();
        return true;
    }
    if (c == "deletebattle") {
        TASK_DeleteBattle();
        return true;
    }
    Task* t = Named(s.words[1]);
    if (c == "delete") {
        TASK_Delete(t);
        return true;
    }
    // Every command left has a step slot as its second argument. delete has none, which is why it
    // returns before this read.
    const int32_t e = Num(s, 2);
    if (c == "clear")
        Exec_Clear(t, e);
    else if (c == "kill")
        Exec_AddKill(t, e);
    else if (c == "move")
        Exec_AddMove(t, e, Num(s, 3), Num(s, 4), Num(s, 5));
    else if (c == "blend")
        Exec_AddBlend(t, e, Num(s, 3), Num(s, 4), Num(s, 5), Num(s, 6));
    else if (c == "shake")
        Exec_AddShake(t, e, Num(s, 3), Num(s, 4), Num(s, 5), Num(s, 6));
    else if (c == "color")
        Exec_AddColor(t, e, Num(s, 3), Num(s, 4), Num(s, 5), Num(s, 6), Num(s, 7), Num(s, 8),
                      Num(s, 9), Num(s, 10));
    else if (c == "scale")
        Exec_AddScale(t, e, Num(s, 3), Num(s, 4), Num(s, 5));
    else if (c == "wait")
        Exec_AddWait(t, e, Num(s, 3));
    else if (c == "loop")
        Exec_AddLoop(t, e, Num(s, 3), Num(s, 4));
    else if (c == "setframe")
        Exec_AddSetFrame(t, e, Num(s, 3));
    else if (c == "anim")
        Exec_AddAnime(t, e, Num(s, 3), Num(s, 4), Num(s, 5));
    return true;
}

// The map's one back layer: the picture given, at the view's top-left.
void DrawBackLayer() {
    // The target is asked for on each call instead of using BackBuffer, so the layer goes to
    // whichever surface the scene is being drawn into.
    Surface* target = Spr_TargetSurface();
    if (!target)
        return;
    // Black goes down first, so the area around a picture smaller than the target holds nothing
    // from the frame before. Without --bg the layer is simply black.
    Surf_Fill(target, nullptr, 0);
    if (TheRun->bg)
        Blt_Normal(target, 0, 0, TheRun->bg, nullptr, 0);
}

// The adventure's scene layers of a battle screen: black, then the capture
// or the live scene.
void DrawSceneLayers() {
    // Compose calls this function directly and OpenMap also installs it as the scene hook, so both
    // ways of drawing the scene give the same layers in the same order.
    Surf_Fill(BackBuffer, nullptr, 0);
    ScreenCapture.Draw();
    ScreenCapture.RenderScene();
}

// The clip area is set anew for each frame, so a narrower one left by earlier drawing cannot cut
// this one. The task sprites come after the scene and so lie on top of it.
void Compose() {
    DD_SetClip(0, 0, 640, 480);
    DrawSceneLayers();
    TASK_DrawSprites();
}

void Print(long f) {
    for (const auto& [name, ref] : TheRun->named) {
        Task* t = TASK_Resolve(ref);
        if (!t) {
            std::printf("%ld %s dead\n", f, name.c_str());
            continue;
        }
        // A live task may have no sprite object. The default-built one then supplies the position,
        // mode and parameters, while scale is printed as 0 0 and frame as -1.
        const SpriteObject* o = SprObj_Get(TASK_SpriteObject(t));
        const SpriteObject none;
        const SpriteObject& v = o ? *o : none;
        // Only objects of type SPROBJ_FRAME print a frame number; any other type gives -1.
        const int frame = o && o->type == SPROBJ_FRAME ? int(o->frame) : -1;
        std::printf("%ld %s live x %d y %d mode 0x%x p1 %d p2 %d scale %d %d frame %d busy %d\n", f,
                    name.c_str(), int(v.x), int(v.y), unsigned(v.mode), int(v.p1), int(v.p2),
                    o ? int(v.scaleX) : 0, o ? int(v.scaleY) : 0, frame, Exec_IsBusy(t, -1));
    }
    if (TheRun->captureUsed)
        std::printf("%ld capture state %d busy %d\n", f, int(ScreenCapture.state),
                    ScreenCapture.IsBusy());
}

bool Dump(const std::string& path) {
    SurfaceDesc desc;
    if (!Surf_Lock(BackBuffer, &desc))
        return false;
    // The layout is read from the green mask. In 5-6-5 green is 0x07E0, which contains bit 0x400;
    // in 5-5-5 it is 0x03E0, which does not. A clear bit therefore means 5-5-5.
    const int ok = Bmp_Write24(path.c_str(), desc.pixels, desc.width, desc.height, desc.pitch,
                               (desc.maskG & 0x400) == 0);
    Surf_Unlock(BackBuffer);
    return ok != 0;
}

// A file that cannot be opened and one that cannot be decoded give the same message and null. The
// surface returned belongs to the caller.
Surface* LoadPicture(const std::string& path) {
    DataStream stream(Host_Utf8ToSjis(path).c_str(), 0);
    Surface* s = stream.IsOpen()
                     ? Surf_LoadBmpStream(&stream, Host_Utf8ToSjis(path).c_str(), 0, nullptr)
                     : nullptr;
    if (!s)
        std::fprintf(stderr, "tesstool: %s is not a BMP picture that can be loaded\n",
                     path.c_str());
    return s;
}

// The battle map of the run: 640 x 480 at 100 %, ground line at the bottom.
bool OpenMap() {
    MapState& m = BattleMap;
    // Starting from a default state means that only the values set below differ from it, whatever
    // the map held before.
    m = MapState();
    m.loaded = 1;
    m.width = 640;
    m.height = 480;
    m.groundLine = 480;
    // The map is exactly as large as the screen, so current, largest and zoomed sizes agree, and
    // the half sizes 320 and 240 are also the centre and the camera's position.
    m.screenW = m.maxW = m.zoomW = 640;
    m.screenH = m.maxH = m.zoomH = 480;
    m.halfW = 320;
    m.halfH = 240;
    m.centreX = m.camX = 320;
    m.centreY = m.camY = 240;
    m.scrollArea = {0, 0, 640, 480};
    // The scene surface is 16 pixels larger each way than the screen, 656 by 496. Failing to get
    // its slot is the one way OpenMap fails; the globals set by then are reset by RunScript's
    // closing steps.
    m.sceneSurfSlot = SurfSlot_Create(640 + 16, 480 + 16, 0);
    MapDraw = MapDrawHooks();
    MapDraw.drawBackLayers = DrawBackLayer;
    Scene_AdvDrawScene = DrawSceneLayers;
    return m.sceneSurfSlot >= 0;
}

int RunScript(const ToolArgs& args) {
    if (args.size() < 2)
        return Usage();
    long frames = 10, seed = 1;
    std::string bgPath;
    std::vector<std::pair<long, std::string>> dumps;
    // Every option takes a value, so the arguments are read in pairs and an option standing last
    // brings the usage text.
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size())
            return Usage();
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "--frames") {
            ok = ParseLong(v, &frames) && frames >= 0;
        } else if (a == "--seed") {
            ok = ParseLong(v, &seed);
        } else if (a == "--bg") {
            bgPath = v;
        } else if (a == "--dump") {
            // The split is at the first colon only, so "5:C:\out.bmp" means frame 5 and the path
            // "C:\out.bmp". An empty path, as in "5:", is refused. The option can be repeated, and
            // each one adds an entry.
            const size_t colon = v.find(':');
            long f = -1;
            ok = colon != std::string::npos && ParseLong(v.substr(0, colon), &f) && f >= 0 &&
                 colon + 1 < v.size();
            if (ok)
                dumps.push_back({f, v.substr(colon + 1)});
        } else {
            ok = false;
        }
        if (!ok)
            return Usage();
    }

    Run run;
    TheRun = &run;
    PacArchive archive;
    std::string name;
    int code = 1;
    if (!Tool_MountBattleSource(args[1], &archive, &name))
        return 1;
    {
        DataStream stream;
        // The script is read through the mounted archive, just like the files it names, so a
        // folder and a PAC work alike.
        if (!stream.OpenEntry(&archive, name.c_str())) {
            std::fprintf(stderr, "tesstool: %s: no readable entry\n", args[1].c_str());
            BattleArchive = nullptr;
            return 1;
        }
        std::string text;
        char buffer[4096];
        // Read gives the number of bytes it put in the buffer, and 0 ends the loop. The count is
        // passed to append because the buffer has no terminator.
        for (uint32_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
            text.append(buffer, got);
        if (!ReadScript(text, &run)) {
            BattleArchive = nullptr;
            return 1;
        }
    }
    if (!Tool_OpenDisplay("565")) {
        BattleArchive = nullptr;
        return 1;
    }
    // The seed is set before the tasks and the script start, so runs with the same seed begin from
    // the same random state.
    Sys_Srand(uint32_t(seed));
    TASK_Init();
    Spr_Init();
    ScreenCapture.Init();
    App_SetGameMode(GM_BATTLE);
    if (!bgPath.empty())
        run.bg = LoadPicture(bgPath);
    // Leaving --bg out is fine, but a picture that was named and cannot be loaded stops the run.
    // code stays 1 until this test has passed, and the closing steps below run either way.
    if ((bgPath.empty() || run.bg) && OpenMap()) {
        code = 0;
        // Both ends are included: --frames 10 prints frames 0 to 10, eleven in all, and --frames 0
        // prints one.
        for (long f = 0; f <= frames && code == 0; ++f) {
            // The whole list is scanned for each frame, so the script need not be sorted by frame.
            // Lines of the same frame are applied in the order they stand in.
            for (const ScriptLine& s : run.lines) {
                if (s.frame == f && !Apply(s))
                    code = 1;
            }
            if (code)
                break;
            // Frame 0 is composed and printed without running anything, so it shows the state the
            // script set up. The tasks run before the sprite animation.
            if (f >= 1) {
                TASK_RunAll();
                SprObj_AnimateAll();
            }
            Compose();
            Print(f);
            // Dumps follow Compose, so they hold this frame's picture. After a failed write the
            // other dumps of the frame are still tried, and then the loop ends because code is no
            // longer 0.
            for (const auto& [at, path] : dumps) {
                if (at == f && !Dump(path)) {
                    std::fprintf(stderr, "tesstool: cannot write %s\n", path.c_str());
                    code = 1;
                }
            }
        }
    }
    // The capture, tasks and sprites end before the surfaces, and the display goes after all of
    // them. The hooks are removed while TheRun is still set, because DrawBackLayer reads it.
    ScreenCapture.Shutdown();
    TASK_FreeAll();
    Spr_Shutdown();
    SurfSlot_ReleaseAll();
    Surf_Release(run.bg);
    BattleArchive = nullptr;
    Scene_AdvDrawScene = nullptr;
    MapDraw = MapDrawHooks();
    BattleMap = MapState();
    DD_Release();
    TheRun = nullptr;
    return code;
}

}  // namespace

// The list is passed on with "run" still at index 0, so RunScript finds the script at index 1.
int Cmd_Task(const ToolArgs& args) {
    if (args.empty() || args[0] != "run")
        return Usage();
    return RunScript(args);
}

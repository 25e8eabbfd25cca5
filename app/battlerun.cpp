/*
 * Turns a battle script into a battle that is stepped frame by frame and printed.
 * App_RunBattleFile parses the whole text into a vector of Command first and only then executes it
 * in order: set-up commands act at once, while a run command sets up the round and calls RunFrame
 * for each of its frames. Exchanges and sounds arrive through two hooks installed for the length
 * of the run. An exchange is printed at once, but sound numbers wait in FrameSounds until the
 * frame's other lines are out. The frame counter, frame limit and after-frame hook are shared with
 * the normal shell loop.
 */
#include "app/battlerun.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "app/runfile.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/chg.h"
#include "battle/frames.h"
#include "battle/hits.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "platform/sound/sound.h"

std::string AppBattleFile;

namespace {

enum CommandKind {
    CMD_MAP,
    CMD_ACTOR,
    CMD_CAMERA_JUMP,
    CMD_CAMERA_FOLLOW,
    CMD_CAMERA_SPEED,
    CMD_SOUND,
    CMD_RUN
};

// One parsed line. The meaning of v depends on kind: an actor fills all five as id, side, set, x
// and y, while "map 3" uses only v[0]. ParseLine gives kind its value before a command is stored,
// so the missing default is never read from the vector.
struct Command {
    CommandKind kind;
    int32_t v[5] = {};
    // Actors: start slot, life, base level, angle, scale, computer, player.
    int32_t slot = -998, life = -1, level = 0, angle = 0, scale = 256;
    bool cpu = false, player = false;
};

// The numbers of words[from .. from + n - 1].
bool Numbers(const std::vector<std::string>& words, size_t from, size_t n, int32_t* out) {
    // The count must match exactly, so surplus words spoil a line: "map 3 4" has three words where
    // from + n is 2.
    if (words.size() != from + n)
        return false;
    for (size_t i = 0; i < n; i++) {
        if (!RunFile_ToInt(words[from + i], &out[i]))
            return false;
    }
    return true;
}

// Takes five numbers in fixed places, then options in any order. A repeated option overwrites the
// earlier one, and options left out keep the defaults of Command.
bool ParseActor(const std::vector<std::string>& w, Command* c) {
    if (w.size() < 6)
        return false;
    for (size_t i = 0; i < 5; i++) {
        if (!RunFile_ToInt(w[1 + i], &c->v[i]))
            return false;
    }
    for (size_t i = 6; i < w.size(); i++) {
        const std::string& key = w[i];
        int32_t* field = key == "slot"    ? &c->slot
                         : key == "life"  ? &c->life
                         : key == "level" ? &c->level
                         : key == "angle" ? &c->angle
                         : key == "scale" ? &c->scale
                                          : nullptr;
        // An option with a value uses up two words, the second skipped by the extra i++. In "actor
        // 0 1 5 100 200 life 300 cpu", life is word 6 and 300 is word 7, so the loop goes on with
        // cpu at word 8.
        if (field) {
            if (i + 1 >= w.size() || !RunFile_ToInt(w[i + 1], field))
                return false;
            i++;
        } else if (key == "cpu") {
            c->cpu = true;
        } else if (key == "player") {
            c->player = true;
        } else {
            return false;
        }
    }
    return true;
}

// Appends at most one command. A blank or comment-only line succeeds without appending; an unknown
// keyword leaves ok false and so fails like a malformed number.
bool ParseLine(const std::string& line, std::vector<Command>* out, bool* blank) {
    // Without a '#', find gives npos and substr keeps the whole line. The mark needs no space
    // before it: "run 60#x" is read as "run 60".
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    *blank = w.empty();
    if (w.empty())
        return true;
    Command c;
    bool ok = false;
    if (w[0] == "map") {
        c.kind = CMD_MAP;
        ok = Numbers(w, 1, 1, c.v);
    } else if (w[0] == "actor") {
        c.kind = CMD_ACTOR;
        ok = ParseActor(w, &c);
    } else if (w[0] == "sound") {
        c.kind = CMD_SOUND;
        ok = Numbers(w, 1, 1, c.v);
    } else if (w[0] == "run") {
        c.kind = CMD_RUN;
        // Zero is accepted: "run 0" still resets the controllers and sets up the round, but steps
        // no frame.
        ok = Numbers(w, 1, 1, c.v) && c.v[0] >= 0;
    } else if (w[0] == "camera" && w.size() >= 2) {
        if (w[1] == "jump") {
            c.kind = CMD_CAMERA_JUMP;
            // The numbers start at word 2 here, because the camera's sub-command takes word 1.
            ok = Numbers(w, 2, 2, c.v);
        } else if (w[1] == "follow") {
            c.kind = CMD_CAMERA_FOLLOW;
            ok = Numbers(w, 2, 1, c.v);
        } else if (w[1] == "speed") {
            c.kind = CMD_CAMERA_SPEED;
            ok = Numbers(w, 2, 3, c.v);
        }
    }
    if (ok)
        out->push_back(c);
    return ok;
}

// Looks the actor up at the moment of the call, so a camera follow line has to come after the line
// that places its actor. An id out of range or an unused slot gives null.
Task* ActorTask(int32_t id) {
    if (id < 0 || id >= MEKA_SLOTS || !MekaSlots[id].inUse)
        return nullptr;
    return TASK_Resolve(MekaSlots[id].task);
}

// The number printed is the sprite object's base frame plus the offset for its direction: base 40
// with offset 2 gives 42. A sum that names no frame in the sprite file is reported as -1, as is an
// object of another type.
int32_t ShownFrame(const Task* t) {
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
    if (!so || so->type != SPROBJ_FRAME)
        return -1;
    uint32_t flip = 0;
    int32_t offset = 0;
    SprObj_GetDirFrame(TASK_MainSprite(t), &flip, &offset);
    const int32_t frame = int32_t(so->frame) + offset;
    return Spr_GetFrame(so->file, frame) ? frame : -1;
}

// " cslot=K": an actor's command-slot state (84 a move from a command
// table), the command slot of another object.
void PrintCommandSlot(const Task* t) {
    const BattleObject* o = t->battle;
    // The slot's value is used only for an actor task whose slot is still in use; otherwise the
    // object's own field is printed.
    const bool actor = t->category == TASK_MEKA && o->slot && o->slot->inUse;
    std::printf(" cslot=%d", int(actor ? o->slot->cmdSlot : o->cmdSlot));
}

// " pad=0xPP fl=W0:W1:W2": the raw pad bits of the object's input record in
// this frame (a computer actor's forced mask; 0 without a record) and the
// three words of its status flags.
void PrintPadAndFlags(const Task* t) {
    const BattleObject* o = t->battle;
    std::printf(" pad=0x%02X fl=%08X:%08X:%08X", unsigned(o->input ? Inp_History(o->input, 0) : 0),
                unsigned(Flag_Word(t, 0)), unsigned(Flag_Word(t, 1)), unsigned(Flag_Word(t, 2)));
}

// The object's move gauges (its actor slot's; 0 without one), 1/4096.
void PrintGauges(const BattleObject* o) {
    const bool slot = o->slot && o->slot->inUse;
    std::printf(" red=%d blue=%d", slot ? int(o->slot->gauges.red) : 0,
                slot ? int(o->slot->gauges.blue) : 0);
}

// Each resolved exchange: attacker, victim, kind, damage and the victim's
// life after it.
void PrintHit(Task* a, Task* v, int32_t kind, int32_t damage, int32_t life) {
    // Called from inside the battle pass, so hit lines come before the obj lines of the same
    // frame. The counter has already been raised for this frame, and a and v are the same task
    // indices that the obj lines print as task=.
    std::printf("%u hit a=%d v=%d kind=%d dmg=%d life=%d\n", AppFrameCount, int(a->index),
                int(v->index), int(kind), int(damage), int(life));
}

void PrintFrame(uint32_t f) {
    // Follows the index links of the active list; a negative index ends it. Tasks that are
    // inactive or carry no battle object are passed over.
    for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
        Task* t = TASK_DATA[i];
        const BattleObject* o = t->active ? t->battle : nullptr;
        if (!o)
            continue;
        const LifeBlock* lb = Bat_ObjGetVitality(t);
        const TaskPoint& p = t->position->now;
        std::printf(
            "%u obj task=%d cat=%d slot=%d set=%d move=%d step=%d block=%d x=%d y=%d h=%d "
            "life=%d/%d spr=%d",
            f, int(t->index), int(t->category), o->slot ? int(o->slotNo) : -1, int(o->set),
            int(o->moveNo), int(o->stepIndex), int(o->blockNo), int(p.x), int(p.y), int(p.z),
            int(lb->life), int(lb->max), int(ShownFrame(t)));
        PrintCommandSlot(t);
        PrintGauges(o);
        PrintPadAndFlags(t);
        std::printf("\n");
    }
    std::printf("%u cam x=%d y=%d zoom=%d\n", f, int(BattleMap.centreX), int(BattleMap.centreY),
                int(BattleMap.zoom));
}

// The battle sounds started in the current frame, in order.
std::vector<int32_t> FrameSounds;

// Only gathers the number, as sounds start in the middle of the battle pass while their lines
// belong after the cam line.
void WatchSound(int32_t id) {
    FrameSounds.push_back(id);
}

void PrintSounds(uint32_t f) {
    for (int32_t id : FrameSounds)
        std::printf("%u se %d\n", f, int(id));
    FrameSounds.clear();
}

// The time the next frame is due, 0 before the first.
uint32_t NextFrameDue = 0;

// One frame of the run, paced at the frame period: the window's messages,
// the scripted input and the poll, the battle frame without the adventure
// update, the frame's output. False once the window is closed or the frame
// limit of --frames is reached.
bool RunFrame() {
    // The value outlives a single run command, so a second run continues on the same time grid.
    if (NextFrameDue == 0)
        NextFrameDue = Host_TimeMs();
    Host_WaitUntil(NextFrameDue);
    // The period is added to the due time, not to the current time, so one late frame does not
    // shift those after it. From 1000 with a period of 16, frames are due at 1000, 1016 and 1032.
    NextFrameDue += FramePeriod;
    HostMsg msg;
    while (Host_PeekMessage(&msg)) {
        // A zero result means the quit message has been taken off the queue. It is posted again
        // with its code, so that it is still there for whoever reads messages next.
        if (!Host_GetMessage(&msg)) {
            Host_PostQuitMessage(int(msg.wParam));
            return false;
        }
        Host_DispatchMessage(msg);
    }
    const uint64_t start = Host_RealMicros();
    // Raised before the script and the poll, so that scripted input, trace and printed lines all
    // use the same number for this frame.
    AppFrameCount++;
    Host_SetTraceFrame(AppFrameCount);
    Host_InputRunScript(AppFrameCount);
    Inp_Poll(&GameInput, 1, 0xFFFF);
    // Each frame is drawn, unlike in the shell's idle loop, which may skip drawing to catch up.
    SkipDraw = 0;
    SkipFlag = 0;
    App_RunBattleFrame();
    Dbg_Update();
    Snd_Pump();
    Host_FrameTime(AppFrameCount, Host_RealMicros() - start);
    PrintFrame(AppFrameCount);
    PrintSounds(AppFrameCount);
    if (App_AfterFrame)
        App_AfterFrame();
    // A limit of 0 means none. With a limit of 3, the third frame is still run and printed before
    // false ends the run.
    return !(AppOptions.closeAfterFrames && AppFrameCount >= AppOptions.closeAfterFrames);
}

void Execute(const Command& c) {
    switch (c.kind) {
        case CMD_MAP:
            // A map that fails to load is reported and its view is left alone, but the commands
            // after it still execute.
            if (!MAP_Load(c.v[0])) {
                std::fprintf(stderr, "tessaline: map %d is not loaded\n", int(c.v[0]));
                break;
            }
            MAP_OpenView(0, 0, 640, 480, 1000, 1000);
            MAP_SetScrollArea(0);
            MAP_JumpTo(320, 240);
            break;
        case CMD_ACTOR: {
            const int32_t id = c.v[0], side = c.v[1], set = c.v[2];
            // The set's resources are requested before the actor that uses them is placed.
            Meka_LoadRes(set);
            if (!MEKA_Set(side, id, set, c.level, c.cpu ? 1 : 0, c.v[3], c.v[4], c.angle, c.scale,
                          c.slot, c.life, 0, 0))
                std::fprintf(stderr, "tessaline: actor %d is not placed\n", int(id));
            if (c.player) {
                BattleWorld.playerSlot = id;
                BattleWorld.playerSet = set;
            }
            break;
        }
        case CMD_CAMERA_JUMP:
            MAP_JumpTo(c.v[0], c.v[1]);
            break;
        case CMD_CAMERA_FOLLOW:
            MAP_SetFocusMeka(ActorTask(c.v[0]));
            break;
        case CMD_CAMERA_SPEED:
            MAP_SetScrollSpeed(c.v[0], c.v[1], c.v[2]);
            break;
        case CMD_SOUND:
            Se_Load(c.v[0]);
            break;
        // Run lines are handled in App_RunBattleFile, which has to watch for the end of the run
        // between frames.
        case CMD_RUN:
            break;
    }
}

}  // namespace

int App_RunBattleFile(const char* path) {
    std::string text;
    if (!RunFile_Read(path, &text)) {
        std::fprintf(stderr, "tessaline: cannot read %s\n", path);
        return 2;
    }
    std::vector<Command> commands;
    std::istringstream lines(text);
    int lineNo = 0;
    for (std::string line; std::getline(lines, line);) {
        lineNo++;
        // getline splits at '\n' only. In a file with CRLF line ends the '\r' would otherwise show
        // up in the bad-line message.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        bool blank = false;
        if (!ParseLine(line, &commands, &blank)) {
            std::fprintf(stderr, "tessaline: %s:%d: bad line: %s\n", path, lineNo, line.c_str());
            return 2;
        }
    }

    std::printf("0 db obj=%d grp=%d se=%d vgrp=%d map=%d\n", int(DbRoot.objCount),
                int(DbRoot.grpCount), int(DbRoot.se ? DbRoot.se->count : 0),
                int(DbRoot.voice ? DbRoot.voice->count : 0), int(DbRoot.mapCount));
    // The battle runs by itself: the adventure (and its first script) does
    // not.
    void (*const adventure)() = App_AdventureUpdate;
    App_AdventureUpdate = nullptr;
    App_SetGameMode(GM_BATTLE);
    HitHooks.onExchange = PrintHit;
    Se_PlayWatcher = WatchSound;
    bool more = true;
    for (const Command& c : commands) {
        // Once a frame has ended the run, the remaining commands are dropped, set-up lines
        // included.
        if (!more)
            break;
        if (c.kind != CMD_RUN) {
            Execute(c);
            continue;
        }
        // Done for each run line, so a file with two of them sets up the round twice.
        Bat_ResetSpeed();
        Bat_ResetBrightness();
        Bat_ResetZoom();
        Bat_SetupRound();
        for (int32_t n = 0; n < c.v[0] && more; n++)
            more = RunFrame();
    }
    std::fflush(stdout);
    // The hooks point at functions that print or gather for this run, so they are taken out before
    // control returns to the shutdown.
    HitHooks.onExchange = nullptr;
    Se_PlayWatcher = nullptr;
    FrameSounds.clear();
    App_AdventureUpdate = adventure;
    return 0;
}

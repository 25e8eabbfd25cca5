// The adventure's side of the script machine: loading scripts and jumping to
// labels, the per-frame test of the script's wait, and the host commands 0
// to 93.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "adv/advgame.h"
#include "adv/archives.h"
#include "adv/backlog.h"
#include "adv/battlecommands.h"
#include "adv/config.h"
#include "adv/hintobjects.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/screenclasses.h"
#include "adv/scriptvm.h"
#include "adv/sound.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/host/host_files.h"
#include "platform/input/input.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/io/sjis.h"

namespace {

// Instructions one frame may run: a script without waits runs on until it
// stops, and one that loops without end must not hang the frame loop.
constexpr uint64_t kStepsPerFrame = 1000000;

// Both counts are taken from the arrays themselves, so the range tests follow when an array in
// Config changes its size. They are signed like the script values they are compared with.
constexpr int32_t kSystemVarCount = sizeof Config.SystemVars / sizeof Config.SystemVars[0];
constexpr int32_t kSceneCount = sizeof Config.sceneSeen / sizeof Config.sceneSeen[0];

// Read marks are kept for labels 0 to 31 of the first 64 scripts.
constexpr int32_t kMarkScripts = 64;
// Also the bound for the second index of Config.ReadMarks; ExecCommand tests both limits before it
// touches the table.
constexpr int32_t kMarkLabels = 32;

// Just reports. The message promises that nothing was done, so a caller must leave its command
// without any change after this.
void OutOfRange(int32_t command, const char* what, int32_t value) {
    Sys_DebugPrint("command %d: %s %d is out of range; nothing done", command, what, value);
}

// Accepts 0 to count - 1: with a count of 32, 31 passes while 32 and -1 are reported and refused.
// Callers put it first in a condition, so that && or || keeps a bad value from being used as an
// index.
bool InRange(int32_t command, const char* what, int32_t value, int32_t count) {
    if (value >= 0 && value < count)
        return true;
    OutOfRange(command, what, value);
    return false;
}

// The words a script hands a screen class for its places and sizes are
// kept within 2^30 either way, so that the class's own sums on them (a
// place plus a size or an offset) fit; such a place is far off the screen.
constexpr int32_t kWordLimit = 1 << 30;

// Unlike InRange this lets the command go on with a changed value. Both limits are allowed: 640
// comes back untouched and unreported, 2000000000 comes back as 1073741824 and -2000000000 as
// -1073741824.
int32_t Bounded(int32_t command, const char* what, int32_t value) {
    if (value >= -kWordLimit && value <= kWordLimit)
        return value;
    const int32_t kept = value < 0 ? -kWordLimit : kWordLimit;
    Sys_DebugPrint("command %d: %s %d is kept at %d", command, what, value, kept);
    return kept;
}

// A copy into a fixed field, cut at a character boundary; the rest of the
// field is zero.
void CopyText(char* dst, size_t size, const char* src) {
    // Clearing first and copying at most size - 1 bytes leaves a zero at the end of the field. The
    // size must be at least 1, and src must not point into dst, because the field is wiped before
    // src is read.
    std::memset(dst, 0, size);
    const size_t n = Sjis_FitLength(src, size - 1);
    std::memcpy(dst, src, n);
}

// A press outside the window does not count, so clicking elsewhere cannot end a pause, a movie or
// a confirm box.
bool LeftClickInWindow() {
    return (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow();
}

bool APressed() {
    return (GameInput.pressed & BTN_A) != 0;
}

// After a map selection or a choice.
void ApplySelectionRule(AdventureGame* game) {
    // rememberedState was taken by command 12, 14 or 15 before the selection switched to
    // SYS_NORMAL. With the option on it is overwritten too, because command 97 and the end of a
    // character selection restore it later and would otherwise bring the old state back.
    if (Config.optResetAfterSelect) {
        Adv_SetSystemState(SYS_NORMAL);
        game->rememberedState = SYS_NORMAL;
    } else {
        Adv_SetSystemState(game->rememberedState);
    }
}

// The values that commands 75, 77 and 79 return, also while replayed.
int32_t GetterValue(int32_t command, const ScriptValue* args, bool report) {
    // Read before the command is looked at, so args must have a first entry even for a command
    // without arguments.
    const int32_t a0 = args[0].value;
    // In a replay every command comes through here: 75, 77 and 79 give their current value, the
    // others fall to the default and give 0. The report flag is off then, so a bad index is not
    // reported a second time.
    switch (command) {
        case 75:
            if (a0 >= 0 && a0 < GAMEVAR_COUNT)
                return Save.GameVars[a0];
            if (report)
                OutOfRange(command, "game variable", a0);
            return 0;
        case 77:
            if (a0 >= 0 && a0 < kSystemVarCount)
                return Config.SystemVars[a0];
            if (report)
                OutOfRange(command, "system variable", a0);
            return 0;
        case 79:
            return Config.difficulty;
        default:
            return 0;
    }
}

// The retry file of a staged battle (slot 109, waiting for the battle
// start): written just before the fight starts, so that a lost fight can
// be retried from there; loading it starts the battle again.
void SaveBattleRetry() {
    Adv_SaveGameAs(SAVE_RETRY_BATTLE, WAIT_BATTLE_START);
}

// Commands 96 and 97 set the system state around their battle function;
// the other battle commands only run theirs (adv/battlecommands.h).
int32_t BattleCommand(AdventureGame* game, int32_t command, const ScriptValue* args) {
    int32_t v[ADV_BATTLE_ARGS];
    // Copies the full thirteen values whatever the script passed, so args must have at least that
    // many entries. Texts are left behind, as battle commands take integers.
    for (int i = 0; i < ADV_BATTLE_ARGS; ++i)
        v[i] = args[i].value;
    switch (command) {
        case 96:
            // The state is settled before the retry file is requested, and the file before the
            // battle function runs, so it belongs to the moment before the fight.
            ApplySelectionRule(game);
            SaveBattleRetry();
            Adv_BattleCommand(command, v);
            // charSelDone is set by command 15 and cleared by 97. Still 0 here means that no
            // character selection led to this battle, so a choice file on disk belongs to an
            // earlier one and is deleted; otherwise a retry could go back to the wrong choice.
            if (Save.charSelDone == 0) {
                char retry[32];
                Save_SlotPath(SAVE_RETRY_CHOICE, retry, sizeof retry);
                // The path is passed as an argument to "%s" and not as the format itself, so a
                // percent sign in it stays plain text.
                Host_DeleteFile(Path_Make("%s", retry));
            }
            return 0;
        case 97:
            // Ends the validity of the character selection, so that the next battle without one
            // deletes the choice file in command 96.
            Save.charSelDone = 0;
            Adv_BattleCommand(command, v);
            Adv_SetSystemState(game->rememberedState);
            return 0;
        default:
            return Adv_BattleCommand(command, v);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Scripts.

int32_t AdventureGame::LoadScript(const char* name, int32_t label) {
    // Opening comes before any change to Save: without a machine, without a name or when Open
    // fails, the recorded script, label and counters stay as they were. The result is 0 in each
    // case, success included.
    if (!AdvScript || !name || !AdvScript->Open(AdvArchive, name))
        return 0;
    CopyText(Save.scriptName, sizeof Save.scriptName, name);
    // A name missing from ScriptInfo leaves -1. The script still runs, but ExecCommand then keeps
    // no read marks for it.
    Save.scriptIndex = -1;
    for (int32_t i = 0; i < SCRIPTINFO_COUNT; ++i) {
        if (Sjis_EqualNoCase(ScriptInfo[i].file, name)) {
            Save.scriptIndex = i;
            break;
        }
    }
    // Has to follow the search above, since JumpLabel looks at the new scriptIndex to decide about
    // its message.
    JumpLabel(label);
    return 0;
}

// Moves the machine and restarts the count of commands from the label. Script, label and
// commandCount together describe a place in the story, so they must change together. With both
// counters at 0 the next command gets number 1, which is above commandCount, and therefore runs
// instead of being replayed.
int32_t AdventureGame::JumpLabel(int32_t label) {
    if (AdvScript)
        AdvScript->JumpToLabel(label);
    Save.scriptLabel = label;
    CommandCounter = 0;
    Save.commandCount = 0;
    // Decides just about the debug message; the jump is already done. A script outside the marked
    // range is passed over quietly, since none of its labels has marks.
    if (Save.scriptIndex >= 0 && Save.scriptIndex < kMarkScripts &&
        (label < 0 || label >= kMarkLabels))
        Sys_DebugPrint("read marks are kept for labels 0 to %d: label %d keeps none",
                       kMarkLabels - 1, label);
    return 0;
}

// The machine calls this for a host command, and its result goes back to the script. Without a
// game the command is traced and answered with 0, so a script can be run through without effects.
int32_t AdvScriptVM::OnCommand(int32_t command) {
    if (!AdvGame) {
        Host_Trace("cmd", DescribeCommand(command));
        return 0;
    }
    return AdvGame->ExecCommand(command, Arguments(), ArgumentCount());
}

// First tests whether the current wait is over, then runs the script until a command sets a new
// wait, the script ends or the budget is spent. A wait that ends here lets the script go on in the
// same call, without a lost frame.
void AdventureGame::UpdateScript() {
    // 1. Has the reason of the wait gone?
    bool ends = false;
    switch (ScriptWaitState) {
        case WAIT_TRANSITION:
            ends = CurrentTransition == nullptr;
            break;
        case WAIT_STAND_SHOW: {
            // An empty slot (the picture never came) ends the wait.
            const bool valid = waitStand >= 0 && waitStand < STAND_SLOT_COUNT;
            // The range test stands first, so that a bad waitStand never indexes StandSlots; such
            // a slot ends the wait, as there is nothing to watch.
            ends = !valid || !StandSlots[waitStand] || StandSlots[waitStand]->state == STAND_SHOWN;
            break;
        }
        case WAIT_STAND_HIDE:
            ends = waitStand < 0 || waitStand >= STAND_SLOT_COUNT || !StandSlots[waitStand];
            break;
        case WAIT_WINDOW_OPEN:
            // Without a window this wait would not end here, which is why command 68 enters it
            // just when MessageWindowObj is set.
            ends = MessageWindowObj && MessageWindowObj->state == 1;
            break;
        case WAIT_WINDOW_CLOSE:
            ends = MessageWindowObj == nullptr;
            break;
        case WAIT_MUSIC:
            // For this wait waitFrames holds no frame count. Command 90 sets it to -1 to wait
            // until the music layer is empty; command 93 stores a position that is compared with
            // GetPositionMs, so 5000 means five seconds into the track.
            if (waitFrames < 0)
                ends = ObjManager == nullptr || ObjManager->LayerEmpty(LAYER_BGM);
            else  // without a player or its sound nothing can reach the position
                ends = !CurrentBgm || !CurrentBgm->HasSound() ||
                       CurrentBgm->GetPositionMs() >= waitFrames;
            break;
        case WAIT_MOVIE:
            if (CurrentMovieScene) {
                // The input kills the scene but does not end the wait. That happens in a later
                // test, once CurrentMovieScene is null, so the script does not go on beside a
                // movie that is still there.
                if (LeftClickInWindow() || (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) ||
                    APressed())
                    CurrentMovieScene->Kill();
            } else {
                ends = true;
            }
            break;
        case WAIT_SHAKE:
            // The power is tested and not shakeLeft, because an endless shake has shakeLeft 0 from
            // its start. Such a shake holds the script until something sets the power to 0.
            ends = shakePower == 0;
            break;
        case WAIT_WAVE:
            // A wave without a time, or one set while skipping, has both numbers at 0, so this
            // holds at the first test. Zoom, brightness and background scroll work the same way.
            ends = waveTick == waveFrames;
            break;
        case WAIT_ZOOM:
            ends = zoomTick == zoomFrames;
            break;
        case WAIT_BRIGHTNESS:
            ends = brightTick == brightFrames;
            break;
        case WAIT_PAUSE:
            // The count is taken down once per test, so 3 ends the pause at the third. A pause
            // that starts at 0 is not ended by the count and is left to the input or the skip
            // below.
            if (waitFrames > 0 && --waitFrames == 0)
                ends = true;
            // waitMode 0 can be cut short by click, button, wheel or skip. Mode 1 ignores the
            // player's input but still yields to SkipFlag, and mode 2 yields to neither and runs
            // its full time.
            if (waitMode == 0 && (LeftClickInWindow() || APressed() || wheelStep < 0))
                ends = true;
            if (waitMode != 2 && SkipFlag)
                ends = true;
            break;
        case WAIT_MAP_SELECT:
            // The map object going away is the signal that a place was picked; the state from
            // before command 12 comes back with it, or SYS_NORMAL if the option says so.
            if (!CurrentSelectMap) {
                ends = true;
                ApplySelectionRule(this);
            }
            break;
        case WAIT_CHOICE:
            if (!CurrentChoiceList) {
                ends = true;
                // Emptied so that the next choice list does not show texts left over from this
                // one; command 13 fills them again.
                for (auto& text : Save.choiceText)
                    text[0] = '\0';
                ApplySelectionRule(this);
            }
            break;
        case WAIT_CHAR_SELECT:
            // Restores the state directly and leaves optResetAfterSelect aside here; that rule is
            // applied when command 96 runs the battle.
            if (!CurrentSelectCharacter) {
                ends = true;
                Adv_SetSystemState(rememberedState);
            }
            break;
        // With no text object there is nothing to watch, so the wait ends instead of holding the
        // script for good.
        case WAIT_LINE_SHOWN:
            // The line is shown when its last character has begun to appear,
            // or, when it started a voice, when the voice has ended.
            if (const TextObject* text = static_cast<const TextObject*>(MessageTextObj))
                ends = text->voiceStarted ? !Adv_VoicePlaying() : text->IsLastGlyphStarted();
            else
                ends = true;
            break;
        case WAIT_CHAPTER:
            ends = CurrentChapterTitle == nullptr;
            break;
        case WAIT_CONFIRM_BOX:
            // The pointer is dropped together with Close, so the script goes on at once and does
            // not wait for the box to leave the screen.
            if (LeftClickInWindow() || APressed()) {
                if (CurrentConfirmBox)
                    CurrentConfirmBox->Close();
                CurrentConfirmBox = nullptr;
                ends = true;
            }
            break;
        case WAIT_BG_SCROLL:
            ends = bgTick == bgFrames;
            break;
        // Waits without a case, such as WAIT_MESSAGE, WAIT_SOUND, WAIT_SLOT_LIST, WAIT_GAME_OVER
        // and WAIT_STOPPED, are not ended here; other code has to set WAIT_RUNNING for them.
        default:
            break;
    }
    if (ends)
        Adv_SetWaitState(WAIT_RUNNING);

    // 2. Loading holds the script.
    if ((SystemState & (SYS_LOADING | SYS_LOAD_RESTART)) || ScriptWaitState != WAIT_RUNNING)
        return;
    if (!AdvScript)
        return;
    // 3. Run while nothing makes it wait.
    uint64_t budget = kStepsPerFrame;
    // The wait state is read again on every pass, because commands run inside RunLimited come back
    // through ExecCommand and may have set a wait.
    while (ScriptWaitState == WAIT_RUNNING && budget > 0) {
        uint64_t used = 0;
        const int r = AdvScript->RunLimited(budget, &used);
        // The budget is unsigned, so a plain subtraction could wrap round: with 10 left and 12
        // used it would become a huge number instead of 0.
        budget -= used < budget ? used : budget;
        // 0 means that the script has come to its end. The stopped state keeps later frames from
        // running it again until other code starts it.
        if (r == 0) {
            Adv_SetWaitState(WAIT_STOPPED);
            break;
        }
        if (r < 0)
            break;  // the steps of this frame are spent; on in the next
    }
}

// ---------------------------------------------------------------------------
// Commands.

int32_t AdventureGame::ExecCommand(int32_t command, const ScriptValue* args, int32_t argc) {
    // 1, 2. A command re-run after a load has no effect; the getters answer
    // as in normal play, so that the same branches are taken.
    ++CommandCounter;
    // CommandCounter counts the commands met since the label, Save.commandCount those that took
    // effect. With a loaded count of 5 and the counter starting at 0, commands 1 to 5 are replayed
    // and the sixth runs and raises the count to 6. In normal play the two grow side by side.
    if (CommandCounter <= Save.commandCount) {
        Host_Trace("replay", ScriptVM::Describe(command, args, argc));
        return GetterValue(command, args, false);
    }
    Host_Trace("cmd", ScriptVM::Describe(command, args, argc));
    // 3. The read mark of the label.
    ++Save.commandCount;
    // The count was raised just before, so the mark includes the command about to run. This comes
    // before the switch because commands 80 and 81 change script, label and count.
    if (Save.scriptIndex >= 0 && Save.scriptIndex < kMarkScripts && Save.scriptLabel >= 0 &&
        Save.scriptLabel < kMarkLabels) {
        int32_t& mark = Config.ReadMarks[Save.scriptIndex][Save.scriptLabel];
        // The mark grows but does not shrink: going through a label again with a mark of 12 and a
        // count of 5 leaves 12.
        if (mark < Save.commandCount)
            mark = Save.commandCount;
    }
    // 4.
    if (command < 0 || command > ADV_COMMAND_LAST)
        return 0;

    // Neither helper looks at argc, which serves the trace alone. args must therefore reach as far
    // as the highest index used below, which is 16 in command 22.
    auto a = [args](int i) { return args[i].value; };
    auto s = [args](int i) { return args[i].text; };
    // Two opposite readings of a wait argument: with waitUnless 0 means wait, as in the
    // transitions 28 to 54, and with waitIf any other value means wait, as in the effects 55 to
    // 61. Mixing them up turns a script's meaning round.
    auto waitUnless = [](int32_t noWait, uint32_t value) {
        if (noWait == 0)
            Adv_SetWaitState(value);
    };
    auto waitIf = [](int32_t wait, uint32_t value) {
        if (wait != 0)
            Adv_SetWaitState(value);
    };

    switch (command) {
        case 0:
            // The title stops the script until a new game; without it the
            // script goes on.
            if (ScreenObject* title = Screen_New(SCREEN_TITLE)) {
                ObjectParams p;
                p.w[1] = 1;
                Adv_AddObject(title, &p);
                Adv_SetSystemState(SYS_TITLE);
                Adv_SetWaitState(WAIT_STOPPED);
            }
            break;
        case 1:
            Adv_RemoveBackground();
            Adv_SetSystemState(SYS_TITLE);
            break;
        case 2:
            // The quit is posted as a message, so the program still runs for a while; stopping the
            // script keeps it from going on meanwhile.
            Host_PostQuitMessage(0);
            Adv_SetWaitState(WAIT_STOPPED);
            break;
        case 3:
            // As in the other commands that open a screen, the wait is set just when there is an
            // object; otherwise the script would wait for a screen that never came.
            if (ScreenObject* obj = Screen_New(SCREEN_GAME_OVER)) {
                Adv_AddObject(obj, nullptr);
                Adv_SetWaitState(WAIT_GAME_OVER);
            }
            break;
        // These have no effect but are still counted above, so they take part in read marks and in
        // the replay after a load.
        case 4:
        case 17:
        case 18:
            break;
        case 5:
            if (ScreenObject* obj = Screen_New(SCREEN_MOVIE)) {
                ObjectParams p;
                p.SetName(s(0));
                p.w[8] = a(1);
                p.w[9] = a(2);
                Adv_AddObject(obj, &p);
                Adv_SetWaitState(WAIT_MOVIE);
            }
            break;
        case 6:
            // Both values must be in place before UpdateScript tests the pause. waitMode is
            // explained at that test.
            waitFrames = Adv_TimeToFrames(a(0));
            waitMode = a(1);
            Adv_SetWaitState(WAIT_PAUSE);
            break;
        case 7:
            // Covers music that is still in the layer although CurrentBgm no longer points to it.
            // LayerEmpty is asked first because front() on an empty layer would be invalid.
            if (!CurrentBgm && ObjManager && !ObjManager->LayerEmpty(LAYER_BGM))
                ObjManager->Layer(LAYER_BGM).front()->Kill();
            Adv_ShowLoadingScreen();
            break;
        case 8:
        case 9:
            if (cursor) {
                if (command == 8)
                    cursor->Show();
                else
                    cursor->Hide();
            }
            break;
        case 10:
            SaveBarEnabled = 1;
            break;
        case 11:
            SaveBarEnabled = 0;
            break;
        case 12:
        case 14:
        case 15: {
            // The selection's data go into Save before the screen is added and before the retry
            // file is requested below. charSelDone tells command 96 that this file belongs to the
            // coming battle.
            if (command == 15) {
                Save.charSelMask = a(0);
                Save.charSelCount = a(1);
                Save.charSelDone = 1;
            }
            // The screen and its wait are picked by the same tests, so a further command sharing
            // this block has to be added to both.
            const int32_t id = command == 12   ? SCREEN_SELECT_MAP
                               : command == 14 ? SCREEN_CHOICE_LIST
                                               : SCREEN_SELECT_CHARACTER;
            const uint32_t wait = command == 12   ? WAIT_MAP_SELECT
                                  : command == 14 ? WAIT_CHOICE
                                                  : WAIT_CHAR_SELECT;
            if (ScreenObject* obj = Screen_New(id)) {
                Adv_AddObject(obj, nullptr);
                // A choice list without a text went at once.
                if (command != 14 || CurrentChoiceList)
                    Adv_SetWaitState(wait);
            }
            ClearHover();
            // Must be read before the next line sets SYS_NORMAL; the other way round the end of
            // the selection would restore SYS_NORMAL and lose the earlier state.
            rememberedState = SystemState;
            Adv_SetSystemState(SYS_NORMAL);
            if (command == 14 && !CurrentChoiceList) {
                // No list to wait on: what the end of the wait does, at once.
                for (auto& text : Save.choiceText)
                    text[0] = '\0';
                ApplySelectionRule(this);
            }
            // A map is saved automatically once per loaded script: the flag is set before the save
            // is requested, and command 80 clears it. Saving stands last in the block, after the
            // wait and the state have been set.
            if (command == 12 && Config.optAutoSaveMap && Save.mapAutoSaved == 0) {
                Save.mapAutoSaved = 1;
                Adv_AutoSave(-1);
            } else if (command == 14 && Config.optAutoSaveChoice) {
                Adv_AutoSave(-1);
            } else if (command == 15) {
                // "Retry from the earlier point" comes back to this choice.
                Adv_SaveGame(SAVE_RETRY_CHOICE);
            }
            break;
        }
        case 13:
            // Fills one line of the list that command 14 opens, so it must run before it. A text
            // that is too long is cut to the field.
            if (InRange(command, "choice", a(0), CHOICE_COUNT))
                CopyText(Save.choiceText[a(0)], CHOICE_TEXT_SIZE, s(1));
            break;
        case 16:
            // The first argument picks the action: 0 records the chapter, and saves automatically
            // unless the chapter is 0; 1 shows the title and 2 the eye catch. Other values do
            // nothing.
            if (a(0) == 0) {
                Save.chapter = a(1);
                if (a(1) != 0 && Config.optAutoSaveChapter)
                    Adv_AutoSave(-1);
            } else if (a(0) == 1 || a(0) == 2) {
                if (ScreenObject* obj =
                        Screen_New(a(0) == 1 ? SCREEN_CHAPTER_TITLE : SCREEN_EYE_CATCH)) {
                    ObjectParams p;
                    p.w[1] = a(1);
                    Adv_AddObject(obj, &p);
                    Adv_SetWaitState(WAIT_CHAPTER);
                }
            }
            break;
        case 19:
            if (ScreenObject* obj = Screen_New(SCREEN_TRIAL_RESULT)) {
                Adv_AddObject(obj, nullptr);
                Adv_SetWaitState(WAIT_STOPPED);
            }
            break;
        case 20: {
            // An earlier box is closed first, because the pointer is about to be overwritten and
            // nothing here could close that box afterwards.
            if (CurrentConfirmBox)
                CurrentConfirmBox->Close();
            ObjectParams p;
            p.SetName(s(0));
            CurrentConfirmBox = Adv_AddObject(new ConfirmBox, &p);
            Adv_SetWaitState(WAIT_CONFIRM_BOX);
            Adv_PlaySystemSe(4);
            break;
        }
        case 21:
            // The scenario's slot list for saving; the script waits until the
            // player leaves it.
            OpenSlotList(0);
            if (SystemBarObject)
                SystemBarObject->Show();
            Adv_SetWaitState(WAIT_SLOT_LIST);
            Adv_SetSystemState(SYS_SLOT_LIST);
            break;
        case 22:
            if (!InRange(command, "picture slot", a(0), PICTURE_SLOT_COUNT))
                break;
            // The kind is added to SCREEN_STAFF_ANI_KEEPER to get the screen's number, so the
            // fifteen picture classes must keep consecutive numbers in that order.
            if (a(1) < 0 || a(1) > 14) {
                OutOfRange(command, "picture kind", a(1));
                break;
            }
            // A slot in use is left as it is; the script has to empty it with command 23 before it
            // can show another picture there.
            if (PictureSlots[a(0)])
                break;
            if (ScreenObject* obj = Screen_New(SCREEN_STAFF_ANI_KEEPER + a(1))) {
                ObjectParams p;
                // Arguments 2 to 16 land in words 8 to 22, so argument 2 is w[8] and argument 16
                // is w[22].
                for (int i = 0; i < 15; ++i)
                    p.w[8 + i] = Bounded(command, "picture word", a(2 + i));
                PictureSlots[a(0)] = Adv_AddObject(obj, &p);
            }
            break;
        case 23:
            // A negative slot closes all pictures. Each pointer is cleared right after Close, so
            // the slot can be filled again at once.
            if (a(0) < 0) {
                for (ScreenObject*& slot : PictureSlots) {
                    if (slot)
                        slot->Close();
                    slot = nullptr;
                }
            } else if (InRange(command, "picture slot", a(0), PICTURE_SLOT_COUNT)) {
                if (PictureSlots[a(0)])
                    PictureSlots[a(0)]->Close();
                PictureSlots[a(0)] = nullptr;
            }
            break;
        case 24:
            if (InRange(command, "picture slot", a(0), PICTURE_SLOT_COUNT) && PictureSlots[a(0)])
                PictureSlots[a(0)]->MoveTo(Bounded(command, "place", a(1)),
                                           Bounded(command, "place", a(2)));
            break;
        case 25:
            if (a(0) >= VISUALINFO_COUNT) {
                OutOfRange(command, "visual", a(0));
                break;
            }
            // The old background goes before the new one is set. The number and its four
            // parameters are then recorded in Save, and the place goes back to 0, 0 so that an
            // earlier move does not carry over.
            Adv_RemoveBackground();
            Save.bgLevel = 100;
            SetBackground(a(0), a(1), a(2), a(3), a(4));
            Save.background = a(0);
            for (int i = 0; i < 4; ++i)
                Save.bgParams[i] = a(1 + i);
            bgX = bgY = 0;
            break;
        case 26:
            Adv_RemoveBackground();
            break;
        case 27:
            bgX = a(0);
            bgY = a(1);
            break;
        case 28:
            // 28 to 31 are short forms of 32 to 35 with fixed values for the three middle
            // arguments, so the wait flag moves from argument 4 to argument 1. 41 and 42 form the
            // same kind of pair.
            FadeFromBlack(a(0), 100, 320, 240, 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 29:
            FadeToBlack(a(0), 100, 320, 240, 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 30:
            FadeFromWhite(a(0), 100, 320, 240, 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 31:
            FadeToWhite(a(0), 100, 320, 240, 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 32:
            FadeFromBlack(a(0), a(1), a(2), a(3), 1);
            waitUnless(a(4), WAIT_TRANSITION);
            break;
        case 33:
            FadeToBlack(a(0), a(1), a(2), a(3), 1);
            waitUnless(a(4), WAIT_TRANSITION);
            break;
        case 34:
            FadeFromWhite(a(0), a(1), a(2), a(3), 1);
            waitUnless(a(4), WAIT_TRANSITION);
            break;
        case 35:
            FadeToWhite(a(0), a(1), a(2), a(3), 1);
            waitUnless(a(4), WAIT_TRANSITION);
            break;
        case 36:
            MosaicFromBlack(a(0), 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 37:
            MosaicToBlack(a(0), 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 38:
            MosaicFromWhite(a(0), 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 39:
            MosaicToWhite(a(0), 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 40:
            FadeBrightness(a(0), a(1), 1);
            // Records the target at once, not the level reached so far. Command 25 sets it back to
            // 100 with a new background.
            Save.bgLevel = a(1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 41:
            ZoomCrossFade(a(0), 100, 320, 240, 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 42:
            ZoomCrossFade(a(0), a(1), a(2), a(3), 1);
            waitUnless(a(4), WAIT_TRANSITION);
            break;
        case 43:
            SlideFromBlack(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 44:
            SlideToBlack(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 45:
            SlideFromWhite(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 46:
            SlideToWhite(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 47:
            PushScreen(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 48:
            BoxFadeIn(a(0), 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 49:
            BoxFadeOut(a(0), 1);
            waitUnless(a(1), WAIT_TRANSITION);
            break;
        case 50:
            FilterFromBlack(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 51:
            FilterToBlack(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 52:
            FilterFromWhite(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 53:
            FilterToWhite(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 54:
            FilterCrossFade(a(0), a(1), 1);
            waitUnless(a(2), WAIT_TRANSITION);
            break;
        case 55:
        case 56:
        case 57: {
            // Shifting by a negative number or by 32 and more is undefined in C++, so such a
            // pattern becomes 0. For a(3) = 2 the bit is 0x04, which gives 0x1C for command 55,
            // 0x0C for 56 and 0x14 for 57; 55 carries the bits of both others.
            const uint32_t pattern = (a(3) >= 0 && a(3) < 32) ? 1u << a(3) : 0u;
            shakeMode = pattern | (command == 55 ? 0x18u : command == 56 ? 0x08u : 0x10u);
            Save.shakeMode = shakeMode;
            const int32_t frames = Adv_TimeToFrames(a(1));
            if (!SkipFlag) {
                shakePower = a(0);
                // A time of 0 or less becomes 0, which stands for a shake without end.
                shakeFrames = shakeLeft = frames > 0 ? frames : 0;
                // An endless shake is recorded so that a load restores it.
                Save.shakePower = shakeFrames == 0 ? a(0) : 0;
                waitIf(a(2), WAIT_SHAKE);
            } else {
                // While skipping, a shake with a time is left out and no wait begins. One with
                // time 0 is still set and recorded, since it has to last beyond the skip.
                shakePower = a(1) == 0 ? a(0) : 0;
                Save.shakePower = shakePower;
                shakeFrames = shakeLeft = 0;
            }
            break;
        }
        case 58: {
            const int32_t frames = Adv_TimeToFrames(a(2));
            // Starts from the present strength, so a wave that interrupts an unfinished one goes
            // on from there without a jump.
            waveAmpFrom = effect.waveAmp;
            waveAmpTo = a(0);
            waveSpeed = a(1);
            waveTick = 0;
            waveFrames = frames > 0 ? frames : 0;
            // Without a time the target applies at once. While skipping the counters are zeroed as
            // well, so a wait set below ends at its first test.
            if (waveFrames == 0 || SkipFlag) {
                effect.waveAmp = a(0);
                if (SkipFlag)
                    waveFrames = waveTick = 0;
            }
            Save.waveAmp = a(0);
            Save.waveSpeed = a(1);
            waitIf(a(3), WAIT_WAVE);
            break;
        }
        case 59: {
            const int32_t frames = Adv_TimeToFrames(a(4));
            // The zoom starts from its present value. The target turns a percentage into a scale
            // where 256 is full size: 100 gives 256, 150 gives 384 and 33 gives 84, as the
            // division drops the rest. The product is formed in 64 bits because a percentage above
            // 8388607 times 256 no longer fits 32.
            zoomFrom = effect.zoom;
            // A percentage too large for the scale is held at the largest.
            effect.zoomTo =
                (int32_t)std::clamp<int64_t>((int64_t)a(0) * 256 / 100, INT32_MIN, INT32_MAX);
            zoomXFrom = effect.zoomX;
            zoomXTo = a(1);
            zoomYFrom = effect.zoomY;
            zoomYTo = a(2);
            effect.zoomBlend = a(3);
            zoomTick = 0;
            zoomFrames = frames > 0 ? frames : 0;
            if (zoomFrames == 0 || SkipFlag) {
                effect.zoom = effect.zoomTo;
                effect.zoomX = zoomXTo;
                effect.zoomY = zoomYTo;
                if (SkipFlag)
                    zoomFrames = zoomTick = 0;
            }
            // Save gets the targets, so a save made in the middle of a zoom holds its end and not
            // a value on the way.
            Save.zoom = effect.zoomTo;
            Save.zoomX = zoomXTo;
            Save.zoomY = zoomYTo;
            waitIf(a(5), WAIT_ZOOM);
            RedrawFlags |= 0xF;
            break;
        }
        case 60: {
            const int32_t frames = Adv_TimeToFrames(a(0));
            // Follows the pattern of the wave and the zoom: start at the present value, jump to
            // the target if there is no time or the player is skipping, and record the target.
            brightFrom = effect.bright;
            effect.brightTo = a(1);
            brightTick = 0;
            brightFrames = frames > 0 ? frames : 0;
            if (brightFrames == 0 || SkipFlag) {
                effect.bright = a(1);
                if (SkipFlag)
                    brightFrames = brightTick = 0;
            }
            Save.brightness = a(1);
            waitIf(a(2), WAIT_BRIGHTNESS);
            break;
        }
        case 61: {
            const int32_t frames = Adv_TimeToFrames(a(2));
            // The present place must be read before the jump below, which may overwrite bgX and
            // bgY with the target.
            bgXFrom = bgX;
            bgYFrom = bgY;
            bgXTo = a(0);
            bgYTo = a(1);
            bgTick = 0;
            bgFrames = frames > 0 ? frames : 0;
            if (bgFrames == 0 || SkipFlag) {
                bgX = bgXTo;
                bgY = bgYTo;
                if (SkipFlag)
                    bgFrames = bgTick = 0;
            }
            waitIf(a(3), WAIT_BG_SCROLL);
            RedrawFlags |= 0xF;
            break;
        }
        case 62:
            // 62 to 65 wait for an effect that an earlier command started without waiting. If it
            // has already finished, the test in UpdateScript holds at once and the script goes on.
            Adv_SetWaitState(WAIT_SHAKE);
            break;
        case 63:
            Adv_SetWaitState(WAIT_WAVE);
            break;
        case 64:
            Adv_SetWaitState(WAIT_ZOOM);
            break;
        case 65:
            Adv_SetWaitState(WAIT_BG_SCROLL);
            break;
        case 66: {
            const int32_t slot = a(1);
            if (!InRange(command, "stand slot", slot, STAND_SLOT_COUNT))
                break;
            const int32_t frames = Adv_TimeToFrames(a(3));
            // When changes are visible, a picture in the slot changes into the new one over the
            // given frames, and an empty slot gets a new picture. Otherwise the old one is killed
            // and the new one is brought straight to the end of its transition, without a wait.
            if (Adv_StandChangesVisible()) {
                if (StandSlots[slot])
                    StandSlots[slot]->ChangeTo(a(0), frames);
                else
                    Adv_CreateStandPicture(slot, a(0), frames);
                if (a(2) == 0) {
                    // UpdateScript looks up the slot through waitStand, so it is set together with
                    // the wait.
                    waitStand = slot;
                    Adv_SetWaitState(WAIT_STAND_SHOW);
                }
            } else {
                if (StandSlots[slot])
                    StandSlots[slot]->Kill();
                if (StandPictureBase* stand = Adv_CreateStandPicture(slot, a(0), frames))
                    stand->FinishTransition();
            }
            // Recorded on both paths; command 67 puts -1 here for an empty slot.
            Save.standKind[slot] = a(0);
            break;
        }
        case 67: {
            const int32_t slot = a(0);
            if (!InRange(command, "stand slot", slot, STAND_SLOT_COUNT) || !StandSlots[slot])
                break;
            if (Adv_StandChangesVisible()) {
                StandSlots[slot]->SetFadeOutFrames(Adv_TimeToFrames(a(2)));
                StandSlots[slot]->Close();
                // Here the pointer has to stay, because WAIT_STAND_HIDE ends when the slot is
                // empty and clearing it now would end the wait at once. Without a wait the slot is
                // freed right away and can take a new picture while the old one fades.
                if (a(1) == 0) {
                    // The picture empties its slot when it is released.
                    waitStand = slot;
                    Adv_SetWaitState(WAIT_STAND_HIDE);
                } else {
                    StandSlots[slot] = nullptr;
                }
            } else {
                StandSlots[slot]->Kill();
            }
            Save.standKind[slot] = -1;
            break;
        }
        case 68:
            OpenMessageWindow(a(0));
            Save.messageWindow = a(0);
            if (MessageWindowObj)
                Adv_SetWaitState(WAIT_WINDOW_OPEN);
            break;
        case 69:
            // Takes down the window with its text, name and face, and records -1 for no window. If
            // none was open, the wait ends at its first test. Command 72 clears the contents but
            // leaves the window.
            Adv_CloseMessageWindow();
            ClearMessage();
            Adv_HideNameWindow();
            Adv_HideNameText();
            Adv_HideFaceIcon();
            Save.messageWindow = -1;
            Adv_SetWaitState(WAIT_WINDOW_CLOSE);
            break;
        case 70: {
            // autoCounter starts again with each message, so time counted for the previous line
            // does not count for this one. A name A with the text Hi goes into the backlog as
            // 【A】@nHi; without a name the text stands alone.
            Adv_SetWaitState(WAIT_MESSAGE);
            autoCounter = 0;
            ShowMessage(static_cast<uint32_t>(a(0)), a(1), s(2), s(3), TEXT_MESSAGE);
            // The backlog keeps the name in brackets before the line.
            const std::string line =
                s(2)[0] != '\0' ? std::string("【") + s(2) + "】@n" + s(3) : std::string(s(3));
            Adv_AddBacklog(static_cast<uint32_t>(a(0)), a(1), line.c_str());
            break;
        }
        case 71:
            // Adds to the line on screen and to its backlog entry alike, so the two stay the same.
            // With no text there is nothing to add to, and no wait is set that nothing could end.
            if (auto* text = static_cast<TextObject*>(MessageTextObj)) {
                Adv_SetWaitState(WAIT_MESSAGE);
                text->AppendText(s(0));
                Adv_AppendBacklog(s(0));
            }
            autoCounter = 0;
            break;
        case 72:
            ClearMessage();
            Adv_HideNameWindow();
            Adv_HideNameText();
            Adv_HideFaceIcon();
            break;
        case 73:
            // Only a text on the screen can end this wait.
            if (MessageTextObj)
                Adv_SetWaitState(WAIT_MESSAGE);
            else
                Sys_DebugPrint("command 73: no message text to wait for; the script goes on");
            autoCounter = 0;
            break;
        case 74:
            // Game variables live in Save and change in memory alone here, while system variables
            // and seen scenes live in Config and are written out at once by Cfg_Save.
            if (InRange(command, "game variable", a(0), GAMEVAR_COUNT))
                Save.GameVars[a(0)] = a(1);
            break;
        case 75:
        case 77:
        case 79:
            return GetterValue(command, args, true);
        case 76:
            if (InRange(command, "system variable", a(0), kSystemVarCount)) {
                Config.SystemVars[a(0)] = a(1);
                Cfg_Save();
            }
            break;
        case 78:
            if (InRange(command, "scene", a(0), kSceneCount)) {
                Config.sceneSeen[a(0)] = 1;
                Cfg_Save();
            }
            break;
        case 80:
            // A successful load resets both command counters after this command was counted, so
            // the first command of the new script has number 1. Clearing mapAutoSaved allows one
            // automatic save at the new script's map.
            LoadScript(s(0), a(1));
            Save.mapAutoSaved = 0;
            break;
        case 81:
            JumpLabel(a(0));
            break;
        case 82: {
            // A sound without a slot is left out while skipping, and its wait with it. Its w[1] is
            // -1, where commands 83 and 84 put their slot number.
            if (SkipFlag)
                break;
            ObjectParams p;
            p.w[1] = -1;
            p.SetName(s(0));
            p.w[8] = a(1);
            p.w[9] = a(2);
            // The wait ends when the sound is released.
            if (Adv_AddObject(new SoundObject(), &p))
                waitIf(a(2), WAIT_SOUND);
            break;
        }
        case 83:
        case 84: {
            // A slot in use is left alone, so the script must first end its sound with 85 or 87.
            if (!InRange(command, "sound slot", a(0), SOUND_SLOT_COUNT) || SoundSlots[a(0)])
                break;
            ObjectParams p;
            p.w[1] = a(0);
            p.SetName(s(1));
            // 84 with a(2) = 0 fills the words just as 83 does. The volume is argument 2 for 83
            // but argument 3 for 84, where argument 2 comes before it; the record in Save below
            // follows the same split.
            if (command == 83 || a(2) == 0) {
                p.w[8] = 0;
                p.w[9] = command == 83 ? a(2) : a(3);
            } else {
                p.w[8] = a(2);
                p.w[9] = a(3);
                p.w[10] = a(4);
            }
            auto* sound = new SoundObject();
            SoundSlots[a(0)] = Adv_AddObject(sound, &p) ? sound : nullptr;
            CopyText(Save.soundName[a(0)], SOUND_NAME_SIZE, s(1));
            Save.soundVolume[a(0)] = command == 83 ? a(2) : a(3);
            break;
        }
        case 85:
            if (!InRange(command, "sound slot", a(0), SOUND_SLOT_COUNT) || !SoundSlots[a(0)])
                break;
            SoundSlots[a(0)]->FadeOut(a(1), a(2));
            // The slot is freed while the sound may still be fading, so a new one can start in it.
            // The name is emptied in Save as well, so the record no longer lists this sound.
            SoundSlots[a(0)] = nullptr;
            Save.soundName[a(0)][0] = '\0';
            Save.soundVolume[a(0)] = 0;
            waitIf(a(2), WAIT_SOUND);
            break;
        case 86:
            if (!InRange(command, "sound slot", a(0), SOUND_SLOT_COUNT) || !SoundSlots[a(0)])
                break;
            SoundSlots[a(0)]->FadeTo(a(1), a(2));
            // Holds the volume the fade is heading for, not the one it has now.
            Save.soundVolume[a(0)] = a(2);
            break;
        case 87:
            // A negative slot kills the sounds whose kind is below 0 and leaves the others
            // playing; a valid slot kills its own sound and clears the record, even if the slot
            // was already empty.
            if (a(0) < 0) {
                if (ObjManager) {
                    for (ScreenObject* obj : ObjManager->Layer(LAYER_SOUND))
                        if (obj->kind < 0)
                            obj->Kill();
                }
            } else if (InRange(command, "sound slot", a(0), SOUND_SLOT_COUNT)) {
                if (SoundSlots[a(0)])
                    SoundSlots[a(0)]->Kill();
                SoundSlots[a(0)] = nullptr;
                std::memset(Save.soundName[a(0)], 0, SOUND_NAME_SIZE);
                Save.soundVolume[a(0)] = 0;
            }
            break;
        case 88:
        case 89: {
            // Asking for the track that is already recorded lets it play on without a restart. A
            // track without a loop position is recorded as -1, so asking for it again does start
            // it anew.
            if (!InRange(command, "track", a(0), BGMINFO_COUNT) || a(0) == Save.bgm)
                break;
            if (command == 88)
                Bgm_Play(a(0), a(1), a(2));
            else
                Bgm_PlayFade(a(0), a(1), a(2), a(3), a(4));
            // A track without a loop position is not restarted by a load.
            if (BGMInfo[a(0)].loopPosition >= 0) {
                Save.bgm = a(0);
                // The volume is argument 1 for command 88 and argument 2 for 89.
                Save.bgmVolume = command == 88 ? a(1) : a(2);
            } else {
                Save.bgm = -1;
                Save.bgmVolume = 0;
            }
            break;
        }
        case 90:
            Bgm_FadeOut(a(0));
            // Cleared as the fade begins, so command 88 or 89 can start the same track again
            // without being turned away as already playing.
            Save.bgm = -1;
            Save.bgmVolume = 0;
            if (a(1) != 0) {
                // The negative value selects the test for an empty music layer in UpdateScript.
                waitFrames = -1;
                Adv_SetWaitState(WAIT_MUSIC);
            }
            break;
        case 91:
            Bgm_FadeTo(a(0), a(1));
            Save.bgmVolume = a(1);
            break;
        case 92:
            Bgm_Stop();
            Save.bgm = -1;
            Save.bgmVolume = 0;
            break;
        case 93:
            // Taken as a position in the track; a negative one waits for the music layer to empty,
            // as after command 90.
            waitFrames = a(0);
            Adv_SetWaitState(WAIT_MUSIC);
            break;
        // The result is returned and not dropped, as some battle commands are getters.
        default:
            // 94 to 190: the battle commands.
            return BattleCommand(this, command, args);
    }
    return 0;
}

#include "app/app.h"
#include "app/battlerun.h"
#include "app/toolrun.h"

#include <algorithm>
#include <string>

#include "adv/adv.h"
#include "adv/archives.h"
#include "adv/screenobject.h"
#include "app/window.h"
#include "battle/battle.h"
#include "battle/debug.h"
#include "engine/engine.h"
#include "engine/se.h"
#include "modes/modes.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/io/random.h"
#include "platform/io/registry.h"
#include "platform/sound/sound.h"
#include "tool/layout.h"
#include "tool/tool.h"

void* AppInstance = nullptr;
uint32_t FramePeriod = 0;
uint32_t GroupStartTime = 0;
int8_t FramesInGroup = 0;
const uint32_t FramePeriods[4] = {66, 50, 33, 16};

AppRunOptions AppOptions;
uint32_t AppFrameCount = 0;
void (*App_AfterFrame)() = nullptr;

// Modes 0 and 3 have no object of their own in the game: the shell's two
// run the adventure frame and the task frame and always stay.
namespace {
class AdventureModeObject : public ModeObject {
public:
    AdventureModeObject() : ModeObject(GM_ADVENTURE) {}
    int Frame() override {
        App_RunAdventureFrame();
        return 0;
    }
} AdventureModeObj;
class PauseModeObject : public ModeObject {
public:
    PauseModeObject() : ModeObject(GM_BATTLE_PAUSE) {}
    int Frame() override {
        App_RunTaskFrame();
        return 0;
    }
} PauseModeObj;
}  // namespace

// ---------------------------------------------------------------------------
// Process entry.

constexpr size_t kHeapReserve = size_t(48) << 20;

int WinMain(void* instance, void*, const char*, int) {
    // One instance at a time; a second one ends at once, without a window.
    if (!Host_AcquireInstanceLock("Morvane")) {
        Sys_DebugPrint("Tessaline is running already; this copy ends");
        return 0;
    }
    Reg_SetKey("Zentrik", "Tessaline", "Data");
    AppInstance = instance;
    if (!App_CreateWindow())
        return 0;
    // The heap the game's pictures are made in, its pages touched before the
    // first frame (the climax pictures alone take 16 MiB in one frame).
    Host_KeepHeap(kHeapReserve);
    App_Startup();

    HostMsg msg;
    int quitCode = 0;
    if (!AppBattleFile.empty() || !AppToolFile.empty()) {
        // A start-up that failed has posted the quit message.
        if (Host_PeekMessage(&msg) && !Host_GetMessage(&msg)) {
            quitCode = static_cast<int>(msg.wParam);
        } else if (!AppBattleFile.empty()) {
            quitCode = App_RunBattleFile(AppBattleFile.c_str());
        } else {
            quitCode = App_RunToolFile(AppToolFile.c_str());
        }
        App_Shutdown();
        return quitCode;
    }
    for (;;) {
        if (AppInactive && !Config.RunInBackground) {
            // The game stands still while the window is inactive.
            if (!Host_GetMessage(&msg)) {
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            Host_DispatchMessage(msg);
            continue;
        }
        if (!Host_PeekMessage(&msg)) {
            App_IdleFrame();
            continue;
        }
        if (!Host_GetMessage(&msg)) {
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        Host_DispatchMessage(msg);
    }
    App_Shutdown();
    return quitCode;
}

// ---------------------------------------------------------------------------
// Game mode, frame period, tuning.

void App_SetFramePeriod(int32_t index) {
    if (index < 0 || index > 3)
        return;
    FramePeriod = FramePeriods[index];
}

int32_t App_GetFramePeriodIndex() {
    for (int32_t i = 0; i < 4; i++) {
        if (FramePeriods[i] == FramePeriod)
            return i;
    }
    return -1;
}

void App_InitTuning() {
    GaugeDrawStyle = 0;
    DoubleTapWindow = 14;
}

void App_InitSound() {
    Snd_Init(MainWindow);
    SoundCtx = new SoundContext(MainWindow, Snd_GetDevice(), Snd_GetPrimary());
    Se_SetVolume(50);
}

void App_ReleaseSound() {
    Snd_Release();
    delete SoundCtx;
    SoundCtx = nullptr;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown.

// A failed start-up posts the quit message with this code, so that the
// program ends through the normal loop exit with a status that says so.
static const int kStartupFailed = 1;

void App_Startup() {
    if (!Adv_MountArchives()) {
        Host_PostQuitMessage(kStartupFailed);
        return;
    }
    Path_SetBaseDir();
    Sys_Srand(AppOptions.seedGiven ? AppOptions.seed : Host_TimeMs());
    // The 1 ms timer resolution is the host clock's own.
    App_SetFramePeriod(3);
    if (!DebugMode)
        Host_EnableIme(false);
    App_InitTuning();
    App_InitSound();
    Di_Create(MainWindow, AppInstance);
    Inp_Init(&GameInput, nullptr, nullptr);
    // The config menu's screen-mode items switch the display through the
    // shell, at the game's size and depth.
    Adv_SwitchDisplay = [](uint32_t fullScreen) {
        return App_SetDisplayMode(MainWindow, DisplayWidth, DisplayHeight, DisplayDepth,
                                  fullScreen);
    };
    if (!Adv_Create()) {
        Host_PostQuitMessage(kStartupFailed);
        return;
    }
    Trig_SetShift(16);
    TASK_Init();
    Spr_Init();
    ScreenCapture.Init();
    DbgHooks.openTool = [] { Tool_Open(); };
    DbgHooks.framePeriodIndex = App_GetFramePeriodIndex;
    DbgHooks.framesInGroup = []() -> int32_t { return FramesInGroup; };
    Dbg_Init();
    Bat_InitScriptState();
    Bat_InitWorld();
    Modes_Install();
    Tool_LoadLayout();
    MAP_Init();
    BattleWorld.iconSprSlot = Spr_FindFree();
    if (BattleWorld.iconSprSlot >= 0) {
        Spr_Load(BattleWorld.iconSprSlot, Path_Make("Bmp\\BatParts\\mini.spr"), 0);
    }
    Db_Load("Dat\\Morvane.osy");
    App_SetGameMode(GM_ADVENTURE);
}

void App_Shutdown() {
    if (!Adv_HasScreenImage())
        return;
    // The tool's windows go first, while the database they show is still
    // there; their places are captured for the layout saved below.
    Tool_Close();
    Bat_Release();
    App_SetGameMode(GM_BATTLE_READY);
    Dbg_Release();
    Dbg_ReleaseSurface();
    Spr_Shutdown();
    ScreenCapture.Shutdown();
    Db_FreeAll();
    TASK_FreeAll();
    Adv_Destroy();
    SurfSlot_ReleaseAll();
    App_ReleaseSound();
    Di_Release();
    DD_Release();
    if (BattleWorld.iconSprSlot >= 0) {
        Spr_Free(BattleWorld.iconSprSlot, 1);
        BattleWorld.iconSprSlot = -1;
    }
    Sys_DebugPrint(" ( 終了 ) ");
    if (Host_IsWindow(MainWindow))
        Host_DestroyWindow(MainWindow);
    MainWindow = nullptr;
    Tool_SaveLayout();
    Adv_DeleteBattleArchive();
}

// ---------------------------------------------------------------------------
// Frame pacing. Frames come in groups that begin with a drawn frame at
// GroupStartTime; frame c of a group is due at GroupStartTime + c periods.
// A frame below the group's minimum runs undrawn at once; a late frame runs
// undrawn while the group allows; otherwise the frame waits for its time
// and is drawn.

void App_IdleFrame() {
    if (CurrentMovieScene) {
        // A movie shows its own pictures: the game's frames are not drawn,
        // but they keep their time, one a period, so that the updates (the
        // play time among them) run at their rate.
        const uint32_t due = static_cast<uint32_t>(FramesInGroup) * FramePeriod;
        uint32_t now = Host_TimeMs();
        while (now - GroupStartTime < due) {
            Host_WaitUntil(GroupStartTime + due);
            now = Host_TimeMs();
        }
        GroupStartTime = now;
        FramesInGroup = 1;
        SkipDraw = 1;
        App_RunFrame();
        return;
    }
    // The pair comes from the settings file: keep it in a range in which
    // frames are still drawn.
    const int32_t skipMin = std::clamp<int32_t>(Config.FrameSkipMin, 1, 8);
    const int32_t skipMax = std::clamp<int32_t>(Config.FrameSkipMax, 0, 8);

    uint32_t now = Host_TimeMs();
    const int32_t c = FramesInGroup;
    if (c < skipMin) {
        SkipDraw = 1;
        App_RunFrame();
        FramesInGroup = static_cast<int8_t>(c + 1);
        return;
    }
    const uint32_t due = static_cast<uint32_t>(c) * FramePeriod;
    uint32_t elapsed = now - GroupStartTime;
    if (elapsed >= due && c <= skipMax) {
        SkipDraw = 1;
        App_RunFrame();
        FramesInGroup = static_cast<int8_t>(c + 1);
        return;
    }
    while (elapsed < due) {
        Host_WaitUntil(GroupStartTime + due);
        now = Host_TimeMs();
        elapsed = now - GroupStartTime;
    }
    GroupStartTime = now;
    SkipDraw = 0;
    App_RunFrame();
    FramesInGroup = 1;
}

// ---------------------------------------------------------------------------
// One frame: input, mouse pick, the frame function of the mode, debug keys.

void App_RunFrame() {
    const uint64_t start = Host_RealMicros();
    AppFrameCount++;
    Host_SetTraceFrame(AppFrameCount);
    Host_InputRunScript(AppFrameCount);  // scripted input of this frame, before the poll

    Inp_Poll(&GameInput, 1, 0xFFFF);
    if (AdvMouse.moved)
        TASK_MousePick(AdvMouse.x, AdvMouse.y);

    if (CurrentTransition) {
        App_RunTaskFrame();
    } else if (GameMode >= 0 && GameMode < GM_COUNT) {
        const int32_t mode = GameMode;
        ModeObject* object = Mode_Get(mode);
        const int result = object ? object->Frame() : 0;
        if (result == 2 && mode != GM_ADVENTURE && mode != GM_BATTLE_PAUSE) {
            SCR_Resume();
            // A finished scenario battle keeps the mode its release set.
            if (mode != GM_BATTLE)
                App_SetGameMode(GM_ADVENTURE);
        }
    }
    Dbg_Update();
    // A sound device without output (headless) mixes this frame's time of
    // sound now, after the frame has started and stopped its sounds.
    Snd_Pump();
    // The frame's logic and drawing, not the pacing's wait before it nor the
    // test runner's work after it.
    Host_FrameTime(AppFrameCount, Host_RealMicros() - start);

    if (App_AfterFrame)
        App_AfterFrame();
    if (AppOptions.closeAfterFrames && AppFrameCount == AppOptions.closeAfterFrames &&
        Host_IsWindow(MainWindow)) {
        // Close the window as a person would: the close request, with its
        // confirmation in window mode.
        Host_PostMessage(MainWindow, WM_CLOSE, 0, 0);
    }
}

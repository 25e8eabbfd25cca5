// The adventure object: its globals, start-up, release and the cleared game
// state.
#include "adv/advgame.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "adv/ani.h"
#include "adv/archives.h"
#include "adv/backlog.h"
#include "adv/config.h"
#include "adv/cursor.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/screenclasses.h"
#include "adv/screenobject.h"
#include "adv/scriptvm.h"
#include "adv/sound.h"
#include "adv/sysmenus.h"
#include "adv/text.h"
#include "battle/battle.h"
#include "battle/frames.h"
#include "battle/hud.h"
#include "battle/map.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/engine.h"
#include "engine/process.h"
#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/host.h"
#include "platform/host/host_cursor.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/sound/soundbuffer.h"

uint32_t ScriptWaitState = 0;
uint32_t SystemState = 0;  // none until Init enters normal play
int32_t CommandCounter = 0;
ScreenObject* PictureSlots[PICTURE_SLOT_COUNT] = {};
SoundObjectBase* SoundSlots[SOUND_SLOT_COUNT] = {};
StandPictureBase* StandSlots[STAND_SLOT_COUNT] = {};
int32_t SaveBarEnabled = 0;
ScreenObject* MessageWindowObj = nullptr;
ScreenObject* MessageTextObj = nullptr;
ScreenObject* FaceIconObj = nullptr;
ScreenObject* NameTextObj = nullptr;
ScreenObject* NameWindowObj = nullptr;
ScreenObject* CurrentHint = nullptr;
ScreenObject* CurrentConfirmBox = nullptr;
BgmPlayerBase* CurrentBgm = nullptr;
ScreenObject* CurrentBgmTitle = nullptr;
ScreenObject* WazaGauges[WAZA_GAUGE_COUNT] = {};
ScreenObject* CurrentExpGauge = nullptr;
AdvMouseBlock AdvMouse = {};
int32_t InputConsumed = 0;
ScreenObject* UiSlots[UI_BUTTON_COUNT] = {};
AniFile* SystemAnis[SYSTEM_ANI_COUNT] = {};
SoundBuffer* SystemSounds[SYSTEM_SE_COUNT] = {};
SoundBuffer* SystemVoice = nullptr;
AniCache* AnimCache = nullptr;
SoundCache* SndCache = nullptr;
AdvScriptVM* AdvScript = nullptr;
AdventureGame* AdvGame = nullptr;

const char* const SystemAniNames[SYSTEM_ANI_COUNT] = {
    "SaveMenuNo.ani",       "ScrollBar.ani",  "CheckButton.ani", "RadioButton.ani",
    "ConfigMenuButton.ani", "LockButton.ani", "ModeIcon.ani",    "MessageWindow.ani",
    "NameWindow.ani",       "NewIcon.ani",    "GameInfo.ani",    "TitleBar.ani",
    "Slider.ani",           "BackLog.ani",    "MessageIcon.ani",
};
const char* const SystemSoundNames[SYSTEM_SE_COUNT] = {
    "SystemSE_Cursor.wav", "SystemSE_Select.wav", "SystemSE_Cancel.wav", "SystemSE_Fail.wav",
    "SystemSE_Menu.wav",   "SystemSE_Save.wav",   "SystemSE_Start.wav",
};

namespace {

void TraceChange(const char* kind, uint32_t from, uint32_t to) {
    char text[32];
    snprintf(text, sizeof text, "0x%X 0x%X", from, to);
    Host_Trace(kind, text);
}

uint32_t CurrentSystemState() {
    return SystemState;
}

template <class T>
void DeleteAndClear(T** p) {
    delete *p;
    *p = nullptr;
}

// Every pointer outside the manager that may name a screen object, so that
// the manager clears it when that object is deleted.
void WatchAll(ObjectManager* m, AdventureGame* game) {
    m->WatchPointers(PictureSlots, PICTURE_SLOT_COUNT);
    m->WatchPointers(SoundSlots, SOUND_SLOT_COUNT);
    m->WatchPointers(StandSlots, STAND_SLOT_COUNT);
    m->WatchPointers(WazaGauges, WAZA_GAUGE_COUNT);
    m->WatchPointers(UiSlots, UI_BUTTON_COUNT);
    m->WatchPointers(RuleLines, RULE_LINE_SLOTS);
    m->WatchPointer(&CurrentNotice);
    ScreenObject** const singles[] = {
        &CurrentTransition,   &CurrentMovieScene,   &MessageWindowObj,  &MessageTextObj,
        &FaceIconObj,         &NameTextObj,         &NameWindowObj,     &CurrentHint,
        &CurrentConfirmBox,   &CurrentBgmTitle,     &CurrentExpGauge,   &CurrentTitle,
        &CurrentGameOver,     &CurrentSelectMap,    &CurrentChoiceList, &CurrentSelectCharacter,
        &CurrentChapterTitle, &SaveBarObject,       &SystemBarObject,   &ConfigMenuObject,
        &SpeedLinesObject,    &FocusLinesObject,    &game->cursor,      &game->hovered,
        &game->caption,       &game->confirmDialog,
    };
    for (ScreenObject** p : singles)
        m->WatchPointer(p);
    m->WatchPointer(&CurrentBgm);
    m->WatchPointer(&CurrentBackground);
    m->WatchPointer(&CurrentExtraMode);
}

}  // namespace

void Adv_SetWaitState(uint32_t value) {
    if (value == ScriptWaitState)
        return;
    TraceChange("wait", ScriptWaitState, value);
    ScriptWaitState = value;
}

void Adv_SetSystemState(uint32_t value) {
    if (value == SystemState)
        return;
    TraceChange("sys", SystemState, value);
    SystemState = value;
}

// ---------------------------------------------------------------------------
// Start-up.

int AdventureGame::Init() {
    // 1. The pointers of the message display, the states, the input words
    // and the screen effects.
    MessageWindowObj = MessageTextObj = FaceIconObj = nullptr;
    Adv_SetSystemState(SYS_NORMAL);
    hovered = nullptr;
    InputConsumed = 0;
    frameActions = 0;
    ctrlHeld = shiftHeld = wheelStep = 0;
    cursorVisible = 1;
    idleFrames = 0;
    dragOriginPos = dragOriginY = draggingScrollBar = sliderDrag = 0;
    captureState = captureId = 0;
    sliderId = 0;
    caption = nullptr;
    SaveBarEnabled = 0;
    rememberedState = SYS_NORMAL;
    // 2. The adventure draws its own cursor.
    Host_ShowCursor(false);
    // 3, 4. The settings; a missing or refused file is replaced by the
    // defaults at once.
    Host_CreateDirectory("Save");
    if (!Cfg_Load())
        Cfg_Save();
    // The slot list's headers from the save files (an absent or damaged
    // file is an empty slot).
    Save_LoadSlotHeaders();
    // The icon characters of the messages, in the message font (icons that
    // cannot be rendered draw nothing).
    Adv_LoadIconTable();
    // 5, 6.
    ApplyFrameSkip(Config.frameSkip);
    ScreenImage = new Image(Image::BackBufferView{});
    // 7, 8.
    CreateManagers();
    Adv_ShowLoadingScreen();
    // 9, 10.
    if (!Adv_LoadInfoTables(AdvArchive))
        return 0;
    if (!Adv_LoadSystemAnis() || !Adv_InitSystemSounds())
        return 0;
    // 11.
    ResetGameState();
    // 12. The objects of the whole run: the cursor, of the chosen type.
    cursor = Adv_AddObject(new MouseCursor(), nullptr);
    if (cursor)
        cursor->SetKind(Config.cursorType);
    struct Singleton {
        int32_t id;
        ScreenObject** keep;
    };
    const Singleton singletons[] = {
        {SCREEN_SAVE_BAR, &SaveBarObject},       {SCREEN_SYSTEM_BAR, &SystemBarObject},
        {SCREEN_CONFIG_MENU, &ConfigMenuObject}, {SCREEN_SPEED_LINES, &SpeedLinesObject},
        {SCREEN_FOCUS_LINES, &FocusLinesObject},
    };
    for (const Singleton& s : singletons) {
        if (ScreenObject* obj = Screen_New(s.id))
            *s.keep = Adv_AddObject(obj, nullptr);
    }
    // The ten rows of the slot list, which stand in the save bar during
    // play, drawn from the slot headers read above.
    Save_SlotShown = Adv_RefreshSlotRow;
    for (int32_t row = 0; row < 10; ++row) {
        ObjectParams p;
        p.w[1] = row;
        if (ScreenObject* obj = Screen_New(SCREEN_SAVE_SLOT_BUTTON))
            Adv_AddObject(obj, &p);
    }
    // 13. The first script.
    AdvScript = new AdvScriptVM();
    LoadScript("System.bin", 0);
    // The saved state was cleared above: the script's name is there only
    // when the file was loaded.
    if (Save.scriptName[0] == '\0') {
        Sys_DebugPrint("AdventureGame::Init: System.bin cannot be loaded");
        return 0;
    }
    Adv_SetWaitState(WAIT_RUNNING);
    // 14. The battle side's sound volumes.
    Se_SetVolume(Config.seVolume * 20 / 128);
    Voice_SetVolume(Config.voiceVolume * 144 / 128);
    return 1;
}

int AdventureGame::CreateManagers() {
    AnimCache = new AniCache();
    ImgCache = AnimCache->Images();
    SndCache = new SoundCache();
    ObjManager = new ObjectManager();
    ObjManager->Init();
    ComposeState& c = ObjManager->compose;
    c.effect = &effect;
    c.systemState = CurrentSystemState;
    c.screenFill = &Save.screenFill;
    c.fillColour = &Save.fillColour;
    // The battle side: a loaded map puts the screen capture's frozen copy
    // (or the live scene) in place of the background; the task sprites go
    // over the whole-screen effect.
    c.battleMapLoaded = [] { return int32_t(BattleMap.loaded); };
    c.drawCapture = [] {
        ScreenCapture.Draw();
        ScreenCapture.RenderScene();
    };
    c.drawTaskSprites = TASK_DrawSprites;
    WatchAll(ObjManager, this);
    return 1;
}

void AdventureGame::ApplyFrameSkip(int32_t setting) {
    switch (setting) {
        case 1:  // none
            Config.FrameSkipMin = 1;
            Config.FrameSkipMax = 0;
            break;
        case 2:  // a fixed one skip
            Config.FrameSkipMin = 2;
            Config.FrameSkipMax = 2;
            break;
        default:  // automatic
            Config.FrameSkipMin = 1;
            Config.FrameSkipMax = 5;
            break;
    }
}

int Adv_LoadSystemAnis() {
    for (int32_t i = 0; i < SYSTEM_ANI_COUNT; ++i) {
        // The first one keeps its black pixels; the others are keyed.
        SystemAnis[i] =
            AnimCache ? AnimCache->Get(AdvArchive, SystemAniNames[i], i == 0 ? 0 : 1) : nullptr;
        if (!SystemAnis[i]) {
            Sys_DebugPrint("Adv_LoadSystemAnis: %s cannot be loaded", SystemAniNames[i]);
            return 0;
        }
    }
    return 1;
}

int Adv_InitSystemSounds() {
    for (int32_t i = 0; i < SYSTEM_SE_COUNT; ++i) {
        SystemSounds[i] = SndCache ? SndCache->Get(AdvArchive, SystemSoundNames[i]) : nullptr;
        if (!SystemSounds[i]) {
            char text[128];
            snprintf(text, sizeof text, "WAVE(%s)の初期化に失敗しました", SystemSoundNames[i]);
            Host_MessageBox(MainWindow, text, nullptr, MB_OK);
            return 0;
        }
    }
    delete SystemVoice;
    SystemVoice = new SoundBuffer();
    if (SndCache)
        SndCache->SetVolume(Config.seVolume * 256 / 128);
    return 1;
}

void AdventureGame::ResetGameState() {
    std::memset(&Save, 0, sizeof Save);
    Save.bgm = -1;
    Save.background = -1;
    Save.messageWindow = -1;
    for (int32_t& kind : Save.standKind)
        kind = -1;
    Save.zoom = 256;
    Save.zoomX = 320;
    Save.zoomY = 240;
    Save.brightness = 100;

    ApplySavedEffects();
    bgX = bgXFrom = bgXTo = bgY = bgYFrom = bgYTo = bgFrames = bgTick = 0;
    SceneShake = {0, 0};
    UiShake = {0, 0};
}

void AdventureGame::ApplySavedEffects() {
    shakePower = Save.shakePower;
    shakeMode = Save.shakeMode;
    shakeFrames = shakeLeft = 0;
    effect.waveAmp = waveAmpFrom = waveAmpTo = Save.waveAmp;
    waveSpeed = Save.waveSpeed;
    waveFrames = waveTick = effect.wavePhase = 0;
    effect.zoom = zoomFrom = effect.zoomTo = Save.zoom;
    effect.zoomX = zoomXFrom = zoomXTo = Save.zoomX;
    effect.zoomY = zoomYFrom = zoomYTo = Save.zoomY;
    zoomFrames = zoomTick = effect.zoomBlend = 0;
    effect.bright = brightFrom = effect.brightTo = Save.brightness;
    brightFrames = brightTick = 0;
}

void AdventureGame::ResetGameStateKeepingScript() {
    char name[sizeof Save.scriptName];
    std::memcpy(name, Save.scriptName, sizeof name);
    const int32_t index = Save.scriptIndex, label = Save.scriptLabel, count = Save.commandCount;
    ResetGameState();
    std::memcpy(Save.scriptName, name, sizeof name);
    Save.scriptIndex = index;
    Save.scriptLabel = label;
    Save.commandCount = count;
}

// ---------------------------------------------------------------------------
// Release.

void AdventureGame::Release() {
    Adv_ClearBacklog();
    Adv_FreeIconTable();
    Bgm_Stop();
    if (ObjManager) {
        ObjManager->KillAll();
        ObjManager->DeleteDead();
    }
    DeleteAndClear(&AdvScript);
    DeleteAndClear(&SystemVoice);
    DeleteAndClear(&ObjManager);
    // The system sounds and animations are entries of their caches.
    for (SoundBuffer*& s : SystemSounds)
        s = nullptr;
    for (AniFile*& a : SystemAnis)
        a = nullptr;
    DeleteAndClear(&SndCache);
    DeleteAndClear(&AnimCache);
    ImgCache = nullptr;
    DeleteAndClear(&ScreenImage);
    Adv_DeleteArchives();
}

// ---------------------------------------------------------------------------
// The entries of the shell and the frame functions.

// The battle side's voice steps play a file once through a sound object
// (words 1 kind, 8 volume, 9 wait flag, 23 the name).
static void AddBattleSoundObject(int32_t kind, int32_t volume, int32_t wait, const char* name) {
    ObjectParams p;
    p.w[1] = kind;
    p.w[8] = volume;
    p.w[9] = wait;
    p.SetName(name);
    Adv_AddObject(new SoundObject, &p);
}

// The battle-voice option: the actors' voices play while it is not 0.
static int BattleVoicesOn() {
    return Config.optBattleVoices != 0;
}

// The battle map's front-layer cut comes from the animation cache.
static AniFile* MapGetAni(const char* name) {
    return AnimCache && AdvArchive ? AnimCache->Get(AdvArchive, name, 0) : nullptr;
}

static void MapReleaseAni(AniFile* ani) {
    if (AnimCache)
        AnimCache->Release(ani);
}

static void MapCutCells(const AniFile* ani, std::vector<Rect>* out) {
    out->clear();
    if (!ani || ani->animCount < 1 || ani->lengths.empty())
        return;
    int32_t last = -2;
    for (int32_t tick = 0; tick < ani->lengths[0]; ++tick) {
        const int32_t cell = ani->CellAt(0, tick);
        if (cell == last)
            continue;
        last = cell;
        if (const ImagePart* p = ani->Cell(cell))
            out->push_back({p->left, p->top, p->right, p->bottom});
    }
}

static void FillMapHooks() {
    MapAdv.getAni = MapGetAni;
    MapAdv.releaseAni = MapReleaseAni;
    MapAdv.cutCells = MapCutCells;
    MapAdv.shakeX = &SceneShake.x;
    MapAdv.shakeY = &SceneShake.y;
    MapAdv.systemVars = Config.SystemVars;
    MapAdv.systemVarCount = int32_t(sizeof Config.SystemVars / sizeof Config.SystemVars[0]);
}

static void HudCreateExpGauge(int32_t x, int32_t y) {
    Adv_CreateExpGauge(x, y);
}

// The HUD's move-gauge displays and experience gauge are the adventure's
// gauge objects.
static void FillHudHooks() {
    HudAdv.createWazaGauge = Adv_CreateWazaGauge;
    HudAdv.moveWazaGauge = Adv_MoveWazaGauge;
    HudAdv.killWazaGauge = Adv_KillWazaGauge;
    HudAdv.createExpGauge = HudCreateExpGauge;
    HudAdv.killExpGauge = Adv_KillExpGauge;
}

// The difficulty setting, for the battle's levels and the CPU's tokens.
static int32_t BattleDifficulty() {
    return Config.difficulty;
}

static uint32_t BattleMouseButtons() {
    return AdvMouse.buttons;
}

// The script's wait word as the battle's stop and go read it.
static uint32_t ScriptWait() {
    return ScriptWaitState;
}

int Adv_Create() {
    delete AdvGame;
    AdvGame = new AdventureGame();
    if (!AdvGame->Init())
        return 0;
    App_AdventureUpdate = Adv_Update;
    Scene_AdvDraw = Adv_Draw;
    Scene_AdvDrawScene = Adv_DrawSceneLayers;
    Scene_AdvDrawEffectLayer = Adv_DrawEffectLayer;
    Scene_MoviePlaying = Adv_MoviePlaying;
    Scene_EffectsLevel = &Config.effectsLevel;
    Scene_SeeThroughFront = &Config.optShowFrontLayers;
    ProcHooks.battleVoiceOn = BattleVoicesOn;
    Voice_AddSoundObject = AddBattleSoundObject;
    Bat_GetDifficulty = BattleDifficulty;
    Bat_SetSystemState = Adv_SetSystemState;
    Bat_GetMouseButtons = BattleMouseButtons;
    Bat_GetScriptWait = ScriptWait;
    Bat_SetScriptWait = Adv_SetWaitState;
    FillMapHooks();
    FillHudHooks();
    return 1;
}

void Adv_Destroy() {
    if (App_AdventureUpdate == Adv_Update)
        App_AdventureUpdate = nullptr;
    if (Scene_AdvDraw == Adv_Draw)
        Scene_AdvDraw = nullptr;
    if (Scene_AdvDrawScene == Adv_DrawSceneLayers)
        Scene_AdvDrawScene = nullptr;
    if (Scene_AdvDrawEffectLayer == Adv_DrawEffectLayer)
        Scene_AdvDrawEffectLayer = nullptr;
    if (Scene_MoviePlaying == Adv_MoviePlaying)
        Scene_MoviePlaying = nullptr;
    if (Scene_EffectsLevel == &Config.effectsLevel)
        Scene_EffectsLevel = nullptr;
    if (Scene_SeeThroughFront == &Config.optShowFrontLayers)
        Scene_SeeThroughFront = nullptr;
    if (ProcHooks.battleVoiceOn == BattleVoicesOn)
        ProcHooks.battleVoiceOn = nullptr;
    if (Voice_AddSoundObject == AddBattleSoundObject)
        Voice_AddSoundObject = nullptr;
    if (Bat_GetDifficulty == BattleDifficulty)
        Bat_GetDifficulty = nullptr;
    if (Bat_SetSystemState == Adv_SetSystemState)
        Bat_SetSystemState = nullptr;
    if (HudAdv.createWazaGauge == Adv_CreateWazaGauge) {
        HudAdv.createWazaGauge = nullptr;
        HudAdv.moveWazaGauge = nullptr;
        HudAdv.killWazaGauge = nullptr;
        HudAdv.createExpGauge = nullptr;
        HudAdv.killExpGauge = nullptr;
    }
    if (Bat_GetMouseButtons == BattleMouseButtons)
        Bat_GetMouseButtons = nullptr;
    if (Bat_GetScriptWait == ScriptWait)
        Bat_GetScriptWait = nullptr;
    if (Bat_SetScriptWait == Adv_SetWaitState)
        Bat_SetScriptWait = nullptr;
    if (MapAdv.getAni == MapGetAni) {
        // The map's cut goes back while the cache is still there.
        MAP_DropCut();
        MapAdv = MapAdvHooks();
    }
    if (!AdvGame)
        return;
    AdvGame->Release();
    delete AdvGame;
    AdvGame = nullptr;
    Cfg_Save();
}

void Adv_Update() {
    if (AdvGame)
        AdvGame->Update();
}

void Adv_Draw() {
    Adv_DrawScreen();
}

void Adv_DrawSceneLayers() {
    if (ObjManager)
        ObjManager->DrawScene(0);
}

void Adv_DrawEffectLayer(Surface* surface, int32_t x, int32_t y) {
    if (ObjManager)
        ObjManager->DrawEffectLayerTo(surface, x, y);
}

int Adv_MoviePlaying() {
    return CurrentMovieScene != nullptr;
}

void Adv_DrawScreen() {
    if (ObjManager)
        ObjManager->DrawAll();
    RedrawFlags = 0;
}

int Adv_HasScreenImage() {
    return ScreenImage != nullptr;
}

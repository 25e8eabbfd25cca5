// Screen objects and the object manager.
//
// Everything the adventure shows or plays is a ScreenObject. The one
// ObjectManager owns every object in twelve layer lists and a pending list:
// once a frame, inside the adventure update, UpdateAll updates the objects,
// FlushPending moves the new ones into their layers and DeleteDead deletes
// the killed ones; once per drawn frame DrawAll composes the screen into the
// back buffer.
//
// Layers: 0 mouse cursor (drawn last), 1 effects on the battle scene (only
// through DrawEffectLayerTo), 2 backgrounds, 3 standing pictures, 4 to 7 the
// foreground (windows, text, buttons, menus, confirm box), 8 screen
// transitions (drawn instead of 2 and 3 while one is current), 9 sound
// objects, 10 the music player, 11 the voice (9 to 11 never drawn).
//
// An object is made with new and handed to Add (Adv_AddObject), which resets
// its base fields and runs Init at once; it joins its layer at the next
// FlushPending, so its first Update is in the next frame's pass. Kill marks
// it dead; after the update pass it gets Release and is deleted. Passes walk
// their lists by index, so an object added, flushed or killed during a pass
// (a transition launched from an Update, which flushes, deletes and draws the
// scene inside the pass) is safe: objects join at the end of their list, and
// deletion waits for the end of the outermost pass.
#pragma once

#include <cstdint>
#include <vector>

#include "adv/image.h"
#include "adv/imagecache.h"

class AniFile;
struct Surface;

inline constexpr int32_t OBJ_LAYER_COUNT = 12;
enum ObjectLayer : int32_t {
    LAYER_CURSOR = 0,
    LAYER_BATTLE_EFFECT = 1,
    LAYER_BACKGROUND = 2,
    LAYER_STAND = 3,
    LAYER_WINDOW = 4,
    LAYER_TEXT = 5,
    LAYER_DEFAULT = 6,
    LAYER_TOP = 7,
    LAYER_TRANSITION = 8,
    LAYER_SOUND = 9,
    LAYER_BGM = 10,
    LAYER_VOICE = 11,
};

// The block of 28 signed words a creator fills and Init receives. Word 0 the
// layer (classes that take it from the creator), 1 the kind, 2 and 3 x and y,
// 23 a name (a pointer to a NUL-terminated Shift-JIS text), 27 the parent
// object; the others belong to each class. Words that held pointers are
// pointer-sized here.
struct ObjectParams {
    intptr_t w[28] = {};
    int32_t Word(int i) const { return static_cast<int32_t>(w[i]); }
    const char* Name() const { return reinterpret_cast<const char*>(w[23]); }
    void SetName(const char* name) { w[23] = reinterpret_cast<intptr_t>(name); }
};

class ScreenObject {
public:
    ScreenObject() = default;
    virtual ~ScreenObject() = default;
    ScreenObject(const ScreenObject&) = delete;
    ScreenObject& operator=(const ScreenObject&) = delete;

    // Virtual operations, base behaviour in brackets.
    virtual void Init(const ObjectParams* params);  // [nothing]
    virtual void Release();                         // [nothing]
    virtual void Update();                          // [nothing]
    virtual void DrawTo(Surface* surface, int32_t x, int32_t y);  // [nothing]; layer 1 only
    virtual void Draw();                                          // [nothing]
    virtual void Close();                                         // [nothing]
    virtual void Show();                                          // [nothing]
    virtual void Hide();                                          // [nothing]
    virtual void PointerEnter();                                  // [nothing]
    virtual void PointerLeave();                                  // [nothing]
    virtual void MoveTo(int32_t x, int32_t y);                    // [nothing]
    // False unless the window has the focus. Without ani: HitTestRect. With
    // ani: inside the drawn rectangle of the cell of (anim, tick) and over a
    // sheet pixel that is not 0.
    virtual bool HitTestPixel(int32_t px, int32_t py);
    // False unless the window has the focus; else inside x, y, image size.
    virtual bool HitTestRect(int32_t px, int32_t py);
    virtual void Kill();  // dead = 1
    virtual void SetKind(int32_t k) { kind = k; }
    virtual void SetPos(int32_t nx, int32_t ny) {
        x = nx;
        y = ny;
    }
    virtual void SetX(int32_t nx) { x = nx; }
    virtual void SetY(int32_t ny) { y = ny; }
    virtual int32_t GetX() { return x; }
    virtual int32_t GetY() { return y; }

    // image, part, ani null; layer 6; x, y, the four general words, anim,
    // tick, state, counter and dead 0. kind, the three words after counter
    // and parent stay.
    void ResetBase();

    Image* image = nullptr;
    ImagePart* part = nullptr;
    AniFile* ani = nullptr;
    int32_t layer = LAYER_DEFAULT;
    int32_t kind = 0;
    int32_t x = 0, y = 0;
    int32_t general[4] = {};
    int32_t anim = 0;
    int32_t tick = 0;
    int32_t state = 0;
    int32_t counter = 0;
    // The slowing-slide words of the screens (value, step, total) and one
    // more; not reset.
    int32_t value = 0, step = 0, total = 0;
    int32_t dead = 0;
    ScreenObject* parent = nullptr;
};

// The whole-screen effect that the adventure advances each frame and the
// compose applies: wave (amplitude in pixels, phase in eighths of a degree),
// zoom (256 = 100 %) about a centre, brightness (percent, 100 = unchanged).
struct ScreenEffect {
    int32_t waveAmp = 0;
    int32_t wavePhase = 0;
    int32_t zoom = 256;
    int32_t zoomTo = 256;
    int32_t zoomX = 320;
    int32_t zoomY = 240;
    int32_t zoomBlend = 0;
    int32_t bright = 100;
    int32_t brightTo = 100;
};

// What the compose needs of the rest of the program, read through hooks so
// that the manager can be driven alone.
struct ComposeState {
    const ScreenEffect* effect = nullptr;  // null: no effect
    uint32_t (*systemState)() = nullptr;   // null: 1
    // The scene fill of the saved scene state.
    const int32_t* screenFill = nullptr;
    const uint16_t* fillColour = nullptr;
    int32_t (*battleMapLoaded)() = nullptr;  // null: none
    void (*drawCapture)() = nullptr;         // the screen capture's frozen copy or live scene
    void (*drawTaskSprites)() = nullptr;     // task sprites of priority below 128
};

class ObjectManager {
public:
    ObjectManager();
    virtual ~ObjectManager();  // Release
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    int Init();  // the lists, the work image and its part; 1
    void Release();

    // Appends obj to the pending list, ResetBase, then Init(params).
    ScreenObject* Add(ScreenObject* obj, const ObjectParams* params);
    void UpdateAll();
    void FlushPending();
    void DeleteDead();
    void KillAll();  // Kill every object of every layer, then DeleteDead
    void KillLayer(int32_t layer);
    void DrawAll();
    void DrawScene(int32_t applyZoom);
    void DrawEffectLayerTo(Surface* surface, int32_t x, int32_t y);
    void UpdateList(int32_t layer);
    void DrawList(int32_t layer);

    // The objects of a layer in their order (tests, counting); an empty list
    // for a layer out of range.
    const std::vector<ScreenObject*>& Layer(int32_t layer) const;
    const std::vector<ScreenObject*>& Pending() const { return pending_; }
    bool LayerEmpty(int32_t layer) const { return Layer(layer).empty(); }

    // Pointers to objects kept outside the manager (slot tables, current
    // objects): DeleteDead and Release set every watched pointer that names
    // a deleted object to null, so nothing is left pointing at it.
    template <class T>
    void WatchPointer(T** slot) {
        Watch(
            slot,
            [](void* s, const ScreenObject* obj) {
                return static_cast<const ScreenObject*>(*static_cast<T**>(s)) == obj;
            },
            [](void* s) { *static_cast<T**>(s) = nullptr; });
    }
    template <class T>
    void WatchPointers(T** slots, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            WatchPointer(&slots[i]);
    }
    void Unwatch(void* slot);

    ComposeState compose;
    Image work;
    ImagePart workPart;

private:
    struct Watched {
        void* slot;
        bool (*names)(void*, const ScreenObject*);
        void (*clear)(void*);
    };
    void Watch(void* slot, bool (*names)(void*, const ScreenObject*), void (*clear)(void*));
    void Forget(const ScreenObject* obj);
    void DrawSceneLayers();
    void ApplyWave();
    void UpdateLayer(int32_t layer);
    void EndPass();

    std::vector<ScreenObject*> layers_[OBJ_LAYER_COUNT];
    std::vector<ScreenObject*> pending_;
    std::vector<Watched> watched_;
    int32_t passDepth_ = 0;       // > 0 while a pass walks a list
    bool deleting_ = false;       // inside DeleteDead
    bool deleteWanted_ = false;   // DeleteDead was asked inside a pass
};

// The one manager, the screen image (a view of the back buffer) and the
// caches; null before the adventure's set-up and after its release.
extern ObjectManager* ObjManager;
extern Image* ScreenImage;
extern ImageCache* ImgCache;

// The low four bits tell the message window and the standing pictures that
// what lies under them changed; the compose sets them while an effect
// animates and its caller clears them.
extern uint32_t RedrawFlags;
// The screen transition while one runs (set by its Init, cleared by its
// Kill only when it names itself).
extern ScreenObject* CurrentTransition;
// The movie scene while one plays: frames then run unpaced, undrawn.
extern ScreenObject* CurrentMovieScene;
// This frame's shake offsets of the scene layers and of the message layers.
struct ShakeOffset {
    int32_t x, y;
};
extern ShakeOffset SceneShake;
extern ShakeOffset UiShake;

// ObjectManager::Add on the one manager; null (the object deleted) without
// a manager.
ScreenObject* Adv_AddObject(ScreenObject* obj, const ObjectParams* params);

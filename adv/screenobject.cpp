/*
 * Keeps the live screen objects in numbered layers, updates and draws them in a fixed layer order,
 * and composes the frame with at most one wave, zoom or brightness effect on the scene. An object
 * passes from Add into a pending list, through FlushPending into its layer, and after Kill out
 * again through DeleteDead, which calls Release and deletes it. Deletion waits while a layer is
 * being walked, so objects may kill themselves or others from Update or Draw. For an effect the
 * scene is drawn into a work picture by exchanging BackBuffer, then copied to the screen; windows,
 * text and cursor follow unaffected.
 */
#include "adv/screenobject.h"

#include <algorithm>

#include "adv/ani.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/host/host_input.h"

ObjectManager* ObjManager = nullptr;
Image* ScreenImage = nullptr;
ImageCache* ImgCache = nullptr;
uint32_t RedrawFlags = 0;
ScreenObject* CurrentTransition = nullptr;
ScreenObject* CurrentMovieScene = nullptr;
ShakeOffset SceneShake = {0, 0};
ShakeOffset UiShake = {0, 0};

namespace {

// Layer returns a reference, so an index out of range needs an empty list that outlives the call.
const std::vector<ScreenObject*> kNoObjects;

// The update order of the layers: while a transition is in layer 8 the scene
// layers 2 and 3 stand still.
const int32_t kUpdateOrder[] = {2, 3, 4, 5, 6, 7, 0, 10, 9, 11, 1};
// Layer 8 takes the place of 2 and 3 here. The battle effects of layer 1 come last in both orders.
const int32_t kUpdateOrderTransition[] = {8, 4, 5, 6, 7, 0, 10, 9, 11, 1};

bool WindowHasFocus() {
    return Host_InputHasFocus();
}

// The darkening blit's parameter of a brightness percentage. Every level
// below 0 is black and every one above 100 the plain scene, so the
// parameter is held to 0..256 (a brightness from a script or a loaded
// save may be any word).
int32_t BrightParam(int32_t bright) {
    // 50 percent gives 128 and 100 gives 256; 150 would give 384 and is held to 256. The product
    // is taken in 64 bits because a large brightness times 256 does not fit in 32.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{bright} * 256 / 100, 0, 256));
}

}  // namespace

// ---------------------------------------------------------------------------
// ScreenObject

void ScreenObject::Init(const ObjectParams*) {}
void ScreenObject::Release() {}
void ScreenObject::Update() {}
void ScreenObject::DrawTo(Surface*, int32_t, int32_t) {}
void ScreenObject::Draw() {}
void ScreenObject::Close() {}
void ScreenObject::Show() {}
void ScreenObject::Hide() {}
void ScreenObject::PointerEnter() {}
void ScreenObject::PointerLeave() {}
void ScreenObject::MoveTo(int32_t, int32_t) {}

// Only a mark: the object stays in its layer and is still updated and drawn until DeleteDead
// removes it.
void ScreenObject::Kill() {
    dead = 1;
}

// Add calls this just before Init, so base fields set before Add are lost. Fields of derived
// classes are not touched.
void ScreenObject::ResetBase() {
    image = nullptr;
    part = nullptr;
    ani = nullptr;
    layer = LAYER_DEFAULT;
    x = y = 0;
    for (int32_t& g : general)
        g = 0;
    anim = tick = state = counter = 0;
    dead = 0;
}

bool ScreenObject::HitTestRect(int32_t px, int32_t py) {
    if (!WindowHasFocus() || !image)
        return false;
    // The right and bottom edges are exclusive: at x 10 a picture 32 wide is hit from 10 to 41.
    return px >= x && px < x + image->Width() && py >= y && py < y + image->Height();
}

bool ScreenObject::HitTestPixel(int32_t px, int32_t py) {
    if (!WindowHasFocus())
        return false;
    if (!ani)
        return HitTestRect(px, py);
    const int32_t cellIndex = ani->CellAt(anim, tick);
    const ImagePart* cell = ani->Cell(cellIndex);
    if (!cell || !cell->image)
        return false;
    Rect r;
    cell->GetDrawRect(&r, x, y);
    if (px < r.left || px >= r.right || py < r.top || py >= r.bottom)
        return false;
    // The object's position is where the cell's origin stands, so the offset from it is moved into
    // picture coordinates. With x 100, left 64 and originX 16, a pointer at 105 tests picture
    // column 85. A pixel of value 0 counts as a hole and is no hit.
    return cell->image->GetPixel(px - x + cell->left + cell->originX,
                                 py - y + cell->top + cell->originY) != 0;
}

// ---------------------------------------------------------------------------
// ObjectManager

ObjectManager::ObjectManager() = default;

ObjectManager::~ObjectManager() {
    Release();
}

int ObjectManager::Init() {
    // Makes a second Init start from nothing instead of keeping old objects beside a new work
    // picture.
    Release();
    work.Create(640, 480, 0);
    // The part covers the whole picture with its origin in the centre; the zoom moves that origin
    // before it draws.
    workPart.Set(&work, 0, 0, 640, 480, 320, 240);
    return 1;
}

void ObjectManager::Release() {
    // Pending objects first join their layers, so that every object goes the
    // same way: Kill, Release, delete. A Release that adds objects makes
    // another round.
    for (;;) {
        FlushPending();
        // Every object is marked before the first Release runs, so a Release that looks at another
        // object already finds it dead.
        for (auto& list : layers_)
            for (ScreenObject* obj : list)
                obj->Kill();
        bool any = false;
        for (auto& list : layers_) {
            std::vector<ScreenObject*> objects;
            // The list is emptied into a local one first: a Release that flushes new objects into
            // this layer then cannot disturb the loop, and they are found in the next round.
            objects.swap(list);
            for (ScreenObject* obj : objects) {
                any = true;
                obj->Release();
                Forget(obj);
                delete obj;
            }
        }
        if (!any && pending_.empty())
            break;
    }
    // The part lets go of the work picture before that picture is freed.
    workPart.Set(nullptr, 0, 0, 0, 0, 0, 0);
    work.Free();
}

ScreenObject* ObjectManager::Add(ScreenObject* obj, const ObjectParams* params) {
    if (!obj)
        return nullptr;
    // The object is queued before its Init, so children added by that Init stand behind it and are
    // drawn over it within the same layer. From here the manager owns it, but it is neither
    // updated nor drawn until FlushPending.
    pending_.push_back(obj);
    obj->ResetBase();
    obj->Init(params);
    return obj;
}

void ObjectManager::UpdateLayer(int32_t layer) {
    std::vector<ScreenObject*>& list = layers_[layer];
    // By index: an Update may flush new objects onto the end of this list.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Update();
}

void ObjectManager::UpdateAll() {
    ++passDepth_;
    // The order is chosen once per pass: a transition that joins layer 8 during the pass is first
    // updated in the next one.
    if (!layers_[LAYER_TRANSITION].empty()) {
        for (int32_t layer : kUpdateOrderTransition)
            UpdateLayer(layer);
    } else {
        for (int32_t layer : kUpdateOrder)
            UpdateLayer(layer);
    }
    EndPass();
}

void ObjectManager::EndPass() {
    // Passes nest, for example when an Update calls UpdateList; only the end of the outermost one
    // carries out a deletion that was put off.
    if (--passDepth_ == 0 && deleteWanted_) {
        deleteWanted_ = false;
        DeleteDead();
    }
}

void ObjectManager::FlushPending() {
    // Objects added by an Init that runs here join after the ones before.
    for (size_t i = 0; i < pending_.size(); ++i) {
        ScreenObject* obj = pending_[i];
        // The layer is read here and not in Add, so Init can still choose it. Changing it after
        // this point does not move the object to another list.
        int32_t layer = obj->layer;
        if (layer < 0 || layer >= OBJ_LAYER_COUNT)
            layer = LAYER_DEFAULT;
        layers_[layer].push_back(obj);
    }
    pending_.clear();
}

void ObjectManager::DeleteDead() {
    if (passDepth_ > 0 || deleting_) {
        // A list is being walked (or a Release asked from inside this one):
        // delete when the outermost pass ends.
        deleteWanted_ = true;
        return;
    }
    // Set while Release calls run, so that a DeleteDead from inside one only asks for another
    // round and does not delete under this loop.
    deleting_ = true;
    do {
        deleteWanted_ = false;
        for (auto& list : layers_) {
            for (size_t i = 0; i < list.size();) {
                ScreenObject* obj = list[i];
                // The index moves on only past living objects; after a deletion the next object
                // has slid into the same place.
                if (!obj->dead) {
                    ++i;
                    continue;
                }
                obj->Release();
                // Release may have flushed objects onto this list; it is
                // searched again for this one.
                auto it = std::find(list.begin(), list.end(), obj);
                if (it != list.end())
                    list.erase(it);
                // Watched pointers are cleared after Release, which may still use them, and before
                // the memory goes.
                Forget(obj);
                delete obj;
            }
        }
    } while (deleteWanted_);
    deleting_ = false;
}

// Objects still pending are not marked and join their layers later. Inside a pass the deletion
// itself waits for the end of that pass.
void ObjectManager::KillAll() {
    for (auto& list : layers_)
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->Kill();
    DeleteDead();
}

// Marks only; the objects go with the next DeleteDead.
void ObjectManager::KillLayer(int32_t layer) {
    if (layer < 0 || layer >= OBJ_LAYER_COUNT)
        return;
    std::vector<ScreenObject*>& list = layers_[layer];
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Kill();
}

void ObjectManager::UpdateList(int32_t layer) {
    if (layer < 0 || layer >= OBJ_LAYER_COUNT)
        return;
    // Counting as a pass keeps the objects of the layer alive while the loop runs, even when one
    // of them asks for DeleteDead.
    ++passDepth_;
    UpdateLayer(layer);
    EndPass();
}

void ObjectManager::DrawList(int32_t layer) {
    if (layer < 0 || layer >= OBJ_LAYER_COUNT)
        return;
    ++passDepth_;
    std::vector<ScreenObject*>& list = layers_[layer];
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Draw();
    EndPass();
}

// The same walk as DrawList for the battle effects, but through DrawTo, onto a surface and at an
// offset that the caller gives.
void ObjectManager::DrawEffectLayerTo(Surface* surface, int32_t x, int32_t y) {
    ++passDepth_;
    std::vector<ScreenObject*>& list = layers_[LAYER_BATTLE_EFFECT];
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->DrawTo(surface, x, y);
    EndPass();
}

const std::vector<ScreenObject*>& ObjectManager::Layer(int32_t layer) const {
    if (layer < 0 || layer >= OBJ_LAYER_COUNT)
        return kNoObjects;
    return layers_[layer];
}

void ObjectManager::Watch(void* slot, bool (*names)(void*, const ScreenObject*),
                          void (*clear)(void*)) {
    // A slot is registered once; a repeated call keeps the first pair of callbacks. The slot must
    // stay valid until Unwatch, because Forget hands it to them at each deletion.
    for (const Watched& w : watched_)
        if (w.slot == slot)
            return;
    watched_.push_back({slot, names, clear});
}

void ObjectManager::Unwatch(void* slot) {
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                  [slot](const Watched& w) { return w.slot == slot; }),
                   watched_.end());
}

// Asks each watcher whether its slot holds this object and has it cleared if so. The callbacks
// must not call Watch or Unwatch, since the vector is being walked.
void ObjectManager::Forget(const ScreenObject* obj) {
    for (const Watched& w : watched_)
        if (w.names(w.slot, obj))
            w.clear(w.slot);
}

// ---------------------------------------------------------------------------
// Compose

namespace {

enum Effect { FX_NONE, FX_WAVE, FX_ZOOM, FX_BRIGHT };

uint32_t CurrentSystemState(const ComposeState& c) {
    // Without a callback the state counts as 1, which is within the mask DrawAll tests, so the
    // wave is allowed.
    return c.systemState ? c.systemState() : 1;
}

bool FillOn(const ComposeState& c) {
    return c.screenFill && *c.screenFill != 0;
}

uint16_t FillColour(const ComposeState& c) {
    return c.fillColour ? *c.fillColour : 0;
}

}  // namespace

// Picks one source for the scene: a running transition, else the background with the standing
// pictures, else the captured battle map, else a plain fill. It draws to whatever BackBuffer
// holds, which is how the effects redirect it.
void ObjectManager::DrawSceneLayers() {
    if (!ScreenImage)
        return;
    if (CurrentTransition) {
        DrawList(LAYER_TRANSITION);
    } else if (!layers_[LAYER_BACKGROUND].empty()) {
        // The fill stands in for the background and the standing pictures together, so neither is
        // drawn while it is on.
        if (FillOn(compose)) {
            ScreenImage->FillRect(0, 0, 640, 480, FillColour(compose), IMG_COPY, 256);
        } else {
            DrawList(LAYER_BACKGROUND);
            DrawList(LAYER_STAND);
        }
    } else if (compose.battleMapLoaded && compose.battleMapLoaded()) {
        if (compose.drawCapture)
            compose.drawCapture();
        DrawList(LAYER_STAND);
    } else {
        ScreenImage->FillRect(0, 0, 640, 480, FillOn(compose) ? FillColour(compose) : 0, IMG_COPY,
                              256);
    }
}

void ObjectManager::ApplyWave() {
    const ScreenEffect& fx = *compose.effect;
    // Each destination column advances the source by 0 or 1, so that
    // 640 - 2a source columns fill the row.
    const int32_t a = std::min<int32_t>(fx.waveAmp, 319);
    // The sum is wide: the amplitude may be any word (a script's or a
    // loaded save's).
    uint8_t steps[640];
    int64_t acc = 0;
    for (int32_t i = 0; i < 640; ++i) {
        // Spreads the skipped columns evenly. With amplitude 40 each column adds 560: the first
        // stays at 560 and steps 0, the second reaches 1120, steps 1 and keeps 480. Over 640
        // columns that makes 560 steps, which is 640 - 80. From amplitude 320 on nothing positive
        // is added and every step is 0.
        acc += (320 - int64_t{fx.waveAmp}) * 2;
        if (acc >= 640) {
            acc -= 640;
            steps[i] = 1;
        } else {
            steps[i] = 0;
        }
    }
    if (!ScreenImage->Lock())
        return;
    if (!work.Lock()) {
        ScreenImage->Unlock();
        return;
    }
    const int32_t rows = std::min(ScreenImage->Height(), work.Height());
    const int32_t columns = std::min<int32_t>(640, ScreenImage->Width());
    const int32_t srcLast = work.Width() - 1;
    for (int32_t row = 0; row < rows && row < 480; ++row) {
        // The start of the row swings between 0 and 2a, and the angle grows by one per row, which
        // bends the picture. Raising wavePhase by 8 moves the wave on by one row.
        int32_t sx = a + Trig_MulCos(a, fx.wavePhase / 8 + row);
        const uint16_t* src = work.pixels + static_cast<ptrdiff_t>(row) * work.pitch;
        uint16_t* dst = ScreenImage->pixels + static_cast<ptrdiff_t>(row) * ScreenImage->pitch;
        for (int32_t col = 0; col < columns; ++col) {
            // The clamp keeps the read inside the work picture even where the rounding or its
            // width would lead past the last column.
            dst[col] = src[std::clamp(sx, 0, srcLast)];
            sx += steps[col];
        }
    }
    work.Unlock();
    ScreenImage->Unlock();
}

void ObjectManager::DrawAll() {
    if (!ScreenImage)
        return;
    const ScreenEffect* fx = compose.effect;
    Effect effect = FX_NONE;
    if (fx) {
        // One effect at most is applied, in the order wave, zoom, brightness: while the scene is
        // zoomed, a changed brightness does not show.
        if (fx->waveAmp > 0 && (CurrentSystemState(compose) & 0x8CF07))
            effect = FX_WAVE;
        else if (fx->zoom > 256)
            effect = FX_ZOOM;
        else if (fx->bright != 100)
            effect = FX_BRIGHT;
    }
    if (effect != FX_NONE && !work.GetSurface())
        effect = FX_NONE;  // no work picture: the scene is drawn plainly
    if (effect == FX_WAVE)
        ScreenImage->Clear();

    // With an effect the scene is drawn into the work picture: every draw
    // into the back buffer goes through BackBuffer, which now holds it.
    Surface* const backBuffer = BackBuffer;
    if (effect != FX_NONE) {
        BackBuffer = work.GetSurface();
        // While the picture is still changing, a redraw is asked for on every frame. A zoom or
        // brightness that has reached its target asks for none here.
        if (effect == FX_WAVE || (effect == FX_ZOOM && fx->zoom != fx->zoomTo) ||
            (effect == FX_BRIGHT && fx->bright != fx->brightTo))
            RedrawFlags |= 0xF;
    }
    DrawSceneLayers();
    // Put back before the switch, since the finished picture must go to the real back buffer and
    // not onto the work picture it is read from.
    BackBuffer = backBuffer;

    switch (effect) {
        case FX_WAVE:
            ApplyWave();
            break;
        case FX_ZOOM:
            // The zoom point becomes the part's origin and is drawn at 320, 240, so it lands in
            // the middle of the screen. A zoom of 256 is full size and 512 doubles it.
            workPart.originX = fx->zoomX;
            workPart.originY = fx->zoomY;
            workPart.DrawScaled(ScreenImage, 320, 240, fx->zoom, fx->zoom,
                                fx->zoomBlend && fx->zoom != fx->zoomTo ? IMG_HALF : IMG_COPY, 256);
            break;
        case FX_BRIGHT:
            work.Blit(ScreenImage, 0, 0, IMG_DARKEN, BrightParam(fx->bright));
            break;
        case FX_NONE:
            break;
    }

    // Drawn after the effect, so the task sprites and the layers below are neither waved, zoomed
    // nor darkened.
    if (compose.drawTaskSprites)
        compose.drawTaskSprites();
    // From back to front: the later layers cover the earlier ones, with the cursor on top.
    for (int32_t layer : {LAYER_WINDOW, LAYER_TEXT, LAYER_DEFAULT, LAYER_TOP, LAYER_CURSOR})
        DrawList(layer);
}

// Draws the scene alone, without task sprites, windows, text or cursor. It leaves out the wave and
// the blended zoom and asks for no redraw. With applyZoom 0 a zoomed scene is drawn at full size,
// and its brightness is then applied.
void ObjectManager::DrawScene(int32_t applyZoom) {
    if (!ScreenImage)
        return;
    // The shake is dropped first, so that the picture is composed in its resting place.
    SceneShake = {0, 0};
    const ScreenEffect* fx = compose.effect;
    Effect effect = FX_NONE;
    if (fx) {
        if (applyZoom && fx->zoom > 256)
            effect = FX_ZOOM;
        else if (fx->bright != 100)
            effect = FX_BRIGHT;
    }
    if (effect != FX_NONE && !work.GetSurface())
        effect = FX_NONE;
    Surface* const backBuffer = BackBuffer;
    if (effect != FX_NONE)
        BackBuffer = work.GetSurface();
    DrawSceneLayers();
    BackBuffer = backBuffer;
    if (effect == FX_ZOOM) {
        workPart.originX = fx->zoomX;
        workPart.originY = fx->zoomY;
        workPart.DrawScaled(ScreenImage, 320, 240, fx->zoom, fx->zoom, IMG_COPY, 256);
    } else if (effect == FX_BRIGHT) {
        work.Blit(ScreenImage, 0, 0, IMG_DARKEN, BrightParam(fx->bright));
    }
}

ScreenObject* Adv_AddObject(ScreenObject* obj, const ObjectParams* params) {
    if (!ObjManager) {
        // The object is taken over in either case: with no manager it is deleted here, so the
        // caller must go on with the returned pointer and not its own.
        delete obj;
        return nullptr;
    }
    return ObjManager->Add(obj, params);
}

/*
 * Animates the pictures of the endings: particles rising in a shared wind, sparks spiralling out
 * from the centre, a picture that slides in and later spins away, and four copies of a picture
 * that turn and shrink until they vanish. All but the particles share one easing: value grows by
 * step, step falls by 1, and Part scales value / total to a distance, angle or brightness, so
 * changes start fast and settle. The particle scene and its particles point at each other, so
 * whichever is released first has to cut the link. Close begins the end of the first two scenes,
 * which then kill themselves.
 */
#include "screens/endings.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/imagecache.h"
#include "adv/screenclasses.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/archives.h"
#include "platform/io/random.h"
#include "screens/scriptpicture.h"

namespace {

const ScreenClassRegistrar kRegisterScene1(SCREEN_ENDING1_SCENE,
                                           []() -> ScreenObject* { return new Ending1Scene; });
const ScreenClassRegistrar kRegisterParticle(SCREEN_ENDING1_PARTICLE,
                                             []() -> ScreenObject* { return new Ending1Particle; });
const ScreenClassRegistrar kRegisterScene2(SCREEN_ENDING2_SCENE,
                                           []() -> ScreenObject* { return new Ending2Scene; });
const ScreenClassRegistrar kRegisterScene3(SCREEN_ENDING3_SCENE,
                                           []() -> ScreenObject* { return new Ending3Scene; });
const ScreenClassRegistrar kRegisterEmitter(SCREEN_ENDING1_EMITTER,
                                            []() -> ScreenObject* { return new Ending1Emitter; });

constexpr const char* kEnding1Ani = "Ending1.ani";
constexpr const char* kEnding2Ani = "Ending2.ani";
constexpr const char* kEnding3Ani = "Ending3.ani";

constexpr int32_t kParticlesPerFrame = 4;
// Particles live 128 to 255 updates, so a closing scene that waits 256 outlasts even those it made
// last.
constexpr int32_t kSceneFadeFrames = 256;

// 256 + 255 + ... + 1 and 400 + 399 + ... + 1.
constexpr int32_t kSparkStep = 256, kSparkTotal = 32896;
constexpr int32_t kTurnStep = 400, kTurnTotal = 80200;
// A total has to be the sum of its steps: value must equal it on the update that brings step to 0,
// or Part would miss the end of its range.
constexpr int32_t kStep16 = 16, kTotal16 = 136;

const ObjectParams kNoWords;

const ObjectParams& WordsOf(const ObjectParams* params) {
    return params ? *params : kNoWords;
}

int32_t R(int32_t n) {
    return Sys_Rand() % n;
}

// Gives exactly range once value equals total, and 0 for a total of 0. Rounds toward zero:
// Part(100, 32, 136) is 23.
int32_t Part(int32_t value, int32_t range, int32_t total) {
    return total ? static_cast<int32_t>(int64_t{value} * range / total) : 0;
}

// Subtracts a single turn, enough for callers that add 1 to an angle below 360.
int32_t Wrap360(int32_t angle) {
    return angle >= 360 ? angle - 360 : angle;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ending1Scene

void Ending1Scene::Init(const ObjectParams*) {
    Picture_TraceOpen(SCREEN_ENDING1_SCENE);
    layer = LAYER_DEFAULT;
    wind = windStart = windTarget = 0;
    rampLength = 0;
    state = 0;
    value = 0;
    ani = Picture_GetAni(kEnding1Ani, "Ending1Scene");
}

void Ending1Scene::Release() {
    // The particles may outlive the scene. With the link cleared they rise on without wind, and
    // their own Release won't call Forget on a deleted scene.
    for (Ending1Particle* p : particles)
        p->scene = nullptr;
    particles.clear();
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_ENDING1_SCENE);
}

// The last entry fills the gap, so the list keeps no order.
void Ending1Scene::Forget(Ending1Particle* particle) {
    auto it = std::find(particles.begin(), particles.end(), particle);
    if (it != particles.end()) {
        *it = particles.back();
        particles.pop_back();
    }
}

void Ending1Scene::Close() {
    state = 2;
    value = 0;
}

void Ending1Scene::Update() {
    // The manager still updates a killed object once; it makes nothing.
    if (dead)
        return;
    // A closing scene makes no particles and leaves the wind as it stands for those still in
    // flight.
    if (state == 2) {
        if (++value >= kSceneFadeFrames)
            Kill();
        return;
    }
    for (int32_t i = 0; i < kParticlesPerFrame; ++i) {
        ObjectParams words;
        words.w[27] = reinterpret_cast<intptr_t>(this);
        if (auto* p = static_cast<Ending1Particle*>(Adv_AddObject(new Ending1Particle, &words)))
            particles.push_back(p);
    }
    // State 0 counts value down as a pause of 64 to 319 updates; state 1 counts it up along a ramp
    // of 32 to 159.
    if (state == 0) {
        if (value == 0) {
            // Starting from the wind in effect keeps it from jumping between ramps.
            windStart = wind;
            windTarget = R(1024) - 512;
            rampLength = R(128) + 32;
            state = 1;
        } else {
            --value;
        }
    } else if (state == 1) {
        wind = windStart + (windTarget - windStart) * value / rampLength;
        if (++value >= rampLength) {
            value = R(256) + 64;
            state = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Ending1Particle

void Ending1Particle::Init(const ObjectParams* params) {
    const ObjectParams& p = WordsOf(params);
    scene = reinterpret_cast<Ending1Scene*>(p.w[27]);
    // Remembered apart from scene, which may be null by the time of Release: only a particle that
    // traced its opening may trace its closing.
    owned = scene != nullptr;
    layer = LAYER_DEFAULT;
    if (owned)
        ani = Picture_ShareAni(scene->ani, kEnding1Ani);
    else {
        Picture_TraceOpen(SCREEN_ENDING1_PARTICLE);
        ani = Picture_GetAni(kEnding1Ani, "Ending1Particle");
    }
    // Positions and speed are 8.8 fixed point. The start lies 20 pixels below the 480-line screen,
    // and x reaches 128 pixels past either side.
    y = 500 * 256;
    x = (R(896) - 128) * 256;
    speed = R(1280);
    life = R(128) + 128;
    // Fixed for life, while speed goes on falling: the size stays, only the brightness fades.
    scale = speed / 5;
}

void Ending1Particle::Release() {
    if (scene)
        scene->Forget(this);
    scene = nullptr;
    Picture_ReleaseAni(&ani);
    if (!owned)
        Picture_TraceClose(SCREEN_ENDING1_PARTICLE);
}

void Ending1Particle::Update() {
    // Larger particles drift further: wind 512 moves one of scale 128 by 256, a whole pixel, per
    // update.
    if (scene)
        x += scene->wind * scale / 256;
    y -= speed;
    // The top speed of 1279 is used up after 160 updates, a climb of about 401 pixels.
    speed = std::max(speed - 8, 0);
    if (--life <= 0)
        Kill();
}

void Ending1Particle::Draw() {
    if (!ani || !ScreenImage)
        return;
    // The random -8 to 7 makes the brightness flicker. At speed 0 a particle still glimmers
    // faintly in some frames until its life ends.
    int32_t alpha = speed / 5 + R(16) - 8;
    if (alpha < 0)
        return;
    alpha = std::min(alpha, 256);
    ani->DrawScaled(ScreenImage, x / 256, y / 256, scale, scale, 0, 0, IMG_ADD, alpha);
}

// ---------------------------------------------------------------------------
// Ending1Emitter

void Ending1Emitter::Init(const ObjectParams*) {
    Picture_TraceOpen(SCREEN_ENDING1_EMITTER);
    layer = LAYER_DEFAULT;
    // Held only so that the sparks share one loaded set.
    ani = Picture_GetAni(kEnding1Ani, "Ending1Emitter");
}

void Ending1Emitter::Release() {
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_ENDING1_EMITTER);
}

void Ending1Emitter::Update() {
    if (dead || !ani)
        return;
    // One spark per update, each living 256 updates.
    Adv_AddObject(new Ending1Spark, nullptr);
}

// ---------------------------------------------------------------------------
// Ending1Spark

void Ending1Spark::Init(const ObjectParams*) {
    layer = LAYER_DEFAULT;
    ani = AnimCache && AdvArchive ? AnimCache->Get(AdvArchive, kEnding1Ani, 1) : nullptr;
    angle = R(360);
    value = 0;
    step = kSparkStep;
    total = kSparkTotal;
    x = 320;
    y = 240;
}

void Ending1Spark::Release() {
    Picture_ReleaseAni(&ani);
}

void Ending1Spark::Update() {
    value += step;
    step -= 1;
    if (step <= 0)
        Kill();
    angle = Wrap360(angle + 1);
    // The radius grows from 3 on the first update to 480 on the last, while the angle advances 256
    // degrees.
    const int32_t radius = Part(value, 480, total);
    x = 320 + Trig_MulCos(radius, angle);
    y = 240 + Trig_MulSin(radius, angle);
}

void Ending1Spark::Draw() {
    if (ani && ScreenImage)
        ani->Draw(ScreenImage, x, y, 0, 1, IMG_ADD, Part(value, 256, total));
}

// ---------------------------------------------------------------------------
// Ending2Scene

void Ending2Scene::Init(const ObjectParams* params) {
    Picture_TraceOpen(SCREEN_ENDING2_SCENE);
    const ObjectParams& p = WordsOf(params);
    layer = LAYER_TOP;
    x = p.Word(8);
    y = p.Word(9);
    cell = p.Word(10);
    state = 0;
    value = 0;
    step = kStep16;
    total = kTotal16;
    ani = Picture_GetAni(kEnding2Ani, "Ending2Scene");
}

void Ending2Scene::Release() {
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_ENDING2_SCENE);
}

void Ending2Scene::Update() {
    // State 1 is the resting picture, which waits for Close.
    if (state != 0 && state != 2)
        return;
    value += step;
    step -= 1;
    if (step <= 0) {
        if (state == 0)
            state = 1;
        else
            Kill();
    }
}

void Ending2Scene::Close() {
    state = 2;
    value = 0;
    step = kStep16;
    total = kTotal16;
}

void Ending2Scene::Draw() {
    if (!ani || !ScreenImage)
        return;
    const int32_t a = Part(value, 256, total);
    switch (state) {
        case 0: {
            const int32_t d = Part(value, 32, total);
            // Slides 32 pixels inward from the nearer side: x = 100 starts at 68, x = 500 at 532.
            const int32_t px = x < 320 ? x - 32 + d : x + 32 - d;
            ani->Draw(ScreenImage, px, y, 0, cell, IMG_ALPHA, a);
            break;
        }
        case 1:
            ani->Draw(ScreenImage, x, y, 0, cell, IMG_COPY, 0);
            break;
        case 2:
            // Leaving, it turns to 60 degrees while its scale and brightness both fall from 256 to
            // 0.
            ani->DrawRotated(ScreenImage, x, y, Part(value, 60, total), 256 - a, 0, cell, IMG_ALPHA,
                             256 - a);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Ending3Scene

void Ending3Scene::Init(const ObjectParams* params) {
    Picture_TraceOpen(SCREEN_ENDING3_SCENE);
    layer = LAYER_DEFAULT;
    cell = WordsOf(params).Word(8);
    angle = 0;
    state = 0;
    value = 0;
    step = kTurnStep;
    total = kTurnTotal;
    ani = Picture_GetAni(kEnding3Ani, "Ending3Scene");
}

void Ending3Scene::Release() {
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_ENDING3_SCENE);
}

void Ending3Scene::Update() {
    if (state != 0)
        return;
    // True on every second update, as step runs 399, 397, ... 1: 200 shifts in all. The shift is
    // made in the picture set's cell, not in this object.
    if (step % 2 != 0 && ani) {
        const int32_t index = ani->CellAt(0, 0);
        if (index >= 0 && index < static_cast<int32_t>(ani->cells.size()) && ani->cells[index])
            ani->cells[index]->originX -= 1;
    }
    angle = Wrap360(angle + 1);
    value += step;
    step -= 1;
    // The object doesn't kill itself here; it stays, drawing nothing.
    if (step <= 0)
        state = 1;
}

void Ending3Scene::Draw() {
    if (state != 0 || !ani || !ScreenImage)
        return;
    const int32_t a = 256 - Part(value, 256, total);
    // Shrinks to 64, a quarter of the starting scale, as the brightness reaches 0.
    const int32_t s = 256 - Part(value, 192, total);
    const int32_t t = cell;
    // The four copies show consecutive cells, wrapping after 3: cell 2 gives 2, 3, 0, 1. The first
    // is used unwrapped, so cell should be 0 to 3.
    const int32_t ticks[4] = {t, (t + 1) % 4, (t + 2) % 4, (t + 3) % 4};
    const int32_t turns[4] = {0, 180, 90, 270};
    for (int i = 0; i < 4; ++i)
        ani->DrawRotated(ScreenImage, 320, 240, (angle + turns[i]) % 360, s, 0, ticks[i], IMG_ALPHA,
                         a);
}

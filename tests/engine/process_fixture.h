// Helpers of the animation-process tests: a stand-in for the battle engine
// behind the process hooks (objects with their ProcessState, parent, move,
// scale, actor slot and speed; the battle world's controllers and camera
// requests, recorded), process lists built step by step, two sprite files
// and a small project database of Objs and move sets.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "engine/database.h"
#include "engine/process.h"
#include "engine/waza.h"
#include "platform/io/memory.h"
#include "tests/engine/engine_fixture.h"

namespace proc_test {

// What the battle engine would hold of one object.
struct Object {
    ProcessState state = {};
    Task* parent = nullptr;
    int32_t set = -1;
    WazaRecord move = {};
    bool hasMove = false;
    int32_t scale = 256;
    bool hasSlot = false;
    ProcActorSlot slot = {};
    int32_t framesToStep = 1;
    int32_t speed = 100;
    int32_t susceptibility[6] = {100, 100, 100, 100, 100, 100};
    int calcStepFrames = 0;
    int launchSetups = 0;
    bool inView = true;
};

// What the battle world and the camera were asked.
struct World {
    int32_t speedSlot[6] = {25600, 25600, 25600, 25600, 25600, 25600};
    int32_t causer = -1;
    int32_t brightness = 31;
    int32_t zoomSlot = 1000;
    int32_t frameCounter = 0;
    int seSwitch = 1, voiceSwitch = 1, voiceOn = 1;
    Task* player = nullptr;
    VoiceState speaker = {-1, 0, 0};
    int speakerAsked = 0;
    std::vector<std::array<int32_t, 2>> speedHolds;   // slot, value
    std::vector<std::array<int32_t, 2>> brightHolds;  // slot, value
    std::vector<std::array<int32_t, 5>> zoomRequests;
    std::vector<int32_t> blurs;
};

inline std::map<const Task*, Object> Objects;
inline World TheWorld;

inline Object* Find(const Task* t) {
    auto it = Objects.find(t);
    return it == Objects.end() ? nullptr : &it->second;
}

inline void InstallHooks() {
    ProcessHooks& h = ProcHooks;
    h = ProcessHooks();
    h.state = [](Task* t) -> ProcessState* {
        Object* o = Find(t);
        return o ? &o->state : nullptr;
    };
    h.parent = [](Task* t) -> Task* { return Find(t) ? Find(t)->parent : nullptr; };
    h.moveSet = [](Task* t) -> int32_t { return Find(t) ? Find(t)->set : -1; };
    h.move = [](Task* t) -> const WazaRecord* {
        Object* o = Find(t);
        return o && o->hasMove ? &o->move : nullptr;
    };
    h.scale = [](Task* t) -> int32_t { return Find(t) ? Find(t)->scale : 256; };
    h.setScale = [](Task* t, int32_t s) {
        if (Object* o = Find(t))
            o->scale = s;
    };
    h.actorSlot = [](Task* t, ProcActorSlot* out) -> int {
        Object* o = Find(t);
        if (!o || !o->hasSlot)
            return 0;
        *out = o->slot;
        return 1;
    };
    h.actorInView = [](Task* t) -> int { return Find(t) ? Find(t)->inView : 0; };
    h.playerActor = []() { return TheWorld.player; };
    h.framesToStep = [](Task* t) -> int32_t { return Find(t) ? Find(t)->framesToStep : 1; };
    h.speedPercent = [](Task* t) -> int32_t { return Find(t) ? Find(t)->speed : 100; };
    h.setSusceptibility = [](Task* t, int32_t slot, int32_t v) {
        if (Object* o = Find(t))
            o->susceptibility[slot] = v;
    };
    h.calcStepFrames = [](Task* t) {
        if (Object* o = Find(t))
            ++o->calcStepFrames;
    };
    h.launchSetup = [](Task* t) {
        if (Object* o = Find(t))
            ++o->launchSetups;
    };
    h.speedSlotValue = [](int32_t slot) { return TheWorld.speedSlot[slot]; };
    h.speedSlotHold = [](int32_t slot, int32_t v) {
        TheWorld.speedSlot[slot] = v;
        TheWorld.speedHolds.push_back({slot, v});
    };
    h.slowCauser = []() { return TheWorld.causer; };
    h.setSlowCauser = [](int32_t i) { TheWorld.causer = i; };
    h.brightness = []() { return TheWorld.brightness; };
    h.brightSlotHold = [](int32_t slot, int32_t v) { TheWorld.brightHolds.push_back({slot, v}); };
    h.zoomSlotValue = [](int32_t) { return TheWorld.zoomSlot; };
    h.zoomBySpeed = [](int32_t slot, int32_t from, int32_t to, int32_t speed, int32_t ret) {
        TheWorld.zoomRequests.push_back({slot, from, to, speed, ret});
    };
    h.setBlur = [](int32_t frames) { TheWorld.blurs.push_back(frames); };
    h.frameCounter = []() { return TheWorld.frameCounter; };
    h.seSwitch = []() { return TheWorld.seSwitch; };
    h.voiceSwitch = []() { return TheWorld.voiceSwitch; };
    h.battleVoiceOn = []() { return TheWorld.voiceOn; };
    h.voiceSpeaker = [](Task*) -> VoiceState* {
        ++TheWorld.speakerAsked;
        return &TheWorld.speaker;
    };
}

// A process list that frees its steps.
class List {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { ProcList_Free(&list); }

    // Appends a step of kind with its defaults; its parameters.
    void* Add(uint32_t kind) {
        const int32_t i = list.count;
        EXPECT_EQ(ProcList_Add(&list.steps, &list.count, i), 1);
        EXPECT_EQ(Proc_InitStep(&list.steps[i], kind, Proc_ParamSize(kind)), 1);
        return list.steps[i].params;
    }
    List& Wait(int32_t steps) {
        static_cast<ProcWait*>(Add(PROC_WAIT))->steps = steps;
        return *this;
    }
    List& Loop(int32_t count, int32_t target) {
        auto* p = static_cast<ProcLoop*>(Add(PROC_LOOP));
        p->count = count;
        p->target = target;
        return *this;
    }
    List& Jump(int32_t n) {
        static_cast<ProcJump*>(Add(PROC_JUMP))->n = n;
        return *this;
    }
    // A WAVE step of mode with the SE ids (probability 100).
    List& Wave(uint8_t mode, std::vector<int32_t> ids) {
        auto* c = static_cast<SeChoice*>(Add(PROC_WAVE));
        c->mode = mode;
        c->count = int32_t(ids.size());
        if (!ids.empty()) {
            c->ids = static_cast<int32_t*>(Mem_Alloc(ids.size() * sizeof(int32_t)));
            std::memcpy(c->ids, ids.data(), ids.size() * sizeof(int32_t));
        }
        return *this;
    }
    List& Kind(uint32_t kind) {
        Add(kind);
        return *this;
    }
    template <typename T>
    T* At(int32_t i) {
        return static_cast<T*>(list.steps[i].params);
    }

    ProcessList list = {0, nullptr, 0};
};

// The number of draws an action took from the generator (-1 when more than
// 256): the values after it are found in a reference run from the seed.
template <typename F>
int32_t Draws(uint32_t seed, F&& action) {
    Sys_Srand(seed);
    action();
    const int32_t a = Sys_Rand(), b = Sys_Rand(), c = Sys_Rand();
    Sys_Srand(seed);
    std::vector<int32_t> ref;
    for (int32_t k = 0; k < 259; ++k)
        ref.push_back(Sys_Rand());
    for (int32_t k = 0; k + 2 < int32_t(ref.size()); ++k)
        if (ref[k] == a && ref[k + 1] == b && ref[k + 2] == c)
            return k;
    return -1;
}

class ProcessTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        engine_test::EngineTest::SetUp();
        Objects.clear();
        TheWorld = World();
        InstallHooks();
        ProcRestoring = 0;

        // File 0: frames 0 to 2; animation 0 shows 0, 1; animation 2 shows
        // 2, 1 with 8 directions, mirrored left-right.
        FixtureSpr a;
        a.frames.resize(3);
        a.anims[0].steps = {{0, 0}, {1, 0}};
        a.anims[2].dirIndex = 3;
        a.anims[2].mirror = 1;
        a.anims[2].steps = {{2, 0}, {1, 0}};
        ASSERT_EQ(LoadSpr("zero.spr", a), 0);
        // File 1: frames 0 to 4; animation 1 shows 3, 4 with 4 directions,
        // four-way mirrored.
        FixtureSpr b;
        b.frames.resize(5);
        b.anims[1].dirIndex = 2;
        b.anims[1].mirror = 2;
        b.anims[1].steps = {{3, 0}, {4, 0}};
        ASSERT_EQ(LoadSpr("one.spr", b), 1);

        // Objs: 0 shows file 1, 1 is not loaded, 2 shows file 0. Sets 0 and
        // 1 have base Obj 0 and 2.
        savedRoot_ = DbRoot;
        savedRuntime_ = DbRuntime;
        std::memset(objRt_, 0, sizeof(objRt_));
        objRt_[0].refCount = 1;
        objRt_[0].sprSlot = 1;
        objRt_[1].sprSlot = -1;
        objRt_[2].refCount = 1;
        objRt_[2].sprSlot = 0;
        std::memset(grps_, 0, sizeof(grps_));
        grps_[0].baseObj = 0;
        grps_[1].baseObj = 2;
        DbRoot = DataRoot();
        DbRoot.objCount = 3;
        DbRoot.grpCount = 2;
        DbRoot.grps = grps_;
        DbRuntime = DataRuntime();
        DbRuntime.objs = objRt_;
    }
    void TearDown() override {
        for (auto& [task, o] : Objects)
            Proc_Abandon(const_cast<Task*>(task));
        Objects.clear();
        DbRoot = savedRoot_;
        DbRuntime = savedRuntime_;
        ProcHooks = ProcessHooks();
        ProcRestoring = 0;
        engine_test::EngineTest::TearDown();
    }

    // A battle object of the category with a sprite object of file 0,
    // frame 0, draw priority 144.
    Task* MakeObject(int8_t category = TASK_EFFECT) {
        Task* t = TASK_Create(category, 0);
        EXPECT_NE(t, nullptr);
        TASK_AttachSprite(t);
        const int32_t spr = SprObj_FindFree();
        EXPECT_EQ(SprObj_Create(spr, t->index, 144, 0, 0, 0, 0), 1);
        t->sprite->sprObj = spr;
        t->mainSprite = spr;
        Objects[t];
        Proc_ClearLoopedSe(t);
        return t;
    }
    static SpriteObject* Spr(Task* t) { return SprObj_Get(TASK_MainSprite(t)); }
    static ProcessChannel& Ch(Task* t, int32_t k) { return Find(t)->state.channels[k]; }

    // Points channel k at the list and starts it at step n (with its loop
    // counters, as block entry does).
    static int32_t Run(Task* t, int32_t k, const List& l, int32_t n = 0) {
        Ch(t, k).list = &l.list;
        Proc_AllocLoopCounters(t, k);
        return Proc_Start(t, k, n);
    }
    // One animation step of the object: frames frames of Apply (the frames
    // to the next step counting down to 1), then Tick and Update.
    static void Step(Task* t, int32_t frames = 1) {
        for (int32_t f = frames; f >= 1; --f) {
            Find(t)->framesToStep = f;
            Proc_ApplyAll(t);
        }
        Proc_TickAll(t);
        Proc_UpdateAll(t);
    }

    DataRoot savedRoot_ = {};
    DataRuntime savedRuntime_ = {};
    ObjRuntime objRt_[3];
    GrpRecord grps_[2];
};

}  // namespace proc_test

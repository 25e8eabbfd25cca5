// The adventure object on a headless host with recording stand-ins for the
// screen classes: every registered class is a fake that records the
// ObjectParams its Init received, the transitions and the background keep
// their current pointers as the real ones do, and scripts are assembled
// from text into the adventure archive (a folder).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "adv/advgame.h"
#include "adv/archives.h"
#include "adv/config.h"
#include "adv/infotables.h"
#include "adv/screenclasses.h"
#include "adv/scriptvm.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "platform/io/pacarchive.h"
#include "tools/fixtures/scriptasm.h"

namespace adv_test {

inline std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// What the fakes did, in order.
struct Created {
    int32_t id;          // ScreenClassId
    bool params;         // Init received a block
    ObjectParams words;  // its words (zero without a block)
    std::string name;    // the text of word 23, when set
};
struct FakeLog {
    std::vector<Created> created;
    std::vector<std::string> calls;  // "Close 13", "MoveTo 13 5 6", "SetBrightness 150" ...
};
inline FakeLog& Log() {
    static FakeLog log;
    return log;
}

// The stand-in of every screen class.
class FakeScreen : public ScreenObject {
public:
    explicit FakeScreen(int32_t id) : id_(id) {}
    void Init(const ObjectParams* p) override {
        Created c{id_, p != nullptr, p ? *p : ObjectParams{}, ""};
        if (p && p->Name())
            c.name = p->Name();
        Log().created.push_back(c);
        switch (id_) {
            case SCREEN_TITLE:
                CurrentTitle = this;
                break;
            case SCREEN_MOVIE:
                CurrentMovieScene = this;
                break;
            case SCREEN_SELECT_MAP:
                CurrentSelectMap = this;
                break;
            case SCREEN_CHOICE_LIST:
                CurrentChoiceList = this;
                break;
            case SCREEN_SELECT_CHARACTER:
                CurrentSelectCharacter = this;
                break;
            case SCREEN_CHAPTER_TITLE:
            case SCREEN_EYE_CATCH:
                CurrentChapterTitle = this;
                break;
            default:
                break;
        }
        if (id_ >= SCREEN_FADE_TRANSITION && id_ <= SCREEN_BOX_FADE) {
            layer = LAYER_TRANSITION;
            // The time word of the class: 9 for the kinds with a kind word
            // at 8, else 8.
            const bool kindAt8 = id_ == SCREEN_FADE_TRANSITION || id_ == SCREEN_SLIDE_TRANSITION ||
                                 id_ == SCREEN_FILTER_TRANSITION || id_ == SCREEN_BOX_FADE;
            duration = Adv_TimeToFrames(p ? p->Word(kindAt8 ? 9 : 8) : 0);
            CurrentTransition = this;
        }
    }
    void Update() override {
        if (CurrentTransition == this && ++counter >= duration)
            Kill();
    }
    void Close() override {
        Log().calls.push_back("Close " + std::to_string(id_));
        Kill();
    }
    void MoveTo(int32_t nx, int32_t ny) override {
        Log().calls.push_back("MoveTo " + std::to_string(id_) + " " + std::to_string(nx) + " " +
                              std::to_string(ny));
    }
    void Kill() override {
        for (ScreenObject** p :
             {&CurrentTitle, &CurrentMovieScene, &CurrentSelectMap, &CurrentChoiceList,
              &CurrentSelectCharacter, &CurrentChapterTitle, &CurrentTransition})
            if (*p == this)
                *p = nullptr;
        ScreenObject::Kill();
    }
    int32_t id_;
    int32_t duration = 0;
};

class FakeBackground : public BackgroundBase {
public:
    void Init(const ObjectParams* p) override {
        Created c{SCREEN_BACKGROUND, p != nullptr, p ? *p : ObjectParams{}, ""};
        Log().created.push_back(c);
        layer = LAYER_BACKGROUND;
        CurrentBackground = this;
    }
    void Kill() override {
        if (CurrentBackground == this)
            CurrentBackground = nullptr;
        ScreenObject::Kill();
    }
    void SetBrightness(int32_t level) override {
        Log().calls.push_back("Background SetBrightness " + std::to_string(level));
    }
    void DrawPlainNext() override { Log().calls.push_back("Background DrawPlainNext"); }
};

// A standing picture placed into a slot by a test.
class FakeStand : public StandPictureBase {
public:
    explicit FakeStand(int32_t slot) : slot_(slot) {}
    void FinishTransition() override { Note("FinishTransition"); }
    void SetBrightness(int32_t level) override { Note("SetBrightness " + std::to_string(level)); }
    void DrawPlainNext() override { Note("DrawPlainNext"); }
    void ChangeTo(int32_t kind, int32_t frames) override {
        Note("ChangeTo " + std::to_string(kind) + " " + std::to_string(frames));
    }
    void SetFadeOutFrames(int32_t frames) override {
        Note("SetFadeOutFrames " + std::to_string(frames));
    }
    void Close() override { Note("Close"); }
    void Kill() override {
        Note("Kill");
        ScreenObject::Kill();
    }
    void Note(const std::string& what) {
        Log().calls.push_back("Stand " + std::to_string(slot_) + " " + what);
    }
    int32_t slot_;
};

// A sound object placed into a slot by a test.
class FakeSound : public SoundObjectBase {
public:
    explicit FakeSound(int32_t slot) : slot_(slot) {}
    void FadeOut(int32_t time, int32_t wait) override {
        Log().calls.push_back("Sound " + std::to_string(slot_) + " FadeOut " +
                              std::to_string(time) + " " + std::to_string(wait));
    }
    void FadeTo(int32_t time, int32_t volume) override {
        Log().calls.push_back("Sound " + std::to_string(slot_) + " FadeTo " + std::to_string(time) +
                              " " + std::to_string(volume));
    }
    void Kill() override {
        Log().calls.push_back("Sound " + std::to_string(slot_) + " Kill");
        ScreenObject::Kill();
    }
    int32_t slot_;
};

// A music player whose position (and whether it plays at all) a test sets.
class FakeBgm : public BgmPlayerBase {
public:
    void FadeOut(int32_t) override {}
    void FadeTo(int32_t, int32_t) override {}
    void Pause() override {}
    void Resume() override {}
    int32_t GetPositionMs() override { return position; }
    bool HasSound() override { return sound; }
    int32_t position = 0;
    bool sound = true;  // false: a track that did not open
};

template <int32_t Id>
ScreenObject* MakeFake() {
    if (Id == SCREEN_BACKGROUND)
        return new FakeBackground();
    return new FakeScreen(Id);
}

template <int32_t... Ids>
void RegisterAll(std::integer_sequence<int32_t, Ids...>, ScreenMaker* previous) {
    ((previous[Ids] = Screen_Register(Ids, &MakeFake<Ids>)), ...);
}

// Puts the fakes in for every class; previous receives the makers they
// replace.
inline void RegisterFakes(ScreenMaker* previous) {
    RegisterAll(std::make_integer_sequence<int32_t, SCREEN_CLASS_COUNT>{}, previous);
}

inline void RestoreMakers(const ScreenMaker* previous) {
    for (int32_t id = 0; id < SCREEN_CLASS_COUNT; ++id)
        Screen_Register(id, previous[id]);
}

class AdvFixture : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "tessadv.XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directory(dir_ + "/data");
        std::filesystem::create_directory(dir_ + "/Save");
        trace_ = dir_ + "/trace.txt";
        HostOptions o;
        o.headless = true;
        o.tracePath = trace_;
        ASSERT_EQ(Host_Init(o), 1);
        // The display, as the shell opens it before the adventure starts.
        window_ = Host_CreateWindow("Tessaline ", "Tessaline", &IgnoreMessages);
        ASSERT_NE(window_, nullptr);
        uint32_t fullScreen = 0;
        ASSERT_EQ(DD_Init(window_, 640, 480, 16, &fullScreen), 1);

        Cfg_SetDefaults(&Config);
        Info_Clear();
        Adv_BuildUiColours();
        Adv_ResetNotBuiltOnce();
        ScriptWaitState = 0;
        SystemState = 1;
        CommandCounter = 0;
        SaveBarEnabled = 0;
        SkipFlag = 0;
        WheelDelta = 0;
        std::memset(&GameInput, 0, sizeof GameInput);
        std::memset(DiDevices.keys, 0, sizeof DiDevices.keys);
        AdvMouse = {};
        MouseInput = {};
        InputConsumed = 0;
        Log() = FakeLog{};
        RegisterFakes(previousMakers_);

        AdvArchive = new PacArchive();
        AdvArchive->Init();
        AdvGame = new AdventureGame();
        AdvGame->CreateManagers();
        AdvGame->ResetGameState();
        AdvScript = new AdvScriptVM();
        ScriptWaitState = 2;
        mark_ = 0;
    }

    void TearDown() override {
        if (AdvGame) {
            AdvGame->Release();
            delete AdvGame;
            AdvGame = nullptr;
        }
        RestoreMakers(previousMakers_);
        DD_Release();
        Host_Quit();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A file of the adventure archive (written into its folder, which is
    // mounted afresh).
    void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_ + "/data/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        out.close();
        AdvArchive->Init();
        ASSERT_EQ(AdvArchive->AddFolder((dir_ + "/data").c_str()), 1);
    }
    void PutScript(const std::string& name, const std::string& source) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_EQ(ScriptAsm_Assemble(source, &bytes, &error), 1) << error << "\n" << source;
        PutFile(name, bytes);
    }
    // Loads the script as "Test.bin" (with label 0 at its start) and runs it
    // as far as it goes in one frame's script step.
    void Run(const std::string& source) { RunAt(":0\n" + source, 0); }
    // The same from a label that the source defines.
    void RunAt(const std::string& source, int32_t label) {
        PutScript("Test.bin", source);
        AdvGame->LoadScript("Test.bin", label);
        Adv_SetWaitState(WAIT_RUNNING);
        AdvGame->UpdateScript();
    }

    // The trace lines written since the last Mark, without their frame
    // number ("cmd 28 100 0"), of the given kinds (all when empty).
    std::vector<std::string> Trace(const std::vector<std::string>& kinds = {}) {
        std::ifstream in(trace_);
        std::vector<std::string> out;
        size_t n = 0;
        for (std::string line; std::getline(in, line); ++n) {
            if (n < mark_)
                continue;
            const size_t space = line.find(' ');
            std::string rest = space == std::string::npos ? line : line.substr(space + 1);
            if (kinds.empty()) {
                out.push_back(rest);
                continue;
            }
            for (const std::string& k : kinds)
                if (rest.compare(0, k.size() + 1, k + " ") == 0)
                    out.push_back(rest);
        }
        return out;
    }
    bool TraceHas(const std::string& line) {
        for (const std::string& l : Trace())
            if (l == line)
                return true;
        return false;
    }
    // Whether a fake noted this call since Log() was last cleared.
    bool Called(const std::string& call) {
        return std::find(Log().calls.begin(), Log().calls.end(), call) != Log().calls.end();
    }
    void Mark() {
        std::ifstream in(trace_);
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            ++n;
        mark_ = n;
    }

    static intptr_t IgnoreMessages(HostWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

    HostWindow* window_ = nullptr;
    std::filesystem::path old_;
    std::string dir_;
    std::string trace_;
    size_t mark_ = 0;
    ScreenMaker previousMakers_[SCREEN_CLASS_COUNT] = {};
};

}  // namespace adv_test

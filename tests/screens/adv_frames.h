// The screens of the title, the chapters and the movie as the adventure runs
// them: the drawing set-up of ScreensTest with the animation and sound
// caches, the trace, and frames in the shell's order (the compose before the
// adventure update, after it while a transition runs), the update being the
// script's wait and step, the object manager's pass and the system states.
// A test sets this frame's input before Frame; the pressed bits and the
// repeat pulses last one frame.
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/scriptvm.h"
#include "adv/sound.h"
#include "platform/input/input.h"
#include "platform/sound/soundbuffer.h"
#include "tests/screens/screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/scriptasm.h"

namespace screens_test {

inline std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class AdvFrames : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        SndCache = new SoundCache;
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        SystemState = SYS_NORMAL;
        ScriptWaitState = WAIT_RUNNING;
        ReplayScene = -1;
        game_.cursorVisible = 1;
        frame = 0;
        // The music the title starts, forgotten once its object goes.
        ObjManager->WatchPointer(&CurrentBgm);
        ObjManager->WatchPointer(&CurrentBgmTitle);
    }
    void TearDown() override {
        delete AdvScript;
        AdvScript = nullptr;
        delete ObjManager;
        ObjManager = nullptr;
        delete SndCache;
        SndCache = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        for (ScreenObject** p : {&CurrentTitle, &CurrentMovieScene, &CurrentChapterTitle,
                                 &ConfigMenuObject, &CurrentBgmTitle})
            *p = nullptr;
        CurrentBgm = nullptr;
        ScreensTest::TearDown();
    }

    // One frame as the shell runs it.
    void Frame(bool draw = true) {
        Host_SetTraceFrame(uint32_t(frame));
        const bool transition = CurrentTransition != nullptr;
        if (draw && !transition)
            Compose();
        if (beforeUpdate)
            beforeUpdate(frame);
        game_.UpdateScript();
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        game_.UpdateSystemState();
        if (draw && transition)
            Compose();
        GameInput.pressed = 0;
        GameInput.repeat = 0;
        AdvMouse.buttons &= ~(ADVMOUSE_LEFT_PRESSED | ADVMOUSE_RIGHT_PRESSED);
        ++frame;
    }
    void Frames(int32_t n, bool draw = true) {
        for (int32_t i = 0; i < n; ++i)
            Frame(draw);
    }
    // Frames until done() holds before one (at most limit); the frames run.
    int32_t FramesUntil(const std::function<bool()>& done, int32_t limit = 2000) {
        for (int32_t i = 0; i < limit; ++i) {
            if (done())
                return i;
            Frame();
        }
        return -1;
    }
    void Compose() {
        ObjManager->DrawAll();
        RedrawFlags = 0;
        if (afterCompose)
            afterCompose(frame);
    }

    // A host command with integer arguments (and a text as argument 0 when
    // given), as the script machine hands it over.
    void Command(int32_t command, std::initializer_list<int32_t> values,
                 const char* text = nullptr) {
        std::vector<ScriptValue> args(64);
        size_t i = 0;
        for (int32_t v : values)
            args[i++].value = v;
        if (text)
            std::snprintf(args[0].text, sizeof args[0].text, "%s", text);
        game_.ExecCommand(command, args.data(), int32_t(values.size()));
    }
    // Loads the source as "Test.bin" and runs it in this frame's script step.
    void RunScript(const std::string& source) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_EQ(ScriptAsm_Assemble(source, &bytes, &error), 1) << error;
        PutFile("Test.bin", std::string(bytes.begin(), bytes.end()));
        if (!AdvScript)
            AdvScript = new AdvScriptVM();
        game_.LoadScript("Test.bin", 0);
        Adv_SetWaitState(WAIT_RUNNING);
    }

    // Input of the next frame.
    void Press(uint16_t buttons) {
        GameInput.pressed |= buttons;
        GameInput.held |= buttons;
    }
    void Repeat(uint16_t buttons) { GameInput.repeat |= buttons; }
    void Release(uint16_t buttons) { GameInput.held &= uint16_t(~buttons); }
    void Point(int32_t x, int32_t y) {
        AdvMouse.x = x;
        AdvMouse.y = y;
    }
    void Click() { AdvMouse.buttons |= ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD; }

    // Pictures and animations of the archive.
    void PutFixtureBmp(const std::string& name, int32_t w, int32_t h, uint32_t rgb) {
        FixturePicture p{w, h, std::vector<uint32_t>(size_t(w) * h, rgb)};
        const std::vector<uint8_t> bmp = Fixture_BmpWrite(p, FixtureBmpOptions{});
        PutFile(name, std::string(bmp.begin(), bmp.end()));
    }
    void PutFil(const std::string& name, int32_t w, int32_t h, uint8_t value) {
        PutFile(name, std::string(size_t(w) * h, char(value)));
    }
    void PutAni(const std::string& name, const FixtureAni& ani) {
        const std::vector<uint8_t> bytes = Fixture_AniWrite(ani);
        PutFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // The frames of the trace lines equal to "KIND TEXT".
    std::vector<int32_t> TraceFrames(const std::string& text) {
        std::ifstream in(At("trace.txt"));
        std::vector<int32_t> out;
        for (std::string line; std::getline(in, line);) {
            const size_t space = line.find(' ');
            if (line.substr(space + 1) == text)
                out.push_back(std::stoi(line.substr(0, space)));
        }
        return out;
    }
    std::function<void(int32_t)> beforeUpdate;
    std::function<void(int32_t)> afterCompose;
    int32_t frame = 0;
};

}  // namespace screens_test

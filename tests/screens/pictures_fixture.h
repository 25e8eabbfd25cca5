// The script pictures of command 22 headless: the screens fixture with the
// animation cache, the picture slots watched as the adventure watches them,
// the trace, animation sets and pictures of flat colours, the commands 22
// to 24 as the script gives them, and frames of the adventure update.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/scriptvm.h"
#include "tests/screens/screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace screens_test {

class PicturesTest : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        for (ScreenObject*& slot : PictureSlots)
            slot = nullptr;
        ObjManager->WatchPointers(PictureSlots, PICTURE_SLOT_COUNT);
    }
    void TearDown() override {
        // The objects go first: their Release gives their sets back.
        delete ObjManager;
        ObjManager = nullptr;
        for (ScreenObject*& slot : PictureSlots)
            slot = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        ScreensTest::TearDown();
    }

    // One adventure update: the objects, the new ones into their layers,
    // the dead ones deleted.
    void Frame() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // A script command with integer arguments.
    int32_t Command(int32_t command, std::initializer_list<int32_t> values) {
        std::vector<ScriptValue> args(64);
        int32_t n = 0;
        for (int32_t v : values)
            args[size_t(n++)].value = v;
        return game_.ExecCommand(command, args.data(), n);
    }
    // Command 22 into a slot; the object made (flushed into its layer).
    ScreenObject* MakePicture(int32_t slot, int32_t kind, std::initializer_list<int32_t> words) {
        std::vector<ScriptValue> args(64);
        args[0].value = slot;
        args[1].value = kind;
        int32_t n = 2;
        for (int32_t v : words)
            args[size_t(n++)].value = v;
        game_.ExecCommand(22, args.data(), std::max(n, 17));
        ObjManager->FlushPending();
        return PictureSlots[slot];
    }

    // The objects of a class in a layer.
    template <class T>
    std::vector<T*> Objects(int32_t layer = LAYER_DEFAULT) {
        std::vector<T*> out;
        for (ScreenObject* obj : ObjManager->Layer(layer))
            if (auto* t = dynamic_cast<T*>(obj))
                out.push_back(t);
        return out;
    }

    bool TraceHas(const std::string& line) {
        for (const std::string& l : TraceLines(line.substr(0, line.find(' '))))
            if (l == line)
                return true;
        return false;
    }

    // A BMP of a picture of 24-bit colours.
    void PutPicture(const std::string& name, const FixturePicture& p) {
        const std::vector<uint8_t> bmp = Fixture_BmpWrite(p, FixtureBmpOptions{});
        PutFile(name, std::string(bmp.begin(), bmp.end()));
    }
    static FixturePicture Flat(int32_t w, int32_t h, uint32_t rgb) {
        return FixturePicture{w, h, std::vector<uint32_t>(size_t(w) * h, rgb)};
    }
    void PutAni(const std::string& name, const FixtureAni& a) {
        const std::vector<uint8_t> ani = Fixture_AniWrite(a);
        PutFile(name, std::string(ani.begin(), ani.end()));
    }

    // The columns [left, right) of the pixels in rows [top, bottom) of the
    // screen that are not the colour; {0, 0} when there are none.
    std::pair<int32_t, int32_t> Columns(const Picture& screen, int32_t top, int32_t bottom,
                                        uint16_t colour) {
        int32_t left = kW, right = 0;
        for (int32_t y = std::max(top, 0); y < std::min(bottom, kH); ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (screen.At(x, y) != colour) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
        return left < right ? std::make_pair(left, right) : std::make_pair(0, 0);
    }
};

}  // namespace screens_test

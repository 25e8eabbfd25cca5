// A text from outside data (a script's message, a backlog record of a save)
// with its markup: laid out by Init as one of the text kinds, revealed frame
// by frame and advanced by the player's requests until it says the whole
// text is shown, drawn, with the rest of the input appended on the way, then
// closed. Every glyph renders through the host's glyph service.
//
// Input: a byte of switches (bold, gradient, shadow, punctuation pause,
// skipping, a message window, a face icon), a byte choosing the kind, a byte
// giving the wrap width, then the text; a zero byte in the text ends it, and
// what follows is appended once the text has been advanced.

#include <cstddef>
#include <cstdint>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "tests/fuzz/fuzz_quiet.h"

namespace {

constexpr uint32_t kKinds[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 3, 0, 512};

Image* g_screen = nullptr;

bool Display() {
    static const bool up = [] {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        uint32_t fullScreen = 1;
        if (DD_Init(nullptr, 640, 480, 16, &fullScreen) != 1)
            return false;
        g_screen = new Image(640, 480, 0);
        return true;
    }();
    return up;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Display() || size < 3)
        return 0;
    Cfg_SetDefaults(&Config);
    const uint8_t flags = data[0];
    Config.optBoldText = flags & 0x01;
    Config.optGradientText = (flags >> 1) & 1;
    Config.optTextShadow = (flags >> 2) & 1;
    Config.optPunctuationPause = (flags >> 3) & 1;
    Config.textSpeed = (data[1] >> 4) * 3;
    SkipFlag = (flags >> 4) & 1;
    ScreenObject window;
    MessageWindowObj = (flags & 0x20) ? &window : nullptr;
    FaceIconObj = (flags & 0x40) ? &window : nullptr;
    ScreenImage = g_screen;
    ScriptWaitState = WAIT_RUNNING;

    const uint32_t kind = kKinds[(data[1] & 0x0F) % (sizeof kKinds / sizeof kKinds[0])];
    const int32_t width = int32_t(data[2]) * 4 - 64;
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const size_t zero = rest.find('\0');
    const std::string first = rest.substr(0, zero);
    const std::string more = zero == std::string::npos ? std::string() : rest.substr(zero + 1);

    {
        TextObject text;
        text.ResetBase();
        ObjectParams p;
        p.w[2] = 20;
        p.w[3] = (flags & 0x80) ? 400 : 20;
        p.w[8] = 0x7BEF;
        p.w[9] = intptr_t(kind);
        p.w[10] = width;
        p.w[11] = data[1];
        p.SetName(first.c_str());
        text.Init(&p);
        bool appended = more.empty();
        // Every request either shows what is not shown, lays out the next
        // part or ends: two per part and one more are always enough.
        const size_t limit = 2 * size + 8;
        for (size_t i = 0; i < limit; ++i) {
            text.Update();
            if (i % 4 == 0)
                text.Draw();
            if (text.Advance() == 1) {
                if (appended)
                    break;
                text.AppendText(more.c_str());
                appended = true;
            }
        }
        text.GetRevealLine();
        text.GetLineY(text.GetRevealLine());
        text.GetTextHeight();
        text.SetPos(-30, 470);
        text.Update();
        text.Draw();
        text.Rerender();
        text.Hide();
        text.Show();
        text.Close();
        for (int i = 0; i < 80 && !text.dead; ++i)
            text.Update();
        text.Release();
    }
    MessageWindowObj = FaceIconObj = nullptr;
    ScreenImage = nullptr;
    SkipFlag = 0;
    return 0;
}

// The headless back end: no window system, no sound device. The clock is
// virtual, message boxes are answered from HostOptions, the desktop is a
// screen of a fixed size, and SIGTERM is a close request, as a person's
// click on the close button would be.
#include "platform/host/host.h"
#include "platform/host/host_dialog_internal.h"
#include "platform/host/host_internal.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace host_detail;

namespace {

volatile sig_atomic_t g_sigterm = 0;

void OnSigterm(int) {
    g_sigterm = 1;
}

class HeadlessBackend final : public HostBackend {
public:
    bool Start() override {
        struct sigaction sa {};
        sa.sa_handler = OnSigterm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        g_sigterm = 0;
        if (sigaction(SIGTERM, &sa, &oldSigterm_) == 0)
            oldSigtermSaved_ = true;
        return true;
    }

    void Stop() override {
        if (oldSigtermSaved_) {
            sigaction(SIGTERM, &oldSigterm_, nullptr);
            oldSigtermSaved_ = false;
        }
    }

    bool VirtualClock() const override { return true; }

    bool CreateWindow(HostWindow*, const std::string&) override { return true; }
    void DestroyWindow(HostWindow*) override {}
    void ShowWindow(HostWindow*) override {}
    bool IsMinimized(HostWindow*) override { return false; }
    bool SetFullScreen(HostWindow*, bool) override { return true; }
    void Place(HostWindow*) override {}

    // No frame: the outer rectangle is the client area.
    void GetWindowRect(HostWindow* w, int32_t rect[4]) override {
        int32_t x = w->x, y = w->y, width = w->width, height = w->height;
        if (w->fullScreen) {
            x = y = 0;
            GetScreenSize(&width, &height);
        }
        rect[0] = x;
        rect[1] = y;
        rect[2] = x + width;
        rect[3] = y + height;
    }

    // A screen of the size the options give (1920 x 1080 by default).
    void GetScreenSize(int32_t* width, int32_t* height) override {
        *width = Settings().screenWidth;
        *height = Settings().screenHeight;
    }

    HostWindow* WindowOfId(uint32_t) override { return MainWindow(); }
    void GlobalMouse(int* x, int* y) override { *x = *y = 0; }

    void Poll() override {
        if (g_sigterm) {
            // The close request that SDL's quit event is on a desktop (the
            // input record takes it as such).
            g_sigterm = 0;
            SDL_Event e{};
            e.type = SDL_QUIT;
            TranslateEvent(e);
        }
    }

    // Nothing can arrive but a signal: a short real-time rest (a signal cuts
    // it short).
    bool Wait() override {
        struct timespec rest = {0, 10 * 1000 * 1000};
        nanosleep(&rest, nullptr);
        return false;
    }

    bool KeyHeld(uint32_t) override { return false; }
    void EnableIme(bool) override {}
    void Present(HostWindow*, const uint16_t*, int, int, int, bool) override {}

    // The dialog model's box: a queued answer of the tool runner, else the
    // --msgbox policy; reported as a "box" event.
    int MessageBox(HostWindow*, const std::string& utf8Text, const std::string& utf8Title,
                   uint32_t style) override {
        return DlgModelMessageBox(utf8Text, utf8Title, style);
    }

private:
    bool oldSigtermSaved_ = false;
    struct sigaction oldSigterm_ {};
};

}  // namespace

std::unique_ptr<HostBackend> host_detail::MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

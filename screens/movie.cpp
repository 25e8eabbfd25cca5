/*
 * Plays one movie as a scene object: Init finds, opens and starts it, Update polls for its end,
 * and Release frees the player and clears the picture. Failures in Init go through Fail, which
 * kills the scene but leaves the player for Release to delete. The playing and completed flags
 * tell Release which end to trace.
 */
#include "screens/movie.h"

#include <algorithm>

#include "adv/image.h"
#include "adv/screenclasses.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/pacarchive.h"
#include "platform/sound/movie.h"

namespace {

const ScreenClassRegistrar kRegisterMovie(SCREEN_MOVIE,
                                          []() -> ScreenObject* { return new MovieScene; });

}  // namespace

// Computed in 64 bits so that a huge percentage cannot overflow before the clamp; 50 gives 128,
// 150 is held at 256.
int32_t MovieScene::PlayerVolume(int32_t percent) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{percent} * 256 / 100, 0, 256));
}

void MovieScene::Init(const ObjectParams* params) {
    Host_Trace("screen", "open MovieScene");
    state = 0;
    CurrentMovieScene = this;
    name = params && params->Name() ? params->Name() : "";
    const int32_t percent = params ? params->Word(8) : 100;
    const int32_t startMs = params ? params->Word(9) : 0;
    // Black under the movie's picture.
    if (ScreenImage) {
        ScreenImage->Clear();
        DD_Present();
    }
    player = new MoviePlayer();
    if (!player->Init()) {
        Fail("no-player");
        return;
    }
    if (!AdvArchive || name.empty() || !AdvArchive->Find(name.c_str())) {
        Fail("missing");
        return;
    }
    if (!player->OpenEntry(AdvArchive, name.c_str(), MainWindow)) {
        Fail("unplayable");
        return;
    }
    volume = PlayerVolume(percent);
    player->SetVolume(volume);
    player->Seek(startMs);
    player->Play();
    playing = true;
    Host_Trace("movie", "open " + Host_SjisToUtf8(name.c_str()));
}

// Reached before playing is set, so Release writes no end line after the fail line.
void MovieScene::Fail(const char* reason) {
    const std::string shown = Host_SjisToUtf8(name.c_str());
    Sys_DebugPrint("MovieScene: %s cannot be played (%s); the script goes on", name.c_str(),
                   reason);
    Host_Trace("movie", "fail " + shown + " " + reason);
    Kill();
}

void MovieScene::Update() {
    if (state != 0 || !player || !playing || dead)
        return;
    if (player->IsComplete()) {
        // Set before Kill because Release reads it to choose the trace.
        completed = true;
        Kill();
    }
}

void MovieScene::Release() {
    if (ScreenImage)
        ScreenImage->Clear();
    delete player;
    player = nullptr;
    if (playing)
        Host_Trace("movie", completed ? "end complete" : "end skip");
    // Another scene may have become current meanwhile, and its pointer must stay.
    if (CurrentMovieScene == this)
        CurrentMovieScene = nullptr;
    Host_Trace("screen", "close MovieScene");
}

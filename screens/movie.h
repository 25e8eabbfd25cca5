// The movie scene of script command 5: one movie played over the game
// window, the script waiting (ScriptWaitState 0x2000) until the scene is
// gone. ObjectParams words: 23 the file name, looked up in the adventure
// archive (a loose file or an entry stored in a PAC), 8 the volume in
// percent (100 as recorded; the player's volume, percent x 256 / 100, is
// kept within 0 to 256), 9 the start position in milliseconds.
//
// The scene draws nothing: while it is current (CurrentMovieScene) the
// frames keep their time but the game's picture is neither drawn nor shown,
// and the player presents the movie's pictures itself. Init clears the
// screen and shows it, so that the screen is black around the movie; the
// scene kills itself when the movie has played to its end. A click ends it
// earlier (the script's wait kills it). A movie that cannot be played writes
// a debug line and kills the scene at once; the script goes on in the next
// frame either way.
//
// Trace: "screen open MovieScene" / "screen close MovieScene"; "movie open
// NAME" once it plays, "movie fail NAME REASON" (REASON: missing, the name is
// not in the archive; unplayable, the player refused the file; no-player),
// and "movie end complete" or "movie end skip" when a playing movie goes.
#pragma once

#include <cstdint>
#include <string>

#include "adv/screenobject.h"

class MoviePlayer;

class MovieScene : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;

    // The player's volume for a volume in percent.
    static int32_t PlayerVolume(int32_t percent);

    MoviePlayer* player = nullptr;  // owned
    std::string name;               // Shift-JIS, as the script gave it
    bool playing = false;           // opened and started
    bool completed = false;         // played to its end
    int32_t volume = 0;             // the player's, 0 to 256

private:
    void Fail(const char* reason);
};

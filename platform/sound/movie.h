// The movie player: plays a movie file in the game window, with its sound
// through the mixer.
//
// The adventure's movie scene makes one player per movie: Init, OpenEntry on
// the adventure archive, SetVolume, Seek to the start position, Play, then
// IsComplete once per frame until it returns 1; the destructor releases it.
//
// Files are read by FFmpeg's libraries. A loose file is opened by its path;
// an entry stored inside a PAC file (or a packed one, unpacked into memory)
// is read through a stream on the entry's bytes, so movies inside archives
// play as well as loose ones.
//
// Threads: a decode thread reads the file and decodes both streams. Video
// frames are converted to the display's 16-bit layout, scaled to fit the back
// buffer with their aspect kept, and wait in a bounded queue; the main thread
// shows each one at its presentation time when it polls IsComplete (the
// drawing code is not thread-safe), by the host clock: the real one, or the
// virtual one of headless runs. The sound is converted to the mixer's rate in
// 16-bit stereo and played by a mixer buffer of two halves that a worker of
// its own refills, like a streamed sound.
//
// Every operation is for the main thread. Failures return 0 and leave the
// player safe to release; operations on a player without an open movie do
// nothing.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

class HostSoundBuffer;
class PacArchive;
struct MovieDecoder;

class MoviePlayer {
public:
    MoviePlayer();
    // Runs Release.
    virtual ~MoviePlayer();

    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Makes the player ready for Open. Returns 1.
    int Init();
    // Stops and closes the movie; the player needs Init again.
    void Release();

    // Stops and closes the movie played so far, then opens the movie file at
    // path (a program path, Shift-JIS) for the owner window. The file must
    // hold a video or audio stream that decodes (its first picture, or
    // without video its first sound, is decoded here); 0 and a debug line
    // with the file and the decoder's reason otherwise. The position is 0.
    int Open(const char* path, HostWindow* ownerWindow);
    // The same for the first entry of archive named name: a loose file by
    // its path, any other entry through a stream on its bytes. 0 when there
    // is no such entry.
    int OpenEntry(PacArchive* archive, const char* name, HostWindow* ownerWindow);

    // Plays from the position. Nothing when it plays already or the movie
    // has completed.
    void Play();
    // Stops; the position stays where playing had got to.
    void Stop();
    // Shows the latest picture that is due or, when none is, waits up to
    // 4 ms for the next one (the time-out of the end event the program was
    // written for; it also moves the virtual clock while frames run
    // unpaced), then shows it when it is due. 1 once the movie has
    // completed: both streams have ended, the last picture has been shown
    // and the last sound played (and from then on, until Seek or Open); 0
    // before, while it plays, and when nothing plays.
    int IsComplete();
    // Moves the position to ms milliseconds from the start (0 for less) and
    // plays on from there when playing. A picture is shown from the one that
    // covers that time; the sound starts at that time.
    void Seek(int32_t ms);
    // Volume 0 to 256, given to the movie's sound as attenuation:
    // 2000 x log10(volume / 256) hundredths of a decibel, -10000 for 0.
    void SetVolume(int32_t volume);

    // The position in media time (100-nanosecond units): where Seek put it,
    // or where playing has got to.
    int64_t GetPosition() const;
    // Pictures shown since Open (each one drawn and presented once).
    uint32_t FramesShown() const { return framesShown_; }
    // The mixer buffer of the movie's sound; null without sound (no sound
    // device, no audio stream, or nothing open).
    HostSoundBuffer* GetSoundBuffer() const;
    // The rectangle of the back buffer that the pictures fill (the rest is
    // black): x, y, width, height.
    void GetPictureRect(int32_t rect[4]) const;

private:
    void Close();
    int OpenDecoder(MovieDecoder* decoder);
    int64_t CurrentMs() const;
    bool Step(bool* shown);
    bool SoundDone(int64_t now) const;
    void Present(const uint16_t* pixels);

    MovieDecoder* decoder_ = nullptr;
    HostWindow* owner_ = nullptr;
    bool initialised_ = false;
    bool playing_ = false;
    bool complete_ = false;
    bool rewind_ = false;  // the file must be positioned before playing
    int32_t volume_ = 256;
    int32_t positionMs_ = 0;  // movie time at which playing (re)starts
    uint32_t playStart_ = 0;  // Host_TimeMs when it did
    uint32_t framesShown_ = 0;
};

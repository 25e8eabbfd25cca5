// The adventure's sound objects on a mixer without output device: the
// volume chain down to the attenuation, ducking under a voice and during a
// battle round, fades, sounds that end by themselves and the script's waits
// on them, the names looked up, the voice entries, the music helpers and the
// music title.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adv/sound.h"
#include "adv/text.h"
#include "adv_fixture.h"
#include "platform/host/mixer.h"
#include "platform/sound/soundbuffer.h"
#include "platform/sound/stream.h"
#include "tools/fixtures/wavewriter.h"

namespace adv_test {
namespace {

// A 16-bit mono sine of ms milliseconds at rate as a WAVE file.
std::vector<uint8_t> Tone(uint32_t rate, uint32_t ms, double freq) {
    // The size_t cast makes the product 64 bits wide on a 64-bit host before the division. A 2000
    // ms tone at 22050 Hz gets 44100 samples, a 100 ms one 2205, and a fraction of a sample is
    // dropped.
    std::vector<int16_t> samples(size_t(rate) * ms / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(2 * M_PI * freq * double(i) / rate));
    return Fixture_WaveWrite(rate, samples);
}

class Sound : public AdvFixture {
protected:
    // The order matters: the base fixture supplies dir_ and the globals, the device has to be set
    // before a test creates a sound, and the voice folder and archive must exist before PutVoice
    // fills them.
    void SetUp() override {
        AdvFixture::SetUp();
        HostMixerOptions m;
        m.device = false;
        mixer_.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer_);
        // SetDevice gets a raw pointer while mixer_ keeps the ownership, so the pointer has to be
        // withdrawn before the mixer is destroyed.
        SoundBuffer::SetDevice(mixer_.get(), 0);
        std::filesystem::create_directory(dir_ + "/voice");
        VoiceArchive = new PacArchive();
        VoiceArchive->Init();
        CurrentVoice = nullptr;
        // Track 1 loops from its start, track 2 plays once, track 3 is
        // missing.
        PutFile("track.wav", Tone(22050, 2000, 440));
        SetTrack(1, "track.wav", "Title", 0, 100);
        SetTrack(2, "track.wav", "Once", -1, 100);
        SetTrack(3, "nothere.ogg", "Missing", 0, 100);
        PutFile("beep.wav", Tone(22050, 100, 880));
        PutFile("long.wav", Tone(22050, 2000, 660));
        PutVoice("v1.wav", Tone(22050, 500, 1000));
        // 128 is the full setting: with volume and track at 100 percent and no ducking the music
        // comes out at level 256. Tests that want a lower setting change it themselves.
        Config.bgmVolume = Config.seVolume = Config.voiceVolume = 128;
    }
    // Teardown runs against the setup order. The game is released while the mixer still exists,
    // then the device pointer is withdrawn, and the mixer that it points to is destroyed after
    // that.
    void TearDown() override {
        if (AdvGame) {
            AdvGame->Release();
            delete AdvGame;
            AdvGame = nullptr;
        }
        CurrentVoice = nullptr;
        SoundBuffer::SetDevice(nullptr, 0);
        mixer_.reset();
        AdvFixture::TearDown();
    }

    // The strings are copied without a length check, so a test has to pass names that fit the
    // table's fields. A loop position of -1 marks a track that plays once; 0 and above are
    // positions to loop back to.
    void SetTrack(int i, const char* file, const char* title, int32_t loop, int32_t volume) {
        std::strcpy(BGMInfo[i].file, file);
        std::strcpy(BGMInfo[i].title, title);
        BGMInfo[i].loopPosition = loop;
        BGMInfo[i].volume = volume;
    }
    // The stream is closed before the folder is added, so the archive finds the complete file. The
    // ASSERT leaves this helper only; the calling test would run on with the failure recorded.
    void PutVoice(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_ + "/voice/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        out.close();
        VoiceArchive->Init();
        ASSERT_EQ(VoiceArchive->AddFolder((dir_ + "/voice").c_str()), 1);
    }

    // One adventure frame of the objects: 16 ms of sound mixed, then the
    // update, the new objects joining and the dead ones going.
    void Frame(int n = 1) {
        // An object created during UpdateAll joins afterwards and gets its first update in the
        // next pass. DeleteDead frees objects, so a pointer a test took earlier may dangle after
        // this loop. Tests that check the dead flag therefore call Update on the object directly.
        for (int i = 0; i < n; ++i) {
            Mix(16);
            ObjManager->UpdateAll();
            ObjManager->FlushPending();
            ObjManager->DeleteDead();
        }
    }
    // The division truncates: 16 ms are 705 sample frames, slightly less than 16 ms. Six such
    // steps give 4230 frames and do not finish a 100 ms sound of 4410; the seventh does. Times
    // such as 100 or 400 ms come out exact.
    void Mix(uint32_t ms) { mixer_->Render(nullptr, 44100 * ms / 1000); }

    // Builds the player straight from its parameter words, without Bgm_Play and its range check.
    // Fade times are in hundredths of a second. The flush puts the player into its layer at once
    // instead of leaving it pending.
    BgmPlayer* Play(int32_t track, int32_t volume = 100, int32_t fade = 0, int32_t start = 0,
                    int32_t fromLoop = 0) {
        ObjectParams p;
        p.w[1] = track;
        p.w[8] = fade;
        p.w[9] = volume;
        p.w[10] = start;
        p.w[11] = fromLoop;
        auto* player = new BgmPlayer();
        Adv_AddObject(player, &p);
        ObjManager->FlushPending();
        return player;
    }
    // For a looping sound w8 is the fade time, w9 the volume and w10 the volume the fade starts
    // from: kind 0 with 300, 90, 10 fades from 10 to 90. Kind -1 is the play-once sound. The name
    // may be null.
    SoundObject* Sound_(const char* name, int32_t kind, int32_t w8, int32_t w9, int32_t w10 = 0) {
        ObjectParams p;
        p.w[1] = kind;
        p.w[8] = w8;
        p.w[9] = w9;
        p.w[10] = w10;
        p.SetName(name);
        auto* s = new SoundObject();
        Adv_AddObject(s, &p);
        ObjManager->FlushPending();
        return s;
    }
    // Reads the buffer below the sound object, in hundredths of a decibel, whereas the object's
    // own GetVolume returns the linear level. The value is 2000 * log10(level / 256) without its
    // fraction: level 128 gives -602. Silence is -10000. The sound must have a buffer.
    static int32_t Attenuation(SoundBuffer* s) { return s->GetBuffer()->GetVolume(); }

    std::unique_ptr<HostMixer> mixer_;
};

// ---------------------------------------------------------------------------
// The volume chain.

struct MusicLevel {
    const char* name;
    // The volume and the track's volume are percentages, the setting is full at 128, and a duck of
    // 256 leaves the sound unchanged.
    int32_t volume, setting, duck, trackVolume;
    int32_t level, attenuation;
};

// For the truncating row, 33 percent of 256 is 84.48 and arrives as 84; 2000 * log10(84 / 256) is
// about -967.9 and arrives as -967. The rows with extreme values pin that the product is cut to
// 0..256 without wrapping round, and that a negative factor gives silence.
const MusicLevel kMusicLevels[] = {
    {"as recorded", 100, 128, 256, 100, 256, 0},
    {"track at half", 100, 128, 256, 50, 128, -602},
    {"setting at half", 100, 64, 256, 100, 128, -602},
    {"lowered for a voice", 100, 128, 128, 100, 128, -602},
    {"raised for a round is cut at 256", 100, 128, 320, 100, 256, 0},
    {"each step truncates", 33, 128, 256, 100, 84, -967},
    {"above 100 percent is cut at 256", 150, 128, 256, 100, 256, 0},
    {"silent", 0, 128, 256, 100, 0, -10000},
    {"setting 0", 100, 0, 256, 100, 0, -10000},
    {"a negative volume is silent", -50, 128, 256, 100, 0, -10000},
    {"a huge volume does not overflow", 2000000000, 128, 256, 100, 256, 0},
    // The track's percentage is any value its table holds.
    {"a huge volume of a huge track does not overflow", INT32_MAX, 128, 256, INT32_MAX, 256, 0},
    {"track 1 << 30", 1, 128, 256, 1 << 30, 256, 0},
    {"a huge volume of track INT32_MIN is silent", INT32_MAX, 128, 256, INT32_MIN, 0, -10000},
    {"track -1 is silent", 100, 128, 256, -1, 0, -10000},
    {"a huge volume of track 0 is silent", INT32_MAX, 128, 320, 0, 0, -10000},
};

// The fields are written directly and ApplyVolume is called without Update, so no fade or ducking
// step changes the inputs between rows.
TEST_F(Sound, MusicVolumeChain) {
    BgmPlayer* player = Play(1);
    ASSERT_TRUE(player->HasSound());
    for (const MusicLevel& c : kMusicLevels) {
        SCOPED_TRACE(c.name);
        // The player was created before the loop, yet the result has to follow this change:
        // ApplyVolume reads the track table at the call and does not keep the percentage from the
        // start.
        BGMInfo[1].volume = c.trackVolume;
        Config.bgmVolume = c.setting;
        player->general[0] = c.duck;
        player->volume = c.volume;
        player->ApplyVolume();
        EXPECT_EQ(player->stream->GetVolume(), c.level);
        EXPECT_EQ(Attenuation(player->stream), c.attenuation);
    }
}

struct PlainLevel {
    const char* name;
    int32_t volume, setting, duck;
    // The level may exceed 256 for a voice; the attenuation cannot rise above 0, so the two are
    // checked separately.
    int32_t level, attenuation;
};

// Sound objects play at half of the chain's level.
const PlainLevel kSoundLevels[] = {
    {"full volume plays at half", 100, 128, 256, 128, -602},
    {"setting at half", 100, 64, 256, 64, -1204},
    {"lowered for a voice", 100, 128, 128, 64, -1204},
    {"twice the volume is full", 200, 128, 256, 256, 0},
    {"far above is cut at 256", 1000, 128, 256, 256, 0},
    {"silent", 0, 128, 256, 0, -10000},
    {"the smallest step", 1, 128, 256, 1, -4816},
};

// Full volume gives 128, half of what the same inputs give for music, which leaves room for
// volumes up to 200 percent before the cut at 256. At 1 percent the level is 1 after truncation,
// not 0, so the sound stays just above silence.
TEST_F(Sound, SoundObjectVolumeChain) {
    SoundObject* s = Sound_("long", 0, 0, 100);
    ASSERT_NE(s->sound->GetBuffer(), nullptr);
    for (const PlainLevel& c : kSoundLevels) {
        SCOPED_TRACE(c.name);
        Config.seVolume = c.setting;
        s->general[0] = c.duck;
        s->volume = c.volume;
        s->ApplyVolume();
        EXPECT_EQ(s->sound->GetVolume(), c.level);
        EXPECT_EQ(Attenuation(s->sound), c.attenuation);
    }
}

// The voice's level is not cut at 256 (its attenuation stops at 0).
const PlainLevel kVoiceLevels[] = {
    {"as recorded", 100, 128, 0, 256, 0},       {"half", 50, 128, 0, 128, -602},
    {"setting at half", 100, 64, 0, 128, -602}, {"twice is kept", 200, 128, 0, 512, 0},
    {"silent", 0, 128, 0, 0, -10000},
};

TEST_F(Sound, VoiceVolumeChain) {
    ASSERT_TRUE(Adv_StartVoice("v1", 100));
    VoiceObject* voice = CurrentVoice;
    // The duck column is 0 in the voice rows and is not used here. At volume 200 the level is 512
    // and stays so, while the attenuation is 0 as for 256.
    for (const PlainLevel& c : kVoiceLevels) {
        SCOPED_TRACE(c.name);
        Config.voiceVolume = c.setting;
        voice->volume = c.volume;
        voice->ApplyVolume();
        EXPECT_EQ(voice->sound->GetVolume(), c.level);
        EXPECT_EQ(Attenuation(voice->sound), c.attenuation);
    }
}

// ---------------------------------------------------------------------------
// Ducking.

TEST_F(Sound, MusicDucksUnderAVoiceIn32Frames) {
    Config.optLowerBgmForVoice = 1;
    BgmPlayer* player = Play(1);
    ASSERT_TRUE(Adv_StartVoice("v1", 100));
    // Ducking moves by 4 per update: 256 - 31 * 4 = 132, and the 32nd step reaches 128. Calling
    // Update without mixing keeps the half-second voice from ending in the middle of the count.
    for (int i = 0; i < 31; ++i)
        player->Update();
    EXPECT_EQ(player->Duck(), 132);
    player->Update();
    EXPECT_EQ(player->Duck(), 128);
    EXPECT_EQ(Attenuation(player->stream), -602);
    // One more update shows that the value stops at its target and does not run on below 128.
    player->Update();
    EXPECT_EQ(player->Duck(), 128);
    // Back up in 32 frames once the voice has gone.
    Adv_StopVoice();
    // The way up uses the same step of 4: 128 + 31 * 4 = 252, then 256.
    for (int i = 0; i < 31; ++i)
        player->Update();
    EXPECT_EQ(player->Duck(), 252);
    player->Update();
    EXPECT_EQ(player->Duck(), 256);
    EXPECT_EQ(Attenuation(player->stream), 0);
}

TEST_F(Sound, MusicStaysWithoutTheOptionAndRisesInARound) {
    Config.optLowerBgmForVoice = 0;
    BgmPlayer* player = Play(1);
    ASSERT_TRUE(Adv_StartVoice("v1", 100));
    player->Update();
    EXPECT_EQ(player->Duck(), 256);
    // A battle round (SystemState 0x80000) raises it to 320 in 16 frames,
    // voice or not ...
    Config.optLowerBgmForVoice = 1;
    SystemState = 0x80000;
    // From 256 to 320 takes 16 steps of 4. The four further updates check that it holds there
    // although a voice is current and the option is on.
    for (int i = 0; i < 20; ++i)
        player->Update();
    EXPECT_EQ(player->Duck(), 320);
    // The duck value of 320 can make up for a quiet track, but the resulting level is still cut at
    // 256, so a track at full volume gets no louder.
    EXPECT_EQ(player->stream->GetVolume(), 256);
    // ... but not while the game-over screen is open: then the voice
    // lowers it.
    auto* gameOver = new FakeScreen(SCREEN_GAME_OVER);
    CurrentGameOver = Adv_AddObject(gameOver, nullptr);
    player->Update();
    // A single step down from 320. It shows that the target is now the voice's 128 and that the
    // change is gradual here too.
    EXPECT_EQ(player->Duck(), 316);
    CurrentGameOver = nullptr;
    // Back in normal play it returns to 256 from above.
    SystemState = 1;
    Adv_StopVoice();
    // From 316 down to 256 takes 15 steps of 4; the remaining five check that it does not go below
    // 256 now that the voice has stopped.
    for (int i = 0; i < 20; ++i)
        player->Update();
    EXPECT_EQ(player->Duck(), 256);
}

TEST_F(Sound, SoundObjectsDuckBy16) {
    Config.optLowerSeForVoice = 1;
    SoundObject* s = Sound_("long", 4, 0, 100);
    SoundSlots[4] = s;
    ASSERT_TRUE(Adv_StartVoice("v1", 100));
    // Sound objects move by 16, four times as fast as music: 256 - 7 * 16 = 144, and the eighth
    // step reaches 128.
    for (int i = 0; i < 7; ++i)
        s->Update();
    EXPECT_EQ(s->Duck(), 144);
    s->Update();
    EXPECT_EQ(s->Duck(), 128);
    // The duck of 128 halves a level that is already half of the music's, so 64 remains, which is
    // -1204.
    EXPECT_EQ(Attenuation(s->sound), -1204);
    Adv_StopVoice();
    for (int i = 0; i < 8; ++i)
        s->Update();
    EXPECT_EQ(s->Duck(), 256);
    // Without the option a voice changes nothing.
    Config.optLowerSeForVoice = 0;
    ASSERT_TRUE(Adv_StartVoice("v1", 100));
    s->Update();
    EXPECT_EQ(s->Duck(), 256);
}

// ---------------------------------------------------------------------------
// Fades.

TEST_F(Sound, MusicFades) {
    // A fade-in of 1 s (60 frames) from 0 to 100.
    BgmPlayer* player = Play(1, 100, 100, 0);
    // Time 100 is one second and becomes 100 * 60 / 100 = 60 frames. The start volume is applied
    // on creation, so nothing is heard at full volume before the first update.
    EXPECT_EQ(player->state, 1);
    EXPECT_EQ(player->volume, 0);
    EXPECT_EQ(Attenuation(player->stream), -10000);
    // After 30 of 60 frames the volume is 0 + 100 * 30 / 60 = 50. State 1 stands until the last
    // frame sets the target exactly.
    for (int i = 0; i < 30; ++i)
        player->Update();
    EXPECT_EQ(player->volume, 50);
    for (int i = 0; i < 30; ++i)
        player->Update();
    EXPECT_EQ(player->volume, 100);
    EXPECT_EQ(player->state, 0);
    // A fade to a volume while one runs starts from its target.
    player->FadeTo(100, 20);
    player->Update();
    // The running fade has barely left 100, but the new one starts from 20, the target it was
    // heading for. The volume can therefore jump when fades overlap.
    player->FadeTo(50, 60);
    EXPECT_EQ(player->fadeStart, 20);
    EXPECT_EQ(player->fadeLength, 30);
    // At once without a time.
    player->FadeTo(0, 70);
    EXPECT_EQ(player->volume, 70);
    EXPECT_EQ(player->state, 0);
    // A fade-out of 0.5 s: 30 frames, then the player goes.
    player->FadeOut(50);
    EXPECT_EQ(player->state, BGM_FADING_OUT);
    // The change is truncated, not the volume: 70 + (0 - 70) * 29 / 30 is 70 - 67 = 3. The 30th
    // update reaches 0 and marks the player dead. It can still be read, because nothing here
    // deletes dead objects.
    for (int i = 0; i < 29; ++i)
        player->Update();
    EXPECT_FALSE(player->dead);
    EXPECT_EQ(player->volume, 3);
    player->Update();
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(player->volume, 0);
}

struct FadeOutCase {
    const char* name;
    int32_t time;
    // Value of SkipFlag during the FadeOut call only.
    int32_t skip;
    bool deadAtOnce;
    // Separates a fade of zero frames, which survives the call but not the next update, from one
    // that really runs. Time 1 gives 1 * 60 / 100 = 0 frames.
    bool deadAfterOneUpdate;
};

const FadeOutCase kFadeOuts[] = {
    {"time 0 kills at once", 0, 0, true, true},
    {"a negative time kills at once", -5, 0, true, true},
    {"while skipping it kills at once", 100, 1, true, true},
    {"time 1 is 0 frames: gone at the first update", 1, 0, false, true},
    {"a real fade takes its frames", 100, 0, false, false},
};

TEST_F(Sound, FadeOutEdges) {
    for (const FadeOutCase& c : kFadeOuts) {
        SCOPED_TRACE(c.name);
        BgmPlayer* player = Play(1);
        SoundObject* s = Sound_("long", 0, 0, 100);
        // Skipping is on for the FadeOut calls and off again before the updates. An update while
        // skipping finishes a fade by itself, which would hide what FadeOut did.
        SkipFlag = c.skip;
        player->FadeOut(c.time);
        s->FadeOut(c.time, 0);
        EXPECT_EQ(player->dead != 0, c.deadAtOnce);
        EXPECT_EQ(s->dead != 0, c.deadAtOnce);
        SkipFlag = 0;
        // Rows that died at once are updated as well, so Update has to tolerate an object that is
        // already dead.
        player->Update();
        s->Update();
        EXPECT_EQ(player->dead != 0, c.deadAfterOneUpdate);
        EXPECT_EQ(s->dead != 0, c.deadAfterOneUpdate);
        // Music and sound of this row are killed so that they do not go on into the next one.
        ObjManager->KillAll();
    }
}

TEST_F(Sound, SkippingFinishesARunningFade) {
    // A time of 300 is 180 frames, so reaching the targets after one update can only come from
    // skipping. The jump goes to the fade's target, 80 and 90, not to full volume.
    BgmPlayer* player = Play(1, 80, 300, 10);
    SoundObject* s = Sound_("long", 0, 300, 90, 10);
    EXPECT_EQ(s->volume, 10);
    SkipFlag = 1;
    player->Update();
    s->Update();
    EXPECT_EQ(player->volume, 80);
    EXPECT_EQ(player->state, 0);
    EXPECT_EQ(s->volume, 90);
    EXPECT_EQ(s->state, 0);
    // Started while skipping: no fade-in at all.
    BgmPlayer* second = Play(1, 70, 300, 10);
    EXPECT_EQ(second->state, 0);
    EXPECT_EQ(second->volume, 70);
}

TEST_F(Sound, SoundObjectFadeToWithoutTimeKeepsTheRunningFade) {
    SoundObject* s = Sound_("long", 0, 100, 100, 0);  // fading in over 60 frames
    // Six of 60 frames bring the volume to 100 * 6 / 60 = 10.
    for (int i = 0; i < 6; ++i)
        s->Update();
    EXPECT_EQ(s->volume, 10);
    // Unlike the music player, which ends its fade in this case, a sound object takes the volume
    // for the moment but leaves state, start and target alone. The next update computes from those
    // again: 100 * 7 / 60 = 11, and the 40 is lost.
    s->FadeTo(0, 40);
    EXPECT_EQ(s->volume, 40);
    EXPECT_EQ(s->state, 1);
    s->Update();
    EXPECT_EQ(s->volume, 11);  // on toward 100 from the fade's own start
    // A fade-out during a fade-in starts from its target.
    s->FadeOut(100, 0);
    // As with music, the start is the old fade's target of 100 and not the current volume of 11.
    EXPECT_EQ(s->fadeStart, 100);
}

// ---------------------------------------------------------------------------
// Sounds that end, and the waits on them.

TEST_F(Sound, APlayOnceSoundEndsAndEndsTheWait) {
    // The script pushes name, volume and wait flag; the second number after cmd is the count of
    // arguments. Command 4 ends the script, so a script that does not wait shows WAIT_STOPPED.
    Run("push \"beep\"\npush 100\npush 1\ncmd 82 3\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_SOUND);
    // The command leaves the new object pending, although the script is already waiting for it.
    // Without the flush the layer would still be empty.
    ObjManager->FlushPending();
    ASSERT_EQ(ObjManager->Layer(LAYER_SOUND).size(), 1u);
    auto* s = static_cast<SoundObject*>(ObjManager->Layer(LAYER_SOUND)[0]);
    EXPECT_EQ(s->kind, -1);
    EXPECT_EQ(s->waitFlag, 1);
    EXPECT_EQ(s->sound->GetVolume(), 128);
    Frame(3);
    EXPECT_EQ(ScriptWaitState, WAIT_SOUND);
    // 100 ms of sound: over after seven frames.
    Frame(5);
    // The object has been deleted by now, so s must not be used from here on.
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_SOUND));
    // Frame does not run the script. WAIT_RUNNING therefore comes from the ending sound itself,
    // which releases the wait; the script would go on at its next update.
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_TRUE(TraceHas("sound start se beep.wav"));
    EXPECT_TRUE(TraceHas("sound stop se beep.wav"));
}

TEST_F(Sound, AMissingSoundEndsAtItsFirstUpdate) {
    // A name that is not found still creates an object and starts the wait. The object ends at its
    // first update and releases the script, which would otherwise hang on a missing file.
    Run("push \"nosuch\"\npush 100\npush 1\ncmd 82 3\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_SOUND);
    EXPECT_TRUE(TraceHas("sound start se nosuch missing"));
    Frame(2);
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_SOUND));
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_TRUE(TraceHas("sound stop se nosuch missing"));
}

TEST_F(Sound, SkippingPlaysNothingAndEndsPlayOnceSounds) {
    // This play-once sound lasts two seconds and starts before skipping does, so its disappearance
    // after a single frame is due to the skip flag.
    Sound_("long", -1, 100, 0);
    SkipFlag = 1;
    Mark();
    Run("push \"beep\"\npush 100\npush 1\ncmd 82 3\ncmd 4");
    // The script ran to its end: while skipping, the command starts neither a sound nor a wait,
    // even with the wait flag set.
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_TRUE(Trace({"sound"}) == std::vector<std::string>{});
    Frame();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_SOUND));
}

TEST_F(Sound, FadingOutASlotWaitsForItsEnd) {
    Run("push 3\npush \"long\"\npush 80\ncmd 83 3\ncmd 4");
    ASSERT_NE(SoundSlots[3], nullptr);
    auto* s = static_cast<SoundObject*>(SoundSlots[3]);
    EXPECT_EQ(s->kind, 3);
    EXPECT_TRUE(s->sound->IsPlaying());
    EXPECT_EQ(s->volume, 80);
    EXPECT_TRUE(TraceHas("sound start loop long.wav"));
    // Looping: it plays past its end.
    Frame(150);
    EXPECT_FALSE(s->dead);
    // Slot, time and wait flag. Time 10 is 6 frames, which the Frame(6) below just covers.
    Run("push 3\npush 10\npush 1\ncmd 85 3\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_SOUND);
    // The slot is free as soon as the fade-out begins, while the object plays on until the fade
    // ends. A new sound can take the slot meanwhile.
    EXPECT_EQ(SoundSlots[3], nullptr);
    Frame(6);
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_TRUE(TraceHas("sound stop loop long.wav"));
    // A fade-in of 84 with a start volume.
    Run("push 4\npush \"long\"\npush 50\npush 90\npush 20\ncmd 84 5\ncmd 4");
    // The arguments are slot, name, time, volume and start volume. Time 50 gives the 30 frames
    // checked below.
    auto* f = static_cast<SoundObject*>(SoundSlots[4]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->state, 1);
    EXPECT_EQ(f->fadeLength, 30);
    EXPECT_EQ(f->volume, 20);
    EXPECT_EQ(f->fadeTarget, 90);
}

TEST_F(Sound, MusicPositionWait) {
    Run("push 1\npush 100\npush 0\ncmd 88 3\ncmd 4");
    ASSERT_NE(CurrentBgm, nullptr);
    EXPECT_TRUE(TraceHas("sound start bgm track.wav"));
    // The wait is for a position in milliseconds. The script polls it in UpdateScript, so the test
    // mixes sound and updates the script without needing a frame of the objects.
    Run("push 500\ncmd 93 1\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_MUSIC);
    Mix(400);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_MUSIC);
    EXPECT_EQ(CurrentBgm->GetPositionMs(), 400);
    // Exactly 500 ms are reached here, which is enough: the wait ends at its position and not only
    // beyond it.
    Mix(100);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);  // on to the end of the script
    // Paused, the position holds.
    Bgm_Pause();
    Mix(300);
    EXPECT_EQ(CurrentBgm->GetPositionMs(), 500);
    Bgm_Resume();
    Mix(300);
    EXPECT_EQ(CurrentBgm->GetPositionMs(), 800);
    // The loop goes on past the track's two seconds.
    Mix(1500);
    // 800 + 1500 = 2300 ms, less one pass of 2000. The position is the place in the track and not
    // the time played, so it falls back at the loop.
    EXPECT_EQ(CurrentBgm->GetPositionMs(), 300);
}

TEST_F(Sound, AMusicWaitOnATrackThatPlaysNothingEnds) {
    // The player exists and is current without a sound. Its position cannot advance, so the wait
    // has to end for lack of sound rather than by reaching 500 ms.
    Run("push 3\npush 100\npush 0\ncmd 88 3\ncmd 4");
    ASSERT_NE(CurrentBgm, nullptr);
    EXPECT_FALSE(CurrentBgm->HasSound());
    EXPECT_TRUE(TraceHas("sound start bgm nothere.ogg missing"));
    Run("push 500\ncmd 93 1\ncmd 4");
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

TEST_F(Sound, FromTheLoopPosition) {
    // Loop positions count samples at the track's own rate: 11025 / 22050 is 500 ms.
    BGMInfo[1].loopPosition = 11025;  // half a second in
    BgmPlayer* player = Play(1, 100, 0, 0, 1);
    EXPECT_EQ(player->GetPositionMs(), 500);
    // A track without a loop position starts at its beginning.
    BgmPlayer* once = Play(2, 100, 0, 0, 1);
    // The stored -1 means no loop and must not be used as a position to seek to.
    EXPECT_TRUE(once->stream->GetState() == StreamSound::STATE_PLAYING);
    EXPECT_EQ(once->GetPositionMs(), 0);
}

// ---------------------------------------------------------------------------
// Names.

TEST_F(Sound, OggComesBeforeWave) {
    PutFile("both.ogg", Tone(22050, 100, 440));  // PCM under an .ogg name
    PutFile("both.wav", Tone(22050, 100, 440));
    // Given without an extension, the name is tried as .ogg first. This checks the lookup only,
    // for which the file's contents do not matter.
    SoundObject* a = Sound_("both", 0, 0, 100);
    EXPECT_STREQ(a->file, "both.ogg");
    SoundObject* b = Sound_("beep", 0, 0, 100);
    EXPECT_STREQ(b->file, "beep.wav");
    // A null name is allowed and acts like an empty one: nothing is found and the file field stays
    // empty.
    SoundObject* c = Sound_(nullptr, 0, 0, 100);
    EXPECT_FALSE(c->found);
    EXPECT_STREQ(c->file, "");
}

TEST_F(Sound, LongNamesAreCutAtACharacterBoundary) {
    // "x" and 40 two-byte characters: 81 bytes.
    std::string name = "x";
    for (int i = 0; i < 40; ++i)
        name += "\x82\xA0";
    SoundObject* s = Sound_(name.c_str(), -1, 100, 0);
    EXPECT_FALSE(s->found);
    // 59 bytes fit with an extension: "x" and 29 whole characters.
    EXPECT_EQ(std::strlen(s->file), 59u);
    // The characters start at odd offsets, so 57 holds the lead byte of the last one and 58 its
    // second byte. The cast is needed because a signed char would compare as a negative number.
    EXPECT_EQ((uint8_t)s->file[57], 0x82);
    EXPECT_EQ(s->file[59], '\0');
    ASSERT_TRUE(Adv_StartVoice(name.c_str(), 100));
    EXPECT_EQ(std::strlen(CurrentVoice->file), 59u);
}

// ---------------------------------------------------------------------------
// The voice.

TEST_F(Sound, VoiceEntries) {
    EXPECT_FALSE(Adv_VoicePlaying());
    // -1 means that there is no voice, as opposed to 0 for a voice that has not advanced.
    EXPECT_EQ(Adv_VoicePositionMs(), -1);
    ASSERT_TRUE(Adv_StartVoice("v1", 100));
    VoiceObject* first = CurrentVoice;
    EXPECT_EQ(first->layer, LAYER_VOICE);
    EXPECT_TRUE(Adv_VoicePlaying());
    EXPECT_EQ(Adv_VoicePositionMs(), 0);
    Mix(100);
    EXPECT_EQ(Adv_VoicePositionMs(), 100);
    // A new voice kills the old one.
    ASSERT_TRUE(Adv_StartVoice("v1", 60));
    // The first voice is only marked dead and not yet deleted, so the new one cannot have received
    // the same address and the comparison is meaningful.
    EXPECT_NE(CurrentVoice, first);
    EXPECT_TRUE(first->dead);
    EXPECT_EQ(CurrentVoice->volume, 60);
    // Half a second later it has ended and goes at the next update.
    Frame(31);
    // 31 frames are 31 * 705 = 21855 of the voice's 22050 sample frames at the mixer's rate, just
    // short of its end; the 32nd goes past it.
    EXPECT_TRUE(CurrentVoice != nullptr);
    Frame(2);
    EXPECT_EQ(CurrentVoice, nullptr);
    EXPECT_FALSE(Adv_VoicePlaying());
    EXPECT_EQ(Adv_VoicePositionMs(), -1);
    // Both starts come before both stops: the replaced voice logs its stop after the new one has
    // already started.
    EXPECT_EQ(Trace({"sound"}), (std::vector<std::string>{
                                    "sound start voice v1.wav",
                                    "sound start voice v1.wav",
                                    "sound stop voice v1.wav",
                                    "sound stop voice v1.wav",
                                }));
}

TEST_F(Sound, AMissingVoiceIsCurrentUntilItsFirstUpdate) {
    // Starting reports success even when the file is missing. The object becomes current without a
    // sound, and its position is 0, not -1, until it goes.
    ASSERT_TRUE(Adv_StartVoice("nosuch", 100));
    EXPECT_FALSE(Adv_VoicePlaying());
    EXPECT_EQ(Adv_VoicePositionMs(), 0);
    EXPECT_TRUE(TraceHas("sound start voice nosuch missing"));
    Frame(2);
    EXPECT_EQ(CurrentVoice, nullptr);
}

TEST_F(Sound, WithoutADeviceNothingPlays) {
    SoundBuffer::SetDevice(nullptr, 0);
    ASSERT_TRUE(Adv_StartVoice("v1", 100));
    EXPECT_FALSE(Adv_VoicePlaying());
    // The lookup works without a device: the trace shows the file as found, and only the playing
    // is absent. Objects without sound end like missing ones, so a machine without audio does not
    // block the game.
    EXPECT_TRUE(TraceHas("sound start voice v1.wav"));
    BgmPlayer* player = Play(1);
    EXPECT_FALSE(player->HasSound());
    EXPECT_EQ(player->GetPositionMs(), 0);
    Frame(2);
    EXPECT_EQ(CurrentVoice, nullptr);
}

// ---------------------------------------------------------------------------
// The music helpers.

TEST_F(Sound, PlayStopsTheCurrentMusicUnlessItFadesOut) {
    Bgm_Play(1, 100, 0);
    BgmPlayer* first = static_cast<BgmPlayer*>(CurrentBgm);
    ASSERT_NE(first, nullptr);
    Bgm_Play(2, 100, 0);
    EXPECT_TRUE(first->dead);
    BgmPlayer* second = static_cast<BgmPlayer*>(CurrentBgm);
    ASSERT_NE(second, first);
    // A fading player is forgotten and finishes beside the new one.
    Bgm_FadeOut(100);
    EXPECT_EQ(CurrentBgm, nullptr);
    Bgm_Play(1, 100, 0);
    EXPECT_FALSE(second->dead);
    EXPECT_EQ(second->state, BGM_FADING_OUT);
    ASSERT_NE(CurrentBgm, nullptr);
    // Without a player the helpers do nothing.
    Bgm_Stop();
    EXPECT_EQ(CurrentBgm, nullptr);
    // These calls have nothing to act on; the check is that they return without touching a null
    // player.
    Bgm_FadeTo(10, 10);
    Bgm_FadeOut(10);
    Bgm_Pause();
    Bgm_Resume();
}

TEST_F(Sound, TheFirstPlayOfATrackSavesTheSettings) {
    Config.bgmHeard[1] = 0;
    std::filesystem::remove("Save/Config.dat");
    Bgm_Play(1, 100, 0);
    EXPECT_EQ(Config.bgmHeard[1], 1);
    EXPECT_TRUE(std::filesystem::exists("Save/Config.dat"));
    // The file is removed so that a second save would be noticed. The second play finds the flag
    // already set and does not write.
    std::filesystem::remove("Save/Config.dat");
    Bgm_Play(1, 100, 0);
    EXPECT_FALSE(std::filesystem::exists("Save/Config.dat"));
}

TEST_F(Sound, TracksOutOfRangePlayNothing) {
    for (int32_t track : {-1, 41, 1000}) {
        SCOPED_TRACE(track);
        Mark();
        Bgm_Play(track, 100, 0);
        EXPECT_EQ(CurrentBgm, nullptr);
        EXPECT_TRUE(TraceHas("debug Bgm_Play: track " + std::to_string(track) +
                             " is out of range; nothing plays"));
        // A player made for one directly goes at once.
        BgmPlayer* player = Play(track);
        // The player checks its track number itself, since Play does not go through Bgm_Play. It
        // dies without opening a stream, before the track table could be read out of range.
        EXPECT_TRUE(player->dead);
        EXPECT_EQ(player->stream, nullptr);
    }
}

TEST_F(Sound, PlayFadeHandsOverItsWords) {
    // The arguments are track, time, volume and start volume. Time 50 becomes 30 frames, and the
    // track is kept as the player's kind.
    Bgm_PlayFade(1, 50, 90, 30, 0);
    auto* player = static_cast<BgmPlayer*>(CurrentBgm);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->kind, 1);
    EXPECT_EQ(player->state, 1);
    EXPECT_EQ(player->volume, 30);
    EXPECT_EQ(player->fadeTarget, 90);
    EXPECT_EQ(player->fadeLength, 30);
}

TEST_F(Sound, SystemSoundsAndVoices) {
    PutFile("SystemSE_Select.wav", Tone(22050, 50, 880));
    SystemSounds[1] = new SoundBuffer(AdvArchive, "SystemSE_Select.wav");
    SystemVoice = new SoundBuffer();
    Adv_PlaySystemSe(1);
    EXPECT_TRUE(SystemSounds[1]->IsPlaying());
    // Numbers for which no sound is loaded are ignored without a trace entry, as the exact list at
    // the end confirms.
    Adv_PlaySystemSe(7);
    Adv_PlaySystemSe(-1);
    // The voice setting 3 and voice 0: "SystemVoice0301.ogg".
    Config.systemVoice = 0;
    // With the setting at 0 no system voice is chosen, so this call leaves nothing in the trace.
    Adv_PlaySystemVoice(0);
    Config.systemVoice = 3;
    Adv_PlaySystemVoice(0);
    PutFile("SystemVoice0302.ogg", Tone(22050, 50, 700));
    Config.voiceVolume = 64;
    Adv_PlaySystemVoice(1);
    EXPECT_TRUE(SystemVoice->IsPlaying());
    // The voice setting of 64 applies to system voices too: half of 128 gives level 128 of 256.
    EXPECT_EQ(SystemVoice->GetVolume(), 128);
    EXPECT_EQ(Trace({"sound"}), (std::vector<std::string>{
                                    "sound start system SystemSE_Select.wav",
                                    "sound start system SystemVoice0301.ogg missing",
                                    "sound start system SystemVoice0302.ogg",
                                }));
    // The test created this sound, so it frees it and clears the slot, leaving no dangling pointer
    // for later use.
    delete SystemSounds[1];
    SystemSounds[1] = nullptr;
}

// Leaving the program (system state 0x2000000): the quit message goes once
// the farewell voice has played to its end, and only once.
TEST_F(Sound, LeavingTheProgramWaitsForTheFarewellVoice) {
    PutFile("SystemVoice0113.ogg", Tone(22050, 200, 700));
    SystemVoice = new SoundBuffer();
    Config.systemVoice = 1;
    // Setting 1 and voice 12 form the name with 01 and 13, because the number in the file name is
    // one above the index.
    Adv_PlaySystemVoice(12);
    ASSERT_TRUE(SystemVoice->IsPlaying());
    AdventureGame game;
    SystemState = SYS_LEAVING;
    HostMsg msg;
    int32_t frames = 0;
    // Peeking leaves the message in the queue, so it is still there to be fetched below. The limit
    // of 40 keeps the loop finite if no quit arrives.
    for (; frames < 40 && !Host_PeekMessage(&msg); ++frames) {
        Mix(16);
        game.UpdateSystemState();
    }
    // 200 ms of voice: 13 frames of 16 ms, the quit in the frame after.
    EXPECT_GE(frames, 13);
    EXPECT_LE(frames, 15);
    EXPECT_FALSE(SystemVoice->IsPlaying());
    EXPECT_EQ(game.quitPosted, 1);
    ASSERT_TRUE(Host_PeekMessage(&msg));
    // Host_GetMessage returns 0 for the quit message, as its Windows counterpart does, and this
    // call takes it out of the queue. The updates that follow can then show that no second one is
    // posted.
    EXPECT_EQ(Host_GetMessage(&msg), 0);
    EXPECT_EQ(msg.wParam, 0u) << "the exit status";
    for (int32_t i = 0; i < 5; ++i)
        game.UpdateSystemState();
    EXPECT_FALSE(Host_PeekMessage(&msg)) << "posted once";
    delete SystemVoice;
    SystemVoice = nullptr;
}

// ---------------------------------------------------------------------------
// The music title.

TEST_F(Sound, TitleSlidesHopsAndCloses) {
    std::strcpy(BGMInfo[1].title, "0123456789");  // 10 bytes
    Config.optBgmTitle = 1;
    Bgm_Play(1, 100, 0);
    auto* caption = static_cast<BgmTitle*>(CurrentBgmTitle);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->title, nullptr);
    ASSERT_NE(caption->note, nullptr);
    EXPECT_EQ(caption->title->GetX(), 518);
    EXPECT_EQ(caption->title->GetY(), 4);
    EXPECT_EQ(caption->note->GetX(), 502);
    EXPECT_EQ(caption->note->GetY(), 3);
    EXPECT_EQ(caption->title->text, "0123456789");
    EXPECT_EQ(caption->note->text, "\x81\xF4");
    // The title slides 32 pixels (plus 2) in 8 frames, slowing down.
    std::vector<int32_t> xs;
    // The ninth update repeats 552, so the slide has stopped. The steps shrink from 9 pixels to 1
    // and add up to 34.
    for (int i = 0; i < 9; ++i) {
        caption->Update();
        xs.push_back(caption->title->GetX());
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{527, 533, 538, 543, 546, 549, 551, 552, 552}));
    EXPECT_EQ(caption->note->GetX(), 534);
    // The note hops up and down twice and is back where it began.
    std::vector<int32_t> ys;
    // The index carries on from the slide, so ys[n - 9] is the position after the update with
    // counter n. The second hop repeats the first 20 counters later: 7 at 35 and 55, 1 at 43 and
    // 63.
    for (int i = 9; i < 70; ++i) {
        caption->Update();
        ys.push_back(caption->note->GetY());
    }
    EXPECT_EQ(ys[33 - 9], 5);  // after counter 33
    EXPECT_EQ(ys[35 - 9], 7);  // the top of the first hop
    EXPECT_EQ(ys[43 - 9], 1);  // the bottom
    EXPECT_EQ(ys[47 - 9], 3);
    EXPECT_EQ(ys[55 - 9], 7);
    EXPECT_EQ(ys[63 - 9], 1);
    EXPECT_EQ(ys.back(), 3);
    // At 160 frames both texts close and the caption goes.
    for (int i = 70; i < 159; ++i)
        caption->Update();
    // 159 updates have run by now; the next is the 160th.
    EXPECT_FALSE(caption->dead);
    caption->Update();
    EXPECT_TRUE(caption->dead);
    EXPECT_EQ(caption->title, nullptr);
    EXPECT_EQ(CurrentBgmTitle, nullptr);
}

TEST_F(Sound, TitleOfTheTrackJustStarted) {
    Config.optBgmTitle = 1;
    // With this stale value a caption that took its track from the save data would show the wrong
    // title or none.
    Save.bgm = -1;  // the command records the track only after it started
    Bgm_Play(2, 100, 0);
    auto* caption = static_cast<BgmTitle*>(CurrentBgmTitle);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->title, nullptr);
    EXPECT_EQ(caption->title->text, "Once");
    // The next track closes the old caption.
    Bgm_Play(1, 100, 0);
    // The old caption is dead but not yet deleted, so it can still be read, and the new one has a
    // different address.
    EXPECT_TRUE(caption->dead);
    ASSERT_NE(CurrentBgmTitle, nullptr);
    EXPECT_NE(CurrentBgmTitle, caption);
}

TEST_F(Sound, NoTitleDuringARoundOrWithTheOptionOff) {
    Config.optBgmTitle = 0;
    Bgm_Play(1, 100, 0);
    EXPECT_EQ(CurrentBgmTitle, nullptr);
    Config.optBgmTitle = 1;
    SystemState = 0x80000;
    Bgm_Play(2, 100, 0);
    auto* caption = static_cast<BgmTitle*>(CurrentBgmTitle);
    ASSERT_NE(caption, nullptr);
    // With the option on, the caption object is created even during a round, but without texts. It
    // removes itself at its first update.
    EXPECT_EQ(caption->title, nullptr);
    caption->Update();
    EXPECT_TRUE(caption->dead);
    // A caption shown goes with its texts when the battle starts.
    SystemState = 1;
    Bgm_Play(1, 100, 0);
    caption = static_cast<BgmTitle*>(CurrentBgmTitle);
    ASSERT_NE(caption->title, nullptr);
    // Kept separately because the caption clears its own pointer when it closes the text.
    TextObject* title = caption->title;
    ScriptWaitState = 0x2000000;
    caption->Update();
    EXPECT_TRUE(caption->dead);
    EXPECT_TRUE(title->dead);
}

}  // namespace
}  // namespace adv_test

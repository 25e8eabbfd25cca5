// tesstool se, tesstool voice: one battle sound effect or voice played by
// the program's players, frame by frame, into a WAVE file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/mixer.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "platform/sound/soundbuffer.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

// The program's frame period.
constexpr uint64_t kFrameMs = 16;

// Plays one sound through the program's own players without the game running. Both commands parse
// their line into Options, open the source as a Source archive and a FrameMixer on the output
// file, then put a table with a single record in place of the global one and load it. Each frame
// runs its operations first and is mixed afterwards, so an operation at frame F is heard from the
// start of that frame. The global table and BattleArchive are borrowed: once swapped, every path
// must reach the release and restore steps at the end.
int SeUsage() {
    std::fputs(
        "usage: tesstool se FILE.wav|PAC:NAME.wav [--volume P] [--at F:OP]... --frames N\n"
        "                  --out OUT.wav\n"
        "One sound-effect record naming FILE (without its extension; the player adds\n"
        "\".wav\") is loaded from FILE alone, or from the archive PAC, as the battle-side\n"
        "archive, at the volume P percent (default 100). Before frame F (0 to N-1) each\n"
        "OP runs: play (once), loop, stop0, stop1, stop2 (the stop modes), stopall;\n"
        "then one frame period (16 ms) is mixed. Each OP prints\n"
        "\"F OP result R looped L\": the player's result (- for stopall) and the looped\n"
        "plays counted after it. OUT.wav receives the mix (44,100 Hz, 16-bit stereo).\n",
        stderr);
    return 2;
}

int VoiceUsage() {
    std::fputs(
        "usage: tesstool voice FILE.ogg|PAC:NAME.ogg [--level L] [--at F:play:PRIO|F:stop]...\n"
        "                     --frames N --out OUT.wav\n"
        "One voice group with one voice naming FILE (without its extension; the player\n"
        "adds \".ogg\") is loaded from FILE alone, or from the archive PAC, as the\n"
        "battle-side archive, at the level L (0 to 256, default 160). Before frame F\n"
        "(0 to N-1) the one speaker plays the voice with priority PRIO (-1: the\n"
        "record's, 64), printing \"F play PRIO played|refused\", or stops it (\"F stop\");\n"
        "then one frame period (16 ms) is mixed into OUT.wav (44,100 Hz, 16-bit stereo).\n",
        stderr);
    return 2;
}

// Takes a whole decimal number within inclusive bounds and leaves *out alone on failure. Empty
// text needs its own test, because strtoll would stop at the terminator and report 0. A number too
// large for long long is clamped to the type's limit, which lies outside the bounds that the
// callers pass.
bool ParseInt(const std::string& text, long long low, long long high, long long* out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// One scheduled action. The command loops compare the word in what; priority is filled only by a
// voice play.
struct Op {
    long long frame;
    std::string what;
    long long priority = 0;
};

// The defaults double as marks for options that were not given: a negative frames or an empty out
// fails the parse, while value -1 leaves the volume as loaded.
struct Options {
    std::string source, out;
    long long frames = -1;
    long long value = -1;  // --volume or --level; -1 not given
    std::vector<Op> ops;
};

// The common part of both command lines; extra names --volume or --level,
// parseOp reads the text after "F:".
int ParseArgs(const ToolArgs& args, const char* extra, bool (*parseOp)(const std::string&, Op*),
              Options* o) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // the source must come before the options.
    if (args.empty() || args[0].rfind("--", 0) == 0)
        return 0;
    o->source = args[0];
    std::vector<std::string> atTexts;
    for (size_t i = 1; i < args.size(); ++i) {
        // Options come in pairs; a last option without its value fails here, before args[++i]
        // could read past the end.
        if (i + 1 >= args.size())
            return 0;
        const std::string& a = args[i];
        const std::string& v = args[++i];
        if (a == "--frames") {
            if (!ParseInt(v, 1, 10000000, &o->frames))
                return 0;
        } else if (a == "--out") {
            o->out = v;
        } else if (a == extra) {
            if (!ParseInt(v, -1000000, 1000000, &o->value))
                return 0;
        } else if (a == "--at") {
            // Kept as text until the loop ends, since the highest legal frame depends on --frames,
            // which may come later on the line.
            atTexts.push_back(v);
        } else {
            return 0;
        }
    }
    if (o->frames < 0 || o->out.empty())
        return 0;
    // The first colon splits the text, so "10:play:64" gives frame 10 and hands "play:64" to
    // parseOp. With --frames 60, frame 59 is accepted and 60 refused. Operations keep their
    // command-line order, which is also the order they run in within one frame.
    for (const std::string& t : atTexts) {
        const size_t colon = t.find(':');
        Op op;
        if (colon == std::string::npos ||
            !ParseInt(t.substr(0, colon), 0, o->frames - 1, &op.frame) ||
            !parseOp(t.substr(colon + 1), &op))
            return 0;
        o->ops.push_back(op);
    }
    return 1;
}

// Only exact words pass. Cmd_Se relies on this when it takes the stop mode from the fifth
// character.
bool ParseSeOp(const std::string& text, Op* op) {
    for (const char* name : {"play", "loop", "stop0", "stop1", "stop2", "stopall"}) {
        if (text == name) {
            op->what = text;
            return true;
        }
    }
    return false;
}

bool ParseVoiceOp(const std::string& text, Op* op) {
    if (text == "stop") {
        op->what = text;
        return true;
    }
    if (text.rfind("play:", 0) != 0)
        return false;
    op->what = "play";
    // The text after the five characters of "play:" must be a number that fits 16 signed bits;
    // "play:" alone leaves an empty text and is refused.
    return ParseInt(text.substr(5), -32768, 32767, &op->priority);
}

// The battle-side archive of the source and the record's file name (the
// entry's name without its extension).
struct Source {
    PacArchive archive;
    std::string file;

    int Open(const std::string& arg) {
        std::string name;
        if (!Tool_OpenSource(arg, &archive, &name))
            return 0;
        // Cuts at the last dot, so "a.b.wav" becomes "a.b"; a name whose only dot comes first is
        // kept whole.
        const size_t dot = name.rfind('.');
        file = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        // 63 characters and the ending NUL are the most accepted. A longer name would be cut by
        // CopyField and the record would then name another entry.
        if (file.size() >= 64) {
            std::fprintf(stderr, "tesstool: %s: the name does not fit a record\n", arg.c_str());
            return 0;
        }
        return 1;
    }
};

// The mixer into OUT.wav, made the device of every sound; frame by frame.
class FrameMixer {
public:
    int Open(const std::string& out) {
        HostMixerOptions options;
        options.device = false;
        options.capturePath = out;
        mixer_.reset(HostMixer::Open(options));
        if (!mixer_) {
            std::fprintf(stderr, "tesstool: cannot write %s\n", out.c_str());
            return 0;
        }
        // Reached only with a working mixer; the pointer lent here is withdrawn in the destructor.
        SoundBuffer::SetDevice(mixer_.get(), 0);
        return 1;
    }
    // Mixes the output frames of program frame f.
    void Frame(long long f) {
        // The target is counted from the start, so rounding does not add up. At 44,100 Hz a period
        // is 705.6 output frames: the targets 705, 1411 and 2116 make calls for 705, 706 and 705.
        // The subtraction needs f to rise by one from 0 on each call.
        const uint64_t due = uint64_t(f + 1) * mixer_->Rate() * kFrameMs / 1000;
        mixer_->Render(nullptr, uint32_t(due - mixed_));
        mixed_ = due;
    }
    ~FrameMixer() {
        // Detached first, so that SoundBuffer does not keep a pointer to a destroyed mixer.
        SoundBuffer::SetDevice(nullptr, 0);
        mixer_.reset();  // completes the WAVE file
    }

private:
    std::unique_ptr<HostMixer> mixer_;
    uint64_t mixed_ = 0;
};

// Fills the field with zeros and copies at most size - 1 bytes, so the result ends in NUL even
// when the text is cut.
void CopyField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

}  // namespace

int Cmd_Se(const ToolArgs& args) {
    Options o;
    if (!ParseArgs(args, "--volume", ParseSeOp, &o))
        return SeUsage();
    Source src;
    if (!src.Open(o.source))
        return 1;
    FrameMixer mix;
    if (!mix.Open(o.out))
        return 1;
    // From here on a failure sets code instead of returning, because the saved globals must be put
    // back at the end.
    PacArchive* const savedArchive = BattleArchive;
    const SeTable savedTable = SeDb;
    BattleArchive = &src.archive;
    SeDb = {nullptr, 0, nullptr};
    int code = 0;
    if (!Se_Add(&SeDb.records, &SeDb.count, 0) || !SeSlot_Add(&SeDb.slots, 0, 0)) {
        std::fputs("tesstool: no memory\n", stderr);
        code = 1;
    } else {
        CopyField(SeDb.records[0].file, sizeof SeDb.records[0].file, src.file);
        if (o.value != -1)
            Se_SetVolume(int32_t(o.value));
        Se_Load(0);
        // Se_Load's outcome is read from the slot: a missing sound or buffer counts as a failed
        // load and skips the frame loop.
        if (!SeDb.slots[0].sound || !SeDb.slots[0].sound->GetBuffer()) {
            std::fprintf(stderr, "tesstool: %s.wav cannot be loaded\n", src.file.c_str());
            code = 1;
        }
    }
    for (long long f = 0; code == 0 && f < o.frames; ++f) {
        for (const Op& op : o.ops) {
            if (op.frame != f)
                continue;
            std::string result;
            if (op.what == "stopall") {
                Se_StopAll();
                result = "-";
            } else if (op.what == "play" || op.what == "loop") {
                result = std::to_string(Se_Play(0, op.what == "loop"));
            } else {
                // For "stop2" the character at index 4 is '2', and subtracting '0' gives mode 2.
                result = std::to_string(Se_Stop(0, op.what[4] - '0'));
            }
            std::printf("%lld %s result %s looped %d\n", f, op.what.c_str(), result.c_str(),
                        int(SeDb.slots[0].loopCount));
        }
        mix.Frame(f);
    }
    // The sound is released while its slot still exists. The slots go before the records because
    // their removal needs the count that Se_Remove receives by address.
    if (SeDb.slots)
        Se_Release(0);
    SeSlot_Remove(&SeDb.slots, SeDb.count, -1);
    Se_Remove(&SeDb.records, &SeDb.count, -1);
    SeDb = savedTable;
    BattleArchive = savedArchive;
    // Output is buffered, so a failed write may show only at the flush; it turns a success into
    // exit code 1.
    return std::fflush(stdout) == 0 ? code : 1;
}

// Follows the same course as Cmd_Se, but with tables of two levels: voices inside a group, and
// handles indexed by group and then voice.
int Cmd_Voice(const ToolArgs& args) {
    Options o;
    if (!ParseArgs(args, "--level", ParseVoiceOp, &o))
        return VoiceUsage();
    Source src;
    if (!src.Open(o.source))
        return 1;
    FrameMixer mix;
    if (!mix.Open(o.out))
        return 1;
    PacArchive* const savedArchive = BattleArchive;
    const VoiceTable savedTable = VoiceDb;
    BattleArchive = &src.archive;
    VoiceDb = {nullptr, 0, nullptr};
    int code = 0;
    int32_t handles = 0;
    // The order matters: the last two calls index element 0 of the handle list and of the group
    // list, which the first two create. The || chain stops at the first failure, so neither is
    // indexed when missing.
    if (!VoiceHandles_Add(&VoiceDb.handles, &handles, 0) ||
        !VoiceGrp_Add(&VoiceDb.groups, &VoiceDb.count, 0) ||
        !VoiceHandle_Add(&VoiceDb.handles[0], 0, 0) ||
        !Voice_Add(&VoiceDb.groups[0].voices, &VoiceDb.groups[0].count, 0)) {
        std::fputs("tesstool: no memory\n", stderr);
        code = 1;
    } else {
        VoiceRecord& r = VoiceDb.groups[0].voices[0];
        CopyField(r.file, sizeof r.file, src.file);
        if (o.value != -1)
            Voice_SetVolume(int32_t(o.value));
        Voice_Load(0, 0);
        const VoiceHandle& h = VoiceDb.handles[0][0];
        if (!h.sound || !h.sound->GetBuffer()) {
            std::fprintf(stderr, "tesstool: %s.ogg cannot be loaded\n", src.file.c_str());
            code = 1;
        }
    }
    // One state is passed to every play and stop, so what one operation leaves in it is there for
    // the next.
    VoiceState speaker{-1, 0, 0};
    for (long long f = 0; code == 0 && f < o.frames; ++f) {
        for (const Op& op : o.ops) {
            if (op.frame != f)
                continue;
            if (op.what == "stop") {
                Voice_StopForState(&speaker);
                std::printf("%lld stop\n", f);
            } else {
                const int played = Voice_PlayForState(&speaker, 0, 0, int32_t(op.priority));
                std::printf("%lld play %lld %s\n", f, op.priority, played ? "played" : "refused");
            }
        }
        mix.Frame(f);
    }
    // Setup may have stopped at any step, so each level is tested before it is indexed, and the
    // voice is unloaded only if its load was counted.
    if (VoiceDb.count == 1 && VoiceDb.handles && VoiceDb.handles[0] &&
        VoiceDb.handles[0][0].loadCount > 0)
        Voice_Unload(0, 0);
    // Handles go first, because their removal is given the group array that the next call removes.
    VoiceHandles_Remove(&VoiceDb.handles, &handles, -1, VoiceDb.groups);
    VoiceGrp_Remove(&VoiceDb.groups, &VoiceDb.count, -1);
    VoiceDb = savedTable;
    BattleArchive = savedArchive;
    return std::fflush(stdout) == 0 ? code : 1;
}

// The script machine: loading, the instruction loop and host commands.
#include "adv/scriptvm.h"

#include "adv/scriptops.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"

// Loads script files into frames and interprets their instructions on a stack machine. Open and
// ReadScript replace the whole chain of frames, while PushAndRead sets a new frame over its
// caller; they share LoadFrame, which checks a file before the machine changes. RunSteps then
// repeats Step until a host command hands control back, the script ends or stops, or the step
// limit is reached. Locals, value stack and label call stack belong to a frame, whereas this array
// of globals is shared by every frame and machine. A frame whose label is -1 does not run until
// JumpToLabel finds it a defined label.
int32_t ScriptGlobals[SCRIPT_GLOBAL_COUNT];

namespace {

// Two bytes of opcode and four of operand, both little-endian: 0C 00 05 00 00 00 is SOP_PUSH with
// operand 5.
constexpr uint32_t kInstructionSize = 6;
constexpr uint32_t kHeaderSize = 16;
// Marks a label number that has no place in the code; LabelDefined and SOP_CALL must both refuse
// it, or pc would be set to this value.
constexpr uint32_t kNoLabel = 0xFFFFFFFFu;

// What one Step did.
enum StepResult {
    STEP_NEXT,     // go on with the next instruction
    STEP_COMMAND,  // a host command of opcode 1024 or more ran
    STEP_END,      // end of this file (opcode 2 or the end of the code)
    STEP_STOP,     // the script stopped
};

// Keeps the low 32 bits, so INT32_MAX + 1, computed in 64 bits by the caller, becomes INT32_MIN
// with no signed overflow.
int32_t Wrap(int64_t v) {
    return (int32_t)(uint32_t)(uint64_t)v;
}

// B op A for the two-operand opcodes.
int32_t Arithmetic(uint16_t op, int32_t b, int32_t a) {
    // Add, subtract, multiply and left shift work on unsigned copies, which wrap modulo 2^32; the
    // same overflow in signed numbers would be undefined.
    const uint32_t ub = (uint32_t)b, ua = (uint32_t)a;
    switch (op) {
        case SOP_SUB:
        case SOP_SUB2:
            return (int32_t)(ub - ua);
        case SOP_MUL:
            return (int32_t)(ub * ua);
        case SOP_DIV:
            // Scripts may divide by zero: the quotient and, below, the remainder are then 0 and
            // the script goes on.
            if (a == 0)
                return 0;
            // The true quotient, 2^31, does not fit 32 bits and the C++ division would be
            // undefined, so the wrapped result is given directly.
            if (b == INT32_MIN && a == -1)
                return INT32_MIN;
            return b / a;
        case SOP_MOD:
            if (a == 0 || (b == INT32_MIN && a == -1))
                return 0;
            return b % a;
        case SOP_ADD:
            return (int32_t)(ub + ua);
        case SOP_SHL:
            // Only the low five bits of the count are used, as shifting by 32 or more is
            // undefined: a count of 33 shifts by 1.
            return (int32_t)(ub << (ua & 31));
        case SOP_SHR:
            return b >> (ua & 31);
        case SOP_LT:
            return b < a;
        case SOP_LE:
            return b <= a;
        case SOP_GT:
            return b > a;
        case SOP_GE:
            return b >= a;
        case SOP_EQ:
            return b == a;
        case SOP_NE:
            return b != a;
        case SOP_AND:
        case SOP_AND2:
            return (int32_t)(ub & ua);
        case SOP_XOR:
            return (int32_t)(ub ^ ua);
        default:  // SOP_OR, SOP_OR2
            return (int32_t)(ub | ua);
    }
}

// The text is converted before it is escaped because the second byte of a Shift-JIS character can
// be 0x5C, the backslash. In UTF-8 the bytes of a multi-byte character are all 0x80 or above, so
// none is mistaken for a quote or control character.
void AppendQuoted(std::string* out, const char* sjis) {
    const std::string utf8 = Host_SjisToUtf8(sjis);
    out->push_back('"');
    // Unsigned, because a negative char would pass the test below 0x20 and turn every non-ASCII
    // byte into a hex escape.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back((char)c);
        } else if (c == '\n') {
            out->append("\\n");
        } else if (c == '\r') {
            out->append("\\r");
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out->append(hex);
        } else {
            out->push_back((char)c);
        }
    }
    out->push_back('"');
}

}  // namespace

// Copies the text only up to its NUL, so short texts do not cost a whole buffer; bytes behind the
// NUL keep their old content and must not be relied on.
ScriptValue& ScriptValue::operator=(const ScriptValue& other) {
    if (this == &other)
        return *this;
    type = other.type;
    value = other.value;
    // The bound leaves one byte for the terminator, so the copy ends in a NUL even if the source
    // has none.
    const size_t n = strnlen(other.text, SCRIPT_TEXT_SIZE - 1);
    std::memcpy(text, other.text, n);
    text[n] = '\0';
    return *this;
}

// ---------------------------------------------------------------------------
// Life and loading.

ScriptVM::ScriptVM() : arguments_(new ScriptValue[SCRIPT_MAX_ARGS]) {}

ScriptVM::~ScriptVM() = default;

// Ignores the command. HostCommand pushes the 0 as its result, so the script still finds one value
// on its stack.
int32_t ScriptVM::OnCommand(int32_t) {
    return 0;
}

// An archive takes precedence and the folder is then ignored. Without one the name is joined to
// the folder, "data" and "a" giving "data\a", or used as it stands when the folder is empty.
// Returns 0 when nothing opens.
int ScriptVM::OpenNamed(PacArchive* archive, const std::string& folder, const char* name,
                        DataStream* stream) {
    if (archive)
        return CallFileFromArchive(archive, name, stream);
    const std::string path = folder.empty() ? std::string(name) : folder + "\\" + name;
    return stream->OpenFile(path.c_str(), 0);
}

int ScriptVM::CallFileFromArchive(PacArchive* archive, const char* name, DataStream* stream) {
    return stream->OpenEntry(archive, name);
}

// The sign is tested before the cast to unsigned. Label 0 is an ordinary label.
bool ScriptVM::LabelDefined(const ScriptFrame& f, int32_t label) {
    return label >= 0 && (uint32_t)label < f.labelCount && f.labels[label] != kNoLabel;
}

// Gives a complete frame or null and assigns no member itself, which lets Open keep the old script
// until the new one has loaded.
std::unique_ptr<ScriptFrame> ScriptVM::ReadNamed(PacArchive* archive, const std::string& folder,
                                                 const char* name) {
    if (!name)
        return nullptr;
    // A name of exactly SCRIPT_NAME_SIZE bytes is refused too, since Open copies it together with
    // its NUL.
    if (std::strlen(name) >= SCRIPT_NAME_SIZE) {
        Sys_DebugPrint("ScriptVM: a script name of %u bytes is too long", (unsigned)strlen(name));
        return nullptr;
    }
    DataStream stream;
    if (!OpenNamed(archive, folder, name, &stream)) {
        Sys_DebugPrint("ScriptVM: %s does not open", name);
        return nullptr;
    }
    return LoadFrame(&stream, name);
}

// Tries a start without disturbing the running script: 0 when the file does not load, -1 when it
// loads but lacks the label, 1 when both are there. The frame is thrown away. The folder is passed
// empty, so without an archive the name must be a full path, unlike in Open.
int ScriptVM::CheckStart(PacArchive* archive, const char* name, int32_t label) {
    const std::unique_ptr<ScriptFrame> f = ReadNamed(archive, std::string(), name);
    if (!f)
        return 0;
    return LabelDefined(*f, label) ? 1 : -1;
}

// Reads four 32-bit words (unused, local count, label count, code size), then the label offsets,
// then the code. name may be empty but not null, as its first byte is read at once.
std::unique_ptr<ScriptFrame> ScriptVM::LoadFrame(DataStream* stream, const char* name) {
    const char* what = name[0] ? name : "script";
    if (!stream || !stream->IsOpen())
        return nullptr;
    // The counts of the header must fit the bytes the file has; otherwise
    // the tables would be read short and left undefined.
    const uint32_t start = stream->Tell();
    // Measures from the current position to the end, so a script need not begin at the start of
    // its stream; the position is then put back for reading.
    stream->Seek(0, 2);
    const uint32_t end = stream->Tell();
    stream->Seek((int32_t)start, 0);
    const uint64_t available = end > start ? end - start : 0;
    if (available < kHeaderSize) {
        Sys_DebugPrint("ScriptVM: %s: %u bytes, shorter than the header", what,
                       (unsigned)available);
        return nullptr;
    }
    stream->ReadU32();  // not used
    auto f = std::make_unique<ScriptFrame>();
    f->localCount = stream->ReadU32();
    f->labelCount = stream->ReadU32();
    f->codeSize = stream->ReadU32();
    // Computed in 64 bits: with 32, a label count of 0x40000000 would multiply to 0 and pass the
    // test. Three labels and 60 code bytes need 16 + 12 + 60 = 88 bytes.
    const uint64_t need = kHeaderSize + 4ull * f->labelCount + f->codeSize;
    if (need > available) {
        Sys_DebugPrint("ScriptVM: %s: %u labels and %u code bytes do not fit its %u bytes", what,
                       f->labelCount, f->codeSize, (unsigned)available);
        return nullptr;
    }
    // Locals take no bytes in the file, so the size test says nothing about them; this limit must
    // come before the allocation.
    if (f->localCount > SCRIPT_MAX_LOCALS) {
        Sys_DebugPrint("ScriptVM: %s: %u locals, more than %u", what, f->localCount,
                       SCRIPT_MAX_LOCALS);
        return nullptr;
    }
    f->locals.assign(f->localCount, 0);
    f->labels.resize(f->labelCount);
    // Offsets are stored as read. One that lies beyond the code acts as the end of the file when
    // Fetch meets it.
    for (uint32_t& offset : f->labels)
        offset = stream->ReadU32();
    f->code.resize(f->codeSize);
    if (stream->Read(f->code.data(), f->codeSize) != f->codeSize) {
        Sys_DebugPrint("ScriptVM: %s: the code could not be read", what);
        return nullptr;
    }
    // Execution begins at the first code byte, not at the offset of label 0; the label is set to 0
    // only because -1 would mean stopped.
    f->pc = 0;
    f->label = 0;
    f->name = what;
    return f;
}

// Once the file has loaded, the callers' frames are dropped and the archive is remembered for
// later file calls. On failure the current script stays as it was. ReadNamed has already refused a
// null or overlong name, which the copy at the end depends on.
int ScriptVM::Open(PacArchive* archive, const char* name) {
    std::unique_ptr<ScriptFrame> f = ReadNamed(archive, folder_, name);
    if (!f)
        return 0;
    frameStack_.clear();
    frame_ = std::move(f);
    archive_ = archive;
    std::memcpy(name_, name, std::strlen(name) + 1);
    return 1;
}

// Leaves archive, folder and name_ alone, so files called by this script are still looked up where
// the last Open set them.
int ScriptVM::ReadScript(DataStream* stream) {
    std::unique_ptr<ScriptFrame> f = LoadFrame(stream, name_);
    if (!f)
        return 0;
    frameStack_.clear();
    frame_ = std::move(f);
    return 1;
}

// Loads first and pushes afterwards, so a bad file leaves the caller current. The caller's frame
// keeps its pc, locals and stacks, and RunSteps brings it back when the called file ends.
int ScriptVM::PushAndRead(DataStream* stream, const char* name) {
    std::unique_ptr<ScriptFrame> f = LoadFrame(stream, name);
    if (!f)
        return 0;
    frameStack_.push_back(std::move(frame_));
    frame_ = std::move(f);
    std::memcpy(name_, name, std::strlen(name) + 1);
    return 1;
}

// A file that does not open or load is not fatal: the frame is unchanged and the script goes on
// behind the call.
void ScriptVM::CallFile(const char* name) {
    DataStream stream;
    if (!OpenNamed(archive_, folder_, name, &stream)) {
        Sys_DebugPrint("ScriptVM: %s: the called file %s does not open", frame_->name.c_str(),
                       name);
        return;
    }
    PushAndRead(&stream, name);
}

int ScriptVM::HasLabel(int32_t label) const {
    return frame_ && LabelDefined(*frame_, label) ? 1 : 0;
}

// Moves only within the current file and leaves both stacks as they are. A label that is not
// defined stops the frame, so the next Run returns 0.
int ScriptVM::JumpToLabel(int32_t label) {
    if (!frame_)
        return 0;
    ScriptFrame* f = frame_.get();
    if (!LabelDefined(*f, label)) {
        f->label = -1;
        return 0;
    }
    f->label = label;
    f->pc = f->labels[label];
    return 1;
}

// ---------------------------------------------------------------------------
// The instruction loop.

int ScriptVM::Run() {
    return RunSteps(0, false, nullptr);
}

// Returns 1 after a host command, 0 when the script is over and -1 when the steps run out. After
// -1 a further call continues at the same place, as all progress is kept in the frames.
int ScriptVM::RunLimited(uint64_t maxSteps, uint64_t* stepsUsed) {
    uint64_t used = 0;
    const int r = RunSteps(maxSteps, true, &used);
    if (stepsUsed)
        *stepsUsed = used;
    return r;
}

int ScriptVM::RunSteps(uint64_t maxSteps, bool limited, uint64_t* stepsUsed) {
    // Leaves before the counter is set, which is why RunLimited starts its own at 0.
    if (!frame_ || frame_->label == -1)
        return 0;
    uint64_t scratch = 0;
    uint64_t& done = stepsUsed ? *stepsUsed : scratch;
    for (done = 0;;) {
        // Tested before the step, so a limit of 0 runs nothing and a limit of 3 runs exactly three
        // instructions.
        if (limited && done >= maxSteps)
            return -1;
        ++done;
        switch (Step()) {
            case STEP_NEXT:
                // A host command below opcode 1024 may have stopped the script.
                if (frame_->label == -1)
                    return 0;
                break;
            case STEP_COMMAND:
                return 1;
            case STEP_STOP:
                return 0;
            case STEP_END:
                // The outermost frame stays in place after its end, marked stopped, so that
                // further calls return 0 instead of reading past the code.
                frame_->label = -1;
                if (frameStack_.empty())
                    return 0;
                // Back into the caller, behind its call-file instruction.
                frame_ = std::move(frameStack_.back());
                frameStack_.pop_back();
                if (frame_->label == -1)
                    return 0;
                break;
        }
    }
}

// Needs a current frame. stopped_ tells Step about a failure inside a helper that returns nothing,
// and the label keeps later runs from going on. The pc reported is already behind the fetched
// instruction.
void ScriptVM::Stop(const char* why) {
    stopped_ = true;
    Sys_DebugPrint("ScriptVM: %s: %s at %u; the script stops", frame_->name.c_str(), why,
                   frame_->pc);
    frame_->label = -1;
}

int ScriptVM::Fetch(uint16_t* opcode, uint32_t* operand) {
    ScriptFrame* f = frame_.get();
    // An instruction cut by the end of the code counts as the end.
    if ((uint64_t)f->pc + kInstructionSize > f->codeSize)
        return 0;
    const uint8_t* p = f->code.data() + f->pc;
    *opcode = (uint16_t)(p[0] | p[1] << 8);
    *operand = (uint32_t)p[2] | (uint32_t)p[3] << 8 | (uint32_t)p[4] << 16 | (uint32_t)p[5] << 24;
    // pc moves on before the instruction is carried out; jumps overwrite it, and SOP_CALL can save
    // it as the return address.
    f->pc += kInstructionSize;
    return 1;
}

// Copies n bytes from the code and steps over them, or only steps over them when dst is null. If
// they do not fit, pc stays where it is.
int ScriptVM::FetchBytes(void* dst, uint32_t n) {
    ScriptFrame* f = frame_.get();
    if ((uint64_t)f->pc + n > f->codeSize)
        return 0;
    if (dst && n)
        std::memcpy(dst, f->code.data() + f->pc, n);
    f->pc += n;
    return 1;
}

// Turns a stack entry into a number, following a reference to the variable's value at this moment.
// Texts give -1, so a conditional jump sees them as not 0.
int32_t ScriptVM::ValueOf(const ScriptValue& v) const {
    switch (v.type) {
        case SV_INTEGER:
            return v.value;
        case SV_LOCAL:
            // A reference is not checked when it is pushed, so the range is checked on use;
            // outside it a local reads as 0.
            if (v.value < 0 || (uint32_t)v.value >= frame_->localCount)
                return 0;
            return frame_->locals[v.value];
        case SV_GLOBAL:
            // Index -1 arises when SOP_GREF pops a text, and reads as -1 where other indexes out
            // of range read as 0.
            if (v.value == -1)
                return -1;
            if (v.value < 0 || v.value >= SCRIPT_GLOBAL_COUNT)
                return 0;
            return ScriptGlobals[v.value];
        default:
            return -1;
    }
}

// An empty stack yields the integer 0 instead of stopping the script, so callers need no check.
// The message appears once per frame, or a loop would flood the debug output.
void ScriptVM::PopValue(ScriptValue* out) {
    std::vector<ScriptValue>& stack = frame_->valueStack;
    if (stack.empty()) {
        if (!frame_->reportedEmptyPop) {
            Sys_DebugPrint("ScriptVM: %s: pop from an empty stack at %u (gives 0; reported once)",
                           frame_->name.c_str(), frame_->pc);
            frame_->reportedEmptyPop = true;
        }
        out->type = SV_INTEGER;
        out->value = 0;
        out->text[0] = '\0';
        return;
    }
    *out = stack.back();
    stack.pop_back();
}

// Stops the script itself when there is no room; the caller only has to leave without pushing.
bool ScriptVM::PushRoom() {
    if (frame_->valueStack.size() < SCRIPT_MAX_VALUES)
        return true;
    Stop("the value stack is full");
    return false;
}

void ScriptVM::PushInteger(int32_t n) {
    if (!PushRoom())
        return;
    ScriptValue& v = frame_->valueStack.emplace_back();
    v.value = n;
}

// The operand of a host command is its argument count. The limit is checked before anything is
// popped, since arguments_ has only SCRIPT_MAX_ARGS places.
void ScriptVM::HostCommand(uint16_t opcode, uint32_t argc) {
    if (argc > (uint32_t)SCRIPT_MAX_ARGS) {
        char why[64];
        std::snprintf(why, sizeof why, "a host command with %u arguments", argc);
        Stop(why);
        return;
    }
    // Filled from the back because the last argument is on top: after pushing 7 and 9, a count of
    // 2 gives arguments_[0] = 7 and arguments_[1] = 9.
    for (int i = (int)argc - 1; i >= 0; --i) {
        ScriptValue& a = arguments_[i];
        PopValue(&a);
        if (a.type == SV_STRING) {
            a.value = -1;
        } else {
            // Resolved before the type is overwritten, as ValueOf goes by the type. The host
            // therefore receives a variable's value, not a reference it could assign through.
            a.value = ValueOf(a);
            a.type = SV_INTEGER;
            a.text[0] = '\0';
        }
    }
    argumentCount_ = (int)argc;
    // The host may load another script or jump: the result goes on the
    // stack of whatever frame is current afterwards.
    const int32_t result = OnCommand((int32_t)opcode - SOP_HOST_COMMAND);
    if (frame_)
        PushInteger(result);
}

int ScriptVM::Step() {
    uint16_t op;
    uint32_t operand;
    // Cleared for each instruction, so that the tests further down see only a stop caused by this
    // one.
    stopped_ = false;
    if (!Fetch(&op, &operand))
        return STEP_END;
    ScriptFrame* f = frame_.get();
    ScriptValue a, b;
    switch (op) {
        case SOP_NOP:
            return STEP_NEXT;
        case SOP_END:
            return STEP_END;
        case SOP_CALL: {
            PopValue(&a);
            const uint32_t label = (uint32_t)a.value;  // the raw field, not ValueOf
            // A negative label becomes a large unsigned number and fails the range test as well.
            if (label >= f->labelCount || f->labels[label] == kNoLabel) {
                char why[64];
                std::snprintf(why, sizeof why, "a call of label %d, which is not defined", a.value);
                Stop(why);
                return STEP_STOP;
            }
            if (f->callStack.size() >= SCRIPT_MAX_CALLS) {
                Stop("too many nested label calls");
                return STEP_STOP;
            }
            // pc is already behind the call, so a call at offset 12 saves 18 and SOP_RET continues
            // there.
            f->callStack.push_back(f->pc);
            f->pc = f->labels[label];
            return STEP_NEXT;
        }
        case SOP_RET:
            // A return with no call open does nothing, and the script runs on into the next
            // instruction.
            if (!f->callStack.empty()) {
                f->pc = f->callStack.back();
                f->callStack.pop_back();
            }
            return STEP_NEXT;
        case SOP_JMP:
            // The operand is a byte offset from the start of the code, not a label number. A
            // target beyond the code ends the file at the next Fetch.
            f->pc = operand;
            return STEP_NEXT;
        case SOP_JZ:
        case SOP_JNZ:
            PopValue(&a);
            // One test serves both opcodes: value 0 jumps for SOP_JZ (true == true), value 5 jumps
            // for SOP_JNZ (false == false), and the mixed cases fall through.
            if ((ValueOf(a) == 0) == (op == SOP_JZ))
                f->pc = operand;
            return STEP_NEXT;
        case SOP_CLEAR:
            f->valueStack.clear();
            return STEP_NEXT;
        case SOP_CALL_FILE: {
            // The name follows behind a second six-byte unit whose operand is the name's length in
            // bytes and whose opcode is ignored. With an 8-byte name the whole call takes 6 + 6 +
            // 8 = 20 bytes.
            uint16_t unused;
            uint32_t n;
            if (!Fetch(&unused, &n))
                return STEP_END;
            if ((uint64_t)f->pc + n > f->codeSize)
                return STEP_END;
            const char* bytes = reinterpret_cast<const char*>(f->code.data() + f->pc);
            // The name ends at the first NUL or after n bytes, but pc must skip all n, padding
            // included.
            const size_t length = strnlen(bytes, n);
            char name[SCRIPT_NAME_SIZE];
            if (length >= SCRIPT_NAME_SIZE) {
                FetchBytes(nullptr, n);
                Sys_DebugPrint("ScriptVM: %s: a called file name of %u bytes is too long (skipped)",
                               f->name.c_str(), (unsigned)length);
                return STEP_NEXT;
            }
            std::memcpy(name, bytes, length);
            name[length] = '\0';
            // Must happen before CallFile, which puts this frame aside: on return it resumes at
            // the saved pc, which has to lie behind the name.
            FetchBytes(nullptr, n);
            // Ends a chain of files that call each other without end, which would otherwise add
            // frames until memory runs out.
            if (frameStack_.size() >= SCRIPT_MAX_FILE_DEPTH) {
                Stop("too many nested file calls");
                return STEP_STOP;
            }
            CallFile(name);
            return STEP_NEXT;
        }
        case SOP_PUSH_TEXT: {
            if ((uint64_t)f->pc + operand > f->codeSize)
                return STEP_END;
            if (!PushRoom())
                return STEP_STOP;
            ScriptValue& v = f->valueStack.emplace_back();
            v.type = SV_STRING;
            // Holds the full length in the code, even where the text kept below is cut to
            // SCRIPT_TEXT_SIZE - 1 bytes.
            v.value = (int32_t)operand;
            const uint32_t keep = operand < SCRIPT_TEXT_SIZE - 1 ? operand : SCRIPT_TEXT_SIZE - 1;
            std::memcpy(v.text, f->code.data() + f->pc, keep);
            v.text[keep] = '\0';
            // Advances by the full length, not by keep; otherwise the rest of a cut text would be
            // run as instructions.
            f->pc += operand;
            return STEP_NEXT;
        }
        case SOP_PUSH:
        case SOP_LREF:
            if (!PushRoom())
                return STEP_STOP;
            f->valueStack.emplace_back();
            f->valueStack.back().type = op == SOP_PUSH ? SV_INTEGER : SV_LOCAL;
            f->valueStack.back().value = (int32_t)operand;
            return STEP_NEXT;
        case SOP_GREF: {
            PopValue(&a);
            // Needs no PushRoom: the pop has just freed a place, or the stack was empty.
            ScriptValue& v = f->valueStack.emplace_back();
            v.type = SV_GLOBAL;
            // The index comes from the stack, so a script can compute it: pushing 5 and then
            // SOP_GREF refers to global 5.
            v.value = ValueOf(a);
            return STEP_NEXT;
        }
        case SOP_SET:
        case SOP_INC:
        case SOP_DEC: {
            int32_t target = 0;
            // The value lies above the reference: SOP_LREF 2, SOP_PUSH 9, SOP_SET stores 9 in
            // local 2. None of the three opcodes pushes a result.
            if (op == SOP_SET) {
                PopValue(&a);
                PopValue(&b);
            } else {
                PopValue(&b);
            }
            // The current value of the variable (for 23 and 24), or the one
            // assigned (15).
            if (op == SOP_SET)
                target = ValueOf(a);
            else
                target = Wrap((int64_t)ValueOf(b) + (op == SOP_INC ? 1 : -1));
            // Only a reference can be assigned to. With a plain number, a text or an index out of
            // range, the operands are consumed and nothing is stored.
            if (b.type == SV_LOCAL) {
                if (b.value >= 0 && (uint32_t)b.value < f->localCount)
                    f->locals[b.value] = target;
            } else if (b.type == SV_GLOBAL) {
                if (b.value >= 0 && b.value < SCRIPT_GLOBAL_COUNT)
                    ScriptGlobals[b.value] = target;
            }
            return STEP_NEXT;
        }
        case SOP_NOT:
            PopValue(&a);
            PushInteger(ValueOf(a) == 0 ? 1 : 0);
            return stopped_ ? STEP_STOP : STEP_NEXT;
        case SOP_SUB:
        case SOP_MUL:
        case SOP_DIV:
        case SOP_MOD:
        case SOP_ADD:
        case SOP_SUB2:
        case SOP_SHL:
        case SOP_SHR:
        case SOP_LT:
        case SOP_LE:
        case SOP_GT:
        case SOP_GE:
        case SOP_EQ:
        case SOP_NE:
        case SOP_AND:
        case SOP_AND2:
        case SOP_XOR:
        case SOP_OR:
        case SOP_OR2: {
            // The top of the stack is the right-hand operand: pushing 7, then 2, then SOP_SUB
            // leaves 5. Popping in the other order would reverse subtraction, division, shifts and
            // comparisons.
            PopValue(&a);
            PopValue(&b);
            PushInteger(Arithmetic(op, ValueOf(b), ValueOf(a)));
            return stopped_ ? STEP_STOP : STEP_NEXT;
        }
        default:  // 1, 10, 38 and above: host commands
            break;
    }
    // f may be gone once the host has run.
    HostCommand(op, operand);
    // Asked of the machine and not of the frame, because the host may have replaced the frame
    // during the command.
    if (stopped_)
        return STEP_STOP;
    // Commands below 1024 let the same Run go on, while those from 1024 up give control back to
    // its caller, with the result already on the stack.
    return op >= SOP_HOST_COMMAND ? STEP_COMMAND : STEP_NEXT;
}

// ---------------------------------------------------------------------------
// Host side.

std::string ScriptVM::DescribeCommand(int32_t command) const {
    // The arguments are those of the last host command run and stay until the next one, so the
    // text is right only for that command.
    return Describe(command, arguments_.get(), argumentCount_);
}

// Command 6 with the arguments 12 and the text a gives: 6 12 "a". Anything but a text prints its
// raw value, which is the real number only because HostCommand has already resolved references.
std::string ScriptVM::Describe(int32_t command, const ScriptValue* args, int argc) {
    std::string out = std::to_string(command);
    for (int i = 0; i < argc; ++i) {
        const ScriptValue& a = args[i];
        out.push_back(' ');
        if (a.type == SV_STRING)
            AppendQuoted(&out, a.text);
        else
            out += std::to_string(a.value);
    }
    return out;
}

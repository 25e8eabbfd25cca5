// The script machine: loads a compiled script file (".bin") and runs its
// code, a small stack machine with integer arithmetic, jumps, calls of labels
// and of other script files, local and global variables and host commands.
//
// File layout (little-endian, no alignment):
//   u32 (not used), u32 localCount, u32 labelCount, u32 codeSize,
//   labelCount x u32 label offsets into the code (0xFFFFFFFF: not defined),
//   codeSize bytes of code.
// Code is a run of 6-byte instructions {u16 opcode, u32 operand}. Opcode 11
// (push string) is followed by operand bytes of NUL-terminated text; opcode 9
// (call file) by a second instruction whose operand is the byte count of the
// NUL-terminated file name that follows it. Jump targets and label offsets
// are byte offsets from the start of the code.
//
// Opcodes 0, 2 to 9 and 11 to 37 belong to the machine (named in
// adv/scriptops.h); every other opcode h is host command h - 1024 with
// operand = number of arguments (at most 64).
// The arguments are popped into an array (the value pushed first becomes
// argument 0), OnCommand is called, and its result is pushed. Run returns
// after each host command whose opcode is 1024 or more.
//
// The file is outside input. Refused outright: a file whose header counts do
// not fit its size, or with more than SCRIPT_MAX_LOCALS locals (the current
// script then stays). Handled while running:
//   - an instruction or inline block that runs past the end of the code is
//     the end of the file;
//   - division or modulo by 0 gives 0; INT_MIN / -1 gives INT_MIN and
//     INT_MIN % -1 gives 0;
//   - a pop from an empty value stack gives the integer 0 (one debug line per
//     loaded file);
//   - a local or global index out of range reads 0 and writes nothing
//     (global index -1, "no variable", reads -1);
//   - a string longer than 4,095 bytes is cut to 4,095 (the code still skips
//     all of its bytes);
//   - a file name (opcode 9) longer than 259 bytes is not opened (skipped);
//   - the script stops (Run returns 0) on a call of an undefined label, a
//     host command with more than 64 arguments, more than SCRIPT_MAX_VALUES
//     values on the stack, more than SCRIPT_MAX_CALLS open label calls and
//     more than SCRIPT_MAX_FILE_DEPTH nested file calls; each with a debug
//     line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DataStream;
class PacArchive;

// Kinds of ScriptValue::type.
enum : uint32_t {
    SV_STRING = 11,
    SV_INTEGER = 12,
    SV_LOCAL = 13,   // reference to a local variable of the running file
    SV_GLOBAL = 14,  // reference to one of ScriptGlobals
};

inline constexpr uint32_t SCRIPT_TEXT_SIZE = 4096;  // text bytes, NUL included
inline constexpr int SCRIPT_MAX_ARGS = 64;
inline constexpr int SCRIPT_GLOBAL_COUNT = 66;
inline constexpr uint32_t SCRIPT_NAME_SIZE = 260;  // file names, NUL included

// Limits that keep a bad file from taking all memory.
inline constexpr uint32_t SCRIPT_MAX_LOCALS = 65536;
inline constexpr size_t SCRIPT_MAX_VALUES = 4096;
inline constexpr size_t SCRIPT_MAX_CALLS = 65536;
inline constexpr size_t SCRIPT_MAX_FILE_DEPTH = 16;

// One value of the value stack and of the host-command arguments.
//   type  SV_STRING, SV_INTEGER, SV_LOCAL or SV_GLOBAL
//   value the integer; the variable index (-1: no variable); for a string the
//         byte count from the code on the stack, -1 in host-command arguments
//   text  NUL-terminated Shift-JIS text of a string; empty otherwise
// Never stored to a file.
struct ScriptValue {
    uint32_t type;
    int32_t value;
    char text[SCRIPT_TEXT_SIZE];

    // The integer 0 (only the first text byte is set).
    ScriptValue() : type(SV_INTEGER), value(0) { text[0] = '\0'; }
    ScriptValue(const ScriptValue& other) { *this = other; }
    // Copies the text only up to its NUL.
    ScriptValue& operator=(const ScriptValue& other);
};
static_assert(sizeof(ScriptValue) == 4104, "ScriptValue is 4,104 bytes");

// The global variables of every script file: zero at program start, never
// cleared by the machine.
extern int32_t ScriptGlobals[SCRIPT_GLOBAL_COUNT];

// Everything that belongs to one loaded script file.
struct ScriptFrame {
    uint32_t localCount = 0;
    uint32_t labelCount = 0;
    uint32_t codeSize = 0;
    uint32_t pc = 0;     // offset of the next instruction in code
    int32_t label = -1;  // current label; -1: the script is stopped
    std::vector<int32_t> locals;
    std::vector<uint8_t> code;
    std::vector<uint32_t> labels;
    std::vector<uint32_t> callStack;  // return offsets of opcode 3
    std::vector<ScriptValue> valueStack;
    std::string name;               // the file's name, for debug lines
    bool reportedEmptyPop = false;  // one debug line per file is enough
};

class ScriptVM {
public:
    ScriptVM();
    // A host command: command = opcode - 1024 (below 0 for opcodes 1, 10 and
    // 38 to 1023); the arguments are in Arguments()[0 .. ArgumentCount()-1].
    // The result is pushed on the value stack. The base returns 0.
    virtual int32_t OnCommand(int32_t command);
    virtual ~ScriptVM();

    ScriptVM(const ScriptVM&) = delete;
    ScriptVM& operator=(const ScriptVM&) = delete;

    // Loads the entry name (Shift-JIS) of archive, or with a null archive
    // the disk file name in Folder(). The loaded file becomes the only frame
    // (pc 0, label 0) and archive is where calls of other files look. 1 ok;
    // 0 when it does not open or is refused: then nothing changes.
    int Open(PacArchive* archive, const char* name);
    // Reads a script file from the stream's position to the end of its
    // window (a memory stream needs a size). 1 ok: the current frame and
    // every frame on the frame stack are discarded and the file becomes the
    // current frame at pc 0, label 0. 0 (and a debug line) when the file is
    // refused; then nothing changes.
    int ReadScript(DataStream* stream);
    // Moves the current file to a defined label: 1. A label out of range or
    // not defined stops the script: 0. 0 with no script loaded.
    int JumpToLabel(int32_t label);
    // Whether Open(archive, name) followed by JumpToLabel(label) would leave
    // a script that runs, found by the same steps without loading anything
    // into a machine: 1 it would; 0 the file does not open or is refused;
    // -1 it opens but lacks the label. A null archive looks in the current
    // folder.
    static int CheckStart(PacArchive* archive, const char* name, int32_t label);
    // 1 when the current file defines the label (JumpToLabel would move
    // there), else 0; nothing changes.
    int HasLabel(int32_t label) const;
    // Runs until a host command of opcode 1024 or more has been executed (1)
    // or the script stops (0). 0 with no script loaded.
    int Run();
    // Run with at most maxSteps instructions: 1 and 0 as Run; -1 when the
    // steps ran out first (the script can go on with the next call).
    // *stepsUsed (when given) = the instructions executed.
    int RunLimited(uint64_t maxSteps, uint64_t* stepsUsed = nullptr);

    // The folder (Shift-JIS, '\' separators) in which files are looked up
    // without an archive; empty (the default): the current folder.
    void SetFolder(const char* folder) { folder_ = folder ? folder : ""; }
    const std::string& Folder() const { return folder_; }

    // The arguments of the last host command and how many it had.
    const ScriptValue* Arguments() const { return arguments_.get(); }
    int ArgumentCount() const { return argumentCount_; }
    // "NUMBER ARG ..." in UTF-8 for the last host command: integers in
    // decimal, strings in double quotes with \" \\ \n \r and \xHH for other
    // control bytes. Variable references have already become the integer
    // they referred to when the arguments were gathered.
    std::string DescribeCommand(int32_t command) const;
    // The same for any argument array.
    static std::string Describe(int32_t command, const ScriptValue* args, int argc);

    // Name of the file most recently opened (by Open or a call of a file).
    const char* Name() const { return name_; }
    // 1 while a script is loaded and not stopped.
    int IsRunnable() const { return frame_ && frame_->label != -1; }

protected:
    // Opcode 9: opens the named file (from the archive, or from Folder()
    // without one) and runs it in a new frame; the caller's frame waits on
    // the frame stack. A file that does not open or is refused is skipped.
    void CallFile(const char* name);
    static int CallFileFromArchive(PacArchive* archive, const char* name, DataStream* stream);
    int PushAndRead(DataStream* stream, const char* name);
    // One instruction; returns what it did (see StepResult in scriptvm.cpp).
    int Step();
    // The next instruction, or the next n bytes; 0 (nothing read, pc kept)
    // when they run past the end of the code.
    int Fetch(uint16_t* opcode, uint32_t* operand);
    int FetchBytes(void* dst, uint32_t n);
    // Takes the top of the value stack; the integer 0 when it is empty.
    void PopValue(ScriptValue* out);
    // The integer of a value: an integer itself; a local or global reference
    // the variable's value (0 out of range; global -1 gives -1); anything
    // else, a string too, -1.
    int32_t ValueOf(const ScriptValue& value) const;

private:
    // The entry name of archive, or without one the disk file name in
    // folder, opened into stream.
    static int OpenNamed(PacArchive* archive, const std::string& folder, const char* name,
                         DataStream* stream);
    // The named file opened and read into a new frame (as Open loads it);
    // null, with a debug line, when it does not open or is refused.
    static std::unique_ptr<ScriptFrame> ReadNamed(PacArchive* archive, const std::string& folder,
                                                  const char* name);
    static std::unique_ptr<ScriptFrame> LoadFrame(DataStream* stream, const char* name);
    // A label JumpToLabel moves to: in range and defined.
    static bool LabelDefined(const ScriptFrame& f, int32_t label);
    void Stop(const char* why);
    void PushInteger(int32_t n);
    bool PushRoom();
    void HostCommand(uint16_t opcode, uint32_t argc);
    int RunSteps(uint64_t maxSteps, bool limited, uint64_t* stepsUsed);

    bool stopped_ = false;  // the instruction being executed stopped the script

    std::vector<std::unique_ptr<ScriptFrame>> frameStack_;
    std::unique_ptr<ScriptFrame> frame_;
    PacArchive* archive_ = nullptr;
    char name_[SCRIPT_NAME_SIZE] = {};
    std::unique_ptr<ScriptValue[]> arguments_;
    int argumentCount_ = 0;
    std::string folder_;
};

// The adventure's machine: every host command goes to
// AdventureGame::ExecCommand of the one adventure object, which writes it to
// the trace. Without that object a command is traced as kind "cmd" with the
// text of DescribeCommand and returns 0.
class AdvScriptVM : public ScriptVM {
public:
    int32_t OnCommand(int32_t command) override;
};

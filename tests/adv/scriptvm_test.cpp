// The script machine: instructions, host commands, calls of labels and
// files, the limits that bad files run into, and the loader's refusals.
#include "adv/scriptvm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/support/temp_dir.h"
#include "tools/fixtures/pacwriter.h"
#include "tools/fixtures/scriptasm.h"

namespace {

// A char8_t literal stays UTF-8 whatever encoding ordinary literals are compiled to, and C++20
// will not convert it to std::string without this cast. The tests need both kinds: assembler
// source and described commands are compared as UTF-8, while the machine's own argument text is
// compared with a plain literal in Shift-JIS.
std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// A failed assembly is reported together with its source but does not end the test, because ASSERT
// macros need a function returning void. The caller then goes on with whatever bytes were
// produced.
std::vector<uint8_t> Assemble(const std::string& source) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_EQ(ScriptAsm_Assemble(source, &bytes, &error), 1) << error << "\n" << source;
    return bytes;
}

// Overwrites four bytes in little-endian order, the order of the script header's fields. Nothing
// checks the range, so at + 4 must not exceed the size. PutU32(&bad, 12, 1000) stores E8 03 00 00
// as the code size.
void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

// Records every host command as DescribeCommand gives it and answers
// 1000 + the command number, or what reply says.
class RecordingVM : public ScriptVM {
public:
    // The description is taken before the reply runs, since a reply may load another script or
    // jump and so change the state being described. The return value becomes the command's result
    // on the script's stack: cmd 7 answers 1007, which a following "cmd 0 1" shows as "0 1007".
    int32_t OnCommand(int32_t command) override {
        trace.push_back(DescribeCommand(command));
        return reply ? reply(command) : 1000 + command;
    }
    std::vector<std::string> trace;
    // Left empty, it selects the default answer. A test that sets it can act on the machine in the
    // middle of a command.
    std::function<int32_t(int32_t)> reply;
};

// Loads bytes through a memory stream.
int Load(ScriptVM* vm, std::vector<uint8_t> bytes) {
    DataStream s;
    s.OpenMemory(bytes.data(), (uint32_t)bytes.size());
    return vm->ReadScript(&s);
}

// Runs until the script stops; the number of times Run returned 1.
int RunToStop(ScriptVM* vm) {
    int returns = 0;
    for (int i = 0; i < 10000; ++i) {
        const int r = vm->RunLimited(1'000'000);
        EXPECT_NE(r, -1) << "the script does not stop";
        if (r != 1)
            return returns;
        ++returns;
    }
    ADD_FAILURE() << "the script does not stop";
    return returns;
}

// A fresh folder for script files, removed afterwards; globals are cleared.
class ScriptFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test writes to paths
        // built from an empty folder name.
        ASSERT_FALSE(tmp_.path().empty());
        dir_ = tmp_.path();
        // The globals belong to no single machine, so values set by an earlier test in the same
        // process would otherwise still be there.
        std::memset(ScriptGlobals, 0, sizeof ScriptGlobals);
    }
    // Truncating lets a later case reuse a name such as main.bin without leftover bytes from a
    // longer script. The name may hold a subfolder, which must already exist.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    TempDir tmp_{"tessvm"};
    std::string dir_;
};

// ---------------------------------------------------------------------------
// One table: each script runs from label 0 until it stops.

struct Case {
    const char* name;
    const char* source;
    // Each entry is the command number followed by its arguments, with strings in quotes: "9 1
    // \"abc\" 3" is command 9 with three arguments.
    std::vector<std::string> trace;                               // host commands in order
    // This can be smaller than the trace, because opcodes below 1024 reach the host without making
    // Run return. The row with op 1, 10, 38 and 1023 traces six commands but counts one return,
    // for cmd 5.
    int returns;                                                  // times Run returned 1
    // Pairs of file name and assembler source, written beside main.bin before the run. The default
    // lets rows without called files leave it out.
    std::vector<std::pair<std::string, std::string>> files = {};  // called files
};

// A "cmd n" is opcode 1024 + n, so the raw "op 1" is traced as 1 - 1024 = -1023. Most rows end in
// a command whose arguments expose the stack: "push 7, push 2, sub" pops A = 2, then B = 7, and
// command 0 shows 5. Rows about stopping put a command behind the stop, which must stay out of the
// trace. In "a string cut by the end" the string claims 10 bytes but only 3 + 6 = 9 follow, so cmd
// 2 is swallowed as text and does not run.
const Case kCases[] = {
    // Arithmetic: B op A with A popped first.
    {"sub", "push 7\npush 2\nsub\ncmd 0 1", {"0 5"}, 1},
    {"sub2", "push 7\npush 2\nsub2\ncmd 0 1", {"0 5"}, 1},
    {"mod", "push 7\npush 2\nmod\ncmd 0 1", {"0 1"}, 1},
    {"div toward zero", "push -7\npush 2\ndiv\ncmd 0 1", {"0 -3"}, 1},
    {"mod has the sign of B", "push -7\npush 2\nmod\ncmd 0 1", {"0 -1"}, 1},
    {"shr is arithmetic", "push -8\npush 1\nshr\ncmd 0 1", {"0 -4"}, 1},
    {"shift counts are taken mod 32",
     "push 1\npush 33\nshl\npush -1\npush 31\nshl\ncmd 0 2",
     {"0 2 -2147483648"},
     1},
    {"add and mul wrap",
     "push 2147483647\npush 1\nadd\npush 65536\npush 65536\nmul\ncmd 0 2",
     {"0 -2147483648 0"},
     1},
    {"division by zero gives 0", "push 5\npush 0\ndiv\npush 5\npush 0\nmod\ncmd 0 2", {"0 0 0"}, 1},
    {"INT_MIN by -1",
     "push -2147483648\npush -1\ndiv\npush -2147483648\npush -1\nmod\ncmd 0 2",
     {"0 -2147483648 0"},
     1},
    {"comparisons",
     "push 1\npush 2\nlt\npush 2\npush 2\nle\npush 1\npush 2\ngt\npush 2\npush 2\nge\n"
     "push 3\npush 3\neq\npush 3\npush 3\nne\ncmd 0 6",
     {"0 1 1 0 1 1 0"},
     1},
    {"bit operations",
     "push 12\npush 10\nand\npush 12\npush 10\nand2\npush 12\npush 10\nxor\n"
     "push 12\npush 10\nor\npush 12\npush 10\nor2\ncmd 0 5",
     {"0 8 8 6 14 14"},
     1},
    {"not", "push 0\nnot\npush 7\nnot\ncmd 0 2", {"0 1 0"}, 1},

    // Strings count as -1 in every operation.
    {"a string compares as -1",
     "push 1\npush \"x\"\neq\npush -1\npush \"x\"\neq\ncmd 0 2",
     {"0 0 1"},
     1},
    {"a string is not zero", "push \"s\"\nnot\npush \"s\"\npush 1\nadd\ncmd 0 2", {"0 0 0"}, 1},
    {"jz does not jump on a string", "push \"s\"\njz over\ncmd 1\n:over\ncmd 2", {"1", "2"}, 2},
    {"jnz jumps on a string", "push \"s\"\njnz over\ncmd 1\n:over\ncmd 2", {"2"}, 1},

    // Jumps.
    {"jmp", "jmp over\ncmd 1\n:over\ncmd 2", {"2"}, 1},
    {"jz and jnz on integers",
     "push 0\njz a\ncmd 1\n:a\npush 3\njnz b\ncmd 2\n:b\ncmd 3",
     {"3"},
     1},
    {"a jump past the code is the end", "jmp 1000\ncmd 1", {}, 0},

    // Host commands.
    {"arguments in push order", "push 1\npush \"abc\"\npush 3\ncmd 9 3", {"9 1 \"abc\" 3"}, 1},
    {"the result is pushed", "cmd 7\ncmd 0 1", {"7", "0 1007"}, 2},
    {"Run returns after each command", "cmd 1\ncmd 2\ncmd 3", {"1", "2", "3"}, 3},
    {"opcodes 1, 10 and 38 to 1023 do not return",
     "op 1\nop 10\nop 38\nop 1023\ncmd 5\nop 1",
     {"-1023", "-1014", "-986", "-1", "5", "-1023"},
     1},
    {"65 arguments stop the script", "cmd 1\ncmd 3 65\ncmd 4", {"1"}, 1},
    {"clear empties the stack", "push 1\npush 2\nclear\ncmd 0 1", {"0 0"}, 1},
    {"pops from an empty stack give 0", "add\ncmd 0 1\nclear\ncmd 1 2", {"0 0", "1 0 0"}, 2},

    // Variables.
    {"locals start at 0", "locals 3\nlref 2\ncmd 0 1", {"0 0"}, 1},
    {"a local reference argument is its value",
     "locals 2\nlref 1\npush 42\nset\nlref 1\nlref 0\ncmd 0 2",
     {"0 42 0"},
     1},
    {"inc and dec",
     "locals 1\nlref 0\ninc\nlref 0\ninc\nlref 0\ninc\nlref 0\ndec\nlref 0\ncmd 0 1",
     {"0 2"},
     1},
    {"locals out of range read 0 and keep their writes out",
     "locals 1\nlref 1\npush 9\nset\nlref -1\npush 9\nset\nlref 1\ninc\n"
     "lref 1\nlref -1\nlref 0\ncmd 0 3",
     {"0 0 0 0"},
     1},
    {"globals", "push 65\ngref\npush 7\nset\npush 65\ngref\ncmd 0 1", {"0 7"}, 1},
    {"a global index comes from the value's integer",
     "locals 1\nlref 0\npush 3\nset\nlref 0\ngref\npush 5\nset\npush 3\ngref\ncmd 0 1",
     {"0 5"},
     1},
    {"globals out of range read 0, index -1 reads -1",
     "push 66\ngref\npush 9\nset\npush -1\ngref\npush 9\nset\npush -1\ngref\ninc\n"
     "push 66\ngref\npush -1\ngref\npush 0\ngref\ncmd 0 3",
     {"0 0 -1 0"},
     1},
    {"assigning to a non-reference does nothing", "push 1\npush 2\nset\ncmd 0 1", {"0 0"}, 1},
    {"inc of the largest integer wraps",
     "push 0\ngref\npush 2147483647\nset\npush 0\ngref\ninc\npush 0\ngref\ncmd 0 1",
     {"0 -2147483648"},
     1},

    // Calls of labels.
    {"call and ret", "push $sub\ncall\ncmd 2\nend\nlabel sub\ncmd 1\nret", {"1", "2"}, 2},
    {"call takes the raw index, not the value",
     "locals 1\nlref 0\npush 1\nset\nlref 0\ncall\ncmd 3\nend\n:1\ncmd 1\nret\n:0\ncmd 0\nret",
     {"0", "3"},
     2},
    {"ret with no call does nothing", "ret\ncmd 1", {"1"}, 1},
    {"a call of an undefined label stops", "labels 3\n:0\npush 2\ncall\ncmd 1", {}, 0},
    {"a call of a label out of range stops", "labels 3\n:0\npush 3\ncall\ncmd 1", {}, 0},
    {"endless label calls stop", "label loop\npush $loop\ncall", {}, 0},
    {"an endless stack stops", "label loop\npush 1\njmp loop", {}, 0},

    // The end of the code.
    {"the end of the code is the end", "cmd 1", {"1"}, 1},
    {"end", "cmd 1\nend\ncmd 2", {"1"}, 1},
    {"an instruction cut by the end", "cmd 1\nbytes 00 04 00 00", {"1"}, 1},
    {"a string cut by the end", "cmd 1\nop 11 10\nbytes 41 42 00\ncmd 2", {"1"}, 1},
    {"a file name cut by the end", "cmd 1\nop 9\nop 0 50\nbytes 61 00", {"1"}, 1},
    {"a second instruction of callfile cut by the end", "cmd 1\nop 9\nbytes 00 00", {"1"}, 1},

    // Calls of files.
    {"a called file returns behind its call, the stack kept",
     "push 5\ncallfile \"sub.bin\"\ncmd 0 1",
     {"0 5"},
     1,
     {{"sub.bin", "push 9\npush 8"}}},
    {"host commands of a called file",
     "callfile \"sub.bin\"\ncmd 2",
     {"1", "2"},
     2,
     {{"sub.bin", "cmd 1"}}},
    {"a file that does not open is skipped", "callfile \"none.bin\"\ncmd 2", {"2"}, 1},
    {"globals are shared, locals are not",
     "locals 1\nlref 0\npush 3\nset\npush 4\ngref\npush 8\nset\n"
     "callfile \"sub.bin\"\nlref 0\npush 4\ngref\ncmd 0 2",
     {"1 0 8", "0 3 9"},
     2,
     {{"sub.bin",
       "locals 1\nlref 0\npush 4\ngref\ncmd 1 2\nlref 0\npush 99\nset\npush 4\ngref\n"
       "push 9\nset"}}},
    {"a called file that stops does not return",
     "callfile \"sub.bin\"\ncmd 2",
     {},
     0,
     {{"sub.bin", "labels 1\n:0\npush 5\ncall"}}},
    {"a called file starts at offset 0, not at its label 0",
     "callfile \"sub.bin\"",
     {"1", "2"},
     2,
     {{"sub.bin", "labels 1\ncmd 1\n:0\ncmd 2"}}},
    {"endless file calls stop",
     "callfile \"self.bin\"",
     std::vector<std::string>(SCRIPT_MAX_FILE_DEPTH, "1"),
     (int)SCRIPT_MAX_FILE_DEPTH,
     {{"self.bin", "cmd 1\ncallfile \"self.bin\"\ncmd 2"}}},
};

class ScriptCases : public ScriptFolder {};

// All rows share one test, so SetUp runs once and the loop itself has to restore what a row may
// change: the globals, the called files and the machine.
TEST_F(ScriptCases, RunAsExpected) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::memset(ScriptGlobals, 0, sizeof ScriptGlobals);
        for (const auto& [name, source] : c.files)
            Write(name, Assemble(source));
        // Going through a file and Open, not a memory stream, gives the machine the folder from
        // which callfile takes its files.
        Write("main.bin", Assemble(c.source));
        RecordingVM vm;
        vm.SetFolder(dir_.c_str());
        // A failure here ends the whole table, not just this row; the checks below let the
        // remaining rows run.
        ASSERT_EQ(vm.Open(nullptr, "main.bin"), 1);
        EXPECT_EQ(RunToStop(&vm), c.returns);
        EXPECT_EQ(vm.trace, c.trace);
        EXPECT_EQ(vm.Run(), 0) << "a stopped script stays stopped";
        // A later row must not find a sub.bin left by an earlier one. The file main.bin may stay,
        // as the next row overwrites it.
        for (const auto& file : c.files)
            std::filesystem::remove(dir_ + "/" + file.first);
    }
}

// ---------------------------------------------------------------------------
// Sizes at the limits.

std::string PushArgs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "push " + std::to_string(i) + "\n";
    return s;
}

// With 64 arguments both commands run, giving two returns and the values 0 to 63 in push order.
// With 65 the script stops before the host sees the command, so neither it nor the following cmd 1
// is traced.
TEST(ScriptLimits, SixtyFourArgumentsPassSixtyFiveStop) {
    RecordingVM vm;
    ASSERT_EQ(Load(&vm, Assemble(PushArgs(64) + "cmd 9 64\ncmd 1")), 1);
    EXPECT_EQ(RunToStop(&vm), 2);
    ASSERT_EQ(vm.trace.size(), 2u);
    std::string expected = "9";
    for (int i = 0; i < 64; ++i)
        expected += " " + std::to_string(i);
    EXPECT_EQ(vm.trace[0], expected);

    RecordingVM over;
    ASSERT_EQ(Load(&over, Assemble(PushArgs(65) + "cmd 9 65\ncmd 1")), 1);
    EXPECT_EQ(RunToStop(&over), 0);
    EXPECT_TRUE(over.trace.empty());
}

TEST(ScriptLimits, StringsAreCutAt4095BytesAndSkippedWhole) {
    // The lengths lie just below, at, just above and well above the limit: 4094 and 4095 arrive
    // whole, 4096 and 5000 arrive as 4095 characters.
    for (const size_t length : {4094u, 4095u, 4096u, 5000u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'A');
        RecordingVM vm;
        ASSERT_EQ(Load(&vm, Assemble("push \"" + text + "\"\ncmd 1 1\ncmd 2")), 1);
        EXPECT_EQ(RunToStop(&vm), 2);
        ASSERT_EQ(vm.trace.size(), 2u);
        EXPECT_EQ(vm.trace[0], "1 \"" + text.substr(0, 4095) + "\"");
        // The second command proves the skip. If the machine moved on by the shortened length, it
        // would read the remaining letters as instructions and not reach cmd 2.
        EXPECT_EQ(vm.trace[1], "2");
    }
}

// The count of 3 covers exactly A, B and C, and the next byte already belongs to cmd 1. Reading on
// to a zero byte would pull that instruction into the text.
TEST(ScriptLimits, StringWithoutItsNulEndsAtItsCount) {
    RecordingVM vm;
    ASSERT_EQ(Load(&vm, Assemble("op 11 3\nbytes 41 42 43\ncmd 1 1")), 1);
    RunToStop(&vm);
    EXPECT_EQ(vm.trace, std::vector<std::string>{"1 \"ABC\""});
}

class ScriptFiles : public ScriptFolder {};

TEST_F(ScriptFiles, OverlongCalledFileNameIsSkipped) {
    // "sub\" and a name: 259 bytes fit; 260 bytes are neither opened nor
    // cut to the 259 bytes that would name the file of command 98.
    const std::string fits(SCRIPT_NAME_SIZE - 1 - 8, 'n');
    const std::string over(SCRIPT_NAME_SIZE - 8, 'n');
    std::filesystem::create_directory(dir_ + "/sub");
    Write("sub/" + fits + ".bin", Assemble("cmd 1"));
    // With ".bi" this file's name is exactly what the overlong name would become if its last
    // character were dropped. A machine that shortened names would open it and trace 98.
    Write("sub/" + over + ".bi", Assemble("cmd 98"));
    RecordingVM vm;
    vm.SetFolder(dir_.c_str());
    // The four backslashes in the C++ literal are two in the assembler source, which stand for one
    // in the script. The called name thus uses a backslash as separator, while the file was
    // written with a slash.
    ASSERT_EQ(Load(&vm, Assemble("callfile \"sub\\\\" + fits + ".bin\"\ncallfile \"sub\\\\" + over +
                                 ".bin\"\ncmd 2")),
              1);
    EXPECT_EQ(RunToStop(&vm), 2);
    EXPECT_EQ(vm.trace, (std::vector<std::string>{"1", "2"}));
}

// Here the file opens but its contents are refused, unlike the missing file in the table. The
// outcome is the same: the caller continues behind the callfile with cmd 2.
TEST_F(ScriptFiles, CalledFileThatIsRefusedIsSkipped) {
    std::vector<uint8_t> bad = Assemble("cmd 1");
    PutU32(&bad, 12, 1000);  // more code than the file has
    Write("bad.bin", bad);
    RecordingVM vm;
    vm.SetFolder(dir_.c_str());
    ASSERT_EQ(Load(&vm, Assemble("callfile \"bad.bin\"\ncmd 2")), 1);
    EXPECT_EQ(RunToStop(&vm), 1);
    EXPECT_EQ(vm.trace, std::vector<std::string>{"2"});
}

TEST_F(ScriptFiles, ScriptsAndCalledFilesComeFromTheArchive) {
    std::string error;
    const std::vector<uint8_t> pac =
        Fixture_PacBuild({{"Main.bin", Assemble("cmd 1\ncallfile \"sub.bin\"\ncmd 3"), PAC_STORED},
                          {"Sub.bin", Assemble("cmd 2"), PAC_STORED}},
                         &error);
    ASSERT_FALSE(pac.empty()) << error;
    Write("adv.pac", pac);
    // A loose file of the same name must not be taken.
    Write("sub.bin", Assemble("cmd 99"));
    PacArchive archive;
    archive.Init();
    ASSERT_EQ(archive.OpenPac((dir_ + "/adv.pac").c_str()), 1);
    RecordingVM vm;
    vm.SetFolder(dir_.c_str());
    // Opening through the archive also decides where callfile looks. The trace shows 2 from the
    // archive's entry and not 99 from the loose file, even though the folder is set.
    ASSERT_EQ(vm.Open(&archive, "main.bin"), 1);
    EXPECT_EQ(RunToStop(&vm), 3);
    EXPECT_EQ(vm.trace, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(vm.Open(&archive, "none.bin"), 0);
}

// ---------------------------------------------------------------------------
// Loading and labels.

TEST(ScriptLoad, NothingLoadedDoesNothing) {
    // A machine without a script must answer every one of these calls with 0, including a jump to
    // label 0, which has no label table to look in.
    RecordingVM vm;
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(vm.RunLimited(10), 0);
    EXPECT_EQ(vm.JumpToLabel(0), 0);
    EXPECT_EQ(vm.IsRunnable(), 0);
}

TEST(ScriptLoad, RefusedFileLeavesThePreviousScriptRunning) {
    // The size is 16 bytes of header, 2 labels of 4 bytes and 2 instructions of 6 bytes: 16 + 8 +
    // 12 = 36. The damages below are chosen against these numbers.
    const std::vector<uint8_t> good = Assemble("labels 2\n:0\ncmd 1\n:1\ncmd 2");  // 36 bytes
    struct Refusal {
        // Shown by SCOPED_TRACE, so that a failing check names the damage that caused it.
        const char* name;
        std::function<void(std::vector<uint8_t>*)> damage;
    };
    // A code size of 13 needs 37 bytes and 3 labels need 40, each just more than the 36 present.
    // The two wrapping values defeat a check done in 32 bits: 0x40000000 labels times 4 gives 0,
    // and 24 + 0xFFFFFFF0 gives 8, which would both seem to fit.
    const Refusal refusals[] = {
        {"code longer than the file", [](auto* b) { PutU32(b, 12, 13); }},
        {"labels longer than the file", [](auto* b) { PutU32(b, 8, 3); }},
        {"label count that wraps", [](auto* b) { PutU32(b, 8, 0x40000000u); }},
        {"code size that wraps", [](auto* b) { PutU32(b, 12, 0xFFFFFFF0u); }},
        {"too many locals", [](auto* b) { PutU32(b, 4, SCRIPT_MAX_LOCALS + 1); }},
        {"shorter than the header", [](auto* b) { b->resize(15); }},
        {"cut in the code", [](auto* b) { b->pop_back(); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        RecordingVM vm;
        ASSERT_EQ(Load(&vm, good), 1);
        // Running one command first gives the old script a position to lose. If the refused load
        // reset it, the next Run would trace 1 again and not 2.
        ASSERT_EQ(vm.Run(), 1);
        std::vector<uint8_t> bad = good;
        r.damage(&bad);
        // The stream is opened here rather than through Load so that the damaged bytes and the
        // refusal by ReadScript stay in plain view.
        DataStream s;
        s.OpenMemory(bad.data(), (uint32_t)bad.size());
        EXPECT_EQ(vm.ReadScript(&s), 0);
        // The old script goes on behind its first command.
        EXPECT_EQ(vm.Run(), 1);
        EXPECT_EQ(vm.trace, (std::vector<std::string>{"1", "2"}));
    }
}

TEST(ScriptLoad, FileThatFitsExactlyOrHasSpareBytesLoads) {
    // The first load has no byte to spare; the second has 7 behind the code. The header's code
    // size decides where the script ends, so the extra bytes must not be run and the count stays
    // at one return.
    std::vector<uint8_t> bytes = Assemble("locals 65536\ncmd 1");
    RecordingVM vm;
    EXPECT_EQ(Load(&vm, bytes), 1);
    bytes.resize(bytes.size() + 7, 0xEE);
    EXPECT_EQ(Load(&vm, bytes), 1);
    EXPECT_EQ(RunToStop(&vm), 1);
}

TEST_F(ScriptFiles, OpenThatFailsChangesNothing) {
    Write("a.bin", Assemble("cmd 1\ncallfile \"b.bin\"\ncmd 3"));
    Write("b.bin", Assemble("cmd 2"));
    RecordingVM vm;
    vm.SetFolder(dir_.c_str());
    ASSERT_EQ(vm.Open(nullptr, "a.bin"), 1);
    // Stops between cmd 1 and the callfile, so that the file call is still to come when the two
    // Opens fail.
    ASSERT_EQ(vm.Run(), 1);
    // Neither a missing archive entry nor a missing file replaces the script
    // or where it calls files from.
    PacArchive empty;
    empty.Init();
    // Had the failed Open switched the machine to this archive, the later callfile would look for
    // b.bin there, skip it and leave 2 out of the trace.
    EXPECT_EQ(vm.Open(&empty, "b.bin"), 0);
    EXPECT_EQ(vm.Open(nullptr, "none.bin"), 0);
    EXPECT_STREQ(vm.Name(), "a.bin");
    EXPECT_EQ(RunToStop(&vm), 2);
    EXPECT_EQ(vm.trace, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ScriptLoad, JumpToLabel) {
    // Label 1 is not defined; labelCount is 3.
    const std::vector<uint8_t> bytes = Assemble("labels 3\n:0\ncmd 0\nend\n:2\ncmd 2");
    struct Jump {
        int32_t label;
        int result;
        std::vector<std::string> trace;
    };
    // The failing jumps expect an empty trace: a jump to an undefined or out-of-range label stops
    // the script. If it merely left the position alone, the freshly loaded script would run from
    // its beginning and trace 0.
    const Jump jumps[] = {
        {0, 1, {"0"}}, {2, 1, {"2"}}, {1, 0, {}}, {3, 0, {}}, {-1, 0, {}},
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.label);
        RecordingVM vm;
        ASSERT_EQ(Load(&vm, bytes), 1);
        EXPECT_EQ(vm.JumpToLabel(j.label), j.result);
        RunToStop(&vm);
        EXPECT_EQ(vm.trace, j.trace);
    }
}

// The test of a script that a load restarts answers as opening it and
// jumping to the label would: 1 runs, 0 does not open or is refused, -1
// lacks the label.
TEST(ScriptLoad, CheckStartAnswersAsOpenAndJumpToLabel) {
    std::vector<uint8_t> bad = Assemble("cmd 1");
    PutU32(&bad, 12, 100);  // code longer than the file
    std::string error;
    const std::vector<uint8_t> pac =
        Fixture_PacBuild({{"Main.bin", Assemble("labels 3\n:0\ncmd 0\nend\n:2\ncmd 2"), PAC_STORED},
                          {"Bad.bin", bad, PAC_STORED}},
                         &error);
    ASSERT_FALSE(pac.empty()) << error;
    PacArchive archive;
    archive.Init();
    ASSERT_EQ(archive.OpenPacMemory(pac.data(), uint32_t(pac.size()), "adv.pac"), 1);
    struct Case {
        std::string name;
        int32_t label;
        int result;
    };
    // A missing label gives -1 only when the script itself loads; a refused or absent file gives 0
    // whatever the label. The name of 300 characters must count as absent.
    const Case cases[] = {
        {"Main.bin", 0, 1},   {"main.bin", 2, 1},
        {"Main.bin", 1, -1},  {"Main.bin", 3, -1},
        {"Main.bin", -1, -1}, {"None.bin", 0, 0},
        {"Bad.bin", 0, 0},    {std::string(300, 'a'), 0, 0},
    };
    for (const Case& c : cases) {
        // Only the first 12 characters are shown, which keeps the 300-character name out of the
        // failure message.
        SCOPED_TRACE(c.name.substr(0, 12) + " " + std::to_string(c.label));
        EXPECT_EQ(ScriptVM::CheckStart(&archive, c.name.c_str(), c.label), c.result);
        RecordingVM vm;
        const int opened = vm.Open(&archive, c.name.c_str());
        // Folds the two steps into CheckStart's three values. The jump is tried only after a
        // successful Open; otherwise the answer is 0.
        EXPECT_EQ(opened ? (vm.JumpToLabel(c.label) ? 1 : -1) : 0, c.result);
    }
}

// Reaching the end stops the script without unloading it, so its labels remain usable and a jump
// makes it run once more.
TEST(ScriptLoad, JumpAfterTheEndRunsAgain) {
    RecordingVM vm;
    ASSERT_EQ(Load(&vm, Assemble("labels 1\n:0\ncmd 1")), 1);
    EXPECT_EQ(RunToStop(&vm), 1);
    EXPECT_EQ(vm.JumpToLabel(0), 1);
    EXPECT_EQ(RunToStop(&vm), 1);
    EXPECT_EQ(vm.trace, (std::vector<std::string>{"1", "1"}));
}

TEST_F(ScriptFiles, ReadingAScriptDropsTheCallingFiles) {
    // A called file loads another script: neither it nor its caller goes on.
    Write("sub.bin", Assemble("cmd 80\ncmd 2"));
    const std::vector<uint8_t> next = Assemble("cmd 7");
    RecordingVM vm;
    vm.SetFolder(dir_.c_str());
    // The load happens inside OnCommand, while sub.bin is running and main waits behind its
    // callfile. Both must be forgotten: the trace holds 80 and 7 but neither 2 nor 3.
    vm.reply = [&](int32_t command) {
        if (command == 80) {
            EXPECT_EQ(Load(&vm, next), 1);
        }
        return 0;
    };
    ASSERT_EQ(Load(&vm, Assemble("callfile \"sub.bin\"\ncmd 3")), 1);
    EXPECT_EQ(RunToStop(&vm), 2);
    EXPECT_EQ(vm.trace, (std::vector<std::string>{"80", "7"}));
}

// The result is pushed after OnCommand returns, when the new script is already in place. Its "cmd
// 0 1" pushes nothing itself, so the 1080 it shows can only be the result of command 80.
TEST(ScriptHost, CommandThatLoadsAScriptPushesItsResultOnTheNewOne) {
    const std::vector<uint8_t> next = Assemble("cmd 0 1");
    RecordingVM vm;
    vm.reply = [&](int32_t command) {
        if (command == 80) {
            EXPECT_EQ(Load(&vm, next), 1);
        }
        return 1000 + command;
    };
    ASSERT_EQ(Load(&vm, Assemble("cmd 80\ncmd 3")), 1);
    EXPECT_EQ(RunToStop(&vm), 2);
    EXPECT_EQ(vm.trace, (std::vector<std::string>{"80", "0 1080"}));
}

TEST(ScriptHost, CommandBelow1024ThatStopsTheScriptEndsRun) {
    RecordingVM vm;
    // The raw "op 1" arrives as command -1023. The failed jump stops the script from inside the
    // command, and since such a command does not return control by itself, Run must notice the
    // stop: it answers 0 and cmd 2 is not reached.
    vm.reply = [&](int32_t command) {
        if (command < 0)
            vm.JumpToLabel(5);  // not defined: stops
        return 0;
    };
    ASSERT_EQ(Load(&vm, Assemble("op 1\ncmd 2")), 1);
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(vm.trace, std::vector<std::string>{"-1023"});
}

TEST(ScriptHost, DescribeCommandQuotesAndConvertsText) {
    RecordingVM vm;
    // The text is escaped twice, for C++ and for the assembler. The script receives a quote, a
    // backslash, a newline and the byte 1 as single characters, and DescribeCommand must write
    // them back as the same escapes.
    ASSERT_EQ(Load(&vm, Assemble(U8(u8"push \"テスト。\"\npush \"a\\\"b\\\\c\\nd\\x01\"\n"
                                    u8"push -5\ncmd 70 3"))),
              1);
    RunToStop(&vm);
    ASSERT_EQ(vm.trace.size(), 1u);
    EXPECT_EQ(vm.trace[0], U8(u8"70 \"テスト。\" \"a\\\"b\\\\c\\nd\\x01\" -5"));
    EXPECT_EQ(vm.ArgumentCount(), 3);
    EXPECT_EQ(vm.Arguments()[0].type, SV_STRING);
    // Strings carry the integer -1, the value they stand for in arithmetic and comparisons, while
    // integers carry an empty text.
    EXPECT_EQ(vm.Arguments()[0].value, -1);
    EXPECT_STREQ(vm.Arguments()[0].text, "テスト。");  // Shift-JIS inside
    EXPECT_EQ(vm.Arguments()[2].type, SV_INTEGER);
    EXPECT_EQ(vm.Arguments()[2].text[0], '\0');
}

// The argument array is reused from command to command and only the first ArgumentCount() entries
// are renewed. After "cmd 2 1" entry 0 holds 5, but entry 1 still has the text of the earlier cmd
// 1.
TEST(ScriptHost, ArgumentsBeyondTheCountKeepTheLastCommands) {
    RecordingVM vm;
    ASSERT_EQ(Load(&vm, Assemble("push 1\npush \"s\"\ncmd 1 2\nclear\npush 5\ncmd 2 1")), 1);
    RunToStop(&vm);
    EXPECT_EQ(vm.ArgumentCount(), 1);
    EXPECT_EQ(vm.Arguments()[0].value, 5);
    EXPECT_STREQ(vm.Arguments()[1].text, "s");
}

// ---------------------------------------------------------------------------
// The adventure's machine writes its host commands to the trace.

TEST(AdvScriptVMTrace, HostCommandsGoToTheTrace) {
    // The process number in the name keeps test processes that run at the same time from writing
    // to one another's trace.
    const std::string trace = (std::filesystem::temp_directory_path() /
                               ("tessvm_trace_" + std::to_string(getpid()) + ".txt"))
                                  .string();
    HostOptions options;
    options.headless = true;
    options.tracePath = trace;
    ASSERT_EQ(Host_Init(options), 1);
    // This test has no fixture to clear the globals for it.
    std::memset(ScriptGlobals, 0, sizeof ScriptGlobals);
    AdvScriptVM vm;
    // Global 2 is set to 6 and passed as a reference, so "cmd 75 6" shows that the trace gets the
    // value behind a reference and not its index 2. The clear in between drops the result of
    // command 70.
    ASSERT_EQ(
        Load(&vm, Assemble(U8(u8"push 2\ngref\npush 6\nset\npush 0\npush -1\npush \"\"\n"
                              u8"push \"テスト。\"\ncmd 70 4\nclear\npush 2\ngref\ncmd 75 1"))),
        1);
    EXPECT_EQ(vm.Run(), 1);
    EXPECT_EQ(vm.Run(), 1);
    EXPECT_EQ(vm.Run(), 0);
    // The host is shut down before the trace is read, so the file is complete and no longer being
    // written.
    Host_Quit();
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Keeps the host command lines and cuts off whatever precedes "cmd" in them, so the
        // comparison does not depend on that prefix or on other kinds of trace lines.
        if (line.find(" cmd ") != std::string::npos)
            lines.push_back(line.substr(line.find(" cmd ") + 1));
    }
    std::filesystem::remove(trace);
    EXPECT_EQ(lines, (std::vector<std::string>{U8(u8"cmd 70 0 -1 \"\" \"テスト。\""), "cmd 75 6"}));
}

}  // namespace

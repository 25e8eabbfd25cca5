// The system states of saving and loading with stand-ins for the slot rows,
// the confirmation dialog and the save files: choosing a slot on the save
// bar and in the slot list (refusals with their red notices), the answers of
// the confirmations, the steps of a load up to the script's restart, going
// back to the title and quitting, leaving the slot list, the list's
// keyboard focus, and leaving auto and skip mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adv/backlog.h"
#include "adv/focus.h"
#include "adv/saveload.h"
#include "adv/sysmenus.h"
#include "adv_fixture.h"

namespace adv_test {
namespace {

// A slot row: notes its calls; opens when the test says.
class FakeRow : public SaveSlotButtonBase {
public:
    // Word 1 is the row's index, and the row enters itself in UiSlots under 11 + row. The ten rows
    // thus take the ids 11 to 20 that the commands and the keyboard focus use.
    void Init(const ObjectParams* p) override {
        row = p ? p->Word(1) : 0;
        UiSlots[11 + row] = this;
    }
    // Only noted: state is not touched, so a row counts as open when a test writes SLOT_ROW_OPEN
    // into it.
    void BeginOpen() override { Note("BeginOpen"); }
    void StartSlide() override {}
    void Refresh(int32_t delta) override { Note("Refresh " + std::to_string(delta)); }
    void Close() override { Note("Close"); }
    // The rows report no hit for the mouse; tests pick a row by its id or by setting the hover
    // directly.
    bool HitTestPixel(int32_t, int32_t) override { return false; }
    // The row number leads each line, so a test can ask for one row's call, such as "Row 0 Close".
    void Note(const std::string& what) {
        Log().calls.push_back("Row " + std::to_string(row) + " " + what);
    }
    int32_t row = 0;
};

// A screen that notes its Show.
class Shown : public FakeScreen {
public:
    using FakeScreen::FakeScreen;
    void Show() override { Log().calls.push_back("Show " + std::to_string(id_)); }
};

// Only Close is logged, since these tests only need to know whether the config menu was the one
// that went away.
class FakeMenu : public ConfigMenuBase {
public:
    void CreateItems() override {}
    void ApplyScroll() override {}
    void UpdateKeyLabel(int32_t) override {}
    int32_t PanelHeight() const override { return 840; }
    void Close() override { Log().calls.push_back("Config Close"); }
};

class FakeBar : public ScrollBarBase {
public:
    // Range and page are set before SetPosition, which clamps with both. The slot list passes
    // range 109 and page 10, giving positions 0 to 99.
    void Init(const ObjectParams* p) override {
        range = p ? p->Word(10) : 1;
        page = p ? p->Word(9) : 1;
        SetPosition(p ? p->Word(8) : 0);
    }
    void SetPosition(int32_t pos) override { position = std::clamp(pos, 0, range - page); }
    int32_t HitTestPart(int32_t, int32_t) override { return 2; }
};

// The confirmation answers in its Init, as the game's own does.
int32_t gAnswer = 1;
class FakeDialog : public ScreenObject {
public:
    // The answer is written and the dialog killed before Adv_AddObject's caller goes on, so
    // gAnswer must be set before a confirmation opens. The object itself stays until Settle, which
    // is why confirmDialog can still be checked in between.
    void Init(const ObjectParams* p) override {
        Log().calls.push_back("Dialog " + std::to_string(p ? p->Word(1) : -1));
        ConfirmResult = gAnswer;
        Kill();
    }
};

// The save files: which were asked for and what they answer.
struct Files {
    std::vector<std::string> calls;
    // Nonzero means success. All three start as successes, so a case sets only the one it wants to
    // fail.
    int saveResult = 1, loadResult = 1, checkResult = 1;
    // What a load puts into the record.
    std::function<void()> restore;
};
// Global because the file functions installed in SetUp capture nothing and have no other way to
// reach the test's data.
Files gFiles;

class SysStates : public AdvFixture {
protected:
    // Makers are registered before the rows are created, as Screen_New looks them up. States,
    // inputs and log are reset after all objects exist, and Mark comes last, so each test starts
    // in normal play at a waiting message with an empty log and trace.
    void SetUp() override {
        AdvFixture::SetUp();
        delete AdvScript;
        AdvScript = nullptr;
        Cfg_SetDefaults(&Config);
        // Set after the defaults, so the tests don't depend on them: notices must show to be
        // checked, and the automatic save before a load stays off unless a case turns it on.
        Config.optShowNotices = 1;
        Config.optAutoSaveBeforeLoad = 0;
        rowMaker_ =
            Screen_Register(SCREEN_SAVE_SLOT_BUTTON, []() -> ScreenObject* { return new FakeRow; });
        dialogMaker_ = Screen_Register(SCREEN_CONFIRM_DIALOG,
                                       []() -> ScreenObject* { return new FakeDialog; });
        barMaker_ =
            Screen_Register(SCREEN_SCROLL_BAR, []() -> ScreenObject* { return new FakeBar; });
        ConfigMenuObject = Adv_AddObject(new FakeMenu, nullptr);
        SystemBarObject = Adv_AddObject(new Shown(SCREEN_SYSTEM_BAR), nullptr);
        // The rows are made through the registry like the game's own, each with its index in word
        // 1, from which its Init finds its place in UiSlots.
        for (int32_t row = 0; row < 10; ++row) {
            ObjectParams p;
            p.w[1] = row;
            Adv_AddObject(Screen_New(SCREEN_SAVE_SLOT_BUTTON), &p);
        }
        // The other targets of the keyboard focus: 10 and 21 are the scroll buttons, 22 the pin,
        // and 23 to 25 the menu buttons.
        for (int32_t id : {10, 21, 22, 23, 24, 25})
            UiSlots[id] = Adv_AddObject(new FakeScreen(SCREEN_SAVE_BAR), nullptr);
        ObjManager->FlushPending();
        // A chapter of -1 marks a slot as empty, so every test starts without saves and fills a
        // slot with Used.
        for (SaveSlotHeader& h : SlotHeaders)
            h.chapter = -1;
        gAnswer = 1;
        gFiles = Files{};
        savedOps_ = Adv_SaveFiles;
        // The four functions in order are save, load, check and automatic save. Each notes its
        // argument and gives the chosen answer, so no save file is touched.
        Adv_SaveFiles = {
            [](int32_t slot) {
                gFiles.calls.push_back("save " + std::to_string(slot));
                return gFiles.saveResult;
            },
            [](int32_t slot) {
                gFiles.calls.push_back("load " + std::to_string(slot));
                // The record changes only when the load succeeds, so a failed load leaves Save as
                // it was.
                if (gFiles.loadResult && gFiles.restore)
                    gFiles.restore();
                return gFiles.loadResult;
            },
            [](int32_t slot) {
                gFiles.calls.push_back("check " + std::to_string(slot));
                return gFiles.checkResult;
            },
            [](int32_t source) {
                gFiles.calls.push_back("auto " + std::to_string(source));
                return 1;
            },
        };
        Adv_SetWaitState(WAIT_MESSAGE);
        Adv_SetSystemState(SYS_NORMAL);
        Config.slotListTop = 0;
        InputConsumed = 0;
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        Log() = FakeLog{};
        Mark();
    }
    // The file functions and makers are shared by all tests in the process, so they go back before
    // the fixture is torn down.
    void TearDown() override {
        Adv_SaveFiles = savedOps_;
        Screen_Register(SCREEN_SAVE_SLOT_BUTTON, rowMaker_);
        Screen_Register(SCREEN_CONFIRM_DIALOG, dialogMaker_);
        Screen_Register(SCREEN_SCROLL_BAR, barMaker_);
        for (SaveSlotHeader& h : SlotHeaders)
            h = SaveSlotHeader{};
        AdvFixture::TearDown();
    }
    void Frame() { AdvGame->Update(); }
    // The manager's step of a frame: the dialog that answered goes.
    void Settle() {
        // The flush comes first so that DeleteDead also reaches a dialog that killed itself in
        // Init while still waiting to be added.
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    std::vector<std::string> Notices() { return Trace({"notice"}); }
    // Any chapter from 0 up counts as used; the header alone doesn't prove the file is good, which
    // the check function answers.
    void Used(int32_t slot) { SlotHeaders[slot].chapter = 0; }

    ScreenMaker rowMaker_ = nullptr, dialogMaker_ = nullptr, barMaker_ = nullptr;
    SaveFileOps savedOps_{};
};

// A slot chosen by A or a left click (command) or by B or a right click
// (second): the state it leads to and the notice, from the save bar in
// normal play or in the open list for saving or loading.
TEST_F(SysStates, ChoosingASlot) {
    struct Case {
        const char* name;
        uint32_t state;  // before
        // The chosen slot is top + id - 11. With top 95, id 15 is slot 99, the first automatic
        // one; with top 99, id 20 is slot 108, the last.
        int32_t loadMode, top, id;
        bool second;   // B or a right click
        int32_t used;  // a used slot (-1 none)
        // Matters only for a used slot: an empty header is refused whatever the file test would
        // answer.
        int checks;    // what the file test answers
        uint32_t after;
        std::string notice;  // "" none
    };
    // Slots count from 0 but notices count from 1, so slot 2 is number 3. From slot 99 on they
    // read AUTO and count anew: slot 100 is AUTO 2. Automatic slots refuse a save by hand but can
    // be loaded, and a used slot whose file fails the check gets the same notice as an empty one.
    const Case cases[] = {
        {"save bar: slot 1", SYS_NORMAL, 0, 0, 11, false, -1, 1, SYS_BAR_CONFIRM, ""},
        {"save bar in auto mode", SYS_AUTO, 0, 0, 12, false, -1, 1, SYS_BAR_CONFIRM, ""},
        {"save bar: the first automatic slot", SYS_NORMAL, 0, 95, 15, false, -1, 1, SYS_NORMAL,
         U8(u8"red オートセーブ専用です")},
        {"list: save into slot 4", SYS_SLOT_LIST, 0, 0, 14, false, -1, 1, SYS_LIST_CONFIRM, ""},
        {"list: save into the ring", SYS_SLOT_LIST, 0, 99, 20, false, -1, 1, SYS_SLOT_LIST,
         U8(u8"red オートセーブ専用です")},
        {"list: load an empty slot", SYS_SLOT_LIST, 1, 0, 13, false, -1, 1, SYS_SLOT_LIST,
         U8(u8"red 3番にはセーブされていません")},
        {"list: load a used slot", SYS_SLOT_LIST, 1, 0, 13, false, 2, 1, SYS_LIST_CONFIRM, ""},
        {"list: load a used slot whose file fails", SYS_SLOT_LIST, 1, 95, 16, false, 100, 0,
         SYS_SLOT_LIST, U8(u8"red AUTO 2番にはセーブされていません")},
        {"save bar: B on a used slot loads", SYS_NORMAL, 0, 0, 11, true, 0, 1, SYS_BAR_CONFIRM, ""},
        {"save bar: B on an empty slot", SYS_NORMAL, 0, 10, 20, true, -1, 1, SYS_NORMAL,
         U8(u8"red 20番にはセーブされていません")},
        {"save bar: B on the empty first automatic slot", SYS_NORMAL, 0, 95, 15, true, -1, 1,
         SYS_NORMAL, U8(u8"red AUTO 1番にはセーブされていません")},
        {"list: B is the list's cancel, not a load", SYS_SLOT_LIST, 1, 0, 11, true, 0, 1,
         SYS_SLOT_LIST, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a slot used by an earlier one can't let a load through.
        for (SaveSlotHeader& h : SlotHeaders)
            h.chapter = -1;
        if (c.used >= 0)
            Used(c.used);
        gFiles = Files{};
        gFiles.checkResult = c.checks;
        Adv_SetSystemState(c.state);
        AdvGame->loadMode = c.loadMode;
        // Set to normal play so that the SYS_AUTO expected after a save from auto mode must have
        // been stored by the choice itself.
        AdvGame->rememberedState = SYS_NORMAL;
        Config.slotListTop = c.top;
        Mark();
        if (c.second)
            AdvGame->OnSlotButton(c.id);
        else
            AdvGame->OnSystemCommand(c.id);
        EXPECT_EQ(SystemState, c.after);
        const std::vector<std::string> notices = Notices();
        if (c.notice.empty()) {
            // The message is built only when the check fails, so notices[0] is not read from an
            // empty list.
            EXPECT_TRUE(notices.empty()) << notices[0];
        } else {
            EXPECT_EQ(notices, std::vector<std::string>{"notice " + c.notice});
        }
        if (c.after == SYS_BAR_CONFIRM || c.after == SYS_LIST_CONFIRM) {
            // For example, top 0 and id 13 give slot 2, the one the used-slot case has filled.
            EXPECT_EQ(AdvGame->slotChosen, c.top + c.id - 11);
            EXPECT_NE(AdvGame->confirmDialog, nullptr);
        }
        if (c.after == SYS_BAR_CONFIRM) {
            // The save bar has to know whether to go back to auto mode or to normal play once the
            // question is answered. The slot list needs no such memory, as it always returns to
            // itself.
            EXPECT_EQ(AdvGame->rememberedState, c.second ? SYS_NORMAL : c.state);
        }
        // Without this the dead dialog would stay in place and the next case would start with an
        // old one.
        Settle();
        EXPECT_EQ(AdvGame->confirmDialog, nullptr) << "the dialog answered and went";
    }
}

// The answer of a save or load confirmation once the dialog has gone.
TEST_F(SysStates, AnsweringASaveOrLoad) {
    struct Case {
        const char* name;
        uint32_t state;  // the confirmation's
        int32_t loadMode, slot, answer;
        int saves;            // what the save answers
        // Only the save bar returns here; a list confirmation that doesn't load goes back to
        // SYS_SLOT_LIST.
        uint32_t remembered;  // the save bar's state to return to
        // With a choice on screen auto mode is not resumed, so the remembered SYS_AUTO becomes
        // SYS_NORMAL.
        bool choiceUp;
        // The automatic save runs after the check and before the scene goes, but not when the slot
        // to load lies in the ring itself, as slot 101 does.
        bool autoBeforeLoad;
        uint32_t after;
        std::vector<std::string> files;
        std::string notice;
    };
    // The loading cases expect a check but no "load" line: the file is read later, in SYS_LOADING,
    // once the scene has faded out.
    const Case cases[] = {
        {"save bar: saved",
         SYS_BAR_CONFIRM,
         0,
         0,
         1,
         1,
         SYS_AUTO,
         false,
         false,
         SYS_AUTO,
         {"save 0"},
         U8(u8"green 1番にセーブしました")},
        {"save bar: saved over a choice",
         SYS_BAR_CONFIRM,
         0,
         0,
         1,
         1,
         SYS_AUTO,
         true,
         false,
         SYS_NORMAL,
         {"save 0"},
         U8(u8"green 1番にセーブしました")},
        {"list: the save fails",
         SYS_LIST_CONFIRM,
         0,
         3,
         1,
         0,
         SYS_NORMAL,
         false,
         false,
         SYS_SLOT_LIST,
         {"save 3"},
         U8(u8"red 4番にセーブできませんでした")},
        {"save bar: no", SYS_BAR_CONFIRM, 0, 0, 0, 1, SYS_AUTO, false, false, SYS_AUTO, {}, ""},
        {"list: no", SYS_LIST_CONFIRM, 1, 0, 0, 1, SYS_NORMAL, false, false, SYS_SLOT_LIST, {}, ""},
        {"list: load",
         SYS_LIST_CONFIRM,
         1,
         5,
         1,
         1,
         SYS_NORMAL,
         false,
         false,
         SYS_LOADING,
         {"check 5"},
         ""},
        {"list: load with an automatic save first",
         SYS_LIST_CONFIRM,
         1,
         5,
         1,
         1,
         SYS_NORMAL,
         false,
         true,
         SYS_LOADING,
         {"check 5", "auto -1"},
         ""},
        {"list: load from the ring, no automatic save",
         SYS_LIST_CONFIRM,
         1,
         101,
         1,
         1,
         SYS_NORMAL,
         false,
         true,
         SYS_LOADING,
         {"check 101"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (SaveSlotHeader& h : SlotHeaders)
            h.chapter = -1;
        // Filled for the saves as well; a load needs it, or it would be refused before reaching
        // the file check.
        Used(c.slot);
        gFiles = Files{};
        gFiles.saveResult = c.saves;
        Config.optAutoSaveBeforeLoad = c.autoBeforeLoad;
        // An impossible slot, so that finding the case's slot there later proves this save stored
        // it.
        Config.lastSavedSlot = -1;
        Config.slotListTop = 0;
        CurrentChoiceList =
            c.choiceUp ? Adv_AddObject(new FakeScreen(SCREEN_CHOICE_LIST), nullptr) : nullptr;
        Adv_SetSystemState(SYS_NORMAL);
        Adv_SetWaitState(WAIT_MESSAGE);
        AdvGame->rememberedState = c.remembered;
        AdvGame->loadMode = c.loadMode;
        AdvGame->slotChosen = c.slot;
        // Has to precede OpenConfirmation, because the dialog takes its answer as it is created.
        gAnswer = c.answer;
        AdvGame->OpenConfirmation(c.loadMode, c.state);
        // The state machine acts on an answer only once the dialog has gone, so the dead dialog is
        // removed before the update.
        Settle();
        // Emptied after the dialog has been logged, so that only the calls caused by the answer
        // are checked.
        Log() = FakeLog{};
        Mark();
        AdvGame->UpdateSystemState();
        EXPECT_EQ(SystemState, c.after);
        EXPECT_EQ(gFiles.calls, c.files);
        const std::vector<std::string> notices = Notices();
        if (c.notice.empty()) {
            EXPECT_TRUE(notices.empty()) << notices[0];
        } else {
            EXPECT_EQ(notices, std::vector<std::string>{"notice " + c.notice});
        }
        // Only a confirmed save that succeeded may change the last saved slot or redraw a row; a
        // refused answer, a failed save and a load are left out.
        if (c.saves && c.answer && c.loadMode == 0) {
            EXPECT_EQ(Config.lastSavedSlot, c.slot);
            // The list starts at slot 0 here, so slot and row numbers are the same.
            EXPECT_TRUE(Called("Row " + std::to_string(c.slot) + " Refresh 0"))
                << "the saved slot's row shows its new header";
        }
        if (c.after == SYS_LOADING) {
            // The script is stopped at once, so the old scene can't run on while it fades out.
            EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
            EXPECT_EQ(Called("Row 0 Close"), c.state == SYS_LIST_CONFIRM)
                << "the list closes before the scene goes";
            EXPECT_NE(CurrentTransition, nullptr) << "the scene fades out";
        }
        if (CurrentChoiceList)
            CurrentChoiceList->Kill();
        CurrentChoiceList = nullptr;
        if (CurrentTransition)
            CurrentTransition->Kill();
        // The choice list and the fade are removed now, as a transition left running would hold up
        // the next case.
        Settle();
    }
}

// A load's steps: the scene clears, the file is read, the saved script
// reopens at its label with the replay up to the saved command.
TEST_F(SysStates, LoadingRestartsTheSavedScript) {
    // Label 2 is followed by three commands 17 and a 4. With a saved count of 2, the first two 17s
    // are replayed and the third is the first to run normally.
    PutScript("Test.bin", "labels 3\n:0\ncmd 4\n:2\ncmd 17\ncmd 17\ncmd 17\ncmd 4");
    // The title's script, reopened at label 1 whenever a load fails.
    PutScript("System.bin", "labels 2\n:0\ncmd 4\n:1\ncmd 4");
    // SetUp deleted the script, but a restart needs a VM to reopen the scene in.
    AdvScript = new AdvScriptVM();
    struct Case {
        const char* name;
        int32_t slot;
        // What the read answers. It can fail although the slot passed the check before the
        // confirmation.
        int loads;
        const char* script;  // what the loaded record names
        uint32_t wait;       // its wait state
        std::string notice;
        const char* scriptAfter;
        int32_t labelAfter;
    };
    // Two ways to fail, at reading the file and at opening the script it names, must end alike: a
    // red notice and the title's script. The notices count as in the list, so slot 2 is number 3
    // and slot 100 is AUTO 2.
    const Case cases[] = {
        {"slot 3", 2, 1, "Test.bin", WAIT_RUNNING, U8(u8"green 3番をロードしました"), "Test.bin",
         2},
        {"slot 100 of the ring", 100, 1, "Test.bin", WAIT_MESSAGE,
         U8(u8"green AUTO 2番をロードしました"), "Test.bin", 2},
        {"a file that fails at reading", 4, 0, "Test.bin", WAIT_RUNNING,
         U8(u8"red 5番にはセーブされていません"), "System.bin", 1},
        {"a record naming a script that does not open", 4, 1, "Gone.bin", WAIT_RUNNING,
         U8(u8"red 5番にはセーブされていません"), "System.bin", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gFiles = Files{};
        gFiles.loadResult = c.loads;
        // Stands for the contents of the file: it runs inside the load call and fills in the
        // script, label, command count and wait state that the restart then works from.
        gFiles.restore = [&c] {
            std::snprintf(Save.scriptName, sizeof Save.scriptName, "%s", c.script);
            Save.scriptLabel = 2;
            Save.commandCount = 2;
            Adv_SetWaitState(c.wait);
        };
        AdvGame->slotChosen = c.slot;
        // The case starts as an accepted load leaves things: script stopped and SYS_LOADING set,
        // without going through the dialog again.
        Adv_SetWaitState(WAIT_STOPPED);
        Adv_SetSystemState(SYS_LOADING);
        // A transition still runs: nothing yet.
        ScreenObject* fade = Adv_AddObject(new FakeScreen(SCREEN_FADE_TRANSITION), nullptr);
        // With the fade still present the state must hold and no file may be read, or the new
        // record would take effect under the old scene.
        AdvGame->UpdateSystemState();
        EXPECT_EQ(SystemState, SYS_LOADING);
        EXPECT_TRUE(gFiles.calls.empty());
        fade->Kill();
        Settle();
        Mark();
        // One update reads the file and moves to SYS_LOAD_RESTART, even when the read fails; the
        // failure is dealt with in the next update.
        AdvGame->UpdateSystemState();
        EXPECT_EQ(gFiles.calls, std::vector<std::string>{"load " + std::to_string(c.slot)});
        EXPECT_EQ(SystemState, SYS_LOAD_RESTART);
        AdvGame->UpdateSystemState();
        EXPECT_EQ(SystemState, SYS_NORMAL);
        // A load from auto mode must not bring auto mode back, so the remembered state is reset
        // along with the current one.
        EXPECT_EQ(AdvGame->rememberedState, SYS_NORMAL);
        EXPECT_EQ(Notices(), std::vector<std::string>{"notice " + c.notice});
        EXPECT_STREQ(Save.scriptName, c.scriptAfter);
        EXPECT_EQ(Save.scriptLabel, c.labelAfter);
        if (c.loads && std::string(c.script) == "Test.bin") {
            // The saved count is kept while the running counter starts at 0; commands are replayed
            // until the counter has caught up.
            EXPECT_EQ(Save.commandCount, 2) << "the replay passes the saved commands";
            EXPECT_EQ(CommandCounter, 0);
            // The wait state from the record must survive the restart, so a game saved at a
            // message waits there again.
            EXPECT_EQ(ScriptWaitState, c.wait);
            // The script goes on: two commands replayed, then the third runs.
            Adv_SetWaitState(WAIT_RUNNING);
            Mark();
            // The wait is lifted first, because the case saved at a message would otherwise not
            // advance here.
            AdvGame->UpdateScript();
            EXPECT_EQ(Trace({"cmd", "replay"}),
                      (std::vector<std::string>{"replay 17", "replay 17", "cmd 17", "cmd 4"}));
        } else {
            EXPECT_EQ(ScriptWaitState, WAIT_RUNNING) << "the title's script runs";
        }
    }
}

// Back to the title and quitting, from the slot list and from the config
// menu, answered yes or no.
TEST_F(SysStates, BackToTheTitleAndQuitting) {
    struct Case {
        const char* name;
        uint32_t menu;
        int32_t id, answer;
        // The state after the command, after the answer, and after the fade. A no starts no fade,
        // so afterClear is read only for a yes.
        uint32_t confirming, after, afterClear;
    };
    const Case cases[] = {
        {"title from the list", SYS_SLOT_LIST, 23, 1, SYS_CONFIRM_TITLE, SYS_TO_TITLE, SYS_NORMAL},
        {"title from the config menu, no", SYS_CONFIG, 23, 0, SYS_CONFIRM_TITLE, SYS_CONFIG,
         SYS_CONFIG},
        {"quit from the config menu", SYS_CONFIG, 24, 1, SYS_CONFIRM_QUIT, SYS_QUITTING,
         SYS_LEAVING},
        {"quit from the list, no", SYS_SLOT_LIST, 24, 0, SYS_CONFIRM_QUIT, SYS_SLOT_LIST,
         SYS_SLOT_LIST},
    };
    // Both labels exist because going back to the title restarts this script at label 1, not at
    // its beginning.
    PutScript("System.bin", "labels 2\n:0\ncmd 4\n:1\ncmd 4");
    AdvScript = new AdvScriptVM();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log() = FakeLog{};
        Adv_SetSystemState(c.menu);
        Adv_SetWaitState(WAIT_MESSAGE);
        // Set before the command, which opens the dialog and so takes the answer at once.
        gAnswer = c.answer;
        AdvGame->OnSystemCommand(c.id);
        EXPECT_EQ(SystemState, c.confirming);
        Settle();
        // The command only asks; this update, with the dialog gone, is the one that acts on the
        // answer.
        AdvGame->UpdateSystemState();
        EXPECT_EQ(SystemState, c.after);
        if (c.answer) {
            EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
            // Exactly the menu the question came from is closed, so each is checked both ways.
            EXPECT_EQ(Called("Config Close"), c.menu == SYS_CONFIG);
            EXPECT_EQ(Called("Row 0 Close"), c.menu == SYS_SLOT_LIST);
            // An assertion that ends the test, since the lines below call Kill through this
            // pointer.
            ASSERT_NE(CurrentTransition, nullptr);
            // Nothing until the fade is over.
            AdvGame->UpdateSystemState();
            EXPECT_EQ(SystemState, c.after);
            CurrentTransition->Kill();
            Settle();
            AdvGame->UpdateSystemState();
            EXPECT_EQ(SystemState, c.afterClear);
            // Only the title starts a script again. Quitting ends in SYS_LEAVING and has none to
            // check.
            if (c.id == 23) {
                EXPECT_STREQ(Save.scriptName, "System.bin");
                EXPECT_EQ(Save.scriptLabel, 1);
                EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
            }
        }
        // Normal play is restored whatever the answer, as a no leaves its menu open.
        Adv_SetSystemState(SYS_NORMAL);
    }
}

// Leaving the open slot list by B, a right click or the close button, by
// what opened it.
TEST_F(SysStates, LeavingTheSlotList) {
    struct Case {
        const char* name;
        std::function<void()> input;
        // WAIT_SLOT_LIST means the scenario opened the list and its script is waiting on it, so
        // leaving has to set the script running again. Any other wait was there before the list
        // and stays.
        uint32_t wait;
        int32_t screen;  // a title or game-over screen up (-1 none)
        uint32_t after, waitAfter;
        int32_t replay = -1;  // the scene of the gallery replayed
    };
    auto b = [] { GameInput.pressed = BTN_B; };
    // What lies behind decides where leaving goes: the scenario's script first, a title or
    // game-over screen to its own state, and the plain message otherwise. A replayed scene counts
    // as play even with the title present.
    const Case cases[] = {
        {"B in play", b, WAIT_MESSAGE, -1, SYS_MESSAGE_BACK, WAIT_MESSAGE},
        {"the close button", [] { AdvGame->OnSystemCommand(25); }, WAIT_MESSAGE, -1,
         SYS_MESSAGE_BACK, WAIT_MESSAGE},
        {"B in the scenario's list", b, WAIT_SLOT_LIST, -1, SYS_NORMAL, WAIT_RUNNING},
        {"B with the title", b, WAIT_MESSAGE, SCREEN_TITLE, SYS_TITLE, WAIT_MESSAGE},
        {"B with the game-over screen", b, WAIT_MESSAGE, SCREEN_GAME_OVER, SYS_MODAL, WAIT_MESSAGE},
        {"B with the title behind a scene replay", b, WAIT_MESSAGE, SCREEN_TITLE, SYS_MESSAGE_BACK,
         WAIT_MESSAGE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log() = FakeLog{};
        Adv_SetSystemState(SYS_SLOT_LIST);
        Adv_SetWaitState(c.wait);
        ScreenObject* screen = nullptr;
        if (c.screen >= 0) {
            screen = Adv_AddObject(new Shown(c.screen), nullptr);
            if (c.screen == SCREEN_GAME_OVER)
                CurrentGameOver = screen;
        }
        ReplayScene = c.replay;
        c.input();
        // The close button has already left the list within its command; a second step would act
        // on the state that follows.
        if (SystemState == SYS_SLOT_LIST)
            AdvGame->UpdateSystemState();
        GameInput.pressed = 0;
        EXPECT_EQ(SystemState, c.after);
        EXPECT_EQ(ScriptWaitState, c.waitAfter);
        // The last of the ten rows, which shows that closing went through to the end of the list.
        EXPECT_TRUE(Called("Row 9 Close"));
        if (screen) {
            // The screen behind is shown again when the list gives way to it, but not while a
            // gallery scene is replayed in front of it.
            EXPECT_EQ(Called("Show " + std::to_string(c.screen)), c.replay < 0);
            screen->Kill();
        }
        // Both are cleared before Settle deletes the screen, so neither is left pointing to it.
        CurrentTitle = CurrentGameOver = nullptr;
        Settle();
    }
    ReplayScene = -1;
}

// The slot list opens for saving or loading and reacts once its rows are
// open; the scenario's list (command 21) makes the script wait on it.
TEST_F(SysStates, OpeningTheSlotList) {
    // Command 7 opens the list for loading, so loadMode is 1. Command 6, used further down, is its
    // counterpart for saving.
    AdvGame->OnSystemCommand(7);
    EXPECT_EQ(SystemState, SYS_SLOT_LIST_OPENING);
    EXPECT_EQ(AdvGame->loadMode, 1);
    EXPECT_TRUE(Called("Row 0 BeginOpen"));
    EXPECT_TRUE(Called("Row 9 BeginOpen"));
    auto* bar = dynamic_cast<ScrollBarBase*>(UiSlots[0]);
    ASSERT_NE(bar, nullptr);
    // 99 slots for saves by hand and 10 automatic ones make 109. With 10 rows in view, the list
    // can start at slot 99 at the latest.
    EXPECT_EQ(bar->range, 109);
    EXPECT_EQ(bar->page, 10);
    AdvGame->UpdateSystemState();
    EXPECT_EQ(SystemState, SYS_SLOT_LIST_OPENING) << "the rows are still sliding";
    // The rows don't open by themselves here, so all ten are marked open to let the next update
    // leave the opening state.
    for (int32_t id = 11; id <= 20; ++id)
        UiSlots[id]->state = SLOT_ROW_OPEN;
    AdvGame->UpdateSystemState();
    EXPECT_EQ(SystemState, SYS_SLOT_LIST);
    EXPECT_TRUE(Called("Show " + std::to_string(SCREEN_SYSTEM_BAR)));

    // Not with the title behind (a scene of the gallery).
    Adv_SetSystemState(SYS_NORMAL);
    CurrentTitle = Adv_AddObject(new Shown(SCREEN_TITLE), nullptr);
    Mark();
    // The notice says that saving is not possible in replay mode, and the state must not change.
    AdvGame->OnSystemCommand(6);
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(Notices(),
              std::vector<std::string>{U8(u8"notice red 回想モードではセーブできません")});
    CurrentTitle->Kill();
    CurrentTitle = nullptr;
    Settle();

    AdvScript = new AdvScriptVM();
    Run("cmd 21\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_SLOT_LIST);
    EXPECT_EQ(SystemState, SYS_SLOT_LIST);
    EXPECT_EQ(AdvGame->loadMode, 0);
}

// The cursor keys in the open list: (focus, first slot, key) to (focus,
// first slot).
TEST_F(SysStates, KeysInTheSlotList) {
    struct Case {
        int32_t from, top;
        FocusMove move;
        int32_t to, topAfter;
        // The row to go back to when nothing has the focus. Most cases start with a focus and
        // don't depend on it.
        int32_t rememberedRow = 11;
    };
    Config.menuFocus[2] = 24;  // the remembered menu button
    // The list scrolls only when the focus is at its edge: from row 20 with top 98, down keeps the
    // row and moves top to 99, and once more goes to the menu buttons. Left and right move top by
    // 10 within 0 to 99, so 95 + 10 stops at 99 and 3 - 10 at 0.
    const Case cases[] = {
        {-1, 0, FOCUS_DOWN, 11, 0},      // no focus: the remembered row
        {-1, 0, FOCUS_UP, 15, 0, 15},    //
        {-1, 0, FOCUS_LEFT, 10, 0, 10},  // or scroll button
        {-1, 0, FOCUS_DOWN, 11, 0, 22},  // not the pin: the first row
        {10, 0, FOCUS_DOWN, 11, 0},      //
        {21, 0, FOCUS_UP, 20, 0},        //
        {12, 0, FOCUS_DOWN, 13, 0},      //
        {12, 0, FOCUS_UP, 11, 0},        //
        {11, 5, FOCUS_UP, 11, 4},        // the list scrolls a slot back
        {11, 0, FOCUS_UP, 24, 0},        // at the top: the menu buttons
        {20, 98, FOCUS_DOWN, 20, 99},    // a slot on
        {20, 99, FOCUS_DOWN, 24, 99},    // at the end: the menu buttons
        {10, 0, FOCUS_UP, 24, 0},        //
        {21, 0, FOCUS_DOWN, 24, 0},      //
        {20, 0, FOCUS_UP, 19, 0},        //
        {14, 0, FOCUS_RIGHT, 14, 10},    // a page on
        {14, 95, FOCUS_RIGHT, 14, 99},   // to the end
        {14, 3, FOCUS_LEFT, 14, 0},      //
        {24, 40, FOCUS_UP, 20, 99},      // a menu button: to the last slot
        {24, 40, FOCUS_DOWN, 11, 0},     // or the first
        {25, 40, FOCUS_RIGHT, 23, 40},   // the menu buttons wrap
        {23, 40, FOCUS_LEFT, 25, 40},    //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " top " + std::to_string(c.top) + " key " +
                     std::to_string(c.move));
        Adv_SetSystemState(SYS_SLOT_LIST);
        Config.slotListTop = c.top;
        // The focus of the previous case is dropped first, so that -1 really starts with nothing
        // hovered.
        AdvGame->ClearHover();
        if (c.from >= 0)
            AdvGame->SetHover(c.from);
        // Written after SetHover, so whatever hovering may store can't replace the values the case
        // asks for.
        Config.menuFocus[1] = c.rememberedRow;
        Config.menuFocus[2] = 24;
        if (c.move == FOCUS_UP || c.move == FOCUS_DOWN)
            AdvGame->MoveFocusVertical(c.move == FOCUS_DOWN);
        else
            AdvGame->MoveFocusHorizontal(c.move == FOCUS_RIGHT);
        // The hover holds the object, not its id, so the expected id is looked up in UiSlots.
        EXPECT_EQ(AdvGame->hovered, UiSlots[c.to]);
        EXPECT_EQ(Config.slotListTop, c.topAfter);
    }
}

// Auto and skip mode end by their inputs.
TEST_F(SysStates, LeavingAutoAndSkipMode) {
    struct Case {
        const char* name;
        uint32_t state;
        // Puts in place the one thing that may end the mode; it runs after the state and wait are
        // set, so it can override them, as the choice case does.
        std::function<void()> set;
        uint32_t after;
    };
    const Case cases[] = {
        {"auto: B", SYS_AUTO, [] { GameInput.pressed = BTN_B; }, SYS_NORMAL},
        {"auto: the auto action again", SYS_AUTO, [] { AdvGame->frameActions = ACTION_AUTO; },
         SYS_NORMAL},
        {"auto: B over a save slot stays", SYS_AUTO,
         [] {
             // Over a save slot B belongs to the slot, where it asks for a load, and so it must
             // not end auto mode as well.
             GameInput.pressed = BTN_B;
             AdvGame->hovered = UiSlots[12];
         },
         SYS_AUTO},
        {"auto: B in a frame whose input is used", SYS_AUTO,
         [] {
             // Input already used elsewhere in the frame must not count a second time here.
             GameInput.pressed = BTN_B;
             InputConsumed = 1;
         },
         SYS_AUTO},
        {"auto: nothing", SYS_AUTO, [] {}, SYS_AUTO},
        {"skip: B", SYS_SKIP, [] { GameInput.pressed = BTN_B; }, SYS_NORMAL},
        {"skip: a choice waits", SYS_SKIP, [] { Adv_SetWaitState(WAIT_CHOICE); }, SYS_NORMAL},
        {"skip: nothing", SYS_SKIP, [] { Config.optSkipReadOnly = 0; }, SYS_SKIP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adv_SetSystemState(c.state);
        Adv_SetWaitState(WAIT_MESSAGE);
        // Starts as auto mode, so that finding SYS_NORMAL later proves that leaving reset it and
        // auto mode can't come back by itself.
        AdvGame->rememberedState = SYS_AUTO;
        c.set();
        AdvGame->UpdateSystemState();
        EXPECT_EQ(SystemState, c.after);
        if (c.after == SYS_NORMAL) {
            EXPECT_EQ(AdvGame->rememberedState, SYS_NORMAL);
        }
        // Every input a case may have set is cleared, or a B still pressed would end the mode in
        // the cases that expect it to stay.
        GameInput.pressed = 0;
        InputConsumed = 0;
        AdvGame->frameActions = 0;
        AdvGame->hovered = nullptr;
    }
}

}  // namespace
}  // namespace adv_test

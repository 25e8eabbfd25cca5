// The backlog window: the entries newest first from the bottom, the tinted
// scene, faces, selection by the keys and the pointer, the voice replay, the
// scroll position and its bar, opening by the wheel and closing by a right
// click or B.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/backlog.h"
#include "adv/text.h"
#include "adv_fixture.h"
#include "platform/sound/soundbuffer.h"
#include "tools/fixtures/gfxwriters.h"

namespace adv_test {
namespace {

// A system sound that notes when it plays.
class NotedSound : public SoundBuffer {
public:
    explicit NotedSound(int32_t n) : n_(n) {}
    void Play() override { Log().calls.push_back("se " + std::to_string(n_)); }
    int32_t n_;
};

// The scroll bar as the backlog sees it: its words and its position.
class FakeScrollBar : public ScrollBarBase {
public:
    void Init(const ObjectParams* p) override {
        words = *p;
        range = p->Word(10);
        page = std::min(p->Word(9), range);
        SetPosition(p->Word(8));
        Log().calls.push_back("bar open");
    }
    void SetPosition(int32_t pos) override { position = std::clamp(pos, 0, range - page); }
    int32_t HitTestPart(int32_t, int32_t) override { return 2; }
    void Close() override {
        Log().calls.push_back("bar close");
        Kill();
    }
    ObjectParams words;
};

class Backlog : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        Screen_Register(SCREEN_SCROLL_BAR, []() -> ScreenObject* { return new FakeScrollBar; });
        ScreenImage = new Image(Image::BackBufferView{});
        // BackLog.ani: the top edge (red), the bottom edge (green), a side
        // (blue) and a voice mark of two ticks (white).
        FixturePicture sheet{32, 12, std::vector<uint32_t>(32 * 12, 0xF80000)};
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 8; x < 32; ++x)
                sheet.rgb[size_t(y) * 32 + x] = x < 16 ? 0x00FC00 : x < 19 ? 0x0000F8 : 0xFFFFFF;
        PutFile("BackLogSheet.bmp", Fixture_BmpWrite(sheet, FixtureBmpOptions{}));
        FixtureAni a;
        a.sheet = "BackLogSheet.bmp";
        a.cells = {{0, 0, 8, 12, 0, 0},
                   {8, 0, 8, 12, 0, 0},
                   {16, 0, 3, 12, 0, 0},
                   {19, 0, 8, 8, 0, 4},
                   {24, 0, 8, 8, 0, 4}};
        a.anims = {{{0, 1}}, {{1, 1}}, {{2, 1}}, {{3, 2}, {4, 2}}};
        PutFile("BackLog.ani", Fixture_AniWrite(a));
        SystemAnis[13] = AnimCache->Get(AdvArchive, "BackLog.ani", 1);
        ASSERT_NE(SystemAnis[13], nullptr);
        for (int32_t i = 0; i < SYSTEM_SE_COUNT; ++i) {
            sounds_.push_back(std::make_unique<NotedSound>(i));
            SystemSounds[i] = sounds_.back().get();
        }
        for (int i = 0; i < 20; ++i)
            Config.nameColour[i] = uint16_t(0x100 + i);
        Adv_ClearBacklog();
        ScriptWaitState = WAIT_MESSAGE;
        AdvGame->cursorVisible = 1;
        AdvMouse.x = AdvMouse.y = -100;
    }
    void TearDown() override {
        FaceArchive = nullptr;  // a test lends it the adventure archive
        AdvFixture::TearDown();
        for (SoundBuffer*& s : SystemSounds)
            s = nullptr;
        sounds_.clear();
        CurrentBacklog = nullptr;
    }

    BacklogWindow* Open() {
        AdvGame->OpenBacklog();
        ObjManager->FlushPending();
        return CurrentBacklog;
    }
    void Frame() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        GameInput.pressed = GameInput.repeat = 0;
        AdvMouse.buttons = 0;
    }
    // Frames until the entries have faded in.
    void Opened(BacklogWindow* w) {
        for (int i = 0; i < 12 && w->state != 1; ++i)
            Frame();
        ASSERT_EQ(w->state, 1);
    }
    void Press(uint16_t repeat) {
        GameInput.repeat = repeat;
        Frame();
    }
    // The system sounds played since the last call.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out, rest;
        for (const std::string& c : Log().calls)
            (c.rfind("se ", 0) == 0 ? out : rest).push_back(c);
        Log().calls = rest;
        return out;
    }
    // A voice was started (the sound objects, or their stand-in).
    bool VoiceStarted() {
        for (const std::string& line : Trace())
            if (line.rfind("sound start voice", 0) == 0 ||
                line == "debug not built yet: VoiceObject")
                return true;
        return false;
    }
    static TextObject* TextOf(BacklogEntry* e) { return static_cast<TextObject*>(e->text); }
    uint16_t ScreenAt(int32_t x, int32_t y) {
        ScreenImage->Lock();
        const uint16_t p = ScreenImage->pixels[size_t(y) * ScreenImage->pitch + x];
        ScreenImage->Unlock();
        return p;
    }

    std::vector<std::unique_ptr<NotedSound>> sounds_;
};

TEST_F(Backlog, EntriesStandNewestFirstFromTheBottom) {
    Adv_AddBacklog(1, -1, "one");
    Adv_AddBacklog(2, -1, "two@ntwo");
    Adv_AddBacklog(3, -1, "three");
    BacklogWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->layer, LAYER_DEFAULT);
    ASSERT_EQ(w->entryCount, 3);
    const char* const texts[] = {"three", "two@ntwo", "one"};
    int32_t bottom = 480;
    for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        BacklogEntry* e = w->entries[k];
        EXPECT_STREQ(e->record.text, texts[k]);
        EXPECT_EQ(e->kind, k);
        EXPECT_EQ(e->layer, LAYER_WINDOW);
        EXPECT_EQ(e->initialY, bottom);
        EXPECT_EQ(e->y + e->height, bottom);
        EXPECT_EQ(e->width, 616);
        TextObject* t = TextOf(e);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(e->height, t->GetTextHeight() + 22);
        EXPECT_EQ(t->textKind, TEXT_BACKLOG);
        EXPECT_EQ(t->x, 56);
        EXPECT_EQ(t->width, 550);
        EXPECT_EQ(t->colour, 0x100u + 3 - k);
        EXPECT_EQ(t->y, e->y + (e->height - t->GetTextHeight()) / 2);
        bottom = e->y;
    }
    EXPECT_EQ(w->contentTop, bottom);
    // The bar: the right edge, the whole height in pixels, at the newest.
    auto* bar = dynamic_cast<FakeScrollBar*>(UiSlots[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->words.w[2], 616);
    EXPECT_EQ(bar->words.w[3], 24);
    EXPECT_EQ(bar->words.w[4], 640);
    EXPECT_EQ(bar->words.w[5], 424);
    EXPECT_EQ(bar->words.w[8], 960 - w->contentTop);
    EXPECT_EQ(bar->words.w[9], 480);
    EXPECT_EQ(bar->words.w[10], 480 - w->contentTop);
    EXPECT_EQ(w->position, 0);  // less than a screen: nothing to scroll
    EXPECT_EQ(bar->position, 0);
}

TEST_F(Backlog, TheSceneIsTintedBlueAndDarkBlueByRows) {
    Save.screenFill = 1;
    Save.fillColour = DD_PackColor(240, 240, 240);
    Adv_AddBacklog(0, -1, "line");
    BacklogWindow* w = Open();
    ASSERT_NE(w->image, nullptr);
    EXPECT_EQ(w->image->Width(), 616);
    EXPECT_EQ(w->image->Height(), 480);
    const uint16_t half = Save.fillColour >> 1 & 0x7BEF;  // 5-6-5 channels halved
    const uint16_t even = half + (UiColours[9] >> 1 & 0x7BEF);
    const uint16_t odd = half + (UiColours[8] >> 1 & 0x7BEF);
    EXPECT_EQ(w->image->GetPixel(0, 0), even);
    EXPECT_EQ(w->image->GetPixel(615, 1), odd);
    EXPECT_EQ(w->image->GetPixel(300, 478), even);
    // A shown entry draws its strip of it, unchanged while not highlighted.
    Opened(w);
    BacklogEntry* e = w->entries[0];
    ScreenImage->Clear();
    e->Draw();
    const int32_t row = e->y + e->height / 2;
    EXPECT_EQ(ScreenAt(300, row), w->image->GetPixel(300, row));
    EXPECT_EQ(ScreenAt(300, e->y - 1), 0);
    // Its frame: the top edge, the bottom edge and the sides.
    EXPECT_EQ(ScreenAt(0, e->y), DD_PackColor(0xF8, 0, 0));
    EXPECT_EQ(ScreenAt(0, e->y + e->height - 1), DD_PackColor(0, 0xFC, 0));
    EXPECT_EQ(ScreenAt(613, e->y + 12), DD_PackColor(0, 0, 0xF8));
}

TEST_F(Backlog, AFaceMakesTheEntryHigherAndMovesTheText) {
    std::strcpy(StandInfo[5].face, "Face05.bmp");
    FixturePicture face{64, 64, std::vector<uint32_t>(64 * 64, 0x808080)};
    PutFile("Face05.bmp", Fixture_BmpWrite(face, FixtureBmpOptions{}));
    for (const bool archive : {false, true}) {
        SCOPED_TRACE(archive);
        FaceArchive = archive ? AdvArchive : nullptr;
        Adv_ClearBacklog();
        Adv_AddBacklog(0, 5, "with a face");
        Adv_AddBacklog(0, -1, "without");
        BacklogWindow* w = Open();
        BacklogEntry* plain = w->entries[0];
        BacklogEntry* faced = w->entries[1];
        EXPECT_GE(faced->height, 80);
        EXPECT_LT(plain->height, 80);
        EXPECT_EQ(TextOf(faced)->x - TextOf(plain)->x, 72);
        EXPECT_EQ(TextOf(faced)->width, 478);
        EXPECT_EQ(faced->face != nullptr, archive);
        w->Close();
        for (int i = 0; i < 17; ++i)
            Frame();
        EXPECT_EQ(CurrentBacklog, nullptr);
    }
    FaceArchive = nullptr;
}

TEST_F(Backlog, KeysWrapUpAndDownAndStopLeftAndRight) {
    AdvGame->cursorVisible = 0;
    for (const char* t : {"oldest", "middle", "newest"})
        Adv_AddBacklog(0, -1, t);
    BacklogWindow* w = Open();
    // The keys are in use: the newest is selected at once.
    EXPECT_EQ(w->selected, w->entries[0]);
    EXPECT_EQ(w->entries[0]->selectedFlag, 1);
    Opened(w);
    Sounds();
    struct Step {
        uint16_t key;
        int32_t index;
    };
    const Step steps[] = {
        {BTN_LEFT, 1},  {BTN_LEFT, 2},  {BTN_LEFT, 2},  // left stops at the oldest
        {BTN_UP, 0},                                    // up on the oldest: the newest
        {BTN_DOWN, 2},                                  // down on the newest: the oldest
        {BTN_RIGHT, 1}, {BTN_RIGHT, 0}, {BTN_RIGHT, 0}, {BTN_UP, 1},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(w->selectedIndex, s.index);
        EXPECT_EQ(w->selected, w->entries[s.index]);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(w->entries[k]->selectedFlag, k == s.index ? 1 : 0);
    }
    EXPECT_EQ(Sounds().size(), std::size(steps));  // the cursor sound each time
    // The highlight rises to 96 and falls again.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(w->entries[1]->highlight, 96);
    Press(BTN_RIGHT);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(w->entries[1]->highlight, 48);  // the frame of the key kept it at 96
}

TEST_F(Backlog, SelectingScrollsTheEntryToTheMiddle) {
    for (int i = 0; i < 40; ++i)
        Adv_AddBacklog(0, -1, ("line " + std::to_string(i)).c_str());
    BacklogWindow* w = Open();
    ASSERT_LT(w->contentTop, 0);
    EXPECT_EQ(w->position, w->range - w->page);
    EXPECT_EQ(w->range, 480 - w->contentTop);
    auto* bar = dynamic_cast<FakeScrollBar*>(UiSlots[0]);
    ASSERT_NE(bar, nullptr);
    Opened(w);
    w->SelectEntry(20);
    BacklogEntry* e = w->entries[20];
    EXPECT_EQ(e->y + e->height / 2, 240);
    EXPECT_EQ(bar->position, w->position);
    // Near the newest the scroll stops at its end.
    w->SelectEntry(0);
    EXPECT_EQ(w->entries[0]->y + w->entries[0]->height, 480);
    EXPECT_EQ(w->position, w->range - w->page);
}

TEST_F(Backlog, ThePointerSelectsAndAClickReplaysTheVoice) {
    Adv_AddBacklog(0, -1, "plain line");
    Adv_AddBacklog(0, -1, "@vhello01spoken line");
    BacklogWindow* w = Open();
    Opened(w);
    BacklogEntry* spoken = w->entries[0];
    BacklogEntry* plain = w->entries[1];
    EXPECT_EQ(spoken->voice, 1);
    EXPECT_EQ(plain->voice, 0);
    Sounds();
    // Over the spoken line: selected with the cursor sound.
    AdvMouse.x = 300;
    AdvMouse.y = spoken->y + 2;
    Frame();
    EXPECT_EQ(w->selected, spoken);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"se 0"});
    Frame();
    EXPECT_TRUE(Sounds().empty());  // already selected
    Mark();
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED;
    Frame();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"se 1"});
    EXPECT_TRUE(VoiceStarted());
    // The plain line: the fail sound and nothing replayed.
    AdvMouse.y = plain->y + 2;
    Frame();
    EXPECT_EQ(w->selected, plain);
    Sounds();
    Mark();
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED;
    Frame();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"se 3"});
    EXPECT_FALSE(VoiceStarted());
    // Off the entries the selection goes; over a system button too.
    AdvMouse.y = -5;
    Frame();
    EXPECT_EQ(w->selected, nullptr);
    EXPECT_EQ(plain->selectedFlag, 0);
    AdvMouse.y = plain->y + 2;
    Frame();
    ScreenObject button;
    AdvGame->hovered = &button;
    Frame();
    EXPECT_EQ(w->selected, nullptr);
    AdvGame->hovered = nullptr;
}

TEST_F(Backlog, AnEmptyBacklogOpensWithoutEntries) {
    AdvGame->cursorVisible = 0;  // would select the newest
    BacklogWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->entryCount, 0);
    EXPECT_EQ(w->contentTop, 480);
    EXPECT_EQ(w->range, 1);  // the bar divides by it
    EXPECT_EQ(w->position, 0);
    EXPECT_EQ(w->selected, nullptr);
    w->SelectEntry(0);
    w->SelectEntry(5);
    EXPECT_EQ(w->selected, nullptr);
    Frame();
    EXPECT_EQ(w->state, 1);
    for (uint16_t key : {BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT})
        Press(key);
    GameInput.pressed = BTN_A;
    Frame();
    EXPECT_EQ(w->selected, nullptr);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(Backlog, TheWheelOpensTheBacklogAndScrollsIt) {
    // Refused: no lines, a hovered button, another state, a script that
    // runs (no message or selection waits).
    struct Refusal {
        const char* name;
        int lines;
        bool hovered;
        uint32_t state, wait;
    };
    ScreenObject button;
    const Refusal refusals[] = {
        {"no lines", 0, false, SYS_NORMAL, WAIT_MESSAGE},
        {"a button under the pointer", 1, true, SYS_NORMAL, WAIT_MESSAGE},
        {"the config menu", 1, false, SYS_CONFIG, WAIT_MESSAGE},
        {"the script running", 1, false, SYS_NORMAL, WAIT_RUNNING},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        Adv_ClearBacklog();
        for (int i = 0; i < r.lines; ++i)
            Adv_AddBacklog(0, -1, "x");
        AdvGame->hovered = r.hovered ? &button : nullptr;
        SystemState = r.state;
        ScriptWaitState = r.wait;
        EXPECT_TRUE(AdvGame->WheelUp());
        EXPECT_EQ(CurrentBacklog, nullptr);
        EXPECT_EQ(SystemState, r.state);
    }
    AdvGame->hovered = nullptr;
    ScriptWaitState = WAIT_CHOICE;
    for (const uint32_t state : {SYS_NORMAL, SYS_AUTO}) {
        SCOPED_TRACE(state);
        Adv_ClearBacklog();
        for (int i = 0; i < 30; ++i)
            Adv_AddBacklog(0, -1, "line");
        SystemState = state;
        AdvGame->rememberedState = 0;
        AdvGame->WheelDown();  // only the wheel turned away opens it
        EXPECT_EQ(CurrentBacklog, nullptr);
        AdvGame->WheelUp();
        ASSERT_NE(CurrentBacklog, nullptr);
        EXPECT_EQ(SystemState, SYS_BACKLOG);
        EXPECT_EQ(AdvGame->rememberedState, state);
        ObjManager->FlushPending();
        BacklogWindow* w = CurrentBacklog;
        // Open: 48 pixels a notch, up to the oldest and back.
        const int32_t end = w->range - w->page;
        ASSERT_EQ(w->position, end);
        const int32_t y0 = w->entries[0]->y;
        EXPECT_FALSE(AdvGame->WheelDown());
        EXPECT_TRUE(AdvGame->WheelUp());
        EXPECT_EQ(w->position, end - 48);
        EXPECT_EQ(w->entries[0]->y, y0 + 48);
        EXPECT_EQ(dynamic_cast<FakeScrollBar*>(UiSlots[0])->position, end - 48);
        int notches = 0;
        while (AdvGame->WheelUp())
            ++notches;
        EXPECT_EQ(w->position, 0);
        EXPECT_EQ(notches, (end - 48 + 47) / 48);
        EXPECT_EQ(w->entries[w->entryCount - 1]->y, 0);  // the oldest at the top
        EXPECT_TRUE(AdvGame->WheelDown());
        EXPECT_EQ(w->position, 48);
        // A right click closes it.
        AdvMouse.buttons = ADVMOUSE_RIGHT_PRESSED;
        AdvGame->UpdateSystemState();
        AdvMouse.buttons = 0;
        EXPECT_EQ(SystemState, SYS_MESSAGE_BACK);
        for (int i = 0; i < 17; ++i)
            Frame();
        EXPECT_EQ(CurrentBacklog, nullptr);
    }
}

TEST_F(Backlog, RightClickOrBClosesItUnlessTheWindowIsStillHiding) {
    Adv_AddBacklog(0, -1, "one");
    Adv_AddBacklog(0, -1, "two");
    SystemState = SYS_NORMAL;
    AdvGame->WheelUp();
    ASSERT_EQ(SystemState, SYS_BACKLOG);
    BacklogWindow* w = CurrentBacklog;
    ObjManager->FlushPending();
    Opened(w);
    // No input, or the message window on its way out: it stays.
    AdvGame->UpdateSystemState();
    ScreenObject window;
    window.state = 3;
    MessageWindowObj = &window;
    GameInput.pressed = BTN_B;
    AdvGame->UpdateSystemState();
    EXPECT_EQ(SystemState, SYS_BACKLOG);
    window.state = 1;
    Sounds();
    AdvGame->draggingScrollBar = 1;
    AdvGame->UpdateSystemState();
    MessageWindowObj = nullptr;
    EXPECT_EQ(SystemState, SYS_MESSAGE_BACK);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"se 2"});
    EXPECT_EQ(AdvGame->draggingScrollBar, 0);
    EXPECT_EQ(CurrentBacklog, nullptr);
    EXPECT_EQ(UiSlots[0], nullptr);
    EXPECT_EQ(w->state, 2);
    EXPECT_EQ(std::count(Log().calls.begin(), Log().calls.end(), "bar close"), 1);
    // The entries and their texts fade out in 8 frames, the window in 16.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_WINDOW));
    EXPECT_TRUE(ObjManager->Layer(LAYER_TEXT).empty());
    EXPECT_FALSE(ObjManager->LayerEmpty(LAYER_DEFAULT));
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT));
}

TEST_F(Backlog, AWindowKilledAtOnceTakesItsEntries) {
    Adv_AddBacklog(0, -1, "one");
    BacklogWindow* w = Open();
    w->Kill();
    Frame();
    for (int layer : {LAYER_WINDOW, LAYER_TEXT, LAYER_DEFAULT})
        EXPECT_TRUE(ObjManager->LayerEmpty(layer)) << layer;
    EXPECT_EQ(UiSlots[0], nullptr);
    EXPECT_EQ(CurrentBacklog, nullptr);
}

TEST_F(Backlog, TheVoiceMarkRunsThroughItsTicks) {
    Adv_AddBacklog(0, -1, "@vabc voiced");
    BacklogWindow* w = Open();
    Opened(w);
    BacklogEntry* e = w->entries[0];
    std::vector<int32_t> ticks;
    for (int i = 0; i < 5; ++i) {
        Frame();
        ticks.push_back(e->tick);
    }
    // Four ticks (two frames of two), then round again.
    EXPECT_EQ(ticks.size(), 5u);
    for (int32_t t : ticks)
        EXPECT_LT(t, 4);
    ScreenImage->Clear();
    e->tick = 0;
    e->Draw();
    EXPECT_EQ(ScreenAt(12, e->y + e->height / 2 - 4), DD_PackColor(255, 255, 255));
}

}  // namespace
}  // namespace adv_test

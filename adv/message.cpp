// The message display: a line of the script on the screen (ShowMessage),
// its per-frame reveal, auto mode and advance (UpdateMessage), the window,
// name plate, face icon, hint and notice operations, the change of
// expression and the hiding of the message group.
#include "adv/message.h"

#include <cstring>
#include <string>

#include "adv/config.h"
#include "adv/hintobjects.h"
#include "adv/infotables.h"
#include "adv/msgobjects.h"
#include "adv/screenclasses.h"
#include "adv/sound.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

ScreenObject* RuleLines[RULE_LINE_SLOTS] = {};
ScreenObject* CurrentNotice = nullptr;

namespace {

constexpr uint32_t kSpeakerCount = 20;
// A change of expression cross-fades over 20 hundredths of a second.
constexpr int32_t kExpressionTime = 20;
// The name plate, and the name text centred on it.
constexpr int32_t kPlateX = 118, kPlateY = 305, kNameY = 292;

// The cast is unchecked, so obj must come from Adv_AddText, as the message text and the name text
// do.
TextObject* AsText(ScreenObject* obj) {
    return static_cast<TextObject*>(obj);
}

// A copy into a fixed field of the save state, cut at a character boundary;
// the rest of the field is zero.
void CopyCut(char* dst, size_t size, const char* src) {
    // Clearing first means src must not point into dst. Only size - 1 bytes may be filled, which
    // keeps a terminating zero: four two-byte characters in a field of 8 have room for 7 bytes,
    // and the cut falls back to 6.
    std::memset(dst, 0, size);
    std::memcpy(dst, src, Sjis_FitLength(src, size - 1));
}

bool SameCharacter(int32_t a, int32_t b) {
    return a >= 0 && a < STANDINFO_COUNT && b >= 0 && b < STANDINFO_COUNT &&
           StandInfo[a].character == StandInfo[b].character;
}

void MakeFaceIcon(int32_t record) {
    ObjectParams p;
    p.w[1] = record;
    FaceIconObj = Adv_AddObject(new FaceIcon, &p);
}

// The name that tells an expression of a StandInfo record: the part of its
// picture name (the overlay, else the animation; without an animation the
// face picture from its third byte on), without the extension, after the
// first "_".
std::string ExpressionPart(const StandInfoRec& r) {
    const char* name = "";
    if (r.ani[0] != '\0')
        name = r.overlay[0] != '\0' ? r.overlay : r.ani;
    else if (std::strlen(r.face) >= 2)
        name = r.face + 2;
    std::string s(name);
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos)
        s.resize(dot);
    for (size_t i = 0; i < s.size(); ++i) {
        // "_" (0x5F) can also be the second byte of a Shift-JIS character, so two-byte characters
        // are stepped over whole. "a_b_c.ani" gives "b_c"; a name without "_" comes back entire,
        // less its extension.
        if (Sjis_IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] == '_')
            return s.substr(i + 1);
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Small operations.

TextObject* Adv_AddText(int32_t x, int32_t y, uint32_t colour, int32_t kind, int32_t width,
                        int32_t speaker, const char* text) {
    ObjectParams p;
    p.w[2] = x;
    p.w[3] = y;
    p.w[8] = colour;
    p.w[9] = kind;
    p.w[10] = width;
    p.w[11] = speaker;
    p.SetName(text ? text : "");
    return static_cast<TextObject*>(Adv_AddObject(new TextObject, &p));
}

void Adv_CloseMessageWindow() {
    if (MessageWindowObj)
        MessageWindowObj->Close();
}

void Adv_HideFaceIcon() {
    // Close only starts the fade-out. The slot is emptied at once, so a new icon can be made in
    // the same frame while the old one still fades.
    if (FaceIconObj)
        FaceIconObj->Close();
    FaceIconObj = nullptr;
}

void Adv_ShowNameWindow() {
    if (NameWindowObj)
        return;
    if (ScreenObject* plate = Screen_New(SCREEN_NAME_WINDOW)) {
        ObjectParams p;
        p.w[1] = 0;
        p.w[2] = kPlateX;
        p.w[3] = kPlateY;
        NameWindowObj = Adv_AddObject(plate, &p);
    }
}

void Adv_HideHint() {
    if (CurrentHint)
        CurrentHint->Close();
    CurrentHint = nullptr;
}

void Adv_HideNotice() {
    if (CurrentNotice)
        CurrentNotice->Close();
    CurrentNotice = nullptr;
}

void AdventureGame::OpenMessageWindow(int32_t kind) {
    // A window that is still closing counts as existing, because its pointer stays until Release;
    // an open asked for during the closing animation does nothing.
    if (MessageWindowObj)
        return;
    ObjectParams p;
    p.w[1] = kind;
    Adv_AddObject(new MessageWindow, &p);
}

void AdventureGame::ClearMessage() {
    if (MessageTextObj)
        MessageTextObj->Close();
    MessageTextObj = nullptr;
    for (ScreenObject*& line : RuleLines) {
        if (line)
            line->Close();
        line = nullptr;
    }
    // UpdateMessage takes this count as the index of the next line to make; a stale one would
    // leave the next message without its first lines.
    ruleLineCount = 0;
    if (CurrentChoiceList)
        CurrentChoiceList->Close();
    if (CurrentSelectMap)
        CurrentSelectMap->Close();
}

void AdventureGame::ShowHint(int32_t x, int32_t y, const char* text) {
    Adv_HideHint();
    if (!Config.optShowHints || !text || text[0] == '\0')
        return;
    ObjectParams p;
    p.w[1] = -1;
    p.w[2] = x;
    p.w[3] = y;
    p.SetName(text);
    CurrentHint = Adv_AddObject(new HintBalloon, &p);
}

void AdventureGame::ShowHintWindow(int32_t x, int32_t y, int32_t slot) {
    Adv_HideHint();
    if (ScreenObject* window = Screen_New(SCREEN_HINT_WINDOW)) {
        ObjectParams p;
        p.w[1] = slot;
        p.w[2] = x;
        p.w[3] = y;
        CurrentHint = Adv_AddObject(window, &p);
    }
}

void AdventureGame::ShowNotice(const char* text, int32_t refusal) {
    Adv_HideNotice();
    if (!Config.optShowNotices)
        return;
    ObjectParams p;
    p.w[8] = refusal ? DD_PackColor(240, 0, 0) : UiColours[6];
    p.SetName(text ? text : "");
    Adv_AddObject(new NoticeLine, &p);
    Host_Trace("notice",
               std::string(refusal ? "red " : "green ") + Host_SjisToUtf8(text ? text : ""));
}

// ---------------------------------------------------------------------------
// A line of the script.

void AdventureGame::ShowMessage(uint32_t speaker, int32_t face, const char* name, const char* text,
                                int32_t kind) {
    if (!name)
        name = "";
    if (!text)
        text = "";
    Host_Trace("msg", std::to_string(speaker) + " " + std::to_string(face) + " " +
                          Host_SjisToUtf8(name) + "|" + Host_SjisToUtf8(text));
    if (face >= STANDINFO_COUNT) {
        Sys_DebugPrint("ShowMessage: face %d is out of range; no face", face);
        face = -1;
    }
    if (face < 0)
        face = -1;
    // The colour and the voice switch of a speaker out of range are those
    // of speaker 0.
    const int32_t who = speaker < kSpeakerCount ? static_cast<int32_t>(speaker) : 0;
    const uint16_t colour = Config.nameColour[who];

    // 1.
    ClearMessage();
    // An icon with the same face stays up and is not faded in anew. For another face, or none, the
    // slot is emptied here, which is what lets step 4 make a new icon.
    if (face != Save.msgFace)
        Adv_HideFaceIcon();

    if (MessageWindowObj) {
        // 2. The text beside the window's frame, with room for the face.
        int32_t tx = MessageWindowObj->x + 36;
        const int32_t ty = MessageWindowObj->y + 19;
        int32_t width = 550;
        // The text gives up the 72 pixels it moves right, so its right edge stays: 36 + 550 and
        // 108 + 478 both end 586 pixels from the window's x.
        if (face >= 0) {
            width = 478;
            tx += 72;
        }
        MessageTextObj = Adv_AddText(tx, ty, colour, kind, width, who, text);

        // 3. The name on its plate.
        if (name[0] != '\0' && MessageWindowObj->kind == 0) {
            Adv_ShowNameWindow();
            if (NameTextObj && AsText(NameTextObj)->text != name)
                Adv_HideNameText();
            if (!NameTextObj) {
                // The width is reckoned from the byte count at 9 pixels a byte, so a two-byte
                // character takes 18. A name of 8 bytes is 72 wide and starts at 118 - 36 = 82.
                const int32_t length = static_cast<int32_t>(std::strlen(name));
                NameTextObj = Adv_AddText(kPlateX - length * 9 / 2, kNameY, colour, TEXT_NAME,
                                          width, who, name);
            }
        } else {
            Adv_HideNameWindow();
            Adv_HideNameText();
        }

        // 4. The speaker's face, and the standing pictures of the same
        // character in that expression.
        if (face >= 0 && !FaceIconObj) {
            for (int32_t slot = 0; slot < STAND_SLOT_COUNT; ++slot) {
                StandPictureBase* stand = StandSlots[slot];
                if (!stand || stand->kind == face || !SameCharacter(stand->kind, face))
                    continue;
                // A change that can be seen cross-fades in place. Otherwise a finished picture
                // replaces the old one, and Kill has to come first because it takes the old
                // picture out of the slot the new one enters.
                if (Adv_StandChangesVisible()) {
                    stand->ChangeTo(face, Adv_TimeToFrames(kExpressionTime));
                } else {
                    stand->Kill();
                    if (StandPictureBase* now = Adv_CreateStandPicture(slot, face, 0))
                        now->FinishTransition();
                }
                Save.standKind[slot] = face;
            }
            MakeFaceIcon(face);
        }
    } else {
        // 5. Without a window the text stands centred on y 224.
        MessageTextObj = Adv_AddText(20, 200, colour, kind, 620, who, text);
        if (TextObject* t = AsText(MessageTextObj)) {
            // The height is known only once the text object exists, so the y of 200 is
            // provisional: a height of 60 moves the text to 224 - 30 = 194.
            const int32_t h = t->image ? t->image->Height() : t->GetTextHeight();
            t->SetPos(t->x, 224 - h / 2);
        }
    }

    // 6.
    Save.msgSpeaker = speaker;
    // The face is stored as corrected above, the speaker as given even when out of range. The next
    // ShowMessage compares its face with this one to decide whether the icon stays.
    Save.msgFace = face;
    CopyCut(Save.msgName, sizeof Save.msgName, name);
    CopyCut(Save.msgText, sizeof Save.msgText, text);
}

void AdventureGame::UpdateMessage() {
    // 1.
    TextObject* text = AsText(MessageTextObj);
    if (!text)
        return;

    // 2. A rule line under each line as its first glyph comes up.
    if (MessageWindowObj && MessageWindowObj->state == 1) {
        while (text->GetRevealLine() >= ruleLineCount) {
            const int32_t bottom = text->GetLineY(ruleLineCount);
            if (ruleLineCount < RULE_LINE_SLOTS && bottom != 0) {
                ObjectParams p;
                p.w[3] = bottom + 2;
                RuleLines[ruleLineCount] = Adv_AddObject(new MessageRuleLine, &p);
            }
            ++ruleLineCount;
        }
    }

    // 3. Normal play, auto and skip mode, and the game-over menu.
    const uint32_t st = SystemState;
    if (st != SYS_NORMAL && st != SYS_AUTO && st != SYS_SKIP && st != 0x80000)
        return;

    // 4. Auto mode, or a text that ends by itself ("@a").
    bool autoDue = false;
    if (st == SYS_AUTO || (ScriptWaitState & 0x10)) {
        if (!text->voiceStarted) {
            // Counting starts once the last glyph has begun to appear, and the wait grows with the
            // bytes of the text: 40 bytes at autoSpeed 12 give 140 * 20 / 20 + 1 = 141 calls. A
            // higher autoSpeed shortens it.
            if (text->IsLastGlyphStarted()) {
                const int64_t due =
                    (static_cast<int64_t>(text->text.size()) + 100) * (32 - Config.autoSpeed) / 20 +
                    1;
                if (++autoCounter >= due) {
                    autoDue = true;
                    autoCounter = 0;
                }
            }
        } else if (!Adv_VoicePlaying()) {
            autoDue = true;
            autoCounter = 0;
        }
    }

    // 5.
    bool advance;
    const bool input = ((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow()) ||
                       (GameInput.pressed & BTN_A) || wheelStep < 0;
    // The order decides. Skipping overrides everything; input that is hovered over or already
    // consumed falls through, so auto mode can still advance. In wait state 0x20 autoDue is not
    // looked at: the voice must have stopped or passed voiceWaitTime, in hundredths of a second,
    // so 150 means 1500 ms.
    if (SkipFlag)
        advance = true;
    else if (input && !hovered && !InputConsumed)
        advance = true;
    else if (ScriptWaitState == 0x20)
        advance = !Adv_VoicePlaying() || Adv_VoicePositionMs() > 10 * text->voiceWaitTime;
    else
        advance = autoDue;
    if (!advance)
        return;

    // 6.
    if (text->Advance() != 1)
        return;
    // Reached only when Advance returned 1. The message goes with its name and face, while the
    // window and the name plate stay for the next line. For 0x8 the script runs on with the text
    // left standing.
    if (ScriptWaitState & (WAIT_MESSAGE | 0x10)) {
        Adv_SetWaitState(WAIT_RUNNING);
        if (Adv_VoicePlaying() && Config.optStopVoiceOnAdvance)
            Adv_StopVoice();
        ClearMessage();
        Adv_HideNameText();
        Adv_HideFaceIcon();
    } else if (ScriptWaitState & 0x8) {
        Adv_SetWaitState(WAIT_RUNNING);
    }
}

// ---------------------------------------------------------------------------
// "@h".

void Adv_ChangeExpression(const char* code) {
    if (!FaceIconObj || !code)
        return;
    const int32_t shown = FaceIconObj->kind;
    if (shown < 0 || shown >= STANDINFO_COUNT)
        return;
    const int32_t character = StandInfo[shown].character;
    int32_t first = shown;
    // The records of one character have to stand together in the table: the search walks back to
    // the start of the run, then forward to its end, and takes the first match. If 10 to 14 are
    // one character and 12 is shown, 10 is tried first.
    while (first > 0 && StandInfo[first - 1].character == character)
        --first;
    // At most six bytes are read, so code needs no terminator after them, and an expression name
    // longer than six bytes never matches.
    const std::string wanted(code, strnlen(code, 6));
    for (int32_t record = first;
         record < STANDINFO_COUNT && StandInfo[record].character == character; ++record) {
        if (ExpressionPart(StandInfo[record]) != wanted)
            continue;
        Adv_HideFaceIcon();
        for (int32_t slot = 0; slot < STAND_SLOT_COUNT; ++slot) {
            StandPictureBase* stand = StandSlots[slot];
            if (!stand || stand->kind == record || !SameCharacter(stand->kind, record))
                continue;
            stand->ChangeTo(record, Adv_TimeToFrames(kExpressionTime));
            Save.standKind[slot] = record;
        }
        MakeFaceIcon(record);
        return;
    }
}

// ---------------------------------------------------------------------------
// The message group.

void Adv_HideMessageGroup() {
    ScreenObject* const group[] = {MessageWindowObj, MessageTextObj, NameWindowObj, NameTextObj,
                                   FaceIconObj};
    for (ScreenObject* obj : group)
        if (obj)
            obj->Hide();
    for (ScreenObject* line : RuleLines)
        if (line)
            line->Hide();
    if (CurrentChoiceList)
        CurrentChoiceList->Hide();
    if (CurrentSelectMap)
        CurrentSelectMap->Hide();
}

void Adv_ShowMessageGroup() {
    ScreenObject* const group[] = {MessageWindowObj, NameWindowObj, CurrentChoiceList,
                                   CurrentSelectMap};
    for (ScreenObject* obj : group)
        if (obj)
            obj->Show();
}

bool Adv_ShowMessageGroupText() {
    // A hidden window stays in state 4 until Adv_ShowMessageGroup reopens it, so that call comes
    // first. Once this has returned true the caller should stop calling: another Show would start
    // the rule lines growing from zero again.
    if (MessageWindowObj && MessageWindowObj->state != 1)
        return false;
    ScreenObject* const group[] = {MessageTextObj, NameTextObj, FaceIconObj};
    for (ScreenObject* obj : group)
        if (obj)
            obj->Show();
    for (ScreenObject* line : RuleLines)
        if (line)
            line->Show();
    return true;
}

// The registry of the screen classes that the layer above the adventure
// engine provides, and the pointers those screens keep current.
#include "adv/screenclasses.h"

#include <cstring>
#include <set>
#include <string>

#include "platform/io/debug.h"

BackgroundBase* CurrentBackground = nullptr;
ScreenObject* CurrentTitle = nullptr;
ScreenObject* CurrentGameOver = nullptr;
ScreenObject* CurrentSelectMap = nullptr;
ScreenObject* CurrentChoiceList = nullptr;
ScreenObject* CurrentSelectCharacter = nullptr;
ScreenObject* CurrentChapterTitle = nullptr;
ExtraModeBase* CurrentExtraMode = nullptr;
ScreenObject* SaveBarObject = nullptr;
ScreenObject* SystemBarObject = nullptr;
ScreenObject* ConfigMenuObject = nullptr;
ScreenObject* SpeedLinesObject = nullptr;
ScreenObject* FocusLinesObject = nullptr;
int32_t ConfirmResult = 0;
int32_t ReplayScene = -1;

namespace {

// Indexed by ScreenClassId, so the order here must follow the enum: ten command screens take 0 to
// 9, the picture kinds 10 to 24, and SCREEN_BACKGROUND is therefore 25, "BackgroundImage". A name
// too many does not compile, but a forgotten one leaves a null pointer at the end and shifts the
// names after the gap.
const char* const kClassNames[SCREEN_CLASS_COUNT] = {
    "Title",          "GameOver",        "MovieScene",       "SelectMapScreen",
    "ChoiceList",     "SelectCharacter", "ChapterTitle",     "EyeCatch",
    "TrialResult",    "ExitPicture",     "StaffAniKeeper",   "StaffRollPage",
    "StaffRollLine",  "StaffPictureA",   "StaffPictureB",    "StaffPictureC",
    "CinemaBars",     "StaffEffect",     "Ending1Scene",     "Ending1Particle",
    "Ending2Scene",   "Ending3Scene",    "Ending1Emitter",   "ClimaxPicture",
    "VisualClimax",   "BackgroundImage", "FadeTransition",   "SlideTransition",
    "PushTransition", "ZoomFade",        "FilterTransition", "FilterCrossFade",
    "BoxFade",        "SaveBar",         "SystemBar",        "ConfigMenu",
    "SpeedLines",     "FocusLines",      "WazaGauge",        "ExpGauge",
    "NameWindow",     "HintWindow",      "ConfirmDialog",    "CaptionLabel",
    "ScrollBar",      "ExtraMode",       "SaveSlotButton",
};

// Filled during static initialisation by the registrars of the classes, so
// the table must not depend on the order in which translation units start:
// a function-local table is made on first use.
ScreenMaker* Makers() {
    // Static storage starts as zeros, so an id without a registrar reads as a null maker.
    static ScreenMaker makers[SCREEN_CLASS_COUNT] = {};
    return makers;
}

std::set<std::string>& ReportedOnce() {
    static std::set<std::string> reported;
    return reported;
}

}  // namespace

const char* Screen_ClassName(int32_t id) {
    if (id < 0 || id >= SCREEN_CLASS_COUNT)
        return "?";
    return kClassNames[id];
}

ScreenMaker Screen_Register(int32_t id, ScreenMaker maker) {
    if (id < 0 || id >= SCREEN_CLASS_COUNT)
        return nullptr;
    // The old maker is handed back so that a caller can put a replacement in for a while and
    // restore it with a second call.
    ScreenMaker old = Makers()[id];
    Makers()[id] = maker;
    return old;
}

ScreenObject* Screen_New(int32_t id) {
    if (id < 0 || id >= SCREEN_CLASS_COUNT) {
        Sys_DebugPrint("Screen_New: no screen class %d", id);
        return nullptr;
    }
    ScreenMaker maker = Makers()[id];
    // A maker that itself returns null is treated like a missing one. The new object belongs to
    // the caller and is not yet initialised; ObjectManager::Add does that and takes it over.
    ScreenObject* obj = maker ? maker() : nullptr;
    if (!obj)
        Adv_NotBuilt(kClassNames[id]);
    return obj;
}

void Adv_NotBuilt(const char* name) {
    Sys_DebugPrint("not built yet: %s", name);
}

void Adv_NotBuiltOnce(const char* name) {
    // insert reports true in second only when the text was not yet in the set. The set keeps its
    // own copy of the name, so equal texts at different addresses count as one.
    if (ReportedOnce().insert(name).second)
        Adv_NotBuilt(name);
}

void Adv_ResetNotBuiltOnce() {
    ReportedOnce().clear();
}

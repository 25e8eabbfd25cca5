// The step settings dialog of the animation-process editor and the wait
// computation of the sprite multiple set.
//
// The step dialog keeps one working parameter block per kind for as long as
// it is open, so that switching kinds back and forth keeps what was typed;
// only OK moves the chosen kind's block into the step. The sprite, sound
// effect and voice kinds have editors of their own: choosing one hands over
// to that editor and closes this dialog.
#include "tool/procdlg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/procdata.h"
#include "engine/process.h"
#include "platform/io/debug.h"
#include "tool/dlg.h"
#include "tool/movectx.h"
#include "tool/pickers.h"
#include "tool/toolrefs.h"

namespace {

constexpr int32_t DLG_STEP = 207;
// The kind radio buttons: kind k is control 1200 + k.
constexpr int32_t ID_KIND_FIRST = 1200;

// The kind pages (0: the kind has an editor of its own, or no page yet).
constexpr std::array<int32_t, PROC_KIND_COUNT> kPageTemplates = {
    0, 221, 229, 222, 230, 267, 0, 0, 216, 217, 286,
};

// Controls of the pages.
constexpr int32_t ID_VALUE = 1000;  // WAIT ｳｪｲﾄ, LOOP 戻るﾘｽﾄ番号, JUMP 飛ぶ数
constexpr int32_t ID_LOOP_COUNTED = 1001;
constexpr int32_t ID_LOOP_ENDLESS = 1002;
constexpr int32_t ID_LOOP_COUNT = 1003;

struct StepDlgState {
    ProcessStep* step = nullptr;
    int32_t index = 0;  // the step's index in its channel
    uint32_t kind = 0;  // the chosen kind
    std::array<ProcessStep, PROC_KIND_COUNT> work{};
    std::array<HostDlg*, PROC_KIND_COUNT> pages{};
    HostDlg* dlg = nullptr;
};

bool ValidKind(uint32_t kind) {
    return kind < PROC_KIND_COUNT;
}

bool HasEditor(uint32_t kind) {
    return kind == PROC_SPRITE || kind == PROC_WAVE || kind == PROC_VOICE;
}

// Every working block with its kind's defaults, the step's own kind with a
// copy of the step's block. 0 when memory ran out.
int InitWork(StepDlgState* s) {
    for (uint32_t k = 0; k < PROC_KIND_COUNT; ++k)
        if (!Proc_InitStep(&s->work[k], k, 0))
            return 0;
    if (ValidKind(s->step->kind) && s->step->params)
        return Proc_CopyStep(&s->work[s->step->kind], s->step);
    return 1;
}

void FreeWork(StepDlgState* s) {
    for (ProcessStep& w : s->work) {
        ToolRefs_DropOwner(w.params);
        Proc_FreeStep(&w);
    }
}

// The step takes the chosen kind and that kind's working block itself (not
// a copy: the pickers keep their loads under the block they were given).
// Its former block goes with the working blocks.
void Apply(StepDlgState* s) {
    ProcessStep& w = s->work[s->kind];
    const ProcessStep old = *s->step;
    s->step->kind = s->kind;
    s->step->params = w.params;
    // The working slot now holds the former block, freed as the kind it is.
    w = old;
}

template <typename T>
T* Work(StepDlgState* s, uint32_t kind) {
    return static_cast<T*>(s->work[kind].params);
}

constexpr int32_t UNSET = -999;
constexpr int32_t BG_OFF = -998;

bool IsSet(int64_t v) {
    return v != UNSET;
}

void ShowInt(HostDlg* page, int32_t id, int64_t value, bool enabled) {
    Dlg_SetInt(page, id, value);
    HostDlg_Enable(page, id, enabled);
}

// A box that sets a value, its field, the small box of its upper value and
// the upper value's field (controls base to base + 3).
void ShowRange(HostDlg* page, int32_t base, int64_t value, int64_t upper) {
    HostDlg_SetCheck(page, base, IsSet(value));
    ShowInt(page, base + 1, value, IsSet(value));
    HostDlg_SetCheck(page, base + 2, IsSet(upper));
    HostDlg_Enable(page, base + 2, IsSet(value));
    ShowInt(page, base + 3, upper, IsSet(value) && IsSet(upper));
}

void CheckRadios(HostDlg* page, int32_t first, int32_t count, int32_t chosen) {
    for (int32_t i = 0; i < count; ++i)
        HostDlg_SetCheck(page, first + i, i == chosen);
}

// The start or end value of a BG pair (0 x scroll, 1 y scroll, 2
// brightness, 3 scale).
int32_t* BgValue(ProcBg* b, int32_t pair, bool end) {
    switch (pair) {
        case 0:
            return end ? &b->aheadXTo : &b->aheadXFrom;
        case 1:
            return end ? &b->aheadYTo : &b->aheadYFrom;
        case 2:
            return end ? &b->brightTo : &b->brightFrom;
        default:
            return end ? &b->zoomTo : &b->zoomFrom;
    }
}

// ATTR's four initial (end false) or final values: alpha, R, G, B.
std::array<int32_t*, 4> AttrValues(ProcAttr* a, bool end) {
    if (end)
        return {&a->levelTo, &a->redTo, &a->greenTo, &a->blueTo};
    return {&a->levelFrom, &a->redFrom, &a->greenFrom, &a->blueFrom};
}

const AttrModeRow* AttrRowOf(const ProcAttr* a) {
    return a->mode >= 0 && a->mode < ATTR_MODE_COUNT ? &AttrModes[a->mode] : nullptr;
}

void RefreshAttr(HostDlg* page, ProcAttr* a) {
    const AttrModeRow* row = AttrRowOf(a);
    CheckRadios(page, 1000, ATTR_MODE_COUNT, a->mode);
    Dlg_SetInt(page, 1030, a->steps);
    const uint8_t kind = row ? row->valueKind : uint8_t(ATTR_VALUE_NONE);
    for (int end = 0; end < 2; ++end) {
        const int32_t base = end ? 1050 : 1040;
        const std::array<int32_t*, 4> v = AttrValues(a, end != 0);
        const bool on = IsSet(*v[0]) || IsSet(*v[1]) || IsSet(*v[2]) || IsSet(*v[3]);
        HostDlg_SetCheck(page, base, on);
        for (int32_t i = 0; i < 4; ++i) {
            const bool used = i == 0 ? kind == ATTR_VALUE_LEVEL : kind == ATTR_VALUE_COLOUR;
            ShowInt(page, base + 1 + i, *v[i], on && used);
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "範囲  0 ～ %d", row ? row->maximum : 0);
    HostDlg_SetText(page, 1060, text);
}

void RefreshBg(HostDlg* page, ProcBg* b) {
    Dlg_SetInt(page, 1000, b->steps);
    for (int32_t p = 0; p < 4; ++p) {
        const int32_t base = 1010 + 10 * p;
        const int32_t from = *BgValue(b, p, false), to = *BgValue(b, p, true);
        const bool group = from != BG_OFF;
        const bool start = group && IsSet(from);
        HostDlg_SetCheck(page, base, group);
        HostDlg_SetCheck(page, base + 1, start);
        HostDlg_Enable(page, base + 1, group);
        ShowInt(page, base + 2, from, start);
        HostDlg_SetCheck(page, base + 3, IsSet(to));
        HostDlg_Enable(page, base + 3, group);
        ShowInt(page, base + 4, to, group && IsSet(to));
    }
    HostDlg_SetCheck(page, 1050, b->blur != 0);
}

void RefreshPage(StepDlgState* s, uint32_t kind) {
    HostDlg* page = ValidKind(kind) ? s->pages[kind] : nullptr;
    if (!page)
        return;
    switch (kind) {
        case PROC_ZOOM: {
            const ProcZoom* z = Work<ProcZoom>(s, kind);
            HostDlg_SetCheck(page, 1000, z->flags & 1);
            ShowRange(page, 1010, z->from, z->fromMax);
            ShowRange(page, 1020, z->to, z->toMax);
            Dlg_SetInt(page, 1031, z->steps);
            HostDlg_SetCheck(page, 1032, IsSet(z->stepsMax));
            ShowInt(page, 1033, z->stepsMax, IsSet(z->stepsMax));
            break;
        }
        case PROC_ATTR:
            RefreshAttr(page, Work<ProcAttr>(s, kind));
            break;
        case PROC_YURE: {
            const ProcYure* y = Work<ProcYure>(s, kind);
            for (int32_t bit = 0; bit < 8; ++bit)
                HostDlg_SetCheck(page, 1000 + bit, (y->unread >> bit) & 1);
            CheckRadios(page, 1010, 4, y->mode - 1);
            HostDlg_SetCheck(page, 1020, IsSet(y->ampFrom));
            ShowInt(page, 1021, y->ampFrom, IsSet(y->ampFrom));
            HostDlg_SetCheck(page, 1030, IsSet(y->ampTo));
            ShowInt(page, 1031, y->ampTo, IsSet(y->ampTo));
            ShowInt(page, 1040, y->steps, IsSet(y->steps));
            HostDlg_SetCheck(page, 1041, IsSet(y->stepsMax));
            ShowInt(page, 1042, y->stepsMax, IsSet(y->stepsMax));
            break;
        }
        case PROC_BG:
            RefreshBg(page, Work<ProcBg>(s, kind));
            break;
        case PROC_FRAME: {
            const ProcFrame* f = Work<ProcFrame>(s, kind);
            Dlg_SetInt(page, 1000, f->frames);
            CheckRadios(page, 1010, 4, f->fromMode);
            Dlg_SetInt(page, 1014, f->from);
            CheckRadios(page, 1020, 4, f->toMode);
            Dlg_SetInt(page, 1024, f->to);
            Dlg_SetInt(page, 1030, f->susceptibility);
            break;
        }
        case PROC_WAIT:
            Dlg_SetInt(page, ID_VALUE, Work<ProcWait>(s, kind)->steps);
            break;
        case PROC_LOOP: {
            const ProcLoop* l = Work<ProcLoop>(s, kind);
            Dlg_SetInt(page, ID_VALUE, l->target);
            HostDlg_SetCheck(page, ID_LOOP_COUNTED, l->count != -1);
            HostDlg_SetCheck(page, ID_LOOP_ENDLESS, l->count == -1);
            Dlg_SetInt(page, ID_LOOP_COUNT, l->count);
            HostDlg_Enable(page, ID_LOOP_COUNT, l->count != -1);
            break;
        }
        case PROC_JUMP:
            Dlg_SetInt(page, ID_VALUE, Work<ProcJump>(s, kind)->n);
            break;
        default:
            break;
    }
}

bool Checked(HostDlg* page, int32_t id) {
    return HostDlg_GetCheck(page, id) != 0;
}

template <typename T>
void SetOrClear(HostDlg* page, int32_t id, T* field, int64_t on, int64_t off) {
    *field = static_cast<T>(Checked(page, id) ? on : off);
}

int OnZoom(HostDlg* page, ProcZoom* z, int32_t id, uint32_t code) {
    if (code == EN_CHANGE) {
        int16_t* const fields[] = {&z->from, &z->fromMax, &z->to, &z->toMax};
        const int32_t ids[] = {1011, 1013, 1021, 1023};
        for (int i = 0; i < 4; ++i)
            if (id == ids[i])
                Dlg_GetInt(page, id, 1, -32768, 32767, fields[i]);
        if (id == 1031)
            Dlg_GetInt(page, id, 1, 1, 32767, &z->steps);
        if (id == 1033)
            Dlg_GetInt(page, id, 1, 1, 32767, &z->stepsMax);
        return 1;
    }
    switch (id) {
        case 1000:
            z->flags = Checked(page, id) ? (z->flags | 1u) : (z->flags & ~1u);
            break;
        case 1010:
            SetOrClear(page, id, &z->from, 256, UNSET);
            break;
        case 1012:
            SetOrClear(page, id, &z->fromMax, z->from, UNSET);
            break;
        case 1020:
            SetOrClear(page, id, &z->to, 256, UNSET);
            break;
        case 1022:
            SetOrClear(page, id, &z->toMax, z->to, UNSET);
            break;
        case 1032:
            SetOrClear(page, id, &z->stepsMax, z->steps, UNSET);
            break;
        default:
            return 0;
    }
    return 1;
}

int OnAttr(HostDlg* page, ProcAttr* a, int32_t id, uint32_t code) {
    if (code == EN_CHANGE) {
        if (id == 1030)
            Dlg_GetInt(page, id, 1, 1, 32767, &a->steps);
        for (int end = 0; end < 2; ++end) {
            const int32_t base = end ? 1051 : 1041;
            if (id >= base && id < base + 4)
                Dlg_GetInt(page, id, 1, -32768, 32767, AttrValues(a, end != 0)[id - base]);
        }
        return 1;
    }
    if (id >= 1000 && id < 1000 + ATTR_MODE_COUNT) {
        a->mode = id - 1000;
        return 1;
    }
    if (id == 1040 || id == 1050) {
        for (int32_t* v : AttrValues(a, id == 1050))
            *v = Checked(page, id) ? 0 : UNSET;
        return 1;
    }
    return 0;
}

int OnYure(HostDlg* page, ProcYure* y, int32_t id, uint32_t code) {
    if (code == EN_CHANGE) {
        int32_t* const fields[] = {&y->ampFrom, &y->ampTo, &y->steps, &y->stepsMax};
        const int32_t ids[] = {1021, 1031, 1040, 1042};
        for (int i = 0; i < 4; ++i)
            if (id == ids[i])
                Dlg_GetInt(page, id, 1, -32768, 32767, fields[i]);
        return 1;
    }
    if (id >= 1000 && id < 1008) {
        const uint32_t bit = 1u << (id - 1000);
        y->unread = Checked(page, id) ? (y->unread | bit) : (y->unread & ~bit);
    } else if (id >= 1010 && id < 1014) {
        y->mode = id - 1010 + 1;
    } else if (id == 1020) {
        SetOrClear(page, id, &y->ampFrom, 256, UNSET);
    } else if (id == 1030) {
        SetOrClear(page, id, &y->ampTo, 256, UNSET);
    } else if (id == 1041) {
        SetOrClear(page, id, &y->stepsMax, y->steps, UNSET);
    } else {
        return 0;
    }
    return 1;
}

int OnBg(HostDlg* page, ProcBg* b, int32_t id, uint32_t code) {
    if (id == 1000 && code == EN_CHANGE) {
        Dlg_GetInt(page, id, 0, 1, 9999, &b->steps);
        return 1;
    }
    if (id == 1050) {
        b->blur = Checked(page, id) ? 1 : 0;
        return 1;
    }
    const int32_t pair = (id - 1010) / 10, at = (id - 1010) % 10;
    if (id < 1010 || pair > 3 || at > 4)
        return 0;
    int32_t* from = BgValue(b, pair, false);
    int32_t* to = BgValue(b, pair, true);
    if (code == EN_CHANGE) {
        if (at == 2 || at == 4)
            Dlg_GetInt(page, id, 1, -9999, 9999, at == 2 ? from : to);
        return 1;
    }
    if (at == 0)
        SetOrClear(page, id, from, UNSET, BG_OFF);
    else if (at == 1)
        SetOrClear(page, id, from, 0, UNSET);
    else if (at == 3)
        SetOrClear(page, id, to, 0, UNSET);
    return 1;
}

int OnFrame(HostDlg* page, ProcFrame* f, int32_t id, uint32_t code) {
    if (code == EN_CHANGE) {
        if (id == 1000)
            Dlg_GetInt(page, id, 1, 1, 9999, &f->frames);
        else if (id == 1014 || id == 1024)
            Dlg_GetInt(page, id, 1, -9999, 9999, id == 1014 ? &f->from : &f->to);
        else if (id == 1030)
            Dlg_GetInt(page, id, 1, -9999, 9999, &f->susceptibility);
        return 1;
    }
    if (id >= 1010 && id < 1014)
        f->fromMode = (uint8_t)(id - 1010);
    else if (id >= 1020 && id < 1024)
        f->toMode = (uint8_t)(id - 1020);
    else
        return 0;
    return 1;
}

// A page's edit or button; 1 handled.
int OnPageCommand(StepDlgState* s, uint32_t kind, HostDlg* page, int32_t id, uint32_t code) {
    int handled = 0;
    switch (kind) {
        case PROC_ZOOM:
            handled = OnZoom(page, Work<ProcZoom>(s, kind), id, code);
            break;
        case PROC_ATTR:
            handled = OnAttr(page, Work<ProcAttr>(s, kind), id, code);
            break;
        case PROC_YURE:
            handled = OnYure(page, Work<ProcYure>(s, kind), id, code);
            break;
        case PROC_BG:
            handled = OnBg(page, Work<ProcBg>(s, kind), id, code);
            break;
        case PROC_FRAME:
            handled = OnFrame(page, Work<ProcFrame>(s, kind), id, code);
            break;
        default:
            break;
    }
    if (handled) {
        // Only buttons change what other controls show; a typed number
        // stays as typed.
        if (code == BN_CLICKED)
            RefreshPage(s, kind);
        return 1;
    }
    if (kind == PROC_WAIT && id == ID_VALUE && code == EN_CHANGE) {
        Dlg_GetInt(page, id, 1, 1, 32767, &Work<ProcWait>(s, kind)->steps);
        return 1;
    }
    if (kind == PROC_JUMP && id == ID_VALUE && code == EN_CHANGE) {
        Dlg_GetInt(page, id, 1, 1, 32767, &Work<ProcJump>(s, kind)->n);
        return 1;
    }
    if (kind != PROC_LOOP)
        return 0;
    ProcLoop* l = Work<ProcLoop>(s, kind);
    if (id == ID_VALUE && code == EN_CHANGE) {
        // At step 0 the range is 0..-1, which stores -1.
        Dlg_GetInt(page, id, 1, 0, s->index - 1, &l->target);
        return 1;
    }
    if (id == ID_LOOP_COUNT && code == EN_CHANGE) {
        Dlg_GetInt(page, id, 1, 2, 32767, &l->count);
        return 1;
    }
    if ((id == ID_LOOP_COUNTED || id == ID_LOOP_ENDLESS) && code == BN_CLICKED) {
        l->count = id == ID_LOOP_COUNTED ? 2 : -1;
        RefreshPage(s, kind);
        return 1;
    }
    return 0;
}

intptr_t PageProc(HostDlg* page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        HostDlg_SetUser(page, lParam);
        return 1;
    }
    auto* s = reinterpret_cast<StepDlgState*>(HostDlg_User(page));
    if (!s || message != DLG_COMMAND)
        return 0;
    const int32_t tpl = HostDlg_TemplateOf(page);
    for (uint32_t k = 0; k < PROC_KIND_COUNT; ++k)
        if (kPageTemplates[k] == tpl)
            return OnPageCommand(s, k, page, (int32_t)(wParam & 0xFFFF), (uint32_t)(wParam >> 16));
    return 0;
}

void CheckKind(StepDlgState* s) {
    for (uint32_t k = 0; k < PROC_KIND_COUNT; ++k)
        HostDlg_SetCheck(s->dlg, ID_KIND_FIRST + (int32_t)k, k == s->kind);
}

void ShowKindPage(StepDlgState* s) {
    if (!ValidKind(s->kind) || !s->pages[s->kind])
        return;
    RefreshPage(s, s->kind);
    HostDlg_ShowPage(s->pages[s->kind]);
}

// The kinds with an editor of their own. Sprite: the multiple set inserts
// its steps, the step stays. Sound effect and voice: the picker edits the
// chosen kind's working block, which the step takes only on the picker's
// OK. Returns 1 when the editor ended with OK, 0 when it was cancelled.
int Handover(StepDlgState* s, HostDlg* owner) {
    switch (s->kind) {
        case PROC_SPRITE:
            return SprMultiDlg_Run(owner);
        case PROC_WAVE:
            if (!Tool_PickSe(owner, Work<SeChoice>(s, PROC_WAVE)))
                return 0;
            break;
        case PROC_VOICE:
            if (!Tool_PickVoices(owner, Work<VoiceChoice>(s, PROC_VOICE)))
                return 0;
            break;
        default:
            return 0;
    }
    Apply(s);
    return 1;
}

intptr_t StepDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        auto* s = reinterpret_cast<StepDlgState*>(lParam);
        s->dlg = dlg;
        for (uint32_t k = 0; k < PROC_KIND_COUNT; ++k)
            if (kPageTemplates[k])
                s->pages[k] = HostDlg_CreateChild(kPageTemplates[k], dlg, PageProc, lParam);
        CheckKind(s);
        ShowKindPage(s);
        return 1;
    }
    auto* s = reinterpret_cast<StepDlgState*>(HostDlg_User(dlg));
    if (!s || message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (id == DLG_IDOK) {
        if (ValidKind(s->kind))
            Apply(s);
        HostDlg_EndModal(dlg, 1);
        return 1;
    }
    if (id == DLG_IDCANCEL) {
        HostDlg_EndModal(dlg, 0);
        return 1;
    }
    if (code != BN_CLICKED || id < ID_KIND_FIRST || id >= ID_KIND_FIRST + (int32_t)PROC_KIND_COUNT)
        return 0;
    const uint32_t before = s->kind;
    s->kind = (uint32_t)(id - ID_KIND_FIRST);
    if (!HasEditor(s->kind)) {
        ShowKindPage(s);
        return 1;
    }
    const int ok = Handover(s, dlg);
    if (s->kind == PROC_SPRITE || ok) {
        HostDlg_EndModal(dlg, ok);
        return 1;
    }
    // A cancelled picker leaves the dialog on the kind it had.
    s->kind = before;
    CheckKind(s);
    return 1;
}

}  // namespace

int StepDlg_Run(HostDlg* owner) {
    ProcessStep* step = MoveContext.procSteps.current;
    if (!step)
        return 0;
    StepDlgState s;
    s.step = step;
    s.index = MoveContext.procSteps.row;
    s.kind = step->kind;
    int result = 0;
    if (!InitWork(&s)) {
        Sys_DebugPrint("StepDlg: no memory for the working blocks; the step is kept");
    } else if (HasEditor(s.kind)) {
        // A step of a kind with its own editor goes straight to it.
        result = Handover(&s, owner);
    } else {
        result = HostDlg_RunModal(DLG_STEP, owner, StepDlgProc, reinterpret_cast<intptr_t>(&s)) == 1
                     ? 1
                     : 0;
    }
    FreeWork(&s);
    return result;
}

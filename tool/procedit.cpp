// The animation-process editor: the window with its eight channel pages,
// the row texts of every step kind, and the page commands.
#include "tool/procedit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/database.h"
#include "tool/frame.h"
#include "tool/movectx.h"
#include "tool/movewin.h"
#include "tool/preview.h"
#include "tool/procdlg.h"

namespace {

// A page index doubles as the index into a block's procs, and RefreshPage also compares it with
// step kinds, so pages, channels and kinds share one order.
constexpr int32_t PAGE_COUNT = PROC_LIST_COUNT;
constexpr int64_t TOTAL_CAP = INT64_C(1) << 62;  // far above any shown total
// As a value this prints "↓" or "同"; as the upper end of a range it means there is no range, and
// the lower value is printed alone.
constexpr int32_t NOT_SET = -999;

// The test subtracts before anything is added, so the sum cannot overflow, and the result stays
// within 0..TOTAL_CAP and can be fed back in.
int64_t SatAdd(int64_t a, int64_t b) {
    // Both lie within 0..TOTAL_CAP.
    return a > TOTAL_CAP - b ? TOTAL_CAP : a + b;
}
int64_t SatMul(int64_t a, int64_t b) {
    // This also keeps a zero b out of the division below.
    if (a <= 0 || b <= 0)
        return 0;
    // The rounded-down quotient is exact enough: a whole number a above TOTAL_CAP / b is one whose
    // product with b passes the cap.
    return a > TOTAL_CAP / b ? TOTAL_CAP : a * b;
}

// The frames a step of a fixed duration lasts (no LOOP); negative fields
// add nothing.
int64_t OwnDuration(const ProcessStep& s) {
    // Without a parameter block there is nothing to cast, so the step counts as 0 frames.
    if (!s.params)
        return 0;
    int64_t d = 0;
    switch (s.kind) {
        case PROC_SPRITE:
            d = static_cast<const ProcSprite*>(s.params)->showSteps;
            break;
        case PROC_ZOOM:
            d = static_cast<const ProcZoom*>(s.params)->steps;
            break;
        case PROC_ATTR:
            d = static_cast<const ProcAttr*>(s.params)->steps;
            break;
        case PROC_YURE:
            d = static_cast<const ProcYure*>(s.params)->steps;
            break;
        case PROC_BG:
            d = static_cast<const ProcBg*>(s.params)->steps;
            break;
        case PROC_FRAME:
            // The low 16 bits are read as unsigned, so the bits 0xFFFF last 65535 frames, not -1.
            // ProcEd_RowCells casts the same way, which keeps the wait cell and the totals in
            // agreement.
            d = static_cast<uint16_t>(static_cast<const ProcFrame*>(s.params)->frames);
            break;
        case PROC_WAIT:
            d = static_cast<const ProcWait*>(s.params)->steps;
            break;
        // Kinds not listed take no time of their own. What a LOOP adds depends on the steps before
        // it, so ProcEd_Shape works that out.
        default:
            break;
    }
    return d > 0 ? d : 0;
}

// Null for any other kind and for a LOOP that has no block, so callers can test and read in one
// go.
const ProcLoop* AsLoop(const ProcessStep& s) {
    return s.kind == PROC_LOOP && s.params ? static_cast<const ProcLoop*>(s.params) : nullptr;
}

// The row's position is the ProcAttr mode itself, so rows cannot be reordered. paramKind decides
// which value cells AttrCells fills: the level pair, the RGB pairs or neither.
struct BlendName {
    int32_t paramKind;
    const char* name;
};
// The attribute modes by row (their parameter kind: 0 none, 1 alpha, 2 RGB).
constexpr BlendName kBlendNames[] = {
    {0, "ﾉｰﾏﾙ（透明色ON）"},
    {0, "ﾉｰﾏﾙ（透明色OFF）"},
    {0, "半透明"},
    {0, "加算（100%）"},
    {0, "加算（50%）"},
    {0, "加算（25%）"},
    {0, "減算（100%）"},
    {0, "減算（50%）"},
    {0, "減算（25%）"},
    {1, "αﾌﾞﾚﾝﾄﾞ"},
    {1, "αﾌﾞﾚﾝﾄﾞ（加算）"},
    {1, "αﾌﾞﾚﾝﾄﾞ（黒と）"},
    {2, "RGB"},
    {2, "RGB＋α"},
    {2, "RGB＋加算α"},
    {2, "塗りつぶし"},
    {1, "ﾀｲﾙﾊﾟﾀｰﾝ"},
    {1, "ﾌｪｰﾄﾞ"},
};
constexpr int32_t BLEND_COUNT = static_cast<int32_t>(sizeof kBlendNames / sizeof kBlendNames[0]);

// The attribute makes the compiler check each call's arguments against its format. It sits on a
// separate declaration because GCC does not accept it after the declarator of a definition.
void Put(ProcRowCells* out, int32_t column, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Text longer than the cell is cut and still terminated. The column is not checked, so callers
// must pass one that ProcRowCells has.
void Put(ProcRowCells* out, int32_t column, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out->cell[column], PROC_CELL_SIZE, format, args);
    va_end(args);
}

// "↓" for a value that is not set, else format.
void PutValue(ProcRowCells* out, int32_t column, int32_t v) {
    if (v == NOT_SET)
        Put(out, column, "↓");
    else
        Put(out, column, "%d", (int)v);
}

// A step with an upper bound shows both ends: 5 and 8 give "  5～  8", while 5 with NOT_SET gives "
// 5".
void PutFrames(ProcRowCells* out, int32_t from, int32_t upper) {
    if (upper != NOT_SET)
        Put(out, 2, "%3d～%3d", (int)from, (int)upper);
    else
        Put(out, 2, "%3d", (int)from);
}

// A ZOOM value: relative with its sign character, or absolute.
void PutZoom(ProcRowCells* out, int32_t column, bool relative, int32_t v, int32_t upper) {
    if (v == NOT_SET) {
        Put(out, column, "↓");
        return;
    }
    // A negative number prints its own minus, so it gets a blank here: 5 becomes "+5" and -5
    // becomes " -5". Only the relative forms use these characters.
    const char sv = v < 0 ? ' ' : '+';
    const char su = upper < 0 ? ' ' : '+';
    if (relative && upper != NOT_SET)
        Put(out, column, "%c%d～%c%d", sv, (int)v, su, (int)upper);
    else if (relative)
        Put(out, column, "%c%d", sv, (int)v);
    else if (upper != NOT_SET)
        Put(out, column, "%4d～%4d", (int)v, (int)upper);
    else
        Put(out, column, "%4d", (int)v);
}

// Mode 1 is a plain value, mode 2 a signed offset, and other modes ignore v. The offset's sign is
// written by hand and its magnitude taken as long long, so even INT32_MIN has a valid absolute
// value.
void PutFrameMode(ProcRowCells* out, int32_t column, uint8_t mode, int32_t v) {
    if (mode == 1)
        Put(out, column, "%d", (int)v);
    else if (mode == 2)
        Put(out, column, "%c%lld", v < 0 ? '-' : '+', (long long)std::llabs(v));
    else
        Put(out, column, "NOW");
}

// Names joined by "・"; a name that would bring the text to 260 characters
// or more ends it with " ...".
void JoinName(char* text, bool* stopped, const char* name) {
    // The flag outlives the call: once the text was cut short, a later, shorter name must not be
    // added behind the " ...".
    if (*stopped)
        return;
    const size_t len = std::strlen(text);
    // Lengths are bytes, not characters, and the separator counts only when a name already stands
    // before it.
    const size_t add = (len ? std::strlen("・") : 0) + std::strlen(name);
    // With 250 bytes present, a name of 10 already reaches 260 before its separator is counted, so
    // " ..." is written in its place.
    if (len + add >= 260) {
        std::snprintf(text + len, PROC_CELL_SIZE - len, " ...");
        *stopped = true;
        return;
    }
    std::snprintf(text + len, PROC_CELL_SIZE - len, "%s%s", len ? "・" : "", name);
}

// set resolves the base sprite file and launches limits the marks in the last cell; neither comes
// from the step itself.
void SpriteCells(const ProcSprite& p, const char* prefix, int32_t set, int32_t launches,
                 ProcRowCells* out) {
    Put(out, 2, "%3d", (int)p.showSteps);
    if (p.obj == -1) {
        Put(out, 3, "%s【残像】", prefix);
    } else {
        int32_t obj = p.obj;
        // The placeholder stands for the sprite file of the set being edited, so the same step can
        // name another pattern under another set. A set out of range gives -1, which leads to an
        // empty name.
        if (obj == PROC_OBJ_BASE)
            obj = set >= 0 && set < DbRoot.grpCount && DbRoot.grps ? DbRoot.grps[set].baseObj : -1;
        // Obj_PatternName answers "" for a sprite file or pattern out of range.
        Put(out, 3, "%s%s", prefix, Obj_PatternName(obj, p.anim));
    }
    // With a negative anim the cell keeps the blank it got in ProcEd_RowCells.
    if (p.anim >= 0)
        Put(out, 4, "%3d", (int)p.animStep);
    Put(out, 5, "%s", (p.flags & 1) ? "○" : "×");
    Put(out, 6, "%s", (p.flags & 2) ? "○" : "×");
    char marks[PROC_CELL_SIZE] = "";
    // At most the first 16 entries are read, however many launches the caller counts. Each pass
    // appends at the current end: entries 0, 1, 2 give "－撃初".
    for (int32_t i = 0; i < std::min<int32_t>(launches, 16); ++i) {
        const size_t len = std::strlen(marks);
        const char* m = p.launch[i] == 0   ? "－"
                        : p.launch[i] == 1 ? "撃"
                        : p.launch[i] == 2 ? "初"
                                           : "";
        std::snprintf(marks + len, sizeof marks - len, "%s", m);
    }
    Put(out, 7, "%s", marks);
}

void AttrCells(const ProcAttr& p, const char* prefix, ProcRowCells* out) {
    Put(out, 2, "%d", (int)p.steps);
    Put(out, 3, "%sATTR", prefix);
    // A mode outside the table is treated as one without parameters: its name cell stays blank and
    // the value cells get dashes.
    const int32_t kind = p.mode >= 0 && p.mode < BLEND_COUNT ? kBlendNames[p.mode].paramKind : 0;
    if (p.mode >= 0 && p.mode < BLEND_COUNT)
        Put(out, 4, "%s", kBlendNames[p.mode].name);
    if (kind == 1) {
        if (p.levelFrom == NOT_SET)
            Put(out, 5, " 同");
        else
            Put(out, 5, "%3d", (int)p.levelFrom);
        // The end value is shown only where it differs: 80 to 80 fills one cell, 0 to 80 fills
        // both.
        if (p.levelTo != p.levelFrom) {
            if (p.levelTo == NOT_SET)
                Put(out, 6, "同");
            else
                Put(out, 6, "%3d", (int)p.levelTo);
        }
    } else {
        Put(out, 5, "---");
        Put(out, 6, "---");
    }
    const int32_t from[3] = {p.redFrom, p.greenFrom, p.blueFrom};
    const int32_t to[3] = {p.redTo, p.greenTo, p.blueTo};
    // Each colour owns two neighbouring cells, start and end: red 7 and 8, green 9 and 10, blue 11
    // and 12. Cell 12 is the last of this channel's 13 columns.
    for (int32_t c = 0; c < 3; ++c) {
        if (kind != 2) {
            Put(out, 7 + 2 * c, "--");
            Put(out, 8 + 2 * c, "--");
            continue;
        }
        if (from[c] == NOT_SET)
            Put(out, 7 + 2 * c, "同");
        else
            Put(out, 7 + 2 * c, "%2d", (int)from[c]);
        if (to[c] != from[c]) {
            if (to[c] == NOT_SET)
                Put(out, 8 + 2 * c, "同");
            else
                Put(out, 8 + 2 * c, "%2d", (int)to[c]);
        }
    }
}

void WaveCells(const SeChoice& p, const char* prefix, ProcRowCells* out) {
    Put(out, 3, "%sWAVE", prefix);
    // The probability is shown for mode 0 only; the other modes get dashes.
    if (p.mode == 0)
        Put(out, 4, "%3d%%", (int)p.probability);
    else
        Put(out, 4, "---%%");
    static const char* const kModes[] = {"通常再生", "ﾙｰﾌﾟ再生", "ﾙｰﾌﾟ停止"};
    if (p.mode < 3)
        Put(out, 5, "%s", kModes[p.mode]);
    Put(out, 6, "%d", (int)p.count);
    const SeTable* se = DbRoot.se;
    // Ids that match no record give null, and the loop below skips them, so the joined text can
    // hold fewer names than the count cell says.
    auto record = [se](int32_t id) -> const SeRecord* {
        return se && se->records && id >= 0 && id < se->count ? &se->records[id] : nullptr;
    };
    bool stopped = false;
    for (int32_t i = 0; i < p.count && p.ids; ++i)
        if (const SeRecord* r = record(p.ids[i]))
            JoinName(out->cell[7], &stopped, r->name);
    // A file name is shown only for a single choice; none or several show "(割愛)". The precision
    // stops the read at the field's size, so a name that fills the field needs no terminator.
    if (p.count == 1 && p.ids) {
        if (const SeRecord* r = record(p.ids[0]))
            Put(out, 8, "%.*s", (int)sizeof r->file, r->file);
    } else {
        Put(out, 8, "(割愛)");
    }
}

void VoiceCells(const VoiceChoice& p, const char* prefix, ProcRowCells* out) {
    Put(out, 3, "%sVOICE", prefix);
    Put(out, 4, "%3d%%", (int)p.probability);
    // A negative priority means the step sets none of its own, shown as "基本".
    if (p.priority >= 0)
        Put(out, 5, "%3d", (int)p.priority);
    else
        Put(out, 5, "基本");
    Put(out, 6, "%d", (int)p.count);
    const VoiceTable* vt = DbRoot.voice;
    const VoiceGroupRecord* g =
        vt && vt->groups && p.group >= 0 && p.group < vt->count ? &vt->groups[p.group] : nullptr;
    if (g)
        Put(out, 7, "%.*s", (int)sizeof g->name, g->name);
    // Ids count within the chosen group, not over the whole voice table, so without a valid group
    // no voice can be found.
    auto voice = [g](int32_t id) -> const VoiceRecord* {
        return g && g->voices && id >= 0 && id < g->count ? &g->voices[id] : nullptr;
    };
    bool stopped = false;
    for (int32_t i = 0; i < p.count && p.ids; ++i)
        if (const VoiceRecord* v = voice(p.ids[i]))
            JoinName(out->cell[8], &stopped, v->name);
    if (p.count == 1 && p.ids) {
        if (const VoiceRecord* v = voice(p.ids[0]))
            Put(out, 9, "%.*s", (int)sizeof v->file, v->file);
    } else {
        Put(out, 9, "(割愛)");
    }
}

}  // namespace

// totals[r] is the time before step r and totals[n] that of the whole list. The extra entry serves
// the new row at the list's end, and it exists even when the list is empty.
void ProcEd_Shape(const ProcessStep* steps, int32_t count, ProcListShape* shape) {
    const int32_t n = steps && count > 0 ? count : 0;
    shape->totals.assign((size_t)n + 1, 0);
    shape->depth.assign((size_t)n + 1, 0);
    std::vector<int64_t>& t = shape->totals;
    for (int32_t r = 0; r < n; ++r) {
        int64_t d = OwnDuration(steps[r]);
        if (const ProcLoop* loop = AsLoop(steps[r])) {
            // A negative target counts as step 0. A target at or after the LOOP itself encloses
            // nothing and changes neither time nor depth.
            const int32_t from = std::max<int32_t>(loop->target, 0);
            // The body has already been counted once, so count - 1 passes are added. Steps of 10
            // and 5 followed by a LOOP of 3 to step 0 give totals 0, 10, 15 and then 15 + 2 * 15 =
            // 45. Inner loops are already contained in the difference. An endless loop (-1) adds
            // nothing.
            if (loop->count >= 2 && from < r)
                d = SatMul(loop->count - 1, t[r] - t[from]);
            if (from < r) {
                // Plus one at the target and minus one at the LOOP covers the rows from the target
                // up to, but not including, the LOOP. A LOOP at 2 to step 0 leaves 1, 0, -1, which
                // sum to depths 1, 1, 0.
                ++shape->depth[from];
                --shape->depth[r];
            }
        }
        t[r + 1] = SatAdd(t[r], d);
    }
    // The depth marks were differences: their running sum is the depth.
    int32_t running = 0;
    for (int32_t r = 0; r <= n; ++r) {
        running += shape->depth[r];
        shape->depth[r] = running;
    }
}

// Totals are summed in 64 bits and can pass the 32-bit range through nested loops; the display
// stops at INT32_MAX instead of wrapping.
int32_t ProcEd_ShownTotal(int64_t total) {
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Each number is the four shared columns plus the page's own in kPages, such as 4 + 9 = 13 for
// channel 2. A column added there must be counted here too, or RefreshPage will not fill it.
int32_t ProcEd_ColumnCount(int32_t channel) {
    static const int32_t kCounts[PAGE_COUNT] = {8, 6, 13, 6, 4, 6, 9, 10};
    return channel >= 0 && channel < PAGE_COUNT ? kCounts[channel] : 4;
}

void ProcEd_RowCells(const ProcessStep* steps, int32_t count, int32_t r, int64_t total,
                     int32_t depth, int32_t set, int32_t launches, ProcRowCells* out) {
    // RefreshPage reuses one ProcRowCells for all rows, so cells this row does not write must not
    // keep the previous row's text.
    for (auto& c : out->cell)
        c[0] = '\0';
    if (!steps || r < 0 || r >= count)
        return;
    Put(out, 0, "%3d", (int)r);
    Put(out, 1, "%d", (int)ProcEd_ShownTotal(total));
    // The row prefix: one "｜" per LOOP whose range holds the row (as many as
    // the cell can hold beside the step's own text).
    char prefix[PROC_CELL_SIZE / 2] = "";
    const size_t mark = std::strlen("｜");
    // The strict comparison leaves room for the terminator, which each copy brings along (mark +
    // 1) and the next one overwrites.
    for (int32_t i = 0; i < depth && (size_t)(i + 1) * mark < sizeof prefix; ++i)
        std::memcpy(prefix + (size_t)i * mark, "｜", mark + 1);
    const ProcessStep& s = steps[r];
    // A kind that needs a block but has none stops here, because the cases below dereference the
    // block without a check.
    if (!s.params && Proc_ParamSize(s.kind) > 0) {
        Put(out, 3, "%s?", prefix);
        return;
    }
    switch (s.kind) {
        case PROC_SPRITE:
            SpriteCells(*static_cast<const ProcSprite*>(s.params), prefix, set, launches, out);
            break;
        case PROC_ZOOM: {
            const ProcZoom& p = *static_cast<const ProcZoom*>(s.params);
            PutFrames(out, p.steps, p.stepsMax);
            Put(out, 3, "%sZOOM", prefix);
            PutZoom(out, 4, p.flags & 1, p.from, p.fromMax);
            PutZoom(out, 5, p.flags & 1, p.to, p.toMax);
            break;
        }
        case PROC_ATTR:
            AttrCells(*static_cast<const ProcAttr*>(s.params), prefix, out);
            break;
        case PROC_YURE: {
            const ProcYure& p = *static_cast<const ProcYure*>(s.params);
            PutFrames(out, p.steps, p.stepsMax);
            Put(out, 3, "%sYURE", prefix);
            PutValue(out, 4, p.ampFrom);
            PutValue(out, 5, p.ampTo);
            break;
        }
        case PROC_BG:
            Put(out, 3, "%sBG", prefix);
            break;
        case PROC_FRAME: {
            const ProcFrame& p = *static_cast<const ProcFrame*>(s.params);
            Put(out, 2, "%d", (int)static_cast<uint16_t>(p.frames));
            Put(out, 3, "%sFRAME", prefix);
            PutFrameMode(out, 4, p.fromMode, p.from);
            PutFrameMode(out, 5, p.toMode, p.to);
            break;
        }
        case PROC_WAVE:
            WaveCells(*static_cast<const SeChoice*>(s.params), prefix, out);
            break;
        case PROC_VOICE:
            VoiceCells(*static_cast<const VoiceChoice*>(s.params), prefix, out);
            break;
        case PROC_WAIT:
            Put(out, 2, "%d", (int)static_cast<const ProcWait*>(s.params)->steps);
            Put(out, 3, "%sWAIT", prefix);
            break;
        case PROC_LOOP: {
            const ProcLoop& p = *static_cast<const ProcLoop*>(s.params);
            // -1 is the endless loop, the same count for which ProcEd_Shape adds no time.
            if (p.count == -1)
                Put(out, 3, "%sLOOP : 無限", prefix);
            else
                Put(out, 3, "%sLOOP : %3d", prefix, (int)p.count);
            Put(out, 4, "%d", (int)p.target);
            break;
        }
        case PROC_JUMP:
            Put(out, 3, "%sJUMP", prefix);
            Put(out, 4, "%d", (int)static_cast<const ProcJump*>(s.params)->n);
            break;
        default:
            Put(out, 3, "%s?", prefix);
            break;
    }
}

// ---------------------------------------------------------------------------
// The window.

namespace {

struct ColumnInfo {
    int32_t align;  // 0 left, 1 right, 2 centre
    int32_t width;
    const char* title;
};
// The array position is the tab and channel number. newKind can differ from the page's own kind:
// the ｽﾌﾟﾗｲﾄ page appends a WAIT.
struct ChannelPage {
    int32_t templateId;
    const char* tabText;
    uint32_t newKind;  // the kind a double-click on the new row appends
    const ColumnInfo* columns;
    int32_t columnCount;  // after the four shared ones
};

constexpr ColumnInfo kSpriteCols[] = {
    {1, 44, "ﾊﾟﾀｰﾝ"}, {2, 28, "攻"}, {2, 28, "影"}, {0, 80, "弾発射情報"}};
constexpr ColumnInfo kZoomCols[] = {{1, 72, "初期値"}, {1, 72, "最終値"}};
// The untitled columns are the end values of the titled column to their left, matching the cell
// pairs of AttrCells.
constexpr ColumnInfo kAttrCols[] = {{0, 100, "属性"}, {1, 40, "値"}, {1, 40, ""},
                                    {1, 28, "R"},     {1, 28, ""},   {1, 28, "G"},
                                    {1, 28, ""},      {1, 28, "B"},  {1, 28, ""}};
constexpr ColumnInfo kYureCols[] = {{1, 56, "初期値"}, {1, 56, "最終値"}};
constexpr ColumnInfo kFrameCols[] = {{1, 40, "開始"}, {1, 40, "終了"}};
constexpr ColumnInfo kWaveCols[] = {
    {1, 48, "確率"}, {0, 64, "再生ﾀｲﾌﾟ"}, {1, 32, "数"}, {0, 120, "音番号"}, {0, 120, "ﾌｧｲﾙ名"}};
constexpr ColumnInfo kVoiceCols[] = {{1, 48, "確率"},   {1, 48, "pri"},         {1, 32, "数"},
                                     {0, 80, "ｸﾞﾙｰﾌﾟ"}, {0, 200, "メッセージ"}, {0, 120, "ﾌｧｲﾙ名"}};

// The size comes from the array's type, so passing a pointer does not compile and the counts in
// kPages follow their tables.
template <size_t N>
constexpr int32_t Count(const ColumnInfo (&)[N]) {
    return static_cast<int32_t>(N);
}

// The order must match the channels and the counts in ProcEd_ColumnCount. The ｽｸﾛｰﾙ page has no
// columns of its own; its count of 0 keeps the null pointer from being read.
constexpr ChannelPage kPages[PAGE_COUNT] = {
    {215, "ｽﾌﾟﾗｲﾄ", PROC_WAIT, kSpriteCols, Count(kSpriteCols)},
    {220, "拡大縮小", PROC_ZOOM, kZoomCols, Count(kZoomCols)},
    {225, "属性", PROC_ATTR, kAttrCols, Count(kAttrCols)},
    {223, "振動", PROC_YURE, kYureCols, Count(kYureCols)},
    {224, "ｽｸﾛｰﾙ", PROC_BG, nullptr, 0},
    {266, "ﾌﾚｰﾑ速度", PROC_FRAME, kFrameCols, Count(kFrameCols)},
    {226, "効果音", PROC_WAVE, kWaveCols, Count(kWaveCols)},
    {227, "ﾎﾞｲｽ", PROC_VOICE, kVoiceCols, Count(kVoiceCols)},
};

// Filled by each page's DLG_INIT and cleared on destruction; null means the page does not exist.
// The pointers are only borrowed, as the host window owns the pages.
HostDlg* g_pages[PAGE_COUNT] = {};
// The step that 記憶 took (its own parameter block), for all eight pages.
ProcessStep g_clip = {};
// Set after the first successful copy and not reset, so ｺﾋﾟｰ works across pages and blocks from
// then on.
bool g_hasClip = false;

// Messages carry only the page's handle, so this finds its channel. It gives -1 before the page's
// init and after its destruction, and PageProc then ignores the message.
int32_t TabOf(HostDlg* page) {
    for (int32_t i = 0; i < PAGE_COUNT; ++i)
        if (g_pages[i] == page)
            return i;
    return -1;
}
int32_t ListOf(HostDlg* page) {
    return HostDlg_ControlId(page, "list");
}
// -1 while the window is closed, which RefreshPage accepts and ignores.
int32_t SelectedTab() {
    HostDlg* dlg = ToolWnd[TW_ALGORITHM];
    return dlg ? HostDlg_TabGetSel(dlg, TabWindow_Tabs(dlg)) : -1;
}

// The cursor over the current block's channel (nothing without a block).
void PointCursor() {
    MoveContextState& c = MoveContext;
    // A channel out of range falls back to page 0 before it is used as an index into procs.
    if (c.procChannel < 0 || c.procChannel >= PAGE_COUNT)
        c.procChannel = 0;
    WazaBlock* b = c.blocks.current;
    if (!b) {
        c.procSteps.count = nullptr;
        c.procSteps.array = nullptr;
        c.procSteps.current = nullptr;
        return;
    }
    ProcessList& list = b->procs[c.procChannel];
    int32_t row = c.procSteps.row;
    // The row may equal the count, which is the new row at the end. With 4 steps, row 7 becomes 4
    // and row -1 becomes 0.
    row = std::max(0, std::min(row, list.count));
    c.procSteps.row = row;
    // The cursor gets the addresses of the block's own count and array, so inserting or deleting
    // through it changes the block itself. It has to be pointed again whenever the block or
    // channel changes.
    c.procSteps.Point(&list.count, &list.steps);
}

// Reads the tab's channel straight from the block, not through the step cursor, so it does not
// depend on where the cursor points.
void RefreshPage(int32_t tab) {
    HostDlg* page = tab >= 0 && tab < PAGE_COUNT ? g_pages[tab] : nullptr;
    if (!page)
        return;
    const WazaBlock* b = MoveContext.blocks.current;
    const ProcessList* pl = b ? &b->procs[tab] : nullptr;
    const ProcessStep* steps = pl ? pl->steps : nullptr;
    const int32_t count = pl && steps ? pl->count : 0;
    const int32_t list = ListOf(page);
    const int32_t columns = ProcEd_ColumnCount(tab);
    const int32_t set = MoveCtx_Set();
    const int32_t launches = MoveContext.launches.Count();
    ProcListShape shape;
    ProcEd_Shape(steps, count, &shape);
    ProcRowCells cells;
    // One row more than there are steps: the last carries the whole total and takes the
    // double-click that appends.
    Lv_Refresh(page, list, count + 1, [&](int32_t row) {
        if (row >= count) {
            char total[16];
            std::snprintf(total, sizeof total, "%d", (int)ProcEd_ShownTotal(shape.totals[count]));
            Lv_SetCell(page, list, row, 0, "");
            Lv_SetCell(page, list, row, 1, total);
            Lv_SetCell(page, list, row, 2, "");
            Lv_SetCell(page, list, row, 3, "（■新規）");
            return;
        }
        ProcEd_RowCells(steps, count, row, shape.totals[row], shape.depth[row], set, launches,
                        &cells);
        for (int32_t c = 0; c < columns; ++c)
            Lv_SetCell(page, list, row, c, cells.cell[c]);
        // Steps of another channel's kind (and unknown kinds) are grey.
        if (steps[row].kind != (uint32_t)tab)
            Lv_SetRowColours(page, list, row, LV_GREY_TEXT, LV_GREY_BK);
    });
}

// The preview follows the current step: no frame for an empty channel, the
// step's sprite for a SPRITE step, unchanged for another kind.
void UpdatePreview() {
    const ListCursor<ProcessStep>& s = MoveContext.procSteps;
    if (s.Count() == 0) {
        Preview_Redraw(-1);
        return;
    }
    if (const ProcSprite* p = s.current ? Proc_Sprite(s.current) : nullptr) {
        // The sprite is set first so that the redraw shows this step's pattern and not the
        // previous one.
        Preview_SetSprite(p->obj, p->anim, p->animStep);
        Preview_Redraw(p->animStep);
    }
}

// Run after an edit to the list. The second call points the cursor at the changed array, clamps
// the step and highlights it; WAZA_KEEP leaves the row where it was.
void Reselect(int32_t step) {
    Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
    ProcEd_Select(WAZA_KEEP, step);
}

// A new step of kind at index of the current channel, with the kind's
// defaults. 1 made.
int NewStep(int32_t index, uint32_t kind, const char* what) {
    ListCursor<ProcessStep>& s = MoveContext.procSteps;
    // An index equal to the count appends. Tool_EditAllowed stands last so that it is asked only
    // when the step could really be inserted.
    if (!s.count || !s.array || index < 0 || index > s.Count() || !Tool_EditAllowed(what))
        return 0;
    if (!ProcList_Add(s.array, s.count, index))
        return 0;
    // The new step holds no parameters yet: the init gives it its own block.
    Proc_InitStep(&(*s.array)[index], kind, Proc_GetParamSize(kind));
    return 1;
}

// Flips the bit instead of setting it, and leaves steps that are not SPRITE alone.
void ToggleFlag(ProcessStep* step, uint32_t bit) {
    if (ProcSprite* p = step ? Proc_Sprite(step) : nullptr)
        p->flags ^= bit;
}

// Handles the ｽﾌﾟﾗｲﾄ page's extra buttons first, as they need no selected row; the four commands
// shared by all pages follow and work on the list's selection.
void OnCommand(HostDlg* page, int32_t tab, int32_t id) {
    ListCursor<ProcessStep>& s = MoveContext.procSteps;
    const int32_t list = ListOf(page);
    if (tab == 0) {
        // The ｽﾌﾟﾗｲﾄ page's own buttons act on the current step or the list.
        if (id == HostDlg_ControlId(page, "複数  ｾｯﾄ")) {
            if (s.count && SprMultiDlg_Run(page))
                Reselect(WAZA_KEEP);
            RefreshPage(tab);
            return;
        }
        const uint32_t bit = id == HostDlg_ControlId(page, "攻")   ? 1
                             : id == HostDlg_ControlId(page, "影") ? 2
                                                                   : 0;
        const uint32_t allBit = id == HostDlg_ControlId(page, "攻全")   ? 1
                                : id == HostDlg_ControlId(page, "影全") ? 2
                                                                        : 0;
        if (bit) {
            ToggleFlag(s.current, bit);
            RefreshPage(tab);
            return;
        }
        if (allBit) {
            // Each step is flipped on its own, so a mixed list stays mixed: on, off, on becomes
            // off, on, off.
            for (int32_t i = 0; i < s.Count() && s.array && *s.array; ++i)
                ToggleFlag(*s.array + i, allBit);
            RefreshPage(tab);
            return;
        }
    }
    // The row comes from the list control, not the cursor. The commands below index the array with
    // it, so it has to pass IsRecord first.
    const int32_t row = Lv_GetSel(page, list);
    if (!s.IsRecord(row))
        return;
    char what[64];
    if (id == HostDlg_ControlId(page, "挿入")) {
        std::snprintf(what, sizeof what, "%s 挿入", kPages[tab].tabText);
        // 挿入 puts a WAIT before the selected row on every page, whatever kind that page appends by
        // double-click.
        if (NewStep(row, PROC_WAIT, what))
            Reselect(row);
    } else if (id == HostDlg_ControlId(page, "削除")) {
        std::snprintf(what, sizeof what, "%s 削除", kPages[tab].tabText);
        if (!Tool_EditAllowed(what) || !ProcList_Remove(s.array, s.count, row))
            return;
        int32_t next = row;
        // Deleting the last of 5 steps at row 4 leaves 4, so the selection moves to row 3;
        // deleting row 1 stays on row 1. If the list is now empty, PointCursor brings the row to
        // 0.
        if (s.Count() > 0 && next >= s.Count())
            next = s.Count() - 1;
        Reselect(next);
    } else if (id == HostDlg_ControlId(page, "記憶")) {
        if (!Proc_CopyStep(&g_clip, *s.array + row))
            return;
        g_hasClip = true;
        // Nothing in the block changed, so moving the selection is enough and no Reselect is
        // needed.
        ProcEd_Select(WAZA_KEEP, row + 1);
    } else if (id == HostDlg_ControlId(page, "ｺﾋﾟｰ")) {
        std::snprintf(what, sizeof what, "%s ｺﾋﾟｰ", kPages[tab].tabText);
        if (!g_hasClip || !Tool_EditAllowed(what))
            return;
        // Overwrites the selected step instead of inserting one. The selection then moves down, so
        // repeated presses fill consecutive rows; after the last step it lands on the new row.
        Proc_CopyStep(*s.array + row, &g_clip);
        Reselect(row + 1);
    }
}

void OnNotify(HostDlg* page, int32_t tab, const HostDlgNotify* n) {
    ListCursor<ProcessStep>& s = MoveContext.procSteps;
    const int32_t count = s.Count();
    if (n->code == LVN_KEYDOWN) {
        if (tab != 0)
            return;
        const int32_t list = ListOf(page);
        // The old row must be saved here, because ProcEd_Select overwrites s.row and
        // ListWindow_ShowJump needs both.
        const int32_t from = s.row;
        const int32_t row = ListWindow_KeyRow(page, list, n->key, from, count);
        if (row < 0)
            return;
        ProcEd_Select(WAZA_KEEP, row);
        ListWindow_ShowJump(page, list, from, row, s.row, count);
        return;
    }
    // A row equal to the count is let through, since that is the new row.
    if (n->row < 0 || n->row > count)
        return;
    if (n->code == NM_CLICK) {
        ProcEd_Select(WAZA_KEEP, n->row);
    } else if (n->code == NM_DBLCLK && n->row == count) {
        char what[64];
        std::snprintf(what, sizeof what, "%s 追加", kPages[tab].tabText);
        if (NewStep(count, kPages[tab].newKind, what))
            Reselect(count);
    } else if (n->code == NM_DBLCLK) {
        // The dialogs edit the current step, so the clicked row must become current before one
        // opens.
        ProcEd_Select(WAZA_KEEP, n->row);
        if (tab == 0 && s.current && s.current->kind == PROC_SPRITE)
            SprInfoDlg_Run(page);
        else
            StepDlg_Run(page);
        // Runs whatever the dialog returned, so the list is redrawn after a cancel as well.
        Reselect(s.row);
    }
}

intptr_t PageProc(HostDlg* page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case DLG_INIT: {
            // The page number CreatePages handed to HostDlg_CreateChild.
            const int32_t tab = (int32_t)lParam;
            g_pages[tab] = page;
            const int32_t list = ListOf(page);
            Lv_Setup(page, list, LV_STYLE_GRID);
            // These four calls become columns 0 to 3 and match the shared cells of
            // ProcEd_RowCells; the page's own columns start at 4. Changing the order would put
            // texts under the wrong titles.
            Lv_InsertColumn(page, list, 0, 32, "No");
            Lv_InsertColumn(page, list, 1, 48, "総wait");
            Lv_InsertColumn(page, list, 1, 40, "wait");
            Lv_InsertColumn(page, list, 0, 160, tab == 0 ? "スプライト名" : "処理名");
            for (int32_t i = 0; i < kPages[tab].columnCount; ++i) {
                const ColumnInfo& c = kPages[tab].columns[i];
                Lv_InsertColumn(page, list, c.align, c.width, c.title);
            }
            return 1;
        }
        case DLG_DESTROY: {
            const int32_t tab = TabOf(page);
            if (tab >= 0)
                g_pages[tab] = nullptr;
            return 1;
        }
        case DLG_COMMAND: {
            const int32_t tab = TabOf(page);
            // The high word is the notification code and the low word the control id, as in a
            // Windows WM_COMMAND.
            if (tab < 0 || (wParam >> 16) != BN_CLICKED)
                return 0;
            OnCommand(page, tab, (int32_t)(wParam & 0xFFFF));
            return 1;
        }
        case DLG_NOTIFY: {
            const int32_t tab = TabOf(page);
            if (tab < 0 || !lParam || (int32_t)wParam != ListOf(page))
                return 0;
            OnNotify(page, tab, reinterpret_cast<const HostDlgNotify*>(lParam));
            return 1;
        }
        default:
            return 0;
    }
}

void ShowPage(HostDlg* dlg, int32_t tab) {
    if (tab < 0 || tab >= PAGE_COUNT || !g_pages[tab])
        return;
    HostDlg_ShowPage(g_pages[tab]);
    // The tab must be chosen before ProcEd_Select, which redraws the page SelectedTab reports and
    // would otherwise redraw the old one.
    HostDlg_TabSetSel(dlg, TabWindow_Tabs(dlg), tab);
    ProcEd_Select(tab, 0);
}

void CreatePages(HostDlg* dlg) {
    MoveContext.procChannel = 0;
    MoveContext.procSteps.row = 0;
    const int32_t tabs = TabWindow_Tabs(dlg);
    for (int32_t i = 0; i < PAGE_COUNT; ++i)
        Tab_InsertItem(dlg, tabs, i, kPages[i].tabText);
    // i arrives in PageProc as lParam and becomes the page's slot in g_pages.
    for (int32_t i = 0; i < PAGE_COUNT; ++i)
        HostDlg_CreateChild(kPages[i].templateId, dlg, PageProc, i);
}

intptr_t ProcEdProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    intptr_t result = 0;
    switch (message) {
        case DLG_INIT:
            Tool_WindowInit(TW_ALGORITHM, dlg);
            // The pages must exist before ShowPage, which does nothing while a page's slot is
            // empty.
            CreatePages(dlg);
            ShowPage(dlg, 0);
            return 1;
        case DLG_NOTIFY: {
            const int32_t tab = TabWindow_ChosenTab(dlg, message, wParam, lParam);
            // Not a tab change, so the message goes on to the shared handler below, as DLG_DESTROY
            // does.
            if (tab < 0)
                break;
            ShowPage(dlg, tab);
            return 1;
        }
        case DLG_DESTROY:
            // The pages go with the window (the layer destroys them first).
            for (HostDlg*& page : g_pages)
                page = nullptr;
            break;
        default:
            break;
    }
    if (Tool_CommonMessage(TW_ALGORITHM, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

}  // namespace

void ProcEd_Open() {
    Tool_CreateWindow(TW_ALGORITHM, nullptr, ProcEdProc);
}

// The one path for moving the cursor: it stores the request, lets PointCursor bring it into range,
// then updates preview, list and highlight from the corrected values. WAZA_KEEP leaves a part
// unchanged. While the window is closed nothing moves.
void ProcEd_Select(int32_t channel, int32_t step) {
    if (!Tool_IsOpen(TW_ALGORITHM))
        return;
    MoveContextState& c = MoveContext;
    if (channel != WAZA_KEEP)
        c.procChannel = channel;
    if (step != WAZA_KEEP)
        c.procSteps.row = step;
    PointCursor();
    UpdatePreview();
    ProcEd_RefreshPage();
    // Read again after PointCursor, which may have replaced the channel; the list is filled by
    // now, so the row to select exists.
    const int32_t tab = c.procChannel;
    if (tab >= 0 && tab < PAGE_COUNT && g_pages[tab])
        Lv_Select(g_pages[tab], ListOf(g_pages[tab]), c.procSteps.row);
}

void ProcEd_RefreshPage() {
    if (Tool_IsOpen(TW_ALGORITHM))
        RefreshPage(SelectedTab());
}

// Unlike ProcEd_Select this leaves the preview and the list's selection alone, and it points the
// cursor even while the window is closed.
void ProcEd_Follow() {
    PointCursor();
    ProcEd_RefreshPage();
}

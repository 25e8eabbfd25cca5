// Db_ShiftRefs: the stored indices that follow a record inserted or
// deleted by the authoring tool.
#include "engine/database.h"

namespace {

// Renumbers the references held in the database after one record was inserted or deleted.
// Db_ShiftRefs puts the change into one Shift and walks the sets, their loaded moves and the
// blocks of those moves, calling SetLevel, MoveLevel and BlockLevel on the way down. Each level
// uses the kind to pick the fields that can name such a record and hands them to small helpers
// that compare and add the delta. A field must be visited once per call, since a second visit
// would shift it again.
enum Kind {
    SHIFT_GRP = 0,
    SHIFT_MOVE = 1,
    SHIFT_OBJ = 2,
    SHIFT_SE = 3,
    SHIFT_GROUP = 4,
    SHIFT_VOICE = 5
};

// The change stays fixed for the whole walk; set alone is rewritten as each move set is entered,
// so that MovePair can resolve -998.
struct Shift {
    int32_t kind, index, sub, delta;
    int32_t set;  // the move set being walked

    // A record field: shifted when at or after index (the markers are
    // negative and lie below every index).
    void Index(int32_t& field) const {
        // With index 3 and delta -1, a stored 5 becomes 4 and a stored 2 stays; with delta +1, a
        // stored 3 becomes 4.
        if (field >= index)
            field += delta;
    }
    // Sprite steps keep their Obj in 16 bits, so the sum is narrowed back to that width.
    void Index16(int16_t& field) const {
        if (field >= index)
            field = int16_t(field + delta);
    }
    // A move-set field: the markers -998 and -999 stay.
    void SetField(int32_t& field) const {
        if (field == -998 || field == -999)
            return;
        Index(field);
    }
    // A (move set, move) pair: the move follows when the pair names the set
    // of the inserted or deleted move (-998: the walked set).
    void MovePair(int32_t setField, int32_t& move) const {
        // For a move inserted as move 4 of set 2, the pair (2, 6) becomes (2, 7) and (2, 3) stays;
        // (-998, 6) changes only while set 2 itself is walked.
        if ((setField == index || (setField == -998 && set == index)) && move >= sub)
            move += delta;
    }
    // A (voice group, voice) pair.
    void VoicePair(int32_t group, int32_t& voice) const {
        if (group == index && voice >= sub)
            voice += delta;
    }
    // A move-set reference by the kind: the set (kind 0) or the pair's move
    // (kind 1).
    void Ref(int32_t& setField, int32_t& move) const {
        // A set change renumbers the set half alone and a move change the move half alone; other
        // kinds leave both fields as they are.
        if (kind == SHIFT_GRP)
            SetField(setField);
        else if (kind == SHIFT_MOVE)
            MovePair(setField, move);
    }

    void Chg(ChgElement& e) const {
        if (e.action == CHG_START_MOVE)
            Ref(e.value1, e.value2);
        // This condition keeps a second pair in its parameter block. It is tested apart from the
        // action, so one element can have both pairs shifted.
        if (e.category == 4 && e.condition == 33 && e.params) {
            auto* p = static_cast<ChgParamValue*>(e.params);
            Ref(p->value, p->value2);
        }
    }
    void Chgs(ChgElement* list, int32_t count) const {
        for (int32_t i = 0; list && i < count; ++i)
            Chg(list[i]);
    }

    void Se(SeChoice& c) const {
        for (int32_t i = 0; c.ids && i < c.count; ++i)
            Index(c.ids[i]);
    }

    // The move-set level: the GrpRecord and the body of the walked set.
    void SetLevel(GrpRecord& record, GrpBody& body) const {
        // baseObj lives in the record, not in the body, so it is shifted even for a set whose body
        // is not loaded.
        if (kind == SHIFT_OBJ) {
            Index(record.baseObj);
            return;
        }
        // The remaining references of this level lie in MekaParams, which is looked at only for a
        // body of that kind that has them.
        if (kind == SHIFT_SE || body.kind != GRP_KIND_MEKA || !body.params)
            return;
        MekaParams& p = *body.params;
        if (kind == SHIFT_GRP || kind == SHIFT_MOVE) {
            for (int32_t k = 0; k < MEKA_SLOT_COUNT; ++k)
                Ref(p.slotSet[k], p.slotMove[k]);
            for (int32_t i = 0; p.cpu.patterns && i < p.cpu.patternCount; ++i) {
                CpuPattern& pattern = p.cpu.patterns[i];
                for (int32_t s = 0; pattern.steps && s < pattern.stepCount; ++s) {
                    CpuStep& step = pattern.steps[s];
                    Ref(step.set, step.move);
                    Chgs(step.chgs, step.chgCount);
                }
                // The pattern has a list of its own beside those of its steps, so both need the
                // walk.
                Chgs(pattern.chgs, pattern.chgCount);
            }
            return;
        }
        // Only the voice-group and voice kinds get this far; the others have returned above.
        for (auto& situation : p.voices) {
            for (MekaVoice& v : situation) {
                if (kind == SHIFT_GROUP)
                    Index(v.group);
                else
                    VoicePair(v.group, v.voice);
            }
        }
    }

    void MoveLevel(WazaRecord& w) const {
        if (kind == SHIFT_SE) {
            for (int32_t i = 0; w.attacks && i < w.attackCount; ++i)
                Se(w.attacks[i].se);
            return;
        }
        // Obj, voice-group and voice references are handled in SetLevel and BlockLevel, so those
        // kinds have nothing to do here.
        if (kind != SHIFT_GRP && kind != SHIFT_MOVE)
            return;
        for (int32_t i = 0; w.attacks && i < w.attackCount; ++i)
            Ref(w.attacks[i].hitEffectSet, w.attacks[i].hitEffectMove);
        for (int32_t i = 0; w.launches && i < w.launchCount; ++i)
            Ref(w.launches[i].set, w.launches[i].move);
        for (int32_t i = 0; w.cmds && i < w.cmdCount; ++i)
            for (CmdSlot& s : w.cmds[i].slots)
                Ref(s.set, s.move);
    }

    void BlockLevel(WazaBlock& b) const {
        switch (kind) {
            case SHIFT_GRP:
            case SHIFT_MOVE:
                Chgs(b.chgs, b.chgCount);
                break;
            case SHIFT_OBJ: {
                const ProcessList& l = b.procs[PROC_LIST_SPRITE];
                // A step for which Proc_Sprite gives null is passed over; the SE and voice lists
                // below do the same.
                for (int32_t i = 0; l.steps && i < l.count; ++i)
                    if (ProcSprite* p = Proc_Sprite(&l.steps[i]))
                        Index16(p->obj);
                break;
            }
            case SHIFT_SE: {
                const ProcessList& l = b.procs[PROC_LIST_SE];
                for (int32_t i = 0; l.steps && i < l.count; ++i)
                    if (SeChoice* c = Proc_Wave(&l.steps[i]))
                        Se(*c);
                break;
            }
            case SHIFT_GROUP:
            case SHIFT_VOICE: {
                const ProcessList& l = b.procs[PROC_LIST_VOICE];
                for (int32_t i = 0; l.steps && i < l.count; ++i) {
                    VoiceChoice* c = Proc_Voice(&l.steps[i]);
                    if (!c)
                        continue;
                    if (kind == SHIFT_GROUP) {
                        Index(c->group);
                        continue;
                    }
                    // The ids are all voices of the choice's one group, so each is tested as a
                    // pair with that group.
                    for (int32_t v = 0; c->ids && v < c->count; ++v)
                        VoicePair(c->group, c->ids[v]);
                }
                break;
            }
            default:
                break;
        }
    }
};

}  // namespace

void Db_ShiftRefs(int32_t kind, int32_t index, int32_t sub, int32_t delta) {
    if (kind < SHIFT_GRP || kind > SHIFT_VOICE || !DbRoot.grps || !DbRoot.bodies)
        return;
    Shift shift{kind, index, sub, delta, 0};
    for (int32_t g = 0; g < DbRoot.grpCount; ++g) {
        shift.set = g;
        GrpBody& body = DbRoot.bodies[g];
        shift.SetLevel(DbRoot.grps[g], body);
        // A set without loaded moves gets only the fields of SetLevel shifted.
        for (int32_t m = 0; body.moves && m < body.moveCount; ++m) {
            WazaRecord& w = body.moves[m];
            shift.MoveLevel(w);
            for (int32_t b = 0; w.blocks && b < w.blockCount; ++b)
                shift.BlockLevel(w.blocks[b]);
        }
    }
}

// The backlog's lines, kept in the saved state.
#include "adv/backlog.h"

#include <cstring>

#include "adv/config.h"
#include "adv/infotables.h"
#include "platform/io/sjis.h"

namespace {

// A line whose text was empty: it is not kept, but an append gives it its
// text.
struct PendingLine {
    // Set only by an add with an empty text. The next add with text, a clear or a restore drops
    // it, so that a late append cannot bring back an older speaker.
    bool waiting = false;
    uint32_t speaker = 0;
    int32_t face = -1;
};
PendingLine g_pending;

int32_t ValidFace(int32_t face) {
    return face >= 0 && face < STANDINFO_COUNT ? face : -1;
}

// src after the first used bytes of a text field, cut at a character
// boundary so that the field ends with its zero.
void PutText(char* field, size_t used, const char* src) {
    // One byte is kept for the zero: with 1,000 bytes used, 23 are left, and a two-byte character
    // that would need a 24th is left out whole.
    const size_t room = BACKLOG_TEXT_SIZE - 1 - used;
    const size_t n = Sjis_FitLength(src, room);
    std::memcpy(field + used, src, n);
    std::memset(field + used + n, 0, BACKLOG_TEXT_SIZE - used - n);
}

}  // namespace

int32_t Adv_BacklogCount() {
    int32_t n = 0;
    // The count is not stored anywhere but found by this scan, which is why no record with an
    // empty text may stand between two lines.
    while (n < BACKLOG_COUNT && Save.backlog[n].text[0] != '\0')
        ++n;
    return n;
}

const BacklogRecord* Adv_BacklogRecord(int32_t i) {
    return i >= 0 && i < Adv_BacklogCount() ? &Save.backlog[i] : nullptr;
}

void Adv_AddBacklog(uint32_t speaker, int32_t face, const char* text) {
    if (!text || text[0] == '\0') {
        g_pending = {true, speaker, face};
        return;
    }
    g_pending.waiting = false;
    int32_t n = Adv_BacklogCount();
    if (n == BACKLOG_COUNT) {
        // The last slot still holds a copy of the line that moved down. It needs no clearing, as
        // speaker, face and the whole text field are written below.
        std::memmove(&Save.backlog[0], &Save.backlog[1],
                     sizeof(BacklogRecord) * (BACKLOG_COUNT - 1));
        n = BACKLOG_COUNT - 1;
    }
    BacklogRecord& r = Save.backlog[n];
    r.speaker = speaker;
    r.face = ValidFace(face);
    PutText(r.text, 0, text);
}

void Adv_AppendBacklog(const char* more) {
    if (!more || more[0] == '\0')
        return;
    // The waiting line becomes a record only now. The add clears the flag, so a second append goes
    // to the record's text.
    if (g_pending.waiting) {
        Adv_AddBacklog(g_pending.speaker, g_pending.face, more);
        return;
    }
    const int32_t n = Adv_BacklogCount();
    if (n == 0)
        return;
    BacklogRecord& r = Save.backlog[n - 1];
    PutText(r.text, std::strlen(r.text), more);
}

void Adv_ClearBacklog() {
    std::memset(Save.backlog, 0, sizeof Save.backlog);
    g_pending.waiting = false;
}

void Adv_RestoreBacklog() {
    g_pending.waiting = false;
    int32_t n = 0;
    for (; n < BACKLOG_COUNT; ++n) {
        BacklogRecord& r = Save.backlog[n];
        // This must come before the length is taken, since a loaded text may have no zero at all.
        r.text[BACKLOG_TEXT_SIZE - 1] = '\0';
        const size_t length = Sjis_CompleteLength(r.text);
        if (length == 0)
            break;
        std::memset(r.text + length, 0, BACKLOG_TEXT_SIZE - length);
        r.face = ValidFace(r.face);
    }
    // Starts at the record whose text was empty, so its speaker and face are cleared too.
    for (; n < BACKLOG_COUNT; ++n)
        std::memset(&Save.backlog[n], 0, sizeof(BacklogRecord));
}

uint16_t Adv_BacklogColour(uint32_t speaker) {
    // speaker is unsigned, so a negative number stored in it is large and also takes entry 0.
    constexpr uint32_t count = sizeof Config.nameColour / sizeof Config.nameColour[0];
    return Config.nameColour[speaker < count ? speaker : 0];
}

void AdventureGame::AddBacklog(uint32_t speaker, int32_t face, const char* text) {
    Adv_AddBacklog(speaker, face, text);
}

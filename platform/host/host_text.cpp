// Text conversion between Shift-JIS (code page 932) and UTF-8, over glibc
// iconv "CP932". "SHIFT_JIS" is never used: it maps 0x5C to the yen sign,
// while the program (and code page 932) treat 0x5C as the backslash.
//
// Each thread has its own pair of conversion descriptors (thread_local), so
// the functions may be called from several threads at once. Invalid or
// unconvertible input becomes '?' and conversion goes on after it.
#include "platform/host/host.h"

#include <iconv.h>
#include <cerrno>

namespace {

struct IconvPair {
    iconv_t toUtf8 = (iconv_t)-1;
    iconv_t toSjis = (iconv_t)-1;
    IconvPair() {
        toUtf8 = iconv_open("UTF-8", "CP932");
        toSjis = iconv_open("CP932", "UTF-8");
    }
    ~IconvPair() {
        if (toUtf8 != (iconv_t)-1)
            iconv_close(toUtf8);
        if (toSjis != (iconv_t)-1)
            iconv_close(toSjis);
    }
};

IconvPair& Pair() {
    thread_local IconvPair pair;
    return pair;
}

// The bytes that one '?' stands for at s[0] (at most n bytes): a whole
// sequence when it is complete, else the lead byte with the continuation
// bytes that follow it (so a cut sequence gives one '?'); a byte that cannot
// start a sequence is one.
size_t Utf8SeqLen(const unsigned char* s, size_t n) {
    unsigned char c = s[0];
    size_t len;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4;
    else
        return 1;
    size_t k = 1;
    while (k < len && k < n && (s[k] & 0xC0) == 0x80)
        ++k;
    return k;
}

// Length of the Shift-JIS character that starts at s[0].
size_t SjisSeqLen(const unsigned char* s, size_t n) {
    unsigned char c = s[0];
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || n < 2)
        return 1;
    unsigned char t = s[1];
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))
        return 2;
    return 1;
}

std::string Convert(iconv_t cd, const std::string& in, bool fromUtf8) {
    std::string out;
    if (in.empty())
        return out;
    if (cd == (iconv_t)-1) {
        // No converter: keep ASCII, replace everything else.
        for (unsigned char c : in)
            out.push_back(c < 0x80 ? (char)c : '?');
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the state
    out.reserve(in.size() * 2 + 8);
    const unsigned char* base = (const unsigned char*)in.data();
    size_t pos = 0, n = in.size();
    char buf[1024];
    while (pos < n) {
        char* src = (char*)(base + pos);
        size_t srcLeft = n - pos;
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        int err = errno;
        out.append(buf, (size_t)(dst - buf));
        pos = (size_t)((const unsigned char*)src - base);
        if (r != (size_t)-1)
            break;
        if (err == E2BIG)
            continue;
        // EILSEQ (invalid or unconvertible) or EINVAL (incomplete at the
        // end): one '?' for one character, then go on.
        out.push_back('?');
        size_t skip = fromUtf8 ? Utf8SeqLen(base + pos, n - pos) : SjisSeqLen(base + pos, n - pos);
        if (err == EINVAL)
            skip = n - pos;  // an incomplete character at the end
        pos += skip ? skip : 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state (none for these encodings, but harmless).
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, (size_t)(dst - buf));
    return out;
}

}  // namespace

std::string Host_SjisToUtf8(const std::string& sjis) {
    return Convert(Pair().toUtf8, sjis, false);
}

std::string Host_Utf8ToSjis(const std::string& utf8) {
    return Convert(Pair().toSjis, utf8, true);
}

int Host_Utf8ToSjisStrict(const std::string& utf8, std::string* sjis) {
    if (sjis)
        sjis->clear();
    iconv_t cd = Pair().toSjis;
    if (cd == (iconv_t)-1) {
        // No converter: only ASCII can be told apart.
        for (unsigned char c : utf8)
            if (c >= 0x80)
                return 0;
        if (sjis)
            *sjis = utf8;
        return 1;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(utf8.size() + 8);
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    char buf[1024];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        int err = errno;
        out.append(buf, (size_t)(dst - buf));
        if (r != (size_t)-1)
            break;
        if (err != E2BIG)
            return 0;  // invalid UTF-8, or a character code page 932 lacks
    }
    if (sjis)
        *sjis = std::move(out);
    return 1;
}

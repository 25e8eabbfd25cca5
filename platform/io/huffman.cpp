// HuffPack: static byte-wise Huffman coding with the code tree in front of
// the codes. The settings file and the save files are written with it, so
// the tree construction keeps one exact order of ties: a file written here
// has the same bytes as one written by the content tools.
#include <cstring>

#include "platform/io/codec.h"
#include "platform/io/debug.h"

HuffmanCodec::HuffmanCodec() {
    Reset();
}

HuffmanCodec::~HuffmanCodec() = default;

size_t HuffmanCodec::MaxEncodedSize(size_t inLen) {
    // The largest tree has 255 internal nodes (1 bit each) and 256 leaves
    // (9 bits each): 2,559 bits. A Huffman code is the shortest prefix code
    // for its counts, and a plain 8-bit code is one, so the codes take at
    // most 8 bits per input byte. With the fill bits that is 320 + inLen.
    return inLen + 320;
}

void HuffmanCodec::Reset() {
    in_ = nullptr;
    inLen_ = inPos_ = 0;
    out_ = nullptr;
    outLen_ = outPos_ = 0;
    pastEnd_ = 0;
    fault_ = HUFF_OK;
    bitBuffer_ = 0;
    bitCount_ = 0;
    memset(heap_, 0, sizeof heap_);
    heapSize_ = 0;
    memset(count_, 0, sizeof count_);
    memset(child0_, 0, sizeof child0_);
    memset(child1_, 0, sizeof child1_);
    for (uint16_t& p : parent_)
        p = kNoNode;
    nextNode_ = kSymbols;
    memset(code_, 0, sizeof code_);
    memset(codeLength_, 0, sizeof codeLength_);
    memset(stepNode_, 0, sizeof stepNode_);
    memset(stepBits_, 0, sizeof stepBits_);
}

// Moves the node at position down until neither child has a smaller count.
// Of two children with equal counts the left one is taken, and the node
// stops at a child of equal count: the order of ties of the file format.
void HuffmanCodec::SiftDown(int position) {
    const uint16_t node = heap_[position];
    while (2 * position <= heapSize_) {
        int child = 2 * position;
        if (child + 1 <= heapSize_ && count_[heap_[child + 1]] < count_[heap_[child]])
            ++child;
        if (count_[node] <= count_[heap_[child]])
            break;
        heap_[position] = heap_[child];
        position = child;
    }
    heap_[position] = node;
}

void HuffmanCodec::PutByte(uint8_t value) {
    if (outPos_ < outLen_)
        out_[outPos_] = value;
    ++outPos_;
}

// count is at most 32; fewer than 8 bits wait in the buffer between calls.
void HuffmanCodec::PutBits(uint32_t bits, int count) {
    bitBuffer_ = (bitBuffer_ << count) | bits;
    bitCount_ += count;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        PutByte((uint8_t)(bitBuffer_ >> bitCount_));
    }
    bitBuffer_ &= (1u << bitCount_) - 1;
}

void HuffmanCodec::WriteTree(int node) {
    if (node < kSymbols) {
        PutBits(0, 1);
        PutBits((uint32_t)node, 8);
        return;
    }
    PutBits(1, 1);
    WriteTree(child0_[node - kSymbols]);
    WriteTree(child1_[node - kSymbols]);
}

uint32_t HuffmanCodec::Encode(void* out, uint32_t outMax, const void* in, uint32_t inLen) {
    Reset();
    in_ = static_cast<const uint8_t*>(in);
    inLen_ = in_ ? inLen : 0;
    out_ = static_cast<uint8_t*>(out);
    outLen_ = out_ ? outMax : 0;

    for (uint32_t i = 0; i < inLen_; ++i)
        ++count_[in_[i]];
    for (int s = 0; s < kSymbols; ++s) {
        if (count_[s])
            heap_[++heapSize_] = (uint16_t)s;
    }
    for (int p = heapSize_ / 2; p >= 1; --p)
        SiftDown(p);

    // The only symbol is the root; no symbol at all gives the leaf 0.
    int root = heapSize_ ? heap_[1] : 0;
    while (heapSize_ > 1) {
        const uint16_t i = heap_[1];
        heap_[1] = heap_[heapSize_--];
        SiftDown(1);
        const uint16_t j = heap_[1];
        const uint16_t k = (uint16_t)nextNode_++;
        count_[k] = count_[i] + count_[j];
        heap_[1] = k;
        SiftDown(1);
        child0_[k - kSymbols] = i;
        child1_[k - kSymbols] = j;
        parent_[i] = parent_[j] = k;
        root = k;
    }

    // The codes, read off the paths to the root. A leaf at depth d needs
    // counts that add up to at least the Fibonacci number F(d + 2), and the
    // counts add up to inLen < 2^32 < F(48), so no code is longer than 45
    // bits.
    for (int s = 0; s < kSymbols; ++s) {
        if (!count_[s])
            continue;
        uint64_t code = 0;
        int length = 0;
        for (int node = s; parent_[node] != kNoNode; node = parent_[node]) {
            if (child1_[parent_[node] - kSymbols] == node)
                code |= uint64_t(1) << length;
            ++length;
        }
        code_[s] = code;
        codeLength_[s] = (uint8_t)length;
    }

    WriteTree(root);
    for (uint32_t i = 0; i < inLen_; ++i) {
        const uint8_t b = in_[i];
        const int length = codeLength_[b];
        if (length > 32) {
            PutBits((uint32_t)(code_[b] >> 32), length - 32);
            PutBits((uint32_t)code_[b], 32);
        } else if (length > 0) {
            PutBits((uint32_t)code_[b], length);
        }
    }
    if (bitCount_ > 0)
        PutBits(0, 8 - bitCount_);

    if (outPos_ > outLen_) {
        Sys_DebugPrint("HuffmanCodec: %u packed bytes do not fit the %u-byte buffer; %u dropped",
                       outPos_, outLen_, outPos_ - outLen_);
        return outLen_;
    }
    return outPos_;
}

// The next input byte; past the end of the input every bit is 1, and the
// bytes supplied there are counted, so that Decode can tell whether any of
// their bits were used.
uint8_t HuffmanCodec::NextByte() {
    if (inPos_ < inLen_)
        return in_[inPos_++];
    ++pastEnd_;
    return 0xFF;
}

int HuffmanCodec::GetBit() {
    if (bitCount_ == 0) {
        bitBuffer_ = NextByte();
        bitCount_ = 8;
    }
    --bitCount_;
    return (int)(bitBuffer_ >> bitCount_) & 1;
}

// The node read, or -1 when the tree has more internal nodes than a tree of
// 256 leaves can have. Each level of recursion is a new internal node, so
// the depth stays within 256.
int HuffmanCodec::ReadTree() {
    if (!GetBit()) {
        int symbol = 0;
        for (int i = 0; i < 8; ++i)
            symbol = (symbol << 1) | GetBit();
        return symbol;
    }
    if (nextNode_ >= kNodes)
        return -1;
    const int k = nextNode_++;
    const int zero = ReadTree();
    if (zero < 0)
        return -1;
    const int one = ReadTree();
    if (one < 0)
        return -1;
    child0_[k - kSymbols] = (uint16_t)zero;
    child1_[k - kSymbols] = (uint16_t)one;
    return k;
}

uint32_t HuffmanCodec::Decode(void* out, uint32_t outLen, const void* in, uint32_t inLen) {
    Reset();
    if (!out || outLen == 0)
        return 0;
    in_ = static_cast<const uint8_t*>(in);
    inLen_ = in_ ? inLen : 0;
    out_ = static_cast<uint8_t*>(out);
    outLen_ = outLen;

    const int root = ReadTree();
    if (root < 0) {
        Sys_DebugPrint("HuffmanCodec: damaged code tree (more than 255 internal nodes)");
        fault_ = HUFF_BAD_TREE;
        memset(out_, 255, outLen_);
        return outLen_;
    }
    if (root < kSymbols) {
        // The bits not yet used of the bytes fetched are bitCount_; the
        // fetched bytes past the end hold 8 bits each.
        if (pastEnd_ * 8 > (uint64_t)bitCount_)
            fault_ = HUFF_PAST_END;
        memset(out_, root, outLen_);
        return outLen_;
    }

    // Codes are followed eight bits at a time through the step table, and
    // bit by bit below that.
    for (int v = 0; v < 256; ++v) {
        int node = root;
        int bits = 0;
        while (node >= kSymbols && bits < 8) {
            node = (v >> (7 - bits)) & 1 ? child1_[node - kSymbols] : child0_[node - kSymbols];
            ++bits;
        }
        stepNode_[v] = (uint16_t)node;
        stepBits_[v] = (uint8_t)bits;
    }
    // The bits left of the byte that ended the tree come first.
    uint64_t buffer = bitBuffer_ & ((1u << bitCount_) - 1);
    int available = bitCount_;
    for (uint32_t i = 0; i < outLen_; ++i) {
        while (available <= 56) {
            buffer = (buffer << 8) | NextByte();
            available += 8;
        }
        const unsigned v = (unsigned)(buffer >> (available - 8)) & 0xFF;
        int node = stepNode_[v];
        available -= stepBits_[v];
        while (node >= kSymbols) {
            if (available == 0) {
                buffer = NextByte();
                available = 8;
            }
            --available;
            node = (buffer >> available) & 1 ? child1_[node - kSymbols] : child0_[node - kSymbols];
        }
        out_[i] = (uint8_t)node;
    }
    // Bits fetched but not used are available; every bit used past the end
    // of the input came from one of the pastEnd_ bytes.
    if (pastEnd_ * 8 > (uint64_t)available)
        fault_ = HUFF_PAST_END;
    return outLen_;
}

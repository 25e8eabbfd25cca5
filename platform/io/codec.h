// The byte codecs of the data files.
//
// HuffPack is static byte-wise Huffman coding with the code tree stored in
// front of the codes; it packs the archive directories, the method-2 archive
// entries, the settings file and the save files, and it is the only format
// the program also writes. LZSS and zlib unpack the method-1 and method-3
// archive entries. LzPack is the LZ stream of the sprite and sound files.
//
// Every packed stream comes from a data file, so every decoder takes it as
// outside input: none writes past the output length it is given or reads
// past the end of its input, and damaged data gives damaged output (the
// archive decoders) or a refusal (LzPack), with a debug line, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>

class DataStream;

// HuffPack, bits packed from the most significant bit of each byte down:
// the code tree in pre-order (an internal node is a 1 bit followed by its
// 0-subtree and its 1-subtree; a leaf is a 0 bit followed by its 8-bit
// symbol), then the code of every byte (the path from the root, 0 for the
// 0-child), then 0 bits up to the end of the last byte. A single-leaf tree
// gives every byte an empty code. There is no length field: the reader is
// told how many bytes to produce. A tree has at most 255 internal nodes.
//
// The object holds the state of one run and resets it at the start of every
// Encode and Decode, so one object serves any number of runs, one at a time.
class HuffmanCodec {
public:
    HuffmanCodec();
    virtual ~HuffmanCodec();

    HuffmanCodec(const HuffmanCodec&) = delete;
    HuffmanCodec& operator=(const HuffmanCodec&) = delete;

    // A buffer size that always holds the encoding of inLen bytes: the
    // largest tree (320 bytes) plus at most 8 bits per input byte. Callers
    // size the buffer of Encode with it so that no output is dropped (twice
    // the input is not enough for short inputs with many distinct bytes).
    static size_t MaxEncodedSize(size_t inLen);

    // Builds the code tree from the byte counts of in and writes the stream
    // into out. Bytes beyond outMax are dropped (with a debug line). Returns
    // the bytes written (at most outMax). No input gives the tree of the
    // single leaf 0: 00 00.
    uint32_t Encode(void* out, uint32_t outMax, const void* in, uint32_t inLen);
    // Reads the tree, then decodes exactly outLen bytes into out; past the
    // end of the input the stream reads as 1 bits. A tree of more than 255
    // internal nodes is damaged: every output byte becomes 255. Returns
    // outLen (0 for a null out).
    uint32_t Decode(void* out, uint32_t outLen, const void* in, uint32_t inLen);

    // What the last Decode found wrong with its input, for the readers that
    // refuse a damaged stream instead of taking its output: HUFF_BAD_TREE
    // for a tree of more than 255 internal nodes, HUFF_PAST_END when the
    // tree or the codes of the outLen bytes needed bits past the end of the
    // input (the output is still what Decode describes). Encode resets it.
    enum Fault : int { HUFF_OK = 0, HUFF_BAD_TREE = 1, HUFF_PAST_END = 2 };
    Fault LastFault() const { return fault_; }

private:
    static constexpr int kSymbols = 256;
    static constexpr int kNodes = 511;  // symbols 0-255, internal nodes 256-510
    static constexpr int kNoNode = 0xFFFF;

    void Reset();
    void SiftDown(int position);
    void PutBits(uint32_t bits, int count);
    void PutByte(uint8_t value);
    void WriteTree(int node);
    uint8_t NextByte();
    int GetBit();
    int ReadTree();

    // Input and output of the current run.
    const uint8_t* in_ = nullptr;
    uint32_t inLen_ = 0;
    uint32_t inPos_ = 0;
    uint8_t* out_ = nullptr;
    uint32_t outLen_ = 0;
    uint32_t outPos_ = 0;  // Encode: bytes produced, including dropped ones
    // Decode: the 1-bytes supplied past the end of the input.
    uint64_t pastEnd_ = 0;
    Fault fault_ = HUFF_OK;
    // Bits not yet written (Encode) or not yet used (Decode), right-aligned.
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    // The min-heap of node numbers on their counts, numbered from 1.
    uint16_t heap_[kSymbols + 1] = {};
    int heapSize_ = 0;
    uint32_t count_[kNodes] = {};
    // Children of the internal nodes (index node - 256) and parent of every
    // node.
    uint16_t child0_[kNodes - kSymbols] = {};
    uint16_t child1_[kNodes - kSymbols] = {};
    uint16_t parent_[kNodes] = {};
    int nextNode_ = kSymbols;
    // Encode: the code of each symbol, right-aligned.
    uint64_t code_[kSymbols] = {};
    uint8_t codeLength_[kSymbols] = {};
    // Decode: for each value of the next 8 bits, the node that they lead to
    // from the root (stopping at a leaf) and the bits used on the way.
    uint16_t stepNode_[256] = {};
    uint8_t stepBits_[256] = {};
};

// LZSS over a 4,096-byte ring that starts all zero and is written from
// position 4078: groups of one flag byte and up to eight items, the flag
// bits taken from the least significant up; 1 is a literal byte, 0 a
// reference of two bytes b0, b1 to ring position b0 + 256 x (b1 >> 4),
// length (b1 & 15) + 3. Every output byte is also written into the ring, so
// a reference may overlap what it writes.
class LzssCodec {
public:
    LzssCodec();
    virtual ~LzssCodec();

    // Decodes until the input is used up or outLen bytes are produced
    // (further output is dropped). A reference cut off by the end of the
    // input ends the decode. Returns the bytes produced.
    uint32_t Decode(void* out, uint32_t outLen, const void* in, uint32_t inLen);

private:
    static constexpr uint32_t kRingSize = 4096;
    static constexpr uint32_t kRingStart = 4078;
    uint8_t ring_[kRingSize] = {};
};

// zlib streams through the zlib library.
class ZlibCodec {
public:
    ZlibCodec();
    virtual ~ZlibCodec();

    // One uncompress of inLen bytes into at most outLen bytes; returns the
    // unpacked size that zlib reports (a damaged stream gives what was
    // unpacked before the damage, with a debug line).
    uint32_t Decode(void* out, uint32_t outLen, const void* in, uint32_t inLen);
};

// LzPack, little-endian: u32 unpacked size, u32 token count N, (N + 7) / 8
// flag bytes (token i is a reference when bit i & 7 of byte i >> 3 is set,
// a literal otherwise), u32 payload size, the payload: the tokens in order,
// a literal as one byte, a reference as a u16 w that copies (w & 31) + 1
// bytes from (w >> 5) + 1 bytes back in the output, one byte at a time.
//
// The stream is refused (0, with a debug line) when a part cannot be read
// in full, when memory runs out, and when it is inconsistent: a reference
// before the start of the output, tokens that give more or fewer bytes than
// the unpacked size, or a payload shorter than the tokens need.

// Reads an LzPack from stream into out, which holds outMax bytes; an
// unpacked size above outMax is refused. When size is given it receives the
// unpacked size as soon as that is read. 1 ok, 0 refused (out may then hold
// part of the output).
int Lz_Decode(DataStream* stream, void* out, uint32_t* size, uint32_t outMax);
// The same into a new zero-filled block of the unpacked size (Mem_Alloc;
// the caller frees it with Mem_Free). On failure out is null.
int Lz_DecodeAlloc(DataStream* stream, uint8_t** out, uint32_t* size);

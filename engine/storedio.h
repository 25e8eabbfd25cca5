// Field-by-field transfer of the stored records of the project file and the
// move-set files, and the checks that every reader of them makes.
//
// Stored records are little-endian and packed as the files lay them out;
// the structures in memory hold the same fields in the same order but may
// be laid out otherwise (pointers, alignment), so a record is never copied
// to or from a stream whole: StoredIO moves one field at a time, in both
// directions, so that one field list per record serves its read and its
// write.
//
// The files are outside input. A reader checks every count before it
// allocates for it: the count must be 0 or more and count x the smallest
// stored size of one element must fit in the bytes the stream has left
// (StoredIO::CountFits). A refused count, a short read or a bad value
// refuses the whole file; the caller frees what was read and leaves its
// table empty.
#pragma once

#include <cstddef>
#include <cstdint>

class DataStream;

class StoredIO {
public:
    // writing: fields are written from the record, else read into it.
    // *result receives the bytes of every transfer (the last one counts).
    StoredIO(DataStream* stream, int32_t* result, bool writing);

    bool writing() const { return writing_; }
    // False once a transfer came short (or a check refused); later
    // transfers then do nothing.
    bool ok() const { return ok_; }
    void Fail() { ok_ = false; }
    DataStream* stream() const { return stream_; }
    int32_t* result() const { return result_; }

    void Field(uint8_t& v);
    void Field(int8_t& v);
    void Field(uint16_t& v);
    void Field(int16_t& v);
    void Field(uint32_t& v);
    void Field(int32_t& v);
    // Character and byte arrays go whole (bytes after a terminator too),
    // other arrays value by value.
    template <size_t N>
    void Field(char (&a)[N]) {
        Bytes(a, N);
    }
    template <size_t N>
    void Field(uint8_t (&a)[N]) {
        Bytes(a, N);
    }
    template <size_t N>
    void Field(int8_t (&a)[N]) {
        Bytes(a, N);
    }
    template <class T, size_t N>
    void Field(T (&a)[N]) {
        for (T& v : a)
            Field(v);
    }
    void Bytes(void* data, uint32_t n);

    // Reading: 1 when n elements of at least minSize stored bytes each can
    // follow in the stream (n >= 0 and n x minSize <= the bytes left);
    // otherwise a debug line naming what, and the transfer fails.
    bool CountFits(int32_t n, uint32_t minSize, const char* what);

private:
    DataStream* stream_;
    int32_t* result_;
    bool writing_;
    bool ok_ = true;
};

// The bytes from the stream's position to the end of its window.
uint32_t Stored_BytesLeft(DataStream* stream);

// A file name read from data may name only a place under the base folder:
// 0 for a name that is empty, absolute ("/...", "\...", "X:...") or that has
// a ".." component; 1 otherwise. Folders are separated by "\" or "/" (the
// host turns "\" into "/"). field is read up to size bytes (it need not end
// in a NUL).
int Stored_IsSafeName(const char* field, size_t size);

// An owned index array copied for a record that has just been copied
// byte for byte (SeChoice, VoiceChoice): *ids and *count are the copy's;
// with no indices in the source both become empty. 0 when the memory runs
// out (a debug line naming who; the copy then holds none).
int Stored_CopyIds(int32_t** ids, int32_t* count, const int32_t* srcIds, int32_t srcCount,
                   const char* who);

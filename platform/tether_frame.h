// Frames and records of the score service's transport. A frame is a 32-bit
// big-endian length of what follows, a 32-bit big-endian kind and the
// payload; a payload above kTetherMaxPayload breaks the stream. A record is
// the general payload of the lobby frames: an id, up to eight words and up to
// four byte strings, each string preceded by its length.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

constexpr size_t kTetherMaxPayload = 65536;
constexpr size_t kTetherMaxRecordWords = 8;
constexpr size_t kTetherMaxRecordStrings = 4;

// Frame kinds. Requests of the lobby client are answered by the kind plus
// kTetherReplyOffset.
enum TetherFrameKind : uint32_t {
    kTetherFrameData = 4,        // plain client: raw bytes both ways
    kTetherFrameUser = 12,       // lobby user message (client: raw bytes; server: record)
    kTetherFrameLobbyError = 14, // record, id = error kind 1..7 (7: word 0 the seconds to wait)
    kTetherFrameLogin = 100,     // record: game id, version, name, password
    kTetherFrameLoginOk = 101,   // record, id = the client's id
    kTetherFrameLoginFail = 102, // record, id = the lobby client's error number
    kTetherFrameChat = 110,      // client to server: record, string 0 the text
    kTetherFrameRoomList = 120,  // requests, each a record
    kTetherFrameRoomInfo,
    kTetherFrameRoomUsers,
    kTetherFrameRoomCreate,
    kTetherFrameRoomEnter,
    kTetherFrameRoomLeave,
    kTetherFrameUserName,
    kTetherFrameGameList,
    kTetherFrameGameInfo,
    kTetherFrameGameJoin,
    kTetherFrameGameRegister,
    kTetherReplyOffset = 100,
};

// Frames from the lobby server below kTetherFrameLogin are lobby messages of
// the same kind (a record: id, words 5 to 8 of the message, its text and data).
struct TetherFrame {
    uint32_t kind = 0;
    std::string payload;
};

// Header and payload of one frame; an oversized payload gives an empty text.
std::string TetherEncodeFrame(uint32_t kind, const void* data, size_t size);

// Cuts a byte stream into frames.
class TetherFrameReader {
public:
    // Appends received bytes; false (and from then on) when the stream is
    // broken: a frame too large or too short to hold its kind.
    bool Feed(const void* data, size_t size);
    // Takes the next whole frame.
    bool Next(TetherFrame& out);
    bool Broken() const { return broken_; }
    size_t Pending() const { return frames_.size(); }

private:
    std::string buffer_;
    std::deque<TetherFrame> frames_;
    bool broken_ = false;
};

struct TetherRecord {
    int32_t id = 0;
    std::vector<uint32_t> words;
    std::vector<std::string> strings;

    uint32_t Word(size_t i) const { return i < words.size() ? words[i] : 0; }
    const std::string& String(size_t i) const;
};

// Extra words or strings beyond the limits are not encoded.
std::string TetherEncodeRecord(const TetherRecord& record);
// False for a payload that is not exactly one record within the limits.
bool TetherDecodeRecord(const void* data, size_t size, TetherRecord& out);

// Big-endian 32-bit helpers over raw bytes.
void TetherPutU32(std::string& out, uint32_t value);
uint32_t TetherGetU32(const unsigned char* p);

/*
 * Writes and reads the transport's byte layout without touching a socket. Outgoing, a record is
 * encoded into a payload, which TetherEncodeFrame puts behind a header. Incoming,
 * TetherFrameReader collects bytes in whatever pieces they arrive and queues each frame once it is
 * whole; a payload that holds a record then goes through TetherDecodeRecord.
 */
#include "platform/tether_frame.h"

#include <string.h>

void TetherPutU32(std::string& out, uint32_t v) {
    char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                 static_cast<char>(v)};
    out.append(b, 4);
}

uint32_t TetherGetU32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::string TetherEncodeFrame(uint32_t kind, const void* data, size_t size) {
    std::string out;
    if (size > kTetherMaxPayload || (size > 0 && !data))
        return out;
    out.reserve(8 + size);
    // The length covers the kind too: 5 payload bytes give a length of 9 and 13 bytes in all.
    TetherPutU32(out, static_cast<uint32_t>(4 + size));
    TetherPutU32(out, kind);
    if (size > 0)
        out.append(static_cast<const char*>(data), size);
    return out;
}

bool TetherFrameReader::Feed(const void* data, size_t size) {
    if (broken_)
        return false;
    buffer_.append(static_cast<const char*>(data), size);
    size_t pos = 0;
    while (buffer_.size() - pos >= 4) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer_.data()) + pos;
        uint32_t length = TetherGetU32(p);
        // Testing for less than 4 first keeps the unsigned length - 4 from wrapping. Frames queued
        // before the break stay available to Next.
        if (length < 4 || length - 4 > kTetherMaxPayload) {
            broken_ = true;
            buffer_.clear();
            return false;
        }
        // An incomplete frame stays in buffer_ from its header on: with length 9 and 11 bytes
        // held, only 7 of the 9 are there, so the next Feed reads the header again.
        if (buffer_.size() - pos - 4 < length)
            break;
        TetherFrame f;
        f.kind = TetherGetU32(p + 4);
        f.payload.assign(buffer_, pos + 8, length - 4);
        frames_.push_back(std::move(f));
        pos += 4 + length;
    }
    buffer_.erase(0, pos);
    return true;
}

bool TetherFrameReader::Next(TetherFrame& out) {
    if (frames_.empty())
        return false;
    out = std::move(frames_.front());
    frames_.pop_front();
    return true;
}

const std::string& TetherRecord::String(size_t i) const {
    // Static because the result is a reference that must outlive the call.
    static const std::string empty;
    return i < strings.size() ? strings[i] : empty;
}

std::string TetherEncodeRecord(const TetherRecord& r) {
    std::string out;
    TetherPutU32(out, static_cast<uint32_t>(r.id));
    size_t nw = r.words.size() < kTetherMaxRecordWords ? r.words.size() : kTetherMaxRecordWords;
    TetherPutU32(out, static_cast<uint32_t>(nw));
    for (size_t i = 0; i < nw; ++i)
        TetherPutU32(out, r.words[i]);
    size_t ns =
        r.strings.size() < kTetherMaxRecordStrings ? r.strings.size() : kTetherMaxRecordStrings;
    TetherPutU32(out, static_cast<uint32_t>(ns));
    for (size_t i = 0; i < ns; ++i) {
        TetherPutU32(out, static_cast<uint32_t>(r.strings[i].size()));
        out += r.strings[i];
    }
    return out;
}

bool TetherDecodeRecord(const void* data, size_t size, TetherRecord& out) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t left = size;
    auto take = [&](uint32_t& v) {
        if (left < 4)
            return false;
        v = TetherGetU32(p);
        p += 4;
        left -= 4;
        return true;
    };
    TetherRecord r;
    uint32_t id, nw, ns;
    if (!p || !take(id) || !take(nw) || nw > kTetherMaxRecordWords)
        return false;
    r.id = static_cast<int32_t>(id);
    for (uint32_t i = 0; i < nw; ++i) {
        uint32_t w;
        if (!take(w))
            return false;
        r.words.push_back(w);
    }
    if (!take(ns) || ns > kTetherMaxRecordStrings)
        return false;
    for (uint32_t i = 0; i < ns; ++i) {
        uint32_t n;
        // n comes from the payload, so it is held against left before any byte is copied.
        if (!take(n) || n > left)
            return false;
        r.strings.emplace_back(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
    }
    // Leftover bytes make the payload invalid. As r is local, out keeps its old value on every
    // failure.
    if (left != 0)
        return false;
    out = std::move(r);
    return true;
}

// CPZString: the engine's heap string. It carries its own next/prev links so
// that it can live in a CPZList<CPZString> (console lines, name lists).
#pragma once

class CPZString {
public:
    // An empty text of capacity 1.
    CPZString();
    // A copy of text; a null text gives a null text of length 0.
    CPZString(const char* text);
    virtual ~CPZString();

    CPZString(const CPZString&) = delete;
    CPZString& operator=(const CPZString&) = delete;

    // Replaces the text with a copy (null: no text, length and capacity 0). Returns 0.
    int Set(const char* text);

    char* text = nullptr;
    int capacity = 0; // length + 1; 0 when text is null
    int length = 0;
    CPZString* next = nullptr; // written only by CPZList
    CPZString* prev = nullptr;
};

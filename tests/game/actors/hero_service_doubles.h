// Recording doubles of the services the hero's equipment calls above the
// actors: the shut-down (it throws ShutDownRequest), the menu's opening and
// pictures, put into the hook tables before the first test. Tests read and
// reset the record.
#pragma once

namespace herotest {

// Thrown by the ShutDown double so that a test can catch the exit code.
struct ShutDownRequest {
    int code;
};

struct HeroServiceRecord {
    int menuOpens = 0;
    int itemPictureLoads = 0;
    int shipPictureLoads = 0;

    void Reset() { *this = HeroServiceRecord(); }
};

HeroServiceRecord& HeroServices();

// Texture names without a GL context, so pictures load in memory; undone by
// the destructor.
class FakeGlNames {
public:
    FakeGlNames();
    ~FakeGlNames();
    FakeGlNames(const FakeGlNames&) = delete;
    FakeGlNames& operator=(const FakeGlNames&) = delete;
};

} // namespace herotest

/*
 * Turns SDL events and polls into key states, hit latches, a queue of key presses and two clamped
 * cursors. QueueEvent stores edges as they arrive; Update replays them through ApplyEvents, then
 * adds mouse motion and hands the joystick to ApplyJoystick. Apply drives the same state from a
 * ready-made frame. Readers poll afterwards: KeyHit uses up latches, UpdateLastKey drains presses,
 * and a hold hides typed keys from them. Each Update moves a code's state one step, so events have
 * to be queued before the Update that should show them.
 */
#include "engine/input.h"

#include <SDL/SDL.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "platform/profile.h"
#include "platform/x11_display.h"

CPZInput* g_Input = nullptr;

namespace {

bool ValidCode(int code) {
    return code >= 0 && code < kInputCodeCount;
}

// Adds without signed overflow; the accumulated positions may run long.
int WrapAdd(int a, int b) {
    // Unsigned addition wraps, so INT_MAX plus 1 becomes INT_MIN.
    return (int)((unsigned)a + (unsigned)b);
}

// Sorts the corners so ClampAxis can count on lo <= hi: (10, 5, 0, 20) is stored as 0, 5, 10, 20.
void StoreRect(int* r, int x1, int y1, int x2, int y2) {
    r[0] = x1 < x2 ? x1 : x2;
    r[1] = y1 < y2 ? y1 : y2;
    r[2] = x1 > x2 ? x1 : x2;
    r[3] = y1 > y2 ? y1 : y2;
}

// A cursor step: first down to right - 1 / bottom - 1, then up to left / top.
int ClampAxis(long long v, int lo, int hi) {
    // The upper bound is exclusive: with lo 0 and hi 640, 700 becomes 639. The subtraction is done
    // in long long because hi may be INT_MIN.
    if (v >= hi)
        v = (long long)hi - 1;
    // Tested last so that lo wins in an empty range: lo = hi = 5 turns 9 into 4 and then into 5.
    if (v < lo)
        v = lo;
    return (int)v;
}

// A placed cursor lands strictly above lo (0 with lo 0 becomes 1) and has no upper limit here; the
// next motion step applies that. The INT_MAX test keeps lo + 1 from overflowing.
int PlacedAbove(int v, int lo) {
    return v > lo ? v : (lo == INT_MAX ? lo : lo + 1);
}

struct CharPair {
    int from, to;
};

// Cyrillic capitals (code page 1251) on the keys of the Russian layout.
const CharPair kRussianKeys[] = {
    {'A', 0xD4},  {'B', 0xC8},  {'C', 0xD1},  {'D', 0xC2},  {'E', 0xD3},  {'F', 0xC0},
    {'G', 0xCF},  {'H', 0xD0},  {'I', 0xD8},  {'J', 0xCE},  {'K', 0xCB},  {'L', 0xC4},
    {'M', 0xDC},  {'N', 0xD2},  {'O', 0xD9},  {'P', 0xC7},  {'Q', 0xC9},  {'R', 0xCA},
    {'S', 0xDB},  {'T', 0xC5},  {'U', 0xC3},  {'V', 0xCC},  {'W', 0xD6},  {'X', 0xD7},
    {'Y', 0xCD},  {'Z', 0xDF},  {0xBA, 0xC6}, {0xBC, 0xC1}, {0xBE, 0xDE}, {0xBF, 0x2E},
    {0xDB, 0xD5}, {0xDD, 0xDA}, {0xDE, 0xDD},
};

// Keypad digits 0..9 as the navigation virtual keys of a keypad without num lock.
const int kKeypadVK[10] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};

} // namespace

CPZInput::CPZInput()
    : joy_delta(100), mouse_enabled(0), keyboard_enabled(0), joystick_enabled(0), joystick_type(0),
      mouse_speed(1.0f), joystick_speed(1.0f), last_key(0), joystick(nullptr), joy_max_x(0),
      joy_max_y(0), joy_threshold_percentage(5), wheel_pending(0) {
    // Spans the whole int range, so the cursors are practically unbounded until a rectangle is
    // set.
    for (int* r : {mouse_rect, joystick_rect}) {
        r[0] = r[1] = INT_MIN;
        r[2] = r[3] = INT_MAX;
    }
    std::memset(mouse_pos, 0, sizeof mouse_pos);
    std::memset(mouse_raw, 0, sizeof mouse_raw);
    std::memset(mouse_delta, 0, sizeof mouse_delta);
    std::memset(joy_pos, 0, sizeof joy_pos);
    std::memset(joy_raw, 0, sizeof joy_raw);
    std::memset(joy_delta_xy, 0, sizeof joy_delta_xy);
    InitShiftTable();
    // Gives the per-code arrays their first values, which the initialiser list leaves out.
    Clear();
}

CPZInput::~CPZInput() {
    // SDL is asked whether device 0 is still open, so a handle closed elsewhere is not closed
    // twice.
    if (joystick_enabled && joystick && SDL_JoystickOpened(0))
        SDL_JoystickClose(joystick);
}

// Forgets keys, queued events and latches, but keeps the cursors, last_key, the device switches
// and any hold.
void CPZInput::Clear() {
    pending_events.clear();
    presses.clear();
    std::memset(states, 0, sizeof states);
    std::memset(raw, 0, sizeof raw);
    std::memset(prev_raw, 0, sizeof prev_raw);
    std::memset(press_time, 0, sizeof press_time);
    std::memset(press_pos, 0, sizeof press_pos);
    std::memset(latches, 0, sizeof latches);
}

// Returns 0 with or without a joystick; joystick_enabled is set only once device 0 has opened.
// SDL's joystick subsystem and g_IniPath must be ready before the call.
int CPZInput::Init() {
    mouse_enabled = 1;
    keyboard_enabled = 1;
    if (SDL_NumJoysticks() > 0) {
        SDL_Joystick* j = SDL_JoystickOpen(0);
        if (j) {
            joystick = j;
            joystick_enabled = 1;
            const char* name = SDL_JoystickName(0);
            Log("Joystick: name: %s\n", name ? name : "");
            Log("Joystick: Number of Axes: %d\n", SDL_JoystickNumAxes(j));
            Log("Joystick: Number of Buttons: %d\n", SDL_JoystickNumButtons(j));
            Log("Joystick: Number of Balls: %d\n", SDL_JoystickNumBalls(j));
        }
    }
    int pct = GetPrivateProfileInt("INPUT", "joy_threshold_percentage", 5, g_IniPath);
    // At 0 ApplyJoystick skips its dead zone; at 100 it zeroes every reading below the largest
    // seen.
    if (pct < 0)
        pct = 0;
    if (pct > 100)
        pct = 100;
    joy_threshold_percentage = pct;
    Log("Joystick threshold %i%%", pct);
    return 0;
}

// Only sets switches: no device is opened here, and Update polls a joystick only if Init stored a
// handle.
int CPZInput::Enable(bool mouse, bool keyboard, bool joy) {
    mouse_enabled = mouse;
    keyboard_enabled = keyboard;
    joystick_enabled = joy;
    return 0;
}

// Call it once per code and frame, since a second call with down set would turn pressed into held.
// From up, the inputs down, down, up, up give the states 2, 3, 1, 0.
void CPZInput::UpdateKeyState(int code, bool down, uint32_t ticks) {
    if (!ValidCode(code))
        return;
    uint8_t& s = states[code];
    if (down) {
        if (s == kKeyUp || s == kKeyReleased) {
            s = kKeyPressed;
            press_time[code] = ticks;
            // Takes the unclamped mouse position. During Update, keys and mouse buttons step
            // before ApplyMouseMotion, so they record the place before this frame's motion.
            press_pos[code][0] = mouse_raw[0];
            press_pos[code][1] = mouse_raw[1];
        } else {
            s = kKeyHeld;
        }
    } else {
        s = (s == kKeyPressed || s == kKeyHeld) ? kKeyReleased : kKeyUp;
    }
}

void CPZInput::QueueEvent(const SDL_Event& e) {
    int code = -1;
    bool down = false;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        code = e.key.keysym.sym;
        down = e.type == SDL_KEYDOWN;
        // Codes from 324 up belong to mouse and joystick buttons, so a key symbol there would be
        // taken for one.
        if (code < 0 || code >= kInputMouseLeft)
            return;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT)
            code = kInputMouseLeft;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            code = kInputMouseRight;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            code = kInputMouseMiddle;
        else if (down && e.button.button == SDL_BUTTON_WHEELUP)
            wheel_pending += 1;
        else if (down && e.button.button == SDL_BUTTON_WHEELDOWN)
            wheel_pending -= 1;
        // Wheel steps leave code at -1: they are summed in wheel_pending and never enter the event
        // queue. Only the down half of a notch counts, so one notch is one step.
        if (code < 0)
            return;
        break;
    case SDL_ACTIVEEVENT:
        // Keys let go while another window had the focus send no event here:
        // take SDL's own key table as it stands when the focus comes back.
        if (e.active.gain && (e.active.state & SDL_APPINPUTFOCUS)) {
            // Compares SDL's table with raw, the state after the last applied events, and queues a
            // release (low bit 0) for each key that raw alone still has down.
            int n = 0;
            const Uint8* keys = SDL_GetKeyState(&n);
            for (int i = 0; keys && i < n && i < kInputMouseLeft; i++)
                if (raw[i] && !keys[i])
                    pending_events.push_back((uint32_t)i << 1);
        }
        if (e.active.gain && (e.active.state & SDL_APPMOUSEFOCUS)) {
            // The pointer came back in (no grab): SDL posts its entry right
            // behind this event as one motion, from where it left to where
            // it entered, and counts it as relative motion.
            SDL_Event next;
            // Only peeks, so the motion event stays in the queue for the event pump.
            if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 1 &&
                next.type == SDL_MOUSEMOTION) {
                jump_pending[0] += next.motion.xrel;
                jump_pending[1] += next.motion.yrel;
            }
        }
        if (e.active.gain && (e.active.state & (SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS)))
            TakePointerPlace();
        return;
    default:
        return;
    }
    // Code and direction share one number: key 97 going down is 195, going up 194. Once the queue
    // is full, further events are dropped.
    if (pending_events.size() < kMaxPendingEvents)
        pending_events.push_back((uint32_t)code << 1 | (down ? 1u : 0u));
}

// Has to run before raw takes the new events: a press whose key is up by then has already had its
// frame.
void CPZInput::BeginPresses() {
    // A press stays while its key is down, and for the frame it came in.
    for (auto it = presses.begin(); it != presses.end();)
        it = raw[*it] ? it + 1 : presses.erase(it);
}

// Works in two passes: the queue is replayed in order into raw, then each code is stepped once
// however many events it had.
void CPZInput::ApplyEvents(uint32_t ticks) {
    BeginPresses();
    // Remembers a press even when a release later in the same batch sets raw back to 0.
    bool began[kInputCodeCount] = {};
    for (uint32_t ev : pending_events) {
        const int code = (int)(ev >> 1);
        const bool down = (ev & 1) != 0;
        if (code >= kInputMouseLeft && !mouse_enabled)
            continue;
        // The raw test drops repeated down events for a key that is already down, so they start no
        // new press.
        if (down && !raw[code]) {
            // A key that goes down after being up is a press, whether or not
            // a KeyHit saw it up: a key polled only on one page (the text
            // field's Delete) is hit by the first press after the page opens,
            // and a key let go and pressed again between two frames counts too.
            latches[code] = 1;
            began[code] = true;
            if (code < kInputMouseLeft)
                presses.push_back(code);
        }
        raw[code] = down ? 1 : 0;
    }
    pending_events.clear();
    // Stops before the joystick buttons, which ApplyJoystick steps.
    for (int code = 0; code <= kInputMouse4; code++) {
        if (code >= kInputMouseLeft && !mouse_enabled)
            continue;
        if (began[code])
            states[code] = kKeyUp; // a new press, whatever the last frame read
        // A key tapped between two frames has began set and raw 0: it reads pressed now and
        // released at the next Update.
        UpdateKeyState(code, began[code] || raw[code], ticks);
    }
}

int CPZInput::Update() {
    const uint32_t ticks = SDL_GetTicks();
    ApplyEvents(ticks);
    int dx = 0, dy = 0;
    if (mouse_enabled) {
        // SDL returns the motion since the last call and resets its count. Jumps caused by moving
        // the pointer are in that sum and are taken out: 35 with a pending jump of 30 leaves 5.
        SDL_GetRelativeMouseState(&dx, &dy);
        dx -= jump_pending[0];
        dy -= jump_pending[1];
    }
    jump_pending[0] = jump_pending[1] = 0;
    ApplyMouseMotion(dx, dy);
    if (SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_JoystickUpdate();
    if (joystick_enabled && joystick) {
        // Only the joystick fields and ticks are filled, as ApplyJoystick reads nothing else.
        CPZInputFrame frame;
        frame.joystickPresent = true;
        frame.axisX = SDL_JoystickGetAxis(joystick, 0);
        frame.axisY = SDL_JoystickGetAxis(joystick, 1);
        int count = SDL_JoystickNumButtons(joystick);
        // joyButtons has room for 10 entries; further buttons are ignored.
        frame.joyButtonCount = count < kInputJoyButtonCount ? count : kInputJoyButtonCount;
        for (int i = 0; i < frame.joyButtonCount; i++)
            frame.joyButtons[i] = SDL_JoystickGetButton(joystick, i);
        frame.ticks = ticks;
        ApplyJoystick(frame);
    }
    return 0;
}

// Each motion goes into both an unclamped sum and a clamped cursor. The wheel steps collected by
// QueueEvent are added to the third element of each and then used up.
void CPZInput::ApplyMouseMotion(int dx, int dy) {
    if (!mouse_enabled)
        return;
    int oldRaw[3] = {mouse_raw[0], mouse_raw[1], mouse_raw[2]};
    mouse_raw[0] = WrapAdd(mouse_raw[0], dx);
    mouse_raw[1] = WrapAdd(mouse_raw[1], dy);
    mouse_raw[2] = WrapAdd(mouse_raw[2], wheel_pending);
    // The sum is formed in long long so it cannot overflow before it is clamped.
    mouse_pos[0] = ClampAxis((long long)mouse_pos[0] + dx, mouse_rect[0], mouse_rect[2]);
    mouse_pos[1] = ClampAxis((long long)mouse_pos[1] + dy, mouse_rect[1], mouse_rect[3]);
    mouse_pos[2] = WrapAdd(mouse_pos[2], wheel_pending);
    wheel_pending = 0;
    // Measured on the raw sum, so pushing against the rectangle still shows: with the cursor stuck
    // at 639, a dx of 10 gives a delta of 10.
    for (int i = 0; i < 3; i++)
        mouse_delta[i] = WrapAdd(mouse_raw[i], -oldRaw[i]);
}

// Sees only whether a key is down in this frame, so a tap between two frames leaves no trace. It
// sets no latches either; KeyHit arms them when it finds a key up.
void CPZInput::Apply(const CPZInputFrame& f) {
    BeginPresses();
    int n = f.keys ? f.keyCount : 0;
    if (n > kInputCodeCount)
        n = kInputCodeCount;
    for (int i = 0; i < n; i++) {
        const uint8_t down = f.keys[i] ? 1 : 0;
        // Compares with the previous frame, so it must come before raw is overwritten.
        if (down && !raw[i] && i < kInputMouseLeft)
            presses.push_back(i);
        raw[i] = down;
        UpdateKeyState(i, raw[i], f.ticks);
    }

    if (mouse_enabled) {
        ApplyMouseMotion(f.mouseDX, f.mouseDY);
        UpdateKeyState(kInputMouseLeft, f.mouseButtons & SDL_BUTTON(1), f.ticks);
        // SDL numbers the middle button 2 and the right one 3, the reverse of the input codes'
        // order.
        UpdateKeyState(kInputMouseRight, f.mouseButtons & SDL_BUTTON(3), f.ticks);
        UpdateKeyState(kInputMouseMiddle, f.mouseButtons & SDL_BUTTON(2), f.ticks);
    }
    ApplyJoystick(f);
}

// The dead zone adapts to the device: it is a percentage of the largest deflection seen so far on
// each axis. What remains is scaled by joystick_speed and used as relative motion, like the mouse.
void CPZInput::ApplyJoystick(const CPZInputFrame& f) {
    if (joystick_enabled && f.joystickPresent) {
        int ax = f.axisX, ay = f.axisY;
        int pct = joy_threshold_percentage;
        // Raised before the dead zone test, so a reading that sets a new maximum always passes it.
        if (std::abs(ax) > joy_max_x) {
            joy_max_x = std::abs(ax);
            Log("Joystic: New horizontal maximum %i, new threshold %i.", joy_max_x,
                joy_max_x * pct / 100);
        }
        if (std::abs(ay) > joy_max_y) {
            joy_max_y = std::abs(ay);
            Log("Joystic: New vertical maximum %i, new threshold %i.", joy_max_y,
                joy_max_y * pct / 100);
        }
        // With a maximum of 32000 and 5 percent the threshold is 1600: 1599 is zeroed, 1600
        // passes.
        if (pct > 0) {
            if (std::abs(ax) < joy_max_x * pct / 100)
                ax = 0;
            if (std::abs(ay) < joy_max_y * pct / 100)
                ay = 0;
        }
        // The cast cuts toward zero, so -3 at speed 0.5 moves by -1.
        int mx = (int)(ax * joystick_speed);
        int my = (int)(ay * joystick_speed);
        int oldRaw[2] = {joy_raw[0], joy_raw[1]};
        joy_raw[0] = WrapAdd(joy_raw[0], mx);
        joy_raw[1] = WrapAdd(joy_raw[1], my);
        joy_pos[0] = ClampAxis((long long)joy_pos[0] + mx, joystick_rect[0], joystick_rect[2]);
        joy_pos[1] = ClampAxis((long long)joy_pos[1] + my, joystick_rect[1], joystick_rect[3]);
        for (int i = 0; i < 2; i++)
            joy_delta_xy[i] = WrapAdd(joy_raw[i], -oldRaw[i]);
        // Limited again because Apply may be given a frame with a larger count.
        int count =
            f.joyButtonCount < kInputJoyButtonCount ? f.joyButtonCount : kInputJoyButtonCount;
        for (int i = 0; i < count; i++)
            UpdateKeyState(kInputJoyButton0 + i, f.joyButtons[i] != 0, f.ticks);
    }
}

// Letters are matched in lower case, as SDL key symbols are. Return, Backspace, Space, Ctrl and
// Shift stay readable during a hold.
bool CPZInput::Held(int code) const {
    if (hold == kHoldNone || code < 0 || code >= kInputMouseLeft)
        return false;
    return (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') ||
           (code >= kKeyKeypad0 && code < kKeyKeypad0 + 10);
}

// A held or invalid code gives 0, so callers cannot tell it from a key that is up.
int CPZInput::GetKeyState(int code) const {
    return ValidCode(code) && !Held(code) ? states[code] : 0;
}

// The latch is armed by a new press in ApplyEvents or by a call that finds the key up, and the
// first hit clears it. A key kept down therefore hits once, for one reader. The release frame can
// still hit if nobody asked earlier.
bool CPZInput::KeyHit(int code, bool ignoreWithAlt) {
    // A held key's latch waits for the reader that takes the key.
    if (!ValidCode(code) || Held(code))
        return false;
    // Returns before the latch is touched, so the hit stays available once Alt reads up, if the
    // key is still down.
    if (ignoreWithAlt && (states[kInputRightAlt] != kKeyUp || states[kInputLeftAlt] != kKeyUp))
        return false;
    if (states[code] == kKeyUp) {
        latches[code] = 1;
        return false;
    }
    if (latches[code]) {
        latches[code] = 0;
        return true;
    }
    return false;
}

// Stops at the first hit: with left and right clicked together one call gives 1, and the next
// gives 2.
int CPZInput::MouseHit() {
    if (KeyHit(kInputMouseLeft, false))
        return 1;
    if (KeyHit(kInputMouseRight, false))
        return 2;
    if (KeyHit(kInputMouseMiddle, false))
        return 3;
    return 0;
}

// With 0, keys that are down now stay silent until they are armed again; with another value they
// can each hit once more.
void CPZInput::SetLatches(uint8_t value) {
    std::memset(latches, value, sizeof latches);
}

// Takes one press per call. With a and b waiting, three calls with clear set give a, b and 0;
// without clear, the third would leave b.
void CPZInput::UpdateLastKey(bool clear) {
    if (clear)
        last_key = 0;
    if (hold != kHoldNone)
        return; // the presses wait for the reader that holds them
    if (!presses.empty()) {
        last_key = presses.front();
        presses.pop_front();
    }
    std::memcpy(prev_raw, raw, sizeof raw);
}

// Leaves latches and states alone, so KeyHit can still report the same press.
void CPZInput::DropPresses() {
    if (hold == kHoldNone)
        presses.clear();
}

// Searching for 13 in h, i, 13, x removes the first three and leaves x.
bool CPZInput::SkipPressesThrough(int code) {
    if (hold != kHoldNone)
        return false;
    for (size_t i = 0; i < presses.size(); i++) {
        if (presses[i] == code) {
            presses.erase(presses.begin(), presses.begin() + (long)i + 1);
            return true;
        }
    }
    return false;
}

int CPZInput::GetLastKeyVK() const {
    int k = last_key;
    if (k >= kKeyKeypad0 && k < kKeyKeypad0 + 10)
        return kKeypadVK[k - kKeyKeypad0];
    // Has to come before the general range: 45 would otherwise be returned unchanged, and that is
    // also the value for keypad 0.
    if (k == kKeyMinus)
        return kKeyMinusVK;
    // Letters become capitals, 'a' (97) giving 65, which is the form LocalizeChar looks up.
    if (k >= 'a' && k <= 'z')
        return k - 32;
    if (k >= 0 && k < 128)
        return k;
    return 0;
}

// Undoes the keypad mapping of GetLastKeyVK: 36 becomes '7'. Other values, including the plain
// digits 48 to 57, pass through.
int CPZInput::VKToDigit(int vk) {
    for (int i = 0; i < 10; i++)
        if (kKeypadVK[i] == vk)
            return '0' + i;
    return vk;
}

int CPZInput::LocalizeChar(int c) {
    // The minus value -67 becomes 189, and -68 becomes 0xBC, which the tests below can match.
    if (c < 0 && c >= -128)
        c += 256; // a character that arrived as a signed byte
    if (g_Language == 2) {
        for (const CharPair& p : kRussianKeys)
            if (p.from == c)
                return p.to;
        return c;
    }
    if (c == 0xBC)
        return ',';
    if (c == 0xBE)
        return '.';
    return c;
}

// The name is built locally and then cut to fit with its terminator: a size of 6 turns "mouse
// left" into "mouse".
int CPZInput::GetKeyName(int code, char* buffer, int size) const {
    if (!buffer)
        return -1;
    if (size < 1)
        return 1;
    char name[32] = "";
    if (code >= 1 && code < kInputMouseLeft) {
        const char* s = SDL_GetKeyName((SDLKey)code);
        std::snprintf(name, sizeof name, "%s", s ? s : "");
    } else if (code == kInputMouseLeft) {
        std::strcpy(name, "mouse left");
    } else if (code == kInputMouseRight) {
        std::strcpy(name, "mouse right");
    } else if (code == kInputMouseMiddle) {
        std::strcpy(name, "mouse middle");
    } else if (code == kInputMouse4) {
        std::strcpy(name, "mouse 4");
    } else if (code >= kInputJoyButton0 && code < kInputCodeCount) {
        std::snprintf(name, sizeof name, "joy butn %d", code - kInputJoyButton0);
    }
    std::snprintf(buffer, (size_t)size, "%s", name);
    return 1;
}

void CPZInput::GetScanKeyName(int code, char* buffer) const {
    // GetKeyNameText expects the scan code from bit 16 up. The buffer must hold at least 50 bytes.
    if (buffer)
        GetKeyNameText((int)((unsigned)code << 16), buffer, 50);
}

// Gives the lowest button code that is not up, counting one released this frame, and uses up no
// latch.
int CPZInput::GetJoystickButton() const {
    for (int c = kInputJoyButton0; c < kInputCodeCount; c++)
        if (states[c] != kKeyUp)
            return c;
    return -1;
}

int CPZInput::GetJoystickButtonCount() const {
    return joystick ? SDL_JoystickNumButtons(joystick) : 0;
}

// Pairs characters by index in two strings, so each pair of strings must keep the same length and
// order: '2' gives '@', ';' gives ':'. An entry of 0 means no shifted form, and GetShiftedChar
// then returns the code itself.
void CPZInput::InitShiftTable() {
    std::memset(shift_table, 0, sizeof shift_table);
    for (int c = 'a'; c <= 'z'; c++)
        shift_table[c] = (uint8_t)(c - 32);
    const char* digits = "1234567890";
    const char* shifted = "!@#$%^&*()";
    for (int i = 0; i < 10; i++)
        shift_table[(uint8_t)digits[i]] = (uint8_t)shifted[i];
    const char* plain = "-=[]\\;',./`";
    const char* upper = "_+{}|:\"<>?~";
    for (int i = 0; plain[i]; i++)
        shift_table[(uint8_t)plain[i]] = (uint8_t)upper[i];
}

int CPZInput::GetShiftedChar(int code) const {
    if (!ValidCode(code))
        return code;
    return shift_table[code] ? shift_table[code] : code;
}

// Does not move the cursor; the next ApplyMouseMotion pulls it inside, even with no motion.
void CPZInput::SetMouseRect(int x1, int y1, int x2, int y2) {
    StoreRect(mouse_rect, x1, y1, x2, y2);
}
void CPZInput::SetJoystickRect(int x1, int y1, int x2, int y2) {
    StoreRect(joystick_rect, x1, y1, x2, y2);
}

// Leaves mouse_raw as it is and clears the x and y delta, so the placement is not read as motion.
void CPZInput::SetMousePos(int x, int y) {
    mouse_pos[0] = PlacedAbove(x, mouse_rect[0]);
    mouse_pos[1] = PlacedAbove(y, mouse_rect[1]);
    mouse_delta[0] = mouse_delta[1] = 0;
}

void CPZInput::SetJoystickPos(int x, int y) {
    joy_pos[0] = PlacedAbove(x, joystick_rect[0]);
    joy_pos[1] = PlacedAbove(y, joystick_rect[1]);
    joy_delta_xy[0] = joy_delta_xy[1] = 0;
}

void CPZInput::SetMouseRaw(int x, int y) {
    mouse_raw[0] = x;
    mouse_raw[1] = y;
    mouse_delta[0] = mouse_delta[1] = 0;
}

void CPZInput::SetJoystickRaw(int x, int y) {
    joy_raw[0] = x;
    joy_raw[1] = y;
    joy_delta_xy[0] = joy_delta_xy[1] = 0;
}

// Negative speeds become 0, and so does NaN, because its comparison is false.
void CPZInput::SetMouseSpeed(float speed) {
    mouse_speed = speed > 0 ? speed : 0;
}
void CPZInput::SetJoystickSpeed(float speed) {
    joystick_speed = speed > 0 ? speed : 0;
}

void CPZInput::GetMousePos(int& x, int& y) const {
    x = mouse_pos[0], y = mouse_pos[1];
}
void CPZInput::GetMouseRaw(int& x, int& y) const {
    x = mouse_raw[0], y = mouse_raw[1];
}
// Reading does not reset the delta, so several readers in one frame see the same motion.
void CPZInput::GetMouseDelta(int& x, int& y) const {
    x = mouse_delta[0], y = mouse_delta[1];
}
void CPZInput::GetJoystickPos(int& x, int& y) const {
    x = joy_pos[0], y = joy_pos[1];
}
void CPZInput::GetJoystickRaw(int& x, int& y) const {
    x = joy_raw[0], y = joy_raw[1];
}
void CPZInput::GetJoystickDelta(int& x, int& y) const {
    x = joy_delta_xy[0], y = joy_delta_xy[1];
}

void CPZInput::TakePointerPlace() {
    const SDL_Surface* surface = SDL_GetVideoSurface();
    int px = 0, py = 0;
    // A pointer outside the surface is left alone; this also keeps negative values out of the
    // Uint16 casts below.
    if (!surface || !tfp_x11_pointer_in_window(&px, &py) || px < 0 || py < 0 || px >= surface->w ||
        py >= surface->h)
        return;
    int ox = 0, oy = 0, nx = 0, ny = 0;
    SDL_GetMouseState(&ox, &oy);
    SDL_WarpMouse(static_cast<Uint16>(px), static_cast<Uint16>(py));
    // Grabbed, SDL moves its own mouse and counts the jump as relative motion.
    SDL_GetMouseState(&nx, &ny);
    // Records what SDL really moved: from 100 to 130 adds 30, which Update later subtracts. If
    // SDL's position did not change, this adds 0.
    jump_pending[0] += nx - ox;
    jump_pending[1] += ny - oy;
}

int CPZInput::Acquire(int) {
    return 0;
}

// Only ever strengthens a hold, so a nested scope cannot lift an outer one. The input pointer is
// kept, so the object must outlive the scope.
CPZKeyHoldScope::CPZKeyHoldScope(CPZInput::KeyHold which)
    : input_(g_Input), before_(g_Input ? g_Input->HeldKeys() : CPZInput::kHoldNone) {
    if (input_ && which > before_)
        input_->HoldKeys(which);
}

// Puts back the hold found at the start, so nested scopes must end in reverse order, as local
// variables do.
CPZKeyHoldScope::~CPZKeyHoldScope() {
    if (input_)
        input_->HoldKeys(before_);
}

// Uses up the latch, so a second question about the same press gives false.
bool InputHit(int code) {
    return g_Input && g_Input->KeyHit(code, false);
}

bool InputDown(int code) {
    return g_Input && g_Input->GetKeyState(code) != kKeyUp;
}

// Relies on the order of the state values: pressed and held are the two highest, and released
// falls below.
bool InputHeld(int code) {
    return g_Input && g_Input->GetKeyState(code) >= kKeyPressed;
}

bool InputCtrlDown() {
    return InputDown(kKeyRightCtrl) || InputDown(kKeyLeftCtrl);
}

bool InputShiftDown() {
    return InputDown(kKeyRightShift) || InputDown(kKeyLeftShift);
}

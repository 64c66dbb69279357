// Keyboard, mouse and one joystick, read through SDL 1.2 into one table of
// 338 input codes with a pressed/held/released state machine per code,
// once-per-press hit latches, a last-key capture for text entry and key
// binding, and two clamped virtual cursors (relative mouse, joystick axes).
// Keys and mouse buttons come from SDL's event queue (the event pump hands
// them over), so a press shorter than a frame still counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct _SDL_Joystick;
union SDL_Event;

// One number space for every device.
constexpr int kInputCodeCount = 338;
constexpr int kInputMouseLeft = 324;
constexpr int kInputMouseRight = 325;
constexpr int kInputMouseMiddle = 326;
constexpr int kInputMouse4 = 327;
constexpr int kInputJoyButton0 = 328;
constexpr int kInputJoyButtonCount = 10;
constexpr int kInputRightAlt = 307;
constexpr int kInputLeftAlt = 308;

// Code states.
enum : uint8_t {
    kKeyUp = 0,
    kKeyReleased = 1,
    kKeyPressed = 2,
    kKeyHeld = 3,
};

// SDL 1.2 key numbers (input codes) of the keys the game reads by name.
enum InputKeyCode : int {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEsc = 27,
    kKeySpace = 32,
    kKeyMinus = 45,
    kKeyDigit0 = 48,
    kKeyEquals = 61,
    kKeyBracketLeft = 91,
    kKeyBracketRight = 93,
    kKeyBackQuote = 96,
    kKeyA = 97,
    kKeyC = 99,
    kKeyE = 101,
    kKeyG = 103,
    kKeyI = 105,
    kKeyL = 108,
    kKeyP = 112,
    kKeyQ = 113,
    kKeyR = 114,
    kKeyS = 115,
    kKeyT = 116,
    kKeyY = 121,
    kKeyDelete = 127,
    kKeyKeypad0 = 256,
    kKeyKeypad4 = 260,
    kKeyKeypad5 = 261,
    kKeyKeypad6 = 262,
    kKeyKeypad8 = 264,
    kKeyKeypadPeriod = 266,
    kKeyKeypadMinus = 269,
    kKeyKeypadPlus = 270,
    kKeyKeypadEnter = 271,
    kKeyArrowUp = 273,
    kKeyArrowDown = 274,
    kKeyArrowRight = 275,
    kKeyArrowLeft = 276,
    kKeyInsert = 277,
    kKeyHome = 278,
    kKeyEnd = 279,
    kKeyPageUp = 280,
    kKeyPageDown = 281,
    kKeyF1 = 282,
    kKeyF2 = 283,
    kKeyF3 = 284,
    kKeyF4 = 285,
    kKeyF5 = 286,
    kKeyF9 = 290,
    kKeyF10 = 291,
    kKeyF11 = 292,
    kKeyRightShift = 303,
    kKeyLeftShift = 304,
    kKeyRightCtrl = 305,
    kKeyLeftCtrl = 306,
};

// GetLastKeyVK's value for the minus key: the virtual key 189 as a signed byte.
constexpr int kKeyMinusVK = -67;

// One poll's worth of device readings; Update fills it from SDL, tests may
// hand one to Apply directly.
struct CPZInputFrame {
    const uint8_t* keys = nullptr; // down flag per SDL key symbol
    int keyCount = 0;
    int mouseDX = 0, mouseDY = 0; // relative motion since the last poll
    uint32_t mouseButtons = 0;    // SDL button mask (bit 0 left, 1 middle, 2 right)
    bool joystickPresent = false;
    int axisX = 0, axisY = 0; // signed 16-bit axis values
    int joyButtonCount = 0;
    uint8_t joyButtons[kInputJoyButtonCount] = {};
    uint32_t ticks = 0; // SDL tick count of the poll
};

class CPZInput {
public:
    CPZInput();
    virtual ~CPZInput();

    int Init();
    int Enable(bool mouse, bool keyboard, bool joystick);
    void Clear();

    // Takes a key or mouse button event off the queue for the next Update;
    // other events are ignored.
    void QueueEvent(const SDL_Event& event);
    // One poll of the devices; 0. Keys and mouse buttons step by the queued
    // events: a press and release since the last Update reads as pressed in
    // this frame and as released in the next.
    int Update();
    // The state machine over one frame of readings (what Update does after reading SDL).
    void Apply(const CPZInputFrame& frame);
    void UpdateKeyState(int code, bool down, uint32_t ticks);
    void ApplyEvents(uint32_t ticks);
    void ApplyMouseMotion(int dx, int dy);
    void ApplyJoystick(const CPZInputFrame& frame);

    // 0 up, 1 released this frame, 2 pressed this frame, 3 held; 0 for bad codes.
    int GetKeyState(int code) const;
    // True once per press; the code must have been seen up by a call first.
    bool KeyHit(int code, bool ignoreWithAlt);
    // 1, 2, 3 for a new left, right, middle click, else 0.
    int MouseHit();
    void SetLatches(uint8_t value);

    // Takes the oldest key press not yet taken as the last key (clear first
    // forgets the last key); none while keys are held (HoldKeys). Presses are
    // kept in the order they came while their key is down, and for the frame
    // they came in.
    void UpdateLastKey(bool clear);
    // Takes every waiting press as seen (a page switch, a key that acted);
    // nothing while keys are held.
    void DropPresses();
    // Takes the waiting presses up to and including the first of code; false
    // (and nothing taken) when code is not among them or keys are held.
    bool SkipPressesThrough(int code);
    int GetLastKey() const { return hold != kHoldNone ? 0 : last_key; }
    int GetLastKeyVK() const;
    static int VKToDigit(int vk);
    static int LocalizeChar(int c);

    // -1 for a null buffer, else 1; nothing is written when size < 1.
    int GetKeyName(int code, char* buffer, int size) const;
    void GetScanKeyName(int code, char* buffer) const;

    int GetJoystickButton() const;
    int GetJoystickButtonCount() const;

    void InitShiftTable();
    int GetShiftedChar(int code) const;

    void SetMouseRect(int x1, int y1, int x2, int y2);
    void SetJoystickRect(int x1, int y1, int x2, int y2);
    void SetMousePos(int x, int y);
    void SetJoystickPos(int x, int y);
    void SetMouseRaw(int x, int y);
    void SetJoystickRaw(int x, int y);
    void SetMouseSpeed(float speed);
    void SetJoystickSpeed(float speed);
    float GetMouseSpeed() const { return mouse_speed; }
    float GetJoystickSpeed() const { return joystick_speed; }
    void GetMousePos(int& x, int& y) const;
    void GetMouseRaw(int& x, int& y) const;
    void GetMouseDelta(int& x, int& y) const;
    void GetJoystickPos(int& x, int& y) const;
    void GetJoystickRaw(int& x, int& y) const;
    void GetJoystickDelta(int& x, int& y) const;
    // Moves SDL's mouse to the pointer's real place in the window (SDL's sum
    // of grabbed motion stays where the pointer left); the jump is no motion.
    void TakePointerPlace();

    // Keys that one reader takes for itself (a name field the letters and
    // digits it types): while held they read as up to everyone else, hit
    // nothing and keep their presses queued for the reader that takes them.
    // Mouse buttons and the joystick read on.
    enum KeyHold : uint8_t {
        kHoldNone = 0,
        kHoldTyped = 1, // the letters a-z, the digits and the keypad's digits
    };
    void HoldKeys(KeyHold which) { hold = which; }
    KeyHold HeldKeys() const { return hold; }
    // Whether code is held back from the readers now.
    bool Held(int code) const;

    // Device hook kept for callers; there is nothing to acquire under SDL.
    int Acquire(int flag);

    uint8_t latches[kInputCodeCount];
    int joy_delta;
    uint8_t mouse_enabled, keyboard_enabled, joystick_enabled;
    int joystick_type;
    float mouse_speed, joystick_speed;
    int mouse_rect[4];    // left, top, right, bottom
    int joystick_rect[4]; // left, top, right, bottom
    int mouse_pos[3];     // clamped x, y, wheel
    int mouse_raw[3];     // accumulated x, y, wheel
    int mouse_delta[3];   // last Update's change of mouse_raw
    int joy_pos[2];
    int joy_raw[2];
    int joy_delta_xy[2];
    uint8_t states[kInputCodeCount];
    uint8_t raw[kInputCodeCount];
    uint8_t prev_raw[kInputCodeCount];
    uint32_t press_time[kInputCodeCount];
    int press_pos[kInputCodeCount][2];
    int last_key;
    uint8_t shift_table[kInputCodeCount];
    _SDL_Joystick* joystick;
    int joy_max_x, joy_max_y;
    int joy_threshold_percentage;
    int wheel_pending;                    // wheel steps from the event pump since the last Update
    int jump_pending[2] = {0, 0};         // SDL's motion from TakePointerPlace, not the player's
    std::vector<uint32_t> pending_events; // code << 1 | down, in queue order
    std::deque<int> presses;              // key presses not yet taken by UpdateLastKey
    KeyHold hold = kHoldNone;

private:
    static constexpr size_t kMaxPendingEvents = 4096;
    void BeginPresses();
};

extern CPZInput* g_Input;

// Holds keys of g_Input back from the other readers for a scope (HoldKeys),
// restoring the hold before it at its end; nothing without an input.
class CPZKeyHoldScope {
public:
    explicit CPZKeyHoldScope(CPZInput::KeyHold which);
    ~CPZKeyHoldScope();
    CPZKeyHoldScope(const CPZKeyHoldScope&) = delete;
    CPZKeyHoldScope& operator=(const CPZKeyHoldScope&) = delete;

private:
    CPZInput* input_;
    CPZInput::KeyHold before_;
};

// g_Input's answers for the front end's and the developer keys' polling, all
// false without an input: a new press (KeyHit, Alt not looked at), a key not
// up (held, pressed or released this frame), a key pressed this frame or
// held, either Ctrl, either Shift.
bool InputHit(int code);
bool InputDown(int code);
bool InputHeld(int code);
bool InputCtrlDown();
bool InputShiftDown();

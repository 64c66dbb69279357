// Opening and closing the menu.
#include "engine/cursor.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "frontend/menu.h"
#include "game/level/settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/bass.h"

void CMenu::Open() {
    panelSlide = -1;
    visibility = kMenuOpening;
    // BASS is paused just when the freeze starts here; if g_Freeze is already set, both are left
    // alone.
    if (g_Freeze == 0) {
        g_Freeze = 1;
        BASS_Pause();
    }
    switch (g_LevelType) {
    case kLevelMission:
        g_MenuServices.setMenu(this, kPagePause, 0);
        break;
    case kLevelHangar:
        // openCount rises further down, so 0 here means the first opening; later ones in the
        // hangar request no page.
        if (openCount == 0)
            g_MenuServices.setMenu(this, kPageHangar, 0);
        break;
    case kLevelTitle:
        g_MenuServices.setMenu(this, kPageMain, 0);
        break;
    case kLevelSkippable:
        g_MenuServices.setMenu(this, kPageSkip, 0);
        break;
    default:
        break;
    }
    cargoSlide = 1;
    if (g_MusicStream) {
        BASS_ChannelPlay(g_MusicStream, 0);
        BASS_ChannelSetFlags(g_MusicStream, BASS_FLAG_LOOP);
    }
    modelSlide = page == kPageMain ? -1 : 1;
    PlaySound(sounds[kMenuSoundMove], false, -1, -1);
    openCount += 1;
    selected = 0;
    actionFocus = -1;
    // The cursor is updated first so that the stored last position is the one at opening, not an
    // older one.
    if (cursor) {
        cursor->Update();
        lastCursorX = cursor->x;
        lastCursorY = cursor->y;
    }
    PublishState();
}

void CMenu::Close() {
    cargoSlide = -1;
    modelSlide = -1;
    panelSlide = 1;
    visibility = kMenuClosing;
    // The volume preview loops, so closing with the knob held must stop it here; 0 then tells
    // DoOptionsPage there is none to stop.
    SoundStopChannel(soundChannel);
    soundChannel = 0;
    PlaySound(sounds[kMenuSoundMove], false, -1, -1);
    EndKeyWait();
    SaveOptions();
    if (g_Input)
        g_Input->SetLatches(0);
    PublishState();
}

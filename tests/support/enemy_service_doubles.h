// Recording doubles of the services that live enemies call: the HUD's enemy
// markers, through a recording HUD hook a test installs for its scope. Tests
// read and reset the record.
#pragma once

#include <string>
#include <vector>

#include "game/actors/actor_hooks.h"

class CHero;

namespace vtxtest {

struct EnemyServiceRecord {
    enum Marker { PERCENT_BAR = 0, REMCON_TARGET = 1, PIRATE_MARKER = 2 };
    struct Hud {
        int marker;
        const void* what;
    };
    struct Hit {
        const CHero* hero;
        int damage;
        float x, y;
        int sparks;
    };
    struct Bonus {
        const CHero* hero;
        int kind;
    };

    std::vector<Hud> hud;

    void Reset() { *this = EnemyServiceRecord(); }
};

EnemyServiceRecord& EnemyServices();

// While it lives, the HUD hooks say the HUD exists and record every marker
// asked for into EnemyServices().hud; the old table comes back at its end.
class RecordHudMarkers {
public:
    RecordHudMarkers();
    ~RecordHudMarkers();
    RecordHudMarkers(const RecordHudMarkers&) = delete;
    RecordHudMarkers& operator=(const RecordHudMarkers&) = delete;

private:
    HudHooks saved_;
};

} // namespace vtxtest

// Recording doubles of the services that live enemies call while their own
// modules are not built: the HUD's enemy markers and the checkpoint save.
// They are weak definitions: a real one that links in takes their place.
// Tests read and reset the record.
#pragma once

#include <string>
#include <vector>

class CHero;

namespace vtxtest {

struct EnemyServiceRecord {
    enum Marker { PERCENT_BAR = 0, REMCON_TARGET = 1, PIRATE_MARKER = 2 };
    struct Hud {
        int marker;
        const void* what;
    };
    struct Save {
        const CHero* hero;
        int slot;
        std::string name;
        int x, y;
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
    std::vector<Save> saves;

    void Reset() { *this = EnemyServiceRecord(); }
};

EnemyServiceRecord& EnemyServices();

} // namespace vtxtest

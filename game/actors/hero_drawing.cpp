// Drawing the hero: the ship with its hit flash and quad-damage glow, the
// flickering engine fire and flare, the wing-line streaks, the jet-pack pilot,
// the propeller with its start and stop sequence, and the maul balls, which
// also break the tiles they touch.
#include <math.h>

#include <algorithm>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/text_utils.h"
#include "engine/texture.h"
#include "engine/tile_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"

// Draws the hero in layers, and some of the hero's state advances here rather than in the update
// step: quad damage time, flame length, propeller sequence and maul hits move on as the ship is
// drawn. Draw picks either the pilot or the ship. For the ship, a non-zero propeller_state
// replaces engine fire, flare and wing streaks. Blend and texture modes are global to the screen,
// so the code that changes them sets them back before the next layer. The streak strength and glow
// phase are globals, shared by whatever heroes are drawn.
float g_WingLineAlpha = 0.0f;
// Angle of the quad damage pulse in radians; it just grows with time, as sinf repeats by itself.
float g_GlowPhase = 0.0f;

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRectColour = 0x78e63296u;
constexpr int kEndlessLoops = 999999999;

bool DeviceHeld(const CHero* hero, int device) {
    const CShopItem* d = hero->devices[device];
    return d && d->count > 0;
}

// Puts one clamped value into all four bytes, so brightness and alpha fade together: 155 gives
// 0x9B9B9B9B.
uint32_t Grey(int a) {
    const uint32_t v = static_cast<uint32_t>(std::max(0, std::min(255, a)));
    return v | v << 8 | v << 16 | v << 24;
}

} // namespace

void CHero::Draw() {
    // The hero disappears after the second explosion of the death sequence. An ejection sets state
    // back to 0, which makes the pilot visible.
    if (state == 3 && death_step > 1)
        return;
    if (jetpack_mode != 0)
        DrawPilot();
    else
        DrawShip();
    if (g_ShowRects)
        DrawCollision(kRectColour);
}

// The pilot out of the ship, blinking while ejected, with the jetpack's fire.
void CHero::DrawPilot() {
    int a = 255;
    if (eject_time > 0.0f)
        a = static_cast<int>(cosf(30.0f * eject_time) * 100.0f + 155.0f);
    // Set every frame, so the pilot is opaque again once the blinking ends.
    colour = (colour & 0x00FFFFFFu) | static_cast<uint32_t>(a & 0xFF) << 24;
    CPZSpriteObject::Draw(0);
    // Flare and fire belong to mode 1; during the ejection itself, mode 2, the pilot is drawn
    // without them.
    if (jetpack_mode == 1) {
        CPZScreen::SetBlendAdditive();
        const uint32_t c = Grey(a);
        if (jetpack_flare)
            jetpack_flare->BltScaled(static_cast<int>(x - 6.0f), static_cast<int>(y + 3.0f),
                                     nullptr, 1.0f, c, 0);
        if (jetpack_fire) {
            jetpack_fire->x = x;
            jetpack_fire->y = y + 11.0f;
            jetpack_fire->Animate();
            jetpack_fire->colour = c;
            jetpack_fire->Draw(-1);
        }
        CPZScreen::SetBlendAlpha();
    }
}

// The ship with its engine fire and flare (or the propeller), wing lines,
// hit flash, quad damage glow and maul.
void CHero::DrawShip() {
    // Clamped because the level is used as an index into the model's fire positions.
    const int level = std::max(0, std::min(kEngineFireLevels - 1, GetDeviceLevel(DEV_ENGINE)));
    const int fireX = model ? model->engine_fire_pos[level][0] : 0;
    const int fireY = model ? model->engine_fire_pos[level][1] : 0;
    if (propeller_state != 0) {
        UpdatePropeller();
    } else {
        // The streak behind the ship must be drawn before the sprite, and its partner in front
        // comes last.
        DrawWingLines(0);
        if (engine_fire)
            DrawEngineFire(fireX, fireY);
    }
    // Hit sets the flash to exactly 1, which is not drawn yet; it shows once Update has begun to
    // lower it, and lasts about a quarter of a second.
    if (hit_flash > 0.0f && hit_flash < 1.0f) {
        CPZScreen::SetTexEnvCombine2x();
        const int c = static_cast<int>(hit_flash * 100.0f + 90.0f);
        const uint32_t rg = static_cast<uint32_t>((c + 10) % 256);
        const uint32_t b = static_cast<uint32_t>(c % 256);
        // At a flash of 0.5, c is 140, giving 150 for the two low bytes and 140 for the third:
        // 0xFF8C9696.
        colour = rg | rg << 8 | b << 16 | 0xFF000000u;
    } else {
        colour = kWhite;
    }
    CPZSpriteObject::Draw(-1);
    if (quad_damage_time > 0.0f)
        DrawQuadDamageGlow();
    // Ends the doubled texture mode of both the hit flash and the glow, so it has to come after
    // both and before the flare.
    CPZScreen::SetTexEnvModulate();
    if (propeller_state == 0) {
        if (engine_flare) {
            CPZScreen::SetBlendAdditive();
            // The flare breathes with the flame: a flame_scale of 2 makes it 1.5 times as large.
            // Half of the scaled size is taken off to keep it centred on the fire position.
            const float f = flame_scale * 0.25f + 1.0f;
            const int w = engine_flare->imageW, h = engine_flare->imageH;
            engine_flare->BltScaled(static_cast<int>(x - (w / 2) * f + fireX),
                                    static_cast<int>(y - (h / 2) * f + fireY), nullptr, f, kWhite,
                                    0);
            CPZScreen::SetBlendAlpha();
        }
        DrawWingLines(1);
    }
    if (DeviceHeld(this, DEV_MAUL))
        UpdateMaul();
}

// The flame flickers between half and all of a length set by the speed.
void CHero::DrawEngineFire(int fireX, int fireY) {
    const float dt = FrameTime();
    const float v = (vx / static_cast<float>(max_speed)) * 1.25f + 1.1f;
    // The length follows the forward speed: 1.1 at rest and 2.35 at full speed ahead. In fast
    // reverse v drops below 0.6 and the flame is held at 0.5.
    const float target = v >= 0.6f ? v : 0.5f;
    flame_scale += flame_step * target * dt;
    if (flame_scale >= target) {
        flame_scale = target;
        // Reaching either end turns the flame round with a new random pace, which makes the
        // flicker uneven. As the step is multiplied by target, long and short flames flicker
        // equally fast.
        flame_step = -RandInt(10, 15);
    } else if (flame_scale <= target / 2.0f) {
        flame_scale = target / 2.0f;
        flame_step = RandInt(10, 15);
    }
    CPZScreen::SetBlendAdditive();
    const int w = engine_fire->imageW, h = engine_fire->imageH;
    // Just the width is scaled, and x moves left by the same amount, so the flame grows backwards
    // while its right end stays at the ship.
    engine_fire->BltScaledXY(static_cast<int>(x - w * flame_scale + fireX),
                             static_cast<int>(y - h / 2 + fireY), nullptr, flame_scale, 1.0f,
                             kWhite, 0);
    CPZScreen::SetBlendAlpha();
}

// The ship drawn again larger and additive, pulsing, while quad damage lasts.
void CHero::DrawQuadDamageGlow() {
    const float dt = FrameTime();
    // The quad damage time runs down here, so it stands still while the ship is not drawn.
    quad_damage_time -= dt;
    CPZScreen::SetBlendAdditive();
    CPZScreen::SetTexEnvCombine2x();
    g_GlowPhase += 30.0f * dt;
    // The extra size swings between 4 and 16 percent.
    const float s = sinf(g_GlowPhase) * 0.06f + 0.1f;
    colour = 0xFF4B4BFFu;
    const float ox = x, oy = y;
    if (sheet) {
        // Moving back by half of the growth keeps the glow centred: a 100 pixel frame at s = 0.1
        // becomes 110 wide and starts 5 further left. The true position is restored afterwards, as
        // x and y also steer the flight.
        x -= sheet->frameW * s / 2.0f;
        y -= sheet->frameH * s / 2.0f;
    }
    DrawScaled(1.0f + s, 1.0f + s, -1);
    x = ox;
    y = oy;
    CPZScreen::SetBlendAlpha();
}

// Called twice per frame, with front 0 and then 1. The first call alone changes the strength; both
// draw one streak.
void CHero::DrawWingLines(uint8_t front) {
    // A first position of -1, -1 marks a model without wing lines.
    if (state == 3 || !model || (model->wing_lines_pos[0] == -1 && model->wing_lines_pos[1] == -1))
        return;
    const float dt = FrameTime();
    if (!front) {
        // Frames 0 and 4 are the steepest tilts chosen in Update. Running down to -80 instead of 0
        // delays a fresh streak by up to 80 / 600 = 0.13 seconds, so short turns show none.
        if ((frame == 0 || frame == 4) && vx >= 0.0f)
            g_WingLineAlpha = std::min(200.0f, g_WingLineAlpha + 600.0f * dt);
        else
            g_WingLineAlpha = std::max(-80.0f, g_WingLineAlpha - 1200.0f * dt);
    }
    if (g_WingLineAlpha <= 0.0f || !wing_lines)
        return;
    const bool moved = GetDeviceLevel(DEV_WINGS) >= 2 && model->DeviceLevels(DEV_WINGS) > 0;
    int px, py;
    // In frames 0 and 1 the first wing point lies behind the ship and the second in front; in
    // frames 2 to 4 they change places.
    if ((!front && (frame == 0 || frame == 1)) || (front && frame >= 2 && frame <= 4)) {
        px = model->wing_lines_pos[0];
        py = model->wing_lines_pos[1] - (moved ? 10 : 0);
    } else {
        px = model->wing_lines_pos[2];
        py = model->wing_lines_pos[3] + (moved ? 8 : 0);
    }
    CPZRect target;
    // The streak grows with its strength and reaches 50 pixels behind the ship's left edge at 200.
    target.left = static_cast<int>(x - g_WingLineAlpha * 0.25f);
    target.top = static_cast<int>(y + py);
    target.right = static_cast<int>(x + px);
    target.bottom = target.top + 3;
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(g_WingLineAlpha));
    wing_lines->Blt(&target, nullptr, 0x00FFFFFFu | alpha << 24, 0);
}

// Requests a start (1), a wind-down (-1) or an immediate stop (0). A start is ignored while the
// propeller runs and a wind-down while it does not, so repeated calls cannot restart the sequence.
// A position of -666 marks a model without propeller.
void CHero::SetPropeller(int s) {
    if (s < 0 && propeller_state <= 0)
        return;
    if (s > 0 && propeller_state > 0)
        return;
    if (!model || model->propeller_pos[0] == -666)
        return;
    propeller_state = s;
    if (s == 0) {
        SoundStopChannel(loop_channels[2]);
        loop_channels[2] = 0;
        return;
    }
    if (s == 1 && propeller) {
        propeller->SetFrameTime(0.075f);
        propeller->SetFrames(0, 7);
        propeller->loops = kEndlessLoops;
        PlaySoundAt(sounds[HERO_SND_PROPELLER_START], x + static_cast<int>(hotX * scaleX), false,
                    -1);
    }
}

// Steps through start (1), speeding up (2), steady run (3), slowing down (-1), slower still (-2)
// and folding (-3), then back to 0. The time per frame serves as the speed: smaller is faster.
void CHero::UpdatePropeller() {
    if (!propeller) {
        // Without the sprite the state falls back to 0, and from the next frame the engine fire is
        // drawn again.
        propeller_state = 0;
        return;
    }
    const float dt = FrameTime();
    const float shipX = x + static_cast<int>(hotX * scaleX);
    const int result = propeller->Animate();
    switch (propeller_state) {
    case 1:
        if (propeller->frame > 4) {
            propeller->SetFrameTime(0.15f);
            propeller->SetFrames(5, 7);
            propeller_state = 2;
            loop_channels[2] = PlaySoundAt(sounds[HERO_SND_PROPELLER_GO], shipX, true, 0);
        }
        break;
    case 2:
        // The time per frame falls from 0.15 to 0.05 in about 0.67 seconds. The loop starts silent
        // and becomes audible from 0.1 downwards.
        propeller->frameTime -= 0.15f * dt;
        if (propeller->frameTime <= 0.1f)
            SoundSetChannelVolume(loop_channels[2],
                                  static_cast<int>(100.0f - propeller->frameTime * 1000.0f));
        if (propeller->frameTime <= 0.05f) {
            SoundSetChannelVolume(loop_channels[2], 100);
            propeller_state = 3;
            propeller->frameTime = 0.05f;
        }
        break;
    case -1:
        propeller->frameTime += 0.1f * dt;
        SoundSetChannelVolume(loop_channels[2],
                              static_cast<int>(100.0f - propeller->frameTime * 500.0f));
        // Waits for frame 5, the first of the running cycle, as well as for the low speed, so the
        // change does not fall in mid-turn.
        if (propeller->frameTime >= 0.1f && propeller->frame <= 5) {
            SoundStopChannel(loop_channels[2]);
            loop_channels[2] = 0;
            PlaySoundAt(sounds[HERO_SND_PROPELLER_STOP], shipX, false, -1);
            propeller_state = -2;
        }
        break;
    case -2:
        propeller->frameTime = std::min(0.2f, propeller->frameTime + 0.1f * dt);
        if (propeller->frameTime >= 0.2f && propeller->frame <= 5) {
            propeller->SetFrameTime(0.075f);
            // Plays frames 5 to 0 once; state -3 waits for Animate to report the end and then
            // leaves without drawing.
            propeller->SetFrames(5, 0);
            propeller->loops = 0;
            propeller_state = -3;
        }
        break;
    case -3:
        if (result >= 2) {
            propeller_state = 0;
            return;
        }
        break;
    default:
        break;
    }
    propeller->x = x + (model ? model->propeller_pos[0] : 0);
    propeller->y = y + (model ? model->propeller_pos[1] : 0);
    propeller->Draw(-1);
}

// Moves the balls round an ellipse given by circulus_pos as centre x, centre y and the two radii.
// Level 0 has one ball, and each level adds one, spread evenly.
void CHero::UpdateMaul() {
    if (!model)
        return;
    const float dt = FrameTime();
    const int level = std::max(0, std::min(3, GetDeviceLevel(DEV_MAUL)));
    const float cx = static_cast<float>(model->circulus_pos[0]);
    const float cy = static_cast<float>(model->circulus_pos[1]);
    const float rx = static_cast<float>(model->circulus_pos[2]);
    const float ry = static_cast<float>(model->circulus_pos[3]);
    maul_angle -= 5.0f * dt;
    if (maul_flare)
        maul_flare->angle = 4.0f * maul_angle;

    // Ball angles; at level 3 the third sprite is drawn twice, ending at + pi.
    float angles[4] = {maul_angle, 0.0f, 0.0f, 0.0f};
    int sprites[4] = {0, 1, 2, 2};
    int shown = 1;
    if (level == 1) {
        angles[1] = maul_angle + kPi;
        shown = 2;
    } else if (level == 2) {
        angles[1] = maul_angle + 2.0f * kPi / 3.0f;
        angles[2] = maul_angle - 2.0f * kPi / 3.0f;
        shown = 3;
    } else if (level == 3) {
        angles[1] = maul_angle + kPi / 2.0f;
        angles[2] = maul_angle - kPi / 2.0f;
        angles[3] = maul_angle + kPi;
        shown = 4;
    }
    for (int i = 0; i < shown; ++i) {
        const float bx = x + cx + sinf(angles[i]) * rx;
        const float by = y + cy + cosf(angles[i]) * ry;
        if (maul_flare) {
            maul_flare->x = bx - 8.0f;
            maul_flare->y = by - 8.0f;
            maul_flare->DrawRotated(1.0f, 1.0f, -1);
        }
        CPZSpriteObject* ball = maul[sprites[i]];
        if (ball) {
            ball->x = bx;
            ball->y = by;
            ball->Draw(-1);
        }
    }

    // Tile hits: ball i stands where it was drawn last; the third sprite ends
    // at + pi on level 3, so the ball at - pi/2 never breaks tiles.
    CPZTileCollision* query = g_CollisionQuery;
    if (!query)
        return;
    query->Reset();
    query->mode = 3;
    // Uses the positions left by the drawing loop above, so the drawing has to come first. Level 0
    // tests one ball, level 1 two, and levels 2 and 3 three.
    for (int i = 0; i <= std::min(level, 2); ++i) {
        CPZSpriteObject* ball = maul[i];
        if (!ball)
            continue;
        // The value is exactly 0.2 just after a hit, so the explosion follows one frame later and
        // once. With dt at 0, as in a pause, the timer would stay there and add an explosion per
        // frame; hence the second test.
        if (maul_hit_time[i] == 0.2f && dt > 0.0f)
            CreateExplosion(ball, nullptr, maul_explosion, 1);
        maul_hit_time[i] -= dt;
        if (maul_hit_time[i] <= 0.0f) {
            if (g_LevelCollisionHooks.collide(ball, query) > 0 && query->hitTile) {
                // At level 2 a hit does 300. The timer then keeps this ball from hitting again for
                // 0.2 seconds.
                query->hitTile->TakeHit(200 + 50 * level);
                maul_hit_time[i] = 0.2f;
            }
        }
    }
}

// Keeps the looping sounds at the ship's place on the screen; channel 0 means that nothing plays
// in that slot.
void CHero::UpdateSoundPan() {
    const float shipX = x + static_cast<int>(hotX * scaleX);
    for (uint32_t channel : loop_channels)
        if (channel)
            SoundSetPanByX(channel, shipX);
}

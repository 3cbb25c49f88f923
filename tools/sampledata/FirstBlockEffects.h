// Block m10_00's effect binder ("qfxbnd:/ZARN_SfxBnd_m10_00.qfxbnd", archive 0): the map
// items' plain glow 99044 with the looping action 2020 it runs, and the spark of a hit on
// the block's breakable box.
#pragma once

#include <string>
#include <vector>

#include "tools/sampledata/SampleData.h"

namespace gwtools {

// The glow 99044: its one child is the looping action 2020 (a round of 0.5 s, ending at
// 600 s of age, rounds not counted, ending on release), and it goes once that child has.
// The action 2020: in its loop entry (2) a 0.3 m square billboard of colour
// (0.3, 0.25, 0.05), additive, with the common texture s00005, held in place by a still
// movement along its axis (speed 0) that each round makes afresh; released (or no longer
// continuing) it stops the movement, plays its end part (entry 4) for 0.5 s and deletes
// itself; past its age (entry 1) it deletes itself at once.
constexpr int kSampleLoopingGlowId = 99044;
constexpr int kSampleLoopingActionId = 2020;
constexpr float kSampleLoopRound = 0.5f;
constexpr float kSampleLoopEndPart = 0.5f;
constexpr float kSampleLoopingGlowColour[3] = {0.3f, 0.25f, 0.05f};

// The box's hit spark (the map-hit reaction of kind 0, selector 0, material 4: effect
// 100000004): a 0.25 m square billboard of colour (0.6, 0.45, 0.15), additive, that deletes
// itself after 0.3 s.
constexpr int kSampleBoxSparkId = 100000004;
constexpr float kSampleBoxSparkLife = 0.3f;

// The sample enemy's bullet's effect: a 0.2 m square billboard of colour (0.5, 0.15, 0.1),
// additive, that lasts as long as its bullet holds it.
constexpr int kSampleEnemyBulletEffectId = 211010;
// What the enemy's shot leaves stuck where it hits (the bullet row's stick bit and hit
// effect): a 0.15 m square billboard of colour (0.35, 0.1, 0.05), additive, that deletes
// itself after kSampleStuckShotLife s; on a character it keeps its place on the body.
constexpr int kSampleStuckShotEffectId = 211011;
constexpr float kSampleStuckShotLife = 2.0f;

bool BuildSampleFirstBlockEffects(std::vector<SampleFile>& files, std::string* error);

}  // namespace gwtools

// The non-player characters' bodies: the talking characters and the bonfire keeper stand in
// models of their own, so that they are told apart from the enemy kind "c2230" and from
// the player by colour.
//  - The talking character of each block and the first block's bystander are placed with
//    model "c2240", whose NPC row (kSampleTalkerNpcParamId) replaces all its binders by
//    model 2241's (the row's whole-model override): the enemy data of "c2240" loads
//    "chr:/c2241.chrbnd" and "chranibnd:/c2241.anibnd", while the character's action
//    script keeps the part's model name ("c2240" in the area's character script binder).
//  - The bonfire keeper is placed with model "c2250" and binders of its own, with an NPC
//    row of its own (kSampleKeeperNpcParamId) that overrides nothing.
// Enemy data is shared by the part's model name, so each look needs a part model of its
// own: characters of one model name all draw the first one's binders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/reswrite/ResWriter.h"
#include "tools/sampledata/SampleData.h"

namespace gwtools {

constexpr int kSampleTalkerModel = 2240;
constexpr int kSampleNpcBodyModel = 2241;
constexpr int kSampleKeeperModel = 2250;
// The keeper's NPC row: the talking characters' body values and team, no override.
constexpr int kSampleKeeperNpcParamId = 223002;

// The models the talking characters and the keeper of `block` are placed with, added to
// the layout's model list and named by those parts.
void UseSampleNpcModels(reswrite::MsbDesc& layout, int block);
// The character and animation binders of models 2241 and 2250 (archive 0, like the enemy's).
bool AddSampleNpcModelBinders(std::vector<SampleFile>& files, std::string* error);
// The model names whose action scripts the area's character script binder holds besides
// the enemy's: the talking characters' and the keeper's part models.
std::vector<std::u16string> SampleNpcScriptModels();

}  // namespace gwtools

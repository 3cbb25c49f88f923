// The sample areas' layouts: the blocks' map layouts, navigation and walls, the floor blocks of
// the start and arena areas, and area 10's files (binders, map pieces, collisions, load lists).
#include "tools/sampledata/SampleWriterParts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include <utility>

#include "tools/archive/ArchiveWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/navwrite/NavWriter.h"
#include "tools/sampledata/LoadListWriter.h"
#include "tools/sampledata/SampleLanterns.h"
#include "tools/sampledata/SampleCrowd.h"
#include "tools/sampledata/SampleNpcModels.h"
#include "tools/sampledata/SampleLadder.h"
#include "tools/sampledata/SampleWalls.h"
#include "tools/sampledata/SampleLights.h"
#include "tools/sampledata/SampleMapTextures.h"
#include "tools/sampledata/SampleBlockNavigation.h"
#include "tools/sampledata/SampleBell.h"
#include "tools/sampledata/SampleBonfire.h"
#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/reswrite/ResWriter.h"
#include "tools/breakobj/BreakObjWriter.h"

namespace gwtools::sampledata {

void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// An object action's data: the event entity id, the object's part index, the parameter
// id, the kind code (byte 10) and the event flag id (byte 12).
std::string ObjActData(std::int32_t entityId, std::int32_t partIndex, std::int16_t paramId, std::uint8_t kind,
                       std::int32_t flagId) {
  std::string s(16, '\0');
  Put32(s, 0, static_cast<std::uint32_t>(entityId));
  Put32(s, 4, static_cast<std::uint32_t>(partIndex));
  s[8] = static_cast<char>(paramId & 0xFF);
  s[9] = static_cast<char>((paramId >> 8) & 0xFF);
  s[10] = static_cast<char>(kind);
  Put32(s, 12, static_cast<std::uint32_t>(flagId));
  return s;
}

// The block's walls: the wall that hides the start point from the block's enemy (3 m
// high, 1.6 m wide and 0.2 m thick at (-0.5, 4.4)) and the floor's edge walls, but for the
// edge the player crosses into the other block, and none where the second floor's part,
// over the same collision, goes on beyond the first. The effects-black variant leaves out
// the wall before the start point: it would stand between the camera and the effects
// placed before the black square.
std::vector<HkxBoxDesc> SampleBlockWalls(int block) {
  std::vector<HkxBoxDesc> walls;
  if (!(HasEffectsWall() && block == 0)) walls.push_back({-0.5f, 1.5f, 4.4f, 0.8f, 1.5f, 0.1f});
  if (HasSecondFloor() && block == 0) return walls;
  gwtools::SampleEdges edges;
  if (g_variant == SampleVariant::kTwoBlocks) (block == 0 ? edges.plusX : edges.minusX) = false;
  for (const HkxBoxDesc& w : gwtools::SampleEdgeWalls(10.0f, edges)) walls.push_back(w);
  return walls;
}

// One block of the sample area: entity ids 10b0xxx for block b.
// The navigation of a sample block: two parts side by side along x (block 0 from -10 to
// 10, block 1 from 10 to 30), joined where the blocks meet by their gate triangles, with
// the node bank of the block's door (entity id 1000101 + 10000 x block) in part 0.
gwtools::NavBlockDesc SampleNavBlock(int block) {
  gwtools::NavBlockDesc nav =
      gwtools::TwoPartBlock(block == 0 ? -10.0f : 10.0f, block == 1, block == 0, 1000000 + block * 10000 + 101);
  if (g_variant == SampleVariant::kLadder && block == 0) MarkSampleLadderNodes(nav);
  return nav;
}

// The two-blocks variant's shift of the second block's parts and regions along x.
constexpr float kTwoBlocksSecondOffset = 20.0f;
// The first block's locked door among its parts: after the bonfire and the statue.
constexpr std::int32_t kLockedDoorPartIndex = 5;

std::string SampleBlockLayout(int block) {
  using reswrite::MsbEntryDesc;
  const std::int32_t base = 1000000 + block * 10000;
  reswrite::MsbDesc d;
  d.models = {reswrite::MsbModel("m0000B" + std::to_string(block), 0), reswrite::MsbModel("o1000", 1),
              reswrite::MsbModel("o1001", 1), reswrite::MsbModel("c2230", 2),
              reswrite::MsbModel("h0000B" + std::to_string(block), 5)};
  // The bright-quad variant's second map piece (model 7 of block 0): a small white square
  // standing in the sky ahead of the start.
  const bool brightQuad = HasBrightQuad() && block == 0;
  // The block's two navigation-mesh parts (models 5 and 6, SampleNavBlock): their meshes
  // are the navigation-mesh binder's entries "n000<k>B<block>A10".
  const std::string mapName = "m10_0" + std::to_string(block) + "_00_00";
  for (int k = 0; k < 2; ++k) {
    reswrite::MsbEntryDesc model = reswrite::MsbModel("n000" + std::to_string(k) + "B" + std::to_string(block), 6);
    model.path = "N:\\FRPG\\data\\Model\\map\\" + mapName + "\\navimesh\\" + model.name + ".sib";
    d.models.push_back(model);
  }
  MsbEntryDesc piece;
  piece.name = "m0000B" + std::to_string(block);
  piece.type = 0;
  piece.modelIndex = 0;
  piece.groups[0] = 1;
  piece.displayGroups[0] = 1;
  gwtools::NameSampleBlockLightRows(piece.entityBytes);
  MsbEntryDesc breakable;
  breakable.name = "o1000_000" + std::to_string(block);
  breakable.type = 1;
  breakable.modelIndex = 1;
  breakable.id = base + 100;
  breakable.groups[0] = 1;
  breakable.typeData = reswrite::MsbLinkedPartData(-1);
  MsbEntryDesc door = breakable;
  door.name = "o1001_000" + std::to_string(block);
  door.modelIndex = 2;
  door.id = base + 101;
  door.position[2] = 4.0f;
  // Its initial animation is its closing (1), which a visit shows from its last frame: the
  // door stands closed until an opening action plays its opening.
  door.typeData[8] = 1;
  MsbEntryDesc warp;
  warp.name = "w0000_000" + std::to_string(block);
  warp.type = 4;
  warp.id = base + 980;
  warp.position[0] = 2.0f;
  warp.rotation[1] = 90.0f;
  // An enemy standing in front of the start (its character and animation binders are
  // in the sample: CharacterBinders).
  const float enemyAt[3] = {3.0f, 0.0f, -2.0f};
  const float enemyTurn[3] = {0.0f, 180.0f, 0.0f};
  // Its think and NPC rows are the sample enemy's (BuildSampleSystemResources).
  reswrite::MsbCharacterData enemyData;
  enemyData.thinkId = kSampleEnemyThinkId;
  enemyData.npcParamId = kSampleEnemyThinkId;
  // It patrols the block's route 0 (SamplePatrol).
  enemyData.routeIndex = 0;
  MsbEntryDesc enemy = reswrite::MsbCharacterPart("c2230_000" + std::to_string(block), 2, 3, base + 200, enemyAt,
                                                        enemyTurn, enemyData);
  enemy.groups[0] = 1;
  enemy.displayGroups[0] = 1;
  // A character who talks, 2 m in front of the start and facing it (no think of its own):
  // the sample's talk script "t100000" (BuildSampleTalk) runs for its talk id.
  const float talkerAt[3] = {-1.5f, 0.0f, 8.0f};
  const float talkerTurn[3] = {0.0f, 0.0f, 0.0f};
  reswrite::MsbCharacterData talkerData;
  talkerData.talkId = kSampleTalkId;
  talkerData.npcParamId = kSampleTalkerNpcParamId;
  MsbEntryDesc talker = reswrite::MsbCharacterPart("c2230_001" + std::to_string(block), 2, 3, base + 210, talkerAt,
                                                         talkerTurn, talkerData);
  talker.groups[0] = 1;
  talker.displayGroups[0] = 1;
  // A bystander of the first block, left of the start and out of the start's view (no
  // think, no talk, the talker's NPC row): the block's event moves it to a point once the
  // player entered the region (BuildSampleEvents); no other check depends on where it
  // stands.
  const float bystanderAt[3] = {-6.0f, 0.0f, 9.5f};
  reswrite::MsbCharacterData bystanderData;
  bystanderData.npcParamId = kSampleTalkerNpcParamId;
  MsbEntryDesc bystander = reswrite::MsbCharacterPart("c2230_0030", 2, 3, base + 230, bystanderAt, talkerTurn,
                                                      bystanderData);
  bystander.groups[0] = 1;
  bystander.displayGroups[0] = 1;
  // The first block's bonfire keeper (kSampleBonfireKeeperId), beyond the bonfire from
  // the start so that the walk to the fire does not meet it: its talk offers the bonfire's
  // menu after a rest (BuildSampleTalk).
  reswrite::MsbCharacterData keeperData;
  keeperData.talkId = kSampleBonfireTalkId;
  keeperData.npcParamId = kSampleKeeperNpcParamId;
  MsbEntryDesc keeper = reswrite::MsbCharacterPart("c2230_0040", 2, 3, kSampleBonfireKeeperId, kSampleBonfireKeeperAt,
                                                   talkerTurn, keeperData);
  keeper.groups[0] = 1;
  keeper.displayGroups[0] = 1;
  // The first block's vagrant enemy (kSampleVagrantEnemyId, NPC row 349000 of variant A),
  // right of the start and behind it, out of the walks' way: the floor names it as the
  // item enemy of the vagrants lying on it, so it stays hidden until the block's load
  // gives it a vagrant to carry (the vagrant-item database).
  reswrite::MsbCharacterData vagrantData;
  vagrantData.npcParamId = kSampleVagrantNpcRowA;
  MsbEntryDesc vagrantEnemy = reswrite::MsbCharacterPart("c2230_0050", 2, 3, kSampleVagrantEnemyId,
                                                         kSampleVagrantEnemyAt, talkerTurn, vagrantData);
  vagrantEnemy.groups[0] = 1;
  vagrantEnemy.displayGroups[0] = 1;
  // The block's start point: a player part without an entity id.
  MsbEntryDesc start;
  start.name = "c0000_000" + std::to_string(block);
  start.type = 4;
  start.position[0] = -1.5f;
  start.position[1] = 0.25f;
  start.position[2] = 6.0f;
  start.rotation[1] = 30.0f;
  // The floor: a collision part over the block's box-floor collision file (its top at
  // height 0, the start point 0.25 m above it), in draw and display group 1 so that the
  // block's group-1 characters are wanted while the player stands on it.
  const float floorAt[3] = {0.0f, 0.0f, 0.0f};
  const float floorTurn[3] = {0.0f, 0.0f, 0.0f};
  // The floor is in navigation group 1, the group of the block's navigation-mesh parts:
  // while the background reading finds the player on them, the floor shows its display
  // groups; in the two-blocks variant, through its connection (a connect-collision part),
  // also those of the other block, which is read too. Its play region (100) is open
  // ground: the in-world step keeps the player's resume position there.
  const bool twoBlocks = g_variant == SampleVariant::kTwoBlocks;
  reswrite::MsbCollisionData floorData;
  floorData.nvmGroups[0] = 1;
  floorData.playRegionId = 100;
  // The boss variant's first block lies in the play region of its area's humanity counters.
  if (g_variant == SampleVariant::kBoss && block == 0) floorData.playRegionId = kSampleBossPlayRegion;
  // The first block's floor: its item vagrants are carried by the block's vagrant enemy.
  if (block == 0) floorData.vagrantIds[0] = kSampleVagrantEnemyId;
  // Its entity id (base + 300) is the map hit the block's event waits on the player standing on.
  MsbEntryDesc floor = reswrite::MsbCollisionPart("h0000B" + std::to_string(block), 4, base + 300, floorAt, floorTurn,
                                                  1, 1, floorData);
  // The first block's bonfire (entity id base + 1960, blocked while event flag 100 is set):
  // an object of the door's model behind the start, out of reach of it.
  MsbEntryDesc bonfire = door;
  bonfire.name = "o1001_bonfire";
  bonfire.id = g_variant == SampleVariant::kUnlitBonfire ? base + 1961 : base + 1960;
  for (int k = 0; k < 3; ++k) bonfire.position[k] = kSampleBonfireAt[k];
  // The first block's statue object (switched off while it shows no statue).
  MsbEntryDesc statue = door;
  statue.name = "o1001_statue";
  statue.id = kSampleStatueObjectId;
  for (int k = 0; k < 3; ++k) statue.position[k] = kSampleStatueObjectAt[k];
  // The first block's locked door: the door's model east of the enemy, away from its
  // patrol; the sample key opens it.
  MsbEntryDesc lockedDoor = door;
  lockedDoor.name = "o1001_locked";
  lockedDoor.id = kSampleLockedDoorId;
  for (int k = 0; k < 3; ++k) lockedDoor.position[k] = kSampleLockedDoorAt[k];
  d.parts = {piece, breakable, door, warp, start, enemy, talker, floor};
  // The first block's bonfire has a model of its own (SampleBonfire.h).
  if (block == 0) {
    d.models.push_back(reswrite::MsbModel("o" + std::to_string(gwtools::kSampleBonfireModel), 1));
    bonfire.modelIndex = static_cast<std::int32_t>(d.models.size() - 1);
  }
  if (block == 0) {
    d.parts.insert(d.parts.begin() + 3, bonfire);  // with the other objects
    d.parts.insert(d.parts.begin() + 4, statue);
    d.parts.insert(d.parts.begin() + 9, bystander);  // after the talker (parts go by type)
    d.parts.insert(d.parts.begin() + 10, keeper);
    d.parts.insert(d.parts.begin() + 11, vagrantEnemy);
    // The floor-change variants walk the player over their second floor part and watch
    // its cross-fade alone: they leave the locked door out.
    if (!HasSecondFloor()) d.parts.insert(d.parts.begin() + kLockedDoorPartIndex, lockedDoor);  // after the statue
  }
  // The full sample's moving platform: a slab on the ground south-west of the start, after the
  // other objects; it rests until the event script plays its trip, and plays it again
  // whenever it ends.
  if (block == 0 && g_variant == SampleVariant::kFull) {
    d.models.push_back(reswrite::MsbModel("o1005", 1));
    MsbEntryDesc platform = breakable;
    platform.name = "o1005_platform";
    platform.modelIndex = static_cast<std::int32_t>(d.models.size() - 1);
    platform.id = kSamplePlatformId;
    for (int k = 0; k < 3; ++k) platform.position[k] = kSamplePlatformAt[k];
    // Its initial animation is the trip, shown from its last frame (the pose it starts from).
    for (int k = 8; k < 12; ++k) platform.typeData[k] = 0;
    const auto last = std::find_if(d.parts.rbegin(), d.parts.rend(), [](const MsbEntryDesc& part) { return part.type == 1; });
    d.parts.insert(last.base(), platform);
  }
  if (brightQuad) {
    d.models.push_back(reswrite::MsbModel("m0001B0", 0));
    MsbEntryDesc bright = piece;
    bright.name = "m0001B0";
    bright.modelIndex = static_cast<std::int32_t>(d.models.size() - 1);
    for (int k = 0; k < 3; ++k) bright.position[k] = kBrightQuadAt[k];
    d.parts.insert(d.parts.begin() + 1, bright);  // with the other map piece
  }
  // The first block's old bell (SampleBell.h): its map piece with the other map pieces,
  // under the bell's group id (the group its question's yes hides). Where the variant
  // writes no map pieces it has no bell either.
  const bool bell = block == 0 && g_variant != SampleVariant::kNoMapPieces;
  if (bell) {
    d.models.push_back(reswrite::MsbModel("m0003B0", 0));
    MsbEntryDesc piece3 = piece;
    piece3.name = "m0003B0";
    piece3.id = kSampleBellGroupId;
    piece3.modelIndex = static_cast<std::int32_t>(d.models.size() - 1);
    for (int k = 0; k < 3; ++k) piece3.position[k] = gwtools::kSampleBellPieceAt[k];
    d.parts.insert(d.parts.begin() + 1, piece3);  // with the other map piece
  }
  if (HasEffectsWall() && block == 0) {
    d.models.push_back(reswrite::MsbModel("m0002B0", 0));
    MsbEntryDesc wall = piece;
    wall.name = "m0002B0";
    wall.modelIndex = static_cast<std::int32_t>(d.models.size() - 1);
    for (int k = 0; k < 3; ++k) wall.position[k] = kEffectsWallAt[k];
    d.parts.insert(d.parts.begin() + 1, wall);  // with the other map piece
  }
  if (HasSecondFloor() && block == 0) {
    // 20 m along the start's facing (yaw 30: towards -x and -z) the floor goes on over a
    // second part of the same collision, whose depth-of-field id names row 1: walking
    // onto it cross-fades the renderer's depth-of-field rows. In the second-fog variant
    // its fog id names row 1 too: the player's model cross-fades its fog.
    const float farAt[3] = {-10.0f, 0.0f, -17.3f};
    MsbEntryDesc second = reswrite::MsbCollisionPart("h0000B0_far", 4, -1, farAt, floorTurn, 1, 1, floorData);
    second.commonBytes[2] = 1;
    if (g_variant == SampleVariant::kSecondFog) second.entityBytes[1] = 1;
    d.parts.push_back(second);
  }
  if (g_variant == SampleVariant::kNoFloorParts) {
    const std::string floorName = floor.name;
    d.parts.erase(std::remove_if(d.parts.begin(), d.parts.end(),
                                 [&floorName](const MsbEntryDesc& part) { return part.name == floorName; }),
                  d.parts.end());
  }
  if (bell) {
    // The bell's collision part: the floor's collision far below the floor and beyond the
    // block's edge (nothing stands on it, and no floor's part under a character meets it),
    // under the bell's group id, so that the yes disables a collision of the group as it
    // hides its piece.
    const float belowAt[3] = {0.0f, -60.0f, 40.0f};
    d.parts.push_back(reswrite::MsbCollisionPart("h0000B0_bell", 4, kSampleBellGroupId, belowAt, floorTurn, 1, 1,
                                                 reswrite::MsbCollisionData()));
  }
  if (g_variant == SampleVariant::kCrowd && block == 0) AddSampleCrowd(d, "c2230_0000", base);
  if (g_variant == SampleVariant::kBoss && block == 0) {
    // The boss: the sample characters' body and model, no think; it stands where it is.
    reswrite::MsbCharacterData bossData;
    bossData.npcParamId = kSampleBossNpcId;
    const float bossAt[3] = {kSampleBossAt[0], kSampleBossAt[1], kSampleBossAt[2]};
    MsbEntryDesc boss = reswrite::MsbCharacterPart(kSampleBossPartName, 2, 3, kSampleBossEntityId, bossAt, talkerTurn,
                                                   bossData);
    boss.groups[0] = 1;
    boss.displayGroups[0] = 1;
    auto first = std::find_if(d.parts.begin(), d.parts.end(), [](const MsbEntryDesc& part) { return part.name == "c2230_0000"; });
    d.parts.insert(first, boss);
  }
  if (g_variant == SampleVariant::kTeam && block == 0) {
    // A second enemy of the same rows 1.5 m behind the first, hidden from the start too:
    // both join the block's first team.
    const float mateAt[3] = {4.0f, 0.0f, -3.0f};
    MsbEntryDesc mate = reswrite::MsbCharacterPart("c2230_0020", 2, 3, base + 202, mateAt, enemyTurn, enemyData);
    mate.groups[0] = 1;
    mate.displayGroups[0] = 1;
    // Beside the first (parts go by type): just before it, wherever the objects ahead of it
    // put it.
    auto first = std::find_if(d.parts.begin(), d.parts.end(), [](const MsbEntryDesc& part) { return part.name == "c2230_0000"; });
    d.parts.insert(first, mate);
  }
  if (twoBlocks) {
    const std::int8_t other[4] = {10, static_cast<std::int8_t>(1 - block), -1, -1};
    d.parts.push_back(reswrite::MsbConnectCollision("h0000B" + std::to_string(block) + "_connect", 0, other, 1, 1));
    // Read together, the second block lies beside the first (x 10 to 30, over its
    // navigation parts) rather than on it: two floors over one place would leave which
    // block a character stands in to the order of the physics query's hits.
    if (block == 1) {
      for (MsbEntryDesc& part : d.parts) part.position[0] += kTwoBlocksSecondOffset;
    }
  }
  // The navigation-mesh parts, in navigation group 1.
  const gwtools::NavBlockDesc nav = SampleNavBlock(block);
  for (int k = 0; k < 2; ++k) {
    const float at[3] = {nav.offsets[k][0], nav.offsets[k][1], nav.offsets[k][2]};
    d.parts.push_back(reswrite::MsbNavmeshPart("n000" + std::to_string(k) + "B" + std::to_string(block), 5 + k, at,
                                               {1u, 0u, 0u, 0u}));
  }
  // The placed events name their parts by place in the part list, which the map pieces
  // put in before the objects (the bell's among them) move on: each finds its part by name.
  auto partIndexOf = [&d](const std::string& name) {
    for (std::size_t i = 0; i < d.parts.size(); ++i) {
      if (d.parts[i].name == name) return static_cast<std::int32_t>(i);
    }
    return static_cast<std::int32_t>(-1);
  };
  const std::int32_t doorIndex = partIndexOf(door.name);
  d.events = {reswrite::MsbPlacedEvent("door_000" + std::to_string(block), 5, doorIndex, -1, base + 110,
                                       ObjActData(base + 101, doorIndex, 0, 1, kSampleDoorFlagId + 10000 * block))};
  // The first block's locked door: its object action (parameter 1) asks for the sample key.
  if (block == 0 && !HasSecondFloor()) {
    const std::int32_t lockedIndex = partIndexOf(lockedDoor.name);
    d.events.push_back(reswrite::MsbPlacedEvent(
        "locked_door_0000", 5, lockedIndex, -1, base + 111,
        ObjActData(kSampleLockedDoorId, lockedIndex, kSampleLockedDoorParamId, 1, kSampleLockedDoorFlag)));
  }
  // The breakable object holds a treasure: the sample item lot, not in a chest.
  const std::int32_t boxIndex = partIndexOf(breakable.name);
  d.events.push_back(reswrite::MsbPlacedEvent("treasure_000" + std::to_string(block), 4, boxIndex, -1, base + 120,
                                              reswrite::MsbTreasureEventData(kSampleItemLotId, false, false, boxIndex)));
  // A point light 2 m above the middle of the map piece, in the piece's draw groups, over
  // the lamp's row of the point-light bank.
  const float lightAt[3] = {0.0f, 2.0f, 0.0f};
  // A sphere (shape 2) of 1 m on the floor ahead of the start: the block's region (entity id base
  // + 500) that its event waits on the player entering.
  const float regionAt[3] = {-1.5f, 0.0f, 2.0f};
  d.regions = {reswrite::MsbPoint("light_pt_000" + std::to_string(block), 0, {}, -1, lightAt),
               reswrite::MsbPoint("region_000" + std::to_string(block), 2, {1.0f}, base + 500, regionAt)};
  // The enemy's patrol: a loop over four points (regions 2 to 5) on the navigation part
  // east of the gate, first away from the start, then back north toward it. The enemy
  // does not turn (its row has no turn speed): its walk twists toward each point, so it
  // walks straight at them, and the last one lies far enough north that on its way there
  // it looks past the east end of the wall at the start point.
  const float patrol[4][3] = {{7.0f, 0.0f, -3.0f}, {7.0f, 0.0f, -7.0f}, {3.0f, 0.0f, -7.0f}, {3.5f, 0.0f, 5.0f}};
  for (int k = 0; k < 4; ++k) {
    d.regions.push_back(reswrite::MsbPoint("patrol_pt_" + std::to_string(k) + "_000" + std::to_string(block), 0, {},
                                           -1, patrol[k]));
  }
  // The first block's second region (entity id base + 510, a sphere of 1 m beside the
  // start, after the patrol's points): the sample event script's handler of the
  // player's entering it warps the player to the second block's warp point (base + 980).
  if (block == 0) {
    d.regions.push_back(reswrite::MsbPoint("warp_region_0000", 2, {1.0f}, base + 510, kSampleWarpRegionAt));
    // The point the block's event file moves the enemy to (entity id base + 520), 1 m
    // behind the enemy's own place, after the warp region.
    const float eventPointAt[3] = {3.0f, 0.0f, -3.0f};
    d.regions.push_back(reswrite::MsbPoint("event_pt_0000", 0, {}, base + 520, eventPointAt));
    // The point the block's event moves the bystander to (entity id base + 530), 2 m
    // further left of it.
    const float bystanderPointAt[3] = {-8.0f, 0.0f, 9.5f};
    d.regions.push_back(reswrite::MsbPoint("event_pt_0001", 0, {}, base + 530, bystanderPointAt));
  }
  d.routes = {reswrite::MsbRoute("patrol_000" + std::to_string(block), 0, {2, 3, 4, 5})};
  if (twoBlocks && block == 1) {
    for (MsbEntryDesc& region : d.regions) region.position[0] += kTwoBlocksSecondOffset;
  }
  // The light's entity id (base + 1770): the first block's bonfire rest puts it out.
  d.events.push_back(reswrite::MsbPlacedEvent("light_000" + std::to_string(block), 0, 0, 0, base + 1770,
                                              reswrite::MsbLightEventData(gwtools::kSampleLampLightRow)));
  // The first block's placed effect: the area binder's effect 211000 at its own point (the
  // last region), in the map piece's draw groups, spawned under the block's effect scene
  // when the block becomes active.
  // The effects-black variant places its billboard and cluster there instead.
  if (block == 0 && !HasEffectsWall()) {
    const std::int32_t point = static_cast<std::int32_t>(d.regions.size());
    d.regions.push_back(reswrite::MsbPoint("sfx_pt_0000", 0, {}, -1, kSamplePlacedEffectAt));
    d.events.push_back(reswrite::MsbPlacedEvent("sfx_0000", 2, 0, point, -1,
                                                reswrite::MsbSfxEventData(kSamplePlacedEffectId)));
  }
  if (block == 0 && HasEffectsWall()) {
    const std::int32_t point = static_cast<std::int32_t>(d.regions.size());
    d.regions.push_back(reswrite::MsbPoint("sfx_pt_0001", 0, {}, -1, kEffectsBillboardAt));
    d.regions.push_back(reswrite::MsbPoint("sfx_pt_0002", 0, {}, -1, kEffectsClusterAt));
    d.events.push_back(reswrite::MsbPlacedEvent("sfx_0001", 2, 0, point, -1,
                                                reswrite::MsbSfxEventData(kEffectsBillboardId)));
    d.events.push_back(reswrite::MsbPlacedEvent("sfx_0002", 2, 0, point + 1, -1,
                                                reswrite::MsbSfxEventData(kEffectsClusterId)));
    d.regions.push_back(reswrite::MsbPoint("sfx_pt_0004", 0, {}, -1, kEffectsLitBillboardAt));
    d.events.push_back(reswrite::MsbPlacedEvent("sfx_0004", 2, 0, point + 2, -1,
                                                reswrite::MsbSfxEventData(kEffectsLitBillboardId)));
    d.regions.push_back(reswrite::MsbPoint("sfx_pt_0003", 0, {}, -1, kEffectsSpritesAt));
    d.events.push_back(reswrite::MsbPlacedEvent("sfx_0003", 2, 0, point + 3, -1,
                                                reswrite::MsbSfxEventData(kEffectsSpritesId)));
    d.regions.push_back(reswrite::MsbPoint("sfx_pt_0005", 0, {}, -1, kEffectsSoftBillboardAt));
    d.events.push_back(reswrite::MsbPlacedEvent("sfx_0005", 2, 0, point + 4, -1,
                                                reswrite::MsbSfxEventData(kEffectsSoftBillboardId)));
    d.regions.push_back(reswrite::MsbPoint("sfx_pt_0075", 0, {}, -1, kEffectsModelsAt));
    d.events.push_back(reswrite::MsbPlacedEvent("sfx_0075", 2, 0, point + 5, -1,
                                                reswrite::MsbSfxEventData(kEffectsModelsId)));
  }
  if (block == 0 && HasEffectsWall()) {
    const float periods[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    d.events.push_back(reswrite::MsbPlacedEvent(
        "colour_wave_0000", 7, -1, -1, -1,
        reswrite::MsbColourWaveData(kSampleBlockWaveColour, kSampleBlockWaveColour, periods, periods)));
  }
  // The first block's question and sign regions (after every other region, so that the
  // placed events' point indices stay).
  if (block == 0) {
    d.regions.push_back(
        reswrite::MsbPoint("question_region_0000", 2, {1.0f}, kSampleQuestionRegionId, kSampleQuestionRegionAt));
    d.regions.push_back(reswrite::MsbPoint("sign_region_0000", 2, {1.0f}, kSampleSignRegionId, kSampleSignRegionAt));
  }
  // The first block's placed sound: the area bank's looping ambience (y100000000) at a point
  // above the middle of the map piece, bound to the piece, so that it sounds while the
  // piece is in the block's display groups.
  if (block == 0) {
    const float soundAt[3] = {0.0f, 1.0f, 0.0f};
    const std::int32_t point = static_cast<std::int32_t>(d.regions.size());
    d.regions.push_back(reswrite::MsbPoint("snd_pt_0000", 0, {}, -1, soundAt));
    d.events.push_back(reswrite::MsbPlacedEvent("snd_0000", 1, 0, point, -1, reswrite::MsbSoundEventData(11, 100000000)));
  }
  // The first block's bonfire's return point (a map point of the point event kind, entity
  // id the bonfire's + 1000): a player who rested there and died comes back here, between
  // the start and the fire, facing the fire.
  if (block == 0) {
    const std::int32_t point = static_cast<std::int32_t>(d.regions.size());
    MsbEntryDesc returnPoint = reswrite::MsbPoint("bonfire_pt_0000", 0, {}, -1, kSampleBonfireReturnAt);
    returnPoint.rotation[1] = kSampleBonfireReturnTurn;
    d.regions.push_back(returnPoint);
    d.events.push_back(reswrite::MsbPlacedEvent("bonfire_return_0000", 8, -1, point, kSampleBonfireReturnPointId, ""));
  }
  // The second block's return region (entity id base + 540, a sphere of 1.5 m about 3 m
  // behind the block's start, away from its other regions): its event returns the player to the title.
  if (block == 1) {
    const float returnAt[3] = {(twoBlocks ? kTwoBlocksSecondOffset : 0.0f) - 0.5f, 0.0f, 8.5f};
    d.regions.push_back(reswrite::MsbPoint("return_region_0001", 2, {1.5f}, base + 540, returnAt));
    // The ending region (entity id base + 550, a sphere of 1 m some 5 m from the block's
    // start, where the stick pushed right takes the player, away from the block's other
    // regions and from its warp point): the sample event script's handler of the
    // player's entering it reaches the sample's ending.
    const float endingAt[3] = {(twoBlocks ? kTwoBlocksSecondOffset : 0.0f) - 5.0f, 0.0f, 9.0f};
    d.regions.push_back(reswrite::MsbPoint("ending_region_0001", 2, {1.0f}, base + 550, endingAt));
  }
  if (g_variant == SampleVariant::kLadder && block == 0) AddSampleLadderPart(d);
  UseSampleNpcModels(d, block);
  return reswrite::WriteMsb(d);
}

namespace {

// The collision archives of block `name`'s floor part: for the high and the low detail
// (parts "h<part>" and "l<part>"), a split binder (header and data) holding the part's
// file, a 20 m x 20 m box whose top face is at height 0 in play region 100, with `walls`.
bool AddFloorCollisionBinders(const std::u16string& name, const std::u16string& part,
                              const std::vector<HkxBoxDesc>& walls, std::vector<SampleFile>& files,
                              std::string* error) {
  for (const char16_t detail : {u'h', u'l'}) {
    std::string hkx;
    if (!InContainer(WriteHkx(BoxFloorFile(10.0f, 0.0f, 100, walls)), hkx, error)) return false;
    Bnd3Options split;
    split.headerOnly = true;
    std::string header, data;
    if (!WriteBnd3({{name + u"\\" + std::u16string(1, detail) + part + u".hkx.dcx", hkx, 0}}, split, header, data,
                   error)) {
      return false;
    }
    const std::u16string stem = u"/map/" + name + u"/" + std::u16string(1, detail) + name.substr(1);
    files.push_back({0, stem + u".hkxbhd", header});
    files.push_back({0, stem + u".hkxbdt", data});
  }
  return true;
}

}  // namespace

// A block of one flat 20 m x 20 m floor (area `area`, block `block`): its map piece and
// collision, the start point 0.25 m above the middle of the floor, and the area's load list
// naming the block's layout under the comment `listComment`. The floor's collision part has
// the entity id `floorId` and the open-ground play region 100; the layout's regions are
// `regions`. Nothing else stands there.
bool BuildSampleFloorBlock(int area, int block, std::int32_t floorId, const std::u16string& listComment,
                           const std::vector<reswrite::MsbEntryDesc>& regions, std::vector<SampleFile>& files,
                           std::string* error) {
  using reswrite::MsbEntryDesc;
  auto wide = [](const std::string& t) { return std::u16string(t.begin(), t.end()); };
  auto twoDigits = [](int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); };
  const std::string areaText = twoDigits(area), blockText = twoDigits(block);
  const std::u16string name = wide("m" + areaText + "_" + blockText + "_00_00");
  const std::string suffix = "B" + std::to_string(block);
  const std::u16string fileSuffix = wide(suffix + "A" + areaText);
  reswrite::MsbDesc d;
  d.models = {reswrite::MsbModel("m0000" + suffix, 0), reswrite::MsbModel("h0000" + suffix, 5)};
  MsbEntryDesc piece;
  piece.name = "m0000" + suffix;
  piece.type = 0;
  piece.modelIndex = 0;
  piece.groups[0] = 1;
  piece.displayGroups[0] = 1;
  gwtools::NameSampleBlockLightRows(piece.entityBytes);
  MsbEntryDesc start;
  start.name = "c0000_000" + std::to_string(block);
  start.type = 4;
  start.position[1] = 0.25f;
  reswrite::MsbCollisionData floorData;
  floorData.playRegionId = 100;
  // In navigation group 1, that of the block's navigation-mesh parts.
  floorData.nvmGroups[0] = 1;
  const float floorAt[3] = {0.0f, 0.0f, 0.0f};
  const float floorTurn[3] = {0.0f, 0.0f, 0.0f};
  const MsbEntryDesc floor = reswrite::MsbCollisionPart("h0000" + suffix, 1, floorId, floorAt, floorTurn, 1, 1, floorData);
  d.parts = {piece, start, floor};
  d.regions = regions;
  if (!gwtools::AddFloorBlockNavigation("m" + areaText + "_" + blockText + "_00_00", block, areaText, d, files, error)) return false;
  files.push_back({0, u"/map/MapStudio/" + name + u".msb", reswrite::WriteMsb(d)});
  // Walls along the floor's edges, drawn where their collision is.
  const std::vector<HkxBoxDesc> edgeWalls = gwtools::SampleEdgeWalls(10.0f, gwtools::SampleEdges());
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(
      gwtools::FloorWithWallsFlver(gwtools::TexturedFloorFlver(10.0f), edgeWalls));
  files.push_back({0, u"/map/" + name + u"/m0000" + fileSuffix + u".flver", std::string(model.begin(), model.end())});
  if (!AddFloorCollisionBinders(name, u"0000" + fileSuffix, edgeWalls, files, error)) return false;
  std::string list;
  if (!WriteLoadList({listComment, u"map:/MapStudio/" + name + u".msb"}, list, LineEnd::CrLf, error)) return false;
  files.push_back({0, u"/map/m" + wide(areaText) + u"/m" + wide(areaText) + u".arealoadlist", list});
  return true;
}

}  // namespace gwtools::sampledata

namespace gwtools {

using namespace sampledata;

bool BuildSampleArea10(std::vector<SampleFile>& files, std::string* error) {
  // The objects' binders: the breakable box (two pieces) and the door (one leaf, animated).
  std::string binder;
  if (!ObjectBinder(u"o1000", 2, false, false, binder, error)) return false;
  files.push_back({1, u"/obj/o1000.objbnd.dcx", binder});
  if (!ObjectBinder(u"o1001", 1, true, true, binder, error)) return false;
  files.push_back({1, u"/obj/o1001.objbnd.dcx", binder});
  if (g_variant == SampleVariant::kLadder) {
    if (!ObjectBinder(u"o1002", 1, false, false, binder, error)) return false;
    files.push_back({1, u"/obj/o1002.objbnd.dcx", binder});
  }
  if (g_variant == SampleVariant::kFull) {
    if (!PlatformBinder(binder, error)) return false;
    files.push_back({1, u"/obj/o1005.objbnd.dcx", binder});
  }
  // The enemy placed in both blocks (its binder with physics data), and the player model's
  // own binders.
  for (const char16_t* model : {u"c2230", u"c0000"}) {
    const std::u16string name = model;
    std::string chrbnd, anibnd;
    std::vector<std::string> parts;
    if (!CharacterBinders(name, name == u"c2230", chrbnd, anibnd, error, &parts)) return false;
    files.push_back({0, u"/chr/" + name + u".chrbnd.dcx", chrbnd});
    files.push_back({0, u"/chr/" + name + u".anibnd.dcx", anibnd});
    // The player's part animation binders (the downloadable content's alias reads the same
    // folder).
    for (std::size_t k = 0; k < parts.size(); ++k)
      files.push_back({0, u"/chr/" + std::u16string(kPlayerPartAnibndNames[k]) + u".anibnd.dcx", parts[k]});
  }
  if (!SamplePartBinders(files, error)) return false;
  if (!gwtools::AddSampleNpcModelBinders(files, error)) return false;
  if (!gwtools::AddSampleBonfireObject(files, error)) return false;
  if (!gwtools::AddSampleMapTexturePacks(files, error)) return false;

  std::vector<std::u16string> lines = {u"# the sample area's layouts"};
  for (int block = 0; block < 2; ++block) {
    const std::u16string name = u"m10_0" + std::u16string(1, static_cast<char16_t>(u'0' + block)) + u"_00_00";
    files.push_back({0, u"/map/MapStudio/" + name + u".msb", SampleBlockLayout(block)});
    // The block's map piece: a flat 20 m x 20 m square at the floor's top, and the block's
    // walls (SampleBlockWalls) drawn where their collision is.
    // The effects-black variant's first block keeps a floor of one flat colour: its checks
    // measure the light the effects add over it.
    const std::vector<HkxBoxDesc> walls = SampleBlockWalls(block);
    if (g_variant != SampleVariant::kNoMapPieces) {
      const GWTools::FlverDescription floor = HasEffectsWall() && block == 0
                                                  ? GWTools::FlatQuadFlver(10.0f, u"N:\\Texture\\m10_floor.tga")
                                                  : gwtools::TexturedFloorFlver(10.0f);
      const std::vector<std::uint8_t> model = GWTools::WriteFlver(gwtools::FloorWithWallsFlver(floor, walls));
      files.push_back({0, u"/map/" + name + u"/m0000B" + std::u16string(1, static_cast<char16_t>(u'0' + block)) +
                              u"A10.flver",
                       std::string(model.begin(), model.end())});
    }
    if (HasBrightQuad() && block == 0) {
      const std::vector<std::uint8_t> model = GWTools::WriteFlver(UprightQuadFlver(0.4f));
      files.push_back({0, u"/map/" + name + u"/m0001B0A10.flver", std::string(model.begin(), model.end())});
    }
    if (g_variant != SampleVariant::kNoMapPieces && block == 0) {
      const std::vector<std::uint8_t> model = GWTools::WriteFlver(gwtools::SampleBellFlver());
      files.push_back({0, u"/map/" + name + u"/m0003B0A10.flver", std::string(model.begin(), model.end())});
    }
    if (HasEffectsWall() && block == 0) {
      const std::vector<std::uint8_t> model = GWTools::WriteFlver(UprightQuadFlver(2.5f, true));
      files.push_back({0, u"/map/" + name + u"/m0002B0A10.flver", std::string(model.begin(), model.end())});
    }
    // The block's collision archives: the high- and low-detail files of its floor part
    // ("h0000B<n>" of area 10), a 20 m x 20 m box whose top face is at height 0, with the
    // block's walls; a few steps forward the player comes out from behind the one that
    // hides the start point from the block's enemy.
    if (!AddFloorCollisionBinders(name, u"0000B" + std::u16string(1, static_cast<char16_t>(u'0' + block)) + u"A10", walls,
                                  files, error)) {
      return false;
    }
    // The block's navigation: the meshes of its two navigation-mesh parts in the binder,
    // their part connections (MCP) and gates (MCG).
    {
      const gwtools::NavBlockDesc nav = SampleNavBlock(block);
      std::vector<std::pair<std::u16string, std::string>> entries;
      for (int k = 0; k < 2; ++k) {
        const std::u16string entry = u"n000" + std::u16string(1, static_cast<char16_t>(u'0' + k)) + u"B" +
                                     std::u16string(1, static_cast<char16_t>(u'0' + block)) + u"A10";
        entries.push_back({u"N:\\FRPG\\data\\Model\\map\\" + name + u"\\navimesh\\" + entry + u".nvm",
                           gwtools::WriteNvm(nav.parts[k])});
      }
      std::string nvmbnd;
      if (!gwtools::WriteNvmBinder(entries, nvmbnd, error)) return false;
      files.push_back({0, u"/map/" + name + u"/" + name + u".nvmbnd.dcx", nvmbnd});
      files.push_back({0, u"/map/" + name + u"/" + name + u".mcp", gwtools::WriteMcp(nav.mcp)});
      files.push_back({0, u"/map/" + name + u"/" + name + u".mcg", gwtools::WriteMcg(nav.gates, nav.edges)});
    }
    lines.push_back(u"map:/MapStudio/" + name + u".msb");
    // The block's breakable-object file: the settled pieces of its breakable object (part
    // 0 of its two object parts), broken variant 1.
    gwtools::BreakObjBodyDesc lid, box;
    lid.offset[1] = 0.25f;
    lid.offset[0] = 0.5f;
    lid.rotation[2] = 0.38268343f;
    lid.rotation[3] = 0.9238795f;
    box.offset[1] = 0.0f;
    files.push_back({0, u"/map/breakobj/" + name + u".breakobj", gwtools::WriteBreakObj(2, {{0, 1, {box, lid}}})});
  }
  std::string list;
  if (!WriteLoadList(lines, list, LineEnd::CrLf, error)) return false;
  files.push_back({0, u"/map/m10/m10.arealoadlist", list});
  // The walk-through list of the debug selection: the area's two block layouts (a name and
  // its comment a line).
  std::string walkList;
  if (!WritePairList({{u"map:/MapStudio/m10_00_00_00.msb", u"sample_block_0"},
                      {u"map:/MapStudio/m10_01_00_00.msb", u"sample_block_1"}},
                     walkList, LineEnd::CrLf, u' ', error)) {
    return false;
  }
  files.push_back({0, u"/map/MapViewList.loadlistlist", walkList});
  return true;
}

// The new game's first map, m18_01_00_00 (area 18, block 1): a start block of its own,
// where a new character enters play; entity ids 181xxxx are this block's.
// Its road to the vale, a sphere of 1 m kSampleRoadRegionAt (behind the start, which faces
// -z), sends a player who walks into it on to the sample area's first block (the common
// event script's handler).
bool BuildSampleStartArea18(std::vector<SampleFile>& files, std::string* error) {
  const std::vector<reswrite::MsbEntryDesc> regions = {
      reswrite::MsbPoint("road_to_the_vale", 2, {1.0f}, kSampleRoadRegionId, kSampleRoadRegionAt)};
  return BuildSampleFloorBlock(18, 1, 1810300, u"# the new game's start area", regions, files, error);
}

// The arena, m12_01_00_00 (area 12, block 1, map id 0x0C010000): a floor block with the
// entrants' ring, a sphere of 1 m 3 m ahead of the start (entity id kSampleArenaRingId):
// the block's event file makes a player who walks into it an arena entrant. Entity ids
// 121xxxx are this block's.
bool BuildSampleArenaArea12(std::vector<SampleFile>& files, std::string* error) {
  const std::vector<reswrite::MsbEntryDesc> regions = {
      reswrite::MsbPoint("entrant_ring_0001", 2, {1.0f}, kSampleArenaRingId, kSampleArenaRingAt)};
  return BuildSampleFloorBlock(12, 1, kSampleArenaFloorId, u"# the arena area", regions, files, error);
}

}  // namespace gwtools

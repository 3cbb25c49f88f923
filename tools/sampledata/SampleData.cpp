#include "tools/sampledata/SampleData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/dcxwrite/DcxWriter.h"
#include "tools/emevdasm/EmevdAssembler.h"
#include "tools/facegen/FaceGenWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/fontwrite/FontRaster.h"
#include "tools/fontwrite/FontWriter.h"
#include "tools/sampledata/SampleFonts.h"
#include "tools/sampledata/SampleFrontTexts.h"
#include "tools/sampledata/SampleIcons.h"
#include "tools/sampledata/SampleWorldTexts.h"
#include "tools/fxrwrite/FxrWriter.h"
#include "tools/fxwrite/FxWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/mtdwrite/MtdWriter.h"
#include "tools/navwrite/NavWriter.h"
#include "tools/paramgen/AiParamRows.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/paramgen/SpEffectParamRow.h"
#include "Source/Shader/FxShaders.h"
#include "Source/Task/ShaderNames/ShaderProgramNames.h"
#include "tools/sampledata/DbgShaders.h"
#include "tools/shaderasm/FilterPrograms.h"
#include "tools/sampledata/LoadListWriter.h"
#include "tools/sampledata/SampleCrowd.h"
#include "tools/sampledata/SampleLadder.h"
#include "tools/sampledata/SampleWalls.h"
#include "tools/sampledata/SampleLights.h"
#include "tools/sampledata/SampleMapTextures.h"
#include "tools/sampledata/SampleBlockNavigation.h"
#include "tools/sampledata/SampleBonfire.h"
#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/sampledata/FirstBlockEffects.h"
#include "tools/sampledata/AiBinderWriter.h"
#include "tools/sampledata/SampleLua.h"
#include "tools/sampledata/SampleEventRows.h"
#include "tools/soundwrite/SoundSampleSet.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/reswrite/ResWriter.h"
#include "tools/breakobj/BreakObjWriter.h"
#include "tools/taewrite/ChrTaeParams.h"
#include "tools/taewrite/TaeWriter.h"
#include "tools/varerezasm/VaRerezAssembler.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace gwtools {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// A texture pack of one-colour 16 x 16 textures.
bool TexturePack(const std::vector<std::pair<std::string, std::uint32_t>>& textures, std::string& out,
                 std::string* error) {
  std::vector<GWTools::TpfTexture> list;
  for (const auto& [name, argb] : textures) {
    GWTools::TpfTexture t;
    t.name = name;
    std::vector<std::uint32_t> pixels(16 * 16, argb);
    // The post chain's noise: a grey per texel from a small integer hash.
    if (name == "SYSTEX_NOISE") {
      for (std::uint32_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t h = i * 2654435761u;
        h ^= h >> 13;
        const std::uint32_t g = (h * 0x45D9F3Bu >> 24) & 0xFF;
        pixels[i] = 0xFF000000u | g << 16 | g << 8 | g;
      }
    }
    if (!D3D9LocalEncodePng(pixels.data(), 16, 16, true, &t.image)) return Fail(error, "a texture did not encode");
    list.push_back(std::move(t));
  }
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteTexturePack(GWTools::TpfOptions(), list, &bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// The bytes in a DCX container (what a request with the container flag reads).
bool InContainer(const std::string& data, std::string& out, std::string* error) {
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), data.data(), data.size(), &bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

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

SampleVariant g_variant = SampleVariant::kFull;

// Where the bright-quad variant's white square stands: ahead of the start, above the
// horizon as the player's camera sees it.
const float kBrightQuadAt[3] = {-5.5f, 3.5f, -1.0f};
// The first block's second region: where the left stick pushed right takes the player from
// the start in two seconds (no other walk of the sample goes that way).
const float kSampleWarpRegionAt[3] = {-3.6f, 0.0f, 8.0f};
// The first block's placed effect (in the area's effect binder "ZARN_SfxBnd_m10") and
// where it stands: ahead of the start view, above the floor.
constexpr std::int32_t kSamplePlacedEffectId = 211000;
// The breakable box's break effect (a common effect).
constexpr std::int32_t kSampleBreakEffectId = 211001;
// The break burst's piece plays animation 211003 of the effect animation binder s211003
// (a walk: the piece moves along -z and its second bone swings).
constexpr std::int32_t kSampleBreakPieceAnimId = 211003;
// The effect the enemy's event animation shows through its time-act (a common effect).
constexpr std::int32_t kSampleEventAnimEffectId = 211002;
const float kSamplePlacedEffectAt[3] = {-5.5f, 2.5f, -1.0f};
// The effects-black variant's first block has a map-part colour wave: one colour at both
// ends and no periods, so the blend the field hands the effects as their environment
// colour is this colour exactly. (The plain sample has none: its blend is zero.)
const float kSampleBlockWaveColour[3] = {0.25f, 0.5f, 0.75f};
// The effects-black variant: a black square (half side 2.5) standing upright behind the
// first block's two placed effects, a billboard (effect 209001) above a cluster of
// billboards (effect 209002), both ahead of the start view and nearer than the square.
const float kEffectsWallAt[3] = {-6.5f, 2.5f, -2.5f};
constexpr std::int32_t kEffectsBillboardId = 209001;
constexpr std::int32_t kEffectsClusterId = 209002;
const float kEffectsBillboardAt[3] = {-5.5f, 3.1f, -1.0f};
const float kEffectsClusterAt[3] = {-5.5f, 2.3f, -1.0f};
// Its lit billboard (effect 209004) left of the first, and the default light's ambient
// colour (red, green, blue at intensity 100).
constexpr std::int32_t kEffectsLitBillboardId = 209004;
const float kEffectsLitBillboardAt[3] = {-7.4f, 3.1f, -1.0f};
const std::int16_t kEffectsAmbient[3] = {255, 128, 64};
// Its point-sprite cluster (effect 209003), 0.7 m above the first billboard.
constexpr std::int32_t kEffectsSpritesId = 209003;
const float kEffectsSpritesAt[3] = {-5.5f, 3.8f, -1.0f};
// Its depth-faded billboard (effect 209005), 1 m square, about 6 m ahead of the start
// view and left of the square, reaching 0.2 m below the floor: it fades out towards the
// floor instead of ending on it in a hard edge.
constexpr std::int32_t kEffectsSoftBillboardId = 209005;
const float kEffectsSoftBillboardAt[3] = {-1.0f, 0.3f, 4.0f};
// Its cluster of effect models (effect 211075), 0.8 m below the lit billboard and 0.4 m
// nearer the first.
constexpr std::int32_t kEffectsModelsId = 211075;
const float kEffectsModelsAt[3] = {-7.0f, 2.3f, -1.0f};
// The lens flare's light directions (pitch, yaw in degrees): one with the source in the
// open sky ahead of the start view, one with it behind the bright quad.
const std::int16_t kFlareInSky[2] = {10, 45};
const std::int16_t kFlareBehindQuad[2] = {10, 30};

bool HasSecondFloor() {
  return g_variant == SampleVariant::kSecondFloor || g_variant == SampleVariant::kSecondFog;
}

bool HasEffectsWall() { return g_variant == SampleVariant::kEffectsBlack; }

bool HasBrightQuad() {
  return g_variant == SampleVariant::kBrightQuad || g_variant == SampleVariant::kFlareOccluded;
}

// The block's walls: the wall that hides the start point from the block's enemy (3 m
// high, 1.6 m wide and 0.2 m thick at (-0.5, 4.4)) and the floor's edge walls, but for the
// edge the player crosses into the other block, and none where the second floor's part,
// over the same collision, goes on beyond the first.
std::vector<HkxBoxDesc> SampleBlockWalls(int block) {
  std::vector<HkxBoxDesc> walls = {{-0.5f, 1.5f, 4.4f, 0.8f, 1.5f, 0.1f}};
  if (HasSecondFloor() && block == 0) return walls;
  gwtools::SampleEdges edges;
  if (g_variant == SampleVariant::kTwoBlocks) (block == 0 ? edges.plusX : edges.minusX) = false;
  for (const HkxBoxDesc& w : gwtools::SampleEdgeWalls(10.0f, edges)) walls.push_back(w);
  return walls;
}

// A square of half side `half` standing upright (in the x-y plane), in the bright
// material (or the black one).
GWTools::FlverDescription UprightQuadFlver(float half, bool black = false) {
  GWTools::FlverDescription d = GWTools::FlatQuadFlver(half, u"N:\\Texture\\m10_bright.tga");
  d.materials[0].mtdPath = black ? u"N:\\Material\\ZARN_Phn_ColDif_Black.mtd" : u"N:\\Material\\ZARN_Phn_ColDif_Bright.mtd";
  for (int k = 0; k < 3; ++k) {
    d.bones[0].boxMin[k] = k == 2 ? 0.0f : -half;
    d.bones[0].boxMax[k] = k == 2 ? 0.0f : half;
  }
  GWTools::FlverVertexBuffer& vertices = d.vertexBuffers[0];
  const float corners[4][3] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
  for (int v = 0; v < 4; ++v) std::memcpy(vertices.data.data() + v * vertices.stride, corners[v], 12);
  return d;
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
  keeperData.npcParamId = kSampleTalkerNpcParamId;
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
  // The first block's floor: its item vagrants are carried by the block's vagrant enemy.
  if (block == 0) floorData.vagrantIds[0] = kSampleVagrantEnemyId;
  // Its entity id (base + 300) is the map hit the block's event waits on the player standing on.
  MsbEntryDesc floor = reswrite::MsbCollisionPart("h0000B" + std::to_string(block), 4, base + 300, floorAt, floorTurn,
                                                  1, 1, floorData);
  // The first block's bonfire (entity id base + 1960, blocked while event flag 100 is set):
  // an object of the door's model behind the start, out of reach of it.
  MsbEntryDesc bonfire = door;
  bonfire.name = "o1001_bonfire";
  bonfire.id = base + 1960;
  for (int k = 0; k < 3; ++k) bonfire.position[k] = kSampleBonfireAt[k];
  // The first block's statue object (switched off while it shows no statue).
  MsbEntryDesc statue = door;
  statue.name = "o1001_statue";
  statue.id = kSampleStatueObjectId;
  for (int k = 0; k < 3; ++k) statue.position[k] = kSampleStatueObjectAt[k];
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
  }
  if (brightQuad) {
    d.models.push_back(reswrite::MsbModel("m0001B0", 0));
    MsbEntryDesc bright = piece;
    bright.name = "m0001B0";
    bright.modelIndex = static_cast<std::int32_t>(d.models.size() - 1);
    for (int k = 0; k < 3; ++k) bright.position[k] = kBrightQuadAt[k];
    d.parts.insert(d.parts.begin() + 1, bright);  // with the other map piece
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
  if (g_variant == SampleVariant::kNoFloorParts) d.parts.pop_back();
  if (g_variant == SampleVariant::kCrowd && block == 0) AddSampleCrowd(d, "c2230_0000", base);
  if (g_variant == SampleVariant::kTeam && block == 0) {
    // A second enemy of the same rows 1.5 m behind the first, hidden from the start too:
    // both join the block's first team.
    const float mateAt[3] = {4.0f, 0.0f, -3.0f};
    MsbEntryDesc mate = reswrite::MsbCharacterPart("c2230_0020", 2, 3, base + 202, mateAt, enemyTurn, enemyData);
    mate.groups[0] = 1;
    mate.displayGroups[0] = 1;
    d.parts.insert(d.parts.begin() + 7, mate);  // beside the first (parts go by type)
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
  d.events = {reswrite::MsbPlacedEvent("door_000" + std::to_string(block), 5, 2, -1, base + 110,
                                       ObjActData(base + 101, 2, 0, 1, kSampleDoorFlagId + 10000 * block))};
  // The breakable object holds a treasure: the sample item lot, not in a chest.
  d.events.push_back(reswrite::MsbPlacedEvent("treasure_000" + std::to_string(block), 4, 1, -1, base + 120,
                                              reswrite::MsbTreasureEventData(kSampleItemLotId, false, false, 1)));
  // A point light 2 m above the middle of the map piece, in the piece's draw groups, over
  // row 0 of the point-light bank.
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
                                              reswrite::MsbLightEventData(0)));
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
  if (g_variant == SampleVariant::kLadder && block == 0) AddSampleLadderPart(d);
  return reswrite::WriteMsb(d);
}

// An animation binder over a two-bone chain ("BoneA0", "BoneB0") with animation 0, a
// quarter turn in one second; with `walks`, the walk cycles 200 to 203 (the root moves
// 1.5 m a second along the model's -z, +z, +x and -x: forward, back and the two sides),
// the event animation and the menu previews' pose 9990.
// The sample enemy's time-act: its event animation shows the sample's effect 211002 at
// dummy polygon 990 from 0.1 s to 2.5 s (a single effect, event 96) and sounds the cue of
// area 10 ("s100000001": type 5, number 100000001) 0.1 s in (a type-128 event); its
// attack fires its shot and its death animation begins the character's death.
bool EnemyTimeAct(std::string& out, std::string* error) {
  TaeFileDesc tae;
  if (!ParseTaeText("anim " + std::to_string(kSampleEventAnimId) + "\n event 0.1 2.5 96 " +
                        std::to_string(kSampleEventAnimEffectId) + " 990 0\n",
                    tae, error)) {
    return false;
  }
  tae.anims.back().events.push_back(gwtools::ChrTaeEvent(0.1f, 0.2f, 128, {5, kSampleEventCueNumber}));
  // Each walk cycle (1 s) puts a foot down at its start and its middle.
  for (int walk = 200; walk <= 203; ++walk) {
    TaeAnimDesc cycle;
    cycle.id = walk;
    for (float at : {0.0f, 0.5f}) {
      cycle.events.push_back(gwtools::ChrTaeEvent(at, at + 0.1f, 128, {5, kSampleEnemyFootstepCueNumber}));
    }
    tae.anims.push_back(cycle);
  }
  // The attack (1 s): its behaviour event from 0.4 s to 0.5 s (dummy polygon 990, judge id
  // kSampleEnemyBulletJudgeId, fired once).
  TaeAnimDesc attack;
  attack.id = kSampleEnemyAttackAnimId;
  attack.events.push_back(gwtools::ChrTaeEvent(0.4f, 0.5f, 2, {990, 0, kSampleEnemyBulletJudgeId, 0, 0}));
  tae.anims.push_back(attack);
  // The death (2 s): the character's death begins with its event (type 0, sub-type 12).
  TaeAnimDesc death;
  death.id = kSampleEnemyDeathAnimId;
  death.events.push_back(gwtools::ChrTaeEvent(kSampleEnemyDeathEventAt, kSampleEnemyDeathEventAt + 0.1f, 0, {12}));
  tae.anims.push_back(death);
  std::sort(tae.anims.begin(), tae.anims.end(), [](const TaeAnimDesc& a, const TaeAnimDesc& b) { return a.id < b.id; });
  out = WriteTae(tae);
  return true;
}

// The player's time-act: its goods-use animation uses the selected goods item (event 65,
// value 0) once, kSamplePlayerUseEventAt into the animation; each walk cycle (1 s) puts a
// foot down at its start and its middle (the player's own footstep cue).
bool PlayerTimeAct(std::string& out) {
  TaeFileDesc tae;
  for (int walk = 200; walk <= 203; ++walk) {
    TaeAnimDesc cycle;
    cycle.id = walk;
    for (float at : {0.0f, 0.5f}) {
      cycle.events.push_back(gwtools::ChrTaeEvent(at, at + 0.1f, 128, {5, kSamplePlayerFootstepCueNumber}));
    }
    tae.anims.push_back(cycle);
  }
  TaeAnimDesc use;
  use.id = kSamplePlayerUseAnimId;
  use.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerUseEventAt, kSamplePlayerUseEventAt + 0.1f, 65, {0}));
  tae.anims.push_back(use);
  // The light attack: attack slot 0 of the attack judge (event 1: kind 0, slot, judge).
  TaeAnimDesc attack;
  attack.id = kSamplePlayerAttackAnimId;
  attack.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerAttackFrom, kSamplePlayerAttackTo, 1,
                                               {0, 0, kSamplePlayerAttackJudgeId}));
  tae.anims.push_back(attack);
  // The death: the character's death begins with its event (type 0, sub-type 12).
  TaeAnimDesc death;
  death.id = kSamplePlayerDeathAnimId;
  death.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerDeathEventAt, kSamplePlayerDeathEventAt + 0.1f, 0, {12}));
  tae.anims.push_back(death);
  std::sort(tae.anims.begin(), tae.anims.end(), [](const TaeAnimDesc& a, const TaeAnimDesc& b) { return a.id < b.id; });
  out = WriteTae(tae);
  return true;
}

// The player's action script, the player model's script patch ("chresdpatch:/c0000.esd" in
// its container, project "c0000"). Its passive machine only waits. Its active machine stands in its
// neutral state (which clears the upper play slots) until a goods-use request is pressed
// (query 100 of request 14: the pad's goods key or an item used from the menu); the
// goods-use state asks for the selected item's use (event 123), marks the goods use of
// the action (event 117 on) and plays the use animation as an upper play (event 1, play
// index 5); once that animation has ended (query 1) it ends the use (event 127, then event
// 117 off) and goes back to neutral. A right-hand action request (query 100 of request 0:
// the pad's right shoulder, unless its press went to an offered action such as a talk)
// takes neutral to the attack state, which plays the light attack as an upper play; once
// it has ended the machine is back in neutral. A goods-use request for goods of the
// menu-use class (query 231, kSampleMenuUseGoodsClass) takes neutral to the menu-use
// state instead, which only asks for the item's use (event 123: the use's menu opens)
// and goes back to neutral; the menu runs the rest. From neutral, the goods use and the
// attack an HP of 0 (query 1001) takes it to its death state, which plays the death
// animation as an upper play and has no way out: that animation's time-act runs the
// death. The walk cycles are the walk animator's own.
bool AddPlayerActionScript(std::vector<SampleFile>& files, std::string* error) {
  try {
    const std::string use = std::to_string(kSamplePlayerUseAnimId);
    const std::string attack = std::to_string(kSamplePlayerAttackAnimId);
    const std::string menuClass = std::to_string(kSampleMenuUseGoodsClass);
    const std::string death = std::to_string(kSamplePlayerDeathAnimId);
    const VaRerezAssembly esd = AssembleVaRerez(
        "project \"c0000\"\n"
        "map 0\nstate passive 0\n"
        "map 1\ninitial neutral\n"
        "state neutral 0\nentry External 1 : -1 , 5 , 0 , 0 , 0\ngo die\ngo menu_use\ngo use_goods\ngo attack\n"
        "state using_goods 1\nentry External 123\nentry External 117 : 1\n"
        "entry External 1 : " + use + " , 5 , 0 , 0 , 0\n"
        "exit External 127\nexit External 117 : 0\ngo die\ngo use_done\n"
        "state attacking 2\nentry External 1 : " + attack + " , 5 , 0 , 0 , 0\ngo die\ngo attack_done\n"
        "state menu_goods 3\nentry External 123\ngo menu_use_done\n"
        "state dead 4\nentry External 1 : " + death + " , 5 , 0 , 0 , 0\n"
        "transition die dead\nwhen 1001 env0 <=0\n"
        "transition menu_use menu_goods\nwhen 100 14 env1 231 env0 " + menuClass + " == &&\n"
        "transition menu_use_done neutral\n"
        "transition use_goods using_goods\nwhen 100 14 env1\n"
        "transition use_done neutral\nwhen 1 0 env1\n"
        "transition attack attacking\nwhen 100 0 env1\n"
        "transition attack_done neutral\nwhen 1 0 env1\n");
    // The character data asks for the patch in its container.
    std::string dcx;
    if (!InContainer(std::string(esd.image.begin(), esd.image.end()), dcx, error)) return false;
    files.push_back({0, u"/chr/c0000.esd.dcx", dcx});
  } catch (const std::exception& e) {
    return Fail(error, std::string("the player's action script: ") + e.what());
  }
  return true;
}

bool TwoBoneAnibnd(std::string& out, std::string* error, bool walks = false, bool closes = false,
                   bool enemy = false, bool player = false) {
  HkxSkeleton skeleton = ChainSkeleton(2);
  skeleton.bones[0].name = "BoneA0";
  skeleton.bones[1].name = "BoneB0";
  // The walking characters move the limbs of their humanoid models.
  if (walks) skeleton = SampleCharacterSkeleton();
  AnibndDesc anim;
  anim.animations = {{0, WriteHkx(AnimationFile(skeleton, TurnClip(skeleton, 90.0f, 1.0f)))}};
  // A door's second animation, its closing (the opening turned back).
  if (closes) anim.animations.push_back({1, WriteHkx(AnimationFile(skeleton, TurnClip(skeleton, -90.0f, 1.0f)))});
  if (walks) {
    const float directions[4][2] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}};
    for (int d = 0; d < 4; ++d) {
      HkxAnimation walk = SampleCharacterWalk(skeleton, 1.5f, 1.0f);
      // Stored in the chunked kind (four blocks of frames): sampled through the physics
      // manager's cache of decompressed chunks.
      walk.type = 2;
      walk.blocks = 4;
      for (std::size_t f = 0; f < walk.root.size(); ++f) {
        const float travelled = -walk.root[f].t[2];
        walk.root[f].t[0] = directions[d][0] * travelled;
        walk.root[f].t[2] = directions[d][1] * travelled;
      }
      anim.animations.push_back({200 + d, WriteHkx(AnimationFile(skeleton, walk))});
    }
    // The event animation the sample event script plays on the enemy.
    anim.animations.push_back({kSampleEventAnimId, WriteHkx(AnimationFile(skeleton, TurnClip(skeleton, 0.0f, 3.0f)))});
    // The enemy's attack: a still pose of 1 s; its death: a still pose of 2 s.
    if (enemy) {
      anim.animations.push_back(
          {kSampleEnemyAttackAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterAttack(skeleton, 1.0f)))});
      anim.animations.push_back(
          {kSampleEnemyDeathAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterDeath(skeleton, 2.0f)))});
    }
    // The pose the menus' character previews play (a slow eighth turn in two seconds).
    anim.animations.push_back({9990, WriteHkx(AnimationFile(skeleton, TurnClip(skeleton, 45.0f, 2.0f)))});
  }
  // With `enemy`, the enemy's event animation carries its time-act.
  if (enemy) {
    std::string tae;
    if (!EnemyTimeAct(tae, error)) return false;
    anim.timeActs.push_back({0, tae});
  }
  // With `player`, the player's goods-use animation (a still pose of 1.2 s), its light
  // attack (a still pose of 1 s) and their time-act.
  if (player) {
    anim.animations.push_back(
        {kSamplePlayerAttackAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterAttack(skeleton, 1.0f)))});
    anim.animations.push_back(
        {kSamplePlayerUseAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterUse(skeleton, 1.2f)))});
    anim.animations.push_back(
        {kSamplePlayerDeathAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterDeath(skeleton, 2.0f)))});
    std::string tae;
    if (!PlayerTimeAct(tae)) return false;
    anim.timeActs.push_back({0, tae});
  }
  anim.skeleton = WriteHkx(SkeletonFile(skeleton));
  return WriteAnibnd(anim, out, error);
}

// The dummy polygons of a door's object actions (model space; the door faces +z). Each of
// its four actions measures the reach from an origin polygon (0: the object's own
// position), takes the side the user stands on from a direction polygon and stands the
// user on a third: opening from +z (1, 21, 121), opening from -z (the object, 20, 120),
// closing from +z (11, 31, 131) and closing from -z (10, 30, 130). Without them an action
// would measure its reach from the world's origin (a model's missing polygon reads as the
// identity frame).
struct DoorDummy {
  std::int16_t id;
  float z;
};
constexpr DoorDummy kDoorDummies[] = {{1, 0.5f},   {21, 1.5f},   {121, 0.8f}, {20, -1.5f}, {120, -0.8f},
                                      {11, 0.5f},  {31, 1.5f},   {131, 0.8f}, {10, -0.5f}, {30, -1.5f},
                                      {130, -0.8f}};

// An object binder: the model of two bones (dummy polygon 192 at 1 m; with `door`, the
// door actions' polygons too) and a collision of `boxes` boxes for variants 0 and 1; with
// `animated`, animation 0 over the model's bones for variant 0 (a door's opening; with
// `door` also animation 1, its closing).
bool ObjectBinder(const std::u16string& name, int boxes, bool animated, bool door, std::string& out,
                  std::string* error) {
  GWTools::FlverDescription flver = GWTools::SampleFlver(1, 2);
  GWTools::FlverDummy top;
  top.id = 192;
  top.position[1] = 1.0f;
  top.parent = -1;
  top.attachBone = -1;
  flver.dummies.push_back(top);
  for (const DoorDummy& d : kDoorDummies) {
    if (!door) break;
    GWTools::FlverDummy dummy = top;
    dummy.id = d.id;
    dummy.position[1] = 0.0f;
    dummy.position[2] = d.z;
    flver.dummies.push_back(dummy);
  }
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(flver);
  const std::string modelBytes(model.begin(), model.end());
  const std::string collision = WriteHkx(BoxSystemFile(boxes));
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\obj\\";
  std::vector<Bnd3Entry> entries = {{dir + name + u".flver", modelBytes, 200},
                                    {dir + name + u"_1.flver", modelBytes, 201},
                                    {dir + name + u".hkx", collision, 300},
                                    {dir + name + u"_1.hkx", collision, 301}};
  if (animated) {
    std::string anibnd;
    if (!TwoBoneAnibnd(anibnd, error, false, door)) return false;
    entries.push_back({dir + name + u".anibnd", anibnd, 400});
  }
  std::string file, data;
  if (!WriteBnd3(entries, Bnd3Options(), file, data, error)) return false;
  return InContainer(file, out, error);
}

// The debug start's weapon (kSampleStartWeaponId) names the part model "WP_A_1010"
// (category 7, no sex mark, model 1010) in its row; its part binder carries a collision
// entry, so the player's assembled model gives that weapon part physics.
constexpr int kSamplePartWeaponModel = 1010;
constexpr int kSamplePartWeaponCategory = 7;
constexpr int kSampleSecondPartWeaponModel = 1020;
// The weapon's part binder ("parts:/WP_A_1010.partsbnd"): its model of two bones (entry
// 200) and, as entry 300, a physics system of two bodies named after those bones (the
// first keyframed, the second dynamic) that the part's physics instance maps onto them.
bool SamplePartBinders(std::vector<SampleFile>& files, std::string* error) {
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\parts\\weapon\\";
  // The start weapon is a sword; the second weapon (kSampleSecondPartWeaponModel) a mace
  // without physics of its own.
  for (const bool sword : {true, false}) {
    const std::u16string name = sword ? u"WP_A_1010" : u"WP_A_1020";
    const std::vector<std::uint8_t> model =
        GWTools::WriteFlver(SampleWeaponFlver(sword ? SampleWeaponShape::kSword : SampleWeaponShape::kMace));
    std::vector<Bnd3Entry> entries = {{}, {dir + name + u".flver", std::string(model.begin(), model.end()), 200}};
    if (!SampleWeaponTextures(dir, entries[0], error)) return false;
    if (sword) entries.push_back({dir + name + u".hkx", WriteHkx(TwoBodyFile("BoneA0", "BoneB0")), 300});
    std::string file, data, dcx;
    if (!WriteBnd3(entries, Bnd3Options(), file, data, error) || !InContainer(file, dcx, error)) return false;
    files.push_back({1, u"/parts/" + name + u".partsbnd.dcx", dcx});
  }
  // The player's bare body and its helm.
  std::vector<SamplePartModel> bodyParts;
  if (!SampleBodyPartModels(bodyParts, error)) return false;
  for (const SamplePartModel& part : bodyParts) {
    std::string dcx;
    if (!InContainer(part.binder, dcx, error)) return false;
    files.push_back({1, u"/parts/" + part.name + u".partsbnd.dcx", dcx});
  }
  return true;
}

// A character's hit bodies: the model physics file's ragdoll over the two bones of the
// character's skeleton (the animation skeleton "BoneA0"/"BoneB0" as the animation binder
// has it, a ragdoll skeleton of the same two bones mapped both ways), one keyframed
// capsule per bone (the body from the feet to 0.9 m, the chest from 0.8 m to 1.7 m,
// 0.4 m thick) joined by a ragdoll joint. Its bodies carry the character's ragdoll
// filter word (layer 8) from the start, so they never push a character before the
// controller's word reaches them. System 0 stays the model physics (`modelSystem`,
// which may be empty); the ragdoll's bodies are system 1.
std::string HitBodyPhysicsFile(const HkxSystem& modelSystem) {
  constexpr std::uint32_t kHitBodyFilter = 0x1000008;
  HkxFile file;
  HkxSkeleton anim = ChainSkeleton(2);
  anim.bones[0].name = "BoneA0";
  anim.bones[1].name = "BoneB0";
  file.skeletons.push_back(anim);
  HkxSkeleton ragdoll = anim;
  ragdoll.name = "Ragdoll";
  file.skeletons.push_back(ragdoll);
  HkxSystem bodies;
  bodies.name = "Ragdoll";
  const float spans[2][2] = {{0.4f, 0.9f}, {0.7f, 1.6f}};  // capsule axis ends above each bone
  for (int i = 0; i < 2; ++i) {
    HkxShape capsule;
    capsule.kind = 3;
    const float base = i ? 0.1f : 0.0f;  // the bone's own height in the reference pose
    capsule.values = {0, spans[i][0] - base, 0, 0, spans[i][1] - base, 0, 0.4f};
    bodies.shapes.push_back(capsule);
    HkxBody b;
    b.name = anim.bones[static_cast<std::size_t>(i)].name;
    b.shape = static_cast<std::uint32_t>(i);
    b.motion = 4;
    b.position[1] = base;
    b.quality = 1;
    b.filterInfo = kHitBodyFilter;
    bodies.bodies.push_back(b);
  }
  HkxConstraint joint;
  joint.name = "BoneB0";
  joint.kind = 7;
  joint.a = 0;
  joint.b = 1;
  joint.data = {0, 0.1f, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0.6f, -0.3f, 0.3f};
  bodies.constraints.push_back(joint);
  HkxPhysicsData data;
  data.systems = {modelSystem, bodies};
  file.objects.push_back(PhysicsObject(data));
  HkxObject r;
  r.tag = 2;
  r.ragdoll.skeleton = 1;
  r.ragdoll.system = 1;
  r.ragdoll.boneToBody = {0, 1};
  file.objects.push_back(r);
  HkxObject toRagdoll, toAnim;
  toRagdoll.tag = toAnim.tag = 3;
  toRagdoll.mapper.skeletonA = 0, toRagdoll.mapper.skeletonB = 1;
  toAnim.mapper.skeletonA = 1, toAnim.mapper.skeletonB = 0;
  for (std::int16_t i = 0; i < 2; ++i) {
    toRagdoll.mapper.simple.push_back({i, i, {}});
    toAnim.mapper.simple.push_back({i, i, {}});
  }
  file.objects.push_back(toRagdoll);
  file.objects.push_back(toAnim);
  return WriteHkx(file);
}

// An enemy's character binder ("chr:/<name>.chrbnd": the model of two bones, with dummy
// polygon 990 on the first bone 1.5 m up, as entry 200, with `physics` a physics system of
// one box as entry 300 and the lock-on point, dummy polygon 220, 1 m up) and animation
// binder ("chranibnd:/<name>.anibnd": the skeleton over the model's bones and animation
// 0), both in their containers.
bool CharacterBinders(const std::u16string& name, bool physics, std::string& chrbnd, std::string& anibnd,
                      std::string* error) {
  GWTools::FlverDescription flver = SampleCharacterFlver(name);
  GWTools::FlverDummy marker;
  marker.id = 990;
  marker.position[1] = 1.5f;
  flver.dummies.push_back(marker);
  if (physics) {
    GWTools::FlverDummy lockPoint;
    lockPoint.id = 220;
    lockPoint.position[1] = 1.0f;
    flver.dummies.push_back(lockPoint);
  }
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(flver);
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\chr\\" + name + u"\\";
  std::vector<Bnd3Entry> entries = {{}, {dir + name + u".flver", std::string(model.begin(), model.end()), 200}};
  if (!SampleCharacterTextures(name, dir, entries[0], error)) return false;
  // The enemy's model physics is one box; the player's has no body of its own.
  HkxSystem modelSystem;
  if (physics) modelSystem = BoxSystemFile(1).objects[0].physics.systems[0];
  entries.push_back({dir + name + u".hkx", HitBodyPhysicsFile(modelSystem), 300});
  std::string file, data;
  if (!WriteBnd3(entries, Bnd3Options(), file, data, error) || !InContainer(file, chrbnd, error)) {
    return false;
  }
  std::string bytes;
  // The player and the patrolling enemy walk on their walk cycles.
  // The enemy's event animation shows an effect at its marker and sounds a cue.
  // The player's goods use plays its use animation, whose time-act uses the item.
  return TwoBoneAnibnd(bytes, error, name == u"c0000" || name == u"c2230", false, name == u"c2230",
                       name == u"c0000") &&
         InContainer(bytes, anibnd, error);
}

}  // namespace

void SetSampleVariant(SampleVariant variant) { g_variant = variant; }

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
  // The enemy placed in both blocks (its binder with physics data), and the player model's
  // own binders.
  for (const char16_t* model : {u"c2230", u"c0000"}) {
    const std::u16string name = model;
    std::string chrbnd, anibnd;
    if (!CharacterBinders(name, name == u"c2230", chrbnd, anibnd, error)) return false;
    files.push_back({0, u"/chr/" + name + u".chrbnd.dcx", chrbnd});
    files.push_back({0, u"/chr/" + name + u".anibnd.dcx", anibnd});
  }
  if (!SamplePartBinders(files, error)) return false;
  if (!gwtools::AddSampleBonfireObject(files, error)) return false;
  if (!gwtools::AddSampleMapTexturePacks(files, error)) return false;

  std::vector<std::u16string> lines = {u"# the sample area's layouts"};
  for (int block = 0; block < 2; ++block) {
    const std::u16string name = u"m10_0" + std::u16string(1, static_cast<char16_t>(u'0' + block)) + u"_00_00";
    files.push_back({0, u"/map/MapStudio/" + name + u".msb", SampleBlockLayout(block)});
    // The block's map piece: a flat 20 m x 20 m square at the floor's top, and the block's
    // walls (SampleBlockWalls) drawn where their collision is.
    const std::vector<HkxBoxDesc> walls = SampleBlockWalls(block);
    if (g_variant != SampleVariant::kNoMapPieces) {
      const std::vector<std::uint8_t> model = GWTools::WriteFlver(
          gwtools::FloorWithWallsFlver(gwtools::TexturedFloorFlver(10.0f), walls));
      files.push_back({0, u"/map/" + name + u"/m0000B" + std::u16string(1, static_cast<char16_t>(u'0' + block)) +
                              u"A10.flver",
                       std::string(model.begin(), model.end())});
    }
    if (HasBrightQuad() && block == 0) {
      const std::vector<std::uint8_t> model = GWTools::WriteFlver(UprightQuadFlver(0.4f));
      files.push_back({0, u"/map/" + name + u"/m0001B0A10.flver", std::string(model.begin(), model.end())});
    }
    if (HasEffectsWall() && block == 0) {
      const std::vector<std::uint8_t> model = GWTools::WriteFlver(UprightQuadFlver(2.5f, true));
      files.push_back({0, u"/map/" + name + u"/m0002B0A10.flver", std::string(model.begin(), model.end())});
    }
    // The block's collision archives: the high- and low-detail files of its floor part
    // ("h0000B<n>" of area 10), a 20 m x 20 m box whose top face is at height 0, with the
    // block's walls; a few steps forward the player comes out from behind the one that
    // hides the start point from the block's enemy.
    for (const char16_t detail : {u'h', u'l'}) {
      const std::u16string part = std::u16string(1, detail) + u"0000B" +
                                  std::u16string(1, static_cast<char16_t>(u'0' + block)) + u"A10.hkx";
      std::string hkx;
      if (!InContainer(WriteHkx(BoxFloorFile(10.0f, 0.0f, 100, walls)), hkx, error)) return false;
      Bnd3Options split;
      split.headerOnly = true;
      std::string header, data;
      if (!WriteBnd3({{name + u"\\" + part + u".dcx", hkx, 0}}, split, header, data, error)) return false;
      const std::u16string stem = u"/map/" + name + u"/" + std::u16string(1, detail) + name.substr(1);
      files.push_back({0, stem + u".hkxbhd", header});
      files.push_back({0, stem + u".hkxbdt", data});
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

namespace {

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
  for (const char16_t detail : {u'h', u'l'}) {
    const std::u16string part = std::u16string(1, detail) + u"0000" + fileSuffix + u".hkx";
    std::string hkx;
    if (!InContainer(WriteHkx(BoxFloorFile(10.0f, 0.0f, 100, edgeWalls)), hkx, error)) return false;
    Bnd3Options split;
    split.headerOnly = true;
    std::string header, data;
    if (!WriteBnd3({{name + u"\\" + part + u".dcx", hkx, 0}}, split, header, data, error)) return false;
    const std::u16string stem = u"/map/" + name + u"/" + std::u16string(1, detail) + name.substr(1);
    files.push_back({0, stem + u".hkxbhd", header});
    files.push_back({0, stem + u".hkxbdt", data});
  }
  std::string list;
  if (!WriteLoadList({listComment, u"map:/MapStudio/" + name + u".msb"}, list, LineEnd::CrLf, error)) return false;
  files.push_back({0, u"/map/m" + wide(areaText) + u"/m" + wide(areaText) + u".arealoadlist", list});
  return true;
}

}  // namespace

// The new game's first map, m18_01_00_00 (area 18, block 1): a start block of its own,
// where a new character enters play; entity ids 181xxxx are this block's.
bool BuildSampleStartArea18(std::vector<SampleFile>& files, std::string* error) {
  return BuildSampleFloorBlock(18, 1, 1810300, u"# the new game's start area", {}, files, error);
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

namespace {

// The texts of the sign display and the assessment: the sign questions (action-event
// bank 30) and the assessment's title, values and notice (in-game menu bank 70).
void AddOnlineSignAssessTexts(paramgen::MsgBankFile& actionTexts, paramgen::MsgBankFile& inGameMenu) {
  actionTexts.entries.push_back({140001, true, "Summon this phantom?"});
  actionTexts.entries.push_back({140007, true, "Summon this wanderer?"});
  inGameMenu.entries.push_back({7530, true, "Rate the players you met"});
  inGameMenu.entries.push_back({7540, true, "Players not yet rated"});
  inGameMenu.entries.push_back({142003, true, "-"});
  const char* const values[6] = {"Poor", "Fair", "Fine", "Good", "Great", "Best"};
  for (std::uint32_t v = 0; v < 6; ++v) inGameMenu.entries.push_back({142100 + v, true, values[v]});
}

// The ranking screen's texts (menu-other bank 77): the title of the revenge board, the
// empty and loading rows and the revenge board's category.
void AddOnlineRankingTexts(paramgen::MsgBankFile& menuOther) {
  menuOther.entries.push_back({120022, true, "Revenge ranking"});
  menuOther.entries.push_back({145002, true, "---"});
  menuOther.entries.push_back({145003, true, "Loading"});
  menuOther.entries.push_back({145100, true, "Revenge"});
}


// A binder of the entries in a DCX container (the boot steps read binders in theirs).
bool BinderInContainer(const std::vector<Bnd3Entry>& entries, std::string& out, std::string* error) {
  std::string file, data;
  if (!WriteBnd3(entries, Bnd3Options(), file, data, error)) return false;
  return InContainer(file, out, error);
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The effects' programs of the sample: the effect passes' slots of every effect shader
// set (2843-2859) hold the project's own effect programs of their kind: the billboards of
// one and two textures and their depth-faded forms (which read the depth texture), the
// multi-texture billboards of three and two layers and their depth-faded forms, the line,
// the distortions, the radial blur and the point sprite. The depth pre-pass's slots
// ("..._Depth...") hold the least valid program; null for every slot not an effect's.
const std::string* EffectProgram(const char* name, bool isVertex) {
  struct Program {
    const char* slot;
    const unsigned int* code;
    const unsigned int* bytes;
  };
  using namespace NS_ZARN;
  static const Program kPrograms[] = {
      {"ZARN_Sfx_SimpleSpriteType0.v", kFxBillboardVertexShader, &kFxBillboardVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType1.v", kFxBillboardVertexShader, &kFxBillboardVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType2.v", kFxBillboardSoftVertexShader, &kFxBillboardSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType3.v", kFxBillboardSoftVertexShader, &kFxBillboardSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType0.f", kFxBillboardPixelShader, &kFxBillboardPixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType1.f", kFxBillboard2PixelShader, &kFxBillboard2PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType2.f", kFxBillboardSoftPixelShader, &kFxBillboardSoftPixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType3.f", kFxBillboardSoft2PixelShader, &kFxBillboardSoft2PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType5.v", kFxMultiTextureVertexShader, &kFxMultiTextureVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType6.v", kFxMultiTextureSoftVertexShader, &kFxMultiTextureSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType7.v", kFxMultiTextureVertexShader, &kFxMultiTextureVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType8.v", kFxMultiTextureSoftVertexShader, &kFxMultiTextureSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType5.f", kFxMultiTexture3PixelShader, &kFxMultiTexture3PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType6.f", kFxMultiTextureSoft3PixelShader, &kFxMultiTextureSoft3PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType7.f", kFxMultiTexture2PixelShader, &kFxMultiTexture2PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType8.f", kFxMultiTextureSoft2PixelShader, &kFxMultiTextureSoft2PixelShader_bytes},
      {"ZARN_Sfx_LineType0.v", kFxLineVertexShader, &kFxLineVertexShader_bytes},
      {"ZARN_Sfx_LineType0.f", kFxLinePixelShader, &kFxLinePixelShader_bytes},
      {"ZARN_Sfx_DistortionType0.v", kFxDistortionVertexShader, &kFxDistortionVertexShader_bytes},
      {"ZARN_Sfx_DistortionType0.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType1.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType2.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType3.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType4.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType5.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_BlurType1.v", kFxRadialBlurVertexShader, &kFxRadialBlurVertexShader_bytes},
      {"ZARN_Sfx_BlurType3.f", kFxRadialBlurPixelShader, &kFxRadialBlurPixelShader_bytes},
      {"ZARN_Sfx_PointSpriteType0.v", kFxPointSpriteVertexShader, &kFxPointSpriteVertexShader_bytes},
      {"ZARN_Sfx_PointSpriteType0.f", kFxPointSpritePixelShader, &kFxPointSpritePixelShader_bytes},
  };
  static std::map<std::string, std::string> programs;
  const std::string key = std::string(name) + (isVertex ? ".v" : ".f");
  for (const Program& p : kPrograms) {
    if (key != p.slot) continue;
    auto it = programs.find(key);
    if (it == programs.end()) {
      it = programs.emplace(key, std::string(reinterpret_cast<const char*>(p.code), *p.bytes)).first;
    }
    return &it->second;
  }
  return nullptr;
}

// The six shader binders: the debug drawer's programs are real ones (its text, lines and
// rectangles draw), so are the post chain's filter programs, and so are the model
// programs (every slot of the two model binders holds the sample's flat-colour pair, so
// models draw in their materials' diffuse colours, but for the depth pass's slots, which
// write the depth as colour); every other named program slot holds the least valid program of its kind
// (version and end tokens), in the binder of its family.
bool BuildSampleShaders(std::vector<SampleFile>& files, std::string* error) {
  const std::uint32_t vertex[2] = {0xFFFE0300u, 0x0000FFFFu};
  const std::uint32_t fragment[2] = {0xFFFF0300u, 0x0000FFFFu};
  const std::string vertexBytes(reinterpret_cast<const char*>(vertex), sizeof vertex);
  const std::string fragmentBytes(reinterpret_cast<const char*>(fragment), sizeof fragment);
  enum { kDbgFont, kFilter, kFlverVpo, kFlverFpo, kMenu, kSfx, kBinders };
  const char16_t* const kPaths[kBinders] = {
      u"/shader/dbgfont.shaderbnd.dcx",        u"/shader/zarn_filter.shaderbnd.dcx",
      u"/shader/zarn_flver_vpo.shaderbnd.dcx", u"/shader/zarn_flver_fpo.shaderbnd.dcx",
      u"/shader/zarn_menu.shaderbnd.dcx",      u"/shader/zarn_sfx.shaderbnd.dcx"};
  std::vector<Bnd3Entry> binders[kBinders];
  auto family = [](const std::string& name, bool isVertex) {
    if (StartsWith(name, "DbgFont") || StartsWith(name, "DbgPrim")) return static_cast<int>(kDbgFont);
    if (StartsWith(name, "ZARN_Fil_") || StartsWith(name, "ZARN_FIL_")) return static_cast<int>(kFilter);
    if (StartsWith(name, "ZARN_Menu_")) return static_cast<int>(kMenu);
    if (StartsWith(name, "ZARN_Sfx_") || StartsWith(name, "ZARN_WWS_")) return static_cast<int>(kSfx);
    return static_cast<int>(isVertex ? kFlverVpo : kFlverFpo);
  };
  std::string modelVertex, modelFragment, depthVertex, depthFragment;
  if (!gwtools::AssembleModelProgram(true, &modelVertex, error) ||
      !gwtools::AssembleModelProgram(false, &modelFragment, error) ||
      !gwtools::AssembleModelDepthProgram(true, &depthVertex, error) ||
      !gwtools::AssembleModelDepthProgram(false, &depthFragment, error)) {
    return false;
  }
  // The depth pass's slots ("...Dep", "...DepAlp") write the depth the post chain reads.
  auto depthSlot = [](const std::string& name) { return name.find("Dep") != std::string::npos; };
  char name[128];
  for (tl_uint32 slot = 1; slot <= NS_ZARN::kShaderStepVertexSlots; ++slot) {
    if (!NS_ZARN::ShaderStepVertexProgramName(slot, name, sizeof name)) return Fail(error, "a vertex slot has no name");
    const int kind = family(name, true);
    std::vector<Bnd3Entry>& b = binders[kind];
    std::string bytes = kind == kFlverVpo ? (depthSlot(name) ? depthVertex : modelVertex) : vertexBytes;
    if (kind == kFlverVpo && SkinnedModelVertexSlot(name) && !AssembleSkinnedModelProgram(depthSlot(name), &bytes, error))
      return false;
    if (gwtools::DbgProgramSource(name, true) && !gwtools::AssembleDbgProgram(name, true, &bytes, error)) return false;
    if (kind == kFilter && !gwtools::AssembleFilterProgram(name, true, &bytes, error)) return false;
    if (const std::string* effect = EffectProgram(name, true)) bytes = *effect;
    b.push_back({Wide(std::string(name) + ".vpo"), bytes, static_cast<std::uint32_t>(b.size())});
  }
  for (tl_uint32 slot = 1; slot <= NS_ZARN::kShaderStepFragmentSlots; ++slot) {
    if (!NS_ZARN::ShaderStepFragmentProgramName(slot, name, sizeof name)) {
      return Fail(error, "a fragment slot has no name");
    }
    const int kind = family(name, false);
    std::vector<Bnd3Entry>& b = binders[kind];
    std::string bytes = kind == kFlverFpo ? (depthSlot(name) ? depthFragment : modelFragment) : fragmentBytes;
    if (gwtools::DbgProgramSource(name, false) && !gwtools::AssembleDbgProgram(name, false, &bytes, error)) {
      return false;
    }
    if (kind == kFilter && !gwtools::AssembleFilterProgram(name, false, &bytes, error)) return false;
    if (const std::string* effect = EffectProgram(name, false)) bytes = *effect;
    if (int lights = 0; kind == kFlverFpo && gwtools::LitModelFragmentSlot(name, &lights) && !gwtools::AssembleLitModelProgram(lights, &bytes, error)) return false;
    b.push_back({Wide(std::string(name) + ".fpo"), bytes, static_cast<std::uint32_t>(b.size())});
  }
  for (int i = 0; i < kBinders; ++i) {
    std::string dcx;
    if (!BinderInContainer(binders[i], dcx, error)) return false;
    files.push_back({1, kPaths[i], dcx});
  }
  return true;
}

std::string Bytes(const paramgen::Bytes& b) { return std::string(b.begin(), b.end()); }

// The in-game menu texts (bank 70): the gesture table's names (127000 to 127014), which
// the gesture list's rows and the palette's name tag show.
paramgen::MsgBankFile GestureNameBank() {
  static const char* const kNames[15] = {"Point forward", "Bow",          "Wave",       "Beckon",     "Joy",
                                         "Applause",      "Warm welcome", "Prostrate",  "Look skyward", "Well! What is it?",
                                         "Shake head",    "Kneel",        "Pray",       "Hurrah",     "Rest"};
  paramgen::MsgBankFile bank;
  for (std::uint32_t k = 0; k < 15; ++k) bank.entries.push_back({127000 + k, true, kNames[k]});
  return bank;
}

// The option screens' texts. The environment options' value and camera texts go into the
// in-game menu bank (70); the platform bank (92) names the keys and modifiers, the key
// configuration's pages and actions and the PC display settings' joiner and units.
void AddOptionTexts(paramgen::MsgBankFile& inGameMenu, paramgen::MsgBankFile& platform) {
  for (const auto& [id, text] : std::initializer_list<std::pair<std::uint32_t, const char*>>{
           {114400, "On"}, {114401, "Off"}, {114404, "Normal"}, {114405, "Reverse"}, {114407, "Mild"},
           {114410, "Up"}, {114411, "Down"}, {114412, "Right"}, {114413, "Left"}}) {
    inGameMenu.entries.push_back({id, true, text});
  }
  auto add = [&platform](std::uint32_t id, const std::string& text) { platform.entries.push_back({id, true, text}); };
  for (int c = 'A'; c <= 'Z'; ++c) add(40001000 + c, std::string(1, static_cast<char>(c)));
  for (int c = '0'; c <= '9'; ++c) add(40001000 + c, std::string(1, static_cast<char>(c)));
  for (const auto& [code, name] : std::initializer_list<std::pair<int, const char*>>{
           {37, "Left arrow"}, {38, "Up arrow"}, {39, "Right arrow"}, {40, "Down arrow"}, {8, "Backspace"},
           {9, "Tab"}, {13, "Enter"}, {20, "Caps Lock"}, {27, "Esc"}, {32, "Space"}, {33, "Page Up"},
           {34, "Page Down"}, {35, "End"}, {36, "Home"}, {45, "Insert"}, {46, "Delete"}}) {
    add(40001000 + code, name);
  }
  add(40001004, "Left ");
  add(40001005, "Right ");
  add(40001006, " (keypad)");
  add(40001007, " + ");
  add(40001016, "Shift");
  add(40001017, "Ctrl");
  add(40001018, "Alt");
  const char* const pages[6] = {"Movement", "Camera", "Equipment", "Actions", "Menu display", "Menu control"};
  for (int page = 0; page < 6; ++page) add(30004200 + page, pages[page]);
  const std::pair<std::uint32_t, std::vector<const char*>> actions[] = {
      {30004100, {"Forward", "Back", "Right", "Left", "Walk forward", "Walk back", "Walk right", "Walk left"}},
      {30004110, {"Camera up", "Camera down", "Camera right", "Camera left", "Lock on"}},
      {30004120, {"Change right weapon", "Change left weapon", "Change item", "Change spell"}},
      {30004130, {"Right attack", "Right strong attack", "Left attack", "Left strong attack"}},
      {30004140, {"Use item", "Roll", "Action", "Change grip"}},
      {30004150, {"Open menu", "Gesture"}},
      {30004160, {"Menu up", "Menu down", "Menu left", "Menu right", "Decide", "Cancel", "Function 1", "Function 2",
                  "Next menu", "Previous menu"}}};
  for (const auto& [first, names] : actions) {
    for (std::size_t k = 0; k < names.size(); ++k) add(first + static_cast<std::uint32_t>(k), names[k]);
  }
  add(30003200, "On");
  add(30003201, "Off");
  add(30003202, " Hz");
  add(30003203, " x ");
  add(30003204, " bit");
}

// The gesture menu's layout records, appended to the menu layout `layout` (whose dialog
// records they count to name the nested ones): the palette "f15" (seven buttons round
// its middle one, each an icon cell, and the cursor); the icon cell "button_item_select"
// that the palette and the gesture list make their icon dialogs from (the icon, its
// plate and the equipped marks); the gesture list "f15list" (four rows, each the name
// record "f15name" with its "text_gesture0" beside an icon cell, the rows' cells that
// "list_cursor" is placed on, and the scroll bar); and "f15name".
std::string GestureMenuLayout(const std::string& layout, const std::string& text, const std::string& whole) {
  auto box = [](const std::string& kind, const std::string& id, int l, int t, int r, int b, const std::string& tail) {
    return "shape " + id + " " + kind + " i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + tail;
  };
  auto rect = [&box](const std::string& id, int l, int t, int r, int b, const char* colour) {
    return box("MonoRect", id, l, t, r, b, std::string(" u8:1 pad:2 u8:1 i32:0 col:") + colour + "\n");
  };
  auto nest = [&box](const std::string& id, int l, int t, int r, int b, int dialog) {
    return box("Dialog", id, l, t, r, b, " u16:" + std::to_string(dialog) + " u8:0 u8:0 i32:0 col:FFFFFFFF\n");
  };
  int at = 0;
  for (std::size_t k = 0; (k = layout.find("dialog ", k)) != std::string::npos; k += 7) {
    if (k == 0 || layout[k - 1] == '\n') ++at;
  }
  // The records in the order below.
  const int cellRecord = at + 1, nameRecord = at + 3;
  std::string out = rect("f15cur", 600, 300, 680, 304, "FFFFFFFF");
  const int gestureAt[7][2] = {{600, 200}, {500, 260}, {700, 260}, {600, 320}, {500, 380}, {700, 380}, {600, 440}};
  for (int b = 0; b < 7; ++b) {
    out += nest("f15b" + std::to_string(b), gestureAt[b][0], gestureAt[b][1], gestureAt[b][0] + 80, gestureAt[b][1] + 50,
                cellRecord);
  }
  out += "dialog f15" + whole + "object cursor f15cur st\n";
  const char* const gestureButtons[7] = {"button1_0", "button1_1", "button2_2", "button1_2",
                                         "button0_2", "button1_3", "button1_4"};
  for (int b = 0; b < 7; ++b) out += std::string("object ") + gestureButtons[b] + " f15b" + std::to_string(b) + " st\n";
  out += rect("f15plate", 0, 0, 80, 50, "FF304028") + rect("f15icon", 12, 6, 68, 44, "FFB0A070") +
         rect("f15mark", 64, 2, 78, 16, "FFE0E0E0") + rect("f15cover", 0, 0, 80, 50, "80202020") +
         "dialog button_item_select n st 0 0 80 50 65535 65535 65535 65535 65535\n"
         "object icon_plate_0 f15plate st\nobject icon f15icon st\nobject icon_bg f15mark st\n"
         "object icon_owner0 f15mark st\nobject icon_owner1 f15mark st\nobject grayout f15cover st\n"
         "object blackout f15cover st\n";
  out += rect("f15lcur", 800, 200, 804, 250, "FFFFFFFF") + rect("f15lbar", 1170, 200, 1180, 440, "FF404040");
  for (int r = 0; r < 4; ++r) {
    const std::string n = std::to_string(r);
    const int top = 200 + 60 * r;
    out += nest("f15li" + n, 810, top, 890, top + 50, cellRecord) + nest("f15ln" + n, 900, top, 1160, top + 50, nameRecord) +
           box("Null", "f15lrow" + n, 800, top, 1160, top + 50, "\n");
  }
  out += "dialog f15list" + whole + "object list_cursor f15lcur st\nobject scrollbar f15lbar st\n";
  for (int r = 0; r < 4; ++r) {
    const std::string n = std::to_string(r);
    out += "object button" + n + "_0 f15li" + n + " st\nobject list" + n + " f15ln" + n + " st\nobject list_cursor" + n +
           "_0 f15lrow" + n + " st\n";
  }
  out += box("Text", "f15text", 8, 8, 252, 42, text) + "dialog f15name n st 0 0 260 50 65535 65535 65535 65535 65535\n" +
         "object text_gesture0 f15text st\n";
  return out;
}

// The lens-flare direction of the sample area: pitch and yaw in degrees (the source lies
// opposite the direction). The flare-occluded variant turns it behind the bright quad.
void SampleFlareDirection(std::int16_t* pitch, std::int16_t* yaw);

void SampleFlareDirection(std::int16_t* pitch, std::int16_t* yaw) {
  if (g_variant == SampleVariant::kFlareOccluded) {
    *pitch = kFlareBehindQuad[0];
    *yaw = kFlareBehindQuad[1];
  } else {
    *pitch = kFlareInSky[0];
    *yaw = kFlareInSky[1];
  }
}

bool BuildSampleAreaDrawParams(std::string& dcx, std::string* error) {
  std::int16_t pitch = 0, yaw = 0;
  SampleFlareDirection(&pitch, &yaw);
  paramgen::ParamTable ex;
  ex.typeName = "LENS_FLARE_EX_BANK";
  paramgen::RowBuilder exRow;
  exRow.S16(pitch).S16(yaw).S16(255).S16(255).S16(255).S16(255).F32(300.0f);
  ex.rows.push_back({0, "r0", exRow.Get()});
  paramgen::ParamTable flare;
  flare.typeName = "LENS_FLARE_BANK";
  struct Element {
    std::int8_t texture;
    float axis, scale;
    std::int16_t r, g, b, a;
  } const elements[] = {{0, 1.0f, 4.0f, 255, 224, 160, 255},
                        {1, 0.5f, 2.0f, 160, 200, 255, 200},
                        {2, 1.5f, 3.0f, 255, 160, 200, 160},
                        {3, 2.0f, 1.5f, 200, 255, 160, 200}};
  std::uint32_t id = 0;
  for (const Element& e : elements) {
    paramgen::RowBuilder row;
    row.S8(e.texture).U8(0).U8(0).U8(0).F32(e.axis).F32(e.scale).S16(e.r).S16(e.g).S16(e.b).S16(e.a);
    flare.rows.push_back({id, "r" + std::to_string(id), row.Get()});
    ++id;
  }
  paramgen::ParamTable dof;
  dof.typeName = "DOF_BANK";
  paramgen::RowBuilder dofRow;
  // Far blur from 10 m, full at 60 m (the floor's far edge blurs); no near blur.
  const std::uint8_t farStrength = g_variant == SampleVariant::kNoDof ? 0 : 100;
  dofRow.F32(10.0f).F32(60.0f).U8(farStrength).Pad(3).F32(1.0f).F32(0.0f).U8(0).Pad(3).F32(5.0f);
  dof.rows.push_back({0, "r0", dofRow.Get()});
  // Row 1, the second floor's: the far blur from 30 m, full at 90 m.
  paramgen::RowBuilder dofFar;
  dofFar.F32(30.0f).F32(90.0f).U8(farStrength).Pad(3).F32(1.0f).F32(0.0f).U8(0).Pad(3).F32(5.0f);
  dof.rows.push_back({1, "r1", dofFar.Get()});
  std::vector<Bnd3Entry> tables = {{u"DrawParam\\m10_LensFlareExBank.param", Bytes(paramgen::WriteParamTable(ex)), 0},
                                   {u"DrawParam\\m10_LensFlareBank.param", Bytes(paramgen::WriteParamTable(flare)), 1},
                                   {u"DrawParam\\m10_DofBank.param", Bytes(paramgen::WriteParamTable(dof)), 2}};
  if (g_variant == SampleVariant::kSecondFog) {
    // Fog from 10 m, full at 100 m: row 0 red, row 1 blue (colours at full intensity).
    paramgen::ParamTable fog;
    fog.typeName = "FOG_BANK";
    const std::int16_t colours[2][3] = {{255, 0, 0}, {0, 0, 255}};
    for (std::uint32_t row = 0; row < 2; ++row) {
      paramgen::RowBuilder r;
      r.S16(10).S16(100).S16(0).S16(100).S16(colours[row][0]).S16(colours[row][1]).S16(colours[row][2]).S16(100);
      fog.rows.push_back({row, "r" + std::to_string(row), r.Get()});
    }
    tables.push_back({u"DrawParam\\m10_FogBank.param", Bytes(paramgen::WriteParamTable(fog)), 3});
  }
  gwtools::AddSampleAreaLights(tables);
  return BinderInContainer(tables, dcx, error);
}

// The sample's default light, fog and light-scattering rows (the banks every area
// without its own falls back to, in every variant; row 0 is the one an effect's light id
// 0 names): a light of no direct colour whose two ambient colours are one orange
// (1, 128/255, 64/255), so a lit effect's colour is its own times that colour whatever
// its normals; a fog of factor 0 (none); a plain light scattering.
void AddEffectsDefaultDrawParams(std::vector<Bnd3Entry>& tables) {
  paramgen::ParamTable light;
  light.typeName = "LIGHT_BANK";
  light.version = 4;
  paramgen::RowBuilder lightRow;
  const std::int16_t ambient[4] = {kEffectsAmbient[0], kEffectsAmbient[1], kEffectsAmbient[2], 100};
  auto colour = [&lightRow](const std::int16_t c[4]) { lightRow.S16(c[0]).S16(c[1]).S16(c[2]).S16(c[3]); };
  const std::int16_t none[4] = {0, 0, 0, 0};
  lightRow.S16(-45).S16(0);  // direction 0 (pitch, yaw)
  colour(none);              // its colour: no direct light
  lightRow.S16(0).S16(0);    // direction 1
  colour(none);
  lightRow.S16(0).S16(0);  // direction 2
  colour(none);
  colour(ambient);  // the two ambient colours, the same
  colour(ambient);
  lightRow.S16(0).S16(0);  // direction 3
  colour(none);
  colour(none);  // colours 6 and 7
  colour(none);
  lightRow.S16(0).S16(0).S16(0).S16(0).S16(0);  // the environment textures' ids
  light.rows.push_back({0, "r0", lightRow.Get()});
  paramgen::ParamTable fog;
  fog.typeName = "FOG_BANK";
  paramgen::RowBuilder fogRow;
  fogRow.S16(0).S16(1000).S16(0).S16(0).S16(0).S16(0).S16(0).S16(0);
  fog.rows.push_back({0, "r0", fogRow.Get()});
  paramgen::ParamTable scattering;
  scattering.typeName = "LIGHT_SCATTERING_BANK";
  paramgen::RowBuilder scatterRow;
  scatterRow.S16(-45).S16(0).S16(100).S16(255).S16(255).S16(255).S16(100).S16(0);
  scatterRow.F32(0.8f).F32(1.0f).F32(1.0f).S16(100).S16(255).S16(255).S16(255).S16(100);
  scattering.rows.push_back({0, "r0", scatterRow.Get()});
  const std::uint32_t next = static_cast<std::uint32_t>(tables.size());
  tables.push_back({u"DrawParam\\default_LightBank.param", Bytes(paramgen::WriteParamTable(light)), next});
  tables.push_back({u"DrawParam\\default_FogBank.param", Bytes(paramgen::WriteParamTable(fog)), next + 1});
  tables.push_back(
      {u"DrawParam\\default_LightScatteringBank.param", Bytes(paramgen::WriteParamTable(scattering)), next + 2});
}

// The resident system resources the boot steps load: parameters, messages of every
// language folder, the materials with the 21 ghost looks, the three fonts of every font
// folder, the localized menu textures and the common effects.
bool BuildSampleSystemResources(std::vector<SampleFile>& files, std::string* error) {
  std::string dcx;
  // Parameters: the weapon, goods and item lot rows of the treasure, the door's object
  // action row, the debug start's character and its curves.
  using paramgen::RuleRow;
  // The sample weapon and the goods (used up by a use; getting them unlocks an
  // achievement) of the treasure's item lot (two rows: the draw takes one entry a row),
  // whose entries have no taken flag.
  const paramgen::ParamTable weapons = paramgen::RuleParamTable(
      paramgen::EquipParamWeaponType(),
      {{0, RuleRow(paramgen::EquipParamWeaponType()).Set("materialSetId", -1)},
       {kSampleWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                             .Set("materialSetId", -1)
                             .Set("weight", kSampleWeaponWeight)
                             .Set("iconId", 2101)
                             .Set("inventorySortId", kSampleWeaponSortId)},
       // The debug start's own weapon, in its first right-hand slot.
       // It is the upgrade shop's sample: each level costs its price and the shards of
       // its material set.
       {kSampleStartWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                  .Set("partModelId", kSamplePartWeaponModel)
                                  .Set("partModelCategory", kSamplePartWeaponCategory)
                                  .Set("price", kSampleUpgradePrice)
                                  .Set("materialSetId", kSampleUpgradeMaterialSet)
                                  .Set("weight", kSampleStartWeaponWeight)
                                  .Set("attackPhysical", kSampleStartWeaponAttack)
                                  .Set("physicalFactor", 1.0)
                                  .Set("iconId", kSampleStartWeaponIcon)
                                  .Set("inventorySortId", kSampleStartWeaponSortId)},
       // Its second weapon, in its second right-hand slot.
       {kSampleSecondWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                   .Set("partModelId", kSampleSecondPartWeaponModel)
                                   .Set("partModelCategory", kSamplePartWeaponCategory)
                                   .Set("materialSetId", -1)
                                   .Set("weight", kSampleSecondWeaponWeight)
                                   .Set("iconId", 2101)
                                   .Set("attackPhysical", kSampleSecondWeaponAttack)
                                   .Set("physicalFactor", 1.0)
                                   .Set("inventorySortId", kSampleSecondWeaponSortId)
                                   // Worn to half: the repair shop's sample.
                                   .Set("baseDurability", kSampleSecondWeaponDurability)
                                   .Set("maxDurability", kSampleSecondWeaponMaxDurability)
                                   .Set("repairPrice", kSampleSecondWeaponRepairPrice)},
       // The old blade the talk gives before the weapon upgrade shop over the alternative
       // set: of that set (byte 257 bit 0, which also makes it a catalyst), each level for
       // its price and the shards of the start weapon's material set, no conversion.
       {kSampleOldSetWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                   .Set("price", kSampleOldSetUpgradePrice)
                                   .Set("materialSetId", kSampleUpgradeMaterialSet)
                                   .Set("upgrade0", -1)
                                   .Set("flags257", 1)
                                   .Set("weight", kSampleSecondWeaponWeight)
                                   .Set("iconId", 2101)
                                   .Set("inventorySortId", kSampleOldSetWeaponSortId)},
       // The customise shop's edged blade: a step of upgrade group 1 (its byte 259) from the
       // start weapon's line (its first link), with the start weapon's model; no further
       // step of its own.
       {kSampleCustomWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                   .Set("partModelId", kSamplePartWeaponModel)
                                   .Set("partModelCategory", kSamplePartWeaponCategory)
                                   .Set("price", kSampleCustomWeaponPrice)
                                   .Set("materialSetId", -1)
                                   .Set("upgrade0", kSampleStartWeaponId)
                                   .Set("categoryFlags", kSampleCustomGroupCode)
                                   .Set("weight", kSampleStartWeaponWeight)
                                   .Set("iconId", kSampleStartWeaponIcon)
                                   .Set("inventorySortId", kSampleStartWeaponSortId)}});
  // The debug start's helm (on its head): the armour upgrade shop's sample, each level for
  // its price and the shards of the weapon's material set; its first link -1 (no
  // conversion). Not sold (byte 216 bit 0 clear), never worn (no durability).
  const paramgen::ParamTable protectors = paramgen::RuleParamTable(
      paramgen::EquipParamProtectorType(),
      {{kSampleHelmId, RuleRow(paramgen::EquipParamProtectorType())
                           .Set("partModelId", kSampleHelmPartModel)
                           .Set("partModelCategory", kSampleHeadPartCategory)
                           .Set("inventorySortId", kSampleHelmSortId)
                           .Set("price", kSampleHelmUpgradePrice)
                           .Set("materialSetId", kSampleUpgradeMaterialSet)
                           .Set("upgrade0", -1)
                           .Set("iconIdM", 2301)
                           .Set("iconIdF", 2301)},
       // The bare body's rows (head, body, arms, legs): the player's own parts, which no
       // smith reinforces (no material set).
       {900000, RuleRow(paramgen::EquipParamProtectorType())
                    .Set("partModelId", kSampleBarePartModel)
                    .Set("partModelCategory", kSampleHeadPartCategory)
                    .Set("materialSetId", -1)},
       {901000, RuleRow(paramgen::EquipParamProtectorType())
                    .Set("partModelId", kSampleBarePartModel)
                    .Set("partModelCategory", kSampleBodyPartCategory)
                    .Set("materialSetId", -1)},
       {902000, RuleRow(paramgen::EquipParamProtectorType())
                    .Set("partModelId", kSampleBarePartModel)
                    .Set("partModelCategory", kSampleArmsPartCategory)
                    .Set("materialSetId", -1)},
       {903000, RuleRow(paramgen::EquipParamProtectorType())
                    .Set("partModelId", kSampleBarePartModel)
                    .Set("partModelCategory", kSampleLegsPartCategory)
                    .Set("materialSetId", -1)}});
  const paramgen::ParamTable goods = paramgen::RuleParamTable(
      paramgen::EquipParamGoodsType(),
      {{kSampleGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                            .Set("inventorySortId", kSampleGoodsSortId)
                            .Set("maxCount", 99)
                            .Set("iconId", 2201)
                            .Set("weight", kSampleGoodsWeight)
                            .Set("useFlags", 0x80)  // used up by a use
                            .Set("achievementId", kSampleGoodsAchievement)},
       // The inventory screen's goods: discard bit (bit 3) and storable bit (bit 4); the
       // player (character kind 0) uses it up (use flags bits 0 and 7) for its special
       // effect (kind 2).
       {kSampleInventoryGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                     .Set("inventorySortId", kSampleInventoryGoodsSortId)
                                     .Set("maxCount", kSampleInventoryGoodsMax)
                                     .Set("weight", kSampleInventoryGoodsWeight)
                                     .Set("iconId", 2201)
                                     // Its sell value; used, it is used up (bit 0) and gives the
                                     // player its special effect; it leaves the inventory when
                                     // sold (bit 7).
                                     .Set("sortId", kSampleInventoryGoodsSellValue)
                                     .Set("useFlags", 0x81)
                                     .Set("chrKindMask", 0x01)
                                     .Set("refType", 2)
                                     .Set("refId", kSampleInventoryGoodsSpEffectId)
                                     .Set("flags", 0x18)
                                     // Left behind, it wanders to other worlds as itself.
                                     .Set("wanderLotId", 0)},
       // The merchant's salve: sellable (bit 4 of byte 69), it leaves the inventory when
       // sold (bit 7 of byte 68); byte 16 is its sell value.
       {kSampleShopGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                .Set("inventorySortId", kSampleInventoryGoodsSortId + 1)
                                .Set("maxCount", 99)
                                .Set("weight", 0.5f)
                                .Set("iconId", 2201)
                                .Set("sortId", kSampleShopGoodsSellValue)
                                .Set("useFlags", 0x80)
                                .Set("flags", 0x10)},
       // The spell items (goods kind 5) of the spell lineup; a give adds the first.
       {kSampleSpellId, RuleRow(paramgen::EquipParamGoodsType())
                            .Set("goodsType", 5)
                            .Set("inventorySortId", kSampleSpellSortId)
                            .Set("maxCount", 99)
                            .Set("useFlags", 0x80)
                            .Set("iconId", 2201)},
       {kSampleSpellId + 1, RuleRow(paramgen::EquipParamGoodsType())
                                .Set("goodsType", 5)
                                .Set("inventorySortId", kSampleSpellSortId + 1)
                                .Set("maxCount", 99)
                                .Set("iconId", 2201)},
       // The goods whose use opens a menu (menu-use kinds 5 and 6 in byte 63): usable by
       // the player in normal use (use flags bit 0, character kind 0), kept after a use
       // (bit 7 clear), with no special effect (reference kind 0).
       {kSampleComposeGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                   .Set("inventorySortId", kSampleComposeGoodsSortId)
                                   .Set("maxCount", 99)
                                   .Set("iconId", 2201)
                                   .Set("useFlags", 0x01)
                                   .Set("chrKindMask", 0x01)
                                   .Set("talkBlocked", 5)
                                   .Set("armourRestriction", kSampleMenuUseGoodsClass)},
       {kSampleSubMenuGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                   .Set("inventorySortId", kSampleSubMenuGoodsSortId)
                                   .Set("maxCount", 99)
                                   .Set("iconId", 2201)
                                   .Set("useFlags", 0x01)
                                   .Set("chrKindMask", 0x01)
                                   .Set("talkBlocked", 6)
                                   .Set("armourRestriction", kSampleMenuUseGoodsClass)},
       // The humanity goods (goods type 4): a previous own stain's hero points left at its
       // place wander as this item.
       {kSampleHumanityGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                    .Set("goodsType", 4)
                                    .Set("inventorySortId", kSampleHumanityGoodsSortId)
                                    .Set("maxCount", 99)
                                    .Set("iconId", 2201)
                                    .Set("wanderLotId", 0)},
       // The upgrade shop's material (goods type 2, the materials' tab): neither sold nor
       // used up by a use.
       {kSampleShardId, RuleRow(paramgen::EquipParamGoodsType())
                            .Set("goodsType", 2)
                            .Set("inventorySortId", kSampleShardSortId)
                            .Set("maxCount", 99)
                            .Set("weight", 0.1f)
                            .Set("iconId", 2201)}});
  const paramgen::ParamTable materialSets = paramgen::RuleParamTable(
      paramgen::EquipMtrlSetParamType(),
      {{kSampleUpgradeMaterialSet, RuleRow(paramgen::EquipMtrlSetParamType())
                                       .Set("materialId0", kSampleShardId)
                                       .Set("itemNum0", kSampleShardsPerUpgrade)},
       // One spell item each for the lineup's two spells.
       {kSampleSpellMaterialSet, RuleRow(paramgen::EquipMtrlSetParamType())
                                     .Set("materialId0", kSampleSpellId)
                                     .Set("itemNum0", 1)},
       {kSampleSpellMaterialSet + 1, RuleRow(paramgen::EquipMtrlSetParamType())
                                         .Set("materialId0", kSampleSpellId + 1)
                                         .Set("itemNum0", 1)}});
  // The merchant's lineup: the salve without a stock limit, the ring once.
  const paramgen::RuleParamType& lineupType = paramgen::ShopLineupParamType();
  const paramgen::ParamTable lineup = paramgen::RuleParamTable(
      lineupType, {{kSampleShopFirstRow, RuleRow(lineupType)
                                             .Set("itemId", kSampleShopGoodsId)
                                             .Set("price", kSampleShopGoodsPrice)
                                             .Set("itemType", 3)},
                   {kSampleShopFirstRow + 1, RuleRow(lineupType)
                                                 .Set("itemId", kSampleRingId)
                                                 .Set("price", kSampleShopRingPrice)
                                                 .Set("flagId", kSampleShopRingFlag)
                                                 .Set("stock", 1)
                                                 .Set("itemType", 2)},
                   // The spell lineup: shop type 2 and item type 4 mark an attunable spell.
                   {kSampleSpellLineupFirst, RuleRow(lineupType)
                                                 .Set("itemId", kSampleSpellId)
                                                 .Set("materialSetId", kSampleSpellMaterialSet)
                                                 .Set("shopType", 2)
                                                 .Set("itemType", 4)},
                   {kSampleSpellLineupEnd - 1, RuleRow(lineupType)
                                                   .Set("itemId", kSampleSpellId + 1)
                                                   .Set("materialSetId", kSampleSpellMaterialSet + 1)
                                                   .Set("shopType", 2)
                                                   .Set("itemType", 4)}});
  // The spells: 10 uses a slot and one slot each, no requirement the debug start misses
  // (intelligence and faith 10); the third is resonance magic.
  const paramgen::ParamTable magic = paramgen::RuleParamTable(
      paramgen::MagicType(), {{kSampleSpellId, RuleRow(paramgen::MagicType())
                                                   .Set("useCount", kSampleSpellUses)
                                                   .Set("slotCost", 1)
                                                   .Set("requiredMagic", 10)
                                                   .Set("menuIconId", 2201)},
                              {kSampleSpellId + 1, RuleRow(paramgen::MagicType())
                                                       .Set("useCount", 5)
                                                       .Set("slotCost", 1)
                                                       .Set("menuIconId", 2201)},
                              {kSampleResonanceSpellId, RuleRow(paramgen::MagicType())
                                                            .Set("useCount", 5)
                                                            .Set("slotCost", 1)
                                                            .Set("menuIconId", 2201)
                                                            .Set("flags44", 0x02)}});
  // The debug start's ring, worn in its first ring slot: no effect, nothing to break.
  const paramgen::ParamTable rings = paramgen::RuleParamTable(
      paramgen::EquipParamAccessoryType(),
      {{kSampleRingId, RuleRow(paramgen::EquipParamAccessoryType()).Set("inventorySortId", kSampleRingSortId)}});
  auto lotRow = [](int itemId, int category, int count) {
    return RuleRow(paramgen::ItemLotParamType())
        .Set("itemId0", itemId)
        .Set("category0", category)
        .Set("baseChance0", 1000)
        .Set("fullChance0", 1000)
        .Set("count0", count);
  };
  const paramgen::ParamTable lots = paramgen::RuleParamTable(
      paramgen::ItemLotParamType(), {{kSampleItemLotId, lotRow(kSampleGoodsId, 0x40000000, kSampleGoodsCount)},
                                     {kSampleItemLotId + 1, lotRow(kSampleWeaponId, 0, 1)}});
  // The object action of the sample door (parameter 0): prompt text 10010, reach 2 m,
  // any facing and any side.
  paramgen::ParamTable objActs;
  objActs.typeName = "OBJ_ACT_PARAM_ST";
  const paramgen::Bytes objAct = paramgen::RowBuilder()
                                     .S32(kSampleDoorPromptId)  // prompt message id
                                     .At(12)
                                     .U16(100)  // radius in centimetres (the reach is twice that)
                                     .At(24)
                                     .U8(180)  // facing angle
                                     .At(27)
                                     .U8(180)  // position angle
                                     .Size(32)
                                     .Get();
  objActs.rows.push_back({0, "", objAct});
  // The breakable box's row (ObjectParam 1000): 10 hit points, no damage threshold and no
  // break animation, so a hit of more than 10 breaks it into its loose pieces, with the
  // common effects' break burst 211001.
  const paramgen::RuleParamType& objectType = paramgen::ObjectParamType();
  std::map<std::uint32_t, paramgen::RuleRow> objectRowsById = {
      {1000, paramgen::RuleRow(objectType).Set("hp", 10).Set("breakSfxId", kSampleBreakEffectId)}};
  // The ladder variant's ladder: not breakable, in its block's height table (flag bit 7).
  if (g_variant == SampleVariant::kLadder) {
    objectRowsById.emplace(kSampleLadderModel, paramgen::RuleRow(objectType).Set("hp", -1).Set("flags", 0x80));
  }
  const paramgen::ParamTable objectRows = paramgen::RuleParamTable(objectType, objectRowsById);
  // The talking character's two pages: the first names the flag that is set once the
  // second (its return row) is read, so a later talk starts at the second.
  const paramgen::RuleParamType& talkType = paramgen::TalkParamType();
  const paramgen::ParamTable talkRows = paramgen::RuleParamTable(
      talkType, {{kSampleTalkRow, paramgen::RuleRow(talkType)
                                      .Set("msgId", kSampleTalkMessage)
                                      .Set("passFlag", kSampleTalkFlag)
                                      .Set("returnPos", kSampleTalkRow + 1)},
                 {kSampleTalkRow + 1, paramgen::RuleRow(talkType).Set("msgId", kSampleTalkMessage + 1)},
                 // The answer to the second choice (a page of its own, apart from the others).
                 {kSampleTalkReplyRow, paramgen::RuleRow(talkType).Set("msgId", kSampleTalkMessage + 2)},
                 // The sample simple talk's two lines (the region event starts it).
                 {kSampleTalkParamId,
                  paramgen::RuleRow(talkType).Set("msgId", kSampleTalkMessageId).Set("voiceId", kSampleTalkVoiceId)},
                 {kSampleTalkParamId + 1, paramgen::RuleRow(talkType)
                                              .Set("msgId", kSampleTalkMessageId + 1)
                                              .Set("voiceId", kSampleTalkVoiceId + 1)}});
  // The sample enemy's rows: its NpcParam row names its think (movement kind 1: it walks on
  // the humanoid walk animator and faces its target while it moves) and gives
  // its physics body 1.6 m of height (its eyes) and a radius of 1 m (a body without a
  // radius never lands, and a character off the ground is not tracked on the navigation
  // meshes) and 500 hit points, so that a blow leaves it standing; its think row runs the common sample logic: it sees 10 m ahead (60 degrees
  // either side, 30 up and down), senses 2 m around and turns to battle with a target
  // closer than 8 m; its route arrivals go without the target check (a move point has no
  // accessor). Row 0 of each table is the default row.
  using paramgen::RuleRow;
  const paramgen::ParamTable npcs = paramgen::RuleParamTable(
      paramgen::NpcParamType(),
      {{0, RuleRow(paramgen::NpcParamType())},
       {kSampleEnemyThinkId, RuleRow(paramgen::NpcParamType())
                                 .Set("thinkId", kSampleEnemyThinkId)
                                 .Set("moveKind", 1)
                                 .Set("moveParamId", kSampleEnemyThinkId)
                                 .Set("physicsHeight", 1.6)
                                 .Set("physicsRadius", g_variant == SampleVariant::kCrowd ? kSampleCrowdRadius : 1.0)
                                 .Set("maxHp", 500)
                                 .Set("soul", kSampleEnemySoul)},
       {kSampleTalkerNpcParamId, RuleRow(paramgen::NpcParamType()).Set("team", 2)},
       // The vagrant enemy's two variants (no think: it stands where it is shown), told
       // apart by their hit points; a single blow (90 after the damage rules) fells either.
       {kSampleVagrantNpcRowA, RuleRow(paramgen::NpcParamType()).Set("maxHp", kSampleVagrantHpA)},
       {kSampleVagrantNpcRowA + 50, RuleRow(paramgen::NpcParamType()).Set("maxHp", kSampleVagrantHpB)}});
  RuleRow enemyThink = RuleRow(paramgen::NpcThinkParamType());
  enemyThink.Set("logicId", kSampleEnemyLogicId)
      .Set("eyeDistance", 10)
      .Set("nearSenseDistance", 2)
      .Set("sightVerticalHalfAngle", 30)
      .Set("sightHorizontalHalfAngle", 60)
      .Set("sightForgetFrames", 150)
      .Set("battleStartDistance", 8)
      .Set("skipTargetCheck", 1);
  // The ladder variant's enemy may use ladder nodes.
  if (g_variant == SampleVariant::kLadder) enemyThink.Set("specialNodes", kSampleLadderSpecialNodes);
  if (g_variant == SampleVariant::kTeam) {
    // The team variant's enemies hear: the ear extension 1 m (100 hundredths) all round,
    // sounds remembered 5 s; they attack with 40 of the team's 100 influence and call
    // and answer within group 1 inside 15 m, when their target is beyond 3 m.
    enemyThink.Set("earHundredths", 100)
        .Set("soundForgetFrames", 150)
        .Set("hearingVerticalHalfAngle", 90)
        .Set("hearingHorizontalHalfAngle", 180)
        .Set("teamAttackInfluence", 40)
        .Set("helpReplyGroup", 1)
        .Set("helpCallGroup", 1)
        .Set("helpBusyDistance", 3)
        .Set("helpDistance", 15)
        .Set("helpWaitMin", 5)
        .Set("helpWaitMax", 20);
  }
  // The event special effect of the sample event script: a behaviour that refers (kind 2)
  // to a special effect of 30 s.
  // Row 50 names the bullet (reference kind 1) whose start radius is the reach of the
  // bonfires.
  const paramgen::ParamTable behaviors = paramgen::RuleParamTable(
      paramgen::BehaviorParamType(false),
      {{kSampleBonfireBehaviorId,
        RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 1).Set("refId", kSampleBonfireBulletId)},
       {kSampleEventBehaviorId,
        RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 2).Set("refId", kSampleEventSpEffectId)},
       {kSampleEnemyBulletBehaviorId,
        RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 1).Set("refId", kSampleEnemyBulletId)}});
  // The player's light attack: its behaviour (the player table) names the attack row
  // (reference kind 0), one sphere around the body's dummy polygon 990.
  const paramgen::ParamTable playerBehaviors = paramgen::RuleParamTable(
      paramgen::BehaviorParamType(true),
      {{kSamplePlayerAttackBehaviorId, RuleRow(paramgen::BehaviorParamType(true)).Set("refId", kSamplePlayerAttackAtkId)}});
  const paramgen::ParamTable playerAttacks = paramgen::RuleParamTable(
      paramgen::AtkParamType(true), {{kSamplePlayerAttackAtkId, RuleRow(paramgen::AtkParamType(true))
                                                                    .Set("radius0", kSamplePlayerAttackReach)
                                                                    .Set("dmyPolyA0", 990)}});
  // The enemy shot's attack row (AtkParam_Npc): its physical attack number.
  const paramgen::ParamTable enemyAttacks = paramgen::RuleParamTable(
      paramgen::AtkParamType(false),
      {{kSampleEnemyShotAtkId, RuleRow(paramgen::AtkParamType(false)).Set("magicPhysical", kSampleEnemyShotAttack)}});
  // The enemy's shot: one bullet a volley, 2 s of flight at 6 m/s over 12 m, no repeat.
  const paramgen::ParamTable bullets = paramgen::RuleParamTable(
      paramgen::BulletType(),
      {{kSampleBonfireBulletId, RuleRow(paramgen::BulletType()).Set("startRadius", kSampleBonfireReach)},
       {kSampleEnemyBulletId, RuleRow(paramgen::BulletType())
                                  .Set("atkId", kSampleEnemyShotAtkId)
                                  .Set("sfxId", kSampleEnemyBulletEffectId)
                                  .Set("life", 2.0)
                                  .Set("range", 12.0)
                                  .Set("initialSpeed", 6.0)
                                  .Set("maxSpeed", 6.0)
                                  .Set("startRadius", 0.2)
                                  .Set("volleySize", 1)}});
  paramgen::ParamTable spEffects;
  spEffects.typeName = "SP_EFFECT_PARAM_ST";
  spEffects.version = 3;
  spEffects.rows.push_back(
      {static_cast<std::uint32_t>(kSampleEventSpEffectId), "event", paramgen::SpEffectRow().Duration(30.0f).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleInventoryGoodsSpEffectId), "inventory goods",
                            paramgen::SpEffectRow().Duration(10.0f).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleHitPoisonSpEffectId), "poison blow",
                            paramgen::SpEffectRow().Kind(2).Duration(10.0f).S32(204, kSampleHitPoisonBuildup).Get().Get()});
  // The arena entrant lasts as long as the player stays (no end time).
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleArenaEntrantSpEffectId), "arena entrant",
                            paramgen::SpEffectRow().Kind(kSampleArenaEntrantState).Duration(-1.0f).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleStatueSpEffectId), "statue",
                            paramgen::SpEffectRow().Kind(kSampleStatueState).Duration(30.0f).Get().Get()});
  const paramgen::ParamTable thinks = paramgen::RuleParamTable(
      paramgen::NpcThinkParamType(),
      {{0, RuleRow(paramgen::NpcThinkParamType())}, {kSampleEnemyThinkId, enemyThink}});
  // The debug start's character (row 9000 of "Game.InitEquipParamId"): level 1 with ten
  // in every attribute and its souls (enough for a salve or a level), its own weapon in the right hand; and the HP and MP curves (graphs 100 and 101) its
  // maxima come from.
  const paramgen::RuleParamType& initType = paramgen::CharaInitParamType();
  paramgen::RuleRow debugStart(initType);
  debugStart.Set("baseLevel", 1);
  for (const char* stat : {"baseVitality", "baseWillpower", "baseEndurance", "baseStrength", "baseDexterity",
                           "baseMagic", "baseFaith", "baseLuck"}) {
    debugStart.Set(stat, 10);
  }
  debugStart.Set("isMale", 1);
  debugStart.Set("weaponSlot1", kSampleStartWeaponId);
  debugStart.Set("weaponSlot3", kSampleSecondWeaponId);
  debugStart.Set("item0", kSampleInventoryGoodsId).Set("itemCount0", kSampleInventoryGoodsCount);
  debugStart.Set("item1", kSampleShardId).Set("itemCount1", kSampleShardCount);
  debugStart.Set("item2", kSampleComposeGoodsId).Set("itemCount2", 1);
  debugStart.Set("item3", kSampleSubMenuGoodsId).Set("itemCount3", 1);
  debugStart.Set("ring0", kSampleRingId);
  debugStart.Set("protectorHead", kSampleHelmId);
  debugStart.Set("soul", kSampleStartSoul);
  debugStart.Set("baseHumanity", kSampleStartHumanity);
  // Its gesture palette: five gestures (table rows 1, 9, 4, 6 and 8) on the first five
  // slots, the two last empty.
  const int startGestures[5] = {0, 8, 3, 5, 7};
  for (int k = 0; k < 5; ++k) debugStart.Set(("gesture" + std::to_string(k)).c_str(), startGestures[k]);
  // Character creation: the four archetypes (3000..3003, level 1 with their attributes),
  // the nine body shapes (2100..2108, their body-scale percents), the base faces of both
  // genders (2300..2319, each naming its face row 100 + k) and the gifts (2400 none, 2401
  // a ring, 2402..2405 goods). The set-up rows are a male's (the new game applies them
  // after the sheet). The gift row is the last the new game applies, and a row's weapons
  // replace those before it: each gift row puts the debug start's weapon in the first
  // right-hand slot, so that a new character strikes with it.
  std::map<std::uint32_t, RuleRow> initRows = {{9000, debugStart}};
  // The class of the debug start (character class 0, row 2000) the level-up screen counts
  // levels from: level 1 at its base attributes (durability 0, as the start's).
  RuleRow classZero(initType);
  classZero.Set("baseLevel", 1);
  for (const char* stat : {"baseVitality", "baseWillpower", "baseEndurance", "baseStrength", "baseDexterity",
                           "baseMagic", "baseFaith"}) {
    classZero.Set(stat, 10);
  }
  initRows.emplace(2000, classZero);
  for (int a = 0; a < 4; ++a) {
    RuleRow row(initType);
    row.Set("baseLevel", 1).Set("isMale", 1);
    const char* stats[8] = {"baseVitality", "baseWillpower", "baseEndurance", "baseStrength", "baseDexterity",
                            "baseMagic", "baseFaith", "baseLuck"};
    for (int i = 0; i < 8; ++i) row.Set(stats[i], 8 + ((a + i) % 4) * 2);
    initRows.emplace(3000 + a, row);
  }
  for (int b = 0; b < 9; ++b) initRows.emplace(2100 + b, RuleRow(initType).Set("isMale", 1));
  for (int k = 0; k < 20; ++k) initRows.emplace(2300 + k, RuleRow(initType).Set("faceRow", 100 + k).Set("isMale", 1));
  auto giftRow = [&initType] { return RuleRow(initType).Set("isMale", 1).Set("weaponSlot1", kSampleStartWeaponId); };
  initRows.emplace(2400, giftRow());
  initRows.emplace(2401, giftRow().Set("ring0", 100));
  for (int g = 2; g <= 5; ++g) initRows.emplace(2400 + g, giftRow());
  const paramgen::ParamTable charaInit = paramgen::RuleParamTable(initType, initRows);
  // The face rows of the base faces: row 100 + k shapes its face with bytes 90 + 7k and
  // textures with 200 - 5k, the hairstyle k mod 10.
  const paramgen::RuleParamType& faceType = paramgen::FaceGenParamType();
  std::map<std::uint32_t, RuleRow> faceRows;
  for (int k = 0; k < 20; ++k) {
    RuleRow row(faceType);
    for (int i = 0; i < 50; ++i) {
      row.Set("shape" + std::to_string(i), (90 + 7 * k + i) % 256);
      row.Set("texture" + std::to_string(i), (200 - 5 * k + i) % 256);
    }
    row.Set("hairType", k % 10);
    faceRows.emplace(100 + k, row);
  }
  const paramgen::ParamTable faceGen = paramgen::RuleParamTable(faceType, faceRows);
  const paramgen::RuleParamType& graphType = paramgen::CalcCorrectGraphType();
  auto curve = [&graphType](double low, double high) {
    paramgen::RuleRow row(graphType);
    const double stats[5] = {0, 25, 50, 75, 99};
    for (int i = 0; i < 5; ++i) {
      row.Set("stageStat" + std::to_string(i), stats[i]);
      row.Set("stageOut" + std::to_string(i), low + (high - low) * stats[i] / 99.0);
    }
    return row;
  };
  // Rows 100 and 101 the maximum HP and MP; 110 to 113 the base of the four status
  // resistance limits (poison and toxic from durability, bleed from endurance, curse from
  // humanity), which the HUD's resistance gauges measure.
  const paramgen::ParamTable graphs = paramgen::RuleParamTable(
      graphType, {{100, curve(300, 1500)}, {101, curve(50, 300)}, {110, curve(40, 400)}, {111, curve(40, 400)},
                  {112, curve(60, 500)}, {113, curve(30, 300)},
                  // Row 200: the level-up cost, 0.02 x^2 + 10 up to x = 90 (x the level + 80),
                  // steeper beyond.
                  {200, paramgen::RuleRow(graphType)
                            .Set("costSquare", 0.02)
                            .Set("costBase", 10)
                            .Set("costSlope", 0.001)
                            .Set("costKnee", 90)}});
  // The menu colours the widgets name by row: 60 the colour plate of the HUD notices, 65
  // and 66 the two comparison colours.
  const paramgen::RuleParamType& colourType = paramgen::MenuColorTableParamType();
  auto colour = [&colourType](int r, int g, int b) {
    return paramgen::RuleRow(colourType).Set("red", r).Set("green", g).Set("blue", b).Set("alpha", 255);
  };
  std::map<std::uint32_t, RuleRow> colourRows = {
      {60, colour(255, 200, 64)}, {65, colour(96, 160, 255)}, {66, colour(255, 80, 80)}};
  // The ten hair colours (36901..36910) and eye colours (37901..37910) of character creation.
  for (int n = 0; n < 10; ++n) {
    colourRows.emplace(36901 + n, colour(40 + 20 * n, 30 + 10 * n, 20 + 5 * n));
    colourRows.emplace(37901 + n, colour(60 + 10 * n, 90 + 12 * n, 120 + 8 * n));
  }
  const paramgen::ParamTable colours = paramgen::RuleParamTable(colourType, colourRows);
  // The enemy's walk set: the walk cycles 200 to 203 of its animation binder.
  const paramgen::ParamTable moves = paramgen::RuleParamTable(
      paramgen::MoveParamType(), {{kSampleEnemyThinkId, RuleRow(paramgen::MoveParamType())
                                                            .Set("walkFront", 200)
                                                            .Set("walkBack", 201)
                                                            .Set("walkRight", 202)
                                                            .Set("walkLeft", 203)}});
  if (!BinderInContainer({{u"GameParam\\EquipParamWeapon.param", Bytes(paramgen::WriteParamTable(weapons)), 0},
                          {u"GameParam\\ObjActParam.param", Bytes(paramgen::WriteParamTable(objActs)), 1},
                          {u"GameParam\\NpcParam.param", Bytes(paramgen::WriteParamTable(npcs)), 2},
                          {u"GameParam\\NpcThinkParam.param", Bytes(paramgen::WriteParamTable(thinks)), 3},
                          {u"GameParam\\CharaInitParam.param", Bytes(paramgen::WriteParamTable(charaInit)), 4},
                          {u"GameParam\\CalcCorrectGraph.param", Bytes(paramgen::WriteParamTable(graphs)), 5},
                          {u"GameParam\\MenuColorTableParam.param", Bytes(paramgen::WriteParamTable(colours)), 6},
                          {u"GameParam\\EquipParamGoods.param", Bytes(paramgen::WriteParamTable(goods)), 7},
                          {u"GameParam\\ItemLotParam.param", Bytes(paramgen::WriteParamTable(lots)), 8},
                          {u"GameParam\\ObjectParam.param", Bytes(paramgen::WriteParamTable(objectRows)), 9},
                          {u"GameParam\\TalkParam.param", Bytes(paramgen::WriteParamTable(talkRows)), 10},
                          {u"GameParam\\MoveParam.param", Bytes(paramgen::WriteParamTable(moves)), 11},
                          {u"GameParam\\BehaviorParam.param", Bytes(paramgen::WriteParamTable(behaviors)), 12},
                          {u"GameParam\\SpEffectParam.param", Bytes(paramgen::WriteParamTable(spEffects)), 13},
                          {u"GameParam\\FaceGenParam.param", Bytes(paramgen::WriteParamTable(faceGen)), 14},
                          {u"GameParam\\Bullet.param", Bytes(paramgen::WriteParamTable(bullets)), 15},
                          {u"GameParam\\EquipParamAccessory.param", Bytes(paramgen::WriteParamTable(rings)), 16},
                          {u"GameParam\\ShopLineupParam.param", Bytes(paramgen::WriteParamTable(lineup)), 17},
                          {u"GameParam\\EquipMtrlSetParam.param", Bytes(paramgen::WriteParamTable(materialSets)), 18},
                          {u"GameParam\\BehaviorParam_PC.param", Bytes(paramgen::WriteParamTable(playerBehaviors)), 19},
                          {u"GameParam\\AtkParam_Pc.param", Bytes(paramgen::WriteParamTable(playerAttacks)), 20},
                          {u"GameParam\\Magic.param", Bytes(paramgen::WriteParamTable(magic)), 21},
                          {u"GameParam\\EquipParamProtector.param", Bytes(paramgen::WriteParamTable(protectors)), 22},
                          {u"GameParam\\AtkParam_Npc.param", Bytes(paramgen::WriteParamTable(enemyAttacks)), 28}},
                         dcx, error)) {
    return false;
  }
  files.push_back({3, u"/param/gameparam/gameparam.parambnd.dcx", dcx});
  // The common point-light bank (the default slot every area falls back to): row 0, the
  // placed light's, reaches 10 m in white at full intensity.
  paramgen::ParamTable pointLights;
  pointLights.typeName = "POINT_LIGHT_BANK";
  pointLights.version = 1;
  paramgen::RowBuilder lightRow;
  lightRow.F32(0.0f).F32(10.0f).S16(255).S16(255).S16(255).S16(100);
  pointLights.rows.push_back({0, "r0", lightRow.Get()});
  std::vector<Bnd3Entry> defaultTables = {
      {u"DrawParam\\default_PointLightBank.param", Bytes(paramgen::WriteParamTable(pointLights)), 0}};
  AddEffectsDefaultDrawParams(defaultTables);
  if (!BinderInContainer(defaultTables, dcx, error)) return false;
  files.push_back({3, u"/param/drawparam/default_drawparam.parambnd.dcx", dcx});
  // Area 10's draw parameters (the sample map's; its floor part names row 0 of each
  // kind): the extra lens-flare row puts the light source ahead of the start view, up in
  // the sky, in white; the lens-flare bank's four elements use the textures
  // "lensflare_00" to "lensflare_03" (16 x 16 each), the first at the screen's centre
  // (axis position 1) scaled to 64 x 64; the depth-of-field row is the defaults'.
  if (!BuildSampleAreaDrawParams(dcx, error)) return false;
  files.push_back({3, u"/param/drawparam/a10_drawparam.parambnd.dcx", dcx});
  if (!gwtools::AddSampleAreaLightBinders(files, error)) return false;

  // Messages: the fixed tags' bank (90) in the item binder; the test texts (500), the key
  // guides (79) and the line helps (80) in the menu's.
  paramgen::MsgBankFile tags, tests, keyGuides, lineHelps, dialogs;
  // The general dialog's texts (78): the usual button pair, the menus' sample questions
  // and the notices of the title road.
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {1, "Yes"},
           {2, "No"},
           {41000, "Are you sure?"},
           {41001, "Done."},
           {41002, "Please wait."},
           {45000, "This game saves your progress automatically. Do not quit while the save icon shows."},
           {47101, "Checking the save data."},
           {47112, "Creating the save data."},
           {50502, "The network is not available. The game goes on offline."},
           // The inventory's and the storage box's questions and notices.
           {11000, "Discard how many?"},
           {11002, "Restore the default order?"},
           {11003, "Discard this item?"},
           {23002, "The box holds as many of this item as it can."},
           {23003, "You cannot carry more of this item."},
           {23006, "The box is full."},
           {23007, "You cannot carry any more items."},
           {23010, "How many?"},
           // The shops' questions, refusals and results: buying, selling, repairing and
           // reinforcing.
           {30000, "How many will you buy?"},
           {30001, "Buy this item?"},
           {30002, "You do not have enough souls."},
           {30003, "You cannot buy any more of this."},
           {30007, "You cannot carry any more items of this kind."},
           {30100, "How many will you sell?"},
           {30101, "This item cannot be sold."},
           {30102, "You have nothing to sell."},
           {30103, "Sell this item?"},
           {31000, "Repair this item?"},
           {31001, "You do not have enough souls for the repair."},
           {32000, "Reinforce this weapon?"},
           {32001, "You do not have enough souls."},
           {32002, "You do not have the materials needed."},
           {32003, "There is no weapon to reinforce."},
           {32006, "Convert this weapon?"},
           {32009, "This weapon cannot be converted."},
           {32010, "There is no armour to reinforce."},
           {32011, "There is nothing to customise."},
           {32012, "Reinforce this armour?"},
           {32013, "Customise this weapon?"},
           {32020, "The weapon was reinforced."},
           {32021, "The weapon was converted."},
           {32022, "The weapon was customised."},
           {32023, "The armour was reinforced."}}) {
    dialogs.entries.push_back({id, true, text});
  }
  // The shops' key guides: buy, sell, repair, and the weapon, armour and customise shops.
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {30000, "Decide: buy  Back: leave"},
           {30100, "Decide: sell  Back: leave"},
           {31000, "Decide: repair  Back: leave"},
           {32000, "Decide: reinforce  Back: leave"},
           {32001, "Decide: reinforce  Back: leave"},
           {32002, "Decide: customise  Back: leave"}}) {
    keyGuides.entries.push_back({id, true, text});
  }
  tags.entries.push_back({100080, true, "OK"});
  // The sample items' names (goods 10, weapons 11), which the item-get plates show.
  paramgen::MsgBankFile goodsNames, weaponNames, ringNames, ringCaptions;
  goodsNames.entries.push_back({200, true, "Sample moss"});
  goodsNames.entries.push_back({kSampleInventoryGoodsId, true, "Sample herb"});
  goodsNames.entries.push_back({kSampleShopGoodsId, true, "Sample salve"});
  goodsNames.entries.push_back({kSampleShardId, true, "Sample shard"});
  goodsNames.entries.push_back({kSampleComposeGoodsId, true, "Sample quill"});
  goodsNames.entries.push_back({kSampleSubMenuGoodsId, true, "Sample slate"});
  weaponNames.entries.push_back({100000, true, "Sample sword"});
  // The debug start's ring (names 13, captions 27), which the equipment list's ring panel
  // shows.
  ringNames.entries.push_back({kSampleRingId, true, "Sample ring"});
  ringCaptions.entries.push_back({kSampleRingId, true, "A plain band of iron."});
  // The talking character's lines (talk bank 1), the texts of its choices (action-event
  // bank 30, with a briefing's), and the place names (bank 19) the map-name announcement
  // shows: area 10's and the Bell Tower's (code 1510).
  paramgen::MsgBankFile talkTexts, actionTexts, placeNames, movieSubtitles;
  // The sample movie's subtitle (bank 3), which the caption shows while the movie plays.
  movieSubtitles.entries = {{5000, true, "The bell tolls over the vale."}};
  talkTexts.entries = {{kSampleTalkMessage, true, "Well met, traveller. The bell has not rung for an age."},
                       {kSampleTalkMessage + 1, true, "Will you hear me out?"},
                       {kSampleTalkMessage + 2, true, "The road climbs to the tower. Mind the gate."}};
  actionTexts.entries = {{kSampleTalkChoiceMessage, true, "Tell me of the bell"},
                         {kSampleTalkChoiceMessage + 1, true, "Tell me of the road"},
                         {kSampleTalkChoiceMessage + 2, true, "Farewell"},
                         {kSampleTalkShopMessage, true, "Show me your wares"},
                         {kSampleTalkUpgradeMessage, true, "Strengthen my weapon"},
                         {kSampleTalkStorageMessage, true, "Let me use the box"},
                         {kSampleTalkLevelUpMessage, true, "Grant me strength"},
                         {kSampleTalkGestureMessage, true, "Teach me a gesture"},
                         {kSampleTalkSpellMessage, true, "Attune a spell"},
                         {10010600, true, "Bonfires of the Vale"},
                         {kSampleTalkSellMessage, true, "I have goods to sell"},
                         {kSampleTalkRepairMessage, true, "Mend my gear"},
                         {kSampleTalkArmourMessage, true, "Reinforce my armour"},
                         {kSampleTalkCustomiseMessage, true, "Give my blade a new edge"},
                         {kSampleTalkOldSetMessage, true, "Temper the old blade"},
                         {kSampleBonfireWarpMessage, true, "Warp"},
                         {kSampleBonfireLeaveMessage, true, "Leave"},
                         {10120, true, "Ring the bell to open the gate."},
                         {10130, true, "Bonfire lit"},
                         {10131, true, "You rest by the bonfire.\nHere you will return."}};
  placeNames.entries = {{11000, true, "The Gloaming Vale"}, {11510, true, "Bell Tower"}};
  // The warp menu's place names of the destination table's first two bonfires, which the
  // sample world opens at its start (flags 200 and 205).
  placeNames.entries.push_back({2000, true, "Ashen Shrine"});
  placeNames.entries.push_back({2001, true, "Lantern Bridge"});
  // The first block's own bonfire (row 14), which its keeper's menu opens on a rest.
  placeNames.entries.push_back({2014, true, "Vale Hearth"});
  tests.entries.push_back({10001, true, "Yes"});
  tests.entries.push_back({10002, true, "No"});
  keyGuides.entries.push_back({41000, true, "Choose: Yes or No"});
  // The map-action prompt's line and, with more than one offer, its key-guide line.
  keyGuides.entries.push_back({17300, true, "Take action"});
  keyGuides.entries.push_back({17301, true, "Switch between actions"});
  lineHelps.entries.push_back({41000, true, "Answer the question"});
  // The start menu's four tabs: line help and key guide 10001 to 10004.
  const char* const tabHelps[4][2] = {{"Your items", "Items"},
                                      {"Your equipment", "Equipment"},
                                      {"Your status", "Status"},
                                      {"Options, saving and quitting", "System"}};
  for (std::uint32_t tab = 0; tab < 4; ++tab) {
    lineHelps.entries.push_back({10001 + tab, true, tabHelps[tab][0]});
    keyGuides.entries.push_back({10001 + tab, true, tabHelps[tab][1]});
  }
  // The inventory's line helps (11001-11007, 19000) and its key guide (12001).
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {11001, "Choose an item"},
           {11002, "Choose the item to move"},
           {11003, "Choose its new place"},
           {11004, "Drop the item here"},
           {11005, "Change the order of the items"},
           {11006, "Put the item in the box"},
           {11007, "Use the item"},
           {19000, "About this item"}}) {
    lineHelps.entries.push_back({id, true, text});
  }
  keyGuides.entries.push_back({12001, true, "Decide: commands  Back: close"});
  // The common menu texts (76): the weapon category of category index 0 (both sample
  // weapons), which the HUD's weapon boxes show.
  paramgen::MsgBankFile menuCommon;
  menuCommon.entries.push_back({800100, true, "Straight Sword"});
  // The in-game menus' bank: the gesture names and the online menus' texts.
  paramgen::MsgBankFile inGameMenu = GestureNameBank();
  AddOnlineSignAssessTexts(actionTexts, inGameMenu);
  paramgen::MsgBankFile platformTexts;
  AddOptionTexts(inGameMenu, platformTexts);
  paramgen::MsgBankFile menuOther;
  AddOnlineRankingTexts(menuOther);
  AddFrontTexts(tags, menuOther);
  AddEquipmentTexts(inGameMenu, weaponNames);
  paramgen::MsgBankFile weaponInfo;
  AddWorldTexts(
      {placeNames, actionTexts, keyGuides, lineHelps, inGameMenu, menuCommon, weaponNames, weaponInfo, dialogs});
  // The written messages (bank 2): three templates, the nine word categories, the words
  // of the "things" category and the placeholder shown while templates are listed. The
  // "low" mark gives a template its word offset 0; the third template takes no word.
  paramgen::MsgBankFile bloodMessages;
  bloodMessages.entries = {{20, true, "****"},
                           {10000, true, "<?low?>Ahead, <?bmsg?>"},
                           {10050, true, "<?low?>Beware of <?bmsg?>"},
                           {10100, true, "Try jumping"},
                           {30000, true, "Creatures"},
                           {31000, true, "Things"},
                           {31001, true, "a ladder"},
                           {31005, true, "a torch"},
                           {32000, true, "People"},
                           {33000, true, "Callings"},
                           {34000, true, "Others"},
                           {35000, true, "Tactics"},
                           {36000, true, "Actions"},
                           {37000, true, "Places"},
                           {38000, true, "Feelings"}};
  // The contents help's text of the start menu's first tab.
  menuCommon.entries.push_back({10005, true, "Items you carry"});
  // The weapon category of a hand without a weapon (id -1): no name.
  menuCommon.entries.push_back({0xFFFFFFFFu, true, ""});
  for (const char* folder : {"japanese", "english", "french", "spanish", "german", "italian", "polish", "russian",
                             "korean", "tchinese"}) {
    if (!BinderInContainer({{u"talk.fmg", Bytes(paramgen::WriteMsgBank(talkTexts)), 1},
                            {u"bloodmsg.fmg", Bytes(paramgen::WriteMsgBank(bloodMessages)), 2},
                            {u"moviesubtitle.fmg", Bytes(paramgen::WriteMsgBank(movieSubtitles)), 3},
                            {u"goods.fmg", Bytes(paramgen::WriteMsgBank(goodsNames)), 10},
                            {u"weapons.fmg", Bytes(paramgen::WriteMsgBank(weaponNames)), 11},
                            {u"rings.fmg", Bytes(paramgen::WriteMsgBank(ringNames)), 13},
                            {u"placename.fmg", Bytes(paramgen::WriteMsgBank(placeNames)), 19},
                            {u"weaponinfo.fmg", Bytes(paramgen::WriteMsgBank(weaponInfo)), 21},
                            {u"ringcaptions.fmg", Bytes(paramgen::WriteMsgBank(ringCaptions)), 27},
                            {u"actioneventinfo.fmg", Bytes(paramgen::WriteMsgBank(actionTexts)), 30},
                            {u"tags.fmg", Bytes(paramgen::WriteMsgBank(tags)), 90}},
                           dcx, error)) {
      return false;
    }
    files.push_back({3, u"/msg/" + Wide(folder) + u"/item.msgbnd.dcx", dcx});
    if (!BinderInContainer({{u"ingamemenu.fmg", Bytes(paramgen::WriteMsgBank(inGameMenu)), 70},
                            {u"menucommon.fmg", Bytes(paramgen::WriteMsgBank(menuCommon)), 76},
                            {u"menuother.fmg", Bytes(paramgen::WriteMsgBank(menuOther)), 77},
                            {u"dialog.fmg", Bytes(paramgen::WriteMsgBank(dialogs)), 78},
                            {u"keyguide.fmg", Bytes(paramgen::WriteMsgBank(keyGuides)), 79},
                            {u"linehelp.fmg", Bytes(paramgen::WriteMsgBank(lineHelps)), 80},
                            {u"platform.fmg", Bytes(paramgen::WriteMsgBank(platformTexts)), 92},
                            {u"tests.fmg", Bytes(paramgen::WriteMsgBank(tests)), 500}},
                           dcx, error)) {
      return false;
    }
    files.push_back({3, u"/msg/" + Wide(folder) + u"/menu.msgbnd.dcx", dcx});
  }

  // Materials: the ghost looks.
  std::vector<Bnd3Entry> materials;
  for (const char* ghost : {"Grey", "White", "Black", "Wander", "Replay", "Iron_Live", "Iron_White", "Iron_Black",
                            "Treasure", "Enchant", "Light", "Curse", "grease", "Umbasa_a", "Iron_Umbasa_a", "Blue",
                            "Iron_Blue", "Black_White", "Iron_Black_White"}) {
    const std::vector<std::uint8_t> mtd = GWTools::MtdFromText("shader ZARN_Ghost_Tod.fx\n");
    if (mtd.empty()) return Fail(error, "a ghost material did not write");
    materials.push_back({Wide(std::string("Ps_Ghost_Param_") + ghost + ".mtd"), std::string(mtd.begin(), mtd.end()),
                         static_cast<std::uint32_t>(materials.size())});
  }
  // The map pieces' material: opaque, in a green far from the clear colours (the sample's
  // model programs draw the diffuse colour as it stands).
  const std::vector<std::uint8_t> ground = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_DiffuseMapColor float3 f32 0.2 0.8 0.3\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  if (ground.empty()) return Fail(error, "the map pieces' material did not write");
  materials.push_back({u"ZARN_Phn_ColDif.mtd", std::string(ground.begin(), ground.end()),
                       static_cast<std::uint32_t>(materials.size())});
  // The bright-quad variant's square: white, the brightest the scene holds.
  const std::vector<std::uint8_t> bright = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_DiffuseMapColor float3 f32 1 1 1\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  if (bright.empty()) return Fail(error, "the bright material did not write");
  materials.push_back({u"ZARN_Phn_ColDif_Bright.mtd", std::string(bright.begin(), bright.end()),
                       static_cast<std::uint32_t>(materials.size())});
  // The effects-black variant's square: black.
  const std::vector<std::uint8_t> black = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_DiffuseMapColor float3 f32 0 0 0\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  if (black.empty()) return Fail(error, "the black material did not write");
  materials.push_back({u"ZARN_Phn_ColDif_Black.mtd", std::string(black.begin(), black.end()),
                       static_cast<std::uint32_t>(materials.size())});
  const std::vector<std::uint8_t> wall = gwtools::SampleWallMaterial();
  materials.push_back({gwtools::kSampleWallMaterial, std::string(wall.begin(), wall.end()),
                       static_cast<std::uint32_t>(materials.size())});
  if (!AddSampleCharacterMaterial(materials, error)) return false;
  if (!gwtools::AddSampleGroundMaterial(materials, error)) return false;
  if (!BinderInContainer(materials, dcx, error)) return false;
  files.push_back({1, u"/mtd/mtd.mtdbnd.dcx", dcx});

  // Fonts, drawn from typefaces over the characters of every text written above.
  std::set<tl_uint32> textCodes;
  for (const paramgen::MsgBankFile* bank :
       {&talkTexts, &bloodMessages, &movieSubtitles, &goodsNames, &weaponNames, &weaponInfo, &ringNames, &placeNames,
        &ringCaptions, &actionTexts, &tags, &inGameMenu, &menuCommon, &menuOther, &dialogs, &keyGuides, &lineHelps,
        &platformTexts, &tests}) {
    for (const paramgen::MsgEntry& entry : bank->entries) GWTools::CollectTextCodes(entry.text, &textCodes);
  }
  if (!BuildSampleFonts(textCodes, {"japanese", "english", "polish", "korean", "tchinese"}, files, error)) return false;
  // The localized menu textures.
  for (const char* folder : {"english", "french", "spanish", "german", "italian", "polish", "russian", "korean",
                             "tchinese"}) {
    std::string pack;
    if (!TexturePack({{"MENU_LOCAL", 0xFFC0C0C0u}}, pack, error) || !InContainer(pack, dcx, error)) return false;
    files.push_back({1, u"/menu/" + Wide(folder) + u"/menu_local.tpf.dcx", dcx});
  }
  // The common effects: a binder with one texture pack and one effect image, a
  // definition with a colour, a fade, a draw action, a colour animation, a random spark
  // size and two states: the first ends at the end time (2 s) and leads to the second.
  std::string effectsPack;
  GWTools::FxrImage effect;
  std::string effectError;
  if (!GWTools::WriteFxr("type f000100 group=0 local=locals params=params\n"
                         "real start FXIntParamReal 1\n"
                         "real colour FXRGBAParamReal 1 0.9 0.6 1\n"
                         "sequence fade FXFloatLinearSequenceParamReal 0:1 0.5:0\n"
                         "definition draw FXActionParamReal 119 overrides=drawSet\n"
                         "real size FXFloatParamReal 0.25\n"
                         "sequence glow FXRGBALinearSequenceParamReal 0:1,0.9,0.6,1 0.5:1,0.3,0.1,0\n"
                         "random spark FXFloatSequenceParamRandomSingleBase 0.5 1.5\n"
                         "real end FXTickParamReal 2.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 5 0\n"
                         "set drawSet size\n"
                         "set locals start\n"
                         "set params colour fade draw glow spark end\n"
                         "state burning f000100 when=ending:ended\n"
                         "state ended f000100\n",
                         &effect, &effectError)) {
    if (error) *error = "the sample effect image: " + effectError;
    return false;
  }
  // The spawning effect (id 101): its first state compares the instance's option 0 with 0
  // and, for a root without options, runs action 14 with two children of the same effect
  // (option 0 = 1, so they spawn nothing); at 1 s its second state deletes the children
  // (99) and the instance itself (5).
  GWTools::FxrImage spawner;
  if (!GWTools::WriteFxr("type f000101 group=0 params=params\n"
                         "real end FXTickParamReal 1.0\n"
                         "ref marker FXIntParamRef 1 0\n"
                         "real zero FXIntParamReal 0\n"
                         "definition none2 FXActionParamReal 0\n"
                         "definition none3 FXActionParamReal 0\n"
                         "definition spawn FXActionParamReal 14 overrides=children\n"
                         "definition first FXEffectParamReal 101 overrides=firstOptions\n"
                         "definition second FXEffectParamReal 101 overrides=secondOptions\n"
                         "real one1 FXIntParamReal 1\n"
                         "real one2 FXIntParamReal 1\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0x7FFF\n"
                         "set params end\n"
                         "set decide marker zero none2 none3 spawn\n"
                         "set children first second\n"
                         "set firstOptions one1\n"
                         "set secondOptions one2\n"
                         "state spawning f000101 when=ending:ended action=22:decide\n"
                         "state ended f000101 action=99 action=5\n",
                         &spawner, &effectError)) {
    if (error) *error = "the sample spawning effect image: " + effectError;
    return false;
  }
  // The billboard effect (id 103): its one state creates a particle drawn as a billboard
  // (action 59) from a list of the current form: texture 5, 2 x 1 on the world axes, the
  // colour (1, 0.5, 0.25, 1), a sheet of 4 columns and 6 frames run at 30 frames a second.
  GWTools::FxrImage billboard;
  if (!GWTools::WriteFxr("type f000103 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 2.0\n"
                         "real height FXFloatParamReal 1.0\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 1 0.5 0.25 1\n"
                         "real columns FXIntParamReal 4\n"
                         "real frames FXIntParamReal 6\n"
                         "sequence frame FXFloatLinearSequenceParamReal 0:0 1:30\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour columns=columns frames=frames frame=frame\n"
                         "state shining f000103 action=59:board\n",
                         &billboard, &effectError)) {
    if (error) *error = "the sample billboard effect image: " + effectError;
    return false;
  }
  // The game effects manager's effect (id 110, named with seven digits as the manager
  // looks effects up): the billboard of effect 103 and the effect sound s000000001 (stopped
  // when the effect goes) in its first state; at 2 s its second state deletes it (5).
  GWTools::FxrImage sounding;
  if (!GWTools::WriteFxr("type f0000110 group=0 params=params\n"
                         "real end FXTickParamReal 2.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0\n"
                         "set params end\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 2.0\n"
                         "real height FXFloatParamReal 1.0\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 1 0.5 0.25 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "real sound FXIntParamReal 1\n"
                         "real volume FXFloatParamReal 1.0\n"
                         "real stop FXIntParamReal 1\n"
                         "set soundSet sound volume stop\n"
                         "state shining f0000110 when=ending:ended action=59:board action=75:soundSet\n"
                         "state ended f0000110 action=5\n",
                         &sounding, &effectError)) {
    if (error) *error = "the sample sounding effect image: " + effectError;
    return false;
  }
  // The treasure glow of a character holding an item (effect 99000, the shine of
  // rarity 0): one billboard in one state, running until its owner lets it go.
  GWTools::FxrImage glow;
  if (!GWTools::WriteFxr("type f0099000 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 1 0.9 0.5 1\n"
                         "appearance shine billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state glowing f0099000 action=59:shine\n",
                         &glow, &effectError)) {
    if (error) *error = "the sample treasure glow: " + effectError;
    return false;
  }
  // The enemy's event-animation effect (211002): a 0.5 m billboard that deletes itself
  // after 2 s.
  GWTools::FxrImage eventGlow;
  if (!GWTools::WriteFxr("type f0211002 group=0 params=params\n"
                         "real end FXTickParamReal 2.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0\n"
                         "set params end\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.1 0.1 0.2 1\n"
                         "appearance glow billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state glowing f0211002 when=ending:ended action=59:glow\n"
                         "state ended f0211002 action=5\n",
                         &eventGlow, &effectError)) {
    if (error) *error = "the sample event-animation effect: " + effectError;
    return false;
  }
  // The breakable box's break burst (effect 211001): a piece drawn as the effect model
  // s211001 (the common binder's), deleting itself after 1 s.
  GWTools::FxrImage burst;
  if (!GWTools::WriteFxr("type f0211001 group=0 params=params\n"
                         "real end FXTickParamReal 1.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0\n"
                         "set params end\n"
                         "real pieceModel FXIntParamReal 211001\n"
                         "real pieceSize FXFloatParamReal 0.3\n"
                         "real pieceColour FXRGBAParamReal 0.5 0.4 0.3 1\n"
                         "real pieceTurn FXIntParamReal 0\n"
                         "real pieceAnim FXIntParamReal 211003\n"
                         "real pieceLoop FXIntParamReal 1\n"
                         "real pieceRange FXFloatParamReal 1\n"
                         "real pieceUniform FXIntParamReal 1\n"
                         "appearance piece model model=pieceModel sizeX=pieceSize rangeX=pieceRange "
                         "fixedSize=pieceUniform colour=pieceColour "
                         "orientation=pieceTurn int10=pieceAnim int11=pieceLoop\n"
                         "state bursting f0211001 when=ending:ended action=61:piece\n"
                         "state ended f0211001 action=5\n",
                         &burst, &effectError)) {
    if (error) *error = "the sample break burst: " + effectError;
    return false;
  }
  // The cluster effect (id 104): a box emitter (2 x 1 x 2, a 30-degree cone about +Y at 2
  // m/s) with the acceleration movement (gravity 2) and a cluster billboard living 0.5 to
  // 1 s. Its first state sizes the cluster (action 54 with the billboard, capped at 40
  // places), sets its movement and emitter (56 with each) and asks for six particles; the
  // second asks for six more every 0.1 s, entering itself again.
  GWTools::FxrImage cluster;
  if (!GWTools::WriteFxr("type f000104 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 2.0\n"
                         "real sizeY FXFloatParamReal 1.0\n"
                         "real sizeZ FXFloatParamReal 2.0\n"
                         "real halfAngle FXFloatParamReal 30.0\n"
                         "real speed FXFloatParamReal 2.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real width FXFloatParamReal 0.25\n"
                         "real height FXFloatParamReal 0.25\n"
                         "emitter puffs box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height emitType=upward\n"
                         "real gravity FXFloatParamReal 2.0\n"
                         "movement falling acceleration gravity=gravity\n"
                         "real texture FXIntParamReal 5\n"
                         "array life FXFloatArrayParamReal 0.5 1.0\n"
                         "real columns FXIntParamReal 1\n"
                         "real frames FXIntParamReal 1\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 1 0.8 0.5 1\n"
                         "appearance cloud cluster-billboard texture=texture lifeSpan=life columns=columns "
                         "frames=frames scaleX=one scaleY=one2 colour=tint\n"
                         "definition emit FXActionParamReal 32 overrides=puffs\n"
                         "definition move FXActionParamReal 55 overrides=falling\n"
                         "definition draw FXActionParamReal 71 overrides=cloud\n"
                         "set params emit move draw\n"
                         "ref drawRef FXActionParamRef 2 2\n"
                         "ref emitRef FXActionParamRef 2 0\n"
                         "ref emitRef2 FXActionParamRef 2 0\n"
                         "ref moveRef FXActionParamRef 2 1\n"
                         "real none FXIntParamReal 0\n"
                         "real noTime FXFloatParamReal 0\n"
                         "real rate FXIntParamReal 2\n"
                         "real unused FXFloatParamReal 0\n"
                         "real noEnd FXFloatParamReal 0\n"
                         "real cap FXIntParamReal 40\n"
                         "real six FXIntParamReal 6\n"
                         "real six2 FXIntParamReal 6\n"
                         "real zero FXIntParamReal 0\n"
                         "set paced drawRef none noTime rate unused noEnd cap\n"
                         "set moving moveRef zero\n"
                         "set counted emitRef six\n"
                         "set more emitRef2 six2\n"
                         "node now FXEvaluatableCurrentTick<tl_float32>\n"
                         "node limit FXEvaluatableConstant<tl_float32> 0.1\n"
                         "node late FXEvaluatableOperatorGE<tl_float32> now limit\n"
                         "state start f000104 when=late:puffing action=54:paced action=56:moving action=56:counted\n"
                         "state puffing f000104 when=late:puffing action=56:more\n",
                         &cluster, &effectError)) {
    if (error) *error = "the sample cluster effect image: " + effectError;
    return false;
  }
  // The spreading effect (id 106): its one state spreads five children of the falling
  // effect (id 105) about its axis (action 52 running spread member 4 with the child as
  // context); each child falls under a gravity of 4 (action 1, the axis movement).
  GWTools::FxrImage falling, spreading;
  if (!GWTools::WriteFxr("type f000105 group=0\n"
                         "real speed FXFloatParamReal 0.5\n"
                         "sequence gravity FXFloatLinearSequenceParamReal 0:4 1:4\n"
                         "set fall speed - - gravity - - -\n"
                         "state falling f000105 action=1:fall\n",
                         &falling, &effectError) ||
      !GWTools::WriteFxr("type f000106 group=0\n"
                         "real cone FXFloatParamReal 30.0\n"
                         "real bias FXFloatParamReal 0.0\n"
                         "real count FXIntParamReal 5\n"
                         "real mode FXIntParamReal 0\n"
                         "set spreadList - cone bias count mode\n"
                         "definition spread FXActionParamReal 4 overrides=spreadList\n"
                         "definition child FXEffectParamReal 105\n"
                         "set emitting spread child\n"
                         "state spreading f000106 action=52:emitting\n",
                         &spreading, &effectError)) {
    if (error) *error = "the sample spreading effect images: " + effectError;
    return false;
  }
  // The tracer effect (id 108): its one state draws the root as a tracer (action 40: a
  // camera-facing ribbon 0.2 wide, committing every 1/20 s with two spline points per
  // segment, points living 0.5 s, faded in over its oldest fifth and out over its newest
  // tenth and by age) and moves it along its axis at 3 m/s under a gravity of 2 (action 1).
  GWTools::FxrImage tracer;
  if (!GWTools::WriteFxr("type f000108 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real rows FXIntParamReal 1\n"
                         "real lengthScale FXFloatParamReal 100\n"
                         "real width FXFloatParamReal 0.2\n"
                         "real interval FXFloatParamReal 0.05\n"
                         "real lifetime FXFloatParamReal 0.5\n"
                         "real noLimit FXIntParamReal -1\n"
                         "real two FXIntParamReal 2\n"
                         "real backward FXFloatParamReal 20\n"
                         "real forward FXFloatParamReal 10\n"
                         "real tint FXRGBAParamReal 1 0.9 0.6 1\n"
                         "real translucent FXFloatParamReal 0.5\n"
                         "real ageFade FXIntParamReal 1\n"
                         "appearance trail tracer texture=texture rows=rows lengthScale=lengthScale width=width "
                         "interval=interval lifetime=lifetime maximumCommits=noLimit interpolation=two "
                         "backwardFade=backward forwardFade=forward colour=tint translucent=translucent "
                         "ageFade=ageFade\n"
                         "real speed FXFloatParamReal 3.0\n"
                         "sequence gravity FXFloatLinearSequenceParamReal 0:2 1:2\n"
                         "set move speed - - gravity - - -\n"
                         "state tracing f000108 action=40:trail action=1:move\n",
                         &tracer, &effectError)) {
    if (error) *error = "the sample tracer effect image: " + effectError;
    return false;
  }
  // The streak effect (id 109): the cluster effect's box emitter and acceleration movement
  // with a quad-line cluster: each particle a camera-facing streak 0.1 wide, 0.5 long
  // behind it along its last velocity, its back end fading out.
  GWTools::FxrImage streak;
  if (!GWTools::WriteFxr("type f000109 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 2.0\n"
                         "real sizeY FXFloatParamReal 1.0\n"
                         "real sizeZ FXFloatParamReal 2.0\n"
                         "real halfAngle FXFloatParamReal 30.0\n"
                         "real speed FXFloatParamReal 3.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real width FXFloatParamReal 0.1\n"
                         "real length FXFloatParamReal 0.5\n"
                         "emitter sparks box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=length emitType=upward\n"
                         "real gravity FXFloatParamReal 3.0\n"
                         "movement falling acceleration gravity=gravity\n"
                         "array life FXFloatArrayParamReal 0.5 1.0\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real one3 FXFloatParamReal 1\n"
                         "real one4 FXFloatParamReal 1\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "real front FXRGBAParamReal 1 0.9 0.5 1\n"
                         "real back FXRGBAParamReal 1 0.5 0.2 0\n"
                         "real current FXRGBAParamReal 1 1 1 1\n"
                         "appearance streaks quad-line lifeSpan=life width=one length=one2 colour=white "
                         "frontColour=front backColour=back currentWidth=one3 currentLength=one4 "
                         "currentColour=current\n"
                         "definition emit FXActionParamReal 32 overrides=sparks\n"
                         "definition move FXActionParamReal 55 overrides=falling\n"
                         "definition draw FXActionParamReal 66 overrides=streaks\n"
                         "set params emit move draw\n"
                         "ref drawRef FXActionParamRef 2 2\n"
                         "ref emitRef FXActionParamRef 2 0\n"
                         "ref emitRef2 FXActionParamRef 2 0\n"
                         "ref moveRef FXActionParamRef 2 1\n"
                         "real none FXIntParamReal 0\n"
                         "real noTime FXFloatParamReal 0\n"
                         "real rate FXIntParamReal 2\n"
                         "real unused FXFloatParamReal 0\n"
                         "real noEnd FXFloatParamReal 0\n"
                         "real cap FXIntParamReal 40\n"
                         "real six FXIntParamReal 6\n"
                         "real six2 FXIntParamReal 6\n"
                         "real zero FXIntParamReal 0\n"
                         "set paced drawRef none noTime rate unused noEnd cap\n"
                         "set moving moveRef zero\n"
                         "set counted emitRef six\n"
                         "set more emitRef2 six2\n"
                         "node now FXEvaluatableCurrentTick<tl_float32>\n"
                         "node limit FXEvaluatableConstant<tl_float32> 0.1\n"
                         "node late FXEvaluatableOperatorGE<tl_float32> now limit\n"
                         "state start f000109 when=late:puffing action=54:paced action=56:moving action=56:counted\n"
                         "state puffing f000109 when=late:puffing action=56:more\n",
                         &streak, &effectError)) {
    if (error) *error = "the sample streak effect image: " + effectError;
    return false;
  }
  // A serialized definition file (id 102): two alternatives of one effect, chosen by the
  // effects manager's user slot 0, read through the effects serializer when the binder loads.
  // The writer builds the definitions on the effects library's heap.
  const bool startedHere = !QFX::FXIsSystemStarted() && QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  // The near alternative runs a state machine: its first state stores 40 + 2 into its local
  // value (action 21); its trigger leads to the second state once 500 ms have passed and
  // the local value is 42; the second state deletes the instance (action 5).
  const std::vector<tl_uint8> serialized = GWTools::WriteEffectFile(
      "param end FXTickParamReal 0.5\n"
      "param fade FXFloatLinearSequenceParamReal 2 0 1 0.5 0\n"
      "param start FXIntParamReal 2\n"
      "param local FXIntParamRef 3 0\n"
      "param forty FXIntParamReal 40\n"
      "param two FXIntParamReal 2\n"
      "set attributes end fade\n"
      "set locals start\n"
      "set add local forty two\n"
      "node total 5 3\n"
      "node half 1 3 500\n"
      "node late 10 1 total half\n"
      "node value 2 3 3 0\n"
      "node answer 1 3 42\n"
      "node stored 14 1 value answer\n"
      "node ready 8 1 late stored\n"
      "type near id=1021 group=0 states=2 res6=100 params=attributes locals=locals\n"
      "action near 0 21 add\n"
      "trigger near 0 1 ready\n"
      "action near 1 5\n"
      "type far id=1022 group=0 states=1 res6=100\n"
      "collection f000102 id=102 selector=0 entries=near,far\n",
      &effectError);
  // A serialized cluster definition (id 107): the cluster node of the image effect 104 (a
  // box emitter, the acceleration movement, a cluster billboard) as a list of version 2,
  // every entry given. Its list carries no blocks: the serializer builds the three when
  // the binder loads, as the effect image's loader does.
  const std::vector<tl_uint8> serializedCluster = GWTools::WriteEffectFile(
      "param zero FXFloatParamReal 0\n"
      "param none FXIntParamReal 0\n"
      "param sizeX FXFloatParamReal 2.0\n"
      "param sizeY FXFloatParamReal 1.0\n"
      "param halfAngle FXFloatParamReal 30.0\n"
      "param speed FXFloatParamReal 2.0\n"
      "param upward FXIntParamReal 4\n"
      "param quarter FXFloatParamReal 0.25\n"
      "param white FXRGBAParamReal 1 1 1 1\n"
      "set puffs none sizeX sizeY sizeX halfAngle zero speed quarter quarter zero none none zero upward white\n"
      "param gravity FXFloatParamReal 2.0\n"
      "set falling gravity zero zero none zero\n"
      "param texture FXIntParamReal 5\n"
      "param life FXFloatArrayParamReal 2 0.5 1.0\n"
      "param one FXIntParamReal 1\n"
      "param unit FXFloatParamReal 1\n"
      "param tint FXRGBAParamReal 1 0.8 0.5 1\n"
      "set cloud none texture none life none none one one none zero unit unit tint white zero zero zero zero zero zero "
      "zero zero zero none none none none none none none none none zero none none none\n"
      "param emit FXActionParamReal 32 puffs\n"
      "param move FXActionParamReal 55 falling\n"
      "param draw FXActionParamReal 71 cloud\n"
      "set attributes emit move draw\n"
      "type f000107 id=107 group=0 states=1 params=attributes\n",
      &effectError);
  if (startedHere) QFX::FXSystemShutdown();
  if (serialized.empty()) {
    if (error) *error = "the sample serialized effect: " + effectError;
    return false;
  }
  if (serializedCluster.empty()) {
    if (error) *error = "the sample serialized cluster effect: " + effectError;
    return false;
  }
  // The break burst's effect model: an upright white square of 2 m (drawn at the burst's
  // size and colour) on the first of two bones, the two its animation walks over.
  GWTools::FlverDescription burstPiece = UprightQuadFlver(1.0f);
  {
    GWTools::FlverBone second = burstPiece.bones[0];
    second.name = u"BoneB0";
    second.parent = 0;
    second.translation[1] = 0.1f;
    burstPiece.bones[0].firstChild = 1;
    burstPiece.bones.push_back(second);
  }
  const std::vector<std::uint8_t> burstModelBytes = GWTools::WriteFlver(burstPiece);
  const std::string burstModel(burstModelBytes.begin(), burstModelBytes.end());
  // Its animation binder: the walk over the model's two bones.
  std::string burstAnim;
  {
    HkxSkeleton skeleton = ChainSkeleton(2);
    skeleton.bones[0].name = "BoneA0";
    skeleton.bones[1].name = "BoneB0";
    AnibndDesc anim;
    anim.animations = {{kSampleBreakPieceAnimId, WriteHkx(AnimationFile(skeleton, WalkClip(skeleton, 1.5f, 1.0f)))}};
    anim.skeleton = WriteHkx(SkeletonFile(skeleton));
    if (!WriteAnibnd(anim, burstAnim, error)) return false;
  }
  // The written messages' marks on the ground: 113 for another player's message (a pale
  // 0.4 m square billboard) and 93 for the player's own (a warmer one), both with the
  // common texture s00005 and running until the message's instance lets them go. The
  // other players' resonance casts (220, a bluish mark) and arena entrants (111, a reddish
  // one) are marked the same way while their instances live.
  GWTools::FxrImage messageMark, ownMessageMark, castMark, entrantMark;
  for (auto [id, colour, image] : {std::tuple{113, "0.3 0.25 0.2 1", &messageMark},
                                   std::tuple{93, "0.35 0.2 0.1 1", &ownMessageMark},
                                   std::tuple{220, "0.1 0.2 0.35 1", &castMark},
                                   std::tuple{111, "0.35 0.1 0.1 1", &entrantMark}}) {
    char name[16];
    std::snprintf(name, sizeof name, "f%07d", id);
    if (!GWTools::WriteFxr(std::string("type ") + name + " group=0\n"
                               "real texture FXIntParamReal 5\n"
                               "real width FXFloatParamReal 0.4\n"
                               "real height FXFloatParamReal 0.4\n"
                               "real rangeX FXFloatParamReal 1.0\n"
                               "real rangeY FXFloatParamReal 1.0\n"
                               "real colour FXRGBAParamReal " + colour + "\n"
                               "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                               "rangeY=rangeY colour=colour\n"
                               "state marked " + name + " action=59:board\n",
                           image, &effectError)) {
      if (error) *error = "the sample online mark " + std::to_string(id) + ": " + effectError;
      return false;
    }
  }
  // The billboards' texture 5: the pack the effects name "s00005", one white texture.
  std::string texture5;
  if (!TexturePack({{"SFX_COMMON", 0xFFFFFFFFu}}, effectsPack, error) ||
      !TexturePack({{"s00005", 0xFFFFFFFFu}}, texture5, error) ||
      !BinderInContainer(
          {{u"common.tpf", effectsPack, 0},
           {u"f000100.qfx", std::string(effect.bytes.begin(), effect.bytes.end()), 1},
           {u"f000101.qfx", std::string(spawner.bytes.begin(), spawner.bytes.end()), 2},
           {u"f000102.qfx", std::string(serialized.begin(), serialized.end()), 3},
           {u"f000103.qfx", std::string(billboard.bytes.begin(), billboard.bytes.end()), 4},
           {u"f000104.qfx", std::string(cluster.bytes.begin(), cluster.bytes.end()), 5},
           {u"f000105.qfx", std::string(falling.bytes.begin(), falling.bytes.end()), 6},
           {u"f000106.qfx", std::string(spreading.bytes.begin(), spreading.bytes.end()), 7},
           {u"f000107.qfx", std::string(serializedCluster.begin(), serializedCluster.end()), 8},
           {u"f000108.qfx", std::string(tracer.bytes.begin(), tracer.bytes.end()), 9},
           {u"f000109.qfx", std::string(streak.bytes.begin(), streak.bytes.end()), 10},
           {u"f0000110.qfx", std::string(sounding.bytes.begin(), sounding.bytes.end()), 11},
           {u"f0099000.qfx", std::string(glow.bytes.begin(), glow.bytes.end()), 12},
           {u"s00005.tpf", texture5, 13},
           {u"f0211001.qfx", std::string(burst.bytes.begin(), burst.bytes.end()), 14},
           {u"s211001.flver", burstModel, 15},
           {u"f0211002.qfx", std::string(eventGlow.bytes.begin(), eventGlow.bytes.end()), 16},
           {u"s211003.anibnd", burstAnim, 17},
           {u"f0000113.qfx", std::string(messageMark.bytes.begin(), messageMark.bytes.end()), 18},
           {u"f0000093.qfx", std::string(ownMessageMark.bytes.begin(), ownMessageMark.bytes.end()), 19},
           {u"f0000220.qfx", std::string(castMark.bytes.begin(), castMark.bytes.end()), 20},
           {u"f0000111.qfx", std::string(entrantMark.bytes.begin(), entrantMark.bytes.end()), 21}},
          dcx, error)) {
    return false;
  }
  files.push_back({0, u"/sfx/zarn_sfxbnd_commoneffects.qfxbnd.dcx", dcx});
  // Area 10's effect binder: the first block's placed effect, a 0.6 m square billboard of
  // colour (0.05, 0.2, 0.1) with the common texture s00005, running until its block goes
  // (dim enough that the post chain's bloom leaves the rest of the view alone).
  GWTools::FxrImage placed;
  if (!GWTools::WriteFxr("type f0211000 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.6\n"
                         "real height FXFloatParamReal 0.6\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.05 0.2 0.1 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state placed f0211000 action=59:board\n",
                         &placed, &effectError)) {
    if (error) *error = "the sample placed map effect: " + effectError;
    return false;
  }
  // The effects-black variant's placed effects: a 0.5 m square billboard of colour
  // (0.2, 0.4, 0.6) (209001), and a cluster (209002) of 40 unlit billboards 0.2 m square
  // of colour (0.6, 0.3, 0.1), spread once through a box 1.2 m wide, 0.6 m high and flat,
  // still (no speed, no gravity) and living 100 s. (A cluster billboard whose translucent
  // entry is absent reads 0 and is lit: with no light bank in the sample its colour would
  // be black and add nothing.)
  GWTools::FxrImage wallBoard;
  if (!GWTools::WriteFxr("type f0209001 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.2 0.4 0.6 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state placed f0209001 action=59:board\n",
                         &wallBoard, &effectError)) {
    if (error) *error = "the sample placed billboard over black: " + effectError;
    return false;
  }
  // And a lit billboard (209004), 0.5 m square of colour (0.8, 0.8, 0.8), additive: its
  // translucent entry 0 makes it lit, so the variant's default light row colours it.
  GWTools::FxrImage wallLitBoard;
  if (!GWTools::WriteFxr("type f0209004 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.8 0.8 0.8 1\n"
                         "real lit FXFloatParamReal 0\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour translucent=lit\n"
                         "state placed f0209004 action=59:board\n",
                         &wallLitBoard, &effectError)) {
    if (error) *error = "the sample placed lit billboard over black: " + effectError;
    return false;
  }
  // And a depth-faded billboard (209005), 1 m square of colour (0.6, 0, 0.6), additive,
  // its draw setting 1 (soft): where the scene lies within a metre behind it, it fades.
  GWTools::FxrImage wallSoftBoard;
  if (!GWTools::WriteFxr("type f0209005 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 1.0\n"
                         "real height FXFloatParamReal 1.0\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.6 0 0.6 1\n"
                         "real soft FXIntParamReal 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour drawSetting=soft\n"
                         "state placed f0209005 action=59:board\n",
                         &wallSoftBoard, &effectError)) {
    if (error) *error = "the sample placed depth-faded billboard: " + effectError;
    return false;
  }
  GWTools::FxrImage wallCluster;
  if (!GWTools::WriteFxr("type f0209002 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 1.2\n"
                         "real sizeY FXFloatParamReal 0.6\n"
                         "real sizeZ FXFloatParamReal 0.0\n"
                         "real halfAngle FXFloatParamReal 0.0\n"
                         "real speed FXFloatParamReal 0.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real volume FXIntParamReal 1\n"
                         "real width FXFloatParamReal 0.2\n"
                         "real height FXFloatParamReal 0.2\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "emitter spread box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height volume=volume emitType=upward colour=white\n"
                         "real gravity FXFloatParamReal 0.0\n"
                         "movement still acceleration gravity=gravity\n"
                         "real texture FXIntParamReal 5\n"
                         "array life FXFloatArrayParamReal 100.0 100.0\n"
                         "real columns FXIntParamReal 1\n"
                         "real frames FXIntParamReal 1\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 0.6 0.3 0.1 1\n"
                         "real unlit FXFloatParamReal -1\n"
                         "appearance dots cluster-billboard texture=texture lifeSpan=life columns=columns "
                         "frames=frames scaleX=one scaleY=one2 colour=tint translucent=unlit\n"
                         "definition emit FXActionParamReal 32 overrides=spread\n"
                         "definition move FXActionParamReal 55 overrides=still\n"
                         "definition draw FXActionParamReal 71 overrides=dots\n"
                         "set params emit move draw\n"
                         "ref drawRef FXActionParamRef 2 2\n"
                         "ref emitRef FXActionParamRef 2 0\n"
                         "ref moveRef FXActionParamRef 2 1\n"
                         "real none FXIntParamReal 0\n"
                         "real noTime FXFloatParamReal 0\n"
                         "real rate FXIntParamReal 2\n"
                         "real unused FXFloatParamReal 0\n"
                         "real noEnd FXFloatParamReal 0\n"
                         "real cap FXIntParamReal 40\n"
                         "real forty FXIntParamReal 40\n"
                         "real zero FXIntParamReal 0\n"
                         "set paced drawRef none noTime rate unused noEnd cap\n"
                         "set moving moveRef zero\n"
                         "set counted emitRef forty\n"
                         "state scattered f0209002 action=54:paced action=56:moving action=56:counted\n",
                         &wallCluster, &effectError)) {
    if (error) *error = "the sample placed cluster over black: " + effectError;
    return false;
  }
  // The point sprites (209003): 20 particles of 0.1 m (the emitter's 0.2 times the
  // appearance's 0.5) and colour (0.1, 0.5, 0.3), additive,
  // spread once through a flat box 0.8 m wide and 0.2 m high, still and living 100 s.
  GWTools::FxrImage wallSprites;
  if (!GWTools::WriteFxr("type f0209003 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 0.8\n"
                         "real sizeY FXFloatParamReal 0.2\n"
                         "real sizeZ FXFloatParamReal 0.0\n"
                         "real halfAngle FXFloatParamReal 0.0\n"
                         "real speed FXFloatParamReal 0.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real volume FXIntParamReal 1\n"
                         "real width FXFloatParamReal 0.2\n"
                         "real height FXFloatParamReal 0.2\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "emitter spread box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height volume=volume emitType=upward colour=white\n"
                         "real gravity FXFloatParamReal 0.0\n"
                         "movement still acceleration gravity=gravity\n"
                         "real texture FXIntParamReal 5\n"
                         "array life FXFloatArrayParamReal 100.0 100.0\n"
                         "real columns FXIntParamReal 1\n"
                         "real frames FXIntParamReal 1\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 0.1 0.5 0.3 1\n"
                         "real size FXFloatParamReal 0.5\n"
                         "appearance dots point-sprite texture=texture lifeSpan=life size=size colour=tint\n"
                         "definition emit FXActionParamReal 32 overrides=spread\n"
                         "definition move FXActionParamReal 55 overrides=still\n"
                         "definition draw FXActionParamReal 27 overrides=dots\n"
                         "set params emit move draw\n"
                         "ref drawRef FXActionParamRef 2 2\n"
                         "ref emitRef FXActionParamRef 2 0\n"
                         "ref moveRef FXActionParamRef 2 1\n"
                         "real none FXIntParamReal 0\n"
                         "real noTime FXFloatParamReal 0\n"
                         "real rate FXIntParamReal 2\n"
                         "real unused FXFloatParamReal 0\n"
                         "real noEnd FXFloatParamReal 0\n"
                         "real cap FXIntParamReal 20\n"
                         "real forty FXIntParamReal 20\n"
                         "real zero FXIntParamReal 0\n"
                         "set paced drawRef none noTime rate unused noEnd cap\n"
                         "set moving moveRef zero\n"
                         "set counted emitRef forty\n"
                         "state scattered f0209003 action=54:paced action=56:moving action=56:counted\n",
                         &wallSprites, &effectError)) {
    if (error) *error = "the sample placed point sprites over black: " + effectError;
    return false;
  }
  // The cluster of effect models (211075): four pieces of the common binder's effect model
  // s211001 (its 2 m square at the emitter's 0.1: 0.2 m), tinted (0.2, 0.8, 0.4), spread
  // once along a line 0.9 m wide, still and living 100 s, drawn far to near.
  GWTools::FxrImage wallModels;
  if (!GWTools::WriteFxr("type f0211075 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 0.9\n"
                         "real sizeY FXFloatParamReal 0.0\n"
                         "real sizeZ FXFloatParamReal 0.0\n"
                         "real halfAngle FXFloatParamReal 0.0\n"
                         "real speed FXFloatParamReal 0.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real volume FXIntParamReal 1\n"
                         "real width FXFloatParamReal 0.1\n"
                         "real height FXFloatParamReal 0.1\n"
                         "real uniform FXIntParamReal 1\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "emitter spread box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height volume=volume fixedScale=uniform emitType=upward colour=white\n"
                         "real gravity FXFloatParamReal 0.0\n"
                         "movement still acceleration gravity=gravity\n"
                         "real model FXIntParamReal 211001\n"
                         "array life FXFloatArrayParamReal 100.0 100.0\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real one3 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 0.2 0.8 0.4 1\n"
                         "real sorted FXIntParamReal 1\n"
                         "real ownAxes FXIntParamReal 0\n"
                         "appearance pieces cluster-model model=model lifeSpan=life scaleX=one scaleY=one2 "
                         "scaleZ=one3 colour=tint depthSort=sorted orientation=ownAxes\n"
                         "definition emit FXActionParamReal 32 overrides=spread\n"
                         "definition move FXActionParamReal 55 overrides=still\n"
                         "definition draw FXActionParamReal 108 overrides=pieces\n"
                         "set params emit move draw\n"
                         "ref drawRef FXActionParamRef 2 2\n"
                         "ref emitRef FXActionParamRef 2 0\n"
                         "ref moveRef FXActionParamRef 2 1\n"
                         "real none FXIntParamReal 0\n"
                         "real noTime FXFloatParamReal 0\n"
                         "real rate FXIntParamReal 2\n"
                         "real unused FXFloatParamReal 0\n"
                         "real noEnd FXFloatParamReal 0\n"
                         "real cap FXIntParamReal 4\n"
                         "real four FXIntParamReal 4\n"
                         "real zero FXIntParamReal 0\n"
                         "set paced drawRef none noTime rate unused noEnd cap\n"
                         "set moving moveRef zero\n"
                         "set counted emitRef four\n"
                         "state scattered f0211075 action=54:paced action=56:moving action=56:counted\n",
                         &wallModels, &effectError)) {
    if (error) *error = "the sample placed cluster of effect models: " + effectError;
    return false;
  }
  std::string areaDcx;
  if (!BinderInContainer({{u"f0211000.qfx", std::string(placed.bytes.begin(), placed.bytes.end()), 0},
                          {u"f0209001.qfx", std::string(wallBoard.bytes.begin(), wallBoard.bytes.end()), 1},
                          {u"f0209002.qfx", std::string(wallCluster.bytes.begin(), wallCluster.bytes.end()), 2},
                          {u"f0209004.qfx", std::string(wallLitBoard.bytes.begin(), wallLitBoard.bytes.end()), 3},
                          {u"f0209003.qfx", std::string(wallSprites.bytes.begin(), wallSprites.bytes.end()), 4},
                          {u"f0209005.qfx", std::string(wallSoftBoard.bytes.begin(), wallSoftBoard.bytes.end()), 5},
                          {u"f0211075.qfx", std::string(wallModels.bytes.begin(), wallModels.bytes.end()), 6}},
                         areaDcx, error)) {
    return false;
  }
  files.push_back({0, u"/sfx/zarn_sfxbnd_m10.qfxbnd.dcx", areaDcx});
  return true;
}

// The AI binders: "luascript:/aiCommon.luabnd" (the common logic, its goal, the top goal
// (id 0) and the built-in wait goal it plans first, with their
// registration table and global names) and block m10_00_00_00's own goal, which its chunk
// registers (a second registration of the id in the block would go to the common table).
bool BuildSampleAiScripts(std::vector<SampleFile>& files, std::string* error) {
  std::string common, block, blockDcx;
  if (!gwtools::WriteAiBinder({{u"script\\ai\\common_logic.lua", GWTools::kSampleAiCommonLogicLua, 1000},
                               {u"script\\ai\\common_goal.lua", GWTools::kSampleAiCommonGoalLua, 1001}},
                              {{9100, "SampleWatch", "", false, false},
                               {0, "SampleTop", "", false, false},
                               {2000, "Wait", "", false, false},
                               {5, "NonBattleAct", "", false, false},
                               {2015, "ApproachTarget", "", false, false},
                               {2019, "MoveToSomewhere", "", false, false},
                               {2200, "CommonAttack", "", false, false},
                               {100, "SampleLogic_Plan", "SampleLogic_Interupt", false, true}},
                              {"SAMPLE_LOGIC_ID", "SAMPLE_WATCH_GOAL_ID", "TOP_GOAL_ID", "GOAL_WAIT_ID", "TARGET_NONE",
                               "GOAL_NON_BATTLE_ACT_ID", "GOAL_APPROACH_TARGET_ID", "GOAL_MOVE_TO_SOMEWHERE_ID",
                               "GOAL_COMMON_ATTACK_ID", "TARGET_SELF", "TARGET_ENE_0", "POINT_MOVE_POINT",
                               "SAMPLE_ATTACK_ACTION", "SAMPLE_APPROACH_RANGE", "SAMPLE_ATTACK_RANGE",
                               "NonBattleAct_Activate", "NonBattleAct_Terminate", "NonBattleAct_Interupt",
                               "ApproachTarget_Activate", "ApproachTarget_Terminate", "ApproachTarget_Interupt",
                               "CommonAttack_Terminate", "CommonAttack_Interupt", "SAMPLE_BATTLE_GOAL_ID",
                               "AI_DIR_TYPE_F", "AI_DIR_TYPE_ToB", "SAMPLE_REACH_OBSERVER", "SAMPLE_REACH_ANGLE",
                               "SAMPLE_REACH_DISTANCE", "SAMPLE_SIGHT_EVENT_ID", "SAMPLE_SIGHT_FLAG", "SAMPLE_TURN_TIME",
                               "SAMPLE_FIRST_PLAN_NUMBER", "SampleBattle_Activate", "SampleBattle_Run",
                               "SampleBattle_Update", "SampleBattle_Terminate", "SampleBattle_Interupt",
                               "SampleLogic_Plan", "SampleLogic_Interupt",
                               "SampleWatch_Activate", "SampleWatch_Update", "SampleWatch_Terminate",
                               "SampleWatch_Interupt", "SampleTop_Activate", "SampleTop_Update", "SampleTop_Terminate",
                               "SampleTop_Interupt"},
                              common, error) ||
      !gwtools::WriteAiBinder({{u"script\\ai\\m10_00_00_00_goal.lua", GWTools::kSampleAiBlockGoalLua, 1000}},
                              {},
                              {"SAMPLE_BLOCK_GOAL_ID", "SampleHoldGround_Activate", "SampleHoldGround_Update",
                               "SampleHoldGround_Terminate", "SampleHoldGround_Interupt"},
                              block, error) ||
      !InContainer(block, blockDcx, error)) {
    return false;
  }
  files.push_back({2, u"/script/aiCommon.luabnd", common});
  // The blocks ask for their binders in a container.
  files.push_back({2, u"/script/m10_00_00_00.luabnd.dcx", blockDcx});
  return true;
}

// The talk bundle of block m10_00_00_00 ("talkscriptpatch:/m10_00_00_00.talkesdbnd", in a
// container): the talking character's script "t100000". Idle until the player stands
// within 3 m in front of it (queries 1 and 10) with no hostile within 5 m (query 0); then
// it offers its talk prompt (event 6) and, when the talk button is pressed for it (query
// 4), starts the conversation at its first page, 3 s a page (event 1); once the talk is
// over (query 36) it is idle again. Walking away withdraws the prompt.
bool BuildSampleTalk(std::vector<SampleFile>& files, std::string* error) {
  const std::string row = std::to_string(kSampleTalkRow);
  const std::string reply = std::to_string(kSampleTalkReplyRow);
  std::string choices;
  for (int i = 0; i < 3; ++i) {
    choices += "entry External 19 : " + std::to_string(1 + i) + " , " + std::to_string(kSampleTalkChoiceMessage + i) +
               " , -1\n";
  }
  // The fourth choice opens the merchant's buy shop over its lineup.
  choices += "entry External 19 : " + std::to_string(kSampleTalkShopValue) + " , " +
             std::to_string(kSampleTalkShopMessage) + " , -1\n";
  const std::string shopValue = std::to_string(kSampleTalkShopValue);
  // The fifth choice opens the weapon upgrade shop (talk command 24 with 0).
  choices += "entry External 19 : " + std::to_string(kSampleTalkUpgradeValue) + " , " +
             std::to_string(kSampleTalkUpgradeMessage) + " , -1\n";
  const std::string upgradeValue = std::to_string(kSampleTalkUpgradeValue);
  // The storage choice opens the storage box.
  choices += "entry External 19 : " + std::to_string(kSampleTalkStorageValue) + " , " +
             std::to_string(kSampleTalkStorageMessage) + " , -1\n";
  const std::string storageValue = std::to_string(kSampleTalkStorageValue);
  // The level-up choice: its row, its state (the talk's event 31 opens the screen in
  // level-up mode, then the talk is idle while the screen runs) and the transitions.
  const std::string levelUpValue = std::to_string(kSampleTalkLevelUpValue);
  choices += "entry External 19 : " + levelUpValue + " , " + std::to_string(kSampleTalkLevelUpMessage) + " , -1\n";
  const std::string levelUpState = "state levelup 31\nentry External 31\ngo leveled\n";
  const std::string levelUpTransitions = "transition levelup levelup\nwhen 13 env0 0 == 23 env0 " + levelUpValue +
                                         " == &&\ntransition leveled idle\nwhen 1\npass External 12\n";
  // The gesture choice: the talk's event 66 teaches its gesture, and the talk ends.
  const std::string gestureValue = std::to_string(kSampleTalkGestureValue);
  choices += "entry External 19 : " + gestureValue + " , " + std::to_string(kSampleTalkGestureMessage) + " , -1\n";
  const std::string gestureState =
      "state gesture 66\nentry External 66 : " + std::to_string(kSampleTalkGestureKind) + "\ngo taught\n";
  const std::string gestureTransitions = "transition gesture gesture\nwhen 13 env0 0 == 23 env0 " + gestureValue +
                                         " == &&\ntransition taught idle\nwhen 1\npass External 12\n";
  // The sell choice (talk command 46 over the merchant's lineup, which asks for the sell
  // shop: menu state 64 at 1) and the repair choice (talk command 23: menu state 12 at 1);
  // the talk is idle while the shop runs.
  const std::string sellValue = std::to_string(kSampleTalkSellValue);
  const std::string repairValue = std::to_string(kSampleTalkRepairValue);
  choices += "entry External 19 : " + sellValue + " , " + std::to_string(kSampleTalkSellMessage) + " , -1\n";
  choices += "entry External 19 : " + repairValue + " , " + std::to_string(kSampleTalkRepairMessage) + " , -1\n";
  const std::string sellRepairStates = "state sell 46\nentry External 46 : " + std::to_string(kSampleShopFirstRow) +
                                       " , " + std::to_string(kSampleShopLastRow) +
                                       "\ngo sold\nstate repair 23\nentry External 23\ngo repaired\n";
  const std::string sellRepairTransitions =
      "transition sell sell\nwhen 13 env0 0 == 23 env0 " + sellValue +
      " == &&\ntransition sold idle\nwhen 1\npass External 12\n"
      "transition repair repair\nwhen 13 env0 0 == 23 env0 " + repairValue +
      " == &&\ntransition repaired idle\nwhen 1\npass External 12\n";
  // The spell-slot choice: the talk gives one spell item and asks for the spell-slot
  // screen over the spell lineup (talk command 28); the talk is idle while it runs.
  const std::string spellValue = std::to_string(kSampleTalkSpellValue);
  choices += "entry External 19 : " + spellValue + " , " + std::to_string(kSampleTalkSpellMessage) + " , -1\n";
  const std::string spellState = "state spells 28\nentry External 52 : 3 , " + std::to_string(kSampleSpellId) +
                                 " , 1\nentry External 28 : " + std::to_string(kSampleSpellLineupFirst) + " , " +
                                 std::to_string(kSampleSpellLineupEnd) + "\ngo attuned\n";
  const std::string spellTransitions = "transition spells spells\nwhen 13 env0 0 == 23 env0 " + spellValue +
                                       " == &&\ntransition attuned idle\nwhen 1\npass External 12\n";
  // The other upgrade shops: the armour shop (talk command 24 with 10) and the customise
  // shop, for which the talk first permits upgrade group 1 (menu state 331 from the
  // block-entered flag) before command 48. The shop clears the permission when it closes;
  // the talk is idle while it runs.
  const std::string armourValue = std::to_string(kSampleTalkArmourValue);
  const std::string customiseValue = std::to_string(kSampleTalkCustomiseValue);
  choices += "entry External 19 : " + armourValue + " , " + std::to_string(kSampleTalkArmourMessage) + " , -1\n";
  choices += "entry External 19 : " + customiseValue + " , " + std::to_string(kSampleTalkCustomiseMessage) + " , -1\n";
  // The weapon upgrade shop over the alternative weapon set: the talk gives the old blade
  // and selects the set (command 69: menu state 252 at 1) before command 24 with 0.
  const std::string oldSetValue = std::to_string(kSampleTalkOldSetValue);
  choices += "entry External 19 : " + oldSetValue + " , " + std::to_string(kSampleTalkOldSetMessage) + " , -1\n";
  const std::string upgradeShopStates =
      "state armour 24\nentry External 24 : 10\ngo armoured\n"
      "state customise 48\nentry External 49 : " + std::to_string(kSampleCustomPermissionFlag) +
      " , 331\nentry External 48\ngo customised\n"
      "state oldset 252\nentry External 52 : 0 , " + std::to_string(kSampleOldSetWeaponId) +
      " , 1\nentry External 69\nentry External 24 : 0\ngo oldsettled\n";
  struct ShopChoice {
    const char *state, *done;
    const std::string& value;
  };
  std::string upgradeShopTransitions;
  for (const ShopChoice& c : {ShopChoice{"armour", "armoured", armourValue}, ShopChoice{"customise", "customised", customiseValue},
                            ShopChoice{"oldset", "oldsettled", oldSetValue}}) {
    upgradeShopTransitions += std::string("transition ") + c.state + " " + c.state + "\nwhen 13 env0 0 == 23 env0 " +
                              c.value + " == &&\ntransition " + c.done + " idle\nwhen 1\npass External 12\n";
  }
  const std::string text =
      "project \"t100000\"\n"
      "map 1\n"
      "initial idle\n"
      "state idle 0\ngo offer\n"
      "state offered 1\nentry External 6 : " + std::to_string(kSampleDoorPromptId) + "\ngo begin\ngo leave\n"
      "state talking 2\nentry External 1 : " + row + " , 3 , -1\ngo over\n"
      // Once the line's window has closed (talk menu state 0): the choices and the choice
      // menu; the second choice is answered with a page, the shop, upgrade, storage and
      // level-up choices open their menus, any other ends the talk.
      "state choose 3\nentry External 20\n" + choices + "entry External 10 : 0 , 0 , 0\ngo chose\ngo shop\ngo upgrade\ngo storage\ngo levelup\ngo gesture\ngo sell\ngo repair\ngo spells\ngo armour\ngo customise\ngo oldset\ngo other\n"
      "state shop 5\nentry External 22 : " + std::to_string(kSampleShopFirstRow) + " , " +
      std::to_string(kSampleShopLastRow) + "\ngo shopped\n"
      "state upgrade 6\nentry External 24 : 0\ngo upgraded\n"
      "state storage 7\nentry External 30\ngo stored\n"
      // The reply comes with a gift: one of the sample goods (used up by a use, so a stack
      // grows) and 50 souls, the price of the next favour (twice the soul level, by 1.5)
      // named in the soul-cost tag, and a command to the event scripts.
      "state reply 4\nentry External 1 : " + reply + " , 3 , -1\nentry External 52 : 3 , " +
      std::to_string(kSampleGoodsId) + " , 1\nentry External 47 : 8 , 0 , " + std::to_string(kSampleTalkGiftSouls) +
      "\nentry External 55 : 2 , 1.5\nentry External 2 : " + std::to_string(kSampleTalkCommandEventId) + "\ngo done\n"
      "transition offer offered\nwhen 1 env0 3.0 < 10 env0 90.0 < && 0 5.0 env1 0 == &&\n"
      "transition leave idle\nwhen 1 env0 3.0 >= 10 env0 90.0 >= ||\npass External 6 : -1\n"
      "transition begin talking\nwhen 4 env0 1 ==\n"
      "transition over choose\nwhen 36 env0 1 == 13 env0 0 == &&\n"
      "transition chose reply\nwhen 13 env0 0 == 23 env0 " + std::to_string(kSampleTalkReplyValue) + " == &&\n"
      "transition shop shop\nwhen 13 env0 0 == 23 env0 " + shopValue + " == &&\n"
      "transition shopped idle\nwhen 1\npass External 12\n"
      "transition upgrade upgrade\nwhen 13 env0 0 == 23 env0 " + upgradeValue + " == &&\n"
      "transition upgraded idle\nwhen 1\npass External 12\n"
      "transition storage storage\nwhen 13 env0 0 == 23 env0 " + storageValue + " == &&\n"
      "transition stored idle\nwhen 1\npass External 12\n"
      "transition other idle\nwhen 13 env0 0 == 23 env0 " + std::to_string(kSampleTalkReplyValue) +
      " != && 13 env0 3 == ||\npass External 12\n"
      "transition done idle\nwhen 36 env0 1 ==\n" + levelUpState + levelUpTransitions + gestureState +
      gestureTransitions + sellRepairStates + sellRepairTransitions + spellState + spellTransitions +
      upgradeShopStates + upgradeShopTransitions;
  // The bonfire keeper's script "t101960": idle until the rest's flag is on; then it lets
  // 2 s go by (the rest's respawn makes the talk anew, which starts it again) and waits
  // until the rest's information box (menu state 35) is gone. It clears the flag and
  // offers the bonfire's choices ("Warp", "Leave"; the talk's event 10 opens the list and
  // registers the rest at its bonfire, its keeper's entity id + 1000). "Warp" opens the
  // warp list of the other unlocked bonfires (the talk's event 41); any other answer, or
  // cancelling the list, closes the box and leaves the keeper idle.
  const std::string restFlag = std::to_string(kSampleBonfireRestFlag);
  const std::string warpValue = std::to_string(kSampleBonfireWarpValue);
  const std::string bonfireText =
      "project \"t" + std::to_string(kSampleBonfireTalkId) + "\"\n"
      "map 1\n"
      "initial idle\n"
      "state idle 0\ngo rested\n"
      "state rested 1\nentry External 36\nentry External 37 : 2.0\ngo settled\n"
      "state choose 2\nentry External 11 : " + restFlag + " , 0\nentry External 20\n"
      "entry External 19 : " + warpValue + " , " + std::to_string(kSampleBonfireWarpMessage) + " , -1\n"
      "entry External 19 : " + std::to_string(kSampleBonfireLeaveValue) + " , " +
      std::to_string(kSampleBonfireLeaveMessage) + " , -1\n"
      "entry External 10 : 0 , 0 , 0\ngo warp\ngo leave\n"
      "state travel 3\nentry External 41\ngo travelled\n"
      "transition rested rested\nwhen 15 " + restFlag + " env1 1 ==\n"
      "transition settled choose\nwhen 32 env0 1 == 25 35 env1 0 == && 13 env0 0 == &&\n"
      "transition warp travel\nwhen 13 env0 0 == 23 env0 " + warpValue + " == &&\npass External 12\n"
      "transition leave idle\nwhen 13 env0 0 == 23 env0 " + warpValue + " != && 13 env0 3 == ||\n"
      "pass External 12\n"
      "transition travelled idle\nwhen 1\n";
  std::string binder, binderData, dcx;
  try {
    const VaRerezAssembly esd = AssembleVaRerez(text);
    const VaRerezAssembly bonfireEsd = AssembleVaRerez(bonfireText);
    std::vector<Bnd3Entry> entries(2);
    entries[0].name = u"script\\talk\\t100000.esd";
    entries[0].data.assign(esd.image.begin(), esd.image.end());
    entries[1].name = u"script\\talk\\t101960.esd";
    entries[1].data.assign(bonfireEsd.image.begin(), bonfireEsd.image.end());
    entries[1].id = 1;
    if (!WriteBnd3(entries, Bnd3Options(), binder, binderData, error) ||
        !InContainer(binder, dcx, error)) {
      return false;
    }
  } catch (const std::exception& e) {
    return Fail(error, std::string("the talk script: ") + e.what());
  }
  files.push_back({2, u"/script/talk/m10_00_00_00.talkesdbnd.dcx", dcx});
  return true;
}

// The event files ("eventpatch:/" and "event:/", both the archive's /event): the common
// script (event 50 empty, event 0 waiting on flag 1900 before it starts event 51), one
// script per sample block whose event 0 starts the block's own event (slot 0), which ends
// at once and so sets its flag, one of the block's own range (11000100, 11010100); in the
// first block also event 11000110, which files the player's entering the block's region
// (1000500) into group 1, waits on that group and ends on its latched bit, setting its flag
// (were the bit not latched it would wait 1000 s instead), and event 11000130, which
// waits until the block's enemy (1000200) is in battle (a wait needs an instruction after
// it: the last instruction's end ends the event), and event 11000140, which waits until the
// player stands on the block's floor (map hit 1000300), and event 11000150, which ends at
// once while its flag is off and, having restart digit 1, comes back on the events' reload
// to find its flag on and wait (1000 s), as does the block's reload event 1000000000, and
// event 11000170, which waits until the player hosts a session whose first guest (player
// number 2, entity 10003) is in the world as a white phantom (group 1, all of: host or no
// session, 10003 of character type 1), which a guest never sees itself, and so goes on
// there only when its host's wait message arrives, and event 11000180, which acts once the
// region event's flag is on: it sets flags 11000181 to 11000183, registers a recovery spring
// through the scripts' hook (whose sample handler sets flag 11000184) and waits for that
// flag before it ends (the door's flag 11000160 stays clear of it), and moves the block's
// bystander (1000230) to its point (1000530), not the enemy: the region lies on the way to
// the enemy, whose battle checks need it where it stands,
// and events 11000190 and 11000191, which wait until the player's blow hurts the block's
// enemy (1000200) and reaches its breakable box (1000100) and so end in the frame of the
// blow, and event 11007400, which registers the block's two statue objects (1007400 for
// any map and statue type 0, 1007401 for this block and type 1); an empty area script, the
// names of each and the instruction definitions.
bool BuildSampleEvents(std::vector<SampleFile>& files, std::string* error) {
  struct Script {
    const char16_t* stem;
    const char* text;
  };
  const Script kScripts[] = {
      {u"common",
       "event 50 name=\"Start\"\n"
       "event 0 name=\"Waits for flag 1900\"\n"
       "3[0] g=0 mode=1 r=0 flag=1900\n"
       "2000[0] slot=0 event=51\n"
       "event 51\n"},
      {u"m10_00_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11000100\n"
       "2000[0] slot=0 event=11000110\n"
       "2000[0] slot=0 event=11000130\n"
       "2000[0] slot=0 event=11000140\n"
       "2000[0] slot=0 event=11000150\n"
       "2000[0] slot=0 event=11000170\n"
       "2000[0] slot=0 event=11000180\n"
       "2000[0] slot=0 event=11000190\n"
       "2000[0] slot=0 event=11000191\n"
       "2000[0] slot=0 event=11007400\n"
       "event 11000100 name=\"Block 10_0 entered\"\n"
       "2003[22] first=200 last=200 on=1\n"
       "2003[22] first=205 last=205 on=1\n"
       "event 11000110 name=\"The player entered the block's region\"\n"
       "3[2] g=1 target=1 chr=10000 region=1000500\n"
       "1000[0] target=1 group=1\n"
       "1000[8] kind=0 target=1 group=1\n"
       "1001[0] seconds=1000\n"
       "event 11000130 name=\"The block's enemy is in battle\"\n"
       "4[9] g=0 chr=1000200 kind=3\n"
       "1000[3] n=0\n"
       "event 11000140 name=\"The player stands on the block's floor\"\n"
       "11[2] g=0 hit=1000300\n"
       "1000[3] n=0\n"
       "event 11000150 restart=1 name=\"Waits once it came back\"\n"
       "1003[2] kind=0 target=0 r=0 flag=11000150\n"
       "1001[0] seconds=1000\n"
       "1000[3] n=0\n"
       "event 11000170 name=\"A white phantom came to the host\"\n"
       "3[6] g=1 kind=0\n"
       "4[3] g=1 chr=10003 type=1\n"
       "1000[0] target=1 group=1\n"
       "1000[3] n=0\n"
       "event 11000180 name=\"The region event's actions\"\n"
       "1003[0] mode=1 r=0 flag=11000110\n"
       "2003[22] first=11000181 last=11000183 on=1\n"
       "2004[3] chr=1000230 kind=1 target=1000530 dmypoly=-1\n"
       "2009[5] first=11000184 second=1\n"
       "1003[0] mode=1 r=0 flag=11000184\n"
       "1000[3] n=0\n"
       "event 11000190 name=\"The player hurt the block's enemy\"\n"
       "4[1] g=0 chr=1000200 attacker=10000\n"
       "1000[3] n=0\n"
       "event 11000191 name=\"The player's blow reached the block's box\"\n"
       "5[1] g=0 obj=1000100 attacker=10000\n"
       "1000[3] n=0\n"
       "event 11007400 name=\"The block's statue objects\"\n"
       "2005[10] id=1007400 area=99 block=0 value=0\n"
       "2005[10] id=1007401 area=10 block=0 value=1\n"
       "event 1000000000 name=\"The world was reloaded\"\n"
       "1001[0] seconds=1000\n"
       "1000[3] n=0\n"},
      {u"m10_01_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11010100\n"
       "event 11010100 name=\"Block 10_1 entered\"\n"},
      {u"m10", ""},
      // The new game's first map opens the warp menu's first two destinations too, so
      // the journey to area 10 can start there.
      {u"m18_01_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11810100\n"
       "event 11810100 name=\"Block 18_1 entered\"\n"
       "2003[22] first=200 last=200 on=1\n"
       "2003[22] first=205 last=205 on=1\n"},
      {u"m18", ""},
      // The arena: the player who walks into the entrants' ring (1210500) takes the arena
      // entrant's special effect (223400).
      {u"m12_01_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11210100\n"
       "event 11210100 name=\"The player entered the arena's ring\"\n"
       "3[2] g=1 target=1 chr=10000 region=1210500\n"
       "1000[0] target=1 group=1\n"
       "2004[8] chr=10000 effect=223400\n"},
      {u"m12", ""},
  };
  for (const Script& script : kScripts) {
    gwtools::EmevdFileDesc desc;
    std::string message;
    const std::string text = std::string(script.text) + (script.stem == std::u16string(u"m10_00_00_00") ? gwtools::SampleBlockEventRows() : "");
    if (!gwtools::AssembleEmevd(text, &desc, &message)) return Fail(error, "the sample event files: " + message);
    for (const auto& [suffix, bytes] : {std::pair<const char16_t*, std::vector<std::uint8_t>>{u".emevd", gwtools::WriteEmevd(desc)},
                                        {u".emeld", gwtools::WriteEmeld(desc)}}) {
      std::string dcx;
      if (!InContainer(std::string(bytes.begin(), bytes.end()), dcx, error)) return false;
      files.push_back({2, u"/event/" + std::u16string(script.stem) + suffix + u".dcx", dcx});
    }
  }
  const std::vector<std::uint8_t> definitions = gwtools::WriteEmedf(gwtools::EmevdRowDefinitions());
  std::string dcx;
  if (!InContainer(std::string(definitions.begin(), definitions.end()), dcx, error)) return false;
  files.push_back({2, u"/event/common.emedf.dcx", dcx});
  return true;
}

// The sound options' three volume bars: each a bar of its own beside its row, which the
// dialog makes an option bar, filled by the row's volume out of ten. The shapes come
// before the dialog "r12", the objects after it.
std::string SoundOptionBarShapes() {
  std::string out;
  for (int r = 0; r < 3; ++r) {
    const std::string n = std::to_string(r), top = std::to_string(106 + 36 * r), bottom = std::to_string(124 + 36 * r);
    out += "shape r12bar" + n + " MonoRect i16:480 i16:" + top + " i16:700 i16:" + bottom +
           " u8:1 pad:2 u8:1 i32:0 col:FFD0A040\n";
  }
  return out;
}
// The environment options' gauges, following their rows in the layout: a bar beside the
// value of each slider row (the camera speed and the three volumes), filled by its value
// out of ten (objects of "r01"), and "r01gauges", the dialog that names which rows have
// gauges (its own bars are not drawn).
// The row arrows: "arrow%d_0" of the thirteen value rows, each holding the arrow pair
// record (dialog number `arrowRecord`) around the row's value, in "r01" and in "r01gauges",
// whose arrows the dialog's set-up takes as the layout of its nested arrow dialogs.
std::string EnvOptionGaugeLayout(int arrowRecord) {
  const int sliders[] = {2, 9, 10, 11};
  std::string out;
  for (int r : sliders) {
    const std::string n = std::to_string(r);
    out += "shape r01bar" + n + " MonoRect i16:720 i16:" + std::to_string(106 + 36 * r) + " i16:900 i16:" +
           std::to_string(124 + 36 * r) + " u8:1 pad:2 u8:1 i32:0 col:FFD0A040\n";
    out += "object bar" + n + "_0 r01bar" + n + " st\n";
  }
  for (int r = 0; r < 13; ++r) {
    const std::string n = std::to_string(r);
    out += "shape r01arrow" + n + " Dialog i16:470 i16:" + std::to_string(100 + 36 * r) + " i16:710 i16:" +
           std::to_string(130 + 36 * r) + " u16:" + std::to_string(arrowRecord) + " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    out += "object arrow" + n + "_0 r01arrow" + n + " st\n";
  }
  out += "shape r01none MonoRect i16:0 i16:0 i16:1 i16:1 u8:1 pad:2 u8:1 i32:0 col:00000000\n";
  out += "dialog r01gauges n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int r : sliders) out += "object bar" + std::to_string(r) + "_0 r01none st\n";
  for (int r = 0; r < 13; ++r) out += "object arrow" + std::to_string(r) + "_0 r01arrow" + std::to_string(r) + " st\n";
  return out;
}
// The option screens' arrow pair: a left and a right arrow at the ends of the value it
// holds (the rectangle of the object that nests it).
std::string OptionArrowPairRecord() {
  return "shape optarrowl MonoRect i16:0 i16:8 i16:8 i16:22 u8:1 pad:2 u8:1 i32:0 col:FFE8D8A0\n"
         "shape optarrowr MonoRect i16:232 i16:8 i16:240 i16:22 u8:1 pad:2 u8:1 i32:0 col:FFE8D8A0\n"
         "dialog optarrows n st 0 0 240 30 65535 65535 65535 65535 65535\n"
         "object arrow_left optarrowl st\nobject arrow_right optarrowr st\n";
}

// The key configuration's own objects and its two helper dialogs, following its rows in
// the layout: an arrow left of each of the ten binding rows and the two category arrows
// (objects of "r13"); the page strip "r13tabs" (six tabs across the top, each with its
// cursor anchor, and the cursor); and "r13help", the notes under the rows: one per page
// for the defaults row, one shown at the title, and the strip's pointer area.
std::string KeyOptionHelperLayout() {
  const std::string flat = " u8:1 pad:2 u8:1 i32:0 col:";
  const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  std::string out;
  for (int r = 0; r < 10; ++r) {
    const std::string n = std::to_string(r);
    out += "shape r13arrow" + n + " MonoRect i16:40 i16:" + std::to_string(108 + 36 * r) + " i16:54 i16:" +
           std::to_string(122 + 36 * r) + flat + "FFE8D8A0\n";
    out += "object arrow" + n + "_0 r13arrow" + n + " st\n";
  }
  out += "shape r13catl MonoRect i16:20 i16:60 i16:40 i16:90" + flat + "FFE8D8A0\n";
  out += "object category_left r13catl st\n";
  out += "shape r13catr MonoRect i16:480 i16:60 i16:500 i16:90" + flat + "FFE8D8A0\n";
  out += "object category_right r13catr st\n";
  for (int t = 0; t < 6; ++t) {
    out += "shape r13tab" + std::to_string(t) + " MonoRect i16:" + std::to_string(60 + 70 * t) + " i16:60 i16:" +
           std::to_string(120 + 70 * t) + " i16:90" + flat + "FF404860\n";
  }
  out += "shape r13tabcur MonoRect i16:60 i16:60 i16:120 i16:90" + flat + "FFFFFFFF\n";
  out += "dialog r13tabs" + whole;
  for (int t = 0; t < 6; ++t) out += "object tab_cursor0_" + std::to_string(t) + " r13tab" + std::to_string(t) + " st\n";
  out += "object tab_cursor r13tabcur st\n";
  for (int k = 1; k <= 7; ++k) {
    out += "shape r13note" + std::to_string(k) + " MonoRect i16:60 i16:" + std::to_string(540 + 20 * (k - 1)) +
           " i16:460 i16:" + std::to_string(556 + 20 * (k - 1)) + flat + "FF6070A0\n";
  }
  out += "shape r13strip MonoRect i16:60 i16:60 i16:480 i16:90 u8:1 pad:2 u8:1 i32:0 col:00000000\n";
  out += "dialog r13help" + whole;
  for (int k = 1; k <= 7; ++k) out += "object R13-0" + std::to_string(k) + " r13note" + std::to_string(k) + " st\n";
  out += "object tab_mouse_layout r13strip st\n";
  return out;
}
// The PC display settings' helper dialog "r14help": the defaults row's note and the
// title's.
std::string PcOptionHelperLayout() {
  std::string out;
  for (int k = 1; k <= 2; ++k) {
    out += "shape r14note" + std::to_string(k) + " MonoRect i16:60 i16:" + std::to_string(540 + 20 * k) +
           " i16:460 i16:" + std::to_string(556 + 20 * k) + " u8:1 pad:2 u8:1 i32:0 col:FF6070A0\n";
  }
  out += "dialog r14help n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int k = 1; k <= 2; ++k) out += "object R14-0" + std::to_string(k) + " r14note" + std::to_string(k) + " st\n";
  return out;
}
std::string SoundOptionBarObjects() {
  std::string out;
  for (int r = 0; r < 3; ++r) out += "object bar" + std::to_string(r) + "_0 r12bar" + std::to_string(r) + " st\n";
  return out;
}

}  // namespace

// A small PNG of one colour: 8 x 8 RGB pixels in one stored deflate block.
std::string SolidPng(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto crc32 = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : bytes) {
      c ^= ch;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const char* type, const std::string& data) {
    const std::string body = std::string(type, 4) + data;
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32(body));
  };
  constexpr int kSide = 8;
  std::string raw;
  for (int y = 0; y < kSide; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kSide; ++x) raw += std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
  }
  std::uint32_t a = 1, bsum = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521u;
    bsum = (bsum + a) % 65521u;
  }
  const std::uint16_t len = static_cast<std::uint16_t>(raw.size());
  std::string z = {static_cast<char>(0x78), static_cast<char>(0x01), static_cast<char>(0x01),
                   static_cast<char>(len & 0xFF), static_cast<char>(len >> 8), static_cast<char>(~len & 0xFF),
                   static_cast<char>((~len >> 8) & 0xFF)};
  z += raw + be32((bsum << 16) | a);
  const std::string header = be32(kSide) + be32(kSide) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", z) + chunk("IEND", "");
}

// The help-request sign display "f05" and the player assessment "f08" with their
// placement dialogs: the sign's name, play count, five grade shares, question and two
// answer cells; the assessment's counter, two player rows (frame, plate, name, value) and
// the eight row cells its cursor moves over.
std::string OnlineSignAssessLayout(const std::string& text, const std::string& whole) {
  auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
    return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
  };
  auto words = [&text](const std::string& id, int l, int t) {
    return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(l + 360) + " i16:" + std::to_string(t + 30) + text;
  };
  const std::string placement = "\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
  std::string out = rect("f05cur", 500, 500, 504, 536, "FFFFFFFF") + rect("f05yes", 500, 500, 600, 536, "FF405060") +
                    rect("f05no", 680, 500, 780, 536, "FF405060") + words("f05name", 420, 200) +
                    words("f05count", 420, 240) + words("f05question", 420, 440);
  const char* const grades[5] = {"s", "a", "b", "c", "d"};
  for (int g = 0; g < 5; ++g) out += words(std::string("f05grade") + grades[g], 420 + 80 * g, 300);
  out += "dialog f05" + whole + "object cursor f05cur st\nobject cursor_button0_0 f05yes st\n"
         "object cursor_button0_1 f05no st\nobject text_name f05name st\nobject text_param_name f05name st\n"
         "object text_param_multiplay f05count st\nobject text_question f05question st\n";
  for (int g = 0; g < 5; ++g) out += std::string("object text_param_") + grades[g] + " f05grade" + grades[g] + " st\n";
  out += "dialog DIALOG_F05" + placement + whole + "object frame f05yes st\n";
  out += rect("f08cur", 300, 200, 304, 236, "FFFFFFFF") + words("f08counter", 300, 120) + words("f08title", 300, 80) +
         words("f08unit", 700, 120);
  for (int r = 0; r < 8; ++r) out += rect("f08row" + std::to_string(r), 300, 200 + 44 * r, 900, 240 + 44 * r, "FF283040");
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    out += words("f08name" + n, 320, 200 + 44 * i) + words("f08value" + n, 700, 200 + 44 * i);
  }
  out += "dialog f08" + whole + "object cursor f08cur st\nobject text_counter f08counter st\n"
         "object text_03 f08unit st\nobject text_00 f08title st\n";
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    out += "object frame" + n + " f08row" + n + " st\nobject plate" + n + " f08row" + n + " st\n" +
           "object text_param_name" + n + " f08name" + n + " st\nobject text_param_assess" + n + " f08value" + n +
           " st\n";
  }
  for (int r = 0; r < 8; ++r) out += "object cursor" + std::to_string(r) + "_0 f08row" + std::to_string(r) + " st\n";
  out += "dialog DIALOG_F08" + placement + whole + "object frame f08cur st\n";
  // The ranking screen "f12" (its frame) and the list "f12list": ten rows with their
  // cursor cells and loading icons.
  out += rect("f12cur", 200, 160, 204, 196, "FFFFFFFF");
  for (int r = 0; r < 10; ++r) {
    out += rect("f12row" + std::to_string(r), 200, 160 + 44 * r, 1000, 200 + 44 * r, "FF283040") +
           rect("f12load" + std::to_string(r), 960, 164 + 44 * r, 990, 196 + 44 * r, "FF808080");
  }
  out += "dialog f12" + whole + "object frame f12cur st\ndialog f12list" + whole + "object cursor f12cur st\n";
  for (int r = 0; r < 10; ++r) {
    const std::string n = std::to_string(r);
    out += "object cursor" + n + "_0 f12row" + n + " st\nobject icon_loading_" + n + " f12load" + n + " st\n";
  }
  return out;
}

// The kick menu "f11" (two candidate buttons with their grey plates and the cursor), its
// plate "F11_list" and the revenge request "f13", with their placement dialogs.
// `dialogsBefore` is the number of dialogs the layout holds before these.
std::string OnlineKickRevengeLayout(const std::string& text, const std::string& whole, int dialogsBefore) {
  auto rect = [](const std::string& id, int l, int t, int r, int b) {
    return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:FF304050\n";
  };
  auto words = [&text](const std::string& id, int l, int t) {
    return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(l + 300) + " i16:" + std::to_string(t + 30) + text;
  };
  const std::string placement = "\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
  // The buttons hold the plate dialog, the layout's next after "f11".
  auto nest = [dialogsBefore](const std::string& id, int l, int t, int r, int b) {
    return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialogsBefore + 1) +
           " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
  };
  std::string out = nest("f11plate0", 300, 200, 900, 260) + nest("f11plate1", 300, 280, 900, 340) +
                    rect("f11row0", 300, 200, 900, 260) + rect("f11row1", 300, 280, 900, 340) +
                    rect("f11cur", 290, 200, 296, 260) + words("f11name", 320, 210) + words("f11count", 640, 210) +
                    words("f11kick", 800, 210);
  out += "dialog f11" + whole +
         "object cursor f11cur st\nobject button0_0 f11plate0 st\nobject button1_0 f11plate1 st\n"
         "object grayout_plate0 f11row0 st\nobject grayout_plate1 f11row1 st\n";
  out += "dialog F11_list" + whole +
         "object text_player_name_caption f11name st\nobject text_player_name f11name st\n"
         "object text_total_play_num f11count st\nobject text_kick f11kick st\nobject arrowlr f11cur st\n";
  out += "dialog DIALOG_" + placement + whole + "object frame f11cur st\n";
  out += rect("f13cur", 500, 400, 506, 436) + "dialog f13" + whole + "object cursor f13cur st\n";
  out += "dialog DIALOG_F13" + placement + whole + "object frame f13cur st\n";
  return out;
}

// The menu scripts of the sign display ("f05-00", menu state 32) and the assessment
// ("f08-00", state 33): the dialog is made when its state asks for it (1), activated once
// it exists, and removed with its placement dialog once the state is back at 0.
std::string OnlineStateMenuScript(const std::string& project, const std::string& loadMenu, const std::string& name,
                                  const std::string& data, const std::string& className, const std::string& placement,
                                  int state, const std::string& teardown) {
  const std::string watched = std::to_string(state);
  return "project \"" + project + "\"\nmap 0\ninitial load\n"
         "state load 0\n" + loadMenu + "go loaded\n"
         "state idle 1\ngo asked\n"
         "state open 2\n"
         "entry External 1 : " + placement + " , " + placement + " , -1 , \"\"\n"
         "entry External 1 : \"" + name + "\" , \"" + data + "\" , -1 , \"" + className + "\"\n"
         "go opened\n"
         "state shown 3\n"
         "entry External 20 : \"" + name + "\" , 1\n"
         "go done\n"
         "state gone 4\n" + teardown +
         "entry External 4 : \"" + name + "\" , 0 , 1\n"
         "entry External 4 : " + placement + " , 0 , 1\n"
         "go back\n"
         "transition loaded idle\nwhen 1\n"
         "transition asked open\nwhen 1004 " + watched + " env1 1 ==\n"
         "transition opened shown\nwhen 5 \"" + name + "\" env1 !=0\n"
         "transition done gone\nwhen 1004 " + watched + " env1 ==0\n"
         "transition back idle\nwhen 1\n";
}

bool BuildSampleFiles(std::vector<SampleFile>& files, std::string* error) {
  files.clear();
  // The system textures: the start-up registers the pack with the container flag.
  std::string systex, systexDcx;
  // With them the lens flare's element textures, light tints of white.
  if (!TexturePack({{"SYSTEX_BLACK", 0xFF000000u},
                    {"SYSTEX_WHITE", 0xFFFFFFFFu},
                    {"SYSTEX_NOISE", 0u},
                    {"lensflare_00", 0xFFFFFFFFu},
                    {"lensflare_01", 0xFFE0E0FFu},
                    {"lensflare_02", 0xFFFFE0E0u},
                    {"lensflare_03", 0xFFE0FFE0u}},
                   systex, error) ||
      !InContainer(systex, systexDcx, error)) {
    return false;
  }
  files.push_back({1, u"/other/systex_tex.tpf.dcx", systexDcx});
  // The provisional title's pictures (the debug selection's last entry): the title, the
  // press-start line, the character choice and one picture a prototype character.
  std::vector<std::pair<std::string, std::uint32_t>> proto = {
      {"title_prototype", 0xFF203040u}, {"title_press_start", 0xFFE0E0E0u}, {"title_select_character", 0x80000000u}};
  for (int i = 1; i <= 6; ++i) proto.push_back({"title_select_character_0" + std::to_string(i), 0xFF806040u + i});
  std::string protoPack, protoDcx;
  if (!TexturePack(proto, protoPack, error) || !InContainer(protoPack, protoDcx, error)) return false;
  files.push_back({1, u"/other/proto_menu_tex.tpf.dcx", protoDcx});

  // The movie list (the movie player's time-act file): movie 1 (the title's movie) and
  // movie 100 are the sample clip "movww:/sample.wmv" that moviegen writes beside the
  // program, with a subtitle (message 5000) from 0.2 to 0.8 s; movie 101 names a file the
  // sample set does not hold.
  TaeFileDesc tae;
  std::string taeError;
  if (!ParseTaeText("anim 1 name sample\n event 0.2 0.8 0 5000\n"
                    "anim 100 name sample\n event 0.2 0.8 0 5000\nanim 101 name missing\n",
                    tae, &taeError)) {
    if (error) *error = "movie list: " + taeError;
    return false;
  }
  files.push_back({1, u"/other/movtaezarn.movtae", WriteTae(tae)});

  // The common rumble binder ("other:/default.rumblebnd", the rumble manager's bank
  // "Default"): the shake tracks of rumbles 1 (a hit on the player) and 10 (the attacker's
  // hit stop), one second each, and the curve table (entry 10000) whose records 1 and 10
  // ramp the large motor down from full and the small one from half over 20 frames (the
  // second key of each curve only ends the first).
  std::vector<reswrite::RumbleRecord> rumbleRecords(11);
  for (const int id : {1, 10}) {
    rumbleRecords[id].curve1 = {0, 20};
    rumbleRecords[id].shape1 = {{20, 255, 64}};
    rumbleRecords[id].curve2 = {0, 20};
    rumbleRecords[id].shape2 = {{20, 128, 32}};
  }
  const std::vector<Bnd3Entry> rumbleEntries = {
      {u"N:\\FRPG\\data\\Other\\Rumble\\1.sibcam", reswrite::WriteCameraTrack(0, 30), 1},
      {u"N:\\FRPG\\data\\Other\\Rumble\\10.sibcam", reswrite::WriteCameraTrack(0, 30), 10},
      {u"N:\\FRPG\\data\\Other\\Rumble\\rumble.bin", reswrite::WriteRumbleTable(rumbleRecords), 10000}};
  std::string rumbleFile, rumbleData;
  if (!WriteBnd3(rumbleEntries, Bnd3Options(), rumbleFile, rumbleData, error)) return false;
  files.push_back({1, u"/other/default.rumblebnd", rumbleFile});
  // The resident list of the in-game step: the rumble binder, loaded before the world's
  // game renderer makes the rumble manager.
  std::string list;
  if (!WriteLoadList({u"# files that stay loaded during play", u"other:/default.rumblebnd"}, list, LineEnd::CrLf,
                     error)) {
    return false;
  }
  files.push_back({1, u"/other/ingamestay.loadlist", list});
  // The save icons the save/load manager stores as the save file's first entry.
  files.push_back({1, u"/other/ICON01.PNG", SolidPng(0x30, 0x40, 0x80)});
  files.push_back({1, u"/other/ICON02.PNG", SolidPng(0x80, 0x40, 0x30)});
  files.push_back({1, u"/other/ICON03.PNG", SolidPng(0x30, 0x80, 0x40)});

  if (!BuildSampleArea10(files, error) || !BuildSampleFirstBlockEffects(files, error)) return false;
  if (!BuildSampleStartArea18(files, error)) return false;
  if (!BuildSampleArenaArea12(files, error)) return false;

  // The common event scripts ("luascriptpatch:/eventCommon.luabnd"): the constants, then
  // the script whose g_Initialize the map start calls.
  std::string eventCommon, eventCommonData;
  if (!WriteBnd3({{u"script\\event\\event_define.lua", GWTools::kSampleEventDefineLua, 0},
                  {u"script\\event\\global_event.lua", GWTools::kSampleGlobalEventLua, 1}},
                 Bnd3Options(), eventCommon, eventCommonData, error)) {
    return false;
  }
  files.push_back({2, u"/script/eventCommon.luabnd", eventCommon});
  if (!BuildSampleAiScripts(files, error) || !BuildSampleEvents(files, error)) return false;
  if (!BuildSampleTalk(files, error)) return false;
  if (!BuildSampleShaders(files, error) || !BuildSampleSystemResources(files, error)) return false;

  // The common menu step's six texture packs and two layouts (read in their containers).
  for (int i = 0; i < 6; ++i) {
    std::string pack, packDcx;
    if (!TexturePack({{"MENU_" + std::to_string(i), 0xFF808080u}}, pack, error) || !InContainer(pack, packDcx, error)) {
      return false;
    }
    files.push_back({1, u"/menu/menu_" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".tpf.dcx", packDcx});
  }
  if (!BuildSampleIcons(files, error)) return false;
  // The seventeen now-loading pictures the menu manager loads by screen id
  // ("menutexture:/00.tpf" to "16.tpf").
  for (int i = 0; i < 17; ++i) {
    std::string pack, packDcx;
    const std::string number = std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10);
    if (!TexturePack({{"NOWLOADING_" + number, 0xFF404040u}}, pack, error) || !InContainer(pack, packDcx, error)) {
      return false;
    }
    files.push_back({1, u"/menu/" + Wide(number) + u".tpf.dcx", packDcx});
  }
  // The menu layouts: the fade layout, whose dialog "fade" is a plate over the whole
  // screen that its class draws in the fade colour; and the menu layout, one dialog
  // holding nothing (the menu-rectangle variant adds the dialog "rect", one filled
  // rectangle at (100, 100, 300, 200)).
  std::string menuLayout =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "control st Static\n"
      "dialog screen n st 0 0 1280 720 0 0 0 0 0\n";
  // The logo screen: the publisher's, the developer's and the physics kit's logo, one
  // filled rectangle each in the middle of the screen.
  menuLayout +=
      "shape logo0 MonoRect i16:440 i16:260 i16:840 i16:460 u8:1 pad:2 u8:1 i32:0 col:FFC0C0C0\n"
      "shape logo1 MonoRect i16:440 i16:260 i16:840 i16:460 u8:1 pad:2 u8:1 i32:0 col:FF8080FF\n"
      "shape logo2 MonoRect i16:440 i16:260 i16:840 i16:460 u8:1 pad:2 u8:1 i32:0 col:FFFFC040\n"
      "dialog logo n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object logo_ORL logo0 st\nobject logo_quorv logo1 st\nobject logo_havok logo2 st\n";
  // The title screen, on the right of the screen: the title logo, the press-start line,
  // the six items (texts 40 apart, menu-other bank 77's 90002 to 90007) and the cursor
  // (a gold bar behind the item it is on, placed on the item's "cursor<n>_0").
  menuLayout +=
      "shape tlogo MonoRect i16:820 i16:80 i16:1220 i16:200 u8:1 pad:2 u8:1 i32:0 col:FFB09060\n"
      "shape tpress MonoRect i16:900 i16:560 i16:1140 i16:590 u8:1 pad:2 u8:1 i32:0 col:FFFFFFFF\n"
      "shape tcursor MonoRect i16:880 i16:296 i16:1160 i16:334 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
      "dialog title n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object cursor tcursor st\nobject Title03 tlogo st\nobject text_press_start_button tpress st\n"
      "object button0_0 n st\nobject button1_0 n st\n";
  for (int item = 2; item <= 7; ++item) {
    const std::string n = std::to_string(item);
    const int top = 300 + 40 * (item - 2);
    menuLayout += "shape tb" + n + " Text i16:900 i16:" + std::to_string(top) + " i16:1140 i16:" +
                  std::to_string(top + 30) + " u8:24 u8:0 u16:0 i32:0 col:FFF0F0F0 u16:5 u8:10 u8:1 i32:0 u32:77 u32:" +
                  std::to_string(90000 + item) + "\n" + "shape tc" + n +
                  " Null i16:880 i16:" + std::to_string(top - 4) + " i16:1160 i16:" + std::to_string(top + 34) + "\n" +
                  "object button" + n + "_0 tb" + n + " st\nobject cursor" + n + "_0 tc" + n + " st\n";
  }
  // The general message dialog: its owner "general" holds one nested box per dialog
  // type (1 to 10, each the record "genbox" over the whole screen): a dark plate with the
  // body text, two button texts, the cursor (a bronze bar behind the chosen button) and
  // the number.
  menuLayout +=
      "shape gbg MonoRect i16:340 i16:250 i16:940 i16:470 u8:1 pad:2 u8:1 i32:0 col:FF202840\n"
      "shape gcur MonoRect i16:410 i16:405 i16:630 i16:445 u8:1 pad:2 u8:1 i32:0 col:FF806020\n"
      "shape gmsg Text i16:380 i16:280 i16:900 i16:380 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:1 u8:0 u8:2 i32:0 u32:255\n"
      "shape gnum Text i16:600 i16:380 i16:680 i16:405 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:10 u8:2 i32:0 u32:255\n"
      "shape gb0 Text i16:420 i16:410 i16:620 i16:440 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:10 u8:2 i32:0 u32:255\n"
      "shape gb1 Text i16:660 i16:410 i16:860 i16:440 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:10 u8:2 i32:0 u32:255\n"
      "shape gc0 Null i16:410 i16:405 i16:630 i16:445\n"
      "shape gc1 Null i16:650 i16:405 i16:870 i16:445\n"
      "shape gnest Dialog i16:0 i16:0 i16:1280 i16:720 u16:3 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "dialog genbox n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object R03_bg gbg st\nobject cursor gcur st\nobject text_message gmsg st\nobject text_number gnum st\n"
      "object text_button0_0 gb0 st\nobject text_button0_1 gb1 st\n"
      "object cursor_button0_0 gc0 st\nobject cursor_button0_1 gc1 st\n"
      "dialog general n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int type = 1; type <= 10; ++type) menuLayout += "object type" + std::to_string(type) + " gnest st\n";
  // The heads-up display (dialogs 5 to 20): the root "f20" with the HP bars (red) and
  // stamina bars (green) over their plates, the item and spell names, nineteen state
  // icons with their durability overlays, the two boss and eight enemy gauge slots and the
  // six equipment shortcut boxes (their records; the right weapon's ends in a full-width
  // r); and the floating gauge "f21-00" over other players, seven slots under its host.
  {
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    // Thin bars (the plates and end caps draw nothing) so that the scene stays visible
    // around them.
    menuLayout += rect("hhp0", 60, 40, 460, 46, "FF802020") + rect("hhp1", 60, 40, 460, 46, "FFE03030") +
                  rect("hhp2", 60, 40, 460, 46, "FF301010") + "shape hplate Null i16:56 i16:38 i16:464 i16:48\n" +
                  rect("hsp0", 60, 50, 460, 54, "FF208020") + rect("hsp1", 60, 50, 460, 54, "FF30E030") +
                  rect("hsp2", 60, 50, 460, 54, "FF103010") + "shape hsplate Null i16:56 i16:48 i16:464 i16:56\n" +
                  "shape hcap Null i16:460 i16:38 i16:466 i16:48\n"
                  "shape hscap Null i16:460 i16:48 i16:466 i16:56\n"
                  "shape hitem Text i16:1000 i16:640 i16:1240 i16:660" + text +
                  "shape hmagic Text i16:1000 i16:600 i16:1240 i16:620" + text +
                  "shape hicon Null i16:0 i16:0 i16:32 i16:32\n" +
                  nest("hboss0", 340, 620, 940, 650, 6) + nest("hboss1", 340, 580, 940, 610, 6) +
                  nest("hsight", 620, 350, 660, 370, 16) + nest("hcond", 400, 100, 880, 130, 17) +
                  nest("hstate", 40, 64, 200, 96, 18) + nest("hsoul", 1000, 680, 1240, 710, 19);
    for (int i = 0; i < 8; ++i) menuLayout += nest("henemy" + std::to_string(i), 0, 0, 60, 8, 7);
    const char* const cuts[] = {"F20-00_magic", "F20-00_item", "F20-00_arms_l", "F20-00_arms_\xEF\xBD\x92",
                                "F20-00_arrow_l", "F20-00_arrow_r"};
    // The six boxes in a row above the talk window's place, each 56 pixels square with its
    // weapon category's line under it, far enough apart that a name of some twenty letters
    // fits.
    for (int i = 0; i < 6; ++i) {
      const int left = 40 + 150 * i;
      menuLayout += nest("hcut" + std::to_string(i), left, 480, left + 56, 536, 8 + i);
    }
    menuLayout += "dialog f20 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object plate_hp hplate st\nobject bar_2_hp hhp2 st\nobject bar_0_hp hhp0 st\nobject bar_1_hp hhp1 st\n"
                  "object plate_hp1 hplate st\nobject HP_endbar hcap st\n"
                  "object plate_sp hsplate st\nobject bar_2_sp hsp2 st\nobject bar_0_sp hsp0 st\nobject bar_1_sp hsp1 st\n"
                  "object SP_endbar hscap st\n"
                  "object text_item_name hitem st\nobject text_magic_name hmagic st\n";
    for (int i = 0; i < 19; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      menuLayout += "object icon_state" + n + " hicon st\nobject icon_broke_" + n + " hicon st\n";
    }
    menuLayout += "object F20_boss_HP0 hboss0 st\nobject F20_boss_HP1 hboss1 st\n";
    for (int i = 0; i < 8; ++i) menuLayout += "object enemy_HP" + std::to_string(i) + " henemy" + std::to_string(i) + " st\n";
    for (int i = 0; i < 6; ++i) menuLayout += std::string("object ") + cuts[i] + " hcut" + std::to_string(i) + " st\n";
    menuLayout += "object F20_LockCursor hsight st\nobject F20_state_abnormal hcond st\nobject F20-02 hstate st\n"
                  "object soul_param hsoul st\n";
    // The four resistance-gauge bars down the left under the stamina bar, each holding
    // the bar dialog (20) that the "f20" script makes in it.
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      menuLayout += nest("habar" + n, 60, 70 + 24 * i, 300, 90 + 24 * i, 20) + "object F20_state_abnormal_bar_" + n +
                    " habar" + n + " st\n";
    }
    menuLayout += rect("hbbar", 0, 16, 600, 28, "FFC02020") + "shape hbtext Text i16:0 i16:0 i16:600 i16:16" + text +
                  "dialog F20_boss_HP n st 0 0 600 30 65535 65535 65535 65535 65535\n"
                  "object text_boss_name hbtext st\nobject text_param_damage hbtext st\n"
                  "object HP_bar0 hbbar st\nobject HP_bar1 hbbar st\nobject HP_bar2 hbbar st\n" +
                  rect("hebar", 0, 0, 60, 8, "FFC02020") + "shape hetext Text i16:0 i16:-16 i16:60 i16:0" + text +
                  "dialog enemy_HP n st 0 0 60 8 65535 65535 65535 65535 65535\n"
                  "object text_param_damage hetext st\nobject HP_bar0 hebar st\nobject HP_bar1 hebar st\n" +
                  rect("hcbox", 0, 0, 56, 56, "FF404040") + "shape hctext Text i16:36 i16:36 i16:56 i16:56" + text +
                  "shape hccate Text i16:0 i16:58 i16:140 i16:78" + text + "shape hcicon Null i16:4 i16:4 i16:52 i16:52\n";
    for (const char* c : cuts) {
      menuLayout += std::string("dialog ") + c + " n st 0 0 56 56 65535 65535 65535 65535 65535\n" +
                    "object icon_plate_0 hcbox st\nobject icon hcicon st\nobject text hctext st\n"
                    "object FE_key_black hicon st\nobject plate_black hicon st\nobject F20_icon_overweight hicon st\n"
                    "object arrow_number_pleat_R hicon st\nobject arrow_number_pleat_L hicon st\n"
                    "object text_arrow_number00 hctext st\nobject text_arrow_number01 hctext st\n"
                    "object text_wepCate hccate st\n";
    }
    menuLayout += rect("hfbar", 0, 12, 100, 20, "FF3080E0") + "shape hftext Text i16:0 i16:0 i16:100 i16:12" + text +
                  "dialog f21-00 n st 0 0 100 20 65535 65535 65535 65535 65535\n"
                  "object text_param_name hftext st\nobject text_param_name2 hftext st\n"
                  "object bar_0_hp hfbar st\nobject bar_1_hp hfbar st\n" +
                  nest("hfloat", 0, 0, 100, 20, 14) +
                  "dialog floating n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    for (int i = 0; i < 7; ++i) menuLayout += "object gauge" + std::to_string(i) + " hfloat st\n";
    // The lock-on sight (16, a frame the sight places over the target), the condition
    // notice (17), the player state (18) and the soul counter (19).
    menuLayout += rect("hscur", 0, 0, 40, 20, "FFE0E0E0") + "shape hctext2 Text i16:0 i16:0 i16:480 i16:30" + text +
                  "shape hstone Null i16:0 i16:0 i16:16 i16:16\n" +
                  "shape hsoultext Text i16:120 i16:0 i16:240 i16:30" + text +
                  "shape hgaintext Text i16:0 i16:0 i16:120 i16:30" + text +
                  "dialog F20_LockCursor n st 0 0 40 20 65535 65535 65535 65535 65535\nobject cursor hscur st\n"
                  "dialog F20_state_abnormal n st 0 0 480 30 65535 65535 65535 65535 65535\n"
                  "object text_intrusion hctext2 st\n"
                  "dialog F20-02 n st 0 0 160 32 65535 65535 65535 65535 65535\nobject icon_stone hstone st\n"
                  "dialog soul_param n st 0 0 240 30 65535 65535 65535 65535 65535\n"
                  "object text_param_soul hsoultext st\nobject text_param_getsoul hgaintext st\n";
    // One resistance-gauge bar (20): its icon, the gauge (purple over its dark trail), the
    // scale, the plate and the end cap.
    menuLayout += rect("habfill", 24, 6, 224, 14, "FFA040C0") + rect("habtrail", 24, 6, 224, 14, "FF402050") +
                  "shape habicon Null i16:0 i16:0 i16:20 i16:20\nshape habplate Null i16:22 i16:4 i16:226 i16:16\n"
                  "shape habcap Null i16:224 i16:4 i16:228 i16:16\n"
                  "dialog F20_abnormal_bar n st 0 0 240 20 65535 65535 65535 65535 65535\n"
                  "object plate_ab habplate st\nobject bar_memori habplate st\nobject bar_0_ab habtrail st\n"
                  "object bar_1_ab habfill st\nobject ab_endbar habcap st\nobject icon habicon st\n";
    // The autosave icon's dialog "r08" (21) of the common "SaveIcon" system, whose object
    // holds the icon (22, a small gold square) that turns while a save runs.
    menuLayout += nest("r08nest", 1200, 600, 1240, 640, 22) + rect("r08box", 8, 8, 32, 32, "FFE0B040") +
                  "dialog r08 n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject F20_autosave_icon r08nest st\n"
                  "dialog F20_autosave_icon n st 0 0 40 40 65535 65535 65535 65535 65535\nobject icon r08box st\n"
                  "scene F20_autosave 60\n";
    for (const char* scene : {"F20_open_eneny_HP", "F20_close_eneny_HP", "F20_arms_r_change", "F20_arms_l_change",
                              "F20_item_change", "F20_magic_change", "F20_arms_r_off", "F20_arms_l_off",
                              "F20_arrow_r_change", "F20_arrow_l_change", "F20_state_abnormal", "F20_LockCursor_open",
                              "F20_LockCursor_close", "F20_open_soul_param"}) {
      menuLayout += std::string("scene ") + scene + " 10\n";
    }
    for (int i = 0; i < 4; ++i) {
      menuLayout += "scene F20_open_abnormal_bar_" + std::to_string(i) + " 10\nscene F20_move_abnormal_bar_1" +
                    std::to_string(i) + " 10\n";
    }
  }
  // The messages on screen. The talk window "f04_talk" (a dark box low on the screen with
  // the line and a small next-page mark) and the choice list "f04_list" of four rows at
  // the right (a row's text, its grey cover and its cursor cell; the cursor a bronze bar);
  // the caption "f24_caption"; the text effect "f23_te" with the seventeen kinds' objects,
  // the map name's holding the announcement "f23_mapname" (the sample area's graphic
  // "mapname_10_00_0" and the place text); the recall panel "f22_recall" with its two
  // notice panels; the briefing "f16_briefing". Nested dialogs name their records by
  // position, counted here.
  {
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    auto box = [](const std::string& id, int l, int t, int r, int b) {
      return "shape " + id + " Null i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + "\n";
    };
    auto words = [&text](const std::string& id, int l, int t, int r, int b) {
      return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + text;
    };
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; ++at) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // The records in the order below: f04_talk, f04_list, f24_caption, f23_te,
    // f23_mapname, f22_recall, f22_sos, f22_intrusion, f16_briefing.
    const int mapNameRecord = dialogs + 4, sosRecord = dialogs + 6, intrusionRecord = dialogs + 7;
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    menuLayout += rect("f04bg", 240, 560, 1040, 680, "C0101018") + words("f04txt", 260, 575, 1020, 660) +
                  rect("f04icon", 1000, 650, 1016, 666, "FFC0A040") + rect("f04lbg", 880, 300, 1200, 470, "E0101018") +
                  rect("f04cur", 885, 305, 1195, 345, "FF806020") + box("f04bar", 1190, 300, 1200, 470);
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      const int top = 305 + 40 * r;
      menuLayout += words("f04row" + n, 900, top + 5, 1180, top + 35) + box("f04cell" + n, 885, top, 1195, top + 40) +
                    rect("f04grey" + n, 885, top, 1195, top + 40, "80000000");
    }
    menuLayout += words("f24txt", 200, 620, 1080, 660) + box("f23obj", 340, 300, 940, 400) +
                  nest("f23nest", 340, 300, 940, 400, mapNameRecord) + rect("f23name", 440, 320, 840, 360, "FF304060") +
                  words("f23sub", 440, 362, 840, 392) + nest("f22sosnest", 40, 200, 440, 230, sosRecord) +
                  nest("f22intnest", 40, 240, 440, 270, intrusionRecord) + words("f22txt", 40, 200, 440, 230) +
                  words("f16txt", 240, 200, 1040, 500);
    menuLayout += "dialog f04_talk" + whole + "object plate f04bg st\nobject text_message f04txt st\n" +
                  "object icon_nextpage f04icon st\n" + "dialog f04_list" + whole +
                  "object plate f04lbg st\nobject cursor f04cur st\nobject scrollbar f04bar st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object button" + n + "_0 f04row" + n + " st\nobject grayout_drop" + n + " f04grey" + n +
                    " st\nobject cursor" + n + "_0 f04cell" + n + " st\n";
    }
    menuLayout += "dialog f24_caption" + whole + "object text_message f24txt st\n" + "dialog f23_te" + whole;
    for (const char* kind : {"F23_DemonDestroy", "F23_YouDied", "F23_YouRevived", "F23_YouRegained",
                             "F23_TargetDestroyed", "F23_YouDide_phantom", "F23_BlackPhantomDestroy", "F23_MagicRevived",
                             "F23_RingRevived", "F23_RingCurseRevived", "F23_Congratulations", "F23_Bonfire",
                             "F23_GetHumanity", "F23_YouWin", "F23_YouLose", "F23_Draw"}) {
      menuLayout += std::string("object ") + kind + " f23obj st\n";
    }
    menuLayout += "object F23_MapName f23nest st\n"
                  "dialog f23_mapname" + whole + "object mapname_10_00_0 f23name st\nobject subtext f23sub st\n" +
                  "dialog f22_recall" + whole + "object F22_SOSrecall f22sosnest st\nobject F22_intrusion f22intnest st\n" +
                  "dialog f22_sos" + whole + "object text_SOSrecall f22txt st\n" + "dialog f22_intrusion" + whole +
                  "object text_intrusion f22txt st\n" + "dialog f16_briefing" + whole + "object text f16txt st\n";
    for (const char* scene : {"F22", "F23_open_MapName", "F23_close_MapName"}) {
      menuLayout += std::string("scene ") + scene + " 20\n";
    }
  }
  // The information box "f10_info" (a dark plate in the middle of the screen with its
  // title line and a body of three lines) and the layouts its nested dialogs are made of:
  // the body "F10_MultiLine", each line's set "F10_LineSet" and the three line kinds (a
  // text; a text with an icon; an item's name, count, icon and weight).
  {
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    auto words = [&text](const std::string& id, int l, int t, int r, int b) {
      return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + text;
    };
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // The records in the order below: f10_info, F10_MultiLine, F10_LineSet and the three
    // line kinds.
    const int bodyRecord = dialogs + 1, setRecord = dialogs + 2, lineRecord = dialogs + 3;
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    const std::string line = " n st 0 0 640 40 65535 65535 65535 65535 65535\n";
    menuLayout += rect("f10bg", 320, 220, 960, 460, "E0101018") + nest("f10title", 340, 230, 940, 270, setRecord) +
                  nest("f10body", 340, 290, 940, 410, bodyRecord);
    for (int i = 0; i < 3; ++i) menuLayout += nest("f10line" + std::to_string(i), 0, 40 * i, 600, 40 * i + 40, setRecord);
    for (int k = 0; k < 3; ++k) menuLayout += nest("f10kind" + std::to_string(k), 0, 0, 600, 40, lineRecord + k);
    menuLayout += words("f10txt", 0, 5, 600, 35) + words("f10itxt", 40, 5, 600, 35) +
                  "shape f10icon Null i16:0 i16:4 i16:32 i16:36\n" + words("f10num", 420, 5, 480, 35) +
                  words("f10w", 500, 5, 560, 35) + words("f10kg", 560, 5, 600, 35);
    menuLayout += "dialog f10_info" + whole + "object plate f10bg st\nobject title f10title st\nobject body f10body st\n" +
                  "dialog F10_MultiLine" + line + "object line00 f10line0 st\nobject line01 f10line1 st\n" +
                  "object line02 f10line2 st\n" + "dialog F10_LineSet" + line +
                  "object F10_text_line_00 f10kind0 st\nobject F10_text_line_01 f10kind1 st\n" +
                  "object F10_text_line_02 f10kind2 st\n" + "dialog F10_text_line_00" + line + "object text f10txt st\n" +
                  "dialog F10_text_line_01" + line + "object text f10itxt st\nobject icon f10icon st\n" +
                  "dialog F10_text_line_02" + line +
                  "object text_name f10itxt st\nobject text_num f10num st\nobject icon f10icon st\n"
                  "object text_weight f10w st\nobject text_kg f10kg st\n";
  }
  if (g_variant == SampleVariant::kMenuRectangle) {
    menuLayout +=
        "shape box MonoRect i16:100 i16:100 i16:300 i16:200 u8:1 pad:2 u8:1 i32:0 col:FF20C040\n"
        "dialog rect box st 0 0 1280 720 0 0 0 0 0\n";
    // A yes/no box, the key guide and the one-line help over it (drawn as nothing); the
    // help's box is narrower than its line (19 letters, 85 units in the 10-point font),
    // so that the line pans.
    menuLayout += "shape line Text i16:0 i16:600 i16:1280 i16:640 u8:24 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 "
                  "i32:0 u32:255\n"
                  "shape hline Text i16:0 i16:640 i16:60 i16:680 u8:24 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 "
                  "i32:0 u32:255\n"
                  "shape yes Null i16:500 i16:300 i16:600 i16:340\n"
                  "shape no Null i16:700 i16:300 i16:800 i16:340\n"
                  "dialog yesno n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor n st\nobject yes yes st\nobject no no st\n"
                  "dialog keyguide n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object text_key-guide line st\n"
                  "dialog linehelp n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object text_help hline st\n";
    // A slider drawn as nothing, its knob "slider" 20 wide on its track "move" from 100
    // to 300, and the two arrows of an arrow dialog.
    menuLayout += "shape strack Null i16:100 i16:500 i16:300 i16:510\n"
                  "shape sknob Null i16:100 i16:495 i16:120 i16:515\n"
                  "dialog slider n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object slider sknob st\nobject move strack st\n"
                  "dialog arrows n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object arrow_left sknob st\nobject arrow_right sknob st\n";
    // The icon atlas with the icons 7 and 42 (sprites of two cells of the first texture)
    // and an item-select object that shows the icon of its id (all drawn transparent).
    menuLayout += "control itemsel ZarnMenuDlgObjItemSelect\n"
                  "shape icon7 Sprite i16:0 i16:0 i16:32 i16:32 i16:64 i16:0 i16:96 i16:32 u16:0 u8:0 u8:0 i32:0 "
                  "col:00FFFFFF\n"
                  "shape icon42 Sprite i16:0 i16:0 i16:32 i16:32 i16:0 i16:32 i16:32 i16:64 u16:0 u8:0 u8:0 i32:0 "
                  "col:00FFFFFF\n"
                  "shape iconbox Sprite i16:400 i16:480 i16:432 i16:512 i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 "
                  "col:00FFFFFF\n"
                  // "DIALOG_" and the atlas's Japanese name, in UTF-8.
                  "dialog DIALOG_\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x80\xE3\x82\xA4"
                  "\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object EquIcon_0007 icon7 st\nobject EquIcon_0042 icon42 st\n"
                  "object EquIcon_2101 icon7 st\nobject EquIcon_2102 icon42 st\n"
                  "dialog icons n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object icon iconbox itemsel\n";
    // A news ticker: a scrolling text of 30 letters (125 units in the 10-point font) in a
    // box 60 wide, its scroll setting 10 (one unit an update); drawn transparent.
    menuLayout += "control scroller DmeCtrlScrollText\n"
                  "shape tick ScrollText i16:100 i16:560 i16:160 i16:580 u8:24 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 "
                  "u8:0 i32:0 str:Travellers_rest_at_the_bonfire i16:0 i16:0 i16:0 i16:0 u16:10 u16:0\n"
                  "dialog ticker n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object news tick scroller\n";
    // A 2 x 3 button group drawn as nothing: the object "cursor", a button per position
    // and the cursor positions, 100 apart.
    menuLayout += "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
                  "dialog buttons n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor cur st\n";
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) {
        const std::string at = std::to_string(row) + "_" + std::to_string(column);
        menuLayout += "shape p" + at + " Null i16:" + std::to_string(column * 100) + " i16:" + std::to_string(row * 100) +
                      " i16:" + std::to_string(column * 100 + 50) + " i16:" + std::to_string(row * 100 + 50) + "\n" +
                      "object button" + at + " cur st\n" + "object cursor" + at + " p" + at + " st\n";
      }
    }
  }
  // The item-get display "f25-00" (its dialog index follows those before it): eight
  // plates down the right of the screen, each a line set whose third line holds the
  // item's name, count and icon.
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    for (int i = 0; i < 8; ++i) menuLayout += nest("igplate" + std::to_string(i), 880, 160 + 44 * i, 1240, 200 + 44 * i, dialogs + 1);
    menuLayout += "dialog f25-00 n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    for (int i = 0; i < 8; ++i) menuLayout += "object F25_item" + std::to_string(i) + " igplate" + std::to_string(i) + " st\n";
    menuLayout += nest("igline", 0, 0, 360, 40, dialogs + 2) +
                  "dialog F25_plate n st 0 0 360 40 65535 65535 65535 65535 65535\nobject line00 igline st\n" +
                  "shape igtext Text i16:0 i16:0 i16:360 i16:40" + text + nest("igitem", 0, 0, 360, 40, dialogs + 3) +
                  "dialog F25_line n st 0 0 360 40 65535 65535 65535 65535 65535\n"
                  "object F25_text_line_00 igtext st\nobject F25_text_line_01 igtext st\nobject F25_text_line_02 igitem st\n" +
                  "shape igname Text i16:40 i16:8 i16:300 i16:32" + text + "shape ignum Text i16:300 i16:8 i16:360 i16:32" +
                  text + "shape igicon Null i16:0 i16:4 i16:32 i16:36\n" +
                  "dialog F25_item n st 0 0 360 40 65535 65535 65535 65535 65535\n"
                  "object text_name igname st\nobject text_num ignum st\nobject icon igicon st\n";
  }
  // An event's gift "f25_gift" (the line of the item, its weight and message above the
  // plates) and the map-action prompt: the host "f03_action" over the lower middle of the
  // screen with its prompt "F03_action_prompt" (the grey-out, the message and the
  // key-guide line).
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    menuLayout += "shape gfname Text i16:920 i16:100 i16:1140 i16:130" + text + "shape gfweight Text i16:1140 i16:100 "
                  "i16:1240 i16:130" + text + "shape gfmsg Text i16:920 i16:130 i16:1240 i16:150" + text +
                  "shape gficon Null i16:880 i16:100 i16:912 i16:132\n"
                  "dialog f25_gift n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object text_name gfname st\nobject text_weight gfweight st\nobject text_message gfmsg st\n"
                  "object icon gficon st\n" +
                  "shape manest Dialog i16:340 i16:560 i16:940 i16:620 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "dialog f03_action n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject F03_action manest st\n"
                  "shape magray MonoRect i16:0 i16:0 i16:600 i16:60 u8:1 pad:2 u8:1 i32:0 col:80000000\n"
                  "shape mamsg Text i16:20 i16:5 i16:580 i16:35" + text + "shape makey Text i16:20 i16:35 i16:580 i16:60" +
                  text +
                  "dialog F03_action_prompt n st 0 0 600 60 65535 65535 65535 65535 65535\n"
                  "object F03_grayout magray st\nobject text_message mamsg st\nobject text_key-guide makey st\n";
  }
  // The profile selection (the load game's list): the scene "profile" (nothing of its
  // own on screen), the list "plist" with four rows ("T01_profile", each a dark plate with
  // the name, level, place and the play time's hours, minutes and seconds) beside their
  // face previews ("SYSTEX_MENU_PROF00".."03" under their black plates), and the cursor
  // (a gold bar on the row's "cursor<n>_0").
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    menuLayout += "dialog profile n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "shape pcursor MonoRect i16:300 i16:96 i16:1000 i16:204 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
                  "dialog plist n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor pcursor st\nobject scrollbar n st\n";
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      const int top = 100 + 120 * i;
      const std::string t = std::to_string(top), b = std::to_string(top + 100);
      menuLayout += "shape prow" + n + " Dialog i16:460 i16:" + t + " i16:980 i16:" + b + " u16:" +
                    std::to_string(dialogs + 2) + " u8:0 u8:0 i32:0 col:FFFFFFFF\n" + "shape pface" + n +
                    " MonoRect i16:320 i16:" + t + " i16:420 i16:" + b + " u8:1 pad:2 u8:1 i32:0 col:FF000000\n" +
                    "shape pcur" + n + " Null i16:300 i16:" + std::to_string(top - 4) + " i16:1000 i16:" +
                    std::to_string(top + 104) + "\n" + "object button" + n + "_0 prow" + n + " st\nobject cursor" + n +
                    "_0 pcur" + n + " st\nobject SYSTEX_MENU_PROF0" + n + " pface" + n + " st\nobject black_pleat_face" +
                    n + " pface" + n + " st\n";
    }
    menuLayout += "shape pplate MonoRect i16:0 i16:0 i16:520 i16:100 u8:1 pad:2 u8:1 i32:0 col:FF302820\n"
                  "shape pname Text i16:20 i16:10 i16:400 i16:40" + text + "shape plevel Text i16:400 i16:10 i16:500 i16:40" +
                  text + "shape pblock Text i16:20 i16:55 i16:300 i16:90" + text +
                  "shape phour Text i16:320 i16:55 i16:380 i16:90" + text + "shape pmin Text i16:390 i16:55 i16:440 i16:90" +
                  text + "shape psec Text i16:450 i16:55 i16:500 i16:90" + text +
                  "dialog T01_profile n st 0 0 520 100 65535 65535 65535 65535 65535\n"
                  "object plate pplate st\nobject text_param_player pname st\nobject text_param_level plevel st\n"
                  "object text_param_block pblock st\nobject text_param_time phour st\nobject text_param_minute pmin st\n"
                  "object text_param_second psec st\n";
  }
  // Character creation: the sheet "t02_sheet" (ten grey rows 50 apart on the left, the
  // cursor a gold bar on the row's "cursor<n>_0", the turning preview's two textures on
  // the right) and, nested in its object "T02_select", the choice list "t02_select" (ten
  // rows with their plates).
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    menuLayout += "shape t02cursor MonoRect i16:80 i16:96 i16:520 i16:134 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
                  "shape t02select Dialog i16:560 i16:80 i16:900 i16:640 u16:" + std::to_string(dialogs + 1) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "shape t02model MonoRect i16:920 i16:80 i16:1240 i16:640 u8:1 pad:2 u8:1 i32:0 col:FF101010\n"
                  "shape t02equip Dialog i16:920 i16:650 i16:1240 i16:700 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "dialog t02_sheet n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor t02cursor st\nobject T02_select t02select st\nobject SYSTEX_MENU_MDL t02model st\n"
                  "object T02_equip_list t02equip st\n";
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(i);
      const int top = 100 + 50 * i;
      menuLayout += "shape t02row" + n + " MonoRect i16:100 i16:" + std::to_string(top) + " i16:500 i16:" +
                    std::to_string(top + 30) + " u8:1 pad:2 u8:1 i32:0 col:FF606060\n" + "shape t02cur" + n +
                    " Null i16:80 i16:" + std::to_string(top - 4) + " i16:520 i16:" + std::to_string(top + 34) + "\n" +
                    "object T02_text_frame_" + n + " t02row" + n + " st\nobject cursor" + n + "_0 t02cur" + n + " st\n";
    }
    menuLayout += "shape t02cursel MonoRect i16:0 i16:0 i16:340 i16:44 u8:1 pad:2 u8:1 i32:0 col:FFC0A040\n"
                  "dialog t02_select n st 0 0 340 560 65535 65535 65535 65535 65535\nobject cursor t02cursel st\n";
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(i);
      const int top = 8 + 55 * i;
      menuLayout += "shape t02plate" + n + " MonoRect i16:10 i16:" + std::to_string(top) + " i16:330 i16:" +
                    std::to_string(top + 40) + " u8:1 pad:2 u8:1 i32:0 col:FF404858\n" + "shape t02sc" + n +
                    " Null i16:0 i16:" + std::to_string(top - 2) + " i16:340 i16:" + std::to_string(top + 42) + "\n" +
                    "object plate" + (i < 10 ? "0" : "") + n + " t02plate" + n + " st\nobject T02_text_frame_short" + n +
                    " t02sc" + n + " st\nobject cursor" + n + "_0 t02sc" + n + " st\n";
    }
    // The equipment list under the preview: one small icon a slot.
    menuLayout += "dialog t02_equip n st 0 0 320 50 65535 65535 65535 65535 65535\n";
    const char* const icons[] = {"button1_0", "button0_0", "button1_1", "button0_1", "button1_2", "button1_4",
                                 "button1_3", "button1_5", "button2_0", "button2_1", "button2_2", "button2_3",
                                 "button2_4", "button2_5", "button0_2", "button0_3", "button0_4", "button0_5",
                                 "button0_6"};
    for (int i = 0; i < 19; ++i) {
      const std::string n = std::to_string(i);
      menuLayout += "shape t02icon" + n + " Null i16:" + std::to_string(16 * i) + " i16:0 i16:" +
                    std::to_string(16 * i + 16) + " i16:16\nobject " + icons[i] + " t02icon" + n + " st\n";
    }
  }
  // The face editor "t03_faceedit": its ten rows down the left (the cursor a gold bar on
  // the row's "cursor<n>_0") beside the preview's place.
  menuLayout += "shape t03cursor MonoRect i16:80 i16:76 i16:460 i16:114 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
                "dialog t03_faceedit n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject cursor t03cursor st\n";
  for (int i = 0; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    const int top = 80 + 50 * i;
    menuLayout += "shape t03row" + n + " MonoRect i16:100 i16:" + std::to_string(top) + " i16:440 i16:" +
                  std::to_string(top + 30) + " u8:1 pad:2 u8:1 i32:0 col:FF505060\n" + "shape t03cur" + n +
                  " Null i16:80 i16:" + std::to_string(top - 4) + " i16:460 i16:" + std::to_string(top + 34) + "\n" +
                  "object plate" + n + " t03row" + n + " st\nobject cursor" + n + "_0 t03cur" + n + " st\n";
  }
  // The start menu "r00-00": the tab row "r00" (four tab cells with their highlights and a
  // cursor), the placement dialog beside it whose scenes open and close the menu and
  // whose two help boxes nest the help strip "R04-02" (the line help and the key guide),
  // and the frames of the in-game menus: the back plate over the whole screen and the
  // title tab with its icon and caption.
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    // "DIALOG_" and the placement dialog's Japanese name, in UTF-8.
    const std::string placement = "DIALOG_\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
    for (int tab = 0; tab < 4; ++tab) {
      const int left = 240 + 200 * tab;
      const std::string n = std::to_string(tab);
      menuLayout += rect("r00cell" + n, left, 80, left + 190, 120, "FF303040") +
                    rect("r00lit" + n, left, 80, left + 190, 120, "FFA08030");
    }
    // The first tab explains itself in the contents help (group 0, item 0, text 10005).
    menuLayout += "control r00help ZarnMenuDlgObjContentsHelpItem i32:0 i32:0 i32:-1 i32:-1 i32:-1 i32:-1 i32:10005\n";
    menuLayout += rect("r00cur", 240, 116, 430, 120, "FFFFFFFF") + "dialog r00" + whole + "object cursor r00cur st\n" +
                  "object help_tab0 r00cell0 r00help\n";
    for (int tab = 0; tab < 4; ++tab) {
      const std::string n = std::to_string(tab);
      menuLayout += "object cursor0_" + n + " r00cell" + n + " st\nobject changeover_" + n + " r00lit" + n + " st\n";
    }
    menuLayout += "shape r04box Dialog i16:240 i16:640 i16:1040 i16:670 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n" +
                  "shape r04key Dialog i16:240 i16:672 i16:1040 i16:700 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n" + rect("r00arrowR", 1050, 80, 1080, 120, "FF808080") +
                  rect("r00arrowL", 200, 80, 230, 120, "FF808080") + "dialog " + placement + whole +
                  "object R04-02 r04box st\nobject R04-03 r04key st\nobject category_right r00arrowR st\n"
                  "object category_left r00arrowL st\n" +
                  "shape r04text Text i16:0 i16:0 i16:800 i16:28" + text +
                  "dialog R04-02 n st 0 0 800 30 65535 65535 65535 65535 65535\nobject text_help0 r04text st\n" +
                  rect("plate", 0, 0, 1280, 720, "A0000000") + "dialog backplate" + whole + "object plate plate st\n" +
                  "shape r10icon Null i16:60 i16:20 i16:100 i16:60\n" + "shape r10text Text i16:110 i16:20 i16:500 i16:60" +
                  text + "dialog commontab" + whole + "object icon_select r10icon st\nobject text_title r10text st\n";
    // The system menu "i06": five rows down the left with their cursor cells, the cursor
    // and the grey cover of the quit row.
    menuLayout += rect("i06cur", 60, 200, 64, 240, "FFFFFFFF") + rect("i06grey", 60, 360, 460, 400, "80202020");
    for (int r = 0; r < 5; ++r) menuLayout += rect("i06row" + std::to_string(r), 60, 200 + 40 * r, 460, 236 + 40 * r, "FF283040");
    menuLayout += "dialog i06" + whole + "object cursor i06cur st\nobject grayout_loadgame2 i06grey st\n";
    // The status screen "i05": the objects of its two pages.
    menuLayout += "dialog i05" + whole +
                  "object T02-00 i06cur st\nobject T02-03 i06cur st\nobject R02-00 i06cur st\n"
                  "object R02-03 i06cur st\nobject R02-04 i06cur st\n";
    for (int r = 0; r < 5; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object button" + n + "_0 i06row" + n + " st\nobject cursor" + n + "_0 i06row" + n + " st\n";
    }
    // Its reference panel "i05ref": it previews an item's attack values into the menus'
    // player record and shows the first attunement slot's icon and frame.
    menuLayout += "dialog i05ref" + whole + "object icon0_0 i06cur st\nobject icon_frame0_0 i06cur st\n";
    // The sub menu "f07" (three rows, their grey covers and the two texts) beside its
    // placement dialog; the composition screen: the preview "t04" with its list holders,
    // the list "t04list" (five rows) the three lists are made from, the confirmation
    // "t04yesno" and the animated frame.
    const std::string f07placement = "DIALOG_F07\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
    const std::string t04placement = "DIALOG_T04\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
    menuLayout += rect("f07cur", 900, 200, 904, 236, "FFFFFFFF") + "shape f07text Text i16:900 i16:160 i16:1200 i16:190" + text;
    for (int r = 0; r < 3; ++r) {
      menuLayout += rect("f07row" + std::to_string(r), 900, 200 + 40 * r, 1200, 236 + 40 * r, "FF283040");
    }
    menuLayout += "dialog f07" + whole + "object cursor f07cur st\nobject text_load f07text st\nobject text_end f07text st\n";
    for (int r = 0; r < 3; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object button" + n + "_0 f07row" + n + " st\nobject cursor" + n + "_0 f07row" + n +
                    " st\nobject grayout" + n + "_0 f07row" + n + " st\n";
    }
    menuLayout += "dialog " + f07placement + whole + "object frame f07cur st\n";
    menuLayout += OnlineSignAssessLayout(text, whole);
    {
      int dialogs = 0;
      for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
        if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
      }
      menuLayout += OnlineKickRevengeLayout(text, whole, dialogs);
    }
    menuLayout += "shape t04text Text i16:100 i16:80 i16:1180 i16:120" + text + rect("t04box", 100, 140, 600, 600, "FF202830") +
                  "dialog t04" + whole + "object text_message t04text st\nobject list_category t04box st\n"
                  "object list_main t04box st\nobject list_insert t04box st\nobject yesno t04box st\n";
    menuLayout += rect("t04cur", 100, 140, 104, 176, "FFFFFFFF") + rect("t04bar", 600, 140, 610, 600, "FF606060");
    for (int r = 0; r < 5; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "shape t04row" + n + " Text i16:110 i16:" + std::to_string(140 + 40 * r) + " i16:590 i16:" +
                    std::to_string(176 + 40 * r) + text;
    }
    menuLayout += "dialog t04list" + whole + "object cursor t04cur st\nobject scrollbar t04bar st\n";
    for (int r = 0; r < 5; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object button" + n + "_0 t04row" + n + " st\nobject cursor" + n + "_0 t04row" + n + " st\n";
    }
    // The own-message list "t10": five rows with their cursor cells, the cursor and the
    // scroll bar (its open and close scenes are played on the list itself).
    menuLayout += "dialog t10" + whole + "object cursor t04cur st\nobject scrollbar t04bar st\n";
    for (int r = 0; r < 5; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object list" + n + " t04row" + n + " st\nobject list_cursor" + n + "_0 t04row" + n + " st\n";
    }
    menuLayout += rect("t04yes", 500, 620, 600, 660, "FF405060") + rect("t04no", 680, 620, 780, 660, "FF405060") +
                  "dialog t04yesno" + whole + "object cursor t04cur st\nobject cursor_button0_0 t04yes st\n"
                  "object cursor_button0_1 t04no st\n" + "dialog " + t04placement + whole + "object frame t04box st\n";
    // The contents help "r05": the help cursor and the pop-up, a nested dialog of the text
    // and its background.
    {
      int at = 0;
      for (std::size_t k = 0; (k = menuLayout.find("dialog ", k)) != std::string::npos; k += 7) {
        if (k == 0 || menuLayout[k - 1] == '\n') ++at;
      }
      menuLayout += rect("r05cur", 0, 0, 10, 10, "80FFFFFF") + rect("r05bg", 0, 0, 300, 60, "E0101018") +
                    "shape r05text Text i16:10 i16:10 i16:290 i16:50" + text +
                    "shape r05pop Dialog i16:0 i16:0 i16:300 i16:60 u16:" + std::to_string(at + 1) +
                    " u8:0 u8:0 i32:0 col:FFFFFFFF\n" + "dialog r05" + whole +
                    "object cursor r05cur st\nobject R05_pop_up r05pop st\n" +
                    "scene R05_open_menu 6\nscene R05_close_menu 6\n" +
                    "dialog r05box n st 0 0 300 60 65535 65535 65535 65535 65535\n" +
                    "object bg r05bg st\nobject text_message r05text st\n";
    }
    // The warp menu "f09": eleven destination rows with their cursor cells, the cursor and
    // the scroll bar; its placement dialog with the open scene.
    menuLayout += rect("f09cur", 700, 160, 704, 196, "FFFFFFFF") + rect("f09bar", 1010, 160, 1020, 600, "FF404040");
    for (int r = 0; r < 11; ++r) menuLayout += rect("f09row" + std::to_string(r), 700, 160 + 40 * r, 1000, 196 + 40 * r, "FF283040");
    menuLayout += "dialog f09" + whole + "object cursor f09cur st\nobject scrollbar f09bar st\n";
    for (int r = 0; r < 11; ++r) menuLayout += "object cursor" + std::to_string(r) + "_0 f09row" + std::to_string(r) + " st\n";
    menuLayout += "dialog DIALOG_F09\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0" + whole +
                  "scene F09_open_menu 6\n";
    // The tendency screen "r11": its controller, the six key stones and the stone pillar,
    // each in three layers (the plain stone, its white and its black), and the placement
    // dialog whose scenes open and close it.
    {
      const std::string qwc = "DIALOG_QWC";
      const std::string dialogWord = "\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
      const char* layerColours[3] = {"FF606060", "FFF0F0F0", "FF101010"};
      std::string stones = "dialog " + qwc + "\xE8\xA6\x81\xE7\x9F\xB3" + dialogWord + whole;
      std::string pillar = "dialog " + qwc + "\xE7\x9F\xB3\xE6\x9F\xB1" + dialogWord + whole;
      for (int layer = 0; layer < 3; ++layer) {
        const std::string l = std::to_string(layer);
        for (int k = 0; k < 6; ++k) {
          const std::string id = "r11stone" + l + std::to_string(k);
          menuLayout += rect(id, 200 + 120 * k, 200, 280 + 120 * k, 280, layerColours[layer]);
          stones += "object keystone" + l + "_" + std::to_string(k) + " " + id + " st\n";
        }
        menuLayout += rect("r11pillar" + l, 600, 320, 680, 600, layerColours[layer]);
        pillar += "object stonepillar" + l + "_0_0 r11pillar" + l + " st\n";
      }
      menuLayout += "dialog r11" + whole + stones + pillar + "dialog DIALOG_I04\xE9\x85\x8D\xE7\xBD\xAE" + dialogWord +
                    whole + "scene I04_open_menu 6\nscene I04_close_menu 6\n";
    }
    // The warp screen's label plate "f09plate": the name of the destinations' region over
    // the list.
    menuLayout += "shape f09label Text i16:700 i16:110 i16:1000 i16:150" + text + "dialog f09plate" + whole +
                  "object block_name f09label st\n";
    // The gesture palette "f15": seven buttons round its middle one and the cursor, and
    // the gesture list "f15list" beside it (GestureMenuLayout).
    menuLayout += GestureMenuLayout(menuLayout, text, whole);
    // The equipment screen: the grid "i02" of slot buttons (seven in the top row, six in
    // the two below), each with its cursor anchor, the cursor and the caption texts; the
    // controller "i02ctl" whose scenes open and close the menu and the list.
    menuLayout += rect("i02cur", 100, 196, 164, 200, "FFFFFFFF") + "dialog i02" + whole +
                  "object cursor i02cur st\n";
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < (r == 0 ? 7 : 6); ++c) {
        const std::string cell = std::to_string(r) + "_" + std::to_string(c);
        const int left = 100 + 80 * c + (r == 0 ? 0 : 40);
        const int top = 200 + 80 * r;
        menuLayout += "shape i02btn" + cell + " Sprite i16:" + std::to_string(left) + " i16:" + std::to_string(top) +
                      " i16:" + std::to_string(left + 64) + " i16:" + std::to_string(top + 64) +
                      " i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n" + "shape i02anc" + cell +
                      " Null i16:" + std::to_string(left) + " i16:" + std::to_string(top) + " i16:" +
                      std::to_string(left + 64) + " i16:" + std::to_string(top + 64) + "\n" + "object button" + cell +
                      " i02btn" + cell + " st\nobject cursor" + cell + " i02anc" + cell + " st\n";
      }
    }
    menuLayout += "shape i02cap Text i16:100 i16:460 i16:600 i16:490" + text + "shape i02name Text i16:100 i16:500 i16:600 i16:530" +
                  text + "object text_category i02cap st\nobject text_item-name i02name st\n" +
                  "dialog i02ctl" + whole + "object frame i02cur st\n";
    // The candidate list "i02list" (its cursors) and the weapon panel "r02wep" beside it
    // (the attack, weight and durability texts).
    menuLayout += "dialog i02list" + whole + "object cursor i02cur st\nobject list_cursor i02cur st\n";
    menuLayout += "dialog r02wep" + whole;
    for (const char* o : {"text_param_name", "text_param_attack_p", "text_param_attack_m", "text_param_attack_p_add",
                          "text_param_weight", "text_param_durable", "text_param_proper_strength"}) {
      menuLayout += std::string("object ") + o + " i02name st\n";
    }
    // The inventory "i01": four rows down the left with their cursor cells, the list
    // cursors and the tab strips' places; its command menu "i01cmd": one row of four
    // command buttons with their cursor cells, the cursor and the two grey covers.
    menuLayout += rect("i01cur", 100, 200, 104, 240, "FFFFFFFF") + "dialog i01" + whole +
                  "object cursor i01cur st\nobject list_cursor i01cur st\nobject sort_cursor i01cur st\n"
                  "object sort_list_cursor i01cur st\nobject tab_select i01cur st\n"
                  "object repository_tab_select i01cur st\nobject repair_tab_select i01cur st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += rect("i01row" + n, 100, 200 + 44 * r, 600, 240 + 44 * r, "FF283040") + "object list" + n +
                    " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n + " st\nobject list_cursor" + n +
                    "_0 i01row" + n + " st\n";
    }
    menuLayout += rect("i01cmdcur", 640, 200, 644, 236, "FFFFFFFF") + rect("i01grey0", 640, 200, 760, 236, "80202020") +
                  rect("i01grey1", 770, 200, 890, 236, "80202020") + "dialog i01cmd" + whole +
                  "object cursor i01cmdcur st\nobject grayout_drop00 i01grey0 st\nobject grayout_drop01 i01grey1 st\n";
    for (int c = 0; c < 4; ++c) {
      const std::string n = std::to_string(c);
      const int left = 640 + 130 * c;
      menuLayout += rect("i01cmd" + n, left, 200, left + 120, 236, "FF304050") + "object button0_" + n + " i01cmd" + n +
                    " st\nobject cursor" + n + "_0 i01cmd" + n + " st\n";
    }
    // The storage box "c07": four rows with their cursor cells and the list cursors.
    menuLayout += "dialog c07" + whole +
                  "object cursor i01cur st\nobject list_cursor i01cur st\nobject sort_cursor i01cur st\n"
                  "object sort_list_cursor i01cur st\nobject tab_select i01cur st\n"
                  "object repository_tab_select i01cur st\nobject repair_tab_select i01cur st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object list" + n + " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n +
                    " st\nobject list_cursor" + n + "_0 i01row" + n + " st\n";
    }
    // The shops "s00" (buy), "s01" (repair) and "s06" (sell): four rows with their cursor cells
    // and the list cursors; the buy shop's header "s00hdr" with the soul and weight texts.
    for (const char* shop : {"s00", "s01", "s06"}) {
      menuLayout += std::string("dialog ") + shop + whole +
                    "object cursor i01cur st\nobject list_cursor i01cur st\nobject sort_cursor i01cur st\n"
                    "object sort_list_cursor i01cur st\nobject tab_select i01cur st\n"
                    "object repository_tab_select i01cur st\nobject repair_tab_select i01cur st\n";
      for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r);
        menuLayout += "object list" + n + " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n +
                      " st\nobject list_cursor" + n + "_0 i01row" + n + " st\n";
      }
    }
    menuLayout += "dialog s00hdr" + whole + "object text_soul i02name st\nobject text_weight i02cap st\n";
    // The upgrade shop "s02": four rows with their cursor cells and the list cursors; its
    // summary panel "s02sum" with the soul, the cost and the first material's counts.
    menuLayout += "dialog s02" + whole +
                  "object cursor i01cur st\nobject list_cursor i01cur st\nobject repair_tab_select i01cur st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object list" + n + " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n +
                    " st\nobject list_cursor" + n + "_0 i01row" + n + " st\n";
    }
    menuLayout += "dialog s02sum" + whole +
                  "object text_soul i02name st\nobject text_cost i02cap st\nobject text_param_item0 i02name st\n"
                  "object text i02cap st\nobject text_has_item0 i02name st\nobject text_item0 i02cap st\n";
    // The level-up screen: the frame "c01" and its list "c01list", eight statistic rows
    // down the left with their cursor cells, the confirm row below them and the two
    // cursors.
    menuLayout += "dialog c01" + whole + "dialog c01list" + whole + "object cursor0 i01cur st\nobject cursor1 i01cur st\n";
    for (int r = 0; r < 8; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += rect("c01row" + n, 100, 120 + 40 * r, 500, 156 + 40 * r, "FF283040") + "object cursor0_" + n +
                    " c01row" + n + " st\n";
    }
    // Each statistic row's arrow pair right of it: the option screens' arrow pair record
    // nested (its record number is known once the layout holds it: filled in below).
    for (int r = 0; r < 8; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "shape c01arrow" + n + " Dialog i16:520 i16:" + std::to_string(123 + 40 * r) + " i16:760 i16:" +
                    std::to_string(153 + 40 * r) + " u16:@C01ARROWS@ u8:0 u8:0 i32:0 col:FFFFFFFF\nobject arrow" + n +
                    "_0 c01arrow" + n + " st\n";
    }
    menuLayout += rect("c01ok", 100, 460, 500, 496, "FF304050") + "object cursor1_0 c01ok st\n";
    // One value line "c01ref" beside the list: its icon, caption and the value before and
    // after one more point in the statistic under the cursor.
    menuLayout += "dialog c01ref" + whole +
                  "object icon i01cur st\nobject text_message i02cap st\nobject text_param_before i02name st\n"
                  "object text_param_after i02name st\n";
    // The preview "c01page" (its values reach the layout through the level-up tags).
    menuLayout += "dialog c01page" + whole;
    // The spell-slot screen: the owner "c05" (its three views, the summary "R02-00" and
    // the holder "C05-00" of the list cursors' dialog "Ins_C05-00"), the spell list
    // "c05list" (four rows, each a row cell "C05_list_slot" with its icon cell, and the
    // caption) and the slot row "c05slot" (sixteen slot frames, each with its icon cell,
    // the cursor and the use line).
    {
      auto recordOf = [&](const std::string& name) {
        int n = 0;
        for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
          if (at != 0 && menuLayout[at - 1] != '\n') continue;
          if (menuLayout.compare(at + 7, name.size() + 1, name + " ") == 0) return n;
          ++n;
        }
        return n;
      };
      auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
        return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
               std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
               " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
      };
      const int iconRecord = recordOf("button_item_select");
      const int first = recordOf("");  // the count so far: the next record's index
      const int cellRecord = first + 2, cursorsRecord = first + 3;
      menuLayout += nest("c05cursors", 100, 200, 600, 440, cursorsRecord) + "dialog c05" + whole +
                    "object C05-00 c05cursors st\nobject R02-00 i06cur st\nobject R02-03 i06cur st\n"
                    "object R02-04 i06cur st\n";
      menuLayout += "dialog c05list" + whole + "object caption i02cap st\nobject scrollbar_bg i06cur st\n";
      for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r);
        menuLayout += nest("c05row" + n, 100, 200 + 60 * r, 600, 250 + 60 * r, cellRecord);
        menuLayout += "object list" + n + " c05row" + n + " st\n";
      }
      menuLayout += nest("c05icon", 0, 0, 80, 50, iconRecord) + "dialog C05_list_slot n st 0 0 500 50 65535 65535 65535 65535 65535\n"
                    "object icon c05icon st\nobject text_param_name i02name st\nobject text_param_slot i02cap st\n"
                    "object text_param_magic_times i02cap st\n";
      menuLayout += "dialog Ins_C05-00 n st 0 0 500 240 65535 65535 65535 65535 65535\nobject list_cursor i06cur st\n"
                    "object cursor i06cur st\n";
      for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r);
        menuLayout += rect("c05cell" + n, 0, 60 * r, 500, 50 + 60 * r, "FF283040") + "object list_cursor0_" + n +
                      " c05cell" + n + " st\nobject cursor" + n + "_0 c05cell" + n + " st\n";
      }
      menuLayout += "dialog c05slot" + whole + "object cursor i06cur st\nobject text_slot_param i02cap st\n";
      for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i);
        const int left = 700 + 60 * (i % 8), top = 100 + 60 * (i / 8);
        menuLayout += nest("c05slot" + n, left, top, left + 50, top + 50, iconRecord) +
                      rect("c05frame" + n, left, top, left + 50, top + 50, "FF606060") + "object button" + n +
                      "_0 c05slot" + n + " st\nobject slot_frame" + n + " c05frame" + n + " st\nobject cursor" + n +
                      "_0 c05frame" + n + " st\n";
      }
    }
    // The ring and goods panel "r02item" of the list's second page (name and caption).
    menuLayout += "dialog r02item" + whole + "object text_param_name i02name st\nobject text_param_caption i02cap st\n";
    // The status panel beside the grid: the twelve frames of the attunement slots.
    menuLayout += "dialog r02" + whole;
    for (int n = 0; n < 12; ++n) {
      const std::string k = std::to_string(n);
      menuLayout += rect("r02frame" + k, 700 + 40 * (n % 6), 200 + 40 * (n / 6), 732 + 40 * (n % 6),
                         232 + 40 * (n / 6), "FF606060") +
                    "object icon_frame0_" + k + " r02frame" + k + " st\n";
    }
    // The icon atlas of the sample's equipment (the menu-rectangle variant has its own,
    // with these icons among its others): the two weapons' icons, cells of the first
    // texture.
    if (g_variant != SampleVariant::kMenuRectangle) {
      menuLayout += "shape i02icon1 Sprite i16:0 i16:0 i16:0 i16:0 i16:64 i16:0 i16:96 i16:32 u16:0 u8:0 u8:0 i32:0 "
                    "col:00FFFFFF\n"
                    "shape i02icon2 Sprite i16:0 i16:0 i16:0 i16:0 i16:0 i16:32 i16:32 i16:64 u16:0 u8:0 u8:0 i32:0 "
                    "col:00FFFFFF\n" + SampleIconAtlasShapes() +
                    "dialog DIALOG_\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x80\xE3\x82\xA4"
                    "\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0" + whole +
                    "object EquIcon_2101 i02icon1 st\nobject EquIcon_2102 i02icon2 st\n" + SampleIconAtlasObjects();
    }
    for (const char* scene : {"R00_open_menutab", "R00_close_menutab", "R00_open_menu", "R00_close_menu",
                              "R10_exchange_open", "R10_exchange_close", "I06_open", "I06_close",
                              "I02_open_menu", "I02_close_menu", "I02_open_list", "I02_close_list",
                              "I01_open_menu", "I01_close_menu", "C08_open", "C08_close", "F07_open", "F07_close",
                              "T04_open", "T04_close", "T10_open", "T10_close", "C05_open", "C05_close"}) {
      menuLayout += std::string("scene ") + scene + " 10\n";
    }
  }
  // The option screens, each a column of rows down the left: the environment options
  // "r01" (fifteen rows, the values as texts), the brightness "t07" (its slider's value,
  // OK and defaults, with its open and close scenes), the key configuration "r13" (ten
  // binding rows, exit and defaults), the PC display settings "r14" (five rows, OK and
  // defaults, the refresh row's cover) and the sound options "r12" (three volume bars, OK
  // and defaults); each with its cursor, a bar over the row it is on.
  {
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    auto rows = [&](const std::string& dialog, int count, bool values) {
      std::string out = "shape " + dialog + "cur MonoRect i16:60 i16:100 i16:64 i16:130 u8:1 pad:2 u8:1 i32:0 col:FFFFFFFF\n";
      for (int r = 0; r < count; ++r) {
        const std::string n = std::to_string(r), top = std::to_string(100 + 36 * r), bottom = std::to_string(130 + 36 * r);
        out += "shape " + dialog + "row" + n + " MonoRect i16:60 i16:" + top + " i16:460 i16:" + bottom +
               " u8:1 pad:2 u8:1 i32:0 col:FF283040\n";
        if (values) out += "shape " + dialog + "val" + n + " Text i16:480 i16:" + top + " i16:700 i16:" + bottom + text;
      }
      out += "dialog " + dialog + whole + "object cursor " + dialog + "cur st\n";
      for (int r = 0; r < count; ++r) {
        const std::string n = std::to_string(r);
        out += "object cursor" + n + "_0 " + dialog + "row" + n + " st\n";
        if (values) out += "object button" + n + "_0 " + dialog + "val" + n + " st\n";
      }
      return out;
    };
    int arrowRecord = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++arrowRecord;
    }
    menuLayout += OptionArrowPairRecord();
    for (std::size_t at = 0; (at = menuLayout.find("@C01ARROWS@", at)) != std::string::npos;) {
      menuLayout.replace(at, 11, std::to_string(arrowRecord));
    }
    menuLayout += rows("r01", 15, true);
    menuLayout += EnvOptionGaugeLayout(arrowRecord);
    menuLayout += rows("t07", 3, false) + "shape t07val Text i16:480 i16:100 i16:700 i16:130" + text +
                  "object button0_0 t07val st\nshape t07arrow Dialog i16:470 i16:100 i16:710 i16:130 u16:" +
                  std::to_string(arrowRecord) + " u8:0 u8:0 i32:0 col:FFFFFFFF\nobject arrow0_0 t07arrow st\n" +
                  "scene T07_open 6\nscene T07_close 6\n";
    menuLayout += rows("r13", 12, false);
    for (int r = 0; r < 10; ++r) menuLayout += "object button" + std::to_string(r) + "_0 r13row" + std::to_string(r) + " st\n";
    menuLayout += KeyOptionHelperLayout();
    menuLayout += rows("r14", 7, false);
    for (int r = 0; r < 5; ++r) menuLayout += "object button" + std::to_string(r) + "_0 r14row" + std::to_string(r) + " st\n";
    menuLayout += "object blackout1_0 r14row1 st\n";
    menuLayout += PcOptionHelperLayout();
    int soundRecord = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++soundRecord;
    }
    menuLayout += SoundOptionBarShapes() + rows("r12", 5, false) + SoundOptionBarObjects();
    // The sound options' frame "r12frame": the screen nested whole in "sound" and the
    // defaults row's note "R12-01" under it.
    menuLayout += "shape r12nest Dialog i16:0 i16:0 i16:1280 i16:720 u16:" + std::to_string(soundRecord) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "shape r12note MonoRect i16:60 i16:560 i16:460 i16:576 u8:1 pad:2 u8:1 i32:0 col:FF6070A0\n"
                  "dialog r12frame" + whole + "object sound r12nest st\nobject R12-01 r12note st\n";
  }
  const std::pair<const char16_t*, std::string> layouts[] = {
      {u"/menu/fade.drb.dcx",
       "shape plate MonoRect i16:0 i16:0 i16:1280 i16:720 u8:1 pad:2 u8:1 i32:0 col:00000000\n"
       "control st Static\n"
       "dialog fade plate st 0 0 1280 720 0 0 0 0 0\n"},
      {u"/menu/menu.drb.dcx", menuLayout}};
  for (const auto& [name, text] : layouts) {
    const MenuLayoutResult layout = WriteMenuLayout(text);
    if (!layout.ok) return Fail(error, "the menu layout: " + layout.error);
    std::string dcx;
    if (!InContainer(std::string(layout.bytes.begin(), layout.bytes.end()), dcx, error)) return false;
    files.push_back({1, name, dcx});
  }
  // The menu scripts of the title, common and in-game menu steps' sections
  // ("menuesd_dlc:/<section>.menuesdbnd"), each a project the steps start by name on their
  // menu systems: the common step's "fade" loads the fade layout and opens its plate; the
  // title's "bg" and the in-game "f20" stay idle; the title's logo "t08-00" ends the logo
  // screen as soon as the flow shows it. The menu-rectangle variant's "r12-00"
  // opens the dialog "rect" of the menu layout.
  std::vector<std::pair<std::u16string, std::string>> common = {
      {u"fade",
       "project \"fade\"\nmap 0\nstate open 0\n"
       "entry External 18 : \"fade\" , \"menu:/fade.drb\" , \"\"\n"
       "entry External 17 : \"fade\"\n"
       "entry External 1 : \"fade\" , \"fade\" , -1 , \"ZarnMenuDlgFadePlate\"\n"}};
  // The general message dialog's script: once a dialog is requested (menu state 17) it
  // opens the owner, makes each nested box a general dialog of its type, shows the one
  // requested and plays the opening; on an answer (21) the closing; once the owner has
  // cleared state 17 (or a caller or a dismiss did) it closes the owner.
  std::string general =
      "project \"r03-00\"\nmap 0\ninitial load\n"
      "state load 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"general\" , \"general\" , -1 , \"ZarnMenuDlgGeneralOwner\"\n"
      "go opened\n"
      "state shown 3\n";
  for (int type = 1; type <= 10; ++type) {
    const std::string t = std::to_string(type);
    general += "entry External 29 : \"general\" , \"type" + t + "\" , \"genbox\" , \"gen" + t +
               "\" , \"ZarnMenuDlgGeneral\"\n" + "entry External 7 : \"gen" + t + "\" , 1004 , " + t + "\n";
  }
  general +=
      "entry External 7 : \"general\" , 8015 , 0\n"
      "entry External 7 : \"general\" , 8016 , 0\n"
      "entry External 7 : \"general\" , 1016 , 0\n"
      "go answered\ngo dropped\n"
      "state closing 4\n"
      "entry External 7 : \"general\" , 1016 , 1\n"
      "go closed\n"
      "state gone 5\n"
      "entry External 4 : \"general\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 17 env1 !=0\n"
      "transition opened shown\nwhen 5 \"general\" env1 !=0\n"
      "transition answered closing\nwhen 1004 17 env1 21 ==\n"
      "transition dropped gone\nwhen 1004 17 env1 ==0\n"
      "transition closed gone\nwhen 1004 17 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  common.push_back({u"r03-00", general});
  // The captions of movies and talk, over everything.
  // The contents help, opened while menu state 67 is set: made, asked to open and reading
  // the pad; back at 0 it goes.
  common.push_back({u"r05-00",
                    "project \"r05-00\"\nmap 0\ninitial load\n"
                    "state load 0\n"
                    "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                    "entry External 17 : \"menu\"\n"
                    "go loaded\n"
                    "state idle 1\ngo asked\n"
                    "state open 2\n"
                    "entry External 1 : \"ContentsHelp\" , \"r05\" , -1 , \"ZarnMenuDlgContentsHelp\"\n"
                    "go opened\n"
                    "state shown 3\n"
                    "entry External 7 : \"ContentsHelp\" , 1016 , 0\n"
                    "entry External 20 : \"ContentsHelp\" , 1\n"
                    "go closed\n"
                    "state gone 4\n"
                    "entry External 4 : \"ContentsHelp\" , 0 , 1\n"
                    "go back\n"
                    "transition loaded idle\nwhen 1\n"
                    "transition asked open\nwhen 1004 67 env1 !=0\n"
                    "transition opened shown\nwhen 5 \"ContentsHelp\" env1 !=0\n"
                    "transition closed gone\nwhen 1004 67 env1 ==0\n"
                    "transition back idle\nwhen 1\n"});
  common.push_back({u"f24-00",
                    "project \"f24-00\"\nmap 0\nstate open 0\n"
                    "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                    "entry External 17 : \"menu\"\n"
                    "entry External 1 : \"caption\" , \"f24_caption\" , -1 , \"ZarnMenuDlgCaption\"\n"});
  // It also opens the button group "buttons" as a "ZarnMenuDlgButtonGroup" and, once it
  // is open, gives it its 2 x 3 grid, menu state 480 for its decisions and activates it;
  // and opens a yes/no box (focused once open) under the key guide and the one-line help,
  // writing their id 41000 every frame.
  if (g_variant == SampleVariant::kMenuRectangle) {
    common.push_back({u"r12-00",
                      "project \"r12-00\"\nmap 0\nstate open 0\n"
                      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                      "entry External 17 : \"menu\"\n"
                      "entry External 1 : \"rect\" , \"rect\" , -1 , \"\"\n"
                      "entry External 1 : \"buttons\" , \"buttons\" , -1 , \"ZarnMenuDlgButtonGroup\"\n"
                      "entry External 1 : \"yesno\" , \"yesno\" , -1 , \"ZarnMenuDlgYesNoMsgbox\"\n"
                      "entry External 1 : \"keyguide\" , \"keyguide\" , -1 , \"ZarnMenuDlgKeyGuide\"\n"
                      "entry External 1 : \"linehelp\" , \"linehelp\" , -1 , \"ZarnMenuDlgOneLineHelp\"\n"
                      "go opened\n"
                      "state ready 1\n"
                      "entry External 7 : \"buttons\" , 3004 , 2\n"
                      "entry External 7 : \"buttons\" , 3005 , 3\n"
                      "entry External 7 : \"buttons\" , 3006 , 480\n"
                      "entry External 20 : \"buttons\" , 1\n"
                      "entry External 2 : \"yesno\" , 1\n"
                      "while External 1004 : 79 , 41000\n"
                      "while External 1004 : 78 , 41000\n"
                      "transition opened ready\n"
                      "when 5 \"buttons\" env1 !=0\n"});
    // The environment option's system holds the news ticker, the slider, the arrows and the
    // item icon over the icon atlas: each fresh press of right (menu input 145) moves the slider on by a
    // third of its range, 0, 33, 66, 99, the arrows show the ways left (right only at 0,
    // both between, left only at the end) and the icon shows icon 7, 42, then the icon 3
    // the atlas lacks and no icon (-1).
    std::string slider =
        "project \"r01-00\"\nmap 0\nstate open 0\n"
        "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
        "entry External 17 : \"menu\"\n"
        "entry External 1 : \"slider\" , \"slider\" , -1 , \"ZarnMenuDlgSlider\"\n"
        "entry External 1 : \"arrows\" , \"arrows\" , -1 , \"ZarnMenuDlgArrowShow\"\n"
        "entry External 1 : \"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , "
        "\"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , -1 , \"\"\n"
        "entry External 1 : \"icons\" , \"icons\" , -1 , \"\"\n"
        "entry External 1 : \"ticker\" , \"ticker\" , -1 , \"\"\n"
        "go opened\n";
    const int steps[4] = {0, 33, 66, 99};
    const int modes[4] = {2, 1, 1, 3};
    const int icons[4] = {7, 42, 3, -1};
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      slider += "state at" + n + " " + std::to_string(1 + 2 * i) + "\n" +
                "entry External 7 : \"slider\" , 8072 , " + std::to_string(steps[i]) + "\n" +
                "entry External 7 : \"arrows\" , 7110 , " + std::to_string(modes[i]) + "\n" +
                "entry External 14 : \"icons\" , \"icon\" , 5000 , " + std::to_string(icons[i]) + "\n";
      if (i == 3) break;
      slider += "go released" + n + "\nstate wait" + n + " " + std::to_string(2 + 2 * i) + "\ngo pressed" + n + "\n";
    }
    slider += "transition opened at0\nwhen 5 \"icons\" env1 !=0\n";
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      slider += "transition released" + n + " wait" + n + "\nwhen 2 \"\" 145 env2 ==0\n" + "transition pressed" + n +
                " at" + std::to_string(i + 1) + "\nwhen 2 \"\" 145 env2 !=0\n";
    }
    common.push_back({u"r01-00", slider});
  }
  // The option screens' scripts (the common step's "Env Option", "Disp Option", "Key
  // Option", "PC Option" and the unnamed system). Each opens its dialog once its menu
  // state shows it opened (the environment options 19 at 15, the brightness 59 at 1, the
  // key configuration 176 at 1, the PC display settings 177 at 1), shows and activates
  // it, sets it up and asks for the opening; a leaving state asks for the closing (19 at
  // 14, 59 at 3, 176 at 3, 177 at 5), the questions' states ask for them (19 at 12 and
  // 17, 59 at 5, 176 at 4 and 5, 177 at 4 and 6) and wait for the active state again;
  // back at 0 the dialog is torn down and goes. The sound options,
  // which nothing in the game opens, open when a script sets 66 to 1 and go at 5 or 6.
  {
    const std::string load =
        "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\nentry External 17 : \"menu\"\n";
    struct Question {
      int state, value;
    };
    struct Helper {
      std::string name, data, className;
    };
    auto optionScript = [&](const std::string& project, const std::string& name, const std::string& data,
                            const std::string& className, int state, int opened, int active, int leaving,
                            std::vector<Question> questions, std::vector<Helper> helpers = {}) {
      // The helper dialogs open before the dialog (its set-up looks for them), are shown
      // with it and go with it.
      std::string opens, shows, closes;
      for (const Helper& h : helpers) {
        opens += "entry External 1 : \"" + h.name + "\" , \"" + h.data + "\" , -1 , \"" + h.className + "\"\n";
        shows += "entry External 3 : \"" + h.name + "\" , 1\n";
        closes += "entry External 4 : \"" + h.name + "\" , 0 , 1\n";
      }
      const std::string st = std::to_string(state);
      std::string out = "project \"" + project + "\"\nmap 0\ninitial load\nstate load 0\n" + load + "go loaded\n" +
                        "state idle 1\ngo asked\nstate open 2\n" + opens + "entry External 1 : \"" + name + "\" , \"" + data +
                        "\" , -1 , \"" + className + "\"\ngo opened\n" + "state shown 3\n" + shows + "entry External 3 : \"" + name +
                        "\" , 1\nentry External 20 : \"" + name + "\" , 1\nentry External 7 : \"" + name +
                        "\" , 1004 , 0\nentry External 7 : \"" + name + "\" , 1016 , 0\ngo ready\n" +
                        "state waiting 4\ngo leaving\ngo dropped\n";
      for (std::size_t q = 0; q < questions.size(); ++q) out += "go ask" + std::to_string(q) + "\n";
      out += "state closing 5\nentry External 7 : \"" + name + "\" , 1016 , 1\ngo closed\n";
      for (std::size_t q = 0; q < questions.size(); ++q) {
        const std::string n = std::to_string(q);
        out += "state asking" + n + " " + std::to_string(6 + q) + "\nentry External 7 : \"" + name + "\" , 1017 , " +
               std::to_string(questions[q].value) + "\ngo answered" + n + "\ngo gone" + n + "\n";
      }
      out += "state gone " + std::to_string(6 + questions.size()) + "\nentry External 7 : \"" + name + "\" , 1005 , 0\nentry External 4 : \"" + name +
             "\" , 0 , 1\n" + closes + "go back\n" + "transition loaded idle\nwhen 1\n" + "transition asked open\nwhen 1004 " + st +
             " env1 " + std::to_string(opened) + " ==\n" + "transition opened shown\nwhen 5 \"" + name +
             "\" env1 !=0\n" + "transition ready waiting\nwhen 1\n" + "transition leaving closing\nwhen 1004 " + st +
             " env1 " + std::to_string(leaving) + " ==\n" + "transition dropped gone\nwhen 1004 " + st + " env1 ==0\n" +
             "transition closed gone\nwhen 1004 " + st + " env1 ==0\n";
      for (std::size_t q = 0; q < questions.size(); ++q) {
        const std::string n = std::to_string(q);
        out += "transition ask" + n + " asking" + n + "\nwhen 1004 " + st + " env1 " + std::to_string(questions[q].state) +
               " ==\n" + "transition answered" + n + " waiting\nwhen 1004 " + st + " env1 " + std::to_string(active) +
               " ==\n" + "transition gone" + n + " closing\nwhen 1004 " + st + " env1 " + std::to_string(leaving) + " ==\n";
      }
      out += "transition back idle\nwhen 1\n";
      return out;
    };
    common.push_back({u"t07-00", optionScript("t07-00", "DispOption", "t07", "ZarnMenuDlgDispOption", 59, 1, 2, 3,
                                               {{5, 1}})});
    // The key configuration's page strip and notes, the PC display settings' notes.
    common.push_back({u"r13-00", optionScript("r13-00", "KeyOption", "r13", "ZarnMenuDlgKeyOption", 176, 1, 2, 3,
                                               {{4, 0}, {5, 1}},
                                               {{"Ins_tab_select", "r13tabs", "ZarnMenuDlgEquipListTab"},
                                                {"DIALOG_R13\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0", "r13help", ""}})});
    common.push_back({u"r14-00", optionScript("r14-00", "PcOption", "r14", "ZarnMenuDlgPcOption", 177, 1, 2, 5,
                                               {{4, 1}, {6, 0}},
                                               {{"DIALOG_R14\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0", "r14help", ""}})});
    if (g_variant != SampleVariant::kMenuRectangle) {
      common.push_back({u"r01-00", optionScript("r01-00", "EnvOption", "r01", "ZarnMenuDlgEnvOption", 19, 15, 11, 14,
                                                 {{12, 0}, {17, 2}},
                                                 {{"DIALOG_Option\\u9078\\u629E\\u30E1\\u30CB\\u30E5\\u30FC", "r01gauges", ""}})});
      // The sound options open inside their frame, whose note the dialog shows on its
      // defaults row; closing the frame takes the dialog with it.
      common.push_back({u"r12-00",
                        "project \"r12-00\"\nmap 0\ninitial load\nstate load 0\n" + load + "go loaded\n" +
                            "state idle 1\ngo asked\nstate open 2\n"
                            "entry External 1 : \"SoundOptionFrame\" , \"r12frame\" , -1 , \"\"\n"
                            "entry External 29 : \"SoundOptionFrame\" , \"sound\" , \"r12\" , \"SoundOption\" , "
                            "\"ZarnMenuDlgSoundOption\"\n"
                            "entry External 3 : \"SoundOptionFrame\" , 1\n"
                            "entry External 3 : \"SoundOption\" , 1\nentry External 20 : \"SoundOption\" , 1\n"
                            "entry External 7 : \"SoundOption\" , 1004 , 0\nentry External 1004 : 66 , 2\n"
                            "go left\ngo switched\n"
                            "state gone 3\nentry External 7 : \"SoundOption\" , 1005 , 0\n"
                            "entry External 4 : \"SoundOptionFrame\" , 0 , 1\nentry External 1004 : 66 , 0\ngo back\n"
                            "transition loaded idle\nwhen 1\n"
                            "transition asked open\nwhen 1004 66 env1 1 ==\n"
                            "transition left gone\nwhen 1004 66 env1 5 ==\n"
                            "transition switched gone\nwhen 1004 66 env1 6 ==\n"
                            "transition back idle\nwhen 1\n"});
    }
  }
  // "r08-00": the autosave icon, open from the start; its icon dialog is named for the
  // save icon's animation.
  common.push_back({u"r08-00", "project \"r08-00\"\nmap 0\nstate open 0\n" + std::string(
                                   "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                                   "entry External 17 : \"menu\"\n"
                                   "entry External 1 : \"SaveIcon\" , \"r08\" , -1 , \"ZarnMenuDlgSaveIcon\"\n"
                                   "go opened\n"
                                   "state shown 1\n"
                                   "entry External 29 : \"SaveIcon\" , \"F20_autosave_icon\" , \"F20_autosave_icon\" , "
                                   "\"Ins_F20_autosave_icon\" , \"\"\n"
                                   "transition opened shown\nwhen 5 \"SaveIcon\" env1 !=0\n")});
  // The in-game HUD: "f20" opens the root (which makes the other HUD dialogs inside it)
  // and activates the six shortcut boxes, which read their switch buttons; "f21-00" opens
  // the floating gauges' host and gives each of its seven gauges its player index.
  std::string hudScript =
      "project \"f20\"\nmap 0\nstate open 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "entry External 1 : \"PCGauge\" , \"f20\" , -1 , \"ZarnMenuDlgPCGauge\"\n"
      "go opened\n"
      "state shown 1\n";
  for (const char* cut : {"magic", "item", "arms_l", "arms_r", "arrow_l", "arrow_r"}) {
    hudScript += std::string("entry External 20 : \"Ins_F20-00_") + cut + "\" , 1\n";
  }
  // The four resistance-gauge bars, made in their objects of the root and set up.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    hudScript += "entry External 29 : \"PCGauge\" , \"F20_state_abnormal_bar_" + n +
                 "\" , \"F20_abnormal_bar\" , \"Ins_F20_abnormal_bar_" + n + "\" , \"ZarnMenuDlgResistGauge\"\n" +
                 "entry External 7 : \"Ins_F20_abnormal_bar_" + n + "\" , 1004 , 0\n";
  }
  hudScript += "transition opened shown\nwhen 5 \"PCGauge\" env1 !=0\n";
  std::string floatingScript =
      "project \"f21-00\"\nmap 0\nstate open 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "entry External 1 : \"floating\" , \"floating\" , -1 , \"\"\n"
      "go opened\n"
      "state shown 1\n";
  for (int i = 0; i < 7; ++i) {
    const std::string n = std::to_string(i);
    floatingScript += "entry External 29 : \"floating\" , \"gauge" + n + "\" , \"f21-00\" , \"Ins_f21-00_" + n +
                      "\" , \"ZarnMenuDlgFloatingPCGauge\"\n" + "entry External 7 : \"Ins_f21-00_" + n + "\" , 1004 , " +
                      n + "\n";
  }
  floatingScript += "transition opened shown\nwhen 5 \"floating\" env1 !=0\n";
  // The item-get display: "f25-00" opens the dialog and makes its eight plates, and
  // opens the line of an event's gift (its icon object set up).
  std::string itemGetScript =
      "project \"f25-00\"\nmap 0\nstate open 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "entry External 1 : \"ItemGet\" , \"f25-00\" , -1 , \"ZarnMenuDlgItemGet\"\n"
      "entry External 1 : \"DIALOG_\\u30A2\\u30A4\\u30C6\\u30E0\\u5165\\u624B\" , \"f25_gift\" , -1 , "
      "\"ZarnMenuDlgGetItem\"\n"
      "go opened\n"
      "state shown 1\n"
      "entry External 7 : \"DIALOG_\\u30A2\\u30A4\\u30C6\\u30E0\\u5165\\u624B\" , 1004 , 0\n";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    itemGetScript += "entry External 29 : \"ItemGet\" , \"F25_item" + n + "\" , \"F25_plate\" , \"Ins_F25_item" + n +
                     "\" , \"ZarnMenuDlgItemGetPlate\"\n";
  }
  itemGetScript += "transition opened shown\nwhen 5 \"ItemGet\" env1 !=0\n";
  // The messages of play. "f04-00" opens the talk window, shown while a talk line is up
  // (menu state 9 at 4), and the talk's choice menu while the talk asks for it (state 9 at
  // 1): four rows, set up and activated, then opened; once the player has answered (state
  // 9 neither 1 nor 2) it is torn down and closed.
  const std::string loadMenu = "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\nentry External 17 : \"menu\"\n";
  const std::string talkScript =
      "project \"f04-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"talk\" , \"f04_talk\" , -1 , \"ZarnMenuDlgTalk\"\n"
      "go loaded\n"
      "state watch 1\n"
      "entry External 7 : \"talk\" , 1002 , 9\nentry External 7 : \"talk\" , 1003 , 4\n"
      "go watched\n"
      "state idle 2\ngo asked\n"
      "state open 3\n"
      "entry External 1 : \"talklist\" , \"f04_list\" , -1 , \"ZarnMenuDlgTalkMsgbox\"\n"
      "go opened\n"
      "state shown 4\n"
      "entry External 7 : \"talklist\" , 3001 , 1\nentry External 7 : \"talklist\" , 3000 , 4\n"
      "entry External 7 : \"talklist\" , 1004 , 0\nentry External 20 : \"talklist\" , 1\n"
      "entry External 7 : \"talklist\" , 1016 , 0\n"
      "go answered\n"
      "state closing 5\n"
      "entry External 7 : \"talklist\" , 1005 , 0\nentry External 4 : \"talklist\" , 0 , 1\n"
      "go back\n"
      "transition loaded watch\nwhen 5 \"talk\" env1 !=0\n"
      "transition watched idle\nwhen 1\n"
      "transition asked open\nwhen 1004 9 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"talklist\" env1 !=0\n"
      "transition answered closing\nwhen 1004 9 env1 1 != 1004 9 env1 2 != &&\n"
      "transition back idle\nwhen 1\n";
  // "f23-00": the text effect with the map name inside its map-name object; a queued kind
  // (menu state 53) is opened, closed once the effect says it may (state 94), and the
  // kind is cleared for the next.
  const std::string textEffectScript =
      "project \"f23-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"te\" , \"f23_te\" , -1 , \"ZarnMenuDlgTextEffect\"\n"
      "go loaded\n"
      "state setup 1\n"
      "entry External 29 : \"te\" , \"F23_MapName\" , \"f23_mapname\" , \"Ins_F23_MapName\" , \"ZarnMenuDlgTE_MapName\"\n"
      "entry External 7 : \"te\" , 1004 , 0\n"
      "go ready\n"
      "state idle 2\ngo kind\n"
      "state showing 3\nentry External 7 : \"te\" , 1006 , 0\ngo shown\n"
      "state closing 4\nentry External 7 : \"te\" , 1005 , 0\ngo closed\n"
      "state gone 5\nentry External 1004 : 53 , 0\ngo back\n"
      "transition loaded setup\nwhen 5 \"te\" env1 !=0\n"
      "transition ready idle\nwhen 1\n"
      "transition kind showing\nwhen 1004 53 env1 !=0\n"
      "transition shown closing\nwhen 1004 94 env1 1 ==\n"
      "transition closed gone\nwhen 1\n"
      "transition back idle\nwhen 1\n";
  // "f22-00": the recall panel, shown while a recall notice is up (menu state 54).
  const std::string recallScript =
      "project \"f22-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"recall\" , \"f22_recall\" , -1 , \"ZarnMenuDlgRecall\"\n"
      "go loaded\n"
      "state hidden 1\nentry External 3 : \"recall\" , 0\ngo raised\n"
      "state shown 2\nentry External 3 : \"recall\" , 1\ngo lowered\n"
      "transition loaded hidden\nwhen 5 \"recall\" env1 !=0\n"
      "transition raised shown\nwhen 1004 54 env1 !=0\n"
      "transition lowered hidden\nwhen 1004 54 env1 ==0\n";
  // "f16-00": the briefing, opened on its request (menu state 56 at 1), shown and activated
  // (so that it reads the pad); once the player dismissed it (3) it closes, and it goes
  // when the state is back at 0.
  const std::string briefingScript =
      "project \"f16-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\nentry External 1 : \"briefing\" , \"f16_briefing\" , -1 , \"ZarnMenuDlgBriefing\"\ngo opened\n"
      "state shown 3\nentry External 7 : \"briefing\" , 1016 , 0\nentry External 20 : \"briefing\" , 1\ngo dismissed\n"
      "state closing 4\nentry External 7 : \"briefing\" , 1016 , 1\ngo closed\n"
      "state gone 5\nentry External 4 : \"briefing\" , 0 , 1\ngo back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 56 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"briefing\" env1 !=0\n"
      "transition dismissed closing\nwhen 1004 56 env1 3 ==\n"
      "transition closed gone\nwhen 1004 56 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f03-00": the information box and the map-action prompt (its key-guide line
  // allowed). The box's title line and body are made with it; once the
  // menu has chosen an info request with lines or text (menu state 35 at 1) it shows and
  // reads the pad; the player's answer (35 at 5 or 6) hides it, releases the request and
  // clears the mode for the next.
  const std::string infoScript =
      "project \"f03-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"info\" , \"f10_info\" , -1 , \"ZarnMenuDlgInfo\"\n"
      "entry External 1 : \"mapaction\" , \"f03_action\" , -1 , \"\"\n"
      "go loaded\n"
      "state setup 1\n"
      "entry External 29 : \"mapaction\" , \"F03_action\" , \"F03_action_prompt\" , \"Ins_F03_action\" , "
      "\"ZarnMenuDlgMapAction\"\n"
      "entry External 7 : \"Ins_F03_action\" , 1004 , 1\n"
      "entry External 29 : \"info\" , \"title\" , \"F10_LineSet\" , \"Ins_Title_LineSet\" , \"ZarnMenuDlgInfoLineSet\"\n"
      "entry External 7 : \"Ins_Title_LineSet\" , 1004 , 0\n"
      "entry External 29 : \"info\" , \"body\" , \"F10_MultiLine\" , \"Ins_F10_MultiLine\" , \"ZarnMenuDlgInfoMultiLine\"\n"
      "entry External 7 : \"Ins_F10_MultiLine\" , 3000 , 3\nentry External 7 : \"Ins_F10_MultiLine\" , 1004 , 0\n"
      "entry External 7 : \"info\" , 3000 , 3\nentry External 7 : \"info\" , 1004 , 0\n"
      "entry External 3 : \"info\" , 0\n"
      "go ready\n"
      "state idle 2\ngo asked\n"
      "state shown 3\n"
      "entry External 1004 : 160 , 0\nentry External 3 : \"info\" , 1\nentry External 7 : \"info\" , 1006 , 0\n"
      "entry External 20 : \"info\" , 1\n"
      "go answered\n"
      "state closing 4\n"
      "entry External 20 : \"info\" , 0\nentry External 3 : \"info\" , 0\nentry External 7 : \"info\" , 1005 , 0\n"
      "entry External 1004 : 35 , 0\n"
      "go back\n"
      "transition loaded setup\nwhen 5 \"info\" env1 !=0\n"
      "transition ready idle\nwhen 1\n"
      "transition asked shown\nwhen 1004 35 env1 1 ==\n"
      "transition answered closing\nwhen 1004 35 env1 5 == 1004 35 env1 6 == ||\n"
      "transition back idle\nwhen 1\n";
  // "r00-00": the start menu. Once the world asks for it (menu state 8 at 7) it opens the
  // placement dialog, the tab row (activated, so that it reads the menu input) and the
  // frames: the back plate (its closing state 62 set back to 0) and the title tab. The
  // plate, which no screen keeps alive yet, closes itself after its idle frames and is
  // taken away; once the menu has closed (state 8 back at 0) everything goes.
  const std::string placementName =
      "\"DIALOG_\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string startMenuScript =
      "project \"r00-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + placementName + " , " + placementName + " , -1 , \"\"\n"
      "entry External 1004 : 62 , 0\n"
      "entry External 1 : \"backplate\" , \"backplate\" , -1 , \"ZarnMenuDlgCommonBackPlate\"\n"
      "entry External 1 : \"commontab\" , \"commontab\" , -1 , \"ZarnMenuDlgCommonTab\"\n"
      "entry External 1 : \"StartTab\" , \"r00\" , -1 , \"ZarnMenuDlgStartTab\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 20 : \"StartTab\" , 1\n"
      "go plateidle\ngo closedfirst\n"
      "state plategone 4\n"
      "entry External 4 : \"backplate\" , 0 , 1\n"
      "go closed\n"
      "state closing 5\n"
      "entry External 4 : \"StartTab\" , 0 , 1\n"
      "entry External 4 : \"commontab\" , 0 , 1\n"
      "entry External 4 : \"backplate\" , 0 , 1\n"
      "entry External 4 : " + placementName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 8 env1 7 ==\n"
      "transition opened shown\nwhen 5 \"StartTab\" env1 !=0\n"
      "transition plateidle plategone\nwhen 1004 62 env1 2 ==\n"
      "transition closedfirst closing\nwhen 1004 8 env1 ==0\n"
      "transition closed closing\nwhen 1004 8 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "i06-00": the system menu, opened once the start menu hands its tab over (menu state
  // 42 at 1): set up, asked to open and activated; a row handed over or a cancel (3) closes
  // it, the quit row (4) asks the quit question, and it goes once state 42 is back at 0.
  const std::string systemMenuScript =
      "project \"i06-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"System\" , \"i06\" , -1 , \"ZarnMenuDlgSystem\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"System\" , 1004 , 0\n"
      "entry External 7 : \"System\" , 1016 , 0\n"
      "entry External 20 : \"System\" , 1\n"
      "go ready\n"
      "state waiting 4\ngo handed\ngo quitting\ngo dropped\n"
      "state asking 5\n"
      "entry External 7 : \"System\" , 1017 , 0\n"
      "go listed\ngo answered\n"
      "state closing 6\n"
      "entry External 7 : \"System\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 7 : \"System\" , 1005 , 0\n"
      "entry External 4 : \"System\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 42 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"System\" env1 !=0\n"
      "transition ready waiting\nwhen 1\n"
      "transition handed closing\nwhen 1004 42 env1 3 ==\n"
      "transition quitting asking\nwhen 1004 42 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 42 env1 ==0\n"
      "transition listed waiting\nwhen 1004 42 env1 2 ==\n"
      "transition answered gone\nwhen 1004 42 env1 ==0\n"
      "transition closed gone\nwhen 1004 42 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f07-00": the sub menu, asked for by menu state 27 at 1: its placement dialog and the
  // list, set up, asked to open and activated; a choice or cancel (3) asks for the close,
  // and it goes once state 27 is back at 0 (also when a message screen took over).
  const std::string composeName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u8868\\u793A\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string categoryName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u30AB\\u30C6\\u30B4\\u30EA\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string templateName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u672C\\u6587\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string wordName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u633F\\u5165\\u6587\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string frameName = "\"DIALOG_T04\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string subPlacementName = "\"DIALOG_F07\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string subMenuScript =
      "project \"f07-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + subPlacementName + " , " + subPlacementName + " , -1 , \"\"\n"
      "entry External 1 : \"SubMenu\" , \"f07\" , -1 , \"ZarnMenuDlgSubMenu\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"SubMenu\" , 1004 , 0\n"
      "entry External 7 : \"SubMenu\" , 1016 , 0\n"
      "entry External 20 : \"SubMenu\" , 1\n"
      "go chosen\ngo dropped\n"
      "state closing 4\n"
      "entry External 7 : \"SubMenu\" , 1016 , 1\n"
      "go closed\n"
      "state gone 5\n"
      "entry External 7 : \"SubMenu\" , 1005 , 0\n"
      "entry External 4 : \"SubMenu\" , 0 , 1\n"
      "entry External 4 : " + subPlacementName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 27 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"SubMenu\" env1 !=0\n"
      "transition chosen closing\nwhen 1004 27 env1 3 ==\n"
      "transition dropped gone\nwhen 1004 27 env1 ==0\n"
      "transition closed gone\nwhen 1004 27 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "t04-00": composing a written message, opened by the composition scene (menu state
  // 18) at 1: the frame, the confirmation, the preview and the three lists (five rows,
  // kinds 0 category, 1 template, 2 word), set up, and the opening asked for. Each step
  // shows and activates its list (2 templates, 3 categories, 4 words); the confirmation
  // (5) asks the preview for its yes/no; the end (6) asks for the close, and everything
  // goes once the scene is back at 0.
  std::string composeLists;
  {
    const std::string lists[3] = {categoryName, templateName, wordName};
    for (int k = 0; k < 3; ++k) {
      composeLists += "entry External 1 : " + lists[k] + " , \"t04list\" , -1 , \"ZarnMenuDlgBloodMsgList\"\n";
    }
  }
  std::string composeSetup;
  {
    const std::string lists[3] = {categoryName, templateName, wordName};
    for (int k = 0; k < 3; ++k) {
      composeSetup += "entry External 7 : " + lists[k] + " , 3000 , 5\n" + "entry External 7 : " + lists[k] +
                      " , 3001 , 1\n" + "entry External 7 : " + lists[k] + " , 1009 , " + std::to_string(k) + "\n" +
                      "entry External 7 : " + lists[k] + " , 1004 , 0\n" + "entry External 3 : " + lists[k] +
                      " , " + (k == 1 ? "1" : "0") + "\n" + "entry External 20 : " + lists[k] + " , 0\n";
    }
  }
  auto step = [&](bool category, bool templates, bool words) {
    return "entry External 3 : " + categoryName + " , " + (category ? "1" : "0") + "\n" +
           "entry External 20 : " + categoryName + " , " + (category ? "1" : "0") + "\n" +
           "entry External 20 : " + templateName + " , " + (templates ? "1" : "0") + "\n" +
           "entry External 3 : " + wordName + " , " + (words ? "1" : "0") + "\n" +
           "entry External 20 : " + wordName + " , " + (words ? "1" : "0") + "\n";
  };
  const std::string composeScript =
      "project \"t04-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + frameName + " , " + frameName + " , -1 , \"\"\n"
      "entry External 1 : \"Ins_yesno\" , \"t04yesno\" , -1 , \"\"\n"
      "entry External 1 : " + composeName + " , \"t04\" , -1 , \"ZarnMenuDlgBloodMsg\"\n" + composeLists +
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : " + composeName + " , 1004 , 0\n" + composeSetup +
      "entry External 7 : " + composeName + " , 1016 , 0\n"
      "entry External 20 : " + composeName + " , 1\n"
      "go totemplates\ngo lost\n"
      "state templates 4\n" + step(false, true, false) +
      "go tocategories\ngo toconfirm\ngo finished\ngo lost2\n"
      "state categories 5\n" + step(true, false, false) +
      "go towords\ngo backtemplates\ngo lost3\n"
      "state words 6\n" + step(true, false, true) +
      "go toconfirm2\ngo backcategories\ngo lost4\n"
      "state confirm 7\n" + step(false, false, false) +
      "entry External 7 : " + composeName + " , 1017 , 0\n"
      "go finished2\ngo backwords\ngo backtemplates2\ngo lost5\n"
      "state finishing 8\n" + step(false, false, false) +
      "entry External 7 : " + composeName + " , 1016 , 1\n"
      "go closed\n"
      "state gone 9\n"
      "entry External 7 : " + composeName + " , 1005 , 0\n"
      "entry External 4 : " + categoryName + " , 0 , 1\n"
      "entry External 4 : " + templateName + " , 0 , 1\n"
      "entry External 4 : " + wordName + " , 0 , 1\n"
      "entry External 4 : " + composeName + " , 0 , 1\n"
      "entry External 4 : \"Ins_yesno\" , 0 , 1\n"
      "entry External 4 : " + frameName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 18 env1 1 ==\n"
      "transition opened shown\nwhen 5 " + composeName + " env1 !=0\n"
      "transition totemplates templates\nwhen 1004 18 env1 2 ==\n"
      "transition lost gone\nwhen 1004 18 env1 ==0\n"
      "transition tocategories categories\nwhen 1004 18 env1 3 ==\n"
      "transition toconfirm confirm\nwhen 1004 18 env1 5 ==\n"
      "transition finished finishing\nwhen 1004 18 env1 6 ==\n"
      "transition lost2 gone\nwhen 1004 18 env1 ==0\n"
      "transition towords words\nwhen 1004 18 env1 4 ==\n"
      "transition backtemplates templates\nwhen 1004 18 env1 2 ==\n"
      "transition lost3 gone\nwhen 1004 18 env1 ==0\n"
      "transition toconfirm2 confirm\nwhen 1004 18 env1 5 ==\n"
      "transition backcategories categories\nwhen 1004 18 env1 3 ==\n"
      "transition lost4 gone\nwhen 1004 18 env1 ==0\n"
      "transition finished2 finishing\nwhen 1004 18 env1 6 ==\n"
      "transition backwords words\nwhen 1004 18 env1 4 ==\n"
      "transition backtemplates2 templates\nwhen 1004 18 env1 2 ==\n"
      "transition lost5 gone\nwhen 1004 18 env1 ==0\n"
      "transition closed gone\nwhen 1004 18 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "t10-00": the own-message list, opened by its state (menu state 65) at 1: made, set up
  // (five rows), asked to open and activated; a deletion asked for (3) raises the question
  // (1017), the close (4) plays the closing, and it goes once the state is back at 0.
  const std::string signScript = OnlineStateMenuScript(
      "f05-00", loadMenu, "SosDisp", "f05", "ZarnMenuDlgSOSMsgDisplay",
      "\"DIALOG_F05\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"", 32, "");
  const std::string assessScript = OnlineStateMenuScript(
      "f08-00", loadMenu, "Assess", "f08", "ZarnMenuDlgPlayerAssess",
      "\"DIALOG_F08\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"", 33,
      "entry External 7 : \"Assess\" , 1005 , 0\n");
  // "f12-00": the ranking screen, opened by its state (menu state 47) at 1: the frame and
  // the list (ten rows), set up and asked to open. A chosen row (7) asks for its detail
  // record (1017 0); with one (8) the status page opens (1016 2, then 5) and its cancel
  // (6) closes it again (1016 3, back at 2); the status page takes the input while it is
  // up, the list again after it. Without a detail record (4) the notice says so (1017 1,
  // answered: 2). A cancel from the list (3) asks for the close, and both go once the
  // state is back at 0.
  const std::string rankingList = "\"DIALOG_\\u30E9\\u30F3\\u30AD\\u30F3\\u30B0\\u30EA\\u30B9\\u30C8\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string rankingScript =
      "project \"f12-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ranking\" , \"f12\" , -1 , \"ZarnMenuDlgRanking\"\n"
      "entry External 1 : " + rankingList + " , \"f12list\" , -1 , \"ZarnMenuDlgRankingList\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : " + rankingList + " , 3000 , 10\n"
      "entry External 7 : " + rankingList + " , 3001 , 1\n"
      "entry External 7 : \"Ranking\" , 1004 , 0\n"
      "entry External 7 : \"Ranking\" , 1016 , 0\n"
      "entry External 20 : " + rankingList + " , 1\n"
      "go listed\n"
      "state closing 4\n"
      "entry External 7 : \"Ranking\" , 1016 , 1\n"
      "go closed\n"
      "state gone 5\n"
      "entry External 4 : " + rankingList + " , 0 , 1\n"
      "entry External 4 : \"Ranking\" , 0 , 1\n"
      "go back\n"
      "state listing 6\n"
      "go cancelled\ngo dropped\ngo chosen\n"
      "state detail 7\n"
      "entry External 7 : \"Ranking\" , 1017 , 0\n"
      "go found\ngo missing\ngo droppeddetail\n"
      "state status 8\n"
      "entry External 7 : \"Ranking\" , 1016 , 2\n"
      "entry External 20 : " + rankingList + " , 0\n"
      "entry External 20 : \"Ranking\" , 1\n"
      "go statusshown\ngo droppedstatus\n"
      "state onstatus 9\n"
      "go statusback\ngo droppedonstatus\n"
      "state statusclosing 10\n"
      "entry External 7 : \"Ranking\" , 1016 , 3\n"
      "entry External 20 : \"Ranking\" , 0\n"
      "entry External 20 : " + rankingList + " , 1\n"
      "go relisted\ngo droppedclosing\n"
      "state notice 11\n"
      "entry External 7 : \"Ranking\" , 1017 , 1\n"
      "go noticed\ngo droppednotice\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 47 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ranking\" env1 !=0\n"
      "transition listed listing\nwhen 1\n"
      "transition cancelled closing\nwhen 1004 47 env1 3 ==\n"
      "transition dropped gone\nwhen 1004 47 env1 ==0\n"
      "transition chosen detail\nwhen 1004 47 env1 7 ==\n"
      "transition found status\nwhen 1004 47 env1 8 ==\n"
      "transition missing notice\nwhen 1004 47 env1 4 ==\n"
      "transition droppeddetail gone\nwhen 1004 47 env1 ==0\n"
      "transition statusshown onstatus\nwhen 1004 47 env1 5 ==\n"
      "transition droppedstatus gone\nwhen 1004 47 env1 ==0\n"
      "transition statusback statusclosing\nwhen 1004 47 env1 6 ==\n"
      "transition droppedonstatus gone\nwhen 1004 47 env1 ==0\n"
      "transition relisted listing\nwhen 1004 47 env1 2 ==\n"
      "transition droppedclosing gone\nwhen 1004 47 env1 ==0\n"
      "transition noticed listing\nwhen 1004 47 env1 2 ==\n"
      "transition droppednotice gone\nwhen 1004 47 env1 ==0\n"
      "transition closed gone\nwhen 1004 47 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f11-00": the kick menu, opened by its state (menu state 40) at 1: the placement and
  // the menu, set up and asked to open; a chosen candidate (3) raises the question
  // (1017 0), a cancel or a kick (4) plays the closing, and both go once the state is
  // back at 0 (with no candidate left the menu closes itself).
  const std::string kickPlacement = "\"DIALOG_\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string kickScript =
      "project \"f11-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + kickPlacement + " , " + kickPlacement + " , -1 , \"\"\n"
      "entry External 1 : \"Kick\" , \"f11\" , -1 , \"ZarnMenuDlgKick\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Kick\" , 1004 , 0\n"
      "entry External 7 : \"Kick\" , 1016 , 0\n"
      "entry External 20 : \"Kick\" , 1\n"
      "go chosen\ngo cancelled\ngo dropped\n"
      "state asking 4\n"
      "entry External 7 : \"Kick\" , 1017 , 0\n"
      "go refused\ngo kicked\ngo lost\n"
      "state listing 5\n"
      "go chosenagain\ngo cancelledagain\ngo droppedagain\n"
      "state closing 6\n"
      "entry External 7 : \"Kick\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 4 : \"Kick\" , 0 , 1\n"
      "entry External 4 : " + kickPlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 40 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Kick\" env1 !=0\n"
      "transition chosen asking\nwhen 1004 40 env1 3 ==\n"
      "transition cancelled closing\nwhen 1004 40 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 40 env1 ==0\n"
      "transition refused listing\nwhen 1004 40 env1 2 ==\n"
      "transition kicked closing\nwhen 1004 40 env1 4 ==\n"
      "transition lost gone\nwhen 1004 40 env1 ==0\n"
      "transition chosenagain asking\nwhen 1004 40 env1 3 ==\n"
      "transition cancelledagain closing\nwhen 1004 40 env1 4 ==\n"
      "transition droppedagain gone\nwhen 1004 40 env1 ==0\n"
      "transition closed gone\nwhen 1004 40 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f13-00": the revenge request, made once its state (menu state 16) leaves 0: at 1 it
  // is asked to open and a decision or the time-out (3) plays the closing; at 4 it puts
  // up the notice (1017 0); at 5 it reads the revenge query. It goes once the state is
  // back at 0.
  const std::string revengePlacement = "\"DIALOG_F13\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string revengeScript =
      "project \"f13-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + revengePlacement + " , " + revengePlacement + " , -1 , \"\"\n"
      "entry External 1 : \"Revenge\" , \"f13\" , -1 , \"ZarnMenuDlgRevengeRequest\"\n"
      "go opened\n"
      "state made 3\n"
      "entry External 20 : \"Revenge\" , 1\n"
      "go offered\ngo noticed\ngo answered\n"
      "state choosing 4\n"
      "entry External 7 : \"Revenge\" , 1016 , 0\n"
      "go decided\ngo closednow\n"
      "state notice 5\n"
      "entry External 7 : \"Revenge\" , 1017 , 0\n"
      "go noticedone\n"
      "state closing 6\n"
      "entry External 7 : \"Revenge\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 4 : \"Revenge\" , 0 , 1\n"
      "entry External 4 : " + revengePlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 16 env1 !=0\n"
      "transition opened made\nwhen 5 \"Revenge\" env1 !=0\n"
      "transition offered choosing\nwhen 1004 16 env1 1 ==\n"
      "transition noticed notice\nwhen 1004 16 env1 4 ==\n"
      "transition answered gone\nwhen 1004 16 env1 ==0\n"
      "transition decided closing\nwhen 1004 16 env1 3 ==\n"
      "transition closednow gone\nwhen 1004 16 env1 ==0\n"
      "transition noticedone gone\nwhen 1004 16 env1 ==0\n"
      "transition closed gone\nwhen 1004 16 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  const std::string ownMessagesScript =
      "project \"t10-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_T10-00\" , \"t10\" , -1 , \"ZarnMenuDlgBloodMsgManage\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_T10-00\" , 3000 , 5\n"
      "entry External 7 : \"Ins_T10-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_T10-00\" , 1004 , 0\n"
      "entry External 7 : \"Ins_T10-00\" , 1016 , 0\n"
      "entry External 20 : \"Ins_T10-00\" , 1\n"
      "go ready\n"
      "state waiting 4\ngo deleting\ngo closing\ngo dropped\n"
      "state asking 5\n"
      "entry External 7 : \"Ins_T10-00\" , 1017 , 0\n"
      "go answered\ngo dropped2\n"
      "state closing 6\n"
      "entry External 7 : \"Ins_T10-00\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_T10-00\" , 1005 , 0\n"
      "entry External 4 : \"Ins_T10-00\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 65 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_T10-00\" env1 !=0\n"
      "transition ready waiting\nwhen 1\n"
      "transition deleting asking\nwhen 1004 65 env1 3 ==\n"
      "transition closing closing\nwhen 1004 65 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 65 env1 ==0\n"
      "transition answered waiting\nwhen 1004 65 env1 2 ==\n"
      "transition dropped2 gone\nwhen 1004 65 env1 ==0\n"
      "transition closed gone\nwhen 1004 65 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // The status screen's reference panel previews the debug start's second weapon (worn
  // in the second right-hand slot, half worn; the weapon slots hold inventory entries 64
  // to 67, the equipped items' part of the inventory) in the first right-hand slot.
  const std::string statusRefPreview =
      "entry External 7 : \"Ins_I05_ref\" , 2513 , 1\n"
      "entry External 7 : \"Ins_I05_ref\" , 5000 , " + std::to_string(kSampleSecondWeaponId) + "\n"
      "entry External 7 : \"Ins_I05_ref\" , 5003 , 67\n"
      "entry External 7 : \"Ins_I05_ref\" , 2455 , " + std::to_string(kSampleSecondWeaponDurability) + "\n"
      "entry External 7 : \"Ins_I05_ref\" , 1007 , 0\n";
  // "i05-00": the status screen, opened once the start menu hands its status tab over
  // (menu state 21 at 1): made, its open animation asked for (its end gives 2) and reading
  // the input; leaving (3) asks for the close animation, whose end gives 0; back at 0
  // (also when another tab took over) it goes.
  const std::string statusScript =
      "project \"i05-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_I05\" , \"i05\" , -1 , \"ZarnMenuDlgIngameStatus\"\n"
      "entry External 1 : \"Ins_I05_ref\" , \"i05ref\" , -1 , \"ZarnMenuDlgStatusRefParam\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_I05\" , 1016 , 0\n"
      "entry External 20 : \"Ins_I05\" , 1\n" + statusRefPreview +
      "go ready\n"
      "state waiting 4\ngo leaving\ngo dropped\n"
      "state closing 5\n"
      "entry External 7 : \"Ins_I05\" , 1016 , 1\n"
      "go closed\n"
      "state gone 6\n"
      "entry External 7 : \"Ins_I05\" , 1005 , 0\n"
      "entry External 4 : \"Ins_I05\" , 0 , 1\n"
      "entry External 4 : \"Ins_I05_ref\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 21 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_I05\" env1 !=0\n"
      "transition ready waiting\nwhen 1\n"
      "transition leaving closing\nwhen 1004 21 env1 3 ==\n"
      "transition dropped gone\nwhen 1004 21 env1 ==0\n"
      "transition closed gone\nwhen 1004 21 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f09-00": the warp menu, opened once the warp state (menu state 36) leaves 0: the
  // placement dialog, the list and its label plate (plate 0 of the labels' first row:
  // menu state 215 at 2). With no other destination (1) it tells so (the
  // notice) and goes; otherwise it sets the list up, asks for the opening and reads the
  // pad. A chosen destination (5) asks the confirmation; closing (4) plays the close, and
  // back at 0 the list is torn down and goes.
  const std::string warpPlacement =
      "\"DIALOG_F09\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string warpMenuScript =
      "project \"f09-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + warpPlacement + " , " + warpPlacement + " , -1 , \"\"\n"
      "entry External 1 : \"Warp\" , \"f09\" , -1 , \"ZarnMenuDlgWarp\"\n"
      "entry External 1004 : 215 , 2\n"
      "entry External 1 : \"WarpPlate\" , \"f09plate\" , -1 , \"ZarnMenuDlgWarpPlate\"\n"
      "entry External 7 : \"WarpPlate\" , 4100 , 0\n"
      "go lonely\ngo opened\n"
      "state shown 3\n"
      "entry External 7 : \"Warp\" , 1004 , 0\n"
      "entry External 7 : \"Warp\" , 1016 , 0\n"
      "entry External 20 : \"Warp\" , 1\n"
      "go ready\n"
      "state waiting 4\ngo chosen\ngo leaving\ngo dropped\n"
      "state asking 5\n"
      "entry External 7 : \"Warp\" , 1017 , 1\n"
      "go declined\ngo accepted\ngo dropped2\n"
      "state notice 6\n"
      "entry External 7 : \"Warp\" , 1017 , 0\n"
      "go noticed\n"
      "state closing 7\n"
      "entry External 20 : \"Warp\" , 0\n"
      "entry External 7 : \"Warp\" , 1016 , 1\n"
      "go closed\n"
      "state gone 8\n"
      "entry External 7 : \"Warp\" , 1005 , 0\n"
      "entry External 4 : \"Warp\" , 0 , 1\n"
      "entry External 4 : \"WarpPlate\" , 0 , 1\n"
      "entry External 4 : " + warpPlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 36 env1 !=0\n"
      "transition lonely notice\nwhen 5 \"Warp\" env1 !=0 1004 36 env1 1 == &&\n"
      "transition opened shown\nwhen 5 \"Warp\" env1 !=0 1004 36 env1 1 != &&\n"
      "transition ready waiting\nwhen 1\n"
      "transition chosen asking\nwhen 1004 36 env1 5 ==\n"
      "transition leaving closing\nwhen 1004 36 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 36 env1 ==0\n"
      "transition declined waiting\nwhen 1004 36 env1 3 ==\n"
      "transition accepted closing\nwhen 1004 36 env1 4 ==\n"
      "transition dropped2 gone\nwhen 1004 36 env1 ==0\n"
      "transition noticed gone\nwhen 1004 36 env1 ==0\n"
      "transition closed gone\nwhen 1004 36 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "r11-00": the tendency screen, opened once its state (menu state 22) leaves 0: the
  // placement dialog, the controller and its key-stone and stone-pillar dialogs; the
  // controller opens and pages it and reads the pad. Back at 0 it is torn down and goes.
  const std::string qwcDialogWord = "\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string qwcPlacement = "\"DIALOG_I04\\u914D\\u7F6E" + qwcDialogWord;
  const std::string qwcStones = "\"DIALOG_QWC\\u8981\\u77F3" + qwcDialogWord;
  const std::string qwcPillar = "\"DIALOG_QWC\\u77F3\\u67F1" + qwcDialogWord;
  const std::string tendencyScript =
      "project \"r11-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + qwcPlacement + " , " + qwcPlacement + " , -1 , \"\"\n"
      "entry External 1 : \"QWC\" , \"r11\" , -1 , \"ZarnMenuDlgQWC\"\n"
      "entry External 1 : " + qwcStones + " , " + qwcStones + " , -1 , \"ZarnMenuDlgQWCKeyStone\"\n"
      "entry External 1 : " + qwcPillar + " , " + qwcPillar + " , -1 , \"ZarnMenuDlgQWCStonepillar\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 20 : \"QWC\" , 1\n"
      "go closed\n"
      "state gone 4\n"
      "entry External 4 : \"QWC\" , 0 , 1\n"
      "entry External 4 : " + qwcStones + " , 0 , 1\n"
      "entry External 4 : " + qwcPillar + " , 0 , 1\n"
      "entry External 4 : " + qwcPlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 22 env1 !=0\n"
      "transition opened shown\nwhen 5 \"QWC\" env1 !=0\n"
      "transition closed gone\nwhen 1004 22 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f15-00": the gesture palette, opened once the gesture menu state (menu state 52)
  // leaves 0: set up and reading the pad. Performing or cancelling (7) or closing
  // everything (9) takes it away, which closes the gesture menu (0). Editing a slot (3)
  // opens the gesture list "Ins_F15_gesture_data_list" over the palette, which stops
  // reading the pad: deciding equips the gesture under the cursor into the slot, and the
  // list's own button (menu input 155, once it was let go) turns it to ordering (6), where
  // decide picks a gesture up and a second decide drops it. Back at the palette (2) the
  // list goes and the palette reads the pad again.
  const std::string gestureList = "\"Ins_F15_gesture_data_list\"";
  const std::string gestureMenuScript =
      "project \"f15-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Gesture\" , \"f15\" , -1 , \"ZarnMenuDlgGestureExe\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Gesture\" , 1004 , 0\n"
      "entry External 20 : \"Gesture\" , 1\n"
      "go done\ngo dropped\ngo listing\n"
      "state gone 4\n"
      "entry External 7 : \"Gesture\" , 1005 , 0\n"
      "entry External 4 : \"Gesture\" , 0 , 1\n"
      "go back\n"
      "state list 5\n"
      "entry External 20 : \"Gesture\" , 0\n"
      "entry External 1 : " + gestureList + " , \"f15list\" , -1 , \"ZarnMenuDlgGestureEdit\"\n"
      "go listopened\n"
      "state listed 6\n"
      "entry External 7 : " + gestureList + " , 3000 , 4\n"
      "entry External 7 : " + gestureList + " , 3001 , 1\n"
      "entry External 7 : " + gestureList + " , 1004 , 0\n"
      "entry External 20 : " + gestureList + " , 1\n"
      "go listleft\ngo listheld\n"
      "state held 7\ngo listleft\ngo listfree\n"
      "state ready 8\ngo listleft\ngo listorder\n"
      "state ordering 9\n"
      "entry External 1004 : 52 , 6\n"
      "go listleft\ngo listheld\n"
      "state listgone 10\n"
      "entry External 7 : " + gestureList + " , 1005 , 0\n"
      "entry External 4 : " + gestureList + " , 0 , 1\n"
      "entry External 20 : \"Gesture\" , 1\n"
      "go done\ngo dropped\ngo listing\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 52 env1 !=0\n"
      "transition opened shown\nwhen 5 \"Gesture\" env1 !=0\n"
      "transition done gone\nwhen 1004 52 env1 7 == 1004 52 env1 9 == ||\n"
      "transition dropped gone\nwhen 1004 52 env1 ==0\n"
      "transition listing list\nwhen 1004 52 env1 3 == 1004 52 env1 6 == ||\n"
      "transition listopened listed\nwhen 5 " + gestureList + " env1 !=0\n"
      "transition listleft listgone\nwhen 1004 52 env1 3 != 1004 52 env1 6 != &&\n"
      "transition listheld held\nwhen 1\n"
      "transition listfree ready\nwhen 2 \"\" 155 env2 ==0\n"
      "transition listorder ordering\nwhen 2 \"\" 155 env2 !=0 1004 52 env1 3 == &&\n"
      "transition back idle\nwhen 1004 52 env1 ==0\n";
  // "i02-00": the equipment screen, opened once the start menu hands its equipment tab
  // over (scene value, menu state 3, at 10): the icon atlas, the controller and the slot
  // grid (three rows of seven columns, decisions into state 70) are opened and the menu's
  // open animation asked for; the grid reads the input while a slot is being chosen
  // (11). The candidate list is not part of the sample yet: a chosen slot (13) goes back
  // to the grid. Cancel (12) asks for the close animation; back at 0 everything goes.
  const std::string atlasName =
      "\"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string equipMenuScript =
      "project \"i02-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + atlasName + " , " + atlasName + " , -1 , \"\"\n"
      "entry External 1 : \"I02-Equipment\" , \"i02ctl\" , -1 , \"ZarnMenuDlgEquipment\"\n"
      "entry External 1 : \"Ins_I02-00\" , \"i02\" , -1 , \"ZarnMenuDlgEquip\"\n"
      "entry External 1 : \"Ins_R02-00\" , \"r02\" , -1 , \"\"\n"
      "entry External 1 : \"Ins_R02-03\" , \"r02wep\" , -1 , \"ZarnMenuDlgEquipListSimWep\"\n"
      "entry External 1 : \"Ins_I02-02\" , \"i02list\" , -1 , \"ZarnMenuDlgEquipList\"\n"
      "entry External 1 : \"Ins_data_simple_item\" , \"r02item\" , -1 , \"ZarnMenuDlgEquipListSimItem\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_I02-00\" , 3004 , 3\n"
      "entry External 7 : \"Ins_I02-00\" , 3005 , 7\n"
      "entry External 7 : \"Ins_I02-00\" , 3006 , 70\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 0\n"
      "entry External 7 : \"Ins_I02-02\" , 1004 , 0\n"
      "entry External 7 : \"Ins_I02-02\" , 3001 , 1\n"
      "entry External 7 : \"Ins_I02-02\" , 3000 , 4\n"
      "go ready\ngo dropped\n"
      "state choosing 4\n"
      "entry External 20 : \"Ins_I02-00\" , 1\n"
      "go cancelled\ngo chosen\ngo forced\n"
      "state chosen 5\n"
      "entry External 20 : \"Ins_I02-00\" , 0\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 2\n"
      "go listed\ngo lostlist\n"
      "state listing 8\n"
      "entry External 20 : \"Ins_I02-02\" , 1\n"
      "go left\ngo lostlist2\n"
      "state leaving 9\n"
      "entry External 20 : \"Ins_I02-02\" , 0\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 3\n"
      "go resumed\ngo lostlist3\n"
      "state closing 6\n"
      "entry External 20 : \"Ins_I02-00\" , 0\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 4 : \"Ins_I02-00\" , 0 , 1\n"
      "entry External 4 : \"I02-Equipment\" , 0 , 1\n"
      "entry External 4 : \"Ins_R02-00\" , 0 , 1\n"
      "entry External 4 : \"Ins_R02-03\" , 0 , 1\n"
      "entry External 4 : \"Ins_I02-02\" , 0 , 1\n"
      "entry External 4 : \"Ins_data_simple_item\" , 0 , 1\n"
      "entry External 4 : " + atlasName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 3 env1 10 ==\n"
      "transition opened shown\nwhen 5 \"Ins_I02-00\" env1 !=0\n"
      "transition ready choosing\nwhen 1004 3 env1 11 ==\n"
      "transition dropped gone\nwhen 1004 3 env1 ==0\n"
      "transition cancelled closing\nwhen 1004 3 env1 12 ==\n"
      "transition chosen chosen\nwhen 1004 3 env1 13 ==\n"
      "transition forced gone\nwhen 1004 3 env1 ==0\n"
      "transition listed listing\nwhen 1004 3 env1 14 ==\n"
      "transition lostlist gone\nwhen 1004 3 env1 ==0\n"
      "transition left leaving\nwhen 1004 3 env1 15 ==\n"
      "transition lostlist2 gone\nwhen 1004 3 env1 ==0\n"
      "transition resumed choosing\nwhen 1004 3 env1 11 ==\n"
      "transition lostlist3 gone\nwhen 1004 3 env1 ==0\n"
      "transition closed gone\nwhen 1004 3 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "i01-00": the inventory, opened once the start menu hands its items tab over (menu
  // state 2 at 1): the list and its command menu are made and set up, the command menu
  // shows itself while the state is 4, the open animation is asked for and the list reads
  // the input (2). The list's wishes for a general dialog are answered with the request
  // kind that fits (6 discard, 7 discard a number, 8 and 9 a quantity to move, 10 and 11
  // a notice); the deposit command (5) goes back to the list. Cancel (3) asks for the
  // close animation; back at 0 (closed, a use, a force close) both go.
  std::string inventoryScript =
      "project \"i01-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_I01-00\" , \"i01\" , -1 , \"ZarnMenuDlgInventory\"\n"
      "entry External 1 : \"Ins_I01-01\" , \"i01cmd\" , -1 , \"ZarnMenuDlgInvenCmdMenu\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_I01-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_I01-00\" , 3000 , 4\n"
      "entry External 7 : \"Ins_I01-00\" , 1004 , 0\n"
      "entry External 7 : \"Ins_I01-01\" , 1004 , 0\n"
      "entry External 7 : \"Ins_I01-01\" , 1002 , 2\n"
      "entry External 7 : \"Ins_I01-01\" , 1003 , 4\n"
      "entry External 7 : \"Ins_I01-00\" , 1016 , 0\n"
      "entry External 20 : \"Ins_I01-00\" , 1\n"
      "go ready\n"
      "state list 4\n";
  // The asking states: state 2's value, the request kind sent.
  const int asks[][2] = {{6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 5}, {11, 6}};
  for (const auto& ask : asks) inventoryScript += "go ask" + std::to_string(ask[0]) + "\n";
  inventoryScript += "go depositchosen\ngo invclosing\ngo invdropped\n";
  for (const auto& ask : asks) {
    const std::string v = std::to_string(ask[0]);
    inventoryScript += "state asking" + v + " " + std::to_string(10 + ask[0]) + "\n" +
                       "entry External 7 : \"Ins_I01-00\" , 1017 , " + std::to_string(ask[1]) + "\n" +
                       "go answered" + v + "\ngo askdropped" + v + "\n";
  }
  inventoryScript +=
      "state deposit 5\nentry External 1004 : 2 , 2\ngo deposited\n"
      "state closing 6\nentry External 7 : \"Ins_I01-00\" , 1016 , 1\ngo invclosed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_I01-00\" , 1005 , 0\n"
      "entry External 7 : \"Ins_I01-01\" , 1005 , 0\n"
      "entry External 4 : \"Ins_I01-01\" , 0 , 1\n"
      "entry External 4 : \"Ins_I01-00\" , 0 , 1\n"
      "go invback\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 2 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_I01-00\" env1 !=0\n"
      "transition ready list\nwhen 1\n";
  for (const auto& ask : asks) {
    const std::string v = std::to_string(ask[0]);
    inventoryScript += "transition ask" + v + " asking" + v + "\nwhen 1004 2 env1 " + v + " ==\n" +
                       "transition answered" + v + " list\nwhen 1004 2 env1 2 ==\n" +
                       "transition askdropped" + v + " gone\nwhen 1004 2 env1 ==0\n";
  }
  inventoryScript +=
      "transition depositchosen deposit\nwhen 1004 2 env1 5 ==\n"
      "transition deposited list\nwhen 1\n"
      "transition invclosing closing\nwhen 1004 2 env1 3 ==\n"
      "transition invdropped gone\nwhen 1004 2 env1 ==0\n"
      "transition invclosed gone\nwhen 1004 2 env1 ==0\n"
      "transition invback idle\nwhen 1\n";
  // "c07-00": the storage box, opened once a menu request asks for it (menu state 26 at
  // 1): the list is made, set up and asked to open, and reads the input once open (2); a
  // notice (4) is put up and the list goes back to 2 after it; cancel (3) asks for the
  // close animation; back at 0 the list goes.
  const std::string repositoryScript =
      "project \"c07-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_C07\" , \"c07\" , -1 , \"ZarnMenuDlgRepository\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_C07\" , 3001 , 1\n"
      "entry External 7 : \"Ins_C07\" , 3000 , 4\n"
      "entry External 7 : \"Ins_C07\" , 1004 , 0\n"
      "entry External 7 : \"Ins_C07\" , 1016 , 0\n"
      "entry External 20 : \"Ins_C07\" , 1\n"
      "go boxready\n"
      "state boxlist 4\ngo boxnotice\ngo boxclosing\ngo boxdropped\n"
      "state notice 5\nentry External 7 : \"Ins_C07\" , 1017 , 0\ngo noticed\ngo noticedropped\n"
      "state closing 6\nentry External 7 : \"Ins_C07\" , 1016 , 1\ngo boxclosed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_C07\" , 1005 , 0\n"
      "entry External 4 : \"Ins_C07\" , 0 , 1\n"
      "go boxback\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 26 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_C07\" env1 !=0\n"
      "transition boxready boxlist\nwhen 1\n"
      "transition boxnotice notice\nwhen 1004 26 env1 4 ==\n"
      "transition boxclosing closing\nwhen 1004 26 env1 3 ==\n"
      "transition boxdropped gone\nwhen 1004 26 env1 ==0\n"
      "transition noticed boxlist\nwhen 1004 26 env1 2 ==\n"
      "transition noticedropped gone\nwhen 1004 26 env1 ==0\n"
      "transition boxclosed gone\nwhen 1004 26 env1 ==0\n"
      "transition boxback idle\nwhen 1\n";
  // The buy shop "s00-00" and the repair shop "s00-01": once the talk asks for one (menu
  // state 11 or 12 at 1) the list (and the buy shop's header) is made, set up and reads
  // the input. A confirmation kind (state 206) is answered as the shop asks: 3 a number,
  // 2 yes or no, 1 a message; the dialog is set up (2502) and shown; its yes (menu state
  // 102 at 1) carries the purchase or repair out (2500), and a dialog closed without one
  // cancels (2501).
  // Leaving (state 11 at 5 or 6, state 12 at 0 or 6) takes the shop away.
  auto shopScript = [&](const std::string& project, int state, int leave, const std::string& instance,
                        const std::string& layout, const std::string& className, const std::string& header) {
    const std::string st = std::to_string(state);
    const std::string self = "\"" + instance + "\"";
    std::string script = "project \"" + project + "\"\nmap 0\ninitial load\n"
                         "state load 0\n" + loadMenu + "go loaded\n"
                         "state idle 1\ngo asked\n"
                         "state open 2\n"
                         "entry External 1 : " + self + " , \"" + layout + "\" , -1 , \"" + className + "\"\n";
    if (!header.empty()) script += "entry External 1 : \"" + header + "\" , \"s00hdr\" , -1 , \"ZarnMenuDialog\"\n";
    script += "go opened\n"
              "state shown 3\n"
              "entry External 7 : " + self + " , 3001 , 1\n"
              "entry External 7 : " + self + " , 3000 , 4\n"
              "entry External 7 : " + self + " , 1004 , 0\n"
              "entry External 20 : " + self + " , 1\n"
              "go ready\n"
              "state list 4\ngo asknumber\ngo askyes\ngo askmessage\ngo leaving\n";
    const int kinds[][2] = {{3, 5}, {2, 6}, {1, 7}};
    const char* const names[] = {"number", "yes", "message"};
    for (int k = 0; k < 3; ++k) {
      script += "state " + std::string(names[k]) + " " + std::to_string(kinds[k][1]) + "\n"
                "entry External 7 : " + self + " , 2502 , 0\n"
                "entry External 1011\n"
                "entry External 1004 : 102 , -1\n"
                "entry External 1004 : 17 , " + std::to_string(kinds[k][0]) + "\n" +
                (k < 2 ? "go " + std::string(names[k]) + "answered\n" : std::string()) +
                "go " + names[k] + "closed\n";
    }
    script += "state carried 9\nentry External 7 : " + self + " , 2500 , 0\ngo back\n"
              "state cancelled 10\nentry External 7 : " + self + " , 2501 , 0\ngo back2\n"
              "state gone 11\n"
              "entry External 7 : " + self + " , 1005 , 0\n";
    if (!header.empty()) script += "entry External 4 : \"" + header + "\" , 0 , 1\n";
    script += "entry External 4 : " + self + " , 0 , 1\n"
              "entry External 1004 : " + st + " , 0\n"
              "go gone\n"
              "transition loaded idle\nwhen 1\n"
              "transition asked open\nwhen 1004 " + st + " env1 1 ==\n"
              "transition opened shown\nwhen 5 " + self + " env1 !=0\n"
              "transition ready list\nwhen 1\n"
              "transition asknumber number\nwhen 1004 206 env1 3 ==\n"
              "transition askyes yes\nwhen 1004 206 env1 2 ==\n"
              "transition askmessage message\nwhen 1004 206 env1 1 ==\n"
              "transition leaving gone\nwhen 1004 " + st + " env1 " + std::to_string(leave) + " == 1004 " + st +
              " env1 6 == ||\n"
              "transition numberanswered carried\nwhen 1004 102 env1 1 ==\n"
              "transition yesanswered carried\nwhen 1004 102 env1 1 ==\n"
              "transition numberclosed cancelled\nwhen 1004 17 env1 ==0\n"
              "transition yesclosed cancelled\nwhen 1004 17 env1 ==0\n"
              "transition messageclosed cancelled\nwhen 1004 17 env1 ==0\n"
              "transition back list\nwhen 1\n"
              "transition back2 list\nwhen 1\n"
              "transition gone idle\nwhen 1\n";
    return script;
  };
  const std::string buyShopScript =
      shopScript("s00-00", 11, 5, "Ins_S00-00", "s00", "ZarnMenuDlgBasicShop", "Ins_S00-01");
  const std::string repairShopScript = shopScript("s00-01", 12, 0, "Ins_S01-00", "s01", "ZarnMenuDlgFixShop", "");
  // The sell shop "s06-00": once asked for (menu state 64 at 1) the list is made, set up,
  // its opening asked for (1016 0) and it reads the input. Each phase that wants a dialog
  // (5 a number, 6 yes or no, 7 the refusal, 8 nothing to sell) is answered with 1017 and
  // its value; leaving (4) asks for the closing (1016 1); back at 0 the list goes.
  std::string sellShopScript =
      "project \"s06-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_S06-00\" , \"s06\" , -1 , \"ZarnMenuDlgSellShop\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_S06-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_S06-00\" , 3000 , 4\n"
      "entry External 7 : \"Ins_S06-00\" , 1004 , 0\n"
      "entry External 7 : \"Ins_S06-00\" , 1016 , 0\n"
      "entry External 20 : \"Ins_S06-00\" , 1\n"
      "go ready\n"
      "state list 4\ngo phase5\ngo phase6\ngo phase7\ngo phase8\ngo leaving\ngo dropped\n";
  for (int phase = 5; phase <= 8; ++phase) {
    const std::string v = std::to_string(phase);
    sellShopScript += "state asking" + v + " " + std::to_string(phase + 1) + "\n"
                      "entry External 7 : \"Ins_S06-00\" , 1017 , " + std::to_string(phase - 5) + "\n"
                      "go answered" + v + "\n";
  }
  sellShopScript +=
      "state closing 10\nentry External 7 : \"Ins_S06-00\" , 1016 , 1\ngo closed\n"
      "state gone 11\n"
      "entry External 7 : \"Ins_S06-00\" , 1005 , 0\n"
      "entry External 4 : \"Ins_S06-00\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 64 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_S06-00\" env1 !=0\n"
      "transition ready list\nwhen 1\n";
  for (int phase = 5; phase <= 8; ++phase) {
    const std::string v = std::to_string(phase);
    sellShopScript += "transition phase" + v + " asking" + v + "\nwhen 1004 64 env1 " + v + " ==\n"
                      "transition answered" + v + " list\nwhen 1004 64 env1 " + v + " !=\n";
  }
  sellShopScript +=
      "transition leaving closing\nwhen 1004 64 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 64 env1 ==0\n"
      "transition closed gone\nwhen 1004 64 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // The upgrade shop "s02-00": once a request asks for it (menu state 13 at 1) the list and
  // its summary panel are made and set up; with nothing to upgrade (8) the final message
  // is asked for (1017 3), else the opening (1016 0) and the list reads the input. A
  // confirmation wanted (4), a refusal (7) and a done upgrade (5) are answered with 1017
  // 0, 1 and 2; back (6) asks for the closing (1016 1); at 0 the shop goes.
  const std::string upgradeShopScript =
      "project \"s02-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_S02-00\" , \"s02\" , -1 , \"ZarnMenuDlgEquipCustomShop\"\n"
      "entry External 1 : \"Ins_S02-08\" , \"s02sum\" , -1 , \"ZarnMenuDialog\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_S02-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_S02-00\" , 3000 , 4\n"
      "entry External 7 : \"Ins_S02-00\" , 1004 , 0\n"
      "entry External 20 : \"Ins_S02-00\" , 1\n"
      "go upnothing\ngo upanimate\n"
      "state opening 4\nentry External 7 : \"Ins_S02-00\" , 1016 , 0\ngo upready\n"
      "state list 5\ngo upconfirm\ngo uprefused\ngo updone\ngo upback\ngo updropped\n"
      "state confirm 6\nentry External 7 : \"Ins_S02-00\" , 1017 , 0\ngo upconfirmed\n"
      "state refused 7\nentry External 7 : \"Ins_S02-00\" , 1017 , 1\ngo upseen1\n"
      "state done 8\nentry External 7 : \"Ins_S02-00\" , 1017 , 2\ngo upseen2\n"
      "state final 9\nentry External 7 : \"Ins_S02-00\" , 1017 , 3\ngo upfinished\n"
      "state closing 10\nentry External 7 : \"Ins_S02-00\" , 1016 , 1\ngo upclosed\n"
      "state gone 11\n"
      "entry External 7 : \"Ins_S02-00\" , 1005 , 0\n"
      "entry External 4 : \"Ins_S02-08\" , 0 , 1\n"
      "entry External 4 : \"Ins_S02-00\" , 0 , 1\n"
      "go upgone\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 13 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_S02-00\" env1 !=0\n"
      "transition upnothing final\nwhen 1004 13 env1 8 ==\n"
      "transition upanimate opening\nwhen 1004 13 env1 3 ==\n"
      "transition upready list\nwhen 1\n"
      "transition upconfirm confirm\nwhen 1004 13 env1 4 ==\n"
      "transition uprefused refused\nwhen 1004 13 env1 7 ==\n"
      "transition updone done\nwhen 1004 13 env1 5 ==\n"
      "transition upback closing\nwhen 1004 13 env1 6 ==\n"
      "transition updropped gone\nwhen 1004 13 env1 ==0\n"
      "transition upconfirmed list\nwhen 1004 13 env1 4 !=\n"
      "transition upseen1 list\nwhen 1004 13 env1 7 !=\n"
      "transition upseen2 list\nwhen 1004 13 env1 5 !=\n"
      "transition upfinished gone\nwhen 1004 13 env1 ==0\n"
      "transition upclosed gone\nwhen 1004 13 env1 ==0\n"
      "transition upgone idle\nwhen 1\n";
  // "c01-00": the level-up screen, opened once a bonfire's talk sets the level-up step
  // (menu state 23) to 1: the frame and its list are made (the list under the name the
  // frame sends its commit to), the open animation asked (its end gives 2) and the list
  // reads the input. A decide with a change (3) asks the commit question, a cancel with
  // one (6) the discard question, the alternate request (5) the leave question; their
  // answers give 2 again (or 4, leave accepted, which closes). Back at 0 both go.
  const std::string listName = "\"DIALOG_\\u9078\\u629E\\u30D1\\u30E9\\u30E1\\u30FC\\u30BF\"";
  // The value line shows the maximum HP (row 0) and is computed again each time the screen
  // is back at editing (after a commit the statistics have moved).
  const std::string refreshLine =
      "entry External 7 : \"Ins_C01_ref0\" , 8026 , 0\nentry External 7 : \"Ins_C01_ref0\" , 8027 , 0\n";
  const std::string soulScript =
      "project \"c01-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_C01\" , \"c01\" , -1 , \"ZarnMenuDlgSoulStatus\"\n"
      "entry External 1 : " + listName + " , \"c01list\" , -1 , \"ZarnMenuDlgSoulStatusList\"\n"
      "entry External 1 : \"Ins_C01_ref0\" , \"c01ref\" , -1 , \"ZarnMenuDlgSoulStatusRefParam\"\n"
      "entry External 1 : \"Ins_C01_04\" , \"c01page\" , -1 , \"ZarnMenuDlgSoulStatusSimple\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_C01\" , 1016 , 0\n"
      "entry External 20 : " + listName + " , 1\n"
      "go lvready\n"
      "state edit 4\n" + refreshLine + "go lvcommit\ngo lvdiscard\ngo lvleave\ngo lvclosing\ngo lvdropped\n"
      "state askcommit 5\nentry External 7 : \"Ins_C01\" , 1017 , 0\ngo lvanswered0\ngo lvgone0\n"
      "state askdiscard 6\nentry External 7 : \"Ins_C01\" , 1017 , 1\ngo lvanswered1\ngo lvgone1\n"
      "state askleave 7\nentry External 7 : \"Ins_C01\" , 1017 , 2\ngo lvanswered2\ngo lvleft2\ngo lvgone2\n"
      "state closing 8\nentry External 7 : \"Ins_C01\" , 1016 , 1\ngo lvclosed\n"
      "state gone 9\n"
      "entry External 4 : " + listName + " , 0 , 1\n"
      "entry External 4 : \"Ins_C01\" , 0 , 1\n"
      "entry External 4 : \"Ins_C01_ref0\" , 0 , 1\n"
      "entry External 4 : \"Ins_C01_04\" , 0 , 1\n"
      "go lvback\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 23 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_C01\" env1 !=0\n"
      "transition lvready edit\nwhen 1\n"
      "transition lvcommit askcommit\nwhen 1004 23 env1 3 ==\n"
      "transition lvdiscard askdiscard\nwhen 1004 23 env1 6 ==\n"
      "transition lvleave askleave\nwhen 1004 23 env1 5 ==\n"
      "transition lvclosing closing\nwhen 1004 23 env1 4 ==\n"
      "transition lvdropped gone\nwhen 1004 23 env1 ==0\n"
      "transition lvanswered0 edit\nwhen 1004 23 env1 2 ==\n"
      "transition lvgone0 gone\nwhen 1004 23 env1 ==0\n"
      "transition lvanswered1 edit\nwhen 1004 23 env1 2 ==\n"
      "transition lvgone1 gone\nwhen 1004 23 env1 ==0\n"
      "transition lvanswered2 edit\nwhen 1004 23 env1 2 ==\n"
      "transition lvleft2 closing\nwhen 1004 23 env1 4 ==\n"
      "transition lvgone2 gone\nwhen 1004 23 env1 ==0\n"
      "transition lvclosed gone\nwhen 1004 23 env1 ==0\n"
      "transition lvback idle\nwhen 1\n";
  // "c05-00": the spell-slot screen, asked for by the talk's spell-slot command (menu state
  // 25 at 1): the owner, the list and the slot row are made and set up, the open animation
  // asked for (its end gives 2) and all three read the input. A warning (5) is shown and
  // answered (2 again); leaving (4) asks for the close animation, whose end gives 0, and
  // the three go. A request that cannot open (6) has the owner tell why; the answer gives
  // 0 and it goes.
  const std::string spellOwner = "\"DIALOG_C05\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string spellScript =
      "project \"c05-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\ngo refused\n"
      "state open 2\n"
      "entry External 1 : " + spellOwner + " , \"c05\" , -1 , \"ZarnMenuDlgMagicEquipOwner\"\n"
      "entry External 1 : \"Ins_C05_list\" , \"c05list\" , -1 , \"ZarnMenuDlgMagicEquip\"\n"
      "entry External 1 : \"Ins_C05_slot\" , \"c05slot\" , -1 , \"ZarnMenuDlgMagicEquipSlotList\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_C05_list\" , 1004 , 0\n"
      "entry External 7 : \"Ins_C05_slot\" , 1004 , 0\n"
      "entry External 7 : " + spellOwner + " , 1016 , 0\n"
      "entry External 20 : " + spellOwner + " , 1\n"
      "entry External 20 : \"Ins_C05_list\" , 1\n"
      "entry External 20 : \"Ins_C05_slot\" , 1\n"
      "go spready\n"
      "state running 4\ngo spwarn\ngo spleave\ngo spdropped\n"
      "state warning 5\nentry External 7 : " + spellOwner + " , 1017 , 1\ngo spwarned\ngo spgone5\n"
      "state closing 6\nentry External 7 : " + spellOwner + " , 1016 , 1\ngo spclosed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_C05_list\" , 1005 , 0\n"
      "entry External 4 : \"Ins_C05_slot\" , 0 , 1\n"
      "entry External 4 : \"Ins_C05_list\" , 0 , 1\n"
      "entry External 4 : " + spellOwner + " , 0 , 1\n"
      "go spback\n"
      "state cannot 8\n"
      "entry External 1 : " + spellOwner + " , \"c05\" , -1 , \"ZarnMenuDlgMagicEquipOwner\"\n"
      "go spmade\n"
      "state telling 9\nentry External 7 : " + spellOwner + " , 1017 , 0\ngo sptold\n"
      "state told 10\nentry External 4 : " + spellOwner + " , 0 , 1\ngo spback2\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 25 env1 1 ==\n"
      "transition refused cannot\nwhen 1004 25 env1 6 ==\n"
      "transition opened shown\nwhen 5 \"Ins_C05_slot\" env1 !=0\n"
      "transition spready running\nwhen 1\n"
      "transition spwarn warning\nwhen 1004 25 env1 5 ==\n"
      "transition spleave closing\nwhen 1004 25 env1 4 ==\n"
      "transition spdropped gone\nwhen 1004 25 env1 ==0\n"
      "transition spwarned running\nwhen 1004 25 env1 2 ==\n"
      "transition spgone5 gone\nwhen 1004 25 env1 ==0\n"
      "transition spclosed gone\nwhen 1004 25 env1 ==0\n"
      "transition spback idle\nwhen 1\n"
      "transition spmade telling\nwhen 5 " + spellOwner + " env1 !=0\n"
      "transition sptold told\nwhen 1004 25 env1 ==0\n"
      "transition spback2 idle\nwhen 1\n";
  // The choice list of character creation, by the name the sheet finds it under.
  const std::string selectName = "\"DIALOG_\\u9078\\u629E\\u9805\\u76EE\\u30B7\\u30FC\\u30C8\"";
  const std::pair<const char16_t*, std::vector<std::pair<std::u16string, std::string>>> sections[] = {
      {u"title",
       {{u"bg", "project \"bg\"\nmap 0\nstate idle 0\n"},
        // The logo screen: the logo dialog opened while menu state 60 is set (the logos
        // clear it once the last has closed), closed when it is clear again.
        {u"t08-00",
         "project \"t08-00\"\nmap 0\ninitial load\n"
         "state load 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go loaded\n"
         "state wait 1\ngo asked\n"
         "state shown 2\n"
         "entry External 1 : \"logo\" , \"logo\" , -1 , \"ZarnMenuDlgLogo\"\n"
         "go done\n"
         "state closed 3\n"
         "entry External 4 : \"logo\" , 0 , 1\n"
         "go back\n"
         "transition loaded wait\nwhen 1\n"
         "transition asked shown\nwhen 1004 60 env1 !=0\n"
         "transition done closed\nwhen 1004 60 env1 ==0\n"
         "transition back wait\nwhen 1\n"},
        // The title screen: the title dialog opened (and set up once open) while menu
        // state 20 is set, closed once the title has published its decision (state 20
        // back to 0).
        // The profile selection: once the load game asks for the list (menu state 29 = 3)
        // the scene opens and is reset and told to open (it answers 29 = 4); the list
        // opens then, set up and shown while 29 is 4; a decision or cancel (29 = 6) has
        // the scene close (it answers 0) and both go.
        {u"t01-00",
         "project \"t01-00\"\nmap 0\ninitial pload\n"
         "state pload 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go ploaded\n"
         "state pwait 1\ngo pasked\n"
         "state popening 2\n"
         "entry External 1 : \"profile\" , \"profile\" , -1 , \"ZarnMenuDlgProfileSelect\"\n"
         "go popened\n"
         "state pshown 3\n"
         "entry External 7 : \"profile\" , 1004 , 0\n"
         "entry External 7 : \"profile\" , 1016 , 0\n"
         "go plisting\ngo pdropped\n"
         "state plist 4\n"
         "entry External 1 : \"plist\" , \"plist\" , -1 , \"ZarnMenuDlgProfileSelectList\"\n"
         "go plistopened\n"
         "state plisted 5\n"
         "entry External 7 : \"plist\" , 1004 , 0\n"
         "entry External 7 : \"plist\" , 1002 , 29\n"
         "entry External 7 : \"plist\" , 1003 , 4\n"
         "go pleaving\ngo pdropped\n"
         "state pleave 6\n"
         "entry External 7 : \"profile\" , 1016 , 1\n"
         "go pclosing\n"
         "state pclosed 7\n"
         "entry External 4 : \"plist\" , 0 , 1\n"
         "entry External 4 : \"profile\" , 0 , 1\n"
         "go pback\n"
         "transition ploaded pwait\nwhen 1\n"
         "transition pasked popening\nwhen 1004 29 env1 3 ==\n"
         "transition popened pshown\nwhen 5 \"profile\" env1 !=0\n"
         "transition plisting plist\nwhen 1004 29 env1 4 ==\n"
         "transition plistopened plisted\nwhen 5 \"plist\" env1 !=0\n"
         "transition pleaving pleave\nwhen 1004 29 env1 6 ==\n"
         "transition pdropped pclosed\nwhen 1004 29 env1 ==0\n"
         "transition pclosing pclosed\nwhen 1004 29 env1 ==0\n"
         "transition pback pwait\nwhen 1\n"},
        // Character creation: once the new game asks for the sheet (menu state 30 = 1) it
        // opens with its choice list nested in it, is set up as the creation sheet and made
        // active (30 = 2). Its requests are followed: a choice (3) hands the input to the
        // list until it answers (30 back at 2); the name (5) opens the entry until it ends
        // (2); the gender chosen again (8) asks first (dialog 43001), then opens the list
        // (3) or goes back (2); done or back (9, 6) fades the sheet out, and once the new game has read the
        // outcome (30 at 0) the sheet goes.
        {u"t02-00",
         "project \"t02-00\"\nmap 0\ninitial cload\n"
         "state cload 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go cloaded\n"
         "state cwait 1\ngo casked\n"
         "state copening 2\n"
         "entry External 1 : \"sheet\" , \"t02_sheet\" , -1 , \"ZarnMenuDlgCharacterSeat\"\n"
         "go copened\n"
         "state csetup 3\n"
         "entry External 29 : \"sheet\" , \"T02_select\" , \"t02_select\" , " + selectName +
         " , \"ZarnMenuDlgSelectSeat\"\n"
         "entry External 7 : \"sheet\" , 1004 , 2\n"
         "entry External 1004 : 30 , 2\n"
         "go cready\n"
         "state cactive 4\n"
         "entry External 20 : \"sheet\" , 1\n"
         "go cselecting\ngo cnaming\ngo cfinishing\ngo cleaving\ngo cregender\ngo cgone\n"
         "state cselect 5\n"
         "entry External 20 : \"sheet\" , 0\n"
         "entry External 20 : " + selectName + " , 1\n"
         "go cselected\n"
         "state cselectdone 6\n"
         "entry External 20 : " + selectName + " , 0\n"
         "go cback\n"
         "state cname 7\n"
         "entry External 7 : \"sheet\" , 1017 , 2\n"
         "go cnamed\n"
         "state cfinish 8\n"
         "entry External 20 : \"sheet\" , 0\n"
         "entry External 7 : \"sheet\" , 1016 , 1\n"
         "go cfaded\n"
         "state cask 10\n"
         "entry External 7 : \"sheet\" , 1017 , 3\n"
         "go caskselect\ngo caskback\n"
         "state cclose 9\n"
         "entry External 4 : \"sheet\" , 0 , 1\n"
         "go cclosed\n"
         "transition cloaded cwait\nwhen 1\n"
         "transition casked copening\nwhen 1004 30 env1 1 ==\n"
         "transition copened csetup\nwhen 5 \"sheet\" env1 !=0\n"
         "transition cready cactive\nwhen 1\n"
         "transition cselecting cselect\nwhen 1004 30 env1 3 ==\n"
         "transition cselected cselectdone\nwhen 1004 30 env1 2 ==\n"
         "transition cback cactive\nwhen 1\n"
         "transition cnaming cname\nwhen 1004 30 env1 5 ==\n"
         "transition cnamed cactive\nwhen 1004 30 env1 2 ==\n"
         "transition cfinishing cfinish\nwhen 1004 30 env1 9 ==\n"
         "transition cleaving cfinish\nwhen 1004 30 env1 6 ==\n"
         "transition cregender cask\nwhen 1004 30 env1 8 ==\n"
         "transition caskselect cselect\nwhen 1004 30 env1 3 ==\n"
         "transition caskback cactive\nwhen 1004 30 env1 2 ==\n"
         "transition cgone cclose\nwhen 1004 30 env1 ==0\n"
         "transition cfaded cclose\nwhen 1004 30 env1 ==0\n"
         "transition cclosed cwait\nwhen 1\n"},
        // The face editor: once the face-generation step asks for it (menu state 37 = 1) it
        // opens, is set up and made active on its main screen (37 = 2); a cancel from the
        // main screen (5) finishes the editing (its fade, then 37 = 0), and the editor goes.
        {u"t03-00",
         "project \"t03-00\"\nmap 0\ninitial fload\n"
         "state fload 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go floaded\n"
         "state fwait 1\ngo fasked\n"
         "state fopening 2\n"
         "entry External 1 : \"faceedit\" , \"t03_faceedit\" , -1 , \"ZarnMenuDlgFaceEdit\"\n"
         "go fopened\n"
         "state fsetup 3\n"
         "entry External 7 : \"faceedit\" , 1004 , 0\n"
         "entry External 20 : \"faceedit\" , 1\n"
         "entry External 1004 : 37 , 2\n"
         "go fcancelled\n"
         "state ffinish 4\n"
         "entry External 20 : \"faceedit\" , 0\n"
         "entry External 7 : \"faceedit\" , 1016 , 1\n"
         "go ffinished\n"
         "state fclose 5\n"
         "entry External 4 : \"faceedit\" , 0 , 1\n"
         "go fclosed\n"
         "transition floaded fwait\nwhen 1\n"
         "transition fasked fopening\nwhen 1004 37 env1 1 ==\n"
         "transition fopened fsetup\nwhen 5 \"faceedit\" env1 !=0\n"
         "transition fcancelled ffinish\nwhen 1004 37 env1 5 ==\n"
         "transition ffinished fclose\nwhen 1004 37 env1 ==0\n"
         "transition fclosed fwait\nwhen 1\n"},
        {u"t00-00",
         "project \"t00-00\"\nmap 0\ninitial load\n"
         "state load 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go loaded\n"
         "state wait 1\ngo asked\n"
         "state opening 2\n"
         "entry External 1 : \"title\" , \"title\" , -1 , \"ZarnMenuDlgTitle\"\n"
         "go opened\n"
         "state shown 3\n"
         "entry External 7 : \"title\" , 1004 , 0\n"
         "go published\n"
         "state closed 4\n"
         "entry External 4 : \"title\" , 0 , 1\n"
         "go back\n"
         "transition loaded wait\nwhen 1\n"
         "transition asked opening\nwhen 1004 20 env1 !=0\n"
         "transition opened shown\nwhen 5 \"title\" env1 !=0\n"
         "transition published closed\nwhen 1004 20 env1 ==0\n"
         "transition back wait\nwhen 1\n"}}},
      {u"common", common},
      {u"ingame",
       {{u"f20", hudScript},
        {u"f21-00", floatingScript},
        {u"f25-00", itemGetScript},
        {u"f04-00", talkScript},
        {u"f23-00", textEffectScript},
        {u"f22-00", recallScript},
        {u"f16-00", briefingScript},
        {u"f03-00", infoScript},
        {u"r00-00", startMenuScript},
        {u"i06-00", systemMenuScript},
        {u"f07-00", subMenuScript},
        {u"t04-00", composeScript},
        {u"t10-00", ownMessagesScript},
        {u"f05-00", signScript},
        {u"f08-00", assessScript},
        {u"f12-00", rankingScript},
        {u"f11-00", kickScript},
        {u"f13-00", revengeScript},
        {u"f09-00", warpMenuScript},
        {u"f15-00", gestureMenuScript},
        {u"r11-00", tendencyScript},
        {u"i02-00", equipMenuScript},
        {u"i01-00", inventoryScript},
        {u"c07-00", repositoryScript},
        {u"s00-00", buyShopScript},
        {u"s00-01", repairShopScript},
        {u"s06-00", sellShopScript},
        {u"s02-00", upgradeShopScript},
        {u"c01-00", soulScript},
        {u"c05-00", spellScript},
        {u"i05-00", statusScript}}}};
  for (const auto& [section, scripts] : sections) {
    std::vector<Bnd3Entry> entries;
    std::uint32_t id = 0;
    for (const auto& [name, text] : scripts) {
      try {
        const VaRerezAssembly esd = AssembleVaRerez(WithMenuIcons(text));
        entries.push_back({u"menu\\" + name + u".esd", std::string(esd.image.begin(), esd.image.end()), id++});
      } catch (const std::exception& e) {
        return Fail(error, std::string("a menu script: ") + e.what());
      }
    }
    std::string binder, binderData, dcx;
    if (!WriteBnd3(entries, Bnd3Options(), binder, binderData, error) || !InContainer(binder, dcx, error)) {
      return false;
    }
    files.push_back({1, u"/menu/" + std::u16string(section) + u".menuesdbnd.dcx", dcx});
  }

  // The enemies' common state machine: a project of one map with one state.
  try {
    const VaRerezAssembly esd = AssembleVaRerez("project \"enemyCommon\"\nmap 0\nstate idle 0\n");
    files.push_back({0, u"/chr/enemycommon.esd", std::string(esd.image.begin(), esd.image.end())});
  } catch (const std::exception& e) {
    return Fail(error, std::string("the common state machine: ") + e.what());
  }

  // The area's character script binder ("chresd:/m10.chresdbnd"): the sample enemy's action
  // script "c2230". Its passive machine only waits; its active machine plays the attack
  // (an upper play, event 1, of play index 5: the attack slots) when the manipulator asks
  // for action 3000 (query 106) and is back in its neutral state, which clears the attack
  // slots, once that animation has ended (query 1: the upper play is gone). From neutral or
  // the attack, an HP of 0 (query 1001) takes it to its death state, which plays the death
  // animation the same way and has no way out: that animation's time-act runs the death.
  try {
    const std::string attack = std::to_string(kSampleEnemyAttackAnimId);
    const std::string death = std::to_string(kSampleEnemyDeathAnimId);
    const VaRerezAssembly esd = AssembleVaRerez(
        "project \"c2230\"\n"
        "map 0\nstate passive 0\n"
        "map 1\ninitial neutral\n"
        "state neutral 0\nentry External 1 : -1 , 5 , 0 , 0 , 0\ngo die\ngo attack\n"
        "state attacking 1\nentry External 1 : " + attack + " , 5 , 0 , 0 , 0\ngo die\ngo recover\n"
        "state dead 2\nentry External 1 : " + death + " , 5 , 0 , 0 , 0\n"
        "transition die dead\nwhen 1001 env0 <=0\n"
        "transition attack attacking\nwhen 106 env0 " + attack + " ==\n"
        "transition recover neutral\nwhen 1 0 env1\n");
    std::string binder, binderData, dcx;
    if (!WriteBnd3({{u"chr\\c2230.esd", std::string(esd.image.begin(), esd.image.end()), 0}}, Bnd3Options(), binder,
                   binderData, error) ||
        !InContainer(binder, dcx, error)) {
      return false;
    }
    files.push_back({0, u"/chr/m10.chresdbnd.dcx", dcx});
  } catch (const std::exception& e) {
    return Fail(error, std::string("the enemy's action script: ") + e.what());
  }

  if (!AddPlayerActionScript(files, error)) return false;

  // The face data set: the face generation's sample binder.
  const std::string faces = GWTools::SampleFaceGenBinder(error);
  if (faces.empty()) return false;
  files.push_back({1, u"/facegen/facegen.fgbnd", faces});

  // The sound set: the library's configuration files, the main banks and one map area's.
  std::vector<soundwrite::SampleSetFile> sound;
  std::string soundError;
  if (!soundwrite::WriteSoundSampleSet(&sound, &soundError)) return Fail(error, "the sound set: " + soundError);
  for (const soundwrite::SampleSetFile& f : sound) {
    files.push_back({1, u"/sound/" + std::u16string(f.name.begin(), f.name.end()),
                     std::string(f.bytes.begin(), f.bytes.end())});
  }
  return true;
}

bool WriteSampleArchives(const std::string& folder, std::string* error) {
  std::vector<SampleFile> files;
  if (!BuildSampleFiles(files, error)) return false;
  for (int archive = 0; archive < 4; ++archive) {
    std::vector<Bhd5File> entries;
    for (const SampleFile& f : files) {
      if (f.archive == archive) entries.push_back({f.path, f.data});
    }
    std::string header, data;
    if (!WriteBhd5(entries, Bhd5Options(), header, data, error)) return false;
    const std::string stem = folder + "/dvdbnd" + std::to_string(archive);
    if (!WriteWholeFile(stem + ".bhd5", header, error) || !WriteWholeFile(stem + ".bdt", data, error)) return false;
  }
  return true;
}

}  // namespace gwtools

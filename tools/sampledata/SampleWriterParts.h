// The pieces the sample writer's files share (tools/sampledata/Sample*.cpp): the variant
// being written, the places the variants put things, the archive helpers, and each file's
// functions that the others call. BuildSampleFiles (SampleData.cpp) calls the files' writers
// in the order the archives list their files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/navwrite/NavWriter.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/reswrite/ResWriter.h"
#include "tools/sampledata/SampleData.h"

namespace gwtools::sampledata {

// SampleData.cpp: the archive helpers.
bool Fail(std::string* error, const std::string& why);
// The bytes in a DCX container (what a request with the container flag reads).
bool InContainer(const std::string& data, std::string& out, std::string* error);
// A binder of the entries in a DCX container (the boot steps read binders in theirs).
bool BinderInContainer(const std::vector<Bnd3Entry>& entries, std::string& out, std::string* error);
std::u16string Wide(const std::string& s);
std::string Bytes(const paramgen::Bytes& b);
bool BuildSampleSystemResources(std::vector<SampleFile>& files, std::string* error);

// A menu cursor takes the rectangle of the row or button it is on: this see-through
// bronze, drawn after the rows' or buttons' plates and before their texts, lights the
// chosen one and leaves its text readable.
constexpr const char* kListCursorBar = "58C04000";
// The frame of a small dialog over the world (its placement dialog's "frame"): a dark
// panel round the dialog's content, drawn before the dialog's plates and texts.
constexpr const char* kPanelFrame = "FF141A26";

// SampleVariants.cpp: the variant being written.
extern SampleVariant g_variant;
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

// The debug start's weapon (kSampleStartWeaponId) names the part model "WP_A_1010"
// (category 7, no sex mark, model 1010) in its row; its part binder carries a collision
// entry, so the player's assembled model gives that weapon part physics.
constexpr int kSamplePartWeaponModel = 1010;
constexpr int kSamplePartWeaponCategory = 7;
constexpr int kSampleSecondPartWeaponModel = 1020;

// The territory variant: the enemy's camera point (dummy polygon 228) is 1 m up its model,
// and the follow camera keeps this many metres from it.
constexpr int kSampleTerritoryRadius = 14;

// SampleVariants.cpp
bool HasEnemyTerritory();
bool HasRedSignItem();
bool HasEnemyBlow();
bool HasSecondFloor();
bool HasEffectsWall();
bool HasBrightQuad();

// SampleLayouts.cpp
void Put32(std::string& s, std::size_t at, std::uint32_t v);
std::string ObjActData(std::int32_t entityId, std::int32_t partIndex, std::int16_t paramId, std::uint8_t kind,
                       std::int32_t flagId);
std::vector<HkxBoxDesc> SampleBlockWalls(int block);
gwtools::NavBlockDesc SampleNavBlock(int block);
std::string SampleBlockLayout(int block);
bool BuildSampleFloorBlock(int area, int block, std::int32_t floorId, const std::u16string& listComment,
                           const std::vector<reswrite::MsbEntryDesc>& regions, std::vector<SampleFile>& files,
                           std::string* error);

// SampleModels.cpp
GWTools::FlverDescription UprightQuadFlver(float half, bool black = false);
bool PlatformBinder(std::string& out, std::string* error);
bool ObjectBinder(const std::u16string& name, int boxes, bool animated, bool door, std::string& out,
                  std::string* error);
bool SamplePartBinders(std::vector<SampleFile>& files, std::string* error);
std::string HitBodyPhysicsFile(const HkxSystem& modelSystem);
// For "c0000" the animation binder is the player's package and `playerParts` (when given)
// takes its fourteen part binders, each in its container (PlayerAnibnds).
bool CharacterBinders(const std::u16string& name, bool physics, std::string& chrbnd, std::string& anibnd,
                      std::string* error, std::vector<std::string>* playerParts = nullptr);
bool BuildSampleFaceData(std::vector<SampleFile>& files, std::string* error);

// SampleAnimations.cpp
bool EnemyTimeAct(std::string& out, std::string* error);
bool PlayerTimeAct(std::string& out, const std::vector<int>& shared);
bool AddPlayerActionScript(std::vector<SampleFile>& files, std::string* error);
bool TwoBoneAnibnd(std::string& out, std::string* error, bool walks = false, bool closes = false,
                   bool enemy = false, bool player = false);
// The player's animations: the package "c0000" (skeleton, time-act, the list of its part
// binders) and its fourteen part binders, in the order of kPlayerPartAnibndNames, each with
// the animations of its id range (PlayerPartAnibndOf).
constexpr int kPlayerPartAnibndCount = 14;
extern const char16_t* const kPlayerPartAnibndNames[kPlayerPartAnibndCount];
int PlayerPartAnibndOf(int id);
bool PlayerAnibnds(std::string& main, std::vector<std::string>& parts, std::string* error);
// The moving platform's animation binder: its one trip out and back.
bool PlatformAnibnd(std::string& out, std::string* error);
bool BuildSampleMovieList(std::vector<SampleFile>& files, std::string* error);
bool BuildSampleCharacterScripts(std::vector<SampleFile>& files, std::string* error);

// SampleParams.cpp
bool BuildSampleGameParams(std::vector<SampleFile>& files, std::string* error);

// SampleDrawParams.cpp
void SampleFlareDirection(std::int16_t* pitch, std::int16_t* yaw);
bool BuildSampleAreaDrawParams(std::string& dcx, std::string* error);
void AddEffectsDefaultDrawParams(std::vector<Bnd3Entry>& tables);
bool BuildSampleDrawParams(std::vector<SampleFile>& files, std::string* error);

// SampleMessages.cpp
void AddOnlineSignAssessTexts(paramgen::MsgBankFile& actionTexts, paramgen::MsgBankFile& inGameMenu);
void AddOnlineRankingTexts(paramgen::MsgBankFile& menuOther);
paramgen::MsgBankFile GestureNameBank();
void AddOptionTexts(paramgen::MsgBankFile& inGameMenu, paramgen::MsgBankFile& platform);
bool BuildSampleMessages(std::vector<SampleFile>& files, std::set<tl_uint32>& textCodes, std::string* error);

// SampleMaterials.cpp
bool BuildSampleMaterials(std::vector<SampleFile>& files, std::string* error);

// SampleTextures.cpp
// A texture pack of 16 x 16 textures, each of its one colour and then given to `marks`,
// when set, with its name and that colour, to shape.
using TexelMarks =
    std::function<void(const std::string& name, std::uint32_t argb, std::vector<std::uint32_t>& pixels)>;
bool TexturePack(const std::vector<std::pair<std::string, std::uint32_t>>& textures, std::string& out,
                 std::string* error, const TexelMarks& marks = nullptr);
// A soft round spot of the colour over the 16 x 16 texels (colour and alpha full in the
// middle, nothing at the rim), or a soft ring.
void SoftSpotTexels(std::uint32_t argb, std::vector<std::uint32_t>& pixels, bool ring);
std::string SolidPng(std::uint8_t r, std::uint8_t g, std::uint8_t b);
bool BuildSampleSystemTextures(std::vector<SampleFile>& files, std::string* error);
void AddSampleSaveIcons(std::vector<SampleFile>& files);
bool BuildSampleMenuTextures(std::vector<SampleFile>& files, std::string* error);
bool BuildSampleLoadingPictures(std::vector<SampleFile>& files, std::string* error);
bool BuildSampleLocalMenuTextures(std::vector<SampleFile>& files, std::string* error);

// SampleShaders.cpp
bool StartsWith(const std::string& s, const char* prefix);
const std::string* EffectProgram(const char* name, bool isVertex);
bool BuildSampleShaders(std::vector<SampleFile>& files, std::string* error);

// SampleEffects.cpp
// The paced tail of a cluster effect "type" whose params set holds its emit, move and draw
// definitions (in that order): its first state sizes the cluster (up to 40 places), sets
// its movement and asks for six particles; its state `again` asks for six more every 0.1 s,
// entering itself again.
std::string PacedEmitterTail(const std::string& type, const std::string& again);
// The tail of a cluster effect "type" (its params set as for PacedEmitterTail) whose one
// state "scattered" sizes the cluster to `count` places, sets its movement and asks for
// `count` particles at once.
std::string ScatteredEmitterTail(const std::string& type, int count);
bool BuildSampleCommonEffects(std::vector<SampleFile>& files, std::string* error);
bool BuildSampleAreaEffects(std::vector<SampleFile>& files, std::string* error);

// SampleEvents.cpp
bool BuildSampleEventScripts(std::vector<SampleFile>& files, std::string* error);
bool BuildSampleAiScripts(std::vector<SampleFile>& files, std::string* error);
bool BuildSampleEvents(std::vector<SampleFile>& files, std::string* error);

// SampleTalk.cpp
bool BuildSampleTalk(std::vector<SampleFile>& files, std::string* error);

// SampleMenuLayouts.cpp
std::string GestureMenuLayout(const std::string& layout, const std::string& text, const std::string& whole);
std::string SoundOptionBarShapes();
std::string EnvOptionGaugeLayout(int arrowRecord);
std::string OptionArrowPairRecord();
std::string KeyOptionHelperLayout();
std::string PcOptionHelperLayout();
std::string SoundOptionBarObjects();
// An answer cell's word: the general dialog text (bank 78) `textId` centred in the cell.
std::string AnswerWord(const std::string& id, int l, int t, int r, int b, int textId);
std::string OnlineSignAssessLayout(const std::string& text, const std::string& whole);
std::string OnlineKickRevengeLayout(const std::string& text, const std::string& whole, int dialogsBefore);
bool BuildSampleMenuLayouts(std::vector<SampleFile>& files, std::string* error);

// SampleMenuScripts.cpp
std::string OnlineStateMenuScript(const std::string& project, const std::string& loadMenu, const std::string& name,
                                  const std::string& data, const std::string& className, const std::string& placement,
                                  int state, const std::string& teardown);
bool BuildSampleMenuScripts(std::vector<SampleFile>& files, std::string* error);

// SampleRumble.cpp
bool BuildSampleRumble(std::vector<SampleFile>& files, std::string* error);

// SampleSounds.cpp
bool BuildSampleSounds(std::vector<SampleFile>& files, std::string* error);

}  // namespace gwtools::sampledata

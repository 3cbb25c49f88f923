// Character creation in the program: the sheet's preview turns by the active pad (the
// reset button, bit 19, and analogue input 26) and its face model is the face
// generation's, through the game flow's links; and the report's "character_creation"
// object: the frames in which the sheet phase (menu state 30), its item (91) and the
// face editor's phase (37) changed,
// the character as the sheet confirmed it (phase 9) and as it is at the end of the run:
// whether a face model was attached to its face block, and the face block's first bytes
// beside those of the face row its base face names.
#include <utility>
#include <vector>

#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/Create/ZarnMenuDlgCharacterSeat.h"
#include "Source/Menu/Create/ZarnMenuDlgSelectSeat.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {
namespace {

bool ResetHeld(tl_int32 user) { return FlowLinks().IsPadOn(user, 19); }
float TurnAxis(tl_int32 user) { return FlowLinks().GetPadAnalog(user, 26); }
// The table and the functions it points to have static storage, so the address handed over at
// start-up stays valid for the whole run. The initialiser is positional, so the functions must
// stay in the order of the struct's members.
const charcreate::TurnPadReader kTurnReader = {&ResetHeld, &TurnAxis};

FgModel* CreateModel(PlayerGameData*) { return FlowLinks().CreatePlayerFaceModel(); }
// Answers null while no face model hooks are set or when there is no model, so the hook is never
// called with a null model; the loading query below answers false in the same cases.
FaceEditTarget* EditTargetOf(FgModel* model) {
  const FaceModelFlowHooks* hooks = GetFaceModelFlowHooks();
  return hooks && model ? hooks->editTarget(model) : nullptr;
}
bool IsLoading(FgModel* model) {
  const FaceModelFlowHooks* hooks = GetFaceModelFlowHooks();
  return hooks && model && hooks->isLoading(model);
}
void ReleaseModel(FgModel* model) { FlowLinks().ReleaseFaceModel(model); }
const charcreate::FaceModelLinks kModelLinks = {&CreateModel, &EditTargetOf, &IsLoading, &ReleaseModel};

struct Snapshot {
  // Stays false until a take finds the local player's data; the report then writes null instead of
  // the default values below.
  bool taken = false;
  std::u16string name;
  tl_int32 gender = 0, archetype = 0, appearance = 0, gift = 0, faceType = 0, hairType = 0, hairColour = 0;
  tl_int32 hairItem = -1;
  tl_int32 faceRow = -1;
  bool faceModel = false;
  std::vector<tl_int32> shape, texture, rowShape, rowTexture;
};

// Each entry is the frame and the value changed to. The last values start at 0, so a state that is
// 0 from the first frame leaves no entry until it changes.
std::vector<std::pair<long, tl_int32>> g_phases;
std::vector<std::pair<long, tl_int32>> g_items;
std::vector<std::pair<long, tl_int32>> g_facePhases;
tl_int32 g_lastPhase = 0;
tl_int32 g_lastItem = 0;
tl_int32 g_lastFacePhase = 0;
bool g_faceModelSeen = false;
Snapshot g_confirmed;

// Without local player data this returns before touching the snapshot, so an earlier take
// survives.
void Take(Snapshot& s) {
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  if (!player) return;
  const PlayerParam& p = player->param;
  s.taken = true;
  s.name.clear();
  // The name ends at the first zero or after 17 characters, so a name without a terminator is not
  // read past that bound.
  for (tl_int32 i = 0; i < 17 && p.Name[i]; ++i) s.name += static_cast<char16_t>(p.Name[i]);
  s.gender = p.Gender;
  s.archetype = p.ArcheType;
  s.appearance = p.Appearance;
  s.gift = p.Gift;
  s.faceType = p.FaceType;
  s.hairType = p.HairType;
  s.hairColour = p.HairEyesColor;
  s.hairItem = player->equipGameData.GetSlotItemId(charcreate::kHairSlot);
  s.faceModel = player->faceData.editTarget != nullptr;
  CharaInitParamRef base;
  // A nonzero gender picks the male base, and the face type is the offset from it. That row only
  // names the face row; when it is not found, the face row is -1.
  base.Set((p.Gender ? charcreate::kMaleFaceRowBase : charcreate::kFemaleFaceRowBase) + p.FaceType);
  s.faceRow = base.row ? base.row.S32(charainit::kFaceRow, -1) : -1;
  FaceGenParamRef face;
  face.Set(s.faceRow);
  // A snapshot can be taken more than once, so the lists are emptied first; otherwise each take
  // would append four more values.
  s.shape.clear();
  s.texture.clear();
  s.rowShape.clear();
  s.rowTexture.clear();
  for (tl_int32 i = 0; i < 4; ++i) {
    s.shape.push_back(player->faceData.Shape()[i]);
    s.texture.push_back(player->faceData.Texture()[i]);
    // The row's values stand at the same index as the face block's, so the two lists compare entry
    // by entry; -1 marks a row that was not found.
    s.rowShape.push_back(face.row ? face.GetA(i) : -1);
    s.rowTexture.push_back(face.row ? face.GetB(i) : -1);
  }
}

void Track(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 phase = menu->GetState(30);
  const tl_int32 item = menu->GetState(91);
  // Each list stops growing at 300 entries, but the last values are still updated, so the
  // confirmed snapshot does not depend on room in the list.
  if (phase != g_lastPhase && g_phases.size() < 300) g_phases.push_back({frame, phase});
  if (item != g_lastItem && g_items.size() < 300) g_items.push_back({frame, item});
  const tl_int32 facePhase = menu->GetState(37);
  if (facePhase != g_lastFacePhase && g_facePhases.size() < 300) g_facePhases.push_back({frame, facePhase});
  g_lastFacePhase = facePhase;
  // Taken on entering phase 9 only, so it must run before the last phase is updated. With phases
  // 8, 9, 9, 8, 9 it is taken at the second and the fifth frame, and the later take replaces the
  // earlier.
  if (phase == 9 && g_lastPhase != 9) Take(g_confirmed);
  g_lastPhase = phase;
  g_lastItem = item;
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  // Never cleared, so a model that was attached and later released still counts, unlike the
  // snapshot's own flag, which holds only for the moment of the take.
  if (player && player->faceData.editTarget) g_faceModelSeen = true;
}

// Writes an array of two-element arrays: a change to 9 in frame 120 becomes [120, 9].
void Pairs(ReportWriter& out, const char* name, const std::vector<std::pair<long, tl_int32>>& pairs) {
  out.BeginArray(name);
  for (const auto& [frame, value] : pairs) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Integer(nullptr, value);
    out.EndArray();
  }
  out.EndArray();
}

void Numbers(ReportWriter& out, const char* name, const std::vector<tl_int32>& values) {
  out.BeginArray(name);
  for (tl_int32 v : values) out.Integer(nullptr, v);
  out.EndArray();
}

void WriteSnapshot(ReportWriter& out, const char* name, const Snapshot& s) {
  if (!s.taken) {
    out.Null(name);
    return;
  }
  out.BeginObject(name);
  out.WideText("name", s.name.c_str());
  out.Integer("gender", s.gender);
  out.Integer("archetype", s.archetype);
  out.Integer("class_row", charcreate::kArchetypeRowBase + s.archetype);
  out.Integer("appearance", s.appearance);
  out.Integer("gift", s.gift);
  out.Integer("face_type", s.faceType);
  out.Integer("face_row", s.faceRow);
  out.Integer("hair_type", s.hairType);
  out.Integer("hair_item", s.hairItem);
  out.Integer("hair_colour", s.hairColour);
  out.Boolean("face_model", s.faceModel);
  Numbers(out, "face_shape", s.shape);
  Numbers(out, "face_texture", s.texture);
  Numbers(out, "row_shape", s.rowShape);
  Numbers(out, "row_texture", s.rowTexture);
  out.EndObject();
}

void Write(ReportWriter& out) {
  out.BeginObject("character_creation");
  Pairs(out, "phases", g_phases);
  Pairs(out, "items", g_items);
  Pairs(out, "face_edit_phases", g_facePhases);
  out.Boolean("face_model_seen", g_faceModelSeen);
  WriteSnapshot(out, "confirmed", g_confirmed);
  // A fresh snapshot, so missing player data at this point gives null for the end state and leaves
  // the confirmed one alone.
  Snapshot now;
  Take(now);
  WriteSnapshot(out, "at_end", now);
  out.EndObject();
}

// The constant exists so that its initialiser runs the registrations during static initialisation.
// It stands after the lists and the snapshot because objects in one source file are initialised in
// order of definition, so they are ready before the callbacks are handed out.
const bool g_createInstalled = [] {
  charcreate::SetTurnPadReader(&kTurnReader);
  charcreate::SetFaceModelLinks(&kModelLinks);
  AddReportContributor(85, &Write);
  AddReportFrameObserver(&Track);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN

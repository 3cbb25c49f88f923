// The report's "character_creation" object: the frames in which the sheet phase (menu
// state 30), its item (91) and the face editor's phase (37) changed, the character as the sheet confirmed it (phase 9) and as it is at the end of the run:
// whether a face model was attached to its face block, and the face block's first bytes
// beside those of the face row its base face names; at the confirmation also the name
// keyboard's limit and text, the name as its message tag shows it, and what the sheet's
// equipment icons show beside the items equipped in their slots.
#include <utility>
#include <vector>

#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/Create/ZarnMenuDlgCharacterSeat.h"
#include "Source/Menu/Create/ZarnMenuDlgSelectSeat.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/System/ZarnSoftwareKeyboard.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleMenuStep.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {
namespace {

struct Snapshot {
  bool taken = false;
  std::u16string name;
  tl_int32 gender = 0, archetype = 0, appearance = 0, gift = 0, faceType = 0, hairType = 0, hairColour = 0;
  tl_int32 hairItem = -1;
  tl_int32 faceRow = -1;
  bool faceModel = false;
  std::vector<tl_int32> shape, texture, rowShape, rowTexture;
  // Read from the title's sheet (none once it is gone): the keyboard's limit (-1 without
  // one) and text, the name tag, and per icon its slot, its item code and the slot's item.
  tl_int32 keyboardMaxLength = -1;
  std::u16string keyboardText, nameTag;
  struct Icon {
    tl_int32 slot, code, equipped;
  };
  std::vector<Icon> icons;
};

std::vector<std::pair<long, tl_int32>> g_phases;
std::vector<std::pair<long, tl_int32>> g_items;
std::vector<std::pair<long, tl_int32>> g_facePhases;
tl_int32 g_lastPhase = 0;
tl_int32 g_lastItem = 0;
tl_int32 g_lastFacePhase = 0;
bool g_faceModelSeen = false;
// The face parameters the face editor's sliders write (the detailed editor's first ones,
// age, gender and deformation), each change as [frame, id, value] while the face data has
// its edit target.
constexpr tl_int32 kWatchedFaceParams[] = {0, 1, 7, 14, 101, 102, 104};
constexpr int kWatchedFaceParamCount = sizeof kWatchedFaceParams / sizeof kWatchedFaceParams[0];
tl_int32 g_faceParams[kWatchedFaceParamCount] = {-1, -1, -1, -1, -1, -1, -1};
struct FaceParamChange {
  long frame;
  tl_int32 id, value;
};
std::vector<FaceParamChange> g_faceParamChanges;
// Whether the menu's character and face models were seen with a model built.
bool g_bodyModelBuilt = false;
bool g_headModelBuilt = false;
// The character model's animation as last seen (-1 none) and whether it played.
tl_int32 g_bodyAnimation = -1;
bool g_bodyAnimationPlayed = false;
Snapshot g_confirmed;
Snapshot g_named;

void Take(Snapshot& s) {
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  if (!player) return;
  const PlayerParam& p = player->param;
  s.taken = true;
  s.name.clear();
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
  base.Set((p.Gender ? charcreate::kMaleFaceRowBase : charcreate::kFemaleFaceRowBase) + p.FaceType);
  s.faceRow = base.row ? base.row.S32(charainit::kFaceRow, -1) : -1;
  FaceGenParamRef face;
  face.Set(s.faceRow);
  s.shape.clear();
  s.texture.clear();
  s.rowShape.clear();
  s.rowTexture.clear();
  for (tl_int32 i = 0; i < 4; ++i) {
    s.shape.push_back(player->faceData.Shape()[i]);
    s.texture.push_back(player->faceData.Texture()[i]);
    s.rowShape.push_back(face.row ? face.GetA(i) : -1);
    s.rowTexture.push_back(face.row ? face.GetB(i) : -1);
  }
}

// The title step's menu systems (none while it does not run).
const TitleMenuStep* TitleStep() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  for (tl_int32 line = 0; tasks && line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      const Task* task = item->GetTask();
      if (task && !item->IsFinished() && task->GetRuntimeClass() == TitleMenuStep::GetRuntimeClassStatic()) {
        return static_cast<const TitleMenuStep*>(task);
      }
    }
  }
  return nullptr;
}

// nameEnded: the name entry has just ended (its keyboard is read, the sheet that comes
// back from the face editor is another one).
void TakeSheet(Snapshot& s, bool nameEnded) {
  const TitleMenuStep* step = TitleStep();
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  s.icons.clear();
  for (tl_int32 i = 0; step && player && i < TitleMenuStep::kSystemCount; ++i) {
    ZarnMenuSys* system = step->GetSystem(i);
    if (!system) continue;
    if (auto* sheet = dynamic_cast<ZarnMenuDlgCharacterSeat*>(system->FindDialog(ZarnMenuDlgCharacterSeat::kSheetName))) {
      if (sheet->keyboard && nameEnded) {
        s.keyboardMaxLength = sheet->keyboard->GetMaxLength();
        s.keyboardText = sheet->keyboard->GetResultText().c_str();
      }
    }
    EzMenu::EzMenuDialog* list = system->FindDialog(ZarnMenuDlgCharacterSeat::kEquipListName);
    for (tl_int32 slot = 0; list && slot < ZarnMenuDlgCharacterSeat::kIconSlots; ++slot) {
      const tl_wchar* name = ZarnMenuDlgCharacterSeat::iconNames[slot];
      auto* icon = name ? dynamic_cast<ZarnMenuDlgObjEquipIcon*>(list->FindDlgObj(name)) : nullptr;
      if (icon) s.icons.push_back({slot, icon->m_equipCode, player->equipGameData.GetSlotItemId(slot)});
    }
  }
  if (const MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
    const MsgText t = tags->GetTagText(5);
    s.nameTag.clear();
    for (tl_size i = 0, n = t.Length(); i < n; ++i) s.nameTag += t.At(i);
  }
}

void Track(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 phase = menu->GetState(30);
  const tl_int32 item = menu->GetState(91);
  if (phase != g_lastPhase && g_phases.size() < 300) g_phases.push_back({frame, phase});
  if (item != g_lastItem && g_items.size() < 300) g_items.push_back({frame, item});
  const tl_int32 facePhase = menu->GetState(37);
  if (facePhase != g_lastFacePhase && g_facePhases.size() < 300) g_facePhases.push_back({frame, facePhase});
  g_lastFacePhase = facePhase;
  if (phase == 9 && g_lastPhase != 9) {
    Take(g_confirmed);
    TakeSheet(g_confirmed, false);
  }
  if (g_lastPhase == 5 && phase != 5) TakeSheet(g_named, true);
  g_lastPhase = phase;
  g_lastItem = item;
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  if (player && player->faceData.editTarget) {
    g_faceModelSeen = true;
    for (int i = 0; i < kWatchedFaceParamCount; ++i) {
      const tl_int32 value = charcreate::GetFaceParam(kWatchedFaceParams[i]);
      if (value != g_faceParams[i] && g_faceParamChanges.size() < 300) {
        g_faceParamChanges.push_back({frame, kWatchedFaceParams[i], value});
      }
      g_faceParams[i] = value;
    }
  }
  if (const MenuRend* rend = GetMenuRend()) {
    if (rend->GetPlayerModel() && rend->GetPlayerModel()->GetModel()) g_bodyModelBuilt = true;
    if (rend->GetFaceModel() && rend->GetFaceModel()->GetModel()) g_headModelBuilt = true;
    if (const MenuPlayerMdlIns* body = rend->GetPlayerModel(); body && body->GetModel()) {
      g_bodyAnimation = body->GetAnimationId();
      if (body->GetAnimCtrl() && body->GetAnimHandle() != EzMenuAnimCtrl::kInvalidHandle) g_bodyAnimationPlayed = true;
    }
  }
}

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
  out.WideText("name_tag", s.nameTag.c_str());
  out.BeginArray("equip_icons");
  for (const Snapshot::Icon& icon : s.icons) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, icon.slot);
    out.Integer(nullptr, icon.code);
    out.Integer(nullptr, icon.equipped);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

void Write(ReportWriter& out) {
  out.BeginObject("character_creation");
  Pairs(out, "phases", g_phases);
  Pairs(out, "items", g_items);
  Pairs(out, "face_edit_phases", g_facePhases);
  out.Boolean("face_model_seen", g_faceModelSeen);
  out.BeginArray("face_params");
  for (const FaceParamChange& c : g_faceParamChanges) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.id);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
  out.Boolean("body_model_built", g_bodyModelBuilt);
  out.Boolean("head_model_built", g_headModelBuilt);
  out.Integer("body_animation", g_bodyAnimation);
  out.Boolean("body_animation_played", g_bodyAnimationPlayed);
  WriteSnapshot(out, "confirmed", g_confirmed);
  // The name keyboard when the last name entry ended (limit -1: none was read).
  out.BeginObject("name_keyboard");
  out.Integer("max_length", g_named.keyboardMaxLength);
  out.WideText("text", g_named.keyboardText.c_str());
  out.EndObject();
  Snapshot now;
  Take(now);
  WriteSnapshot(out, "at_end", now);
  out.EndObject();
}

const bool g_createInstalled = [] {
  AddReportContributor(85, &Write);
  AddReportFrameObserver(&Track);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN

#include "Source/Chr/PadManipulatorGameEnv.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"
#include "Source/Input/ZarnSixaxis.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
PadManipulatorGameLinks g_padGameLinksBase;
PadManipulatorGameLinks* g_padGameLinks = nullptr;
}  // namespace

PadManipulator* CreateGamePadManipulator(ChrIns& chr) {
  PadManipulatorGameEnv* env = new (16, TLGetDefaultHeap()) PadManipulatorGameEnv(&chr);
  if (!env) return nullptr;
  PadManipulator* pad = new (16, TLGetDefaultHeap()) PadManipulator(env, true);
  if (!pad) TLDelete(env);
  return pad;
}

PadManipulatorGameLinks& GetPadManipulatorGameLinks() { return g_padGameLinks ? *g_padGameLinks : g_padGameLinksBase; }
void SetPadManipulatorGameLinks(PadManipulatorGameLinks* links) { g_padGameLinks = links; }

// Each answer reads the current user's pad through a map-walk pad made for the call.
bool PadManipulatorGameEnv::Held(tl_int32 input) {
  DbgMapWalkPad pad(PadMan::GetUserDevice(0));
  switch (input) {
    case 59: return PadQuery::IsBit59(pad);
    case 60: return PadQuery::IsBit60(pad);
    case 61: return PadQuery::IsBit61(pad);
    case 62: return PadQuery::IsBit62(pad);
    case 63: return PadQuery::IsBit63(pad);
    case 65: return PadQuery::IsBit65(pad);
    case 67: return PadQuery::IsBit67(pad);
    case 90: return PadQuery::IsUseItemHeld(pad);
    case 91: return PadQuery::IsBit91(pad);
    default:
      // The quick keys have no gate.
      return input >= 93 && input <= 104 && pad.IsOn(input);
  }
}

bool PadManipulatorGameEnv::Pressed(tl_int32 input) {
  DbgMapWalkPad pad(PadMan::GetUserDevice(0));
  switch (input) {
    case 69: return PadQuery::IsBit69(pad);
    case 77: return PadQuery::IsActionPressed(pad);
    case 80: return PadQuery::IsChangeArmStyleSingle(pad);
    case 92: return PadQuery::IsBit92(pad);
    default: return false;
  }
}

// The move stick with its dead zone; the camera stick signed so that the manipulator's
// (vertical, -side) is the camera input of the player's axis options.
tl_float32 PadManipulatorGameEnv::Analog(tl_int32 input) {
  DbgMapWalkPad pad(PadMan::GetUserDevice(0));
  switch (input) {
    case kPadMoveForward: return PadQuery::GetMoveY(pad);
    case kPadMoveSide: return PadQuery::GetMoveX(pad);
    case kPadCameraSide: return -PadQuery::GetTurnX(pad);
    case kPadCameraVertical: return -PadQuery::GetTurnY(pad);
    default: return 0.0f;
  }
}

bool PadManipulatorGameEnv::IsPlayerCharacter() { return chr_ && chr_->IsPlayerIns(); }

bool PadManipulatorGameEnv::PadTaken() { return PadQuery::IsPadTaken(); }

// The 32-bit entry `word` of the character's NPC parameter row; false without a row.
bool PadManipulatorGameEnv::GetParamRowWord(tl_int32 word, tl_int32* out) {
  const NpcParamRef* ref = chr_ ? chr_->GetNpcParamRef() : nullptr;
  if (!ref || !ref->row || !out || word < 0 || word > 0x3FFFFFFF) return false;
  const tl_uint32 at = 4u * static_cast<tl_uint32>(word);
  if (!ref->row.Holds(at, 4)) return false;
  *out = ref->row.S32(at, -1);
  return true;
}

Vec4 PadManipulatorGameEnv::GetAngles() {
  const ChrCtrl* ctrl = chr_ ? chr_->GetCtrl() : nullptr;
  return ctrl ? ctrl->GetAngles() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vec4 PadManipulatorGameEnv::GetPosition() {
  if (!chr_) return Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 p[4];
  chr_->GetPosition(p);
  return Vec4{p[0], p[1], p[2], p[3]};
}

// Restricted: the character's restriction bit or an active special effect of state 15.
// The restriction bit has no writer in this program, so the effect alone restricts.
bool PadManipulatorGameEnv::IsRestricted() {
  const SpecialEffect* effects = chr_ ? chr_->GetSpecialEffect() : nullptr;
  return effects && effects->HasActiveState(15);
}
// "No Move" (bit 1 of the second debug flag byte), or the switch "All No Move" for a
// character that is not the local player.
bool PadManipulatorGameEnv::NoMove() {
  if (!chr_) return false;
  return (chr_->debugFlags2 & 0x02) != 0 || (GetChrDebugSwitches().allNoMove != 0 && !chr_->IsLocalPlayer());
}
// "No Attack": bit 0 of the second debug flag byte.
bool PadManipulatorGameEnv::NoAttack() { return chr_ && (chr_->debugFlags2 & 0x01) != 0; }
bool PadManipulatorGameEnv::IsLockedOn() { return chr_ && GetPadManipulatorGameLinks().IsLockedOn(*chr_); }
bool PadManipulatorGameEnv::GetLockTargetPoint(Vec4* out) {
  return chr_ && GetPadManipulatorGameLinks().GetLockTargetPoint(*chr_, out);
}
// The eye height the characters' senses use: the physics character's height.
tl_float32 PadManipulatorGameEnv::GetEyeHeight() { return chr_ ? chr_->GetPhysicsHeightA() : 0.0f; }
tl_int32 PadManipulatorGameEnv::GetHp() { return chr_ ? chr_->hp : 0; }
tl_int32 PadManipulatorGameEnv::GetMaxHp() { return chr_ ? chr_->maxHp : 0; }
namespace {
// The equipment assembly of a player character; null for any other.
const ChrAsm* AssemblyOf(const ChrIns* chr) {
  return chr && chr->IsPlayerIns() ? static_cast<const ChrAsm*>(chr->GetChrAsmConst()) : nullptr;
}
}  // namespace

// The assembly's arm style (1 one-handed, 2 the left weapon with both hands, 3 the right
// one); a character without an assembly, or with its hands empty, holds one-handed.
tl_int32 PadManipulatorGameEnv::GetArmStyle() {
  const ChrAsm* assembly = AssemblyOf(chr_);
  const tl_int32 style = assembly ? assembly->armStyle : ChrAsm::kOneHand;
  return style == ChrAsm::kLeftBothHand || style == ChrAsm::kRightBothHand ? style : ChrAsm::kOneHand;
}
tl_int32 PadManipulatorGameEnv::GetArmStyleThirdValue() {
  return chr_ ? GetPadManipulatorGameLinks().GetArmStyleThirdValue(*chr_) : 0;
}
bool PadManipulatorGameEnv::IsPlayingEventAnimation() { return chr_ && chr_->IsPlayingEventAnimation(); }
// The hand's weapon row: with arm style 3 both hands use the right weapon, with 2 the
// left one. False when the weapon has no row (a weapon without functions).
bool PadManipulatorGameEnv::GetWeaponRow(bool right, tl_int32 armStyle, PadWeaponRow* out) {
  if (!chr_ || !out) return false;
  const bool useRight = armStyle == ChrAsm::kRightBothHand ? true : (armStyle == ChrAsm::kLeftBothHand ? false : right);
  const tl_int32 weaponId = chr_->GetEquipId(useRight ? -1 : -2);
  const SoloRow row = weaponId >= 0 ? SoloFindRow(kSoloEquipParamWeapon, weaponId) : SoloRow();
  if (!row) return false;
  out->category = row.U8(226, 0);
  out->byte256 = row.U8(256, 0);
  out->byte257 = row.U8(257, 0);
  return true;
}
bool PadManipulatorGameEnv::HasCurrentTarget(tl_float32 outPoint[3]) {
  return chr_ && GetPadManipulatorGameLinks().HasCurrentTarget(*chr_, outPoint);
}
tl_int32 PadManipulatorGameEnv::GetWalkState() {
  const ChrCtrl* ctrl = chr_ ? chr_->GetCtrl() : nullptr;
  return ctrl ? ctrl->GetWalkState() : 0;
}

bool PadManipulatorGameEnv::IsRecording() {
  const ChrCtrl* ctrl = chr_ ? chr_->GetCtrl() : nullptr;
  return ctrl && ctrl->IsRecording();
}

tl_int32 PadManipulatorGameEnv::GetRecordFileNumber() {
  const ChrCtrl* ctrl = chr_ ? chr_->GetCtrl() : nullptr;
  return ctrl ? ctrl->GetRecordFileNumber() : 0;
}

ActionFlags* PadManipulatorGameEnv::GetActionFlags() {
  const ChrCtrl* ctrl = chr_ ? chr_->GetCtrl() : nullptr;
  return ctrl ? ctrl->GetActionFlags() : nullptr;
}

void PadManipulatorGameEnv::SetCommandResetRequest() {
  const ChrCtrl* ctrl = chr_ ? chr_->GetCtrl() : nullptr;
  if (ctrl && ctrl->actionCtrl) ctrl->actionCtrl->commandResetRequest = 1;
}

tl_uint32 PadManipulatorGameEnv::GetMachineState(tl_int32 machine) {
  return chr_ ? GetPadManipulatorGameLinks().GetMachineState(*chr_, machine) : 0;
}
// The replay form of a throw or event animation the character plays (the recorder's UP
// word); 0 when it plays none.
tl_uint32 PadManipulatorGameEnv::GetEventAnimWord() { return chr_ ? ReplayRecorder::UpWordOf(*chr_, 0) : 0; }
// The player's menu use accepted for the selected goods item (kind 3) or spell (kind 5).
bool PadManipulatorGameEnv::PendingMenuRequest(tl_int32 kind) {
  if (!chr_) return false;
  if (kind == 3) return chr_->Query104();
  if (kind == 5) return chr_->Query111();
  return false;
}

// The pad manager's gesture-menu selection is the six-axis recogniser's gesture (-1 none).
tl_int32 PadManipulatorGameEnv::GetGestureMenuSelection() {
  const ZarnSixaxis* sixaxis = PadMan::GetSixaxis();
  return sixaxis ? sixaxis->GetGestureType() : -1;
}

// The gesture in a slot of the character's game data: its row's gesture number g is
// request kind 22 + g.
bool PadManipulatorGameEnv::GetGestureSlotKind(tl_int32 slot, tl_int32* kind) {
  PlayerGameData* data = chr_ ? chr_->GetPlayerGameData() : nullptr;
  const GestureEquipData* slots = data ? data->equipGameData.GetGestureEquipData() : nullptr;
  if (!slots || !kind || slot < 0 || slot >= GestureEquipData::kSlots) return false;
  const GestureWord& word = slots->GetSlot(slot);
  const GestureRow* row = word.IsValid() ? FindGestureRow(word.GetId()) : nullptr;
  if (!row) return false;
  *kind = 22 + row->gestureNumber;
  return true;
}

// The look record of the character's game data (the player summary of the replay file).
bool PadManipulatorGameEnv::GetPlayerSummary(tl_uint8 (&out)[112]) {
  PlayerGameData* data = chr_ ? chr_->GetPlayerGameData() : nullptr;
  if (!data) return false;
  PlayerLookRecord look;
  GetPlayerInsLinks().ExportLookRecord(data, look);
  look.Write(out);
  return true;
}
// Groups 0..5 are the assembly's selection words (left, right, the arrows, the bolts).
tl_int32 PadManipulatorGameEnv::GetEquipAlternative(tl_int32 group) {
  const ChrAsm* assembly = AssemblyOf(chr_);
  const tl_int32 selection = assembly ? assembly->GetSelection(group) : 0;
  return selection == 1 ? 1 : 0;
}

tl_int32 PadManipulatorGameEnv::GetDebugGestureKind() {
  const ChrCtrl* ctrl = chr_ ? chr_->GetCtrl() : nullptr;
  return ctrl ? ctrl->padRequestOverride : -1;
}

bool PadManipulatorGameEnv::WriteReplayFile(const char* name, const std::vector<tl_uint8>& bytes) {
  // The name is the manipulator's own ASCII text.
  tl_wchar path[64];
  tl_size n = 0;
  for (; name && name[n] && n + 1 < 64; ++n) path[n] = static_cast<tl_wchar>(static_cast<unsigned char>(name[n]));
  path[n] = 0;
  bool ok = false;
  TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  {
    TLIO::TLFileOutputStream out(&file, false, false);
    if (out.IsOpen()) {
      tl_size put = 0;
      while (put < bytes.size()) {
        const tl_int32 wrote = out.Write(bytes.data() + put, static_cast<tl_int32>(bytes.size() - put));
        if (wrote <= 0) break;
        put += static_cast<tl_size>(wrote);
      }
      ok = put == bytes.size();
    }
  }
  if (!ok && file.IsAvailable()) file.Delete();
  return ok;
}

}  // namespace NS_ZARN

// The world character manager's debug tools beside its page "CHR DBG": the manager's own
// debug node, the pad lent to the selected character, the action-flag monitor, the
// position warp, the experiment values, the generators' debug nodes, the release of the
// blocks' debug nodes and the development reload of character models.
#include <cstring>
#include <set>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrGenerator.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/PadManipulator.h"
#include "Source/Chr/PadManipulatorGameEnv.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

// The set keeps a model name once however often it is asked for. AddReloadName allocates it on
// first use and ReleaseWorldChrManDebugSide deletes it, so the full type must stay visible to
// both.
struct ChrReloadNames {
  std::set<std::string> names;
};

namespace wcm_debug_tools {

// The environment of the debug pad: it follows the debug selection.
PadManipulatorGameEnv* g_padEnv = nullptr;

DbgMenuItemNode* DebugRoot() {
  return DbgMenuMan::GetProgramRoot();
}

void MonitorText(WorldChrManDbgImp* dbg, DbgMenuDraw& draw, tl_int32 line) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  // GetMonitorText gets this size as its capacity. The text starts empty, so without a manager a
  // blank line is still printed.
  tl_wchar text[128];
  text[0] = 0;
  if (man) dbg->GetMonitorText(*man, line, text, 128);
  draw.PrintLine(text);
}

// Items 0 to 2 step one coordinate of warpEdit by 0.1 within plus or minus 99999. Item 3 has no
// value and runs the warp on the decide key. Editing a coordinate therefore moves nobody by
// itself.
void WarpStep(WorldChrManDbgImp* dbg, const DbgMenuInput& input, tl_int32 item) {
  if (item < 3) {
    DbgMenuStepValue<tl_float32>(input, 0, 0.1f, &dbg->warpEdit[item], -99999.0f, 99999.0f);
    return;
  }
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if ((input.flags & DbgMenuInput::kDecide) && man) dbg->RunPositionWarp(*man);
}

void WarpText(WorldChrManDbgImp* dbg, DbgMenuDraw& draw, tl_int32 item) {
  static const tl_wchar* const kAxes[] = {u"X軸:%.1f", u"Y軸:%.1f", u"Z軸:%.1f"};
  if (item < 3) {
    draw.PrintLineF(kAxes[item], static_cast<tl_float64>(dbg->warpEdit[item]));
  } else {
    draw.PrintLine(u"ワープ実行《PushEnter》");
  }
}

// Lets the bool tweakers edit a flag stored as a byte. This needs a one-byte bool and a byte that
// holds 0 or 1.
bool* AsBool(tl_uint8* byte) { return reinterpret_cast<bool*>(byte); }

// Compares without regard to case and includes the terminator as the sixth character. "C0000"
// matches, "c00001" fails at index 5, and "c000" fails at index 4 on its terminator, so a short
// name is not read past its end.
bool IsPlayerModelName(const char* name) {
  static const char kPlayer[] = "c0000";
  for (int i = 0; i < 6; ++i) {
    char a = name[i], b = kPlayer[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
    if (!a) return true;
  }
  return true;
}

// ---- generator pages

void GeneratorLabel(Generator* g, DbgMenuDraw& draw, tl_int32 line) {
  // The numbers are the callback arguments set by CreateDebugNode: 100 to 105 are fixed lines, and
  // 200 + e is spawn slot e.
  switch (line) {
    case 100:
      draw.PrintLineF(u"[復活待ち状態　%s]", g->waiting ? u"ON" : u"OFF");
      return;
    case 101:
      draw.PrintLineF(u"[更新タイマー　%.3f][復活タイマー %.3f]", static_cast<tl_float64>(g->updateTimer),
                      static_cast<tl_float64>(g->respawnTimer));
      return;
    case 102:
      draw.PrintLineF(u"[イベントによるオンオフ　%s]", g->enabled ? u"有効" : u"無効");
      return;
    case 103: {
      const tl_uint8* p = g->layout->GetImage() + g->GetParamsOffset();
      draw.PrintLineF(u"[初期配置人数 %d", static_cast<tl_int32>(p[16]));
      return;
    }
    case 104:
      draw.PrintLineF(u"現在の復活数:%d", g->GetRespawnCount());
      return;
    case 105:
      draw.PrintLineF(u"エンティティID:%d", g->GetEntityId());
      return;
    default:
      break;
  }
  if (line >= 200 && line < 200 + Generator::kSpawnCount) {
    ChrIns* chr = nullptr;
    const tl_wchar* state = u"";
    if (!g->GetSpawnDebugInfo(line - 200, &chr, &state)) return;
    draw.PrintLineF(u"[%02d] %s %s", line - 200, chr->debugName.c_str(), state);
  }
}

// The editors of the parameter block: id, offset, kind (0 u8, 1 i16, 2 u16, 3 f32),
// range, step and label.
struct GeneratorField {
  // Must equal the entry's index in kGeneratorFields, because the step and text functions index
  // the table with it.
  tl_int32 id;
  tl_uint32 offset;
  // Decides how many bytes are read and written. It must also agree with the label: %f for kind 3,
  // %d for the others.
  tl_int32 kind;
  // The step counts for kind 3 alone; GeneratorFieldStep moves the integer kinds by a fixed 1.
  tl_float32 minimum, maximum, step;
  const tl_wchar* label;
};
const GeneratorField kGeneratorFields[] = {
    {0, 1, 0, 0, 2, 1, u"発生タイプ　Gen Type: %d"},
    {1, 0, 0, 0, 255, 1, u"最大数 max num: %d"},
    {2, 2, 1, -1, 9999, 1, u"限界数 limit num: %d"},
    {3, 4, 2, 0, 9999, 1, u"同時発生最低数 min generate num: %d"},
    {4, 6, 2, 0, 9999, 1, u"同時発生最大数 max generate num: %d"},
    {5, 8, 3, 0, 9999, 0.1f, u"発生間隔最低値[秒] min interval: %f"},
    {6, 12, 3, 0, 9999, 0.1f, u"発生間隔最大値[秒] max interval: %f"},
};

// The layout image is the generator's own loaded copy: the editors write into it, as the
// generator reads it at every use.
tl_uint8* GeneratorBytes(Generator* g, tl_uint32 offset) {
  // There is no null check here. CreateDebugNode adds the field rows only when params_ is set.
  return const_cast<tl_uint8*>(g->layout->GetImage()) + g->GetParamsOffset() + offset;
}

// Decodes the field into a local, lets the menu step it, and encodes it back. The write happens on
// each call, even when the value did not change.
void GeneratorFieldStep(Generator* g, const DbgMenuInput& input, tl_int32 id) {
  const GeneratorField& f = kGeneratorFields[id];
  tl_uint8* at = GeneratorBytes(g, f.offset);
  if (f.kind == 3) {
    tl_float32 v;
    // memcpy avoids reading a float through a byte pointer, which would break the aliasing rules
    // and could be misaligned.
    std::memcpy(&v, at, 4);
    DbgMenuStepValue<tl_float32>(input, 0, f.step, &v, f.minimum, f.maximum);
    std::memcpy(at, &v, 4);
    return;
  }
  // The 16-bit kinds are put together low byte first, so bytes 2C 01 give 0x012C, which is 300.
  tl_int32 v = f.kind == 0 ? at[0] : static_cast<tl_int32>(static_cast<tl_uint16>(at[0] | at[1] << 8));
  // Restores the sign of kind 1: bytes FF FF first give 65535 and become -1 here, the lowest value
  // the limit field accepts.
  if (f.kind == 1) v = static_cast<tl_int16>(v);
  DbgMenuStepValue<tl_int32>(input, 0, 1, &v, static_cast<tl_int32>(f.minimum), static_cast<tl_int32>(f.maximum));
  at[0] = static_cast<tl_uint8>(v & 0xFF);
  // A u8 field must not write its neighbour: the field at offset 0 is followed directly by the one
  // at offset 1.
  if (f.kind != 0) at[1] = static_cast<tl_uint8>((v >> 8) & 0xFF);
}

// Decodes with the same rules as GeneratorFieldStep. A new kind has to be added to both, or the
// menu shows something other than what it edits.
void GeneratorFieldText(Generator* g, DbgMenuDraw& draw, tl_int32 id) {
  const GeneratorField& f = kGeneratorFields[id];
  const tl_uint8* at = GeneratorBytes(g, f.offset);
  if (f.kind == 3) {
    tl_float32 v;
    std::memcpy(&v, at, 4);
    draw.PrintLineF(f.label, static_cast<tl_float64>(v));
    return;
  }
  tl_int32 v = f.kind == 0 ? at[0] : static_cast<tl_int32>(static_cast<tl_uint16>(at[0] | at[1] << 8));
  if (f.kind == 1) v = static_cast<tl_int16>(v);
  draw.PrintLineF(f.label, v);
}

}  // namespace wcm_debug_tools

// ---- the manager's node, the page and the pad

void CreateWorldChrManDebugNode(WorldChrManImp& man) {
  // A second call keeps the existing node instead of adding another label to the root.
  if (man.dbgNode) return;
  man.dbgNode = AddDbgMenuStaticLabelNode(wcm_debug_tools::DebugRoot(), u"WORLD CHR MAN");
}

void ReleaseWorldChrManDebugSide(WorldChrManImp& man) {
  // The pad, selection and page belong to the one shared debug object, so they are torn down only
  // for the manager that is the current instance. The node and the reload names belong to each
  // manager and are released in either case.
  if (WorldChrManImp::GetInstance() == &man) {
    WorldChrManDbgImp& dbg = GetWorldChrManDbg();
    // Has to come before selectedChr is cleared, as ReleaseDebugPad uses that pointer to take the
    // override off the character.
    dbg.ReleaseDebugPad();
    dbg.selectedChr = nullptr;
    dbg.ReleaseDebugPage();
  }
  DbgMenuRemoveOwned(man.dbgNode);
  delete man.reloadNames;
  man.reloadNames = nullptr;
}

void OnWorldChrManCreated(WorldChrManImp&) { GetWorldChrManDbg().BuildDebugPage(wcm_debug_tools::DebugRoot()); }

// Does nothing when a pad exists. The environment is built first because the pad's constructor
// takes it, and it starts on the current selection.
void WorldChrManDbgImp::CreateDebugPad() {
  if (dbgPad) return;
  wcm_debug_tools::g_padEnv = new (16, TLGetDefaultHeap()) PadManipulatorGameEnv(selectedChr);
  if (!wcm_debug_tools::g_padEnv) return;
  dbgPad = new (16, TLGetDefaultHeap()) PadManipulator(wcm_debug_tools::g_padEnv, true);
  if (!dbgPad) {
    // Without a pad nothing else would free the environment. Once the pad exists, ReleaseDebugPad
    // deletes the pad and merely clears g_padEnv.
    TLDelete(wcm_debug_tools::g_padEnv);
    wcm_debug_tools::g_padEnv = nullptr;
    return;
  }
  dbgPad->debugOwned = true;
}

void WorldChrManDbgImp::ReleaseDebugPad() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  // The override is removed before the pad is deleted, or the character would keep a pointer to
  // freed memory. selectedChr is dereferenced only while the manager still reports the same
  // pointer as its selection.
  if (selectedChr && man && man->GetDebugSelection() == selectedChr) selectedChr->SetOverrideManipulator(nullptr);
  TLDelete(dbgPad);
  dbgPad = nullptr;
  wcm_debug_tools::g_padEnv = nullptr;
}

// Points the existing pad at another character without rebuilding it. With no pad the call has no
// effect, and CreateDebugPad later picks up selectedChr itself.
void SetDebugPadCharacter(ChrIns* chr) {
  if (wcm_debug_tools::g_padEnv) wcm_debug_tools::g_padEnv->SetChr(chr);
}

// ---- the action-flag monitor

void WorldChrManDbgImp::AddActionFlagMonitor(DbgMenuNode* page) {
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(page, u"アクションフラグ監視|ActionFlags");
  for (tl_int32 line = 0; node && line < 5; ++line) {
    AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, nullptr, &wcm_debug_tools::MonitorText, line);
  }
}

void WorldChrManDbgImp::GetMonitorText(WorldChrManImp& man, tl_int32 line, tl_wchar* out, tl_int32 capacity) {
  out[0] = 0;
  // The format calls get one element less than the buffer holds, 127 for the 128 of MonitorText.
  const tl_int32 cap = capacity - 1;
  if (line == 0) {
    // The debug selection wins only while the manager confirms it; otherwise the local player is
    // shown.
    ChrIns* shown = selectedChr && selectedChr == man.GetDebugSelection() ? selectedChr : man.localPlayer;
    if (!shown) {
      monitoredHandle = -1;
      return;
    }
    monitoredHandle = shown->GetHandle();
    TLFormatW(out, cap, u"Target Chr Id %d", shown->createValue);
    return;
  }
  ChrIns* c = monitoredHandle != -1 ? man.GetChrInsByHandle(monitoredHandle) : nullptr;
  // The local player is tried by handle when the manager's lookup does not find it.
  if (!c && man.localPlayer && man.localPlayer->GetHandle() == monitoredHandle) c = man.localPlayer;
  const ActionCtrl* ac = c && c->GetCtrl() ? c->GetCtrl()->actionCtrl : nullptr;
  if (!ac) return;
  const ActionFlags& f = ac->flags;
  switch (line) {
    case 1:
      TLFormatW(out, cap, u"ステップアニメキャンセル可能か？:%d", static_cast<tl_int32>((f.cancelFlags >> 1) & 1));
      return;
    case 2:
      // Bit 5 is shifted down to print 0 or 1: flags of 0x20 give 1, and 0x1F gives 0.
      TLFormatW(out, cap, u"移動キー入力でアニメキャンセル可能か？:%d", static_cast<tl_int32>((f.actionFlags >> 5) & 1));
      return;
    case 3:
      // The action control keeps no whiff state of its own: nothing is whiffing.
      TLFormatW(out, cap, u"空振り中か:%d", 0);
      return;
    default:
      TLFormatW(out, cap, u"はしご状態:%d", static_cast<tl_int32>(f.ladderState));
      return;
  }
}

// ---- the position warp

void WorldChrManDbgImp::AddPositionWarp(DbgMenuNode* page) {
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(page, u"位置指定ワープ");
  // Items 0 to 2 are the axes and item 3 is the row that runs the warp, matching the split at 3 in
  // WarpStep and WarpText.
  for (tl_int32 item = 0; node && item < 4; ++item) {
    AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, &wcm_debug_tools::WarpStep, &wcm_debug_tools::WarpText, item);
  }
}

// Moves the local player to the edited coordinates and passes its present angles back in, so the
// warp does not turn it. Without a local player nothing happens.
void WorldChrManDbgImp::RunPositionWarp(WorldChrManImp& man) {
  PlayerIns* player = man.localPlayer;
  if (!player) return;
  tl_float32 angles[4];
  player->GetPhysicsAngles(angles);
  const tl_float32 position[4] = {warpEdit[0], warpEdit[1], warpEdit[2], 1.0f};
  player->SetPositionAndAngles(position, angles, true);
}

// ---- the experiment values

void WorldChrManDbgImp::AddExperimentItems(DbgMenuNode* tests) {
  // The tweakers below are given the addresses of this object's members and edit them in place, so
  // the object must outlive the nodes. The numbers after each label are minimum, maximum and step.
  if (!tests) return;
  using wcm_debug_tools::AsBool;
  DbgMenuAddOwned(tests, NewDbgMenuTweaker_Bool<4>(u"【%s】<草実験有効か", AsBool(&grassTestEnabled), 1));
  AddDbgMenuTweaker<tl_int32>(tests, &grassTestTexture, u"【%d】<草実験テクスチャタイプ", 0, 1, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(tests, &grassTestHeightScale, u"【%0.3f】<草実験高さスケール", 0.2f, 5.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(tests, &grassTestCount, u"【%d】<草実験草数", 16, 32, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(tests, &grassTestSpacing, u"【%0.3f】[m]<草実験草間隔", 0.4f, 4.0f, 0.1f, 0, 1.0f);
  static const tl_wchar* const kLow[] = {u"【%0.3f】<草実験草下色R", u"【%0.3f】<草実験草下色G", u"【%0.3f】<草実験草下色B"};
  static const tl_wchar* const kHigh[] = {u"【%0.3f】<草実験草上色R", u"【%0.3f】<草実験草上色G", u"【%0.3f】<草実験草上色B"};
  for (int i = 0; i < 3; ++i) AddDbgMenuTweaker<tl_float32>(tests, &grassTestLowColor[i], kLow[i], 0.0f, 1.0f, 0.01f, 0, 1.0f);
  for (int i = 0; i < 3; ++i) AddDbgMenuTweaker<tl_float32>(tests, &grassTestHighColor[i], kHigh[i], 0.0f, 1.0f, 0.01f, 0, 1.0f);
  DbgMenuAddOwned(tests, NewDbgMenuTweaker_Bool<4>(u"【%s】<ダメージ方向インジケータ実験", AsBool(&damageDirTest), 1));
  AddDbgMenuTweaker<tl_float32>(tests, &lockTestFallHeight, u"【%0.3f】[m]<ロック実験ロック無効落下高さ", 0.0f, 100.0f, 0.1f, 0, 1.0f);
  DbgMenuAddOwned(tests, NewDbgMenuTweaker_Bool<4>(u"【%s】<ヒットストップ実験有効か", AsBool(&hitStopTest), 1));
  AddDbgMenuTweaker<tl_float32>(tests, &hitStopFactor, u"【%0.3f】<ヒットストップ係数", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(tests, &hitStopStartTime, u"【%0.3f】<ヒットストップ開始にかける時間[?]", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(tests, &hitStopHoldTime, u"【%0.3f】<ヒットストップ停止にかける時間[?]", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(tests, &hitStopEndTime, u"【%0.3f】<ヒットストップ終了にかける時間[?]", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(tests, &hitStopKnockDist, u"【%0.3f】<ヒットストップ時ノックバック距離[?]", 0.0f, 100.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(tests, &hitStopKnockTime, u"【%0.3f】<ヒットストップ時ノックバック時間[?]", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(tests, &hitStopVibrationId, u"【%d】<ヒットストップ振動ID", -1, 10000, 1, 0, 1.0f);
}

// ---- block and generator nodes

void WorldBlockChr::ReleaseDebugNodes() {
  // The member is stored under another type and is read here as an array of generator pointers.
  // The array and its single slots may be null.
  Generator** list = reinterpret_cast<Generator**>(generators);
  for (tl_int32 i = 0; list && i < generatorCount; ++i) {
    if (list[i]) list[i]->ReleaseDebugNode();
  }
  // Both are label nodes (CreateDebugNodes); the item lies under the node.
  DbgMenuLabelNode* item = static_cast<DbgMenuLabelNode*>(dbgItem);
  DbgMenuRemoveOwned(item);
  // The removal above saw only the local copy, so the member has to be cleared by hand.
  dbgItem = nullptr;
  DbgMenuRemoveOwned(dbgNode);
}

void Generator::CreateDebugNode(DbgMenuNode* parent, const tl_wchar* label) {
  // A set dbgItem means the node exists already; ReleaseDebugNode must run before it can be built
  // again.
  if (!event_ || !parent || dbgItem) return;
  DbgMenuLabelNode* node = AddDbgMenuLabelNode(parent, label);
  if (!node) return;
  dbgItem = node;
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<4>(u"ポイント描画するか　Draw Point: %s", wcm_debug_tools::AsBool(&drawPoints), 1));
  // A null step callback makes these rows display only.
  for (tl_int32 line : {100, 101, 102}) AddDbgMenuEzCbItem<Generator>(node, this, nullptr, &wcm_debug_tools::GeneratorLabel, line);
  // Without a parameter block the node keeps just the draw switch and the three state lines. The
  // rows below read or edit that block or belong after it.
  if (!params_) return;
  using wcm_debug_tools::GeneratorFieldStep;
  using wcm_debug_tools::GeneratorFieldText;
  for (tl_int32 id = 0; id < 3; ++id) AddDbgMenuEzCbItem<Generator>(node, this, &GeneratorFieldStep, &GeneratorFieldText, id);
  for (tl_int32 line : {104, 105}) AddDbgMenuEzCbItem<Generator>(node, this, nullptr, &wcm_debug_tools::GeneratorLabel, line);
  for (tl_int32 id = 3; id < 7; ++id) AddDbgMenuEzCbItem<Generator>(node, this, &GeneratorFieldStep, &GeneratorFieldText, id);
  AddDbgMenuEzCbItem<Generator>(node, this, nullptr, &wcm_debug_tools::GeneratorLabel, 103);
  // Only slots that hold a character now get a row. One that fills later stays unlisted until the
  // node is released and created again.
  for (tl_int32 e = 0; e < kSpawnCount; ++e) {
    ChrIns* chr = nullptr;
    const tl_wchar* state = nullptr;
    if (GetSpawnDebugInfo(e, &chr, &state)) AddDbgMenuEzCbItem<Generator>(node, this, nullptr, &wcm_debug_tools::GeneratorLabel, 200 + e);
  }
}

void Generator::ReleaseDebugNode() {
  DbgMenuLabelNode* item = static_cast<DbgMenuLabelNode*>(dbgItem);
  DbgMenuRemoveOwned(item);
  // Clearing the member lets CreateDebugNode build the node again.
  dbgItem = nullptr;
}

// Maps spawn slot e to an entry of the block's character table; a negative index means no entry.
// On false neither output is written, so callers must not use them. A generated entry shows the
// waiting label even if it is also dead.
bool Generator::GetSpawnDebugInfo(tl_int32 e, ChrIns** chr, const tl_wchar** state) const {
  const tl_int32 entryIndex = SpawnEntryIndex(e);
  const WorldChrEntry* entry = entryIndex >= 0 ? block_->chrs.GetEntry(entryIndex) : nullptr;
  if (!entry || !entry->chr) return false;
  *chr = entry->chr;
  *state = entry->IsGenerated() ? u"出待ち" : (entry->IsDead() ? u"死亡" : u"通常");
  return true;
}

// ---- model reload

void WorldChrManImp::AddReloadName(const char* modelName) {
  if (!modelName) return;
  // Player models are dropped here unless the debug switch allows them, so they never reach the
  // waiting list.
  if (wcm_debug_tools::IsPlayerModelName(modelName) && !GetChrDebugSwitches().enablePlayerReload) return;
  if (!reloadNames) reloadNames = new ChrReloadNames;
  reloadNames->names.insert(modelName);
  // Restarts the time limit for the whole list, even when the name was already in it.
  reloadWait = 10.0f;
}

bool WorldChrManImp::WaitModelReload(tl_float32 dt) {
  if (!reloadNames || reloadNames->names.empty()) return true;
  reloadWait -= dt;
  if (reloadWait < 0.0f) reloadWait = 0.0f;
  bool all = true;
  for (const std::string& name : reloadNames->names) {
    for (tl_int32 t = 0; t < tableCount; ++t) {
      // The call stands left of && so that each table gets the request even after another has
      // reported not ready.
      if (tables[t].table) all = tables[t].table->BeginModelReload(name.c_str()) && all;
    }
  }
  // True can also mean that time ran out, so it does not prove that each table was ready.
  return all || reloadWait <= 0.0f;
}

// Ends the reload for the same names and tables that WaitModelReload began. Emptying the list
// makes the next wait return at once; the set itself stays allocated for reuse.
void WorldChrManImp::FinishModelReload() {
  if (!reloadNames) return;
  for (const std::string& name : reloadNames->names) {
    for (tl_int32 t = 0; t < tableCount; ++t) {
      if (tables[t].table) tables[t].table->EndModelReload(name.c_str());
    }
  }
  reloadNames->names.clear();
}

// The counterpart of WaitModelReload for whole player models: it is switched by reloadResFlag, not
// by names, and has its own time limit.
bool WorldChrManImp::WaitPlayerModels(tl_float32 dt) {
  if (reloadResFlag == 0.0f) return true;
  reloadResWait -= dt;
  if (reloadResWait < 0.0f) reloadResWait = 0.0f;
  bool all = true;
  for (tl_int32 t = 0; t < tableCount; ++t) {
    WorldChrEntryTable* table = tables[t].table;
    // The replay ghosts are left out here and in ReleasePlayerModels; the two conditions must stay
    // alike so that each hold is lifted again. The call comes before && so that no table is
    // skipped.
    if (table && table != &replayGhosts) all = table->HoldPlayerModels() && all;
  }
  return all || reloadResWait <= 0.0f;
}

void WorldChrManImp::ReleasePlayerModels() {
  if (reloadResFlag == 0.0f) return;
  for (tl_int32 t = 0; t < tableCount; ++t) {
    WorldChrEntryTable* table = tables[t].table;
    if (table && table != &replayGhosts) table->ReleasePlayerModels();
  }
  // Ends the request, so WaitPlayerModels returns true at once until a new command sets the flag.
  reloadResFlag = 0.0f;
  reloadResWait = 0.0f;
}

// Raises the hold flag on each player in the table and reports whether all have their parts ready.
// The loop does not stop at the first unready one, as the rest need the flag too. A table without
// players counts as ready.
bool WorldChrEntryTable::HoldPlayerModels() {
  bool ready = true;
  for (tl_int32 i = 0; i < count; ++i) {
    ChrIns* chr = entries[i].chr;
    if (!chr || !chr->IsPlayerIns()) continue;
    PlayerIns* player = static_cast<PlayerIns*>(chr);
    player->modelHoldFlag = 1;
    ready = player->partsReady != 0 && ready;
  }
  return ready;
}

void WorldChrEntryTable::ReleasePlayerModels() {
  for (tl_int32 i = 0; i < count; ++i) {
    ChrIns* chr = entries[i].chr;
    if (chr && chr->IsPlayerIns()) static_cast<PlayerIns*>(chr)->modelHoldFlag = 0;
  }
}

void ModelReloadCommand(const WorldChrDbgCommand& record) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  // A missing property needs no check here, as AddReloadName ignores null.
  if (man) man->AddReloadName(record.GetProperty("ModelName"));
}

void PlayerModelHoldCommand(const WorldChrDbgCommand& record) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  // The property only has to be present; its value is not used, since the hold applies to all
  // players outside the replay ghosts.
  if (!man || !record.GetProperty("ModelName")) return;
  man->reloadResFlag = 1.0f;
  // Gives WaitPlayerModels a fresh limit; a repeated command starts the count again.
  man->reloadResWait = 10.0f;
}

}  // namespace NS_ZARN

// The world character manager's debug page "CHR DBG": the stored switches read once from
// the properties, the batch changes, the push items, the debug selection, and the block
// menus that pick a placed character, move it and export its placement.
#include <cmath>
#include <cstdio>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PadManipulator.h"
#include "Source/Chr/PadManipulatorGameEnv.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldMapPartFileBackend.h"

namespace NS_ZARN {

namespace wcm_debug_page {

// A load needs both bytes set. The request is raised by RequestStoredSwitches, and the once byte
// starts at 1 and drops to 0 with the first load, so later requests in the same run have no
// effect.
tl_uint8 g_switchLoadRequest = 0;
tl_uint8 g_switchLoadOnce = 1;
ChrDbgClock g_clock = nullptr;

struct StoredSwitch {
  const tl_wchar* key;
  tl_uint8 ChrDebugSwitches::*field;
};
// Not every toggle on the page is stored: allNoUpdateAi, playerHide and playerSilence have no key
// here, while enablePlayerReload has one although its toggle is added separately. A new stored
// switch needs only a row in this table.
const StoredSwitch kStored[] = {
    {u"GameData.PlayerNoDead", &ChrDebugSwitches::playerNoDead},
    {u"GameData.PlayerExterminate", &ChrDebugSwitches::playerExterminate},
    {u"GameData.AllNoDead", &ChrDebugSwitches::allNoDead},
    {u"GameData.AllNoDamage", &ChrDebugSwitches::allNoDamage},
    {u"GameData.AllNoHit", &ChrDebugSwitches::allNoHit},
    {u"GameData.AllNoAttack", &ChrDebugSwitches::allNoAttack},
    {u"GameData.AllNoMove", &ChrDebugSwitches::allNoMove},
    {u"GameData.AllNoStaminaConsume", &ChrDebugSwitches::allNoStaminaConsume},
    {u"GameData.AllNoMpConsume", &ChrDebugSwitches::allNoMpConsume},
    {u"GameData.AllNoArrowConsume", &ChrDebugSwitches::allNoArrowConsume},
    {u"GameData.AllNoMagicQtyConsume", &ChrDebugSwitches::allNoMagicQtyConsume},
    {u"GameData.EnablePlayerReload", &ChrDebugSwitches::enablePlayerReload},
};

// The fourteen toggles from "Player No Dead" to "Player Silence", in page order.
struct SwitchToggle {
  const tl_wchar* label;
  tl_uint8 ChrDebugSwitches::*field;
};
// Adding a row is enough to get a menu item, since BuildDebugPage walks the table. The row order
// is the order on the page.
const SwitchToggle kToggles[] = {
    {u"Player No Dead 【%s】", &ChrDebugSwitches::playerNoDead},
    {u"Player Exterminate 【%s】", &ChrDebugSwitches::playerExterminate},
    {u"All No Dead 【%s】", &ChrDebugSwitches::allNoDead},
    {u"All No Damage 【%s】", &ChrDebugSwitches::allNoDamage},
    {u"All No Hit 【%s】", &ChrDebugSwitches::allNoHit},
    {u"All No Attack 【%s】", &ChrDebugSwitches::allNoAttack},
    {u"All No Move 【%s】", &ChrDebugSwitches::allNoMove},
    {u"All No Update Ai【%s】", &ChrDebugSwitches::allNoUpdateAi},
    {u"All No Stamina Consume 【%s】", &ChrDebugSwitches::allNoStaminaConsume},
    {u"All No MP Consume 【%s】", &ChrDebugSwitches::allNoMpConsume},
    {u"All No Arrow Consume 【%s】", &ChrDebugSwitches::allNoArrowConsume},
    {u"All No MagicQty Consume 【%s】", &ChrDebugSwitches::allNoMagicQtyConsume},
    {u"Player Hide【%s】", &ChrDebugSwitches::playerHide},
    {u"Player Silence【%s】", &ChrDebugSwitches::playerSilence},
};

// Views a switch byte as a bool for the menu, so the byte must hold only 0 or 1; any other value
// is not a valid bool.
bool* AsBool(tl_uint8* byte) { return reinterpret_cast<bool*>(byte); }

void AddToggle(DbgMenuNode* node, const tl_wchar* label, tl_uint8* value) {
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<4>(label, AsBool(value), 1));
}

// The numbered character of the batch change: entry `index` over all registered tables
// in registration order.
WorldChrEntry* BatchEntry(WorldChrManImp& man, tl_int32 index) {
  // Walks the tables and takes each count off the index until it fits. With tables of 5 and 8
  // entries, index 6 becomes 1 in the second table and index 13 answers null. The entry found may
  // be free, so callers still test its chr.
  if (index < 0) return nullptr;
  for (tl_int32 t = 0; t < man.tableCount; ++t) {
    WorldChrEntryTable* table = man.tables[t].table;
    if (!table) continue;
    if (index < table->count) return &table->entries[index];
    index -= table->count;
  }
  return nullptr;
}

// Counts the same tables as BatchEntry, free entries included, so total - 1 is the highest index
// that function accepts.
tl_int32 BatchTotal(const WorldChrManImp& man) {
  tl_int32 total = 0;
  for (tl_int32 t = 0; t < man.tableCount; ++t) {
    if (man.tables[t].table) total += man.tables[t].table->count;
  }
  return total;
}

struct BatchFlag {
  tl_int32 which;  // 0 debugFlags, 1 debugFlags2
  tl_uint8 bit;
};
// Indexed by the batch kind, in step with kBatchLabels. Row 0 only fills the place of the target
// line and is never applied. Kind 1 is bit 5 of debugFlags (mask 0x20), and kind 8 is bit 7 of
// debugFlags2 (0x80), the same bit SwitchAllNoUpdate writes.
const BatchFlag kBatchFlags[9] = {{0, 0}, {0, 5}, {0, 6}, {0, 7}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 7}};
const tl_wchar* const kBatchLabels[9] = {
    u"【%s】< 一括変更対象",
    u"※Push【○】 > 対象を No Dead に設定",
    u"※Push【○】 > 対象を No Damage に設定",
    u"※Push【○】 > 対象を No Hit に設定",
    u"※Push【○】 > 対象を No Attack に設定",
    u"※Push【○】 > 対象を No Move に設定",
    u"※Push【○】 > 対象を No Stamina Consume に設定",
    u"※Push【○】 > 対象を No MP Consume に設定",
    u"※Push【○】 > 対象を No Update に設定",
};

void BatchStep(WorldChrManDbgImp* dbg, const DbgMenuInput& input, tl_int32 kind) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return;
  if (kind == 0) {
    // Clamps the target before it is stepped, because tables may have shrunk since the last call.
    dbg->TouchBatchTarget(*man);
    const tl_int32 total = BatchTotal(*man);
    // The lowest value, -1, means no exception: the change then applies to all. With no entries at
    // all the range is just -1 to -1.
    DbgMenuStepValue<tl_int32>(input, 0, 1, &dbg->batchTarget, -1, total - 1);
    return;
  }
  if (input.flags & DbgMenuInput::kDecide) dbg->RunBatchChange(*man, kind);
}

void BatchText(WorldChrManDbgImp* dbg, DbgMenuDraw& draw, tl_int32 kind) {
  if (kind != 0) {
    draw.PrintLine(kBatchLabels[kind]);
    return;
  }
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (dbg->batchTarget < 0 || !man) {
    draw.PrintLineF(kBatchLabels[0], u"全有効キャラ");
    return;
  }
  WorldChrEntry* e = BatchEntry(*man, dbg->batchTarget);
  // The chosen number may name a free entry, or a character without a part name; both end in the
  // fallback text below.
  const char* part = e && e->chr ? e->chr->GetMapPartName() : nullptr;
  if (!part) {
    draw.PrintLineF(kBatchLabels[0], u"?謎?");
    return;
  }
  tl_wchar text[160];
  // The label says everyone except this part, which matches RunBatchChange: the target is the one
  // character that has the flag cleared.
  TLFormatW(text, 159, u"【%hS以外】< 一括変更対象", part);
  draw.PrintLine(text);
}

void PushAction(WorldChrManDbgImp* dbg, const DbgMenuInput& input, tl_int32 which) {
  // The callback also runs when nothing is pressed, so each action waits for the decide input.
  if (!(input.flags & DbgMenuInput::kDecide)) return;
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  switch (which) {
    case 0:
      if (man) dbg->SwitchAllNoUpdate(*man);
      break;
    case 1:
      dbg->deadCount = 0;
      break;
    case 3:
      if (man) dbg->RequestRespawnAll(*man);
      break;
    default:
      break;
  }
}

void PushText(WorldChrManDbgImp*, DbgMenuDraw& draw, tl_int32 which) {
  static const tl_wchar* const kTexts[] = {u"全員停止/再開|Switch All No Update(Push Enter)",
                                           u"Clear Dead Count (Push Enter)", u"Check Dead Flag (Push Enter)",
                                           u"○ボタンで全キャラリスポン(リイニット版)"};
  // The mask keeps the index inside the four texts.
  draw.PrintLine(kTexts[which & 3]);
}

void LevelText(WorldChrManDbgImp* dbg, DbgMenuDraw& draw, tl_int32 which) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  const tl_int32 total = man ? dbg->CountTotal(*man) : 0;
  if (which == 0) {
    const tl_int32* c = dbg->levelCounts;
    // The None figure is what remains of the total after the four levels. Counts of 3, 5, 10 and
    // 12 out of 40 leave 10.
    draw.PrintLineF(u"Lv1[ %d ]/Lv2[ %d ]/Lv5[ %d ]Lv30[ %d ]/None[ %d ]/Total[ %d ]", c[0], c[1], c[2], c[3],
                    total - (c[0] + c[1] + c[2] + c[3]), total);
  } else {
    draw.PrintLineF(u"%04d/%04d/%04d<VisibleNum/ReadyNum/MaxNum", man ? man->readyInViewCount : 0,
                    man ? man->readyCount : 0, total);
  }
}

// ---- block menus

void BlockTouch(WorldBlockChr& block) {
  // Bit 0 of debugFlags marks the picked character, as TouchBatchTarget does for the batch target.
  // A target of -1 or an empty entry marks nothing.
  if (ChrIns* c = block.GetChrAt(block.dbgTarget)) c->debugFlags |= 1;
}

// The map name of the block ("m" and four two-digit numbers).
void BlockMapName(const WorldBlockChr& block, char out[20]) {
  const tl_uint32 id = block.blockRec ? block.blockRec->GetMapId() : 0;
  // One byte of the id per number, highest first: 0x0A010200 gives m10_01_02_00. Without a block
  // record the id is 0 and the name m00_00_00_00. Even four three-digit numbers take 16
  // characters, so the buffer of 20 is enough.
  std::snprintf(out, 20, "m%02u_%02u_%02u_%02u", (id >> 24) & 0xFF, (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
}

// The position in the block's map frame: the inverse of its placement (rotation and
// uniform scale), found from where the placement takes the origin and the axes.
void ToBlockFrame(const WorldBlockChr& block, const tl_float32 world[4], tl_float32 out[3]) {
  // Without a record there is no placement to undo, so the world position is passed on unchanged.
  if (!block.blockRec) {
    for (int i = 0; i < 3; ++i) out[i] = world[i];
    return;
  }
  // The last component is 1 for a point, so the result is where the block's origin lies in the
  // world. The axes below use 0, as directions that must not pick up the translation.
  const tl_float32 zero[4] = {0, 0, 0, 1};
  tl_float32 o[4];
  block.blockRec->TransformVector(zero, o);
  const tl_float32 d[3] = {world[0] - o[0], world[1] - o[1], world[2] - o[2]};
  for (int a = 0; a < 3; ++a) {
    tl_float32 e[4] = {0, 0, 0, 0}, axis[4];
    e[a] = 1.0f;
    block.blockRec->TransformVector(e, axis);
    const tl_float32 len2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    // Projects the offset on the transformed axis. Dividing by the squared length removes the
    // scale twice, once for the axis and once for the offset: at scale 2, axis (2,0,0) and offset
    // (6,0,0) give 12 / 4 = 3. This holds only while the axes stay at right angles. A zero-length
    // axis would divide by zero, so the offset is used as it is.
    out[a] = len2 > 0.0f ? (d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2]) / len2 : d[a];
  }
}

constexpr tl_float32 kRadToDeg = 57.29578f;

// The item number selects the row: 0 the export name, 1 the target, 2 to 4 the position and 5 to 7
// the angles about X, Y and Z. BlockText and the loop in CreateDebugNodes depend on the same
// numbering.
void BlockStep(WorldBlockChr* block, const DbgMenuInput& input, tl_int32 item) {
  BlockTouch(*block);
  const tl_uint32 f = input.flags;
  if (item == 0) {
    // Tested first, so when both inputs are held the name is cleared and nothing is exported.
    if (f & WorldChrManDbgImp::kInputTriangle) {
      // An empty first character is what BlockText takes as "no name yet".
      block->dbgExportName[0] = 0;
    } else if (input.IsHeldDecide()) {
      WorldChrManDbgImp::ExportBlockTarget(*block);
    }
    return;
  }
  if (item == 1) {
    const tl_int32 count = block->chrs.count;
    if (count <= 0) {
      // With no entries there is no valid index, so the target goes back to none instead of being
      // stepped in an empty range.
      block->dbgTarget = -1;
      return;
    }
    DbgMenuStepValue<tl_int32>(input, 0, 1, &block->dbgTarget, 0, count - 1);
    // Marks the newly picked character at once; the mark at the top of the function went to the
    // old target.
    BlockTouch(*block);
    return;
  }
  ChrIns* c = block->GetChrAt(block->dbgTarget);
  if (!c) return;
  tl_float32 position[4], angles[4];
  // Both are read although one component changes, because the setter below takes position and
  // angles together and the rest must go back as it was.
  c->GetPhysicsPosition(position);
  c->GetPhysicsAngles(angles);
  // Item 3 is position[1] and item 6 is angles[1].
  const tl_float32 before = item <= 4 ? position[item - 2] : angles[item - 5];
  tl_float32 value = before;
  if (item <= 4) {
    // Edits the world coordinate in steps of 0.01. The block-frame value that BlockText prints
    // beside it follows from this and can't be edited itself.
    DbgMenuStepValue<tl_float32>(input, 0, 0.01f, &value, -99999.0f, 99999.0f);
    position[item - 2] = value;
  } else {
    // The angles are held in radians, so a step of 0.1 degrees is converted, and the limits are
    // half a turn either way.
    DbgMenuStepValue<tl_float32>(input, 0, 0.1f / kRadToDeg, &value, -3.14159265f, 3.14159265f);
    angles[item - 5] = value;
  }
  // The value is an untouched copy unless the input stepped it, so the exact comparison is
  // reliable. Without it the character would be put back in place on every call, even with no
  // input.
  if (value != before) c->SetPositionAndAngles(position, angles, true);
}

void BlockText(WorldBlockChr* block, DbgMenuDraw& draw, tl_int32 item) {
  tl_wchar text[256];
  ChrIns* c = block->GetChrAt(block->dbgTarget);
  if (item == 0) {
    if (block->dbgExportName[0]) {
      TLFormatW(text, 255, u"【%hS】<出力ファイル名(□+○:出力, △:リセット)", block->dbgExportName);
    } else {
      TLFormatW(text, 255, u"【%s】<出力ファイル名(□+○:出力, △:リセット)", u"-未定-");
    }
    draw.PrintLine(text);
    return;
  }
  if (item == 1) {
    WorldChrManDbgImp::GetBlockTargetText(*block, text, 256);
    draw.PrintLine(text);
    return;
  }
  // The row stays in the menu as an empty line when no character is picked, which keeps the item
  // numbers fixed.
  if (!c) {
    draw.PrintLine(u"");
    return;
  }
  tl_float32 position[4], angles[4], local[3];
  c->GetPhysicsPosition(position);
  c->GetPhysicsAngles(angles);
  // The second number in each position row is the block-frame coordinate, the one BuildBlockExport
  // writes to the file.
  ToBlockFrame(*block, position, local);
  static const tl_wchar* const kPos[] = {u"【%0.3f】[m]<座標X (%0.3f)", u"【%0.3f】[m]<座標Y (%0.3f)",
                                         u"【%0.3f】[m]<座標Z (%0.3f)"};
  static const tl_wchar* const kAng[] = {u"【%0.3f】[deg]<角度X", u"【%0.3f】[deg]<角度Y", u"【%0.3f】[deg]<角度Z"};
  if (item <= 4) {
    draw.PrintLineF(kPos[item - 2], static_cast<tl_float64>(position[item - 2]), static_cast<tl_float64>(local[item - 2]));
  } else {
    // Shown in degrees, while the stored angle remains in radians.
    draw.PrintLineF(kAng[item - 5], static_cast<tl_float64>(angles[item - 5] * kRadToDeg));
  }
}

// Only letters, digits and '_' stay: the name cannot leave the export folder.
std::string KeepNameChars(const char* name) {
  std::string out;
  // A null name is read as an empty one. Dropped characters leave no gap, so "c1000-01" becomes
  // "c100001", and two different names can end up the same.
  for (const char* p = name ? name : ""; *p; ++p) {
    const char ch = *p;
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_') out += ch;
  }
  return out;
}

}  // namespace wcm_debug_page

void SetWorldChrDbgClock(ChrDbgClock clock) { wcm_debug_page::g_clock = clock; }

void WorldChrManDbgImp::RequestStoredSwitches() { wcm_debug_page::g_switchLoadRequest = 1; }

void WorldChrManDbgImp::ResetStoredSwitchRequestForTesting() {
  // Puts both bytes back to their starting values, so another request can load again.
  wcm_debug_page::g_switchLoadRequest = 0;
  wcm_debug_page::g_switchLoadOnce = 1;
}

void WorldChrManDbgImp::LoadStoredSwitches(const TLSystemProperties* properties) {
  if (!wcm_debug_page::g_switchLoadRequest || !wcm_debug_page::g_switchLoadOnce) return;
  // Both bytes are spent before the null test, so a call without properties uses up the single
  // load as well.
  wcm_debug_page::g_switchLoadRequest = 0;
  wcm_debug_page::g_switchLoadOnce = 0;
  if (!properties) return;
  ChrDebugSwitches& sw = GetChrDebugSwitches();
  // The current value is the default, so a missing key changes nothing. The result is stored as
  // exactly 0 or 1, as AsBool requires.
  for (const wcm_debug_page::StoredSwitch& s : wcm_debug_page::kStored) sw.*s.field = properties->GetBool(s.key, sw.*s.field != 0) ? 1 : 0;
}

void WorldChrManDbgImp::BuildDebugPage(DbgMenuNode* root) {
  if (!root) return;
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  // Runs before the page check, so a request is honoured even when the page already exists.
  LoadStoredSwitches(runtime ? runtime->GetSystemProperties() : nullptr);
  CreateDebugPad();
  // A second call keeps the page that is there; building again would add every item twice.
  if (pageNode) return;
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(root, u"CHR DBG");
  if (!node) return;
  pageNode = node;
  ChrDebugSwitches& sw = GetChrDebugSwitches();
  // The menu items keep the address of each byte. The switches are a static object, so those
  // addresses stay valid for the whole run; the record's own fields added below must likewise
  // outlive the page.
  for (const wcm_debug_page::SwitchToggle& t : wcm_debug_page::kToggles) wcm_debug_page::AddToggle(node, t.label, &(sw.*t.field));
  wcm_debug_page::AddToggle(node, u"New KnockBackMode 【%s】", &newKnockBackMode);
  // The last argument is handed back to the callbacks as their which or kind value, so it has to
  // match the cases in PushAction and PushText.
  AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, &wcm_debug_page::PushAction, &wcm_debug_page::PushText, 0);
  wcm_debug_page::AddToggle(node, u"All Draw Hit 【%s】", &drawHitAll);
  wcm_debug_page::AddToggle(node, u"全員省略モード All Omission Mode 【%s】", &sw.allOmissionMode);
  AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, nullptr, &wcm_debug_page::LevelText, 0);
  AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, nullptr, &wcm_debug_page::LevelText, 1);
  AddDbgMenuTweaker<tl_int32>(node, &alwaysUpdateCount, u"確実に更新する人数 %d", 1, 10000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &unseenOmitCount, u"見えていないときにさらに省略する人数 %d", 1, 10000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &omitDistance, u"まったく更新しない距離 %f.2", 0.0f, 10000.0f, 1.0f, 0, 1.0f);
  wcm_debug_page::AddToggle(node, u"更新省略状態を表示 【%s】", &showOmission);
  wcm_debug_page::AddToggle(node, u"ローカル制御のNPC表示 【%s】", &showLocalNpc);
  DbgMenuItem::AddStaticValLabelInt(node, u"Dead Count[%d]", &deadCount);
  AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, &wcm_debug_page::PushAction, &wcm_debug_page::PushText, 1);
  AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, &wcm_debug_page::PushAction, &wcm_debug_page::PushText, 2);
  wcm_debug_page::AddToggle(node, u"デバッグダッシュ切替操作:%s", &sw.debugDash);
  AddDbgMenuTweaker<tl_int32>(node, &vaRerezFixedRandom, u"VaRerez fix randum integer number %d (-1:randum)", -1,
                              1000000, 1, 0, 1.0f);
  AddActionFlagMonitor(node);
  if (DbgMenuStaticLabelNode* group = AddDbgMenuStaticLabelNode(node, u"▼便利系まとめ▼")) {
    AddDbgMenuStaticLabel(group, u"▼デバッグ状態一括変更");
    // Kind 0 is the row that picks the target, and 1 to 8 are the changes applied around it.
    for (tl_int32 kind = 0; kind < 9; ++kind) AddDbgMenuEzCbItem<WorldChrManDbgImp>(group, this, &wcm_debug_page::BatchStep, &wcm_debug_page::BatchText, kind);
  }
  AddPositionWarp(node);
  if (DbgMenuStaticLabelNode* tests = AddDbgMenuStaticLabelNode(node, u"▼テスト/実験系をひとまとめ▼")) {
    wcm_debug_page::AddToggle(tests, u"能力不足テスト %s", &sw.abilityTest);
    AddDbgMenuTweaker<tl_float32>(tests, &sw.equipWeightRate, u"テスト装備重量影響倍率 %f", 0.0f, 10.0f, 0.01f, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(tests, &sw.enemyBlendA, u"敵アニメブレンド加算値A %d", 0, 100, 1, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(tests, &sw.enemyBlendB, u"敵アニメブレンド加算値B %d", 0, 100, 1, 0, 1.0f);
    wcm_debug_page::AddToggle(tests, u"EnableBurnTest【%s】", &EnableBurnTest);
    struct F {
      tl_float32* v;
      const tl_wchar* label;
    };
    const F floats[] = {{&BurnTestBeginDis, u"BurnTestBeginDis【%0.3f】"}, {&BurnTestEndDist, u"BurnTestEndDist【%0.3f】"},
                        {&BurnTestEndTime, u"BurnTestEndTime【%0.3f】"}, {&GasmanTestBeginDist, u"GasmanTestBeginDist【%0.3f】"},
                        {&GasmanTestEndDist, u"GasmanTestEndDist【%0.3f】"}, {&GasmanTestSpeed, u"GasmanTestSpeed【%0.3f】"}};
    // Only the field pointers and the literal labels are handed on, so the local array may go out
    // of scope afterwards.
    for (const F& f : floats) AddDbgMenuTweaker<tl_float32>(tests, f.v, f.label, 0.0f, 10.0f, 0.1f, 0, 1.0f);
    AddExperimentItems(tests);
  }
  wcm_debug_page::AddToggle(node, u"プレイヤリロード【%s】", &sw.enablePlayerReload);
  wcm_debug_page::AddToggle(node, u"[名前表示] 初期床アタリ disp first floor hit 【%s】", &nameShowFloorHit);
  wcm_debug_page::AddToggle(node, u"[名前表示] 更新状態 disp update state 【%s】", &nameShowUpdateState);
  wcm_debug_page::AddToggle(node, u"[名前表示] 死亡状態 disp dead state 【%s】", &nameShowDeadState);
  // Points into the manager itself: the row appears only if the manager exists by now, and the
  // page must be gone before the manager is destroyed.
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) wcm_debug_page::AddToggle(node, u"【%s】<落下死亡カメラ", &man->fallDeathCamera);
  AddDbgMenuEzCbItem<WorldChrManDbgImp>(node, this, &wcm_debug_page::PushAction, &wcm_debug_page::PushText, 3);
}

void WorldChrManDbgImp::ReleaseDebugPage() { DbgMenuRemoveOwned(pageNode); }

tl_int32 WorldChrManDbgImp::CountTotal(const WorldChrManImp& man) const {
  tl_int32 total = 0;
  // The last two tables are left to the loop below. Block tables count all their entries, free or
  // not, but players and replay ghosts count only when occupied: blocks of 30 and 12 with one
  // player present make 43.
  for (tl_int32 t = 0; t + 2 < man.tableCount; ++t) {
    if (man.tables[t].table) total += man.tables[t].table->count;
  }
  for (const WorldChrEntryTable* table : {&man.players, &man.replayGhosts}) {
    for (tl_int32 i = 0; i < table->count; ++i) total += table->entries[i].chr ? 1 : 0;
  }
  return total;
}

void WorldChrManDbgImp::TouchBatchTarget(WorldChrManImp& man) {
  // Looked up before the clamp; a number out of range simply finds no entry and marks nothing.
  if (WorldChrEntry* e = wcm_debug_page::BatchEntry(man, batchTarget)) {
    if (e->chr) e->chr->debugFlags |= 1;
  }
  const tl_int32 total = wcm_debug_page::BatchTotal(man);
  // The upper limit comes first. With no entries it yields -1, which the lower limit then accepts.
  if (batchTarget > total - 1) batchTarget = total - 1;
  if (batchTarget < -1) batchTarget = -1;
}

void WorldChrManDbgImp::RunBatchChange(WorldChrManImp& man, tl_int32 kind) {
  // Clamping first makes sure the target looked up below belongs to the present tables.
  TouchBatchTarget(man);
  if (kind < 1 || kind > 8) return;
  const wcm_debug_page::BatchFlag flag = wcm_debug_page::kBatchFlags[kind];
  const WorldChrEntry* target = wcm_debug_page::BatchEntry(man, batchTarget);
  // With no target this is null. Free entries are skipped in the loop, so no character equals it
  // and all of them get the flag.
  const ChrIns* targetChr = target ? target->chr : nullptr;
  for (tl_int32 t = 0; t < man.tableCount; ++t) {
    WorldChrEntryTable* table = man.tables[t].table;
    if (!table) continue;
    for (tl_int32 i = 0; i < table->count; ++i) {
      ChrIns* c = table->entries[i].chr;
      if (!c || c->IsLocalPlayer() || c->IsRemotePlayer()) continue;
      tl_uint8& byte = flag.which == 0 ? c->debugFlags : c->debugFlags2;
      const tl_uint8 mask = static_cast<tl_uint8>(1u << flag.bit);
      // For kind 2 the mask is 0x40: a byte of 0x21 becomes 0x61, and on the target 0x61 goes back
      // to 0x21. Other bits are kept.
      byte = c == targetChr ? static_cast<tl_uint8>(byte & ~mask) : static_cast<tl_uint8>(byte | mask);
    }
  }
}

void WorldChrManDbgImp::SwitchAllNoUpdate(WorldChrManImp& man) {
  allNoUpdate = allNoUpdate ? 0 : 1;
  // Leaves out the last two tables, the players and replay ghosts.
  for (tl_int32 t = 0; t + 2 < man.tableCount; ++t) {
    WorldChrEntryTable* table = man.tables[t].table;
    if (!table) continue;
    for (tl_int32 i = 0; i < table->count; ++i) {
      if (ChrIns* c = table->entries[i].chr) {
        // Sets or clears the bit whatever it was before, so individual No Update settings made by
        // batch kind 8 are lost. Only characters present now are touched.
        c->debugFlags2 = static_cast<tl_uint8>(allNoUpdate ? (c->debugFlags2 | 0x80) : (c->debugFlags2 & 0x7F));
      }
    }
  }
}

void WorldChrManDbgImp::RequestRespawnAll(WorldChrManImp& man) {
  // State 1 is where StepChrReset begins holding characters out. A request during a running reset
  // is dropped, so it can't send that reset back to the start.
  if (man.resetState == 0) man.resetState = 1;
}

void WorldChrManDbgImp::GetBlockTargetText(const WorldBlockChr& block, tl_wchar* out, tl_int32 capacity) {
  const ChrIns* c = block.GetChrAt(block.dbgTarget);
  const char* part = c ? c->GetMapPartName() : nullptr;
  if (part) {
    TLFormatW(out, capacity - 1, u"【%04d:%hS】<ターゲット", block.dbgTarget, part);
  } else {
    TLFormatW(out, capacity - 1, u"【%04d:%s】<ターゲット", block.dbgTarget, u"-なし-");
  }
}

bool WorldChrManDbgImp::BuildBlockExport(WorldBlockChr& block, ChrDbgExport* out) {
  // Without a character nothing is written, and the block's previous export name stays.
  ChrIns* c = block.GetChrAt(block.dbgTarget);
  if (!c || !out) return false;
  // Read once, so that the date and time in the name belong to the same moment.
  const TLDateTime now = wcm_debug_page::g_clock ? wcm_debug_page::g_clock() : TLDateTime::GetLocalNow();
  char map[20];
  wcm_debug_page::BlockMapName(block, map);
  const char* rawPart = c->GetMapPartName();
  const std::string part = wcm_debug_page::KeepNameChars(rawPart);
  if (rawPart && part != rawPart) TLTrace("CHR DBG: the part name \"%s\" is written as \"%s\"", rawPart, part.c_str());
  // Joins map, part, two-digit year, month and day, then the time, each padded to two digits, so
  // names of one part sort by time within a century. The name is kept in the block for the menu
  // row and is set even if writing the file fails later.
  std::snprintf(block.dbgExportName, sizeof(block.dbgExportName), "%s_%s_%02d%02d%02d_%02d%02d%02d",
                wcm_debug_page::KeepNameChars(map).c_str(), part.c_str(), now.GetYear() % 100, now.GetMonth(), now.GetDay(),
                now.GetHour(), now.GetMinute(), now.GetSecond());
  tl_float32 position[4], angles[4], local[3];
  c->GetPhysicsPosition(position);
  c->GetPhysicsAngles(angles);
  // The file carries the position relative to the block, so it doesn't depend on where the block
  // is placed in the world. The angles are only converted to degrees.
  wcm_debug_page::ToBlockFrame(block, position, local);
  std::snprintf(out->text, sizeof(out->text),
                "PARTS_NAME, \"%s\"\nparts_position, \"%0.3f,%0.3f,%0.3f\"\nparts_angle, \"%0.3f,%0.3f,%0.3f\"\n",
                part.c_str(), local[0], local[1], local[2], angles[0] * wcm_debug_page::kRadToDeg, angles[1] * wcm_debug_page::kRadToDeg,
                angles[2] * wcm_debug_page::kRadToDeg);
  std::snprintf(out->path, sizeof(out->path), "cap_mapstudio:/%s.txt", block.dbgExportName);
  return true;
}

bool WorldChrManDbgImp::ExportBlockTarget(WorldBlockChr& block) {
  ChrDbgExport file;
  if (!BuildBlockExport(block, &file)) return false;
  return WriteWholeTextFile(file.path, file.text);
}

void WorldBlockChr::CreateDebugNodes(WorldChrManImp& man) {
  // Needs the manager's node as a parent and does nothing if the block already has its own, so
  // repeated creation doesn't double the menu.
  if (!man.dbgNode || dbgNode) return;
  char map[20];
  wcm_debug_page::BlockMapName(*this, map);
  tl_wchar title[32];
  TLFormatW(title, 31, u"%hS", map);
  dbgNode = AddDbgMenuLabelNode(man.dbgNode, title);
  if (!dbgNode) return;
  TLFormatW(title, 31, u"%hS_MsbExp", map);
  DbgMenuLabelNode* item = AddDbgMenuLabelNode(dbgNode, title);
  dbgItem = item;
  if (!item) return;
  // StartBlockChrCreation calls this after the old characters are cleared and before the new table
  // is made, so the target of an earlier load isn't carried over.
  if (chrs.count <= 0) dbgTarget = -1;
  // Eight rows, numbered as BlockStep and BlockText expect.
  for (tl_int32 i = 0; i < 8; ++i) AddDbgMenuEzCbItem<WorldBlockChr>(item, this, &wcm_debug_page::BlockStep, &wcm_debug_page::BlockText, i);
}

void WorldChrManImp::SelectDebugChr(ChrIns* chr) {
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  // Picking the local player amounts to clearing the selection, since that character is driven by
  // its usual input anyway.
  if (chr && chr == localPlayer) chr = nullptr;
  // The record's selection counts only while it is the manager's own: an entry release
  // clears that one before its character goes, and the local player only while it still
  // holds player entry 0.
  ChrIns* previous = dbg.selectedChr && dbg.selectedChr == debugSelection_ ? dbg.selectedChr : nullptr;
  PlayerIns* local = localPlayer && players.GetChr(0) == localPlayer ? localPlayer : nullptr;
  // Taken off the old character before the new one gets the pad, so the pad never drives two.
  // Picking the same character again just sets it once more.
  if (previous) previous->SetOverrideManipulator(nullptr);
  if (chr) {
    chr->SetOverrideManipulator(dbg.dbgPad);
    // Bits 0 and 1 are the ones batch kinds 4 and 5 set as No Attack and No Move, so the local
    // player holds still while the pad drives another character.
    if (local) local->debugFlags2 |= 3;
  } else if (local) {
    local->SetOverrideManipulator(nullptr);
    // Clears both bits however they were set, including any set by other means before the
    // selection.
    local->debugFlags2 = static_cast<tl_uint8>(local->debugFlags2 & ~3);
  }
  // The record, the pad and the manager must all be told. The next call trusts the old selection
  // only if the record and the manager agree on it, and would otherwise leave the pad on that
  // character.
  dbg.selectedChr = chr;
  SetDebugPadCharacter(chr);
  SetDebugSelection(chr);
}

}  // namespace NS_ZARN

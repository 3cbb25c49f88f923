/*
 * Builds the game data's debug pages and reacts to input on them. BuildGameDataPage makes the
 * manager's page, where most lines pair callbacks with a small index that picks the field; the
 * block pages and the character rows hang under it. GameDataMan's constructor builds that page
 * first and the block pages once the blocks exist, and its destructor goes the opposite way. Lines
 * keep raw pointers into the manager and its blocks, so a page must not outlive what it points at.
 */
#include "Source/GameData/GameDataDebug.h"

#include <cstdio>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Copies at most capacity - 1 characters and then ends the string, so capacity must be at least 1.
// Going through an unsigned byte keeps a character above 0x7F from being sign-extended.
void Widen(const char* text, tl_wchar* out, tl_int32 capacity) {
  tl_int32 n = 0;
  for (; text[n] && n + 1 < capacity; ++n) out[n] = static_cast<tl_uint8>(text[n]);
  out[n] = 0;
}

// One line: label and value of a manager field, edited by the step rule within bounds.
struct CounterLine {
  const tl_wchar* label;
  tl_int32 minimum;
  tl_int32 maximum;
};

void DrawPlayTime(GameDataMan* man, DbgMenuDraw& draw, tl_int32) {
  tl_wchar line[64];
  FormatPlayTime(man ? man->m_playTime : 0, line, 64);
  draw.PrintLine(line);
}

void UpdateLanCut(GameDataMan* man, const DbgMenuInput& input, tl_int32) {
  if (man) DbgMenuStepValue(input, 0, 1, &man->m_lanCutPoint, 0, GameDataMan::kMaxLanCutPoint, man->m_lanCutPoint);
}
void DrawLanCut(GameDataMan* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"LanCutPoint\u3010%d\u3011timer[%.2f]", man ? man->m_lanCutPoint : 0,
                  man ? static_cast<tl_float64>(man->m_lanCutTimer) : 0.0);
}

// Maps a line index to its field in the order of kCounters, so both must change together. Indices
// 7 to 9 reach the default and give revival counters 0 to 2. The caller must rule out a null
// manager.
tl_int32* CounterField(GameDataMan* man, tl_int32 which) {
  switch (which) {
    case 0: return &man->m_clearCount;
    case 1: return &man->m_clearState;
    case 2: return &man->m_itemComplete;
    // These fields are unsigned. Their lines in kCounters allow 0 to 0x7fffffff, where the signed
    // view has the same value.
    case 3: return reinterpret_cast<tl_int32*>(&man->m_rescueWhite);
    case 4: return reinterpret_cast<tl_int32*>(&man->m_killBlack);
    case 5: return reinterpret_cast<tl_int32*>(&man->m_trueDeathNum);
    case 6: return reinterpret_cast<tl_int32*>(&man->m_deathNum);
    default: return &man->m_revivalCount[which - 7];
  }
}

const CounterLine kCounters[] = {
    {u"ClearCount : [%d]", 0, 7},
    {u"ClearState[none,good,bad] : [%d]", 0, 2},
    {u"ItemComplete : [%d]", 0, 0x7fffffff},
    {u"RescueWhite : [%d]", 0, 0x7fffffff},
    {u"KillBlack : [%d]", 0, 0x7fffffff},
    {u"True Death Num : [%d]", 0, 0x7fffffff},
    {u"Death Num: [%d]", 0, 0x7fffffff},
    {u"\u5FA9\u6D3B\u30AB\u30A6\u30F3\u30BF[0]:%d", -1, 1000},
    {u"\u5FA9\u6D3B\u30AB\u30A6\u30F3\u30BF[1]:%d", -1, 1000},
    {u"\u5FA9\u6D3B\u30AB\u30A6\u30F3\u30BF[2]:%d", -1, 1000},
};

void UpdateCounter(GameDataMan* man, const DbgMenuInput& input, tl_int32 which) {
  if (!man) return;
  const CounterLine& line = kCounters[which];
  tl_int32* field = CounterField(man, which);
  DbgMenuStepValue(input, 0, 1, field, line.minimum, line.maximum, *field);
}
void DrawCounter(GameDataMan* man, DbgMenuDraw& draw, tl_int32 which) {
  draw.PrintLineF(kCounters[which].label, man ? *CounterField(man, which) : 0);
}

tl_uint8* FlagField(GameDataMan* man, tl_int32 which) {
  switch (which) {
    case 0: return &man->m_fullRecover;
    case 1: return &man->m_trueDeath;
    default: return &man->m_useNpcPlayerDebugMenu;
  }
}
const tl_wchar* const kFlagLabels[] = {
    u"FullRecover : [%s]", u"TrueDeath: [%s]",
    u"Use NPC Player Debug Menu [%s] (\u5165\u308A\u306A\u304A\u3059\u5FC5\u8981\u3042\u308A.\u30E1\u30E2\u30EA\u4E0D\u8DB3"
    u"\u306B\u306A\u308B\u53EF\u80FD\u6027\u3042\u308A)"};

void UpdateFlag(GameDataMan* man, const DbgMenuInput& input, tl_int32 which) {
  if (!man) return;
  // A flag has two states, so increase, decrease and decide all toggle it.
  if (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide)) {
    tl_uint8* field = FlagField(man, which);
    *field = *field ? 0 : 1;
  }
}
void DrawFlag(GameDataMan* man, DbgMenuDraw& draw, tl_int32 which) {
  draw.PrintLineF(kFlagLabels[which], man && *FlagField(man, which) ? u"on" : u"off");
}

// The weight test: every entry the equipment does not hold in use leaves the inventory,
// from the last to the first (the map item manager takes no drop request here yet).
void UpdateDropTest(GameDataMan* man, const DbgMenuInput& input, tl_int32) {
  if (!man || !(input.flags & DbgMenuInput::kDecide)) return;
  PlayerGameData* player = man->GetLocalPlayerGameData();
  if (!player) return;
  EquipInventoryData& inventory = player->equipGameData.GetInventory();
  // Counting down keeps the indices still to visit valid even if a removal shifts the entries
  // behind it.
  for (tl_int32 i = inventory.GetCapacity() - 1; i >= 0; --i) {
    const InventoryEntry* entry = inventory.GetEntry(i);
    if (!entry || entry->itemId == -1 || !entry->enabled) continue;
    if (player->equipGameData.IsEntryEquipped(i)) continue;
    inventory.RemoveEntry(i);
  }
}
void DrawDropTest(GameDataMan*, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLine(u"TEST : Drop Item that exceeds weight limit");
}

// Hands a new line to a page. A page that refuses it has not taken it over, so it is deleted here;
// the callers ignore the result and the line is simply absent.
template <class Item>
bool Add(DbgMenuItemNode* page, Item* item) {
  if (!item) return false;
  if (!page->AddChild(item, true)) {
    delete item;
    return false;
  }
  return true;
}

}  // namespace

// Drops the part below a second: 3,725,000 ms is 3725 s, which gives 1 hour, 62 % 60 = 2 minutes
// and 5 seconds, shown as 001:02:05. The largest 32-bit time has 1193 hours, so four digits can
// appear and the text still fits in 48 characters.
void FormatPlayTime(tl_uint32 playTimeMs, tl_wchar* out, tl_int32 capacity) {
  const tl_uint32 seconds = playTimeMs / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "Play Time : %03u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  Widen(text, out, capacity);
}

// The lines take only the manager's address and those of its own members, so the constructor can
// call this before any block exists.
DbgMenuItemNode* BuildGameDataPage(GameDataMan& man, DbgMenuItemNode* root) {
  if (!root) return nullptr;
  DbgMenuItemNode* page = new DbgMenuStaticLabelNode(u"GameData");
  if (!page) return nullptr;
  if (!root->AddChild(page, false)) {
    delete page;
    return nullptr;
  }
  typedef DbgMenuEzCbItem<GameDataMan> Line;
  Add(page, new Line(&man, nullptr, &DrawPlayTime, 0));
  // Three lines edit the same play time in steps of 100000, 10000 and 1000 ms, that is 100, 10 and
  // 1 seconds.
  Add(page, new DbgMenuTweaker<tl_uint32>(&man.m_playTime, u"m_playTime x100000 : [%u]", 0, GameDataMan::kMaxPlayTimeMs,
                                          100000, 0, 1.0f));
  Add(page, new DbgMenuTweaker<tl_uint32>(&man.m_playTime, u"m_playTime x10000 : [%u]", 0, GameDataMan::kMaxPlayTimeMs,
                                          10000, 0, 1.0f));
  Add(page, new DbgMenuTweaker<tl_uint32>(&man.m_playTime, u"m_playTime x1000: [%u]", 0, GameDataMan::kMaxPlayTimeMs,
                                          1000, 0, 1.0f));
  Add(page, new Line(&man, &UpdateLanCut, &DrawLanCut, 0));
  Add(page, new Line(&man, &UpdateCounter, &DrawCounter, 0));
  Add(page, new Line(&man, &UpdateCounter, &DrawCounter, 1));
  Add(page, new Line(&man, &UpdateFlag, &DrawFlag, 0));
  Add(page, new Line(&man, &UpdateFlag, &DrawFlag, 1));
  for (tl_int32 i = 2; i < 10; ++i) Add(page, new Line(&man, &UpdateCounter, &DrawCounter, i));
  Add(page, new Line(&man, &UpdateDropTest, &DrawDropTest, 0));
  Add(page, new Line(&man, &UpdateFlag, &DrawFlag, 2));
  return page;
}

void ReleaseGameDataPage(DbgMenuItemNode* page) {
  if (!page) return;
  // Detached before deletion, so the parent is not left with a pointer to a freed page.
  if (DbgMenuNode* parent = page->GetParent()) parent->RemoveChild(page);
  delete page;
}

namespace {

// Indexed like the option bytes. The array takes its size from kCount, so an option added without
// a label would get a null one.
const tl_wchar* const kOptionLabels[OptionData::kCount] = {
    u"CameraSpeed : %d",      u"PadVibration : %d",    u"Brightness : %d",       u"SoundType : %d",
    u"MusicVolume : %d",      u"SeVolume : %d",        u"VoiceVolume : %d",      u"BloodLevel : %d",
    u"Captions : %d",         u"Hud : %d",             u"CameraAxisSide : %d",   u"CameraAxisInverse : %d",
    u"LockOnAutoSwitch : %d", u"AutoWallAvoidance : %d", u"RankRegister : %d",   u"RankRegisterProfile : %d"};

// "Set HP/MP/SP [push enter]": the maxima from the curves again, the current values kept
// within them.
void UpdateSetHpMpSp(PlayerGameData* player, const DbgMenuInput& input, tl_int32) {
  if (!player || !(input.flags & DbgMenuInput::kDecide)) return;
  PlayerParam& p = player->param;
  // ApplyDerivedStats may raise the current values to the new maxima, so they are saved first and
  // put back capped. With 300 HP, a new maximum of 500 leaves 300 and one of 200 gives 200.
  const tl_int32 hp = p.Hp, mp = p.Mp, sp = p.Sp;
  GetGameDataLinks().ApplyDerivedStats(*player);
  p.Hp = hp < p.MaxHp ? hp : p.MaxHp;
  p.Mp = mp < p.MaxMp ? mp : p.MaxMp;
  p.Sp = sp < p.MaxSp ? sp : p.MaxSp;
}
void DrawSetHpMpSp(PlayerGameData*, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(u"Set HP/MP/SP [push enter]"); }

DbgMenuItemNode* AddPage(DbgMenuItemNode* parent, const tl_wchar* title) {
  if (!parent) return nullptr;
  DbgMenuItemNode* page = new DbgMenuStaticLabelNode(title);
  if (page && !parent->AddChild(page, true)) {
    delete page;
    return nullptr;
  }
  return page;
}

}  // namespace

void AddGameDataBlockPages(GameDataMan& man) {
  DbgMenuItemNode* root = man.GetDebugNode();
  // A manager without a debug page, such as the one BeginStagedRead builds, gets no block pages.
  if (!root) return;
  if (OptionData* options = man.GetOptionData()) {
    if (DbgMenuItemNode* page = (man.m_blockPages[0] = AddPage(root, u"Option Data"))) {
      for (tl_int32 i = 0; i < OptionData::kCount; ++i) {
        Add(page, new DbgMenuTweaker<tl_uint8>(&options->bytes[i], kOptionLabels[i], 0, OptionData::MaxOf(i), 1, 0, 1.0f));
      }
    }
  }
  if (PlayerGameData* player = man.GetLocalPlayerGameData()) {
    if (DbgMenuItemNode* page = (man.m_blockPages[1] = AddPage(root, u"Player Game Data"))) {
      Add(page, new DbgMenuEzCbItem<PlayerGameData>(player, &UpdateSetHpMpSp, &DrawSetHpMpSp, 0));
      Add(page, new DbgMenuTweaker<tl_uint16>(&player->param.ShopLv, u"ShopLv : %d", 0, 65535, 1, 0, 1.0f));
      Add(page, new DbgMenuTweaker<tl_int64>(&player->param.TotalGetSoul, u"Total Get Soul : %d", 0, 999999999, 1, 1,
                                             1.0f));
    }
  }
}

namespace {

void ApplyCharaParamRow(GameDataMan* man, tl_int32 rowId) {
  PlayerGameData* player = man ? man->GetLocalPlayerGameData() : nullptr;
  if (!player) return;
  CharaInitParamRef row;
  row.Set(rowId);
  if (!row.row) return;
  ApplyCharaInitParam(player, row, false);
  ApplyCharaInitGender(row, *player);
  ApplyCharaInitTendency(rowId);
  // Last, because the maxima are worked out from the statistics the row has just set.
  GetGameDataLinks().ApplyDerivedStats(*player);
}

}  // namespace

// Joins head, decoded name and tail, cutting at capacity - 1 units so the terminator fits; a null
// name leaves the brackets empty. The longest label has 9 + 63 + 13 = 85 units, within the 96 that
// AddCharaParamPage provides.
void FormatCharaParamLabel(const char* rowName, tl_wchar* out, tl_int32 capacity) {
  if (!out || capacity <= 0) return;
  static const tl_wchar kHead[] = u"\u30D1\u30E9\u30E1\u30FC\u30BF\u5909\u66F4:\u3010";
  static const tl_wchar kTail[] = u"\u3011[push enter]";
  tl_int32 n = 0;
  auto put = [&](const tl_wchar* text) {
    for (; *text && n + 1 < capacity; ++text) out[n++] = *text;
  };
  put(kHead);
  tl_wchar name[64] = {};
  if (rowName) {
    tl_size length = 0;
    while (rowName[length] && length < 120) ++length;
    // At most 120 bytes are decoded into at most 63 units. The end mark goes at the returned
    // count, capped at 63 to stay inside the array.
    const tl_size written = TLCp932Decode(name, 63, rowName, &length);
    name[written < 63 ? written : 63] = 0;
  }
  put(name);
  put(kTail);
  out[n] = 0;
}

void AddCharaParamPage(GameDataMan& man) {
  DbgMenuItemNode* root = man.GetDebugNode();
  // Slot 2 is filled once, and later calls do nothing until RemoveGameDataBlockPages clears it.
  // Without the parameter table the page is made but stays empty, so the table must be loaded
  // before the first call for rows to appear.
  if (!root || man.m_blockPages[2]) return;
  SoloParamMan* solo = SoloParamMan::GetInstance();
  const ParamResCap* table = solo ? solo->GetSlotTable(kSoloCharaInitParam) : nullptr;
  const tl_uint8* data = table ? table->GetData() : nullptr;
  DbgMenuItemNode* page = man.m_blockPages[2] = AddPage(root, u"Change Character Param");
  if (!page) return;
  const tl_int32 rows = data ? table->GetRowCount() : 0;
  for (tl_int32 i = 0; i < rows; ++i) {
    tl_wchar label[96];
    FormatCharaParamLabel(ParamGetRowNameAt(data, i), label, 96);
    Add(page, new DbgMenuCbLabel<GameDataMan>(label, &man, &ApplyCharaParamRow, ParamGetRowIdAt(data, i)));
  }
}

void RemoveGameDataBlockPages(GameDataMan& man) {
  // Iterates by reference so that the stored pointers become null, which lets AddCharaParamPage
  // build its page again.
  for (DbgMenuItemNode*& page : man.m_blockPages) {
    if (page && man.GetDebugNode()) man.GetDebugNode()->RemoveChild(page);
    page = nullptr;
  }
}

}  // namespace NS_ZARN

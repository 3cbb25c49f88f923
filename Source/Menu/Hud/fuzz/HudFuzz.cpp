// Fuzz harness: arbitrary bytes loaded as the menu layout; every dialog record (at most
// 16) is opened as each HUD dialog class (the player gauges root, which makes its nested
// dialogs, the boss, enemy and floating gauges, the shortcut boxes, the notices, the
// item-get display and its plates and the resistance bars), given indices and
// kinds from the input, fed HUD records taken from the input (NaN and huge places,
// negative maxima, stale handles), driven through a few frames of changing input bits,
// drawn, and closed again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudFeed.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/Hud/HudResistGauge.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"

namespace {

using VaRerez::VaRerezValue;

using HudFuzzSystem = menufuzz::LayoutBytesSystem;

// Consecutive k pick consecutive cases, so the fields of one record get different kinds of value:
// seed 5 gives NaN, 1e30 and -3 for k 0, 1 and 2, and 5 * 5 + 3 = 28 for k 3.
float Place(std::uint8_t seed, tl_int32 k) {
  switch ((seed + k) % 5) {
    case 0:
      return std::nanf("");
    case 1:
      return 1e30f;
    case 2:
      return -3.0f;
    default:
      return static_cast<float>(seed * 5 + k);
  }
}

void FillRecords(NS_ZARN::MenuMan* menu, std::uint8_t seed) {
  for (tl_int32 i = 0; i < NS_ZARN::EnemyGaugeSlots::kSlots; ++i) {
    NS_ZARN::EnemyGaugeRecord* r = menu->GetEnemyGaugeRecord(i);
    // Bit i of the seed decides whether slot i is taken: seed 5 puts handles 485 and 487 in slots
    // 0 and 2 and leaves -1 in the others.
    r->chrHandle = (seed & (1 << i)) ? seed * 97 + i : -1;
    r->x = Place(seed, i);
    r->y = Place(seed, i + 1);
    r->depth = Place(seed, i + 2);
    r->onScreen = seed & 1;
    r->damage = static_cast<tl_int32>(seed) - 100;
  }
  for (tl_int32 i = 0; i < 7; ++i) {
    NS_ZARN::MenuMan::FloatingGauge* f = menu->GetFloatingGauge(i);
    f->x = Place(seed, i + 3);
    f->y = Place(seed, i);
    f->depth = Place(seed, i + 4);
    f->valid = seed & 2;
    f->nameShown = seed & 4;
    f->name = (seed & 8) ? u"<?x?>#c[ff]" : nullptr;
    // The maximum runs from -128 to 127 and the HP from 0 to 255, so a fill fraction can meet a
    // zero or negative divisor or exceed 1; seed 128 gives 128 of 0.
    f->maxHp = static_cast<tl_int32>(seed) - 128;
    f->hp = seed;
    f->teamCheck = seed & 16;
    f->teamType = seed & 3;
    f->forceShow = seed & 32;
  }
  NS_ZARN::MenuMan::TargetSite& site = menu->GetTargetSite();
  site.x = Place(seed, 5);
  site.y = Place(seed, 6);
  site.z = Place(seed, 7);
  site.visible = seed & 4;
  // The low four bits give 0 to 15 items. The mask keeps the shifted first argument at 0x70000000
  // or below, clear of the sign bit; seed 0x73 adds three items with second arguments 3565 to 3567
  // and a third of 95.
  for (tl_int32 i = 0; i < (seed & 15); ++i) {
    if (NS_ZARN::ItemGetMenuManImpl* items = NS_ZARN::ItemGetMenuManImpl::Find()) {
      items->Add(static_cast<tl_int32>(seed & 0x70) << 24, seed * 31 + i, static_cast<tl_int32>(seed) - 20);
    }
  }
  for (tl_int32 i = 0; i < 6; ++i) menu->PushConditionMsgId((seed & (1 << i)) ? 10010770 + i : -1);
  for (tl_int32 i = 0; i < 2; ++i) {
    NS_ZARN::MenuMan::BossGauge* b = menu->GetBossGauge(i);
    b->nameId = (seed & 64) ? seed : -1;
    b->chrHandle = seed;
    b->ownDamage = seed - 50;
    b->netDamage = seed - 60;
    b->fifth = seed & 1;
  }
}

void ExerciseHud(HudFuzzSystem& system, NS_ZARN::ZarnMenuDc& dc, const tl_wchar* record, const tl_wchar* className,
                 std::uint8_t seed) {
  NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance();
  // The shift is the state number modulo 5, so states 0, 120 and 150 share bits 0 and 1, while 121
  // takes bits 1 and 2 and 173 takes bits 3 and 4.
  for (tl_int32 state : {0, 120, 121, 150, 173}) menu->SetState(state, (seed >> (state % 5)) & 3);
  menu->SetNowLoadingState(seed % 5);
  // Filled ahead of the opening, so that the dialog meets these values from its first moment and
  // not only from its first frame.
  FillRecords(menu, seed);
  system.OpenDialog(u"H", record, -1, className);
  EzMenu::EzMenuDialog* dialog = system.FindDialog(u"H");
  // A record that yields no dialog leaves nothing to drive or close; the states and records set
  // above stay until the next call overwrites them.
  if (!dialog) return;
  dialog->SetActive(true);
  // Runs from -1 to 9, so it also falls outside the eight enemy gauge indices on both sides. The
  // value for 1004 below is a float with a fraction, from -1.5 to 6.5.
  dialog->SetProperty(1009, VaRerezValue(static_cast<tl_int32>(seed % 11) - 1));
  dialog->SetProperty(1003, VaRerezValue(static_cast<tl_int32>(seed % 9) - 1));
  dialog->SetProperty(1004, VaRerezValue(static_cast<float>(seed % 9) - 1.5f));
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
  pad.buttons = words;
  pad.buttonWordCount = 8;
  system.SetInputPad(&pad);
  for (tl_int32 frame = 0; frame < 5; ++frame) {
    NS_ZARN::UpdateHudCompanions();
    menu->SetState(118, static_cast<tl_int32>(seed) * 1000003 - frame);
    // Odd frames jump to just above the smallest integer and even ones return to the seed, so a
    // difference taken between two frames can leave the 32-bit range.
    menu->SetState(119, frame & 1 ? INT32_MIN + seed : seed);
    std::memset(words, 0, sizeof words);
    // Holds exactly two bits a frame, since the words were cleared. Frame 0 with an even seed sets
    // bit 81, which is word 2 bit 17, and bit 212, which is word 6 bit 20; the next frame releases
    // both and presses 82 and 213.
    for (tl_int32 bit : {81 + frame % 4, 212 + (seed + frame) % 2}) words[bit / 32] |= 1u << (bit % 32);
    system.Update(1.0f / 30.0f);
    dialog->Draw(&dc);
    dc.Flush(nullptr);
  }
  // The pad and its words are locals of this call, so the system must drop the pointer before they
  // go out of scope.
  system.SetInputPad(nullptr);
  system.CloseDialog(u"H", VaRerezValue(), true);
  system.Update(0.0f);
}

void RunHud(const std::uint8_t* data, std::size_t size) {
  NS_ZARN::SetMenuManLinks(nullptr);
  NS_ZARN::MenuMan::Create();
  NS_ZARN::PlayerGameData player(true);
  NS_ZARN::RegisterLocalPlayerGameData(&player);
  // The last byte steers everything but the layout, of which it is also a part. Empty input reads
  // no byte and uses 0.
  const std::uint8_t seed = size > 0 ? data[size - 1] : 0;
  player.param.MaxHp = static_cast<tl_int32>(seed) - 100;
  player.param.Hp = seed * 7;
  // Gives zero for an odd seed and a negative maximum for an even one above 0, so no input reaches
  // a positive stamina maximum.
  player.param.MaxSp = seed & 1 ? 0 : -seed;
  player.param.humanity = static_cast<tl_int32>(seed) * 3 - 200;
  for (tl_int32 k = 0; k < 4; ++k) {
    player.resistances.current[k] = static_cast<tl_int32>(seed) - 40 * k;
    player.resistances.maximum[k] = static_cast<tl_int32>(seed >> k) - 8;
    player.resistances.effectTime[k] = Place(seed, k);
    player.resistances.effectTotal[k] = Place(seed, k + 1);
  }
  player.resistances.flags = seed;
  NS_ZARN::CreateHudSingletons();
  {
    // The inner block ends the system and the drawing context before the HUD singletons and menu
    // managers are destroyed below.
    HudFuzzSystem system(data, size);
    NS_ZARN::ZarnMenuDc dc(0, 0, 0);
    system.Initialize(nullptr);
    if (system.LoadLayout(u"h", u"menu:/h.drb", u"")) {
      const EzMenu::DynamicUI::MenuLayoutData& d = system.FindLayout(u"h")->GetLayoutData();
      for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 16; ++i) {
        const EzMenu::DynamicUI::MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
        tl_wchar text[256];
        // At most 255 characters pass, which leaves room for the terminator in the 256-element
        // buffer.
        if (name.IsNone() || name.GetLength() >= 256) continue;
        name.CopyTo(text, 256);
        // Fifteen classes for up to sixteen records make at most 240 openings for one input.
        for (const tl_wchar* c : {u"ZarnMenuDlgPCGauge", u"ZarnMenuDlgBossGauge", u"ZarnMenuDlgFEEnemyGauge",
                                  u"ZarnMenuDlgFloatingPCGauge", u"ZarnMenuDlgFeShortcut", u"ZarnMenuDlgFECondition",
                                  u"ZarnMenuDlgFEGetSoul", u"ZarnMenuDlgFEPlayerState", u"ZarnMenuDlgGetItem",
                                  u"ZarnMenuDlgMapAction", u"ZarnMenuDlgTargettingSite", u"ZarnMenuDlgSaveIcon",
                                  u"ZarnMenuDlgItemGet", u"ZarnMenuDlgItemGetPlate", u"ZarnMenuDlgResistGauge"}) {
          ExerciseHud(system, dc, text, c, seed);
        }
      }
    }
    system.Terminate();
  }
  NS_ZARN::DestroyHudSingletons();
  // The player is a local registered by address, so the registration is cleared before this
  // function returns.
  NS_ZARN::RegisterLocalPlayerGameData(nullptr);
  NS_ZARN::DestroyMenuManagers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunHud(data, size);
  return 0;
}

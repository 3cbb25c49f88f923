// Fuzz harness: the equipment screens' dialogs (the item list base, the tab strip, the
// two shortcut wheels, the arm style, the slot grid and its controller, the candidate
// list, the weapon, armour, arrow, ring and goods, and spell panels with a compare record
// from the bytes, the captions, the icon cell and the data rows) in a real menu
// system, each sent property
// events and two-value events with values from the bytes, given menu states, pad bits,
// list positions and inventory entries from the bytes for a number of frames, and the
// list's refresh, page and view-repair operations with values from the bytes. No state
// outside 0..499 is ever written and nothing is left open.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListTab.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgShortcutSelect.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace {

using VaRerez::VaRerezValue;

// Run opens each dialog on this one layout, under the name d. Objects refer to the shapes (n, c0,
// c1, txt) and the control st by name, so renaming one of those means changing the lines that use
// it. A text the writer rejects makes Run abort on the first input, whatever its bytes.
const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape c0 Null i16:0 i16:0 i16:100 i16:40\n"
    "shape c1 Null i16:100 i16:0 i16:200 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "control st Static\n"
    "dialog d n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor c0 st\nobject list_cursor c0 st\nobject list_cursor0_0 c0 st\nobject list_cursor1_0 c1 st\n"
    "object cursor0_0 c0 st\nobject cursor0_1 c1 st\nobject cursor0_2 c1 st\nobject tab_cursor c0 st\n"
    "object tab_cursor0_0 c0 st\nobject tab_cursor0_1 c1 st\nobject blackout0 c0 st\nobject blackout1 c1 st\n"
    "object sort_list_cursor c0 st\nobject sort_cursor c0 st\nobject data_list n st\nobject data_simple_item n st\n"
    "object icon0 c0 st\nobject icon3 c0 st\nobject text_icon_name txt st\n"
    "object button0_0 c0 st\nobject button1_4 c1 st\nobject button2_5 c1 st\nobject cursor1_4 c1 st\n"
    "object text_category txt st\nobject text_item-name txt st\n"
    "scene I02_open_menu 4\nscene I02_close_menu 4\n"
    "scene F02-00_rotation_up 6\nscene F02-00_rotation_down 6\nscene F02-01_rotation_up 6\n";

// Reads the input as an endless stream: the position wraps at the end, so a short input still
// drives a complete run by repeating its bytes, and the same input gives the same draws.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  // An empty input yields 0 for each draw; the size test also keeps the modulo from dividing by
  // zero.
  std::uint8_t Next() { return size ? data[at++ % size] : 0; }
  tl_int32 Value() {
    const std::uint8_t kind = Next();
    // About one draw in five is wide: three more bytes fill bits 24..31, 8..15 and 0..7, bits
    // 16..23 stay 0, and a top byte of 0x80 or more makes the result negative.
    if (kind % 5 == 0) return static_cast<tl_int32>(static_cast<std::uint32_t>(Next()) << 24 | Next() << 8 | Next());
    // The usual draw is small, -64..191, to stay near real indices while still giving negatives:
    // byte 63 gives -1, byte 64 gives 0.
    return static_cast<tl_int32>(Next()) - 64;
  }
};

// The state observer in Run captures nothing, so it reaches the current report through this
// pointer. It is valid only while the observer is installed.
NS_ZARN::menudriver::MenuScriptDriver::FuzzReport* gReport = nullptr;

void Run(const std::uint8_t* data, std::size_t size) {
  static const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
  if (!layout.ok) std::abort();
  NS_ZARN::PlayerGameData player{true};
  // The registered player lives on this stack frame, so the registration has to be withdrawn
  // before Run returns.
  NS_ZARN::RegisterLocalPlayerGameData(&player);
  Bytes bytes{data, size};
  for (int k = 0; k < 6; ++k) {
    // Six draws from the ids 200..207, in quantities 1..3, so the same id can be added more than
    // once.
    player.equipGameData.AddItem(0x40000000, 200 + bytes.Next() % 8, 1 + bytes.Next() % 3, false, true);
  }
  // Weapons, protectors and rings without rows, for the candidate list.
  for (int k = 0; k < 4; ++k) {
    // The category sits in the top four bits: byte 7 gives 7 % 3 = 1, hence 0x10000000. The ids
    // are 1000, 2000, 3000 or 4000.
    player.equipGameData.AddItem(static_cast<tl_int32>((bytes.Next() % 3) << 28), 1000 * (1 + bytes.Next() % 4), 1,
                                 false, true);
  }
  // Slots naming entries from the bytes, inside the inventory or far outside it.
  for (int k = 0; k < 3; ++k) player.equipGameData.SetSlot(bytes.Next() % 20, 200, bytes.Value(), true);
  {
    // The driver has its own scope so that it is destroyed while the player is still registered.
    NS_ZARN::menudriver::MenuScriptDriver d;
    if (!d.AddLayout(u"d", layout.bytes)) std::abort();
    // Paired by index with names below: entry 7, ZarnMenuDlgEquipListSimWep, opens as Ins_R02-03.
    // The loop takes its bound from names, so add to both arrays at the same position.
    static const tl_wchar* const kClasses[] = {u"ZarnMenuDlgEquipListCommon", u"ZarnMenuDlgEquipListTab",
                                               u"ZarnMenuDlgShortcutItem", u"ZarnMenuDlgShortcutMagic",
                                               u"ZarnMenuDlgArmStyle", u"ZarnMenuDlgEquip", u"ZarnMenuDlgEquipment",
                                               u"ZarnMenuDlgEquipListSimWep", u"ZarnMenuDlgEquipList",
                                               u"ZarnMenuDlgEquipListSimPro", u"ZarnMenuDlgEquipListSimArrow",
                                               u"ZarnMenuDlgEquipListCaption", u"ZarnMenuDlgEquipListAddEffect",
                                               u"ZarnMenuDlgEquipListIcon", u"ZarnMenuDlgEquipWepList",
                                               u"ZarnMenuDlgEquipDataList", u"ZarnMenuDlgEquipListSimCustomWep",
                                               u"ZarnMenuDlgCustomParam", u"ZarnMenuDlgEquipListSimItem",
                                               u"ZarnMenuDlgEquipListSimMagic", u"ZarnMenuDlgEquipItemList",
                                               u"ZarnMenuDlgEquipMagicList"};
    static const tl_int32 kEvents[] = {1002, 1003, 1006, 1009, 1016, 1017, 2022, 2023, 2024, 2025, 2317, 2511, 2512,
                                       2515, 2600, 2602, 3000, 3001, 3003, 3004, 3005, 3006, 3015, 3016, 3017, 3018,
                                       3019, 5000, 5004, 5001, 5003, 2455, 5005, 1001, 1004, 1005,
                                       2451, 5002, 5011, 5012, 5013, 5014, 5015, 5016, 5017, 2506, 2507, 2508, 2330,
                                       2509};
    // Each index here is within 0..499, so the harness's own SetState calls stay inside the range
    // the observer checks.
    static const tl_int32 kStates[] = {3, 5, 7, 8, 68, 69, 70, 117, 136, 150, 172, 173, 200, 301, 303, 315};
    const char16_t* const names[] = {u"L", u"Ins_tab_select", u"I", u"M", u"A", u"Ins_I02-00", u"I02-Equipment", u"Ins_R02-03",
                                     u"Ins_I02-02", u"P", u"W", u"C", u"E", u"IC", u"Ins_list_arms0", u"Ins_list_set0", u"Ins_custom",
                                     u"Ins_wepParam_0_0", u"Ins_data_simple_item", u"Ins_data_simple_magic",
                                     u"Ins_list_item0", u"Ins_list_magic0"};
    constexpr int kNames = sizeof names / sizeof names[0];
    for (int c = 0; c < kNames; ++c) {
      d.Open(names[c], u"d", kClasses[c]);
      d.system.ShowDialog(names[c], true);
      d.system.ActivateDialog(names[c], true);
    }
    auto* list = d.Find<NS_ZARN::ZarnMenuDlgEquipListCommon>(u"L");
    if (list) {
      list->OnCreate();
      list->SetTabState(200);
      // The remainder keeps the sign, so entries run from -7 to 7: a value of -61 gives -5. The
      // order list gets the same range.
      for (int k = 0; k < 6; ++k) list->GetEntries().push_back(bytes.Value() % 8);
      for (int k = 0; k < 6; ++k) list->GetOrder().push_back(bytes.Value() % 8);
    }
    NS_ZARN::menudriver::MenuScriptDriver::FuzzReport report;
    gReport = &report;
    // Installed after the dialogs are open and removed before they close, so it judges the writes
    // made during the frames.
    NS_ZARN::MenuMan::SetStateWriteObserver([](tl_int32 index, tl_int32) {
      if (index < 0 || index >= NS_ZARN::MenuMan::kStates) {
        ++gReport->outOfRangeWrites;
        gReport->firstOutOfRange = index;
      }
    });
    // The fixed count bounds the work for an input of any length.
    for (int frame = 0; frame < 24; ++frame) {
      const std::u16string target = names[bytes.Next() % kNames];
      const tl_int32 event = kEvents[bytes.Next() % (sizeof kEvents / sizeof kEvents[0])];
      if (event == 2024) {
        d.system.SendDialogEvent2(target.c_str(), event, VaRerezValue(bytes.Value()), VaRerezValue(bytes.Value()));
      } else {
        d.SendProperty(target, event, bytes.Value());
      }
      d.SetState(kStates[bytes.Next() % (sizeof kStates / sizeof kStates[0])], bytes.Value());
      // Passes when the low three bits are zero, one byte value in eight, so a compare record
      // usually stays in place over several frames.
      if ((bytes.Next() & 7) == 0) {
        NS_ZARN::EquipScreenShared& shared = NS_ZARN::GetEquipScreenShared();
        shared.compareCategory = bytes.Value();
        shared.compareItemId = bytes.Value();
        shared.compareDurability = bytes.Value();
        shared.compareInventoryIndex = bytes.Value();
      }
      // With no list the test stops early and draws no byte. The cursor and scroll then get
      // unrelated values from -11 to 11, which the refresh and scroll repair must cope with.
      if (list && (bytes.Next() & 3) == 0) {
        list->m_cursorRow = bytes.Value() % 12;
        list->m_scrollTop = bytes.Value() % 12;
        list->m_needUpdateList = true;
        list->RefreshRows(bytes.Value(), bytes.Value(), bytes.Value());
        list->AdjustScrollAfterRemove();
        list->NextPage(bytes.Value() % 8);
        list->ShowPage(bytes.Value() % 8);
        if (bytes.Next() & 1) list->SortEntries();
      }
      std::vector<tl_int32> bits;
      // Two draws for each pad bit, giving 40..43 or 128..187: bytes 1 and 6 give 42, bytes 2 and
      // 61 give 129. Both bits may be the same.
      for (int k = 0; k < 2; ++k) bits.push_back(bytes.Next() % 2 ? bytes.Next() % 4 + 40 : 128 + bytes.Next() % 60);
      d.Frame(bits);
    }
    // The observer goes before the pointer is cleared; in the other order a bad write in between
    // would dereference null.
    NS_ZARN::MenuMan::SetStateWriteObserver(nullptr);
    gReport = nullptr;
    NS_ZARN::EquipScreenShared& shared = NS_ZARN::GetEquipScreenShared();
    // The shared compare record outlives this run, so it returns to -1 to keep one input from
    // affecting the next.
    shared.compareCategory = shared.compareItemId = shared.compareDurability = shared.compareInventoryIndex = -1;
    if (report.outOfRangeWrites != 0) {
      std::fprintf(stderr, "a state outside 0..499 was written: %d\n", report.firstOutOfRange);
      std::abort();
    }
    for (const char16_t* name : names) d.Close(name);
    // One more frame runs after the closes, and only then must the open count be zero.
    d.Frame();
    if (d.OpenDialogCount() != 0) std::abort();
  }
  NS_ZARN::RegisterLocalPlayerGameData(nullptr);
}

}  // namespace

// The return value reports nothing about the checks: a failed one ends the process through abort,
// which libFuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run(data, size);
  return 0;
}

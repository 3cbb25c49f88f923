// The HUD layout of the tests (the root "f20" with its gauges, icons and nested slots;
// the boss, enemy and shortcut records; the floating gauge "f21-00" under a host), the
// parameter rows the HUD reads, a local player's game data and a world of characters.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace NS_ZARN::hudtest {

// The full-width small r of the right weapon's record, in UTF-8.
#define HUD_FW_R "\xEF\xBD\x92"

inline std::string HudLayout() {
  // The u16 after a Dialog shape's rectangle is the index of the dialog it nests, counted from 0
  // in the order of the dialog lines below. bossnest has 1 and F20_boss_HP is the second dialog
  // line; statenest has 17 and F20-02 is the eighteenth. A dialog inserted in the middle shifts
  // all later indices, so new ones are best appended. Object lines belong to the dialog line
  // before them.
  std::string t =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape bar Null i16:100 i16:20 i16:500 i16:40\n"
      "shape cap Null i16:500 i16:20 i16:510 i16:40\n"
      "shape txt Text i16:0 i16:0 i16:200 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
      "shape ico Null i16:0 i16:0 i16:32 i16:32\n"
      "shape abbar Dialog i16:0 i16:0 i16:200 i16:10 u16:15 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape condnest Dialog i16:400 i16:100 i16:880 i16:130 u16:16 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape statenest Dialog i16:40 i16:60 i16:200 i16:120 u16:17 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape soulnest Dialog i16:1000 i16:660 i16:1240 i16:700 u16:18 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape sightnest Dialog i16:0 i16:0 i16:40 i16:20 u16:19 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape bossnest Dialog i16:300 i16:600 i16:900 i16:640 u16:1 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape enemynest Dialog i16:80 i16:195 i16:120 i16:205 u16:2 u8:0 u8:0 i32:0 col:FFFFFFFF\n";
  // The six box shapes point to dialogs 3 to 8: cut0 to 3, cut5 to 8. That fits as long as the
  // boss and enemy records stay the two dialogs before the boxes.
  for (int i = 0; i < 6; ++i) {
    t += "shape cut" + std::to_string(i) + " Dialog i16:0 i16:0 i16:64 i16:64 u16:" + std::to_string(3 + i) +
         " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
  }
  // f20 must remain the first dialog line, as index 0 is what the other numbers count from.
  t += "shape floatnest Dialog i16:590 i16:350 i16:690 i16:370 u16:9 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
       "control st Static\n"
       "dialog f20 n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (const char* o : {"bar_0_hp", "bar_1_hp", "bar_2_hp", "plate_hp", "plate_hp1", "bar_0_sp", "bar_1_sp",
                        "bar_2_sp", "plate_sp"}) {
    t += std::string("object ") + o + " bar st\n";
  }
  t += "object HP_endbar cap st\nobject SP_endbar cap st\n"
       "object text_item_name txt st\nobject text_magic_name txt st\n";
  // Two digits with a leading zero: 0 gives icon_state00 and 18 gives icon_state18.
  for (int i = 0; i < 19; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    t += "object icon_state" + n + " ico st\nobject icon_broke_" + n + " ico st\n";
  }
  t += "object F20_boss_HP0 bossnest st\nobject F20_boss_HP1 bossnest st\n";
  // Eight objects share one shape, so one enemy_HP record serves all of them.
  for (int i = 0; i < 8; ++i) t += "object enemy_HP" + std::to_string(i) + " enemynest st\n";
  // The order counts twice: entry i is placed in the root with shape cut<i>, and the loop further
  // down writes the dialogs in the same order. Entry 3, the right weapon, thus uses cut3, which
  // points to dialog 6. Swapping entries in one place alone would nest the wrong box.
  const char* const cuts[] = {"F20-00_magic", "F20-00_item", "F20-00_arms_l", "F20-00_arms_" HUD_FW_R,
                              "F20-00_arrow_l", "F20-00_arrow_r"};
  for (int i = 0; i < 6; ++i) t += std::string("object ") + cuts[i] + " cut" + std::to_string(i) + " st\n";
  for (int i = 0; i < 4; ++i) t += "object F20_state_abnormal_bar_" + std::to_string(i) + " abbar st\n";
  t += "object F20_state_abnormal condnest st\nobject F20-02 statenest st\nobject soul_param soulnest st\n"
       "object F20_LockCursor sightnest st\n";
  t += "dialog F20_boss_HP n st 0 0 600 40 65535 65535 65535 65535 65535\n"
       "object text_boss_name txt st\nobject text_param_damage txt st\n"
       "object HP_bar0 bar st\nobject HP_bar1 bar st\nobject HP_bar2 bar st\n"
       "dialog enemy_HP n st 0 0 40 10 65535 65535 65535 65535 65535\n"
       "object text_param_damage txt st\nobject HP_bar0 bar st\nobject HP_bar1 bar st\n";
  // Every box gets the same widgets whether it shows a weapon, an item or ammunition, so a test
  // can look up a widget in a box that has no use for it and check that it stays hidden or
  // unchanged.
  for (const char* c : cuts) {
    t += std::string("dialog ") + c + " n st 0 0 64 64 65535 65535 65535 65535 65535\n" +
         "object icon ico st\nobject icon_plate_0 ico st\nobject text txt st\nobject FE_key_black ico st\n"
         "object plate_black ico st\nobject F20_icon_overweight ico st\nobject arrow_number_pleat_R ico st\n"
         "object arrow_number_pleat_L ico st\nobject text_arrow_number00 txt st\nobject text_arrow_number01 txt st\n"
         "object text_wepCate txt st\n";
  }
  // These two become dialogs 9 and 10. The host nests the gauge through floatnest, which holds the
  // 9.
  t += "dialog f21-00 n st 0 0 100 20 65535 65535 65535 65535 65535\n"
       "object text_param_name txt st\nobject text_param_name2 txt st\nobject bar_0_hp bar st\nobject bar_1_hp bar st\n"
       "dialog floathost n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
       "object gauge0 floatnest st\n";
  // The item-get display (dialog 11) with its eight plates (12), each a line set (13)
  // whose third line holds the item's name, count and icon (14).
  t += "shape getplate Dialog i16:0 i16:0 i16:400 i16:40 u16:12 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
       "shape getline Dialog i16:0 i16:0 i16:400 i16:40 u16:13 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
       "shape getitem Dialog i16:0 i16:0 i16:400 i16:40 u16:14 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
       "dialog f25-00 n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int i = 0; i < 8; ++i) t += "object F25_item" + std::to_string(i) + " getplate st\n";
  // The nesting runs plate, line, item: getline points to 13 and getitem to 14, so these three
  // dialog lines must keep their order.
  t += "dialog F25_plate n st 0 0 400 40 65535 65535 65535 65535 65535\nobject line00 getline st\n"
       "dialog F25_line n st 0 0 400 40 65535 65535 65535 65535 65535\n"
       "object F25_text_line_00 txt st\nobject F25_text_line_01 txt st\nobject F25_text_line_02 getitem st\n"
       "dialog F25_item n st 0 0 400 40 65535 65535 65535 65535 65535\n"
       "object text_name txt st\nobject text_num txt st\nobject icon ico st\n";
  // A resistance bar (dialog 15).
  t += "shape abplate Null i16:0 i16:0 i16:200 i16:10\nshape abcap Null i16:200 i16:0 i16:204 i16:10\n"
       "dialog abnormal_bar n st 0 0 200 10 65535 65535 65535 65535 65535\n"
       "object icon ico st\nobject bar_0_ab abplate st\nobject bar_1_ab abplate st\nobject bar_memori abplate st\n"
       "object plate_ab abplate st\nobject ab_endbar abcap st\n";
  // The condition notice (16), the player state (17), the soul counter (18), the lock-on
  // sight (19); the map-action prompt (20) and an event gift's item line (21).
  t += "dialog F20_state_abnormal n st 0 0 480 30 65535 65535 65535 65535 65535\nobject text_intrusion txt st\n"
       "dialog F20-02 n st 0 0 160 60 65535 65535 65535 65535 65535\n"
       "object icon_ring_0 ico st\nobject icon_stone ico st\n";
  for (int i = 0; i < 10; ++i) t += "object icon_fire_" + std::to_string(i) + " ico st\n";
  // These names are padded to two digits, humanNum_00 to humanNum_19, while the fire icons above
  // have a single digit without padding.
  for (int i = 0; i < 20; ++i) t += std::string("object humanNum_") + (i < 10 ? "0" : "") + std::to_string(i) + " ico st\n";
  t += "dialog soul_param n st 0 0 240 40 65535 65535 65535 65535 65535\n"
       "object text_param_soul txt st\nobject text_param_getsoul txt st\n"
       "dialog F20_LockCursor n st 0 0 40 20 65535 65535 65535 65535 65535\n"
       "dialog f03-00 n st 0 0 600 40 65535 65535 65535 65535 65535\n"
       "object F03_grayout ico st\nobject text_message txt st\nobject text_key-guide txt st\n"
       "shape spr Sprite i16:0 i16:0 i16:32 i16:32 i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 col:00FFFFFF\n"
       "shape spr502 Sprite i16:0 i16:0 i16:32 i16:32 i16:64 i16:0 i16:96 i16:32 u16:0 u8:0 u8:0 i32:0 col:00FFFFFF\n"
       "dialog getitem n st 0 0 600 40 65535 65535 65535 65535 65535\n"
       "object icon spr st\nobject text_name txt st\nobject text_weight txt st\nobject text_message txt st\n"
       // The icon atlas (its Japanese name in UTF-8) with one icon.
       "dialog DIALOG_\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x80\xE3\x82\xA4"
       "\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
       "object EquIcon_0502 spr502 st\n";
  // One scene for each of the ten icon_fire objects, with the same unpadded number.
  for (int i = 0; i < 10; ++i) t += "scene F20_icon_fire_" + std::to_string(i) + " 10\n";
  t += "scene F20_state_abnormal 10\nscene F20_LockCursor_open 10\nscene F20_LockCursor_close 10\n"
       "scene F20_open_soul_param 10\n";
  // The move scenes put a fixed 1 before the bar's number: bar 2 has F20_open_abnormal_bar_2 but
  // F20_move_abnormal_bar_12.
  for (int i = 0; i < 4; ++i) {
    t += "scene F20_open_abnormal_bar_" + std::to_string(i) + " 10\nscene F20_move_abnormal_bar_1" +
         std::to_string(i) + " 10\n";
  }
  // Tests compare the playing scene by these names, F20_arms_l_off for one, so a renamed scene has
  // to change there too.
  for (const char* s : {"F20_open_eneny_HP", "F20_close_eneny_HP", "F20_arms_r_change", "F20_arms_l_change",
                        "F20_item_change", "F20_magic_change", "F20_arms_r_off", "F20_arms_l_off",
                        "F20_arrow_r_change", "F20_arrow_l_change"}) {
    t += std::string("scene ") + s + " 10\n";
  }
  return t;
}

// The zeroed buffer makes a null object read as an empty string instead of crashing. Expecting u""
// therefore doesn't prove that the widget exists.
inline std::u16string Text(EzMenu::EzMenuDlgObj* o) {
  tl_wchar buffer[64] = {};
  if (o) o->GetText(buffer, 64);
  return buffer;
}

// Counts the menu sounds played (each makes a cue of its type and number).
class SoundCountLinks : public MenuManLinks {
 public:
  // Records the request in call order and hands back a default handle, so a test can check which
  // sounds were asked for without any being made.
  VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32 type, tl_int32 number) override {
    sounds.push_back({type, number});
    return VCSoundHandle();
  }
  std::vector<std::pair<tl_int32, tl_int32>> sounds;
};

// A world of characters by handle and a local player character.
class WorldLinks : public HudLinks {
 public:
  // An unknown handle answers false and leaves hp and maxHp as the caller had them.
  bool GetChrHp(tl_int32 handle, tl_int32& hp, tl_int32& maxHp) override {
    auto it = chrs.find(handle);
    if (it == chrs.end()) return false;
    hp = it->second.first;
    maxHp = it->second.second;
    return true;
  }
  // Copies the whole character out. Without a player it answers false and doesn't touch out, so a
  // test has to set hasPlayer as well as fill in player.
  bool GetLocalPlayerChr(HudPlayerChr& out) override {
    if (!hasPlayer) return false;
    out = player;
    return true;
  }
  // One state at a time can be active. The initial -1 matches no kind from 0 upwards.
  bool HasLocalSpecialState(tl_int32 kind) override { return kind == activeState; }
  // Ignores the item asked about; itemUsable answers for all of them.
  bool IsItemUsable(tl_int32, tl_int32) override { return itemUsable; }
  tl_uint32 GetLocalPlayerActionStateFlags() override { return actionFlags; }
  // Counts the request even when the answer is no, so a test can tell a prompt not pressed from
  // one never asked for.
  bool RequestItemGetPrompt() override {
    ++promptRequests;
    return promptPressed;
  }
  PromptState GetPromptState() override { return prompts; }
  void ResetPromptTalkSlots() override { ++promptResets; }

  // By character handle: the current HP first, then the maximum.
  std::map<tl_int32, std::pair<tl_int32, tl_int32>> chrs;
  bool hasPlayer = false;
  HudPlayerChr player;
  tl_int32 activeState = -1;
  bool itemUsable = true;
  tl_uint32 actionFlags = 0;
  int promptRequests = 0;
  bool promptPressed = false;
  PromptState prompts;
  int promptResets = 0;
};

class HudTest : public widgettest::MenuWidgetTest {
 protected:
  // Derived fixtures call this first, because LoadTable needs the parameter manager created here.
  void SetUp() override {
    widgettest::MenuWidgetTest::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    SetHudLinks(&world);
    RegisterLocalPlayerGameData(&player);
    Load(HudLayout());
  }
  void TearDown() override {
    // The table is reached through a const reference, and the cast is what allows entries to be
    // removed from it.
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    // Frees the tables the test loaded while their manager still exists. An entry leaves the table
    // before it is deleted, so the table never holds a freed one. The callback removes the very
    // entry being visited, so this relies on ForEach allowing that.
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    // The player and the world are members of this fixture and end with it, so the global pointers
    // to them are cleared here.
    RegisterLocalPlayerGameData(nullptr);
    SetHudLinks(nullptr);
    widgettest::MenuWidgetTest::TearDown();
    // Comes after the base teardown, so sound links set by a derived fixture stay in place while
    // the widgets are taken down.
    SetMenuManLinks(nullptr);
  }
  // Writes the rows to the binary table form and loads them under the type's table name, so the
  // HUD reads them through the ordinary parameter manager. The map is keyed by row id and keeps
  // one row per id. A failed load ends this function but not the caller, which carries on with the
  // failure recorded.
  void LoadTable(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    // Widens the name one char at a time, which is right for ASCII names.
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }
  // Opens the root "f20" (which creates the other HUD dialogs).
  ZarnMenuDlgPCGauge* OpenHud() { return Open<ZarnMenuDlgPCGauge>(u"HUD", u"f20", u"ZarnMenuDlgPCGauge"); }
  // Null means that no dialog has the name or that it is not a T, so tests assert on the result
  // before using it.
  template <class T>
  T* Find(const tl_wchar* name) {
    return dynamic_cast<T*>(system.FindDialog(name));
  }
  // Updates this dialog directly with a fixed thirtieth of a second per frame; three frames
  // advance it by 0.1 s. The pointer must not be null.
  void Step(EzMenu::EzMenuDialog* d, int frames = 1) {
    for (int i = 0; i < frames; ++i) d->Update(1.0f / 30.0f);
  }

  // The test framework builds a new fixture for every test, so changes to the world or the player
  // don't carry over to the next.
  WorldLinks world;
  PlayerGameData player{true};
};

}  // namespace NS_ZARN::hudtest

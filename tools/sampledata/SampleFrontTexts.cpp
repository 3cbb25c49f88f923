#include "tools/sampledata/SampleFrontTexts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gwtools {

void AddFrontTexts(paramgen::MsgBankFile& tags, paramgen::MsgBankFile& menuOther) {
  // The title's items (the title layout's text shapes name 90002 to 90007) and the save
  // data's title.
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {90002, "New Game"}, {90003, "Load Game"}, {90004, "PC Settings"}, {90005, "Key Settings"},
           {90006, "Quit Game"}, {90007, "Online Guide"}, {100000, "Gloamward"}}) {
    menuOther.entries.push_back({id, true, text});
  }
  // The key names of the system tags: the directions, the confirm and cancel buttons
  // (100011 and 100010, swapped with the buttons), the face, shoulder, trigger and menu
  // buttons and the sticks; 0 is the empty name of the tags without a key.
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {0, ""},
           {100010, "B"},
           {100011, "A"},
           {100012, "Y"},
           {100013, "X"},
           {100020, "LB/RB"},
           {100021, "LB"},
           {100022, "RB"},
           {100030, "LT/RT"},
           {100031, "LT"},
           {100032, "RT"},
           {100040, "Start"},
           {100041, "Back"},
           {100050, "Left stick"},
           {100051, "Right stick"},
           {100060, "Left stick press"},
           {100061, "Right stick press"},
           {100081, "Down"},
           {100082, "Left"},
           {100083, "Right"},
           {100084, "Up/Down"},
           {100085, "Left/Right"},
           {100086, "D-pad"},
           {100100, "Select"}}) {
    tags.entries.push_back({id, true, text});
  }
}

void AddEquipmentTexts(paramgen::MsgBankFile& inGameMenu, paramgen::MsgBankFile& weaponNames) {
  // The slots' names: the hands' weapons, arrows and bolts, the four armour pieces, the
  // rings and the items.
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {112001, "Head"}, {112002, "Chest"}, {112003, "Hands"}, {112004, "Legs"}, {112011, "Right Hand"},
           {112012, "Left Hand"}, {112013, "Arrows"}, {112014, "Bolts"}, {112020, "Ring"}, {112030, "Item"}}) {
    inGameMenu.entries.push_back({id, true, text});
  }
  // The debug start's own weapon (101000) and its reinforced levels.
  weaponNames.entries.push_back({101000, true, "Vale Blade"});
  for (std::uint32_t level = 1; level <= 5; ++level) {
    weaponNames.entries.push_back({101000 + level, true, "Vale Blade +" + std::to_string(level)});
  }
}

}  // namespace gwtools

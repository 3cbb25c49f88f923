#include "tools/sampledata/SampleOptionLabels.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace gwtools {

namespace {

// The row names' message ids: the environment options' fifteen rows (in-game menu bank),
// the brightness, the PC display settings' five value rows, the key configuration's exit
// row and the character sheet's ten rows (menu-other bank).
constexpr std::uint32_t kEnvNames = 114420, kOk = 114433, kDefaults = 114434, kBrightness = 114435, kPcNames = 114440,
                        kExit = 114450, kSheetNames = 139000;

// A text in the 20-point row, left and in the middle of its rectangle: a message of the
// bank (a system text) or a text of the layout's string pool (a static text, here a
// message tag's mark, which the menu's printer replaces by the tag's text).
std::string Box(const std::string& id, int l, int t, int r, int b) {
  return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" + std::to_string(r) +
         " i16:" + std::to_string(b) + " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 ";
}
std::string Message(const std::string& id, int l, int t, int r, int b, int bank, std::uint32_t message) {
  return Box(id, l, t, r, b) + "u8:1 i32:0 u32:" + std::to_string(bank) + " u32:" + std::to_string(message) + "\n";
}
std::string Tag(const std::string& id, int l, int t, int r, int b, const std::string& tag) {
  return Box(id, l, t, r, b) + "u8:0 i32:0 str:<?" + tag + "?>\n";
}

// The name of row r of an option screen inside its plate, as the object "name<r>_0".
std::string RowName(const std::string& dialog, int r, std::uint32_t message) {
  const std::string n = std::to_string(r), shape = dialog + "name" + n;
  return Message(shape, 72, 100 + 36 * r, 452, 130 + 36 * r, 70, message) + "object name" + n + "_0 " + shape + " st\n";
}
// A tag's text in the value column of row r, as the object "button<r>_0".
std::string RowValue(const std::string& dialog, int r, const std::string& tag) {
  const std::string n = std::to_string(r), shape = dialog + "tag" + n;
  return Tag(shape, 488, 100 + 36 * r, 700, 130 + 36 * r, tag) + "object button" + n + "_0 " + shape + " st\n";
}

}  // namespace

void AddOptionLabelTexts(paramgen::MsgBankFile& inGameMenu, paramgen::MsgBankFile& menuOther) {
  const char* const env[13] = {"Camera left and right", "Camera up and down", "Camera speed",   "Lock-on switching",
                               "Camera wall avoidance", "Pad vibration",      "Blood",          "Subtitles",
                               "Heads-up display",      "Music volume",       "Effects volume", "Voice volume",
                               "Ranking registration"};
  for (std::uint32_t r = 0; r < 13; ++r) inGameMenu.entries.push_back({kEnvNames + r, true, env[r]});
  inGameMenu.entries.push_back({kOk, true, "OK"});
  inGameMenu.entries.push_back({kDefaults, true, "Restore defaults"});
  inGameMenu.entries.push_back({kBrightness, true, "Brightness"});
  const char* const pc[5] = {"Resolution", "Refresh rate", "Full screen", "Anti-aliasing", "Motion blur"};
  for (std::uint32_t r = 0; r < 5; ++r) inGameMenu.entries.push_back({kPcNames + r, true, pc[r]});
  inGameMenu.entries.push_back({kExit, true, "Save and exit"});
  const char* const sheet[10] = {"Name", "Gender", "Class",  "Gift",      "Build",
                                 "Face", "Hair",   "Colour", "Edit face", "Done"};
  for (std::uint32_t r = 0; r < 10; ++r) menuOther.entries.push_back({kSheetNames + r, true, sheet[r]});
  // The sheet's choices, which its rows show once chosen: the genders, ten classes and
  // gifts, the builds and faces of either gender (the female ones 50 on) and the colours.
  menuOther.entries.push_back({132010, true, "Male"});
  menuOther.entries.push_back({132011, true, "Female"});
  const char* const classes[10] = {"Soldier",  "Knight", "Hunter", "Cleric", "Mage",
                                   "Wanderer", "Brute",  "Thief",  "Warden", "Noble"};
  const char* const gifts[10] = {"No gift",   "Lantern", "Salve", "Old coin", "Charm",
                                 "Whetstone", "Bell",    "Map",   "Key",      "Feather"};
  const char* const colours[10] = {"Black", "Brown", "Auburn", "Red", "Blond", "Ash", "Grey", "White", "Blue", "Green"};
  // The choice list's title and the line under it telling of the chosen row (the face's,
  // hair's and colour's of either gender apart).
  menuOther.entries.push_back({132200, true, "Enter your name"});
  menuOther.entries.push_back({132000, true, "Gender"});
  menuOther.entries.push_back({132005, true, "Class"});
  menuOther.entries.push_back({132006, true, "Gift"});
  menuOther.entries.push_back({133100, true, "Build"});
  menuOther.entries.push_back({133101, true, "Face"});
  menuOther.entries.push_back({133102, true, "Hair"});
  menuOther.entries.push_back({133103, true, "Colour"});
  menuOther.entries.push_back({132310, true, "A man of the vale"});
  menuOther.entries.push_back({132311, true, "A woman of the vale"});
  for (std::uint32_t k = 0; k < 10; ++k) {
    menuOther.entries.push_back({132320 + k, true, std::string("Begin as a ") + classes[k]});
    menuOther.entries.push_back({132350 + k, true, std::string("Carry: ") + gifts[k]});
    menuOther.entries.push_back({132380 + k, true, "Build " + std::to_string(k + 1) + " of the body"});
    for (std::uint32_t female : {0u, 10u}) {
      menuOther.entries.push_back({132400 + female + k, true, "Face " + std::to_string(k + 1) + " of the head"});
      menuOther.entries.push_back({132420 + female + k, true, "Hair " + std::to_string(k + 1) + " of the head"});
      menuOther.entries.push_back({132440 + female + k, true, std::string(colours[k]) + " hair and eyes"});
    }
  }
  for (std::uint32_t k = 0; k < 10; ++k) {
    menuOther.entries.push_back({132020 + k, true, classes[k]});
    menuOther.entries.push_back({132050 + k, true, gifts[k]});
    menuOther.entries.push_back({135070 + k, true, colours[k]});
    for (std::uint32_t female : {0u, 50u}) {
      menuOther.entries.push_back({133200 + female + k, true, "Build " + std::to_string(k + 1)});
      menuOther.entries.push_back({133300 + female + k, true, "Face " + std::to_string(k + 1)});
    }
  }
}

std::string OptionValueText() { return " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 u8:2 i32:0 u32:255\n"; }

std::string EnvOptionLabels() {
  std::string out;
  for (int r = 0; r < 13; ++r) out += RowName("r01", r, kEnvNames + static_cast<std::uint32_t>(r));
  return out + RowName("r01", 13, kOk) + RowName("r01", 14, kDefaults);
}

std::string BrightnessLabels() {
  return RowName("t07", 0, kBrightness) + RowName("t07", 1, kOk) + RowName("t07", 2, kDefaults);
}

std::string SoundOptionLabels() {
  std::string out;
  for (int r = 0; r < 3; ++r) out += RowName("r12", r, kEnvNames + 9 + static_cast<std::uint32_t>(r));
  return out + RowName("r12", 3, kOk) + RowName("r12", 4, kDefaults);
}

std::string PcOptionLabels() {
  std::string out;
  for (int r = 0; r < 5; ++r) {
    out += RowName("r14", r, kPcNames + static_cast<std::uint32_t>(r)) +
           RowValue("r14", r, "pcenvValue0" + std::to_string(r + 1));
  }
  // The refresh row's cover while the window is not full screen: the row dimmed, its
  // words still there to read.
  return out + RowName("r14", 5, kOk) + RowName("r14", 6, kDefaults) +
         "shape r14cover MonoRect i16:60 i16:136 i16:700 i16:166 u8:1 pad:2 u8:1 i32:0 col:50000000\n"
         "object blackout1_0 r14cover st\n";
}

std::string KeyOptionLabels() {
  std::string out;
  for (int r = 0; r < 10; ++r) {
    const std::string n = std::to_string(r), shape = "r13act" + n;
    out += Tag(shape, 72, 100 + 36 * r, 452, 130 + 36 * r, "keyAction" + std::to_string(r + 1)) + "object name" + n +
           "_0 " + shape + " st\n" + RowValue("r13", r, "key" + std::to_string(r + 1));
  }
  return out + RowName("r13", 10, kExit) + RowName("r13", 11, kDefaults) +
         Tag("r13page", 520, 60, 900, 90, "keyCategory") + "object text_category r13page st\n";
}

std::string CharacterSheetLabels() {
  const char* const tags[8] = {"pcName",       "pcGender",   "pcFeature",  "pcGift",
                               "pcAppearance", "pcFaceType", "pcHairType", "pcHairEyeColor"};
  std::string out;
  for (int r = 0; r < 10; ++r) {
    const std::string n = std::to_string(r);
    const int top = 100 + 50 * r;
    out += Message("t02name" + n, 112, top, 260, top + 30, 77, kSheetNames + static_cast<std::uint32_t>(r)) +
           "object name" + n + "_0 t02name" + n + " st\n";
    if (r < 8)
      out += Tag("t02value" + n, 270, top, 496, top + 30, tags[r]) + "object value" + n + "_0 t02value" + n + " st\n";
  }
  return out;
}

std::string CharacterChoiceLabels() {
  // Each row's choice on its plate (the list dialog's own coordinates, rows 55 apart).
  std::string out;
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    const int top = 8 + 55 * i;
    out += Tag("t02choice" + n, 24, top + 5, 320, top + 35, "pmOptions" + std::to_string(i + 1)) +
           "object text_param-name" + n + " t02choice" + n + " st\n";
  }
  // The list's title over it and the chosen row's line under the rows, shown with it.
  return out + Tag("t02title", 10, -30, 330, 0, "menuTitle") + "object text_title t02title st\n" +
         Tag("t02line", 10, 565, 340, 595, "pmOptionsText") + "object text_explanation t02line st\n";
}

}  // namespace gwtools

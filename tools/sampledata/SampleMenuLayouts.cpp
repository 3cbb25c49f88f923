// The sample's menu layouts: the fade layout and the menu layout with every screen's dialogs.
#include "tools/sampledata/SampleWriterParts.h"

#include <string>
#include <vector>
#include <utility>

#include "tools/sampledata/SampleCodeTexts.h"
#include "tools/sampledata/SampleIcons.h"
#include "tools/sampledata/SampleMessageRating.h"
#include "tools/sampledata/SampleFaceEditor.h"
#include "tools/sampledata/SampleMovieDisplay.h"
#include "tools/sampledata/SampleOptionLabels.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace gwtools::sampledata {

// The gesture menu's layout records, appended to the menu layout `layout` (whose dialog
// records they count to name the nested ones): the palette "f15" (seven buttons round
// its middle one, each an icon cell, and the cursor); the icon cell "button_item_select"
// that the palette and the gesture list make their icon dialogs from (the icon, its
// plate and the equipped marks); the gesture list "f15list" (four rows, each the name
// record "f15name" with its "text_gesture0" beside an icon cell, the rows' cells that
// "list_cursor" is placed on, and the scroll bar); and "f15name".
std::string GestureMenuLayout(const std::string& layout, const std::string& text, const std::string& whole) {
  auto box = [](const std::string& kind, const std::string& id, int l, int t, int r, int b, const std::string& tail) {
    return "shape " + id + " " + kind + " i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + tail;
  };
  auto rect = [&box](const std::string& id, int l, int t, int r, int b, const char* colour) {
    return box("MonoRect", id, l, t, r, b, std::string(" u8:1 pad:2 u8:1 i32:0 col:") + colour + "\n");
  };
  auto nest = [&box](const std::string& id, int l, int t, int r, int b, int dialog) {
    return box("Dialog", id, l, t, r, b, " u16:" + std::to_string(dialog) + " u8:0 u8:0 i32:0 col:FFFFFFFF\n");
  };
  int at = 0;
  for (std::size_t k = 0; (k = layout.find("dialog ", k)) != std::string::npos; k += 7) {
    if (k == 0 || layout[k - 1] == '\n') ++at;
  }
  // The records in the order below.
  const int cellRecord = at + 1, nameRecord = at + 3;
  std::string out = rect("f15cur", 600, 300, 680, 304, "FFFFFFFF");
  const int gestureAt[7][2] = {{600, 200}, {500, 260}, {700, 260}, {600, 320}, {500, 380}, {700, 380}, {600, 440}};
  for (int b = 0; b < 7; ++b) {
    out += nest("f15b" + std::to_string(b), gestureAt[b][0], gestureAt[b][1], gestureAt[b][0] + 80, gestureAt[b][1] + 50,
                cellRecord);
  }
  // The name of the selected button's gesture (tag 465), under the palette.
  out += "shape f15gname Text i16:440 i16:500 i16:840 i16:536 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:1 u8:0 "
         "i32:0 str:<?selectGesture?>\n";
  out += "dialog f15" + whole + "object cursor f15cur st\nobject text_gesture_name f15gname st\n";
  const char* const gestureButtons[7] = {"button1_0", "button1_1", "button2_2", "button1_2",
                                         "button0_2", "button1_3", "button1_4"};
  for (int b = 0; b < 7; ++b) out += std::string("object ") + gestureButtons[b] + " f15b" + std::to_string(b) + " st\n";
  // (the icon: a sprite the cell's icon id picks from the icon atlas)
  out += rect("f15plate", 0, 0, 80, 50, "FF304028") +
         box("Sprite", "f15icon", 24, 9, 56, 41, " i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n") +
         rect("f15mark", 64, 2, 78, 16, "FFE0E0E0") + rect("f15cover", 0, 0, 80, 50, "80202020") +
         "dialog button_item_select n st 0 0 80 50 65535 65535 65535 65535 65535\n"
         "object icon_plate_0 f15plate st\nobject icon f15icon st\nobject icon_bg f15mark st\n"
         "object icon_owner0 f15mark st\nobject icon_owner1 f15mark st\nobject grayout f15cover st\n"
         "object blackout f15cover st\n";
  out += rect("f15lcur", 800, 200, 804, 250, "FFFFFFFF") + rect("f15lbar", 1170, 200, 1180, 440, "FF404040");
  for (int r = 0; r < 4; ++r) {
    const std::string n = std::to_string(r);
    const int top = 200 + 60 * r;
    out += nest("f15li" + n, 810, top, 890, top + 50, cellRecord) + nest("f15ln" + n, 900, top, 1160, top + 50, nameRecord) +
           box("Null", "f15lrow" + n, 800, top, 1160, top + 50, "\n");
  }
  out += "dialog f15list" + whole + "object list_cursor f15lcur st\nobject scrollbar f15lbar st\n";
  for (int r = 0; r < 4; ++r) {
    const std::string n = std::to_string(r);
    out += "object button" + n + "_0 f15li" + n + " st\nobject list" + n + " f15ln" + n + " st\nobject list_cursor" + n +
           "_0 f15lrow" + n + " st\n";
  }
  out += box("Text", "f15text", 8, 8, 252, 42, text) + "dialog f15name n st 0 0 260 50 65535 65535 65535 65535 65535\n" +
         "object text_gesture0 f15text st\n";
  return out;
}

// The sound options' three volume bars: each a bar of its own beside its row, which the
// dialog makes an option bar, filled by the row's volume out of ten. The shapes come
// before the dialog "r12", the objects after it.
std::string SoundOptionBarShapes() {
  std::string out;
  for (int r = 0; r < 3; ++r) {
    const std::string n = std::to_string(r), top = std::to_string(106 + 36 * r), bottom = std::to_string(124 + 36 * r);
    out += "shape r12bar" + n + " MonoRect i16:480 i16:" + top + " i16:700 i16:" + bottom +
           " u8:1 pad:2 u8:1 i32:0 col:FFD0A040\n";
  }
  return out;
}
// The environment options' gauges, following their rows in the layout: a bar beside the
// value of each slider row (the camera speed and the three volumes), filled by its value
// out of ten (objects of "r01"), and "r01gauges", the dialog that names which rows have
// gauges (its own bars are not drawn).
// The row arrows: "arrow%d_0" of the thirteen value rows, each holding the arrow pair
// record (dialog number `arrowRecord`) around the row's value, in "r01" and in "r01gauges",
// whose arrows the dialog's set-up takes as the layout of its nested arrow dialogs.
std::string EnvOptionGaugeLayout(int arrowRecord) {
  const int sliders[] = {2, 9, 10, 11};
  std::string out;
  for (int r : sliders) {
    const std::string n = std::to_string(r);
    out += "shape r01bar" + n + " MonoRect i16:720 i16:" + std::to_string(106 + 36 * r) + " i16:900 i16:" +
           std::to_string(124 + 36 * r) + " u8:1 pad:2 u8:1 i32:0 col:FFD0A040\n";
    out += "object bar" + n + "_0 r01bar" + n + " st\n";
  }
  for (int r = 0; r < 13; ++r) {
    const std::string n = std::to_string(r);
    out += "shape r01arrow" + n + " Dialog i16:470 i16:" + std::to_string(100 + 36 * r) + " i16:710 i16:" +
           std::to_string(130 + 36 * r) + " u16:" + std::to_string(arrowRecord) + " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    out += "object arrow" + n + "_0 r01arrow" + n + " st\n";
  }
  out += "shape r01none MonoRect i16:0 i16:0 i16:1 i16:1 u8:1 pad:2 u8:1 i32:0 col:00000000\n";
  out += "dialog r01gauges n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int r : sliders) out += "object bar" + std::to_string(r) + "_0 r01none st\n";
  for (int r = 0; r < 13; ++r) out += "object arrow" + std::to_string(r) + "_0 r01arrow" + std::to_string(r) + " st\n";
  return out;
}
// The option screens' arrow pair: a left and a right arrow at the ends of the value it
// holds (the rectangle of the object that nests it).
std::string OptionArrowPairRecord() {
  return "shape optarrowl MonoRect i16:0 i16:8 i16:8 i16:22 u8:1 pad:2 u8:1 i32:0 col:FFE8D8A0\n"
         "shape optarrowr MonoRect i16:232 i16:8 i16:240 i16:22 u8:1 pad:2 u8:1 i32:0 col:FFE8D8A0\n"
         "dialog optarrows n st 0 0 240 30 65535 65535 65535 65535 65535\n"
         "object arrow_left optarrowl st\nobject arrow_right optarrowr st\n";
}

// The key configuration's own objects and its two helper dialogs, following its rows in
// the layout: an arrow left of each of the ten binding rows and the two category arrows
// (objects of "r13"); the page strip "r13tabs" (six tabs across the top, each with its
// cursor anchor, and the cursor); and "r13help", the notes under the rows: one per page
// for the defaults row, one shown at the title, and the strip's pointer area.
std::string KeyOptionHelperLayout() {
  const std::string flat = " u8:1 pad:2 u8:1 i32:0 col:";
  const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  std::string out;
  for (int r = 0; r < 10; ++r) {
    const std::string n = std::to_string(r);
    out += "shape r13arrow" + n + " MonoRect i16:40 i16:" + std::to_string(108 + 36 * r) + " i16:54 i16:" +
           std::to_string(122 + 36 * r) + flat + "FFE8D8A0\n";
    out += "object arrow" + n + "_0 r13arrow" + n + " st\n";
  }
  out += "shape r13catl MonoRect i16:20 i16:60 i16:40 i16:90" + flat + "FFE8D8A0\n";
  out += "object category_left r13catl st\n";
  out += "shape r13catr MonoRect i16:480 i16:60 i16:500 i16:90" + flat + "FFE8D8A0\n";
  out += "object category_right r13catr st\n";
  for (int t = 0; t < 6; ++t) {
    out += "shape r13tab" + std::to_string(t) + " MonoRect i16:" + std::to_string(60 + 70 * t) + " i16:60 i16:" +
           std::to_string(120 + 70 * t) + " i16:90" + flat + "FF404860\n";
  }
  out += "shape r13tabcur MonoRect i16:60 i16:60 i16:120 i16:90" + flat + "FFFFFFFF\n";
  out += "dialog r13tabs" + whole;
  for (int t = 0; t < 6; ++t) out += "object tab_cursor0_" + std::to_string(t) + " r13tab" + std::to_string(t) + " st\n";
  out += "object tab_cursor r13tabcur st\n";
  for (int k = 1; k <= 7; ++k) {
    out += "shape r13note" + std::to_string(k) + " MonoRect i16:60 i16:" + std::to_string(540 + 20 * (k - 1)) +
           " i16:460 i16:" + std::to_string(556 + 20 * (k - 1)) + flat + "FF6070A0\n";
  }
  out += "shape r13strip MonoRect i16:60 i16:60 i16:480 i16:90 u8:1 pad:2 u8:1 i32:0 col:00000000\n";
  out += "dialog r13help" + whole;
  for (int k = 1; k <= 7; ++k) out += "object R13-0" + std::to_string(k) + " r13note" + std::to_string(k) + " st\n";
  out += "object tab_mouse_layout r13strip st\n";
  return out;
}
// The PC display settings' helper dialog "r14help": the defaults row's note and the
// title's.
std::string PcOptionHelperLayout() {
  std::string out;
  for (int k = 1; k <= 2; ++k) {
    out += "shape r14note" + std::to_string(k) + " MonoRect i16:60 i16:" + std::to_string(540 + 20 * k) +
           " i16:460 i16:" + std::to_string(556 + 20 * k) + " u8:1 pad:2 u8:1 i32:0 col:FF6070A0\n";
  }
  out += "dialog r14help n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int k = 1; k <= 2; ++k) out += "object R14-0" + std::to_string(k) + " r14note" + std::to_string(k) + " st\n";
  return out;
}
std::string SoundOptionBarObjects() {
  std::string out;
  for (int r = 0; r < 3; ++r) out += "object bar" + std::to_string(r) + "_0 r12bar" + std::to_string(r) + " st\n";
  return out;
}

// A menu row's or tab's own name: the in-game menu text (bank 70) `textId` in the 20-point
// row, left-aligned (alignment 0) or centred (10) in its box.
std::string MenuRowName(const std::string& id, int l, int t, int r, int b, int alignment, int textId) {
  return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" + std::to_string(r) +
         " i16:" + std::to_string(b) + " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:" + std::to_string(alignment) +
         " u8:1 i32:0 u32:70 u32:" + std::to_string(textId) + "\n";
}

// An answer's word in its cell: the general dialog text (bank 78) `textId`, centred (1 "Yes",
// 2 "No").
std::string AnswerWord(const std::string& id, int l, int t, int r, int b, int textId) {
  return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" + std::to_string(r) +
         " i16:" + std::to_string(b) + " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:10 u8:1 i32:0 u32:78 u32:" +
         std::to_string(textId) + "\n";
}

// The help-request sign display "f05" and the player assessment "f08" with their
// placement dialogs: the sign's name, play count, five grade shares, question and two
// answer cells with their words (the general dialog texts 1 "Yes" and 2 "No", which the
// layout asks of the menu texts: the display sets no text of its answers); the
// assessment's counter, two player rows (frame, plate, name, value) and the eight row
// cells its cursor moves over. Each placement dialog's frame is a dark panel round its
// dialog's content: the menu scripts make the placement dialog first, so it is drawn
// under the dialog.
std::string OnlineSignAssessLayout(const std::string& text, const std::string& whole) {
  auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
    return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
  };
  auto words = [&text](const std::string& id, int l, int t) {
    return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(l + 360) + " i16:" + std::to_string(t + 30) + text;
  };
  const std::string placement = "\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
  std::string out = rect("f05cur", 500, 500, 600, 536, kListCursorBar) + rect("f05yes", 500, 500, 600, 536, "FF405060") +
                    rect("f05no", 680, 500, 780, 536, "FF405060") + AnswerWord("f05yesword", 500, 500, 600, 536, 1) +
                    AnswerWord("f05noword", 680, 500, 780, 536, 2) + rect("f05frame", 400, 180, 900, 560, kPanelFrame) +
                    words("f05name", 600, 200) + words("f05count", 600, 240) +
                    "shape f05question Text i16:420 i16:440 i16:880 i16:470" + text;
  const char* const grades[5] = {"s", "a", "b", "c", "d"};
  for (int g = 0; g < 5; ++g) out += words(std::string("f05grade") + grades[g], 420 + 90 * g, 354);
  // Each value under its label (the in-game menu texts kSignLabelTexts): the sign's owner,
  // its online plays, and the five grades' letters over their shares.
  out += MenuRowName("f05ownerlabel", 420, 200, 590, 230, 0, kSignLabelTexts) +
         MenuRowName("f05playslabel", 420, 240, 590, 270, 0, kSignLabelTexts + 1) +
         MenuRowName("f05gradeslabel", 420, 280, 880, 310, 0, kSignLabelTexts + 2);
  for (int g = 0; g < 5; ++g) {
    out += MenuRowName(std::string("f05gradehead") + grades[g], 420 + 90 * g, 318, 500 + 90 * g, 348, 0,
                       kSignLabelTexts + 3 + g);
  }
  // The cursor, the see-through bar the dialog moves onto the chosen answer's cell, over
  // the two cells and under their words.
  out += "dialog f05" + whole + "object cursor_button0_0 f05yes st\n"
         "object cursor_button0_1 f05no st\nobject cursor f05cur st\nobject text_button0_0 f05yesword st\n"
         "object text_button0_1 f05noword st\nobject text_name f05name st\nobject text_param_name f05name st\n"
         "object text_param_multiplay f05count st\nobject text_question f05question st\n";
  for (int g = 0; g < 5; ++g) out += std::string("object text_param_") + grades[g] + " f05grade" + grades[g] + " st\n";
  out += "object label_owner f05ownerlabel st\nobject label_plays f05playslabel st\nobject label_grades f05gradeslabel st\n";
  for (int g = 0; g < 5; ++g) out += std::string("object label_grade_") + grades[g] + " f05gradehead" + grades[g] + " st\n";
  out += "dialog DIALOG_F05" + placement + whole + "object frame f05frame st\n";
  out += rect("f08frame", 280, 60, 920, 560, kPanelFrame) + rect("f08bar", 300, 200, 900, 240, kListCursorBar) +
         words("f08counter", 300, 120) + words("f08title", 300, 80) +
         words("f08unit", 700, 120);
  // The two player rows' plates, and the eight rows' cursor cells: places the cursor moves
  // onto, drawn as nothing (the dialog hides a player row's frame and plate, not its cell,
  // when the row holds no player).
  for (int r = 0; r < 2; ++r) out += rect("f08row" + std::to_string(r), 300, 200 + 44 * r, 900, 240 + 44 * r, "FF283040");
  for (int r = 0; r < 8; ++r) {
    out += "shape f08cell" + std::to_string(r) + " Null i16:300 i16:" + std::to_string(200 + 44 * r) + " i16:900 i16:" +
           std::to_string(240 + 44 * r) + "\n";
  }
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    out += words("f08name" + n, 320, 200 + 44 * i) + words("f08value" + n, 700, 200 + 44 * i);
  }
  // The cursor, the see-through bar on its row, over the rows' plates and cells and under
  // their texts.
  out += "dialog f08" + whole + "object text_counter f08counter st\n"
         "object text_03 f08unit st\nobject text_00 f08title st\n";
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    out += "object frame" + n + " f08row" + n + " st\nobject plate" + n + " f08row" + n + " st\n";
  }
  for (int r = 0; r < 8; ++r) out += "object cursor" + std::to_string(r) + "_0 f08cell" + std::to_string(r) + " st\n";
  out += "object cursor f08bar st\n";
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    out += "object text_param_name" + n + " f08name" + n + " st\nobject text_param_assess" + n + " f08value" + n + " st\n";
  }
  out += "dialog DIALOG_F08" + placement + whole + "object frame f08frame st\n";
  // The ranking screen "f12" (its frame, a dark panel round the list, which the script
  // makes after it) and the list "f12list": ten rows with their cursor cells and loading
  // icons.
  out += rect("f12frame", 180, 140, 1020, 616, kPanelFrame) + rect("f12bar", 200, 160, 1000, 200, kListCursorBar);
  for (int r = 0; r < 10; ++r) {
    out += rect("f12row" + std::to_string(r), 200, 160 + 44 * r, 1000, 200 + 44 * r, "FF283040") +
           rect("f12load" + std::to_string(r), 960, 164 + 44 * r, 990, 196 + 44 * r, "FF808080");
  }
  // (its cursor, the see-through bar on its row, over the rows' cells and under their
  // loading icons)
  out += "dialog f12" + whole + "object frame f12frame st\ndialog f12list" + whole;
  for (int r = 0; r < 10; ++r) out += "object cursor" + std::to_string(r) + "_0 f12row" + std::to_string(r) + " st\n";
  out += "object cursor f12bar st\n";
  for (int r = 0; r < 10; ++r) out += "object icon_loading_" + std::to_string(r) + " f12load" + std::to_string(r) + " st\n";
  return out;
}

// The kick menu "f11" (two candidate buttons with their grey plates and the cursor), its
// plate "F11_list" and the revenge request "f13", with their placement dialogs.
// `dialogsBefore` is the number of dialogs the layout holds before these.
std::string OnlineKickRevengeLayout(const std::string& text, const std::string& whole, int dialogsBefore) {
  auto rect = [](const std::string& id, int l, int t, int r, int b) {
    return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:FF304050\n";
  };
  auto words = [&text](const std::string& id, int l, int t) {
    return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(l + 300) + " i16:" + std::to_string(t + 30) + text;
  };
  const std::string placement = "\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
  // The buttons hold the plate dialog, the layout's next after "f11".
  auto nest = [dialogsBefore](const std::string& id, int l, int t, int r, int b) {
    return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
           std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialogsBefore + 1) +
           " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
  };
  std::string out = nest("f11plate0", 300, 200, 900, 260) + nest("f11plate1", 300, 280, 900, 340) +
                    rect("f11row0", 300, 200, 900, 260) + rect("f11row1", 300, 280, 900, 340) +
                    rect("f11cur", 290, 200, 296, 260) + words("f11name", 320, 210) + words("f11count", 640, 210) +
                    words("f11kick", 800, 210) + "shape f11bar MonoRect i16:300 i16:200 i16:900 i16:260 u8:1 pad:2 u8:1 i32:0 col:" +
                    kListCursorBar + "\n";
  // The cursor, the see-through bar the menu moves onto its button, under the buttons'
  // texts (the grey plates cover a button that cannot be chosen).
  out += "dialog f11" + whole +
         "object cursor f11bar st\nobject button0_0 f11plate0 st\nobject button1_0 f11plate1 st\n"
         "object grayout_plate0 f11row0 st\nobject grayout_plate1 f11row1 st\n";
  out += "dialog F11_list" + whole +
         "object text_player_name_caption f11name st\nobject text_player_name f11name st\n"
         "object text_total_play_num f11count st\nobject text_kick f11kick st\nobject arrowlr f11cur st\n";
  out += "dialog DIALOG_" + placement + whole + "object frame f11cur st\n";
  out += rect("f13cur", 500, 400, 506, 436) + "dialog f13" + whole + "object cursor f13cur st\n";
  out += "dialog DIALOG_F13" + placement + whole + "object frame f13cur st\n";
  return out;
}

bool BuildSampleMenuLayouts(std::vector<SampleFile>& files, std::string* error) {
  // The menu layouts: the fade layout, whose dialog "fade" is a plate over the whole
  // screen that its class draws in the fade colour; and the menu layout, one dialog
  // holding nothing (the menu-rectangle variant adds the dialog "rect", one filled
  // rectangle at (100, 100, 300, 200)).
  std::string menuLayout =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "control st Static\n"
      "dialog screen n st 0 0 1280 720 0 0 0 0 0\n";
  // The logo screen: the publisher's, the developer's and the physics kit's logo, one
  // filled rectangle each in the middle of the screen.
  menuLayout +=
      "shape logo0 MonoRect i16:440 i16:260 i16:840 i16:460 u8:1 pad:2 u8:1 i32:0 col:FFC0C0C0\n"
      "shape logo1 MonoRect i16:440 i16:260 i16:840 i16:460 u8:1 pad:2 u8:1 i32:0 col:FF8080FF\n"
      "shape logo2 MonoRect i16:440 i16:260 i16:840 i16:460 u8:1 pad:2 u8:1 i32:0 col:FFFFC040\n"
      "dialog logo n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object logo_ORL logo0 st\nobject logo_quorv logo1 st\nobject logo_havok logo2 st\n";
  // The title screen, on the right of the screen: a dark plate that keeps the items
  // readable over the movie behind them, the title logo (the game's name, menu-other text
  // 90000, in gold), the press-start line under the plate (text 90001, in a warm light
  // that reads over the movie's light bar and over black), the six items (texts 40 apart,
  // menu-other bank 77's 90002 to 90007) and the cursor (a gold bar behind the item it is
  // on, placed on the item's "cursor<n>_0").
  menuLayout +=
      "shape tplate MonoRect i16:860 i16:280 i16:1180 i16:550 u8:1 pad:2 u8:1 i32:0 col:C0101010\n"
      "shape tlogo Text i16:820 i16:120 i16:1220 i16:160 u8:24 u8:0 u16:0 i32:0 col:FFE0B050 u16:5 u8:10 u8:1 i32:0 "
      "u32:77 u32:90000\n"
      "shape tpress Text i16:900 i16:560 i16:1140 i16:590 u8:24 u8:0 u16:0 i32:0 col:FFF0D890 u16:5 u8:10 u8:1 i32:0 "
      "u32:77 u32:90001\n"
      "shape tcursor MonoRect i16:880 i16:296 i16:1160 i16:334 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
      "dialog title n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object item_plate tplate st\nobject cursor tcursor st\nobject Title03 tlogo st\nobject text_press_start_button tpress st\n"
      "object button0_0 n st\nobject button1_0 n st\n";
  for (int item = 2; item <= 7; ++item) {
    const std::string n = std::to_string(item);
    const int top = 300 + 40 * (item - 2);
    menuLayout += "shape tb" + n + " Text i16:900 i16:" + std::to_string(top) + " i16:1140 i16:" +
                  std::to_string(top + 30) + " u8:24 u8:0 u16:0 i32:0 col:FFF0F0F0 u16:5 u8:10 u8:1 i32:0 u32:77 u32:" +
                  std::to_string(90000 + item) + "\n" + "shape tc" + n +
                  " Null i16:880 i16:" + std::to_string(top - 4) + " i16:1160 i16:" + std::to_string(top + 34) + "\n" +
                  "object button" + n + "_0 tb" + n + " st\nobject cursor" + n + "_0 tc" + n + " st\n";
  }
  // The general message dialog: its owner "general" holds one nested box per dialog
  // type (1 to 10, each the record "genbox" over the whole screen): a dark plate with the
  // body text, two button texts, the cursor (a bronze bar behind the chosen button) and
  // the number.
  menuLayout +=
      "shape gbg MonoRect i16:340 i16:250 i16:940 i16:470 u8:1 pad:2 u8:1 i32:0 col:FF202840\n"
      "shape gcur MonoRect i16:410 i16:405 i16:630 i16:445 u8:1 pad:2 u8:1 i32:0 col:FF806020\n"
      "shape gmsg Text i16:380 i16:280 i16:900 i16:380 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:1 u8:0 u8:2 i32:0 u32:255\n"
      "shape gnum Text i16:600 i16:380 i16:680 i16:405 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:10 u8:2 i32:0 u32:255\n"
      "shape gb0 Text i16:420 i16:410 i16:620 i16:440 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:10 u8:2 i32:0 u32:255\n"
      "shape gb1 Text i16:660 i16:410 i16:860 i16:440 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:10 u8:2 i32:0 u32:255\n"
      "shape gc0 Null i16:410 i16:405 i16:630 i16:445\n"
      "shape gc1 Null i16:650 i16:405 i16:870 i16:445\n"
      "shape gnest Dialog i16:0 i16:0 i16:1280 i16:720 u16:3 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "dialog genbox n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object R03_bg gbg st\nobject cursor gcur st\nobject text_message gmsg st\nobject text_number gnum st\n"
      "object text_button0_0 gb0 st\nobject text_button0_1 gb1 st\n"
      "object cursor_button0_0 gc0 st\nobject cursor_button0_1 gc1 st\n"
      "dialog general n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int type = 1; type <= 10; ++type) menuLayout += "object type" + std::to_string(type) + " gnest st\n";
  // The heads-up display (dialogs 5 to 20): the root "f20" with the HP bars (red) and
  // stamina bars (green) over their plates, the item and spell names, nineteen state
  // icons with their durability overlays, the two boss and eight enemy gauge slots and the
  // six equipment shortcut boxes (their records; the right weapon's ends in a full-width
  // r); and the floating gauge "f21-00" over other players, seven slots under its host.
  {
    // The texts in boxes of 20 pixels or more stand in the 16-point row (row 3) or, 30
    // pixels high, the 20-point row (row 5); the 10-point row (row 0) is left to the
    // smallest boxes (the counts in a shortcut box's corner, the floating gauges' names).
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n";
    const std::string text14 = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:2 u8:0 u8:2 i32:0 u32:255\n";
    const std::string text16 = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:0 u8:2 i32:0 u32:255\n";
    const std::string text20 = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 u8:2 i32:0 u32:255\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    // Thin bars (the plates and end caps draw nothing) so that the scene stays visible
    // around them.
    menuLayout += rect("hhp0", 60, 40, 460, 46, "FF802020") + rect("hhp1", 60, 40, 460, 46, "FFE03030") +
                  rect("hhp2", 60, 40, 460, 46, "FF301010") + "shape hplate Null i16:56 i16:38 i16:464 i16:48\n" +
                  rect("hsp0", 60, 50, 460, 54, "FF208020") + rect("hsp1", 60, 50, 460, 54, "FF30E030") +
                  rect("hsp2", 60, 50, 460, 54, "FF103010") + "shape hsplate Null i16:56 i16:48 i16:464 i16:56\n" +
                  "shape hcap Null i16:460 i16:38 i16:466 i16:48\n"
                  "shape hscap Null i16:460 i16:48 i16:466 i16:56\n"
                  // The item's and the spell's names under their boxes (the first two of the
                  // six shortcut boxes below), where the weapons' boxes have their lines.
                  "shape hitem Text i16:190 i16:538 i16:330 i16:558" + text16 +
                  "shape hmagic Text i16:40 i16:538 i16:180 i16:558" + text16 +
                  "shape hicon Null i16:0 i16:0 i16:32 i16:32\n" +
                  nest("hboss0", 340, 620, 940, 650, 6) + nest("hboss1", 340, 580, 940, 610, 6) +
                  nest("hsight", 620, 350, 660, 370, 16) + nest("hcond", 400, 100, 880, 130, 17) +
                  nest("hstate", 40, 64, 200, 96, 18) + nest("hsoul", 1000, 680, 1240, 710, 19);
    for (int i = 0; i < 8; ++i) menuLayout += nest("henemy" + std::to_string(i), 0, 0, 60, 8, 7);
    const char* const cuts[] = {"F20-00_magic", "F20-00_item", "F20-00_arms_l", "F20-00_arms_\xEF\xBD\x92",
                                "F20-00_arrow_l", "F20-00_arrow_r"};
    // The six boxes in a row above the talk window's place, each 56 pixels square with its
    // weapon category's line under it, far enough apart that a name of some twenty letters
    // fits. A box is a dark square; its icon plate and its icon (a sprite that takes its
    // picture from the icon atlas the "f20" script opens) stand on it while it shows one.
    for (int i = 0; i < 6; ++i) {
      const int left = 40 + 150 * i;
      menuLayout += nest("hcut" + std::to_string(i), left, 480, left + 56, 536, 8 + i);
    }
    for (int i = 0; i < 19; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      const int left = 60 + 36 * i;
      menuLayout += "shape hist" + n + " Sprite i16:" + std::to_string(left) + " i16:176 i16:" +
                    std::to_string(left + 32) + " i16:208 i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    }
    menuLayout += "dialog f20 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object plate_hp hplate st\nobject bar_2_hp hhp2 st\nobject bar_0_hp hhp0 st\nobject bar_1_hp hhp1 st\n"
                  "object plate_hp1 hplate st\nobject HP_endbar hcap st\n"
                  "object plate_sp hsplate st\nobject bar_2_sp hsp2 st\nobject bar_0_sp hsp0 st\nobject bar_1_sp hsp1 st\n"
                  "object SP_endbar hscap st\n"
                  "object text_item_name hitem st\nobject text_magic_name hmagic st\n";
    // The state-icon row: 19 cells of 32 pixels, 4 apart, from (60, 176) to the right
    // under the resistance bars; each icon object is a sprite that takes its picture from
    // the icon atlas (hidden while it shows none).
    for (int i = 0; i < 19; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      menuLayout += "object icon_state" + n + " hist" + n + " st\nobject icon_broke_" + n + " hicon st\n";
    }
    menuLayout += "object F20_boss_HP0 hboss0 st\nobject F20_boss_HP1 hboss1 st\n";
    for (int i = 0; i < 8; ++i) menuLayout += "object enemy_HP" + std::to_string(i) + " henemy" + std::to_string(i) + " st\n";
    for (int i = 0; i < 6; ++i) menuLayout += std::string("object ") + cuts[i] + " hcut" + std::to_string(i) + " st\n";
    menuLayout += "object F20_LockCursor hsight st\nobject F20_state_abnormal hcond st\nobject F20-02 hstate st\n"
                  "object soul_param hsoul st\n";
    // The four resistance-gauge bars down the left under the stamina bar, each holding
    // the bar dialog (20) that the "f20" script makes in it.
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      menuLayout += nest("habar" + n, 60, 70 + 24 * i, 300, 90 + 24 * i, 20) + "object F20_state_abnormal_bar_" + n +
                    " habar" + n + " st\n";
    }
    menuLayout += rect("hbbar", 0, 16, 600, 28, "FFC02020") + "shape hbtext Text i16:0 i16:0 i16:600 i16:16" + text14 +
                  "dialog F20_boss_HP n st 0 0 600 30 65535 65535 65535 65535 65535\n"
                  "object text_boss_name hbtext st\nobject text_param_damage hbtext st\n"
                  "object HP_bar0 hbbar st\nobject HP_bar1 hbbar st\nobject HP_bar2 hbbar st\n" +
                  rect("hebar", 0, 0, 60, 8, "FFC02020") + "shape hetext Text i16:0 i16:-16 i16:60 i16:0" + text +
                  "dialog enemy_HP n st 0 0 60 8 65535 65535 65535 65535 65535\n"
                  "object text_param_damage hetext st\nobject HP_bar0 hebar st\nobject HP_bar1 hebar st\n" +
                  rect("hcframe", 0, 0, 56, 56, "FF1A1A1A") + rect("hcbox", 0, 0, 56, 56, "FF404040") +
                  "shape hctext Text i16:36 i16:36 i16:56 i16:56" + text +
                  "shape hccate Text i16:0 i16:58 i16:140 i16:78" + text16 +
                  "shape hcicon Sprite i16:4 i16:4 i16:52 i16:52 i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 "
                  "col:FFFFFFFF\n";
    for (const char* c : cuts) {
      menuLayout += std::string("dialog ") + c + " n st 0 0 56 56 65535 65535 65535 65535 65535\n" +
                    "object frame hcframe st\nobject icon_plate_0 hcbox st\nobject icon hcicon st\n"
                    "object text hctext st\n"
                    "object FE_key_black hicon st\nobject plate_black hicon st\nobject F20_icon_overweight hicon st\n"
                    "object arrow_number_pleat_R hicon st\nobject arrow_number_pleat_L hicon st\n"
                    "object text_arrow_number00 hctext st\nobject text_arrow_number01 hctext st\n"
                    "object text_wepCate hccate st\n";
    }
    menuLayout += rect("hfbar", 0, 12, 100, 20, "FF3080E0") + "shape hftext Text i16:0 i16:0 i16:100 i16:12" + text +
                  "dialog f21-00 n st 0 0 100 20 65535 65535 65535 65535 65535\n"
                  "object text_param_name hftext st\nobject text_param_name2 hftext st\n"
                  "object bar_0_hp hfbar st\nobject bar_1_hp hfbar st\n" +
                  nest("hfloat", 0, 0, 100, 20, 14) +
                  "dialog floating n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    for (int i = 0; i < 7; ++i) menuLayout += "object gauge" + std::to_string(i) + " hfloat st\n";
    // The lock-on sight (16, a frame the sight places over the target), the condition
    // notice (17), the player state (18) and the soul counter (19).
    menuLayout += rect("hscur", 0, 0, 40, 20, "FFE0E0E0") + "shape hctext2 Text i16:0 i16:0 i16:480 i16:30" + text20 +
                  "shape hstone Null i16:0 i16:0 i16:16 i16:16\n" +
                  "shape hsoultext Text i16:120 i16:0 i16:240 i16:30" + text20 +
                  "shape hgaintext Text i16:0 i16:0 i16:120 i16:30" + text20 +
                  "dialog F20_LockCursor n st 0 0 40 20 65535 65535 65535 65535 65535\nobject cursor hscur st\n"
                  "dialog F20_state_abnormal n st 0 0 480 30 65535 65535 65535 65535 65535\n"
                  "object text_intrusion hctext2 st\n"
                  "dialog F20-02 n st 0 0 160 32 65535 65535 65535 65535 65535\nobject icon_stone hstone st\n"
                  "dialog soul_param n st 0 0 240 30 65535 65535 65535 65535 65535\n"
                  "object text_param_soul hsoultext st\nobject text_param_getsoul hgaintext st\n";
    // One resistance-gauge bar (20): its icon, the gauge (purple over its dark trail), the
    // scale, the plate and the end cap.
    menuLayout += rect("habfill", 24, 6, 224, 14, "FFA040C0") + rect("habtrail", 24, 6, 224, 14, "FF402050") +
                  "shape habicon Null i16:0 i16:0 i16:20 i16:20\nshape habplate Null i16:22 i16:4 i16:226 i16:16\n"
                  "shape habcap Null i16:224 i16:4 i16:228 i16:16\n"
                  "dialog F20_abnormal_bar n st 0 0 240 20 65535 65535 65535 65535 65535\n"
                  "object plate_ab habplate st\nobject bar_memori habplate st\nobject bar_0_ab habtrail st\n"
                  "object bar_1_ab habfill st\nobject ab_endbar habcap st\nobject icon habicon st\n";
    // The autosave icon's dialog "r08" (21) of the common "SaveIcon" system, whose object
    // holds the icon (22, a small gold square) that turns while a save runs.
    menuLayout += nest("r08nest", 1200, 600, 1240, 640, 22) + rect("r08box", 8, 8, 32, 32, "FFE0B040") +
                  "dialog r08 n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject F20_autosave_icon r08nest st\n"
                  "dialog F20_autosave_icon n st 0 0 40 40 65535 65535 65535 65535 65535\nobject icon r08box st\n"
                  "scene F20_autosave 60\n";
    for (const char* scene : {"F20_open_eneny_HP", "F20_close_eneny_HP", "F20_arms_r_change", "F20_arms_l_change",
                              "F20_item_change", "F20_magic_change", "F20_arms_r_off", "F20_arms_l_off",
                              "F20_arrow_r_change", "F20_arrow_l_change", "F20_state_abnormal", "F20_LockCursor_open",
                              "F20_LockCursor_close", "F20_open_soul_param"}) {
      menuLayout += std::string("scene ") + scene + " 10\n";
    }
    for (int i = 0; i < 4; ++i) {
      menuLayout += "scene F20_open_abnormal_bar_" + std::to_string(i) + " 10\nscene F20_move_abnormal_bar_1" +
                    std::to_string(i) + " 10\n";
    }
  }
  // The messages on screen. The talk window "f04_talk" (a dark box low on the screen with
  // the line and a small next-page mark; the box and the choice list's are opaque, so that
  // what lies under them does not show through) and the choice list "f04_list" of four rows at
  // the right (a row's text, its grey cover and its cursor cell; the cursor a bronze bar);
  // the caption "f24_caption"; the text effect "f23_te" with the seventeen kinds' objects,
  // the map name's holding the announcement "f23_mapname" (the graphics of the places the
  // sample announces, "mapname_10_00_0" for the first block, "mapname_10_01_0" for Lantern
  // Bridge's and "mapname_15_01_0" for the Bell Tower's: a dark plate across the middle of
  // the screen, and the place text
  // in the middle of it in the 20-point row; the announcement is as large as the object it is nested in, so that its
  // boxes are the screen's less the object's corner); the recall panel "f22_recall" with its two
  // notice panels; the briefing "f16_briefing". Nested dialogs name their records by
  // position, counted here.
  {
    // Texts in the 16-point row (the 10-point row is small to read on the 1280 x 720 screen).
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:0 u8:2 i32:0 u32:255\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    auto box = [](const std::string& id, int l, int t, int r, int b) {
      return "shape " + id + " Null i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + "\n";
    };
    auto words = [&text](const std::string& id, int l, int t, int r, int b) {
      return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + text;
    };
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; ++at) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // The records in the order below: f04_talk, f04_list, f24_caption, f23_te,
    // f23_mapname, f22_recall, f22_sos, f22_intrusion, f16_briefing.
    const int mapNameRecord = dialogs + 4, sosRecord = dialogs + 6, intrusionRecord = dialogs + 7;
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    // The talk's page is drawn in the 24-point row, the size the game font is drawn at
    // (smaller rows scale its glyphs down and thin stems fade between the screen's
    // pixels).
    menuLayout += rect("f04bg", 240, 560, 1040, 680, "FF101018") +
                  "shape f04txt Text i16:260 i16:575 i16:1020 i16:660 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:7 u8:0 "
                  "u8:2 i32:0 u32:255\n" +
                  rect("f04icon", 1000, 650, 1016, 666, "FFC0A040") + rect("f04lbg", 880, 300, 1200, 470, "FF101018") +
                  rect("f04cur", 885, 305, 1195, 345, "FF806020") + box("f04bar", 1190, 300, 1200, 470);
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      const int top = 305 + 40 * r;
      menuLayout += words("f04row" + n, 900, top + 5, 1180, top + 35) + box("f04cell" + n, 885, top, 1195, top + 40) +
                    rect("f04grey" + n, 885, top, 1195, top + 40, "80000000");
    }
    // The movie's and the talk's caption in the subtitle row (the talk font at one and a
    // half times its size), low on the right, where the sample movie's picture is a plain
    // grey band.
    menuLayout += "shape f24txt Text i16:580 i16:645 i16:1260 i16:685 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:12 "
                  "u8:0 u8:2 i32:0 u32:255\n" + box("f23obj", 340, 300, 940, 400) +
                  nest("f23nest", 340, 300, 940, 400, mapNameRecord) + rect("f23name", 100, 26, 500, 88, "FF304060") +
                  "shape f23sub Text i16:100 i16:36 i16:500 i16:78 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:10 u8:2 "
                  "i32:0 u32:255\n" + nest("f22sosnest", 40, 200, 440, 230, sosRecord) +
                  nest("f22intnest", 40, 240, 440, 270, intrusionRecord) + words("f22txt", 0, 0, 400, 30) +
                  words("f16txt", 240, 200, 1040, 500);
    menuLayout += "dialog f04_talk" + whole + "object plate f04bg st\nobject text_message f04txt st\n" +
                  "object icon_nextpage f04icon st\n" + "dialog f04_list" + whole +
                  "object plate f04lbg st\nobject cursor f04cur st\nobject scrollbar f04bar st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object button" + n + "_0 f04row" + n + " st\nobject grayout_drop" + n + " f04grey" + n +
                    " st\nobject cursor" + n + "_0 f04cell" + n + " st\n";
    }
    menuLayout += "dialog f24_caption" + whole + "object text_message f24txt st\n" + "dialog f23_te" + whole;
    for (const char* kind : {"F23_DemonDestroy", "F23_YouDied", "F23_YouRevived", "F23_YouRegained",
                             "F23_TargetDestroyed", "F23_YouDide_phantom", "F23_BlackPhantomDestroy", "F23_MagicRevived",
                             "F23_RingRevived", "F23_RingCurseRevived", "F23_Congratulations", "F23_Bonfire",
                             "F23_GetHumanity", "F23_YouWin", "F23_YouLose", "F23_Draw"}) {
      menuLayout += std::string("object ") + kind + " f23obj st\n";
    }
    // The recall's notices, each as large as the object it is nested in.
    const std::string notice = " n st 0 0 400 30 65535 65535 65535 65535 65535\n";
    menuLayout += std::string("object F23_MapName f23nest st\n") +
                  "dialog f23_mapname n st 0 0 600 100 65535 65535 65535 65535 65535\n"
                  "object mapname_10_00_0 f23name st\nobject mapname_10_01_0 f23name st\nobject mapname_15_01_0 f23name st\n"
                  "object subtext f23sub st\n" +
                  "dialog f22_recall" + whole + "object F22_SOSrecall f22sosnest st\nobject F22_intrusion f22intnest st\n" +
                  "dialog f22_sos" + notice + "object text_SOSrecall f22txt st\n" + "dialog f22_intrusion" + notice +
                  "object text_intrusion f22txt st\n" + "dialog f16_briefing" + whole + "object text f16txt st\n";
    for (const char* scene : {"F22", "F23_open_MapName", "F23_close_MapName"}) {
      menuLayout += std::string("scene ") + scene + " 20\n";
    }
  }
  // The information box "f10_info" (a dark plate in the middle of the screen with its
  // title line and a body of three lines) and the layouts its nested dialogs are made of:
  // the body "F10_MultiLine", each line's set "F10_LineSet" and the three line kinds (a
  // text; a text with an icon; an item's name, count, icon and weight).
  {
    // Texts in the 16-point row (the 10-point row is small to read on the 1280 x 720 screen).
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:0 u8:2 i32:0 u32:255\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    auto words = [&text](const std::string& id, int l, int t, int r, int b) {
      return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + text;
    };
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // The records in the order below: f10_info, F10_MultiLine, F10_LineSet and the three
    // line kinds.
    const int bodyRecord = dialogs + 1, setRecord = dialogs + 2, lineRecord = dialogs + 3;
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    const std::string line = " n st 0 0 640 40 65535 65535 65535 65535 65535\n";
    menuLayout += rect("f10bg", 320, 220, 960, 460, "E0101018") + nest("f10title", 340, 230, 940, 270, setRecord) +
                  nest("f10body", 340, 290, 940, 410, bodyRecord);
    for (int i = 0; i < 3; ++i) menuLayout += nest("f10line" + std::to_string(i), 0, 40 * i, 600, 40 * i + 40, setRecord);
    for (int k = 0; k < 3; ++k) menuLayout += nest("f10kind" + std::to_string(k), 0, 0, 600, 40, lineRecord + k);
    menuLayout += words("f10txt", 0, 5, 600, 35) + words("f10itxt", 40, 5, 600, 35) +
                  "shape f10icon Null i16:0 i16:4 i16:32 i16:36\n" + words("f10num", 420, 5, 480, 35) +
                  words("f10w", 500, 5, 560, 35) + words("f10kg", 560, 5, 600, 35);
    menuLayout += "dialog f10_info" + whole + "object plate f10bg st\nobject title f10title st\nobject body f10body st\n" +
                  "dialog F10_MultiLine" + line + "object line00 f10line0 st\nobject line01 f10line1 st\n" +
                  "object line02 f10line2 st\n" + "dialog F10_LineSet" + line +
                  "object F10_text_line_00 f10kind0 st\nobject F10_text_line_01 f10kind1 st\n" +
                  "object F10_text_line_02 f10kind2 st\n" + "dialog F10_text_line_00" + line + "object text f10txt st\n" +
                  "dialog F10_text_line_01" + line + "object text f10itxt st\nobject icon f10icon st\n" +
                  "dialog F10_text_line_02" + line +
                  "object text_name f10itxt st\nobject text_num f10num st\nobject icon f10icon st\n"
                  "object text_weight f10w st\nobject text_kg f10kg st\n";
  }
  if (g_variant == SampleVariant::kMenuRectangle) {
    menuLayout +=
        "shape box MonoRect i16:100 i16:100 i16:300 i16:200 u8:1 pad:2 u8:1 i32:0 col:FF20C040\n"
        "dialog rect box st 0 0 1280 720 0 0 0 0 0\n";
    // A yes/no box, the key guide and the one-line help over it (drawn as nothing); the
    // help's box is narrower than its line (19 letters, 85 units in the 10-point font),
    // so that the line pans.
    menuLayout += "shape line Text i16:0 i16:600 i16:1280 i16:640 u8:24 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 "
                  "i32:0 u32:255\n"
                  "shape hline Text i16:0 i16:640 i16:60 i16:680 u8:24 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 "
                  "i32:0 u32:255\n"
                  "shape yes Null i16:500 i16:300 i16:600 i16:340\n"
                  "shape no Null i16:700 i16:300 i16:800 i16:340\n"
                  "dialog yesno n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor n st\nobject yes yes st\nobject no no st\n"
                  "dialog keyguide n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object text_key-guide line st\n"
                  "dialog linehelp n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object text_help hline st\n";
    // A slider drawn as nothing, its knob "slider" 20 wide on its track "move" from 100
    // to 300, and the two arrows of an arrow dialog.
    menuLayout += "shape strack Null i16:100 i16:500 i16:300 i16:510\n"
                  "shape sknob Null i16:100 i16:495 i16:120 i16:515\n"
                  "dialog slider n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object slider sknob st\nobject move strack st\n"
                  "dialog arrows n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object arrow_left sknob st\nobject arrow_right sknob st\n";
    // The icon atlas with the icons 7 and 42 (sprites of two cells of the first texture)
    // and an item-select object that shows the icon of its id (all drawn transparent).
    menuLayout += "control itemsel ZarnMenuDlgObjItemSelect\n"
                  "shape icon7 Sprite i16:0 i16:0 i16:32 i16:32 i16:64 i16:0 i16:96 i16:32 u16:0 u8:0 u8:0 i32:0 "
                  "col:00FFFFFF\n"
                  "shape icon42 Sprite i16:0 i16:0 i16:32 i16:32 i16:0 i16:32 i16:32 i16:64 u16:0 u8:0 u8:0 i32:0 "
                  "col:00FFFFFF\n"
                  "shape iconbox Sprite i16:400 i16:480 i16:432 i16:512 i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 "
                  "col:00FFFFFF\n"
                  // "DIALOG_" and the atlas's Japanese name, in UTF-8.
                  "dialog DIALOG_\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x80\xE3\x82\xA4"
                  "\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object EquIcon_0007 icon7 st\nobject EquIcon_0042 icon42 st\n"
                  "object EquIcon_2101 icon7 st\nobject EquIcon_2102 icon42 st\n"
                  "dialog icons n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object icon iconbox itemsel\n";
    // A news ticker: a scrolling text of 30 letters (125 units in the 10-point font) in a
    // box 60 wide, its scroll setting 10 (one unit an update); drawn transparent.
    menuLayout += "control scroller DmeCtrlScrollText\n"
                  "shape tick ScrollText i16:100 i16:560 i16:160 i16:580 u8:24 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 "
                  "u8:0 i32:0 str:Travellers_rest_at_the_bonfire i16:0 i16:0 i16:0 i16:0 u16:10 u16:0\n"
                  "dialog ticker n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object news tick scroller\n";
    // A 2 x 3 button group drawn as nothing: the object "cursor", a button per position
    // and the cursor positions, 100 apart.
    menuLayout += "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
                  "dialog buttons n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor cur st\n";
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) {
        const std::string at = std::to_string(row) + "_" + std::to_string(column);
        menuLayout += "shape p" + at + " Null i16:" + std::to_string(column * 100) + " i16:" + std::to_string(row * 100) +
                      " i16:" + std::to_string(column * 100 + 50) + " i16:" + std::to_string(row * 100 + 50) + "\n" +
                      "object button" + at + " cur st\n" + "object cursor" + at + " p" + at + " st\n";
      }
    }
  }
  // The item-get display "f25-00" (its dialog index follows those before it): eight
  // plates down the right of the screen, each a line set whose third line holds the
  // item's name, count and icon.
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // The plates' lines in the 20-point row, left and in the middle of their boxes.
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 u8:2 i32:0 u32:255\n";
    auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
      return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
             " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
    };
    for (int i = 0; i < 8; ++i) menuLayout += nest("igplate" + std::to_string(i), 880, 160 + 44 * i, 1240, 200 + 44 * i, dialogs + 1);
    menuLayout += "dialog f25-00 n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    for (int i = 0; i < 8; ++i) menuLayout += "object F25_item" + std::to_string(i) + " igplate" + std::to_string(i) + " st\n";
    menuLayout += nest("igline", 0, 0, 360, 40, dialogs + 2) +
                  "dialog F25_plate n st 0 0 360 40 65535 65535 65535 65535 65535\nobject line00 igline st\n" +
                  "shape igtext Text i16:0 i16:0 i16:360 i16:40" + text + nest("igitem", 0, 0, 360, 40, dialogs + 3) +
                  "dialog F25_line n st 0 0 360 40 65535 65535 65535 65535 65535\n"
                  "object F25_text_line_00 igtext st\nobject F25_text_line_01 igtext st\nobject F25_text_line_02 igitem st\n" +
                  "shape igname Text i16:40 i16:8 i16:300 i16:32" + text + "shape ignum Text i16:300 i16:8 i16:360 i16:32" +
                  text + "shape igicon Null i16:0 i16:4 i16:32 i16:36\n" +
                  "dialog F25_item n st 0 0 360 40 65535 65535 65535 65535 65535\n"
                  "object text_name igname st\nobject text_num ignum st\nobject icon igicon st\n";
  }
  // An event's gift "f25_gift" (the line of the item, its weight and message above the
  // plates) and the map-action prompt: the host "f03_action" over the lower middle of the
  // screen with its prompt "F03_action_prompt" (the grey-out, the message and the
  // key-guide line).
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // Texts in the 16-point row (the 10-point row is small to read on the 1280 x 720 screen).
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:0 u8:2 i32:0 u32:255\n";
    menuLayout += "shape gfname Text i16:920 i16:100 i16:1140 i16:130" + text + "shape gfweight Text i16:1140 i16:100 "
                  "i16:1240 i16:130" + text + "shape gfmsg Text i16:920 i16:130 i16:1240 i16:150" + text +
                  "shape gficon Null i16:880 i16:100 i16:912 i16:132\n"
                  "dialog f25_gift n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object text_name gfname st\nobject text_weight gfweight st\nobject text_message gfmsg st\n"
                  "object icon gficon st\n" +
                  "shape manest Dialog i16:340 i16:560 i16:940 i16:620 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "dialog f03_action n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject F03_action manest st\n"
                  // A dark plate behind the prompt's two lines: the world's brightest effects
                  // (the bonfire's flame) stand behind them, and white letters on the flame's
                  // yellow cannot be read. It keeps left of the screen's middle, where the
                  // player's figure stands.
                  "shape maplate MonoRect i16:0 i16:0 i16:250 i16:60 u8:1 pad:2 u8:1 i32:0 col:C0101418\n"
                  "shape magray MonoRect i16:0 i16:0 i16:600 i16:60 u8:1 pad:2 u8:1 i32:0 col:80000000\n"
                  "shape mamsg Text i16:20 i16:5 i16:580 i16:35" + text + "shape makey Text i16:20 i16:35 i16:580 i16:60" +
                  text +
                  "dialog F03_action_prompt n st 0 0 600 60 65535 65535 65535 65535 65535\n"
                  "object plate maplate st\nobject F03_grayout magray st\nobject text_message mamsg st\n"
                  "object text_key-guide makey st\n";
  }
  // The profile selection (the load game's list): the scene "profile" (nothing of its
  // own on screen), the list "plist" with four rows ("T01_profile", each a dark plate with
  // the name, level, place and the play time's hours, minutes and seconds) beside their
  // face previews ("SYSTEX_MENU_PROF00".."03" under their black plates), and the cursor
  // (a gold bar on the row's "cursor<n>_0").
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // The rows' texts in the 20-point row, left and in the middle of their boxes.
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 u8:2 i32:0 u32:255\n";
    menuLayout += "dialog profile n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "shape pcursor MonoRect i16:300 i16:96 i16:1000 i16:204 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
                  "dialog plist n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor pcursor st\nobject scrollbar n st\n";
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      const int top = 100 + 120 * i;
      const std::string t = std::to_string(top), b = std::to_string(top + 100);
      menuLayout += "shape prow" + n + " Dialog i16:460 i16:" + t + " i16:980 i16:" + b + " u16:" +
                    std::to_string(dialogs + 2) + " u8:0 u8:0 i32:0 col:FFFFFFFF\n" + "shape pface" + n +
                    " MonoRect i16:320 i16:" + t + " i16:420 i16:" + b + " u8:1 pad:2 u8:1 i32:0 col:FF000000\n" +
                    "shape pface" + n + "tex Sprite i16:320 i16:" + t + " i16:420 i16:" + b +
                    " i16:0 i16:0 i16:128 i16:128 u16:" + std::to_string(3 + i) + " u8:0 u8:0 i32:0 col:FFFFFFFF\n" +
                    "shape pcur" + n + " Null i16:300 i16:" + std::to_string(top - 4) + " i16:1000 i16:" +
                    std::to_string(top + 104) + "\n" + "object button" + n + "_0 prow" + n + " st\nobject cursor" + n +
                    "_0 pcur" + n + " st\nobject SYSTEX_MENU_PROF0" + n + " pface" + n + "tex st\nobject black_pleat_face" +
                    n + " pface" + n + " st\n";
    }
    menuLayout += "shape pplate MonoRect i16:0 i16:0 i16:520 i16:100 u8:1 pad:2 u8:1 i32:0 col:FF302820\n"
                  "shape pname Text i16:20 i16:10 i16:400 i16:40" + text + "shape plevel Text i16:400 i16:10 i16:500 i16:40" +
                  text + "shape pblock Text i16:20 i16:55 i16:300 i16:90" + text +
                  "shape phour Text i16:320 i16:55 i16:380 i16:90" + text + "shape pmin Text i16:390 i16:55 i16:440 i16:90" +
                  text + "shape psec Text i16:450 i16:55 i16:500 i16:90" + text +
                  "dialog T01_profile n st 0 0 520 100 65535 65535 65535 65535 65535\n"
                  "object plate pplate st\nobject text_param_player pname st\nobject text_param_level plevel st\n"
                  "object text_param_block pblock st\nobject text_param_time phour st\nobject text_param_minute pmin st\n"
                  "object text_param_second psec st\n";
  }
  // Character creation: the sheet "t02_sheet" (ten grey rows 50 apart on the left, the
  // cursor a gold bar on the row's "cursor<n>_0", the turning preview's two textures on
  // the right: the body, and the face while a face, hair or colour row is chosen) and, nested in its object "T02_select", the choice list "t02_select" (ten
  // rows with their plates).
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    menuLayout += "shape t02cursor MonoRect i16:80 i16:96 i16:520 i16:134 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
                  "shape t02select Dialog i16:560 i16:80 i16:900 i16:640 u16:" + std::to_string(dialogs + 1) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "shape t02model Sprite i16:904 i16:100 i16:1260 i16:553 i16:0 i16:0 i16:512 i16:512 u16:1 u8:0 u8:0 i32:0 "
                  "col:FFFFFFFF\n"
                  "shape t02face Sprite i16:904 i16:100 i16:1260 i16:456 i16:0 i16:0 i16:512 i16:512 u16:2 u8:0 u8:0 i32:0 "
                  "col:FFFFFFFF\n"
                  "shape t02equip Dialog i16:920 i16:650 i16:1240 i16:700 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "dialog t02_sheet n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
                  "object cursor t02cursor st\nobject T02_select t02select st\nobject SYSTEX_MENU_MDL t02model st\n"
                  "object SYSTEX_MENU_FACE t02face st\n"
                  "object T02_equip_list t02equip st\n";
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(i);
      const int top = 100 + 50 * i;
      menuLayout += "shape t02row" + n + " MonoRect i16:100 i16:" + std::to_string(top) + " i16:500 i16:" +
                    std::to_string(top + 30) + " u8:1 pad:2 u8:1 i32:0 col:FF606060\n" + "shape t02cur" + n +
                    " Null i16:80 i16:" + std::to_string(top - 4) + " i16:520 i16:" + std::to_string(top + 34) + "\n" +
                    "object T02_text_frame_" + n + " t02row" + n + " st\nobject cursor" + n + "_0 t02cur" + n + " st\n";
    }
    menuLayout += CharacterSheetLabels();
    menuLayout += "shape t02cursel MonoRect i16:0 i16:0 i16:340 i16:44 u8:1 pad:2 u8:1 i32:0 col:FFC0A040\n"
                  "dialog t02_select n st 0 0 340 560 65535 65535 65535 65535 65535\nobject cursor t02cursel st\n";
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(i);
      const int top = 8 + 55 * i;
      menuLayout += "shape t02plate" + n + " MonoRect i16:10 i16:" + std::to_string(top) + " i16:330 i16:" +
                    std::to_string(top + 40) + " u8:1 pad:2 u8:1 i32:0 col:FF404858\n" + "shape t02sc" + n +
                    " Null i16:0 i16:" + std::to_string(top - 2) + " i16:340 i16:" + std::to_string(top + 42) + "\n" +
                    "object plate" + (i < 10 ? "0" : "") + n + " t02plate" + n + " st\nobject T02_text_frame_short" + n +
                    " t02sc" + n + " st\nobject cursor" + n + "_0 t02sc" + n + " st\n";
    }
    menuLayout += CharacterChoiceLabels();
    // The equipment list under the preview: one small icon a slot.
    menuLayout += "dialog t02_equip n st 0 0 320 50 65535 65535 65535 65535 65535\n";
    const char* const icons[] = {"button1_0", "button0_0", "button1_1", "button0_1", "button1_2", "button1_4",
                                 "button1_3", "button1_5", "button2_0", "button2_1", "button2_2", "button2_3",
                                 "button2_4", "button2_5", "button0_2", "button0_3", "button0_4", "button0_5",
                                 "button0_6"};
    for (int i = 0; i < 19; ++i) {
      const std::string n = std::to_string(i);
      menuLayout += "shape t02icon" + n + " Null i16:" + std::to_string(16 * i) + " i16:0 i16:" +
                    std::to_string(16 * i + 16) + " i16:16\nobject " + icons[i] + " t02icon" + n + " st\n";
    }
  }
  // The face editor's screens (SampleFaceEditor.h).
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    menuLayout += FaceEditorLayout(dialogs);
  }
  // The start menu "r00-00": the tab row "r00" (four tab cells with their highlights and a
  // cursor), the placement dialog beside it whose scenes open and close the menu and
  // whose two help boxes nest the help strip "R04-02" (the line help and the key guide),
  // and the frames of the in-game menus: the back plate over the whole screen and the
  // title tab with its icon and caption.
  {
    int dialogs = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
    }
    // Texts in the 16-point row (the 10-point row is small to read on the 1280 x 720 screen).
    const std::string text = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:3 u8:0 u8:2 i32:0 u32:255\n";
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    auto rect = [](const std::string& id, int l, int t, int r, int b, const char* colour) {
      return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
             std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
    };
    // "DIALOG_" and the placement dialog's Japanese name, in UTF-8.
    const std::string placement = "DIALOG_\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
    for (int tab = 0; tab < 4; ++tab) {
      const int left = 240 + 200 * tab;
      const std::string n = std::to_string(tab);
      menuLayout += rect("r00cell" + n, left, 80, left + 190, 120, "FF303040") +
                    rect("r00lit" + n, left, 80, left + 190, 120, "FFA08030");
    }
    for (int tab = 0; tab < 4; ++tab) {
      const int left = 240 + 200 * tab;
      menuLayout += MenuRowName("r00name" + std::to_string(tab), left, 84, left + 190, 116, 10, 101000 + tab);
    }
    // The first tab explains itself in the contents help (group 0, item 0, text 10005).
    menuLayout += "control r00help ZarnMenuDlgObjContentsHelpItem i32:0 i32:0 i32:-1 i32:-1 i32:-1 i32:-1 i32:10005\n";
    menuLayout += rect("r00cur", 240, 116, 430, 120, "FFFFFFFF") + "dialog r00" + whole + "object cursor r00cur st\n" +
                  "object help_tab0 r00cell0 r00help\n";
    for (int tab = 0; tab < 4; ++tab) {
      const std::string n = std::to_string(tab);
      menuLayout += "object cursor0_" + n + " r00cell" + n + " st\nobject changeover_" + n + " r00lit" + n + " st\n";
    }
    // Each tab's name over its cell and highlight (in-game menu texts 101000 to 101003).
    for (int tab = 0; tab < 4; ++tab) menuLayout += "object text_tab" + std::to_string(tab) + " r00name" + std::to_string(tab) + " st\n";
    menuLayout += "shape r04box Dialog i16:240 i16:640 i16:1040 i16:670 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n" +
                  "shape r04key Dialog i16:240 i16:672 i16:1040 i16:700 u16:" + std::to_string(dialogs + 2) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n" + rect("r00arrowR", 1050, 80, 1080, 120, "FF808080") +
                  rect("r00arrowL", 200, 80, 230, 120, "FF808080") + "dialog " + placement + whole +
                  "object R04-02 r04box st\nobject R04-03 r04key st\nobject category_right r00arrowR st\n"
                  "object category_left r00arrowL st\n" +
                  "shape r04text Text i16:0 i16:0 i16:800 i16:28" + text +
                  "dialog R04-02 n st 0 0 800 30 65535 65535 65535 65535 65535\nobject text_help0 r04text st\n" +
                  rect("plate", 0, 0, 1280, 720, "A0000000") + "dialog backplate" + whole + "object plate plate st\n" +
                  "shape r10icon Null i16:60 i16:20 i16:100 i16:60\n" + "shape r10text Text i16:110 i16:20 i16:500 i16:60" +
                  text + "dialog commontab" + whole + "object icon_select r10icon st\nobject text_title r10text st\n";
    // The system menu "i06": five rows down the left with their cursor cells, the cursor
    // (the see-through bar the menu moves onto its row's cell, over the rows' plates) and
    // the grey cover of the quit row.
    menuLayout += rect("i06cur", 60, 200, 64, 240, "FFFFFFFF") + rect("i06grey", 60, 360, 460, 400, "80202020") +
                  rect("i06bar", 60, 200, 460, 236, kListCursorBar);
    for (int r = 0; r < 5; ++r) menuLayout += rect("i06row" + std::to_string(r), 60, 200 + 40 * r, 460, 236 + 40 * r, "FF283040");
    // Each row's name (in-game menu texts 101010 to 101014), over the cursor's bar.
    for (int r = 0; r < 5; ++r) {
      menuLayout += MenuRowName("i06name" + std::to_string(r), 80, 202 + 40 * r, 450, 234 + 40 * r, 0, 101010 + r);
    }
    menuLayout += "dialog i06" + whole;
    for (int r = 0; r < 5; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object button" + n + "_0 i06row" + n + " st\nobject cursor" + n + "_0 i06row" + n + " st\n";
    }
    menuLayout += "object cursor i06bar st\n";
    for (int r = 0; r < 5; ++r) menuLayout += "object text_row" + std::to_string(r) + " i06name" + std::to_string(r) + " st\n";
    menuLayout += "object grayout_loadgame2 i06grey st\n";
    // The status screen "i05": a dark panel under the tab row, the character's level,
    // souls, humanity, HP and stamina down its left half and the nine statistics down its
    // right half, each row a plate with its name (in-game menu texts) and its value (the
    // status tags the world fills from the character each frame); the objects its two
    // pages show and hide hold nothing of their own.
    {
      auto valueText = [](const std::string& id, int l, int t, int r, int b, const std::string& str) {
        return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
               std::to_string(r) + " i16:" + std::to_string(b) +
               " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:9 u8:0 i32:0 str:" + str + "\n";
      };
      const std::pair<int, std::string> rows[14] = {
          {101110, "<?pcLevel?>"},      {101111, "<?souls?>"},       {101114, "<?pcHeroic?>"},
          {101115, "<?pcHP?>/<?pcMaxHp?>"}, {101116, "<?pcMaxStamina?>"}, {101101, "<?pcVitality?>"},
          {101102, "<?pcWill?>"},       {101103, "<?pcEndur?>"},     {101104, "<?pcStrength?>"},
          {101105, "<?pcDexter?>"},     {101106, "<?pcDurability?>"}, {101107, "<?pcIntellect?>"},
          {101108, "<?pcForce?>"},      {101117, "<?pcLuck?>"}};
      std::string objects;
      menuLayout += rect("i05panel", 40, 136, 1240, 626, kPanelFrame) + rect("i05none", 0, 0, 1, 1, "00000000");
      for (int k = 0; k < 14; ++k) {
        const std::string n = std::to_string(k);
        const int left = k < 5 ? 80 : 660, top = 156 + 44 * (k < 5 ? k : k - 5);
        menuLayout += rect("i05row" + n, left, top, left + 540, top + 38, "FF283040") +
                      MenuRowName("i05name" + n, left + 20, top + 3, left + 340, top + 35, 8, rows[k].first) +
                      valueText("i05value" + n, left + 340, top + 3, left + 520, top + 35, rows[k].second);
        objects += "object row" + n + " i05row" + n + " st\nobject text_name" + n + " i05name" + n +
                   " st\nobject text_value" + n + " i05value" + n + " st\n";
      }
      menuLayout += "dialog i05" + whole + "object frame i05panel st\n" + objects +
                    "object T02-00 i05none st\nobject T02-03 i05none st\nobject R02-00 i05none st\n"
                    "object R02-03 i05none st\nobject R02-04 i05none st\n";
    }
    // Its reference panel "i05ref": it previews an item's attack values into the menus'
    // player record and shows the first attunement slot's icon and frame (hidden while the
    // slot is empty), at the end of the status panel's left half.
    menuLayout += rect("i05spellframe", 80, 380, 136, 436, "FF404860") +
                  "shape i05spellicon Sprite i16:84 i16:384 i16:132 i16:432 i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 "
                  "i32:0 col:FFFFFFFF\n" +
                  "dialog i05ref" + whole + "object icon_frame0_0 i05spellframe st\nobject icon0_0 i05spellicon st\n";
    // The sub menu "f07" (three rows, their grey covers and the two texts) beside its
    // placement dialog; the composition screen: the preview "t04" with its list holders,
    // the three lists "t04list0" to "t04list2" (five rows each, side by side), the confirmation
    // "t04yesno" and the animated frame.
    const std::string f07placement = "DIALOG_F07\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
    const std::string t04placement = "DIALOG_T04\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
    menuLayout += rect("f07frame", 880, 140, 1220, 336, kPanelFrame) + rect("f07bar", 900, 200, 1200, 236, kListCursorBar) +
                  "shape f07text Text i16:900 i16:160 i16:1200 i16:190" + text;
    for (int r = 0; r < 3; ++r) {
      menuLayout += rect("f07row" + std::to_string(r), 900, 200 + 40 * r, 1200, 236 + 40 * r, "FF283040");
    }
    // (its cursor, the see-through bar on its row, over the rows' plates and under their
    // grey covers)
    menuLayout += "dialog f07" + whole + "object text_load f07text st\nobject text_end f07text st\n";
    for (int r = 0; r < 3; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object button" + n + "_0 f07row" + n + " st\nobject cursor" + n + "_0 f07row" + n + " st\n";
    }
    menuLayout += "object cursor f07bar st\n";
    for (int r = 0; r < 3; ++r) menuLayout += "object grayout" + std::to_string(r) + "_0 f07row" + std::to_string(r) + " st\n";
    menuLayout += "dialog " + f07placement + whole + "object frame f07frame st\n";
    menuLayout += OnlineSignAssessLayout(text, whole);
    {
      int dialogs = 0;
      for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
        if (at == 0 || menuLayout[at - 1] == '\n') ++dialogs;
      }
      menuLayout += OnlineKickRevengeLayout(text, whole, dialogs);
    }
    // The three lists side by side under the preview line: the templates left, the
    // categories in the middle, the words right (columns 0, 1 and 2), each over its
    // holder's plate; the confirmation's holder a bar over its two answers below them (the
    // answers' own dialog is drawn first: nothing of the composition covers them).
    const int listLeft[3] = {60, 460, 860};
    menuLayout += "shape t04text Text i16:100 i16:80 i16:1180 i16:120" + text + rect("t04box", 40, 60, 1240, 690, "FF202830") +
                  rect("t04yesbox", 480, 600, 800, 606, "FF2A3444");
    for (int c = 0; c < 3; ++c) {
      menuLayout += rect("t04box" + std::to_string(c), listLeft[c], 136, listLeft[c] + 360, 344, "FF2A3444");
    }
    menuLayout += "dialog t04" + whole + "object text_message t04text st\nobject list_category t04box1 st\n"
                  "object list_main t04box0 st\nobject list_insert t04box2 st\nobject yesno t04yesbox st\n";
    // The lists' cursor is the see-through bar the list moves onto its row's cell, drawn
    // before the rows' texts (white letters: a white cursor would hide them).
    menuLayout += rect("t04bar", 600, 140, 610, 600, "FF606060") +
                  rect("t04lcur", 110, 140, 590, 176, kListCursorBar);
    for (int r = 0; r < 5; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "shape t04row" + n + " Text i16:110 i16:" + std::to_string(140 + 40 * r) + " i16:590 i16:" +
                    std::to_string(176 + 40 * r) + text;
    }
    // The three lists' layouts "t04list0" (templates), "t04list1" (categories) and
    // "t04list2" (words): five rows each, their cursor and scroll bar, in their columns.
    for (int c = 0; c < 3; ++c) {
      const std::string k = std::to_string(c);
      const int x = listLeft[c];
      menuLayout += rect("t04bar" + k, x + 350, 140, x + 360, 340, "FF606060") +
                    rect("t04lcur" + k, x + 10, 140, x + 340, 176, kListCursorBar);
      for (int r = 0; r < 5; ++r) {
        menuLayout += "shape t04row" + k + "_" + std::to_string(r) + " Text i16:" + std::to_string(x + 10) + " i16:" +
                      std::to_string(140 + 40 * r) + " i16:" + std::to_string(x + 340) + " i16:" +
                      std::to_string(176 + 40 * r) + text;
      }
      menuLayout += "dialog t04list" + k + whole + "object cursor t04lcur" + k + " st\nobject scrollbar t04bar" + k + " st\n";
      for (int r = 0; r < 5; ++r) {
        const std::string n = std::to_string(r), row = "t04row" + k + "_" + n;
        menuLayout += "object button" + n + "_0 " + row + " st\nobject cursor" + n + "_0 " + row + " st\n";
      }
    }
    // The own-message list "t10": five rows with their cursor cells, the cursor and the
    // scroll bar (its open and close scenes are played on the list itself).
    menuLayout += "dialog t10" + whole + "object cursor t04lcur st\nobject scrollbar t04bar st\n";
    for (int r = 0; r < 5; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object list" + n + " t04row" + n + " st\nobject list_cursor" + n + "_0 t04row" + n + " st\n";
    }
    // The confirmation: its two answer cells and the cursor, the see-through bar the
    // composition moves onto the chosen answer's cell, over the cells and under their
    // words (the general dialog texts 1 "Yes" and 2 "No", which the layout asks of the
    // menu texts: the composition sets no text of its answers).
    menuLayout += rect("t04yes", 500, 620, 600, 660, "FF405060") + rect("t04no", 680, 620, 780, 660, "FF405060") +
                  rect("t04cur", 500, 620, 600, 660, kListCursorBar) + AnswerWord("t04yesword", 500, 620, 600, 660, 1) +
                  AnswerWord("t04noword", 680, 620, 780, 660, 2) + "dialog t04yesno" + whole +
                  "object cursor_button0_0 t04yes st\nobject cursor_button0_1 t04no st\nobject cursor t04cur st\n"
                  "object text_button0_0 t04yesword st\nobject text_button0_1 t04noword st\n" +
                  "dialog " + t04placement + whole + "object frame t04box st\n";
    // The contents help "r05": the help cursor and the pop-up, a nested dialog of the text
    // and its background.
    {
      int at = 0;
      for (std::size_t k = 0; (k = menuLayout.find("dialog ", k)) != std::string::npos; k += 7) {
        if (k == 0 || menuLayout[k - 1] == '\n') ++at;
      }
      menuLayout += rect("r05cur", 0, 0, 10, 10, "80FFFFFF") + rect("r05bg", 0, 0, 300, 60, "E0101018") +
                    "shape r05text Text i16:10 i16:10 i16:290 i16:50" + text +
                    "shape r05pop Dialog i16:0 i16:0 i16:300 i16:60 u16:" + std::to_string(at + 1) +
                    " u8:0 u8:0 i32:0 col:FFFFFFFF\n" + "dialog r05" + whole +
                    "object cursor r05cur st\nobject R05_pop_up r05pop st\n" +
                    "scene R05_open_menu 6\nscene R05_close_menu 6\n" +
                    "dialog r05box n st 0 0 300 60 65535 65535 65535 65535 65535\n" +
                    "object bg r05bg st\nobject text_message r05text st\n";
    }
    // The warp menu "f09" (left of the item notices top right, which a rest's gift leaves
    // on screen while the list opens): eleven destination rows with their cursor cells,
    // each row's place name (the mark of its name tag, "warpName1" on, which the list
    // fills from its scroll offset), the cursor and the scroll bar; its placement dialog
    // with the open scene. The cursor takes its row's rectangle: a see-through bronze bar
    // drawn over the rows' plates and under their names (kListCursorBar).
    menuLayout += rect("f09cur", 560, 160, 860, 196, kListCursorBar) + rect("f09bar", 870, 160, 880, 600, "FF404040");
    for (int r = 0; r < 11; ++r) {
      const std::string n = std::to_string(r), top = std::to_string(160 + 40 * r), bottom = std::to_string(196 + 40 * r);
      menuLayout += rect("f09row" + n, 560, 160 + 40 * r, 860, 196 + 40 * r, "FF283040") + "shape f09name" + n +
                    " Text i16:576 i16:" + top + " i16:850 i16:" + bottom +
                    " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 u8:0 i32:0 str:<?warpName" + std::to_string(r + 1) +
                    "?>\n";
    }
    menuLayout += "dialog f09" + whole + "object scrollbar f09bar st\n";
    for (int r = 0; r < 11; ++r) menuLayout += "object cursor" + std::to_string(r) + "_0 f09row" + std::to_string(r) + " st\n";
    menuLayout += "object cursor f09cur st\n";
    for (int r = 0; r < 11; ++r) menuLayout += "object name" + std::to_string(r) + " f09name" + std::to_string(r) + " st\n";
    menuLayout += "dialog DIALOG_F09\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0" + whole +
                  "scene F09_open_menu 6\n";
    // The tendency screen "r11": its controller, the six key stones and the stone pillar,
    // each in three layers (the plain stone, its white and its black), and the placement
    // dialog whose scenes open and close it.
    {
      const std::string qwc = "DIALOG_QWC";
      const std::string dialogWord = "\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";
      const char* layerColours[3] = {"FF606060", "FFF0F0F0", "FF101010"};
      std::string stones = "dialog " + qwc + "\xE8\xA6\x81\xE7\x9F\xB3" + dialogWord + whole;
      std::string pillar = "dialog " + qwc + "\xE7\x9F\xB3\xE6\x9F\xB1" + dialogWord + whole;
      for (int layer = 0; layer < 3; ++layer) {
        const std::string l = std::to_string(layer);
        for (int k = 0; k < 6; ++k) {
          const std::string id = "r11stone" + l + std::to_string(k);
          menuLayout += rect(id, 200 + 120 * k, 200, 280 + 120 * k, 280, layerColours[layer]);
          stones += "object keystone" + l + "_" + std::to_string(k) + " " + id + " st\n";
        }
        menuLayout += rect("r11pillar" + l, 600, 320, 680, 600, layerColours[layer]);
        pillar += "object stonepillar" + l + "_0_0 r11pillar" + l + " st\n";
      }
      menuLayout += "dialog r11" + whole + stones + pillar + "dialog DIALOG_I04\xE9\x85\x8D\xE7\xBD\xAE" + dialogWord +
                    whole + "scene I04_open_menu 6\nscene I04_close_menu 6\n";
    }
    // The warp screen's label plate "f09plate": the name of the destinations' region over
    // the list.
    menuLayout += "shape f09label Text i16:560 i16:110 i16:860 i16:150" + text + "dialog f09plate" + whole +
                  "object block_name f09label st\n";
    // The gesture palette "f15": seven buttons round its middle one and the cursor, and
    // the gesture list "f15list" beside it (GestureMenuLayout).
    menuLayout += GestureMenuLayout(menuLayout, text, whole);
    // The equipment screen: the grid "i02" of slot buttons (seven in the top row, six in
    // the two below), each with its cursor anchor, the cursor and the caption texts; the
    // controller "i02ctl" whose scenes open and close the menu and the list.
    menuLayout += rect("i02cur", 100, 196, 164, 200, "FFFFFFFF") + "dialog i02" + whole +
                  "object cursor i02cur st\n";
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < (r == 0 ? 7 : 6); ++c) {
        const std::string cell = std::to_string(r) + "_" + std::to_string(c);
        const int left = 100 + 80 * c + (r == 0 ? 0 : 40);
        const int top = 200 + 80 * r;
        menuLayout += "shape i02btn" + cell + " Sprite i16:" + std::to_string(left) + " i16:" + std::to_string(top) +
                      " i16:" + std::to_string(left + 64) + " i16:" + std::to_string(top + 64) +
                      " i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n" + "shape i02anc" + cell +
                      " Null i16:" + std::to_string(left) + " i16:" + std::to_string(top) + " i16:" +
                      std::to_string(left + 64) + " i16:" + std::to_string(top + 64) + "\n" + "object button" + cell +
                      " i02btn" + cell + " st\nobject cursor" + cell + " i02anc" + cell + " st\n";
      }
    }
    menuLayout += "shape i02cap Text i16:100 i16:460 i16:600 i16:490" + text + "shape i02name Text i16:100 i16:500 i16:600 i16:530" +
                  text + "object text_category i02cap st\nobject text_item-name i02name st\n" +
                  "dialog i02ctl" + whole + "object frame i02cur st\n";
    // The candidate list "i02list" (its cursors) and the weapon panel "r02wep" beside it
    // (the attack, weight and durability texts).
    menuLayout += "dialog i02list" + whole + "object cursor i02cur st\nobject list_cursor i02cur st\n";
    // (the candidate's name and each value in a place of its own to the right of the slot's
    // caption and item name, so that none is drawn over another). The panel stands on a
    // dark plate of its own over the world: the name, a row of headings (the two attack
    // labels, which the panel sets itself, then the in-game menu's kEquipPanelHeadings)
    // and each value under its heading.
    const char* const panelValues[6] = {"text_param_attack_p", "text_param_attack_m", "text_param_attack_p_add",
                                        "text_param_weight", "text_param_durable", "text_param_proper_strength"};
    for (int k = 0; k < 6; ++k) {
      const std::string l = std::to_string(620 + 90 * k), r = std::to_string(704 + 90 * k);
      menuLayout += "shape r02val" + std::to_string(k) + " Text i16:" + l + " i16:512 i16:" + r + " i16:542" + text;
      menuLayout += "shape r02head" + std::to_string(k) + " Text i16:" + l + " i16:482 i16:" + r + " i16:508" +
                    (k < 2 ? text
                           : " u8:24 u8:0 u16:0 i32:0 col:FFC8CCD4 u16:3 u8:0 u8:1 i32:0 u32:70 u32:" +
                                 std::to_string(kEquipPanelHeadings + k - 2) + "\n");
    }
    menuLayout += rect("r02plate", 610, 440, 1180, 552, "F0141A26") +
                  "shape r02name Text i16:620 i16:448 i16:1170 i16:478" + text + "dialog r02wep" + whole +
                  "object plate r02plate st\nobject text_param_name r02name st\n"
                  "object text_attack_p r02head0 st\nobject text_attack_m r02head1 st\n";
    for (int k = 2; k < 6; ++k) menuLayout += "object heading" + std::to_string(k) + " r02head" + std::to_string(k) + " st\n";
    for (int k = 0; k < 6; ++k) menuLayout += std::string("object ") + panelValues[k] + " r02val" + std::to_string(k) + " st\n";
    // The inventory "i01": four rows down the left with their cursor cells, the list
    // cursors and the tab strips' places; its command menu "i01cmd": one row of four
    // command buttons with their cursor cells, the cursor and the two grey covers.
    // Over each row stands its data row: the switcher "i01set" holding a row of each kind
    // (weapons, armour, rings and goods, arrows and bolts) with the item's name, "i01item",
    // which the inventory's script makes the rows' dialogs of.
    {
      int records = 0;
      for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
        if (at == 0 || menuLayout[at - 1] == '\n') ++records;
      }
      // (records count from 0: the item row is the next, the switcher the one after it)
      menuLayout += "shape i01name Text i16:16 i16:6 i16:490 i16:38 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:0 u8:2 "
                    "i32:0 u32:255\n"
                    "dialog i01item n st 0 0 500 44 65535 65535 65535 65535 65535\nobject text_param_name i01name st\n"
                    "shape i01kind Dialog i16:0 i16:0 i16:500 i16:44 u16:" + std::to_string(records) +
                    " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                    "dialog i01set n st 0 0 500 44 65535 65535 65535 65535 65535\nobject list_arms i01kind st\n"
                    "object list_armor i01kind st\nobject list_item i01kind st\nobject list_arrow i01kind st\n";
      for (int r = 0; r < 4; ++r) {
        menuLayout += "shape i01set" + std::to_string(r) + " Dialog i16:100 i16:" + std::to_string(200 + 44 * r) +
                      " i16:600 i16:" + std::to_string(240 + 44 * r) + " u16:" + std::to_string(records + 1) +
                      " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
      }
    }
    // The list's cursors come after the rows' plates and before the rows' data rows: the
    // cursor is the see-through bar on its row, the list cursor (on the same row) marks
    // nothing of its own, the sort cursor a blue bar on the entry picked to be moved.
    const std::string listCursors = "object cursor i01cur st\nobject list_cursor i01lcur st\nobject sort_cursor i01scur st\n"
                                    "object sort_list_cursor i01lcur st\n";
    // Each row's count cell at its right end: the icon cell "i01count" of the inventory's
    // rows (its count on a plate of its own, shown for goods, arrows and bolts), which the
    // inventory's script makes the rows' icon dialogs of.
    {
      int records = 0;
      for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
        if (at == 0 || menuLayout[at - 1] == '\n') ++records;
      }
      menuLayout += rect("i01numbg", 0, 4, 64, 36, "FF1C2230") +
                    "shape i01num Text i16:0 i16:4 i16:56 i16:36 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:9 u8:2 "
                    "i32:0 u32:255\n"
                    "dialog i01count n st 0 0 64 40 65535 65535 65535 65535 65535\n"
                    "object number_BG i01numbg st\nobject text_number i01num st\n";
      for (int r = 0; r < 4; ++r) {
        menuLayout += "shape i01cnt" + std::to_string(r) + " Dialog i16:528 i16:" + std::to_string(200 + 44 * r) +
                      " i16:592 i16:" + std::to_string(240 + 44 * r) + " u16:" + std::to_string(records) +
                      " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
      }
    }
    menuLayout += rect("i01cur", 100, 200, 600, 240, kListCursorBar) + rect("i01scur", 100, 200, 600, 240, "5060A0E0") +
                  "shape i01lcur Null i16:100 i16:200 i16:600 i16:240\n" + rect("i01tab", 100, 200, 104, 240, "FFFFFFFF") +
                  "dialog i01" + whole +
                  "object tab_select i01tab st\nobject repository_tab_select i01tab st\nobject repair_tab_select i01tab st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += rect("i01row" + n, 100, 200 + 44 * r, 600, 240 + 44 * r, "FF283040") + "object list" + n +
                    " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n + " st\nobject list_cursor" + n +
                    "_0 i01row" + n + " st\n";
    }
    menuLayout += listCursors;
    for (int r = 0; r < 4; ++r) menuLayout += "object list_set" + std::to_string(r) + " i01set" + std::to_string(r) + " st\n";
    for (int r = 0; r < 4; ++r) menuLayout += "object item_select" + std::to_string(r) + " i01cnt" + std::to_string(r) + " st\n";
    // (the cursor, the bar of the list's cursor, over the buttons and under the covers)
    menuLayout += rect("i01cmdcur", 640, 200, 760, 236, kListCursorBar) + rect("i01grey0", 640, 200, 760, 236, "80202020") +
                  rect("i01grey1", 770, 200, 890, 236, "80202020") + "dialog i01cmd" + whole;
    for (int c = 0; c < 4; ++c) {
      const std::string n = std::to_string(c);
      const int left = 640 + 130 * c;
      menuLayout += rect("i01cmd" + n, left, 200, left + 120, 236, "FF304050") + "object button0_" + n + " i01cmd" + n +
                    " st\nobject cursor" + n + "_0 i01cmd" + n + " st\n";
    }
    // Each command's name (in-game menu texts 101020 to 101023: use, discard, sort and
    // deposit), over the cursor's bar and under the grey covers.
    menuLayout += "object cursor i01cmdcur st\n";
    for (int c = 0; c < 4; ++c) {
      const int left = 640 + 130 * c;
      menuLayout += MenuRowName("i01cmdname" + std::to_string(c), left, 202, left + 120, 234, 10, 101020 + c) +
                    "object text_command" + std::to_string(c) + " i01cmdname" + std::to_string(c) + " st\n";
    }
    menuLayout += "object grayout_drop00 i01grey0 st\nobject grayout_drop01 i01grey1 st\n";
    // The storage box "c07": four rows with their cursor cells, the list cursors and over
    // each row its data row (the inventory's switcher "i01set", which the box's script
    // makes the rows' dialogs of); the box's title and its key guide and line help.
    menuLayout += MenuRowName("c07title", 100, 150, 600, 190, 8, kSampleStorageTitleText) +
                  "shape c07help Text i16:100 i16:380 i16:1180 i16:410 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 "
                  "u8:8 u8:0 i32:0 str:<?lineHelp?>\n"
                  "shape c07guide Text i16:100 i16:414 i16:1180 i16:444 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 "
                  "u8:8 u8:0 i32:0 str:<?keyGuide?>\n";
    menuLayout += "dialog c07" + whole +
                  "object tab_select i01tab st\nobject repository_tab_select i01tab st\nobject repair_tab_select i01tab st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object list" + n + " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n +
                    " st\nobject list_cursor" + n + "_0 i01row" + n + " st\n";
    }
    menuLayout += listCursors;
    for (int r = 0; r < 4; ++r) menuLayout += "object list_set" + std::to_string(r) + " i01set" + std::to_string(r) + " st\n";
    menuLayout += "object text_title c07title st\nobject text_help c07help st\nobject text_guide c07guide st\n";
    // The shops "s00" (buy), "s01" (repair) and "s06" (sell): four rows with their cursor cells
    // and the list cursors; the buy shop's header "s00hdr" with the soul and weight texts.
    // Over each of the buy shop's rows stands its data row: the switcher "s00set" holding
    // the ring and goods row "s00item" (the item's name and its price), which the shop's
    // script makes the rows' dialogs of.
    {
      auto recordCount = [&menuLayout] {
        int n = 0;
        for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
          if (at == 0 || menuLayout[at - 1] == '\n') ++n;
        }
        return n;
      };
      const std::string rowText = " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:0 u8:2 i32:0 u32:255\n";
      const int itemRecord = recordCount();
      menuLayout += "shape s00name Text i16:12 i16:6 i16:380 i16:36" + rowText +
                    "shape s00price Text i16:390 i16:6 i16:490 i16:36" + rowText +
                    "dialog s00item n st 0 0 500 40 65535 65535 65535 65535 65535\n"
                    "object text_param_name s00name st\nobject text_param_price s00price st\n";
      const int setRecord = recordCount();
      menuLayout += "shape s00kind Dialog i16:0 i16:0 i16:500 i16:40 u16:" + std::to_string(itemRecord) +
                    " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                    "dialog s00set n st 0 0 500 40 65535 65535 65535 65535 65535\nobject list_item s00kind st\n";
      for (int r = 0; r < 4; ++r) {
        menuLayout += "shape s00set" + std::to_string(r) + " Dialog i16:100 i16:" + std::to_string(200 + 44 * r) +
                      " i16:600 i16:" + std::to_string(240 + 44 * r) + " u16:" + std::to_string(setRecord) +
                      " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
      }
    }
    for (const char* shop : {"s00", "s01", "s06"}) {
      menuLayout += std::string("dialog ") + shop + whole +
                    "object tab_select i01tab st\nobject repository_tab_select i01tab st\nobject repair_tab_select i01tab st\n";
      for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r);
        menuLayout += "object list" + n + " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n +
                      " st\nobject list_cursor" + n + "_0 i01row" + n + " st\n";
      }
      menuLayout += listCursors;
      for (int r = 0; r < 4 && std::string(shop) == "s00"; ++r) {
        menuLayout += "object list_set" + std::to_string(r) + " s00set" + std::to_string(r) + " st\n";
      }
    }
    menuLayout += "dialog s00hdr" + whole + "object text_soul i02name st\nobject text_weight i02cap st\n";
    // The buy shop's tab strip "s00tabs" over its rows: the eight tabs (four of goods, the
    // weapons, the arrows and bolts, the armour, the rings), each a plate with its cursor
    // anchor and its cover while the merchant sells nothing of its kind, and the cursor, a
    // gold bar under the tab chosen.
    for (int t = 0; t < 8; ++t) {
      const std::string n = std::to_string(t), l = std::to_string(100 + 62 * t), r = std::to_string(154 + 62 * t);
      menuLayout += "shape s00tab" + n + " MonoRect i16:" + l + " i16:160 i16:" + r +
                    " i16:188 u8:1 pad:2 u8:1 i32:0 col:FF404860\nshape s00tabdim" + n + " MonoRect i16:" + l +
                    " i16:160 i16:" + r + " i16:188 u8:1 pad:2 u8:1 i32:0 col:C0000000\n";
    }
    menuLayout += "shape s00tabcur MonoRect i16:100 i16:188 i16:154 i16:194 u8:1 pad:2 u8:1 i32:0 col:FFE0C040\n"
                  "dialog s00tabs" + whole;
    for (int t = 0; t < 8; ++t) {
      const std::string n = std::to_string(t);
      menuLayout += "object tab_cursor0_" + n + " s00tab" + n + " st\nobject blackout" + n + " s00tabdim" + n + " st\n";
    }
    menuLayout += "object tab_cursor s00tabcur st\n";
    // The upgrade shop "s02": four rows with their cursor cells and the list cursors; its
    // summary panel "s02sum" with the soul, the cost and the first material's counts.
    menuLayout += "dialog s02" + whole +
                  "object cursor i01cur st\nobject list_cursor i01cur st\nobject repair_tab_select i01cur st\n";
    for (int r = 0; r < 4; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "object list" + n + " i01row" + n + " st\nobject cursor" + n + "_0 i01row" + n +
                    " st\nobject list_cursor" + n + "_0 i01row" + n + " st\n";
    }
    menuLayout += "dialog s02sum" + whole +
                  "object text_soul i02name st\nobject text_cost i02cap st\nobject text_param_item0 i02name st\n"
                  "object text i02cap st\nobject text_has_item0 i02name st\nobject text_item0 i02cap st\n";
    // The level-up screen: the frame "c01", a dark panel over the world and the HUD, and its
    // list "c01list": eight statistic rows down the left with their cursor cells, the
    // confirm row below them and the two cursors (see-through bars over the rows' plates,
    // under their words). Each row names its statistic (in-game menu texts 101101 to
    // 101108), the value the character has (the status tags "pcVitality" ...) and, between
    // the row's arrows, the value being set (the level-up tags "lvUpPcVitality" ...).
    // Beside the list: the level now and after, the souls held, the souls left after the
    // change and the souls the next level costs.
    menuLayout += rect("c01panel", 30, 60, 1250, 600, kPanelFrame) + "dialog c01" + whole + "object frame c01panel st\n";
    menuLayout += "dialog c01list" + whole;
    for (int r = 0; r < 8; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += rect("c01row" + n, 100, 120 + 40 * r, 780, 156 + 40 * r, "FF283040") + "object cursor0_" + n +
                    " c01row" + n + " st\n";
    }
    menuLayout += rect("c01ok", 100, 460, 780, 496, "FF304050") + "object cursor1_0 c01ok st\n";
    menuLayout += rect("c01cur", 100, 120, 780, 156, kListCursorBar) + "object cursor0 c01cur st\nobject cursor1 c01cur st\n";
    const char* const statTags[8] = {"Vitality", "Will", "Endur", "Strength", "Dexter", "Durability", "Intellect", "Force"};
    auto tagText = [](const std::string& id, int l, int t, int r, int b, int alignment, const std::string& tag) {
      return "shape " + id + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" + std::to_string(r) +
             " i16:" + std::to_string(b) + " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:" + std::to_string(alignment) +
             " u8:0 i32:0 str:<?" + tag + "?>\n";
    };
    for (int r = 0; r < 8; ++r) {
      const std::string n = std::to_string(r);
      const int top = 122 + 40 * r, bottom = 154 + 40 * r;
      menuLayout += MenuRowName("c01name" + n, 120, top, 400, bottom, 8, 101101 + r) +
                    tagText("c01now" + n, 400, top, 500, bottom, 9, std::string("pc") + statTags[r]) +
                    tagText("c01new" + n, 540, top, 740, bottom, 10, std::string("lvUpPc") + statTags[r]) +
                    "object text_name" + n + " c01name" + n + " st\nobject text_now" + n + " c01now" + n +
                    " st\nobject text_new" + n + " c01new" + n + " st\n";
    }
    menuLayout += MenuRowName("c01okname", 120, 462, 760, 494, 10, 101109) + "object text_confirm c01okname st\n";
    // Each statistic row's arrow pair round its new value: the option screens' arrow pair
    // record nested (its record number is known once the layout holds it: filled in below).
    for (int r = 0; r < 8; ++r) {
      const std::string n = std::to_string(r);
      menuLayout += "shape c01arrow" + n + " Dialog i16:520 i16:" + std::to_string(123 + 40 * r) + " i16:760 i16:" +
                    std::to_string(153 + 40 * r) + " u16:@C01ARROWS@ u8:0 u8:0 i32:0 col:FFFFFFFF\nobject arrow" + n +
                    "_0 c01arrow" + n + " st\n";
    }
    const char* const sideTags[4][2] = {{"pcLevel", "lvUpPcLevel"}, {"souls", nullptr}, {"lvUpAfterSouls", nullptr},
                                        {"lvUpCostSouls", nullptr}};
    for (int k = 0; k < 4; ++k) {
      const std::string n = std::to_string(k);
      const int top = 122 + 40 * k + (k > 0 ? 60 : 0), bottom = top + 32;
      menuLayout += rect("c01side" + n, 820, top - 2, 1180, bottom + 2, "FF283040") +
                    MenuRowName("c01sidename" + n, 840, top, 1020, bottom, 8, 101110 + k) +
                    tagText("c01sidenow" + n, 1020, top, 1080, bottom, 9, sideTags[k][0]) +
                    (sideTags[k][1] ? tagText("c01sidenew" + n, 1090, top, 1160, bottom, 9, sideTags[k][1]) : "") +
                    "object side" + n + " c01side" + n + " st\nobject text_side_name" + n + " c01sidename" + n +
                    " st\nobject text_side_now" + n + " c01sidenow" + n + " st\n" +
                    (sideTags[k][1] ? "object text_side_new" + n + " c01sidenew" + n + " st\n" : "");
    }
    // One value line "c01ref" under them: the caption of its value, the value the character
    // has (the status tag the line's value is: its first row's maximum HP) and the value
    // with one more point in the statistic under the cursor.
    menuLayout += rect("c01refplate", 820, 400, 1180, 436, "FF283040") +
                  "shape c01refcap Text i16:840 i16:402 i16:1020 i16:434 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 "
                  "u8:2 i32:0 u32:255\n" +
                  tagText("c01refnow", 1020, 402, 1080, 434, 9, "pcMaxHp") +
                  "shape c01refafter Text i16:1090 i16:402 i16:1160 i16:434 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:9 "
                  "u8:2 i32:0 u32:255\n" +
                  "dialog c01ref" + whole +
                  "object plate c01refplate st\nobject text_message c01refcap st\nobject text_now c01refnow st\n"
                  "object text_param_after c01refafter st\n";
    // The preview "c01page" (its values reach the layout through the level-up tags).
    menuLayout += "dialog c01page" + whole;
    // The spell-slot screen: the owner "c05" (its three views, the summary "R02-00" and
    // the holder "C05-00" of the list cursors' dialog "Ins_C05-00"), the spell list
    // "c05list" (four rows, each a row cell "C05_list_slot" with its icon cell, and the
    // caption) and the slot row "c05slot" (sixteen slot frames, each with its icon cell,
    // the cursor and the use line).
    {
      auto recordOf = [&](const std::string& name) {
        int n = 0;
        for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
          if (at != 0 && menuLayout[at - 1] != '\n') continue;
          if (menuLayout.compare(at + 7, name.size() + 1, name + " ") == 0) return n;
          ++n;
        }
        return n;
      };
      auto nest = [](const std::string& id, int l, int t, int r, int b, int dialog) {
        return "shape " + id + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
               std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
               " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
      };
      const int iconRecord = recordOf("button_item_select");
      const int first = recordOf("");  // the count so far: the next record's index
      const int cellRecord = first + 2, cursorsRecord = first + 3;
      menuLayout += nest("c05cursors", 100, 200, 600, 440, cursorsRecord) + "dialog c05" + whole +
                    "object C05-00 c05cursors st\nobject R02-00 i06cur st\nobject R02-03 i06cur st\n"
                    "object R02-04 i06cur st\n";
      menuLayout += "dialog c05list" + whole + "object caption i02cap st\nobject scrollbar_bg i06cur st\n";
      for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r);
        menuLayout += nest("c05row" + n, 100, 200 + 60 * r, 600, 250 + 60 * r, cellRecord);
        menuLayout += "object list" + n + " c05row" + n + " st\n";
      }
      menuLayout += nest("c05icon", 0, 0, 80, 50, iconRecord) + "dialog C05_list_slot n st 0 0 500 50 65535 65535 65535 65535 65535\n"
                    "object icon c05icon st\nobject text_param_name i02name st\nobject text_param_slot i02cap st\n"
                    "object text_param_magic_times i02cap st\n";
      menuLayout += "dialog Ins_C05-00 n st 0 0 500 240 65535 65535 65535 65535 65535\nobject list_cursor i06cur st\n"
                    "object cursor i06cur st\n";
      for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r);
        menuLayout += rect("c05cell" + n, 0, 60 * r, 500, 50 + 60 * r, "FF283040") + "object list_cursor0_" + n +
                      " c05cell" + n + " st\nobject cursor" + n + "_0 c05cell" + n + " st\n";
      }
      menuLayout += "dialog c05slot" + whole + "object cursor i06cur st\nobject text_slot_param i02cap st\n";
      for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i);
        const int left = 700 + 60 * (i % 8), top = 100 + 60 * (i / 8);
        menuLayout += nest("c05slot" + n, left, top, left + 50, top + 50, iconRecord) +
                      rect("c05frame" + n, left, top, left + 50, top + 50, "FF606060") + "object button" + n +
                      "_0 c05slot" + n + " st\nobject slot_frame" + n + " c05frame" + n + " st\nobject cursor" + n +
                      "_0 c05frame" + n + " st\n";
      }
    }
    // The ring and goods panel "r02item" of the list's second page (name and caption).
    menuLayout += "dialog r02item" + whole + "object text_param_name i02name st\nobject text_param_caption i02cap st\n";
    // The status panel beside the grid: the twelve frames of the attunement slots.
    menuLayout += "dialog r02" + whole;
    for (int n = 0; n < 12; ++n) {
      const std::string k = std::to_string(n);
      menuLayout += rect("r02frame" + k, 700 + 40 * (n % 6), 200 + 40 * (n / 6), 732 + 40 * (n % 6),
                         232 + 40 * (n / 6), "FF606060") +
                    "object icon_frame0_" + k + " r02frame" + k + " st\n";
    }
    // The icon atlas of the sample's equipment (the menu-rectangle variant has its own,
    // with these icons among its others): the two weapons' icons, cells of the first
    // texture.
    if (g_variant != SampleVariant::kMenuRectangle) {
      menuLayout += "shape i02icon1 Sprite i16:0 i16:0 i16:0 i16:0 i16:64 i16:0 i16:96 i16:32 u16:0 u8:0 u8:0 i32:0 "
                    "col:00FFFFFF\n"
                    "shape i02icon2 Sprite i16:0 i16:0 i16:0 i16:0 i16:0 i16:32 i16:32 i16:64 u16:0 u8:0 u8:0 i32:0 "
                    "col:00FFFFFF\n" + SampleIconAtlasShapes() +
                    "dialog DIALOG_\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x80\xE3\x82\xA4"
                    "\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0" + whole +
                    "object EquIcon_2101 i02icon1 st\nobject EquIcon_2102 i02icon2 st\n" + SampleIconAtlasObjects();
    }
    for (const char* scene : {"R00_open_menutab", "R00_close_menutab", "R00_open_menu", "R00_close_menu",
                              "R10_exchange_open", "R10_exchange_close", "I06_open", "I06_close",
                              "I02_open_menu", "I02_close_menu", "I02_open_list", "I02_close_list",
                              "I01_open_menu", "I01_close_menu", "C08_open", "C08_close", "F07_open", "F07_close",
                              "T04_open", "T04_close", "T10_open", "T10_close", "C05_open", "C05_close"}) {
      menuLayout += std::string("scene ") + scene + " 10\n";
    }
  }
  // The option screens, each a column of rows down the left, each row's name on its plate
  // (tools/sampledata/SampleOptionLabels) and its value right of it: the environment options
  // "r01" (fifteen rows, the values as texts), the brightness "t07" (its slider's value,
  // OK and defaults, with its open and close scenes), the key configuration "r13" (ten
  // binding rows, exit and defaults), the PC display settings "r14" (five rows, OK and
  // defaults, the refresh row's cover) and the sound options "r12" (three volume bars, OK
  // and defaults); each with its cursor, a bar over the row it is on.
  {
    const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
    const std::string text = OptionValueText();
    // The cursor takes the rectangle of the row it is on: a gold light over the row's
    // plate, under the row's words.
    auto rows = [&](const std::string& dialog, int count, bool values) {
      std::string out = "shape " + dialog + "cur MonoRect i16:60 i16:100 i16:64 i16:130 u8:1 pad:2 u8:1 i32:0 col:70E0B040\n";
      // The game options stand on a dark panel: opened in play from the system menu, they
      // cover the start menu's tab row and help lines and the HUD under them.
      const bool panel = dialog == "r01";
      if (panel) out += "shape " + dialog + "panel MonoRect i16:30 i16:30 i16:1250 i16:700 u8:1 pad:2 u8:1 i32:0 col:" +
                        std::string(kPanelFrame) + "\n";
      for (int r = 0; r < count; ++r) {
        const std::string n = std::to_string(r), top = std::to_string(100 + 36 * r), bottom = std::to_string(130 + 36 * r);
        out += "shape " + dialog + "row" + n + " MonoRect i16:60 i16:" + top + " i16:460 i16:" + bottom +
               " u8:1 pad:2 u8:1 i32:0 col:FF283040\n";
        if (values) out += "shape " + dialog + "val" + n + " Text i16:488 i16:" + top + " i16:700 i16:" + bottom + text;
      }
      out += "dialog " + dialog + whole;
      if (panel) out += "object frame " + dialog + "panel st\n";
      for (int r = 0; r < count; ++r) out += "object cursor" + std::to_string(r) + "_0 " + dialog + "row" + std::to_string(r) + " st\n";
      out += "object cursor " + dialog + "cur st\n";
      for (int r = 0; values && r < count; ++r) {
        out += "object button" + std::to_string(r) + "_0 " + dialog + "val" + std::to_string(r) + " st\n";
      }
      return out;
    };
    int arrowRecord = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++arrowRecord;
    }
    menuLayout += OptionArrowPairRecord();
    for (std::size_t at = 0; (at = menuLayout.find("@C01ARROWS@", at)) != std::string::npos;) {
      menuLayout.replace(at, 11, std::to_string(arrowRecord));
    }
    menuLayout += rows("r01", 15, true) + EnvOptionLabels();
    menuLayout += EnvOptionGaugeLayout(arrowRecord);
    menuLayout += rows("t07", 3, false) + BrightnessLabels() + "shape t07val Text i16:488 i16:100 i16:700 i16:130" + text +
                  "object button0_0 t07val st\nshape t07arrow Dialog i16:470 i16:100 i16:710 i16:130 u16:" +
                  std::to_string(arrowRecord) + " u8:0 u8:0 i32:0 col:FFFFFFFF\nobject arrow0_0 t07arrow st\n" +
                  "scene T07_open 6\nscene T07_close 6\n";
    menuLayout += rows("r13", 12, false) + KeyOptionLabels();
    menuLayout += KeyOptionHelperLayout();
    menuLayout += rows("r14", 7, false) + PcOptionLabels();
    menuLayout += PcOptionHelperLayout();
    int soundRecord = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++soundRecord;
    }
    menuLayout += SoundOptionBarShapes() + rows("r12", 5, false) + SoundOptionBarObjects() + SoundOptionLabels();
    // The sound options' frame "r12frame": the screen nested whole in "sound" and the
    // defaults row's note "R12-01" under it.
    menuLayout += "shape r12nest Dialog i16:0 i16:0 i16:1280 i16:720 u16:" + std::to_string(soundRecord) +
                  " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                  "shape r12note MonoRect i16:60 i16:560 i16:460 i16:576 u8:1 pad:2 u8:1 i32:0 col:FF6070A0\n"
                  "dialog r12frame" + whole + "object sound r12nest st\nobject R12-01 r12note st\n";
  }
  {
    int records = 0;
    for (std::size_t at = 0; (at = menuLayout.find("dialog ", at)) != std::string::npos; at += 7) {
      if (at == 0 || menuLayout[at - 1] == '\n') ++records;
    }
    menuLayout += SampleMessageRatingLayout(records);
  }
  // The loading screen "e00" of the common "NowLoading" system, which loads this layout
  // under the name "E00_00" (the one the menu user textures hand the loading picture to,
  // under key 1000): a dark plate over the screen, the picture (a sprite of that key's
  // texture, in the middle) and, low on the plate, the tip: the tip item's name and its
  // caption (message tags 400 and 401).
  menuLayout +=
      "shape e00plate MonoRect i16:0 i16:0 i16:1280 i16:720 u8:1 pad:2 u8:1 i32:0 col:FF0A0A10\n"
      "shape e00picture Sprite i16:" + std::to_string(kLoadingPictureAt[0]) + " i16:" +
      std::to_string(kLoadingPictureAt[1]) + " i16:" + std::to_string(kLoadingPictureAt[2]) + " i16:" +
      std::to_string(kLoadingPictureAt[3]) + " i16:0 i16:0 i16:" + std::to_string(kLoadingPictureSize[0]) + " i16:" +
      std::to_string(kLoadingPictureSize[1]) + " u16:1000 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape e00name Text i16:200 i16:540 i16:1080 i16:580 u8:24 u8:0 u16:0 i32:0 col:FFF0D890 u16:5 u8:8 u8:0 i32:0 "
      "str:<?loadHintName?>\n"
      "shape e00caption Text i16:200 i16:590 i16:1080 i16:630 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 u8:0 "
      "i32:0 str:<?loadHintCaption?>\n"
      "dialog e00 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object plate e00plate st\nobject picture e00picture st\nobject tip_name e00name st\n"
      "object tip_caption e00caption st\n";
  const std::pair<const char16_t*, std::string> layouts[] = {
      {u"/menu/fade.drb.dcx",
       "shape plate MonoRect i16:0 i16:0 i16:1280 i16:720 u8:1 pad:2 u8:1 i32:0 col:00000000\n"
       "control st Static\n"
       "dialog fade plate st 0 0 1280 720 0 0 0 0 0\n"},
      {u"/menu/menu.drb.dcx", menuLayout}};
  for (const auto& [name, text] : layouts) {
    const MenuLayoutResult layout = WriteMenuLayout(text);
    if (!layout.ok) return Fail(error, "the menu layout: " + layout.error);
    std::string dcx;
    if (!InContainer(std::string(layout.bytes.begin(), layout.bytes.end()), dcx, error)) return false;
    files.push_back({1, name, dcx});
  }
  if (!AddSampleMovieDisplay(files, error)) return false;
  return true;
}

}  // namespace gwtools::sampledata

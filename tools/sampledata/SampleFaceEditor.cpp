#include "tools/sampledata/SampleFaceEditor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

namespace {

constexpr int kMenuOtherBank = 77;
// The main screen's row names (menu-other bank), after the character sheet's.
constexpr std::uint32_t kMainRowNames = 139020;

// The detail editor's pages in the order of the face's parameters: the page's message id,
// the part it belongs to, its first parameter id and count, and its first row name's id.
struct Page {
  std::uint32_t id;
  int part, first, count;
  std::uint32_t firstName;
};
constexpr Page kPages[] = {
    {135210, 0, 0, 7, 136000},  {135211, 0, 7, 7, 136100},  {135230, 1, 14, 7, 136200}, {135250, 2, 21, 3, 136300},
    {135251, 2, 24, 7, 136400}, {135270, 3, 31, 7, 136500}, {135271, 3, 38, 6, 136600}, {135290, 4, 44, 7, 136700},
    {135291, 4, 51, 4, 136800}, {135310, 5, 55, 6, 136900}, {135330, 6, 61, 6, 137000}, {135331, 6, 67, 6, 137100},
    {135332, 6, 73, 3, 137200}, {135350, 7, 76, 7, 137300}, {135351, 7, 83, 4, 137400}, {135352, 7, 87, 6, 137500},
    {135208, 8, 93, 3, 137600},
};
const char* const kParts[9] = {"Face", "Brow", "Forehead", "Eyes", "Nose", "Cheeks", "Mouth", "Jaw", "Hair colour"};

// A text in the 20-point font, left and in the middle of its rectangle: a message of the
// menu-other bank, or one the dialog writes.
std::string FaceBox(const std::string& shape, int l, int t, int r, int b) {
  return "shape " + shape + " Text i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
         std::to_string(r) + " i16:" + std::to_string(b) + " u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:5 u8:8 ";
}
std::string FaceMessage(const std::string& shape, int l, int t, int r, int b, std::uint32_t message) {
  return FaceBox(shape, l, t, r, b) + "u8:1 i32:0 u32:" + std::to_string(kMenuOtherBank) + " u32:" + std::to_string(message) +
         "\n";
}
std::string FaceWritten(const std::string& shape, int l, int t, int r, int b) {
  return FaceBox(shape, l, t, r, b) + "u8:2 i32:0 u32:255\n";
}
std::string FaceRect(const std::string& shape, const char* kind, int l, int t, int r, int b, const char* colour = nullptr) {
  std::string s = "shape " + shape + " " + kind + " i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
                  std::to_string(r) + " i16:" + std::to_string(b);
  if (colour) s += std::string(" u8:1 pad:2 u8:1 i32:0 col:") + colour;
  return s + "\n";
}
std::string FaceNested(const std::string& shape, int l, int t, int r, int b, int dialog) {
  return "shape " + shape + " Dialog i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
         std::to_string(r) + " i16:" + std::to_string(b) + " u16:" + std::to_string(dialog) +
         " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
}
std::string FaceObject(const std::string& name, const std::string& shape) { return "object " + name + " " + shape + " st\n"; }

// The shapes of the face the editor's screens show on the right (the menu's face model's
// texture) and of their gold cursor; each screen's objects name them.
std::string FaceScreenPicture(const std::string& prefix) {
  return "shape " + prefix + "face Sprite i16:790 i16:100 i16:1230 i16:540 i16:0 i16:0 i16:512 i16:512 u16:2 u8:0 u8:0 "
         "i32:0 col:FFFFFFFF\n";
}

// A screen's row r: its grey plate from x 100 to 760 at 80 + 50 r, and the target
// "cursor<r>_0" round it that the gold cursor takes.
std::string FaceRow(const std::string& prefix, int r) {
  const std::string n = std::to_string(r);
  const int top = 80 + 50 * r;
  return FaceRect(prefix + "row" + n, "MonoRect", 100, top, 760, top + 30, "FF505060") +
         FaceRect(prefix + "cur" + n, "Null", 80, top - 4, 780, top + 34) + FaceObject("plate" + n, prefix + "row" + n) +
         FaceObject("cursor" + n + "_0", prefix + "cur" + n);
}
std::string FaceCursor(const std::string& prefix) {
  return FaceRect(prefix + "cursor", "MonoRect", 80, 76, 780, 114, "FFE0C040");
}

}  // namespace

std::string FaceEditorLayout(int firstDialog) {
  const int slider = firstDialog + 1, item = firstDialog + 4;
  std::string out;
  // The main screen: ten rows under their names; rows 2 to 5 hold the sliders
  // ("T03_slider00" to "03"), rows 0, 6 and 7 the base face, hairstyle and colour the
  // dialog writes.
  out += FaceCursor("t03") + FaceScreenPicture("t03") + "dialog t03_faceedit n st 0 0 1280 720 65535 65535 65535 65535 65535\n" +
         FaceObject("cursor", "t03cursor") + FaceObject("SYSTEX_MENU_FACE", "t03face");
  for (int r = 0; r <= 10; ++r) {
    const std::string n = std::to_string(r);
    const int top = 80 + 50 * r;
    out += FaceRow("t03", r);
    if (r < 10) out += FaceMessage("t03name" + n, 112, top, 268, top + 30, kMainRowNames + r) + FaceObject("name" + n, "t03name" + n);
    if (r >= 2 && r <= 5) {
      out += FaceNested("t03sl" + n, 272, top, 592, top + 30, slider) + FaceObject("T03_slider0" + std::to_string(r - 2), "t03sl" + n);
    }
  }
  const int valued[3] = {0, 6, 7};
  for (int k = 0; k < 3; ++k) {
    const int top = 80 + 50 * valued[k];
    out += FaceWritten("t03base" + std::to_string(k), 280, top, 750, top + 30) +
           FaceObject("text_base" + std::to_string(k), "t03base" + std::to_string(k));
  }
  // The slider: its knob "slider", a light bar, on its dark track "move".
  out += FaceRect("t03track", "MonoRect", 0, 12, 320, 18, "FF202028") + FaceRect("t03knob", "MonoRect", 0, 2, 16, 28, "FFF0F0F0") +
         "dialog T03_slider n st 0 0 320 30 65535 65535 65535 65535 65535\n" + FaceObject("move", "t03track") +
         FaceObject("slider", "t03knob");
  // The part list: the nine parts' names on their rows.
  out += FaceCursor("t03p") + FaceScreenPicture("t03p") + "dialog t03_partlist n st 0 0 1280 720 65535 65535 65535 65535 65535\n" +
         FaceObject("cursor", "t03pcursor") + FaceObject("SYSTEX_MENU_FACE", "t03pface");
  for (int r = 0; r < 9; ++r) {
    const std::string n = std::to_string(r);
    const int top = 80 + 50 * r;
    out += FaceRow("t03p", r) + FaceMessage("t03pname" + n, 112, top, 750, top + 30, 135200 + r) +
           FaceObject("name" + n, "t03pname" + n);
  }
  // The detail editor: the part's caption above, its page on row 0 (with the marker
  // "arrow0_0" at its end while the part has pages to turn), and seven parameter rows
  // ("list0" to "list6"), each a row "T03_list_item"; the rows' "arrow<r>_0" targets.
  out += FaceCursor("t03d") + FaceScreenPicture("t03d") + FaceWritten("t03dcaption", 100, 30, 760, 66) +
         FaceWritten("t03dtab", 112, 80, 700, 110) + FaceRect("t03darrow", "MonoRect", 728, 86, 750, 104, "FFE0C040") +
         "dialog t03_detail n st 0 0 1280 720 65535 65535 65535 65535 65535\n" + FaceObject("cursor", "t03dcursor") +
         FaceObject("SYSTEX_MENU_FACE", "t03dface") + FaceObject("text_caption", "t03dcaption");
  for (int r = 0; r <= 7; ++r) {
    const std::string n = std::to_string(r);
    const int top = 80 + 50 * r;
    out += FaceRow("t03d", r);
    if (r >= 1) {
      out += FaceRect("t03dar" + n, "Null", 100, top, 760, top + 30) + FaceObject("arrow" + n + "_0", "t03dar" + n) +
             FaceNested("t03dlist" + n, 100, top, 760, top + 30, item) + FaceObject("list" + std::to_string(r - 1), "t03dlist" + n);
    }
  }
  out += FaceObject("text_tab", "t03dtab") + FaceObject("arrow0_0", "t03darrow");
  // A parameter row: its caption, the low end's label, the slider and the high end's label.
  out += FaceWritten("t03icap", 12, 0, 190, 30) + FaceWritten("t03imin", 194, 0, 266, 30) + FaceNested("t03isl", 270, 0, 590, 30, slider) +
         FaceWritten("t03imax", 596, 0, 660, 30) +
         "dialog T03_list_item n st 0 0 660 30 65535 65535 65535 65535 65535\n" + FaceObject("text", "t03icap") +
         FaceObject("text_min", "t03imin") + FaceObject("T03_slider", "t03isl") + FaceObject("text_max", "t03imax");
  return out;
}

std::string FaceEditorScript() {
  // The detail editor's name, which the part list finds it by.
  const std::string detail = "\"DIALOG_\\u8A73\\u7D30\\u7DE8\\u96C6\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  // Once the face-generation step asks for the editor (menu state 37 = 1) its three
  // screens open (the part list and the detail editor hidden); the main screen is set up,
  // shown and asked for its return (its fade in from black, then 37 = 2). Its detailed
  // edit row (37 = 3) hands the pad to the part list, whose part (4) opens the detail
  // editor; leaving the detail editor (3) goes back to the part list, leaving the part
  // list (2) to the main screen. A cancel from the main screen (5) finishes the editing
  // (its fade, then 37 = 0), and the screens go.
  return "project \"t03-00\"\nmap 0\ninitial fload\n"
         "state fload 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go floaded\n"
         "state fwait 1\ngo fasked\n"
         "state fopening 2\n"
         "entry External 1 : \"faceedit\" , \"t03_faceedit\" , -1 , \"ZarnMenuDlgFaceEdit\"\n"
         "entry External 1 : \"faceparts\" , \"t03_partlist\" , -1 , \"ZarnMenuDlgFaceEditDetailList\"\n"
         "entry External 1 : " + detail + " , \"t03_detail\" , -1 , \"ZarnMenuDlgFaceEditSetDetail\"\n"
         "go fopened\n"
         "state fsetup 3\n"
         "entry External 3 : \"faceparts\" , 0\n"
         "entry External 20 : \"faceparts\" , 0\n"
         "entry External 3 : " + detail + " , 0\n"
         "entry External 20 : " + detail + " , 0\n"
         "entry External 7 : \"faceedit\" , 1004 , 0\n"
         "entry External 3 : \"faceedit\" , 1\n"
         "entry External 20 : \"faceedit\" , 1\n"
         "entry External 7 : \"faceedit\" , 1016 , 0\n"
         "go fcancelled\ngo fdetailing\n"
         "state ffinish 4\n"
         "entry External 20 : \"faceedit\" , 0\n"
         "entry External 7 : \"faceedit\" , 1016 , 1\n"
         "go ffinished\n"
         "state fclose 5\n"
         "entry External 4 : \"faceedit\" , 0 , 1\n"
         "entry External 4 : \"faceparts\" , 0 , 1\n"
         "entry External 4 : " + detail + " , 0 , 1\n"
         "go fclosed\n"
         "state fmain 6\n"
         "entry External 3 : \"faceparts\" , 0\n"
         "entry External 20 : \"faceparts\" , 0\n"
         "entry External 3 : \"faceedit\" , 1\n"
         "entry External 20 : \"faceedit\" , 1\n"
         "go fcancelled\ngo fdetailing\n"
         "state fparts 7\n"
         "entry External 3 : \"faceedit\" , 0\n"
         "entry External 20 : \"faceedit\" , 0\n"
         "entry External 3 : " + detail + " , 0\n"
         "entry External 20 : " + detail + " , 0\n"
         "entry External 3 : \"faceparts\" , 1\n"
         "entry External 20 : \"faceparts\" , 1\n"
         "go fpartsleft\ngo fpartopened\n"
         "state fdetail 8\n"
         "entry External 3 : \"faceparts\" , 0\n"
         "entry External 20 : \"faceparts\" , 0\n"
         "entry External 3 : " + detail + " , 1\n"
         "entry External 20 : " + detail + " , 1\n"
         "go fdetailleft\n"
         "transition floaded fwait\nwhen 1\n"
         "transition fasked fopening\nwhen 1004 37 env1 1 ==\n"
         "transition fopened fsetup\nwhen 5 \"faceedit\" env1 !=0\n"
         "transition fcancelled ffinish\nwhen 1004 37 env1 5 ==\n"
         "transition fdetailing fparts\nwhen 1004 37 env1 3 ==\n"
         "transition fpartsleft fmain\nwhen 1004 37 env1 2 ==\n"
         "transition fpartopened fdetail\nwhen 1004 37 env1 4 ==\n"
         "transition fdetailleft fparts\nwhen 1004 37 env1 3 ==\n"
         "transition ffinished fclose\nwhen 1004 37 env1 ==0\n"
         "transition fclosed fwait\nwhen 1\n";
}

void AddFaceEditorTexts(paramgen::MsgBankFile& menuOther) {
  const char* const rows[10] = {"Base face", "Random face", "Likeness", "Age",     "Gender",
                                "Shape",     "Hairstyle",   "Hair colour", "Restore", "Detailed edit"};
  for (std::uint32_t r = 0; r < 10; ++r) menuOther.entries.push_back({kMainRowNames + r, true, rows[r]});
  for (std::uint32_t p = 0; p < 9; ++p) menuOther.entries.push_back({135200 + p, true, kParts[p]});
  // Each page named by its part and its place among the part's pages; each row by an
  // aspect of the part, with the ends of its slider; the colour rows by their channel.
  const char* const aspects[7] = {"size", "width", "height", "depth", "angle", "spacing", "position"};
  const char* const ends[7][2] = {{"Small", "Large"}, {"Narrow", "Wide"}, {"Low", "High"},      {"Shallow", "Deep"},
                                  {"Down", "Up"},     {"Close", "Apart"}, {"Back", "Forward"}};
  const char* const channels[3] = {"Red", "Green", "Blue"};
  for (const Page& page : kPages) {
    int pages = 0, place = 0;
    for (const Page& other : kPages) {
      if (other.part != page.part) continue;
      ++pages;
      if (other.id <= page.id) ++place;
    }
    // The part of a single page (the hair colour's first page is its caption's message
    // too) keeps the part's name.
    if (pages > 1) {
      menuOther.entries.push_back(
          {page.id, true, std::string(kParts[page.part]) + " " + std::to_string(place) + " of " + std::to_string(pages)});
    } else if (page.id != 135208) {
      menuOther.entries.push_back({page.id, true, kParts[page.part]});
    }
    const std::uint32_t step = page.id == 135208 ? 1 : 10;
    for (int k = 0; k < page.count; ++k) {
      const int id = page.first + k;
      const std::uint32_t name = page.firstName + step * static_cast<std::uint32_t>(k);
      const bool colour = (id >= 35 && id <= 37) || id >= 93;
      if (colour) {
        menuOther.entries.push_back({name, true, channels[(id - (id >= 93 ? 93 : 35)) % 3]});
        continue;
      }
      const int a = (id + page.part) % 7;
      std::string caption = std::string(kParts[page.part]) + " " + aspects[a];
      menuOther.entries.push_back({name, true, caption});
      menuOther.entries.push_back({name + 1, true, ends[a][0]});
      menuOther.entries.push_back({name + 2, true, ends[a][1]});
    }
  }
}

}  // namespace gwtools

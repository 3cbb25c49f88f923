#include "tools/sampledata/SampleMessageRating.h"

#include "tools/sampledata/SampleWriterParts.h"

namespace gwtools::sampledata {

namespace {

// "DIALOG_T05配置ダイアログ" and "DIALOG_F14配置ダイアログ" as the scripts write them.
const std::string kScriptPlacementTail = "\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
// ... and as the layout does.
const std::string kLayoutPlacementTail = "\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";

// A dialog made when its state reaches `asked`, activated and asked to open (1016 0) once
// it exists, asked to close (1016 1) when the state reaches `closing`, and removed with its
// placement dialog once the state is back at 0.
std::string StateDialogScript(const std::string& project, const std::string& loadMenu, const std::string& name,
                              const std::string& data, const std::string& className, const std::string& placement,
                              int state, int asked, int closing) {
  const std::string watched = std::to_string(state);
  return "project \"" + project + "\"\nmap 0\ninitial load\n"
         "state load 0\n" + loadMenu + "go loaded\n"
         "state idle 1\ngo asked\n"
         "state open 2\n"
         "entry External 1 : " + placement + " , " + placement + " , -1 , \"\"\n"
         "entry External 1 : \"" + name + "\" , \"" + data + "\" , -1 , \"" + className + "\"\n"
         "go opened\n"
         "state shown 3\n"
         "entry External 7 : \"" + name + "\" , 1004 , 0\n"
         "entry External 20 : \"" + name + "\" , 1\n"
         "entry External 7 : \"" + name + "\" , 1016 , 0\n"
         "go toclose\ngo lost\n"
         "state closing 4\n"
         "entry External 7 : \"" + name + "\" , 1016 , 1\n"
         "go done\n"
         "state gone 5\n"
         "entry External 7 : \"" + name + "\" , 1005 , 0\n"
         "entry External 4 : \"" + name + "\" , 0 , 1\n"
         "entry External 4 : " + placement + " , 0 , 1\n"
         "go back\n"
         "transition loaded idle\nwhen 1\n"
         "transition asked open\nwhen 1004 " + watched + " env1 " + std::to_string(asked) + " ==\n"
         "transition opened shown\nwhen 5 \"" + name + "\" env1 !=0\n"
         "transition toclose closing\nwhen 1004 " + watched + " env1 " + std::to_string(closing) + " ==\n"
         "transition lost gone\nwhen 1004 " + watched + " env1 ==0\n"
         "transition done gone\nwhen 1004 " + watched + " env1 ==0\n"
         "transition back idle\nwhen 1\n";
}

std::string Rect(const std::string& id, int l, int t, int r, int b, const char* colour) {
  return "shape " + id + " MonoRect i16:" + std::to_string(l) + " i16:" + std::to_string(t) + " i16:" +
         std::to_string(r) + " i16:" + std::to_string(b) + " u8:1 pad:2 u8:1 i32:0 col:" + colour + "\n";
}

}  // namespace

std::string SampleMessageDisplayScript(const std::string& loadMenu) {
  return StateDialogScript("t05-00", loadMenu, "MsgDisp", "t05", "ZarnMenuDlgBloodMsgDisplay",
                           "\"DIALOG_T05" + kScriptPlacementTail, 31, 1, 3);
}

std::string SampleMessageRatingScript(const std::string& loadMenu) {
  return StateDialogScript("f14-00", loadMenu, "MsgAssess", "f14", "ZarnMenuDlgBloodMsgAssess",
                           "\"DIALOG_F14" + kScriptPlacementTail, 51, 2, 4);
}

std::string SampleMessageRatingLayout(int recordsBefore) {
  const std::string whole = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  // The message's plate "message" (its first record here): the message in the 24-point
  // row across the band, nested in both placement dialogs, where the display and the
  // rating make it the message's detail.
  const int plateRecord = recordsBefore;  // (records count from 0)
  std::string out = "shape t05text Text i16:270 i16:545 i16:1010 i16:615 u8:24 u8:0 u16:0 i32:0 col:FFFFFFFF u16:7 "
                    "u8:0 u8:2 i32:0 u32:255\n"
                    "shape t05plate Dialog i16:0 i16:0 i16:1280 i16:720 u16:" + std::to_string(plateRecord) +
                    " u8:0 u8:0 i32:0 col:FFFFFFFF\n"
                    "dialog message" + whole + "object text_param_message t05text st\n";
  // The display: a dark band across the lower screen where the message stands.
  out += Rect("t05band", 240, 520, 1040, 640, "C0101418") + "dialog t05" + whole + "object band t05band st\n" +
         "dialog DIALOG_T05" + kLayoutPlacementTail + whole + "object frame t05band st\nobject message t05plate st\n";
  // The rating: three cells side by side (good, bad, leave) and the cursor, the
  // see-through bar the rating moves onto the chosen cell, over the cells.
  out += Rect("f14cur", 420, 560, 560, 596, kListCursorBar);
  const char* const colours[3] = {"FF406050", "FF604040", "FF404858"};
  for (int i = 0; i < 3; ++i) out += Rect("f14cell" + std::to_string(i), 420 + 150 * i, 560, 560 + 150 * i, 596, colours[i]);
  out += "dialog f14" + whole;
  for (int i = 0; i < 3; ++i) out += "object cursor_button0_" + std::to_string(i) + " f14cell" + std::to_string(i) + " st\n";
  out += "object cursor f14cur st\n";
  out += "dialog DIALOG_F14" + kLayoutPlacementTail + whole + "object frame f14cell0 st\nobject message t05plate st\n";
  return out;
}

}  // namespace gwtools::sampledata

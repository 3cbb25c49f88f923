// The sample's menu scripts: the projects of the title, common and in-game menu steps' sections.
#include "tools/sampledata/SampleWriterParts.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>
#include <utility>

#include "tools/archive/ArchiveWriter.h"
#include "tools/sampledata/SampleIcons.h"
#include "tools/sampledata/SampleMessageRating.h"
#include "tools/sampledata/SampleFaceEditor.h"
#include "tools/sampledata/SampleMovieDisplay.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace gwtools::sampledata {

// The menu scripts of the sign display ("f05-00", menu state 32) and the assessment
// ("f08-00", state 33): the dialog is made when its state asks for it (1), activated once
// it exists, and removed with its placement dialog once the state is back at 0.
std::string OnlineStateMenuScript(const std::string& project, const std::string& loadMenu, const std::string& name,
                                  const std::string& data, const std::string& className, const std::string& placement,
                                  int state, const std::string& teardown) {
  const std::string watched = std::to_string(state);
  return "project \"" + project + "\"\nmap 0\ninitial load\n"
         "state load 0\n" + loadMenu + "go loaded\n"
         "state idle 1\ngo asked\n"
         "state open 2\n"
         "entry External 1 : " + placement + " , " + placement + " , -1 , \"\"\n"
         "entry External 1 : \"" + name + "\" , \"" + data + "\" , -1 , \"" + className + "\"\n"
         "go opened\n"
         "state shown 3\n"
         "entry External 20 : \"" + name + "\" , 1\n"
         "go done\n"
         "state gone 4\n" + teardown +
         "entry External 4 : \"" + name + "\" , 0 , 1\n"
         "entry External 4 : " + placement + " , 0 , 1\n"
         "go back\n"
         "transition loaded idle\nwhen 1\n"
         "transition asked open\nwhen 1004 " + watched + " env1 1 ==\n"
         "transition opened shown\nwhen 5 \"" + name + "\" env1 !=0\n"
         "transition done gone\nwhen 1004 " + watched + " env1 ==0\n"
         "transition back idle\nwhen 1\n";
}

bool BuildSampleMenuScripts(std::vector<SampleFile>& files, std::string* error) {
  // The menu scripts of the title, common and in-game menu steps' sections
  // ("menuesd_dlc:/<section>.menuesdbnd"), each a project the steps start by name on their
  // menu systems: the common step's "fade" loads the fade layout and opens its plate; the
  // title's "bg" and the in-game "f20" stay idle; the title's logo "t08-00" ends the logo
  // screen as soon as the flow shows it. The menu-rectangle variant's "r12-00"
  // opens the dialog "rect" of the menu layout.
  std::vector<std::pair<std::u16string, std::string>> common = {
      {u"fade",
       "project \"fade\"\nmap 0\nstate open 0\n"
       "entry External 18 : \"fade\" , \"menu:/fade.drb\" , \"\"\n"
       "entry External 17 : \"fade\"\n"
       "entry External 1 : \"fade\" , \"fade\" , -1 , \"ZarnMenuDlgFadePlate\"\n"}};
  // The general message dialog's script: once a dialog is requested (menu state 17) it
  // opens the owner, makes each nested box a general dialog of its type, shows the one
  // requested and plays the opening; on an answer (21) the closing; once the owner has
  // cleared state 17 (or a caller or a dismiss did) it closes the owner.
  std::string general =
      "project \"r03-00\"\nmap 0\ninitial load\n"
      "state load 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"general\" , \"general\" , -1 , \"ZarnMenuDlgGeneralOwner\"\n"
      "go opened\n"
      "state shown 3\n"
      // A message or question stands over the screen that asks it.
      "entry External 28 : \"general\"\n";
  for (int type = 1; type <= 10; ++type) {
    const std::string t = std::to_string(type);
    general += "entry External 29 : \"general\" , \"type" + t + "\" , \"genbox\" , \"gen" + t +
               "\" , \"ZarnMenuDlgGeneral\"\n" + "entry External 7 : \"gen" + t + "\" , 1004 , " + t + "\n";
  }
  general +=
      "entry External 7 : \"general\" , 8015 , 0\n"
      "entry External 7 : \"general\" , 8016 , 0\n"
      "entry External 7 : \"general\" , 1016 , 0\n"
      "go answered\ngo dropped\n"
      "state closing 4\n"
      "entry External 7 : \"general\" , 1016 , 1\n"
      "go closed\n"
      "state gone 5\n"
      "entry External 4 : \"general\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 17 env1 !=0\n"
      "transition opened shown\nwhen 5 \"general\" env1 !=0\n"
      "transition answered closing\nwhen 1004 17 env1 21 ==\n"
      "transition dropped gone\nwhen 1004 17 env1 ==0\n"
      "transition closed gone\nwhen 1004 17 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  common.push_back({u"r03-00", general});
  // The captions of movies and talk, over everything.
  // The contents help, opened while menu state 67 is set: made, asked to open and reading
  // the pad; back at 0 it goes.
  common.push_back({u"r05-00",
                    "project \"r05-00\"\nmap 0\ninitial load\n"
                    "state load 0\n"
                    "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                    "entry External 17 : \"menu\"\n"
                    "go loaded\n"
                    "state idle 1\ngo asked\n"
                    "state open 2\n"
                    "entry External 1 : \"ContentsHelp\" , \"r05\" , -1 , \"ZarnMenuDlgContentsHelp\"\n"
                    "go opened\n"
                    "state shown 3\n"
                    "entry External 7 : \"ContentsHelp\" , 1016 , 0\n"
                    "entry External 20 : \"ContentsHelp\" , 1\n"
                    "go closed\n"
                    "state gone 4\n"
                    "entry External 4 : \"ContentsHelp\" , 0 , 1\n"
                    "go back\n"
                    "transition loaded idle\nwhen 1\n"
                    "transition asked open\nwhen 1004 67 env1 !=0\n"
                    "transition opened shown\nwhen 5 \"ContentsHelp\" env1 !=0\n"
                    "transition closed gone\nwhen 1004 67 env1 ==0\n"
                    "transition back idle\nwhen 1\n"});
  // The loading screen (the menu layout loaded as "E00_00", which takes the loading
  // picture): its
  // dialog opens once the menu manager opens the loading screen
  // (the now-loading state, menu value 1007, at 1) and closes once the screen has faded
  // out (4); closing it sets the state back to 0. The dialog names the tips.
  common.push_back({u"e00-00",
                    "project \"e00-00\"\nmap 0\ninitial load\n"
                    "state load 0\n"
                    "entry External 18 : \"E00_00\" , \"menu:/menu.drb\" , \"\"\n"
                    "entry External 17 : \"E00_00\"\n"
                    "go loaded\n"
                    "state idle 1\ngo asked\n"
                    "state open 2\n"
                    "entry External 1 : \"NowLoading\" , \"e00\" , -1 , \"ZarnMenuDlgNowLoading\"\n"
                    "go opened\n"
                    "state shown 3\ngo closed\n"
                    "state gone 4\n"
                    "entry External 4 : \"NowLoading\" , 0 , 1\n"
                    "go back\n"
                    "transition loaded idle\nwhen 1\n"
                    "transition asked open\nwhen 1007 env0 1 ==\n"
                    "transition opened shown\nwhen 5 \"NowLoading\" env1 !=0\n"
                    "transition closed gone\nwhen 1007 env0 4 ==\n"
                    "transition back idle\nwhen 1\n"});
  common.push_back({u"f24-00",
                    "project \"f24-00\"\nmap 0\nstate open 0\n"
                    "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                    "entry External 17 : \"menu\"\n"
                    "entry External 1 : \"caption\" , \"f24_caption\" , -1 , \"ZarnMenuDlgCaption\"\n"});
  // It also opens the button group "buttons" as a "ZarnMenuDlgButtonGroup" and, once it
  // is open, gives it its 2 x 3 grid, menu state 480 for its decisions and activates it;
  // and opens a yes/no box (focused once open) under the key guide and the one-line help,
  // writing their id 41000 every frame.
  if (g_variant == SampleVariant::kMenuRectangle) {
    common.push_back({u"r12-00",
                      "project \"r12-00\"\nmap 0\nstate open 0\n"
                      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                      "entry External 17 : \"menu\"\n"
                      "entry External 1 : \"rect\" , \"rect\" , -1 , \"\"\n"
                      "entry External 1 : \"buttons\" , \"buttons\" , -1 , \"ZarnMenuDlgButtonGroup\"\n"
                      "entry External 1 : \"yesno\" , \"yesno\" , -1 , \"ZarnMenuDlgYesNoMsgbox\"\n"
                      "entry External 1 : \"keyguide\" , \"keyguide\" , -1 , \"ZarnMenuDlgKeyGuide\"\n"
                      "entry External 1 : \"linehelp\" , \"linehelp\" , -1 , \"ZarnMenuDlgOneLineHelp\"\n"
                      "go opened\n"
                      "state ready 1\n"
                      "entry External 7 : \"buttons\" , 3004 , 2\n"
                      "entry External 7 : \"buttons\" , 3005 , 3\n"
                      "entry External 7 : \"buttons\" , 3006 , 480\n"
                      "entry External 20 : \"buttons\" , 1\n"
                      "entry External 2 : \"yesno\" , 1\n"
                      "while External 1004 : 79 , 41000\n"
                      "while External 1004 : 78 , 41000\n"
                      "transition opened ready\n"
                      "when 5 \"buttons\" env1 !=0\n"});
    // The environment option's system holds the news ticker, the slider, the arrows and the
    // item icon over the icon atlas: each fresh press of right (menu input 145) moves the slider on by a
    // third of its range, 0, 33, 66, 99, the arrows show the ways left (right only at 0,
    // both between, left only at the end) and the icon shows icon 7, 42, then the icon 3
    // the atlas lacks and no icon (-1).
    std::string slider =
        "project \"r01-00\"\nmap 0\nstate open 0\n"
        "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
        "entry External 17 : \"menu\"\n"
        "entry External 1 : \"slider\" , \"slider\" , -1 , \"ZarnMenuDlgSlider\"\n"
        "entry External 1 : \"arrows\" , \"arrows\" , -1 , \"ZarnMenuDlgArrowShow\"\n"
        "entry External 1 : \"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , "
        "\"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , -1 , \"\"\n"
        "entry External 1 : \"icons\" , \"icons\" , -1 , \"\"\n"
        "entry External 1 : \"ticker\" , \"ticker\" , -1 , \"\"\n"
        "go opened\n";
    const int steps[4] = {0, 33, 66, 99};
    const int modes[4] = {2, 1, 1, 3};
    const int icons[4] = {7, 42, 3, -1};
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      slider += "state at" + n + " " + std::to_string(1 + 2 * i) + "\n" +
                "entry External 7 : \"slider\" , 8072 , " + std::to_string(steps[i]) + "\n" +
                "entry External 7 : \"arrows\" , 7110 , " + std::to_string(modes[i]) + "\n" +
                "entry External 14 : \"icons\" , \"icon\" , 5000 , " + std::to_string(icons[i]) + "\n";
      if (i == 3) break;
      slider += "go released" + n + "\nstate wait" + n + " " + std::to_string(2 + 2 * i) + "\ngo pressed" + n + "\n";
    }
    slider += "transition opened at0\nwhen 5 \"icons\" env1 !=0\n";
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      slider += "transition released" + n + " wait" + n + "\nwhen 2 \"\" 145 env2 ==0\n" + "transition pressed" + n +
                " at" + std::to_string(i + 1) + "\nwhen 2 \"\" 145 env2 !=0\n";
    }
    common.push_back({u"r01-00", slider});
  }
  // The option screens' scripts (the common step's "Env Option", "Disp Option", "Key
  // Option", "PC Option" and the unnamed system). Each opens its dialog once its menu
  // state shows it opened (the environment options 19 at 15, the brightness 59 at 1, the
  // key configuration 176 at 1, the PC display settings 177 at 1), shows and activates
  // it, sets it up and asks for the opening; a leaving state asks for the closing (19 at
  // 14, 59 at 3, 176 at 3, 177 at 5), the questions' states ask for them (19 at 12 and
  // 17, 59 at 5, 176 at 4 and 5, 177 at 4 and 6) with the dialog deaf to the keys
  // while it is up (the keys answer the question only), and wait for the active state
  // again, which gives the dialog its keys back;
  // back at 0 the dialog is torn down and goes. The sound options,
  // which nothing in the game opens, open when a script sets 66 to 1 and go at 5 or 6.
  {
    const std::string load =
        "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\nentry External 17 : \"menu\"\n";
    struct Question {
      int state, value;
    };
    struct Helper {
      std::string name, data, className;
      // A helper that only lends its layout (the row arrows' record) opens hidden.
      bool shown = true;
    };
    auto optionScript = [&](const std::string& project, const std::string& name, const std::string& data,
                            const std::string& className, int state, int opened, int active, int leaving,
                            std::vector<Question> questions, std::vector<Helper> helpers = {}) {
      // The helper dialogs open before the dialog (its set-up looks for them), are shown
      // with it (those that only lend their layout stay hidden) and go with it. Shown, the
      // screen comes to the front of the dialogs: above the start menu it was opened from
      // and the HUD, which were made after its first opening at the title.
      std::string opens, shows, closes;
      for (const Helper& h : helpers) {
        opens += "entry External 1 : \"" + h.name + "\" , \"" + h.data + "\" , -1 , \"" + h.className + "\"\n";
        if (h.shown) shows += "entry External 3 : \"" + h.name + "\" , 1\nentry External 28 : \"" + h.name + "\"\n";
        closes += "entry External 4 : \"" + h.name + "\" , 0 , 1\n";
      }
      const std::string st = std::to_string(state);
      std::string out = "project \"" + project + "\"\nmap 0\ninitial load\nstate load 0\n" + load + "go loaded\n" +
                        "state idle 1\ngo asked\nstate open 2\n" + opens + "entry External 1 : \"" + name + "\" , \"" + data +
                        "\" , -1 , \"" + className + "\"\ngo opened\n" + "state shown 3\n" + shows + "entry External 3 : \"" + name +
                        "\" , 1\nentry External 28 : \"" + name + "\"\nentry External 20 : \"" + name + "\" , 1\nentry External 7 : \"" + name +
                        "\" , 1004 , 0\nentry External 7 : \"" + name + "\" , 1016 , 0\ngo ready\n" +
                        "state waiting 4\ngo leaving\ngo dropped\n";
      for (std::size_t q = 0; q < questions.size(); ++q) out += "go ask" + std::to_string(q) + "\n";
      out += "state closing 5\nentry External 7 : \"" + name + "\" , 1016 , 1\ngo closed\n";
      for (std::size_t q = 0; q < questions.size(); ++q) {
        const std::string n = std::to_string(q);
        out += "state asking" + n + " " + std::to_string(6 + q) + "\nentry External 20 : \"" + name +
               "\" , 0\nentry External 7 : \"" + name + "\" , 1017 , " + std::to_string(questions[q].value) +
               "\ngo answered" + n + "\ngo gone" + n + "\n";
        out += "state resume" + n + " " + std::to_string(7 + questions.size() + q) + "\nentry External 20 : \"" + name +
               "\" , 1\ngo resumed" + n + "\n";
      }
      out += "state gone " + std::to_string(6 + questions.size()) + "\nentry External 7 : \"" + name + "\" , 1005 , 0\nentry External 4 : \"" + name +
             "\" , 0 , 1\n" + closes + "go back\n" + "transition loaded idle\nwhen 1\n" + "transition asked open\nwhen 1004 " + st +
             " env1 " + std::to_string(opened) + " ==\n" + "transition opened shown\nwhen 5 \"" + name +
             "\" env1 !=0\n" + "transition ready waiting\nwhen 1\n" + "transition leaving closing\nwhen 1004 " + st +
             " env1 " + std::to_string(leaving) + " ==\n" + "transition dropped gone\nwhen 1004 " + st + " env1 ==0\n" +
             "transition closed gone\nwhen 1004 " + st + " env1 ==0\n";
      for (std::size_t q = 0; q < questions.size(); ++q) {
        const std::string n = std::to_string(q);
        out += "transition ask" + n + " asking" + n + "\nwhen 1004 " + st + " env1 " + std::to_string(questions[q].state) +
               " ==\n" + "transition answered" + n + " resume" + n + "\nwhen 1004 " + st + " env1 " +
               std::to_string(active) + " ==\n" + "transition gone" + n + " closing\nwhen 1004 " + st + " env1 " +
               std::to_string(leaving) + " ==\n" + "transition resumed" + n + " waiting\nwhen 1\n";
      }
      out += "transition back idle\nwhen 1\n";
      return out;
    };
    common.push_back({u"t07-00", optionScript("t07-00", "DispOption", "t07", "ZarnMenuDlgDispOption", 59, 1, 2, 3,
                                               {{5, 1}})});
    // The key configuration's page strip and notes, the PC display settings' notes.
    common.push_back({u"r13-00", optionScript("r13-00", "KeyOption", "r13", "ZarnMenuDlgKeyOption", 176, 1, 2, 3,
                                               {{4, 0}, {5, 1}},
                                               {{"Ins_tab_select", "r13tabs", "ZarnMenuDlgEquipListTab"},
                                                {"DIALOG_R13\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0", "r13help", ""}})});
    common.push_back({u"r14-00", optionScript("r14-00", "PcOption", "r14", "ZarnMenuDlgPcOption", 177, 1, 2, 5,
                                               {{4, 1}, {6, 0}},
                                               {{"DIALOG_R14\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0", "r14help", ""}})});
    if (g_variant != SampleVariant::kMenuRectangle) {
      common.push_back({u"r01-00", optionScript("r01-00", "EnvOption", "r01", "ZarnMenuDlgEnvOption", 19, 15, 11, 14,
                                                 {{12, 0}, {17, 2}},
                                                 {{"DIALOG_Option\\u9078\\u629E\\u30E1\\u30CB\\u30E5\\u30FC", "r01gauges", "", false}})});
      // The sound options open inside their frame, whose note the dialog shows on its
      // defaults row; closing the frame takes the dialog with it.
      common.push_back({u"r12-00",
                        "project \"r12-00\"\nmap 0\ninitial load\nstate load 0\n" + load + "go loaded\n" +
                            "state idle 1\ngo asked\nstate open 2\n"
                            "entry External 1 : \"SoundOptionFrame\" , \"r12frame\" , -1 , \"\"\n"
                            "entry External 29 : \"SoundOptionFrame\" , \"sound\" , \"r12\" , \"SoundOption\" , "
                            "\"ZarnMenuDlgSoundOption\"\n"
                            "entry External 3 : \"SoundOptionFrame\" , 1\n"
                            "entry External 3 : \"SoundOption\" , 1\nentry External 20 : \"SoundOption\" , 1\n"
                            "entry External 7 : \"SoundOption\" , 1004 , 0\nentry External 1004 : 66 , 2\n"
                            "go left\ngo switched\n"
                            "state gone 3\nentry External 7 : \"SoundOption\" , 1005 , 0\n"
                            "entry External 4 : \"SoundOptionFrame\" , 0 , 1\nentry External 1004 : 66 , 0\ngo back\n"
                            "transition loaded idle\nwhen 1\n"
                            "transition asked open\nwhen 1004 66 env1 1 ==\n"
                            "transition left gone\nwhen 1004 66 env1 5 ==\n"
                            "transition switched gone\nwhen 1004 66 env1 6 ==\n"
                            "transition back idle\nwhen 1\n"});
    }
  }
  // "r08-00": the autosave icon, open from the start; its icon dialog is named for the
  // save icon's animation.
  common.push_back({u"r08-00", "project \"r08-00\"\nmap 0\nstate open 0\n" + std::string(
                                   "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
                                   "entry External 17 : \"menu\"\n"
                                   "entry External 1 : \"SaveIcon\" , \"r08\" , -1 , \"ZarnMenuDlgSaveIcon\"\n"
                                   "go opened\n"
                                   "state shown 1\n"
                                   "entry External 29 : \"SaveIcon\" , \"F20_autosave_icon\" , \"F20_autosave_icon\" , "
                                   "\"Ins_F20_autosave_icon\" , \"\"\n"
                                   "transition opened shown\nwhen 5 \"SaveIcon\" env1 !=0\n")});
  // The in-game HUD: "f20" opens the root (which makes the other HUD dialogs inside it)
  // and activates the six shortcut boxes, which read their switch buttons; "f21-00" opens
  // the floating gauges' host and gives each of its seven gauges its player index.
  std::string hudScript =
      "project \"f20\"\nmap 0\nstate open 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "entry External 1 : \"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , "
      "\"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , -1 , \"\"\n"
      "entry External 1 : \"PCGauge\" , \"f20\" , -1 , \"ZarnMenuDlgPCGauge\"\n"
      "go opened\n"
      "state shown 1\n";
  for (const char* cut : {"magic", "item", "arms_l", "arms_r", "arrow_l", "arrow_r"}) {
    hudScript += std::string("entry External 20 : \"Ins_F20-00_") + cut + "\" , 1\n";
  }
  // The four resistance-gauge bars, made in their objects of the root and set up.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    hudScript += "entry External 29 : \"PCGauge\" , \"F20_state_abnormal_bar_" + n +
                 "\" , \"F20_abnormal_bar\" , \"Ins_F20_abnormal_bar_" + n + "\" , \"ZarnMenuDlgResistGauge\"\n" +
                 "entry External 7 : \"Ins_F20_abnormal_bar_" + n + "\" , 1004 , 0\n";
  }
  // Then the root follows the HUD value (menu state 0, which the world sets from the HUD
  // option every frame): hidden while it is 0, shown again once it is not.
  hudScript += "go hide\nstate hidden 2\nentry External 3 : \"PCGauge\" , 0\ngo unhide\n"
               "state visible 3\nentry External 3 : \"PCGauge\" , 1\ngo hide\n";
  hudScript += "transition opened shown\nwhen 5 \"PCGauge\" env1 !=0\n"
               "transition hide hidden\nwhen 1004 0 env1 ==0\n"
               "transition unhide visible\nwhen 1004 0 env1 !=0\n";
  std::string floatingScript =
      "project \"f21-00\"\nmap 0\nstate open 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "entry External 1 : \"floating\" , \"floating\" , -1 , \"\"\n"
      "go opened\n"
      "state shown 1\n";
  for (int i = 0; i < 7; ++i) {
    const std::string n = std::to_string(i);
    floatingScript += "entry External 29 : \"floating\" , \"gauge" + n + "\" , \"f21-00\" , \"Ins_f21-00_" + n +
                      "\" , \"ZarnMenuDlgFloatingPCGauge\"\n" + "entry External 7 : \"Ins_f21-00_" + n + "\" , 1004 , " +
                      n + "\n";
  }
  floatingScript += "transition opened shown\nwhen 5 \"floating\" env1 !=0\n";
  // The item-get display: "f25-00" opens the dialog and makes its eight plates, and
  // opens the line of an event's gift (its icon object set up).
  std::string itemGetScript =
      "project \"f25-00\"\nmap 0\nstate open 0\n"
      "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
      "entry External 17 : \"menu\"\n"
      "entry External 1 : \"ItemGet\" , \"f25-00\" , -1 , \"ZarnMenuDlgItemGet\"\n"
      "entry External 1 : \"DIALOG_\\u30A2\\u30A4\\u30C6\\u30E0\\u5165\\u624B\" , \"f25_gift\" , -1 , "
      "\"ZarnMenuDlgGetItem\"\n"
      "go opened\n"
      "state shown 1\n"
      "entry External 7 : \"DIALOG_\\u30A2\\u30A4\\u30C6\\u30E0\\u5165\\u624B\" , 1004 , 0\n";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    itemGetScript += "entry External 29 : \"ItemGet\" , \"F25_item" + n + "\" , \"F25_plate\" , \"Ins_F25_item" + n +
                     "\" , \"ZarnMenuDlgItemGetPlate\"\n";
  }
  itemGetScript += "transition opened shown\nwhen 5 \"ItemGet\" env1 !=0\n";
  // The messages of play. "f04-00" opens the talk window, shown while a talk line is up
  // (menu state 9 at 4), and the talk's choice menu while the talk asks for it (state 9 at
  // 1): four rows, set up and activated, then opened; once the player has answered (state
  // 9 neither 1 nor 2) it is torn down and closed.
  const std::string loadMenu = "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\nentry External 17 : \"menu\"\n";
  const std::string talkScript =
      "project \"f04-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"talk\" , \"f04_talk\" , -1 , \"ZarnMenuDlgTalk\"\n"
      "go loaded\n"
      "state watch 1\n"
      "entry External 7 : \"talk\" , 1002 , 9\nentry External 7 : \"talk\" , 1003 , 4\n"
      "go watched\n"
      "state idle 2\ngo asked\n"
      "state open 3\n"
      "entry External 1 : \"talklist\" , \"f04_list\" , -1 , \"ZarnMenuDlgTalkMsgbox\"\n"
      "go opened\n"
      "state shown 4\n"
      "entry External 7 : \"talklist\" , 3001 , 1\nentry External 7 : \"talklist\" , 3000 , 4\n"
      "entry External 7 : \"talklist\" , 1004 , 0\nentry External 20 : \"talklist\" , 1\n"
      "entry External 7 : \"talklist\" , 1016 , 0\n"
      "go answered\n"
      "state closing 5\n"
      "entry External 7 : \"talklist\" , 1005 , 0\nentry External 4 : \"talklist\" , 0 , 1\n"
      "go back\n"
      "transition loaded watch\nwhen 5 \"talk\" env1 !=0\n"
      "transition watched idle\nwhen 1\n"
      "transition asked open\nwhen 1004 9 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"talklist\" env1 !=0\n"
      "transition answered closing\nwhen 1004 9 env1 1 != 1004 9 env1 2 != &&\n"
      "transition back idle\nwhen 1\n";
  // "f23-00": the text effect with the map name inside its map-name object; a queued kind
  // (menu state 53) is opened, closed once the effect says it may (state 94), and the
  // kind is cleared for the next.
  const std::string textEffectScript =
      "project \"f23-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"te\" , \"f23_te\" , -1 , \"ZarnMenuDlgTextEffect\"\n"
      "go loaded\n"
      "state setup 1\n"
      "entry External 29 : \"te\" , \"F23_MapName\" , \"f23_mapname\" , \"Ins_F23_MapName\" , \"ZarnMenuDlgTE_MapName\"\n"
      "entry External 7 : \"te\" , 1004 , 0\n"
      "go ready\n"
      "state idle 2\ngo kind\n"
      "state showing 3\nentry External 7 : \"te\" , 1006 , 0\ngo shown\n"
      "state closing 4\nentry External 7 : \"te\" , 1005 , 0\ngo closed\n"
      "state gone 5\nentry External 1004 : 53 , 0\ngo back\n"
      "transition loaded setup\nwhen 5 \"te\" env1 !=0\n"
      "transition ready idle\nwhen 1\n"
      "transition kind showing\nwhen 1004 53 env1 !=0\n"
      "transition shown closing\nwhen 1004 94 env1 1 ==\n"
      "transition closed gone\nwhen 1\n"
      "transition back idle\nwhen 1\n";
  // "f22-00": the recall panel, shown while a recall notice is up (menu state 54).
  const std::string recallScript =
      "project \"f22-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"recall\" , \"f22_recall\" , -1 , \"ZarnMenuDlgRecall\"\n"
      "go loaded\n"
      "state hidden 1\nentry External 3 : \"recall\" , 0\ngo raised\n"
      "state shown 2\nentry External 3 : \"recall\" , 1\ngo lowered\n"
      "transition loaded hidden\nwhen 5 \"recall\" env1 !=0\n"
      "transition raised shown\nwhen 1004 54 env1 !=0\n"
      "transition lowered hidden\nwhen 1004 54 env1 ==0\n";
  // "f16-00": the briefing, opened on its request (menu state 56 at 1), shown and activated
  // (so that it reads the pad); once the player dismissed it (3) it closes, and it goes
  // when the state is back at 0.
  const std::string briefingScript =
      "project \"f16-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\nentry External 1 : \"briefing\" , \"f16_briefing\" , -1 , \"ZarnMenuDlgBriefing\"\ngo opened\n"
      "state shown 3\nentry External 7 : \"briefing\" , 1016 , 0\nentry External 20 : \"briefing\" , 1\ngo dismissed\n"
      "state closing 4\nentry External 7 : \"briefing\" , 1016 , 1\ngo closed\n"
      "state gone 5\nentry External 4 : \"briefing\" , 0 , 1\ngo back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 56 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"briefing\" env1 !=0\n"
      "transition dismissed closing\nwhen 1004 56 env1 3 ==\n"
      "transition closed gone\nwhen 1004 56 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f03-00": the information box and the map-action prompt (its key-guide line
  // allowed). The box's title line and body are made with it; once the
  // menu has chosen an info request with lines or text (menu state 35 at 1) it shows and
  // reads the pad; the player's answer (35 at 5 or 6) hides it, releases the request and
  // clears the mode for the next.
  const std::string infoScript =
      "project \"f03-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu +
      "entry External 1 : \"info\" , \"f10_info\" , -1 , \"ZarnMenuDlgInfo\"\n"
      "entry External 1 : \"mapaction\" , \"f03_action\" , -1 , \"\"\n"
      "go loaded\n"
      "state setup 1\n"
      "entry External 29 : \"mapaction\" , \"F03_action\" , \"F03_action_prompt\" , \"Ins_F03_action\" , "
      "\"ZarnMenuDlgMapAction\"\n"
      "entry External 7 : \"Ins_F03_action\" , 1004 , 1\n"
      "entry External 29 : \"info\" , \"title\" , \"F10_LineSet\" , \"Ins_Title_LineSet\" , \"ZarnMenuDlgInfoLineSet\"\n"
      "entry External 7 : \"Ins_Title_LineSet\" , 1004 , 0\n"
      "entry External 29 : \"info\" , \"body\" , \"F10_MultiLine\" , \"Ins_F10_MultiLine\" , \"ZarnMenuDlgInfoMultiLine\"\n"
      "entry External 7 : \"Ins_F10_MultiLine\" , 3000 , 3\nentry External 7 : \"Ins_F10_MultiLine\" , 1004 , 0\n"
      "entry External 7 : \"info\" , 3000 , 3\nentry External 7 : \"info\" , 1004 , 0\n"
      "entry External 3 : \"info\" , 0\n"
      "go ready\n"
      "state idle 2\ngo asked\n"
      "state shown 3\n"
      "entry External 1004 : 160 , 0\nentry External 3 : \"info\" , 1\nentry External 7 : \"info\" , 1006 , 0\n"
      "entry External 20 : \"info\" , 1\n"
      "go answered\n"
      "state closing 4\n"
      "entry External 20 : \"info\" , 0\nentry External 3 : \"info\" , 0\nentry External 7 : \"info\" , 1005 , 0\n"
      "entry External 1004 : 35 , 0\n"
      "go back\n"
      "transition loaded setup\nwhen 5 \"info\" env1 !=0\n"
      "transition ready idle\nwhen 1\n"
      "transition asked shown\nwhen 1004 35 env1 1 ==\n"
      "transition answered closing\nwhen 1004 35 env1 5 == 1004 35 env1 6 == ||\n"
      "transition back idle\nwhen 1\n";
  // "r00-00": the start menu. Once the world asks for it (menu state 8 at 7) it opens the
  // placement dialog, the tab row (activated, so that it reads the menu input) and the
  // frames: the back plate (its closing state 62 set back to 0) and the title tab. The
  // plate, which no screen keeps alive yet, closes itself after its idle frames and is
  // taken away; once the menu has closed (state 8 back at 0) everything goes.
  const std::string placementName =
      "\"DIALOG_\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string startMenuScript =
      "project \"r00-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + placementName + " , " + placementName + " , -1 , \"\"\n"
      "entry External 1004 : 62 , 0\n"
      "entry External 1 : \"backplate\" , \"backplate\" , -1 , \"ZarnMenuDlgCommonBackPlate\"\n"
      "entry External 1 : \"commontab\" , \"commontab\" , -1 , \"ZarnMenuDlgCommonTab\"\n"
      "entry External 1 : \"StartTab\" , \"r00\" , -1 , \"ZarnMenuDlgStartTab\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 20 : \"StartTab\" , 1\n"
      "go plateidle\ngo closedfirst\n"
      "state plategone 4\n"
      "entry External 4 : \"backplate\" , 0 , 1\n"
      "go closed\n"
      "state closing 5\n"
      "entry External 4 : \"StartTab\" , 0 , 1\n"
      "entry External 4 : \"commontab\" , 0 , 1\n"
      "entry External 4 : \"backplate\" , 0 , 1\n"
      "entry External 4 : " + placementName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 8 env1 7 ==\n"
      "transition opened shown\nwhen 5 \"StartTab\" env1 !=0\n"
      "transition plateidle plategone\nwhen 1004 62 env1 2 ==\n"
      "transition closedfirst closing\nwhen 1004 8 env1 ==0\n"
      "transition closed closing\nwhen 1004 8 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "i06-00": the system menu, opened once the start menu hands its tab over (menu state
  // 42 at 1): set up, asked to open and activated; a row handed over or a cancel (3) closes
  // it, the quit row (4) asks the quit question, and it goes once state 42 is back at 0.
  const std::string systemMenuScript =
      "project \"i06-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"System\" , \"i06\" , -1 , \"ZarnMenuDlgSystem\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"System\" , 1004 , 0\n"
      "entry External 7 : \"System\" , 1016 , 0\n"
      "entry External 20 : \"System\" , 1\n"
      "go ready\n"
      "state waiting 4\ngo handed\ngo quitting\ngo dropped\n"
      "state asking 5\n"
      "entry External 7 : \"System\" , 1017 , 0\n"
      "go listed\ngo answered\n"
      "state closing 6\n"
      "entry External 7 : \"System\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 7 : \"System\" , 1005 , 0\n"
      "entry External 4 : \"System\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 42 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"System\" env1 !=0\n"
      "transition ready waiting\nwhen 1\n"
      "transition handed closing\nwhen 1004 42 env1 3 ==\n"
      "transition quitting asking\nwhen 1004 42 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 42 env1 ==0\n"
      "transition listed waiting\nwhen 1004 42 env1 2 ==\n"
      "transition answered gone\nwhen 1004 42 env1 ==0\n"
      "transition closed gone\nwhen 1004 42 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f07-00": the sub menu, asked for by menu state 27 at 1: its placement dialog and the
  // list, set up, asked to open and activated; a choice or cancel (3) asks for the close,
  // and it goes once state 27 is back at 0 (also when a message screen took over).
  const std::string composeName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u8868\\u793A\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string categoryName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u30AB\\u30C6\\u30B4\\u30EA\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string templateName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u672C\\u6587\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string wordName = "\"DIALOG_\\u30E1\\u30C3\\u30BB\\u30FC\\u30B8\\u633F\\u5165\\u6587\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string frameName = "\"DIALOG_T04\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string subPlacementName = "\"DIALOG_F07\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string subMenuScript =
      "project \"f07-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + subPlacementName + " , " + subPlacementName + " , -1 , \"\"\n"
      "entry External 1 : \"SubMenu\" , \"f07\" , -1 , \"ZarnMenuDlgSubMenu\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"SubMenu\" , 1004 , 0\n"
      "entry External 7 : \"SubMenu\" , 1016 , 0\n"
      "entry External 20 : \"SubMenu\" , 1\n"
      "go chosen\ngo dropped\n"
      "state closing 4\n"
      "entry External 7 : \"SubMenu\" , 1016 , 1\n"
      "go closed\n"
      "state gone 5\n"
      "entry External 7 : \"SubMenu\" , 1005 , 0\n"
      "entry External 4 : \"SubMenu\" , 0 , 1\n"
      "entry External 4 : " + subPlacementName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 27 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"SubMenu\" env1 !=0\n"
      "transition chosen closing\nwhen 1004 27 env1 3 ==\n"
      "transition dropped gone\nwhen 1004 27 env1 ==0\n"
      "transition closed gone\nwhen 1004 27 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "t04-00": composing a written message, opened by the composition scene (menu state
  // 18) at 1: the frame, the confirmation, the preview and the three lists (five rows,
  // kinds 0 category, 1 template, 2 word), set up, and the opening asked for. Each step
  // shows and activates its list (2 templates, 3 categories, 4 words); the confirmation
  // (5) asks the preview for its yes/no; the end (6) asks for the close, and everything
  // goes once the scene is back at 0.
  std::string composeLists;
  {
    // Each from its own layout: the categories' column 1, the templates' 0, the words' 2.
    const std::string lists[3] = {categoryName, templateName, wordName};
    const char* const layouts[3] = {"t04list1", "t04list0", "t04list2"};
    for (int k = 0; k < 3; ++k) {
      composeLists += "entry External 1 : " + lists[k] + " , \"" + layouts[k] + "\" , -1 , \"ZarnMenuDlgBloodMsgList\"\n";
    }
  }
  std::string composeSetup;
  {
    const std::string lists[3] = {categoryName, templateName, wordName};
    for (int k = 0; k < 3; ++k) {
      composeSetup += "entry External 7 : " + lists[k] + " , 3000 , 5\n" + "entry External 7 : " + lists[k] +
                      " , 3001 , 1\n" + "entry External 7 : " + lists[k] + " , 1009 , " + std::to_string(k) + "\n" +
                      "entry External 7 : " + lists[k] + " , 1004 , 0\n" + "entry External 3 : " + lists[k] +
                      " , " + (k == 1 ? "1" : "0") + "\n" + "entry External 20 : " + lists[k] + " , 0\n";
    }
  }
  auto step = [&](bool category, bool templates, bool words) {
    return "entry External 3 : " + categoryName + " , " + (category ? "1" : "0") + "\n" +
           "entry External 20 : " + categoryName + " , " + (category ? "1" : "0") + "\n" +
           "entry External 20 : " + templateName + " , " + (templates ? "1" : "0") + "\n" +
           "entry External 3 : " + wordName + " , " + (words ? "1" : "0") + "\n" +
           "entry External 20 : " + wordName + " , " + (words ? "1" : "0") + "\n";
  };
  const std::string composeScript =
      "project \"t04-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + frameName + " , " + frameName + " , -1 , \"\"\n"
      "entry External 1 : \"Ins_yesno\" , \"t04yesno\" , -1 , \"\"\n"
      "entry External 1 : " + composeName + " , \"t04\" , -1 , \"ZarnMenuDlgBloodMsg\"\n" + composeLists +
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : " + composeName + " , 1004 , 0\n" + composeSetup +
      "entry External 7 : " + composeName + " , 1016 , 0\n"
      "entry External 20 : " + composeName + " , 1\n"
      "go totemplates\ngo lost\n"
      "state templates 4\n" + step(false, true, false) +
      "go tocategories\ngo toconfirm\ngo finished\ngo lost2\n"
      "state categories 5\n" + step(true, false, false) +
      "go towords\ngo backtemplates\ngo lost3\n"
      "state words 6\n" + step(true, false, true) +
      "go toconfirm2\ngo backcategories\ngo lost4\n"
      "state confirm 7\n" + step(false, false, false) +
      "entry External 7 : " + composeName + " , 1017 , 0\n"
      "go finished2\ngo backwords\ngo backtemplates2\ngo lost5\n"
      "state finishing 8\n" + step(false, false, false) +
      "entry External 7 : " + composeName + " , 1016 , 1\n"
      "go closed\n"
      "state gone 9\n"
      "entry External 7 : " + composeName + " , 1005 , 0\n"
      "entry External 4 : " + categoryName + " , 0 , 1\n"
      "entry External 4 : " + templateName + " , 0 , 1\n"
      "entry External 4 : " + wordName + " , 0 , 1\n"
      "entry External 4 : " + composeName + " , 0 , 1\n"
      "entry External 4 : \"Ins_yesno\" , 0 , 1\n"
      "entry External 4 : " + frameName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 18 env1 1 ==\n"
      "transition opened shown\nwhen 5 " + composeName + " env1 !=0\n"
      "transition totemplates templates\nwhen 1004 18 env1 2 ==\n"
      "transition lost gone\nwhen 1004 18 env1 ==0\n"
      "transition tocategories categories\nwhen 1004 18 env1 3 ==\n"
      "transition toconfirm confirm\nwhen 1004 18 env1 5 ==\n"
      "transition finished finishing\nwhen 1004 18 env1 6 ==\n"
      "transition lost2 gone\nwhen 1004 18 env1 ==0\n"
      "transition towords words\nwhen 1004 18 env1 4 ==\n"
      "transition backtemplates templates\nwhen 1004 18 env1 2 ==\n"
      "transition lost3 gone\nwhen 1004 18 env1 ==0\n"
      "transition toconfirm2 confirm\nwhen 1004 18 env1 5 ==\n"
      "transition backcategories categories\nwhen 1004 18 env1 3 ==\n"
      "transition lost4 gone\nwhen 1004 18 env1 ==0\n"
      "transition finished2 finishing\nwhen 1004 18 env1 6 ==\n"
      "transition backwords words\nwhen 1004 18 env1 4 ==\n"
      "transition backtemplates2 templates\nwhen 1004 18 env1 2 ==\n"
      "transition lost5 gone\nwhen 1004 18 env1 ==0\n"
      "transition closed gone\nwhen 1004 18 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "t10-00": the own-message list, opened by its state (menu state 65) at 1: made, set up
  // (five rows), asked to open and activated; a deletion asked for (3) raises the question
  // (1017), the close (4) plays the closing, and it goes once the state is back at 0.
  const std::string signScript = OnlineStateMenuScript(
      "f05-00", loadMenu, "SosDisp", "f05", "ZarnMenuDlgSOSMsgDisplay",
      "\"DIALOG_F05\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"", 32, "");
  const std::string assessScript = OnlineStateMenuScript(
      "f08-00", loadMenu, "Assess", "f08", "ZarnMenuDlgPlayerAssess",
      "\"DIALOG_F08\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"", 33,
      "entry External 7 : \"Assess\" , 1005 , 0\n");
  // "f12-00": the ranking screen, opened by its state (menu state 47) at 1: the frame and
  // the list (ten rows), set up and asked to open. A chosen row (7) asks for its detail
  // record (1017 0); with one (8) the status page opens (1016 2, then 5) and its cancel
  // (6) closes it again (1016 3, back at 2); the status page takes the input while it is
  // up, the list again after it. Without a detail record (4) the notice says so (1017 1,
  // answered: 2). A cancel from the list (3) asks for the close, and both go once the
  // state is back at 0.
  const std::string rankingList = "\"DIALOG_\\u30E9\\u30F3\\u30AD\\u30F3\\u30B0\\u30EA\\u30B9\\u30C8\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string rankingScript =
      "project \"f12-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ranking\" , \"f12\" , -1 , \"ZarnMenuDlgRanking\"\n"
      "entry External 1 : " + rankingList + " , \"f12list\" , -1 , \"ZarnMenuDlgRankingList\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : " + rankingList + " , 3000 , 10\n"
      "entry External 7 : " + rankingList + " , 3001 , 1\n"
      "entry External 7 : \"Ranking\" , 1004 , 0\n"
      "entry External 7 : \"Ranking\" , 1016 , 0\n"
      "entry External 20 : " + rankingList + " , 1\n"
      "go listed\n"
      "state closing 4\n"
      "entry External 7 : \"Ranking\" , 1016 , 1\n"
      "go closed\n"
      "state gone 5\n"
      "entry External 4 : " + rankingList + " , 0 , 1\n"
      "entry External 4 : \"Ranking\" , 0 , 1\n"
      "go back\n"
      "state listing 6\n"
      "go cancelled\ngo dropped\ngo chosen\n"
      "state detail 7\n"
      "entry External 7 : \"Ranking\" , 1017 , 0\n"
      "go found\ngo missing\ngo droppeddetail\n"
      "state status 8\n"
      "entry External 7 : \"Ranking\" , 1016 , 2\n"
      "entry External 20 : " + rankingList + " , 0\n"
      "entry External 20 : \"Ranking\" , 1\n"
      "go statusshown\ngo droppedstatus\n"
      "state onstatus 9\n"
      "go statusback\ngo droppedonstatus\n"
      "state statusclosing 10\n"
      "entry External 7 : \"Ranking\" , 1016 , 3\n"
      "entry External 20 : \"Ranking\" , 0\n"
      "entry External 20 : " + rankingList + " , 1\n"
      "go relisted\ngo droppedclosing\n"
      "state notice 11\n"
      "entry External 7 : \"Ranking\" , 1017 , 1\n"
      "go noticed\ngo droppednotice\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 47 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ranking\" env1 !=0\n"
      "transition listed listing\nwhen 1\n"
      "transition cancelled closing\nwhen 1004 47 env1 3 ==\n"
      "transition dropped gone\nwhen 1004 47 env1 ==0\n"
      "transition chosen detail\nwhen 1004 47 env1 7 ==\n"
      "transition found status\nwhen 1004 47 env1 8 ==\n"
      "transition missing notice\nwhen 1004 47 env1 4 ==\n"
      "transition droppeddetail gone\nwhen 1004 47 env1 ==0\n"
      "transition statusshown onstatus\nwhen 1004 47 env1 5 ==\n"
      "transition droppedstatus gone\nwhen 1004 47 env1 ==0\n"
      "transition statusback statusclosing\nwhen 1004 47 env1 6 ==\n"
      "transition droppedonstatus gone\nwhen 1004 47 env1 ==0\n"
      "transition relisted listing\nwhen 1004 47 env1 2 ==\n"
      "transition droppedclosing gone\nwhen 1004 47 env1 ==0\n"
      "transition noticed listing\nwhen 1004 47 env1 2 ==\n"
      "transition droppednotice gone\nwhen 1004 47 env1 ==0\n"
      "transition closed gone\nwhen 1004 47 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f11-00": the kick menu, opened by its state (menu state 40) at 1: the placement and
  // the menu, set up and asked to open; a chosen candidate (3) raises the question
  // (1017 0), a cancel or a kick (4) plays the closing, and both go once the state is
  // back at 0 (with no candidate left the menu closes itself).
  const std::string kickPlacement = "\"DIALOG_\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string kickScript =
      "project \"f11-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + kickPlacement + " , " + kickPlacement + " , -1 , \"\"\n"
      "entry External 1 : \"Kick\" , \"f11\" , -1 , \"ZarnMenuDlgKick\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Kick\" , 1004 , 0\n"
      "entry External 7 : \"Kick\" , 1016 , 0\n"
      "entry External 20 : \"Kick\" , 1\n"
      "go chosen\ngo cancelled\ngo dropped\n"
      "state asking 4\n"
      "entry External 7 : \"Kick\" , 1017 , 0\n"
      "go refused\ngo kicked\ngo lost\n"
      "state listing 5\n"
      "go chosenagain\ngo cancelledagain\ngo droppedagain\n"
      "state closing 6\n"
      "entry External 7 : \"Kick\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 4 : \"Kick\" , 0 , 1\n"
      "entry External 4 : " + kickPlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 40 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Kick\" env1 !=0\n"
      "transition chosen asking\nwhen 1004 40 env1 3 ==\n"
      "transition cancelled closing\nwhen 1004 40 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 40 env1 ==0\n"
      "transition refused listing\nwhen 1004 40 env1 2 ==\n"
      "transition kicked closing\nwhen 1004 40 env1 4 ==\n"
      "transition lost gone\nwhen 1004 40 env1 ==0\n"
      "transition chosenagain asking\nwhen 1004 40 env1 3 ==\n"
      "transition cancelledagain closing\nwhen 1004 40 env1 4 ==\n"
      "transition droppedagain gone\nwhen 1004 40 env1 ==0\n"
      "transition closed gone\nwhen 1004 40 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f13-00": the revenge request, made once its state (menu state 16) leaves 0: at 1 it
  // is asked to open and a decision or the time-out (3) plays the closing; at 4 it puts
  // up the notice (1017 0); at 5 it reads the revenge query. It goes once the state is
  // back at 0.
  const std::string revengePlacement = "\"DIALOG_F13\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string revengeScript =
      "project \"f13-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + revengePlacement + " , " + revengePlacement + " , -1 , \"\"\n"
      "entry External 1 : \"Revenge\" , \"f13\" , -1 , \"ZarnMenuDlgRevengeRequest\"\n"
      "go opened\n"
      "state made 3\n"
      "entry External 20 : \"Revenge\" , 1\n"
      "go offered\ngo noticed\ngo answered\n"
      "state choosing 4\n"
      "entry External 7 : \"Revenge\" , 1016 , 0\n"
      "go decided\ngo closednow\n"
      "state notice 5\n"
      "entry External 7 : \"Revenge\" , 1017 , 0\n"
      "go noticedone\n"
      "state closing 6\n"
      "entry External 7 : \"Revenge\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 4 : \"Revenge\" , 0 , 1\n"
      "entry External 4 : " + revengePlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 16 env1 !=0\n"
      "transition opened made\nwhen 5 \"Revenge\" env1 !=0\n"
      "transition offered choosing\nwhen 1004 16 env1 1 ==\n"
      "transition noticed notice\nwhen 1004 16 env1 4 ==\n"
      "transition answered gone\nwhen 1004 16 env1 ==0\n"
      "transition decided closing\nwhen 1004 16 env1 3 ==\n"
      "transition closednow gone\nwhen 1004 16 env1 ==0\n"
      "transition noticedone gone\nwhen 1004 16 env1 ==0\n"
      "transition closed gone\nwhen 1004 16 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  const std::string ownMessagesScript =
      "project \"t10-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_T10-00\" , \"t10\" , -1 , \"ZarnMenuDlgBloodMsgManage\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_T10-00\" , 3000 , 5\n"
      "entry External 7 : \"Ins_T10-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_T10-00\" , 1004 , 0\n"
      "entry External 7 : \"Ins_T10-00\" , 1016 , 0\n"
      "entry External 20 : \"Ins_T10-00\" , 1\n"
      "go ready\n"
      "state waiting 4\ngo deleting\ngo closing\ngo dropped\n"
      "state asking 5\n"
      "entry External 7 : \"Ins_T10-00\" , 1017 , 0\n"
      "go answered\ngo dropped2\n"
      "state closing 6\n"
      "entry External 7 : \"Ins_T10-00\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_T10-00\" , 1005 , 0\n"
      "entry External 4 : \"Ins_T10-00\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 65 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_T10-00\" env1 !=0\n"
      "transition ready waiting\nwhen 1\n"
      "transition deleting asking\nwhen 1004 65 env1 3 ==\n"
      "transition closing closing\nwhen 1004 65 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 65 env1 ==0\n"
      "transition answered waiting\nwhen 1004 65 env1 2 ==\n"
      "transition dropped2 gone\nwhen 1004 65 env1 ==0\n"
      "transition closed gone\nwhen 1004 65 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // The status screen's reference panel previews the debug start's second weapon (worn
  // in the second right-hand slot, half worn; the weapon slots hold inventory entries 64
  // to 67, the equipped items' part of the inventory) in the first right-hand slot.
  const std::string statusRefPreview =
      "entry External 7 : \"Ins_I05_ref\" , 2513 , 1\n"
      "entry External 7 : \"Ins_I05_ref\" , 5000 , " + std::to_string(kSampleSecondWeaponId) + "\n"
      "entry External 7 : \"Ins_I05_ref\" , 5003 , 67\n"
      "entry External 7 : \"Ins_I05_ref\" , 2455 , " + std::to_string(kSampleSecondWeaponDurability) + "\n"
      "entry External 7 : \"Ins_I05_ref\" , 1007 , 0\n";
  // "i05-00": the status screen, opened once the start menu hands its status tab over
  // (menu state 21 at 1): made, its open animation asked for (its end gives 2) and reading
  // the input; leaving (3) asks for the close animation, whose end gives 0; back at 0
  // (also when another tab took over) it goes.
  const std::string statusScript =
      "project \"i05-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_I05\" , \"i05\" , -1 , \"ZarnMenuDlgIngameStatus\"\n"
      "entry External 1 : \"Ins_I05_ref\" , \"i05ref\" , -1 , \"ZarnMenuDlgStatusRefParam\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_I05\" , 1016 , 0\n"
      "entry External 20 : \"Ins_I05\" , 1\n" + statusRefPreview +
      "go ready\n"
      "state waiting 4\ngo leaving\ngo dropped\n"
      "state closing 5\n"
      "entry External 7 : \"Ins_I05\" , 1016 , 1\n"
      "go closed\n"
      "state gone 6\n"
      "entry External 7 : \"Ins_I05\" , 1005 , 0\n"
      "entry External 4 : \"Ins_I05\" , 0 , 1\n"
      "entry External 4 : \"Ins_I05_ref\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 21 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_I05\" env1 !=0\n"
      "transition ready waiting\nwhen 1\n"
      "transition leaving closing\nwhen 1004 21 env1 3 ==\n"
      "transition dropped gone\nwhen 1004 21 env1 ==0\n"
      "transition closed gone\nwhen 1004 21 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f09-00": the warp menu, opened once the warp state (menu state 36) leaves 0: the
  // placement dialog, the list and its label plate (plate 0 of the labels' first row:
  // menu state 215 at 2). With no other destination (1) it tells so (the
  // notice) and goes; otherwise it sets the list up, asks for the opening and reads the
  // pad. A chosen destination (5) asks the confirmation; closing (4) plays the close, and
  // back at 0 the list is torn down and goes.
  const std::string warpPlacement =
      "\"DIALOG_F09\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string warpMenuScript =
      "project \"f09-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + warpPlacement + " , " + warpPlacement + " , -1 , \"\"\n"
      "entry External 1 : \"Warp\" , \"f09\" , -1 , \"ZarnMenuDlgWarp\"\n"
      "entry External 1004 : 215 , 2\n"
      "entry External 1 : \"WarpPlate\" , \"f09plate\" , -1 , \"ZarnMenuDlgWarpPlate\"\n"
      "entry External 7 : \"WarpPlate\" , 4100 , 0\n"
      "go lonely\ngo opened\n"
      "state shown 3\n"
      "entry External 7 : \"Warp\" , 1004 , 0\n"
      "entry External 7 : \"Warp\" , 1016 , 0\n"
      "entry External 20 : \"Warp\" , 1\n"
      "go ready\n"
      "state waiting 4\ngo chosen\ngo leaving\ngo dropped\n"
      "state asking 5\n"
      "entry External 7 : \"Warp\" , 1017 , 1\n"
      "go declined\ngo accepted\ngo dropped2\n"
      "state notice 6\n"
      "entry External 7 : \"Warp\" , 1017 , 0\n"
      "go noticed\n"
      "state closing 7\n"
      "entry External 20 : \"Warp\" , 0\n"
      "entry External 7 : \"Warp\" , 1016 , 1\n"
      "go closed\n"
      "state gone 8\n"
      "entry External 7 : \"Warp\" , 1005 , 0\n"
      "entry External 4 : \"Warp\" , 0 , 1\n"
      "entry External 4 : \"WarpPlate\" , 0 , 1\n"
      "entry External 4 : " + warpPlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 36 env1 !=0\n"
      "transition lonely notice\nwhen 5 \"Warp\" env1 !=0 1004 36 env1 1 == &&\n"
      "transition opened shown\nwhen 5 \"Warp\" env1 !=0 1004 36 env1 1 != &&\n"
      "transition ready waiting\nwhen 1\n"
      "transition chosen asking\nwhen 1004 36 env1 5 ==\n"
      "transition leaving closing\nwhen 1004 36 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 36 env1 ==0\n"
      "transition declined waiting\nwhen 1004 36 env1 3 ==\n"
      "transition accepted closing\nwhen 1004 36 env1 4 ==\n"
      "transition dropped2 gone\nwhen 1004 36 env1 ==0\n"
      "transition noticed gone\nwhen 1004 36 env1 ==0\n"
      "transition closed gone\nwhen 1004 36 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "r11-00": the tendency screen, opened once its state (menu state 22) leaves 0: the
  // placement dialog, the controller and its key-stone and stone-pillar dialogs; the
  // controller opens and pages it and reads the pad. Back at 0 it is torn down and goes.
  const std::string qwcDialogWord = "\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string qwcPlacement = "\"DIALOG_I04\\u914D\\u7F6E" + qwcDialogWord;
  const std::string qwcStones = "\"DIALOG_QWC\\u8981\\u77F3" + qwcDialogWord;
  const std::string qwcPillar = "\"DIALOG_QWC\\u77F3\\u67F1" + qwcDialogWord;
  const std::string tendencyScript =
      "project \"r11-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + qwcPlacement + " , " + qwcPlacement + " , -1 , \"\"\n"
      "entry External 1 : \"QWC\" , \"r11\" , -1 , \"ZarnMenuDlgQWC\"\n"
      "entry External 1 : " + qwcStones + " , " + qwcStones + " , -1 , \"ZarnMenuDlgQWCKeyStone\"\n"
      "entry External 1 : " + qwcPillar + " , " + qwcPillar + " , -1 , \"ZarnMenuDlgQWCStonepillar\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 20 : \"QWC\" , 1\n"
      "go closed\n"
      "state gone 4\n"
      "entry External 4 : \"QWC\" , 0 , 1\n"
      "entry External 4 : " + qwcStones + " , 0 , 1\n"
      "entry External 4 : " + qwcPillar + " , 0 , 1\n"
      "entry External 4 : " + qwcPlacement + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 22 env1 !=0\n"
      "transition opened shown\nwhen 5 \"QWC\" env1 !=0\n"
      "transition closed gone\nwhen 1004 22 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "f15-00": the gesture palette, opened once the gesture menu state (menu state 52)
  // leaves 0: set up and reading the pad. Performing or cancelling (7) or closing
  // everything (9) takes it away, which closes the gesture menu (0). Editing a slot (3)
  // opens the gesture list "Ins_F15_gesture_data_list" over the palette, which stops
  // reading the pad: deciding equips the gesture under the cursor into the slot, and the
  // list's own button (menu input 155, once it was let go) turns it to ordering (6), where
  // decide picks a gesture up and a second decide drops it. Back at the palette (2) the
  // list goes and the palette reads the pad again.
  const std::string gestureList = "\"Ins_F15_gesture_data_list\"";
  const std::string gestureMenuScript =
      "project \"f15-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      // (the icon atlas first: the palette's and the list's cells take their icons from it)
      "entry External 1 : \"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , "
      "\"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , -1 , \"\"\n"
      "entry External 1 : \"Gesture\" , \"f15\" , -1 , \"ZarnMenuDlgGestureExe\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Gesture\" , 1004 , 0\n"
      "entry External 20 : \"Gesture\" , 1\n"
      "go done\ngo dropped\ngo listing\n"
      "state gone 4\n"
      "entry External 7 : \"Gesture\" , 1005 , 0\n"
      "entry External 4 : \"Gesture\" , 0 , 1\n"
      "entry External 4 : \"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\" , 0 , 1\n"
      "go back\n"
      "state list 5\n"
      "entry External 20 : \"Gesture\" , 0\n"
      "entry External 1 : " + gestureList + " , \"f15list\" , -1 , \"ZarnMenuDlgGestureEdit\"\n"
      "go listopened\n"
      "state listed 6\n"
      "entry External 7 : " + gestureList + " , 3000 , 4\n"
      "entry External 7 : " + gestureList + " , 3001 , 1\n"
      "entry External 7 : " + gestureList + " , 1004 , 0\n"
      "entry External 20 : " + gestureList + " , 1\n"
      "go listleft\ngo listheld\n"
      "state held 7\ngo listleft\ngo listfree\n"
      "state ready 8\ngo listleft\ngo listorder\n"
      "state ordering 9\n"
      "entry External 1004 : 52 , 6\n"
      "go listleft\ngo listheld\n"
      "state listgone 10\n"
      "entry External 7 : " + gestureList + " , 1005 , 0\n"
      "entry External 4 : " + gestureList + " , 0 , 1\n"
      "entry External 20 : \"Gesture\" , 1\n"
      "go done\ngo dropped\ngo listing\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 52 env1 !=0\n"
      "transition opened shown\nwhen 5 \"Gesture\" env1 !=0\n"
      "transition done gone\nwhen 1004 52 env1 7 == 1004 52 env1 9 == ||\n"
      "transition dropped gone\nwhen 1004 52 env1 ==0\n"
      "transition listing list\nwhen 1004 52 env1 3 == 1004 52 env1 6 == ||\n"
      "transition listopened listed\nwhen 5 " + gestureList + " env1 !=0\n"
      "transition listleft listgone\nwhen 1004 52 env1 3 != 1004 52 env1 6 != &&\n"
      "transition listheld held\nwhen 1\n"
      "transition listfree ready\nwhen 2 \"\" 155 env2 ==0\n"
      "transition listorder ordering\nwhen 2 \"\" 155 env2 !=0 1004 52 env1 3 == &&\n"
      "transition back idle\nwhen 1004 52 env1 ==0\n";
  // "i02-00": the equipment screen, opened once the start menu hands its equipment tab
  // over (scene value, menu state 3, at 10): the icon atlas, the controller and the slot
  // grid (three rows of seven columns, decisions into state 70) are opened and the menu's
  // open animation asked for; the grid reads the input while a slot is being chosen
  // (11). A chosen slot opens its candidate list, and the weapon panel beside it shows
  // only while the list is up (the candidate under its cursor). Cancel (12) asks for the
  // close animation; back at 0 everything goes.
  const std::string atlasName =
      "\"DIALOG_\\u30A2\\u30A4\\u30B3\\u30F3\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string equipMenuScript =
      "project \"i02-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : " + atlasName + " , " + atlasName + " , -1 , \"\"\n"
      "entry External 1 : \"I02-Equipment\" , \"i02ctl\" , -1 , \"ZarnMenuDlgEquipment\"\n"
      "entry External 1 : \"Ins_I02-00\" , \"i02\" , -1 , \"ZarnMenuDlgEquip\"\n"
      "entry External 1 : \"Ins_R02-00\" , \"r02\" , -1 , \"\"\n"
      "entry External 1 : \"Ins_R02-03\" , \"r02wep\" , -1 , \"ZarnMenuDlgEquipListSimWep\"\n"
      "entry External 1 : \"Ins_I02-02\" , \"i02list\" , -1 , \"ZarnMenuDlgEquipList\"\n"
      "entry External 1 : \"Ins_data_simple_item\" , \"r02item\" , -1 , \"ZarnMenuDlgEquipListSimItem\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 3 : \"Ins_R02-03\" , 0\n"
      "entry External 7 : \"Ins_I02-00\" , 3004 , 3\n"
      "entry External 7 : \"Ins_I02-00\" , 3005 , 7\n"
      "entry External 7 : \"Ins_I02-00\" , 3006 , 70\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 0\n"
      "entry External 7 : \"Ins_I02-02\" , 1004 , 0\n"
      "entry External 7 : \"Ins_I02-02\" , 3001 , 1\n"
      "entry External 7 : \"Ins_I02-02\" , 3000 , 4\n"
      "go ready\ngo dropped\n"
      "state choosing 4\n"
      "entry External 20 : \"Ins_I02-00\" , 1\n"
      "go cancelled\ngo chosen\ngo forced\n"
      "state chosen 5\n"
      "entry External 20 : \"Ins_I02-00\" , 0\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 2\n"
      "go listed\ngo lostlist\n"
      "state listing 8\n"
      "entry External 3 : \"Ins_R02-03\" , 1\n"
      "entry External 20 : \"Ins_I02-02\" , 1\n"
      "go left\ngo lostlist2\n"
      "state leaving 9\n"
      "entry External 3 : \"Ins_R02-03\" , 0\n"
      "entry External 20 : \"Ins_I02-02\" , 0\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 3\n"
      "go resumed\ngo lostlist3\n"
      "state closing 6\n"
      "entry External 20 : \"Ins_I02-00\" , 0\n"
      "entry External 7 : \"I02-Equipment\" , 1016 , 1\n"
      "go closed\n"
      "state gone 7\n"
      "entry External 4 : \"Ins_I02-00\" , 0 , 1\n"
      "entry External 4 : \"I02-Equipment\" , 0 , 1\n"
      "entry External 4 : \"Ins_R02-00\" , 0 , 1\n"
      "entry External 4 : \"Ins_R02-03\" , 0 , 1\n"
      "entry External 4 : \"Ins_I02-02\" , 0 , 1\n"
      "entry External 4 : \"Ins_data_simple_item\" , 0 , 1\n"
      "entry External 4 : " + atlasName + " , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 3 env1 10 ==\n"
      "transition opened shown\nwhen 5 \"Ins_I02-00\" env1 !=0\n"
      "transition ready choosing\nwhen 1004 3 env1 11 ==\n"
      "transition dropped gone\nwhen 1004 3 env1 ==0\n"
      "transition cancelled closing\nwhen 1004 3 env1 12 ==\n"
      "transition chosen chosen\nwhen 1004 3 env1 13 ==\n"
      "transition forced gone\nwhen 1004 3 env1 ==0\n"
      "transition listed listing\nwhen 1004 3 env1 14 ==\n"
      "transition lostlist gone\nwhen 1004 3 env1 ==0\n"
      "transition left leaving\nwhen 1004 3 env1 15 ==\n"
      "transition lostlist2 gone\nwhen 1004 3 env1 ==0\n"
      "transition resumed choosing\nwhen 1004 3 env1 11 ==\n"
      "transition lostlist3 gone\nwhen 1004 3 env1 ==0\n"
      "transition closed gone\nwhen 1004 3 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // "i01-00": the inventory, opened once the start menu hands its items tab over (menu
  // state 2 at 1): the list and its command menu are made and set up, the command menu
  // shows itself while the state is 4, the open animation is asked for and the list reads
  // the input (2). The list's wishes for a general dialog are answered with the request
  // kind that fits (6 discard, 7 discard a number, 8 and 9 a quantity to move, 10 and 11
  // a notice); the deposit command (5) goes back to the list. Cancel (3) asks for the
  // close animation; back at 0 (closed, a use, a force close) both go.
  // The inventory's data rows: each row's switcher and in it a row of each kind it
  // shows (the item's name), and the row's number.
  auto inventoryDataRows = [] {
    std::string rows;
    const char* const kinds[4][2] = {{"arms", "ZarnMenuDlgEquipWepList"},
                                     {"armor", "ZarnMenuDlgEquipProList"},
                                     {"item", "ZarnMenuDlgEquipItemList"},
                                     {"arrow", "ZarnMenuDlgEquipArrowList"}};
    for (int n = 0; n < 4; ++n) {
      const std::string k = std::to_string(n), set = "\"Ins_list_set" + k + "\"";
      rows += "entry External 29 : \"Ins_I01-00\" , \"list_set" + k + "\" , \"i01set\" , " + set +
              " , \"ZarnMenuDlgEquipDataList\"\n";
      for (const auto& kind : kinds) {
        rows += "entry External 29 : " + set + " , \"list_" + kind[0] + "\" , \"i01item\" , \"Ins_list_" + kind[0] + k +
                "\" , \"" + kind[1] + "\"\n";
      }
      rows += "entry External 7 : " + set + " , 5002 , " + k + "\n";
    }
    return rows;
  };
  // Each inventory row's icon cell (its count), which the list sends the row's item and
  // count to.
  auto inventoryCountCells = [] {
    std::string cells;
    for (int n = 0; n < 4; ++n) {
      const std::string k = std::to_string(n);
      cells += "entry External 29 : \"Ins_I01-00\" , \"item_select" + k + "\" , \"i01count\" , \"Ins_button" + k +
               "_item_select\" , \"ZarnMenuDlgEquipListIcon\"\n";
    }
    return cells;
  };
  std::string inventoryScript =
      "project \"i01-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_I01-00\" , \"i01\" , -1 , \"ZarnMenuDlgInventory\"\n"
      "entry External 1 : \"Ins_I01-01\" , \"i01cmd\" , -1 , \"ZarnMenuDlgInvenCmdMenu\"\n" +
      inventoryDataRows() + inventoryCountCells() +
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_I01-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_I01-00\" , 3000 , 4\n"
      "entry External 7 : \"Ins_I01-00\" , 1004 , 0\n"
      "entry External 7 : \"Ins_I01-01\" , 1004 , 0\n"
      "entry External 7 : \"Ins_I01-01\" , 1002 , 2\n"
      "entry External 7 : \"Ins_I01-01\" , 1003 , 4\n"
      "entry External 7 : \"Ins_I01-00\" , 1016 , 0\n"
      "entry External 20 : \"Ins_I01-00\" , 1\n"
      "go ready\n"
      "state list 4\n";
  // The asking states: state 2's value, the request kind sent.
  const int asks[][2] = {{6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 5}, {11, 6}};
  for (const auto& ask : asks) inventoryScript += "go ask" + std::to_string(ask[0]) + "\n";
  inventoryScript += "go depositchosen\ngo invclosing\ngo invdropped\n";
  for (const auto& ask : asks) {
    const std::string v = std::to_string(ask[0]);
    inventoryScript += "state asking" + v + " " + std::to_string(10 + ask[0]) + "\n" +
                       "entry External 7 : \"Ins_I01-00\" , 1017 , " + std::to_string(ask[1]) + "\n" +
                       "go answered" + v + "\ngo askdropped" + v + "\n";
  }
  inventoryScript +=
      "state deposit 5\nentry External 1004 : 2 , 2\ngo deposited\n"
      "state closing 6\nentry External 7 : \"Ins_I01-00\" , 1016 , 1\ngo invclosed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_I01-00\" , 1005 , 0\n"
      "entry External 7 : \"Ins_I01-01\" , 1005 , 0\n"
      "entry External 4 : \"Ins_I01-01\" , 0 , 1\n"
      "entry External 4 : \"Ins_I01-00\" , 0 , 1\n"
      "go invback\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 2 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_I01-00\" env1 !=0\n"
      "transition ready list\nwhen 1\n";
  for (const auto& ask : asks) {
    const std::string v = std::to_string(ask[0]);
    inventoryScript += "transition ask" + v + " asking" + v + "\nwhen 1004 2 env1 " + v + " ==\n" +
                       "transition answered" + v + " list\nwhen 1004 2 env1 2 ==\n" +
                       "transition askdropped" + v + " gone\nwhen 1004 2 env1 ==0\n";
  }
  inventoryScript +=
      "transition depositchosen deposit\nwhen 1004 2 env1 5 ==\n"
      "transition deposited list\nwhen 1\n"
      "transition invclosing closing\nwhen 1004 2 env1 3 ==\n"
      "transition invdropped gone\nwhen 1004 2 env1 ==0\n"
      "transition invclosed gone\nwhen 1004 2 env1 ==0\n"
      "transition invback idle\nwhen 1\n";
  // "c07-00": the storage box, opened once a menu request asks for it (menu state 26 at
  // 1): the list is made, set up and asked to open, and reads the input once open (2); a
  // notice (4) is put up and the list goes back to 2 after it; cancel (3) asks for the
  // close animation; back at 0 the list goes.
  // The box's data rows: the inventory's, made in the box.
  std::string boxDataRows = inventoryDataRows();
  for (std::size_t at = 0; (at = boxDataRows.find("\"Ins_I01-00\"", at)) != std::string::npos;) {
    boxDataRows.replace(at, 12, "\"Ins_C07\"");
  }
  const std::string repositoryScript =
      "project \"c07-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_C07\" , \"c07\" , -1 , \"ZarnMenuDlgRepository\"\n" + boxDataRows +
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_C07\" , 3001 , 1\n"
      "entry External 7 : \"Ins_C07\" , 3000 , 4\n"
      "entry External 7 : \"Ins_C07\" , 1004 , 0\n"
      "entry External 7 : \"Ins_C07\" , 1016 , 0\n"
      "entry External 20 : \"Ins_C07\" , 1\n"
      "go boxready\n"
      "state boxlist 4\ngo boxnotice\ngo boxclosing\ngo boxdropped\n"
      "state notice 5\nentry External 7 : \"Ins_C07\" , 1017 , 0\ngo noticed\ngo noticedropped\n"
      "state closing 6\nentry External 7 : \"Ins_C07\" , 1016 , 1\ngo boxclosed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_C07\" , 1005 , 0\n"
      "entry External 4 : \"Ins_C07\" , 0 , 1\n"
      "go boxback\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 26 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_C07\" env1 !=0\n"
      "transition boxready boxlist\nwhen 1\n"
      "transition boxnotice notice\nwhen 1004 26 env1 4 ==\n"
      "transition boxclosing closing\nwhen 1004 26 env1 3 ==\n"
      "transition boxdropped gone\nwhen 1004 26 env1 ==0\n"
      "transition noticed boxlist\nwhen 1004 26 env1 2 ==\n"
      "transition noticedropped gone\nwhen 1004 26 env1 ==0\n"
      "transition boxclosed gone\nwhen 1004 26 env1 ==0\n"
      "transition boxback idle\nwhen 1\n";
  // The buy shop "s00-00" and the repair shop "s00-01": once the talk asks for one (menu
  // state 11 or 12 at 1) the list (and the buy shop's header) is made, set up and reads
  // the input. A confirmation kind (state 206) is answered as the shop asks: 3 a number,
  // 2 yes or no, 1 a message; the dialog is set up (2502) and shown; its yes (menu state
  // 102 at 1) carries the purchase or repair out (2500), and a dialog closed without one
  // cancels (2501).
  // Leaving (state 11 at 5 or 6, state 12 at 0 or 6) takes the shop away.
  auto shopScript = [&](const std::string& project, int state, int leave, const std::string& instance,
                        const std::string& layout, const std::string& className, const std::string& header) {
    const std::string st = std::to_string(state);
    const std::string self = "\"" + instance + "\"";
    std::string script = "project \"" + project + "\"\nmap 0\ninitial load\n"
                         "state load 0\n" + loadMenu + "go loaded\n"
                         "state idle 1\ngo asked\n"
                         "state open 2\n"
                         "entry External 1 : " + self + " , \"" + layout + "\" , -1 , \"" + className + "\"\n";
    if (!header.empty()) script += "entry External 1 : \"" + header + "\" , \"s00hdr\" , -1 , \"ZarnMenuDialog\"\n";
    // The buy shop's tab strip, its eight tabs from the first, made before the list's
    // set-up (which hands it the tab's state and covers the tabs without goods).
    if (!header.empty()) {
      script += "entry External 1 : \"Ins_tab_select\" , \"s00tabs\" , -1 , \"ZarnMenuDlgEquipListTab\"\n"
                "entry External 7 : \"Ins_tab_select\" , 3017 , 0\nentry External 7 : \"Ins_tab_select\" , 3018 , 8\n";
    }
    // The buy shop's data rows: each row's switcher, its ring and goods row, and its
    // number.
    for (int n = 0; !header.empty() && n < 4; ++n) {
      const std::string k = std::to_string(n);
      script += "entry External 29 : " + self + " , \"list_set" + k + "\" , \"s00set\" , \"Ins_list_set" + k +
                "\" , \"ZarnMenuDlgEquipDataList\"\n"
                "entry External 29 : \"Ins_list_set" + k + "\" , \"list_item\" , \"s00item\" , \"Ins_list_item" + k +
                "\" , \"ZarnMenuDlgEquipItemList\"\n"
                "entry External 7 : \"Ins_list_set" + k + "\" , 5002 , " + k + "\n";
    }
    script += "go opened\n"
              "state shown 3\n" +
              std::string(header.empty() ? "" : "entry External 3 : \"Ins_tab_select\" , 1\n") +
              "entry External 7 : " + self + " , 3001 , 1\n"
              "entry External 7 : " + self + " , 3000 , 4\n"
              "entry External 7 : " + self + " , 1004 , 0\n"
              "entry External 20 : " + self + " , 1\n"
              "go ready\n"
              "state list 4\ngo asknumber\ngo askyes\ngo askmessage\ngo leaving\n";
    const int kinds[][2] = {{3, 5}, {2, 6}, {1, 7}};
    const char* const names[] = {"number", "yes", "message"};
    for (int k = 0; k < 3; ++k) {
      script += "state " + std::string(names[k]) + " " + std::to_string(kinds[k][1]) + "\n"
                "entry External 7 : " + self + " , 2502 , 0\n"
                "entry External 1011\n"
                "entry External 1004 : 102 , -1\n"
                "entry External 1004 : 17 , " + std::to_string(kinds[k][0]) + "\n" +
                (k < 2 ? "go " + std::string(names[k]) + "answered\n" : std::string()) +
                "go " + names[k] + "closed\n";
    }
    script += "state carried 9\nentry External 7 : " + self + " , 2500 , 0\ngo back\n"
              "state cancelled 10\nentry External 7 : " + self + " , 2501 , 0\ngo back2\n"
              "state gone 11\n"
              "entry External 7 : " + self + " , 1005 , 0\n";
    if (!header.empty()) {
      script += "entry External 4 : \"" + header + "\" , 0 , 1\nentry External 4 : \"Ins_tab_select\" , 0 , 1\n";
    }
    script += "entry External 4 : " + self + " , 0 , 1\n"
              "entry External 1004 : " + st + " , 0\n"
              "go gone\n"
              "transition loaded idle\nwhen 1\n"
              "transition asked open\nwhen 1004 " + st + " env1 1 ==\n"
              "transition opened shown\nwhen 5 " + self + " env1 !=0\n"
              "transition ready list\nwhen 1\n"
              "transition asknumber number\nwhen 1004 206 env1 3 ==\n"
              "transition askyes yes\nwhen 1004 206 env1 2 ==\n"
              "transition askmessage message\nwhen 1004 206 env1 1 ==\n"
              "transition leaving gone\nwhen 1004 " + st + " env1 " + std::to_string(leave) + " == 1004 " + st +
              " env1 6 == ||\n"
              "transition numberanswered carried\nwhen 1004 102 env1 1 ==\n"
              "transition yesanswered carried\nwhen 1004 102 env1 1 ==\n"
              "transition numberclosed cancelled\nwhen 1004 17 env1 ==0\n"
              "transition yesclosed cancelled\nwhen 1004 17 env1 ==0\n"
              "transition messageclosed cancelled\nwhen 1004 17 env1 ==0\n"
              "transition back list\nwhen 1\n"
              "transition back2 list\nwhen 1\n"
              "transition gone idle\nwhen 1\n";
    return script;
  };
  const std::string buyShopScript =
      shopScript("s00-00", 11, 5, "Ins_S00-00", "s00", "ZarnMenuDlgBasicShop", "Ins_S00-01");
  const std::string repairShopScript = shopScript("s00-01", 12, 0, "Ins_S01-00", "s01", "ZarnMenuDlgFixShop", "");
  // The sell shop "s06-00": once asked for (menu state 64 at 1) the list is made, set up,
  // its opening asked for (1016 0) and it reads the input. Each phase that wants a dialog
  // (5 a number, 6 yes or no, 7 the refusal, 8 nothing to sell) is answered with 1017 and
  // its value; leaving (4) asks for the closing (1016 1); back at 0 the list goes.
  std::string sellShopScript =
      "project \"s06-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_S06-00\" , \"s06\" , -1 , \"ZarnMenuDlgSellShop\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_S06-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_S06-00\" , 3000 , 4\n"
      "entry External 7 : \"Ins_S06-00\" , 1004 , 0\n"
      "entry External 7 : \"Ins_S06-00\" , 1016 , 0\n"
      "entry External 20 : \"Ins_S06-00\" , 1\n"
      "go ready\n"
      "state list 4\ngo phase5\ngo phase6\ngo phase7\ngo phase8\ngo leaving\ngo dropped\n";
  for (int phase = 5; phase <= 8; ++phase) {
    const std::string v = std::to_string(phase);
    sellShopScript += "state asking" + v + " " + std::to_string(phase + 1) + "\n"
                      "entry External 7 : \"Ins_S06-00\" , 1017 , " + std::to_string(phase - 5) + "\n"
                      "go answered" + v + "\n";
  }
  sellShopScript +=
      "state closing 10\nentry External 7 : \"Ins_S06-00\" , 1016 , 1\ngo closed\n"
      "state gone 11\n"
      "entry External 7 : \"Ins_S06-00\" , 1005 , 0\n"
      "entry External 4 : \"Ins_S06-00\" , 0 , 1\n"
      "go back\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 64 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_S06-00\" env1 !=0\n"
      "transition ready list\nwhen 1\n";
  for (int phase = 5; phase <= 8; ++phase) {
    const std::string v = std::to_string(phase);
    sellShopScript += "transition phase" + v + " asking" + v + "\nwhen 1004 64 env1 " + v + " ==\n"
                      "transition answered" + v + " list\nwhen 1004 64 env1 " + v + " !=\n";
  }
  sellShopScript +=
      "transition leaving closing\nwhen 1004 64 env1 4 ==\n"
      "transition dropped gone\nwhen 1004 64 env1 ==0\n"
      "transition closed gone\nwhen 1004 64 env1 ==0\n"
      "transition back idle\nwhen 1\n";
  // The upgrade shop "s02-00": once a request asks for it (menu state 13 at 1) the list and
  // its summary panel are made and set up; with nothing to upgrade (8) the final message
  // is asked for (1017 3), else the opening (1016 0) and the list reads the input. A
  // confirmation wanted (4), a refusal (7) and a done upgrade (5) are answered with 1017
  // 0, 1 and 2; back (6) asks for the closing (1016 1); at 0 the shop goes.
  const std::string upgradeShopScript =
      "project \"s02-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_S02-00\" , \"s02\" , -1 , \"ZarnMenuDlgEquipCustomShop\"\n"
      "entry External 1 : \"Ins_S02-08\" , \"s02sum\" , -1 , \"ZarnMenuDialog\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_S02-00\" , 3001 , 1\n"
      "entry External 7 : \"Ins_S02-00\" , 3000 , 4\n"
      "entry External 7 : \"Ins_S02-00\" , 1004 , 0\n"
      "entry External 20 : \"Ins_S02-00\" , 1\n"
      "go upnothing\ngo upanimate\n"
      "state opening 4\nentry External 7 : \"Ins_S02-00\" , 1016 , 0\ngo upready\n"
      "state list 5\ngo upconfirm\ngo uprefused\ngo updone\ngo upback\ngo updropped\n"
      "state confirm 6\nentry External 7 : \"Ins_S02-00\" , 1017 , 0\ngo upconfirmed\n"
      "state refused 7\nentry External 7 : \"Ins_S02-00\" , 1017 , 1\ngo upseen1\n"
      "state done 8\nentry External 7 : \"Ins_S02-00\" , 1017 , 2\ngo upseen2\n"
      "state final 9\nentry External 7 : \"Ins_S02-00\" , 1017 , 3\ngo upfinished\n"
      "state closing 10\nentry External 7 : \"Ins_S02-00\" , 1016 , 1\ngo upclosed\n"
      "state gone 11\n"
      "entry External 7 : \"Ins_S02-00\" , 1005 , 0\n"
      "entry External 4 : \"Ins_S02-08\" , 0 , 1\n"
      "entry External 4 : \"Ins_S02-00\" , 0 , 1\n"
      "go upgone\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 13 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_S02-00\" env1 !=0\n"
      "transition upnothing final\nwhen 1004 13 env1 8 ==\n"
      "transition upanimate opening\nwhen 1004 13 env1 3 ==\n"
      "transition upready list\nwhen 1\n"
      "transition upconfirm confirm\nwhen 1004 13 env1 4 ==\n"
      "transition uprefused refused\nwhen 1004 13 env1 7 ==\n"
      "transition updone done\nwhen 1004 13 env1 5 ==\n"
      "transition upback closing\nwhen 1004 13 env1 6 ==\n"
      "transition updropped gone\nwhen 1004 13 env1 ==0\n"
      "transition upconfirmed list\nwhen 1004 13 env1 4 !=\n"
      "transition upseen1 list\nwhen 1004 13 env1 7 !=\n"
      "transition upseen2 list\nwhen 1004 13 env1 5 !=\n"
      "transition upfinished gone\nwhen 1004 13 env1 ==0\n"
      "transition upclosed gone\nwhen 1004 13 env1 ==0\n"
      "transition upgone idle\nwhen 1\n";
  // "c01-00": the level-up screen, opened once a bonfire's talk sets the level-up step
  // (menu state 23) to 1: the frame and its list are made (the list under the name the
  // frame sends its commit to), the open animation asked (its end gives 2) and the list
  // reads the input. A decide with a change (3) asks the commit question, a cancel with
  // one (6) the discard question, the alternate request (5) the leave question; their
  // answers give 2 again (or 4, leave accepted, which closes). Back at 0 both go.
  const std::string listName = "\"DIALOG_\\u9078\\u629E\\u30D1\\u30E9\\u30E1\\u30FC\\u30BF\"";
  // The value line shows the maximum HP (row 0) and is computed again each time the screen
  // is back at editing (after a commit the statistics have moved).
  const std::string refreshLine =
      "entry External 7 : \"Ins_C01_ref0\" , 8026 , 0\nentry External 7 : \"Ins_C01_ref0\" , 8027 , 0\n";
  const std::string soulScript =
      "project \"c01-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\n"
      "state open 2\n"
      "entry External 1 : \"Ins_C01\" , \"c01\" , -1 , \"ZarnMenuDlgSoulStatus\"\n"
      "entry External 1 : " + listName + " , \"c01list\" , -1 , \"ZarnMenuDlgSoulStatusList\"\n"
      "entry External 1 : \"Ins_C01_ref0\" , \"c01ref\" , -1 , \"ZarnMenuDlgSoulStatusRefParam\"\n"
      "entry External 1 : \"Ins_C01_04\" , \"c01page\" , -1 , \"ZarnMenuDlgSoulStatusSimple\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_C01\" , 1016 , 0\n"
      "entry External 20 : " + listName + " , 1\n"
      "go lvready\n"
      "state edit 4\n" + refreshLine + "go lvcommit\ngo lvdiscard\ngo lvleave\ngo lvclosing\ngo lvdropped\n"
      "state askcommit 5\nentry External 7 : \"Ins_C01\" , 1017 , 0\ngo lvanswered0\ngo lvgone0\n"
      "state askdiscard 6\nentry External 7 : \"Ins_C01\" , 1017 , 1\ngo lvanswered1\ngo lvgone1\n"
      "state askleave 7\nentry External 7 : \"Ins_C01\" , 1017 , 2\ngo lvanswered2\ngo lvleft2\ngo lvgone2\n"
      "state closing 8\nentry External 7 : \"Ins_C01\" , 1016 , 1\ngo lvclosed\n"
      "state gone 9\n"
      "entry External 4 : " + listName + " , 0 , 1\n"
      "entry External 4 : \"Ins_C01\" , 0 , 1\n"
      "entry External 4 : \"Ins_C01_ref0\" , 0 , 1\n"
      "entry External 4 : \"Ins_C01_04\" , 0 , 1\n"
      "go lvback\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 23 env1 1 ==\n"
      "transition opened shown\nwhen 5 \"Ins_C01\" env1 !=0\n"
      "transition lvready edit\nwhen 1\n"
      "transition lvcommit askcommit\nwhen 1004 23 env1 3 ==\n"
      "transition lvdiscard askdiscard\nwhen 1004 23 env1 6 ==\n"
      "transition lvleave askleave\nwhen 1004 23 env1 5 ==\n"
      "transition lvclosing closing\nwhen 1004 23 env1 4 ==\n"
      "transition lvdropped gone\nwhen 1004 23 env1 ==0\n"
      "transition lvanswered0 edit\nwhen 1004 23 env1 2 ==\n"
      "transition lvgone0 gone\nwhen 1004 23 env1 ==0\n"
      "transition lvanswered1 edit\nwhen 1004 23 env1 2 ==\n"
      "transition lvgone1 gone\nwhen 1004 23 env1 ==0\n"
      "transition lvanswered2 edit\nwhen 1004 23 env1 2 ==\n"
      "transition lvleft2 closing\nwhen 1004 23 env1 4 ==\n"
      "transition lvgone2 gone\nwhen 1004 23 env1 ==0\n"
      "transition lvclosed gone\nwhen 1004 23 env1 ==0\n"
      "transition lvback idle\nwhen 1\n";
  // "c05-00": the spell-slot screen, asked for by the talk's spell-slot command (menu state
  // 25 at 1): the owner, the list and the slot row are made and set up, the open animation
  // asked for (its end gives 2) and all three read the input. A warning (5) is shown and
  // answered (2 again); leaving (4) asks for the close animation, whose end gives 0, and
  // the three go. A request that cannot open (6) has the owner tell why; the answer gives
  // 0 and it goes.
  const std::string spellOwner = "\"DIALOG_C05\\u914D\\u7F6E\\u30C0\\u30A4\\u30A2\\u30ED\\u30B0\"";
  const std::string spellScript =
      "project \"c05-00\"\nmap 0\ninitial load\n"
      "state load 0\n" + loadMenu + "go loaded\n"
      "state idle 1\ngo asked\ngo refused\n"
      "state open 2\n"
      "entry External 1 : " + spellOwner + " , \"c05\" , -1 , \"ZarnMenuDlgMagicEquipOwner\"\n"
      "entry External 1 : \"Ins_C05_list\" , \"c05list\" , -1 , \"ZarnMenuDlgMagicEquip\"\n"
      "entry External 1 : \"Ins_C05_slot\" , \"c05slot\" , -1 , \"ZarnMenuDlgMagicEquipSlotList\"\n"
      "go opened\n"
      "state shown 3\n"
      "entry External 7 : \"Ins_C05_list\" , 1004 , 0\n"
      "entry External 7 : \"Ins_C05_slot\" , 1004 , 0\n"
      "entry External 7 : " + spellOwner + " , 1016 , 0\n"
      "entry External 20 : " + spellOwner + " , 1\n"
      "entry External 20 : \"Ins_C05_list\" , 1\n"
      "entry External 20 : \"Ins_C05_slot\" , 1\n"
      "go spready\n"
      "state running 4\ngo spwarn\ngo spleave\ngo spdropped\n"
      "state warning 5\nentry External 7 : " + spellOwner + " , 1017 , 1\ngo spwarned\ngo spgone5\n"
      "state closing 6\nentry External 7 : " + spellOwner + " , 1016 , 1\ngo spclosed\n"
      "state gone 7\n"
      "entry External 7 : \"Ins_C05_list\" , 1005 , 0\n"
      "entry External 4 : \"Ins_C05_slot\" , 0 , 1\n"
      "entry External 4 : \"Ins_C05_list\" , 0 , 1\n"
      "entry External 4 : " + spellOwner + " , 0 , 1\n"
      "go spback\n"
      "state cannot 8\n"
      "entry External 1 : " + spellOwner + " , \"c05\" , -1 , \"ZarnMenuDlgMagicEquipOwner\"\n"
      "go spmade\n"
      "state telling 9\nentry External 7 : " + spellOwner + " , 1017 , 0\ngo sptold\n"
      "state told 10\nentry External 4 : " + spellOwner + " , 0 , 1\ngo spback2\n"
      "transition loaded idle\nwhen 1\n"
      "transition asked open\nwhen 1004 25 env1 1 ==\n"
      "transition refused cannot\nwhen 1004 25 env1 6 ==\n"
      "transition opened shown\nwhen 5 \"Ins_C05_slot\" env1 !=0\n"
      "transition spready running\nwhen 1\n"
      "transition spwarn warning\nwhen 1004 25 env1 5 ==\n"
      "transition spleave closing\nwhen 1004 25 env1 4 ==\n"
      "transition spdropped gone\nwhen 1004 25 env1 ==0\n"
      "transition spwarned running\nwhen 1004 25 env1 2 ==\n"
      "transition spgone5 gone\nwhen 1004 25 env1 ==0\n"
      "transition spclosed gone\nwhen 1004 25 env1 ==0\n"
      "transition spback idle\nwhen 1\n"
      "transition spmade telling\nwhen 5 " + spellOwner + " env1 !=0\n"
      "transition sptold told\nwhen 1004 25 env1 ==0\n"
      "transition spback2 idle\nwhen 1\n";
  // The choice list of character creation, by the name the sheet finds it under.
  const std::string selectName = "\"DIALOG_\\u9078\\u629E\\u9805\\u76EE\\u30B7\\u30FC\\u30C8\"";
  // The sheet's own dialog: "DIALOG_項目一覧シート", the name the sheet finds itself by
  // to place its cursor and show its rows.
  const std::string sheetName = "\"DIALOG_\\u9805\\u76EE\\u4E00\\u89A7\\u30B7\\u30FC\\u30C8\"";
  const std::pair<const char16_t*, std::vector<std::pair<std::u16string, std::string>>> sections[] = {
      {u"title",
       {{u"bg", "project \"bg\"\nmap 0\nstate idle 0\n"},
        {u"r06-00", SampleMovieDisplayScript()},
        // The logo screen: the logo dialog opened while menu state 60 is set (the logos
        // clear it once the last has closed), closed when it is clear again.
        {u"t08-00",
         "project \"t08-00\"\nmap 0\ninitial load\n"
         "state load 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go loaded\n"
         "state wait 1\ngo asked\n"
         "state shown 2\n"
         "entry External 1 : \"logo\" , \"logo\" , -1 , \"ZarnMenuDlgLogo\"\n"
         "go done\n"
         "state closed 3\n"
         "entry External 4 : \"logo\" , 0 , 1\n"
         "go back\n"
         "transition loaded wait\nwhen 1\n"
         "transition asked shown\nwhen 1004 60 env1 !=0\n"
         "transition done closed\nwhen 1004 60 env1 ==0\n"
         "transition back wait\nwhen 1\n"},
        // The title screen: the title dialog opened (and set up once open) while menu
        // state 20 is set, closed once the title has published its decision (state 20
        // back to 0).
        // The profile selection: once the load game asks for the list (menu state 29 = 3)
        // the scene opens and is reset and told to open (it answers 29 = 4); the list
        // opens then, set up and shown while 29 is 4; a decision or cancel (29 = 6) has
        // the scene close (it answers 0) and both go.
        {u"t01-00",
         "project \"t01-00\"\nmap 0\ninitial pload\n"
         "state pload 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go ploaded\n"
         "state pwait 1\ngo pasked\n"
         "state popening 2\n"
         "entry External 1 : \"profile\" , \"profile\" , -1 , \"ZarnMenuDlgProfileSelect\"\n"
         "go popened\n"
         "state pshown 3\n"
         "entry External 7 : \"profile\" , 1004 , 0\n"
         "entry External 7 : \"profile\" , 1016 , 0\n"
         "go plisting\ngo pdropped\n"
         "state plist 4\n"
         "entry External 1 : \"plist\" , \"plist\" , -1 , \"ZarnMenuDlgProfileSelectList\"\n"
         "go plistopened\n"
         "state plisted 5\n"
         "entry External 7 : \"plist\" , 1004 , 0\n"
         "entry External 7 : \"plist\" , 1002 , 29\n"
         "entry External 7 : \"plist\" , 1003 , 4\n"
         "go pleaving\ngo pdropped\n"
         "state pleave 6\n"
         "entry External 7 : \"profile\" , 1016 , 1\n"
         "go pclosing\n"
         "state pclosed 7\n"
         "entry External 4 : \"plist\" , 0 , 1\n"
         "entry External 4 : \"profile\" , 0 , 1\n"
         "go pback\n"
         "transition ploaded pwait\nwhen 1\n"
         "transition pasked popening\nwhen 1004 29 env1 3 ==\n"
         "transition popened pshown\nwhen 5 \"profile\" env1 !=0\n"
         "transition plisting plist\nwhen 1004 29 env1 4 ==\n"
         "transition plistopened plisted\nwhen 5 \"plist\" env1 !=0\n"
         "transition pleaving pleave\nwhen 1004 29 env1 6 ==\n"
         "transition pdropped pclosed\nwhen 1004 29 env1 ==0\n"
         "transition pclosing pclosed\nwhen 1004 29 env1 ==0\n"
         "transition pback pwait\nwhen 1\n"},
        // Character creation: once the new game asks for the sheet (menu state 30 = 1) it
        // opens with its choice list nested in it, is set up as the creation sheet and made
        // active (30 = 2). Its requests are followed: a choice (3) hands the input to the
        // list until it answers (30 back at 2); the name (5) opens the entry until it ends
        // (2); the gender chosen again (8) asks first (dialog 43001), then opens the list
        // (3) or goes back (2); done or back (9, 6) fades the sheet out, and once the new game has read the
        // outcome (30 at 0) the sheet goes.
        {u"t02-00",
         "project \"t02-00\"\nmap 0\ninitial cload\n"
         "state cload 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go cloaded\n"
         "state cwait 1\ngo casked\n"
         "state copening 2\n"
         "entry External 1 : " + sheetName + " , \"t02_sheet\" , -1 , \"ZarnMenuDlgCharacterSeat\"\n"
         "go copened\n"
         "state csetup 3\n"
         "entry External 29 : " + sheetName + " , \"T02_select\" , \"t02_select\" , " + selectName +
         " , \"ZarnMenuDlgSelectSeat\"\n"
         "entry External 7 : " + sheetName + " , 1004 , 2\n"
         "entry External 1004 : 30 , 2\n"
         "go cready\n"
         "state cactive 4\n"
         "entry External 20 : " + sheetName + " , 1\n"
         "go cselecting\ngo cnaming\ngo cfinishing\ngo cleaving\ngo cregender\ngo cgone\n"
         "state cselect 5\n"
         "entry External 20 : " + sheetName + " , 0\n"
         "entry External 20 : " + selectName + " , 1\n"
         "go cselected\n"
         "state cselectdone 6\n"
         "entry External 20 : " + selectName + " , 0\n"
         "go cback\n"
         "state cname 7\n"
         "entry External 7 : " + sheetName + " , 1017 , 2\n"
         "go cnamed\n"
         "state cfinish 8\n"
         "entry External 20 : " + sheetName + " , 0\n"
         "entry External 7 : " + sheetName + " , 1016 , 1\n"
         "go cfaded\n"
         "state cask 10\n"
         "entry External 7 : " + sheetName + " , 1017 , 3\n"
         "go caskselect\ngo caskback\n"
         "state cclose 9\n"
         "entry External 4 : " + sheetName + " , 0 , 1\n"
         "go cclosed\n"
         "transition cloaded cwait\nwhen 1\n"
         "transition casked copening\nwhen 1004 30 env1 1 ==\n"
         "transition copened csetup\nwhen 5 " + sheetName + " env1 !=0\n"
         "transition cready cactive\nwhen 1\n"
         "transition cselecting cselect\nwhen 1004 30 env1 3 ==\n"
         "transition cselected cselectdone\nwhen 1004 30 env1 2 ==\n"
         "transition cback cactive\nwhen 1\n"
         "transition cnaming cname\nwhen 1004 30 env1 5 ==\n"
         "transition cnamed cactive\nwhen 1004 30 env1 2 ==\n"
         "transition cfinishing cfinish\nwhen 1004 30 env1 9 ==\n"
         "transition cleaving cfinish\nwhen 1004 30 env1 6 ==\n"
         "transition cregender cask\nwhen 1004 30 env1 8 ==\n"
         "transition caskselect cselect\nwhen 1004 30 env1 3 ==\n"
         "transition caskback cactive\nwhen 1004 30 env1 2 ==\n"
         "transition cgone cclose\nwhen 1004 30 env1 ==0\n"
         "transition cfaded cclose\nwhen 1004 30 env1 ==0\n"
         "transition cclosed cwait\nwhen 1\n"},
        // The face editor (SampleFaceEditor.h).
        {u"t03-00", FaceEditorScript()},
        {u"t00-00",
         "project \"t00-00\"\nmap 0\ninitial load\n"
         "state load 0\n"
         "entry External 18 : \"menu\" , \"menu:/menu.drb\" , \"\"\n"
         "entry External 17 : \"menu\"\n"
         "go loaded\n"
         "state wait 1\ngo asked\n"
         "state opening 2\n"
         "entry External 1 : \"title\" , \"title\" , -1 , \"ZarnMenuDlgTitle\"\n"
         "go opened\n"
         "state shown 3\n"
         "entry External 7 : \"title\" , 1004 , 0\n"
         "go published\n"
         "state closed 4\n"
         "entry External 4 : \"title\" , 0 , 1\n"
         "go back\n"
         "transition loaded wait\nwhen 1\n"
         "transition asked opening\nwhen 1004 20 env1 !=0\n"
         "transition opened shown\nwhen 5 \"title\" env1 !=0\n"
         "transition published closed\nwhen 1004 20 env1 ==0\n"
         "transition back wait\nwhen 1\n"}}},
      {u"common", common},
      {u"ingame",
       {{u"f20", hudScript},
        {u"r06-00", SampleMovieDisplayScript()},
        {u"f21-00", floatingScript},
        {u"f25-00", itemGetScript},
        {u"f04-00", talkScript},
        {u"f23-00", textEffectScript},
        {u"f22-00", recallScript},
        {u"f16-00", briefingScript},
        {u"f03-00", infoScript},
        {u"r00-00", startMenuScript},
        {u"i06-00", systemMenuScript},
        {u"f07-00", subMenuScript},
        {u"t04-00", composeScript},
        {u"t10-00", ownMessagesScript},
        {u"f05-00", signScript},
        {u"f08-00", assessScript},
        {u"t05-00", SampleMessageDisplayScript(loadMenu)}, {u"f14-00", SampleMessageRatingScript(loadMenu)},
        {u"f12-00", rankingScript},
        {u"f11-00", kickScript},
        {u"f13-00", revengeScript},
        {u"f09-00", warpMenuScript},
        {u"f15-00", gestureMenuScript},
        {u"r11-00", tendencyScript},
        {u"i02-00", equipMenuScript},
        {u"i01-00", inventoryScript},
        {u"c07-00", repositoryScript},
        {u"s00-00", buyShopScript},
        {u"s00-01", repairShopScript},
        {u"s06-00", sellShopScript},
        {u"s02-00", upgradeShopScript},
        {u"c01-00", soulScript},
        {u"c05-00", spellScript},
        {u"i05-00", statusScript}}}};
  for (const auto& [section, scripts] : sections) {
    std::vector<Bnd3Entry> entries;
    std::uint32_t id = 0;
    for (const auto& [name, text] : scripts) {
      try {
        const VaRerezAssembly esd = AssembleVaRerez(WithMenuIcons(text));
        entries.push_back({u"menu\\" + name + u".esd", std::string(esd.image.begin(), esd.image.end()), id++});
      } catch (const std::exception& e) {
        return Fail(error, std::string("a menu script: ") + e.what());
      }
    }
    std::string binder, binderData, dcx;
    if (!WriteBnd3(entries, Bnd3Options(), binder, binderData, error) || !InContainer(binder, dcx, error)) {
      return false;
    }
    files.push_back({1, u"/menu/" + std::u16string(section) + u".menuesdbnd.dcx", dcx});
  }
  return true;
}

}  // namespace gwtools::sampledata

// The sample's messages: every text bank of every language folder.
#include "tools/sampledata/SampleWriterParts.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "tools/sampledata/SampleCodeTexts.h"
#include "tools/sampledata/SampleFaceEditor.h"
#include "tools/sampledata/SampleFrontTexts.h"
#include "tools/sampledata/SampleIcons.h"
#include "tools/sampledata/SampleOptionLabels.h"
#include "tools/sampledata/SampleScreenTexts.h"
#include "tools/sampledata/SampleWorldTexts.h"
#include "tools/sampledata/SampleLoadingTips.h"
#include "tools/sampledata/SampleSignItem.h"
#include "tools/fontwrite/FontRaster.h"
#include "tools/paramgen/ParamWriter.h"

namespace gwtools::sampledata {

// The texts of the sign display, the assessment and the equipment panel: the sign questions (action-event
// bank 30) and the assessment's title, values and notice (in-game menu bank 70).
void AddOnlineSignAssessTexts(paramgen::MsgBankFile& actionTexts, paramgen::MsgBankFile& inGameMenu) {
  actionTexts.entries.push_back({140001, true, "Summon this phantom?"});
  actionTexts.entries.push_back({140007, true, "Summon this wanderer?"});
  inGameMenu.entries.push_back({7530, true, "Rate the players you met"});
  inGameMenu.entries.push_back({7540, true, "Players not yet rated"});
  const char* const signLabels[8] = {"Sign of", "Online plays", "Grades of its owner's play", "S", "A", "B", "C", "D"};
  for (int k = 0; k < 8; ++k) {
    inGameMenu.entries.push_back({static_cast<std::uint32_t>(kSignLabelTexts + k), true, signLabels[k]});
  }
  const char* const equipHeadings[4] = {"Bonus", "Weight", "Durability", "Str. req."};
  for (int k = 0; k < 4; ++k) {
    inGameMenu.entries.push_back({static_cast<std::uint32_t>(kEquipPanelHeadings + k), true, equipHeadings[k]});
  }
  inGameMenu.entries.push_back({142003, true, "-"});
  const char* const values[6] = {"Poor", "Fair", "Fine", "Good", "Great", "Best"};
  for (std::uint32_t v = 0; v < 6; ++v) inGameMenu.entries.push_back({142100 + v, true, values[v]});
}

// The ranking screen's texts (menu-other bank 77): the title of the revenge board, the
// empty and loading rows and the revenge board's category.
void AddOnlineRankingTexts(paramgen::MsgBankFile& menuOther) {
  menuOther.entries.push_back({120022, true, "Revenge ranking"});
  menuOther.entries.push_back({145002, true, "---"});
  menuOther.entries.push_back({145003, true, "Loading"});
  menuOther.entries.push_back({145100, true, "Revenge"});
}

// The in-game menu texts (bank 70): the gesture table's names (127000 to 127014), which
// the gesture list's rows and the palette's name tag show.
paramgen::MsgBankFile GestureNameBank() {
  static const char* const kNames[15] = {"Point forward", "Bow",          "Wave",       "Beckon",     "Joy",
                                         "Applause",      "Warm welcome", "Prostrate",  "Look skyward", "Well! What is it?",
                                         "Shake head",    "Kneel",        "Pray",       "Hurrah",     "Rest"};
  paramgen::MsgBankFile bank;
  for (std::uint32_t k = 0; k < 15; ++k) bank.entries.push_back({127000 + k, true, kNames[k]});
  return bank;
}

// The option screens' texts. The environment options' value and camera texts go into the
// in-game menu bank (70); the platform bank (92) names the keys and modifiers, the key
// configuration's pages and actions and the PC display settings' joiner and units.
void AddOptionTexts(paramgen::MsgBankFile& inGameMenu, paramgen::MsgBankFile& platform) {
  for (const auto& [id, text] : std::initializer_list<std::pair<std::uint32_t, const char*>>{
           {114400, "On"}, {114401, "Off"}, {114404, "Normal"}, {114405, "Reverse"}, {114407, "Mild"},
           {114410, "Up"}, {114411, "Down"}, {114412, "Right"}, {114413, "Left"}}) {
    inGameMenu.entries.push_back({id, true, text});
  }
  auto add = [&platform](std::uint32_t id, const std::string& text) { platform.entries.push_back({id, true, text}); };
  for (int c = 'A'; c <= 'Z'; ++c) add(40001000 + c, std::string(1, static_cast<char>(c)));
  for (int c = '0'; c <= '9'; ++c) add(40001000 + c, std::string(1, static_cast<char>(c)));
  for (const auto& [code, name] : std::initializer_list<std::pair<int, const char*>>{
           {37, "Left arrow"}, {38, "Up arrow"}, {39, "Right arrow"}, {40, "Down arrow"}, {8, "Backspace"},
           {9, "Tab"}, {13, "Enter"}, {20, "Caps Lock"}, {27, "Esc"}, {32, "Space"}, {33, "Page Up"},
           {34, "Page Down"}, {35, "End"}, {36, "Home"}, {45, "Insert"}, {46, "Delete"}}) {
    add(40001000 + code, name);
  }
  add(40001004, "Left ");
  add(40001005, "Right ");
  add(40001006, " (keypad)");
  add(40001007, " + ");
  add(40001016, "Shift");
  add(40001017, "Ctrl");
  add(40001018, "Alt");
  const char* const pages[6] = {"Movement", "Camera", "Equipment", "Actions", "Menu display", "Menu control"};
  for (int page = 0; page < 6; ++page) add(30004200 + page, pages[page]);
  const std::pair<std::uint32_t, std::vector<const char*>> actions[] = {
      {30004100, {"Forward", "Back", "Right", "Left", "Walk forward", "Walk back", "Walk right", "Walk left"}},
      {30004110, {"Camera up", "Camera down", "Camera right", "Camera left", "Lock on"}},
      {30004120, {"Change right weapon", "Change left weapon", "Change item", "Change spell"}},
      {30004130, {"Right attack", "Right strong attack", "Left attack", "Left strong attack"}},
      {30004140, {"Use item", "Roll", "Action", "Change grip"}},
      {30004150, {"Open menu", "Gesture"}},
      {30004160, {"Menu up", "Menu down", "Menu left", "Menu right", "Decide", "Cancel", "Function 1", "Function 2",
                  "Next menu", "Previous menu"}}};
  for (const auto& [first, names] : actions) {
    for (std::size_t k = 0; k < names.size(); ++k) add(first + static_cast<std::uint32_t>(k), names[k]);
  }
  add(30003200, "On");
  add(30003201, "Off");
  add(30003202, " Hz");
  add(30003203, " x ");
  add(30003204, " bit");
}

bool BuildSampleMessages(std::vector<SampleFile>& files, std::set<tl_uint32>& textCodes, std::string* error) {
  std::string dcx;
  // Messages: the fixed tags' bank (90) in the item binder; the test texts (500), the key
  // guides (79) and the line helps (80) in the menu's.
  paramgen::MsgBankFile tags, tests, keyGuides, lineHelps, dialogs;
  // The general dialog's texts (78): the usual button pair, the menus' sample questions
  // and the notices of the title road.
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {1, "Yes"},
           {2, "No"},
           {41000, "Are you sure?"},
           {41001, "Done."},
           {41002, "Please wait."},
           {45000, "This game saves your progress automatically. Do not quit while the save icon shows."},
           {47101, "Checking the save data."},
           {47112, "Creating the save data."},
           {50501, "You are playing offline."},
           {50502, "The network is not available. The game goes on offline."},
           // The inventory's and the storage box's questions and notices.
           {11000, "Discard how many?"},
           {11002, "Restore the default order?"},
           {11003, "Discard this item?"},
           {23002, "The box holds as many of this item as it can."},
           {23003, "You cannot carry more of this item."},
           {23006, "The box is full."},
           {23007, "You cannot carry any more items."},
           {23010, "How many?"},
           // The shops' questions, refusals and results: buying, selling, repairing and
           // reinforcing.
           {30000, "How many will you buy?"},
           {30001, "Buy this item?"},
           {30002, "You do not have enough souls."},
           {30003, "You cannot buy any more of this."},
           {30007, "You cannot carry any more items of this kind."},
           {30100, "How many will you sell?"},
           {30101, "This item cannot be sold."},
           {30102, "You have nothing to sell."},
           {30103, "Sell this item?"},
           {31000, "Repair this item?"},
           {31001, "You do not have enough souls for the repair."},
           {32000, "Reinforce this weapon?"},
           {32001, "You do not have enough souls."},
           {32002, "You do not have the materials needed."},
           {32003, "There is no weapon to reinforce."},
           {32006, "Convert this weapon?"},
           {32009, "This weapon cannot be converted."},
           {32010, "There is no armour to reinforce."},
           {32011, "There is nothing to customise."},
           {32012, "Reinforce this armour?"},
           {32013, "Customise this weapon?"},
           {32020, "The weapon was reinforced."},
           {32021, "The weapon was converted."},
           {32022, "The weapon was customised."},
           {32023, "The armour was reinforced."}}) {
    dialogs.entries.push_back({id, true, text});
  }
  // The shops' key guides: buy, sell, repair, and the weapon, armour and customise shops.
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {30000, "Decide: buy  Back: leave"},
           {30100, "Decide: sell  Back: leave"},
           {31000, "Decide: repair  Back: leave"},
           {32000, "Decide: reinforce  Back: leave"},
           {32001, "Decide: reinforce  Back: leave"},
           {32002, "Decide: customise  Back: leave"}}) {
    keyGuides.entries.push_back({id, true, text});
  }
  tags.entries.push_back({100080, true, "OK"});
  // The sample items' names (goods 10, weapons 11), which the item-get plates show.
  paramgen::MsgBankFile goodsNames, weaponNames, ringNames, ringCaptions;
  goodsNames.entries.push_back({200, true, "Sample moss"});
  goodsNames.entries.push_back({kSampleInventoryGoodsId, true, "Sample herb"});
  goodsNames.entries.push_back({kSampleShopGoodsId, true, "Sample salve"});
  goodsNames.entries.push_back({kSampleShardId, true, "Sample shard"});
  goodsNames.entries.push_back({kSampleComposeGoodsId, true, "Sample quill"});
  goodsNames.entries.push_back({kSampleSubMenuGoodsId, true, "Sample slate"});
  goodsNames.entries.push_back({kSampleKeyGoodsId, true, "Sample key"});
  weaponNames.entries.push_back({100000, true, "Sample sword"});
  // The debug start's ring (names 13, captions 27), which the equipment list's ring panel
  // shows.
  ringNames.entries.push_back({kSampleRingId, true, "Sample ring"});
  ringCaptions.entries.push_back({kSampleRingId, true, "A plain band of iron."});
  // The talking character's lines (talk bank 1), the texts of its choices (action-event
  // bank 30, with a briefing's), and the place names (bank 19) the map-name announcement
  // shows: area 10's and the Bell Tower's (code 1510).
  paramgen::MsgBankFile talkTexts, actionTexts, placeNames, movieSubtitles;
  // The sample movie's subtitle (bank 3), which the caption shows while the movie plays.
  movieSubtitles.entries = {{5000, true, "The bell tolls over the vale."},
                            {5001, true, "The vale sleeps. A new age begins."}};
  talkTexts.entries = {{kSampleTalkMessage, true, "Well met, traveller. The bell has not rung for an age."},
                       {kSampleTalkMessage + 1, true, "Will you hear me out?"},
                       {kSampleTalkMessage + 2, true, "The road climbs to the tower. Mind the gate."}};
  actionTexts.entries = {// The offers' texts the map-action prompt shows:
                         // the simple talk's and the map items' (by their lists); the talker's and the door's are world and screen texts.
                         {kSampleSimpleTalkHelp, true, "Listen"},
                         {10010102, true, "Pick up"},
                         {10010103, true, "Pick up"},
                         {10010104, true, "Pick up"},
                         {10010107, true, "Pick up"},
                         {kSampleTalkChoiceMessage, true, "Tell me of the bell"},
                         {kSampleTalkChoiceMessage + 1, true, "Tell me of the road"},
                         {kSampleTalkChoiceMessage + 2, true, "Farewell"},
                         {kSampleTalkShopMessage, true, "Show me your wares"},
                         {kSampleTalkUpgradeMessage, true, "Strengthen my weapon"},
                         {kSampleTalkStorageMessage, true, "Let me use the box"},
                         {kSampleTalkLevelUpMessage, true, "Grant me strength"},
                         {kSampleTalkGestureMessage, true, "Teach me a gesture"},
                         {kSampleTalkSpellMessage, true, "Attune a spell"},
                         {10010600, true, "Bonfires of the Vale"},
                         {kSampleTalkSellMessage, true, "I have goods to sell"},
                         {kSampleTalkRepairMessage, true, "Mend my gear"},
                         {kSampleTalkArmourMessage, true, "Reinforce my armour"},
                         {kSampleTalkCustomiseMessage, true, "Give my blade a new edge"},
                         {kSampleTalkOldSetMessage, true, "Temper the old blade"},
                         {kSampleBonfireWarpMessage, true, "Warp"},
                         {kSampleBonfireLeaveMessage, true, "Leave"},
                         {10120, true, "Ring the bell to open the gate."},
                         {10130, true, "Bonfire lit"},
                         {10131, true, "You rest by the bonfire.\nHere you will return."},
                         // The prompts of a written message lying on the ground: another
                         // player's, and the player's own.
                         {50000210, true, "Read message"},
                         {50000500, true, "Read your message"}};
  placeNames.entries = {{11000, true, "The Gloaming Vale"}, {11510, true, "Bell Tower"}};
  // The warp menu's place names of the destination table's first two bonfires, which the
  // sample world opens at its start (flags 200 and 205).
  placeNames.entries.push_back({2000, true, "Ashen Shrine"});
  placeNames.entries.push_back({2001, true, "Lantern Bridge"});
  // The first block's own bonfire (row 14), which its keeper's menu opens on a rest.
  placeNames.entries.push_back({2014, true, "Vale Hearth"});
  // The new game's start block (m18_01), as a save's summary names where it was made.
  placeNames.entries.push_back({1810, true, "Threshold of Dusk"});
  tests.entries.push_back({10001, true, "Yes"});
  tests.entries.push_back({10002, true, "No"});
  keyGuides.entries.push_back({41000, true, "Choose: Yes or No"});
  // The map-action prompt's line (the offer's own action text, through its tag) and, with
  // more than one offer, its key-guide line.
  keyGuides.entries.push_back({17300, true, "<?actionHelp?>"});
  keyGuides.entries.push_back({17301, true, "Switch between actions"});
  lineHelps.entries.push_back({41000, true, "Answer the question"});
  // The start menu's four tabs: line help and key guide 10001 to 10004.
  const char* const tabHelps[4][2] = {{"Your items", "Items"},
                                      {"Your equipment", "Equipment"},
                                      {"Your status", "Status"},
                                      {"Options, saving and quitting", "System"}};
  for (std::uint32_t tab = 0; tab < 4; ++tab) {
    lineHelps.entries.push_back({10001 + tab, true, tabHelps[tab][0]});
    keyGuides.entries.push_back({10001 + tab, true, tabHelps[tab][1]});
  }
  // The inventory's line helps (11001-11007, 19000) and its key guide (12001).
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
           {11001, "Choose an item"},
           {11002, "Choose the item to move"},
           {11003, "Choose its new place"},
           {11004, "Drop the item here"},
           {11005, "Change the order of the items"},
           {11006, "Put the item in the box"},
           {11007, "Use the item"},
           {19000, "About this item"}}) {
    lineHelps.entries.push_back({id, true, text});
  }
  keyGuides.entries.push_back({12001, true, "Decide: commands  Back: close"});
  // The common menu texts (76): the weapon category of category index 0 (both sample
  // weapons), which the HUD's weapon boxes show.
  paramgen::MsgBankFile menuCommon;
  menuCommon.entries.push_back({800100, true, "Straight Sword"});
  // The in-game menus' bank: the gesture names and the online menus' texts.
  paramgen::MsgBankFile inGameMenu = GestureNameBank();
  AddOnlineSignAssessTexts(actionTexts, inGameMenu);
  paramgen::MsgBankFile platformTexts;
  AddOptionTexts(inGameMenu, platformTexts);
  paramgen::MsgBankFile menuOther;
  AddOnlineRankingTexts(menuOther);
  AddOptionLabelTexts(inGameMenu, menuOther);
  AddFrontTexts(tags, menuOther);
  AddFaceEditorTexts(menuOther);
  AddEquipmentTexts(inGameMenu, weaponNames);
  paramgen::MsgBankFile weaponInfo, goodsCaptions, magicNames, magicCaptions;
  AddWorldTexts({placeNames, actionTexts, keyGuides, lineHelps, inGameMenu, menuCommon, weaponNames, weaponInfo, dialogs,
                 goodsCaptions, magicNames, magicCaptions});
  AddSampleSignItemTexts(goodsNames, goodsCaptions);
  AddScreenTexts({dialogs, inGameMenu, menuOther, goodsCaptions, placeNames, talkTexts, actionTexts});
  paramgen::MsgBankFile protectorNames, protectorInfo;
  AddProtectorNames(protectorNames);
  AddProtectorInfo(protectorInfo);
  // The written messages (bank 2): three templates, the nine word categories, the words
  // of the "things" category and the placeholder shown while templates are listed. The
  // "low" mark gives a template its word offset 0; the third template takes no word.
  // The characters' names (bank 18): the name a sign of this world shows (the tutorial's).
  paramgen::MsgBankFile npcNames;
  npcNames.entries = {{10000, true, "Wandering Warden"}};
  paramgen::MsgBankFile bloodMessages;
  bloodMessages.entries = {{20, true, "****"},
                           {10000, true, "<?low?>Ahead, <?bmsg?>"},
                           {10050, true, "<?low?>Beware of <?bmsg?>"},
                           {10100, true, "Try jumping"},
                           {30000, true, "Creatures"},
                           {31000, true, "Things"},
                           {31001, true, "a ladder"},
                           {31005, true, "a torch"},
                           {32000, true, "People"},
                           {33000, true, "Callings"},
                           {34000, true, "Others"},
                           {35000, true, "Tactics"},
                           {36000, true, "Actions"},
                           {37000, true, "Places"},
                           {38000, true, "Feelings"}};
  // The texts the program's code asks for by number that no writer above gives (the
  // names and captions of the loading screen's tips, the guides, the online menus' texts).
  paramgen::MsgBankFile weaponCaptions, protectorCaptions;
  AddCodeTexts({dialogs, inGameMenu, menuCommon, menuOther, keyGuides, lineHelps, actionTexts, tags, npcNames, placeNames,
                goodsNames, goodsCaptions, weaponNames, weaponInfo, weaponCaptions, protectorNames, protectorCaptions,
                ringNames, ringCaptions, bloodMessages});
  // The contents help's text of the start menu's first tab.
  menuCommon.entries.push_back({10005, true, "Items you carry"});
  // The weapon category of a hand without a weapon (id -1): no name.
  menuCommon.entries.push_back({0xFFFFFFFFu, true, ""});
  // The covenant line of the status menus (common menu texts 105100 + covenant + 10 x rank):
  // the ten covenants at each of the four ranks.
  {
    const char* const covenants[10] = {"No covenant",        "Keepers of the Flame", "Order of the Lantern",
                                       "Wardens of Ash",     "Pilgrims of the Road", "Brethren of the Well",
                                       "Children of Dusk",   "Hunters of the Marsh", "Circle of Stone",
                                       "Guild of the Bell"};
    for (std::uint32_t rank = 0; rank < 4; ++rank) {
      for (std::uint32_t covenant = 0; covenant < 10; ++covenant) {
        std::string text = covenants[covenant];
        if (rank > 0) text += " (rank " + std::to_string(rank) + ")";
        menuCommon.entries.push_back({105100 + covenant + 10 * rank, true, text});
      }
    }
  }
  // The loading screen's tips, last: the items the sample names already keep their texts.
  AddLoadingTipTexts({goodsNames, weaponNames, protectorNames, ringNames, goodsCaptions, weaponCaptions,
                      protectorCaptions, ringCaptions});
  for (const char* folder : {"japanese", "english", "french", "spanish", "german", "italian", "polish", "russian",
                             "korean", "tchinese"}) {
    if (!BinderInContainer({{u"talk.fmg", Bytes(paramgen::WriteMsgBank(talkTexts)), 1},
                            {u"bloodmsg.fmg", Bytes(paramgen::WriteMsgBank(bloodMessages)), 2},
                            {u"moviesubtitle.fmg", Bytes(paramgen::WriteMsgBank(movieSubtitles)), 3},
                            {u"goods.fmg", Bytes(paramgen::WriteMsgBank(goodsNames)), 10},
                            {u"weapons.fmg", Bytes(paramgen::WriteMsgBank(weaponNames)), 11},
                            {u"protectors.fmg", Bytes(paramgen::WriteMsgBank(protectorNames)), 12},
                            {u"rings.fmg", Bytes(paramgen::WriteMsgBank(ringNames)), 13},
                            {u"magic.fmg", Bytes(paramgen::WriteMsgBank(magicNames)), 14},
                            {u"npcname.fmg", Bytes(paramgen::WriteMsgBank(npcNames)), 18},
                            {u"placename.fmg", Bytes(paramgen::WriteMsgBank(placeNames)), 19},
                            {u"weaponinfo.fmg", Bytes(paramgen::WriteMsgBank(weaponInfo)), 21},
                            {u"protectorinfo.fmg", Bytes(paramgen::WriteMsgBank(protectorInfo)), 22},
                            {u"goodscaptions.fmg", Bytes(paramgen::WriteMsgBank(goodsCaptions)), 24},
                            {u"weaponcaptions.fmg", Bytes(paramgen::WriteMsgBank(weaponCaptions)), 25},
                            {u"protectorcaptions.fmg", Bytes(paramgen::WriteMsgBank(protectorCaptions)), 26},
                            {u"ringcaptions.fmg", Bytes(paramgen::WriteMsgBank(ringCaptions)), 27},
                            {u"magiccaptions.fmg", Bytes(paramgen::WriteMsgBank(magicCaptions)), 29},
                            {u"actioneventinfo.fmg", Bytes(paramgen::WriteMsgBank(actionTexts)), 30},
                            {u"tags.fmg", Bytes(paramgen::WriteMsgBank(tags)), 90}},
                           dcx, error)) {
      return false;
    }
    files.push_back({3, u"/msg/" + Wide(folder) + u"/item.msgbnd.dcx", dcx});
    if (!BinderInContainer({{u"ingamemenu.fmg", Bytes(paramgen::WriteMsgBank(inGameMenu)), 70},
                            {u"menucommon.fmg", Bytes(paramgen::WriteMsgBank(menuCommon)), 76},
                            {u"menuother.fmg", Bytes(paramgen::WriteMsgBank(menuOther)), 77},
                            {u"dialog.fmg", Bytes(paramgen::WriteMsgBank(dialogs)), 78},
                            {u"keyguide.fmg", Bytes(paramgen::WriteMsgBank(keyGuides)), 79},
                            {u"linehelp.fmg", Bytes(paramgen::WriteMsgBank(lineHelps)), 80},
                            {u"platform.fmg", Bytes(paramgen::WriteMsgBank(platformTexts)), 92},
                            {u"tests.fmg", Bytes(paramgen::WriteMsgBank(tests)), 500}},
                           dcx, error)) {
      return false;
    }
    files.push_back({3, u"/msg/" + Wide(folder) + u"/menu.msgbnd.dcx", dcx});
  }

  // Materials: the ghost looks.
  // The characters of every text, which the fonts are drawn over.
  for (const paramgen::MsgBankFile* bank :
       {&talkTexts, &bloodMessages, &movieSubtitles, &goodsNames, &weaponNames, &protectorNames, &weaponInfo, &ringNames,
        &placeNames, &npcNames, &weaponCaptions, &protectorCaptions, &goodsCaptions, &magicNames, &magicCaptions,
        &ringCaptions, &actionTexts, &tags, &inGameMenu, &menuCommon, &menuOther, &dialogs, &keyGuides, &lineHelps,
        &platformTexts, &tests}) {
    for (const paramgen::MsgEntry& entry : bank->entries) GWTools::CollectTextCodes(entry.text, &textCodes);
  }
  return true;
}

}  // namespace gwtools::sampledata

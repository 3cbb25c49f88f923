#include "tools/sampledata/SampleScreenTexts.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "tools/sampledata/SampleData.h"

namespace gwtools {

namespace {

using ScreenTextList = std::initializer_list<std::pair<std::uint32_t, const char*>>;

void AddTo(paramgen::MsgBankFile& bank, ScreenTextList texts) {
  for (const auto& [id, text] : texts) bank.entries.push_back({id, true, text});
}

}  // namespace

void AddScreenTexts(const ScreenTextBanks& banks) {
  // The general dialog's texts (78). The second pair of answer captions, which the menu
  // manager's own questions use.
  AddTo(banks.dialogs, {{3, "OK"}, {4, "Cancel"}});
  // The title road: the save data's notices and questions, the second notice shown at
  // every start once a save exists, the load and the new game's saves.
  AddTo(banks.dialogs,
      {{45001, "This save data was made by a newer version of the game and cannot be used."},
       {45100, "There is not enough free space to save the game."},
       {45110, "The game could not be saved. Progress since the last save will be lost if the game ends now."},
       {45111, "The save data could not be written. Try again?"},
       {45120, "There is no save data to load."},
       {45121, "The save data could not be read. Try again?"},
       {45122, "Save data found. Your journey goes on from where it was last saved."},
       {45140, "The folder for the save data cannot be made, so nothing can be saved. Play on without saving?"},
       {45300, "The save data is damaged. Restore what can still be read?"},
       {45400, "All ten save slots are in use. Make a new character anyway?"},
       {47110, "Saving the settings."},
       {47111, "Saving the new character."},
       {65000, "Sign in to keep your progress?"},
       {65200, "No place to keep save data was found. Look again?"},
       {70001, "Now loading."}});
  // The network check's notices.
  AddTo(banks.dialogs, {{50504, "Sign in to play online?"},
                      {50505, "Signing in failed. The game goes on offline."},
                      {50506, "The online service is not available. The game goes on offline."},
                      {50530, "The connection was closed because the game ran too slowly."}});
  // The option screens' questions and the key configuration's notice.
  AddTo(banks.dialogs, {{16000, "Restore the default settings?"},
                      {16001, "Discard the changes?"},
                      {30003000, "Keep these display settings?"},
                      {30004000, "A key is set for two actions. Give each action a key of its own."}});
  // The menus' questions and notices: the equipment screen, the spells, the shops, the
  // written messages and the character sheet.
  AddTo(banks.dialogs, {{12010, "This cannot be equipped."},
                      {12020, "This cannot be taken off."},
                      {12021, "Attuned spells will be forgotten. Go on?"},
                      {12030, "You have nothing to equip here."},
                      {12031, "You have nothing to take off here."},
                      {12041, "Change the equipment?"},
                      {16100, "Delete this message?"},
                      {22002, "There is no free attunement slot."},
                      {22003, "You know no spells."},
                      {22004, "This spell needs more slots than are free."},
                      {22005, "This spell cannot be attuned."},
                      {30006, "This item is sold out."},
                      {31002, "There is nothing to repair."},
                      {42000, "Begin your journey as this character?"},
                      {42002, "Enter a name first."},
                      {42003, "Leave character creation?"},
                      {43001, "Restore the default look?"},
                      {50000500, "Erase your message?"}});
  // The level-up screen's three questions (commit, discard, leave), in level-up mode and
  // in the heroic mode.
  AddTo(banks.dialogs, {{20020, "Level up with these values?"},
                        {20022, "Discard the changes to your values?"},
                        {20021, "Stop levelling up?"},
                        {20120, "Take on these values?"},
                        {20122, "Discard the changes to your values?"},
                        {20121, "Leave without changing your values?"}});
  // The names the menu layouts show (70): the start menu's four tabs, the system menu's
  // five rows and the inventory's four commands.
  AddTo(banks.inGameMenu, {{101000, "Items"},
                         {101001, "Equipment"},
                         {101002, "Status"},
                         {101003, "System"},
                         {101010, "Game options"},
                         {101011, "Brightness"},
                         {101012, "Display settings"},
                         {101013, "Key configuration"},
                         {101014, "Quit game"},
                         {101020, "Use"},
                         {101021, "Discard"},
                         {101022, "Sort"},
                         {101023, "Deposit"}});
  // The statistics' names on the level-up screen and the status tab (101101 to 101108 in
  // the level-up list's row order), the level-up screen's confirm row and its side lines,
  // and the status tab's further rows.
  AddTo(banks.inGameMenu, {{101101, "Vitality"},
                           {101102, "Willpower"},
                           {101103, "Endurance"},
                           {101104, "Strength"},
                           {101105, "Dexterity"},
                           {101106, "Resistance"},
                           {101107, "Intelligence"},
                           {101108, "Faith"},
                           {101109, "Level up"},
                           {101110, "Level"},
                           {101111, "Souls"},
                           {101112, "Souls left"},
                           {101113, "Next level"},
                           {101114, "Humanity"},
                           {101115, "HP"},
                           {101116, "Stamina"},
                           {101117, "Luck"}});
  // The title's logo and press-start line (77).
  AddTo(banks.menuOther, {{90000, "GLOAMWARD"}, {90001, "PRESS START"}});
  // The character sheet names twenty rows of each list (row name base + 0 to 19); the rows
  // past a list's own stay hidden and hold no text.
  for (const auto& [base, used] : {std::pair<std::uint32_t, std::uint32_t>{132010, 2}, {132020, 10}, {132050, 10},
                                   {133200, 10}, {133250, 10}, {133300, 10}, {133350, 10},
                                   {135070, 10}}) {
    for (std::uint32_t row = used; row < 20; ++row) {
      // (the gender list's rows past its two run into the class names at 132020)
      if (base == 132010 && row >= 10) break;
      banks.menuOther.entries.push_back({base + row, true, ""});
    }
  }
  // The herb the debug start carries: its caption in the inventory's detail page.
  AddTo(banks.goodsCaptions, {{kSampleInventoryGoodsId, "A bitter herb. Chewed, it restores a little HP."}});
  // A character not yet saved anywhere (save map -1) names no place.
  banks.placeNames.entries.push_back({0xFFFFFFFFu, true, ""});
  // The simple talk the sample region starts (TalkParam rows 10100 and 10101), and the
  // prompt the door's object action and the talker's offer show.
  AddTo(banks.talkTexts, {{kSampleTalkMessageId, "A voice on the wind: the box by the wall keeps a gift."},
                          {kSampleTalkMessageId + 1, "Take it, and mind the creature that walks the vale."}});
  AddTo(banks.actionTexts, {{kSampleDoorPromptId, "Examine"}});
}

}  // namespace gwtools

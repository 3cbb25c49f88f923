#include "tools/sampledata/SampleCodeTexts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/sampledata/SampleData.h"

namespace gwtools {

namespace {

using CodeTextList = std::vector<std::pair<std::uint32_t, std::string>>;

// A text under its id, unless another writer already gave the bank one.
void PutCode(paramgen::MsgBankFile& bank, std::uint32_t id, const std::string& text) {
  for (const paramgen::MsgEntry& e : bank.entries) {
    if (e.id == id) return;
  }
  bank.entries.push_back({id, true, text});
}

void AddCode(paramgen::MsgBankFile& bank, const CodeTextList& texts) {
  for (const auto& [id, text] : texts) PutCode(bank, id, text);
}

// A guide's key guide and line help under one id (the menus set both tags from it).
void AddCodeGuides(const CodeTextBanks& b,
               const std::vector<std::pair<std::uint32_t, std::pair<const char*, const char*>>>& guides) {
  for (const auto& [id, texts] : guides) {
    if (texts.first) PutCode(b.keyGuides, id, texts.first);
    if (texts.second) PutCode(b.lineHelps, id, texts.second);
  }
}

// The loading screen's tips: items of every kind, each named and described.
void AddCodeTipItems(const CodeTextBanks& b) {
  const std::pair<std::uint32_t, const char*> rings[] = {
      {101, "Ring of Embers"},  {105, "Ring of the Hunt"},  {115, "Warden's Ring"},   {121, "Ring of Thorns"},
      {125, "Ring of Ash"},     {142, "Ring of Stillness"}, {143, "Ring of the Tide"}, {144, "Ring of the Hearth"},
      {146, "Ring of Dusk"},    {149, "Ring of Mercy"}};
  for (const auto& [id, name] : rings) {
    PutCode(b.accessoryNames, id, name);
    PutCode(b.accessoryCaptions, id, std::string(name) + ". Worn on a finger, it lends a quiet strength.");
  }
  const std::pair<std::uint32_t, const char*> goods[] = {
      {100, "Pale Moss"},      {103, "Amber Resin"},    {106, "Blue Salve"},     {108, "Grey Ash"},
      {111, "Warm Stone"},     {117, "Bitter Root"},    {200, "Sample moss"},    {260, "Tallow Candle"},
      {272, "Throwing Knife"}, {280, "Fire Pot"},       {296, "Smoke Pouch"},    {311, "Black Pitch"},
      {370, "Iron Key"},       {373, "Bell Key"},       {384, "Lantern Oil"},    {393, "Worn Map"},
      {500, "Soul Shard"},     {800, "Small Soul"},     {806, "Large Soul"},     {808, "Keeper's Soul"},
      {1000, "Stone Fragment"}, {1120, "Ember Stone"},  {2002, "Traveller's Token"}, {2600, "Twig of Light"},
      {2602, "Wax Seal"},      {2607, "Silver Feather"}, {2608, "Copper Bell"},  {3060, "Bundle of Arrows"},
      {3100, "Bundle of Bolts"}, {3500, "Old Coin"},    {4010, "Vale Lily"},     {4110, "Dusk Berry"},
      {4300, "Chalk"},         {5020, "Prayer Bead"},   {5040, "Glowing Moss"},  {5210, "Pilgrim's Bread"},
      {5400, "Dried Meat"}};
  for (const auto& [id, name] : goods) {
    PutCode(b.goodsNames, id, name);
    PutCode(b.goodsCaptions, id, std::string(name) + ". Keep it close; the road is long.");
  }
  const std::pair<std::uint32_t, const char*> weapons[] = {
      {209000, "Short Bow"},   {301000, "Hand Axe"},    {450000, "Great Club"},  {500000, "Spear"},
      {603000, "Halberd"},     {750000, "Whip"},        {1001000, "Small Shield"}, {1202000, "Round Shield"},
      {1396000, "Tower Shield"}, {1453000, "Catalyst"}};
  for (const auto& [id, name] : weapons) {
    PutCode(b.weaponNames, id, name);
    PutCode(b.weaponCaptions, id, std::string(name) + ". A weapon carried by many who walk the vale.");
  }
  const std::pair<std::uint32_t, const char*> armour[] = {
      {10000, "Leather Cap"}, {171000, "Chain Mail"}, {201000, "Iron Gauntlets"}, {320000, "Plate Leggings"},
      {380000, "Wanderer's Hood"}};
  for (const auto& [id, name] : armour) {
    PutCode(b.protectorNames, id, name);
    PutCode(b.protectorCaptions, id, std::string(name) + ". Armour that has seen many roads.");
  }
}

}  // namespace

void AddCodeTexts(const CodeTextBanks& b) {
  // The title road (dialog bank 78): the storage's notices, the sign-in changes, the
  // network cut and the restore and version notices.
  AddCode(b.dialogs, {{45130, "The save data could not be restored."},
                  {45250, "The save data is in use by another program."},
                  {47102, "Loading the game."},
                  {47113, "Deleting the save data."},
                  {65005, "You signed out. Returning to the title screen."},
                  {65205, "The storage device was removed. The game cannot be saved."},
                  {65206, "The storage device cannot be used. The game cannot be saved."},
                  {65207, "The storage device is full. The game cannot be saved."},
                  {65208, "The signed-in player changed. Returning to the title screen."},
                  {65209, "The profile changed. Returning to the title screen."},
                  {65210, "You signed out. The game goes on offline."},
                  {65211, "The connection was cut. Returning to the title screen."},
                  {65212, "The connection was cut. The game goes on offline."},
                  {65230, "The network cable was unplugged. The game goes on offline."}});
  // The network check's refusals.
  AddCode(b.dialogs, {{50520, "The online service is busy. Try again later."},
                  {50521, "The online service is down for maintenance."},
                  {50522, "This version of the game cannot play online. Update the game."},
                  {50523, "You cannot connect to the online service."},
                  {20001020, "You cannot connect to the online service at this time."},
                  {65003, "This profile may not play online."},
                  {65004, "A second player is signed in. Online play needs one player."},
                  {65100, "The online service could not be reached."}});
  // The online menus: dismissing a phantom, the ranking's questions, the ranking option.
  AddCode(b.dialogs, {{18100, "Send this phantom back to its world?"},
                  {18101, "The phantom was sent back."},
                  {18200, "Seek revenge on this player?"},
                  {18201, "Forgive this player?"},
                  {65400, "Your results will be sent to the rankings. Go on?"},
                  {65401, "Your results will no longer be sent to the rankings. Go on?"},
                  {65410, "Loading the rankings."},
                  {65411, "The rankings could not be loaded."},
                  {65412, "Looking for your rank."},
                  {65413, "Your rank could not be found."},
                  {120012, "Reinforce this weapon?"},
                  {120020, "Reinforce this armour?"},
                  {120021, "Customise this weapon?"}});
  // The in-game menu texts (70): the gift notice, a statistic at its top, the message
  // goods' sub menu, the dismissal, the options' values.
  AddCode(b.inGameMenu, {{static_cast<std::uint32_t>(kSampleStorageTitleText), "Storage Box"},
                         {7300, "You received a gift"},
                     {7509, "MAX"},
                     {7701, "Read the messages"},
                     {7702, "Close"},
                     {8111, "Send back"},
                     {8112, "Dismiss"},
                     {114402, "Fast"},
                     {114403, "Slow"},
                     {114406, "Strong"}});
  // The common menu texts (76): unlimited uses, the weapons' attack kinds (10000 + one
  // digit per kind: regular 1, strike 10, slash 100, thrust 1000) and the status screen's
  // rows. The pyromancy type's text (105100) is also the covenant line's first text (no
  // covenant, rank 0), which the sample's covenant texts give: the sample has no pyromancy.
  AddCode(b.menuCommon, {{1000, "Unlimited"}});
  const char* const kinds[4] = {"Regular", "Strike", "Slash", "Thrust"};
  for (std::uint32_t mask = 0; mask < 16; ++mask) {
    std::string name;
    std::uint32_t id = 10000;
    for (std::uint32_t k = 0, power = 1; k < 4; ++k, power *= 10) {
      if (!(mask & (1u << k))) continue;
      id += power;
      name += (name.empty() ? "" : " / ") + std::string(kinds[k]);
    }
    PutCode(b.menuCommon, id, name.empty() ? "-" : name);
  }
  // The level-up screen's value lines name the value each shows.
  AddCode(b.menuCommon, {{1210, "Maximum HP"},      {1104, "Maximum MP"},       {1105, "Maximum stamina"},
                         {1215, "Item load"},       {1216, "Equip load"},       {1250, "Item discovery"},
                         {1220, "Attack"},          {1231, "Sorcery bonus"},    {1230, "Miracle bonus"},
                         {1270, "Attunement slots"}, {1271, "Attunement slots"}, {1260, "Load ratio"},
                         {1127, "Physical defence"}, {1241, "Magic defence"},   {1240, "Fire defence"},
                         {1135, "Plague resistance"}, {1134, "Poison resistance"}, {1133, "Bleed resistance"}});
  // Menu-other texts (77): the status pop-up, the upgrade shops' titles, the ranking's
  // titles, an empty profile slot and the four classes' names.
  AddCode(b.menuOther, {{10001, "Level up with your souls."},
                    {120012, "Reinforce weapon"},
                    {120020, "Reinforce armour"},
                    {120021, "Customise weapon"},
                    {120023, "Overall ranking"},
                    {120024, "Friends ranking"},
                    {31001, "No data"},
                    {32120, "Knight"},
                    {32121, "Wanderer"},
                    {32122, "Sorcerer"},
                    {32123, "Cleric"}});
  // The key guides and line helps the menus set from one id (79 and 80).
  AddCodeGuides(b, {{14000, {"Back: close", "Your character's status"}},
                {16100, {"Decide: erase  Back: close", "Erase a message you wrote"}},
                {16503, {"Decide: open  Back: close", "Change the display settings"}},
                {16504, {"Decide: open  Back: close", "Change the keys of each action"}},
                {16505, {"Decide: quit  Back: close", "Quit the game and return to the title"}},
                {16600, {"Decide: perform  Back: close", "Choose a gesture"}},
                {16601, {"Decide: set  Back: cancel", "Choose the gesture for this place"}},
                {18300, {"Left/Right: board  Back: close", nullptr}},
                {18301, {"Up/Down: rows  Back: close", nullptr}},
                {18311, {"Up/Down: rows  Back: close", nullptr}},
                {18321, {"Up/Down: rows  Back: close", nullptr}},
                {18310, {"Left/Right: board  Back: close", nullptr}},
                {18320, {"Left/Right: board  Back: close", nullptr}},
                {18330, {"Left/Right: arena  Back: close", nullptr}},
                {19000, {"Decide: details  Back: close", "About this item"}},
                {20000, {"Up/Down: choose  Left/Right: change  Back: close", "Choose a value to raise"}},
                {20001, {"Decide: level up  Back: back", "Level up with these values"}},
                {30100, {nullptr, "Choose what to sell"}},
                {31000, {nullptr, "Choose what to repair"}},
                {32000, {nullptr, "Choose a weapon to reinforce"}},
                {32001, {nullptr, "Choose armour to reinforce"}},
                {32002, {nullptr, "Choose a weapon to customise"}},
                {41001, {"Decide: load  Back: back", "Choose the save data to load"}},
                {41002, {"Decide: delete  Back: back", "Choose the save data to delete"}},
                {43001, {"Decide: choose  Back: back", "Choose a base face"}},
                {43002, {"Decide: draw  Back: back", "Draw a random face"}},
                {43003, {"Left/Right: change  Back: back", "Change the face's likeness"}},
                {43004, {"Left/Right: change  Back: back", "Change the face's age"}},
                {43005, {"Left/Right: change  Back: back", "Change the face's build"}},
                {43006, {"Left/Right: change  Back: back", "Change the face's shape"}},
                {43007, {"Decide: choose  Back: back", "Choose a hair style"}},
                {43011, {"Decide: choose  Back: back", "Choose a hair colour"}},
                {43012, {"Decide: restore  Back: back", "Restore the face you began with"}},
                {43013, {"Decide: open  Back: back", "Edit the face in detail"}},
                {44000, {"Decide: choose  Back: close", "Choose the words of your message"}},
                {45000, {"Decide: take or store  Back: close", "Move items between your pack and the box"}},
                {45001, {"Up/Down: how many  Decide: move  Back: cancel", "Choose how many to move"}},
                {46000, {"Up/Down: choose  Left/Right: change  Back: close", "Choose the values to take on"}},
                {46001, {"Decide: take on  Back: back", "Take on these values"}},
                {69001, {"Left/Right: choose  Decide: send back  Back: close", "Choose a phantom to send back"}}});
  // The action prompts (30): the map items', the signs' and the bloodstains', and the
  // sign's questions.
  AddCode(b.actionTexts, {{static_cast<std::uint32_t>(kSampleDoorPromptId) + 1, "Close"},  // the open door's prompt
                          {10010101, "Pick up"},
                      {10010102, "Pick up item"},
                      {10010103, "Examine"},
                      {10010104, "Take the item"},
                      {10010107, "Take the marked item"},
                      {50000000, "Touch the summon sign"},
                      {50000002, "Touch the red sign"},
                      {50000100, "Touch the bloodstain"},
                      {50000200, "Read the message"},
                      {50000205, "Read the hero's message"},
                      {50000300, "Touch the sign"},
                      {50000320, "Touch the old sign"},
                      {50000400, "Withdraw your sign"},
                      {50000401, "Withdraw your red sign"},
                      {50000402, "Withdraw your old sign"},
                      {140002, "Summon this phantom to help you?"},
                      {140003, "Invade this world?"},
                      {140004, "Answer this call?"},
                      {140008, "Summon this wanderer to your side?"},
                      {140009, "Summon this spirit?"},
                      // A session member's leave (the event text display) and the
                      // session's menu-event messages.
                      {20001025, "A phantom has returned to its world."},
                      {150013, "A phantom has been lost."},
                      {20001020, "The bond with a phantom was cut."},
                      {140055, "The host of this world has gone."},
                      {141005, "The sign could not call its phantom."},
                      {141210, "The world is set back as it was."}});
  // The profile list's block names (tag texts, 90): area 1 to 7 and elsewhere.
  for (std::uint32_t area = 0; area <= 7; ++area) {
    static const char* const kBlocks[8] = {"The Nexus",    "The Vale",   "The Tower",  "The Marsh",
                                           "The Bridge",   "The Shrine", "The Depths", "The Threshold"};
    PutCode(b.tags, 200001 + area * 100, kBlocks[area]);
  }
  PutCode(b.tags, 200800, "Somewhere");
  // The sign display's stranger (the non-player character name 10000).
  AddCode(b.npcNames, {{10000, "Nameless Wanderer"}});
  AddCodeTipItems(b);
  // The sample's second weapon (the equipment list's other candidate): its name, the
  // weapon panel's caption (weapon info of its base id) and its detail caption.
  AddCode(b.weaponNames, {{static_cast<std::uint32_t>(kSampleSecondWeaponId), "Dusk Rapier"}});
  AddCode(b.weaponInfo, {{static_cast<std::uint32_t>(kSampleSecondWeaponId), "A light blade that strikes quick and true."}});
  AddCode(b.weaponCaptions, {{static_cast<std::uint32_t>(kSampleSecondWeaponId), "A light blade forged in the vale's last light."}});
  // The smith's goods: the edged blade the customise shop makes, the old blade and its next
  // level, the helm's levels and the old blade's weapon kind.
  AddCode(b.weaponNames, {{static_cast<std::uint32_t>(kSampleCustomWeaponId), "Edged Vale Blade"},
                          {static_cast<std::uint32_t>(kSampleOldSetWeaponId), "Old Blade"},
                          {static_cast<std::uint32_t>(kSampleOldSetWeaponId) + 1, "Old Blade +1"}});
  AddCode(b.weaponInfo, {{static_cast<std::uint32_t>(kSampleCustomWeaponId), "A blade given a keener edge."},
                         {static_cast<std::uint32_t>(kSampleOldSetWeaponId), "A blade of an older make."}});
  for (std::uint32_t level = 1; level <= 5; ++level) {
    PutCode(b.protectorNames, static_cast<std::uint32_t>(kSampleHelmId) + level, "Iron Helm +" + std::to_string(level));
  }
  AddCode(b.menuCommon, {{800101, "Catalyst"}});
  // The humanity a dead player's stain leaves behind.
  AddCode(b.goodsNames, {{static_cast<std::uint32_t>(kSampleHumanityGoodsId), "Humanity"}});
  AddCode(b.goodsNames, {{static_cast<std::uint32_t>(kSampleHumanityEmberId), "Humanity Ember"}});
  AddCode(b.goodsCaptions, {{static_cast<std::uint32_t>(kSampleHumanityEmberId), "A warm spark that rekindles humanity."}});
  AddCode(b.goodsCaptions, {{static_cast<std::uint32_t>(kSampleHumanityGoodsId), "A flicker of what was once a life."}});
  // The rester's healing flask, full and empty, and the key the vale's creature drops.
  AddCode(b.goodsNames, {{static_cast<std::uint32_t>(kSampleFlaskId), "Healing Flask"},
                         {static_cast<std::uint32_t>(kSampleFlaskEmptyId), "Empty Flask"}});
  AddCode(b.goodsCaptions,
          {{static_cast<std::uint32_t>(kSampleFlaskId), "A flask of warm light. Drink to restore HP; a rest refills it."},
           {static_cast<std::uint32_t>(kSampleFlaskEmptyId), "An empty flask. A rest at a bonfire refills it."},
           {static_cast<std::uint32_t>(kSampleKeyGoodsId), "An old iron key. It opens a locked door of the vale."}});
  // The places the blocks announce beside the warp list's (Lantern Bridge's block), and a
  // written message's place where it names none.
  AddCode(b.placeNames, {{11010, "Lantern Bridge"}, {0, "An unknown place"}});
  // A written message's word before one is chosen.
  AddCode(b.bloodMessages, {{0, "****"}});
  // The hair styles of a female character (protector names 3000 to 4900); the male ones
  // (1000 to 2900) are the protector names' writer's.
  static const char* const kFemaleHair[20] = {
      "Long and Straight", "Ponytail",   "Braided Crown", "Short Crop", "Twin Tails",  "Bun",         "Wavy",
      "Side Braid",        "Pixie Cut",  "Tied Back",     "Curly",      "Fringe",      "Shaven",      "Loose Locks",
      "Plaited",           "Swept Back", "Knot",          "Mane",       "Veiled Cut",  "Shoulder Length"};
  for (std::uint32_t k = 0; k < 20; ++k) PutCode(b.protectorNames, 3000 + 100 * k, kFemaleHair[k]);
}

}  // namespace gwtools

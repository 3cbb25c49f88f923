#include "tools/sampledata/SampleWorldTexts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/sampledata/SampleData.h"

namespace gwtools {

namespace {

using Texts = std::vector<std::pair<std::uint32_t, const char*>>;

void Add(paramgen::MsgBankFile& bank, const Texts& texts) {
  for (const auto& [id, text] : texts) bank.entries.push_back({id, true, text});
}

}  // namespace

void AddWorldTexts(const WorldTextBanks& b) {
  // The area-name line while no name is announced (area 0): empty.
  Add(b.placeNames, {{10000, ""}});
  // The offer standing where the player starts, beside the talker (message 100000), which
  // the map-action line's tag carries.
  Add(b.actionTexts, {{100000, "Talk"}});
  // The equipment screen: the grid's key guide and line help (12000) and the candidate
  // list's line help (12001); the hidden slot's caption (0) is empty.
  Add(b.keyGuides, {{12000, "Decide: choose  Back: close"}});
  Add(b.lineHelps, {{12000, "Choose a slot"}, {12001, "Choose what to equip"}, {30000, "Choose what to buy"}});
  Add(b.inGameMenu, {{0, ""}});
  // The weapon panel: the attack labels (102101-102105; 102106 a catalyst's, 102108 a
  // bow's first), the scaling grades (102151 best to 102156, 102150 none).
  Add(b.menuCommon, {{102101, "Physical"},
                     {102102, "Magic"},
                     {102103, "Fire"},
                     {102104, "Lightning"},
                     {102105, "Critical"},
                     {102106, "Spell Buff"},
                     {102108, "Range"},
                     {102150, "-"},
                     {102151, "S"},
                     {102152, "A"},
                     {102153, "B"},
                     {102154, "C"},
                     {102155, "D"},
                     {102156, "E"}});
  // The bare hand's weapon category (its text index 45), under its shortcut box.
  Add(b.menuCommon, {{800100 + kSampleFistTextIndex, "Fist"}});
  // The bare hand (900000) and a hand without a weapon (-1), and the weapons' captions.
  Add(b.weaponNames, {{900000, "Bare Hand"}, {0xFFFFFFFFu, ""}});
  Add(b.weaponInfo, {{0xFFFFFFFFu, ""},
                     {900000, "Fists, when nothing else is held."},
                     {static_cast<std::uint32_t>(kSampleWeaponId), "A plain sword of the vale."},
                     {101000, "The blade the vale's wardens carry."}});
  // The buy shop's goods rows: the salve's, the quill's and the slate's captions.
  Add(b.goodsCaptions, {{static_cast<std::uint32_t>(kSampleShopGoodsId), "Closes small wounds."},
                        {static_cast<std::uint32_t>(kSampleComposeGoodsId), "Writes a message on the ground."},
                        {static_cast<std::uint32_t>(kSampleSubMenuGoodsId), "Keeps the messages written."}});
  // The spells' names and captions, which the HUD's spell box and the spell slots show.
  Add(b.magicNames, {{static_cast<std::uint32_t>(kSampleSpellId), "Soul Spark"},
                     {static_cast<std::uint32_t>(kSampleSpellId + 1), "Soul Veil"},
                     {static_cast<std::uint32_t>(kSampleResonanceSpellId), "Resonant Hum"},
                     {static_cast<std::uint32_t>(kSampleCasterSpellId), "Ember Ward"}});
  Add(b.magicCaptions, {{static_cast<std::uint32_t>(kSampleSpellId), "A spark of the soul, cast ahead."},
                        {static_cast<std::uint32_t>(kSampleSpellId + 1), "A veil that dulls blows."},
                        {static_cast<std::uint32_t>(kSampleResonanceSpellId), "A hum that answers its kin."},
                        {static_cast<std::uint32_t>(kSampleCasterSpellId), "A ward kindled on the caster."}});
  // The spell-slot screen: the spells' kinds (type 0, 2, 1), its guides and line helps
  // while a slot (22010) and while a spell (22011) is being chosen.
  Add(b.menuCommon, {{103010, "Sorcery"}, {103011, "Pyromancy"}, {103012, "Miracle"}});
  Add(b.keyGuides, {{22010, "Decide: choose a slot  Back: close"}, {22011, "Decide: attune  Back: back"}});
  Add(b.lineHelps, {{22010, "Choose a slot to attune"}, {22011, "Choose a spell to attune"}});
  // The system menu's quit question, whose cursor starts on its second button ("No").
  Add(b.dialogs, {{16500, "Quit the game and return to the title?"}});
  // The system menu's guides: its list (16500) and its quit question (16502).
  Add(b.keyGuides, {{16500, "Decide: choose  Back: close"}, {16502, "Left/Right: choose  Decide: answer"}});
  Add(b.lineHelps, {{16500, "Options and quitting"}, {16502, "Return to the title"}});
  // The character sheet's rows' guides and line helps (name, gender, class, gift, build,
  // face, hair, colour, face editing, done).
  const char* const sheetHelps[10] = {"Choose your gender",  "Enter your name",   "Choose your class",
                                      "Choose a gift",       "Choose your build", "Choose your face",
                                      "Choose your hair",    "Choose the colour of hair and eyes",
                                      "Shape your face",     "Begin the journey"};
  for (std::uint32_t r = 0; r < 10; ++r) {
    Add(b.keyGuides, {{42100 + r, "Decide: choose  Back: back"}});
    Add(b.lineHelps, {{42100 + r, sheetHelps[r]}});
  }
  // The warp list's question (18000) and its notice when no warp can be made (18001), the
  // wait while a saved game loads (47100), a lying item's prompt (10010101) and the rest
  // prompt (10010300).
  Add(b.dialogs, {{18000, "Warp to this bonfire?"}, {18001, "You cannot warp now."},
                  {47100, "Loading the saved game..."}});
  Add(b.actionTexts, {{10010101, "Pick up"}, {10010300, "Rest at the bonfire"}});
  // A door's closing prompt (after its opening's, kSampleDoorPromptId); a fallen
  // character's items' prompt (10010102) is among the map items' offers.
  Add(b.actionTexts, {{kSampleDoorPromptId + 1, "Close"}});
  // The locked door's refusal, the event's question and the prompts of the first block's
  // question and sign regions; the tutorial's sign message (the sign display's question
  // of layout 2), which its Yes / No answers.
  Add(b.dialogs, {{kSampleLockedDoorText, "The door is locked."}, {kSampleQuestionText, "Ring the old bell?"}});
  Add(b.actionTexts, {{kSampleQuestionPromptId, "Examine the bell"},
                      {kSampleSignPromptId, "Read the sign"},
                      {kSampleSignQuestionText, "Signs call help from other worlds. Call for help?"}});
  // The option screens' guides and line helps, in the world (even ids) and at the title
  // (odd): their rows, the OK row (16003/16004), the defaults row (16005/16006) and a key
  // being bound (16040).
  const struct {
    std::uint32_t id;
    const char* guide;
    const char* help;
  } options[] = {{16000, "Left/Right: change  Back: back", "Change the game's settings"},
                 {16001, "Left/Right: change  Back: back", "Change the game's settings"},
                 {16003, "Decide: keep  Back: back", "Keep these settings"},
                 {16004, "Decide: keep  Back: back", "Keep these settings"},
                 {16005, "Decide: restore  Back: back", "Restore the default settings"},
                 {16006, "Decide: restore  Back: back", "Restore the default settings"},
                 {16010, "Left/Right: change  Back: back", "Change the display settings"},
                 {16011, "Left/Right: change  Back: back", "Change the display settings"},
                 {16020, "Left/Right: change  Back: back", "Change the PC display settings"},
                 {16021, "Left/Right: change  Back: back", "Change the PC display settings"},
                 {16030, "Decide: bind  Back: back", "Choose an action to bind a key to"},
                 {16031, "Decide: bind  Back: back", "Choose an action to bind a key to"},
                 {16040, "Press a key", "Press the key for this action"},
                 {16041, "Press a key", "Press the key for this action"}};
  for (const auto& o : options) {
    Add(b.keyGuides, {{o.id, o.guide}});
    Add(b.lineHelps, {{o.id, o.help}});
  }
  // The new game's start block's area name.
  Add(b.placeNames, {{11810, "Threshold of Dusk"}});
}

void AddProtectorInfo(paramgen::MsgBankFile& protectorInfo) {
  Add(protectorInfo, {{static_cast<std::uint32_t>(kSampleHelmId), "A plain iron helm with a crest."},
                      {static_cast<std::uint32_t>(kSampleArmourId), "A breastplate with leather pauldrons."},
                      {900000, "Nothing on the head."},
                      {901000, "Nothing on the body."},
                      {902000, "Nothing on the arms."},
                      {903000, "Nothing on the legs."}});
}

void AddProtectorNames(paramgen::MsgBankFile& protectorNames) {
  // The helm, the armour, the bare body's parts, and the character sheet's hair styles (1000 to 2900).
  Add(protectorNames, {{static_cast<std::uint32_t>(kSampleHelmId), "Iron Helm"},
                       {static_cast<std::uint32_t>(kSampleArmourId), "Iron Armour"},
                       {900000, "Bare Head"},
                       {901000, "Bare Body"},
                       {902000, "Bare Arms"},
                       {903000, "Bare Legs"}});
  static const char* const kMaleHair[20] = {
      "Short Crop", "Swept Back", "Shaven",      "Shaggy",     "Topknot",  "Long and Loose", "Braided",
      "Curly",      "Side Parted", "Wild",       "Tied Back",  "Receding", "Cropped Sides",  "Mane",
      "Fringe",     "Tonsure",    "Twin Braids", "Wavy",       "Knotted",  "Hooded Cut"};
  for (std::uint32_t k = 0; k < 20; ++k) protectorNames.entries.push_back({1000 + 100 * k, true, kMaleHair[k]});
}

}  // namespace gwtools

#include "tools/sampledata/SampleWorldTexts.h"

#include <cstdint>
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
                     {static_cast<std::uint32_t>(kSampleResonanceSpellId), "Resonant Hum"}});
  Add(b.magicCaptions, {{static_cast<std::uint32_t>(kSampleSpellId), "A spark of the soul, cast ahead."},
                        {static_cast<std::uint32_t>(kSampleSpellId + 1), "A veil that dulls blows."},
                        {static_cast<std::uint32_t>(kSampleResonanceSpellId), "A hum that answers its kin."}});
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
}

}  // namespace gwtools

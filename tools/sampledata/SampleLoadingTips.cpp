/*
 * Gives each item of a fixed table a name and a caption in the caller's message banks, one pair of
 * banks per kind of item. The table is walked in order: a row's kind selects the two banks, its id
 * the entry, and a text already held under that id stays. Texts that should win over these must
 * therefore be in the banks before the call. A second call on the same banks adds nothing.
 */
#include "tools/sampledata/SampleLoadingTips.h"

#include <algorithm>
#include <cstdint>

namespace gwtools::sampledata {

namespace {

// The values double as indices into the two bank arrays of AddLoadingTipTexts (ring 0, goods 1,
// weapon 2, protector 3), so a kind that is added or moved here needs the same change in both
// arrays.
enum Kind { kRing, kGoods, kWeapon, kProtector };

// Kind and id together address an item, as ids are looked up per bank. The texts are string
// literals, so the pointers hold for the whole run.
struct Tip {
  Kind kind;
  std::uint32_t id;
  const char* name;
  const char* caption;
};

// In the order of the loading screen's tip table.
const Tip kTips[] = {
    {kRing, 101, "Ember Ring", "Rest at a bonfire to recover."},
    {kRing, 105, "Warden Ring", "Rolling avoids most blows."},
    {kRing, 115, "Quiet Ring", "Guard with the shield raised."},
    {kRing, 121, "Lantern Ring", "Heavy gear slows your roll."},
    {kRing, 125, "River Ring", "Lock on to circle a foe."},
    {kRing, 142, "Thorn Ring", "Souls are lost when you fall."},
    {kRing, 143, "Falcon Ring", "Return to your bloodstain."},
    {kRing, 144, "Stone Ring", "Read the messages on the ground."},
    {kRing, 146, "Ash Ring", "Light attacks cost little stamina."},
    {kRing, 149, "Moon Ring", "A lantern shows the way."},
    {kGoods, 100, "Amber Stone", "Upgrade weapons at a smith."},
    {kGoods, 103, "Grey Moss", "Kindle a bonfire for more flasks."},
    {kGoods, 106, "Bitter Root", "Some walls are not what they seem."},
    {kGoods, 108, "Old Lantern", "Kick to break a guard."},
    {kGoods, 111, "Pale Feather", "Backstab an unaware enemy."},
    {kGoods, 117, "Iron Key", "Parry with a well timed blow."},
    {kGoods, 200, "Green Herb", "Falling far hurts."},
    {kGoods, 260, "Silver Bell", "Enemies return after a rest."},
    {kGoods, 272, "Bone Charm", "Items on the ground glow."},
    {kGoods, 280, "Blue Candle", "Talk to those you meet."},
    {kGoods, 296, "Ash Seed", "Spells need a catalyst."},
    {kGoods, 311, "Copper Coin", "Miracles need a talisman."},
    {kGoods, 370, "Dark Resin", "Rings give lasting effects."},
    {kGoods, 373, "Salt Crystal", "Keys open locked doors."},
    {kGoods, 384, "Wax Seal", "Check the map for the way."},
    {kGoods, 393, "River Pearl", "Ladders can be climbed."},
    {kGoods, 500, "Cold Ember", "Jump while running."},
    {kGoods, 800, "Clay Flask", "Two hands give stronger blows."},
    {kGoods, 806, "Hunter Horn", "Watch your stamina gauge."},
    {kGoods, 808, "Red Thread", "Poison drains health slowly."},
    {kGoods, 1000, "Soul Shard", "Curing herbs stop poison."},
    {kGoods, 1120, "Twin Leaf", "Bows strike from afar."},
    {kGoods, 2002, "Glass Bead", "Arrows can be picked up."},
    {kGoods, 2600, "Rusted Nail", "Shields block arrows."},
    {kGoods, 2602, "Sun Token", "Some foes fear fire."},
    {kGoods, 2607, "Lost Letter", "Resting saves the game."},
    {kGoods, 2608, "Broken Mask", "Quit from the system menu."},
    {kGoods, 3060, "White Ash", "Summon help with a sign."},
    {kGoods, 3100, "Black Pearl", "Invaders may appear."},
    {kGoods, 3500, "Tin Whistle", "Use the item box for storage."},
    {kGoods, 4010, "Oak Splinter", "Sort items in the inventory."},
    {kGoods, 4110, "Frost Salt", "Repair worn equipment."},
    {kGoods, 4300, "Star Dust", "Weight limits your speed."},
    {kGoods, 5020, "Moth Wing", "Level up with souls."},
    {kGoods, 5040, "Gold Leaf", "Strength lets you wield more."},
    {kGoods, 5210, "Ink Stone", "Dexterity speeds your blows."},
    {kGoods, 5400, "Night Bloom", "Endurance raises stamina."},
    {kWeapon, 209000, "Long Spear", "Vitality raises health."},
    {kWeapon, 301000, "Short Bow", "Faith strengthens miracles."},
    {kWeapon, 450000, "Hand Axe", "Magic strengthens sorceries."},
    {kWeapon, 500000, "War Club", "Luck finds more items."},
    {kWeapon, 603000, "Iron Mace", "Humanity restores your form."},
    {kWeapon, 750000, "Light Sword", "Covenants bring new paths."},
    {kWeapon, 1001000, "Great Hammer", "Gestures speak for you."},
    {kWeapon, 1202000, "Curved Blade", "The warp list takes you far."},
    {kWeapon, 1396000, "Hunting Knife", "Bonfires mark the return."},
    {kWeapon, 1453000, "Quarter Staff", "A dark path hides treasure."},
    {kProtector, 10000, "Leather Cap", "Listen for footsteps."},
    {kProtector, 171000, "Iron Helm", "Doors may need a lever."},
    {kProtector, 201000, "Chain Shirt", "Take your time."},
    {kProtector, 320000, "Wool Gloves", "Enemies patrol their grounds."},
    {kProtector, 380000, "Travel Boots", "Explore every corner."},
};

// Looks through the bank for the id and appends the text if no entry has it, so the first text for
// an id wins, be it the caller's or an earlier row's. New entries go at the end in table order,
// not sorted by id.
void AddAbsent(paramgen::MsgBankFile& bank, std::uint32_t id, const char* text) {
  const bool present = std::any_of(bank.entries.begin(), bank.entries.end(), [id](const auto& e) { return e.id == id; });
  if (!present) bank.entries.push_back({id, true, text});
}

}  // namespace

// The banks change although the parameter is const: its members are references, and const does not
// reach through them.
void AddLoadingTipTexts(const LoadingTipBanks& banks) {
  for (const Tip& tip : kTips) {
    // Ordered as Kind is, not as the members of LoadingTipBanks, which start with the goods. The
    // row {kWeapon, 209000} has kind 2, so its name goes to weaponNames and its caption to
    // weaponCaptions.
    paramgen::MsgBankFile* names[] = {&banks.ringNames, &banks.goodsNames, &banks.weaponNames, &banks.protectorNames};
    paramgen::MsgBankFile* captions[] = {&banks.ringCaptions, &banks.goodsCaptions, &banks.weaponCaptions,
                                         &banks.protectorCaptions};
    // Name and caption are tested apart, so an item that has a name but no caption keeps the name
    // and gains the tip.
    AddAbsent(*names[tip.kind], tip.id, tip.name);
    AddAbsent(*captions[tip.kind], tip.id, tip.caption);
  }
}

}  // namespace gwtools::sampledata

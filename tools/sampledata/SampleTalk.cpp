// The sample's talk bundle.
#include "tools/sampledata/SampleWriterParts.h"

#include <exception>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/sampledata/SampleBonfire.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace gwtools::sampledata {

// The talk bundle of block m10_00_00_00 ("talkscriptpatch:/m10_00_00_00.talkesdbnd", in a
// container): the talking character's script "t100000". Idle until the player stands
// within 2.5 m in front of it (queries 1 and 10) with no hostile within 5 m (query 0); then
// it offers its talk prompt (event 6) and, when the talk button is pressed for it (query
// 4), starts the conversation at its first page, 3 s a page (event 1); once the talk is
// over (query 36) it is idle again. Walking away withdraws the prompt.
bool BuildSampleTalk(std::vector<SampleFile>& files, std::string* error) {
  const std::string row = std::to_string(kSampleTalkRow);
  const std::string reply = std::to_string(kSampleTalkReplyRow);
  std::string choices;
  for (int i = 0; i < 3; ++i) {
    choices += "entry External 19 : " + std::to_string(1 + i) + " , " + std::to_string(kSampleTalkChoiceMessage + i) +
               " , -1\n";
  }
  // The fourth choice opens the merchant's buy shop over its lineup.
  choices += "entry External 19 : " + std::to_string(kSampleTalkShopValue) + " , " +
             std::to_string(kSampleTalkShopMessage) + " , -1\n";
  const std::string shopValue = std::to_string(kSampleTalkShopValue);
  // The fifth choice opens the weapon upgrade shop (talk command 24 with 0).
  choices += "entry External 19 : " + std::to_string(kSampleTalkUpgradeValue) + " , " +
             std::to_string(kSampleTalkUpgradeMessage) + " , -1\n";
  const std::string upgradeValue = std::to_string(kSampleTalkUpgradeValue);
  // The storage choice opens the storage box.
  choices += "entry External 19 : " + std::to_string(kSampleTalkStorageValue) + " , " +
             std::to_string(kSampleTalkStorageMessage) + " , -1\n";
  const std::string storageValue = std::to_string(kSampleTalkStorageValue);
  // The level-up choice: its row, its state (the talk's event 31 opens the screen in
  // level-up mode, then the talk is idle while the screen runs) and the transitions.
  const std::string levelUpValue = std::to_string(kSampleTalkLevelUpValue);
  choices += "entry External 19 : " + levelUpValue + " , " + std::to_string(kSampleTalkLevelUpMessage) + " , -1\n";
  const std::string levelUpState = "state levelup 31\nentry External 31\ngo leveled\n";
  const std::string levelUpTransitions = "transition levelup levelup\nwhen 13 env0 0 == 23 env0 " + levelUpValue +
                                         " == &&\ntransition leveled idle\nwhen 1\npass External 12\n";
  // The gesture choice: the talk's event 66 teaches its gesture, and the talk ends.
  const std::string gestureValue = std::to_string(kSampleTalkGestureValue);
  choices += "entry External 19 : " + gestureValue + " , " + std::to_string(kSampleTalkGestureMessage) + " , -1\n";
  const std::string gestureState =
      "state gesture 66\nentry External 66 : " + std::to_string(kSampleTalkGestureKind) + "\ngo taught\n";
  const std::string gestureTransitions = "transition gesture gesture\nwhen 13 env0 0 == 23 env0 " + gestureValue +
                                         " == &&\ntransition taught idle\nwhen 1\npass External 12\n";
  // The sell choice (talk command 46 over the merchant's lineup, which asks for the sell
  // shop: menu state 64 at 1) and the repair choice (talk command 23: menu state 12 at 1);
  // the talk is idle while the shop runs.
  const std::string sellValue = std::to_string(kSampleTalkSellValue);
  const std::string repairValue = std::to_string(kSampleTalkRepairValue);
  choices += "entry External 19 : " + sellValue + " , " + std::to_string(kSampleTalkSellMessage) + " , -1\n";
  choices += "entry External 19 : " + repairValue + " , " + std::to_string(kSampleTalkRepairMessage) + " , -1\n";
  const std::string sellRepairStates = "state sell 46\nentry External 46 : " + std::to_string(kSampleShopFirstRow) +
                                       " , " + std::to_string(kSampleShopLastRow) +
                                       "\ngo sold\nstate repair 23\nentry External 23\ngo repaired\n";
  const std::string sellRepairTransitions =
      "transition sell sell\nwhen 13 env0 0 == 23 env0 " + sellValue +
      " == &&\ntransition sold idle\nwhen 1\npass External 12\n"
      "transition repair repair\nwhen 13 env0 0 == 23 env0 " + repairValue +
      " == &&\ntransition repaired idle\nwhen 1\npass External 12\n";
  // The spell-slot choice: the talk gives one spell item and asks for the spell-slot
  // screen over the spell lineup (talk command 28); the talk is idle while it runs.
  const std::string spellValue = std::to_string(kSampleTalkSpellValue);
  choices += "entry External 19 : " + spellValue + " , " + std::to_string(kSampleTalkSpellMessage) + " , -1\n";
  const std::string spellState = "state spells 28\nentry External 52 : 3 , " + std::to_string(kSampleSpellId) +
                                 " , 1\nentry External 28 : " + std::to_string(kSampleSpellLineupFirst) + " , " +
                                 std::to_string(kSampleSpellLineupEnd) + "\ngo attuned\n";
  const std::string spellTransitions = "transition spells spells\nwhen 13 env0 0 == 23 env0 " + spellValue +
                                       " == &&\ntransition attuned idle\nwhen 1\npass External 12\n";
  // The other upgrade shops: the armour shop (talk command 24 with 10) and the customise
  // shop, for which the talk first permits upgrade group 1 (menu state 331 from the
  // block-entered flag) before command 48. The shop clears the permission when it closes;
  // the talk is idle while it runs.
  const std::string armourValue = std::to_string(kSampleTalkArmourValue);
  const std::string customiseValue = std::to_string(kSampleTalkCustomiseValue);
  choices += "entry External 19 : " + armourValue + " , " + std::to_string(kSampleTalkArmourMessage) + " , -1\n";
  choices += "entry External 19 : " + customiseValue + " , " + std::to_string(kSampleTalkCustomiseMessage) + " , -1\n";
  // The weapon upgrade shop over the alternative weapon set: the talk gives the old blade
  // and selects the set (command 69: menu state 252 at 1) before command 24 with 0.
  const std::string oldSetValue = std::to_string(kSampleTalkOldSetValue);
  choices += "entry External 19 : " + oldSetValue + " , " + std::to_string(kSampleTalkOldSetMessage) + " , -1\n";
  const std::string upgradeShopStates =
      "state armour 24\nentry External 24 : 10\ngo armoured\n"
      "state customise 48\nentry External 49 : " + std::to_string(kSampleCustomPermissionFlag) +
      " , 331\nentry External 48\ngo customised\n"
      "state oldset 252\nentry External 52 : 0 , " + std::to_string(kSampleOldSetWeaponId) +
      " , 1\nentry External 69\nentry External 24 : 0\ngo oldsettled\n";
  struct ShopChoice {
    const char *state, *done;
    const std::string& value;
  };
  std::string upgradeShopTransitions;
  for (const ShopChoice& c : {ShopChoice{"armour", "armoured", armourValue}, ShopChoice{"customise", "customised", customiseValue},
                            ShopChoice{"oldset", "oldsettled", oldSetValue}}) {
    upgradeShopTransitions += std::string("transition ") + c.state + " " + c.state + "\nwhen 13 env0 0 == 23 env0 " +
                              c.value + " == &&\ntransition " + c.done + " idle\nwhen 1\npass External 12\n";
  }
  const std::string text =
      "project \"t100000\"\n"
      "map 1\n"
      "initial idle\n"
      "state idle 0\ngo offer\n"
      // The prompt is asked for in every frame of the offer: a request made while a menu is
      // open is refused (and clears the talk slots), the slots are cleared when a talk ends
      // and while the prompt delay after a talk list runs, so a talk left through one of its
      // menus offers itself again once the menu has gone.
      "state offered 1\nentry External 6 : " + std::to_string(kSampleDoorPromptId) +
      "\nwhile External 6 : " + std::to_string(kSampleDoorPromptId) + "\ngo begin\ngo leave\n"
      "state talking 2\nentry External 1 : " + row + " , 3 , -1\ngo over\n"
      // Once the line's window has closed (talk menu state 0): the choices and the choice
      // menu; the second choice is answered with a page, the shop, upgrade, storage and
      // level-up choices open their menus, any other ends the talk.
      "state choose 3\nentry External 20\n" + choices + "entry External 10 : 0 , 0 , 0\ngo chose\ngo shop\ngo upgrade\ngo storage\ngo levelup\ngo gesture\ngo sell\ngo repair\ngo spells\ngo armour\ngo customise\ngo oldset\ngo other\n"
      "state shop 5\nentry External 22 : " + std::to_string(kSampleShopFirstRow) + " , " +
      std::to_string(kSampleShopLastRow) + "\ngo shopped\n"
      "state upgrade 6\nentry External 24 : 0\ngo upgraded\n"
      "state storage 7\nentry External 30\ngo stored\n"
      // The reply comes with a gift: one of the sample goods (used up by a use, so a stack
      // grows) and 50 souls, the price of the next favour (twice the soul level, by 1.5)
      // named in the soul-cost tag, and a command to the event scripts.
      "state reply 4\nentry External 1 : " + reply + " , 3 , -1\nentry External 52 : 3 , " +
      std::to_string(kSampleGoodsId) + " , 1\nentry External 47 : 8 , 0 , " + std::to_string(kSampleTalkGiftSouls) +
      "\nentry External 55 : 2 , 1.5\nentry External 2 : " + std::to_string(kSampleTalkCommandEventId) + "\ngo done\n"
      // The offer stands while the player is within 2.5 m of the talker (query 1), inside its
      // front cone (query 10: twice the angle from its front below 90 degrees), with no
      // hostile within 5 m. A talk's offer ranks before a summon sign's (its kind's
      // priority), so the player must step out of the talker's reach to be offered a sign
      // lying there; the sign's own reach is 1.2 m.
      "transition offer offered\nwhen 1 env0 2.5 < 10 env0 90.0 < && 0 5.0 env1 0 == &&\n"
      "transition leave idle\nwhen 1 env0 2.5 >= 10 env0 90.0 >= ||\npass External 6 : -1\n"
      "transition begin talking\nwhen 4 env0 1 ==\n"
      "transition over choose\nwhen 36 env0 1 == 13 env0 0 == &&\n"
      "transition chose reply\nwhen 13 env0 0 == 23 env0 " + std::to_string(kSampleTalkReplyValue) + " == &&\n"
      "transition shop shop\nwhen 13 env0 0 == 23 env0 " + shopValue + " == &&\n"
      "transition shopped idle\nwhen 1\npass External 12\n"
      "transition upgrade upgrade\nwhen 13 env0 0 == 23 env0 " + upgradeValue + " == &&\n"
      "transition upgraded idle\nwhen 1\npass External 12\n"
      "transition storage storage\nwhen 13 env0 0 == 23 env0 " + storageValue + " == &&\n"
      "transition stored idle\nwhen 1\npass External 12\n"
      "transition other idle\nwhen 13 env0 0 == 23 env0 " + std::to_string(kSampleTalkReplyValue) +
      " != && 13 env0 3 == ||\npass External 12\n"
      "transition done idle\nwhen 36 env0 1 ==\n" + levelUpState + levelUpTransitions + gestureState +
      gestureTransitions + sellRepairStates + sellRepairTransitions + spellState + spellTransitions +
      upgradeShopStates + upgradeShopTransitions;
  // The bonfire keeper's script "t101960": idle until the rest's flag is on; then it lets
  // 2 s go by (the rest's respawn makes the talk anew, which starts it again) and waits
  // until the rest's information box (menu state 35) is gone. It clears the flag and
  // offers the bonfire's choices ("Warp", "Leave"; the talk's event 10 opens the list and
  // registers the rest at its bonfire, its keeper's entity id + 1000). "Warp" opens the
  // warp list of the other unlocked bonfires (the talk's event 41); any other answer, or
  // cancelling the list, closes the box and leaves the keeper idle.
  const std::string restFlag = std::to_string(kSampleBonfireRestFlag);
  const std::string warpValue = std::to_string(kSampleBonfireWarpValue);
  const std::string bonfireText =
      "project \"t" + std::to_string(kSampleBonfireTalkId) + "\"\n"
      "map 1\n"
      "initial idle\n"
      "state idle 0\ngo rested\n"
      "state rested 1\nentry External 36\nentry External 37 : 2.0\ngo settled\n"
      "state choose 2\nentry External 11 : " + restFlag + " , 0\nentry External 20\n"
      "entry External 19 : " + warpValue + " , " + std::to_string(kSampleBonfireWarpMessage) + " , -1\n"
      "entry External 19 : " + std::to_string(kSampleBonfireLeaveValue) + " , " +
      std::to_string(kSampleBonfireLeaveMessage) + " , -1\n"
      "entry External 10 : 0 , 0 , 0\ngo warp\ngo leave\n"
      "state travel 3\nentry External 41\ngo travelled\n"
      "transition rested rested\nwhen 15 " + restFlag + " env1 1 ==\n"
      "transition settled choose\nwhen 32 env0 1 == 25 35 env1 0 == && 13 env0 0 == &&\n"
      "transition warp travel\nwhen 13 env0 0 == 23 env0 " + warpValue + " == &&\npass External 12\n"
      "transition leave idle\nwhen 13 env0 0 == 23 env0 " + warpValue + " != && 13 env0 3 == ||\n"
      "pass External 12\n"
      "transition travelled idle\nwhen 1\n";
  std::string binder, binderData, dcx;
  try {
    const VaRerezAssembly esd = AssembleVaRerez(text);
    const VaRerezAssembly bonfireEsd = AssembleVaRerez(bonfireText);
    std::vector<Bnd3Entry> entries(2);
    entries[0].name = u"script\\talk\\t100000.esd";
    entries[0].data.assign(esd.image.begin(), esd.image.end());
    entries[1].name = u"script\\talk\\t101960.esd";
    entries[1].data.assign(bonfireEsd.image.begin(), bonfireEsd.image.end());
    entries[1].id = 1;
    if (!WriteBnd3(entries, Bnd3Options(), binder, binderData, error) ||
        !InContainer(binder, dcx, error)) {
      return false;
    }
  } catch (const std::exception& e) {
    return Fail(error, std::string("the talk script: ") + e.what());
  }
  files.push_back({2, u"/script/talk/m10_00_00_00.talkesdbnd.dcx", dcx});
  return true;
}

}  // namespace gwtools::sampledata

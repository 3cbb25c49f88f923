// The sample data set the program runs on without game data: the four game archives
// ("dvdbnd0" to "dvdbnd3", BHD5 header and data pairs) holding every file that the
// start-up and the title road ask for, written from the project's own writers.
//
// Files whose writers come with later systems (the two menu layouts, the sound set) are
// written in the least form the readers here accept; the face data set is the face
// generation's sample binder.
#pragma once

#include <string>
#include <vector>

namespace gwtools {

// The prompt text of the sample door's object action (object action parameter 0).
constexpr int kSampleDoorPromptId = 10010;
// The action text of the sample region's simple talk (the event script's
// SAMPLE_TALK_HELP): the map-action prompt says what the action button does there.
constexpr int kSampleSimpleTalkHelp = 10010120;
// The event flag of the sample door's object actions in block 0 (block 1: 10000 more), on
// while the door stands open; one of the block's own flags that no event of the block ends
// on (an event sets its own id's flag when it ends).
constexpr int kSampleDoorFlagId = 11000160;
// The sample enemy's think (its NpcThinkParam and NpcParam rows, named by its part) and
// the logic that row names (the common AI binder's "SampleLogic_Plan").
constexpr int kSampleEnemyThinkId = 223000;
constexpr int kSampleEnemyLogicId = 100;
// The talking character of the sample block: its talk id (its script "t100000"), the
// first of its two pages (TalkParam rows 1000 and 1001, talk messages 10100 and 10101)
// and the event flag its talk sets once the second page is read.
constexpr int kSampleTalkId = 100000;
constexpr int kSampleTalkRow = 1000;
constexpr int kSampleTalkMessage = 10100;
constexpr int kSampleTalkFlag = 11000120;
// The first page's voice (cue "v000100000" in the main sound bank, 2.5 s): that page ends
// with its voice; the second has no voice and shows for the page's 3 s.
constexpr int kSampleTalkVoice = 100000;
// After the pages it offers three choices (action-event texts 10110 to 10112, values 1 to
// 3); the second (2) is answered with the page of TalkParam row 1010 (talk message 10102).
constexpr int kSampleTalkChoiceMessage = 10110;
constexpr int kSampleTalkReplyValue = 2;
constexpr int kSampleTalkReplyRow = 1010;
// The souls the talk's reply gives (with one of the sample goods).
constexpr int kSampleTalkGiftSouls = 50;
// The event id of the script call the talk's reply sends.
constexpr int kSampleTalkCommandEventId = 11000270;
// Its NpcParam row: NPC team byte 2, a team no one is hostile to (and hostile to none).
constexpr int kSampleTalkerNpcParamId = 223001;
// The treasure on each block's breakable object: item lot 1000 (three of goods 200,
// display sort id 15) and 1001 (one weapon 100000, weight 4, sort id 7).
constexpr int kSampleItemLotId = 1000;
constexpr int kSampleGoodsId = 200;
constexpr int kSampleGoodsCount = 3;
constexpr int kSampleGoodsSortId = 15;
constexpr float kSampleGoodsWeight = 0.5f;  // the item-get line's "0.5kg"
constexpr int kSampleGoodsAchievement = 3;  // "ACH_03"
constexpr int kSampleWeaponId = 100000;
// The sample enemy's item lot (2000): one sample key (goods 2090, one to a stack, sort id
// 17), which opens the first block's locked door (entity id 1000105 at (8.5, 0, 2), east
// of the enemy; its object action, parameter 1, asks the player to hold the key, and
// without it shows dialog text 18050; its flag 11000161 is on while it stands open).
constexpr int kSampleEnemyLotId = 2000;
constexpr int kSampleKeyGoodsId = 2090;
constexpr int kSampleKeySortId = 17;
constexpr int kSampleLockedDoorParamId = 1;
constexpr int kSampleLockedDoorText = 18050;
constexpr int kSampleLockedDoorId = 1000105;
constexpr float kSampleLockedDoorAt[3] = {8.5f, 0.0f, 2.0f};
constexpr int kSampleLockedDoorFlag = 11000161;
// The first block's question and sign (regions base + 540 and base + 550, spheres of
// 1 m): the action button in the first (prompt 10010420) asks the event's yes/no question
// (dialog text 18060), whose yes sets event flag 11000541; in the second (prompt
// 10010410) it opens the tutorial's sign message (the sign display's text 140004).
constexpr int kSampleQuestionRegionId = 1000540;
constexpr int kSampleSignRegionId = 1000550;
constexpr float kSampleQuestionRegionAt[3] = {-6.0f, 0.0f, 4.9f};
constexpr float kSampleSignRegionAt[3] = {-8.1f, 0.0f, 5.0f};
constexpr int kSampleQuestionPromptId = 10010420;
constexpr int kSampleSignPromptId = 10010410;
constexpr int kSampleQuestionText = 18060;
constexpr int kSampleQuestionFlag = 11000541;
// The first block's old bell (SampleBell.h): the group id of its map piece and collision
// part.
constexpr int kSampleBellGroupId = 1000550;
constexpr int kSampleSignQuestionText = 140004;
// The sign display's labels (in-game menu texts): the owner, the online plays, the grades'
// line and the five grades' letters S, A, B, C and D.
constexpr int kSignLabelTexts = 7550;
// The equipment screen's weapon panel: the headings of its bonus, weight, durability and
// strength requirement columns (in-game menu texts).
constexpr int kEquipPanelHeadings = 7570;
// The now-loading pictures' size in texels, and where the loading screen draws them.
constexpr int kLoadingPictureSize[2] = {256, 128};
constexpr int kLoadingPictureAt[4] = {240, 80, 1040, 480};
// The first block's moving platform (object o1005, entity id 1000106): a slab on the
// ground at (-5, 0, -4), south of where the walks off the start stop, whose animation
// kSamplePlatformAnimId holds it there for 4 s, then
// carries it 3 m along -x and back in 6 s; the event script plays it again whenever it ends.
constexpr int kSamplePlatformId = 1000106;
constexpr float kSamplePlatformAt[3] = {-5.0f, 0.0f, -4.0f};
constexpr int kSamplePlatformAnimId = 0;
constexpr float kSamplePlatformTravel = 3.0f;
constexpr float kSamplePlatformSeconds = 10.0f;
constexpr float kSamplePlatformRest = 4.0f;
constexpr int kSampleWeaponSortId = 7;
constexpr float kSampleWeaponWeight = 4.0f;
// The inventory screen's sample: the debug start carries three of goods 270 (goods kind
// 0, so on the inventory's first tab; may be discarded and stored; weight 0.5, at most 20
// to a stack, sort id 16).
// The merchant's lineup (ShopLineupParam 1000..1015, the talk's fourth choice opens it):
// row 1000 sells the sample salve (goods 280) for 100 souls without a stock limit, row
// 1001 the sample ring for 700 souls, one only (counted in flags 11000235..11000242). The
// salve sells back for 40. The debug start carries 250 souls.
constexpr int kSampleShopFirstRow = 1000;
constexpr int kSampleShopLastRow = 1015;
constexpr int kSampleShopGoodsId = 280;
constexpr int kSampleShopGoodsPrice = 100;
constexpr int kSampleShopGoodsSellValue = 40;
constexpr int kSampleShopRingPrice = 700;
// The quill and the slate in the merchant's lineup, after the salve.
constexpr int kSampleShopQuillPrice = 120;
constexpr int kSampleShopSlatePrice = 150;
constexpr int kSampleShopRingFlag = 11000235;
constexpr int kSampleStartSoul = 250;
constexpr int kSampleTalkShopValue = 4;
constexpr int kSampleTalkShopMessage = 10113;
// The talk's storage choice ("Let me use the box", its own entry id and action text):
// the talk's storage command opens the storage box (menu state 26 at 1).
constexpr int kSampleTalkStorageValue = 30;
constexpr int kSampleTalkStorageMessage = 10230;
// A further choice (action-event text 10138, value 31) opens the level-up screen in level-up
// mode (the talk's event 31, level-up step 1), where souls buy statistics.
constexpr int kSampleTalkLevelUpValue = 31;
constexpr int kSampleTalkLevelUpMessage = 10138;
// The last choice ("Teach me a gesture", action-event text 10166, value 66) teaches a
// gesture through the talk's event 66 with kind 5: action number 27, the gesture table's
// row 10, which the debug start has not learnt.
constexpr int kSampleTalkGestureValue = 66;
constexpr int kSampleTalkGestureMessage = 10166;
constexpr int kSampleTalkGestureKind = 5;
constexpr int kSampleInventoryGoodsId = 270;
constexpr int kSampleInventoryGoodsCount = 3;
constexpr int kSampleInventoryGoodsMax = 20;
constexpr int kSampleInventoryGoodsSortId = 16;
constexpr float kSampleInventoryGoodsWeight = 0.5f;
// Used (by the player's host-world use bit 0 of its use flags) it is used up and refers
// (reference kind 2) to the special effect kSampleInventoryGoodsSpEffectId of 10 s.
constexpr int kSampleInventoryGoodsSpEffectId = 223270;
// Two goods of the debug start whose use from the inventory opens a menu (the menu-use
// kind, byte 63 of the goods row): 2071 the message composition (kind 5), 2072 the sub
// menu (kind 6); one of each, weightless, never used up. Their class byte (62) is
// kSampleMenuUseGoodsClass, which the player's action script takes to a use that only
// asks for the item's use and leaves the rest to the menu.
constexpr int kSampleComposeGoodsId = 2071;
constexpr int kSampleSubMenuGoodsId = 2072;
constexpr int kSampleComposeGoodsSortId = 71;
constexpr int kSampleSubMenuGoodsSortId = 72;
constexpr int kSampleMenuUseGoodsClass = 71;
// The debug start's weapon (right hand, first slot): weight 3, icon 2102, sort id 9.
constexpr int kSampleStartWeaponId = 101000;
constexpr int kSampleStartWeaponIcon = 2102;
constexpr int kSampleStartWeaponSortId = 9;
constexpr float kSampleStartWeaponWeight = 3.0f;
// Its durability: full at the start, worn by each blow that lands.
constexpr int kSampleStartWeaponDurability = 100;
// The debug start's second weapon (right hand, second slot): the equipment list's other
// candidate, lighter and with a physical attack the first has not; weight 2, icon 2101,
// sort id 10.
constexpr int kSampleSecondWeaponId = 102000;
constexpr int kSampleSecondWeaponSortId = 10;
constexpr float kSampleSecondWeaponWeight = 2.0f;
constexpr int kSampleSecondWeaponAttack = 120;
// The debug start's weapon's physical attack (below the second weapon's, so the equipment
// list still shows that one as the stronger): the light attack's blows take it off the
// sample enemy's 500 hit points.
constexpr int kSampleStartWeaponAttack = 100;
// The sample enemy's shot carries an attack row of the enemy table (AtkParam_Npc, param
// binder entry 28): a small physical value, so the player survives a long stand near it.
constexpr int kSampleEnemyShotAtkId = 2230760;
constexpr int kSampleEnemyShotAttack = 6;
// The enemy-blow variant's enemy strikes instead of shooting: its attack's time-act opens
// attack slot 0 from kSampleEnemyBlowFrom to kSampleEnemyBlowTo into the attack for
// behaviour judge kSampleEnemyBlowJudgeId (BehaviorParam row 200000000 + judge, the NPC
// row's behaviour variation being 0), which names AtkParam_Npc row kSampleEnemyBlowAtkId:
// one sphere of kSampleEnemyBlowReach m around the body's dummy polygon 990 (1.5 m up),
// reaching the player where the enemy's battle goal stops to attack, and a physical
// attack number of kSampleEnemyBlowAttack.
constexpr int kSampleEnemyBlowJudgeId = 101;
constexpr int kSampleEnemyBlowBehaviorId = 200000000 + kSampleEnemyBlowJudgeId;
constexpr int kSampleEnemyBlowAtkId = 2230770;
constexpr int kSampleEnemyBlowAttack = 40;
constexpr float kSampleEnemyBlowReach = 4.5f;
constexpr float kSampleEnemyBlowFrom = 0.4f;
constexpr float kSampleEnemyBlowTo = 0.5f;
// The souls the sample enemy's row gives its killer.
constexpr int kSampleEnemySoul = 176;
// The upgrade shop: the sample talker's fifth choice ("Strengthen my weapon", message
// 10114, value 5) opens the weapon upgrade shop (talk command 24 with 0). The debug
// start's weapon (101000) goes up a level for 100 souls and two sample shards (goods
// 290, material set 23700); the start carries three shards. The other sample weapons
// are no upgrade candidates (no material set, a link id 0).
constexpr int kSampleTalkUpgradeValue = 5;
constexpr int kSampleTalkUpgradeMessage = 10114;
constexpr int kSampleUpgradePrice = 100;
constexpr int kSampleUpgradeMaterialSet = 23700;
constexpr int kSampleShardId = 290;
constexpr int kSampleShardCount = 3;
constexpr int kSampleShardsPerUpgrade = 2;
constexpr int kSampleShardSortId = 18;
// The other upgrade shops from the talk, each a choice whose value is its talk command:
// "Reinforce my armour" (value 24, action text 10124: command 24 with 10) lists the debug
// start's helm (310000, on its head; level steps for 60 souls and the two shards of
// material set 23700); "Give my blade a new edge" (value 48, text 10148) permits upgrade
// group 1 (menu state 331, from the block-entered flag 11000100 by command 49) and opens
// the customise shop (command 48): the start's weapon takes group 1's step into the edged
// blade (105000, whose first link is the start weapon's line and whose byte 259 names group
// 1) for 120 souls.
constexpr int kSampleTalkArmourValue = 24;
constexpr int kSampleTalkArmourMessage = 10124;
constexpr int kSampleTalkCustomiseValue = 48;
constexpr int kSampleTalkCustomiseMessage = 10148;
constexpr int kSampleHelmId = 310000;
// The debug start's armour (on its body; "Iron Armour", shown with the helm's icon).
constexpr int kSampleArmourId = 250000;
constexpr int kSampleArmourSortId = 15;
constexpr int kSampleHelmSortId = 14;
constexpr int kSampleHelmUpgradePrice = 60;
constexpr int kSampleCustomWeaponId = 105000;
constexpr int kSampleCustomWeaponPrice = 120;
constexpr int kSampleCustomGroupCode = 1;
constexpr int kSampleCustomPermissionFlag = 11000100;
// The weapon upgrade shop over the alternative weapon set: the choice "Temper the old
// blade" (value 252, action text 10252) gives the old blade (weapon 106000, of that set:
// its row's byte 257 bit 0), selects the set (talk command 69: menu state 252 at 1) and
// opens the weapon upgrade shop (command 24 with 0). Only that shop lists the blade's next
// level (106001, for 80 souls and the two shards of material set 23700), and it does not
// list the start weapon's; the shop clears the selector when it closes. The debug start
// carries no weapon of the set (the bit also makes a weapon a catalyst).
constexpr int kSampleTalkOldSetValue = 252;
constexpr int kSampleTalkOldSetMessage = 10252;
constexpr int kSampleOldSetWeaponId = 106000;
constexpr int kSampleOldSetWeaponSortId = 11;
constexpr int kSampleOldSetUpgradePrice = 80;
// The sell and repair shops from the talk: the choices "I have goods to sell" (value 46,
// action text 10146, talk command 46 over the merchant's lineup) and "Mend my gear" (value
// 23, text 10123, talk command 23). The debug start's herbs (goods 270) sell for 15 each;
// its second weapon comes at half its durability (50 of 100) with a repair base price of
// 61, so mending it costs 31 (half the base, rounded up).
constexpr int kSampleTalkSellValue = 46;
constexpr int kSampleTalkSellMessage = 10146;
constexpr int kSampleTalkRepairValue = 23;
constexpr int kSampleTalkRepairMessage = 10123;
constexpr int kSampleInventoryGoodsSellValue = 15;
constexpr int kSampleSecondWeaponDurability = 50;
constexpr int kSampleSecondWeaponMaxDurability = 100;
constexpr int kSampleSecondWeaponRepairPrice = 61;
// The debug start's ring, in its first ring slot.
constexpr int kSampleRingId = 1357;
constexpr int kSampleRingSortId = 13;
// The spell-slot screen from the talk: the choice "Attune a spell" (value 28, action text
// 10128) gives one spell item (goods 3010, goods kind 5) and asks for the screen over the
// spell lineup [10000, 10066) (talk command 28). Spell 3010 has 10 uses a slot; lineup
// row 10000 lists it for one of its items (material set 3010); row 10065 names spell 3011,
// whose item nobody carries.
constexpr int kSampleTalkSpellValue = 28;
constexpr int kSampleTalkSpellMessage = 10128;
constexpr int kSampleSpellId = 3010;
constexpr int kSampleSpellUses = 10;
constexpr int kSampleSpellSortId = 19;
constexpr int kSampleSpellLineupFirst = 10000;
constexpr int kSampleSpellLineupEnd = 10066;
constexpr int kSampleSpellMaterialSet = 3010;
// The resonance spell: Magic row 3012, whose byte 44 has bit 1 set (a cast of it by the local
// player is recorded as a resonance cast and offered to the session's peers). No goods row,
// no lineup: it is cast from the character debug page's use-magic line (the third row).
constexpr int kSampleResonanceSpellId = 3012;
// The sample simple talk: TalkParam rows 10100 and 10101 (message ids 10100100 and
// 10100101, voices 101000 and 101001), started by the sample region's handler.
constexpr int kSampleTalkParamId = 10100;
constexpr int kSampleTalkMessageId = 10100100;
constexpr int kSampleTalkVoiceId = 101000;
// The sample enemy's event animation (a still pose of 3 s in the walking characters'
// binders) and the behaviour the region's handler gives it as an event special effect:
// BehaviorParam row 223100 refers (kind 2) to SpEffectParam row 223200, which lasts 30 s.
constexpr int kSampleEventAnimId = 7000;
// The cue the sample enemy's event animation sounds through its time-act (type 5,
// "s100000001", in bank zarn_sm10).
constexpr int kSampleEventCueNumber = 100000001;
constexpr int kSampleEventBehaviorId = 223100;
// The sample enemy's own action: its attack (the AI's action 3000) plays animation 3000,
// whose time-act fires behaviour judge 100 (BehaviorParam row 200000100, reference kind 1)
// at 0.4 s: one volley of Bullet row 223400 from the enemy's dummy polygon 990. Its walk
// cycles (200 to 203) sound a footstep at each half cycle (type 5, "s100000002", the
// area bank zarn_sm10's second cue). Its action script is "c2230" of the area's character
// script binder (chr/m10.chresdbnd).
constexpr int kSampleEnemyAttackAnimId = 3000;
constexpr int kSampleEnemyBulletJudgeId = 100;
constexpr int kSampleEnemyBulletBehaviorId = 200000000 + kSampleEnemyBulletJudgeId;
constexpr int kSampleEnemyBulletId = 223400;
constexpr int kSampleEnemyFootstepCueNumber = 100000002;
// The sample enemy's death: once its HP is 0 its action script leaves its neutral state or
// its attack for its death state, which plays animation kSampleEnemyDeathAnimId (a still
// pose of 2 s) as an upper play and stays there. That animation's time-act begins the
// character's death kSampleEnemyDeathEventAt into it (event 0, sub-type 12): the kill, the
// item lot and the kill's souls (kSampleEnemySoul, the NPC row's) for the local player.
constexpr int kSampleEnemyDeathAnimId = 6000;
// The sample enemy's hit reaction: a blow that reaches its action control (a damage kind
// that step) takes its action script from its neutral state or its attack to its stagger,
// which plays animation kSampleEnemyDamageAnimId (0.8 s) as an upper play and goes back
// to neutral once it has ended.
constexpr int kSampleEnemyDamageAnimId = 8000;
constexpr float kSampleEnemyDeathEventAt = 0.1f;
// The player's walk cycles (200 to 203) sound its own footstep at each half cycle (type 5,
// "s100000003", the area bank zarn_sm10's third cue).
constexpr int kSamplePlayerFootstepCueNumber = 100000003;
// The player's own action script: "c0000", the player model's script patch
// (chresdpatch:/c0000.esd). In its neutral state a goods-use request (the pad's goods key,
// or an item used from the inventory) takes it to its goods-use state, which plays the use
// animation kSamplePlayerUseAnimId (1.2 s) whose time-act uses the selected goods item
// (event 65) at 0.5 s; when the animation has ended it is back in its neutral state.
constexpr int kSamplePlayerUseAnimId = 7510;
constexpr float kSamplePlayerUseEventAt = 0.5f;
// The player's light attack: the right-hand action request (the pad's right shoulder)
// takes the neutral state to its attack state, which plays animation
// kSamplePlayerAttackAnimId (1 s). Its time-act opens attack slot 0 from 0.3 s to 0.5 s
// (event 1) for behaviour judge kSamplePlayerAttackJudgeId: BehaviorParam_PC row
// 100000000 + judge (the weapons' behaviour variation is 0) names AtkParam_Pc row
// kSamplePlayerAttackAtkId, one sphere of kSamplePlayerAttackReach m around the body's
// dummy polygon 990 (1.5 m up), so an enemy standing close to the player is hit.
// The player's death: from any of its states an HP of 0 takes the action script to its
// death state, which plays animation kSamplePlayerDeathAnimId (a still pose of 2 s); its
// time-act begins the character's death kSamplePlayerDeathEventAt into it (event 0,
// sub-type 12), as the sample enemy's does.
constexpr int kSamplePlayerDeathAnimId = 6000;
constexpr float kSamplePlayerDeathEventAt = 0.1f;
// Near the animation's end the player lies dead (event 0, sub-type 46: the character's
// dead bit, which the event scripts' death condition waits for).
constexpr float kSamplePlayerLieDeadAt = 1.8f;
// The player's back step: a back-step request (the roll key released with the stick at
// rest) takes the neutral state to its back-step state, which plays animation
// kSamplePlayerBackStepAnimId (0.8 s). Its time-act makes the player untargetable (event
// 0, sub-type 8) from 0 s to kSamplePlayerBackStepSafeTo, so that blows landing then are
// not taken, and lifts it off the ground's pull (sub-type 27: gravity off) from
// kSamplePlayerBackStepHopFrom to kSamplePlayerBackStepHopTo.
constexpr int kSamplePlayerBackStepAnimId = 705;
constexpr float kSamplePlayerBackStepLength = 0.8f;
constexpr float kSamplePlayerBackStepSafeTo = 0.5f;
constexpr float kSamplePlayerBackStepHopFrom = 0.1f;
constexpr float kSamplePlayerBackStepHopTo = 0.3f;
// The player's guard: the left-hand key (Left Shift: request 51) takes the neutral state
// to its guard state, which plays animation kSamplePlayerGuardAnimId (a still pose of
// kSamplePlayerGuardLength s) as an upper play and goes back to neutral when the key is
// let go or the animation has ended. Its time-act raises the guard flag (event 0,
// sub-type 3) over the whole animation; a blow from the front that meets it is guarded,
// and the bare hand's guard (the hand the player guards with while one-handed) cuts
// kSampleBareHandGuardCut percent of its physical damage.
constexpr int kSamplePlayerGuardAnimId = 706;
constexpr float kSamplePlayerGuardLength = 3.0f;
constexpr float kSampleBareHandGuardCut = 60.0f;
// The debug start's hero points (the humanity a death moves into the own bloodstain) and
// the humanity goods (goods type 4) that an own stain of more than 4 leaves behind as a
// vagrant when the player dies again; left behind, it wanders as itself.
constexpr int kSampleStartHumanity = 5;
constexpr int kSampleHumanityGoodsId = 350;
constexpr int kSampleHumanityGoodsSortId = 73;
// The caster's start: CharaInitParam row kSampleCasterStartRow, chosen instead of the
// debug start's row 9000 by a settings file's "Game.InitEquipParamId". It is the debug
// start with the catalyst in its first right-hand slot, the caster's spell attuned in
// its first spell slot and one humanity ember (its only goods). The catalyst (category
// 8, bit 7 of byte 256: a right-hand weapon function) turns the right-hand key H (the
// cast binding) into the weapon-function request (kind 2), which takes the player's
// action script from neutral to its casting state while the selected spell may be cast
// (query 227 answers its use class, not 254: 254 once no use is left). The casting state
// plays animation kSamplePlayerCastAnimId (0.8 s), whose time-act casts the current
// spell kSamplePlayerCastAt into it (event 64), which takes one use. The caster's spell
// (Magic row kSampleCasterSpellId, kSampleCasterSpellUses uses a slot, usable by a
// player, kind bit 4 of its use flags) puts its special effect (row
// kSampleCasterSpellId, 1 s) on the caster.
constexpr int kSampleCasterStartRow = 9001;
constexpr int kSampleCatalystId = 1453000;
constexpr int kSampleCasterSpellId = 3013;
constexpr int kSampleCasterSpellUses = 2;
constexpr int kSamplePlayerCastAnimId = 7500;
constexpr float kSamplePlayerCastLength = 0.8f;
constexpr float kSamplePlayerCastAt = 0.3f;
// The humanity ember (goods kind 0, on the inventory's first tab): used, it is used up
// and puts special effect kSampleHumanityEmberSpEffectId on the player, whose signed
// hero-point loss byte (324) is -1: while it is on, each frame's sweep of the effects
// gives one humanity (the hero points stop at 99).
constexpr int kSampleHumanityEmberId = 351;
constexpr int kSampleHumanityEmberSortId = 15;
constexpr int kSampleHumanityEmberSpEffectId = 223351;
// The rester's start: CharaInitParam row kSampleResterStartRow, chosen by a settings
// file's "Game.InitEquipParamId" like the caster's: the debug start whose only goods are
// kSampleFlaskStartCount healing flasks. The flask (goods kSampleFlaskId, at most
// kSampleFlaskMax to a stack) is used up by a use (use flags bits 0 and 7, the player's
// character kind) for its effect kSampleFlaskSpEffectId, which gives back
// kSampleFlaskHeal HP; bit 0 of byte 70 marks it refilled at a rest, and the last one used
// turns it into its empty form kSampleFlaskEmptyId (bit 7 of byte 69), which a rest turns
// back. The bonfire database's replenish count (CalcCorrectGraph row 150: its five
// thresholds of the bonfire's points and their counts) is kSampleBonfireReplenishCount
// at the sample bonfire's first level: a rest whose script asks for the regeneration
// refills the flasks to it.
constexpr int kSampleResterStartRow = 9002;
constexpr int kSampleFlaskId = 210;
constexpr int kSampleFlaskEmptyId = 211;
constexpr int kSampleFlaskSortId = 12;
constexpr int kSampleFlaskMax = 20;
constexpr int kSampleFlaskStartCount = 3;
constexpr int kSampleFlaskSpEffectId = 223210;
constexpr int kSampleFlaskHeal = 250;
constexpr int kSampleBonfireLevelRow = 150;
constexpr int kSampleBonfireReplenishCount = 5;
// A statue state (kind 117: petrified) for 30 s: a player dying in it leaves its own statue.
constexpr int kSampleStatueSpEffectId = 223310;
constexpr int kSampleStatueState = 117;
constexpr int kSamplePlayerAttackAnimId = 3244;
constexpr int kSamplePlayerAttackJudgeId = 244;
constexpr int kSamplePlayerAttackBehaviorId = 100000000 + kSamplePlayerAttackJudgeId;
constexpr int kSamplePlayerAttackAtkId = 2440;
constexpr float kSamplePlayerAttackReach = 2.0f;
// The light attack's damage level (its attack row's byte 0x72): a player it hits reacts.
constexpr int kSamplePlayerAttackDamageLevel = 1;
// The player's hit reaction: in its neutral state a blow with a damage level (query 236
// above 0: another player's light attack) takes the action script to its hit-reaction
// state, which plays animation kSamplePlayerDamageAnimId (0.8 s) as an upper play and goes
// back to neutral once it has ended.
constexpr int kSamplePlayerDamageAnimId = 8100;
constexpr float kSamplePlayerAttackFrom = 0.3f;
constexpr float kSamplePlayerAttackTo = 0.5f;
// The bonfires' reach: BehaviorParam row 50 names Bullet row kSampleBonfireBulletId, whose
// start radius is the reach (m); the first block's bonfire object stands at
// kSampleBonfireAt, 4.6 m from the start behind its right (out of its reach there).
constexpr int kSampleBonfireBehaviorId = 50;
constexpr int kSampleBonfireBulletId = 9500;
constexpr float kSampleBonfireReach = 2.5f;
constexpr float kSampleBonfireAt[3] = {1.5f, 0.0f, 9.5f};
// Its return point (the map point a rest there makes the player's return point: the
// bonfire's entity id + 1000), 2.2 m from the fire toward the start and 2.8 m from the
// start, turned toward the fire (yaw in degrees).
constexpr int kSampleBonfireReturnPointId = 1002960;
constexpr float kSampleBonfireReturnAt[3] = {0.2f, 0.0f, 7.7f};
constexpr float kSampleBonfireReturnTurn = 36.0f;
// The statue object: a map object of the door's model (entity id kSampleStatueObjectId,
// the event file's statue object for any map and statue type 0) standing at
// kSampleStatueObjectAt, well away from the start, until a statue shows it elsewhere.
constexpr int kSampleStatueObjectId = 1007400;
constexpr float kSampleStatueObjectAt[3] = {-8.0f, 0.0f, 14.0f};
// The bonfire's keeper: a talking character just beyond the bonfire (entity id
// kSampleBonfireKeeperId, so that its talk's bonfire is the bonfire's own id 1001960, row
// 14 of the warp destinations) without a prompt of its own. Its talk "t101960" waits for
// the rest's handler to set kSampleBonfireRestFlag and for the rest's information box to
// go; then it clears the flag and offers the bonfire's choices, whose "Warp" opens the
// warp list of the other unlocked bonfires.
constexpr int kSampleBonfireKeeperId = 1000960;
constexpr int kSampleBonfireTalkId = 101960;
constexpr int kSampleBonfireRestFlag = 11000961;
// It stands on the floor (the 20 m square ends at 10 m): a keeper off its edge falls, and
// once it is farther than its talk's reach from the player its talk is no longer stepped.
constexpr float kSampleBonfireKeeperAt[3] = {3.2f, 0.0f, 9.3f};
// The first block's vagrant enemy: entity id, place (behind the start's right, beyond
// the bonfire keeper), its NPC row of variant A (variant B's is 50 higher) and the two
// variants' hit points.
constexpr int kSampleVagrantEnemyId = 1000970;
constexpr float kSampleVagrantEnemyAt[3] = {6.5f, 0.0f, 8.0f};
constexpr int kSampleVagrantNpcRowA = 349000;
constexpr int kSampleVagrantHpA = 60;
constexpr int kSampleVagrantHpB = 70;
// The keeper's choices after a rest: "Warp" (value kSampleBonfireWarpValue) opens the warp
// list, "Leave" closes the box.
constexpr int kSampleBonfireWarpValue = 63;
constexpr int kSampleBonfireWarpMessage = 10163;
constexpr int kSampleBonfireLeaveValue = 64;
constexpr int kSampleBonfireLeaveMessage = 10164;
constexpr int kSampleEventSpEffectId = 223200;
// A poisonous blow's special effect (state kind 2, a poison build-up of
// kSampleHitPoisonBuildup): what the harness's blow of the sample enemy on the player
// carries, so that the HUD's poison gauge rises. The strong poison
// (kSampleHitStrongPoisonSpEffectId, a build-up of kSampleHitStrongPoisonBuildup) poisons
// the player at one blow: while it is on (10 s) the HUD's state-icon row shows its icon
// (the poison's, SampleIcons.h), and the player's game data keeps it in icon record
// kSamplePoisonIconSlot. Both rows carry the icon.
constexpr int kSampleHitPoisonSpEffectId = 223300;
constexpr int kSampleHitPoisonBuildup = 30;
constexpr int kSampleHitStrongPoisonSpEffectId = 223301;
constexpr int kSampleHitStrongPoisonBuildup = 1000;
constexpr int kSamplePoisonIconSlot = 0;
// The boss variant's boss: part kSampleBossPartName (NPC row kSampleBossNpcId: the sample
// characters' body, no think, kSampleBossHp hit points, so that one blow of 90 fells it),
// standing kSampleBossAt in the first block, whose floor lies in play region
// kSampleBossPlayRegion (area 10, block 0). That region names the GameAreaParam row
// kSampleBossAreaRow, whose humanity points (16 event flags from kSampleBossAreaFlag) and
// level (4 flags from kSampleBossAreaFlag + 16) count the kills: each kill adds the counts
// of a draw of the boss's item lot kSampleBossLotId (kSampleBossLotCount of the sample
// goods), and reaching the level's threshold (kSampleBossThreshold for level 0, never
// after) gives the player one humanity.
inline constexpr const char* kSampleBossPartName = "c2230_0060";
constexpr int kSampleBossEntityId = 1000260;
constexpr int kSampleBossNpcId = 223600;
constexpr int kSampleBossHp = 60;
constexpr float kSampleBossAt[3] = {6.0f, 0.0f, 6.0f};
constexpr int kSampleBossPlayRegion = 100000;
constexpr int kSampleBossAreaRow = 1000800;
constexpr int kSampleBossAreaFlag = 8700;
constexpr int kSampleBossLotId = 1100;
constexpr int kSampleBossLotCount = 2;
constexpr int kSampleBossThreshold = 2;
// The arena block's floor and its entrants' ring (a sphere of 1 m, 3 m ahead of the start),
// and the special effect its event gives the player who walks into the ring: the arena
// entrant's state (kind 209), which posts the player's place to the arena-entrant database
// after 5 s and every 30 s after.
constexpr int kSampleArenaFloorId = 1210300;
constexpr int kSampleArenaRingId = 1210500;
constexpr float kSampleArenaRingAt[3] = {0.0f, 0.0f, -3.0f};
constexpr int kSampleArenaEntrantSpEffectId = 223400;
constexpr int kSampleArenaEntrantState = 209;

struct SampleFile {
  int archive;          // 0 to 3
  std::u16string path;  // inside the archive, e.g. u"/other/systex_tex.tpf.dcx"
  std::string data;
};

// The sample world, area 10: blocks m10_00_00_00 and m10_01_00_00, each a layout with a
// map piece, a breakable object, a door object with its object action (and its event
// flag), a warp part (entity ids 1000980 and 1010980) and an enemy of model c2230 (entity
// ids 1000200 and 1010200, without its enemy data binder), the character and animation
// binders of c2230 and of the player model c0000, and the area's load list
// "/map/m10/m10.arealoadlist" naming both layouts (archive 0, under "map:").
bool BuildSampleArea10(std::vector<SampleFile>& files, std::string* error);
// The new game's first map, area 18's block m18_01_00_00: one floor with its map piece,
// collision and start point, its road to the vale (the region kSampleRoadRegionId, 3 m
// behind the start, which sends the player on to m10_00_00_00's start), and the area's
// load list "/map/m18/m18.arealoadlist".
constexpr int kSampleRoadRegionId = 1810500;
constexpr float kSampleRoadRegionAt[3] = {0.0f, 0.0f, 3.0f};
bool BuildSampleStartArea18(std::vector<SampleFile>& files, std::string* error);
// The arena, area 12's block m12_01_00_00 (map id 0x0C010000): one floor (entity id
// kSampleArenaFloorId) with its map piece, collision, start point and the entrants' ring
// (kSampleArenaRingId), and the area's load list "/map/m12/m12.arealoadlist". The block's
// event file gives the player who walks into the ring the arena entrant's special effect
// (kSampleArenaEntrantSpEffectId).
bool BuildSampleArenaArea12(std::vector<SampleFile>& files, std::string* error);

// Test variants of the sample area: the full set, the area's layouts without their floor
// collision parts (the player falls from the start point), or without the map pieces'
// models (nothing of the area is drawn), or with a menu dialog of one filled rectangle
// that the common menus open, or with both blocks read together (each block's floor
// connects to the other block), or with a second enemy of the start block's team beside
// the first, both of them hearing (kTeam). Taken by the builders below; kFull by
// default.
enum class SampleVariant {
  kFull,
  kNoFloorParts,
  kNoMapPieces,
  kMenuRectangle,
  kTwoBlocks,
  kBrightQuad,
  kTeam,
  // The bright quad, with the lens flare's light source behind it.
  kFlareOccluded,
  // The area's depth-of-field row without its far blur (strength 0).
  kNoDof,
  // A second floor part beyond the first block's floor along the start's facing, over the
  // same collision, naming depth-of-field row 1 of the area.
  kSecondFloor,
  // The second floor part naming fog row 1 as well, with the area's fog bank: row 0 (the
  // first floor's) a red fog, row 1 a blue one.
  kSecondFog,
  // A black square standing ahead of the start with a placed billboard and a placed
  // cluster of billboards in front of it (instead of the first block's placed effect).
  kEffectsBlack,
  // A ladder beside the enemy's patrol in the first block, over ladder nodes of its
  // navigation mesh that the enemy's think row lets it use (SampleLadder.h).
  kLadder,
  // 100 enemies of the sample kind over the first block's floor (SampleCrowd.h).
  kCrowd,
  // The first block's bonfire object under another entity id than its bonfire event's, so
  // that the bonfire stays unlit (no flame, no flame light).
  kUnlitBonfire,
  // The sample enemy keeps the follow camera out of a territory: its model carries the
  // camera point (dummy polygon 228) and its NpcParam row the territory's radius
  // (kSampleTerritoryRadius).
  kTerritory,
  // The sample's chalk draws a red sign (its special effect raises the second sign
  // trigger): a host's touch summons its owner as a red phantom, hostile to the host.
  kRedSign,
  // A boss in the first block (kSampleBossPartName): the block's floor lies in the play
  // region of the area's humanity counters (kSampleBossPlayRegion), so that the boss's
  // kill counts them up and drops humanity.
  kBoss,
  // The sample enemy strikes with a blow of its own (kSampleEnemyBlowJudgeId) instead of
  // its shot.
  kEnemyBlow
};
void SetSampleVariant(SampleVariant variant);

// Every file of the set; false with a reason when a writer refuses.
bool BuildSampleFiles(std::vector<SampleFile>& files, std::string* error);

// Writes dvdbnd0.bhd5/.bdt to dvdbnd3.bhd5/.bdt into the folder (which must exist).
bool WriteSampleArchives(const std::string& folder, std::string* error);
// One archive's pair "<stem>.bdt" and "<stem>.bhd5", replaced as one (data first, header
// last); a pair that cannot be written whole leaves the old pair as it was.
bool WriteArchivePair(const std::string& stem, const std::string& header, const std::string& data,
                      std::string* error);

}  // namespace gwtools

/*
 * Replaces marks such as "<?pcHP?>" or "<?weaponNameId@120?>" in message texts with the current
 * text of the named tag. One instance holds a fixed table of slots; the setters store a text or a
 * raw value in a slot, and integer and float slots turn the value into text only when a mark asks
 * for it. Expansion finds a mark, looks up its slot by name, computes or fetches the text and
 * expands that text in turn, within limits on depth and count. Slots with a buffer own a copy of
 * their text, while the others keep a pointer, which must stay valid until it is replaced. Create
 * also registers the instance with the message manager, so that pointers into a released bank are
 * dropped.
 */
#include "Source/Res/MsgTag/MsgTagMan.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLWideNumber.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

// Null before Create and again after Destroy; both test it, which makes repeated calls harmless.
MsgTagManImp* MsgTagManImp::instance_ = nullptr;
// May stay null. The system texts then use the arrangement without swapped confirm and cancel
// buttons.
const MsgTagPadLink* MsgTagManImp::padLink_ = nullptr;

namespace {

// Starting state of one slot: where it goes, the name that marks use, its room for text and how
// its text is produced.
struct TagRecord {
  // Index into the slot array. The constructor goes by this number and not by the record's place
  // in the table.
  tl_int16 slot;
  const tl_wchar* name;
  // Units of text the slot can hold, without the terminator. Zero means no buffer: the slot keeps
  // whatever text pointer it is given.
  tl_uint16 capacity;
  // Decides what happens when a mark names the slot: an integer or float is formatted from the
  // stored value, a single id is looked up from the mark's argument, and none gives the text as it
  // was set.
  MsgTagKind kind;
};

// The built-in tags. keyGuide and lineHelp stand in the order lineHelp, keyGuide; each
// record names its slot.
const TagRecord kTagRecords[MsgTagManImp::kSlotCount] = {
    {0, u"OKBtn", 0, kMsgTagNone},
    {1, u"NGBtn", 0, kMsgTagNone},
    {2, u"WepName", 0, kMsgTagSingleId},
    {3, u"bmsg", 0, kMsgTagNone},
    {4, u"Test", 16, kMsgTagNone},
    {5, u"pcName", 33, kMsgTagNone},
    {6, u"pcGender", 0, kMsgTagNone},
    {7, u"pcOath", 0, kMsgTagNone},
    {8, u"pcVitality", 2, kMsgTagInteger},
    {9, u"pcWill", 2, kMsgTagInteger},
    {10, u"pcEndur", 2, kMsgTagInteger},
    {11, u"pcStrength", 2, kMsgTagInteger},
    {12, u"pcDexter", 2, kMsgTagInteger},
    {13, u"pcDurability", 2, kMsgTagInteger},
    {14, u"pcIntellect", 2, kMsgTagInteger},
    {15, u"pcForce", 2, kMsgTagInteger},
    {16, u"pcLuck", 2, kMsgTagInteger},
    {17, u"pcHeroic", 2, kMsgTagInteger},
    {18, u"pcLevel", 3, kMsgTagInteger},
    {19, u"pcGift", 0, kMsgTagNone},
    {20, u"pcAppearance", 0, kMsgTagNone},
    {21, u"pcFeature", 0, kMsgTagNone},
    {22, u"pcFaceType", 0, kMsgTagNone},
    {23, u"pcHairType", 0, kMsgTagNone},
    {24, u"pcHairEyeColor", 0, kMsgTagNone},
    {25, u"pcHP", 4, kMsgTagInteger},
    {26, u"pcMP", 4, kMsgTagInteger},
    {27, u"pcStamina", 3, kMsgTagInteger},
    {28, u"pcMaxHp", 20, kMsgTagNone},
    {29, u"pcMaxMp", 4, kMsgTagInteger},
    {30, u"pcMaxStamina", 19, kMsgTagNone},
    {31, u"pcItemOccur", 19, kMsgTagNone},
    {32, u"equipWeight", 21, kMsgTagNone},
    {33, u"maxEquipWeight", 21, kMsgTagNone},
    {34, u"atckR1", 19, kMsgTagNone},
    {35, u"atckR2", 19, kMsgTagNone},
    {36, u"atckL1", 19, kMsgTagNone},
    {37, u"atckL2", 19, kMsgTagNone},
    {38, u"defPhysicalTotal", 19, kMsgTagNone},
    {39, u"defPhysicalPC", 3, kMsgTagInteger},
    {40, u"defBluntTotal", 19, kMsgTagNone},
    {41, u"defCutTotal", 19, kMsgTagNone},
    {42, u"defStabTotal", 19, kMsgTagNone},
    {43, u"defMagicTotal", 19, kMsgTagNone},
    {44, u"defMagicPC", 3, kMsgTagInteger},
    {45, u"defFireTotal", 19, kMsgTagNone},
    {46, u"defFirePC", 3, kMsgTagInteger},
    {47, u"defThunderboltTotal", 19, kMsgTagNone},
    {48, u"defThunderboltPC", 3, kMsgTagInteger},
    {49, u"defSAToughnessTotal", 19, kMsgTagNone},
    {50, u"resistBleedingTotal", 19, kMsgTagNone},
    {51, u"resistPoisonTotal", 19, kMsgTagNone},
    {52, u"resistPlagueTotal", 19, kMsgTagNone},
    {53, u"resistCurseTotal", 19, kMsgTagNone},
    {54, u"magicSlotNum", 18, kMsgTagNone},
    {55, u"miracleSlotNum", 2, kMsgTagInteger},
    {56, u"souls", 9, kMsgTagInteger},
    {57, u"lvUpAfterSouls", 9, kMsgTagInteger},
    {58, u"lvUpCostSouls", 25, kMsgTagNone},
    {59, u"lvUpPcVitality", 16, kMsgTagNone},
    {60, u"lvUpPcWill", 16, kMsgTagNone},
    {61, u"lvUpPcEndur", 16, kMsgTagNone},
    {62, u"lvUpPcStrength", 16, kMsgTagNone},
    {63, u"lvUpPcDexter", 16, kMsgTagNone},
    {64, u"lvUpPcDurability", 16, kMsgTagNone},
    {65, u"lvUpPcIntellect", 16, kMsgTagNone},
    {66, u"lvUpPcForce", 16, kMsgTagNone},
    {67, u"lvUpPcLuck", 16, kMsgTagNone},
    {68, u"lvUpPcHeroic", 16, kMsgTagNone},
    {69, u"lvUpPcLevel", 17, kMsgTagNone},
    {70, u"lvUpPcMaxHp", 18, kMsgTagNone},
    {71, u"lvUpPcMaxMp", 18, kMsgTagNone},
    {72, u"lvUpPcMaxStamina", 17, kMsgTagNone},
    {73, u"lvUpPcItemOccur", 17, kMsgTagNone},
    {74, u"lvUpMaxEquipWeight", 19, kMsgTagNone},
    {75, u"lvUpAtkR1", 18, kMsgTagNone},
    {76, u"lvUpAtkR2", 18, kMsgTagNone},
    {77, u"lvUpAtkL1", 18, kMsgTagNone},
    {78, u"lvUpAtkL2", 18, kMsgTagNone},
    {79, u"lvUpDefPhysicalTotal", 18, kMsgTagNone},
    {80, u"lvUpDefPhysicalPC", 18, kMsgTagNone},
    {81, u"lvUpDefBlunt", 18, kMsgTagNone},
    {82, u"lvUpDefCut", 18, kMsgTagNone},
    {83, u"lvUpDefStab", 18, kMsgTagNone},
    {84, u"lvUpDefMagicTotal", 18, kMsgTagNone},
    {85, u"lvUpDefMagicPC", 18, kMsgTagNone},
    {86, u"lvUpDefFireTotal", 18, kMsgTagNone},
    {87, u"lvUpDefFirePC", 18, kMsgTagNone},
    {88, u"lvUpDefThunderboltTotal", 18, kMsgTagNone},
    {89, u"lvUpDefThunderboltPC", 18, kMsgTagNone},
    {90, u"lvUpResistBleedingTotal", 19, kMsgTagNone},
    {91, u"lvUpResistPoisonTotal", 19, kMsgTagNone},
    {92, u"lvUpResistPlagueTotal", 19, kMsgTagNone},
    {93, u"lvUpResistCurseTotal", 19, kMsgTagNone},
    {94, u"lvUpDefSAToughnessTotal", 19, kMsgTagNone},
    {95, u"lvUpMagicSlotNum", 16, kMsgTagNone},
    {96, u"lvUpMiracleSlotNum", 16, kMsgTagNone},
    {97, u"lvUpWpPhysicalAtkPlus", 20, kMsgTagNone},
    {98, u"lvUpWpAttributeAtkPlus", 20, kMsgTagNone},
    {99, u"lvUpWpCriticalAtkPlus", 20, kMsgTagNone},
    {100, u"lvUpWpMagicAtkPlus", 20, kMsgTagNone},
    {101, u"lvUpWpFireAtkPlus", 20, kMsgTagNone},
    {102, u"lvUpWpThunderboltAtkPlus", 20, kMsgTagNone},
    {103, u"lvUpWpMagicAdjust", 20, kMsgTagNone},
    {104, u"lvUpWpMiracleAdjust", 20, kMsgTagNone},
    {105, u"itemListName1", 0, kMsgTagNone},
    {106, u"itemListName2", 0, kMsgTagNone},
    {107, u"itemListName3", 0, kMsgTagNone},
    {108, u"itemListName4", 0, kMsgTagNone},
    {109, u"itemListName5", 0, kMsgTagNone},
    {110, u"itemListNum1", 3, kMsgTagInteger},
    {111, u"itemListNum2", 3, kMsgTagInteger},
    {112, u"itemListNum3", 3, kMsgTagInteger},
    {113, u"itemListNum4", 3, kMsgTagInteger},
    {114, u"itemListNum5", 3, kMsgTagInteger},
    {115, u"itemListLineMsg1", 0, kMsgTagNone},
    {116, u"itemListLineMsg2", 0, kMsgTagNone},
    {117, u"itemListLineMsg3", 0, kMsgTagNone},
    {118, u"itemListLineMsg4", 0, kMsgTagNone},
    {119, u"itemListLineMsg5", 0, kMsgTagNone},
    {120, u"itemName", 0, kMsgTagNone},
    {121, u"itemLineMsg", 0, kMsgTagNone},
    {122, u"itemDetail", 0, kMsgTagNone},
    {123, u"itemNum", 3, kMsgTagInteger},
    {124, u"buySouls", 16, kMsgTagInteger},
    {125, u"sellSouls", 16, kMsgTagInteger},
    {126, u"duration", 3, kMsgTagInteger},
    {127, u"maxDuration", 3, kMsgTagInteger},
    {128, u"weight", 5, kMsgTagFloat},
    {129, u"itemNameBeforeForge", 0, kMsgTagNone},
    {130, u"itemNameAfterForge", 0, kMsgTagNone},
    {131, u"wpAtkType", 0, kMsgTagNone},
    {132, u"wpType", 0, kMsgTagNone},
    {133, u"wpPhysicalAtk", 4, kMsgTagInteger},
    {134, u"wpAttributeAtk", 4, kMsgTagInteger},
    {135, u"wpCriticalAtk", 4, kMsgTagInteger},
    {136, u"wpPhysicalAtkPlus", 5, kMsgTagNone},
    {137, u"wpAttributeAtkPlus", 5, kMsgTagInteger},
    {138, u"wpCriticalAtkPlus", 5, kMsgTagInteger},
    {139, u"wpShotRange", 3, kMsgTagInteger},
    {140, u"wpMagicAdjust", 3, kMsgTagInteger},
    {141, u"wpMiracleAdjust", 3, kMsgTagInteger},
    {142, u"wpCutPhysical", 5, kMsgTagFloat},
    {143, u"wpCutMagic", 5, kMsgTagFloat},
    {144, u"wpCutFire", 5, kMsgTagFloat},
    {145, u"wpCutThunderbolt", 5, kMsgTagFloat},
    {146, u"wpHitRes", 4, kMsgTagInteger},
    {147, u"atkPlusPcStrength", 0, kMsgTagNone},
    {148, u"atkPlusPcDexter", 0, kMsgTagNone},
    {149, u"atkPlusPcIntellect", 0, kMsgTagNone},
    {150, u"atkPlusPcForce", 0, kMsgTagNone},
    {151, u"reqPcStrength", 3, kMsgTagInteger},
    {152, u"reqPcDexter", 3, kMsgTagInteger},
    {153, u"reqPcIntellect", 3, kMsgTagInteger},
    {154, u"reqPcForce", 3, kMsgTagInteger},
    {155, u"effectBleeding", 3, kMsgTagInteger},
    {156, u"effectPoison", 3, kMsgTagInteger},
    {157, u"effectPlague", 4, kMsgTagNone},
    {158, u"effectCurse", 4, kMsgTagNone},
    {159, u"wpMagicAtk", 4, kMsgTagInteger},
    {160, u"wpFireAtk", 4, kMsgTagInteger},
    {161, u"wpThunderboltAtk", 4, kMsgTagInteger},
    {162, u"wpMagicAtkPlus", 5, kMsgTagNone},
    {163, u"wpFireAtkPlus", 5, kMsgTagNone},
    {164, u"wpThunderboltAtkPlus", 5, kMsgTagNone},
    {165, u"WpCriticalAtkPlus", 5, kMsgTagNone},
    {166, u"forgedWpPhysicalAtk", 4, kMsgTagInteger},
    {167, u"forgedWpAttributeAtk", 4, kMsgTagInteger},
    {168, u"forgedWpCriticalAtk", 4, kMsgTagInteger},
    {169, u"forgedWpPhysicalAtkPlus", 5, kMsgTagInteger},
    {170, u"forgedWpAttributeAtkPlus", 5, kMsgTagInteger},
    {171, u"forgedWpCriticalAtkPlus", 5, kMsgTagInteger},
    {172, u"forgedWpShotRange", 3, kMsgTagInteger},
    {173, u"forgedWpMagicAdjust", 3, kMsgTagInteger},
    {174, u"forgedWpCutPhysical", 5, kMsgTagFloat},
    {175, u"forgedWpCutMagic", 5, kMsgTagFloat},
    {176, u"forgedWpCutFire", 5, kMsgTagFloat},
    {177, u"forgedWpCutThunderbolt", 5, kMsgTagFloat},
    {178, u"forgedWpHitRes", 3, kMsgTagInteger},
    {179, u"forgedAtkPlusPcStrength", 0, kMsgTagNone},
    {180, u"forgedAtkPlusPcDexter", 0, kMsgTagNone},
    {181, u"forgedAtkPlusPcIntellect", 0, kMsgTagNone},
    {182, u"forgedAtkPlusPcForce", 0, kMsgTagNone},
    {183, u"forgedReqPcStrength", 2, kMsgTagInteger},
    {184, u"forgedReqPcDexter", 2, kMsgTagInteger},
    {185, u"forgedReqPcIntellect", 2, kMsgTagInteger},
    {186, u"forgedReqPcForce", 2, kMsgTagInteger},
    {187, u"forgedEffectBleeding", 3, kMsgTagInteger},
    {188, u"forgedEffectPoison", 3, kMsgTagInteger},
    {189, u"forgedEffectPlague", 3, kMsgTagInteger},
    {190, u"forgedEffectCurse", 3, kMsgTagInteger},
    {191, u"reqGender", 0, kMsgTagNone},
    {192, u"defPhysical", 5, kMsgTagInteger},
    {193, u"defBlunt", 5, kMsgTagInteger},
    {194, u"defCut", 5, kMsgTagInteger},
    {195, u"defStab", 5, kMsgTagInteger},
    {196, u"defMagic", 5, kMsgTagInteger},
    {197, u"defFire", 5, kMsgTagInteger},
    {198, u"defThunderbolt", 5, kMsgTagInteger},
    {199, u"resistBleeding", 5, kMsgTagInteger},
    {200, u"resistPoison", 5, kMsgTagInteger},
    {201, u"resistPlague", 5, kMsgTagInteger},
    {202, u"resistCurse", 5, kMsgTagInteger},
    {203, u"forgedDefPhysical", 19, kMsgTagInteger},
    {204, u"forgedDefBlunt", 19, kMsgTagInteger},
    {205, u"forgedDefCut", 19, kMsgTagInteger},
    {206, u"forgedDefStab", 19, kMsgTagInteger},
    {207, u"forgedDefMagic", 19, kMsgTagInteger},
    {208, u"forgedDefFire", 19, kMsgTagInteger},
    {209, u"forgedDefThunderbolt", 19, kMsgTagInteger},
    {210, u"forgedResistBleeding", 19, kMsgTagInteger},
    {211, u"forgedResistPoison", 19, kMsgTagInteger},
    {212, u"forgedResistPlague", 19, kMsgTagInteger},
    {213, u"forgedResistCurse", 19, kMsgTagInteger},
    {214, u"reqSlot", 1, kMsgTagInteger},
    {215, u"costMP", 3, kMsgTagInteger},
    {216, u"equipMagicInfo1", 24, kMsgTagNone},
    {217, u"equipMagicInfo2", 24, kMsgTagNone},
    {218, u"equipMagicInfo3", 24, kMsgTagNone},
    {219, u"equipMagicInfo4", 24, kMsgTagNone},
    {220, u"equipMagicInfo5", 24, kMsgTagNone},
    {221, u"equipMagicInfo6", 24, kMsgTagNone},
    {222, u"equipMagicInfo7", 24, kMsgTagNone},
    {223, u"equipMagicInfo8", 24, kMsgTagNone},
    {224, u"equipMagicInfo9", 24, kMsgTagNone},
    {225, u"equipMagicInfo10", 24, kMsgTagNone},
    {226, u"equipMagicInfo11", 24, kMsgTagNone},
    {227, u"equipMagicInfo12", 24, kMsgTagNone},
    {228, u"magicCount1", 3, kMsgTagInteger},
    {229, u"magicCount2", 3, kMsgTagInteger},
    {230, u"magicCount3", 3, kMsgTagInteger},
    {231, u"magicCount4", 3, kMsgTagInteger},
    {232, u"magicCount5", 3, kMsgTagInteger},
    {233, u"magicCount6", 3, kMsgTagInteger},
    {234, u"magicCount7", 3, kMsgTagInteger},
    {235, u"magicCount8", 3, kMsgTagInteger},
    {236, u"magicCount9", 3, kMsgTagInteger},
    {237, u"magicCount10", 3, kMsgTagInteger},
    {238, u"magicCount11", 3, kMsgTagInteger},
    {239, u"magicCount12", 3, kMsgTagInteger},
    {240, u"magicMaxCount1", 3, kMsgTagInteger},
    {241, u"magicMaxCount2", 3, kMsgTagInteger},
    {242, u"magicMaxCount3", 3, kMsgTagInteger},
    {243, u"magicMaxCount4", 3, kMsgTagInteger},
    {244, u"magicMaxCount5", 3, kMsgTagInteger},
    {245, u"magicMaxCount6", 3, kMsgTagInteger},
    {246, u"magicMaxCount7", 3, kMsgTagInteger},
    {247, u"magicMaxCount8", 3, kMsgTagInteger},
    {248, u"magicMaxCount9", 3, kMsgTagInteger},
    {249, u"magicMaxCount10", 3, kMsgTagInteger},
    {250, u"magicMaxCount11", 3, kMsgTagInteger},
    {251, u"magicMaxCount12", 3, kMsgTagInteger},
    {252, u"equipmentPart", 0, kMsgTagNone},
    {253, u"equipItemName", 0, kMsgTagNone},
    {254, u"ringEffect", 0, kMsgTagNone},
    {255, u"equipItemNum1", 2, kMsgTagInteger},
    {256, u"equipItemNum2", 2, kMsgTagInteger},
    {257, u"equipItemNum3", 2, kMsgTagInteger},
    {258, u"equipItemNum4", 2, kMsgTagInteger},
    {259, u"equipItemNum5", 2, kMsgTagInteger},
    {260, u"equipArrowNum1", 3, kMsgTagInteger},
    {261, u"equipArrowNum2", 3, kMsgTagInteger},
    {262, u"equipBoltNum1", 3, kMsgTagInteger},
    {263, u"equipBoltNum2", 3, kMsgTagInteger},
    {264, u"removeMagic", 32, kMsgTagNone},
    {265, u"getItemName1", 0, kMsgTagNone},
    {266, u"getItemName2", 0, kMsgTagNone},
    {267, u"getItemName3", 0, kMsgTagNone},
    {268, u"getItemName4", 0, kMsgTagNone},
    {269, u"getItemName5", 0, kMsgTagNone},
    {270, u"getItemNum1", 3, kMsgTagInteger},
    {271, u"getItemNum2", 3, kMsgTagInteger},
    {272, u"getItemNum3", 3, kMsgTagInteger},
    {273, u"getItemNum4", 3, kMsgTagInteger},
    {274, u"getItemNum5", 3, kMsgTagInteger},
    {275, u"mapName", 0, kMsgTagNone},
    {276, u"warpName1", 0, kMsgTagNone},
    {277, u"warpName2", 0, kMsgTagNone},
    {278, u"warpName3", 0, kMsgTagNone},
    {279, u"warpName4", 0, kMsgTagNone},
    {280, u"warpName5", 0, kMsgTagNone},
    {281, u"warpName6", 0, kMsgTagNone},
    {282, u"warpName7", 0, kMsgTagNone},
    {283, u"warpName8", 0, kMsgTagNone},
    {284, u"warpName9", 0, kMsgTagNone},
    {285, u"warpName10", 0, kMsgTagNone},
    {286, u"warpName11", 0, kMsgTagNone},
    {287, u"warpName12", 0, kMsgTagNone},
    {288, u"warpName13", 0, kMsgTagNone},
    {289, u"pcenvInitValue01", 20, kMsgTagNone},
    {290, u"pcenvValue01", 20, kMsgTagNone},
    {291, u"pcenvValue02", 10, kMsgTagNone},
    {292, u"pcenvValue03", 0, kMsgTagNone},
    {293, u"pcenvValue04", 0, kMsgTagNone},
    {294, u"pcenvValue05", 0, kMsgTagNone},
    {295, u"pcenvTimer1", 8, kMsgTagInteger},
    {296, u"keyCategory", 0, kMsgTagNone},
    {297, u"key1", 32, kMsgTagNone},
    {298, u"key2", 32, kMsgTagNone},
    {299, u"key3", 32, kMsgTagNone},
    {300, u"key4", 32, kMsgTagNone},
    {301, u"key5", 32, kMsgTagNone},
    {302, u"key6", 32, kMsgTagNone},
    {303, u"key7", 32, kMsgTagNone},
    {304, u"key8", 32, kMsgTagNone},
    {305, u"key9", 32, kMsgTagNone},
    {306, u"key10", 32, kMsgTagNone},
    {307, u"keyAction1", 0, kMsgTagNone},
    {308, u"keyAction2", 0, kMsgTagNone},
    {309, u"keyAction3", 0, kMsgTagNone},
    {310, u"keyAction4", 0, kMsgTagNone},
    {311, u"keyAction5", 0, kMsgTagNone},
    {312, u"keyAction6", 0, kMsgTagNone},
    {313, u"keyAction7", 0, kMsgTagNone},
    {314, u"keyAction8", 0, kMsgTagNone},
    {315, u"keyAction9", 0, kMsgTagNone},
    {316, u"keyAction10", 0, kMsgTagNone},
    {317, u"hostName", 17, kMsgTagNone},
    {318, u"joinName", 17, kMsgTagNone},
    {319, u"leaveName", 17, kMsgTagNone},
    {320, u"deadName", 17, kMsgTagNone},
    {321, u"enemyPC1", 17, kMsgTagNone},
    {322, u"enemyPC2", 17, kMsgTagNone},
    {323, u"enemyPC3", 17, kMsgTagNone},
    {324, u"remainSec", 4, kMsgTagInteger},
    {325, u"registerItemNum", 4, kMsgTagInteger},
    {326, u"coliseumDeadNameA", 17, kMsgTagNone},
    {327, u"coliseumDeadNameB", 17, kMsgTagNone},
    {328, u"coliseumDeadNameC", 17, kMsgTagNone},
    {329, u"coliseumDeadNameD", 17, kMsgTagNone},
    {330, u"rank1", 6, kMsgTagNone},
    {331, u"rank2", 6, kMsgTagNone},
    {332, u"rank3", 6, kMsgTagNone},
    {333, u"rank4", 6, kMsgTagNone},
    {334, u"rank5", 6, kMsgTagNone},
    {335, u"rank6", 6, kMsgTagNone},
    {336, u"rank7", 6, kMsgTagNone},
    {337, u"rank8", 6, kMsgTagNone},
    {338, u"rank9", 6, kMsgTagNone},
    {339, u"rank10", 6, kMsgTagNone},
    {340, u"rankPlayerName1", 17, kMsgTagNone},
    {341, u"rankPlayerName2", 17, kMsgTagNone},
    {342, u"rankPlayerName3", 17, kMsgTagNone},
    {343, u"rankPlayerName4", 17, kMsgTagNone},
    {344, u"rankPlayerName5", 17, kMsgTagNone},
    {345, u"rankPlayerName6", 17, kMsgTagNone},
    {346, u"rankPlayerName7", 17, kMsgTagNone},
    {347, u"rankPlayerName8", 17, kMsgTagNone},
    {348, u"rankPlayerName9", 17, kMsgTagNone},
    {349, u"rankPlayerName10", 17, kMsgTagNone},
    {350, u"rankScore1", 9, kMsgTagInteger},
    {351, u"rankScore2", 9, kMsgTagInteger},
    {352, u"rankScore3", 9, kMsgTagInteger},
    {353, u"rankScore4", 9, kMsgTagInteger},
    {354, u"rankScore5", 9, kMsgTagInteger},
    {355, u"rankScore6", 9, kMsgTagInteger},
    {356, u"rankScore7", 9, kMsgTagInteger},
    {357, u"rankScore8", 9, kMsgTagInteger},
    {358, u"rankScore9", 9, kMsgTagInteger},
    {359, u"rankScore10", 9, kMsgTagInteger},
    {360, u"rankCategory", 0, kMsgTagNone},
    {361, u"pcPlayTime", 6, kMsgTagInteger},
    {362, u"ptTime", 3, kMsgTagNone},
    {363, u"ptMinute", 2, kMsgTagNone},
    {364, u"ptSecond", 2, kMsgTagNone},
    {365, u"dataSize", 5, kMsgTagNone},
    {366, u"menuTitle", 0, kMsgTagNone},
    {367, u"pmOptionsText", 0, kMsgTagNone},
    {368, u"pmOptions1", 0, kMsgTagNone},
    {369, u"pmOptions2", 0, kMsgTagNone},
    {370, u"pmOptions3", 0, kMsgTagNone},
    {371, u"pmOptions4", 0, kMsgTagNone},
    {372, u"pmOptions5", 0, kMsgTagNone},
    {373, u"pmOptions6", 0, kMsgTagNone},
    {374, u"pmOptions7", 0, kMsgTagNone},
    {375, u"pmOptions8", 0, kMsgTagNone},
    {376, u"pmOptions9", 0, kMsgTagNone},
    {377, u"pmOptions10", 0, kMsgTagNone},
    {378, u"pmOptions11", 0, kMsgTagNone},
    {379, u"pmOptions12", 0, kMsgTagNone},
    {380, u"pmOptions13", 0, kMsgTagNone},
    {381, u"pmOptions14", 0, kMsgTagNone},
    {382, u"pmOptions15", 0, kMsgTagNone},
    {383, u"pmOptions16", 0, kMsgTagNone},
    {384, u"pmOptions17", 0, kMsgTagNone},
    {385, u"pmOptions18", 0, kMsgTagNone},
    {386, u"pmOptions19", 0, kMsgTagNone},
    {387, u"pmOptions20", 0, kMsgTagNone},
    {388, u"goodsNameId", 0, kMsgTagSingleId},
    {389, u"weaponNameId", 0, kMsgTagSingleId},
    {390, u"magicNameId", 0, kMsgTagSingleId},
    {391, u"protectorNameId", 0, kMsgTagSingleId},
    {392, u"ringNameId", 0, kMsgTagSingleId},
    {393, u"originId", 0, kMsgTagSingleId},
    {394, u"npcNameId", 0, kMsgTagSingleId},
    {395, u"mapNameId", 0, kMsgTagSingleId},
    {396, u"systemMsgId", 0, kMsgTagSingleId},
    {397, u"platformMsgId", 0, kMsgTagSingleId},
    {399, u"lineHelp", 255, kMsgTagNone},
    {398, u"keyGuide", 255, kMsgTagNone},
    {400, u"loadHintName", 0, kMsgTagNone},
    {401, u"loadHintCaption", 0, kMsgTagNone},
    {402, u"selectU", 0, kMsgTagNone},
    {403, u"selectD", 0, kMsgTagNone},
    {404, u"selectL", 0, kMsgTagNone},
    {405, u"selectR", 0, kMsgTagNone},
    {406, u"selectUD", 0, kMsgTagNone},
    {407, u"selectLR", 0, kMsgTagNone},
    {408, u"selectAll", 0, kMsgTagNone},
    {409, u"pageUD", 0, kMsgTagNone},
    {410, u"pageUp", 0, kMsgTagNone},
    {411, u"pageDown", 0, kMsgTagNone},
    {412, u"conclusion", 0, kMsgTagNone},
    {413, u"cancel", 0, kMsgTagNone},
    {414, u"viewChange", 0, kMsgTagNone},
    {415, u"commando", 0, kMsgTagNone},
    {416, u"shortCutLR", 0, kMsgTagNone},
    {417, u"shortCutL", 0, kMsgTagNone},
    {418, u"shortCutR", 0, kMsgTagNone},
    {419, u"categoryChangeLR", 0, kMsgTagNone},
    {420, u"categoryChangeL", 0, kMsgTagNone},
    {421, u"categoryChangeR", 0, kMsgTagNone},
    {422, u"startMenuSwitch", 0, kMsgTagNone},
    {423, u"slectMenuSwitch", 0, kMsgTagNone},
    {424, u"spin", 0, kMsgTagNone},
    {425, u"move", 0, kMsgTagNone},
    {426, u"spinReset", 0, kMsgTagNone},
    {427, u"moneReset", 0, kMsgTagNone},
    {428, u"actionHelp", 64, kMsgTagNone},
    {429, u"run", 0, kMsgTagNone},
    {430, u"dush", 0, kMsgTagNone},
    {431, u"step", 0, kMsgTagNone},
    {432, u"select", 0, kMsgTagNone},
    {433, u"attackL", 0, kMsgTagNone},
    {434, u"attackR", 0, kMsgTagNone},
    {435, u"attackBoth", 0, kMsgTagNone},
    {436, u"defenceBoth", 0, kMsgTagNone},
    {437, u"changeEquStyle", 0, kMsgTagNone},
    {438, u"changeArmL", 0, kMsgTagNone},
    {439, u"changeArmR", 0, kMsgTagNone},
    {440, u"startMagic", 0, kMsgTagNone},
    {441, u"changeMagic", 0, kMsgTagNone},
    {442, u"startAction", 0, kMsgTagNone},
    {443, u"prepBow", 0, kMsgTagNone},
    {444, u"attachBow", 0, kMsgTagNone},
    {445, u"conceBow", 0, kMsgTagNone},
    {446, u"zoomIn", 0, kMsgTagNone},
    {447, u"zoomOut", 0, kMsgTagNone},
    {448, u"releaseConceBow", 0, kMsgTagNone},
    {449, u"startItem", 0, kMsgTagNone},
    {450, u"chamgeItem", 0, kMsgTagNone},
    {451, u"gdsparam", 0, kMsgTagSingleId},
    {452, u"wepparam", 0, kMsgTagSingleId},
    {453, u"mgcparam", 0, kMsgTagSingleId},
    {454, u"prtparam", 0, kMsgTagSingleId},
    {455, u"acsparam", 0, kMsgTagSingleId},
    {456, u"areaName", 0, kMsgTagSingleId},
    {457, u"blockName", 0, kMsgTagSingleId},
    {458, u"archetype", 0, kMsgTagSingleId},
    {459, u"npcName", 0, kMsgTagSingleId},
    {460, u"placeName", 0, kMsgTagSingleId},
    {461, u"sysmsg", 0, kMsgTagSingleId},
    {462, u"platmsg", 0, kMsgTagSingleId},
    {463, u"demandSoul", 16, kMsgTagInteger},
    {464, u"title", 64, kMsgTagNone},
    {465, u"selectGesture", 0, kMsgTagNone},
    {466, u"inventoryNum0", 4, kMsgTagInteger},
    {467, u"inventoryNum1", 4, kMsgTagInteger},
    {468, u"inventoryNum2", 4, kMsgTagInteger},
    {469, u"inventoryNum3", 4, kMsgTagInteger},
    {470, u"repositoryNum0", 4, kMsgTagInteger},
    {471, u"repositoryNum1", 4, kMsgTagInteger},
    {472, u"repositoryNum2", 4, kMsgTagInteger},
    {473, u"repositoryNum3", 4, kMsgTagInteger},
    {474, u"optCameraLR", 0, kMsgTagNone},
    {475, u"optCameraUD", 0, kMsgTagNone},
    {476, u"optCameraSpeed", 3, kMsgTagInteger},
    {477, u"optVibration", 3, kMsgTagInteger},
    {478, u"optLockOnAuto", 0, kMsgTagNone},
    {479, u"optCamAvoidWall", 0, kMsgTagNone},
    {480, u"optShowBlood", 0, kMsgTagNone},
    {481, u"optSubtitles", 0, kMsgTagNone},
    {482, u"optHUD", 0, kMsgTagNone},
    {483, u"optBGMVol", 3, kMsgTagInteger},
    {484, u"optSEVol", 3, kMsgTagInteger},
    {485, u"optVoiceVol", 3, kMsgTagInteger},
    {486, u"optRegisterRanking", 0, kMsgTagNone},
    {487, u"optBrightness", 3, kMsgTagInteger},
    {488, u"evntAcquittalPrice", 10, kMsgTagInteger},
    {489, u"em2", 1, kMsgTagNone},
    {490, u"npl", 1, kMsgTagNone},
    {491, u"nam", 1, kMsgTagNone},
    {492, u"job", 1, kMsgTagNone},
    {493, u"etc", 1, kMsgTagNone},
    {494, u"trp", 1, kMsgTagNone},
    {495, u"dir", 1, kMsgTagNone},
    {496, u"som", 1, kMsgTagNone},
    {497, u"cls", 1, kMsgTagNone},
    {498, u"rat", 1, kMsgTagNone},
    {499, u"got", 1, kMsgTagNone},
    {500, u"fel", 1, kMsgTagNone},
    {501, u"hlp", 1, kMsgTagNone},
};

// A category that a mark in a text can name, and the number FindInsertOffset returns for it.
struct CategoryRecord {
  const tl_wchar* name;
  tl_int32 baseId;
};

// The names up to "hlp" are also tags, in slots 489 to 501; "low" and "upr" exist only here, so
// expansion does not know them. "low" has base 0, which is a real answer and must not be taken for
// "not found".
const CategoryRecord kCategories[MsgTagManImp::kCategoryCount] = {
    {u"em2", 30000}, {u"npl", 31000}, {u"nam", 32000}, {u"job", 33000}, {u"etc", 34000},
    {u"trp", 40000}, {u"dir", 40100}, {u"som", 40200}, {u"cls", 40300}, {u"rat", 40500},
    {u"got", 40600}, {u"fel", 40700}, {u"hlp", 40800}, {u"low", 0},     {u"upr", 970000},
};

// Has static storage, so a slot without a buffer can point at it for as long as it likes.
const tl_wchar kEmptyText[1] = {0};

// The key compared before the characters: the length and the sum of the units, each in
// 16 bits.
struct NameKey {
  // Equal keys do not prove equal names: "ab" and "ba" both give length 2 and sum 195. A match on
  // the key is therefore followed by a comparison of the units.
  tl_uint16 length;
  tl_uint16 sum;
};

// The sum may wrap at 16 bits, which does no harm as both sides wrap alike. For "run" the key is
// length 3 and sum 114 + 117 + 110 = 341.
NameKey KeyOf(const tl_wchar* name, tl_size length) {
  tl_uint16 sum = 0;
  for (tl_size i = 0; i < length; ++i) sum = static_cast<tl_uint16>(sum + name[i]);
  return {static_cast<tl_uint16>(length), sum};
}

// For terminated names such as those in the tables. A name inside a mark has no terminator of its
// own and must use the overload that takes a length.
NameKey KeyOf(const tl_wchar* name) {
  tl_size n = 0;
  while (name[n]) ++n;
  return KeyOf(name, n);
}

// Exact comparison, so case counts: "wpCriticalAtkPlus" and "WpCriticalAtkPlus" are two different
// tags. Callers compare the keys first, which keeps names of unequal length from getting here.
bool SameUnits(const tl_wchar* a, const tl_wchar* b, tl_size n) {
  for (tl_size i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The length of a mark's name: the body up to its first "@".
tl_size NameLength(const tl_wchar* body, tl_size length) {
  // For "weaponNameId@120" this gives 12. Without an "@" the whole body is the name, and a body
  // that begins with "@" has a name of length zero, which no tag has.
  tl_size n = 0;
  while (n < length && body[n] != u'@') ++n;
  return n;
}

// The text that a single-id slot gives for an id.
MsgText SingleIdText(tl_int32 slot, tl_int32 id) {
  // Several slots share a kind because one lookup has several tag names; "WepName", "weaponNameId"
  // and "wepparam" all give weapon names.
  tl_int32 kind;
  switch (slot) {
    case 2:
    case 389:
    case 452:
      kind = kMsgWeaponName;
      break;
    case 388:
    case 451:
      kind = kMsgGoodsName;
      break;
    case 390:
    case 453:
      kind = kMsgMagicName;
      break;
    case 391:
    case 454:
      kind = kMsgProtectorName;
      break;
    case 392:
    case 455:
      kind = kMsgAccessoryName;
      break;
    case 393:
    case 456:
    case 457:
    case 458:
      kind = kMsgTagText;
      break;
    case 394:
    case 459:
      kind = kMsgNpcName;
      break;
    case 395:
    case 460:
      kind = kMsgPlaceName;
      break;
    // The system-message tags give the platform message and the reverse.
    case 396:
    case 461:
      kind = kMsgPlatMsg;
      break;
    case 397:
    case 462:
      kind = kMsgSysMsg;
      break;
    default:
      // Each single-id record in the table has its case above. A new one needs a case as well, or
      // its marks show this text.
      return MsgText(u"?CB_SingleId?");
  }
  return SoloKindText(kind, id);
}

// The decimal argument of a mark (the standard conversion: white space, a sign, digits);
// read from a terminated copy, so nothing past the mark is looked at.
tl_int32 ArgumentValue(const tl_wchar* argument, tl_size length) {
  // The argument is followed by the closing "?>" and not by a terminator, hence the copy. At most
  // 23 units are kept; a 32-bit number with its sign needs 11, so the cut matters only after long
  // runs of spaces or leading zeros.
  tl_wchar copy[24];
  const tl_size n = length < 23 ? length : 23;
  for (tl_size i = 0; i < n; ++i) copy[i] = argument[i];
  copy[n] = 0;
  return TLWcstol10(copy);
}

// Goes through At because a bank text may start at an odd address, where its units cannot be
// handed to append as an ordinary pointer.
void AppendText(TLString& out, MsgText text) {
  for (tl_size i = 0, n = text.Length(); i < n; ++i) out.push_back(text.At(i));
}

}  // namespace

// ---- life -----------------------------------------------------------------------------

bool MsgTagManImp::Create() {
  // A second call succeeds and keeps the existing instance with all its tag texts.
  if (instance_) return true;
  TLKR::TLAllocator* heap = ResGetHeap();
  void* memory = TLAllocate(sizeof(MsgTagManImp), alignof(MsgTagManImp), heap);
  if (!memory) return false;
  // A buffer that cannot be had leaves its slot without one: such a slot keeps texts
  // by pointer, and its computed kind answers its "?CB_...?" text.
  instance_ = new (memory) MsgTagManImp(heap);
  // Registered only after construction, so a bank release cannot reach slots that are not yet
  // filled in.
  MsgMan::SetBankReleaseListener(instance_);
  return true;
}

void MsgTagManImp::Destroy() {
  MsgTagManImp* man = instance_;
  if (!man) return;
  // Both links to the object are cut before it is destroyed, so neither a later Create nor a bank
  // release can meet a half-destroyed instance.
  instance_ = nullptr;
  MsgMan::SetBankReleaseListener(nullptr);
  // Has to be read before the destructor runs, because the pointer is a member of the object that
  // is about to end.
  TLKR::TLAllocator* heap = man->heap_;
  man->~MsgTagManImp();
  // The memory came from TLAllocate and placement new, so destruction and release are two separate
  // steps and plain delete must not be used.
  TLDeallocateToHeap(man, heap);
}

MsgTagManImp::MsgTagManImp(TLKR::TLAllocator* heap) : heap_(heap) {
  // Filling by slot number lets the table keep its order, in which 399 stands before 398. Each
  // slot number must appear exactly once, or a slot would stay without a name.
  for (const TagRecord& r : kTagRecords) {
    Slot& s = slots_[r.slot];
    s.name = r.name;
    // The key is worked out once here and stored, so a lookup computes only the key of the name in
    // the mark.
    const NameKey key = KeyOf(r.name);
    s.nameLength = key.length;
    s.nameSum = key.sum;
    s.capacity = r.capacity;
    s.kind = r.kind;
    // Gives the slot a text that is empty but not null. Expansion treats a null text as an unknown
    // tag, so the difference matters to code that reads slots.
    s.text = MsgText(kEmptyText);
    if (r.capacity > 0) {
      // One unit more than the capacity, for the terminator. "souls" has capacity 9 and gets 10
      // units.
      s.buffer = static_cast<tl_wchar*>(
          TLAllocate(sizeof(tl_wchar) * (r.capacity + 1u), alignof(tl_wchar), heap_));
      if (s.buffer) {
        // Terminated before the slot's text points at it, so a tag that nobody has set reads as
        // empty.
        s.buffer[0] = 0;
        s.text = MsgText(s.buffer);
      }
    }
  }
}

MsgTagManImp::~MsgTagManImp() {
  // Only the buffers belong to the slots. Names are literals, and a text kept by pointer belongs
  // to whoever supplied it.
  for (Slot& s : slots_) {
    if (s.buffer) TLDeallocateToHeap(s.buffer, heap_);
    s.buffer = nullptr;
  }
}

// ---- setting tags -----------------------------------------------------------------------

void MsgTagManImp::OnBankReleased(const tl_uint8* data, tl_uint32 size) {
  if (!data) return;
  for (Slot& s : slots_) {
    // A slot without a buffer may point straight into the bank, and that pointer would dangle once
    // the bank is gone. Slots with a buffer hold a copy outside the bank's bytes and keep their
    // text.
    const tl_uint8* at = static_cast<const tl_uint8*>(s.text.GetBytes());
    // The range leaves out its end: a bank at 0x1000 of size 0x100 covers 0x1000 to 0x10FF. Any
    // position inside counts, because a text may begin anywhere in the bank.
    if (at && at >= data && at < data + size) s.text = MsgText(kEmptyText);
  }
}

void MsgTagManImp::SetTagText(tl_int32 slot, const tl_wchar* text) {
  // Null clears the tag, as it does for the MsgText overload on a slot without a buffer.
  SetTagText(slot, MsgText(text ? text : kEmptyText));
}

// The one place that changes a slot's text after construction, apart from a bank release. The
// other setters and the computed kinds all end here, so the rules on cutting and pointer keeping
// hold for them too. A slot number out of range is ignored.
void MsgTagManImp::SetTagText(tl_int32 slot, MsgText text) {
  if (slot < 0 || slot >= kSlotCount) return;
  Slot& s = slots_[slot];
  // An ordinary text may contain marks to expand, so a literal state left by an earlier text must
  // not carry over to this one.
  s.flags &= ~static_cast<tl_uint32>(kLiteralFlag);
  if (!s.buffer) {
    // Only the pointer is kept here. The text must outlive its use in the slot, which is why the
    // setters that format on the stack turn away slots without a buffer.
    s.text = text ? text : MsgText(kEmptyText);
    return;
  }
  // Text beyond the capacity is cut off. With capacity 3, "12345" is stored as "123" and a
  // terminator.
  text.CopyTo(s.buffer, s.capacity + 1u);
  s.text = MsgText(s.buffer);
}

// For a text that must appear exactly as given: Expand inserts it without looking for marks in it,
// so a "<?pcHP?>" inside it stays as written.
void MsgTagManImp::SetLiteralTagText(tl_int32 slot, const tl_wchar* text) {
  if (slot < 0 || slot >= kSlotCount) return;
  SetTagText(slot, text);
  // Must come after SetTagText, which clears this flag. The next ordinary SetTagText on the slot
  // clears it again.
  slots_[slot].flags |= kLiteralFlag;
}

// Last step of the number and coloured setters. A negative colour id, or an id with no row in the
// colour table, gives the plain text. The text must not be null, since it goes into a "%s".
void MsgTagManImp::SetFormatted(tl_int32 colourId, tl_int32 slot, const tl_wchar* text) {
  const SoloRow colour = colourId >= 0 ? SoloFindRow(kSoloMenuColorTableParam, colourId) : SoloRow();
  if (!colour) {
    SetTagText(slot, text);
    return;
  }
  // The colour tag of the text processors: alpha (the row's fourth byte), then red,
  // green and blue.
  tl_wchar marked[300];
  // Row bytes 255, 128, 0, 255 around "42" give "#c[ffff8000]42#c". The markup takes 14 units and
  // counts against the slot's capacity: "lvUpPcVitality" with its 16 has room for two coloured
  // digits, and "lvUpPcLevel" with 17 for three.
  TLFormatW(marked, 299, u"#c[%02x%02x%02x%02x]%s#c", static_cast<tl_uint32>(colour.U8(3, 0)),
            static_cast<tl_uint32>(colour.U8(0, 0)), static_cast<tl_uint32>(colour.U8(1, 0)),
            static_cast<tl_uint32>(colour.U8(2, 0)), text);
  SetTagText(slot, marked);
}

void MsgTagManImp::SetTagInt(tl_int32 colourId, tl_int32 slot, tl_int32 value) {
  // Without a buffer the slot would keep a pointer to the local digits, which are gone when the
  // call returns, so such a slot is left unchanged.
  if (slot < 0 || slot >= kSlotCount || !slots_[slot].buffer) return;
  tl_wchar digits[16];
  // The longest result, "-2147483648", is 11 units and fits.
  TLFormatW(digits, 15, u"%d", value);
  SetFormatted(colourId, slot, digits);
}

// Sets the text at once with one decimal, so 3.14 becomes "3.1". SetTagFloatValue, in contrast,
// stores the number for a float slot to format when a mark asks. A slot without a buffer is left
// unchanged, as with integers.
void MsgTagManImp::SetTagFloat(tl_int32 colourId, tl_int32 slot, float value) {
  if (slot < 0 || slot >= kSlotCount || !slots_[slot].buffer) return;
  tl_wchar digits[64];
  // Even the largest float needs only 42 units in this form: a sign, 39 digits, the point and one
  // decimal.
  TLFormatW(digits, 63, u"%.1f", static_cast<double>(value));
  SetFormatted(colourId, slot, digits);
}

void MsgTagManImp::SetTagColouredText(tl_int32 colourId, tl_int32 slot, const tl_wchar* text) {
  if (slot < 0 || slot >= kSlotCount) return;
  // A formatted text lives on this call's stack: a slot without a buffer takes the
  // caller's text as it is.
  if (!slots_[slot].buffer) {
    // The colour is dropped in this case, and the caller's text must live as long as the slot uses
    // it.
    SetTagText(slot, text);
    return;
  }
  // Null is replaced here because the coloured path prints the text with "%s".
  SetFormatted(colourId, slot, text ? text : kEmptyText);
}

void MsgTagManImp::SetTagZeroPadded(tl_int32 slot, tl_int32 value, tl_int32 width) {
  if (slot < 0 || slot >= kSlotCount || !slots_[slot].buffer) return;
  // Widths outside 0 to 32 are pulled to the nearer end, so the padded number fits the local
  // array.
  if (width < 0) width = 0;
  if (width > 32) width = 32;
  tl_wchar format[16];
  // The doubled percent sign leaves one in the result: width 3 builds "%03d", which turns 7 into
  // "007". The width is a minimum, so 12345 keeps all its digits at this step and only the slot's
  // capacity can shorten it.
  TLFormatW(format, 15, u"%%0%dd", width);
  tl_wchar digits[48];
  // The format is put together at run time and is not a literal, unlike in the other calls here.
  TLFormatWUnchecked(digits, 47, format, value);
  SetTagText(slot, digits);
}

// Slot 365 is "dataSize", with room for five units; 12.34 is shown as "12.3". The -1 means no
// colour.
void MsgTagManImp::SetDataSizeTag(float value) { SetTagFloat(-1, 365, value); }

void MsgTagManImp::SetTagValue(tl_int32 slot, tl_int32 value) {
  if (slot < 0 || slot >= kSlotCount) return;
  // Stores the number only. The slot's text changes when a mark next names the tag, and only for
  // the integer and float kinds; GetTagText shows the former text until then.
  slots_[slot].value = static_cast<tl_uint32>(value);
}

void MsgTagManImp::SetTagFloatValue(tl_int32 slot, float value) {
  if (slot < 0 || slot >= kSlotCount) return;
  // Keeps the bits of the float, not a rounded integer, and ComputeText copies them back the same
  // way. The slot must be of the float kind: an integer slot would print 1.0 as 1065353216, the
  // number made by the same bits.
  std::memcpy(&slots_[slot].value, &value, 4);
}

void MsgTagManImp::SetTagFlags(tl_int32 slot, tl_uint32 flags) {
  if (slot < 0 || slot >= kSlotCount) return;
  // Replaces the whole word. A literal or blank flag already set is lost unless the caller passes
  // it again.
  slots_[slot].flags = flags;
}

// ---- computed texts -----------------------------------------------------------------------

MsgText MsgTagManImp::ComputeText(tl_int32 slot, const tl_wchar* argument, tl_size argumentLength) {
  // The slot number is used unchecked; ResolveTagSlot passes only the index of a slot it has just
  // matched. The call may rewrite the slot's buffer, so a text fetched earlier from the same slot
  // can change under its holder.
  Slot& s = slots_[slot];
  switch (s.kind) {
    case kMsgTagInteger: {
      if (!s.buffer) return MsgText(u"?CB_Integer?");
      // The blank flag works once: this request gives an empty text and clears the flag, and the
      // next one shows the stored value again.
      if (s.flags & kBlankFlag) {
        s.flags &= ~static_cast<tl_uint32>(kBlankFlag);
        SetTagText(slot, kEmptyText);
        return s.text;
      }
      const tl_int32 value = static_cast<tl_int32>(s.value);
      // Negating in unsigned arithmetic also covers the lowest value: -2147483648 has no positive
      // counterpart as a signed integer, but gives 2147483648 here.
      tl_uint32 magnitude = value < 0 ? 0u - static_cast<tl_uint32>(value) : static_cast<tl_uint32>(value);
      tl_wchar digits[16];
      tl_int32 n = 0;
      // Takes digits from the lowest up, so they end up reversed in the array. Running the body
      // once before the test makes 0 come out as "0". The loop also ends when the capacity is
      // reached; a 32-bit number has at most ten digits, so the array suffices even for slots with
      // capacity 19.
      do {
        digits[n++] = static_cast<tl_wchar>(u'0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0 && n < s.capacity);
      tl_wchar text[16];
      tl_int32 length = 0;
      // The sign is written only when the digits leave at least two units of the capacity free.
      // For -12 in a slot of 4, two digits give 3 < 4 and the text is "-12".
      if (value < 0 && n + 1 < s.capacity) text[length++] = u'-';
      while (n > 0) text[length++] = digits[--n];
      text[length] = 0;
      // Copies the digits into the slot's buffer. The text returned therefore points there and not
      // at the local array.
      SetTagText(slot, text);
      return s.text;
    }
    case kMsgTagFloat: {
      if (!s.buffer) return MsgText(u"?CB_Float?");
      // Works once, as for integers, so a float tag can be left empty for one request without
      // losing its value.
      if (s.flags & kBlankFlag) {
        s.flags &= ~static_cast<tl_uint32>(kBlankFlag);
        SetTagText(slot, kEmptyText);
        return s.text;
      }
      float value;
      // Undoes the copy made by SetTagFloatValue; a cast would convert the stored integer instead
      // of reading its bits as a float.
      std::memcpy(&value, &s.value, 4);
      tl_wchar text[64];
      TLFormatW(text, 63, u"%0.1f", static_cast<double>(value));
      SetTagText(slot, text);
      return s.text;
    }
    case kMsgTagSingleId:
      // Nothing is stored in the slot: each mark carries its own id. A mark without an argument
      // asks for id 0.
      return SingleIdText(slot, argument ? ArgumentValue(argument, argumentLength) : 0);
    case kMsgTagNone:
      // The text goes out as it was set, and an argument in the mark is ignored.
      break;
  }
  return s.text;
}

MsgText MsgTagManImp::ResolveTag(const tl_wchar* body, tl_size length) {
  tl_int32 slot = -1;
  // For callers that need only the text. Expand uses the longer form because it must also check
  // the slot's literal flag.
  return ResolveTagSlot(body, length, slot);
}

// Takes the part between "<?" and "?>", which needs no terminator. The slot is -1 when the name is
// unknown, so a caller can tell that from a known tag whose text is empty.
MsgText MsgTagManImp::ResolveTagSlot(const tl_wchar* body, tl_size length, tl_int32& slot) {
  slot = -1;
  if (!body) return MsgText();
  const tl_size nameLength = NameLength(body, length);
  const NameKey key = KeyOf(body, nameLength);
  // A plain search from slot 0 on, in which the first match wins. If two slots shared a name,
  // marks would reach only the lower one.
  for (tl_int32 i = 0; i < kSlotCount; ++i) {
    const Slot& s = slots_[i];
    // The stored key rejects nearly all slots with two number comparisons, and the units are
    // compared only when length and sum agree.
    if (s.nameLength != key.length || s.nameSum != key.sum || !SameUnits(s.name, body, nameLength)) continue;
    // Skips the "@" itself. In "weaponNameId@120" the name takes 12 of the 16 units, so the
    // argument starts at 13 and is 3 long. With nothing after the "@" the argument is present but
    // has length 0, which reads as id 0.
    const tl_wchar* argument = nameLength < length ? body + nameLength + 1 : nullptr;
    const tl_size argumentLength = argument ? length - nameLength - 1 : 0;
    slot = i;
    return ComputeText(i, argument, argumentLength);
  }
  // No slot has this name. Expand takes the null text as a sign to drop the mark.
  return MsgText();
}

// ---- marks --------------------------------------------------------------------------------

const tl_wchar* MsgTagManImp::FindMarkStart(const tl_wchar*& cursor) {
  if (!cursor) return nullptr;
  // Returns the position of the "<" and moves the cursor past the "?". In "ab<?x?>" that is 2 with
  // the cursor at 4. When no mark is left, the cursor stays where it was. Reading p[1] is in
  // bounds, as p[0] is not the terminator.
  for (const tl_wchar* p = cursor; *p; ++p) {
    if (p[0] == u'<' && p[1] == u'?') {
      cursor = p + 2;
      return p;
    }
  }
  return nullptr;
}

const tl_wchar* MsgTagManImp::SkipMarkEnd(const tl_wchar*& cursor) {
  if (!cursor) return nullptr;
  // Returns the position of the closing "?", so subtracting the body's start gives its length; the
  // cursor goes on to the first unit after the mark. In "ab<?x?>" that is 5 with the cursor at 7.
  // As the search starts after the opening "<?", that question mark cannot also serve as the
  // closing one in "<?>".
  for (const tl_wchar* p = cursor; *p; ++p) {
    if (p[0] == u'?' && p[1] == u'>') {
      cursor = p + 2;
      return p;
    }
  }
  return nullptr;
}

// With no complete mark the result is the given pointer itself and the output string is left
// alone. Otherwise the result points into the output string and is valid only while that string is
// neither changed nor destroyed. The text must not lie in the output string, which is cleared
// before the text has been copied.
const tl_wchar* MsgTagManImp::ExpandTags(const tl_wchar* text, TLString& out) {
  if (!text) return text;
  // One allowance for the whole call, passed by reference so that all nested levels draw on it.
  tl_int32 budget = kMaxExpandMarks;
  return Expand(text, out, 0, budget) ? out.c_str() : text;
}

// Builds the output from the stretches between marks and the texts of the tags. For "a<?pcHP?>b"
// with the value 120 it appends "a", then "120", then "b". It returns false, with the output
// untouched, when the text has no complete mark, so the caller can use its own copy.
bool MsgTagManImp::Expand(const tl_wchar* text, TLString& out, tl_int32 depth, tl_int32& budget) {
  bool replaced = false;
  const tl_wchar* copied = text;  // the first unit not yet copied
  const tl_wchar* cursor = text;
  while (const tl_wchar* start = FindMarkStart(cursor)) {
    const tl_wchar* bodyStart = cursor;
    const tl_wchar* end = SkipMarkEnd(cursor);
    if (!end) break;  // an unclosed mark stays as written, with the rest of the text
    // Clearing waits for the first complete mark, which is what keeps the output untouched in the
    // case without one.
    if (!replaced) out.clear();
    replaced = true;
    out.append(copied, static_cast<tl_size>(start - copied));
    // Moves past the mark before the tag is looked up, so each way of leaving this round,
    // including the early ones, continues behind the mark.
    copied = cursor;
    tl_int32 slot = -1;
    const MsgText tag = ResolveTagSlot(bodyStart, static_cast<tl_size>(end - bodyStart), slot);
    // An unknown name contributes nothing: the mark disappears from the result and the text around
    // it closes up.
    if (!tag) continue;
    // The tag's text may change while it is expanded (a computed tag that names itself
    // writes its buffer again): expand a copy.
    TLString copy;
    AppendText(copy, tag);
    const bool literal = slot >= 0 && (slots_[slot].flags & kLiteralFlag) != 0;
    // At a limit the tag's text still goes in, with any marks inside it left as written. Depth
    // alone would not bound the work: a tag that holds its own mark twice doubles the number of
    // expansions at every level, so the budget limits the total.
    if (literal || depth + 1 >= kMaxExpandDepth || budget <= 0) {
      out.append(copy);
      continue;
    }
    // Charged for each tag text that is searched for marks, whether or not it turns out to contain
    // one.
    --budget;
    TLString inner;
    // The nested result needs its own string, because the nested call clears its output at the
    // first mark and would wipe out what has been gathered here.
    if (Expand(copy.c_str(), inner, depth + 1, budget)) {
      out.append(inner);
    } else {
      out.append(copy);
    }
  }
  if (!replaced) return false;
  // Adds everything after the last replaced mark up to the terminator, which includes an unclosed
  // mark if the loop stopped at one.
  out.append(copied);
  return true;
}

// Returns the base id of the first mark that names a category and passes over marks with other
// names. "<?nam@5?>" gives 32000; the argument plays no part. A null text has no marks and gives
// -1.
tl_int32 MsgTagManImp::FindInsertOffset(const tl_wchar* text) const {
  const tl_wchar* cursor = text;
  while (FindMarkStart(cursor)) {
    const tl_wchar* body = cursor;
    const tl_wchar* end = SkipMarkEnd(cursor);
    if (!end) break;
    const tl_size nameLength = NameLength(body, static_cast<tl_size>(end - body));
    const NameKey key = KeyOf(body, nameLength);
    for (const CategoryRecord& c : kCategories) {
      // These keys are computed at each comparison, unlike those of the slots, as the category
      // table holds only names and numbers.
      const NameKey own = KeyOf(c.name);
      if (own.length == key.length && own.sum == key.sum && SameUnits(c.name, body, nameLength)) return c.baseId;
    }
  }
  // Negative, because 0 is the base id of "low".
  return -1;
}

// ---- system texts ---------------------------------------------------------------------------

void MsgTagManImp::SetSystemTagTexts() {
  // Decides which of two message ids the confirm and cancel tags get. The texts are not updated
  // when the setting changes, so this method has to run again after a change.
  const bool swapped = padLink_ && padLink_->IsConfirmCancelSwapped();
  // Pairs of slot and message id. Slots 412 and 413, "conclusion" and "cancel", exchange ids
  // 100010 and 100011 when the buttons are swapped; the other pairs are fixed.
  const struct {
    tl_int16 slot;
    tl_int32 id;
  } kTexts[] = {
      {402, 100080}, {403, 100081}, {404, 100082}, {405, 100083}, {406, 100084}, {407, 100085},
      {408, 100086}, {412, swapped ? 100010 : 100011}, {413, swapped ? 100011 : 100010},
      {414, 100012}, {415, 100013}, {416, 100020}, {417, 100021}, {418, 100022}, {419, 100030},
      {420, 100031}, {421, 100032}, {422, 100040}, {423, 100041}, {424, 100050}, {425, 100051},
      {426, 100060}, {427, 100061}, {429, 100050}, {430, 0},      {431, 0},      {432, 100100},
      {433, 100030}, {434, 100031},
  };
  // None of these slots has a buffer, so they keep the text by pointer. If it lies in a bank,
  // releasing that bank empties the tags, and they stay empty until this method runs again.
  for (const auto& t : kTexts) SetTagText(t.slot, SoloKindText(kMsgTagText, t.id));
  // The whole run from "attackBoth" to "chamgeItem" gets the text with id 0.
  for (tl_int32 slot = 435; slot <= 450; ++slot) SetTagText(slot, SoloKindText(kMsgTagText, 0));
  // "OKBtn" and "NGBtn" follow the same setting, so they change places together with slots 412 and
  // 413.
  SetTagText(0, SoloKindText(kMsgTest, swapped ? 10001 : 10002));
  SetTagText(1, SoloKindText(kMsgTest, swapped ? 10002 : 10001));
  // The "Test" slot has room for 16 units and this text has 7, so the buffer takes a full copy.
  SetTagText(4, u"テストバッファ");
}

// ---- inspection -----------------------------------------------------------------------------

const tl_wchar* MsgTagManImp::GetTagName(tl_int32 slot) const {
  // Null for a number outside the table. The getters below also answer such numbers with a neutral
  // value, so a caller may count upward without knowing the size.
  return slot >= 0 && slot < kSlotCount ? slots_[slot].name : nullptr;
}
tl_int32 MsgTagManImp::GetTagCapacity(tl_int32 slot) const {
  // The capacity from the table, without the terminator. It is reported even when the slot's
  // buffer could not be allocated.
  return slot >= 0 && slot < kSlotCount ? slots_[slot].capacity : 0;
}
MsgTagKind MsgTagManImp::GetTagKind(tl_int32 slot) const {
  return slot >= 0 && slot < kSlotCount ? slots_[slot].kind : kMsgTagNone;
}
MsgText MsgTagManImp::GetTagText(tl_int32 slot) const {
  // Gives the text as last stored and computes nothing, so after SetTagValue it is out of date
  // until a mark has asked for the tag. Out of range gives a null text, while a tag not yet set
  // gives an empty one.
  return slot >= 0 && slot < kSlotCount ? slots_[slot].text : MsgText();
}
tl_uint32 MsgTagManImp::GetTagFlags(tl_int32 slot) const {
  // Changes nothing. A blank flag seen here is still waiting for the next mark that names the tag.
  return slot >= 0 && slot < kSlotCount ? slots_[slot].flags : 0;
}
const tl_wchar* MsgTagManImp::GetCategoryName(tl_int32 index) {
  // The category table is constant, so this and the base id can be asked for without an instance.
  return index >= 0 && index < kCategoryCount ? kCategories[index].name : nullptr;
}
tl_int32 MsgTagManImp::GetCategoryBaseId(tl_int32 index) {
  // Uses -1 for a bad index, the same "none" answer as FindInsertOffset, because 0 belongs to a
  // real category.
  return index >= 0 && index < kCategoryCount ? kCategories[index].baseId : -1;
}

}  // namespace NS_ZARN

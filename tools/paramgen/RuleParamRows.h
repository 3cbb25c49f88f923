// The parameter rows the combat rules read, by field: correction graphs, the equipment
// and reinforcement tables, attack and behaviour rows, NPC rows and character-creation
// rows. Each type lists the fields the rules use at their byte offsets (bytes between
// them are padding) with a neutral value: rates 1.0, attack-rate percentages 100, every
// other field 0. A RuleRow starts from the neutral row and a test sets fields by name;
// RuleParamTable turns rows into a table image and RuleParamDescription gives the row
// definition as a paramgen "paramdef" block (the gaps as dummy8 fields).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/paramgen/ParamWriter.h"

namespace paramgen {

struct RuleField {
  std::uint32_t offset;
  const char* type;  // s8 u8 s16 u16 s32 f32
  const char* name;
  double neutral;
};

struct RuleParamType {
  const char* tableName;  // the name the parameter manager files the table under
  const char* typeName;
  std::uint16_t version;
  std::uint32_t rowSize;
  std::vector<RuleField> fields;
};

inline const RuleParamType& CalcCorrectGraphType() {
  static const RuleParamType t = {"CalcCorrectGraph", "CACL_CORRECT_GRAPH_ST", 1, 76,
                                  {{0, "f32", "stageStat0", 0},   {4, "f32", "stageStat1", 0},
                                   {8, "f32", "stageStat2", 0},   {12, "f32", "stageStat3", 0},
                                   {16, "f32", "stageStat4", 0},  {20, "f32", "stageOut0", 0},
                                   {24, "f32", "stageOut1", 0},   {28, "f32", "stageOut2", 0},
                                   {32, "f32", "stageOut3", 0},   {36, "f32", "stageOut4", 0},
                                   {40, "f32", "exponent0", 1},   {44, "f32", "exponent1", 1},
                                   {48, "f32", "exponent2", 1},   {52, "f32", "exponent3", 1},
                                   {60, "f32", "costSquare", 0},  {64, "f32", "costBase", 0},
                                   {68, "f32", "costSlope", 0},   {72, "f32", "costKnee", 0}}};
  return t;
}

// The menu colour table: a colour per row, its bytes red, green, blue and alpha.
inline const RuleParamType& MenuColorTableParamType() {
  static const RuleParamType t = {"MenuColorTableParam", "MENU_PARAM_COLOR_TABLE_ST", 1, 4,
                                  {{0, "u8", "red", 0}, {1, "u8", "green", 0}, {2, "u8", "blue", 0},
                                   {3, "u8", "alpha", 0}}};
  return t;
}

// The face rows: the 50 shape and 50 texture bytes of a face, then its hairstyle, the
// hair colour (red, green, blue at 102..104) and the eye colour (105..107).
inline const RuleParamType& FaceGenParamType() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 50; ++i) out.push_back("shape" + std::to_string(i));
    for (int i = 0; i < 50; ++i) out.push_back("texture" + std::to_string(i));
    return out;
  }();
  static const RuleParamType t = [] {
    RuleParamType type = {"FaceGenParam", "FACE_PARAM_ST", 1, 108, {}};
    for (std::uint32_t i = 0; i < 100; ++i) type.fields.push_back({i, "u8", names[i].c_str(), 128});
    type.fields.push_back({100, "u8", "hairType", 0});
    const char* colours[6] = {"hairRed", "hairGreen", "hairBlue", "eyeRed", "eyeGreen", "eyeBlue"};
    for (int i = 0; i < 6; ++i) type.fields.push_back({static_cast<std::uint32_t>(102 + i), "u8", colours[i], 128});
    return type;
  }();
  return t;
}

inline const RuleParamType& EquipParamWeaponType() {
  static const RuleParamType t = {
      "EquipParamWeapon", "EQUIP_PARAM_WEAPON_ST", 1, 264,
      {{4, "s32", "inventorySortId", 0},   {12, "f32", "weight", 0},
       {20, "s32", "repairPrice", 0},      {24, "s32", "price", 0},           {28, "s32", "sortId", 0},          {32, "f32", "scalingStrength", 0}, {36, "f32", "scalingDexterity", 0},
       {40, "f32", "scalingMagic", 0},     {44, "f32", "scalingFaith", 0},    {48, "f32", "guardCutPhysical", 0},
       {52, "f32", "guardCutMagic", 0},    {56, "f32", "guardCutFire", 0},    {60, "f32", "guardCutLightning", 0},
       {64, "s32", "statEffect0", -1},     {68, "s32", "statEffect1", -1},    {72, "s32", "statEffect2", -1},
       {76, "s32", "effect0", -1},         {80, "s32", "effect1", -1},        {84, "s32", "effect2", -1},
       {88, "s32", "materialSetId", 0},
       {92, "s32", "upgrade0", 0},
       {96, "s32", "upgrade1", 0},
       {100, "s32", "upgrade2", 0},
       {104, "s32", "upgrade3", 0},
       {108, "s32", "upgrade4", 0},
       {112, "s32", "upgrade5", 0},
       {116, "s32", "upgrade6", 0},
       {120, "s32", "upgrade7", 0},
       {124, "s32", "upgrade8", 0},
       {128, "s32", "upgrade9", 0},
       {132, "s32", "upgrade10", 0},
       {136, "s32", "upgrade11", 0},
       {140, "s32", "upgrade12", 0},
       {144, "s32", "upgrade13", 0},
       {148, "s32", "upgrade14", 0},
       {152, "s32", "upgrade15", 0},
       {156, "f32", "physicalFactor", 0}, {160, "f32", "effectRate160", 0},   {164, "f32", "effectRate164", 0},
       // (168 is the fourth attack factor, read by the attack.) The item lot a left weapon
       // wanders as (-1: it does not; 0: as itself), then the lots its vagrant enemies drop
       // (variant A, then B).
       {172, "s32", "wanderLotId", -1},    {176, "s32", "vagrantLotA", -1},   {180, "s32", "vagrantLotB", -1},
       {184, "u16", "partModelId", 0},
       {188, "u16", "baseDurability", 0},
       {190, "u16", "maxDurability", 0},   {192, "u16", "extraBase", 0},       {194, "u16", "attackFrames", 0}, {196, "u16", "attackPhysical", 0}, {198, "u16", "attackMagic", 0},
       {200, "u16", "attackFire", 0},      {202, "u16", "attackLightning", 0}, {204, "u16", "deflectBase", 0},
       {206, "u16", "poiseBase", 0},       {208, "u16", "iconId", 0},          {212, "u16", "costValue", 0},      {214, "s16", "reinforceType", 0},
       {216, "s16", "sGradeGroup", 0},   {218, "s16", "achievementId", -1},
       {220, "s16", "bonusPercent", 0},    {222, "s16", "rangeBonus", 0},
       {224, "u8", "partModelCategory", 0}, {225, "u8", "partModelSexed", 0}, {226, "u8", "category", 0},
       {227, "u8", "guardClass", 0},       {232, "u8", "correctGraph", 0},    {237, "u8", "requiredStrength", 0},
       {238, "u8", "requiredDexterity", 0}, {239, "u8", "requiredMagic", 0},  {240, "u8", "requiredFaith", 0},
       {241, "u8", "strengthReference", 0}, {242, "u8", "guardValueA", 0},    {243, "u8", "guardValueB", 0},
       {244, "u8", "guardDeflectLoss", 0}, {245, "u8", "attackDeflectLoss", 0}, {248, "s8", "guardKind1", 0},
       {249, "s8", "guardKind2", 0},       {250, "s8", "guardKind3", 0},      {256, "u8", "catalystFlags", 0},
       {257, "u8", "flags257", 0},         {258, "u8", "humanityFlags", 0},
       {259, "u8", "categoryFlags", 0},   {262, "s16", "oldSortId", -1}}};
  return t;
}

inline const RuleParamType& ReinforceParamWeaponType() {
  static const RuleParamType t = {
      "ReinforceParamWeapon", "REINFORCE_PARAM_WEAPON_ST", 1, 88,
      {{0, "f32", "physicalRate", 1},   {4, "f32", "magicRate", 1},     {8, "f32", "fireRate", 1},
       {12, "f32", "lightningRate", 1}, {16, "f32", "deflectRate", 1},  {20, "f32", "poiseRate", 1},
       {28, "f32", "strengthRate", 1},  {32, "f32", "dexterityRate", 1}, {36, "f32", "magicScalingRate", 1},
       {40, "f32", "faithRate", 1},     {44, "f32", "guardPhysicalRate", 1}, {48, "f32", "guardMagicRate", 1},
       {52, "f32", "guardFireRate", 1}, {56, "f32", "guardLightningRate", 1}, {76, "f32", "costRate", 1},
       {80, "u8", "statEffectAdd0", 0}, {81, "u8", "statEffectAdd1", 0}, {82, "u8", "statEffectAdd2", 0},
       {83, "u8", "effectAdd0", 0},     {84, "u8", "effectAdd1", 0},     {85, "u8", "effectAdd2", 0},
       {86, "u8", "materialSetOffset", 0}}};
  return t;
}

inline const RuleParamType& EquipParamProtectorType() {
  static const RuleParamType t = {
      "EquipParamProtector", "EQUIP_PARAM_PROTECTOR_ST", 1, 228,
      {{0, "s32", "inventorySortId", 0},  {20, "s32", "repairPrice", 0},     {24, "s32", "price", 0},
       {28, "s32", "sortId", 0},
       {32, "f32", "weight", 0},          {36, "s32", "effect0", -1},
       {40, "s32", "effect1", -1},        {44, "s32", "effect2", -1},
       // The upgrade's material set and the sixteen level links (the upgrade routes).
       {48, "s32", "materialSetId", -1},
       {60, "s32", "upgrade0", 0},        {64, "s32", "upgrade1", 0},        {68, "s32", "upgrade2", 0},
       {72, "s32", "upgrade3", 0},        {76, "s32", "upgrade4", 0},        {80, "s32", "upgrade5", 0},
       {84, "s32", "upgrade6", 0},        {88, "s32", "upgrade7", 0},        {92, "s32", "upgrade8", 0},
       {96, "s32", "upgrade9", 0},        {100, "s32", "upgrade10", 0},      {104, "s32", "upgrade11", 0},
       {108, "s32", "upgrade12", 0},      {112, "s32", "upgrade13", 0},      {116, "s32", "upgrade14", 0},
       {120, "s32", "upgrade15", 0},
       // The wandering lot and the vagrant enemies' drop lots, as the weapon's.
       {124, "s32", "wanderLotId", -1},   {128, "s32", "vagrantLotA", -1},   {132, "s32", "vagrantLotB", -1},
       // The part model: its number, and below its category (the name's prefix) and sex mark.
       {160, "u16", "partModelId", 0},
       {164, "u16", "iconIdM", 0},
       {166, "u16", "iconIdF", 0},         {170, "u16", "baseDurability", 0},
       {172, "u16", "maxDurability", 0},  {174, "s16", "saToughness", 0},    {178, "u16", "defensePhysical", 0},
       {180, "u16", "defenseMagic", 0},    {182, "u16", "defenseFire", 0},    {184, "u16", "defenseLightning", 0},
       {186, "s16", "kind1Percent", 0},    {188, "s16", "kind2Percent", 0},   {190, "s16", "kind3Percent", 0},
       {192, "u16", "resist0", 0},         {194, "u16", "resist1", 0},        {196, "u16", "resist2", 0},
       {198, "u16", "resist3", 0},         {200, "s16", "reinforceType", 0},
       {208, "u8", "partModelCategory", 0}, {209, "u8", "partModelSex", 0}, {210, "u8", "slotKind", 0},
       {216, "u8", "categoryFlags", 0},   {224, "s16", "oldSortId", -1}}};
  return t;
}

inline const RuleParamType& ReinforceParamProtectorType() {
  static const RuleParamType t = {
      "ReinforceParamProtector", "REINFORCE_PARAM_PROTECTOR_ST", 1, 48,
      {{0, "f32", "physicalRate", 1}, {4, "f32", "magicRate", 1}, {8, "f32", "fireRate", 1},
       {12, "f32", "lightningRate", 1}, {28, "f32", "resist0Rate", 1}, {32, "f32", "resist1Rate", 1},
       {36, "f32", "resist2Rate", 1}, {40, "f32", "resist3Rate", 1}, {44, "u8", "effectAdd0", 0},
       {45, "u8", "effectAdd1", 0},   {46, "u8", "effectAdd2", 0}}};
  return t;
}

// Two achievement fields: the 16-bit field at 38 counts a ring for the ring-collection
// achievement (not negative), the 16-bit id at 40 is the achievement the ring itself
// unlocks (-1 none).
inline const RuleParamType& EquipParamAccessoryType() {
  static const RuleParamType t = {"EquipParamAccessory", "EQUIP_PARAM_ACCESSORY_ST", 1, 64,
                                  {{0, "s32", "effectId", -1},
                                   {8, "f32", "weight", 0},
                                   // The vagrant enemies' drop lots (A, B) and the
                                   // wandering lot, as the weapon's.
                                   {12, "s32", "vagrantLotA", -1},
                                   {16, "s32", "vagrantLotB", -1},
                                   {20, "s32", "sortId", 0},
                                   {24, "s32", "inventorySortId", 0},
                                   {28, "s32", "wanderLotId", -1},
                                   // The menus' icon of the ring (0: none).
                                   {34, "u16", "iconId", 0},
                                   {38, "s16", "achievementCount", -1},
                                   {40, "s16", "achievementId", -1},
                                   {45, "u8", "refType", 0},
                                   {60, "u8", "categoryFlags", 0}}};
  return t;
}

// Byte 62 is also the class byte the action scripts read (query 231); byte 63 is also the
// kind of the menu a use from the menu opens (1 and 4 a question, 5 the message
// composition, 6 the sub menu).
inline const RuleParamType& EquipParamGoodsType() {
  static const RuleParamType t = {
      "EquipParamGoods", "EQUIP_PARAM_GOODS_ST", 1, 72,
      {{0, "s32", "refId", -1},          {4, "s32", "useEffectBase", 0},   {8, "f32", "weight", 0},
       {16, "s32", "sortId", 0},         {24, "s32", "linkedItem", -1},    {28, "s32", "inventorySortId", 0},
       // The wandering lot and the vagrant enemies' drop lots, as the weapon's (byte 36
       // is the goods' trigger value).
       {32, "s32", "wanderLotId", -1},   {40, "s32", "vagrantLotA", -1},   {44, "s32", "vagrantLotB", -1},
       {48, "u16", "iconId", 0},        {52, "s16", "achievementId", -1}, {54, "s16", "maxCount", 0},
       {56, "u8", "requiredHumanity", 0}, {58, "u8", "goodsType", 0},       {59, "u8", "refType", 0},
       {62, "u8", "armourRestriction", 0}, {63, "u8", "talkBlocked", 0},    {64, "u8", "useKind", 0},
       {66, "u8", "chrKindMask", 0},     {68, "u8", "useFlags", 0},        {69, "u8", "flags", 0},
       {70, "u8", "flags70", 0}}};
  return t;
}

// An upgrade's materials: five material ids (the category in the millions: 0 goods, 1
// weapon, 2 armour, 3 ring; -1 none), their required counts and bit 0 of byte 25 (the
// counts are not shown).
inline const RuleParamType& EquipMtrlSetParamType() {
  static const RuleParamType t = {"EquipMtrlSetParam", "EQUIP_MTRL_SET_PARAM_ST", 1, 28,
                                  {{0, "s32", "materialId0", -1},
                                   {4, "s32", "materialId1", -1},
                                   {8, "s32", "materialId2", -1},
                                   {12, "s32", "materialId3", -1},
                                   {16, "s32", "materialId4", -1},
                                   {20, "s8", "itemNum0", 0},
                                   {21, "s8", "itemNum1", 0},
                                   {22, "s8", "itemNum2", 0},
                                   {23, "s8", "itemNum3", 0},
                                   {24, "s8", "itemNum4", 0},
                                   {25, "u8", "flags", 0}}};
  return t;
}

// A merchant's lineup row: the item and its price in soul, the material set, the first of
// the eight event flags that count the purchases (-1: unlimited), the stock, the shop type
// (0 for the buy shop) and the item type (0 weapon, 1 protector, 2 ring, 3 goods).
inline const RuleParamType& ShopLineupParamType() {
  static const RuleParamType t = {"ShopLineupParam", "SHOP_LINEUP_PARAM", 1, 24,
                                  {{0, "s32", "itemId", -1},
                                   {4, "s32", "price", 0},
                                   {8, "s32", "materialSetId", -1},
                                   {12, "s32", "flagId", -1},
                                   {20, "s16", "stock", 0},
                                   {22, "u8", "shopType", 0},
                                   {23, "u8", "itemType", 0}}};
  return t;
}

inline const RuleParamType& MagicType() {
  static const RuleParamType t = {
      "Magic", "MAGIC_PARAM_ST", 1, 48,
      {{4, "s32", "exceptionEffectId", -1}, {8, "s16", "iconId", -1}, {10, "s16", "refId", -1},        {16, "s16", "menuIconId", -1},
       {24, "s16", "useCount", -1},
       {26, "u8", "requiredHumanity", 0},
       {28, "s8", "useEffectBase", 0},      {29, "u8", "slotCost", 0},      {30, "u8", "requiredMagic", 0},      {31, "u8", "requiredFaith", 0},  {34, "u8", "category", 0},
       {35, "u8", "refType", 0},            {37, "u8", "weaponUseFlags", 0}, {38, "u8", "talkBlocked", 0},
       {41, "u8", "useKind", 0},            {42, "u8", "variantBits", 0},    {43, "u8", "useFlags", 0},
       {44, "u8", "flags44", 0},            {45, "u8", "oathMaskHigh", 0}}};
  return t;
}

inline const RuleParamType& BulletType() {
  // One row per bullet stage. Bytes 148-152 are the hit values an attack of the bullet
  // carries: two reaction values (used when not 0) and three hit-effect selectors.
  static const RuleParamType t = {"Bullet", "BULLET_PARAM_ST", 1, 160,
                                  {{0, "s32", "atkId", -1},
                                   {4, "s32", "sfxId", -1},
                                   {8, "s32", "hitSfxId", -1},
                                   {12, "s32", "chrHitSfxId", -1},
                                   {16, "f32", "life", 0},
                                   {20, "f32", "range", 0},
                                   {24, "f32", "shotInterval", 0},
                                   {28, "f32", "gravity", 0},
                                   {32, "f32", "gravityBeyond", 0},
                                   {36, "f32", "homingStopDistance", 0},
                                   {40, "f32", "initialSpeed", 0},
                                   {44, "f32", "accel", 0},
                                   {48, "f32", "accelBeyond", 0},
                                   {52, "f32", "maxSpeed", 0},
                                   {56, "f32", "minSpeed", 0},
                                   {60, "f32", "accelDelay", 0},
                                   {64, "f32", "homingStartDistance", 0},
                                   {68, "f32", "startRadius", 0},
                                   {72, "f32", "endRadius", -1},
                                   {76, "f32", "growthTime", 0},
                                   {80, "f32", "value80", 0},
                                   {84, "f32", "spread", 0},
                                   {88, "f32", "hitRecordLife", 0},
                                   {92, "f32", "drift", 0},
                                   {96, "s32", "effectId", -1},
                                   {100, "s32", "thinkId", -1},
                                   {104, "s32", "nextId", -1},
                                   {108, "s32", "spEffect0", -1},
                                   {112, "s32", "spEffect1", -1},
                                   {116, "s32", "spEffect2", -1},
                                   {120, "s32", "spEffect3", -1},
                                   {124, "s32", "spEffect4", -1},
                                   {128, "s16", "volleySize", 1},
                                   {130, "s16", "turnRate", 0},
                                   {132, "s16", "yaw", 0},
                                   {134, "s16", "yawStep", 0},
                                   {136, "s16", "pitchStep", 0},
                                   {138, "s8", "rateDecay0", 0},
                                   {139, "s8", "rateDecay1", 0},
                                   {140, "s8", "rateDecay2", 0},
                                   {141, "s8", "rateDecay3", 0},
                                   {142, "s8", "rateDecay4", 0},
                                   {143, "s8", "rateDecay5", 0},
                                   {144, "s8", "pitch", 0},
                                   {145, "u8", "dmyPolyAngle", 0},
                                   {146, "u8", "ignoresChr", 0},
                                   {147, "u8", "slideWeight", 0},
                                   {148, "u8", "hitReaction0", 0},
                                   {149, "u8", "hitReaction1", 0},
                                   {150, "u8", "hitSelector150", 0},
                                   {151, "u8", "hitEffectKind", 0},
                                   {152, "u8", "hitSelector152", 0},
                                   {153, "u8", "followUpCondition", 0},
                                   {154, "u8", "typeBits", 0},
                                   {155, "u8", "flags155", 0},
                                   {156, "u8", "flags156", 0}}};
  return t;
}

// AtkParam_Pc and AtkParam_Npc share the row. The hit volumes: radius at 4i, first and
// second dummy polygon at 44 + 2i and 52 + 2i (-1 none), hit type at 106 + i; byte 114
// is the blow's damage level (0: no hit reaction), byte 115 chooses the volumes'
// collision layer and byte 124 (magicAttack) is also the body dummy-polygon flag; bit 5
// of byte 126 marks an attack that finds weak points.
inline const RuleParamType& AtkParamType(bool player = true) {
  static const std::vector<RuleField> fields = {
      {0, "f32", "radius0", 0},         {4, "f32", "radius1", 0},       {8, "f32", "radius2", 0},
      {12, "f32", "radius3", 0},        {24, "s32", "id0", -1},         {28, "s32", "id1", -1},
      {32, "s32", "id2", -1},           {36, "s32", "id3", -1},         {40, "s32", "id4", -1},
      {44, "s16", "dmyPolyA0", -1},     {46, "s16", "dmyPolyA1", -1},   {48, "s16", "dmyPolyA2", -1},
      {50, "s16", "dmyPolyA3", -1},     {52, "s16", "dmyPolyB0", -1},   {54, "s16", "dmyPolyB1", -1},
      {56, "s16", "dmyPolyB2", -1},     {58, "s16", "dmyPolyB3", -1},
      {62, "u16", "ratePhysical", 100}, {64, "u16", "rateMagic", 100},  {66, "u16", "rateFire", 100},
      {68, "u16", "rateLightning", 100}, {70, "u16", "deflectPercent", 0}, {74, "u16", "deflectLossPercent", 0},
      {76, "u16", "extraPercent", 0},   {78, "u16", "poisePercent", 0}, {80, "u16", "magicPhysical", 0},
      {82, "u16", "magicMagic", 0},     {84, "u16", "magicFire", 0},    {86, "u16", "magicLightning", 0},
      {88, "u16", "value88", 0},        {90, "s16", "value90", 0},        {92, "u16", "value92", 0},      {94, "u16", "value94", 0},
      {96, "u16", "value96", 0},        {100, "s16", "costPercent", 0}, {102, "s16", "guardBreakPercent", 0},
      {106, "u8", "hitType0", 0},       {107, "u8", "hitType1", 0},     {108, "u8", "hitType2", 0},
      {109, "u8", "hitType3", 0},       {114, "u8", "damageLevel", 0},  {115, "u8", "collisionLayer", 0}, {116, "s8", "rate116", 0}, {124, "u8", "magicAttack", 0},
      {126, "u8", "flags126", 0}};
  static const RuleParamType pc = {"AtkParam_Pc", "ATK_PARAM_ST", 1, 128, fields};
  static const RuleParamType npc = {"AtkParam_Npc", "ATK_PARAM_ST", 1, 128, fields};
  return player ? pc : npc;
}

// BehaviorParam_PC and BehaviorParam share the row.
inline const RuleParamType& BehaviorParamType(bool player = true) {
  static const std::vector<RuleField> fields = {
      {9, "u8", "noAttack", 0}, {12, "s32", "refId", 0}, {20, "s32", "flatCost", 0}, {24, "s32", "costWord", 0},
      {28, "u8", "category", 0}, {29, "u8", "heroPointCost", 0}};
  static const RuleParamType pc = {"BehaviorParam_PC", "BEHAVIOR_PARAM_ST", 1, 32, fields};
  static const RuleParamType npc = {"BehaviorParam", "BEHAVIOR_PARAM_ST", 1, 32, fields};
  return player ? pc : npc;
}

// A page of a conversation: its talk message, voice and talk motion (-1 none), the row a
// conversation restarts at once its pass flag is set, that flag (-1 none) and whether
// the motion loops.
inline const RuleParamType& TalkParamType() {
  static const RuleParamType t = {"TalkParam", "TALK_PARAM_ST", 1, 32,
                                  {{0, "s32", "msgId", -1},
                                   {4, "s32", "voiceId", -1},
                                   {8, "s32", "motionId", -1},
                                   {12, "s32", "returnPos", -1},
                                   {20, "s32", "passFlag", -1},
                                   {24, "u8", "loopMotion", 0}}};
  return t;
}

// The map objects' row: hit points, the damage threshold, the hit material, the number of
// extra break animations, two flag bytes, a further byte and the break effect id.
inline const RuleParamType& ObjectParamType() {
  static const RuleParamType t = {"ObjectParam", "OBJECT_PARAM_ST", 1, 16,
                                  {{0, "s16", "hp", -1},
                                   {2, "u16", "defense", 0},
                                   {4, "s16", "extRefTexId", -1},
                                   {8, "u8", "breakAnimCount", 0},
                                   {9, "u8", "flags", 0},
                                   {10, "u8", "flags2", 0},
                                   {11, "u8", "byte11", 0},
                                   {12, "s32", "breakSfxId", -1}}};
  return t;
}

// The object action rows (offsets 0-29; two bytes of padding make 32).
inline const RuleParamType& ObjActParamType() {
  static const RuleParamType t = {"ObjActParam", "OBJ_ACT_PARAM_ST", 1, 32,
                                  {{0, "s32", "actionButtonParamId", -1},
                                   {4, "s32", "failTextId", -1},
                                   {8, "s32", "passFlag", -1},
                                   {12, "u16", "radius", 0},
                                   {14, "u16", "playerAnimId", 0},
                                   {16, "u16", "otherAnimId", 0},
                                   {18, "u16", "cond1Id", 0},
                                   {20, "u16", "cond2Id", 0},
                                   {22, "u8", "dmyPolyId", 0},
                                   {23, "u8", "objAnimId", 0},
                                   {24, "u8", "facingDeg", 0},
                                   {25, "u8", "cond1Type", 0},
                                   {26, "u8", "cond2Type", 0},
                                   {27, "u8", "positionDeg", 0},
                                   {28, "u8", "placement", 0},
                                   {29, "u8", "kickTiming", 0}}};
  return t;
}

// A character's walk set: its idle animation, the four walk and the four dash
// animations (forward, back, right, left), the super dash and the turn animations.
inline const RuleParamType& MoveParamType() {
  static const RuleParamType t = {
      "MoveParam", "MOVE_PARAM_ST", 1, 136,
      {{0, "s32", "idle", -1},       {4, "s32", "walkFront", -1},    {8, "s32", "walkBack", -1},
       {12, "s32", "walkRight", -1}, {16, "s32", "walkLeft", -1},    {20, "s32", "dashFront", -1},
       {24, "s32", "dashBack", -1},  {28, "s32", "dashRight", -1},   {32, "s32", "dashLeft", -1},
       {36, "s32", "superDash", -1}, {56, "s32", "turn0", -1},       {60, "s32", "turn1", -1},
       {64, "s32", "turn2", -1},     {68, "s32", "turn3", -1},       {76, "s32", "extra", -1},
       {80, "s32", "turnA0", -1},    {84, "s32", "turnA1", -1},      {88, "s32", "turnA2", -1},
       {92, "s32", "turnA3", -1},    {96, "s32", "turnA4", -1},      {100, "s32", "turnB0", -1},
       {104, "s32", "turnB1", -1},   {108, "s32", "turnB2", -1},     {112, "s32", "turnB3", -1},
       {116, "s32", "turnB4", -1},   {132, "s32", "next", -1}}};
  return t;
}

// Data version 3: the NPC table's reader refuses older ones.
inline const RuleParamType& NpcParamType() {
  static const RuleParamType t = {
      "NpcParam", "NPC_PARAM_ST", 3, 332,
      {{0, "s32", "behaviorVariation", 0}, {4, "s32", "thinkId", 0},  {8, "s32", "soul", 0},
       // The body's capsule (its height and radius, metres) and its mass (whole kilograms).
       {16, "f32", "physicsHeight", 0},
       {20, "f32", "physicsRadius", 0}, {24, "s32", "physicsMass", 0}, {32, "s32", "maxHp", 0},
       {36, "s32", "maxMp", 0},
       // The item lot its corpse drops (-1: none).
       {44, "s32", "itemLotId", -1},
       {72, "s32", "effect0", -1},      {76, "s32", "effect1", -1},      {80, "s32", "effect2", -1},
       {84, "s32", "effect3", -1},       {88, "s32", "effect4", -1},      {92, "s32", "effect5", -1},
       {96, "s32", "effect6", -1},       {100, "s32", "effect7", -1},     {104, "s32", "singleEffect", -1},
       {108, "f32", "guardPhysical", 0}, {112, "f32", "guardMagic", 0},   {116, "f32", "guardFire", 0},
       {120, "f32", "guardLightning", 0}, {128, "s32", "moveParamId", 0}, {240, "u16", "maxStamina", 0}, {242, "u16", "staminaRecover", 0}, {244, "u16", "defensePhysical", 0}, {246, "s16", "kind1Percent", 0},
       {248, "s16", "kind2Percent", 0},  {250, "s16", "kind3Percent", 0}, {252, "u16", "defenseMagic", 0},
       {254, "u16", "defenseFire", 0},   {256, "u16", "defenseLightning", 0}, {260, "u16", "resist0", 0},
       {262, "u16", "resist1", 0},      {264, "u16", "resist2", 0},      {266, "u16", "resist3", 0},
       // The resource overrides: a model number (or -1) for a multiplay client's model, for
       // every binder of the character, for its textures.
       {268, "s16", "clientModelOverride", -1}, {270, "s16", "wholeModelOverride", -1},
       {274, "s16", "guardKind1", 0},
       {276, "s16", "guardKind2", 0},    {278, "s16", "guardKind3", 0},   {282, "s16", "textureOverride", -1},
       {288, "u8", "fallCut", 0},
       {289, "u8", "costValue", 0},      {302, "u8", "chrTypeChoice", 0}, {303, "u8", "team", 0},
       {304, "u8", "moveKind", 0},       {308, "u8", "byte308", 0},       {309, "u8", "byte309", 0},       {311, "u8", "tiltLimit", 0},     {320, "u8", "byte320", 0},
       // The radius (whole metres) of the territory around the character's camera point
       // (dummy polygon 228) that the follow camera keeps out of; 0: the point's own value.
       {321, "u8", "territoryRadius", 0}, {322, "u8", "byte322", 0},
       {325, "u8", "flags325", 0},
       {328, "u8", "flags328", 0},       {329, "u8", "effectTarget", 0}}};
  return t;
}

inline const RuleParamType& CharaInitParamType() {
  static const RuleParamType t = {
      "CharaInitParam", "CHARACTER_INIT_PARAM", 1, 232,
      {{12, "s32", "soul", 0},
       {16, "s32", "weaponSlot1", -1},     {20, "s32", "weaponSlot3", -1}, {24, "s32", "weaponSlot0", -1},
       {28, "s32", "weaponSlot2", -1},
       {32, "s32", "protectorHead", -1},   {36, "s32", "protectorBody", -1}, {40, "s32", "protectorArm", -1},
       {44, "s32", "protectorLeg", -1},
       {48, "s32", "ammo0", -1},           {52, "s32", "ammo1", -1},       {56, "s32", "ammo2", -1},
       {60, "s32", "ammo3", -1},
       {64, "s32", "ring0", -1},           {68, "s32", "ring1", -1},
       {72, "s32", "spell0", -1},          {76, "s32", "spell1", -1},
       {124, "s32", "item0", -1},          {128, "s32", "item1", -1},      {132, "s32", "item2", -1},
       {136, "s32", "item3", -1},          {140, "s32", "item4", -1},      {144, "s32", "item5", -1},
       {148, "s32", "item6", -1},          {152, "s32", "item7", -1},      {156, "s32", "item8", -1},
       {160, "s32", "item9", -1},
       {164, "s32", "faceRow", -1},
       {178, "u16", "ammoCount0", 0},      {180, "u16", "ammoCount1", 0},  {182, "u16", "ammoCount2", 0},
       {184, "u16", "ammoCount3", 0},
       // The two character-tendency values (x, y).
       {186, "s16", "tendencyX", 0},       {188, "s16", "tendencyY", 0},
       {192, "s16", "baseLevel", 0},     {194, "u8", "baseVitality", 0}, {195, "u8", "baseWillpower", 0},
       {196, "u8", "baseEndurance", 0},   {197, "u8", "baseStrength", 0}, {198, "u8", "baseDexterity", 0},
       {199, "u8", "baseMagic", 0},       {200, "u8", "baseFaith", 0},    {201, "u8", "baseLuck", 0},
       {202, "u8", "baseHumanity", 0},    {203, "u8", "baseDurability", 0},
       {204, "u8", "itemCount0", 0},       {205, "u8", "itemCount1", 0},   {206, "u8", "itemCount2", 0},
       {207, "u8", "itemCount3", 0},       {208, "u8", "itemCount4", 0},   {209, "u8", "itemCount5", 0},
       {210, "u8", "itemCount6", 0},       {211, "u8", "itemCount7", 0},   {212, "u8", "itemCount8", 0},
       {213, "u8", "itemCount9", 0},
       {219, "s8", "gesture0", -1},       {220, "s8", "gesture1", -1},    {221, "s8", "gesture2", -1},
       {222, "s8", "gesture3", -1},       {223, "s8", "gesture4", -1},    {224, "s8", "gesture5", -1},
       {225, "s8", "gesture6", -1},       {226, "u8", "npcPlayerType", 0}, {228, "u8", "isMale", 0}}};
  return t;
}

// The tendency rows: eight 16-bit values, the change pairs (from, to) of the character
// x and y and the area x and y, or the judgement bounds (low, high) of the same four.
inline const RuleParamType& QwcChangeParamType() {
  static const RuleParamType t = {
      "QwcChange", "QWC_CHANGE_PARAM_ST", 1, 16,
      {{0, "s16", "chrXFrom", 0}, {2, "s16", "chrXTo", 0}, {4, "s16", "chrYFrom", 0}, {6, "s16", "chrYTo", 0},
       {8, "s16", "areaXFrom", 0}, {10, "s16", "areaXTo", 0}, {12, "s16", "areaYFrom", 0}, {14, "s16", "areaYTo", 0}}};
  return t;
}
inline const RuleParamType& QwcJudgeParamType() {
  static const RuleParamType t = {
      "QwcJudge", "QWC_JUDGE_PARAM_ST", 1, 16,
      {{0, "s16", "chrXLow", -200}, {2, "s16", "chrXHigh", 200}, {4, "s16", "chrYLow", -200}, {6, "s16", "chrYHigh", 200},
       {8, "s16", "areaXLow", -200}, {10, "s16", "areaXHigh", 200}, {12, "s16", "areaYLow", -200},
       {14, "s16", "areaYHigh", 200}}};
  return t;
}

// A row of a type: the neutral values, then the fields set by name.
class RuleRow {
 public:
  explicit RuleRow(const RuleParamType& type) : type_(&type) {
    row_.Size(type.rowSize);
    for (const RuleField& f : type.fields) Put(f, f.neutral);
  }
  // Throws std::invalid_argument for a name the type does not have.
  RuleRow& Set(const std::string& name, double value) {
    for (const RuleField& f : type_->fields) {
      if (name == f.name) {
        Put(f, value);
        return *this;
      }
    }
    throw std::invalid_argument(std::string(type_->tableName) + " has no field " + name);
  }
  const Bytes& Get() const { return row_.Get(); }

 private:
  void Put(const RuleField& f, double v) {
    row_.At(f.offset);
    const std::string type = f.type;
    if (type == "f32") row_.F32(static_cast<float>(v));
    else if (type == "s32") row_.S32(static_cast<std::int32_t>(v));
    else if (type == "s16") row_.S16(static_cast<std::int16_t>(v));
    else if (type == "u16") row_.U16(static_cast<std::uint16_t>(v));
    else if (type == "s8") row_.S8(static_cast<std::int8_t>(v));
    else row_.U8(static_cast<std::uint8_t>(v));
  }
  const RuleParamType* type_;
  RowBuilder row_;
};

// The table image of rows by id.
inline ParamTable RuleParamTable(const RuleParamType& type, const std::map<std::uint32_t, RuleRow>& rows) {
  ParamTable t;
  t.typeName = type.typeName;
  t.version = type.version;
  for (const auto& [id, row] : rows) t.rows.push_back({id, std::string(type.tableName) + std::to_string(id), row.Get()});
  return t;
}

// The row definition "<table>.paramdef" as a paramgen description; the bytes between
// fields are dummy8 padding.
inline std::string RuleParamDescription(const RuleParamType& type) {
  std::string text = std::string("paramdef ") + type.tableName + ".paramdef\n  type " + type.typeName + "\n";
  std::uint32_t next = 0;
  auto pad = [&](std::uint32_t upTo) {
    if (upTo > next) {
      text += "  field dummy8 pad" + std::to_string(next) + " size " + std::to_string(upTo - next) + "\n";
    }
  };
  for (const RuleField& f : type.fields) {
    pad(f.offset);
    text += std::string("  field ") + f.type + " " + f.name + "\n";
    next = f.offset + static_cast<std::uint32_t>(ParamTypeWidth(f.type));
  }
  pad(type.rowSize);
  return text + "end\n";
}

// The item lot rows (entries 0-7 of each array); the lottery reads tables of data version
// 2 or later, so version 1 makes the table it refuses.
inline const RuleParamType& ItemLotParamType(std::uint16_t version = 2) {
  static const std::vector<RuleField> fields = [] {
    std::vector<RuleField> f;
    static const char* const kNames[][8] = {
        {"itemId0", "itemId1", "itemId2", "itemId3", "itemId4", "itemId5", "itemId6", "itemId7"},
        {"category0", "category1", "category2", "category3", "category4", "category5", "category6", "category7"},
        {"baseChance0", "baseChance1", "baseChance2", "baseChance3", "baseChance4", "baseChance5", "baseChance6",
         "baseChance7"},
        {"fullChance0", "fullChance1", "fullChance2", "fullChance3", "fullChance4", "fullChance5", "fullChance6",
         "fullChance7"},
        {"takenFlag0", "takenFlag1", "takenFlag2", "takenFlag3", "takenFlag4", "takenFlag5", "takenFlag6",
         "takenFlag7"},
        {"count0", "count1", "count2", "count3", "count4", "count5", "count6", "count7"}};
    for (std::uint32_t n = 0; n < 8; ++n) f.push_back({0x00 + 4 * n, "s32", kNames[0][n], -1});
    for (std::uint32_t n = 0; n < 8; ++n) f.push_back({0x20 + 4 * n, "s32", kNames[1][n], -1});
    for (std::uint32_t n = 0; n < 8; ++n) f.push_back({0x40 + 2 * n, "u16", kNames[2][n], 0});
    for (std::uint32_t n = 0; n < 8; ++n) f.push_back({0x50 + 2 * n, "u16", kNames[3][n], 0});
    for (std::uint32_t n = 0; n < 8; ++n) f.push_back({0x60 + 4 * n, "s32", kNames[4][n], 0});
    f.push_back({0x80, "s32", "defaultTakenFlag", -1});
    f.push_back({0x84, "s32", "counterFlag", -1});
    f.push_back({0x88, "u8", "counterMax", 0});
    f.push_back({0x89, "u8", "rarity", 0});
    for (std::uint32_t n = 0; n < 8; ++n) f.push_back({0x8A + n, "u8", kNames[5][n], 0});
    f.push_back({0x92, "u8", "noDiscoveryBits", 0});
    f.push_back({0x93, "u8", "resetsCounterBits", 0});
    return f;
  }();
  static const RuleParamType v2 = {"ItemLotParam", "ITEMLOT_PARAM_ST", 2, 0x94, fields};
  static const RuleParamType v1 = {"ItemLotParam", "ITEMLOT_PARAM_ST", 1, 0x94, fields};
  return version >= 2 ? v2 : v1;
}

inline const std::vector<const RuleParamType*>& RuleParamTypes() {
  static const std::vector<const RuleParamType*> all = {
      &CalcCorrectGraphType(),   &EquipParamWeaponType(),       &ReinforceParamWeaponType(),
      &EquipParamProtectorType(), &ReinforceParamProtectorType(), &EquipParamAccessoryType(),
      &EquipParamGoodsType(),    &EquipMtrlSetParamType(),      &MagicType(),                  &BulletType(),
      &AtkParamType(true),           &AtkParamType(false),
      &BehaviorParamType(true),  &BehaviorParamType(false),     &NpcParamType(),
      &CharaInitParamType(),     &QwcChangeParamType(),         &QwcJudgeParamType()};
  return all;
}

}  // namespace paramgen

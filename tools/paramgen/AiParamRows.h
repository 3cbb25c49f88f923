// The parameter rows the AI reads, by field: the think row (NpcThinkParam) of an
// AI-driven character. The fields are those the think, its targeting, its team help and
// its route manager read at their byte offsets, with neutral value 0; fields whose
// meaning only the scripts know (they read them through "GetExcelParam") carry their
// offset in the name. Rows are built with RuleRow and turned into a table image with
// RuleParamTable (RuleParamRows.h).
#pragma once

#include "tools/paramgen/RuleParamRows.h"

namespace paramgen {

inline const RuleParamType& NpcThinkParamType() {
  static const RuleParamType t = {
      "NpcThinkParam", "NPC_THINK_PARAM_ST", 1, 0x68,
      {{0x00, "s32", "logicId", 0},
       {0x04, "s32", "battleGoalId", 0},
       {0x08, "f32", "nearDistance", 0},
       {0x0C, "f32", "midDistance", 0},
       {0x10, "f32", "farDistance", 0},
       {0x14, "f32", "outDistance", 0},
       {0x18, "f32", "value18", 0},
       {0x1C, "s32", "cautionGoalId", 0},
       {0x20, "s32", "value20", 0},
       {0x24, "s32", "findGoalId", 0},
       {0x28, "s32", "value28", 0},
       {0x2C, "s32", "value2C", 0},
       {0x30, "u16", "eyeDistance", 0},          // metres
       {0x32, "u16", "earHundredths", 0},        // 0 turns sound types 0 and 4 off
       {0x34, "u16", "hearingReduction", 0},     // metres
       {0x36, "u16", "nearSenseDistance", 0},    // metres
       {0x38, "u16", "value38", 0},
       {0x3A, "u16", "value3A", 0},
       {0x3C, "u16", "value3C", 0},
       {0x3E, "u16", "value3E", 0},
       {0x40, "u16", "returnTurnTime", 0},       // seconds
       {0x42, "u16", "returnTurnDistance", 0},   // metres
       {0x44, "u16", "sightForgetFrames", 0},    // frames of 1/30 s
       {0x46, "u16", "soundForgetFrames", 0},
       {0x48, "u16", "battleStartDistance", 0},  // metres
       {0x4A, "s16", "helpReplyGroup", 0},
       {0x4C, "s16", "helpCallGroup", 0},
       {0x4E, "u16", "hitRate", 0},              // percent
       {0x50, "u8", "teamAttackInfluence", 0},
       {0x51, "u8", "sightVerticalHalfAngle", 0},  // degrees
       {0x52, "u8", "sightHorizontalHalfAngle", 0},
       {0x53, "u8", "hearingVerticalHalfAngle", 0},
       {0x54, "u8", "hearingHorizontalHalfAngle", 0},
       {0x55, "u8", "helpBusyDistance", 0},      // metres
       {0x56, "u8", "helpDistance", 0},          // metres
       {0x57, "u8", "value57", 0},
       {0x58, "u8", "helpWaitMin", 0},           // tenths of a second
       {0x59, "u8", "helpWaitMax", 0},
       {0x5A, "u8", "replanOnCaution", 0},
       {0x5B, "u8", "replanOnFind", 0},
       {0x5C, "u8", "value5C", 0},
       {0x5D, "u8", "moveStraightOnly", 0},      // the route manager never finds paths
       {0x5E, "u8", "skipTargetCheck", 0},       // route targets of kind 0 go unchecked
       {0x5F, "u8", "value5F", 0},
       {0x60, "u8", "specialNodes", 0}}};        // 4 ladders, 0x10 doors (and 1, 2, 8, 0x20)
  return t;
}

}  // namespace paramgen

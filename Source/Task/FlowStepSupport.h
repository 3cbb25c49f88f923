// What the title flow's child steps share: the active user's pad and its inputs, the
// turning of the character preview, the profile summary's slot flags, and the debug
// node that shows a step's current state.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

// Virtual input bits of a pad (button word w, bit b is bit 32 (w - 1) + b).
namespace FlowPad {
constexpr tl_int32 kStart = 25;   // first word bit 25
constexpr tl_int32 kUp = 32 + 6;  // second word bits 6 to 11
constexpr tl_int32 kDown = 32 + 7;
constexpr tl_int32 kConfirm = 32 + 10;
constexpr tl_int32 kCancel = 32 + 11;
constexpr tl_int32 kPreviewReset = 96 + 19;  // fourth word bit 0x80000
constexpr tl_int32 kTurnX = 26;              // analog values
constexpr tl_int32 kTurnY = 27;
// pi / 120: the preview's turn per frame at a full stick.
constexpr tl_float32 kTurnScale = 0.02617994f;
}  // namespace FlowPad

// The controller slot of the active user: 0 when none, modulo 4.
tl_int32 FlowActivePadSlot();

// The menu's character model turned by the active user's pad: its reset input resets
// the turn, else analog values 26 and 27 turn it, each scaled by pi / 120, the second
// negated.
void TurnFlowPreview();

// The profile summary's used slots among the ten character slots, and the first free
// one (-1 when all are used).
tl_int32 CountUsedProfileSlots();
tl_int32 FirstFreeProfileSlot();
// The ten entries of the menu's slot list filled from the profile summary.
void FillFlowSlotList();

// A node with the title under the task manager's debug page (null without the page);
// its first line prints the format with the step's current state name, which the
// callback gives.
typedef const char* (*FlowStateNameFunction)(const void* step);
DbgMenuStaticLabelNode* AddFlowStepDebugNode(const tl_wchar* title, const tl_wchar* format, const void* step,
                                             FlowStateNameFunction name);

}  // namespace NS_ZARN

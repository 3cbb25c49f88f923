// The checks a project image passes before anything runs it. The light loader has
// already refused an image whose offsets, counts or record types do not fit; this
// verifier refuses what would make a machine, the evaluator or the byte-order fix-up
// go wrong:
// - a map's initial state none or outside its states; a transition's target outside
//   its map; a transition list entry none; a transition reached from two maps; a cycle
//   of sub-transitions;
// - an event kind outside 1-7; RegisterSet with fewer than two arguments,
//   ConditionalExternal with none, Call with more than eight; External with more than
//   29 and ConditionalExternal with more than 30 (an event carries at most 30 values);
// - an expression without its end byte within its size (an immediate or string
//   running past counts), with an opcode above 0xBA, popping an empty stack, holding
//   more than 64 values, or ending with other than one value;
// - expression bytes reached from two places (the fix-up would convert them twice).
// Only what a machine can reach is walked: the states of every map, their
// transitions and sub-transitions, and their events.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"

namespace TLIO {
class TLInputStream;
}
namespace TLSL {
class TLSerializeLightLoader;
}

namespace VaRerez {

enum VaRerezImageFault : tl_int32 {
  kVaRerezImageValid = 0,
  kVaRerezImageNotLoaded,  // the light loader refused the file
  kVaRerezInitialStateNone,
  kVaRerezInitialStateOutsideMap,
  kVaRerezTransitionNone,
  kVaRerezTargetOutsideMap,
  kVaRerezTransitionInTwoMaps,
  kVaRerezSubTransitionCycle,
  kVaRerezEventKindUnknown,
  kVaRerezRegisterSetArguments,
  kVaRerezConditionalExternalArguments,
  kVaRerezCallArguments,
  kVaRerezTooManyEventArguments,
  kVaRerezExpressionNoEnd,
  kVaRerezExpressionUndefinedOpcode,
  kVaRerezExpressionUnderflow,
  kVaRerezExpressionOverflow,
  kVaRerezExpressionResultCount,
  kVaRerezExpressionShared,
};

struct VaRerezImageCheck {
  tl_int32 fault = kVaRerezImageValid;
  // The body offset of the record (or, for an expression, the code byte) at fault.
  tl_uint32 where = kVaRerezNone;
  // For kVaRerezImageNotLoaded: the light loader's status.
  tl_int32 loaderStatus = 0;
  // The size in bytes of the image the loader delivered.
  tl_uint32 size = 0;
};

// A sentence that says what is wrong.
const char* VaRerezImageFaultText(tl_int32 fault);

// Checks an image the light loader accepted, of the size the loader gave; scratch
// lists live on the heap (container-compatible).
bool VaRerezVerifyImage(const VaRerezProjectImage& image, tl_uint32 size, TLKR::TLAllocator* heap,
                        VaRerezImageCheck* check);

// Loads a project image from the stream into the heap, verifies it and runs the
// byte-order fix-up when its byteOrderFlag is not 1. Null when any step refuses it;
// nothing stays allocated then. The caller frees the image to the heap.
void* VaRerezReadProjectImage(TLSL::TLSerializeLightLoader* loader, TLKR::TLAllocator* heap,
                              TLIO::TLInputStream* stream, VaRerezImageCheck* check = nullptr);

}  // namespace VaRerez

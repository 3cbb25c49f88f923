/*
 * Checks a loaded project image before it is used, walking maps, states, transitions, events and
 * the bytecode of their expressions. The walk stops at the first fault and records its code and
 * offset in the caller's check record. Transition ownership and expression byte ranges are
 * collected along the way; the ranges are compared for overlap after all maps have passed. Reading
 * an image combines loading, this check and then the byte-order fix-up, in that order, so the
 * fix-up works only on an image that passed.
 */
#include "ApplicationLibrary/VaRerez/VaRerezImageVerifier.h"

#include <algorithm>

#include "ApplicationLibrary/VaRerez/VaRerezBytecode.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"

namespace VaRerez {

// The texts are string literals, so callers need not copy or free them. An unlisted code still
// gets a text, never null.
const char* VaRerezImageFaultText(tl_int32 fault) {
  switch (fault) {
    case kVaRerezImageValid: return "valid";
    case kVaRerezImageNotLoaded: return "the light loader refused the file";
    case kVaRerezInitialStateNone: return "a map has no initial state";
    case kVaRerezInitialStateOutsideMap: return "a map's initial state is not one of its states";
    case kVaRerezTransitionNone: return "a transition list holds none";
    case kVaRerezTargetOutsideMap: return "a transition's target is not a state of its map";
    case kVaRerezTransitionInTwoMaps: return "a transition is reached from two maps";
    case kVaRerezSubTransitionCycle: return "sub-transitions form a cycle";
    case kVaRerezEventKindUnknown: return "an event kind is outside 1 to 7";
    case kVaRerezRegisterSetArguments: return "a RegisterSet event has fewer than two arguments";
    case kVaRerezConditionalExternalArguments: return "a ConditionalExternal event has no condition";
    case kVaRerezCallArguments: return "a Call event has more than eight arguments";
    case kVaRerezTooManyEventArguments: return "an external event carries more than 30 values";
    case kVaRerezExpressionNoEnd: return "an expression runs past its size without its end byte";
    case kVaRerezExpressionUndefinedOpcode: return "an expression uses an opcode above 0xBA";
    case kVaRerezExpressionUnderflow: return "an expression pops an empty stack";
    case kVaRerezExpressionOverflow: return "an expression holds more than 64 values";
    case kVaRerezExpressionResultCount: return "an expression ends with other than one value";
    case kVaRerezExpressionShared: return "expression bytes are reached from two places";
    default: return "unknown fault";
  }
}

namespace {

constexpr tl_uint32 kMostExternalArguments = 29;  // plus the event id: 30 values

// A half-open range of image offsets: end is the first byte after the expression, so ranges that
// merely touch do not overlap.
struct Range {
  tl_uint32 start;
  tl_uint32 end;
};

class Verifier {
 public:
  Verifier(const VaRerezProjectImage& image, tl_uint32 size, TLKR::TLAllocator* heap, VaRerezImageCheck* check)
      : image_(image), check_(check), ranges_(heap), owners_(heap), path_(heap), next_(heap) {
    // One slot per four bytes of image, indexed by a transition's offset / 4. An image of 4096
    // bytes gets 1025 slots.
    owners_.resize(size / 4 + 1, kUnclaimed);
  }

  bool Run() {
    for (tl_uint32 m = 0; m < image_.GetMapCount(); ++m) {
      if (!Map(m, image_.GetMap(m))) return false;
    }
    // Every expression once: no two reached byte ranges may overlap.
    std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    // After sorting by start, checking neighbours is enough: if a range reaches into a later one,
    // it also reaches into the one directly after it. Ranges 100-108 and 104-110 fail at 104.
    for (tl_uint32 i = 1; i < ranges_.size(); ++i) {
      if (ranges_[i].start < ranges_[i - 1].end) return Fail(kVaRerezExpressionShared, ranges_[i].start);
    }
    return true;
  }

 private:
  // Returns false every time, so a check can record its fault and leave in one statement. Callers
  // pass the false straight up, which keeps the first fault from being overwritten.
  bool Fail(tl_int32 fault, tl_uint32 where) {
    check_->fault = fault;
    check_->where = where;
    return false;
  }

  // The initial state must be present and belong to the map before any state is walked. An event
  // with arguments that is listed twice is reported later as shared expression bytes, because each
  // visit records its ranges again.
  bool Map(tl_uint32 index, const VaRerezMapRecord& map) {
    const VaRerezStateRecord initial = map.GetInitialState();
    if (initial.IsNone()) return Fail(kVaRerezInitialStateNone, map.GetOffset());
    if (map.IndexOfState(initial) < 0) return Fail(kVaRerezInitialStateOutsideMap, map.GetOffset());
    for (tl_uint32 s = 0; s < map.GetStateCount(); ++s) {
      const VaRerezStateRecord state = map.GetState(static_cast<tl_int32>(s));
      for (tl_uint32 t = 0; t < state.GetTransitionCount(); ++t) {
        const VaRerezTransitionRecord transition = state.GetTransition(t);
        if (transition.IsNone()) return Fail(kVaRerezTransitionNone, state.GetOffset());
        if (!TransitionTree(index, map, transition)) return false;
      }
      for (tl_uint32 e = 0; e < state.GetEntryEventCount(); ++e) {
        if (!Event(state.GetEntryEvent(e))) return false;
      }
      for (tl_uint32 e = 0; e < state.GetExitEventCount(); ++e) {
        if (!Event(state.GetExitEvent(e))) return false;
      }
      for (tl_uint32 e = 0; e < state.GetWhileEventCount(); ++e) {
        if (!Event(state.GetWhileEvent(e))) return false;
      }
    }
    return true;
  }

  // Per transition (by offset / 4): the map that reached it first, shifted left by
  // one, and whether it is on the current path of the depth-first walk.
  static constexpr tl_uint32 kUnclaimed = 0xFFFFFFFFu;
  // The low bit is the path mark, and the bits above it hold the map index. Map 3 stores 6, or 7
  // while the transition is on the path; shifting right by one gives 3 in both cases.
  static constexpr tl_uint32 kOnPath = 1;

  tl_uint32& OwnerOf(const VaRerezTransitionRecord& t) { return owners_[t.GetOffset() / 4]; }

  // 0: first reached now (owned by this map from now on); 1: reached before from
  // this map; -1: owned by another map.
  tl_int32 Claim(tl_uint32 mapIndex, const VaRerezTransitionRecord& t) {
    tl_uint32& owner = OwnerOf(t);
    if (owner == kUnclaimed) {
      owner = mapIndex << 1;
      return 0;
    }
    return owner >> 1 == mapIndex ? 1 : -1;
  }

  // The transition and the sub-transitions below it, depth first in the fix-up's order.
  bool TransitionTree(tl_uint32 mapIndex, const VaRerezMapRecord& map, const VaRerezTransitionRecord& root) {
    const tl_int32 claim = Claim(mapIndex, root);
    if (claim < 0) return Fail(kVaRerezTransitionInTwoMaps, root.GetOffset());
    // A transition already walked from this map is skipped. Walking it again would record its
    // expressions a second time and report them as shared.
    if (claim > 0) return true;
    if (!Enter(map, root)) return false;
    // The walk keeps its own stack in path_ and next_, which grow and shrink together, so long
    // chains of sub-transitions use heap memory and not call depth. Both are empty again when a
    // tree passes.
    while (!path_.empty()) {
      const VaRerezTransitionRecord t = path_.back();
      // This refers into next_, and Enter may reallocate that vector. The increment therefore
      // happens before Enter, and i is not touched afterwards.
      tl_uint32& i = next_.back();
      if (i < t.GetSubTransitionCount()) {
        const VaRerezTransitionRecord sub = t.GetSubTransition(i++);
        if (sub.IsNone()) return Fail(kVaRerezTransitionNone, t.GetOffset());
        // This test must precede Claim. An ancestor on the path belongs to the same map, so Claim
        // would return 1 and the cycle would be skipped as if already checked.
        if (OwnerOf(sub) != kUnclaimed && (OwnerOf(sub) & kOnPath)) {
          return Fail(kVaRerezSubTransitionCycle, sub.GetOffset());
        }
        const tl_int32 subClaim = Claim(mapIndex, sub);
        if (subClaim < 0) return Fail(kVaRerezTransitionInTwoMaps, sub.GetOffset());
        if (subClaim == 0 && !Enter(map, sub)) return false;
        continue;
      }
      // The condition is checked once all sub-transitions are done, while the pass events were
      // checked on entry. Clearing the mark then allows another parent in this map to reach the
      // transition without it counting as a cycle.
      if (!Expression(t.GetCondition())) return false;
      OwnerOf(t) &= ~kOnPath;
      path_.pop_back();
      next_.pop_back();
    }
    return true;
  }

  // A transition without a target is accepted; one with a target must stay within its map. The
  // path mark is set only after the pass events have been accepted.
  bool Enter(const VaRerezMapRecord& map, const VaRerezTransitionRecord& t) {
    const VaRerezStateRecord target = t.GetTarget();
    if (!target.IsNone() && map.IndexOfState(target) < 0) return Fail(kVaRerezTargetOutsideMap, t.GetOffset());
    for (tl_uint32 e = 0; e < t.GetPassEventCount(); ++e) {
      if (!Event(t.GetPassEvent(e))) return false;
    }
    OwnerOf(t) |= kOnPath;
    path_.push_back(t);
    next_.push_back(0);
    return true;
  }

  bool Event(const VaRerezEventRecord& event) {
    const tl_uint32 args = event.GetArgCount();
    const tl_uint32 where = event.GetOffset();
    switch (event.GetKind()) {
      case kVaRerezEventExternal:
        if (args > kMostExternalArguments) return Fail(kVaRerezTooManyEventArguments, where);
        break;
      case kVaRerezEventConditionalExternal:
        if (args < 1) return Fail(kVaRerezConditionalExternalArguments, where);
        // The first argument is the condition and is not counted among the values carried, so 30
        // arguments are allowed here against 29 for a plain external event.
        if (args > kMostExternalArguments + 1) return Fail(kVaRerezTooManyEventArguments, where);
        break;
      case kVaRerezEventRegisterSet:
        if (args < 2) return Fail(kVaRerezRegisterSetArguments, where);
        break;
      case kVaRerezEventCall:
        if (args > 8) return Fail(kVaRerezCallArguments, where);
        break;
      case kVaRerezEventSpawnChild:
      case kVaRerezEventKillChild:
      case kVaRerezEventSetResult:
        break;
      default:
        return Fail(kVaRerezEventKindUnknown, where);
    }
    // The argument count was checked against the event kind above; here each argument must also be
    // a well-formed expression.
    for (tl_uint32 i = 0; i < args; ++i) {
      if (!Expression(event.GetArg(i))) return false;
    }
    return true;
  }

  // Walks the bytecode as the evaluator would, counting the stack.
  bool Expression(const VaRerezExpression& expression) {
    const tl_uint8* code = expression.GetCode();
    // An expression without code gets size 0, skips the loop and is reported as having no end
    // byte. The evaluator itself would accept it and return 0, so the rule here is stricter.
    const tl_uint32 size = code ? expression.GetSize() : 0;
    const tl_uint32 where = code ? expression.GetCodeOffset() : expression.GetOffset();
    tl_uint32 depth = 0;
    tl_uint32 at = 0;
    // One forward pass is enough, because no opcode jumps: handlers either advance the cursor or
    // end the evaluation.
    while (at < size) {
      const tl_uint8 op = code[at];
      if (op == kVaRerezOpEnd) {
        if (depth != 1) return Fail(kVaRerezExpressionResultCount, where);
        // The range runs through the end byte. Bytes after it, even within the stated size, are
        // neither checked nor claimed.
        ranges_.push_back(Range{where, where + at + 1});
        return true;
      }
      if (op > kVaRerezOpLast) return Fail(kVaRerezExpressionUndefinedOpcode, where + at);
      const VaRerezOpcodeEffect effect = VaRerezGetOpcodeEffect(op);
      // Tested before the subtraction, since depth is unsigned and would wrap to a huge count.
      // With depth 3, an opcode that needs 2 values and leaves 1 gives depth 2.
      if (depth < effect.needs) return Fail(kVaRerezExpressionUnderflow, where + at);
      depth = depth - effect.needs + effect.leaves;
      if (depth > kVaRerezStackValues) return Fail(kVaRerezExpressionOverflow, where + at);
      ++at;
      if (effect.immediate == kVaRerezStringImmediate) {
        while (size - at >= 2 && (code[at] | code[at + 1]) != 0) at += 2;
        // Fewer than two bytes left means the scan ran out before finding a zero unit. The scan
        // tests both bytes together, so it finds the terminator in either byte order, which
        // matters because the fix-up has not run yet.
        if (size - at < 2) return Fail(kVaRerezExpressionNoEnd, where);
        at += 2;
      } else if (effect.immediate > size - at) {
        return Fail(kVaRerezExpressionNoEnd, where);
      } else {
        at += effect.immediate;
      }
    }
    return Fail(kVaRerezExpressionNoEnd, where);
  }

  const VaRerezProjectImage& image_;
  VaRerezImageCheck* check_;
  TLUT::TLVector<Range> ranges_;
  TLUT::TLVector<tl_uint32> owners_;
  TLUT::TLVector<VaRerezTransitionRecord> path_;
  TLUT::TLVector<tl_uint32> next_;
};

}  // namespace

bool VaRerezVerifyImage(const VaRerezProjectImage& image, tl_uint32 size, TLKR::TLAllocator* heap,
                        VaRerezImageCheck* check) {
  VaRerezImageCheck local;
  // A local record stands in for a null check, so the code below can write faults without testing
  // the pointer.
  if (!check) check = &local;
  *check = VaRerezImageCheck();
  if (image.IsNone()) {
    check->fault = kVaRerezImageNotLoaded;
    return false;
  }
  Verifier verifier(image, size, heap, check);
  return verifier.Run();
}

// Returns the block on success, allocated from heap and left for the caller to release. On failure
// it returns null, with the reason in check; loaderStatus is filled in only when the loader itself
// refused the file.
void* VaRerezReadProjectImage(TLSL::TLSerializeLightLoader* loader, TLKR::TLAllocator* heap,
                              TLIO::TLInputStream* stream, VaRerezImageCheck* check) {
  VaRerezImageCheck local;
  if (!check) check = &local;
  *check = VaRerezImageCheck();
  TLSL::TLSerializeLightLoadResult loaded;
  void* block =
      loader->LoadObject(heap, VaRerezImageLayoutKey(kVaRerezProjectImageLayout), stream, &loaded);
  if (!block) {
    check->fault = kVaRerezImageNotLoaded;
    check->loaderStatus = loaded.status;
    check->where = loaded.where;
    return nullptr;
  }
  const VaRerezProjectImage image(block);
  if (!VaRerezVerifyImage(image, loaded.size, loader->GetHeap(), check)) {
    // The block came from the caller's heap and must go back there. The loader's own heap only
    // served the verifier's working vectors.
    TLDeallocateToHeap(block, heap);
    return nullptr;
  }
  // Set after verification, because VaRerezVerifyImage resets the whole record when it starts.
  check->size = loaded.size;
  if (image.GetByteOrderFlag() != 1) image.FixByteOrder(loader->GetHeap());
  return block;
}

}  // namespace VaRerez

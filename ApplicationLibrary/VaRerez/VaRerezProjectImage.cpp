/*
 * Reads the records of an image straight from its loaded block: an accessor turns a field that
 * holds a body offset into another view over the same block, so nothing is unpacked or owned and a
 * view lives no longer than the block. None passes down the chain, since a failed lookup yields
 * offset -1 and a view built from that has a null block. Further down come the lookups from record
 * back to position, the pass that converts bytecode immediates in place, and the record
 * descriptions handed to the light loader. Indexes are checked against their counts, but offsets
 * are taken as they stand, so the image must be verified first.
 */
#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"

#include <algorithm>
#include <cstring>

#include "ApplicationLibrary/VaRerez/VaRerezBytecode.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace VaRerez {

using detail::ImageRecord;

namespace detail {

// Copies the four bytes out, so the block needs no particular alignment. There is no none check
// here: callers test IsNone before they ask for a word.
tl_uint32 RecordView::Word(tl_uint32 field) const {
  tl_uint32 v;
  std::memcpy(&v, block_ + offset_ + field, 4);
  return v;
}

// With states at offset 60, index 2 gives 60 + 2 * 36 = 132. A count of 0 refuses each index
// before the array field is read.
tl_uint32 RecordView::Element(tl_uint32 arrayField, tl_uint32 countField, tl_uint32 index, tl_uint32 size) const {
  if (IsNone() || index >= Word(countField)) return kVaRerezNone;
  const tl_uint32 first = Word(arrayField);
  return first == kVaRerezNone ? kVaRerezNone : first + index * size;
}

// The list holds 4-byte offsets, not records, so a second read is needed: entry 3 of a list at 200
// is the word at 212, and that word is the record's offset. A stored -1 comes back as none.
tl_uint32 RecordView::ListEntry(tl_uint32 listField, tl_uint32 countField, tl_uint32 index) const {
  const tl_uint32 at = Element(listField, countField, index, 4);
  if (at == kVaRerezNone) return kVaRerezNone;
  tl_uint32 v;
  std::memcpy(&v, block_ + at, 4);
  return v;
}

}  // namespace detail

tl_uint8* VaRerezExpression::GetCode() const {
  const tl_uint32 code = GetCodeOffset();
  return code == kVaRerezNone ? nullptr : block_ + code;
}

VaRerezExpression VaRerezEventRecord::GetArg(tl_uint32 i) const {
  return VaRerezExpression(block_, Element(ImageRecord::kEventArgs, ImageRecord::kEventArgCount, i,
                                           ImageRecord::kExpressionSize));
}

// Element and ListEntry test for none themselves, but Word does not, so a field read directly
// needs the test at the call. GetInitialState does the same.
VaRerezStateRecord VaRerezTransitionRecord::GetTarget() const {
  return VaRerezStateRecord(block_, IsNone() ? kVaRerezNone : Word(ImageRecord::kTransitionTarget));
}

VaRerezEventRecord VaRerezTransitionRecord::GetPassEvent(tl_uint32 i) const {
  return VaRerezEventRecord(block_, Element(ImageRecord::kTransitionPassEvents, ImageRecord::kTransitionPassEventCount,
                                            i, ImageRecord::kEventSize));
}

VaRerezTransitionRecord VaRerezTransitionRecord::GetSubTransition(tl_uint32 i) const {
  return VaRerezTransitionRecord(
      block_, ListEntry(ImageRecord::kTransitionSubTransitions, ImageRecord::kTransitionSubTransitionCount, i));
}

// The condition lies inside the transition at byte 20, so its offset is computed and not read. An
// existing transition thus has a condition view even without code; GetCode then returns null.
VaRerezExpression VaRerezTransitionRecord::GetCondition() const {
  return VaRerezExpression(block_, IsNone() ? kVaRerezNone : offset_ + ImageRecord::kTransitionCondition);
}

VaRerezTransitionRecord VaRerezStateRecord::GetTransition(tl_uint32 i) const {
  return VaRerezTransitionRecord(block_,
                                 ListEntry(ImageRecord::kStateTransitions, ImageRecord::kStateTransitionCount, i));
}

VaRerezEventRecord VaRerezStateRecord::GetEntryEvent(tl_uint32 i) const {
  return VaRerezEventRecord(
      block_, Element(ImageRecord::kStateEntryEvents, ImageRecord::kStateEntryEventCount, i, ImageRecord::kEventSize));
}

VaRerezEventRecord VaRerezStateRecord::GetExitEvent(tl_uint32 i) const {
  return VaRerezEventRecord(
      block_, Element(ImageRecord::kStateExitEvents, ImageRecord::kStateExitEventCount, i, ImageRecord::kEventSize));
}

VaRerezEventRecord VaRerezStateRecord::GetWhileEvent(tl_uint32 i) const {
  return VaRerezEventRecord(
      block_, Element(ImageRecord::kStateWhileEvents, ImageRecord::kStateWhileEventCount, i, ImageRecord::kEventSize));
}

// The index is signed so that the -1 of IndexOfState can be passed straight in and gives none.
VaRerezStateRecord VaRerezMapRecord::GetState(tl_int32 index) const {
  if (index < 0) return VaRerezStateRecord();
  return VaRerezStateRecord(block_, Element(ImageRecord::kMapStates, ImageRecord::kMapStateCount,
                                            static_cast<tl_uint32>(index), ImageRecord::kStateSize));
}

VaRerezStateRecord VaRerezMapRecord::GetInitialState() const {
  return VaRerezStateRecord(block_, IsNone() ? kVaRerezNone : Word(ImageRecord::kMapInitialState));
}

// Inverts GetState by arithmetic, without a search: with states at 60, offset 132 gives (132 - 60)
// / 36 = 2, while 130 leaves a remainder and is refused.
tl_int32 VaRerezMapRecord::IndexOfState(const VaRerezStateRecord& state) const {
  if (IsNone() || state.IsNone() || state.GetBlock() != block_) return -1;
  const tl_uint32 first = Word(ImageRecord::kMapStates);
  const tl_uint32 offset = state.GetOffset();
  // An offset below the array must be ruled out before the unsigned subtraction, which would
  // otherwise wrap to a huge number.
  if (first == kVaRerezNone || offset < first || (offset - first) % ImageRecord::kStateSize != 0) return -1;
  const tl_uint32 index = (offset - first) / ImageRecord::kStateSize;
  // A state of another map in the same block can pass the remainder test; the count is what turns
  // it away.
  return index < GetStateCount() ? static_cast<tl_int32>(index) : -1;
}

VaRerezMapRecord VaRerezProjectImage::GetMap(tl_uint32 i) const {
  return VaRerezMapRecord(block_,
                          Element(ImageRecord::kProjectMaps, ImageRecord::kProjectMapCount, i, ImageRecord::kMapSize));
}

// A stored 0 and an index outside the name give the same answer, so use GetNameLength to find the
// end.
tl_wchar VaRerezProjectImage::GetNameUnit(tl_uint32 i) const {
  const tl_uint32 at = Element(ImageRecord::kProjectName, ImageRecord::kProjectNameLength, i, 2);
  if (at == kVaRerezNone) return 0;
  tl_wchar unit;
  std::memcpy(&unit, block_ + at, 2);
  return unit;
}

// The first match wins, so of two maps with the same id the later one is not reachable by id.
tl_int32 VaRerezProjectImage::IndexOfMap(tl_int32 mapId) const {
  const tl_uint32 count = GetMapCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    if (GetMap(i).GetId() == mapId) return static_cast<tl_int32>(i);
  }
  return -1;
}

// Compares identity, not ids: the record must share the block and sit on a map boundary inside the
// array. Maps with equal ids in two images are therefore told apart.
bool VaRerezProjectImage::ContainsMap(const VaRerezMapRecord& map) const {
  if (IsNone() || map.IsNone() || map.GetBlock() != block_) return false;
  const tl_uint32 first = Word(ImageRecord::kProjectMaps);
  const tl_uint32 offset = map.GetOffset();
  return first != kVaRerezNone && offset >= first && (offset - first) % ImageRecord::kMapSize == 0 &&
         (offset - first) / ImageRecord::kMapSize < GetMapCount();
}

namespace {

// Transitions already converted within one map, as sorted offsets.
class VisitedTransitions {
 public:
  explicit VisitedTransitions(TLKR::TLAllocator* heap) : offsets_(heap) {}
  // True only the first time an offset is seen. The lower bound serves both as the lookup and as
  // the place to insert, which keeps the vector sorted. Offsets alone suffice because the
  // transitions of one set share a block.
  bool Insert(const VaRerezTransitionRecord& t) {
    auto it = std::lower_bound(offsets_.begin(), offsets_.end(), t.GetOffset());
    if (it != offsets_.end() && *it == t.GetOffset()) return false;
    offsets_.insert(it, t.GetOffset());
    return true;
  }

 private:
  TLUT::TLVector<tl_uint32> offsets_;
};

void FixEventArguments(const VaRerezEventRecord& event) {
  for (tl_uint32 i = 0; i < event.GetArgCount(); ++i) VaRerezSwapExpressionByteOrder(event.GetArg(i));
}

// The member pointer selects the list, and the count must belong to that same list.
void FixEvents(tl_uint32 count, VaRerezEventRecord (VaRerezStateRecord::*get)(tl_uint32) const,
               const VaRerezStateRecord& state) {
  for (tl_uint32 i = 0; i < count; ++i) FixEventArguments((state.*get)(i));
}

// Pass events, then each sub-transition not yet visited (depth first), then the
// condition; with a stack of its own, so deep chains cost no call depth.
void FixTransition(const VaRerezTransitionRecord& root, VisitedTransitions& visited,
                   TLUT::TLVector<VaRerezTransitionRecord>& path, TLUT::TLVector<tl_uint32>& next) {
  // path and next grow and shrink together: next holds the number of the sub-transition to take
  // next for the transition at the same depth. Pass events are done on entry, so returning to a
  // transition after a child does not convert them again.
  auto enter = [&](const VaRerezTransitionRecord& t) {
    for (tl_uint32 i = 0; i < t.GetPassEventCount(); ++i) FixEventArguments(t.GetPassEvent(i));
    path.push_back(t);
    next.push_back(0);
  };
  // The caller has already put the root in the visited set, so a cycle leading back to it is not
  // entered again.
  enter(root);
  while (!path.empty()) {
    const VaRerezTransitionRecord t = path.back();
    // This reference points into next, and enter may move that vector's storage, so the increment
    // has to be finished before enter runs.
    tl_uint32& i = next.back();
    if (i < t.GetSubTransitionCount()) {
      const VaRerezTransitionRecord sub = t.GetSubTransition(i++);
      if (sub && visited.Insert(sub)) enter(sub);
      continue;
    }
    // Reached once the sub-transitions are used up. For A with children B and C the order is: pass
    // events of A, B's pass events and condition, C's pass events and condition, condition of A.
    VaRerezSwapExpressionByteOrder(t.GetCondition());
    path.pop_back();
    next.pop_back();
  }
}

}  // namespace

void VaRerezProjectImage::FixByteOrder(TLKR::TLAllocator* heap) const {
  // Both vectors are empty again after each FixTransition, so they are made once and their storage
  // is reused.
  TLUT::TLVector<VaRerezTransitionRecord> path(heap);
  TLUT::TLVector<tl_uint32> next(heap);
  for (tl_uint32 m = 0; m < GetMapCount(); ++m) {
    const VaRerezMapRecord map = GetMap(m);
    // The set starts empty for each map, so converting once overall relies on no transition being
    // shared between maps.
    VisitedTransitions visited(heap);
    for (tl_uint32 s = 0; s < map.GetStateCount(); ++s) {
      const VaRerezStateRecord state = map.GetState(static_cast<tl_int32>(s));
      for (tl_uint32 t = 0; t < state.GetTransitionCount(); ++t) {
        const VaRerezTransitionRecord transition = state.GetTransition(t);
        if (transition && visited.Insert(transition)) FixTransition(transition, visited, path, next);
      }
      FixEvents(state.GetEntryEventCount(), &VaRerezStateRecord::GetEntryEvent, state);
      FixEvents(state.GetExitEventCount(), &VaRerezStateRecord::GetExitEvent, state);
      FixEvents(state.GetWhileEventCount(), &VaRerezStateRecord::GetWhileEvent, state);
    }
  }
}

// With cursor 10, element size 6, count 3 and alignment 4, the cursor rises to 12, which is
// returned, the stride becomes 8 and the cursor ends at 36. Division is used, not masking, so the
// alignment need not be a power of two.
tl_uint32 VaRerezImageReserve(tl_uint32& cursor, tl_uint32 elementSize, tl_uint32 count, tl_uint32 alignment) {
  if (count == 0) return 0;
  const tl_uint32 a = alignment ? alignment : 4;
  cursor = (cursor + a - 1) / a * a;
  const tl_uint32 result = cursor;
  cursor += count * ((elementSize + a - 1) / a * a);
  return result;
}

namespace {

// Only the addresses matter: each layout is identified by the address of its own byte, and the
// contents are not read.
const char kLayoutKeys[kVaRerezImageLayoutCount] = {};

}  // namespace

TLSL::TLSerializeLightTypeKey VaRerezImageLayoutKey(VaRerezImageLayout layout) { return &kLayoutKeys[layout]; }

// Types name each other by key, which lets the project refer to the map before that is registered,
// and state and transition refer to each other. The literal offsets repeat those in ImageRecord
// and must change with them.
void VaRerezRegisterImageLayouts(TLSL::TLSerializeLightArchiver* loader) {
  using TLSL::kTLSLPointerArray;
  using TLSL::kTLSLTargetIsRecord;
  const auto key = [](VaRerezImageLayout layout) { return VaRerezImageLayoutKey(layout); };
  // Marks fields that reach records through pointers: the two transition lists, and with a fixed
  // count of 1 the initial state and the target. Arrays of adjacent records carry
  // kTLSLTargetIsRecord alone.
  const tl_uint32 both = kTLSLTargetIsRecord | kTLSLPointerArray;

  TLSL::TLSerializeLightTypeInfo* project =
      loader->RegisterType(ImageRecord::kProjectSize, 4, key(kVaRerezProjectImageLayout));
  project->AddPrimitiveField(0, 4, 1);
  project->AddPrimitiveField(4, 1, 16);
  // The arguments are the pointer's offset, the element size, a fixed count or -1, the offset of
  // the count word or -1, the element's key and the flags.
  project->AddPointerField(20, ImageRecord::kMapSize, -1, 24, key(kVaRerezMapLayout), kTLSLTargetIsRecord);
  project->AddPointerField(28, 2, -1, 32, nullptr, 0);

  TLSL::TLSerializeLightTypeInfo* map = loader->RegisterType(ImageRecord::kMapSize, 4, key(kVaRerezMapLayout));
  map->AddPrimitiveField(0, 4, 1);
  map->AddPointerField(4, ImageRecord::kStateSize, -1, 8, key(kVaRerezStateLayout), kTLSLTargetIsRecord);
  map->AddPointerField(12, ImageRecord::kStateSize, 1, -1, key(kVaRerezStateLayout), both);

  TLSL::TLSerializeLightTypeInfo* state = loader->RegisterType(ImageRecord::kStateSize, 4, key(kVaRerezStateLayout));
  state->AddPrimitiveField(0, 4, 1);
  state->AddPointerField(4, ImageRecord::kTransitionSize, -1, 8, key(kVaRerezTransitionLayout), both);
  state->AddPointerField(12, ImageRecord::kEventSize, -1, 16, key(kVaRerezEventLayout), kTLSLTargetIsRecord);
  state->AddPointerField(20, ImageRecord::kEventSize, -1, 24, key(kVaRerezEventLayout), kTLSLTargetIsRecord);
  state->AddPointerField(28, ImageRecord::kEventSize, -1, 32, key(kVaRerezEventLayout), kTLSLTargetIsRecord);

  TLSL::TLSerializeLightTypeInfo* transition =
      loader->RegisterType(ImageRecord::kTransitionSize, 4, key(kVaRerezTransitionLayout));
  transition->AddPointerField(0, ImageRecord::kStateSize, 1, -1, key(kVaRerezStateLayout), both);
  transition->AddPointerField(4, ImageRecord::kEventSize, -1, 8, key(kVaRerezEventLayout), kTLSLTargetIsRecord);
  transition->AddPointerField(12, ImageRecord::kTransitionSize, -1, 16, key(kVaRerezTransitionLayout), both);
  transition->AddEmbeddedField(20, ImageRecord::kExpressionSize, 1, key(kVaRerezExpressionLayout));

  TLSL::TLSerializeLightTypeInfo* event = loader->RegisterType(ImageRecord::kEventSize, 4, key(kVaRerezEventLayout));
  event->AddPrimitiveField(0, 4, 1);
  event->AddPrimitiveField(4, 4, 1);
  event->AddPointerField(8, ImageRecord::kExpressionSize, -1, 12, key(kVaRerezExpressionLayout), kTLSLTargetIsRecord);

  TLSL::TLSerializeLightTypeInfo* expression =
      loader->RegisterType(ImageRecord::kExpressionSize, 4, key(kVaRerezExpressionLayout));
  // Bytecode is registered as untyped single bytes, so the loader learns nothing of the immediates
  // inside it; FixByteOrder handles those.
  expression->AddPointerField(0, 1, -1, 4, nullptr, 0);
}

}  // namespace VaRerez

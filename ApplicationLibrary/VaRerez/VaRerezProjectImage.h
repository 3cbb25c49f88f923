// The run-time project image of VaRerez: project, maps, states, transitions, events
// and expressions, the records a machine runs over. They are the file's format: an
// image is loaded by the light loader in one block and stays bytes (little-endian,
// 4-byte records, pointers kept as body offsets, -1 for none). The classes here are
// small views, a block and an offset, that read the fields and resolve the offsets;
// a view of none answers nothing. Records are compared by offset.
//
// Record sizes: project 44, map 16, state 36, transition 28, event 16, expression 8.
// The project's run-time words at 36 and 40 (heap and debugger in the original) stay
// zero: the manager keeps them beside the image.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightArchiver.h"

namespace VaRerez {

class VaRerezEvaluationStack;
namespace detail {
class VaRerezMachineImpl;
}

constexpr tl_uint32 kVaRerezNone = 0xFFFFFFFFu;

enum VaRerezEventKind : tl_int32 {
  kVaRerezEventExternal = 1,
  kVaRerezEventSpawnChild = 2,
  kVaRerezEventKillChild = 3,
  kVaRerezEventRegisterSet = 4,
  kVaRerezEventConditionalExternal = 5,
  kVaRerezEventCall = 6,
  kVaRerezEventSetResult = 7,
};

namespace detail {

// Sizes and field offsets of the records.
struct ImageRecord {
  enum : tl_uint32 {
    kProjectSize = 44, kProjectByteOrderFlag = 0, kProjectKey = 4, kProjectMaps = 20, kProjectMapCount = 24,
    kProjectName = 28, kProjectNameLength = 32, kProjectHeap = 36, kProjectDebugger = 40,
    kMapSize = 16, kMapId = 0, kMapStates = 4, kMapStateCount = 8, kMapInitialState = 12,
    kStateSize = 36, kStateId = 0, kStateTransitions = 4, kStateTransitionCount = 8, kStateEntryEvents = 12,
    kStateEntryEventCount = 16, kStateExitEvents = 20, kStateExitEventCount = 24, kStateWhileEvents = 28,
    kStateWhileEventCount = 32,
    kTransitionSize = 28, kTransitionTarget = 0, kTransitionPassEvents = 4, kTransitionPassEventCount = 8,
    kTransitionSubTransitions = 12, kTransitionSubTransitionCount = 16, kTransitionCondition = 20,
    kEventSize = 16, kEventKind = 0, kEventId = 4, kEventArgs = 8, kEventArgCount = 12,
    kExpressionSize = 8, kExpressionCode = 0, kExpressionCodeSize = 4,
  };
};

// A block and the offset of one record in it.
class RecordView {
 public:
  RecordView() {}
  RecordView(tl_uint8* block, tl_uint32 offset) : block_(offset == kVaRerezNone ? nullptr : block), offset_(offset) {}
  bool IsNone() const { return block_ == nullptr; }
  explicit operator bool() const { return block_ != nullptr; }
  tl_uint32 GetOffset() const { return offset_; }
  tl_uint8* GetBlock() const { return block_; }
  bool operator==(const RecordView& other) const { return block_ == other.block_ && offset_ == other.offset_; }

 protected:
  tl_uint32 Word(tl_uint32 field) const;
  tl_int32 SignedWord(tl_uint32 field) const { return static_cast<tl_int32>(Word(field)); }
  // Element i of an array whose offset and count are in the given fields: its offset,
  // or none outside the count.
  tl_uint32 Element(tl_uint32 arrayField, tl_uint32 countField, tl_uint32 index, tl_uint32 size) const;
  // Entry i of a pointer list whose offset and count are in the given fields, or none.
  tl_uint32 ListEntry(tl_uint32 listField, tl_uint32 countField, tl_uint32 index) const;

  tl_uint8* block_ = nullptr;
  tl_uint32 offset_ = kVaRerezNone;
};

}  // namespace detail

// An expression: its bytecode and the byte count.
class VaRerezExpression : public detail::RecordView {
 public:
  using RecordView::RecordView;
  // The first byte, or null when the record or its code is none.
  tl_uint8* GetCode() const;
  tl_uint32 GetCodeOffset() const { return IsNone() ? kVaRerezNone : Word(detail::ImageRecord::kExpressionCode); }
  tl_uint32 GetSize() const { return IsNone() ? 0 : Word(detail::ImageRecord::kExpressionCodeSize); }
};

class VaRerezEventRecord : public detail::RecordView {
 public:
  using RecordView::RecordView;
  tl_int32 GetKind() const { return IsNone() ? 0 : SignedWord(detail::ImageRecord::kEventKind); }
  tl_int32 GetId() const { return IsNone() ? 0 : SignedWord(detail::ImageRecord::kEventId); }
  tl_uint32 GetArgCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kEventArgCount); }
  VaRerezExpression GetArg(tl_uint32 i) const;
};

class VaRerezStateRecord;

class VaRerezTransitionRecord : public detail::RecordView {
 public:
  using RecordView::RecordView;
  VaRerezStateRecord GetTarget() const;
  tl_uint32 GetPassEventCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kTransitionPassEventCount); }
  VaRerezEventRecord GetPassEvent(tl_uint32 i) const;
  tl_uint32 GetSubTransitionCount() const {
    return IsNone() ? 0 : Word(detail::ImageRecord::kTransitionSubTransitionCount);
  }
  VaRerezTransitionRecord GetSubTransition(tl_uint32 i) const;
  // The embedded condition.
  VaRerezExpression GetCondition() const;
  // The condition traced on the stack (VaRerezTraceEvaluate): its text on top, its lines
  // below.
  void TraceCondition(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack) const;
};

class VaRerezStateRecord : public detail::RecordView {
 public:
  using RecordView::RecordView;
  tl_int32 GetId() const { return IsNone() ? 0 : SignedWord(detail::ImageRecord::kStateId); }
  tl_uint32 GetTransitionCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kStateTransitionCount); }
  VaRerezTransitionRecord GetTransition(tl_uint32 i) const;
  tl_uint32 GetEntryEventCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kStateEntryEventCount); }
  VaRerezEventRecord GetEntryEvent(tl_uint32 i) const;
  tl_uint32 GetExitEventCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kStateExitEventCount); }
  VaRerezEventRecord GetExitEvent(tl_uint32 i) const;
  tl_uint32 GetWhileEventCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kStateWhileEventCount); }
  VaRerezEventRecord GetWhileEvent(tl_uint32 i) const;
};

class VaRerezMapRecord : public detail::RecordView {
 public:
  using RecordView::RecordView;
  tl_int32 GetId() const { return IsNone() ? 0 : SignedWord(detail::ImageRecord::kMapId); }
  tl_uint32 GetStateCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kMapStateCount); }
  // The state at the index; none outside 0 .. stateCount - 1.
  VaRerezStateRecord GetState(tl_int32 index) const;
  VaRerezStateRecord GetInitialState() const;
  // The position of the state in this map's states (by offset), or -1 (also for none).
  tl_int32 IndexOfState(const VaRerezStateRecord& state) const;
};

class VaRerezProjectImage : public detail::RecordView {
 public:
  VaRerezProjectImage() {}
  // The root record at the start of a loaded block.
  explicit VaRerezProjectImage(void* block) : RecordView(static_cast<tl_uint8*>(block), block ? 0 : kVaRerezNone) {}

  tl_int32 GetByteOrderFlag() const { return IsNone() ? 0 : SignedWord(detail::ImageRecord::kProjectByteOrderFlag); }
  // The 16 bytes of the project key.
  const tl_uint8* GetProjectKey() const { return IsNone() ? nullptr : block_ + detail::ImageRecord::kProjectKey; }
  tl_uint32 GetMapCount() const { return IsNone() ? 0 : Word(detail::ImageRecord::kProjectMapCount); }
  VaRerezMapRecord GetMap(tl_uint32 i) const;
  tl_uint32 GetNameLength() const { return IsNone() ? 0 : Word(detail::ImageRecord::kProjectNameLength); }
  // Code unit i of the name (0 outside).
  tl_wchar GetNameUnit(tl_uint32 i) const;

  // The position of the first map with the id, or -1.
  tl_int32 IndexOfMap(tl_int32 mapId) const;
  bool HasMap(tl_int32 mapId) const { return IndexOfMap(mapId) >= 0; }
  // Whether the record is one of this image's maps.
  bool ContainsMap(const VaRerezMapRecord& map) const;

  // Converts the immediates of every condition and event argument to the other byte
  // order, each once: per map, a transition reached from several states or parents is
  // converted once. The visited sets live on the heap (container-compatible). Run on a
  // verified image (VaRerezVerifyImage) whose byteOrderFlag is not 1; the flag stays.
  void FixByteOrder(TLKR::TLAllocator* heap) const;
};

// The placement rule of records built in memory: count 0 gives 0 and leaves the cursor;
// otherwise the cursor rises to the alignment (0 means 4), that is the result, and the
// cursor advances by count x (element size raised to the alignment).
tl_uint32 VaRerezImageReserve(tl_uint32& cursor, tl_uint32 elementSize, tl_uint32 count, tl_uint32 alignment);

// The layouts, in registration order: project image, map, state, transition, event,
// expression.
enum VaRerezImageLayout : tl_uint32 {
  kVaRerezProjectImageLayout,
  kVaRerezMapLayout,
  kVaRerezStateLayout,
  kVaRerezTransitionLayout,
  kVaRerezEventLayout,
  kVaRerezExpressionLayout,
  kVaRerezImageLayoutCount,
};
TLSL::TLSerializeLightTypeKey VaRerezImageLayoutKey(VaRerezImageLayout layout);
// Registers the six layouts with the light loader.
void VaRerezRegisterImageLayouts(TLSL::TLSerializeLightArchiver* loader);

}  // namespace VaRerez

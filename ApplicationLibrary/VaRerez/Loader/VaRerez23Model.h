// The VaRerez 2.3 project model: a project as an object graph of reflected classes that
// read and write themselves through the engine's archives (XML or binary alike). A
// project holds state maps; a map holds states and transitions; states and transitions
// hold event lists; conditions and event arguments are expression bytecode. Older
// record versions are read into today's model; writing uses each class's current
// version. The event classes also flatten themselves into run-time event records of a
// project image (measure, then build).
//
// Ownership: the project owns its maps; a map owns its states and the transitions of its
// transitions list; a state owns its three event lists (not its transitions); a
// transition owns its pass events and its condition bytes. A map's initial state, a
// transition's target and a transition-host event's transition refer to objects owned
// elsewhere. Containers live on the allocator given at construction (the default heap
// for the no-argument constructors).
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLSZ {
class TLIArchive;
class TLOArchive;
}  // namespace TLSZ

namespace VaRerez23Loader {

// One expression: bytes the holder owns (freed to the heap that owns the block) and
// their count; empty is null and 0.
struct VaRerezCodeBuffer {
  tl_uint8* code = nullptr;
  tl_uint32 size = 0;
};
// Frees the buffer's bytes and empties it.
void ClearCodeBuffer(VaRerezCodeBuffer& buffer);
// Replaces the buffer's bytes with a copy of size bytes on the heap; false (buffer
// unchanged) when the heap is exhausted.
bool CopyIntoCodeBuffer(VaRerezCodeBuffer& buffer, const tl_uint8* bytes, tl_uint32 size, TLKR::TLAllocator* heap);

class VaRerezMap;
class VaRerezMapState;
class VaRerezTransition;
class VaRerezEventImpl;

typedef TLUT::TLVector<VaRerezMap*> VaRerezMapVector;
typedef TLUT::TLVector<VaRerezMapState*> VaRerezStateVector;
typedef TLUT::TLVector<VaRerezTransition*> VaRerezTransitionVector;
typedef TLUT::TLVector<VaRerezEventImpl*> VaRerezEventVector;
typedef TLUT::TLVector<tl_uint8> VaRerezByteVector;

// The five-slot classes: runtime class, version, the two serialize forms, destructor.
// ReleaseOwned hands every owned object back without destroying it (a failed load
// destroys each object it made on its own).

class VaRerezProject {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 3;
  VaRerezProject();
  explicit VaRerezProject(TLKR::TLAllocator* allocator);
  virtual tl_uint32 GetVersion() const { return kVersion; }
  virtual void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version);
  virtual ~VaRerezProject();
  void ReleaseOwned() { maps.clear(); }

  TLKR::TLAllocator* allocator;
  VaRerezMapVector maps;
  tl_uint32 runtimeWord = 0;
  tl_int8 projectKey[16] = {};
  TLTX::TLString name;
};

class VaRerezMap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 2;
  VaRerezMap();
  explicit VaRerezMap(TLKR::TLAllocator* allocator);
  virtual tl_uint32 GetVersion() const { return kVersion; }
  virtual void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version);
  virtual ~VaRerezMap();
  void ReleaseOwned() {
    states.clear();
    transitions.clear();
  }

  tl_uint32 id = 0;
  VaRerezMapState* initialState = nullptr;
  VaRerezStateVector states;
  VaRerezTransitionVector transitions;
  // Created empty; never filled by the model and never serialised.
  TLUT::TLVector<tl_uint64> lookupTable;
};

class VaRerezMapState {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 3;
  VaRerezMapState();
  explicit VaRerezMapState(TLKR::TLAllocator* allocator);
  virtual tl_uint32 GetVersion() const { return kVersion; }
  virtual void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version);
  virtual ~VaRerezMapState();
  void ReleaseOwned() {
    entryEvents.clear();
    exitEvents.clear();
    whileEvents.clear();
  }

  tl_uint32 id = 0;
  VaRerezTransitionVector transitions;  // not owned
  VaRerezEventVector entryEvents;
  VaRerezEventVector exitEvents;
  VaRerezEventVector whileEvents;
};

class VaRerezTransition {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 3;
  VaRerezTransition();
  explicit VaRerezTransition(TLKR::TLAllocator* allocator);
  virtual tl_uint32 GetVersion() const { return kVersion; }
  virtual void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version);
  virtual ~VaRerezTransition();
  void ReleaseOwned() { passEvents.clear(); }

  VaRerezMapState* targetState = nullptr;
  VaRerezEventVector passEvents;
  VaRerezCodeBuffer condition;
  TLKR::TLAllocator* allocator;
};

class VaRerezEvaluator {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 1;
  VaRerezEvaluator();
  explicit VaRerezEvaluator(TLKR::TLAllocator* allocator);
  virtual tl_uint32 GetVersion() const { return kVersion; }
  virtual void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version);
  virtual ~VaRerezEvaluator();
  void ReleaseOwned() {}

  TLKR::TLAllocator* allocator;
  VaRerezByteVector code;
};

// Registered as "VaRerez::detail::VaRerezCondition".
class VaRerezCondition {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 1;
  VaRerezCondition();
  explicit VaRerezCondition(TLKR::TLAllocator* allocator);
  virtual tl_uint32 GetVersion() const { return kVersion; }
  virtual void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version);
  virtual ~VaRerezCondition();
  void ReleaseOwned() {}

  VaRerezEvaluator evaluator;
};

// The abstract event.
class VaRerezEvent {
 public:
  virtual ~VaRerezEvent() {}
};

class VaRerezEventImpl : public VaRerezEvent {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 1;
  VaRerezEventImpl() {}
  virtual tl_uint32 GetVersion() const { return kVersion; }
  virtual void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version);
  // The space the event's payload needs, added to offset.
  virtual void Measure(tl_uint32& offset) const;
  // Places the payload at the cursor (an offset into the record's block) by the same
  // rule and fills the record; false when the event cannot be built.
  virtual bool Build(tl_uint32& cursor, VaRerez::VaRerezEventRecord& record) const;
  void ReleaseOwned() {}
};

template <tl_uint32 N>
class VaRerezExternalEventT : public VaRerezEventImpl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 2;
  static constexpr tl_uint32 kArgumentCount = N;
  VaRerezExternalEventT() {}
  explicit VaRerezExternalEventT(TLKR::TLAllocator*) {}
  ~VaRerezExternalEventT() override {
    for (VaRerezCodeBuffer& argument : arguments) ClearCodeBuffer(argument);
  }
  tl_uint32 GetVersion() const override { return kVersion; }
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
  void Measure(tl_uint32& offset) const override;
  bool Build(tl_uint32& cursor, VaRerez::VaRerezEventRecord& record) const override;

  tl_uint32 eventId = 0;
  // 1 + the number of argument expressions (the id counts as value 0).
  tl_uint32 valueCount = 1;
  VaRerezCodeBuffer arguments[N];
};

class VaRerezExternalEvent : public VaRerezExternalEventT<6> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  VaRerezExternalEvent() {}
  explicit VaRerezExternalEvent(TLKR::TLAllocator* allocator) : VaRerezExternalEventT<6>(allocator) {}
};

class VaRerezInternalEvent : public VaRerezEventImpl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  VaRerezInternalEvent() {}
  virtual bool InternalQuery(void*, void*) { return false; }
};

class VaRerezSpawnChildEvent : public VaRerezInternalEvent {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
  bool Build(tl_uint32& cursor, VaRerez::VaRerezEventRecord& record) const override;
  tl_uint32 childMapId = 0;
};

class VaRerezKillChildEvent : public VaRerezInternalEvent {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
  bool Build(tl_uint32& cursor, VaRerez::VaRerezEventRecord& record) const override;
  tl_uint32 id = 0;
};

class VaRerezRegisterSetEvent : public VaRerezInternalEvent {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  VaRerezRegisterSetEvent();
  explicit VaRerezRegisterSetEvent(TLKR::TLAllocator* allocator);
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
  void Measure(tl_uint32& offset) const override;
  bool Build(tl_uint32& cursor, VaRerez::VaRerezEventRecord& record) const override;
  VaRerezEvaluator registerIndex;
  VaRerezEvaluator value;
};

class VaRerezTransitionHostEvent : public VaRerezEventImpl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void _Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
  VaRerezTransition* transition = nullptr;  // not owned
};

}  // namespace VaRerez23Loader

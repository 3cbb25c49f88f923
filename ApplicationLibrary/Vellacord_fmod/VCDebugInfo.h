// The sound library's debug snapshot: cue, emitter, listener, mixer, bank and category
// parts that the game's sound debug page reads, and the debug control the manager base
// carries. Nothing in this system fills the record arrays: they start empty and are
// cleared at destruction; the one static snapshot keeps its construction values.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLVC {

class IVCEmitter;

// One cue's line of the snapshot.
struct VCDebugInfoCueRecord {
  virtual ~VCDebugInfoCueRecord() {}
  void SetName(const char* name);  // at most 255 bytes and the terminator
  void SetState(tl_uint32 state) { state_ = state; }
  void SetStarted(bool started) { started_ = started ? 1 : 0; }
  void SetLooping(bool looping) { looping_ = looping ? 1 : 0; }
  void SetId(tl_uint32 id) { id_ = id; }
  void SetEmitter(const IVCEmitter* emitter) { emitter_ = emitter; }
  bool IsStarted() const { return started_ != 0; }
  const char* GetName() const { return name_; }

 private:
  char name_[256] = {};
  tl_uint32 state_ = 0;
  tl_uint8 started_ = 0;
  tl_uint8 looping_ = 0;
  tl_uint32 id_ = 0;
  const IVCEmitter* emitter_ = nullptr;
};

// One emitter's line of the snapshot.
struct VCDebugInfoEmitterRecord {
  virtual ~VCDebugInfoEmitterRecord() {}
  void SetPosition(const Point3& position) { position_ = position; }
  void SetFlag(tl_uint8 flag) { flag_ = flag; }
  const Point3& GetPosition() const { return position_; }
  tl_uint8 GetFlag() const { return flag_; }

 private:
  Point3 position_ = {0, 0, 0};
  tl_uint8 flag_ = 0;
};

// An owned array of records with its capacity and count. The records come from the
// sound library's debug heap and go back to the heap that owns them.
template <class Record>
class VCDebugRecordTable {
 public:
  VCDebugRecordTable() {}
  VCDebugRecordTable(const VCDebugRecordTable&) = delete;
  VCDebugRecordTable& operator=(const VCDebugRecordTable&) = delete;
  virtual ~VCDebugRecordTable() { Clear(); }
  // Replaces the records with n fresh ones (capacity and count n); false when they
  // cannot be allocated (the table is then empty).
  bool Allocate(tl_uint32 n);
  // Destroys every record, frees the array; capacity and count 0.
  void Clear();
  tl_uint32 GetCapacity() const { return capacity_; }
  tl_uint32 GetCount() const { return count_; }
  Record* GetRecords() const { return records_; }

 private:
  tl_uint32 capacity_ = 0;
  tl_uint32 count_ = 0;
  Record* records_ = nullptr;
};

class VCDebugInfoCueMng : public VCDebugRecordTable<VCDebugInfoCueRecord> {
 public:
  tl_uint32 CountStarted() const;
};
class VCDebugInfoEmitterMng : public VCDebugRecordTable<VCDebugInfoEmitterRecord> {};

// The records of the other parts: nothing in this system describes them.
struct VCDebugInfoMixerRecord {
  virtual ~VCDebugInfoMixerRecord() {}
};
struct VCDebugInfoBankRecord {
  virtual ~VCDebugInfoBankRecord() {}
};
struct VCDebugInfoCategoryRecord {
  virtual ~VCDebugInfoCategoryRecord() {}
};
class VCDebugInfoMixerMng : public VCDebugRecordTable<VCDebugInfoMixerRecord> {};
class VCDebugInfoBankMng : public VCDebugRecordTable<VCDebugInfoBankRecord> {};
class VCDebugInfoCategoryMng : public VCDebugRecordTable<VCDebugInfoCategoryRecord> {};

// A listener's line: three vectors, zero at construction.
struct VCDebugInfoListener {
  virtual ~VCDebugInfoListener() {}
  Point3 position = {0, 0, 0};
  Point3 forward = {0, 0, 0};
  Point3 up = {0, 0, 0};
};

class VCDebugInfo {
 public:
  VCDebugInfo() {}
  VCDebugInfo(const VCDebugInfo&) = delete;
  VCDebugInfo& operator=(const VCDebugInfo&) = delete;
  virtual ~VCDebugInfo() {}

  VCDebugInfoCueMng& GetCues() { return cues_; }
  VCDebugInfoEmitterMng& GetEmitters() { return emitters_; }
  const VCDebugInfoListener& GetListener(tl_uint32 i) const { return listeners_[i & 3]; }
  VCDebugInfoMixerMng& GetMixers() { return mixers_; }
  VCDebugInfoBankMng& GetBanks() { return banks_; }
  VCDebugInfoCategoryMng& GetCategories() { return categories_; }
  // The read-outs the game's page shows: three integers, a float, an integer, two
  // floats (all 0) and the integer 6.
  tl_int32 GetValue0() const { return value0_; }
  tl_int32 GetValue1() const { return value1_; }
  tl_int32 GetValue2() const { return value2_; }
  tl_float32 GetFloat0() const { return float0_; }
  tl_int32 GetValue3() const { return value3_; }
  tl_float32 GetFloat1() const { return float1_; }
  tl_float32 GetFloat2() const { return float2_; }
  tl_int32 GetValue4() const { return value4_; }

 private:
  VCDebugInfoCueMng cues_;
  tl_int32 value0_ = 0, value1_ = 0, value2_ = 0;
  tl_float32 float0_ = 0;
  tl_int32 value3_ = 0;
  tl_float32 float1_ = 0, float2_ = 0;
  tl_int32 value4_ = 6;
  VCDebugInfoListener listeners_[4];
  VCDebugInfoEmitterMng emitters_;
  VCDebugInfoMixerMng mixers_;
  VCDebugInfoBankMng banks_;
  VCDebugInfoCategoryMng categories_;
};

// The program's one snapshot.
VCDebugInfo& VCGetDebugInfo();
// Asks the library to fill the snapshot: in this system it is left as it is (false).
bool VCFillDebugInfo(VCDebugInfo& info);

// The manager base's debug control: a value and the owned objects of the debug
// facilities (nothing adds any here), destroyed last to first.
class VCDebugControl {
 public:
  class Object {
   public:
    virtual ~Object() {}
  };
  // The objects' vector lives on the debug heap, which must be able to hold containers.
  explicit VCDebugControl(TLKR::TLAllocator* heap);
  VCDebugControl(const VCDebugControl&) = delete;
  VCDebugControl& operator=(const VCDebugControl&) = delete;
  virtual ~VCDebugControl();
  tl_uint32 GetObjectCount() const { return static_cast<tl_uint32>(objects_.size()); }
  tl_int32 GetValue() const { return value_; }

 private:
  tl_int32 value_ = 0;
  TLUT::TLVector<Object*> objects_;
};

}  // namespace TLVC

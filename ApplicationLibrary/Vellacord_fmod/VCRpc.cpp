/*
 * Checks an RPC image, turns its records into live variables and curves, and evaluates curves into
 * parameter levels. VCFmodGlobalSetting owns the image and the variable array; variables and
 * curves keep only a pointer to the image plus an offset, so they are valid just as long as that
 * image. LoadRPC runs VCCheckRpcImage first, because the later readers do no bounds checks of
 * their own. VCRPCManager then builds curve groups from the same image. In an update, Set marks a
 * variable changed, VCRPCParameter::Update recomputes from it, and ClearChanged ends the cycle.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCRpc.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLVC {

namespace {

// The readers copy bytes because an offset in the image need not be aligned for the type. They
// check nothing: p + at must already be known to lie inside the image.
tl_uint32 U32(const tl_uint8* p, tl_uint32 at) {
  tl_uint32 v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
tl_uint16 U16(const tl_uint8* p, tl_uint32 at) {
  tl_uint16 v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
tl_float32 F32(const tl_uint8* p, tl_uint32 at) {
  tl_float32 v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// The image's bounds for the checks.
struct Span {
  const tl_uint8* bytes;
  tl_uint32 size;
  // count records of stride bytes at offset lie inside the image (offset 0 only for none).
  bool Holds(tl_uint32 offset, tl_uint64 count, tl_uint64 stride) const {
    if (count == 0) return true;
    // 64-bit arithmetic keeps a huge count from wrapping around into range. In a 100-byte image,
    // one 16-byte record at offset 90 would end at 106 and is refused.
    return offset != 0 && static_cast<tl_uint64>(offset) + count * stride <= size;
  }
  // A name offset: 0 (none) or a text terminated inside the image.
  bool Name(tl_uint32 offset) const {
    if (offset == 0) return true;
    if (offset >= size) return false;
    // The search stops at the image's end, so a later strcmp on an accepted name cannot run past
    // it.
    return std::memchr(bytes + offset, 0, size - offset) != nullptr;
  }
};

}  // namespace

// Works from the outside in: a block is proved to lie inside the image before its counts and
// offsets are read, and those are proved before the records they lead to. Null means success, so a
// caller treats a non-null answer as refusal.
const char* VCCheckRpcImage(const void* image, tl_uint32 size) {
  if (!image) return "no image";
  const Span s{static_cast<const tl_uint8*>(image), size};
  if (size < kVCRpcHeaderSize) return "shorter than its header";
  if (U32(s.bytes, 0) != kVCRpcMagic) return "wrong magic";
  if (U32(s.bytes, 4) != kVCRpcVersion) return "wrong version";
  tl_uint32 variableCount = 0;
  if (const tl_uint32 vb = U32(s.bytes, 8)) {
    if (!s.Holds(vb, 1, 16)) return "variable block outside the image";
    variableCount = U32(s.bytes, vb);
    const tl_uint32 secondCount = U32(s.bytes, vb + 4);
    const tl_uint32 records = U32(s.bytes, vb + 8), second = U32(s.bytes, vb + 12);
    // Ids are 16-bit record indexes and 0xFFFF is kept for "no variable"; 65535 variables use ids
    // 0 to 65534.
    if (variableCount > 0xFFFF) return "too many variables";
    if (!s.Holds(records, variableCount, kVCRpcVariableRecordSize)) return "variable records outside the image";
    if (!s.Holds(second, secondCount, kVCRpcVariableRecordSize)) return "second records outside the image";
    for (tl_uint32 i = 0; i < variableCount; ++i)
      if (!s.Name(U32(s.bytes, records + i * kVCRpcVariableRecordSize + 16))) return "variable name outside the image";
    for (tl_uint32 i = 0; i < secondCount; ++i)
      if (!s.Name(U32(s.bytes, second + i * kVCRpcVariableRecordSize + 16))) return "second name outside the image";
  }
  if (const tl_uint32 cb = U32(s.bytes, 12)) {
    if (!s.Holds(cb, 1, 8)) return "curve block outside the image";
    const tl_uint32 groups = U32(s.bytes, cb), groupArray = U32(s.bytes, cb + 4);
    if (!s.Holds(groupArray, groups, 8)) return "curve groups outside the image";
    for (tl_uint32 g = 0; g < groups; ++g) {
      const tl_uint32 curves = U32(s.bytes, groupArray + g * 8), curveArray = U32(s.bytes, groupArray + g * 8 + 4);
      if (!s.Holds(curveArray, curves, kVCRpcCurveSize)) return "curves outside the image";
      for (tl_uint32 c = 0; c < curves; ++c) {
        const tl_uint32 at = curveArray + c * kVCRpcCurveSize;
        // Without a variable block the count is 0, so an image holding any curve is then refused.
        if (U16(s.bytes, at) >= variableCount) return "curve names no variable";
        if (!s.Holds(U32(s.bytes, at + 8), U32(s.bytes, at + 4), kVCRpcPointSize)) return "points outside the image";
      }
    }
  }
  if (const tl_uint32 tb = U32(s.bytes, 16)) {
    if (!s.Holds(tb, 1, 8)) return "third block outside the image";
    const tl_uint32 inner = U32(s.bytes, tb + 4);
    if (inner != 0 && inner >= size) return "third block's offset outside the image";
  }
  return nullptr;
}

// ---- variables ----

VCRPCVariable::VCRPCVariable(const tl_uint8* image, tl_uint32 record, tl_uint16 id)
    : image_(image), record_(record), id_(id), value_(F32(image, record + 4)) {}

tl_float32 VCRPCVariable::GetDefault() const { return F32(image_, record_ + 4); }
tl_float32 VCRPCVariable::GetMinimum() const { return F32(image_, record_ + 8); }
tl_float32 VCRPCVariable::GetMaximum() const { return F32(image_, record_ + 12); }

const char* VCRPCVariable::GetName() const {
  const tl_uint32 at = U32(image_, record_ + 16);
  return at ? reinterpret_cast<const char*>(image_ + at) : nullptr;
}

// With a range of 0 to 1 and a current value of 1, setting 5 stores 1 again yet still marks the
// variable changed, since the comparison is made before clamping.
void VCRPCVariable::Set(tl_float32 value) {
  if (value == value_) return;
  const tl_float32 minimum = GetMinimum(), maximum = GetMaximum();
  if (minimum > value)
    value_ = minimum;
  else if (value > maximum)
    value_ = maximum;
  else
    value_ = value;
  changed_ = 1;
}

// ---- curves ----

tl_uint16 VCRPCCurve::GetVariableId() const { return U16(image_, offset_); }
tl_uint8 VCRPCCurve::GetKind() const { return image_[offset_ + 3]; }
tl_uint32 VCRPCCurve::GetPointCount() const { return U32(image_, offset_ + 4); }
// The index must be below GetPointCount. Point i starts i * 8 bytes into the point array, with its
// level 4 bytes after its x.
tl_float32 VCRPCCurve::GetPointX(tl_uint32 i) const { return F32(image_, U32(image_, offset_ + 8) + i * 8); }
tl_float32 VCRPCCurve::GetPointLevel(tl_uint32 i) const { return F32(image_, U32(image_, offset_ + 8) + i * 8 + 4); }

// Takes the first segment whose end is not below x, which relies on ascending x. For points (0, 0)
// and (10, 1), x = 2.5 gives t = 0.25 and level 0.25; x = -10 gives t = -1 and level -1, as the
// result is not clamped. A single point skips the loop and its level holds everywhere.
tl_float32 Evaluate(const VCRPCCurve& curve, tl_float32 x) {
  const tl_uint32 n = curve.GetPointCount();
  if (n == 0) return 1.0f;
  for (tl_uint32 i = 0; i + 1 < n; ++i) {
    const tl_float32 x1 = curve.GetPointX(i + 1);
    if (x > x1) continue;
    const tl_float32 x0 = curve.GetPointX(i);
    const tl_float32 y0 = curve.GetPointLevel(i), y1 = curve.GetPointLevel(i + 1);
    // A step (two points at one x) has no width to divide by: its end level holds.
    if (x1 == x0) return y1;
    const tl_float64 t = (static_cast<tl_float64>(x) - x0) / (static_cast<tl_float64>(x1) - x0);
    return static_cast<tl_float32>(y0 * (1.0 - t) + t * y1);
  }
  return curve.GetPointLevel(n - 1);
}

tl_float32 Evaluate(const VCRPCCurve& curve, const VCRPCVariable& variable) {
  return Evaluate(curve, variable.GetValue());
}

// ---- global setting ----

VCFmodGlobalSetting::VCFmodGlobalSetting() {}

VCFmodGlobalSetting::~VCFmodGlobalSetting() {
  FreeVariables(variables_, variableCount_);
  TLDeallocate(image_);
}

// The objects were built by placement new in one raw block, so each destructor is called by hand
// before the block is released.
void VCFmodGlobalSetting::FreeVariables(VCRPCVariable* variables, tl_uint32 count) {
  if (!variables) return;
  for (tl_uint32 i = 0; i < count; ++i) variables[i].~VCRPCVariable();
  TLDeallocate(variables);
}

// A non-null image belongs to this call whatever the answer: it is kept on success and freed on
// failure, so the caller must not free it or use it after a false.
bool VCFmodGlobalSetting::LoadRPC(void* image, tl_uint32 size) {
  if (!image) return false;
  if (VCCheckRpcImage(image, size)) {
    TLDeallocate(image);
    return false;
  }
  const tl_uint8* bytes = static_cast<const tl_uint8*>(image);
  const tl_uint32 vb = U32(bytes, 8);
  const tl_uint32 count = vb ? U32(bytes, vb) : 0;
  const tl_uint32 records = vb ? U32(bytes, vb + 8) : 0;
  VCRPCVariable* fresh = nullptr;
  if (count) {
    fresh = static_cast<VCRPCVariable*>(
        TLAllocate(count * sizeof(VCRPCVariable), alignof(VCRPCVariable), VCRuntime::GetInstance()->GetGeneralHeap()));
    if (!fresh) {
      TLDeallocate(image);
      return false;
    }
    // The id is the record's index, the same numbering that the image check held the curves'
    // variable ids against.
    for (tl_uint32 i = 0; i < count; ++i)
      ::new (&fresh[i]) VCRPCVariable(bytes, records + i * kVCRpcVariableRecordSize, static_cast<tl_uint16>(i));
  }
  // Everything that can fail is done by now, so the old state is given up only for a complete new
  // one. The swap ends the life of pointers from GetVariable and of curves built on the old image.
  TLScopedLock guard(lock_);
  FreeVariables(variables_, variableCount_);
  TLDeallocate(image_);
  variables_ = fresh;
  variableCount_ = count;
  image_ = static_cast<tl_uint8*>(image);
  imageSize_ = size;
  return true;
}

tl_uint32 VCFmodGlobalSetting::GetCurveBlock() const { return image_ ? U32(image_, 12) : 0; }

// Searches in record order, so the first of two equal names wins; records without a name are
// passed over.
tl_uint16 VCFmodGlobalSetting::FindVariableId(const char* name) {
  if (!name) return kVCRpcNoVariable;
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < variableCount_; ++i) {
    const char* own = variables_[i].GetName();
    if (own && std::strcmp(own, name) == 0) return variables_[i].GetId();
  }
  return kVCRpcNoVariable;
}

void VCFmodGlobalSetting::SetVariable(tl_uint16 id, tl_float32 value) {
  if (id == kVCRpcNoVariable) return;
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < variableCount_; ++i)
    if (variables_[i].GetId() == id) variables_[i].Set(value);
}

// The lock covers the search alone. The returned pointer leads into the array that the next
// successful LoadRPC frees.
VCRPCVariable* VCFmodGlobalSetting::GetVariable(tl_uint16 id) {
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < variableCount_; ++i)
    if (variables_[i].GetId() == id) return &variables_[i];
  return nullptr;
}

// Has to run after the parameters have updated: a flag cleared earlier would leave them at their
// old level.
void VCFmodGlobalSetting::ClearChanged() {
  for (tl_uint32 i = 0; i < variableCount_; ++i) variables_[i].ClearChanged();
}

// ---- RPC manager ----

VCRPCManager::VCRPCManager(TLKR::TLAllocator* heap)
    : heap_(heap), groups_(TLKR::TLStdAllocator<CurveGroup*>(heap)) {}

VCRPCManager::~VCRPCManager() { Clear(); }

void VCRPCManager::Clear() {
  for (CurveGroup* group : groups_) TLDeleteToHeap(group, heap_);
  groups_.clear();
}

// Groups are appended, so a second load continues the numbering after the first. An offset of 0
// means the image has no curves and counts as success. After a failure the groups made so far stay
// in the list until Clear or the destructor.
bool VCRPCManager::LoadCurves(const tl_uint8* image, tl_uint32 curveBlock) {
  if (!image || curveBlock == 0) return true;
  const tl_uint32 count = U32(image, curveBlock), array = U32(image, curveBlock + 4);
  bool allocated = true;
  const bool ran = TLKR::TLAllocationTransaction::Run([&] {
    // Room for every pointer is reserved up front, so that push_back below need not allocate while
    // a new group is not yet in the list.
    groups_.reserve(groups_.size() + count);
    for (tl_uint32 g = 0; g < count; ++g) {
      const tl_uint32 curves = U32(image, array + g * 8), curveArray = U32(image, array + g * 8 + 4);
      void* block = TLAllocate(sizeof(CurveGroup), alignof(CurveGroup), heap_);
      if (!block) {
        allocated = false;
        return;
      }
      CurveGroup* group = ::new (block) CurveGroup(TLKR::TLStdAllocator<VCRPCCurve>(heap_));
      // Listed before it is filled: if reserving its curves fails, Clear still finds the group and
      // frees it.
      groups_.push_back(group);
      group->reserve(curves);
      for (tl_uint32 c = 0; c < curves; ++c) group->push_back(VCRPCCurve(image, curveArray + c * kVCRpcCurveSize));
    }
  });
  // The return inside the lambda leaves only the lambda, so a null block is reported through
  // allocated and combined with the transaction's own answer.
  return ran && allocated;
}

const VCRPCManager::CurveGroup* VCRPCManager::GetCurveGroup(tl_uint32 index) const {
  return index < groups_.size() ? groups_[index] : nullptr;
}

// ---- parameters ----

bool VCParameter::Update(tl_int32) { return false; }
bool VCParameter::IsBoundTo(const VCRPCVariable*) const { return false; }

// The level is computed at construction, so GetValue is right before the first Update. Both
// pointers are borrowed and must outlive the parameter.
VCRPCParameter::VCRPCParameter(const VCRPCCurve* curve, const VCRPCVariable* variable)
    : VCParameter(Evaluate(*curve, *variable)), curve_(curve), variable_(variable) {}

bool VCRPCParameter::Update(tl_int32) {
  // The flag is read and not cleared, so several parameters bound to one variable all see the same
  // change.
  if (!variable_->IsChanged()) return false;
  value_ = Evaluate(*curve_, *variable_);
  return true;
}

tl_int32 VCRPCParameter::GetCurveKind() const { return curve_->GetKind(); }

}  // namespace TLVC

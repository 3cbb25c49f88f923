// RPC variables, curves and level parameters.
//
// RPC variables are the sound library's global named controls: a default, a range and
// a current value; a change marks the variable changed for the current sound-manager
// update. Curves map a variable's value to a level by piecewise-linear interpolation;
// level parameters are what the mixer buses read: a fixed number or a curve applied to
// a variable. Variables and curves come from an ".rpc" image, kept as loaded and read
// through offsets (all little-endian):
//
//   header   0 magic 0x56434652 (bytes R F C V), 4 version 0x00010000,
//            8 variable block, 12 curve block, 16 third block (offsets; 0 = none)
//   variable block  0 variable count, 4 second-record count, 8 variable records,
//            12 second records (20 bytes each)
//   variable record 0 unused, 4 default, 8 minimum, 12 maximum (floats), 16 name offset
//   curve block     0 group count, 4 group array (8 bytes each: curve count, curves)
//   curve           0 variable id (16-bit), 2 unused, 3 kind, 4 point count, 8 points
//                   (8 bytes each: x, level; ascending x)
//   third block     0 unused, 4 an offset
//
// An image is checked whole before it is used: every offset and array inside the
// image, every name terminated inside it, every curve's variable id below the count.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLVC {

constexpr tl_uint32 kVCRpcMagic = 0x56434652;
constexpr tl_uint32 kVCRpcVersion = 0x00010000;
constexpr tl_uint32 kVCRpcHeaderSize = 20;
constexpr tl_uint32 kVCRpcVariableRecordSize = 20;
constexpr tl_uint32 kVCRpcCurveSize = 12;
constexpr tl_uint32 kVCRpcPointSize = 8;
constexpr tl_uint16 kVCRpcNoVariable = 0xFFFF;

// Why an image was refused; null when it is sound.
const char* VCCheckRpcImage(const void* image, tl_uint32 size);

class VCRPCVariable {
 public:
  VCRPCVariable(const tl_uint8* image, tl_uint32 record, tl_uint16 id);
  virtual ~VCRPCVariable() {}

  tl_uint16 GetId() const { return id_; }
  tl_float32 GetValue() const { return value_; }
  bool IsChanged() const { return changed_ != 0; }
  void ClearChanged() { changed_ = 0; }
  tl_float32 GetDefault() const;
  tl_float32 GetMinimum() const;
  tl_float32 GetMaximum() const;
  // The name inside the image; null when the record has none.
  const char* GetName() const;
  // Nothing for the current value; otherwise the value clamped to the range, marked changed.
  void Set(tl_float32 value);

 private:
  const tl_uint8* image_;
  tl_uint32 record_;
  tl_uint16 id_;
  tl_float32 value_;
  tl_uint8 changed_ = 1;
};

// One curve of a loaded image.
class VCRPCCurve {
 public:
  VCRPCCurve(const tl_uint8* image, tl_uint32 offset) : image_(image), offset_(offset) {}
  tl_uint16 GetVariableId() const;
  tl_uint8 GetKind() const;
  tl_uint32 GetPointCount() const;
  tl_float32 GetPointX(tl_uint32 i) const;
  tl_float32 GetPointLevel(tl_uint32 i) const;

 private:
  const tl_uint8* image_;
  tl_uint32 offset_;
};

// The curve's level at the variable's value: 1.0 without points; inside a segment (a
// value equal to a point's x belongs to the segment that ends there) the interpolated
// level, computed in double precision; above every point the last level; below the
// first point the first segment extended.
tl_float32 Evaluate(const VCRPCCurve& curve, const VCRPCVariable& variable);
tl_float32 Evaluate(const VCRPCCurve& curve, tl_float32 x);

class VCFmodGlobalSetting {
 public:
  VCFmodGlobalSetting();
  VCFmodGlobalSetting(const VCFmodGlobalSetting&) = delete;
  VCFmodGlobalSetting& operator=(const VCFmodGlobalSetting&) = delete;
  virtual ~VCFmodGlobalSetting();

  // Takes ownership of the image (a block of an engine heap). A sound image replaces
  // the variables and the image held so far; a damaged one is freed and everything
  // stays as it was.
  bool LoadRPC(void* image, tl_uint32 size);
  tl_uint16 FindVariableId(const char* name);
  // Every variable with that id is set; nothing for id 0xFFFF.
  void SetVariable(tl_uint16 id, tl_float32 value);
  VCRPCVariable* GetVariable(tl_uint16 id);
  tl_uint32 GetVariableCount() const { return variableCount_; }
  // Clears every changed flag (the sound thread, at the end of each update).
  void ClearChanged();

  const tl_uint8* GetImage() const { return image_; }
  tl_uint32 GetImageSize() const { return imageSize_; }
  // The curve block's offset in the image (0 when none).
  tl_uint32 GetCurveBlock() const;

 private:
  void FreeVariables(VCRPCVariable* variables, tl_uint32 count);

  tl_int16 valueA_ = -1;
  tl_int16 valueB_ = -1;
  VCRPCVariable* variables_ = nullptr;
  tl_uint32 variableCount_ = 0;
  tl_uint8* image_ = nullptr;
  tl_uint32 imageSize_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

class VCRPCManager {
 public:
  typedef std::vector<VCRPCCurve, TLKR::TLStdAllocator<VCRPCCurve>> CurveGroup;

  explicit VCRPCManager(TLKR::TLAllocator* heap);
  virtual ~VCRPCManager();

  // Appends one group per group record of the image's curve block (the image was
  // checked by the global setting that owns it). False when an allocation failed.
  bool LoadCurves(const tl_uint8* image, tl_uint32 curveBlock);
  // Forgets every group (their image is about to be replaced).
  void Clear();
  const CurveGroup* GetCurveGroup(tl_uint32 index) const;
  tl_uint32 GetGroupCount() const { return static_cast<tl_uint32>(groups_.size()); }

 private:
  TLKR::TLAllocator* heap_;
  std::vector<CurveGroup*, TLKR::TLStdAllocator<CurveGroup*>> groups_;
};

class VCParameter {
 public:
  explicit VCParameter(tl_float32 value = 0.0f) : value_(value) {}
  virtual ~VCParameter() {}
  virtual bool Update(tl_int32 ignored);
  virtual tl_float32 GetValue() const { return value_; }
  virtual tl_int32 GetCurveKind() const { return 0; }
  virtual bool IsBoundTo(const VCRPCVariable* variable) const;

 protected:
  tl_float32 value_;
};

class VCFixedParameter : public VCParameter {
 public:
  explicit VCFixedParameter(tl_float32 value) : VCParameter(value) {}
};

class VCRPCParameter : public VCParameter {
 public:
  VCRPCParameter(const VCRPCCurve* curve, const VCRPCVariable* variable);
  // While the variable is marked changed: value = the curve at its value, true.
  bool Update(tl_int32 ignored) override;
  tl_int32 GetCurveKind() const override;
  bool IsBoundTo(const VCRPCVariable* variable) const override { return variable == variable_; }

 private:
  const VCRPCCurve* curve_;
  const VCRPCVariable* variable_;
};

}  // namespace TLVC

// Mapping contexts: one rule of a mapper each. A context names its target (a virtual
// bit or virtual analog), one or two sources (physical key codes or physical analog
// indexes) and the parameters of the conversion. Five kinds, by the nature of source
// and target: analog to analog, analog to digital, digital to digital, digital to
// analog, and two analogs to digital.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLUI {

class TLUserInputMappingContext {
 public:
  virtual ~TLUserInputMappingContext() {}
  virtual bool IsSourceAnalog() const = 0;
  virtual bool IsTargetAnalog() const = 0;
  virtual tl_int32 GetSource(tl_int32 index) const = 0;
  virtual tl_int32 GetSourceCount() const = 0;
  virtual tl_int32 GetRequiredModifiers() const = 0;
  virtual tl_int32 GetExcludedModifiers() const = 0;
  virtual tl_int32 GetFlags() const = 0;
  virtual tl_int32 GetTarget() const = 0;
};

}  // namespace TLUI

namespace TLUID {

// Bit 0 of a digital-source context's flags: the rule decides at the press and keeps
// its decision while the key stays down.
constexpr tl_int32 kMappingLatch = 1;

class TLUserInputMappingContextImpl : public TLUI::TLUserInputMappingContext {};

class A2AMappingContext : public TLUserInputMappingContextImpl {
 public:
  bool IsSourceAnalog() const override { return true; }
  bool IsTargetAnalog() const override { return true; }
  tl_int32 GetSource(tl_int32) const override { return source; }
  tl_int32 GetSourceCount() const override { return 1; }
  tl_int32 GetRequiredModifiers() const override { return 0; }
  tl_int32 GetExcludedModifiers() const override { return 0; }
  tl_int32 GetFlags() const override { return 0; }
  tl_int32 GetTarget() const override { return target; }

  tl_int32 target = -1;  // virtual analog
  tl_int32 source = -1;  // physical analog
};

class A2DMappingContext : public TLUserInputMappingContextImpl {
 public:
  bool IsSourceAnalog() const override { return true; }
  bool IsTargetAnalog() const override { return false; }
  tl_int32 GetSource(tl_int32) const override { return source_; }
  tl_int32 GetSourceCount() const override { return 1; }
  tl_int32 GetRequiredModifiers() const override { return 0; }
  tl_int32 GetExcludedModifiers() const override { return 0; }
  tl_int32 GetFlags() const override { return 0; }
  tl_int32 GetTarget() const override { return target_; }

  float GetLow() const { return low_; }
  float GetHigh() const { return high_; }
  void Set(tl_int32 target, tl_int32 source, float low, float high) {
    target_ = target;
    source_ = source;
    low_ = low;
    high_ = high;
  }

 private:
  tl_int32 target_ = -1;  // virtual bit
  tl_int32 source_ = -1;  // physical analog
  float low_ = 0.0f;
  float high_ = 0.0f;
};

class D2DMappingContext : public TLUserInputMappingContextImpl {
 public:
  bool IsSourceAnalog() const override { return false; }
  bool IsTargetAnalog() const override { return false; }
  tl_int32 GetSource(tl_int32) const override { return source_; }
  tl_int32 GetSourceCount() const override { return 1; }
  tl_int32 GetRequiredModifiers() const override { return required_; }
  tl_int32 GetExcludedModifiers() const override { return excluded_; }
  tl_int32 GetFlags() const override { return flags_; }
  tl_int32 GetTarget() const override { return target_; }

  void Set(tl_int32 target, tl_int32 source, tl_int32 required, tl_int32 excluded, tl_int32 flags) {
    target_ = target;
    source_ = source;
    required_ = required;
    excluded_ = excluded;
    flags_ = flags;
  }

 private:
  tl_int32 target_ = -1;  // virtual bit
  tl_int32 source_ = -1;  // physical key
  tl_int32 required_ = 0;
  tl_int32 excluded_ = 0;
  tl_int32 flags_ = 0;
};

class D2AMappingContext : public TLUserInputMappingContextImpl {
 public:
  bool IsSourceAnalog() const override { return false; }
  bool IsTargetAnalog() const override { return true; }
  tl_int32 GetSource(tl_int32) const override { return source_; }
  tl_int32 GetSourceCount() const override { return 1; }
  tl_int32 GetRequiredModifiers() const override { return required_; }
  tl_int32 GetExcludedModifiers() const override { return excluded_; }
  tl_int32 GetFlags() const override { return flags_; }
  tl_int32 GetTarget() const override { return target_; }

  float GetValue() const { return value_; }
  void Set(tl_int32 target, tl_int32 source, float value, tl_int32 required, tl_int32 excluded, tl_int32 flags) {
    target_ = target;
    source_ = source;
    value_ = value;
    required_ = required;
    excluded_ = excluded;
    flags_ = flags;
  }

 private:
  tl_int32 target_ = -1;  // virtual analog
  tl_int32 source_ = -1;  // physical key
  float value_ = 0.0f;
  tl_int32 required_ = 0;
  tl_int32 excluded_ = 0;
  tl_int32 flags_ = 0;
};

class AA2DMappingContext : public TLUserInputMappingContextImpl {
 public:
  bool IsSourceAnalog() const override { return true; }
  bool IsTargetAnalog() const override { return false; }
  // Index 0 or 1; any other index answers -1.
  tl_int32 GetSource(tl_int32 index) const override { return index == 0 || index == 1 ? sources_[index] : -1; }
  tl_int32 GetSourceCount() const override { return 2; }
  tl_int32 GetRequiredModifiers() const override { return 0; }
  tl_int32 GetExcludedModifiers() const override { return 0; }
  tl_int32 GetFlags() const override { return 0; }
  tl_int32 GetTarget() const override { return target_; }

  float GetLowOf(tl_int32 index) const { return index == 0 || index == 1 ? low_[index] : 0.0f; }
  float GetHighOf(tl_int32 index) const { return index == 0 || index == 1 ? high_[index] : 0.0f; }
  void Set(tl_int32 target, tl_int32 source0, tl_int32 source1, float low0, float high0, float low1, float high1) {
    target_ = target;
    sources_[0] = source0;
    sources_[1] = source1;
    low_[0] = low0;
    high_[0] = high0;
    low_[1] = low1;
    high_[1] = high1;
  }

 private:
  tl_int32 target_ = -1;  // virtual bit
  tl_int32 sources_[2] = {-1, -1};
  float low_[2] = {0.0f, 0.0f};
  float high_[2] = {0.0f, 0.0f};
};

}  // namespace TLUID

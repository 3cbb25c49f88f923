// Log conditions: a yes or no for one event. FilterByID tests the event's level number
// against a set of ids (id mode) or against inclusive bounds (range mode).
#pragma once

#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLLG {

struct TLLoggingEvent;

class TLAppender;

class TLLogCondition {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  virtual bool Check(const TLLoggingEvent& event) = 0;
  virtual ~TLLogCondition() {}
  // The conditional appender that owns the condition (null while none does): one
  // owner at a time, so that a condition is destroyed once.
  TLAppender* GetOwner() const { return owner_; }
  void SetOwner(TLAppender* owner) { owner_ = owner; }

 private:
  TLAppender* owner_ = nullptr;
};

namespace Condition {

class FilterByID final : public TLLogCondition {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FilterByID();
  bool Check(const TLLoggingEvent& event) override;
  // Back to id mode (both bounds forgotten), then inserts the id.
  void AddId(tl_uint32 id);
  void RemoveId(tl_uint32 id);
  void ClearId();
  void SetUpper(tl_uint32 upper);
  void SetLower(tl_uint32 lower);

 private:
  std::set<tl_uint32, std::less<tl_uint32>, TLKR::TLStdAllocator<tl_uint32>> ids_;
  tl_uint32 upper_ = 0;
  tl_uint32 lower_ = 0;
  bool hasUpper_ = false;
  bool hasLower_ = false;
};

}  // namespace Condition
}  // namespace TLLG

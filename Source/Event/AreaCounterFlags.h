// The event flags the area counters of the GameAreaParam rows live in: the flag store's
// bit fields of its current bank (no built-in block list). A boss kill's humanity drop
// counts up there, so the counts and levels are saved with the flags.
//
// Main thread only.
#pragma once

#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

class ZarnEventFlagManImp;

class AreaCounterFlags : public SoloEventFlags {
 public:
  // Over the store (nothing is read or written without one, or while it is not ready).
  explicit AreaCounterFlags(ZarnEventFlagManImp* store) : store_(store) {}
  tl_uint32 GetEventFlagBits(tl_int32 flag, tl_int32 width) override;
  void SetEventFlagBits(tl_int32 flag, tl_int32 width, tl_uint32 value) override;
  // The store keeps no log of changed flag blocks (it is saved whole), so nothing is
  // reported.
  bool IsTrackingChanges() override { return false; }
  void* GetFlagSlot(tl_int32 flag) override;
  void ReportChangedBlock(tl_int32 flagInBlock, tl_int32 count, void* slot) override {
    (void)flagInBlock, (void)count, (void)slot;
  }

 private:
  ZarnEventFlagManImp* store_;
};

}  // namespace NS_ZARN

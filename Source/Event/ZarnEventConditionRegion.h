// The event scripts' region conditions. ZarnEventConditionRegion watches one character
// against one region of the observer's region table: inside on every test (In), the test
// of entry (JustIn) or of leaving (JustOut), or the player's action-button press inside
// (InAction, and ActionRegionInAction while the player's action record is idle).
// ZarnEventConditionNetRegion keeps an event flag on exactly while some player of the
// list stands in the region and, in its "Plus" form, fires on every change. Characters,
// players and regions are looked up afresh at every update (nothing kept between frames).
// Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnRegion;

// A region condition's debug drawing: the observer's region of the id, highlighted, while
// one of its own debug switches is on or the display shows everything.
void DrawEventConditionRegion(ZarnEventObserver* owner, tl_int32 regionId);

class ZarnEventConditionRegion : public ZarnEventCondition {
 public:
  enum Kind : tl_int32 { kNone = -1, kIn = 0, kJustIn = 1, kJustOut = 2, kInAction = 3, kActionRegionInAction = 4 };

  // The region's angle is written (when the region exists) and the prompt kind taken from
  // the help id.
  ZarnEventConditionRegion(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 eventMode, bool once, tl_int32 kind,
                           tl_int32 targetChrId, tl_int32 regionId, tl_int32 helpId, tl_uint8 situationMask,
                           tl_float32 angle);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;
  // The region highlighted, while one of its own debug switches is on or the display
  // shows everything.
  void DrawDebug() override;
  bool GetNetMatchParams(tl_int32* param2, tl_int32* param3) const override {
    *param2 = targetChrId;
    *param3 = regionId;
    return true;
  }

  tl_int32 targetChrId;
  tl_int32 regionId;
  tl_uint8 isIn = 0;
  tl_int32 regionKind;
  tl_int32 m_nHelpID;
  tl_uint8 situationMask;
};

class ZarnEventConditionNetRegion : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 51;
  ZarnEventConditionNetRegion(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 regionId, tl_uint8 situationMask,
                              bool fireOnChange);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  // As the region condition's.
  void DrawDebug() override;
  bool ForceSuccess() override { return true; }
  // The character-type rule: 255 admits every player; else type 0 by bit 0x10, 1 by 0x40,
  // 2 by 0x80, 8 by 0x20, any other type never.
  static bool AdmitsChrType(tl_uint8 mask, tl_int32 chrType);

  tl_int32 regionId;
  tl_uint8 situationMask;
  tl_uint8 anyInside = 0;
  tl_uint8 fireOnChange;
};

}  // namespace NS_ZARN

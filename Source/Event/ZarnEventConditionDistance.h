// The event scripts' distance conditions. ZarnEventConditionDistance measures one
// character against a test point on a target character or object (the target's frame
// turned about the vertical axis, with an offset): inside on every test (InTarget), inside
// and facing (AngleInTarget), the action-button press there (Action), leaving (Out) or
// entering (JustIn). ZarnEventConditionNetDistance fires once when any player comes close
// to an object. Characters and objects are looked up afresh by entity id at every update;
// nothing is kept between frames. Main thread only.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

// What a distance registration stores.
struct EventDistanceParams {
  tl_int32 playerChrId = 10000;
  tl_int32 targetId = -1;
  tl_float32 distance = 0.0f;
  tl_int32 helpId = 0;
  tl_int32 angleOffset = 0;
  tl_float32 angle = 0.0f;
  tl_float32 offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
  tl_uint8 situationMask = 255;
  tl_int32 dmyPolyId = -1;
  tl_int32 kind = -1;  // ZarnEventConditionDistance::Kind
};

class ZarnEventConditionDistance : public ZarnEventCondition {
 public:
  enum Kind : tl_int32 { kInTarget = -1, kAngleInTarget = 0, kAction = 1, kOut = 2, kJustIn = 3 };
  // The message kind each distance kind fires (-1 for another kind).
  static tl_int32 ModeOfKind(tl_int32 kind);

  typedef EventDistanceParams Params;
  // The prompt kind comes from the help id.
  ZarnEventConditionDistance(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 eventMode, bool once,
                             const Params& params);
  // Gives back its node under the event pages.
  ~ZarnEventConditionDistance() override;
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;
  // After an update that found the target, while its debug row shows or highlights it or
  // the display shows everything: the test point's shape (objects without their dummy
  // polygon); the highlight lasts one draw.
  void DrawDebug() override;

  Params p;
  tl_uint8 wasInside = 0;
  // 0 none found, 1 character, 3 object (of the last update that found one).
  tl_int32 targetKind = 0;
  tl_uint8 updated = 0;
  tl_uint8 debugShow = 0;
  tl_uint8 debugHighlight = 0;
  // The number of the condition's node under the event pages' "DistanceDraw" (0: none).
  tl_uint32 debugNode = 0;
};

class ZarnEventConditionNetDistance : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 63;
  ZarnEventConditionNetDistance(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 objectId, tl_float32 distance);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 objectId;
  tl_float32 distance;
};

// The target's test frame as the distance and simple-talk conditions take it: a character
// (kind 1, its position and facing) or an object (kind 3, its position and front, or its
// dummy polygon's when dmyPolyId is not -1); false when neither names the id. With
// characterOnly / objectOnly only that kind is looked up.
struct EventTargetFrame {
  tl_int32 kind = 0;
  Vec4 position = {0, 0, 0, 1};
  Vec4 front = {0, 0, 1, 0};
};
bool FindEventTargetFrame(tl_int32 entityId, tl_int32 dmyPolyId, bool characterOnly, bool objectOnly,
                          EventTargetFrame* out);
// The debug shape of a distance or simple-talk condition's test point: the target found as
// a character or an object (no dummy polygon), its frame turned and offset; nothing when
// neither names the id.
void DrawEventDistanceShape(const EventDistanceParams& params);

}  // namespace NS_ZARN

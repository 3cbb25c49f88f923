// Ladder climbing as the character's action machines ask about it: whether the
// character is on a ladder, where the two ends of its body are, whether another
// character blocks the way up or down, and whether the pad asks to go on. ChrLadder is
// embedded in every character; the event command record's timed motion and event
// count operations live here too.
//
// Where the neighbours are not in this program in full (the physics world's sphere
// cast, the pad, the action-target object's dummy polygons), the answers go through
// ChrLadderLinks; its base asks the systems that exist.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
class DbgDrawCapsuleSink;
class DbgMenuDraw;
class DbgMenuNode;
struct ChrEventCommand;
struct DbgMenuInput;

struct ChrLadder {
  static constexpr tl_uint32 kCastFilterInfo = 16777265u;

  ChrIns* owner = nullptr;
  // Edited on the debug page only (-100..100); 5 for enemies.
  signed char lowerWarpOffset = 0;
  // Bit 0: draw the two end positions.
  tl_uint8 flags = 0;

  void Init(ChrIns* character);
  // A non-AI player: its event command record's mode is 1. Everyone else: the action
  // controller's ladder-state byte is not -1.
  bool IsOnLadder() const;
  // The action controller's ladder-state byte is 8.
  bool IsRightWait() const;
  // The event command record's count is 0 or below (false without a record).
  bool IsEventCountSpent() const;
  // The physics position with y lowered (raised) by byte 324 (323) of the NPC row / 10.
  void GetLowerEnd(tl_float32 out[4]) const;
  void GetUpperEnd(tl_float32 out[4]) const;
  // The character the swept sphere (the physics character's radius) hits first, or null.
  ChrIns* CastForCharacter(const tl_float32 start[4], const tl_float32 displacement[4]) const;
  // A character is hit within the distance (up or down) whose team relation to this one
  // is the given value.
  bool IsCharacterInWay(tl_float32 distance, bool upward, tl_uint8 relation) const;
  bool IsBlockedBelow(tl_float32 distance) const;
  bool IsBlockedAbove(tl_float32 distance) const;
  // The character's ladder-state byte for those whose state is that byte; -1 without an
  // action controller.
  tl_int32 GetStateByte() const;
  // A player that is not AI-driven keeps its ladder state in the event command record.
  bool UsesEventCommand() const;

  void DrawDebug() const;
  // The node "はしご|ChrLadder" with its five lines.
  void BuildDebugMenu(DbgMenuNode* page);
  static void PrintDebugItem(ChrLadder* ladder, DbgMenuDraw& draw, tl_int32 item);
  static void EditDebugItem(ChrLadder* ladder, const DbgMenuInput& input, tl_int32 item);

 private:
  // Steps 1-3 of the way test: the non-special character hit, or null.
  ChrIns* CastAlong(tl_float32 distance, bool upward) const;
};

// ---- the event command record

void StartEventTimedMotion(ChrEventCommand& record, const tl_float32 velocity[4], const tl_float32 angular[4],
                           tl_float32 duration);
void StepEventTimedMotion(ChrEventCommand& record, tl_float32 dt);
// With mode set and the event index in 0..word-1: the count goes down and the index up;
// outside 0..limit the action controller gets request 5 and the record is reset.
void StepEventCommandCount(ChrEventCommand& record, ChrIns& chr, tl_int32 word);
// Mode, count, limit, target and remaining time, event index back to their start; the
// spare word, the total time and the timed motion keep their values.
void ResetEventCommandRecord(ChrEventCommand& record);
// Kind 0: stick up past 0.5 and count >= limit - 1; 1: stick down past -0.5 and count
// <= 1; 2: count <= 1; other kinds false. False without a pad.
bool QueryLadderInput(const ChrEventCommand& record, tl_int32 kind);
bool IsEventCountSpent(const ChrEventCommand& record);
bool IsEventCountAtEnd(const ChrEventCommand& record, bool towardZero);
bool IsEventCountOutOfRange(const ChrEventCommand& record);

// The answers of the ladder queries of the action environment (283, 291, 292, 294, 295,
// 302, 303, 304, 306); `args` are the query's arguments after its id, `argc` their count.
tl_int32 AnswerLadderQuery(const ChrIns& chr, tl_int32 queryId, const tl_float32* args, tl_int32 argc);

class ChrLadderLinks {
 public:
  virtual ~ChrLadderLinks() {}
  // The nearest hit of the sphere cast through the physics world that belongs to a
  // character (hit kind 1 or 2, owner record kind 2); null otherwise.
  virtual ChrIns* CastSphere(const tl_float32 start[4], const tl_float32 displacement[4], tl_float32 radius,
                             tl_uint32 filterInfo);
  // The y of the current user's stick (axes 17 and 16 with the dead zone); false without
  // a pad.
  virtual bool GetStickY(tl_float32* y);
  // The height of the dummy polygon of the character's action-target object (the handle
  // in its active manipulator's record, looked up in the object manager); false when the
  // object is not found.
  virtual bool GetActionTargetDummyHeight(const ChrIns& chr, tl_int32 dummyId, tl_float32* y);
  // Where character debug shapes go: the characters' debug drawer (ChrDebugDraw.h).
  virtual DbgDrawCapsuleSink* GetDebugSink();
};
ChrLadderLinks& GetChrLadderLinks();
void SetChrLadderLinks(ChrLadderLinks* links);  // null restores the base

}  // namespace NS_ZARN

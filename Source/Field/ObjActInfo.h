// One object action of a block (a door side, a lever, a chest): the ObjActInfo record
// the object action manager (WorldObjActMan.h) builds from an object action entry of the
// block's map layout, with its trigger state machine and timers, the trigger and
// special-condition tests, and ObjActCtrl, the list through which AI characters find
// the requested actions of a block.
//
// Trigger states: 0 Ob (watching; the player may trigger it), 1 Req (requested; waits
// for an AI character), 2 Chr (reserved by one character), 3 Run (the object animation
// plays), 4 End (stopped; offered to nobody).
//
// ObjActParam row fields by byte offset: 0 prompt text id, 4 failure text id, 8 the
// special-condition pass flag, 12 trigger radius (u16, x 0.01 x 2 metres), 14 / 16 the
// character animation of player-type / other characters, 18 / 20 special condition 1 / 2
// id, 22 base dummy polygon, 23 base object animation, 24 facing tolerance (degrees), 25 /
// 26 special condition 1 / 2 type (0 none, 1 goods held, 2 special effect active), 27
// position tolerance (degrees), 28 placement mode (0 onto the dummy polygon, 1 turn in
// place), 29 kick timing (1 at the start, 0 at the end). A missing row reads 0, the
// prompt -1.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Res/Param/ParamRow.h"

namespace NS_ZARN {

class DbgMenuItemNode;
struct DbgMenuCbRecord;
class FieldInsBase;
class ObjActState;
class ObjIns;
class ObjActInfo;

enum ObjActTriggerState : tl_int32 {
  kObjActOb = 0,
  kObjActReq = 1,
  kObjActChr = 2,
  kObjActRun = 3,
  kObjActEnd = 4,
};

// "Ob", "Req", "Chr", "Run", "End"; "?" for any other value.
const char* GetObjActTriggerStateName(tl_int32 state);

// A node of a door group head's link list: kind 0 the opening actions, 1 the closing ones.
struct ObjActLink {
  ObjActLink* next = nullptr;
  ObjActInfo* record = nullptr;
  tl_int32 kind = 0;
};

class ObjActInfo {
 public:
  enum : tl_int32 { kMaxNavNodes = 10 };
  enum : tl_uint32 { kNavDoorFlag = 0x40000 };
  // Debug flag bits.
  enum : tl_uint8 { kDrawOn = 0x01, kDrawLineToObj = 0x02, kDrawInfo = 0x08, kDrawLineToChr = 0x10,
                    kDrawActionPoint = 0x40, kInRange = 0x80 };
  // Row offsets.
  enum : tl_uint32 {
    kRowPrompt = 0, kRowFailText = 4, kRowPassFlag = 8, kRowRadius = 12, kRowPlayerAnim = 14, kRowOtherAnim = 16,
    kRowCond1Id = 18, kRowCond2Id = 20, kRowDmyPoly = 22, kRowObjAnim = 23, kRowFacing = 24, kRowCond1Type = 25,
    kRowCond2Type = 26, kRowPosition = 27, kRowPlacement = 28, kRowKickTiming = 29
  };

  ObjActInfo() {}
  ~ObjActInfo();
  ObjActInfo(const ObjActInfo&) = delete;
  ObjActInfo& operator=(const ObjActInfo&) = delete;

  // ---- row fields (0 without a row; the prompt -1)
  tl_int32 RowS32(tl_uint32 at) const { return row.S32(at, at == kRowPrompt ? -1 : 0); }
  tl_int32 RowU16(tl_uint32 at) const { return row.U16(at, 0); }
  tl_int32 RowU8(tl_uint32 at) const { return row.U8(at, 0); }

  // ---- state changes (each writes the record's line to the trace)
  // The state with time 0 and countdown 1.0.
  void SetTriggerState(tl_int32 state);
  void Request() { requestPending = 1; }
  // Req or Chr only: Chr by the character; false otherwise.
  bool Reserve(tl_int32 chrHandle);
  // Every state but Run: End; false in Run.
  bool Stop();
  // End -> Ob and Ob answer true; any other state false.
  bool ResetFinished();
  // Request processing of one frame (refusals traced at most once every 50).
  void ProcessRequest();
  // The per-frame state update of the record.
  void Update(tl_float32 dt);
  // The group head's link re-evaluation against its door's state.
  void EvaluateLinks();
  // Posts KickEventID to the event manager when Kick is set and the id is not 0; Kick
  // is cleared in any case.
  void KickEvent();

  // ---- tests
  // The trigger test for the character; sets or clears the in-range bit and stores the
  // action point and the display point.
  bool TestTrigger(FieldInsBase* chr);
  bool TestSpecialConditions(FieldInsBase* chr) const;

  // The record's debug drawing on the world's debug drawer, for the draw bits of its own
  // flags and of the block's (kDrawLineToObj, kDrawInfo, kDrawLineToChr,
  // kDrawActionPoint; kDrawOn, set while the record's debug item is selected, draws them
  // all): a line from the focus character to the stand point in the colour
  // of the trigger state, the long text at the object, a line to the reserving character
  // and the action point. Nothing without a drawer or an object.
  void DrawDebug(tl_uint8 blockFlags) const;
  // The colour of a trigger state's line: Ob green, Req yellow, Chr orange, Run red, End
  // grey (white for any other value).
  static void GetTriggerStateColour(tl_int32 state, tl_float32 (&colour)[4]);

  // The object of ObjHandle, null when it does not resolve.
  ObjIns* GetObject() const;
  // The record's line "[MyListIdx:..][KickEventID:..]..." written to the trace.
  void TraceLine(const char* why) const;

  tl_int32 WldIdx = -1;
  tl_int32 unused = -1;
  tl_int32 MyListIdx = -1;
  tl_int32 KickEventID = -1;
  tl_uint8 requestPending = 0;
  tl_float32 eraseLimit = 0.0f;
  tl_float32 timeInState = 0.0f;
  tl_int32 ObjHandle = -1;
  tl_int32 TriggerState = kObjActOb;
  tl_float32 reserveCountdown = 1.0f;
  tl_int32 reservingChr = -1;
  tl_int32 runningObjAnim = -1;
  tl_uint8 Kick = 0;
  tl_uint8 Change = 0;
  tl_uint8 SendNet = 0;
  tl_int32 PrmId = -1;
  SoloRow row;
  ObjActState* state = nullptr;
  tl_uint8 navUpdatePending = 0;
  tl_uint8 stoppedByEvent = 0;
  tl_int32 navNodeId = -1;
  tl_uint32 navMapId = 0xFFFFFFFFu;
  tl_int32 navNodeCount = 0;
  tl_int32 navNodeIds[kMaxNavNodes] = {};
  tl_uint8 spQualifiedCnt = 0;
  tl_uint8 stateType = 0;
  tl_int32 relIdx = 0;
  ObjActInfo* groupHead = nullptr;
  ObjActLink* links = nullptr;
  tl_uint8 debugFlags = 0;
  Vec4 actionPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 displayPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_uint8 spare[2] = {0, 0};
  const char* MsbName = nullptr;

 private:
  tl_int32 refusals_ = 0;
};

// Whether the object plays the animation id in its current slot (false without an
// animation control or for a negative id).
bool IsObjPlayingAnim(const ObjIns& obj, tl_int32 animId);
// The object's dummy polygon of an id: world position and matrix (rows: axes, then the
// position); (0, 0, 0, 1) and the identity without a model or polygon.
void GetObjActDmyPoly(const ObjIns& obj, tl_int32 id, Vec4* position, Mtx44* frame);

// The list through which the AI of one block finds the requested actions: the indices of
// the block's records in Req or Chr, rebuilt on every update.
class ObjActCtrl {
 public:
  ObjActCtrl() {}
  virtual ~ObjActCtrl();
  ObjActCtrl(const ObjActCtrl&) = delete;
  ObjActCtrl& operator=(const ObjActCtrl&) = delete;

  virtual void Update(tl_float32 dt, tl_int32 blockSlot);

  tl_int32 GetBlockSlot() const { return blockSlot_; }
  tl_int32 GetRequestCount() const { return count_; }
  // Record index of list entry i; -1 outside the list.
  tl_int32 GetRequest(tl_int32 i) const { return i >= 0 && i < count_ ? list_[i] : -1; }

  tl_float32 updateTime = 1.0f;      // "UpdateTime", the debug page's
  tl_float32 curUpdateTime = 0.0f;   // "curUpdateTime", the debug page's

  // The page "ObjActCtrl" under the owner's page (the block AI's): the two times, the
  // button "Test ChrReserve[push enter]" (the first listed record reserved for the
  // world's first character) and the request list; removed with the controller.
  void BuildDebugPage(DbgMenuItemNode* parent);
  void RemoveDebugPage();
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  enum DebugLineId : tl_int32 { kDbgCurTime, kDbgTime, kDbgReserve, kDbgList };
  static tl_int32 DebugLine(ObjActCtrl* c, DbgMenuCbRecord& r, tl_int32 line);

 private:
  DbgMenuItemNode* debugNode_ = nullptr;
  tl_int32* list_ = nullptr;
  tl_int32 count_ = 0;
  tl_int32 capacity_ = 0;
  tl_int32 blockSlot_ = -1;
};

}  // namespace NS_ZARN

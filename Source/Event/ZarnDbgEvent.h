// The event part of the debug menu: under its node "EVENT", the event display switch, the
// flag store's page ("NewEventFlag": the flag id editor with the value at it, ten flag rows
// from the chosen id that show and toggle their flag, the bit width and value of the value
// rows, the bank in use, the reset of the own-world bank and the capture of the visit flag
// file), the drawing pages ("Draw": the support drawing toward a chosen entity and the
// holders of the region and distance shapes' pages), the control rows ("Control": flags
// set in bulk, the message id pushed to the player, the values the other event features
// read), the information lists ("Information": the conditions, the message handlers and
// the collection timer), the nodes the event bodies hang their rows under ("EventBoss",
// "EventBody"), the pad rows ("EventPad"), the event maker's node ("EventMakerEx"), the
// tendency values ("Tendency") and the action-button manager's page ("EVENT ACT MAN": the
// active, held and new offers and the manager's state). Made once, right after the event
// play state, and only while the debug menu's parent node exists; the game runs the same
// without it. Main thread only.
#pragma once

#include <map>
#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
struct DbgMenuInput;
struct EventDistanceParams;

// What the pages reach in the world: what the support drawing reads and draws with, and
// the player's action control that the message id row writes. The base answers as if the
// world were absent (no positions, nothing drawn, nothing written). The world side
// installs its own.
class ZarnDbgEventLinks {
 public:
  virtual ~ZarnDbgEventLinks() {}
  virtual bool GetPlayerPosition(Vec4* out) { return (void)out, false; }
  virtual bool GetChrPosition(tl_int32 entityId, Vec4* out) { return (void)entityId, (void)out, false; }
  virtual bool GetObjPosition(tl_int32 entityId, Vec4* out) { return (void)entityId, (void)out, false; }
  virtual bool GetRegionPosition(tl_int32 entityId, Vec4* out) { return (void)entityId, (void)out, false; }
  // One line in the world in the colour (red, green, blue, alpha).
  virtual void DrawLine(const Vec4& from, const Vec4& to, const tl_float32 (&colour)[4]) {
    (void)from, (void)to, (void)colour;
  }
  // The object's dummy polygon of the id, marked in the colour.
  virtual void DrawObjDummyPoly(tl_int32 entityId, tl_int32 dummyPolyId, const tl_float32 (&colour)[4]) {
    (void)entityId, (void)dummyPolyId, (void)colour;
  }
  // Writes the id into the local player's action control as its event message id; false
  // when there is none to write.
  virtual bool SetPlayerEventMessageId(tl_int32 id) { return (void)id, false; }
  static ZarnDbgEventLinks& Get();
  static void Set(ZarnDbgEventLinks* links);
};

class ZarnDbgEvent {
 public:
  static constexpr tl_int32 kFlagRows = 10;
  static constexpr tl_int32 kListRows = 16;
  static constexpr tl_uint8 kDefaultBitWidth = 8;
  static constexpr tl_uint8 kMaxBitWidth = 32;
  // The capture's bytes: "DFPN", version 2, then the visit flag record.
  static constexpr tl_uint32 kCaptureVersion = 2;

  static constexpr tl_int32 kEntityDigits = 7;
  static constexpr tl_int32 kConditionLines = 8;
  // The flags "ValidAllNpc" sets, and the first flag of the fifteen block-clear rows.
  static constexpr tl_int32 kValidAllNpcFlags[14] = {1060, 1092, 1112, 1140, 1174, 1191, 1211,
                                                      1221, 1252, 1410, 1460, 1510, 1545, 1572};
  static constexpr tl_int32 kBlockClearRows = 15;
  static constexpr tl_int32 kFirstBlockClearFlag = 2;

  // Nothing when one exists, when no event play state exists or without the parent.
  static ZarnDbgEvent* Create(DbgMenuItemNode* parent);
  static void Destroy();
  static ZarnDbgEvent* GetInstance();

  ~ZarnDbgEvent();
  ZarnDbgEvent(const ZarnDbgEvent&) = delete;
  ZarnDbgEvent& operator=(const ZarnDbgEvent&) = delete;

  // ---- the flag store's rows
  // "Flag[%4d] : " and "1", "0" or "none" for the id base + row.
  std::u16string FlagRowLabel(tl_int32 row) const;
  // The decide button toggles the row's flag.
  void FlagRowInput(tl_int32 row, const DbgMenuInput& input);
  std::u16string BitWidthLabel() const;
  void BitWidthInput(const DbgMenuInput& input);
  // With both capture buttons: writes "cap_event:/ev%02d%01d%03d.nfd" (area and block of
  // the player's map id, and 0); false, with nothing written, without the store, the
  // player or a writable mount.
  void CaptureInput(const DbgMenuInput& input);
  bool CaptureVisitFlags();
  // The capture's path for the map id (bounded).
  static std::u16string CapturePath(tl_int32 mapId);

  // ---- the action-button manager's rows: list 0 active, 1 held, 2 new
  std::u16string CandidateRowLabel(tl_int32 list, tl_int32 row) const;
  // Rows 0-3 of "other".
  std::u16string ActManStateLabel(tl_int32 row) const;

  // ---- the flag id editor (eight digits, the cursor 0 on the ones digit) and value rows
  std::u16string FlagIdLabel() const;
  // Bits 6 and 7 move the digit cursor down and up (wrapping 0-7); decide and reset raise
  // and lower the digit under it (wrapping 0-9), both together clear every digit. The
  // digits make the base id of the flag rows.
  void FlagIdInput(const DbgMenuInput& input);
  std::u16string SetValueLabel() const;
  // Decide writes the value as a field of the chosen width at the id.
  void SetValueInput(const DbgMenuInput& input);

  // ---- the support drawing's entity id editor (seven digits) and the chosen id
  std::u16string EntityIdLabel() const;
  void EntityIdInput(const DbgMenuInput& input);
  // The id the digits make; -1 while they are all 0.
  tl_int32 GetChosenEntityId() const;

  // ---- "Control"
  // "ValidAllNpc": sets every flag of kValidAllNpcFlags; row n of the block clears sets
  // flag kFirstBlockClearFlag + n. Nothing without the store.
  static void SetValidAllNpcFlags();
  static void SetBlockClearFlag(tl_int32 row);
  static const char16_t* BlockClearName(tl_int32 row);

  // ---- "Information": the condition and handler under their cursors
  std::u16string ConditionRowLabel(tl_int32 row) const;
  // Decide on "ConditionSuccess(push ○)" forces the condition's success.
  bool ForceConditionSuccess();
  std::u16string MsgMapRowLabel(tl_int32 row) const;
  // Decide on the two push rows: the handler's kind and parameters fired through the
  // proxy, or dispatched as received from player `msgSubRow` (then offered to the
  // observer). False without a handler or a proxy.
  bool PushMessage(bool asReceived);

  // ---- the frame's support drawing, from the in-world step while the event manager
  // exists: the observer's debug pass while the event display is on, then the lines from
  // the player to the chosen entity's character, object and region and the chosen dummy
  // polygon of its object.
  void Draw();

  DbgMenuItemNode* GetRootNode() const { return root_; }
  // The node under which every event body hangs its rows (null without the pages).
  DbgMenuItemNode* GetEventBodyNode() const { return bodies_; }
  DbgMenuItemNode* GetEventBossNode() const { return bosses_; }
  // Where the regions' and distance shapes' pages hang ("Draw" / "RegionDraw", "DistanceDraw").
  DbgMenuItemNode* GetRegionDrawNode() const { return regionDraw_; }
  DbgMenuItemNode* GetDistanceDrawNode() const { return distanceDraw_; }
  DbgMenuItemNode* GetEventMakerNode() const { return eventMaker_; }

  // ---- the shape nodes the distance and simple-talk conditions hang under "DistanceDraw"
  // A node "%04d" (the event id) with editors of the test point's offset ("X: %0.3f",
  // "Y: %0.3f", "Z: %0.3f", -3000 to 3000 by 0.01), "OffsetAng: %3d" (-179 to 180),
  // "ReactionAng: %0.3f" (0.1 to 180), "Range: %0.3f" (0.1 to 500) and "IsDisp: %s" over
  // the show byte; the highlight byte is set each time the node is drawn under a cursor.
  // The node's number (0: none made). The condition keeps the number, never the node, and
  // gives it back with RemoveShapeNode when it goes; the pages may go first.
  tl_uint32 AddDistanceShapeNode(tl_int32 eventId, EventDistanceParams* params, tl_uint8* show, tl_uint8* highlight);
  // Drops the node of the number when the pages still hold it (nothing otherwise).
  static void RemoveShapeNode(tl_uint32 number);
  tl_int32 GetShapeNodeCount() const { return static_cast<tl_int32>(shapeNodes_.size()); }

  // ---- the state the rows edit
  bool eventDisplay = false;  // the event root's switch: the observer's debug pass
  tl_uint8 entityDigits[kEntityDigits] = {};
  tl_uint8 entityCursor = 0;
  tl_int32 dummyPolyId = -1;
  bool supportDraw = false;
  bool dispLine = false;
  bool dispDummyPoly = false;
  tl_int32 conditionCursor = -1;
  tl_int32 msgMapCursor = -1;
  tl_int32 msgSubRow = 0;
  tl_int32 pushMessageId = -1;
  bool autoReloadEvent = false;
  tl_int32 bloodGrade = 0;
  tl_int32 randomA = -1;
  tl_int32 randomB = -1;
  tl_int32 wanderingDemonEventId = 140;
  bool appear = false;
  tl_float32 travelItemLifetime = 0.0f;
  tl_float32 clientItemLifetime = 0.0f;

 private:
  explicit ZarnDbgEvent(DbgMenuItemNode* parent);
  void BuildFlagRows(DbgMenuItemNode* node);
  void BuildDrawPages(DbgMenuItemNode* node);
  void BuildControlRows(DbgMenuItemNode* node);
  void BuildInformation(DbgMenuItemNode* node);
  void BuildPadRows(DbgMenuItemNode* node);
  void BuildTendencyRows(DbgMenuItemNode* node);

  DbgMenuItemNode* root_ = nullptr;
  DbgMenuItemNode* bodies_ = nullptr;
  DbgMenuItemNode* bosses_ = nullptr;
  DbgMenuItemNode* regionDraw_ = nullptr;
  DbgMenuItemNode* distanceDraw_ = nullptr;
  DbgMenuItemNode* eventMaker_ = nullptr;
  std::map<tl_uint32, DbgMenuItemNode*> shapeNodes_;
};

}  // namespace NS_ZARN

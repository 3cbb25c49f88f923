// The event part of the debug menu: under its node "EVENT", the flag store's page
// ("NewEventFlag": ten flag rows from the chosen base id that show and toggle their flag,
// the bit width of the value rows and the capture of the visit flag file) and the
// action-button manager's page ("EVENT ACT MAN": the active, held and new offers and the
// manager's state) and the node of the event bodies' rows ("EventBody"). Made once, right after the event play state, and only while the debug
// menu's parent node exists; the game runs the same without it. Main thread only.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
struct DbgMenuInput;

class ZarnDbgEvent {
 public:
  static constexpr tl_int32 kFlagRows = 10;
  static constexpr tl_int32 kListRows = 16;
  static constexpr tl_uint8 kDefaultBitWidth = 8;
  static constexpr tl_uint8 kMaxBitWidth = 32;
  // The capture's bytes: "DFPN", version 2, then the visit flag record.
  static constexpr tl_uint32 kCaptureVersion = 2;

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

  DbgMenuItemNode* GetRootNode() const { return root_; }
  // The node under which every event body hangs its rows (null without the pages).
  DbgMenuItemNode* GetEventBodyNode() const { return bodies_; }

 private:
  explicit ZarnDbgEvent(DbgMenuItemNode* parent);

  DbgMenuItemNode* root_ = nullptr;
  DbgMenuItemNode* bodies_ = nullptr;
};

}  // namespace NS_ZARN

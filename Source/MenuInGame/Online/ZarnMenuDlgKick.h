// Two small dialogs over the other players of the current session.
//
// The kick menu (menu state 40: 0 closed, 1 opened with candidates, 2 list active, 3 a
// candidate chosen, 4 cancelled or kicked, 5 opened without candidates; state 92 the
// chosen character's handle) offers up to two party members and sends the chosen one
// away once the player confirms. One plate per candidate ("ZarnMenuDlgKickList").
//
// The revenge request (menu state 16: 0 closed, 1 open asked, 2 choice active, 3 decided
// or timed out, 4 a notice instead of the menu, 5 the revenge query running) gives the
// invaded player ten seconds to request revenge on the invaders; the decision is recorded
// for each invader's online id in the session's revenge list.
//
// Registered by name as "ZarnMenuDlgKick", "ZarnMenuDlgKickList" and
// "ZarnMenuDlgRevengeRequest".
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"

namespace NS_ZARN {

// The two characters the kick menu offers (-1 empty) and how each is sent away.
struct KickCandidates {
  tl_int32 handles[2] = {-1, -1};
  tl_int32 variants[2] = {1, 1};
};

// Both handles cleared, then in party order each member whose character exists with
// network type 1 is taken, at most two; whether any was found.
bool FindKickCandidates(KickCandidates& out);
// Menu state 40 := 1 with a candidate, else 5.
void OpenKickMenu();
// The party member of the handle sent away in the variant's form; whether it was.
bool KickPartyMember(tl_int32 variant, tl_int32 handle);

struct RevengeGlobals {
  tl_uint8 sendMode = 0;
  tl_uint8 requestedOnMe = 0;
  // 0: the invaders are gone; 1: the members are not ready (notices 18200 and 18201).
  tl_uint8 noticeKind = 0;
};
RevengeGlobals& GetRevengeGlobals();

// The goods item whose holders are offered the revenge request.
inline constexpr tl_int32 kRevengeGoodsItem = 373;
// Held count of the revenge goods (0 without the player's game data).
tl_int32 RevengeGoodsCount();
// The event system's revenge hook: the request opened (state 16 := 1) when the player
// holds the goods, a notice (state 16 := 4) when the invaders are gone or the members are
// not ready, and in every case but the opening each invader recorded as declined.
void OpenRevengeRequest(bool force, bool second, bool noItemCheck);
// The same hook with its flag: state 16 := 5 and the revenge query started.
void CheckRevengeRequested();
// The name of party member n when it is an invader (a player of kind 3, 8 or 10 that is
// not excluded); empty otherwise.
TLString InvaderName(tl_int32 member);
// For each live remote player (network type 2) with a remote slot: its online id stored
// in the revenge list with 0 (not chosen), 1 (chosen, not requested) or 2 (requested).
void RecordRevengeDecision(bool chosen, bool requested);

class ZarnMenuDlgKickList;

class ZarnMenuDlgKick : public ZarnMenuDlgButtonGroup {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 40;
  static constexpr tl_int32 kTargetState = 92;
  static constexpr tl_int32 kInputBlockState = 57;
  static constexpr tl_int32 kConfirmText = 18100;
  static constexpr tl_int32 kNoticeText = 18101;
  static constexpr tl_int32 kKeyGuide = 69001;
  static const tl_wchar* const kPlacement;

  ZarnMenuDlgKick();
  ~ZarnMenuDlgKick() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  bool HandleInput() override;
  void Choose();
  void Cancel();
  void OnCursorMoved(bool changed);
  void SetupPlates();
  void UpdatePlates();
  void UpdateAnimations();
  void UpdateGeneralDialogWait();
  void BuildDebugPage(DbgMenuNode* parent);

  KickCandidates candidates;
  tl_int32 currentAnimation = 0;
  tl_int32 requestedAnimation = 0;
  tl_uint8 confirmationPending = 0;
  tl_uint8 noticePending = 0;
  DbgMenuNode* debugNode = nullptr;
};

class ZarnMenuDlgKickList : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kKickText = 8111;
  static constexpr tl_int32 kDismissText = 8112;

  ZarnMenuDlgKickList() {}
  ~ZarnMenuDlgKickList() override {}
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The plate shows the player of the handle, or hides itself.
  void Refresh();

  tl_int32 handle = -1;
  tl_int32 variant = 0;
  tl_uint8 selected = 0;
};

class ZarnMenuDlgRevengeRequest : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 16;
  static constexpr tl_float32 kSeconds = 10.0f;
  static constexpr tl_int32 kFirstNameTag = 321;
  static constexpr tl_int32 kSecondsTag = 324;
  static constexpr tl_int32 kGoodsTag = 325;
  static const tl_wchar* const kPlacement;
  static const tl_wchar* const kChoiceDialog;

  ZarnMenuDlgRevengeRequest();
  ~ZarnMenuDlgRevengeRequest() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnCreated();
  void HandleInput();
  void PlaceCursor();
  void UpdateTags();
  void UpdateAnimations();
  void UpdateOnline();

  tl_int32 currentAnimation = 0;
  tl_int32 requestedAnimation = 0;
  tl_uint8 generalDialogPending = 0;
  // 0 request, 1 decline.
  tl_int32 choice = 1;
  tl_float32 remaining = 0.0f;
  tl_uint8 chosen = 0;
  tl_uint8 request = 0;
  tl_uint8 created = 0;
  DbgMenuNode* debugNode = nullptr;
};

}  // namespace NS_ZARN

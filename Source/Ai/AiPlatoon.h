// Platoons: the thinks of one block that share a platoon id act as a group. A platoon
// lists its members in joining order, keeps one alert state for all of them (0 normal,
// 1 caution, 2 found, 3 response, 4 battle) that only rises, to the highest state a member
// asked for in the frame; the targeting side adds the two targets its members share (an
// enemy and a sound; Source/AiTarget/AiPlatoon.h).
//
// A block's platoon manager makes a platoon when the first think of its id joins and
// deletes it when the last one leaves. Platoons are made by the platoon maker that the
// targeting side installs; without one they are made without shared targets.
//
// One thread: the block AI's update and the character pass that runs the thinks.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class AiThink;
class DbgMenuItemNode;
class DbgMenuNode;

class AiPlatoonBase {
 public:
  enum : tl_int32 { kNormal = 0, kCaution = 1, kFound = 2, kResponse = 3, kBattle = 4 };
  struct Member {
    AiThink* think = nullptr;
    tl_uint8 number = 0;      // the member count when it joined; never reassigned
    tl_int8 requested = 0;    // 0: no request this frame
  };

  AiPlatoonBase(tl_int32 worldBlockIndex, tl_int32 id) : worldBlockIndex_(worldBlockIndex), id_(id) {}
  virtual ~AiPlatoonBase();
  AiPlatoonBase(const AiPlatoonBase&) = delete;
  AiPlatoonBase& operator=(const AiPlatoonBase&) = delete;

  // False when the think is null or already a member.
  bool AddMember(AiThink* think);
  // The remaining member count (unchanged when the think is not a member).
  tl_int32 RemoveMember(AiThink* think);
  // "ReqPlatoonState": false when the think is not a member.
  bool RequestState(AiThink* think, tl_int32 state);
  // The state rises to the highest request; every request is reset.
  void AggregateState();
  void Update() { AggregateState(); }
  // The shared targets go back to empty (a member's ClearAllTargets); none here.
  virtual void ClearSharedTargets() {}

  tl_int32 GetWorldBlockIndex() const { return worldBlockIndex_; }
  tl_int32 GetId() const { return id_; }
  tl_int32 GetState() const { return state_; }
  tl_int32 GetMemberCount() const { return static_cast<tl_int32>(members_.size()); }
  const std::vector<Member>& GetMembers() const { return members_; }
  const Member* FindMember(const AiThink* think) const;

  // "通常", "警戒", "発見", "応答", "戦闘"; "通常" outside 0..4.
  static const tl_wchar* StateName(tl_int32 state);
  // "Platoon state request test[push enter]": every member asks for a state 1..4 drawn
  // from a generator seeded with the time.
  void RequestRandomStates();
  // The platoon's own page under the parent (nothing without one).
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  // "[ID:%04d][NumMember:%03d][State:%s]" and one "[handle:%p][memberId:%d][reqState:%s]"
  // line a member, each ending in a newline.
  void DebugText(tl_wchar* out, tl_int32 capacity) const;

  bool drawVisualPlatoon = false;

 protected:
  tl_int32 worldBlockIndex_;
  tl_int32 id_;
  tl_int8 state_ = kNormal;
  std::vector<Member> members_;
  DbgMenuItemNode* debugNode_ = nullptr;
};

// What makes a platoon (the targeting side installs its AiPlatoon); null restores the
// plain one.
typedef AiPlatoonBase* (*AiPlatoonMaker)(tl_int32 worldBlockIndex, tl_int32 id);
void SetAiPlatoonMaker(AiPlatoonMaker maker);

class AiPlatoonMan {
 public:
  AiPlatoonMan() {}
  // Every platoon goes; members still listed lose their platoon.
  ~AiPlatoonMan();
  AiPlatoonMan(const AiPlatoonMan&) = delete;
  AiPlatoonMan& operator=(const AiPlatoonMan&) = delete;

  // The think joins the platoon of the id (made for the block when none has it yet); the
  // platoon, or null when the id is not above 0 or nothing could be made.
  AiPlatoonBase* Join(AiThink* think, tl_int32 worldBlockIndex, tl_int32 id);
  // The think leaves its platoon; a platoon left empty is deleted.
  void Leave(AiThink* think, AiPlatoonBase* platoon);
  AiPlatoonBase* Find(tl_int32 id) const;
  // Once a frame: every platoon in list order.
  void Update();
  const std::vector<AiPlatoonBase*>& GetPlatoons() const { return platoons_; }

  // "Disable Platoon : %s", the page number "現在のページ[%d]" (ten platoons a page) and
  // the platoons' lines.
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // The lines of the current page.
  void DebugText(tl_wchar* out, tl_int32 capacity) const;

  bool disablePlatoon = false;
  tl_int32 debugPage = 0;

 private:
  std::vector<AiPlatoonBase*> platoons_;
  DbgMenuItemNode* debugNode_ = nullptr;
  DbgMenuNode* debugParent_ = nullptr;
};

}  // namespace NS_ZARN

// The listener of one talk machine: turns the talk script's external events into menu
// requests, talk-message choices, event-flag writes, inventory changes, AI commands and
// calls into the event scripts. The talk manager makes one per talk slot with a talk id
// and adds it to the slot's machine; it lives as long as the slot. Main thread only.
//
// The systems it acts on are reached through the talk links (TalkLinks.h); an absent
// family makes the events that need it do nothing.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "Source/Event/TalkLinks.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class DbgMenuNode;

// value (operation) operand: 0 add, 1 subtract, 2 multiply, 3 divide and 4 remainder
// (toward zero; 0 for an operand of 0), 5 the operand; any other operation gives 0.
tl_int32 ApplyIntOperation(tl_int32 value, tl_int32 operation, tl_int32 operand);

class VaRerezTalkEvent : public VaRerez::VaRerezEventListener {
 public:
  // npcTalk may be null.
  VaRerezTalkEvent(TalkSlotRecord* talkSlot, NpcTalkIns* npcTalk, tl_int32 talkId, tl_int32 machineIndex);
  // Releases the debug page.
  ~VaRerezTalkEvent() override;

  void OnEvent(const VaRerez::detail::VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine* sender) override;
  // The page "VaRerez Talk Event" under the slot's page (nothing when the parent refuses).
  void BuildDebugPage(DbgMenuNode* parent);
  // Called each frame while the turn command is set and no force stop: ends the turn
  // (clears the NPC's AI target) once the NPC's current goal is no longer busy.
  void UpdateTurnCommand();

  tl_int32 GetTalkId() const { return m_talkId; }
  bool IsTurnCmd() const { return m_isTurnCmd; }
  bool IsForceStop() const { return m_isForceStop; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode; }

 private:
  void GiveItem(tl_int32 itemType, tl_int32 itemId, tl_int32 count);

  TalkSlotRecord* talkSlot;
  NpcTalkIns* npcTalk;
  tl_int32 m_talkId;
  tl_int32 m_vaRerezMachineIdx;
  bool m_isForceStop = false;
  bool m_isTurnCmd = false;
  DbgMenuItemNode* debugNode = nullptr;
};

}  // namespace NS_ZARN

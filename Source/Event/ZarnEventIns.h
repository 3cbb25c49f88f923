// Event instances: one running event of an event file, a small program with a counter
// over the event's instructions, its condition groups (EventCondition.h), its 16-bit
// latched group mask and the entity that stands for argument value 10000 (the player who
// set the event off). ZarnEmkEventIns runs an EMEVD event; ZarnEmkPostConstructorEventIns
// (id 1000000001) follows a file's start and ends on its second frame. The list that owns
// them is EmkEventInsList.h. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Source/Event/EmevdView.h"
#include "Source/Event/EventCondition.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class EmevdData;
class EmkEventInsList;
class ZarnEmkEventIns;

class EntityIdProxy {
 public:
  static constexpr tl_int32 kLocalPlayer = 10000;
  virtual ~EntityIdProxy() {}
  tl_int32 id = kLocalPlayer;
};

class ZarnEventIns {
 public:
  static constexpr tl_int32 kPostConstructorEventId = 1000000001;
  static constexpr tl_int32 kReloadEventId = 1000000000;

  ZarnEventIns(EmkEventInsList* list, tl_int32 eventId, tl_int16 slot, tl_int32 mapId, tl_uint16 serial);
  ZarnEventIns(const ZarnEventIns&) = delete;
  ZarnEventIns& operator=(const ZarnEventIns&) = delete;
  virtual ~ZarnEventIns();

  // Updates the conditions and latches the groups.
  virtual void Update(tl_float32 dt);
  // Deletes the groups and switches network sync back on.
  virtual void Reset();
  virtual ZarnEmkEventIns* GetCursor() { return nullptr; }
  // A wait-synchronisation message from a peer (EmkEventInsList checks sender, sizes and
  // header first): type 1 a wait satisfied there, type 2 a wait handed over.
  virtual void OnNetMessage(tl_int32 senderSlot, tl_int32 type, const tl_uint8* payload, tl_uint32 size);
  virtual void End(bool restart) { (void)restart; }
  virtual tl_int32 GetRestartDigit(tl_int32 n) const { return (void)n, 0; }
  virtual tl_int32 GetRestartBehaviour() const { return 0; }

  EmkEventInsList* GetList() const { return list_; }
  tl_int32 GetEventId() const { return eventId_; }
  tl_int16 GetSlot() const { return slot_; }
  tl_int32 GetMapId() const { return mapId_; }
  tl_uint16 GetSerial() const { return static_cast<tl_uint16>(word_ >> 1); }
  bool IsEnded() const { return (word_ & 1) != 0; }
  void SetEnded() { word_ = static_cast<tl_uint16>(word_ | 1); }
  tl_uint16 GetLatchedMask() const { return latched_; }
  void SetLatchedMask(tl_uint16 mask) { latched_ = mask; }
  EventConditionSet& GetConditions() { return conditions_; }
  const EventConditionSet& GetConditions() const { return conditions_; }
  EntityIdProxy& GetEntityIdProxy() { return proxy_; }
  // An argument value 10000 stands for the proxy's entity.
  tl_int32 ResolveEntity(tl_int32 value) const { return value == EntityIdProxy::kLocalPlayer ? proxy_.id : value; }
  tl_uint8 GetNetworkSync() const { return networkSync_; }
  void SetNetworkSync(bool on) { networkSync_ = on ? 1 : 0; }
  // The condition is tested once, then filed (false when its group number was refused).
  bool AddTestedCondition(tl_int32 number, EventCondition* condition);

 protected:
  tl_uint16 latched_ = 0;
  EmkEventInsList* list_;
  tl_int32 eventId_;
  tl_int16 slot_;
  tl_uint16 word_;
  EventConditionSet conditions_;
  EntityIdProxy proxy_;
  tl_int32 mapId_;
  tl_uint8 networkSync_ = 1;
};

class ZarnEmkEventIns : public ZarnEventIns {
 public:
  // The instance of the event of that file, with a copy of the parameter block (none
  // when null); the first instruction is fetched.
  ZarnEmkEventIns(EmkEventInsList* list, EmevdData* data, const EmevdEvent& event, tl_int16 slot, tl_int32 mapId,
                  tl_uint16 serial, const tl_uint8* params, tl_uint32 paramSize);
  // Takes its debug node out of the list's page.
  ~ZarnEmkEventIns() override;
  // Hangs its label node under the list's page (nothing without one).
  void AttachDebugNode(DbgMenuItemNode* parent);
  // The label: "<EMELD name or id>《slot》 ACT:counter/count", then the latched mask as
  // "条件グルプフラグ:OR(1~):" with ●/○ for OR groups 1 to 8 and "| AND(1~):" with ▲/△
  // for AND groups 1 to 8.
  std::u16string GetDebugLabel() const;

  void Update(tl_float32 dt) override;
  void Reset() override;
  ZarnEmkEventIns* GetCursor() override { return this; }
  void End(bool restart) override;
  tl_int32 GetRestartDigit(tl_int32 n) const override;
  tl_int32 GetRestartBehaviour() const override { return event_.restart; }
  tl_int32 GetProgramCounter() const { return pc_ & 0xFFFFFF; }

  EmevdData* GetData() const { return data_; }
  const EmevdEvent& GetEvent() const { return event_; }
  bool HasParameters() const { return hasParams_; }
  const std::vector<tl_uint8>& GetParameters() const { return params_; }
  // The current instruction's arguments (the substituted buffer when the instance has a
  // parameter block, else the file's bytes), with their length; null when none.
  const tl_uint8* GetArguments(tl_uint32* size) const;
  bool HasCurrentInstruction() const { return hasCurrent_; }
  const EmevdInstruction& GetCurrentInstruction() const { return current_; }
  // Moves the counter by the step at the next advance; the continue switch 0 ends the
  // frame after this instruction.
  void SetStep(tl_int32 step) { step_ = step; }
  void SetContinue(bool on) { continue_ = on ? 1 : 0; }
  void SetSendSuppressed(bool on) { suppressSend_ = on ? 1 : 0; }
  // The advance: the counter moves by the step (set back to 1) and the instruction there
  // is fetched, with a fresh substituted buffer.
  void AdvanceNow();

 private:
  void Advance(tl_int32 step);
  bool MainSatisfied() const;

  EmevdData* data_;
  EmevdEvent event_;
  bool hasParams_ = false;
  std::vector<tl_uint8> params_;
  tl_int32 pc_ = 0;
  bool hasCurrent_ = false;
  EmevdInstruction current_;
  std::vector<tl_uint8> args_;
  tl_int32 step_ = 1;
  tl_uint8 continue_ = 1;
  tl_uint8 suppressSend_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
};

class ZarnEmkPostConstructorEventIns : public ZarnEventIns {
 public:
  ZarnEmkPostConstructorEventIns(EmkEventInsList* list, tl_int32 mapId, tl_uint16 serial);
  ~ZarnEmkPostConstructorEventIns() override;
  void Update(tl_float32 dt) override;
  void End(bool restart) override;

 private:
  tl_int32 countdown_ = 1;
};

}  // namespace NS_ZARN

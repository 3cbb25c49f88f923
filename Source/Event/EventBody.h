// An event body: an extra hit-point pool that an event script gives a character, tied to
// named parts of its body. Hits on the character are scaled by the body's damage rates and
// taken from the pool; a share of the applied damage passes on to the character; the hit
// that uses the pool up sends message kind 42 (event id, owner entity id, 0) through the
// proxy, so that the handler the script named runs.
//
// The owner is reached through EventBodyLinks (by entity id, then by the cached handle);
// the base knows no character, the world installs its own. The event manager keeps the
// bodies in its 40 slots, updates them once a frame and frees them. Main thread only.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
struct DbgMenuInput;
class ZarnEventProxy;

class EventBodyLinks {
 public:
  virtual ~EventBodyLinks() {}
  // The handle of the character with the entity id, -1 for none.
  virtual tl_int32 FindChrHandle(tl_int32 entityId) { return (void)entityId, -1; }
  // Whether the handle still names a character.
  virtual bool IsChrHandleValid(tl_int32 handle) { return (void)handle, false; }
  virtual tl_int32 GetChrHp(tl_int32 handle) { return (void)handle, 0; }
  // The hit-point rate of the character's special-effect record; false without one.
  virtual bool GetChrHpRate(tl_int32 handle, tl_float32* rate) { return (void)handle, (void)rate, false; }
  // The index of the named part in the character's part list (-1: unknown, e.g. while
  // its model is not loaded), the list's count and the part's flag bit 0.
  virtual tl_int32 FindChrPart(tl_int32 handle, const char* name) { return (void)handle, (void)name, -1; }
  virtual tl_int32 GetChrPartCount(tl_int32 handle) { return (void)handle, 0; }
  virtual void SetChrPartFlag(tl_int32 handle, tl_int32 index) { (void)handle, (void)index; }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventBodyLinks& Get();
  static void Set(EventBodyLinks* links);
};

struct EventBodyPart {
  tl_int32 index = -1;
  tl_uint8 resolved = 0;
  tl_uint8 ignore = 0;
  std::string name;
};

class EventBody {
 public:
  static constexpr tl_int32 kPartSlots = 30;
  static constexpr tl_int32 kDeathMessageKind = 42;

  EventBody(tl_int32 baseMaxHp, tl_int32 eventId, tl_float32 damageRate, ZarnEventProxy* proxy,
            tl_int32 ownerEntityId, tl_float32 propagationRate, bool once, tl_int32 extraValue);
  ~EventBody();
  EventBody(const EventBody&) = delete;
  EventBody& operator=(const EventBody&) = delete;

  // False when all 30 slots are used; a part without a name is dropped (true).
  bool AddPart(const char* name, bool ignore);
  void RecomputeHp();
  void Update();
  // The damage passed on to the owner.
  tl_float32 ApplyDamage(tl_float32 damage, bool isBullet);
  void Release();
  void SetNoDamage(tl_uint8 value) { noDamage = value; }

  // The two ids that answer the caller's default while they are -1.
  tl_int32 GetIdA(tl_int32 fallback) const { return idA == -1 ? fallback : idA; }
  tl_int32 GetIdB(tl_int32 fallback) const { return idB == -1 ? fallback : idB; }
  const EventBodyPart* GetPart(tl_int32 slot) const {
    return slot >= 0 && slot < kPartSlots ? parts_[slot] : nullptr;
  }

  // ---- the debug rows (under the event pages' "EventBody" node while they exist)
  static constexpr tl_int32 kDebugRows = 9;
  std::u16string DebugRowLabel(tl_int32 row) const;
  // Rows 3-5 change the damage, bullet and propagation rates (0-5, step 0.01), row 6 the
  // part cursor (0-29).
  void DebugRowInput(tl_int32 row, const DbgMenuInput& input);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

  // ---- fields
  tl_int32 baseMaxHp;
  tl_int32 maxHp;
  tl_int32 hp;
  ZarnEventProxy* proxy;
  tl_int32 eventId;
  tl_int32 ownerEntityId;
  tl_int32 ownerHandle = -1;
  tl_float32 damageRate;
  tl_float32 bulletRate = 1.0f;
  tl_float32 propagationRate;
  tl_uint8 once;
  tl_uint8 noDamage = 0;
  tl_uint8 dead = 0;
  tl_int32 idA = -1;
  tl_int32 idB = -1;
  tl_uint8 byteA = 255;
  tl_uint8 byteB = 0;
  tl_uint8 noDeathMessage = 0;
  tl_uint8 deathCounterEnabled = 0;
  tl_int32 deathCounter = -1;
  tl_int32 extraValue;
  tl_int32 debugPartCursor = 0;
  tl_int32 lastHitPartIndex = -1;
  tl_int32 passDamage = 0;
  tl_int32 partsDamage = 0;
  tl_int32 returnedDamage = 0;

 private:
  // The owner's handle, looked up by entity id when none is cached; -1 without one.
  tl_int32 FindOwner();

  void BuildDebugMenu();

  EventBodyPart* parts_[kPartSlots] = {};
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN

// The throw manager: the throw nodes of every character, the pairs still moving into the
// positions their throw row prescribes, the escapes waiting for the attacker's action to
// allow them, and the session packets of throw starts (16), escape states (46) and
// cancels (54). One instance lives with the world character manager. Main thread only.
//
// What the manager and the nodes need of neighbours that are not in this program yet
// (the session, the controller's move target and movement request, the effect-variation
// offset, the debug drawer) goes through ThrowManLinks; the bases answer from the
// systems that exist (the world character manager, the pad manager, the animation
// control) and as if there were no session and no debug menu otherwise.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuDraw;
class DbgMenuItemNode;
class ThrowNode;

// ---- the session packets, read and written field by field (little-endian)

constexpr tl_int32 kThrowStartPacketKind = 16;
constexpr tl_int32 kThrowEscapePacketKind = 46;
constexpr tl_int32 kThrowCancelPacketKind = 54;
constexpr tl_uint32 kThrowStartPacketSize = 44;
constexpr tl_uint32 kThrowEscapePacketSize = 4;
constexpr tl_uint32 kThrowCancelPacketSize = 4;

// Packet 16: both poses (x, y, z, yaw), the two session character ids, the row id, the
// defender-dead flag and three bytes of padding.
struct ThrowStartPacket {
  tl_float32 attackerPose[4] = {};
  tl_float32 defenderPose[4] = {};
  tl_uint16 defenderId = 0xFFFF;
  tl_uint16 attackerId = 0xFFFF;
  tl_int32 throwId = -1;
  tl_uint8 defenderDead = 0;
};
// Packet 46: [u16 session id][u8 escape HP][u8 desired weight x 255].
struct ThrowEscapePacket {
  tl_uint16 chrId = 0xFFFF;
  tl_uint8 escHp = 0;
  tl_uint8 weight = 0;
};
// Packet 54: [u16 partner id][u16 own id].
struct ThrowCancelPacket {
  tl_uint16 partnerId = 0xFFFF;
  tl_uint16 ownId = 0xFFFF;
};

void WriteThrowStartPacket(const ThrowStartPacket& packet, tl_uint8 (&out)[kThrowStartPacketSize]);
void WriteThrowEscapePacket(const ThrowEscapePacket& packet, tl_uint8 (&out)[kThrowEscapePacketSize]);
void WriteThrowCancelPacket(const ThrowCancelPacket& packet, tl_uint8 (&out)[kThrowCancelPacketSize]);
// False for fewer bytes than the packet holds (nothing is written then).
bool ReadThrowStartPacket(const tl_uint8* data, tl_uint32 size, ThrowStartPacket* out);
bool ReadThrowEscapePacket(const tl_uint8* data, tl_uint32 size, ThrowEscapePacket* out);
bool ReadThrowCancelPacket(const tl_uint8* data, tl_uint32 size, ThrowCancelPacket* out);

// ---- the neighbours

class ThrowManLinks {
 public:
  virtual ~ThrowManLinks() {}

  // ---- the session (the installed session gate; without it nothing is sent, nothing
  // arrives)
  // Default: the session gate's own send: the session installs the gate, so this is the program's answer.
  virtual bool SendPacketToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size) {
    GameSessionGate* g = GetGameSessionGate();
    return g && g->SendToAll(kind, data, size);
  }
  // The oldest waiting packet of the kind from the first member that has one, taken into
  // the buffer: its length; 0 when none waits or the buffer is too small.
  // Default: the session gate's own receive: the session installs the gate, so this is the program's answer.
  virtual tl_uint32 ReceivePacket(tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) {
    GameSessionGate* g = GetGameSessionGate();
    for (tl_int32 i = 0; g && i < g->GetMemberCount(); ++i) {
      const tl_int32 n = g->Take(i, kind, buffer, capacity);
      if (n >= 0) return static_cast<tl_uint32>(n) <= capacity ? static_cast<tl_uint32>(n) : 0;
    }
    return 0;
  }
  // The character's 16-bit session character id, -1 outside the session; the character
  // of an id (null for -1 or an id outside the tables). The base asks the world
  // character manager's short handles.
  virtual tl_int32 GetSessionIdOfChr(const ChrIns& chr);
  virtual ChrIns* GetChrBySessionId(tl_int32 id);

  // ---- the world
  virtual ChrIns* GetChrByHandle(tl_int32 handle);
  virtual ChrIns* GetFocusChr();

  // ---- input: the active user's button word (the pad's fourth input word) and the
  // movement stick after the dead zone (axes 20 and 21). Base: the pad manager.
  virtual void ReadEscapePad(tl_uint32* buttonWord, tl_float32 stick[2]);

  // ---- the character and its controller
  // The controller's move-to-target request (the action control's motion target).
  virtual void SetMoveTarget(ChrIns& chr, const tl_float32 position[4], const tl_float32 rotation[4]);
  // The controller's movement request cleared (direction and speed zero).
  virtual void ClearMoveRequest(ChrIns& chr);
  // The animation control's playback speed (nothing without one).
  virtual void SetAnimSpeed(ChrIns& chr, tl_float32 speed);
  // The second action-flag word (bit 13 lets the escape animations start); 0 without
  // an action control.
  virtual tl_uint32 GetActionFlags2(const ChrIns& chr);
  // The 16-bit value the character's time-act effect events add to effect ids (the
  // character's `sfxVariationId`), and the character's base value of it (its armour's
  // effect material, the ArmorSFX a throw records on the thrown character).
  virtual void SetEffectVariation(ChrIns& chr, tl_int32 value);
  virtual tl_int32 GetBaseEffectVariation(const ChrIns& chr);

  // ---- debug drawing: only with the debug page, or when this says a debug menu exists
  // (none in the base). The base draws lines and capsules into the world's debug drawer
  // (nothing without one); EzDraw records no text yet.
  virtual bool HasDebugMenu() { return false; }  // default: a debug hook
  virtual bool PassesDrawChecks(const ChrIns& chr) { return (void)chr, true; }  // default: a debug hook
  virtual void DrawLine(const tl_float32 from[4], const tl_float32 to[4], const tl_float32 colour[4], tl_float32 width);
  // Default: a debug hook; EzDraw records no text.
  virtual void DrawText(const tl_float32 position[4], const tl_wchar* text, tl_float32 size) {
    (void)position, (void)text, (void)size;
  }
  virtual void DrawCapsule(const tl_float32 from[4], const tl_float32 to[4], tl_float32 radius,
                           const tl_float32 colour[4]);
};
ThrowManLinks& GetThrowManLinks();
void SetThrowManLinks(ThrowManLinks* links);  // null restores the base

// ---- the manager

class ThrowManImpl {
 public:
  struct PairRec {
    ThrowNode* attacker = nullptr;
    ThrowNode* defender = nullptr;
    tl_int32 throwId = -1;
    tl_float32 timer = 0.0f;
    tl_uint8 unused = 0;
    tl_uint8 kind = 0;  // 0 started here; 1 started by a received packet (never announced)
  };
  struct EscapeRec {
    ThrowNode* attacker = nullptr;
    ThrowNode* defender = nullptr;
  };
  struct StartRec {
    ThrowNode* attacker = nullptr;
    ThrowNode* defender = nullptr;
    tl_int32 throwId = -1;
  };

  ThrowManImpl();
  ~ThrowManImpl();
  ThrowManImpl(const ThrowManImpl&) = delete;
  ThrowManImpl& operator=(const ThrowManImpl&) = delete;

  // The one instance: made when there is none (null when it cannot be), deleted by its
  // maker; its debug page goes under the game manager's debug root when there is one.
  static ThrowManImpl* GetInstance() { return instance_; }
  static ThrowManImpl* Create();
  static void Destroy();

  // A node for the character, listed (null when it cannot be made).
  ThrowNode* CreateNode(ChrIns* owner, bool withSelfEscape);
  // Deletes every record naming the node, then the node; false when it is not listed.
  bool RemoveNode(ThrowNode* node);
  // Removes every listed node the character owns (its destruction: a node it no longer
  // points to is not left naming it).
  void RemoveNodesOf(const ChrIns* owner);
  // The row id, or -1 (nothing changed) without a row or when the defender is already
  // the defender of a pair.
  tl_int32 StartThrow(ThrowNode* attacker, ThrowNode* defender, tl_int32 throwId);
  void Escape(ThrowNode* attacker, ThrowNode* defender);
  void EscapeFromChr(ChrIns* defenderChr, ThrowNode* attacker);
  void SetThrowDeath(ThrowNode* attacker, ThrowNode* defender);
  bool IsInPairAsDefender(const ThrowNode* node) const;
  // Whether a pair names the node on either side.
  bool IsInPair(const ThrowNode* node) const;

  // ---- the frame
  void UpdatePairs(tl_float32 dt);
  void UpdateEscapes();
  void ReceiveNetworkThrows();
  void SendStartNotifications();
  void DrawDebug();

  // ---- the debug page "ThrowMan" (ThrowManDebug.cpp): built under the parent (nothing
  // without one); its push-enter tests (0 escape, 1 throw death, 2 test throw) and its
  // value items (100-106 the node draw bits, 200-205 the switches).
  void BuildDebugPage(DbgMenuItemNode* parent);
  DbgMenuItemNode* GetDebugPage() const { return debugPage_; }
  void RunDebugTest(tl_int32 id);
  void UpdateDebugValue(tl_int32 id, tl_uint32 inputFlags);
  void DrawDebugValue(DbgMenuDraw& draw, tl_int32 id);

  // ---- what the lists hold (tests and the debug page read them)
  tl_int32 GetNodeCount() const { return static_cast<tl_int32>(nodes_.size()); }
  ThrowNode* GetNode(tl_int32 i) const { return i >= 0 && i < GetNodeCount() ? nodes_[i] : nullptr; }
  const TLUT::TLVector<PairRec*>& GetPairs() const { return pairs_; }
  const TLUT::TLVector<EscapeRec*>& GetEscapes() const { return escapes_; }
  const TLUT::TLVector<StartRec*>& GetStarts() const { return starts_; }
  // True when a record of any list names the node.
  bool IsNamedByAnyRecord(const ThrowNode* node) const;

  // ---- switches and tuning
  tl_uint8 warpMove = 0;        // "投げ移動をワープにする"
  tl_uint8 useResistAnim = 1;   // "投げ抵抗アニメを使うか？"
  tl_float32 TimeoutValue = 0.5f;
  tl_float32 EscWeightDecayStartTime = 0.5f;
  tl_float32 EscTargetWeightRise = 0.08f;
  tl_float32 EscCurrentWeightRise = 0.02f;
  tl_float32 EscTargetWeightDecay = 0.5f;
  tl_float32 EscCurrentWeightDecay = 0.06f;
  tl_int32 attackerSelection = -1;
  tl_int32 defenderSelection = -1;
  bool drawAll = false;
  tl_int32 testThrowParamId = 0;
  tl_float32 AnimPlaySpeed = 1.0f;
  tl_uint8 stopBeforeAnim = 0;  // "投げアニメ直前で止めるか"
  tl_uint8 sphereCastOff = 0;   // "スフィアキャスト無効化"
  tl_uint32 nodeDrawFlags = 0;
  struct SphereCast {
    tl_float32 from[4] = {};
    tl_float32 to[4] = {};
    tl_float32 radius = 0.0f;
    tl_uint8 hit = 0;
  };
  SphereCast sphereCasts[2];
  tl_uint8 drawSphereCasts = 0;  // "スフィアキャスト描画"

 private:
  void ReceiveEscapePacket(const ThrowEscapePacket& packet);
  void ReceiveCancelPacket(const ThrowCancelPacket& packet);
  void ReceiveStartPacket(const ThrowStartPacket& packet);
  void DropRecordsNaming(const ThrowNode* node);

  TLUT::TLVector<ThrowNode*> nodes_;
  TLUT::TLVector<PairRec*> pairs_;
  TLUT::TLVector<EscapeRec*> escapes_;
  TLUT::TLVector<StartRec*> starts_;
  void* scratch_[2] = {};
  DbgMenuItemNode* debugPage_ = nullptr;

  static ThrowManImpl* instance_;
};

// The sphere-cast height fractions of the throw check (first and second cast).
extern tl_float32 g_throwSphereCastHeight[2];

}  // namespace NS_ZARN

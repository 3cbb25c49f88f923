// The player's online side: its packets (status, equipment, selection, forwarded hits,
// effects, souls and the remote special-effect list), the four polls, the summon signs
// and the bloodstain.
#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrAttackView.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/PlayerPackets.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/AttackInfo.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Low byte first whatever the host's byte order, and anything above 16 bits is dropped, so a key
// of -1 goes out as FF FF.
void Put16(tl_uint8* out, tl_uint32 v) {
  out[0] = static_cast<tl_uint8>(v);
  out[1] = static_cast<tl_uint8>(v >> 8);
}

void Put32(tl_uint8* out, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<tl_uint8>(v >> (8 * i));
}

// The bit pattern is copied with memcpy because reading a float through an integer pointer would
// break the aliasing rules; GetF32 reverses it the same way.
void PutF32(tl_uint8* out, tl_float32 f) {
  tl_uint32 v;
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}

// Each byte is widened to unsigned before its shift; a plain byte would promote to signed int, and
// a top byte of 0x80 or more shifted by 24 would not fit.
tl_uint32 Get32(const tl_uint8* in) {
  return static_cast<tl_uint32>(in[0]) | (static_cast<tl_uint32>(in[1]) << 8) | (static_cast<tl_uint32>(in[2]) << 16) |
         (static_cast<tl_uint32>(in[3]) << 24);
}

// The conversion through the signed 16-bit type restores the sign that Put16 cut to two bytes: FF
// FF reads back as -1, the key PollPeer tests for.
tl_int16 GetS16(const tl_uint8* in) {
  return static_cast<tl_int16>(static_cast<tl_uint16>(in[0] | (in[1] << 8)));
}

tl_float32 GetF32(const tl_uint8* in) {
  const tl_uint32 v = Get32(in);
  tl_float32 f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The summon-sign group of each kind 0..18.
constexpr tl_int32 kSignGroups[19] = {0, 0, 0, 1, 2, 2, 0, 3, 2, 2, 0, 0, 4, 4, 4, 4, 4, 4, 4};

// The three kinds with a function of their own are the same three that SendSummonSign moves to a
// map point and for which SendSummonSignAt sets a non-zero force-join state.
const char* SignScriptFunction(tl_int32 kind) {
  switch (kind) {
    case 1: return "OnEvent_SendSoulSign_ForceJoin";
    case 6: return "OnEvent_SendSoulSign_InvaderDazu";
    case 11: return "OnEvent_SendSosSign_InvadeBounty";
    default: return "OnEvent_SendSosSign_Dummy";
  }
}

}  // namespace

// ---- packet forms

tl_uint16 PackSelectionSummary(const ChrAsm& a) {
  // The arm style fills bits 0 to 7, bit 8 stays clear and the selections follow from bit 9, one
  // bit each. Arm style 3 with only selection 0 set to 1 gives 3 + 512 = 515.
  tl_uint32 v = static_cast<tl_uint32>(a.armStyle) & 0xFFu;
  for (tl_int32 i = 0; i < ChrAsm::kSelections; ++i) v |= (static_cast<tl_uint32>(a.selections[i]) & 1u) << (9 + i);
  return static_cast<tl_uint16>(v);
}

namespace {

// A product truncated into the 16-bit range (no product outside it reaches the cast).
tl_int16 TruncateToShort(tl_float32 v) {
  // The test is written negated so that NaN lands here as well: NaN becomes 0, while -32768 and
  // anything below becomes -32768. Values inside the range lose their fraction toward zero, so
  // 123.9 gives 123 and -123.9 gives -123.
  if (!(v > -32768.0f)) return v == v ? static_cast<tl_int16>(-32768) : static_cast<tl_int16>(0);
  if (v >= 32767.0f) return 32767;
  return static_cast<tl_int16>(static_cast<tl_int32>(v));
}

}  // namespace

// Copies the record into the flat form MakeHitPacket works from. Rates and factors stay separate
// here; they are multiplied only when the packet is made.
void ReadHitSource(const ChrHitRecord& hit, PlayerHitSource& out) {
  out = PlayerHitSource();
  out.attackIds[0] = hit.attackId;
  out.attackIds[1] = hit.attackTableKind;
  out.attackIds[2] = hit.attackKind;
  out.attackIds[3] = hit.attackType;
  for (int i = 0; i < 4; ++i) {
    out.damage[i] = hit.attackRates[i];
    out.damageFactors[i] = hit.attackFactors[i];
  }
  out.value = hit.staminaDamageBase;
  out.valueFactor = hit.staminaDamageFactor;
  out.behaviorId = hit.behaviorSubId;
  // A negative override makes MakeHitPacket send baseWord and leave flag bit 1 clear, so hits read
  // from a record go out with their own effect kind.
  out.overrideWord = -1;
  out.baseWord = hit.hitEffectKind;
  out.word36 = hit.hitEffectVariant;
  for (int i = 0; i < 8; ++i) out.words40[i] = hit.effectIds[i];
  out.word72 = hit.hitPart;
  out.word76 = hit.throwId;
  for (int i = 0; i < 3; ++i) out.floats80[i] = hit.effectFactors[i];
  for (int i = 0; i < 4; ++i) out.direction[i] = hit.direction[i];
  out.word96 = hit.strengthIndex;
  out.word100 = hit.damageLevel;
  out.flagByte = hit.flagByte;
}

// Folds each factor into its value, so the receiver gets finished products: a damage of 150 with
// factor 1.5 travels as 225. RebuildPeerHit counts on this when it sets the factors back to 1.
PlayerHitPacket MakeHitPacket(const PlayerHitSource& s) {
  PlayerHitPacket p;
  for (int i = 0; i < 4; ++i) {
    p.attackIds[i] = s.attackIds[i];
    p.damage[i] = TruncateToShort(static_cast<tl_float32>(s.damage[i]) * s.damageFactors[i]);
  }
  p.value = s.value * s.valueFactor;
  p.behaviorId = s.behaviorId;
  // Zero is a valid override; only negative values mean there is none.
  const bool overrideUsed = s.overrideWord >= 0;
  p.word32 = overrideUsed ? s.overrideWord : s.baseWord;
  p.word36 = s.word36;
  for (int i = 0; i < 8; ++i) p.words40[i] = s.words40[i];
  p.word72 = s.word72;
  p.word76 = s.word76;
  for (int i = 0; i < 3; ++i) p.floats80[i] = s.floats80[i];
  // The direction shrinks to one angle about the vertical axis, and its height part is lost. (0,
  // 0, 1) gives 0 and (1, 0, 0) gives a quarter turn; RebuildPeerHit turns it back with sine and
  // cosine.
  p.yaw = std::atan2(s.direction[0], s.direction[2]);
  p.word96 = s.word96;
  p.word100 = s.word100;
  p.flags = static_cast<tl_uint8>((s.flagByte & 1u) | (overrideUsed ? 2u : 0u));
  return p;
}

// The offsets here and in DecodeHitPacket describe one layout and must change together. Clearing
// the buffer first means bytes that no field covers go out as zero and not as leftover stack
// content.
void EncodeHitPacket(const PlayerHitPacket& p, tl_uint8 (&out)[kPlayerHitPacketSize]) {
  std::memset(out, 0, sizeof(out));
  for (int i = 0; i < 4; ++i) Put32(out + 4 * i, static_cast<tl_uint32>(p.attackIds[i]));
  for (int i = 0; i < 4; ++i) Put16(out + 16 + 2 * i, static_cast<tl_uint16>(p.damage[i]));
  PutF32(out + 24, p.value);
  Put32(out + 28, static_cast<tl_uint32>(p.behaviorId));
  Put32(out + 32, static_cast<tl_uint32>(p.word32));
  Put32(out + 36, static_cast<tl_uint32>(p.word36));
  for (int i = 0; i < 8; ++i) Put32(out + 40 + 4 * i, static_cast<tl_uint32>(p.words40[i]));
  Put32(out + 72, static_cast<tl_uint32>(p.word72));
  Put32(out + 76, static_cast<tl_uint32>(p.word76));
  for (int i = 0; i < 3; ++i) PutF32(out + 80 + 4 * i, p.floats80[i]);
  PutF32(out + 92, p.yaw);
  Put32(out + 96, static_cast<tl_uint32>(p.word96));
  Put32(out + 100, static_cast<tl_uint32>(p.word100));
  out[104] = static_cast<tl_uint8>(p.flags & 3u);
}

// Accepts only the exact packet size and fills a local packet first, so the caller's packet is
// untouched when the result is false. The values themselves are not judged here; RebuildPeerHit
// does that.
bool DecodeHitPacket(const tl_uint8* b, tl_int32 size, PlayerHitPacket& out) {
  if (!b || size != static_cast<tl_int32>(kPlayerHitPacketSize)) return false;
  PlayerHitPacket p;
  for (int i = 0; i < 4; ++i) p.attackIds[i] = static_cast<tl_int32>(Get32(b + 4 * i));
  for (int i = 0; i < 4; ++i) p.damage[i] = GetS16(b + 16 + 2 * i);
  p.value = GetF32(b + 24);
  p.behaviorId = static_cast<tl_int32>(Get32(b + 28));
  p.word32 = static_cast<tl_int32>(Get32(b + 32));
  p.word36 = static_cast<tl_int32>(Get32(b + 36));
  for (int i = 0; i < 8; ++i) p.words40[i] = static_cast<tl_int32>(Get32(b + 40 + 4 * i));
  p.word72 = static_cast<tl_int32>(Get32(b + 72));
  p.word76 = static_cast<tl_int32>(Get32(b + 76));
  for (int i = 0; i < 3; ++i) p.floats80[i] = GetF32(b + 80 + 4 * i);
  p.yaw = GetF32(b + 92);
  p.word96 = static_cast<tl_int32>(Get32(b + 96));
  p.word100 = static_cast<tl_int32>(Get32(b + 100));
  // Keeps the two bits EncodeHitPacket writes and drops the other six.
  p.flags = static_cast<tl_uint8>(b[104] & 3u);
  out = p;
  return true;
}

// ---- identity and sends

bool PlayerIns::IsLocalPeerPlayer() const {
  PlayerInsLinks& links = GetPlayerInsLinks();
  // A player without a valid peer handle counts as local, so offline the answer is true.
  return !links.IsPeerValid(peerHandle) || links.IsLocalPeer(peerHandle);
}

// Sends nothing without session members or game data, nor when the exported record carries a
// player number of zero or less.
void PlayerIns::SendStatusPacket() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (!links.HasMembers() || !gameData) return;
  PlayerLookRecord record;
  links.ExportLookRecord(gameData, record);
  record.bodyScaleIdentity = 0;  // the body scale's identity word means nothing to a receiver
  if (record.playerNo <= 0) return;
  tl_uint8 bytes[112];
  const tl_uint32 size = record.Write(bytes);
  links.SendToAll(kPlayerPacketStatus, bytes, size);
}

void PlayerIns::SendStatusPacketIfLocal() {
  if (IsLocalPeerPlayer()) SendStatusPacket();
}

namespace {

// The player an AI-driven player's map-block value addresses, with game data; null when
// the value names none.
PlayerIns* PlayerOfKey(tl_int32 key) {
  // Bits 11 to 15 of the key must stay below 29. Since 29 << 11 is 0xE800, this is the same bound
  // PollPeer applies to received keys: 0xE7FF passes, 0xE800 does not. It also keeps 0xFFFF, the
  // sender's own mark, from naming a character.
  if (key < 0 || ((key >> 11) & 0x1F) >= 29) return nullptr;
  ChrIns* chr = FindChrByShortRef(key & 0xFFFF);
  if (!chr || !chr->IsPlayerIns() || !chr->GetPlayerGameData()) return nullptr;
  return static_cast<PlayerIns*>(chr);
}

}  // namespace

// The local player sends its own equipment under key -1. An NPC player sends the equipment of the
// player its netSyncId addresses, under that key. Any other player sends nothing.
void PlayerIns::SendEquipPacket() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (!links.HasMembers()) return;
  tl_int32 key = -1;
  PlayerGameData* data = gameData;
  if (!IsLocalPlayer()) {
    if (!IsNpcPlayer()) return;
    PlayerIns* target = PlayerOfKey(netSyncId);
    if (!target) return;
    key = netSyncId;
    data = target->gameData;
  }
  // The selections come from the game data's assembly, not from this character's chrAsm, so an NPC
  // player reports what its target holds.
  const ChrAsm* assembly = links.GetEquipAsm(data);
  if (!assembly) return;
  tl_uint8 bytes[4];
  Put16(bytes, PackSelectionSummary(*assembly));
  Put16(bytes + 2, static_cast<tl_uint16>(key));
  links.SendToAll(kPlayerPacketEquip, bytes, sizeof(bytes));
}

// Follows the same key rule as SendEquipPacket, but the magic and item are this character's own,
// even when the key names another player.
void PlayerIns::SendSelectionPacket() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (!links.HasMembers()) return;
  tl_int32 key = -1;
  if (!IsLocalPlayer()) {
    if (!IsNpcPlayer() || !PlayerOfKey(netSyncId)) return;
    key = netSyncId;
  }
  tl_uint8 bytes[8];
  Put16(bytes, static_cast<tl_uint16>(key));
  // The qualified call runs the base class version without virtual dispatch. The id is cut to 16
  // bits and PollPeer reads it back signed, so -1 survives the trip; the item id keeps its full 32
  // bits.
  Put16(bytes + 2, static_cast<tl_uint16>(ChrIns::GetCurrentMagicId()));
  Put32(bytes + 4, static_cast<tl_uint32>(currentItemId));
  links.SendToAll(kPlayerPacketSelection, bytes, sizeof(bytes));
}

// Hands the effect to the machine that owns this character, where PollEffect picks it up. A
// character without a valid peer sends nothing.
void PlayerIns::OnRemoteEffectFromLocal(tl_int32 effectId) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (!links.IsPeerValid(peerHandle)) return;
  tl_uint8 bytes[4];
  Put32(bytes, static_cast<tl_uint32>(effectId));
  links.SendToMember(peerHandle, kPlayerPacketEffect, bytes, sizeof(bytes));
}

// Decides on which machine a hit counts. A local attacker's hit on a remote player is sent to that
// player and also applied here marked as a remote target. A remote attacker's hit is dropped, as
// it arrives through PollHit. With no attacker, or one that is neither local nor remote, it is
// applied here, marked remote if this player is.
void PlayerIns::OnHitRecord(ChrIns* attacker, void* record) {
  if (IsNpcPlayer()) {
    ChrIns::OnHitRecord(attacker, record);
    return;
  }
  bool remoteTarget = false;
  if (!attacker) {
    remoteTarget = IsRemotePlayer();
  } else if (!attacker->IsLocalPlayer()) {
    if (attacker->IsRemotePlayer()) return;  // decided on the attacker's machine
    remoteTarget = !IsLocalPlayer() && IsRemotePlayer();
  } else if (IsRemotePlayer()) {
    // Without a record nothing is sent, yet the hit still goes on to ApplyHitRecord as one on a
    // remote target.
    if (record) {
      PlayerHitSource source;
      ReadHitSource(*static_cast<const ChrHitRecord*>(record), source);
      tl_uint8 bytes[kPlayerHitPacketSize];
      EncodeHitPacket(MakeHitPacket(source), bytes);
      GetPlayerInsLinks().SendToMember(peerHandle, kPlayerPacketHit, bytes, sizeof(bytes));
      ++GetPeerHitCounts().sent;
    }
    remoteTarget = true;
  }
  ApplyHitRecord(attacker, record, remoteTarget);
}

// ---- polls

void PlayerIns::PollPeer() {
  // Drains the queue: the loop ends only when Receive gives a negative size, so when several
  // selections are waiting, the last valid one stands.
  PlayerInsLinks& links = GetPlayerInsLinks();
  tl_uint8 bytes[8];
  tl_int32 size;
  while ((size = links.Receive(peerHandle, kPlayerPacketSelection, bytes, sizeof(bytes))) >= 0) {
    if (size != static_cast<tl_int32>(sizeof(bytes))) continue;  // a damaged packet changes nothing
    const tl_int32 key = GetS16(bytes);
    const tl_int32 magic = GetS16(bytes + 2);
    const tl_int32 goods = static_cast<tl_int32>(Get32(bytes + 4));
    // Key -1 means the sending peer's own character, found by its peer handle. With no such player
    // in the world the packet is passed over.
    if (key == -1) {
      WorldChrManImp* man = WorldChrManImp::GetInstance();
      if (PlayerIns* p = man ? man->FindPlayerByPeerHandle(peerHandle) : nullptr) {
        p->currentMagicId = magic;
        p->currentItemId = goods;
      }
      continue;
    }
    // The key was read signed, so it goes back to 16 unsigned bits before the bound check;
    // otherwise 0x8000 and above would be negative.
    const tl_uint32 k = static_cast<tl_uint16>(key);
    if (k >= 0xE800u) continue;
    ChrIns* chr = FindChrByShortRef(static_cast<tl_int32>(k));
    if (!chr) continue;
    chr->currentMagicId = magic;
    chr->currentItemId = goods;
    // A player also gets both values through its hooks, after the fields are set; other characters
    // get the fields alone.
    if (chr->IsPlayerIns()) {
      chr->Hook92(magic);
      chr->Hook94(goods);
    }
  }
}

// Handles at most one packet per call: the first member with something waiting is served and the
// rest wait for a later call. A packet that fails to decode uses up the call too.
void PlayerIns::PollHit() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 members = links.GetMemberCount();
  for (tl_int32 i = 0; i < members; ++i) {
    const void* member = links.GetMember(i);
    tl_uint8 bytes[kPlayerHitPacketSize];
    const tl_int32 size = links.Receive(member, kPlayerPacketHit, bytes, sizeof(bytes));
    if (size < 0) continue;
    PlayerHitPacket packet;
    if (!DecodeHitPacket(bytes, size, packet)) return;
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    PlayerIns* sender = man ? man->FindPlayerByPeerHandle(member) : nullptr;
    // A packet whose sender is not a player in the world, or is this player itself, is consumed
    // without effect.
    if (sender && sender != this) ApplyPeerHit(*sender, packet);
    return;
  }
}

// ---- a hit received from a peer

namespace {

// NaN fails the comparison with itself; the two bounds lie a little inside the float range and so
// shut out both infinities.
bool Finite(tl_float32 v) { return v == v && v > -3.0e38f && v < 3.0e38f; }

// Only x, y and z count; the fourth component is ignored.
tl_float32 Distance(const tl_float32 a[4], const tl_float32 b[4]) {
  const tl_float32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The most a peer's value may be: kPeerHitSlack times what the sender's rows give here,
// and never less than that times the plain value `floor` (the sender's machine may know
// raises this copy of the sender does not).
bool WithinSlack(tl_float32 value, tl_float32 built, tl_float32 floor) {
  // The negative test is needed because the ceiling below limits only the upper side. With a floor
  // of 100, a built value of 40 allows kPeerHitSlack * 100 and a built value of 250 allows
  // kPeerHitSlack * 250; a built value that is not finite falls back to the floor.
  if (!Finite(value) || value < 0.0f) return false;
  const tl_float32 base = Finite(built) && built > floor ? built : floor;
  return value <= kPeerHitSlack * base;
}

// One set of counters for the whole process: OnHitRecord counts sent hits, ApplyPeerHit the
// received, refused and applied ones.
PeerHitCounts g_peerHits;
// Share of the victim's physics height at which a hit is placed: at 0.5 and a height of 1.8 the
// point lies 0.9 above the physics position. It is handed out by reference, so callers can change
// it.
tl_float32 g_peerHitHeightScale = 0.5f;

}  // namespace

PeerHitCounts& GetPeerHitCounts() { return g_peerHits; }
tl_float32& GetPeerHitHeightScale() { return g_peerHitHeightScale; }

const char* PeerHitCheckName(PeerHitCheck check) {
  switch (check) {
    case PeerHitCheck::kAccepted: return "accepted";
    case PeerHitCheck::kNoBehavior: return "no behaviour";
    case PeerHitCheck::kOtherAttack: return "other attack";
    case PeerHitCheck::kRateOutOfRange: return "rate out of range";
    case PeerHitCheck::kEffectNotCarried: return "effect not carried";
    case PeerHitCheck::kSelectorOutOfRange: return "selector out of range";
    case PeerHitCheck::kOutOfReach: return "out of reach";
  }
  // Reached only by a value that matches none of the enumerators; the result is still a printable
  // string.
  return "?";
}

// Treats the packet as a claim. It builds the same attack from the sender's rows on this machine,
// compares the packet with the result, and only then writes the packet's values into the record.
// The first failed check ends it, and `out` is assigned only on acceptance.
PeerHitCheck RebuildPeerHit(PlayerIns& victim, PlayerIns& sender, const PlayerHitPacket& packet, ChrHitRecord& out) {
  // The sender's behaviour row of the packet's behaviour id.
  const tl_int32 kind = sender.GetBehaviorParamKind() == 1 ? 1 : 0;
  const BehaviorParamRef behavior(kind, packet.behaviorId);
  if (packet.behaviorId < 0 || !behavior.row) return PeerHitCheck::kNoBehavior;
  const bool bullet = behavior.row.U8(9, 0) == 1;

  // The selectors lie in their ranges.
  const tl_int32 attackKind = packet.attackIds[2], attackType = packet.attackIds[3];
  // This runs before any of these values is used for building or stored in the record. Only word72
  // may be -1; word96 has the narrow range 0 to 3.
  if (attackKind < 0 || attackKind > 255 || attackType < 0 || attackType > 255 || packet.word32 < 0 ||
      packet.word32 > 255 || packet.word36 < 0 || packet.word36 > 255 || packet.word96 < 0 || packet.word96 > 3 ||
      packet.word100 < 0 || packet.word100 > 255 || packet.word72 < -1 || packet.word72 > 255) {
    return PeerHitCheck::kSelectorOutOfRange;
  }

  // The attack record, built through the combat layer's builder with the sender as
  // attacker: a behaviour's own attack row, or for a bullet behaviour the packet's attack
  // row of the sender's attack table (the bullet's stage names it on the sender's side).
  ChrAttackRequest request;
  request.behaviorId = packet.behaviorId;
  request.kind = attackKind;
  request.hand = sender.GetAttackHand();
  // Hand and weapon come from this machine's copy of the sender; the packet has no field for them.
  request.weaponId = sender.GetEquipId(request.hand);
  ChrAttackView view;
  AttackSource source;
  if (bullet) {
    view.Bind(&sender);
    source.attacker = &view;
    source.attackId = packet.attackIds[0];
    source.attackKind = kind;
    source.category = behavior.row.U8(28, 0);
    source.dummyPolySource = request.hand;
    source.weaponId = request.weaponId;
    // Neutral multipliers leave the bullet row's own values as the base the packet is measured
    // against.
    for (tl_int32 i = 0; i < 4; ++i) source.multipliers[i] = source.rates[i] = 1.0f;
    source.factors[0] = source.factors[1] = 1.0f;
    const AtkParamRef attack(kind, packet.attackIds[0]);
    // The packet must name the attack table the sender uses, and the row has to exist there; the
    // attack id itself is taken from the packet for bullets.
    if (packet.attackIds[1] != kind || !attack.row) return PeerHitCheck::kOtherAttack;
  } else {
    // For a melee behaviour the attack follows from the sender's own data, and the packet must
    // name exactly that row and table.
    if (!FillChrAttackSource(sender, request, view, source)) return PeerHitCheck::kNoBehavior;
    if (packet.attackIds[0] != source.attackId || packet.attackIds[1] != source.attackKind) {
      return PeerHitCheck::kOtherAttack;
    }
  }
  tl_int32 ids[5];
  GetAttackRowIds(source.attackId, source.attackKind, ids);
  AttackInfo info;
  info.Init();
  if (bullet) {
    BuildBulletAttackInfo(source, info, packet.behaviorId, ids, -1);
  } else {
    BuildAttackInfo(info, packet.behaviorId, ids, source, true, attackKind, 10000.0f);
  }
  ChrHitRecord hit;
  FillHitRecordAttack(info, hit);
  // The damage level is the attack row's: a packet asking for another reaction names
  // another attack.
  if (packet.word100 != hit.damageLevel) return PeerHitCheck::kOtherAttack;

  // The rates, the stamina damage and the factors against what the rows give here.
  for (int i = 0; i < 4; ++i) {
    // The comparison is made on products because MakeHitPacket sends products: a rate of 200 with
    // factor 1.5 allows kPeerHitSlack * 300. The floor of 100 leaves room for weak rows.
    const tl_float32 built = static_cast<tl_float32>(hit.attackRates[i]) * hit.attackFactors[i];
    if (!WithinSlack(static_cast<tl_float32>(packet.damage[i]), built, 100.0f)) return PeerHitCheck::kRateOutOfRange;
  }
  if (!WithinSlack(packet.value, hit.staminaDamageBase * hit.staminaDamageFactor, 100.0f)) {
    return PeerHitCheck::kRateOutOfRange;
  }
  for (int i = 0; i < 3; ++i) {
    // Built value and floor are both 1, so each factor must lie between 0 and kPeerHitSlack.
    if (!WithinSlack(packet.floats80[i], 1.0f, 1.0f)) return PeerHitCheck::kRateOutOfRange;
  }
  // atan2 gives angles within half a turn either way, about 3.14, so a limit of 7 passes every
  // angle MakeHitPacket can produce from a finite direction.
  if (!Finite(packet.yaw) || packet.yaw < -7.0f || packet.yaw > 7.0f) return PeerHitCheck::kSelectorOutOfRange;
  // Only the special effects the attack itself carries.
  for (tl_int32 id : packet.words40) {
    // -1 marks an empty slot. A single foreign id refuses the whole hit; it is not merely left
    // out.
    if (id == -1) continue;
    bool carried = false;
    for (tl_int32 own : hit.effectIds) carried = carried || (own != -1 && own == id);
    if (!carried) return PeerHitCheck::kEffectNotCarried;
  }

  // Where the hit lands, and the sender within reach of the victim.
  tl_float32 at[4] = {0, 0, 0, 1};
  tl_float32 from[4] = {0, 0, 0, 1};
  victim.GetPosition(at);
  sender.GetPosition(from);
  // Measured between the two characters' positions as this machine knows them, with a separate
  // limit for bullets.
  if (Distance(at, from) > (bullet ? kPeerBulletReach : kPeerMeleeReach)) return PeerHitCheck::kOutOfReach;
  tl_float32 position[4] = {0, 0, 0, 1};
  victim.GetPhysicsPosition(position);
  // The default hit point is on the victim's body, raised by a share of its height; a throw can
  // replace it below.
  position[1] += victim.GetPhysicsHeightA() * GetPeerHitHeightScale();
  position[3] = 1.0f;
  tl_float32 grip[12];
  // For a throw the hit point moves to the sender's dummy 1. The matrix has three rows of four, so
  // its translation sits at elements 3, 7 and 11. If the dummy is not found, the point on the body
  // stays.
  if (packet.word76 > 0 && sender.FindDummyPoly(1, grip)) {
    const tl_float32 point[4] = {grip[3], grip[7], grip[11], 1.0f};
    if (Distance(at, point) > kPeerMeleeReach) return PeerHitCheck::kOutOfReach;
    for (int i = 0; i < 3; ++i) position[i] = point[i];
  }

  // The packet's fields back into the record (the inverse of the send table); the rates
  // already carry their factors, the stamina damage its factor.
  hit.attackKind = attackKind;
  hit.attackType = attackType;
  for (int i = 0; i < 4; ++i) {
    hit.attackRates[i] = packet.damage[i];
    // The sent damage already holds the factor. Keeping the rebuilt one would apply it twice: 225
    // with factor 1.5 would become 337.5.
    hit.attackFactors[i] = 1.0f;
  }
  hit.staminaDamageBase = packet.value;
  hit.staminaDamageFactor = 1.0f;
  hit.behaviorSubId = packet.behaviorId;
  hit.hitEffectKind = packet.word32;
  hit.hitEffectVariant = packet.word36;
  for (int i = 0; i < 8; ++i) hit.effectIds[i] = packet.words40[i];
  hit.hitPart = packet.word72;
  hit.throwId = packet.word76;
  for (int i = 0; i < 3; ++i) hit.effectFactors[i] = packet.floats80[i];
  hit.strengthIndex = packet.word96;
  hit.damageLevel = packet.word100;
  // Only the effect flag follows the packet; the other flag bits stay as the rows gave them.
  hit.flagByte = static_cast<tl_uint8>((hit.flagByte & ~ChrHitRecord::kFlagEffect) | (packet.flags & 1u));
  if (bullet) {
    // Reverses the atan2 of MakeHitPacket: a quarter turn gives (1, 0, 0). The direction is level
    // because no pitch is sent.
    hit.direction[0] = std::sin(packet.yaw);
    hit.direction[1] = 0.0f;
    hit.direction[2] = std::cos(packet.yaw);
  } else {
    // A melee hit takes the sender's facing on this machine; the packet's yaw is checked above but
    // not used.
    sender.GetFrontDirection(hit.direction);
  }
  hit.direction[3] = 0.0f;
  for (int i = 0; i < 4; ++i) hit.hitPosition[i] = position[i];
  hit.attacker = &sender;
  hit.victim = &victim;
  hit.attackerHandle = sender.GetHandle();
  hit.network = 1;
  out = hit;
  return PeerHitCheck::kAccepted;
}

// Applies an accepted hit to this player and keeps the counters; a refused hit changes only the
// counters and leaves its reason in lastRefusal.
void PlayerIns::ApplyPeerHit(PlayerIns& sender, const PlayerHitPacket& packet) {
  PeerHitCounts& counts = GetPeerHitCounts();
  ++counts.received;
  ChrHitRecord hit;
  const PeerHitCheck check = RebuildPeerHit(*this, sender, packet, hit);
  if (check != PeerHitCheck::kAccepted) {
    ++counts.refused;
    counts.lastRefusal = check;
    return;
  }
  const tl_int32 before = hp;
  // The last argument is false because the damage is taken here, whereas OnHitRecord passes true
  // for the same hit on the sending side. The call gets the record by address, and its hpDamage is
  // read afterwards.
  ApplyHitRecord(&sender, &hit, false);
  ++counts.applied;
  counts.lastBehaviorId = packet.behaviorId;
  counts.lastHpDamage = hit.hpDamage;
  // Counts what was really lost: from 500 to 380 adds 120, and a call that leaves hp equal or
  // higher adds nothing.
  counts.hpTaken += before > hp ? before - hp : 0;
  const ChrCtrl* c = GetCtrl();
  counts.lastReactionKind = c && c->actionCtrl ? c->actionCtrl->flags.damageKind : 0;
  counts.lastDamageLevel = c && c->actionCtrl ? c->actionCtrl->flags.damageLevel : 0;
}

// Like PollHit, serves one member's packet per call, and one of the wrong size or from an unknown
// sender still uses up the call.
void PlayerIns::PollEffect() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 members = links.GetMemberCount();
  for (tl_int32 i = 0; i < members; ++i) {
    const void* member = links.GetMember(i);
    tl_uint8 bytes[4];
    const tl_int32 size = links.Receive(member, kPlayerPacketEffect, bytes, sizeof(bytes));
    if (size < 0) continue;
    if (size != 4) return;
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    PlayerIns* sender = man ? man->FindPlayerByPeerHandle(member) : nullptr;
    if (sender) ApplyPeerEffect(static_cast<tl_int32>(Get32(bytes)), sender);
    return;
  }
}

// Takes one packet per call; the sender does not have to exist as a player here, since only the
// amount is passed on.
void PlayerIns::PollSoul() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 members = links.GetMemberCount();
  for (tl_int32 i = 0; i < members; ++i) {
    tl_uint8 bytes[4];
    const tl_int32 size = links.Receive(links.GetMember(i), kPlayerPacketSoul, bytes, sizeof(bytes));
    if (size < 0) continue;
    const tl_int32 amount = static_cast<tl_int32>(Get32(bytes));
    // A damaged packet or a negative amount takes nothing.
    if (size == 4 && amount >= 0) Hook123(amount, 0, 0);
    return;
  }
}

// The notice is posted only when the entry was really added, so a negative id or a refused effect
// leaves no trace.
bool PlayerIns::ApplyPeerEffect(tl_int32 effectId, ChrIns* sender) {
  if (effectId < 0) return false;
  if (!AddSpecialEffectEntry(effectId, 0, this, sender, 0, 1.0f, 1.0f, 1.0f)) return false;
  PostAiNotice1();
  return true;
}

// ---- the remote special-effect list

void PlayerIns::ReleaseKeptRemoteEffects() {
  // Pointer and count are reset together, so a second call frees nothing and
  // ApplyKeptRemoteEffects finds an empty list.
  if (keptRemoteEffects) TLDeallocate(keptRemoteEffects);
  keptRemoteEffects = nullptr;
  keptRemoteEffectCount = 0;
}

// Reads a header with a count and a span, then collects the list from as many packets as it takes.
// Effects are applied only once the list is complete; those of state kind 95 are held back for
// ApplyKeptRemoteEffects.
void PlayerIns::ReceiveRemoteEffects() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  tl_uint8 head[8];
  if (links.Receive(peerHandle, kPlayerPacketEffectCount, head, sizeof(head)) != 8) return;
  tl_int32 n = static_cast<tl_int32>(Get32(head));
  const tl_int32 v = static_cast<tl_int32>(Get32(head + 4));
  effectSyncSpan = v;
  if (!IsWideSetChrType()) {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    if (man && man->localPlayer) static_cast<ChrIns*>(man->localPlayer)->effectSyncSpan = v;
  }
  // The span has already been stored at this point. With a count of zero or less, a list kept from
  // before stays in place.
  if (n <= 0) return;
  // The clamp comes before the allocation, so the received count cannot raise the buffer above
  // kMaxRemoteEffects words.
  if (n > kMaxRemoteEffects) n = kMaxRemoteEffects;
  // The older list goes first, so if the allocation or a later packet fails, nothing is kept at
  // all.
  ReleaseKeptRemoteEffects();
  tl_uint32* words = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32) * static_cast<tl_uint32>(n), 4, TLGetDefaultHeap()));
  if (!words) return;
  tl_int32 got = 0;
  while (got < n) {
    const tl_int32 want = n - got < kRemoteEffectsPerPacket ? n - got : kRemoteEffectsPerPacket;
    tl_uint8 bytes[4 * kRemoteEffectsPerPacket];
    const tl_int32 size = links.Receive(peerHandle, kPlayerPacketEffectList, bytes, static_cast<tl_uint32>(4 * want));
    // A packet may be shorter than asked for as long as it holds whole words. Zero has to be
    // refused as well, since it would never advance `got`.
    if (size <= 0 || size % 4 != 0 || size > 4 * want) {
      TLDeallocate(words);  // an incomplete or damaged list applies nothing
      return;
    }
    for (tl_int32 k = 0; k < size / 4; ++k) words[got + k] = Get32(bytes + 4 * k);
    got += size / 4;
  }
  tl_int32 kept = 0;
  for (tl_int32 i = 0; i < n; ++i) {
    const tl_int32 id = RemoteEffectId(words[i]);
    SpEffectParamRef ref(id);
    if (!ref.row || ref.row.U8(SpEffectField::kStateKind, 0) != 95) {
      AddSpecialEffectScaled(id, RemoteEffectFraction(words[i]));
    } else {
      // Kept words are packed to the front of the same buffer. `kept` never passes `i`, so no
      // unread word is overwritten: if the second and fourth of four are of kind 95, they end up
      // in slots 0 and 1.
      words[kept++] = words[i];
    }
  }
  // The buffer now belongs to the player, even when no word was kept, and ReleaseKeptRemoteEffects
  // frees it.
  keptRemoteEffects = words;
  keptRemoteEffectCount = kept;
}

// Releases the list after applying it, so each kept effect is added once and a repeated call does
// nothing.
void PlayerIns::ApplyKeptRemoteEffects() {
  for (tl_int32 i = 0; i < keptRemoteEffectCount; ++i) {
    AddSpecialEffectScaled(RemoteEffectId(keptRemoteEffects[i]), RemoteEffectFraction(keptRemoteEffects[i]));
  }
  ReleaseKeptRemoteEffects();
}

// ---- signs and bloodstains

void PlayerIns::FloorAdjust(tl_float32 position[4]) const {
  // Moves the height toward the floor by at most 0.9. From 10.0, a floor at 10.5 gives 10.5 and a
  // floor at 12.0 gives 10.9.
  const tl_float32 h = GetFloorMaterialOverride(position[1]);
  const tl_float32 d = h - position[1];
  position[1] += d < -0.9f ? -0.9f : (d > 0.9f ? 0.9f : d);
  position[3] = 1.0f;
}

void PlayerIns::GetSignPosition(tl_float32 out[4]) const {
  GetPosition(out);
  FloorAdjust(out);
}

void PlayerIns::WriteBloodMessage() {
  // Only the local player writes messages, and a template id below 1 counts as no request. The
  // floor adjustment works on the requested point, not on the player's own position.
  if (!IsLocalPlayer()) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  tl_float32 point[4] = {0, 0, 0, 1};
  tl_int32 param = 0, templateId = 0, second = 0;
  if (!links.GetBloodMessageRequest(point, param, templateId, second) || templateId < 1) return;
  FloorAdjust(point);
  tl_float32 angles[4];
  GetPhysicsAngles(angles);
  links.WriteBloodMessage(point, mapId, angles[1], param, templateId, second);
}

// The word the recorder keeps after its recorded point's angles: the point's map id (0
// without a recorder).
void PlayerIns::GetRecorderValue(tl_int32& out) const { out = replayRecorder ? replayRecorder->GetRecordedMapId() : 0; }

// Starts from the player's own floor-adjusted position and yaw; a map point, if one is found,
// replaces both.
bool PlayerIns::SendSummonSign(tl_int32 kind) {
  tl_float32 position[4];
  GetSignPosition(position);
  tl_float32 angles[4];
  GetPhysicsAngles(angles);
  tl_float32 yaw = angles[1];
  PlayerInsLinks& links = GetPlayerInsLinks();
  // The force-join and bounty signs stand at the map point of the play region's entity;
  // the kind-10 sign at the event manager's current target point.
  tl_int32 pointId = -2;
  if ((kind == 1 || kind == 6 || kind == 11) && links.HasEventScriptState() && playRegionId >= 0) {
    // The region's last three digits stay, its thousands move up one decimal place and 4000 is
    // added: 12345 gives 345 + 120000 + 4000 = 124345.
    pointId = playRegionId % 1000 + (playRegionId / 1000) * 10000 + 4000;
  } else if (kind == 10) {
    pointId = links.GetEventTargetEntityId();
  }
  // -2 means no point was chosen. If the lookup fails, the sign stays at the player's position.
  if (pointId != -2) {
    tl_float32 point[3];
    tl_float32 pointYaw = 0.0f;
    if (links.FindMapPoint(mapId, pointId, point, pointYaw)) {
      for (int i = 0; i < 3; ++i) position[i] = point[i];
      yaw = pointYaw;
    }
  }
  return SendSummonSignAt(kind, static_cast<tl_uint32>(mapId), position, yaw, playRegionId);
}

bool PlayerIns::SendSummonSignAt(tl_int32 kind, tl_uint32 signMapId, const tl_float32 position[3], tl_float32 angle,
                                 tl_int32 entityKey) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  // The range check has to come before kSignGroups is indexed, as the table has exactly the
  // entries 0 to 18.
  if (kind < 0 || kind > 18 || links.IsInMultiplay() || !gameData) return false;
  SummonSignRecord sign;
  sign.kind = kind;
  for (int i = 0; i < 3; ++i) sign.position[i] = position[i];
  sign.yaw = angle;
  sign.entityKey = entityKey;
  // Kinds of one group replace each other: a sign of kind 4 first removes those of kinds 4, 5, 8
  // and 9, all in group 2, and leaves the other groups alone.
  const tl_int32 group = kSignGroups[kind];
  for (tl_int32 k = 0; k <= 18; ++k) {
    if (kSignGroups[k] == group) links.RemoveSignsOfKind(k);
  }
  // The old marker is dropped before a new one is made. Within group 0, kinds 0, 2 and 10 get a
  // marker again, while 1, 6 and 11 end up without one.
  if (group == 0) links.DropOwnSignMarker();
  if (kind == 0 || kind == 2 || kind == 10) links.CreateOwnSignMarker(kind, position);
  links.CallEventFunction(SignScriptFunction(kind));
  if (group == 0) links.SetOwnSignKind(kind);
  // Kinds 1, 6 and 11 set states 1, 2 and 3; the remaining kinds of group 0 reset the state to 0,
  // and kinds of other groups do not touch it.
  if (kind == 1 || kind == 6 || kind == 11) {
    links.SetForceJoinState(kind == 1 ? 1 : (kind == 6 ? 2 : 3));
  } else if (group == 0) {
    links.SetForceJoinState(0);
  }
  sign.mapId = static_cast<tl_int32>(signMapId);
  sign.level = links.GameDataWord(gameData, 136);
  sign.vowType = GetVowType();
  sign.word204 = links.GameDataWord(gameData, 204);
  FillAppearance(sign.appearance);
  links.CreateSign(sign);
  return true;
}

// Thirteen equipment ids fill bytes 0 to 51, the packed colour 52 to 55, the look byte 56, and the
// body scale starts at 57. Without an assembly each id is written as -1, four FF bytes.
void PlayerIns::FillAppearance(tl_uint8 out[64]) const {
  for (tl_int32 i = 0; i <= 12; ++i) Put32(out + 4 * i, static_cast<tl_uint32>(chrAsm ? chrAsm->equipIds[i] : -1));
  Put32(out + 52, GetPackedModelColour());
  out[56] = Query37() ? 1 : 0;
  for (tl_int32 i = 0; i < ChrBodyScale::kFactors; ++i) {
    // Scale factors are stored as whole percents in one byte each: 1.0 becomes 100 and 0.5 becomes
    // 50.
    out[57 + i] = static_cast<tl_uint8>(static_cast<tl_int32>(bodyScale.factors[i] * 100.0f));
  }
}

void PlayerIns::RequestSosSign(tl_int32 kind) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  // Bit 0x02 marks a request already made, and further calls return while it is set. It is set
  // only after the observer test, so a call without an observer does not use up the request.
  if (!IsLocalPlayer() || (playerFlags & 0x02) || !links.HasEventObserver()) return;
  playerFlags = static_cast<tl_uint8>(playerFlags | 0x02);
  tl_float32 position[4];
  GetSignPosition(position);
  tl_float32 rotation[4];
  GetPhysicsAngles(rotation);
  links.RegisterSosCondition(kind, position, rotation, GetVowType());
}

// Lays out a 12-byte head, 16 bytes per frame, the 112-byte look record and then the name. With 10
// frames the look starts at 172 and the name at 284. Returns the full size, or 0 when anything
// prevents writing.
tl_uint32 PlayerIns::WriteReplayRecord(tl_uint8* out, tl_uint32 capacity, bool withName, tl_int32 fewestSamples) const {
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 frames = links.GetRecorderFrameCount(*this);
  if (frames < 0 || frames < fewestSamples || !gameData || !out) return 0;
  const tl_uint32 size = BloodstainBufferSize(frames);
  if (size > capacity) return 0;
  // Cleared up front so that the name area reads as zeros when no name is wanted or the name is
  // shorter than 16 characters.
  std::memset(out, 0, size);
  if (!links.WriteRecorder(*this, out, 12u + 16u * static_cast<tl_uint32>(frames))) return 0;
  PlayerLookRecord record;
  links.ExportLookRecord(gameData, record);
  record.bodyScaleIdentity = 0;
  tl_uint8 look[112];
  record.Write(look);
  tl_uint8* at = out + 12 + 16 * static_cast<tl_uint32>(frames);
  std::memcpy(at, look, sizeof(look));
  if (withName) {
    tl_wchar name[16] = {};
    const tl_int32 count = links.GetPlayerName(gameData, name);
    // Each character is stored as two bytes whatever the width of tl_wchar, and at most 16 are
    // copied; a name that fills all 16 has no terminator.
    for (tl_int32 i = 0; i < count && i < 16; ++i) Put16(at + 112 + 2 * i, name[i]);
  }
  return size;
}

tl_int32 PlayerIns::WriteOwnReplayRecord(tl_uint8* out, tl_uint32 capacity) const {
  // Needs at least one recorded frame and leaves out the name, unlike CreateBloodstain, which
  // takes zero frames and includes it.
  return static_cast<tl_int32>(WriteReplayRecord(out, capacity, false, 1));
}

void PlayerIns::CreateBloodstain() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 frames = links.GetRecorderFrameCount(*this);
  if (frames < 0 || !gameData) return;
  const tl_uint32 size = BloodstainBufferSize(frames);
  tl_uint8* buffer = static_cast<tl_uint8*>(TLAllocate(size, 4, TLGetDefaultHeap()));
  if (!buffer) return;
  // WriteReplayRecord returns either this same size or 0, so the comparison is the success test;
  // on failure no stain is added.
  if (WriteReplayRecord(buffer, size, true, 0) == size) {
    tl_float32 first[3];
    GetRecordedPointFirst(first);
    tl_float32 position[4] = {first[0], first[1], first[2], 1.0f};
    FloorAdjust(position);
    // The stain stands at the recorder's first point, adjusted to the floor, not where the player
    // is now.
    links.AddBloodstain(position, mapId, links.GetRecorderAngle(*this), buffer, size);
  }
  // The buffer belongs to this method and is freed on success and failure alike, so AddBloodstain
  // has to be done with the bytes when it returns.
  TLDeallocate(buffer);
}

}  // namespace NS_ZARN

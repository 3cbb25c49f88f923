/*
 * Turns player data and world state into fixed byte layouts, sends them through the session under
 * numbered packet kinds, and checks what arrives before storing it. Member data goes from the
 * local PlayerGameData to the others' remote slots. The host also hands a guest its number,
 * session values, event flags and world state. Update polls most receivers; a guest asks for a
 * number while it has none, then moves from kPhaseJoined to kPhaseJoinStart once session values
 * and world state have arrived and event flags are taken. The two arrival flags carry that
 * progress between updates and are cleared when the phase returns to kPhaseNone.
 */
#include "Source/Net/GwPlayerDataMan.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/NetCodes.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/SessionLinks.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// Reads four bytes low byte first, whatever the machine's own byte order or the pointer's
// alignment. Each byte is widened to unsigned before its shift, so a top byte of 128 or more is
// not shifted into the sign of an int.
tl_int32 PdGetI32(const tl_uint8* p) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 |
                               static_cast<tl_uint32>(p[2]) << 16 | static_cast<tl_uint32>(p[3]) << 24);
}

// The exact inverse of PdGetI32: 258 is written as the bytes 2, 1, 0, 0. Both sides of every
// packet rely on this order.
void PdPutI32(tl_uint8* p, tl_int32 value) {
  const tl_uint32 v = static_cast<tl_uint32>(value);
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
  p[2] = static_cast<tl_uint8>(v >> 16);
  p[3] = static_cast<tl_uint8>(v >> 24);
}

tl_float32 PdGetF32(const tl_uint8* p) {
  const tl_uint32 bits = static_cast<tl_uint32>(PdGetI32(p));
  tl_float32 f;
  // Copying the bits keeps the float exact and avoids reading an integer through a float pointer,
  // which the language does not allow. NaN and infinity pass through too, so callers have to check
  // the result.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void PdPutF32(tl_uint8* p, tl_float32 f) {
  tl_uint32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  PdPutI32(p, static_cast<tl_int32>(bits));
}

void PdTrace(const char* what) { std::fprintf(stderr, "session: %s\n", what); }

// Null without a GameDataMan as well as when it has no local player data, so callers need a single
// test.
PlayerGameData* LocalData() {
  GameDataMan* gd = GameDataMan::GetInstance();
  return gd ? gd->GetLocalPlayerGameData() : nullptr;
}

}  // namespace

// ---- payloads ----

void GwPlayerDataMan::WriteSummary(const PlayerGameData& data, tl_uint8 (&out)[kSummarySize]) {
  // Zeroing first keeps the gaps between fields, and the tail after a short name, from sending
  // stray stack bytes. ReadSummary and SummaryFault use the same offsets, so a moved field has to
  // change in all three.
  std::memset(out, 0, sizeof out);
  const PlayerParamRecord& p = data.param;
  PdPutI32(out + 0, p.PlayerNo);
  PdPutI32(out + 4, p.MultiPlayCount);
  PdPutI32(out + 8, p.CoopPlaySuccessCount);
  PdPutI32(out + 12, p.PlayerRankS);
  PdPutI32(out + 16, p.PlayerRankA);
  PdPutI32(out + 20, p.ZuvazeRankingPoint);
  out[24] = p.PlayerRankC;
  // The seven points are single bytes at 25 to 31, filling the space between PlayerRankC at 24 and
  // the word at 32.
  for (tl_int32 i = 0; i < 7; ++i) out[25 + i] = p.VowPoint[i];
  PdPutI32(out + 32, p.BountyRankingPoint);
  // The order matters to the reader: the eight attributes land at 36 to 67, InitialHeroPoint at
  // 68, durability at 72 and SoulLv at 76.
  const tl_int32 attributes[11] = {p.vitality, p.willpower, p.endurance, p.strength,    p.dexterity, p.magic,
                                   p.faith,    p.luck,      p.InitialHeroPoint, p.durability, p.SoulLv};
  for (tl_int32 i = 0; i < 11; ++i) PdPutI32(out + 36 + 4 * i, attributes[i]);
  out[80] = p.InvadeType;
  // At most 16 units of two bytes each, low byte first, at 84 to 115. The copy stops at the first
  // zero unit, and the bytes after it stay zero.
  for (tl_int32 i = 0; i < 16 && p.Name[i]; ++i) {
    out[84 + 2 * i] = static_cast<tl_uint8>(p.Name[i]);
    out[85 + 2 * i] = static_cast<tl_uint8>(p.Name[i] >> 8);
  }
  // Only face bytes 16 to 159 travel; the first 16 stay behind, and ReadSummary leaves the
  // receiver's own in place.
  std::memcpy(out + 128, data.faceData.bytes + 16, 144);
}

// Returns the reason a record is out of range, worded to fit into the caller's trace line, or null
// when every checked field fits. It changes nothing, so ReceiveSummaries can run it before it
// touches the stated number, and ReadSummary runs it again before its first write.
const char* GwPlayerDataMan::SummaryFault(const tl_uint8 (&in)[kSummarySize]) {
  constexpr tl_int32 kStatCap = 99;
  constexpr tl_int32 kRaisedAttributes = 8;
  // Eight attributes at 99 each give 8 * 99 = 792, the bound named in the message below. Changing
  // a cap means changing the message texts too.
  constexpr tl_int32 kLevelCap = kRaisedAttributes * kStatCap;
  constexpr tl_int32 kVowPointCap = 100;
  if (PdGetI32(in + 4) < 0 || PdGetI32(in + 8) < 0) return "a negative play count";
  for (tl_int32 i = 0; i < 7; ++i) {
    if (in[25 + i] > kVowPointCap) return "vow points above 100";
  }
  // The eight attributes, the hero points and durability.
  for (tl_int32 i = 0; i < 10; ++i) {
    const tl_int32 v = PdGetI32(in + 36 + 4 * i);
    if (v < 0 || v > kStatCap) return "a statistic outside 0 to 99";
  }
  const tl_int32 level = PdGetI32(in + 76);
  if (level < 0 || level > kLevelCap) return "a soul level outside 0 to 792";
  // The hair and the eye colour: four channels each.
  for (tl_int32 i = 0; i < 8; ++i) {
    const tl_float32 c = PdGetF32(in + 128 + 4 * i);
    // Written as a negated range test so that NaN fails as well: any comparison with NaN is false,
    // and c < 0 || c > 1 would let it through.
    if (!(c >= 0.0f && c <= 1.0f)) return "a face colour outside 0 to 1";
  }
  return nullptr;
}

// Both checks come before the first write, so a refused record leaves data exactly as it was. The
// name at 84 is not read here; ReceiveSummaries sets the name from the member's online id instead.
bool GwPlayerDataMan::ReadSummary(const tl_uint8 (&in)[kSummarySize], tl_int32 expectedNumber, PlayerGameData& data) {
  if (PdGetI32(in) != expectedNumber) return false;
  if (SummaryFault(in)) return false;
  PlayerParamRecord& p = data.param;
  p.PlayerNo = expectedNumber;
  p.MultiPlayCount = PdGetI32(in + 4);
  p.CoopPlaySuccessCount = PdGetI32(in + 8);
  p.PlayerRankS = PdGetI32(in + 12);
  p.PlayerRankA = PdGetI32(in + 16);
  // This counter, the vow points and the second counter go through setters instead of straight
  // into the record as the other fields do.
  data.SetCappedCounterA(static_cast<tl_uint32>(PdGetI32(in + 20)));
  p.PlayerRankC = in[24];
  for (tl_int32 i = 0; i < 7; ++i) data.SetVowPoint(i, in[25 + i]);
  data.SetCappedCounterB(static_cast<tl_uint32>(PdGetI32(in + 32)));
  tl_int32* stats[8] = {&p.vitality, &p.willpower, &p.endurance, &p.strength,
                        &p.dexterity, &p.magic,    &p.faith,     &p.luck};
  for (tl_int32 i = 0; i < 8; ++i) *stats[i] = PdGetI32(in + 36 + 4 * i);
  p.InitialHeroPoint = PdGetI32(in + 68);
  // humanity has no field of its own in the packet and takes the value of the hero points, already
  // checked to be 0 to 99.
  p.humanity = p.InitialHeroPoint;
  p.durability = PdGetI32(in + 72);
  p.SoulLv = PdGetI32(in + 76);
  p.InvadeType = in[80];
  std::memcpy(data.faceData.bytes + 16, in + 128, 144);
  return true;
}

void GwPlayerDataMan::WriteLook(const PlayerGameData& data, tl_uint8 (&out)[kLookSize]) {
  // As with the summary, unused bytes go out as zero. The number is at 0, gender and vowType at 4
  // and 5, and the twenty equipment ids fill 8 to 87.
  std::memset(out, 0, sizeof out);
  PlayerGameData::Look look;
  data.ExportLook(look);
  PdPutI32(out, look.playerNo);
  out[4] = look.gender;
  out[5] = look.vowType;
  for (tl_int32 i = 0; i < 20; ++i) PdPutI32(out + 8 + 4 * i, look.equipIds[i]);
  // Bytes 88-91 hold the body scale's identity word, which means nothing to a receiver and
  // goes out as 0; the five factors follow it.
  const tl_int32 factors = static_cast<tl_int32>(sizeof look.bodyScale / sizeof look.bodyScale[0]);
  // The second condition keeps the write inside the record should bodyScale ever hold more factors
  // than kLookSize has room for. ReadLook uses the same bound, so both sides agree on how many
  // travel.
  for (tl_int32 i = 0; i < factors && kLookScaleAt + 4 * i + 4 <= kLookSize; ++i) {
    PdPutF32(out + kLookScaleAt + 4 * i, look.bodyScale[i]);
  }
}

void GwPlayerDataMan::ReadLook(const tl_uint8 (&in)[kLookSize], PlayerGameData& data) {
  // Unlike ReadSummary this never refuses a record: each bad value is replaced by a neutral one
  // and the rest is applied. The number from the packet goes into the look too, which is why
  // ReceiveLooks puts the known number back afterwards.
  PlayerGameData::Look look;
  look.playerNo = PdGetI32(in);
  look.gender = in[4];
  look.vowType = in[5];
  for (tl_int32 i = 0; i < 20; ++i) {
    const tl_int32 id = PdGetI32(in + 8 + 4 * i);
    // -1 is the lowest id let through; anything below becomes -1, so -500 is stored as -1 while 0
    // and above stay as sent.
    look.equipIds[i] = id < -1 ? -1 : id;
  }
  const tl_int32 factors = static_cast<tl_int32>(sizeof look.bodyScale / sizeof look.bodyScale[0]);
  for (tl_int32 i = 0; i < factors && kLookScaleAt + 4 * i + 4 <= kLookSize; ++i) {
    const tl_float32 f = PdGetF32(in + kLookScaleAt + 4 * i);
    // A factor has to be finite and strictly between 0 and 10, otherwise it becomes 1. Zero,
    // negative, NaN and infinite scales therefore never reach ApplyLook.
    look.bodyScale[i] = std::isfinite(f) && f > 0.0f && f < 10.0f ? f : 1.0f;
  }
  data.ApplyLook(look);
}

// ---- senders ----

bool GwPlayerDataMan::SendPlayerNumber(const TLWL::WLRefHandle& member) {
  tl_uint8 payload[4];
  // The number is the session's own index for that member, so the host hands out the same number
  // each time it is asked while that index stands. ReceivePlayerNumber takes it on the other side.
  PdPutI32(payload, session_.GetPeerIndexOnHost(member));
  return session_.SendPacketToMember(member, 5, payload, 4);
}

bool GwPlayerDataMan::SendSessionValues(const TLWL::WLRefHandle& member) {
  // Starts zeroed and is sent even without QwcData, because a guest cannot leave kPhaseJoined
  // until session values have arrived; it then gets all zeros. The first four bytes are never
  // filled.
  tl_uint8 payload[kSessionValuesSize] = {};
  GameDataMan* gd = GameDataMan::GetInstance();
  if (gd && gd->GetQwcData()) {
    const QwcData& q = *gd->GetQwcData();
    for (tl_int32 i = 0; i < QwcData::kAreaCount; ++i) {
      // Each area takes 8 bytes, x then y: area 0 at 4 and 8, area 1 at 12 and 16.
      // ReceiveSessionValues reads them as one flat run of floats in that order.
      PdPutF32(payload + 4 + 8 * i, q.areaTendency[i].x);
      PdPutF32(payload + 8 + 8 * i, q.areaTendency[i].y);
    }
    PdPutI32(payload + 60, q.reservedA[0]);
    PdPutI32(payload + 64, q.reservedA[1]);
  }
  return session_.SendPacketToMember(member, 23, payload, kSessionValuesSize);
}

bool GwPlayerDataMan::SendTendency() { return SendTendency(GetSessionWorldLinks().GetInvitationTendency()); }

bool GwPlayerDataMan::SendTendency(tl_int32 value) {
  tl_uint8 payload[4];
  PdPutI32(payload, value);
  // Goes to all members, so SendJoinSnapshot refreshes the others' value too when a single guest
  // joins.
  return session_.SendPacketToAll(51, payload, 4);
}

bool GwPlayerDataMan::SendEventFlags(const TLWL::WLRefHandle& member) {
  std::vector<tl_uint8> block(kBlockCapacity);
  // The export reports the size it needs or wrote. A size above the capacity is never sent, since
  // ReceiveEventFlags reads into a buffer of the same kBlockCapacity; an empty block counts as a
  // failure too.
  const tl_int32 size = GetSessionWorldLinks().ExportEventFlags(block.data(), kBlockCapacity);
  if (size <= 0 || size > kBlockCapacity) {
    if (size > kBlockCapacity) PdTrace("the event-flag block is larger than a guest takes");
    return false;
  }
  return session_.SendPacketToMember(member, 14, block.data(), size);
}

bool GwPlayerDataMan::SendWorldState(const TLWL::WLRefHandle& member) {
  SessionWorldLinks& links = GetSessionWorldLinks();
  std::vector<tl_uint8> buffer(kBlockCapacity);
  // Eight bytes are held back for the two length words, so both blocks together can fill the
  // buffer but not overrun it.
  const tl_int32 room = kBlockCapacity - 8;
  // The first block is written at 4, ahead of its length, which is known only afterwards. With b =
  // 100 and c = 40 the packet is the length at 0, objects at 4 to 103, the second length at 104
  // and characters at 108 to 147, 148 bytes in all.
  const tl_int32 b = links.WriteWorldObjState(buffer.data() + 4, room);
  if (b < 0 || b > room) {
    if (b > room) PdTrace("the world state is larger than a guest takes");
    return false;
  }
  // Its start depends on b, so the object state has to be written first, and the room left shrinks
  // by b.
  const tl_int32 c = links.WriteWorldChrState(buffer.data() + 8 + b, room - b);
  if (c < 0 || c > room - b) {
    if (c > room - b) PdTrace("the world state is larger than a guest takes");
    return false;
  }
  PdPutI32(buffer.data(), b);
  PdPutI32(buffer.data() + 4 + b, c);
  return session_.SendPacketToMember(member, 15, buffer.data(), 8 + b + c);
}

bool GwPlayerDataMan::SendJoinSnapshot(const TLWL::WLRefHandle& member) {
  // Sends the parts in turn and stops at the first failure, which the trace names. Parts already
  // sent are not taken back.
  const char* failed = nullptr;
  if (!SendPlayerNumber(member)) {
    failed = "the player number";
  } else if (!SendSessionValues(member)) {
    // The comma drops SendTendency's result: the tendency is not among the things a guest waits
    // for, so failing to send it does not stop the snapshot.
    failed = "the session values";
  } else if (SendTendency(), !SendEventFlags(member)) {
    failed = "the event flags";
  } else if (!SendWorldState(member)) {
    failed = "the world state";
  }
  if (failed) std::fprintf(stderr, "session: the join snapshot stopped at %s\n", failed);
  return failed == nullptr;
}

namespace {
// A null member means everyone in the session. The senders that take a member pointer rely on this
// to serve both a single newcomer and a broadcast.
bool PdSend(ZarnSessionManagerImp& s, const TLWL::WLRefHandle* member, tl_int32 kind, const void* data,
            tl_int32 size) {
  return member ? s.SendPacketToMember(*member, kind, data, size) : s.SendPacketToAll(kind, data, size);
}
}  // namespace

bool GwPlayerDataMan::SendChrType(const TLWL::WLRefHandle* member) {
  PlayerGameData* local = LocalData();
  if (!local) return false;
  tl_uint8 payload[4];
  PdPutI32(payload, local->param.ChrType);
  return PdSend(session_, member, 9, payload, 4);
}

bool GwPlayerDataMan::SendAppearance(const TLWL::WLRefHandle* member) {
  PlayerGameData* local = LocalData();
  if (!local) return false;
  tl_uint8 payload[4];
  const tl_uint16 value = local->param.Appearance;
  payload[0] = static_cast<tl_uint8>(value);
  payload[1] = static_cast<tl_uint8>(value >> 8);
  // The upper two bytes read back as the 16-bit value -1. ReceiveAppearances ignores a packet with
  // any other value there.
  payload[2] = 0xFF;
  payload[3] = 0xFF;
  return PdSend(session_, member, 11, payload, 4);
}

bool GwPlayerDataMan::SendPlayerSummary(const TLWL::WLRefHandle* member) {
  PlayerGameData* local = LocalData();
  if (!local) return false;
  tl_uint8 payload[kSummarySize];
  WriteSummary(*local, payload);
  // The summary goes first, and the effects only if it could be sent.
  if (!PdSend(session_, member, 6, payload, kSummarySize)) return false;
  // The local player's special effects go with it (kinds 58 and 59), for the others'
  // copies of the player to take over.
  tl_int32 ids[kSummaryEffects];
  tl_float32 fractions[kSummaryEffects], whole[kSummaryEffects];
  const tl_int32 n = GetSessionWorldLinks().CollectLocalEffects(ids, fractions, kSummaryEffects);
  // A negative count means there are no effects to report, which still counts as success. A count
  // of 0 is different: the header then goes out and announces an empty list.
  if (n < 0) return true;
  // An entry keeps an id in its top 17 bits: a larger id would arrive as another effect,
  // so it stays behind.
  tl_int32 count = 0;
  for (tl_int32 i = 0; i < n && i < kSummaryEffects; ++i) {
    if (ids[i] < 0 || ids[i] > kMaxSummaryEffectId) continue;
    // Kept entries are packed towards the front of the same arrays. count never exceeds i, so an
    // entry is not overwritten before it is read: with the second of three ids too large, the
    // third moves to index 1 and count ends at 2.
    ids[count] = ids[i];
    fractions[count] = fractions[i];
    // The effects are given as fractions, so a duration of 1 makes the remaining time equal to the
    // fraction.
    whole[count++] = 1.0f;
  }
  return SendSpEffects(member, ids, fractions, whole, count);
}

bool GwPlayerDataMan::SendPlayerLook(const TLWL::WLRefHandle* member) {
  PlayerGameData* local = LocalData();
  // Without a number from the host yet, the look is not sent. The summary has no such test, so the
  // callers that send everything check the number themselves.
  if (!local || local->param.PlayerNo <= 0) return false;
  tl_uint8 payload[kLookSize];
  WriteLook(*local, payload);
  return PdSend(session_, member, 10, payload, kLookSize);
}

void GwPlayerDataMan::SendAllPlayerData(const TLWL::WLRefHandle& member) {
  SendChrType(&member);
  SendAppearance(&member);
  PlayerGameData* local = LocalData();
  // Receivers match a summary against the number they hold for the sender, so one sent before the
  // number is known would be dropped. Chr type and appearance carry no number and go out
  // regardless.
  if (local && local->param.PlayerNo > 0) {
    SendPlayerSummary(&member);
    SendPlayerLook(&member);
  }
  // Only the host reports the party records, and only to a single member; SendAllPlayerDataToAll
  // leaves them out.
  if (session_.GetState() == kSessionHost) SendPartyMemberRecords(member);
}

tl_int32 GwPlayerDataMan::SendPartyMemberRecords(const TLWL::WLRefHandle& member) {
  GameMan* game = GameMan::GetInstance();
  const PartyMemberInfo* party = game ? game->partyMemberInfo : nullptr;
  if (!party) return 0;
  tl_int32 sent = 0;
  for (tl_int32 i = 0; i < PartyMemberInfo::kMembers; ++i) {
    const PartyMemberInfo::Member& m = party->GetRecord(i);
    // Empty records and those not of type kAi are passed over, so human players are not announced
    // here.
    if (m.state == 0 || m.type != PartyMemberInfo::kAi) continue;
    tl_uint8 payload[20];
    PdPutI32(payload + 0, m.handle);
    PdPutI32(payload + 4, m.initFlag);
    PdPutI32(payload + 8, m.endFlag);
    PdPutI32(payload + 12, GetPartyLinks().GetChrType(m.handle));
    PdPutI32(payload + 16, 0);
    // A failed send is not counted but does not end the loop, so the result is the number of
    // records that went out.
    if (PdSend(session_, &member, 48, payload, sizeof payload)) ++sent;
  }
  return sent;
}

void GwPlayerDataMan::SendAllPlayerDataToAll() {
  SendChrType(nullptr);
  SendAppearance(nullptr);
  PlayerGameData* local = LocalData();
  if (local && local->param.PlayerNo > 0) {
    SendPlayerSummary(nullptr);
    SendPlayerLook(nullptr);
  }
}

bool GwPlayerDataMan::SendSyncRequest(const TLWL::WLRefHandle& member) {
  // The byte's value means nothing; the receiver looks only at the size of 1. A member in the
  // in-world phase answers with SendAllPlayerData.
  const tl_uint8 zero = 0;
  return session_.SendPacketToMember(member, 8, &zero, 1);
}

bool GwPlayerDataMan::SendJoinRequest() {
  const tl_uint8 zero = 0;
  // The host answers with SendPlayerNumber. Update repeats the request for as long as the local
  // number is 0.
  return session_.SendToHost(7, &zero, 1);
}

bool GwPlayerDataMan::SendSpEffects(const TLWL::WLRefHandle* member, const tl_int32* ids,
                                    const tl_float32* remaining, const tl_float32* durations, tl_int32 count) {
  // Null arrays are accepted only with a count of 0, where they are never read.
  if (count < 0 || (count > 0 && (!ids || !remaining || !durations))) return false;
  tl_uint8 header[8];
  // The header announces the total, so the receiver can tell how many entries follow in the kind
  // 59 packets. A count of 0 sends the header alone.
  PdPutI32(header, count);
  const tl_uint64 ms = static_cast<tl_uint64>(GetSessionWorldLinks().HasEventManager() ? 0 : 0);
  PdPutI32(header + 4, static_cast<tl_int32>((ms >> 4) & 0x3FFFFFFFu));
  if (!PdSend(session_, member, 58, header, 8)) return false;
  tl_uint8 packet[4 * kSpEffectsPerPacket];
  for (tl_int32 at = 0; at < count;) {
    // Full packets first, then the rest: one entry more than kSpEffectsPerPacket gives two
    // packets, the second 4 bytes long.
    const tl_int32 n = count - at < kSpEffectsPerPacket ? count - at : kSpEffectsPerPacket;
    for (tl_int32 i = 0; i < n; ++i) {
      PdPutI32(packet + 4 * i, static_cast<tl_int32>(PackSpEffect(ids[at + i], remaining[at + i], durations[at + i])));
    }
    if (!PdSend(session_, member, 59, packet, 4 * n)) return false;
    at += n;
  }
  return true;
}

// ---- receivers ----

bool GwPlayerDataMan::ReceivePlayerNumber() {
  tl_uint8 payload[4];
  const tl_int32 size = session_.ReceiveFromHost(5, payload, 4);
  // The result says whether a packet was there, not whether it was accepted: false means nothing
  // arrived, while a dropped packet still gives true.
  if (size == 0) return false;
  if (size != 4) {
    PdTrace("a player number of the wrong size was dropped");
    return true;
  }
  const tl_int32 number = PdGetI32(payload);
  GameDataMan* gd = GameDataMan::GetInstance();
  // Starts out true for a number outside the range, so both reasons for refusal share one path.
  // Without a GameDataMan the comparison with other players is skipped.
  bool taken = number < 1 || number > kMaxPlayerNumber;
  if (gd && !taken) {
    for (tl_int32 i = 0; i < GameDataMan::kRemoteSlots; ++i) {
      PlayerGameData* remote = gd->GetRemotePlayerGameData(i);
      // Slots in state 0 are skipped, so a number left over in an unused slot does not block a new
      // one.
      if (remote && gd->GetRemoteState(i) != 0 && remote->param.PlayerNo == number) taken = true;
    }
  }
  if (taken) {
    PdTrace("a player number outside 1..32766 or another player's was dropped");
    return true;
  }
  if (PlayerGameData* local = LocalData()) local->param.PlayerNo = number;
  GetSessionWorldLinks().SetLocalPeer(session_.GetLocalMember(), number);
  return true;
}

void GwPlayerDataMan::ReceiveLooks() {
  GameDataMan* gd = GameDataMan::GetInstance();
  for (tl_int32 i = 0; i < session_.GetMemberCount(); ++i) {
    const TLWL::WLRefHandle& m = session_.GetMember(i);
    const tl_int32 slot = session_.GetRemotePlayerSlot(m);
    // A member without a slot is skipped before its packet is fetched, so the packet is not
    // consumed here.
    if (slot < 0) continue;
    tl_uint8 payload[kLookSize];
    const tl_int32 size = session_.ReceivePacket(m, 10, payload, kLookSize);
    // Slots above 2 have no remote player data here. The packet is fetched before that test, so it
    // is used up rather than left waiting.
    if (size == 0 || slot > 2) continue;
    if (size != kLookSize) {
      PdTrace("a look record of the wrong size was dropped");
      continue;
    }
    PlayerGameData* data = gd ? gd->GetRemotePlayerGameData(slot) : nullptr;
    if (!data) continue;
    // The number is kept across ReadLook because the packet brings its own. Without restoring it,
    // a look could renumber the player and the next summary would no longer match.
    const tl_int32 number = data->param.PlayerNo;
    ReadLook(payload, *data);
    data->param.PlayerNo = number;
    // Each kind of record marks its own bit for the slot: 0x02 summary, 0x04 look, 0x08
    // appearance, 0x10 chr type.
    gd->SetRemotePart(slot, 0x04);
  }
}

void GwPlayerDataMan::ReceiveAppearances() {
  GameDataMan* gd = GameDataMan::GetInstance();
  for (tl_int32 i = 0; i < session_.GetMemberCount(); ++i) {
    const TLWL::WLRefHandle& m = session_.GetMember(i);
    const tl_int32 slot = session_.GetRemotePlayerSlot(m);
    if (slot < 0) continue;
    tl_uint8 payload[4];
    const tl_int32 size = session_.ReceivePacket(m, 11, payload, 4);
    if (size == 0) continue;
    if (size != 4) {
      PdTrace("an appearance of the wrong size was dropped");
      continue;
    }
    const tl_int16 character = static_cast<tl_int16>(payload[2] | payload[3] << 8);
    if (character != -1 || slot > 2 || !gd) continue;
    if (PlayerGameData* data = gd->GetRemotePlayerGameData(slot)) data->param.Appearance = payload[0];
    gd->SetRemotePart(slot, 0x08);
  }
}

void GwPlayerDataMan::ReceiveSummaries() {
  GameDataMan* gd = GameDataMan::GetInstance();
  for (tl_int32 i = 0; i < session_.GetMemberCount(); ++i) {
    const TLWL::WLRefHandle& m = session_.GetMember(i);
    const tl_int32 slot = session_.GetRemotePlayerSlot(m);
    if (slot < 0) continue;
    tl_uint8 payload[kSummarySize];
    const tl_int32 size = session_.ReceivePacket(m, 6, payload, kSummarySize);
    if (size == 0 || slot > 2) continue;
    PlayerGameData* data = gd ? gd->GetRemotePlayerGameData(slot) : nullptr;
    // A record outside the game's ranges is refused whole, its stated number too.
    if (size == kSummarySize) {
      // Runs before the stated number is considered, so a record that is going to be refused
      // cannot change the member's number.
      if (const char* fault = SummaryFault(payload)) {
        std::fprintf(stderr, "session: a player summary with %s was dropped\n", fault);
        continue;
      }
    }
    // The host numbers the players: a guest takes a member's stated number when it is free.
    if (size == kSummarySize && session_.GetState() == kSessionClient) {
      const tl_int32 stated = PdGetI32(payload);
      // AdoptPlayerNumber has to accept the number before it is stored. If it does not, the
      // session keeps the old number and ReadSummary below refuses the record because the two
      // differ.
      if (stated != session_.GetPlayerNumber(m) && session_.AdoptPlayerNumber(m, stated) && data) {
        data->param.PlayerNo = stated;
      }
    }
    // On the host the number is never adopted, so a summary stating another number than the one
    // the session holds for that member is dropped.
    if (size != kSummarySize || !data || !ReadSummary(payload, session_.GetPlayerNumber(m), *data)) {
      PdTrace("a player summary of the wrong size or for another player was dropped");
      continue;
    }
    TLString name = m.GetOnlineIdText();
    // The name shown is the member's online id, not the name in the packet. Ids over 16 characters
    // leave the stored name as it was; the 17th unit of the buffer stays zero as the end mark.
    if (name.length() <= 16) {
      tl_uint16 text[17] = {};
      const tl_wchar* chars = name.c_str();
      for (tl_size c = 0; c < name.length(); ++c) text[c] = static_cast<tl_uint16>(chars[c]);
      EscapePeerName(reinterpret_cast<tl_wchar*>(text));
      data->SetName(text);
    }
    gd->SetRemotePart(slot, 0x02);
    ++summariesReceived_;
  }
}

void GwPlayerDataMan::ReceiveChrTypes() {
  GameDataMan* gd = GameDataMan::GetInstance();
  for (tl_int32 i = 0; i < session_.GetMemberCount(); ++i) {
    const TLWL::WLRefHandle& m = session_.GetMember(i);
    const tl_int32 slot = session_.GetRemotePlayerSlot(m);
    if (slot < 0) continue;
    tl_uint8 payload[4];
    const tl_int32 size = session_.ReceivePacket(m, 9, payload, 4);
    if (size == 0 || slot > 2) continue;
    const tl_int32 type = PdGetI32(payload);
    // Only types 0 to 13 are accepted. The test comes before both the stored record and the world
    // are told, so neither sees an unknown type.
    if (size != 4 || type < 0 || type > 13) {
      PdTrace("a chr type of the wrong size or unknown was dropped");
      continue;
    }
    if (gd) {
      if (PlayerGameData* data = gd->GetRemotePlayerGameData(slot)) data->param.ChrType = type;
      gd->SetRemotePart(slot, 0x10);
    }
    // The world is told even without a GameDataMan, since it finds the character by member and not
    // by slot.
    GetSessionWorldLinks().ApplyChrType(m, type);
  }
}

void GwPlayerDataMan::ReceiveSyncRequests() {
  for (tl_int32 i = 0; i < session_.GetMemberCount(); ++i) {
    // The handle is copied, so the sends that follow do not depend on the member list's own entry.
    const TLWL::WLRefHandle m = session_.GetMember(i);
    tl_uint8 payload[1];
    // The request is fetched first and the phase tested second, so one that arrives outside the
    // in-world phase is used up without an answer.
    if (session_.ReceivePacket(m, 8, payload, 1) == 1 && session_.GetPhase() == kPhaseInWorld) SendAllPlayerData(m);
  }
}

void GwPlayerDataMan::ReceiveJoinRequests() {
  if (session_.GetState() != kSessionHost) return;
  for (tl_int32 i = 0; i < session_.GetMemberCount(); ++i) {
    const TLWL::WLRefHandle m = session_.GetMember(i);
    tl_uint8 payload[1];
    if (session_.ReceivePacket(m, 7, payload, 1) == 1) SendPlayerNumber(m);
  }
}

bool GwPlayerDataMan::ReceiveSessionValues() {
  tl_uint8 payload[kSessionValuesSize];
  const tl_int32 size = session_.ReceiveFromHost(23, payload, kSessionValuesSize);
  if (size == 0) return false;
  if (size != kSessionValuesSize) {
    PdTrace("session values of the wrong size were dropped");
    return true;
  }
  tl_float32 tendencies[2 * QwcData::kAreaCount];
  for (tl_int32 i = 0; i < 2 * QwcData::kAreaCount; ++i) {
    tl_float32 f = PdGetF32(payload + 4 + 4 * i);
    // NaN has to be replaced before the clamp: it compares false with both limits and would pass
    // through unchanged.
    if (!std::isfinite(f)) f = 0.0f;
    tendencies[i] = f < -QwcData::kLimit ? -QwcData::kLimit : f > QwcData::kLimit ? QwcData::kLimit : f;
  }
  const tl_int32 words[2] = {PdGetI32(payload + 60), PdGetI32(payload + 64)};
  GameDataMan* gd = GameDataMan::GetInstance();
  if (gd && gd->GetQwcData()) gd->GetQwcData()->EnterOtherWorld(tendencies, words);
  // All 17 words (68 bytes) are kept as they arrived, before the clamping applied to the values
  // given to EnterOtherWorld.
  for (tl_int32 i = 0; i < 17; ++i) sessionValues_[i] = PdGetI32(payload + 4 * i);
  sessionValuesArrived_ = true;
  return true;
}

bool GwPlayerDataMan::ReceiveWorldState() {
  std::vector<tl_uint8> payload(kBlockCapacity);
  const tl_int32 size = session_.ReceiveFromHost(15, payload.data(), kBlockCapacity);
  if (size == 0) return false;
  const tl_int32 b = size >= 4 ? PdGetI32(payload.data()) : -1;
  // b may be at most size - 8, which leaves room for the second length word behind the first
  // block. Packets under 8 bytes fail here even with b = 0, because size - 8 is then negative.
  const tl_int32 c = b >= 0 && b <= size - 8 ? PdGetI32(payload.data() + 4 + b) : -1;
  // The sum is taken in 64 bits because c can be close to the largest 32-bit value and would
  // overflow. For b = 100, c = 40 and size 148 it gives exactly 148 and passes; c = 41 is dropped.
  if (b < 0 || c < 0 || 8 + static_cast<tl_int64>(b) + c > size) {
    PdTrace("a world state whose sizes do not fit its packet was dropped");
    return true;
  }
  if (GameMan* gm = GameMan::GetInstance()) {
    gm->StoreObjState(false, b, payload.data() + 4);
    gm->StoreChrState(false, c, payload.data() + 8 + b);
  }
  // An empty object state does not count as an arrival, so the guest goes on waiting, but it does
  // not undo an earlier one either.
  worldStateArrived_ = b > 0 || worldStateArrived_;
  return true;
}

bool GwPlayerDataMan::ReceiveEventFlags() {
  std::vector<tl_uint8> payload(kBlockCapacity);
  const tl_int32 size = session_.ReceiveFromHost(14, payload.data(), kBlockCapacity);
  if (size == 0) return false;
  if (!GetSessionWorldLinks().ImportEventFlags(payload.data(), size)) PdTrace("the host's event-flag block was refused");
  // True means a block came in, even one that was refused, and Update moves the join on in both
  // cases.
  return true;
}

bool GwPlayerDataMan::ReceiveTendency() {
  tl_uint8 payload[4];
  const tl_int32 size = session_.ReceiveFromHost(51, payload, 4);
  if (size != 4) return false;
  tl_int32 value = PdGetI32(payload);
  // Limited to 0 to 50: -3 is passed on as 0 and 80 as 50.
  value = value < 0 ? 0 : value > 50 ? 50 : value;
  GetSessionWorldLinks().SetHostTendency(value);
  return true;
}

GwPlayerDataMan::TargetKind GwPlayerDataMan::ResolveValuesTarget(tl_int32 target, tl_int32* blockSlot,
                                                                 tl_int32* index) {
  *blockSlot = -1;
  *index = -1;
  // A target packs a block and an index as block * 2048 + index, and -1 means the player. 4100
  // gives block 2 and index 4. Blocks above 28 and targets below -1 give kTargetNone, with both
  // outputs left at -1.
  if (target == -1) return kTargetPlayer;
  if (target < -1) return kTargetNone;
  if (target / 2048 > 28) return kTargetNone;
  *blockSlot = target / 2048;
  *index = target % 2048;
  return kTargetMapCharacter;
}

tl_int32 GwPlayerDataMan::ReceiveCharacterValues(const TLWL::WLRefHandle& member, ValuesSink sink, void* context) {
  tl_int32 taken = 0;
  tl_uint8 payload[8];
  // Fetches until nothing is left for this member, unlike the receivers that take one packet per
  // update. The count includes packets that were dropped, and a null sink still empties the queue.
  for (tl_int32 size; (size = session_.ReceivePacket(member, 17, payload, 8)) > 0;) {
    ++taken;
    if (size != 8) {
      PdTrace("character values of the wrong size were dropped");
      continue;
    }
    const tl_int16 target = static_cast<tl_int16>(payload[0] | payload[1] << 8);
    const tl_int16 a = static_cast<tl_int16>(payload[2] | payload[3] << 8);
    tl_int32 slot = -1;
    tl_int32 index = -1;
    const TargetKind kind = ResolveValuesTarget(target, &slot, &index);
    if (kind != kTargetNone && sink) sink(context, kind, slot, index, a, PdGetI32(payload + 4));
  }
  return taken;
}

void GwPlayerDataMan::ReceiveAssessments() {
  for (tl_int32 i = 0; i < session_.GetMemberCount(); ++i) {
    const TLWL::WLRefHandle& m = session_.GetMember(i);
    tl_uint8 payload[4];
    if (session_.ReceivePacket(m, 32, payload, 4) != 4) continue;
    const tl_int32 slot = session_.GetRemotePlayerSlot(m);
    // One value is kept per remote slot 0 to 2, so a later assessment from the same member
    // replaces the earlier one.
    if (slot >= 0 && slot <= 2) session_.GetAssessRecord().received[slot] = PdGetI32(payload);
  }
}

void GwPlayerDataMan::Update() {
  // Comes first so that a number arriving in this update is already stored when the guest branch
  // below tests for 0; otherwise one more join request would go out.
  ReceivePlayerNumber();
  ReceiveLooks();
  ReceiveAppearances();
  ReceiveSummaries();
  ReceiveChrTypes();
  ReceiveSyncRequests();
  // Both are read only while joined, and they have to come before the guest branch, which tests
  // the flags they set.
  if (session_.GetPhase() == kPhaseJoined) {
    ReceiveSessionValues();
    ReceiveWorldState();
  }
  if (session_.GetState() == kSessionHost) ReceiveJoinRequests();
  if (session_.GetState() == kSessionClient) {
    PlayerGameData* local = LocalData();
    if (local && local->param.PlayerNo == 0) SendJoinRequest();
    ReceiveTendency();
    // The order of the tests matters: ReceiveEventFlags runs only once the other two have arrived,
    // so a block that comes early is not fetched before then. Changing the phase afterwards keeps
    // this branch from running again.
    if (session_.GetPhase() == kPhaseJoined && sessionValuesArrived_ && worldStateArrived_ && ReceiveEventFlags()) {
      session_.SetPhase(kPhaseJoinStart);
      if (GetSessionWorldLinks().HasEventManager()) GetSessionWorldLinks().CallEventHook("OnBeJoinStart");
    }
  }
  // Leaving the session clears both flags; if they stayed set, the next join could start on the
  // arrivals of the last one.
  if (session_.GetPhase() == kPhaseNone) {
    sessionValuesArrived_ = false;
    worldStateArrived_ = false;
  }
}

}  // namespace NS_ZARN

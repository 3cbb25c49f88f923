// The saved character state ("CHR " block) and the network synchronisation of world
// characters over a loopback session of three members.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "Source/Chr/ChrActions.h"
#include "Source/Chr/WorldChrSync.h"
#include "Source/Chr/tests/ChrDamageTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// Lays each value out lowest byte first whatever the machine's own byte order, so 0x0102 becomes
// 02 01 00 00.
std::vector<tl_uint8> Words(std::initializer_list<tl_uint32> words) {
  std::vector<tl_uint8> out;
  for (tl_uint32 w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<tl_uint8>(w >> (8 * i)));
  }
  return out;
}

// Reads back what Words writes, at any offset, aligned or not. There is no bounds check: at + 3
// must lie inside the vector. The top byte is widened to unsigned first, since 0x80 or more
// shifted by 24 does not fit a signed int.
tl_uint32 WordAt(const std::vector<tl_uint8>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<tl_uint32>(b[at + 3]) << 24);
}

// This machine and two other members; packets sent are logged, packets to receive wait
// in per-member, per-kind queues.
class LoopbackSession : public ChrSessionLinks {
 public:
  tl_int32 GetSessionState() override { return state; }
  // Counts the other members only, so a machine on its own reports 0, not 1.
  tl_int32 GetMemberCount() override { return alone ? 0 : 2; }
  const void* GetMember(tl_int32 i) override { return i == 0 ? &memberB : &memberC; }
  const void* GetHostMember() override { return host; }
  void SendToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size) override {
    sent.push_back({nullptr, kind, std::vector<tl_uint8>(data, data + size)});
  }
  void SendToMember(const void* member, tl_int32 kind, const tl_uint8* data, tl_uint32 size) override {
    sent.push_back({member, kind, std::vector<tl_uint8>(data, data + size)});
  }
  // Each call uses up one packet, and 0 means that none is waiting. The result is the packet's
  // full length even when capacity cut the copy short.
  tl_uint32 ReceivePacket(const void* member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    // Indexing makes an empty queue for a sender and kind not seen before, so asking for a kind
    // that no test queued simply returns 0.
    auto& q = inbox[{member, kind}];
    if (q.empty()) return 0;
    const std::vector<tl_uint8> p = q.front();
    q.pop_front();
    for (size_t i = 0; i < p.size() && i < capacity; ++i) buffer[i] = p[i];
    return static_cast<tl_uint32>(p.size());
  }
  // A character missing from peers, such as the local player, has no peer and gives null.
  const void* GetPeerOf(const ChrIns& player) override {
    for (auto& [chr, peer] : peers) {
      if (chr == &player) return peer;
    }
    return nullptr;
  }
  struct Sent {
    const void* to;
    tl_int32 kind;
    std::vector<tl_uint8> bytes;
  };
  std::vector<Sent> OfKind(tl_int32 kind) const {
    std::vector<Sent> out;
    for (const Sent& s : sent) {
      if (s.kind == kind) out.push_back(s);
    }
    return out;
  }
  // Only the addresses of these two are used, as the identities of the members; their values are
  // never read.
  int memberB = 0, memberC = 0;
  // Tests that play the client (state 6) set this to memberB; those that play the host (state 3)
  // leave it null.
  const void* host = nullptr;
  tl_int32 state = 0;
  bool alone = false;
  std::map<std::pair<const void*, tl_int32>, std::deque<std::vector<tl_uint8>>> inbox;
  std::vector<Sent> sent;
  std::vector<std::pair<const ChrIns*, const void*>> peers;
};

class WorldChrSync : public ChrDamage {
 protected:
  void SetUp() override {
    ChrDamage::SetUp();
    // The links point into this fixture, so TearDown takes them away before session is destroyed.
    SetChrSessionLinks(&session);
    for (tl_int32 i = 0; i < 4; ++i) man->blocks[0].chrs.entries[i].target = WorldChrEntry::kStateActive;
    man->SetDebugSelection(chrs[0]);
    // A fatal failure here keeps the test body from running, so the tests may use netSync without
    // checking it.
    ASSERT_NE(man->netSync, nullptr);
  }
  void TearDown() override {
    SetChrSessionLinks(nullptr);
    ChrDamage::TearDown();
  }
  // Fills block b with n characters (all alive) and registers it.
  std::vector<HitChr*> FillBlockWith(tl_int32 b, tl_int32 n) {
    WorldBlockChr& block = man->blocks[b];
    EXPECT_TRUE(block.chrs.Allocate(n));
    std::vector<HitChr*> made;
    // Entry i gets the handle of block b and index i, so a character's place in the returned
    // vector is also its place in the block.
    for (tl_int32 i = 0; i < n; ++i) made.push_back(new (16, TLGetDefaultHeap()) HitChr(&block.chrs.entries[i], MakeChrHandle(b, i)));
    // Registered last, when every entry already has its character.
    man->RegisterChrTable(b, &block.chrs);
    return made;
  }
  LoopbackSession session;
};

// ---- the "CHR " block

TEST_F(WorldChrSync, EmptyWorldWritesHeaderAndTerminator) {
  // Without the table of block 0 no section is written, which leaves 8 bytes of header and 12 of
  // terminator.
  man->RegisterChrTable(0, nullptr);
  // The filler is not zero, so the zero words expected at 12 and 16 must really have been written.
  std::vector<tl_uint8> out(64, 0xCD);
  // A null buffer only measures: it gives the same size as the real write after it.
  ASSERT_EQ(man->SerializeChrState(nullptr), 20);
  ASSERT_EQ(man->SerializeChrState(out.data()), 20);
  // The tag reads as "CHR " from the top byte down; in memory its bytes lie the other way round.
  EXPECT_EQ(WordAt(out, 0), 0x43485220u);
  EXPECT_EQ(WordAt(out, 4), 0x10080300u);
  // The terminator has the shape of a section header: an all-ones key, then two zero words.
  EXPECT_EQ(WordAt(out, 8), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(out, 12), 0u);
  EXPECT_EQ(WordAt(out, 16), 0u);
}

TEST_F(WorldChrSync, DeadBitsOfNineEntriesAndTheExemptNpc) {
  man->RegisterChrTable(0, nullptr);
  // Nine entries need a second byte of dead bits: entry 0 is bit 0 of byte 20, and entry 8 is bit
  // 0 of byte 21.
  std::vector<HitChr*> nine = FillBlockWith(1, 9);
  nine[0]->hp = 0;
  nine[8]->hp = 0;
  // An exempt NPC is written alive.
  LoadTable(paramgen::NpcParamType(), {{1, paramgen::RuleRow(paramgen::NpcParamType()).Set("effectTarget", 0x08)}});
  nine[3]->withNpc = true;
  nine[3]->npcParam.Set(1);
  // Entry 3 would be bit 3, making byte 20 0x09; the 0x01 expected below shows that the exemption
  // kept it out.
  nine[3]->hp = 0;
  std::vector<tl_uint8> out(64, 0);
  // 8 bytes of header, 12 of section header, 2 of dead bits and 12 of terminator make 34.
  ASSERT_EQ(man->SerializeChrState(out.data()), 34);
  EXPECT_EQ(WordAt(out, 8), 0x0A010000u);
  // The section size counts its own 12-byte header and the 2 bytes of bits, so the next section
  // starts at 8 + 14 = 22.
  EXPECT_EQ(WordAt(out, 12), 14u);
  EXPECT_EQ(WordAt(out, 16), 9u);
  EXPECT_EQ(out[20], 0x01);
  EXPECT_EQ(out[21], 0x01);
  EXPECT_EQ(WordAt(out, 22), 0xFFFFFFFFu);

  // The block written back onto living characters kills entries 0 and 8 only.
  for (HitChr* c : nine) c->hp = 100;
  EXPECT_EQ(man->ApplyChrStateImage(out.data(), 34), 1);
  EXPECT_EQ(nine[0]->hp, 0);
  EXPECT_EQ(nine[8]->hp, 0);
  EXPECT_EQ(nine[1]->hp, 100);
  EXPECT_EQ(frames.af.requests[0], 8);
  EXPECT_EQ(frames.af.requests[1], 2);
}

// A character the saved state kills died before the save: the death checks that follow
// (before its action-flag block, which would carry its dead flag, exists) drop no item lot
// again, while one that was alive in the save still drops its lot when it dies.
TEST_F(WorldChrSync, SavedDeadCharactersDropNoLotAgain) {
  man->RegisterChrTable(0, nullptr);
  std::vector<HitChr*> two = FillBlockWith(1, 2);
  man->localPlayer = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(man->localPlayer, nullptr);
  man->localPlayer->hp = 10;
  for (HitChr* c : two) c->withNpc = true;
  two[0]->hp = 0;
  two[1]->hp = 100;
  std::vector<tl_uint8> out(64, 0);
  ASSERT_GT(man->SerializeChrState(out.data()), 0);
  // Brought back to life, so that the zero checked below can only come from the image.
  two[0]->hp = 100;
  // The size passed is that of the whole buffer, while two entries fill only 33 bytes (8 + 12 + 1
  // + 12). The zeros behind the terminator must not be taken for another section.
  ASSERT_EQ(man->ApplyChrStateImage(out.data(), 64), 1);
  EXPECT_EQ(two[0]->hp, 0);
  EXPECT_EQ(two[1]->hp, 100);
  two[0]->KillNow();
  EXPECT_EQ(links.lotsDropped, 0);
  // The counterpart that gives the zero above its meaning: with the same set-up, a character alive
  // in the save does drop its lot.
  two[1]->KillNow();
  EXPECT_EQ(two[1]->hp, 0);
  EXPECT_EQ(links.lotsDropped, 1);
}

TEST_F(WorldChrSync, MismatchedAndOversizedSectionsChangeNothing) {
  // 12 and 13 entries both need two bytes of bits, so a section size of 14 suits either and only
  // the entry count gives the mismatch away.
  std::vector<HitChr*> thirteen = FillBlockWith(1, 13);
  // A section for 12 entries on a block of 13.
  std::vector<tl_uint8> image = Words({0x43485220u, 0x10080300u, 0x0A010000u, 14, 12});
  // All dead bits are set, so applying any part of the section would show as a character with no
  // hp left.
  image.push_back(0xFF);
  image.push_back(0xFF);
  for (tl_uint8 b : Words({0xFFFFFFFFu, 0, 0})) image.push_back(b);
  EXPECT_EQ(man->ApplyChrStateImage(image.data(), static_cast<tl_int32>(image.size())), 0);
  for (HitChr* c : thirteen) EXPECT_EQ(c->hp, 1000);
  // A section claiming 4000 bytes in a 40-byte copy stops the walk.
  std::vector<tl_uint8> big = Words({0x43485220u, 0x10080300u, 0x0A010000u, 4000, 13});
  big.resize(40, 0xFF);
  EXPECT_EQ(man->ApplyChrStateImage(big.data(), 40), 0);
  for (HitChr* c : thirteen) EXPECT_EQ(c->hp, 1000);
  // Short copies, wrong tags: nothing.
  EXPECT_EQ(man->ApplyChrStateImage(big.data(), 19), 0);
  big[0] ^= 1;
  EXPECT_EQ(man->ApplyChrStateImage(big.data(), 40), 0);
}

TEST_F(WorldChrSync, StoredCopiesAreAppliedOnceAndReleased) {
  GameMan::Create();
  GameMan* game = GameMan::GetInstance();
  ASSERT_NE(game, nullptr);
  // Size 0: neither applied nor released.
  tl_uint8 keep[4] = {};
  game->ownChrState = keep;
  game->ownChrStateSize = 0;
  man->ApplySavedChrState();
  EXPECT_EQ(game->ownChrState, keep);
  // keep is a local array, so the pointer is withdrawn before a real copy is stored and later
  // released.
  game->ownChrState = nullptr;

  std::vector<tl_uint8> image(64, 0);
  chrs[2]->hp = 0;
  const tl_int32 size = man->SerializeChrState(image.data());
  // Alive again after the save, so the hp of 0 below has to come from the stored copy.
  chrs[2]->hp = 1000;
  game->StoreChrState(true, size, image.data());
  man->ApplySavedChrState();
  EXPECT_EQ(chrs[2]->hp, 0);
  EXPECT_EQ(chrs[1]->hp, 1000);
  EXPECT_FALSE(game->HasChrState(true));
  GameMan::Destroy();
}

// ---- synchronisation

TEST_F(WorldChrSync, AloneEverySyncedCharacterIsOwnedAndNothingIsSent) {
  session.alone = true;
  session.state = 3;
  // An id of -1 leaves this character out of the synchronisation, which is why the loop below
  // stops at entry 2.
  chrs[3]->netSyncId = -1;
  man->netSync->Gather();
  man->netSync->Step(0, 1.0f);
  for (tl_int32 i = 0; i < 3; ++i) EXPECT_TRUE(man->HasNetSyncEntry(chrs[i]->netSyncId)) << i;
  // Its own id is -1, so the lookup takes the short handle of block 0, entry 3 instead.
  EXPECT_FALSE(man->HasNetSyncEntry(static_cast<tl_int32>(MakeChrShortHandle(0, 3))));
  EXPECT_TRUE(session.sent.empty());
}

TEST_F(WorldChrSync, HostResolvesClaimsAndGrantsTheRest) {
  session.state = 3;
  man->localPlayer = man->CreateLocalPlayer(0, 0);
  PlayerIns* b = man->CreateRemotePlayer(0, 0, &session.memberB);
  PlayerIns* c = man->CreateRemotePlayer(0, 0, &session.memberC);
  ASSERT_TRUE(man->localPlayer && b && c);
  online.peers = {{b, &session.memberB}, {c, &session.memberC}};
  session.peers = {{b, &session.memberB}, {c, &session.memberC}};
  const tl_uint32 k1 = chrs[0]->netSyncId, k2 = chrs[1]->netSyncId, k3 = chrs[2]->netSyncId;
  // Claimed by C alone, so it is granted without a contest.
  const tl_uint32 k5 = 0x0805u;
  // The host's own record (first), B's and C's, in that order.
  const tl_uint32 own[] = {(4u << 16) | k3, (1u << 16) | 0x0803u, (1u << 16) | 0x0804u, (1u << 16) | 0x0806u};
  // A claim word holds the strength in its upper half and the key in its lower half. The three
  // claims of strength 1 only bring the host's list to four, as long as C's, so that k3 ties on
  // strength and on length. This record must exist before Step reads the packets, as its place
  // decides that tie.
  man->netSync->FindClaimRecord(static_cast<tl_uint32>(man->localPlayer->GetHandle()), true)->SetClaims(4, own);
  // A claim packet is a count followed by that many claim words. For k1 it is B's 6 against C's 2;
  // for k2 both offer 3, but B's list has two claims and C's has four.
  session.inbox[{&session.memberB, 20}].push_back(Words({2, (6u << 16) | k1, (3u << 16) | k2}));
  session.inbox[{&session.memberC, 20}].push_back(
      Words({4, (2u << 16) | k1, (3u << 16) | k2, (4u << 16) | k3, (1u << 16) | k5}));
  // With the timer at zero the claims are resolved in this very step, although no time passes.
  man->netSync->claimResolveTimer = 0.0f;
  man->netSync->Step(0, 0.0f);
  // The host keeps none of the three.
  EXPECT_FALSE(man->HasNetSyncEntry(k1));
  EXPECT_FALSE(man->HasNetSyncEntry(k2));
  EXPECT_FALSE(man->HasNetSyncEntry(k3));
  const auto granted = session.OfKind(21);
  ASSERT_EQ(granted.size(), 2u);
  // B: k1 by the higher strength, k2 by the shorter list at equal strength.
  EXPECT_EQ(granted[0].to, &session.memberB);
  // Grants have the layout of claim packets and keep the strength with each key.
  EXPECT_EQ(granted[0].bytes, Words({2, (6u << 16) | k1, (3u << 16) | k2}));
  // C: k3 against the host's record of the same length and strength: the later record.
  EXPECT_EQ(granted[1].to, &session.memberC);
  EXPECT_EQ(granted[1].bytes, Words({2, (4u << 16) | k3, (1u << 16) | k5}));
}

TEST_F(WorldChrSync, ClientTakesOnlyWellFormedGrants) {
  session.state = 6;
  session.host = &session.memberB;
  const tl_uint32 k0 = chrs[0]->netSyncId, k1 = chrs[1]->netSyncId;
  session.inbox[{&session.memberB, 21}].push_back(Words({1, k0}));
  man->netSync->Step(0, 0.0f);
  EXPECT_TRUE(man->HasNetSyncEntry(k0));
  std::vector<tl_uint8> odd = Words({1, k1});
  odd.push_back(0);  // 9 bytes
  session.inbox[{&session.memberB, 21}].push_back(odd);
  session.inbox[{&session.memberB, 21}].push_back(Words({2, k1}));  // n larger than the packet
  session.inbox[{&session.memberB, 21}].push_back(Words({1}));      // shorter than its count
  man->netSync->Step(0, 0.0f);
  // A refused packet must not take away what an earlier one granted, either.
  EXPECT_TRUE(man->HasNetSyncEntry(k0));
  EXPECT_FALSE(man->HasNetSyncEntry(k1));
}

TEST_F(WorldChrSync, PosePacketsCarryEightRecords) {
  session.state = 3;
  man->netSync->SetOwner(chrs[0]->netSyncId);
  man->netSync->SetOwner(chrs[2]->netSyncId);
  man->netSync->MarkPoseDirty(chrs[0]->netSyncId);
  man->netSync->MarkPoseDirty(chrs[2]->netSyncId);
  man->netSync->MarkPoseDirty(chrs[1]->netSyncId);  // not owned: not sent
  // Four steps of 0.25 cover one second, in which exactly one pose packet goes out.
  for (int frame = 0; frame < 4; ++frame) man->netSync->Step(0, 0.25f);
  const auto poses = session.OfKind(3);
  ASSERT_EQ(poses.size(), 1u);
  // Eight records of 12 bytes, whatever the number of poses: used records are packed at the front,
  // and the rest carry an all-ones key.
  ASSERT_EQ(poses[0].bytes.size(), 96u);
  EXPECT_EQ(WordAt(poses[0].bytes, 0), static_cast<tl_uint32>(chrs[0]->netSyncId));
  EXPECT_EQ(WordAt(poses[0].bytes, 12), static_cast<tl_uint32>(chrs[2]->netSyncId));
  for (int r = 2; r < 8; ++r) EXPECT_EQ(WordAt(poses[0].bytes, 12 * r), 0xFFFFFFFFu) << r;

  // The receiving side: a pose arrives for the record's entry.
  NetWorldChrSync& sync = *man->netSync;
  sync.ReceivePoses(poses[0].bytes.data(), 96);
  EXPECT_NE(sync.TakeReceivedPose(chrs[0]->netSyncId), nullptr);
  EXPECT_NE(sync.TakeReceivedPose(chrs[2]->netSyncId), nullptr);
  EXPECT_EQ(sync.TakeReceivedPose(chrs[1]->netSyncId), nullptr);
  sync.ReceivePoses(poses[0].bytes.data(), 95);  // short: nothing
  // Taking a pose removes it, and the one of entry 0 was taken above. A pose here could only have
  // come from the short packet.
  EXPECT_EQ(sync.TakeReceivedPose(chrs[0]->netSyncId), nullptr);
}

TEST_F(WorldChrSync, ReceivedStatesSetHpUnlessTheyHoldNoValue) {
  session.state = 6;
  session.host = &session.memberB;
  // Raised so that the 40000 sent below lies within the character's range.
  chrs[0]->maxHp = 50000;
  chrs[0]->hp = 1000;
  // Builds a full state packet of ten 8-byte records, 80 bytes, in which only the first names a
  // character.
  auto record = [](tl_uint32 handle, tl_uint16 hp) {
    std::vector<tl_uint8> p = Words({handle, hp});
    for (int r = 1; r < 10; ++r) {
      for (tl_uint8 b : Words({0xFFFFFFFFu, 0})) p.push_back(b);
    }
    return p;
  };
  const tl_uint32 h = static_cast<tl_uint32>(chrs[0]->netSyncId);
  // 63879 stands for no value: hp is neither set to it nor cut down to the maximum of 50000.
  session.inbox[{&session.memberB, 4}].push_back(record(h, 63879));
  man->netSync->Step(0, 0.0f);
  man->SyncNetStates();
  EXPECT_EQ(chrs[0]->hp, 1000);
  // 40000 is above 32767, so the field has to be read as unsigned; as a signed 16-bit number it
  // would be -25536.
  session.inbox[{&session.memberB, 4}].push_back(record(h, 40000));
  man->netSync->Step(0, 0.0f);
  man->SyncNetStates();
  EXPECT_EQ(chrs[0]->hp, 40000);
  // A short state packet changes nothing.
  std::vector<tl_uint8> shortPacket = record(h, 5);
  shortPacket.pop_back();
  session.inbox[{&session.memberB, 4}].push_back(shortPacket);
  man->netSync->Step(0, 0.0f);
  man->SyncNetStates();
  EXPECT_EQ(chrs[0]->hp, 40000);
}

TEST_F(WorldChrSync, ReceivedDamageAndEffectsAreChecked) {
  session.state = 6;
  session.host = &session.memberB;
  tl_uint8 p[12];
  WriteDamageReport(p, chrs[1]->netSyncId, 300, 10, 0);
  session.inbox[{&session.memberC, 19}].push_back(std::vector<tl_uint8>(p, p + 12));
  // The same report one byte short. Were it applied too, hp would end at 400 instead of 700.
  session.inbox[{&session.memberC, 19}].push_back(std::vector<tl_uint8>(p, p + 11));
  man->ApplyNetDamage();
  EXPECT_EQ(chrs[1]->hp, 700);
  EXPECT_EQ(chrs[1]->stamina, 90);
  // Unknown handles and short effect records are ignored.
  WriteDamageReport(p, 0x7FFF, 300, 0, 0);
  man->ApplyNetDamageRecord(p, 12);
  man->ApplyNetEffectRecord(p, 11);
  EXPECT_EQ(chrs[1]->hp, 700);

  // An effect in the sender's own layout (kind 34) lands on the character of the handle.
  ruletest::SpEffectRow row;
  row.U8(342, 50);
  LoadRows({{4800, row}});
  WriteSpecialEffectPacket(p, static_cast<tl_uint32>(chrs[1]->netSyncId), 4800, 16000);
  // The short packet is queued first, so the test also shows that it does not hold up the whole
  // one behind it.
  session.inbox[{&session.memberB, 34}].push_back(std::vector<tl_uint8>(p, p + 11));
  session.inbox[{&session.memberB, 34}].push_back(std::vector<tl_uint8>(p, p + 12));
  man->ApplyNetEffects();
  EXPECT_TRUE(chrs[1]->HasSpecialEffectEntry(4800));
  EXPECT_FALSE(chrs[2]->HasSpecialEffectEntry(4800));
}

}  // namespace

}  // namespace chrtest

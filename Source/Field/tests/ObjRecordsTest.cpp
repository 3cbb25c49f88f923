// The object records: the object-state save block, the session packets of breaks and
// animation sync, the time-act events of objects, breakable-object files and the capture
// tool, the debug pages and the report tags.
#include <bit>
#include <cstring>

#include "Source/Anim/TaeFile.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/BreakObjFile.h"
#include "Source/Field/ObjDebugPages.h"
#include "Source/Field/ObjSaveBlock.h"
#include "Source/Field/ObjTaeAnimEvent.h"
#include "Source/Field/tests/ObjRecordsTestSupport.h"
#include "Source/HavokPose/BodyPosePack.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "tools/breakobj/BreakObjWriter.h"
#include "tools/taewrite/TaeWriter.h"

namespace objrecords {
namespace {

typedef std::vector<tl_uint8> Bytes;

void Put32(Bytes& b, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<tl_uint8>(v >> (8 * i)));
}
Bytes Header() {
  Bytes b;
  Put32(b, 0x4F424A20u);
  Put32(b, 0x10051200u);
  return b;
}
void Record(Bytes& b, tl_uint32 mapId, tl_uint32 size, tl_uint32 n, Bytes mask) {
  Put32(b, mapId);
  Put32(b, size);
  Put32(b, n);
  b.insert(b.end(), mask.begin(), mask.end());
}
void Terminator(Bytes& b) {
  Put32(b, 0xFFFFFFFFu);
  Put32(b, 0);
  Put32(b, 0);
}

std::vector<tl_int32> Broken(WorldObjManImp* man, tl_int32 slot) {
  std::vector<tl_int32> out;
  WorldBlockObj* b = man->GetBlock(slot);
  for (tl_int32 i = 0; i < b->GetObjCount(); ++i) {
    if (b->GetObjIns(i)->IsBroken()) out.push_back(i);
  }
  return out;
}

// ---- the object-state save block ---------------------------------------------------------

class ObjSaveBlockTest : public ObjRecordsFixture {
 protected:
  void SetUp() override {
    ObjRecordsFixture::SetUp();
    Rows({{1, 5}});
  }
  void TearDown() override {
    GameMan::Destroy();
    ObjRecordsFixture::TearDown();
  }
};

TEST_F(ObjSaveBlockTest, WritesHeaderRecordsAndTerminator) {
  World({MapId(10, 0), MapId(10, 1)});
  WorldObjManImp* empty = Manager();
  EXPECT_EQ(empty->GetSaveDataSize(), 20);
  EXPECT_EQ(empty->WriteSaveData(nullptr), 20);
  Bytes out(20, 0xCC);
  EXPECT_EQ(empty->WriteSaveData(out.data()), 20);
  EXPECT_EQ(out, (Bytes{0x20, 0x4A, 0x42, 0x4F, 0x00, 0x12, 0x05, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));

  WorldObjManImp* man = Manager();
  Fill(man, 1, Layout(std::vector<Part>(9)));
  man->GetObjIns(1, 0)->BreakQuietly(-1);
  man->GetObjIns(1, 8)->BreakQuietly(-1);
  ASSERT_EQ(man->GetSaveDataSize(), 34);
  Bytes block(34, 0xCC);
  EXPECT_EQ(man->WriteSaveData(block.data()), 34);
  EXPECT_EQ(Bytes(block.begin() + 8, block.begin() + 22),
            (Bytes{0x00, 0x00, 0x01, 0x0A, 0x0E, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x01}));
  EXPECT_EQ(Bytes(block.begin() + 22, block.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));

  // The game manager's slot writer reaches the block through its gate.
  struct AbsentLinks : GameManLinks {};
  ObjStateGameManLinks<AbsentLinks> gate;
  WorldObjManImp::SetInstance(man);
  EXPECT_TRUE(gate.HasWorldObjMan());
  ASSERT_EQ(gate.GetObjSaveDataSize(), 34);
  Bytes viaGate(34, 0);
  gate.WriteObjSaveData(viaGate.data());
  EXPECT_EQ(viaGate, block);

  // Read back by another manager of the same world, the same objects are broken.
  WorldObjManImp* again = Manager();
  Fill(again, 1, Layout(std::vector<Part>(9)));
  EXPECT_TRUE(again->ApplySaveData(block.data(), 34));
  EXPECT_EQ(Broken(again, 1), (std::vector<tl_int32>{0, 8}));
  EXPECT_EQ(again->GetObjIns(1, 8)->GetHp(), 0);
}

TEST_F(ObjSaveBlockTest, TheGameManagersBufferIsChosenAppliedAndReleased) {
  World({MapId(10, 0)});
  WorldObjManImp* man = Manager();
  Fill(man, 0, Layout(std::vector<Part>(3)));
  GameMan::Create();
  GameMan* game = GameMan::GetInstance();
  Bytes good = Header();
  Record(good, MapId(10, 0), 13, 3, {0x02});
  Terminator(good);

  // A wrong tag applies nothing and releases the buffer.
  Bytes wrong = good;
  wrong[0] = 0x21;
  game->StoreObjState(true, static_cast<tl_int32>(wrong.size()), wrong.data());
  man->ReadSaveData();
  EXPECT_TRUE(Broken(man, 0).empty());
  EXPECT_FALSE(game->HasObjState(true));

  // While visiting, the received buffer is chosen: empty, it neither applies nor releases.
  game->StoreObjState(true, static_cast<tl_int32>(good.size()), good.data());
  game->inOwnWorld = 0;
  man->ReadSaveData();
  EXPECT_TRUE(Broken(man, 0).empty());
  EXPECT_TRUE(game->HasObjState(true));
  game->StoreObjState(false, static_cast<tl_int32>(good.size()), good.data());
  man->ReadSaveData();
  EXPECT_EQ(Broken(man, 0), (std::vector<tl_int32>{1}));
  EXPECT_FALSE(game->HasObjState(false));
  EXPECT_TRUE(game->HasObjState(true));

  // Break-capture mode reads nothing.
  game->inOwnWorld = 1;
  links_.capture = true;
  man->ReadSaveDataUnlessCapturing();
  EXPECT_TRUE(game->HasObjState(true));
}

TEST_F(ObjSaveBlockTest, RecordsThatDoNotFitAreSkippedOrEndTheWalk) {
  World({MapId(10, 0), MapId(10, 1), MapId(10, 2)});
  WorldObjManImp* man = Manager();
  Fill(man, 0, Layout(std::vector<Part>(9)));
  Fill(man, 1, Layout(std::vector<Part>(3)));

  // A record whose size is not 12 + (n + 7) / 8 is skipped for its block only.
  Bytes data = Header();
  Record(data, MapId(10, 0), 15, 9, {0xFF, 0xFF, 0x00});
  Record(data, MapId(10, 1), 13, 3, {0x01});
  Terminator(data);
  EXPECT_TRUE(man->ApplySaveData(data.data(), static_cast<tl_int32>(data.size())));
  EXPECT_TRUE(Broken(man, 0).empty());
  EXPECT_EQ(Broken(man, 1), (std::vector<tl_int32>{0}));

  // A record for a block without objects is kept and applied when they are created.
  Bytes later = Header();
  Record(later, MapId(10, 2), 13, 3, {0x04});
  Terminator(later);
  EXPECT_TRUE(man->ApplySaveData(later.data(), static_cast<tl_int32>(later.size())));
  EXPECT_NE(man->GetBlock(2)->GetSavedState(), nullptr);
  Fill(man, 2, Layout(std::vector<Part>(3)));
  EXPECT_EQ(Broken(man, 2), (std::vector<tl_int32>{2}));
  EXPECT_EQ(man->GetBlock(2)->GetSavedState(), nullptr);

  // Sizes below the record header or past the end stop the walk; a block from a later
  // record is not reached, and nothing is read outside the buffer.
  for (tl_uint32 size : {0xFFFFFFF4u, 0x7FFFFFFFu, 4u}) {
    WorldObjManImp* fresh = Manager();
    Fill(fresh, 1, Layout(std::vector<Part>(3)));
    Bytes bad = Header();
    Record(bad, MapId(10, 0), size, 9, {0xFF, 0xFF});
    Record(bad, MapId(10, 1), 13, 3, {0x07});
    Terminator(bad);
    EXPECT_TRUE(fresh->ApplySaveData(bad.data(), static_cast<tl_int32>(bad.size())));
    EXPECT_TRUE(Broken(fresh, 1).empty()) << size;
  }
  // A buffer cut inside a record applies the records before it.
  WorldObjManImp* cut = Manager();
  Fill(cut, 1, Layout(std::vector<Part>(3)));
  EXPECT_TRUE(cut->ApplySaveData(data.data(), static_cast<tl_int32>(data.size()) - 12));
  EXPECT_EQ(Broken(cut, 1), (std::vector<tl_int32>{0}));
}

// ---- session packets ---------------------------------------------------------------------

class ObjNetSyncTest : public ObjRecordsFixture {
 protected:
  void SetUp() override {
    ObjRecordsFixture::SetUp();
    Rows({{1, 5}});
  }
  std::vector<Packet> SentOf(const RecordingLinks& links, tl_int32 kind) {
    std::vector<Packet> out;
    for (const Packet& p : links.sent) {
      if (p.kind == kind) out.push_back(p);
    }
    return out;
  }
  static Bytes BreakPacket(tl_uint32 mapId, tl_uint16 claimed, const std::vector<tl_int16>& indices, tl_uint8 lead = 0) {
    Bytes b = {lead, 0, static_cast<tl_uint8>(claimed), static_cast<tl_uint8>(claimed >> 8)};
    Put32(b, mapId);
    for (tl_int16 i : indices) {
      b.push_back(static_cast<tl_uint8>(i));
      b.push_back(static_cast<tl_uint8>(static_cast<tl_uint16>(i) >> 8));
    }
    return b;
  }
};

TEST_F(ObjNetSyncTest, BreaksGoOutInPacketsOf45ThreeUpdatesLater) {
  World({MapId(10, 0), MapId(10, 1)});
  WorldObjManImp* man = Manager();
  Fill(man, 1, Layout(std::vector<Part>(46)));
  for (tl_int32 i = 0; i < 46; ++i) man->GetObjIns(1, i)->Break(Vec4{0, 0, 0, 1}, true);
  for (int i = 0; i < 3; ++i) man->Update(1.0f / 30.0f, false);
  EXPECT_TRUE(SentOf(links_, kObjBreakPacketKind).empty());
  man->Update(1.0f / 30.0f, false);
  const std::vector<Packet> sent = SentOf(links_, kObjBreakPacketKind);
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[0].bytes.size(), 8u + 2 * 45);
  EXPECT_EQ(Bytes(sent[0].bytes.begin(), sent[0].bytes.begin() + 10), (Bytes{0, 0, 45, 0, 0, 0, 1, 10, 0, 0}));
  EXPECT_EQ(sent[1].bytes, (Bytes{0, 0, 1, 0, 0, 0, 1, 10, 45, 0}));
}

TEST_F(ObjNetSyncTest, ReceivedBreaksAreCheckedCutAndNotSentAgain) {
  World({MapId(10, 0)});
  WorldObjManImp* man = Manager();
  Fill(man, 0, Layout(std::vector<Part>(10)));
  RecordingLinks other;
  LoopbackSession().Join(&other, &links_);
  auto deliver = [&](const Bytes& packet) { links_.queues[0][kObjBreakPacketKind].push_back(packet); };
  deliver(BreakPacket(MapId(10, 0), 1, {3}, 1));         // a leading byte that is not 0
  deliver(BreakPacket(MapId(10, 7), 1, {4}));            // no such block
  deliver(BreakPacket(MapId(10, 0), 2, {10, -1}));       // indices outside the block
  man->Update(1.0f / 30.0f, false);
  EXPECT_TRUE(Broken(man, 0).empty());
  // 200 indices claimed in 20 bytes: the six it holds.
  deliver(BreakPacket(MapId(10, 0), 200, {0, 1, 2, 3, 4, 5}));
  man->Update(1.0f / 30.0f, false);
  EXPECT_EQ(Broken(man, 0), (std::vector<tl_int32>{0, 1, 2, 3, 4, 5}));
  for (int i = 0; i < 5; ++i) man->Update(1.0f / 30.0f, false);
  EXPECT_TRUE(SentOf(links_, kObjBreakPacketKind).empty());
}

TEST_F(ObjNetSyncTest, SyncEntriesAndPacketsOfTwo) {
  EXPECT_EQ(PackObjAnimSyncWord(5, 1.25f, false), 0x0007D005u);
  EXPECT_EQ(PackObjAnimSyncWord(5, 1.25f, true), 0x8007D005u);
  // 5242.88 s no longer fits the 19 bits and wraps.
  EXPECT_EQ(PackObjAnimSyncWord(0, 5243.0f, false), (12u & 0x7FFFFu) << 12);

  World({MapId(10, 0)});
  WorldObjManImp* man = Manager();
  std::vector<Part> parts(6);
  parts[5].animSync = 1;
  parts[5].animId = 3000;
  Fill(man, 0, Layout(parts));
  links_.withAnim = true;
  WantAll(man);
  Frames(man, 10);
  ObjIns* obj = man->GetObjIns(0, 5);
  ASSERT_NE(obj->GetInstances().anim, nullptr);
  ASSERT_NE(obj->GetAnimSync(), nullptr);
  ASSERT_TRUE(obj->GetAnimSync()->IsAuthority());
  links_.sent.clear();
  links_.slotTime = 1.25f;
  obj->GetAnimSync()->Push();
  Frames(man, 1);
  std::vector<Packet> sent = SentOf(links_, kObjAnimSyncPacketKind);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, (Bytes{0, 0, 1, 0, 0, 0, 0, 10, 0x05, 0xD0, 0x07, 0x00, 0xB8, 0x0B, 0, 0}));

  // Three objects in the send list: packets of two and one.
  links_.sent.clear();
  WorldObjManImp* three = Manager();
  std::vector<Part> synced(3);
  for (Part& p : synced) p.animSync = 1;
  Fill(three, 0, Layout(synced));
  for (tl_int32 i = 0; i < 3; ++i) three->GetObjIns(0, i)->GetAnimSync()->Push();
  three->PostUpdate(1.0f / 30.0f);
  sent = SentOf(links_, kObjAnimSyncPacketKind);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes.size(), 24u);
  EXPECT_EQ(sent[0].bytes[2], 2);
  EXPECT_EQ(sent[1].bytes.size(), 16u);
  EXPECT_EQ(sent[1].bytes[8] & 0x0F, 2);
  EXPECT_EQ(three->GetBlock(0)->GetSendList().count, 0);
}

TEST_F(ObjNetSyncTest, ReceivedSyncEntriesAreCutToThePacketsLength) {
  World({MapId(10, 0)});
  RecordingLinks host;
  LoopbackSession().Join(&host, &links_);
  WorldObjManImp* man = Manager();
  std::vector<Part> parts(4);
  for (Part& p : parts) p.animSync = 1;
  parts[3].animSync = 0;
  Fill(man, 0, Layout(parts));
  // Five entries claimed in 24 bytes: the two it holds; part 3 has no record, part 9 none
  // at all; a leading byte that is not 0 drops the whole packet.
  Bytes packet = {0, 0, 5, 0};
  Put32(packet, MapId(10, 0));
  for (tl_uint32 part : {0u, 1u}) {
    Put32(packet, PackObjAnimSyncWord(static_cast<tl_int32>(part), 2.5f, false));
    Put32(packet, 40 + part);
  }
  Bytes odd = {0, 0, 2, 0};
  Put32(odd, MapId(10, 0));
  for (tl_uint32 part : {3u, 9u}) {
    Put32(odd, PackObjAnimSyncWord(static_cast<tl_int32>(part), 1.0f, false));
    Put32(odd, 7);
  }
  Bytes led = packet;
  led[1] = 1;
  led[8] = 2;
  for (const Bytes& p : {led, packet, odd}) links_.queues[0][kObjAnimSyncPacketKind].push_back(p);
  man->Update(1.0f / 30.0f, false);
  for (tl_int32 i = 0; i < 2; ++i) {
    const ObjAnimNetSync* s = man->GetObjIns(0, i)->GetAnimSync();
    EXPECT_EQ(s->GetCurrentId(), 40 + i);
    EXPECT_FLOAT_EQ(s->GetCurrentTime(), 2.5f);
  }
  EXPECT_EQ(man->GetObjIns(0, 2)->GetAnimSync()->GetCurrentId(), -1);
  EXPECT_EQ(man->GetObjIns(0, 3)->GetAnimSync(), nullptr);
  EXPECT_TRUE(links_.queues[0][kObjAnimSyncPacketKind].empty());
}

TEST_F(ObjNetSyncTest, TheReceiverStretchesItsStepTheShortWay) {
  const tl_float32 dt = 1.0f / 30.0f;
  const struct {
    tl_float32 remote, local, duration, step;
  } table[] = {
      {1.0f + 4.1f * dt, 1.0f, 10.0f, 1.5f * dt},     // far behind the authority
      {1.0f - 1.6f * dt, 1.0f, 10.0f, 0.75f * dt},    // ahead of it
      {1.0f + 0.05f * dt, 1.0f, 10.0f, 1.05f * dt},   // within 0.1 dt: made up at once
      {9.5f, 0.5f, 10.0f, 0.75f * dt},                // e = -1.0 round the loop
      {3.0f, 1.0f, 0.0f, dt},                         // no duration
  };
  for (const auto& c : table) {
    EXPECT_NEAR(ObjAnimSyncStep(dt, 1, c.remote, c.local, c.duration), c.step, 1e-5f) << c.remote << " " << c.local;
  }
  EXPECT_FLOAT_EQ(ObjAnimSyncStep(dt, -1, 5.0f, 1.0f, 10.0f), dt);
}

TEST_F(ObjNetSyncTest, TwoPeersOverTheLoopbackSession) {
  World({MapId(10, 0)});
  RecordingLinks client;
  LoopbackSession().Join(&links_, &client);
  std::vector<Part> parts(2);
  parts[1].animSync = 1;
  parts[1].animId = 20;
  WorldObjManImp* host = Manager();
  Fill(host, 0, Layout(parts));
  SetObjLinks(&client);
  WorldObjManImp* guest = Manager();
  Fill(guest, 0, Layout(parts));
  ASSERT_FALSE(guest->GetObjIns(0, 1)->GetAnimSync()->IsAuthority());

  // The host's break reaches the client; the client does not send it back.
  SetObjLinks(&links_);
  WorldObjManImp::SetInstance(host);
  host->GetObjIns(0, 0)->Break(Vec4{0, 0, 0, 1}, true);
  for (int i = 0; i < 4; ++i) host->Update(1.0f / 30.0f, false);
  // The host's state of the synced object.
  host->GetObjIns(0, 1)->GetAnimSync()->Push();
  host->PostUpdate(1.0f / 30.0f);
  SetObjLinks(&client);
  WorldObjManImp::SetInstance(guest);
  for (int i = 0; i < 5; ++i) guest->Update(1.0f / 30.0f, false);
  EXPECT_TRUE(guest->GetObjIns(0, 0)->IsBroken());
  EXPECT_TRUE(client.sent.empty());
  ObjAnimNetSync* s = guest->GetObjIns(0, 1)->GetAnimSync();
  EXPECT_EQ(s->GetTargetId(), 20);
  EXPECT_EQ(s->GetCurrentId(), 20);
  EXPECT_FALSE(s->IsProvisional());
  // A provisional entry sets only the target; the next push adopts it with the time
  // elapsed since.
  s->Receive(30, 2.0f, true);
  EXPECT_EQ(s->GetCurrentId(), 20);
  s->PostUpdate(0.5f);
  s->Push();
  EXPECT_FALSE(s->IsProvisional());
  EXPECT_EQ(s->GetCurrentId(), 30);
  EXPECT_FLOAT_EQ(s->GetCurrentTime(), 2.5f);
  SetObjLinks(&links_);
}

// ---- time-act events ---------------------------------------------------------------------

tl_uint32 FloatWord(tl_float32 f) { return std::bit_cast<tl_uint32>(f); }

class ObjTaeTest : public ObjRecordsFixture {
 protected:
  void SetUp() override {
    ObjRecordsFixture::SetUp();
    Rows({{1, 5}});
    World({MapId(10, 0)});
    man_ = Manager();
    std::vector<Part> parts(2);
    parts[1].animSync = 1;
    Fill(man_, 0, Layout(parts));
  }
  // Fires the events of one animation over (from, to] into the object's receiver.
  void Fire(ObjIns& obj, const std::vector<gwtools::TaeEventDesc>& events, tl_float32 from, tl_float32 to) {
    gwtools::TaeFileDesc file;
    gwtools::TaeAnimDesc anim;
    anim.id = 0;
    anim.events = events;
    file.anims.push_back(anim);
    const std::string bytes = gwtools::WriteTae(file);
    image_.assign(bytes.begin(), bytes.end());
    TaeImage tae;
    const char* why = nullptr;
    ASSERT_TRUE(tae.Attach(image_.data(), static_cast<tl_uint32>(image_.size()), &why)) << why;
    ObjTaeAnimEvent receiver(obj);
    FireEventsInWindow(tae.FindAnimation(0), from, to, receiver);
  }
  WorldObjManImp* man_ = nullptr;
  Bytes image_;
};

TEST_F(ObjTaeTest, EffectsAndSoundsAtTheObjectOrAtADummyPolygon) {
  links_.withModel = true;
  WantAll(man_);
  Frames(man_, 10);
  ObjIns& obj = *man_->GetObjIns(0, 0);
  ASSERT_NE(obj.GetInstances().model, nullptr);
  // Event 96 spawns only with a negative placement value, at the dummy polygon.
  Fire(obj, {{0.0f, 1.0f, 96, {55, 100, 0}}, {0.0f, 1.0f, 96, {66, 100, 0xFFFFFFFFu}}, {0.0f, 1.0f, 96, {77, 5, 0xFFFFFFFFu}}},
       0.0f, 0.5f);
  ASSERT_EQ(links_.effects.size(), 1u);
  EXPECT_EQ(links_.effects[0].id, 66);
  EXPECT_FLOAT_EQ(links_.effects[0].at.m[0][3], 7.0f);
  EXPECT_FLOAT_EQ(links_.effects[0].at.m[2][3], 9.0f);
  // 129 at the dummy polygon, at the object when the polygon is missing; only on the first frame.
  Fire(obj, {{0.0f, 1.0f, 129, {3, 1234, 100}}, {0.0f, 1.0f, 129, {3, 1235, 6}}}, 0.0f, 0.5f);
  ASSERT_EQ(links_.sounds.size(), 2u);
  EXPECT_FLOAT_EQ(links_.sounds[0].at.y, 8.0f);
  EXPECT_FLOAT_EQ(links_.sounds[1].at.y, 2.0f);
  Fire(obj, {{0.0f, 1.0f, 129, {3, 1234, 100}}}, 0.5f, 0.6f);
  EXPECT_EQ(links_.sounds.size(), 2u);
  EXPECT_EQ(ObjSoundTypeLetter(3), 'o');
  EXPECT_EQ(ObjSoundTypeLetter(0), 'a');
  EXPECT_EQ(ObjSoundTypeLetter(12), '?');
}

TEST_F(ObjTaeTest, SoundsWithoutAModelFadesAndTheSyncPush) {
  // 128 without a model plays at the object's translation.
  ObjIns& bare = *man_->GetObjIns(0, 0);
  ASSERT_EQ(bare.GetInstances().model, nullptr);
  Fire(bare, {{0.0f, 1.0f, 128, {3, 4000}}}, 0.0f, 0.5f);
  ASSERT_EQ(links_.sounds.size(), 1u);
  EXPECT_EQ(links_.sounds[0].type, 3);
  EXPECT_EQ(links_.sounds[0].number, 4000);
  EXPECT_FLOAT_EQ(links_.sounds[0].at.x, 0.0f);
  EXPECT_FLOAT_EQ(links_.sounds[0].at.z, 3.0f);

  // 193 from a = 1 to b = 0 at its midpoint: opacity 0.5, fade level 3; every frame.
  Fire(bare, {{0.0f, 2.0f, 193, {FloatWord(1.0f), FloatWord(0.0f)}}}, 0.5f, 1.0f);
  EXPECT_EQ(bare.GetFadeLevel(), 3);
  Fire(bare, {{0.0f, 2.0f, 193, {FloatWord(1.0f), FloatWord(0.0f)}}}, 1.0f, 1.5f);
  EXPECT_EQ(bare.GetFadeLevel(), 5);
  EXPECT_FLOAT_EQ(ObjFadeOpacity(1.0f, 0.25f, 2.0f, 2.0f, 2.0f), 0.25f);

  // 400 queues the authority's state; nothing for an object without a record.
  ObjIns& synced = *man_->GetObjIns(0, 1);
  Fire(synced, {{0.0f, 1.0f, 400, {0}}}, 0.0f, 0.5f);
  EXPECT_EQ(man_->GetBlock(0)->GetSendList().count, 1);
  Fire(bare, {{0.0f, 1.0f, 400, {0}}}, 0.0f, 0.5f);
  EXPECT_EQ(man_->GetBlock(0)->GetSendList().count, 1);
  // An event without parameters does nothing.
  Fire(bare, {{0.0f, 1.0f, 128, {}}}, 0.0f, 0.5f);
  EXPECT_EQ(links_.sounds.size(), 1u);
}

// ---- breakable-object files and capture -------------------------------------------------

gwtools::BreakObjBodyDesc Body(float dx, float dy, float dz) {
  gwtools::BreakObjBodyDesc b;
  b.offset[0] = dx;
  b.offset[1] = dy;
  b.offset[2] = dz;
  return b;
}

class BreakObjTest : public ObjRecordsFixture {
 protected:
  void SetUp() override {
    ObjRecordsFixture::SetUp();
    Rows({{1, 5}});
  }
};

TEST_F(BreakObjTest, TheWriterGoesThroughTheGamesPosePacking) {
  const std::string record = gwtools::WritePoseRecord(2, {Body(0, 0, 0), Body(1.0f, -0.5f, 2.0f), Body(0, 0, 0)});
  ASSERT_EQ(record.size(), 27u);
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 3), (Bytes{0x02, 0x1B, 0x03}));
  const UnpackedBodyPose second = UnpackBodyPose(reinterpret_cast<const tl_uint8*>(record.data()) + 11);
  EXPECT_EQ(second.offset[0], 512);
  EXPECT_EQ(second.offset[1], -256);
  EXPECT_EQ(second.offset[2], 1024);
  EXPECT_FALSE(second.mark);
  // Offsets beyond 64 m keep no position and carry the mark.
  tl_uint8 far[8];
  PackBodyPose({0, 0, 0, 1}, {100.0f, 0, 0}, false, false, far);
  EXPECT_EQ(UnpackBodyPose(far).offset[0], 0);
  EXPECT_TRUE(UnpackBodyPose(far).mark);

  const std::string file = gwtools::WriteBreakObj(3, {{1, 1, {Body(0, 1, 0)}}});
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 13),
            (Bytes{0x42, 0x4A, 0x42, 0x4F, 0x01, 0x17, 0x05, 0x08, 0x03, 0x00, 0x00, 0x00, 0x02}));
  std::vector<tl_int32> offsets;
  ASSERT_TRUE(ReadBreakObjFile(reinterpret_cast<const tl_uint8*>(file.data()), static_cast<tl_uint32>(file.size()), 3,
                               &offsets));
  EXPECT_EQ(offsets, (std::vector<tl_int32>{-1, 13, -1}));
  EXPECT_EQ(gwtools::WriteBreakObjFromText("objects 3\npose 1 1\nbody 0 0 0 1 0 1 0\n"), file);
}

TEST_F(BreakObjTest, AFileAttachesPosesOnlyWhenItFitsTheWholeBlock) {
  World({MapId(10, 0)});
  WorldObjManImp* man = Manager();
  Fill(man, 0, Layout(std::vector<Part>(3)));
  WorldBlockObj* block = man->GetBlock(0);
  const std::string good = gwtools::WriteBreakObj(3, {{2, 1, {Body(0, 1, 0), Body(0, 2, 0)}}});
  auto apply = [&](const std::string& f) {
    return block->ApplyBreakObjFile(reinterpret_cast<const tl_uint8*>(f.data()), static_cast<tl_uint32>(f.size()));
  };
  // A count unlike the block's, a cut file, a record under 3 bytes or shorter than its
  // bodies: nothing attached.
  std::string shortRecord = good;
  shortRecord[14] = 10;  // size 10 for two bodies
  std::string tiny = good;
  tiny[14] = 2;
  tiny[15] = 0;
  for (const std::string& bad : {gwtools::WriteBreakObj(4, {{2, 1, {Body(0, 1, 0)}}}), good.substr(0, good.size() - 1),
                                 good.substr(0, 12), shortRecord, tiny}) {
    EXPECT_FALSE(apply(bad));
    EXPECT_EQ(block->GetObjIns(2)->GetFilePose(), nullptr);
  }
  ASSERT_TRUE(apply(good));
  EXPECT_EQ(block->GetObjIns(0)->GetFilePose(), nullptr);
  ASSERT_NE(block->GetObjIns(2)->GetFilePose(), nullptr);
  EXPECT_FALSE(block->GetObjIns(2)->IsBroken());

  // With the pre-break switch, recorded objects start broken and their physics takes the
  // recorded pose of the broken variant.
  links_.preBreak = true;
  links_.withPhysics = true;
  ASSERT_TRUE(apply(good));
  EXPECT_TRUE(block->GetObjIns(2)->IsBroken());
  EXPECT_FALSE(block->GetObjIns(1)->IsBroken());
  WantAll(man);
  Frames(man, 10);
  ASSERT_EQ(links_.appliedPoses.size(), 1u);
  EXPECT_EQ(links_.appliedPoses[0].size(), 19u);
}

TEST_F(BreakObjTest, CaptureBreaksWatchesAndWritesTheBlock) {
  World({MapId(10, 1), MapId(14, 1)});
  links_.capture = true;
  links_.withPhysics = true;
  links_.physTemplate.moving = 1;  // pieces that never settle
  WorldObjManImp* man = Manager();
  Fill(man, 1, Layout(std::vector<Part>(8)));
  Fill(man, 0, Layout(std::vector<Part>(2)));
  EXPECT_EQ(man->GetBlock(0)->CaptureFileName(), "cap_breakobj:/m10_01_00_00_261216_093005.breakobj");
  Frames(man, 10);
  ASSERT_NE(man->GetObjIns(1, 7)->GetInstances().physics, nullptr);
  // Area 14 block 1 (like area 18 block 1): at most five objects in flight.
  links_.playerMap = static_cast<tl_int32>(MapId(14, 1));
  const tl_float32 dt = 1.0f / 30.0f;
  tl_int32 frames = 0;
  auto step = [&]() {
    Frames(man, 1);
    man->StepCapture(dt, static_cast<tl_int32>(MapId(14, 1)));
    ++frames;
  };
  while (frames < 60) step();
  const ObjCaptureState& state = man->GetBlock(1)->GetCaptureState();
  EXPECT_EQ(state.next, 5);
  EXPECT_EQ(state.watched, 0);
  EXPECT_EQ(man->GetObjIns(1, 0)->GetBehavior(), ObjIns::kDebris);
  EXPECT_FALSE(man->IsCaptureFinished());
  EXPECT_GT(links_.frameFlags, 0);
  // The watched object is stopped once it has been watched for more than 4.0 s.
  while (man->GetObjIns(1, 0)->GetInstances().physics && frames < 300) step();
  EXPECT_GE(frames * dt, 3.99f);
  EXPECT_LT(frames * dt, 4.3f);
  EXPECT_EQ(man->GetObjIns(1, 0)->GetBehavior(), ObjIns::kFix);
  EXPECT_EQ(man->GetObjIns(1, 0)->GetOwnPoseSize(), 3 + 8 * 2);
  step();
  EXPECT_EQ(state.watched, 1);
  EXPECT_TRUE(man->GetObjIns(1, 0)->IsExcluded());
  // Settling pieces: the block completes and writes its file once.
  links_.physTemplate.moving = 0;
  for (auto& p : links_.physics) p->moving = 0;
  while (!man->IsCaptureFinished() && frames < 600) step();
  ASSERT_TRUE(man->IsCaptureFinished());
  ASSERT_EQ(links_.files.size(), 1u);
  const std::string& file = links_.files.at("cap_breakobj:/m14_01_00_00_261216_093005.breakobj");
  std::vector<tl_int32> offsets;
  ASSERT_TRUE(ReadBreakObjFile(reinterpret_cast<const tl_uint8*>(file.data()), static_cast<tl_uint32>(file.size()), 8,
                               &offsets));
  for (tl_int32 at : offsets) EXPECT_GE(at, 0);
  // The other block was not captured.
  EXPECT_EQ(man->GetBlock(0)->GetCaptureState().next, 0);
}

TEST_F(BreakObjTest, CaptureKeepsFiveInFlightOnlyInTheHeavyBlocks) {
  World({MapId(10, 0), MapId(18, 1)});
  links_.capture = true;
  links_.withPhysics = true;
  links_.physTemplate.moving = 1;
  WorldObjManImp* man = Manager();
  Fill(man, 0, Layout(std::vector<Part>(8)));
  Fill(man, 1, Layout(std::vector<Part>(8)));
  Frames(man, 10);
  for (tl_uint32 map : {MapId(18, 1), MapId(10, 0)}) {
    links_.playerMap = static_cast<tl_int32>(map);
    for (int i = 0; i < 60; ++i) {
      Frames(man, 1);
      man->StepCapture(1.0f / 30.0f, static_cast<tl_int32>(map));
    }
  }
  std::vector<tl_int32> all(8);
  for (tl_int32 i = 0; i < 8; ++i) all[static_cast<size_t>(i)] = i;
  EXPECT_EQ(Broken(man, 1), (std::vector<tl_int32>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Broken(man, 0), all);
}

// ---- debug pages and report tags ---------------------------------------------------------

TEST(ObjReportTags, KeyNamesRolesAndTags) {
  EXPECT_EQ(std::u16string(ReportTagKeyName(0)), u"user");
  EXPECT_EQ(std::u16string(ReportTagKeyName(15)), u"flver");
  EXPECT_EQ(std::u16string(ReportTagKeyName(16)), u"unknown");
  EXPECT_EQ(std::u16string(ReportTagKeyName(17)), u"unknown");
  EXPECT_EQ(std::u16string(ReportTagKeyName(-1)), u"unknown");
  EXPECT_EQ(FormatReportTag(8, u"m10_01_00_00"), u"[map=m10_01_00_00]");
  EXPECT_EQ(std::u16string(ReportUserName(26)), u"unknown");
  EXPECT_EQ(std::u16string(ReportUserName(38)), u"unknown");
  for (tl_int32 i = 0; i < 38; ++i) {
    const std::u16string name = ReportUserName(i);
    EXPECT_TRUE(name == u"pg" || name == u"gd" || name == u"plan" || name == u"sound" || name == u"unknown") << i;
  }
  EXPECT_EQ(std::u16string(ReportUserForMap(static_cast<tl_int32>(MapId(20, 0)))), u"unknown");
  EXPECT_EQ(ReportTagsForMap(static_cast<tl_int32>(MapId(10, 1))),
            FormatReportTag(0, ReportUserForMap(static_cast<tl_int32>(MapId(10, 1)))) + u"[map=m10_01_00_00]");
}

class ObjDebugPageTest : public ObjRecordsFixture {
 protected:
  void TearDown() override {
    // The pages go before the root that holds them.
    for (auto& m : managers_) {
      if (WorldObjManImp::GetInstance() == m.get()) WorldObjManImp::SetInstance(nullptr);
    }
    managers_.clear();
    GameMan::Destroy();
    ObjRecordsFixture::TearDown();
  }
};

TEST_F(ObjDebugPageTest, ResourceLabelsAndPagesUnderTheDebugRoot) {
  ObjRes res(nullptr, "o1234", "o1234", 1234, 10, false);
  res.SetState(6);
  res.AddRef();
  res.AddRef();
  EXPECT_EQ(FormatObjResLabel(res, static_cast<tl_int32>(MapId(10, 1))), u"●A10B1:o1234 x002");
  res.SetState(3);
  EXPECT_EQ(FormatObjResLabel(res, -1), u"◎o1234 x002");
  res.SetState(0);
  EXPECT_EQ(FormatObjResLabel(res, -1).substr(0, 1), u"○");

  Rows({{1, 5}});
  World({MapId(10, 0)});
  // No debug root: no pages.
  WorldObjManImp* bare = Manager();
  Fill(bare, 0, Layout(std::vector<Part>(2)));
  EXPECT_EQ(bare->GetDebugPage(), nullptr);
  EXPECT_EQ(bare->GetBlock(0)->GetDebugPage(), nullptr);

  GameMan::Create();
  DbgMenuItemNode* root = new DbgMenuStaticLabelNode(u"root");
  GameMan::GetInstance()->debugParents[0] = root;
  WorldObjManImp* man = Manager();
  ASSERT_NE(man->GetDebugPage(), nullptr);
  EXPECT_EQ(root->GetChild(0), man->GetDebugPage());
  DbgMenuString title;
  man->GetDebugPage()->GetText(title);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title.c_str())), u"WORLD OBJ MAN");
  Fill(man, 0, Layout(std::vector<Part>(2)));
  DbgMenuItemNode* page = man->GetBlock(0)->GetDebugPage();
  ASSERT_NE(page, nullptr);
  page->GetText(title);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title.c_str())), u"m10_00_00_00_MsbExp");
  ASSERT_EQ(man->GetAreaResNode()->GetChildCount(), 1u);

  // An object's page: its title, hit points and a debug-draw switch that steps on and off.
  auto text = [&title](DbgMenuNode* node) {
    node->GetText(title);
    return std::u16string(reinterpret_cast<const char16_t*>(title.c_str()));
  };
  DbgMenuItemNode* object = static_cast<DbgMenuItemNode*>(page->GetChild(8));
  EXPECT_EQ(text(object), u"[○A10B0:o_0](*)");
  EXPECT_EQ(text(static_cast<DbgMenuNode*>(object->GetChild(6))), u"HP【5】");
  DbgMenuNode* aabb = static_cast<DbgMenuNode*>(object->GetChild(8));
  EXPECT_EQ(text(aabb), u"【0】<IsDispAabb");
  DbgMenuInput up;
  up.flags = DbgMenuInput::kIncrease;
  aabb->Hook0(0, &up);
  EXPECT_EQ(text(aabb), u"【1】<IsDispAabb");

  // A loaded resource is listed under "Active OBJ RES" while it is loaded.
  WantAll(man);
  Frames(man, 10);
  ASSERT_EQ(man->GetActiveResNode()->GetChildCount(), 1u);
  EXPECT_EQ(text(static_cast<DbgMenuNode*>(man->GetActiveResNode()->GetChild(0))), u"●A10B0:o0001 x002");
  EXPECT_EQ(text(object), u"[●A10B0:o_0](*)");

  // The export: confirm writes the placement of the target under "cap_mapstudio:".
  DbgMenuNode* output = static_cast<DbgMenuNode*>(page->GetChild(0));
  DbgMenuInput confirm;
  confirm.flags = DbgMenuInput::kDecide | DbgMenuInput::kTimes100;
  output->Hook0(0, &confirm);
  ASSERT_EQ(links_.files.size(), 1u);
  EXPECT_EQ(links_.files.begin()->first, "cap_mapstudio:/m10_00_00_00_o_0_261216_093005.txt");
  EXPECT_EQ(links_.files.begin()->second,
            "PARTS_NAME, \"o_0\"\nparts_position, \"0.000,2.000,3.000\"\nparts_angle, \"0.000,0.000,0.000\"\n");
  output->GetText(title);
  EXPECT_NE(std::u16string(reinterpret_cast<const char16_t*>(title.c_str())).find(u"m10_00_00_00_o_0_261216_093005"),
            std::u16string::npos);
  DbgMenuInput reset;
  reset.flags = DbgMenuInput::kReset;
  output->Hook0(0, &reset);
  output->GetText(title);
  EXPECT_NE(std::u16string(reinterpret_cast<const char16_t*>(title.c_str())).find(u"-未定-"), std::u16string::npos);

  // Of a part name only letters, digits and "_" reach the file name.
  WorldObjManImp* other = Manager();
  std::vector<Part> odd(1);
  odd[0].name = "../x:y";
  Fill(other, 0, Layout(odd));
  links_.files.clear();
  EXPECT_TRUE(other->GetBlock(0)->ExportTarget());
  ASSERT_EQ(links_.files.size(), 1u);
  EXPECT_EQ(links_.files.begin()->first, "cap_mapstudio:/m10_00_00_00_xy_261216_093005.txt");
  WorldObjManImp::SetInstance(man);

  // Releasing the block takes its page and its resource labels away.
  man->ReleaseBlockObjects(0);
  EXPECT_EQ(man->GetAreaResNode()->GetChildCount(), 0u);
  EXPECT_EQ(man->GetActiveResNode()->GetChildCount(), 0u);
  EXPECT_EQ(man->GetDebugPage()->GetChildCount(), 5u);
}

}  // namespace
}  // namespace objrecords

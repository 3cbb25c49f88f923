// The map item manager's lists, owner chains and glow, over recording links.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/MapItemDebug.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldRes.h"

namespace {

using namespace NS_ZARN;

// Stands in for the world around the manager. Answers come from the public fields a test sets, and
// effects, offers, warps and lost owners are recorded for the test to check afterwards.
class RecordingLinks : public MapItemLinks {
 public:
  bool GetLocalPlayerPosition(tl_float32 (&p)[4]) override {
    // The position is written even when hasPlayer is false, so only the return value tells a
    // caller whether there is a player.
    for (int i = 0; i < 4; ++i) p[i] = player[i];
    return hasPlayer;
  }
  bool IsSessionClient() override { return client; }
  bool IsGuest() override { return guest; }
  bool GetChrPosition(tl_int32 owner, tl_float32 (&p)[4]) override {
    auto it = chrPositions.find(owner);
    if (it == chrPositions.end()) return false;
    // Index 3 is read unchecked, so a test must give all four numbers for an owner it puts into
    // chrPositions.
    for (int i = 0; i < 4; ++i) p[i] = it->second[i];
    return true;
  }
  bool SetObjectShine(tl_int32 owner, tl_int32 effectId, tl_float32) override {
    // Keyed by owner, so a chain of several items on one object shows as a single entry, and a
    // second call only replaces the effect id.
    shining[owner] = effectId;
    return true;
  }
  void StopObjectShine(tl_int32 owner) override { shining.erase(owner); }
  tl_int32 SpawnEffect(tl_int32 effectId, const tl_float32 (&)[4], tl_int32) override {
    effects[nextHandle] = effectId;
    // Handles count up from 1 and are not reused, so an effect that is not released stays in the
    // map, where effects.empty() shows it.
    return nextHandle++;
  }
  void ReleaseEffect(tl_int32 handle) override { effects.erase(handle); }
  void OfferVagrantRecord(const VagrantRecord& record) override { offered.push_back(record); }
  void NoteVagrantPickedUp() override { ++vagrantsPickedUp; }
  // The store's records, each taken once, only for the block its ground lies in.
  bool TakeVagrantRecord(tl_int32 block, VagrantRecord& record) override {
    for (auto it = store.begin(); it != store.end(); ++it) {
      // The block sits in bits 20 to 27 of ground: 3 << 20 | 7 gives 3.
      if (((it->ground >> 20) & 0xFF) != block) continue;
      record = *it;
      // erase invalidates the iterator, so the record is copied out before it and the loop is left
      // right after it.
      store.erase(it);
      return true;
    }
    return false;
  }
  bool HasEventObserver() override { return observer; }
  void WarpLocalPlayer(const tl_float32 (&p)[4]) override { warps.push_back({p[0], p[1], p[2]}); }
  bool GetOwnerDebugName(tl_int32 owner, std::u16string& name) override {
    if (owner != 77) return false;
    name = u"o1234_0000";
    return true;
  }
  void NotifyOwnerItemLost(tl_int32 owner) override { lostOwners.push_back(owner); }

  tl_float32 player[4] = {0, 0, 0, 0};
  bool hasPlayer = true, client = false, guest = false, observer = true;
  std::map<tl_int32, std::vector<tl_float32>> chrPositions;
  std::map<tl_int32, tl_int32> shining;  // object owner -> effect id
  std::map<tl_int32, tl_int32> effects;  // handle -> effect id
  tl_int32 nextHandle = 1;
  std::vector<VagrantRecord> offered, store;
  tl_int32 vagrantsPickedUp = 0;
  std::vector<tl_int32> lostOwners;
  std::vector<std::vector<tl_float32>> warps;
};

class MapItemManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The links go in before the manager is created and come out after it is destroyed, so what
    // either step calls lands in links_. The flag store likewise outlives the manager, which sets
    // event flags when it drops marked items.
    SetMapItemLinks(&links_);
    ASSERT_NE(nullptr, ZarnEventFlagManImp::Create());
    ASSERT_TRUE(ZarnEventFlagManImp::GetInstance()->Build());
    man_ = MapItemManImpl::Create();
    ASSERT_NE(nullptr, man_);
  }
  void TearDown() override {
    MapItemManImpl::Destroy();
    ZarnEventFlagManImp::Destroy();
    SetMapItemLinks(nullptr);
  }
  static MapItemRequest Item(tl_int32 kind, tl_int32 owner = -1, float x = 0, float y = 0, float z = 0) {
    MapItemRequest r;
    // The key holds only the kind here; AddItem puts the serial above it, so tests read the final
    // key from the entry it returns.
    r.key = kind;
    r.owner = owner;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
    // The shift binds tighter than the or: the item is active and has subtype 1. A test that needs
    // subtype 0 has to clear kSubtypeMask.
    r.flags = MapItemRequest::kActive | 1u << MapItemRequest::kSubtypeShift;
    r.contents.lineCount = 1;
    // The top four bits hold the category, the rest the id: category 4, id 100. The count is 1 and
    // the durability -1.
    r.contents.lines[0] = MapItemLine{0x40000000 | 100, -1, 1, -1};
    return r;
  }

  RecordingLinks links_;
  MapItemManImpl* man_ = nullptr;
};

TEST_F(MapItemManTest, TheThirtyFirstDropAndTheEleventhVagrantItemPushOutTheOldest) {
  MapItemRequest first = Item(kMapItemDrop);
  first.takenFlag = 5001;
  first.eventId = 7;
  first.flags |= MapItemRequest::kMarked;
  const tl_int32 firstKey = man_->AddItem(first)->record.key;
  // Starts at 1 because the first drop is already in: 29 more make exactly 30, and nothing is
  // pushed out yet.
  for (int i = 1; i < 30; ++i) ASSERT_NE(nullptr, man_->AddItem(Item(kMapItemDrop)));
  EXPECT_EQ(30, man_->GetDropCount());
  EXPECT_NE(nullptr, man_->FindEntryByKey(firstKey));
  man_->AddItem(Item(kMapItemDrop));
  EXPECT_EQ(30, man_->GetDropCount());
  EXPECT_EQ(nullptr, man_->FindEntryByKey(firstKey));
  // Pushed out as taken: the marked drop's taken flag is set.
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(5001));

  const tl_int32 vagrantKey = man_->AddItem(Item(kMapItemVagrant))->record.key;
  // Ten more after the first make eleven, one over the limit of ten, so only the first has to go.
  for (int i = 1; i < 11; ++i) man_->AddItem(Item(kMapItemVagrant));
  EXPECT_EQ(10, man_->GetVagrantCount());
  EXPECT_EQ(nullptr, man_->FindEntryByKey(vagrantKey));
  // Keys carry the kind and a serial per kind from 1.
  EXPECT_EQ(1 << 4 | kMapItemVagrant, vagrantKey);
  // Both first keys carry serial 1 and differ only in the low four bits, which shows that the
  // kinds do not share a counter.
  EXPECT_EQ(1 << 4 | kMapItemDrop, firstKey);
  // Pushed out is not picked up.
  EXPECT_EQ(0, links_.vagrantsPickedUp);
}

// Only the player's pick-up of a vagrant item tells the store (which raises its
// restriction); a drop picked up, or a vagrant removed otherwise, tells it nothing.
TEST_F(MapItemManTest, PickingUpAVagrantItemTellsTheStore) {
  const tl_int32 drop = man_->AddItem(Item(kMapItemDrop))->record.key;
  const tl_int32 vagrant = man_->AddItem(Item(kMapItemVagrant))->record.key;
  const tl_int32 removed = man_->AddItem(Item(kMapItemVagrant))->record.key;
  man_->PickUp(drop);
  EXPECT_EQ(0, links_.vagrantsPickedUp);
  // The removal succeeds and still leaves the counter at 0, so it is PickUp that reports to the
  // store and not the removal of the entry.
  EXPECT_TRUE(man_->RemoveByKey(removed));
  EXPECT_EQ(0, links_.vagrantsPickedUp);
  man_->PickUp(vagrant);
  EXPECT_EQ(nullptr, man_->FindEntryByKey(vagrant));
  EXPECT_EQ(1, links_.vagrantsPickedUp);
}

// A loaded block lays the store's vagrants of that block, at most 8 at a time, each a
// vagrant item with the record's place, item, count, durability and generation; the
// other blocks' records stay in the store, and a session client lays none.
TEST_F(MapItemManTest, ABlockLaysUpToEightOfItsOwnVagrantsFromTheStore) {
  auto record = [](tl_int32 block, tl_int32 count, tl_uint32 generation) {
    // The packed word holds the count in bits 0 to 9, the durability from bit 10 and the
    // generation from bit 20. Count 2, durability 30 and generation 9 give 2 + 30720 + 9437184 =
    // 9467906.
    MapItemLinks::VagrantRecord r{{1.0f, 0.0f, 2.0f, 0.5f}, block << 20 | 7, 0x40000000 | 350, -1,
                                  static_cast<tl_uint32>(count) | 30u << 10 | generation << 20};
    return r;
  };
  links_.store.push_back(record(3, 2, 9));
  // Nine records with counts 1 to 9, one more than a single lay takes, so the count tells which
  // record is left over.
  for (int i = 0; i < 9; ++i) links_.store.push_back(record(2, 1 + i, 1));
  man_->SpawnVagrantItems(1);
  EXPECT_EQ(0, man_->GetVagrantCount());
  // Block 3 does have a record, so the zero below comes from the client role alone; the same call
  // lays it once the role is off.
  links_.client = true;
  man_->SpawnVagrantItems(3);
  EXPECT_EQ(0, man_->GetVagrantCount());
  links_.client = false;
  man_->SpawnVagrantItems(3);
  ASSERT_EQ(1, man_->GetVagrantCount());
  // Vagrant items lie on the ground without an owner. This one is the only item in the lists, so
  // looking up owner -1 finds it.
  const MapItemRequest& laid = man_->FindEntryByKey(man_->FindKeyByOwner(-1))->record;
  EXPECT_EQ(kMapItemVagrant, laid.key & 0xF);
  EXPECT_EQ(3 << 20 | 7, laid.ground);
  EXPECT_EQ(9, laid.GetGeneration());
  EXPECT_EQ(1.0f, laid.position[0]);
  EXPECT_EQ(0.5f, laid.position[3]);
  EXPECT_EQ(0x40000000 | 350, laid.contents.lines[0].packedId);
  EXPECT_EQ(2, laid.contents.lines[0].count);
  EXPECT_EQ(30, laid.contents.lines[0].durability);
  man_->SpawnVagrantItems(2);
  // One item from block 3 and eight from block 2. That is still under the limit of ten vagrants,
  // so no push-out disturbs the count.
  EXPECT_EQ(9, man_->GetVagrantCount());
  ASSERT_EQ(1u, links_.store.size()) << "the ninth of the block waits for the next lay";
  // The low ten bits are the count. 9 marks the record stored last, so the eight before it were
  // the ones taken.
  EXPECT_EQ(9u, links_.store[0].packed & 0x3FFu);
}

TEST_F(MapItemManTest, TreasureOfOneOwnerFormsAChainWhoseHeadAloneGlows) {
  const tl_int32 a = man_->AddItem(Item(kMapItemTreasure, 77))->record.key;
  const tl_int32 b = man_->AddItem(Item(kMapItemTreasure, 77))->record.key;
  // The glow belongs to the item added first, although the list itself runs newest first. A lookup
  // by owner and the chain's head therefore name different items.
  EXPECT_EQ(1, man_->FindEntryByKey(a)->glowOn);
  EXPECT_EQ(0, man_->FindEntryByKey(b)->glowOn);
  EXPECT_EQ(b, man_->FindKeyByOwner(77));  // the newest first
  // Taking the first moves the glow on to the second.
  man_->RemoveItem(a, true);
  EXPECT_EQ(nullptr, man_->FindEntryByKey(a));
  EXPECT_EQ(1, man_->FindEntryByKey(b)->glowOn);
  EXPECT_EQ(1u, links_.shining.count(77));
  // RemoveChain on any member removes the whole chain.
  const tl_int32 c = man_->AddItem(Item(kMapItemTreasure, 77))->record.key;
  // With a gone, b heads the chain and c hangs behind it. The call names c, so b can only vanish
  // if the removal goes back to the head.
  man_->RemoveChain(c, false);
  EXPECT_EQ(nullptr, man_->FindEntryByKey(b));
  EXPECT_EQ(nullptr, man_->FindEntryByKey(c));
  EXPECT_EQ(0u, links_.shining.count(77));
}

TEST_F(MapItemManTest, SetActiveOffDarkensTheWholeChainAndIsRefusedForSharedItemsOfAClient) {
  const tl_int32 a = man_->AddItem(Item(kMapItemTreasure, 5))->record.key;
  const tl_int32 b = man_->AddItem(Item(kMapItemTreasure, 5))->record.key;
  // Only a is named, yet b goes inactive with it and the object's shine is stopped, since both
  // hang on owner 5.
  EXPECT_TRUE(man_->SetActive(a, false));
  EXPECT_FALSE(man_->FindEntryByKey(a)->record.IsActive());
  EXPECT_FALSE(man_->FindEntryByKey(b)->record.IsActive());
  EXPECT_EQ(0u, links_.shining.count(5));

  MapItemRequest shared = Item(kMapItemDrop);
  shared.flags |= MapItemRequest::kShared;
  const tl_int32 s = man_->AddItem(shared)->record.key;
  // The role changes only after the item is in, so the refusal below is that of SetActive and not
  // of AddItem.
  links_.client = true;
  EXPECT_FALSE(man_->SetActive(s, false));
  EXPECT_TRUE(man_->FindEntryByKey(s)->record.IsActive());
}

TEST_F(MapItemManTest, NearestItemSkipsInactiveAndOutOfHeightItemsAndKeepsTheLastWithinTheBound) {
  // The list runs newest first: c, b, a.
  const tl_int32 a = man_->AddItem(Item(kMapItemDrop, -1, 1.2f, 0, 0))->record.key;
  // By its x of 0.2 this item would beat a, but its height of 1.5 is over the limit of 1.0 given
  // in the calls below.
  man_->AddItem(Item(kMapItemDrop, -1, 0.2f, 1.5f, 0));  // too high above the player
  const tl_int32 c = man_->AddItem(Item(kMapItemDrop, -1, 0.1f, 0, 0))->record.key;
  man_->SetActive(c, false);
  // With nothing accepted yet the bound is 2, so an item 1.2 away is found although it lies
  // outside the radius of 1.
  EXPECT_EQ(a, man_->FindNearestItem(kMapItemDrop, 1.0f, 1.0f));  // 1.44 < 1 + 1
  man_->SetActive(c, true);
  EXPECT_EQ(c, man_->FindNearestItem(kMapItemDrop, 1.0f, 1.0f));  // then 1.44 > 1 + 0.01
  // A later item a little farther wins within its radius^2 + the accepted distance^2.
  man_->FindEntryByKey(a)->record.position[0] = 0.5f;
  // a now lies at 0.25 squared, under 1 + 0.01. It follows c in the list and replaces it, although
  // c at 0.1 is nearer: the result is the last match, not strictly the nearest.
  EXPECT_EQ(a, man_->FindNearestItem(kMapItemDrop, 1.0f, 1.0f));
  links_.hasPlayer = false;
  // 0 means no item. It cannot clash with a real key, because serials start at 1 and sit above the
  // kind.
  EXPECT_EQ(0, man_->FindNearestItem(kMapItemDrop, 1.0f, 1.0f));
}

TEST_F(MapItemManTest, LeavingTheMapOffersOrdinaryDropsToTheStoreAndSetsMarkedFlags) {
  MapItemRequest plain = Item(kMapItemDrop, -1, 1, 2, 3);
  plain.contents.lineCount = 2;
  plain.contents.lines[1] = MapItemLine{0x10000000 | 200, -1, 3, 50};
  man_->AddItem(plain);
  MapItemRequest marked = Item(kMapItemDrop);
  marked.flags |= MapItemRequest::kMarked;
  // On leaving the map a marked drop has the flag named by its eventId set. The push-out test sets
  // a takenFlag as well and checks that one.
  marked.eventId = 5010;
  man_->AddItem(marked);
  man_->AddItem(Item(kMapItemCorpse, 9));
  man_->DestroyAll();
  // Both records come from the two lines of the plain drop, one record per line. The marked drop
  // and the corpse item offer nothing.
  ASSERT_EQ(2u, links_.offered.size());
  EXPECT_EQ(0x40000000 | 100, links_.offered[0].packedId);
  // -1 cut to ten bits is 1023, so the word is 1 + 1023 * 1024 = 1047553. Without the cut the sign
  // bits would run into the generation.
  EXPECT_EQ(1u | 0x3FFu << 10, links_.offered[0].packed);  // durability -1 in ten bits
  EXPECT_EQ(3u | 50u << 10, links_.offered[1].packed);
  EXPECT_FLOAT_EQ(2.0f, links_.offered[1].position[1]);
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(5010));
  EXPECT_EQ(nullptr, man_->GetListHead(kMapItemCorpse));
  EXPECT_TRUE(links_.effects.empty());
}

TEST_F(MapItemManTest, CorpseItemsFollowTheirOwnerAndGoWithTheOwnersBlock) {
  // The owner's block sits from bit 14 up, so this owner belongs to block 3; RemoveBlockItems
  // compares against that number below.
  MapItemRequest corpse = Item(kMapItemCorpse, 3 << 14 | 7);
  corpse.flags &= ~MapItemRequest::kSubtypeMask;  // subtype 0: glow on the body
  const tl_int32 key = man_->AddItem(corpse)->record.key;
  links_.chrPositions[3 << 14 | 7] = {4, 5, 6, 0};
  man_->Update();
  EXPECT_FLOAT_EQ(4.0f, man_->FindEntryByKey(key)->record.position[0]);
  links_.chrPositions.clear();
  // A character with handle 0 stands at the origin. If a gone owner were looked up as handle 0,
  // the item would jump there and its z would read 0 instead of 6.
  links_.chrPositions[0] = {0, 0, 0, 0};
  man_->Update();  // a gone owner leaves the item where it was last seen
  EXPECT_FLOAT_EQ(6.0f, man_->FindEntryByKey(key)->record.position[2]);
  man_->RemoveBlockItems(2, false);
  EXPECT_NE(nullptr, man_->FindEntryByKey(key));
  man_->RemoveBlockItems(3, false);
  EXPECT_EQ(nullptr, man_->FindEntryByKey(key));
}

TEST_F(MapItemManTest, ClearingSharedItemsLeavesTheOthers) {
  MapItemRequest shared = Item(kMapItemDrop);
  shared.flags |= MapItemRequest::kShared;
  const tl_int32 s = man_->AddItem(shared)->record.key;
  const tl_int32 own = man_->AddItem(Item(kMapItemDrop))->record.key;
  man_->ClearSharedItems(kMapItemDrop);
  EXPECT_EQ(nullptr, man_->FindEntryByKey(s));
  EXPECT_NE(nullptr, man_->FindEntryByKey(own));
  // The drop count has to follow the removal, because the limit of 30 is measured by it.
  EXPECT_EQ(1, man_->GetDropCount());
}

TEST_F(MapItemManTest, ThePageListsEachItemUnderItsKindAndAConfirmWarpsToIt) {
  // The test uses a manager of its own beside man_. The root is declared first and so destroyed
  // last, which keeps the page's parent alive as long as the manager.
  DbgMenuStaticLabelNode root(u"root");
  MapItemManImpl man;
  man.BuildDebugPage(&root);
  ASSERT_NE(nullptr, man.GetDebugNode());
  // The sphere switch and the four list nodes.
  ASSERT_EQ(5u, man.GetDebugNode()->GetChildCount());
  // Child 0 is the sphere switch and 1 to 4 are the lists, with treasure at 3. The cast relies on
  // that order, so moving a node breaks it.
  auto* treasures = static_cast<DbgMenuItemNode*>(man.GetDebugNode()->GetChild(3));
  MapItemRequest chest = Item(kMapItemTreasure, 77, 1, 2, 3);
  chest.eventId = 55;
  chest.contents.lineCount = 3;
  // An empty line between two filled ones keeps its place in the label as ID:-1 x0. For the others
  // the category is stripped, so 0x40000000 | 100 reads 100.
  chest.contents.lines[1] = MapItemLine{-1, -1, 0, -1};
  chest.contents.lines[2] = MapItemLine{0x10000000 | 7, -1, 2, 40};
  chest.flags &= ~MapItemRequest::kActive;
  const tl_int32 key = man.AddItem(chest)->record.key;
  ASSERT_EQ(1u, treasures->GetChildCount());
  EXPECT_EQ(u"01 [55]:[o1234_0000]×ID:100 x1(-1), ×ID:-1 x0(-1), ×ID:7 x2(40)",
            MapItemDebugLabel(*man.FindEntryByKey(key)));
  // A step key only puts the focus on the item; the player is not moved until a confirm.
  man.OnDebugItemEvent(key, DbgMenuInput::kIncrease);
  EXPECT_EQ(key, man.focusedKey);
  EXPECT_TRUE(links_.warps.empty());
  man.OnDebugItemEvent(key, DbgMenuInput::kDecide | DbgMenuInput::kTimes100);
  ASSERT_EQ(1u, links_.warps.size());
  // The item lies at y = 2, and the warp aims 0.05 above it.
  EXPECT_FLOAT_EQ(2.05f, links_.warps[0][1]);
  man.RemoveByKey(key);
  EXPECT_EQ(0u, treasures->GetChildCount());
  // Removing the item also clears the focus, so focusedKey does not go on naming an item that is
  // gone.
  EXPECT_EQ(0, man.focusedKey);
}

// The base links hand an owner's lost items to the event manager: its watches on that
// owner are freed (their messages sent), the others stay; without a manager nothing.
TEST(MapItemLinksBase, AnOwnersLostItemsEndTheEventWatchesOnIt) {
  // With no links set, GetMapItemLinks still answers with the base object, so the call below works
  // even before an event manager exists.
  SetMapItemLinks(nullptr);
  GetMapItemLinks().NotifyOwnerItemLost(71);
  CreateEventMan();
  ZarnEventMan* events = ZarnEventMan::GetInstance();
  ASSERT_NE(nullptr, events);
  ASSERT_TRUE(events->AddWatchPair(4200, 71));
  ASSERT_TRUE(events->AddWatchPair(4201, 72));
  GetMapItemLinks().NotifyOwnerItemLost(71);
  // A freed watch is marked by handle -1 and keeps its slot; the second pair stays at index 1 and
  // is not moved up.
  EXPECT_EQ(-1, events->watchPairs[0].handle);
  EXPECT_EQ(72, events->watchPairs[1].handle);
  EXPECT_EQ(4201, events->watchPairs[1].eventId);
  DestroyEventMan();
}

TEST(MapItemUtilities, IdTextsAndCategories) {
  EXPECT_EQ("WEP:0001234", ItemIdText(1234));
  EXPECT_EQ("GDS:0000200", ItemIdText(0x40000000u | 200));
  // All bits set is told apart as a whole value. The next line has the same top four bits but a
  // number below them, and prints that number.
  EXPECT_EQ("INV:INVALID", ItemIdText(0xFFFFFFFFu));
  EXPECT_EQ("INV:0000005", ItemIdText(0xF0000005u));
  EXPECT_EQ("???:0000005", ItemIdText(0x30000005u));
  EXPECT_EQ(4, GetPackedCategory(0x40000001u));
  // The top four bits would read 15; this category is answered as -1 instead.
  EXPECT_EQ(-1, GetPackedCategory(0xF0000000u));
  EXPECT_EQ(0x20000000u, PackCategory(2));
  EXPECT_EQ(-1, GetAreaEntryIdByIndex(0, nullptr));
  WorldInfoOwner world;
  const tl_uint32 ids[] = {0x0A000000u, 0x0B010000u};
  // Entries are indexed in the order of the id set. An index past its end or below 0 gives -1, as
  // does a null owner.
  ASSERT_TRUE(world.BuildFromMapIdSet(ids, 2));
  EXPECT_EQ(0x0B010000, GetAreaEntryIdByIndex(1, &world));
  EXPECT_EQ(-1, GetAreaEntryIdByIndex(2, &world));
  EXPECT_EQ(-1, GetAreaEntryIdByIndex(-1, &world));
}

TEST(MapItemRecord, TheWireLayoutRoundTripsAndADamagedLineCountIsRefused) {
  MapItemRequest r;
  r.key = 0x123 << 4 | 1;
  r.eventId = 9;
  r.owner = -1;
  r.position[0] = 1.5f;
  r.position[3] = -0.25f;
  r.ground = 1 << 20 | 3;
  r.radius = 2.0f;
  r.flags = MapItemRequest::kActive | MapItemRequest::kShared | 5;
  r.contents.lineCount = 6;
  for (int i = 0; i < 6; ++i) r.contents.lines[i] = MapItemLine{i, -1, i + 1, 100 + i};
  tl_uint8 bytes[MapItemRequest::kBytes];
  r.Write(bytes);
  // The key is 0x1231 and its low byte comes first, so the layout is little-endian.
  EXPECT_EQ(0x31, bytes[0]);
  EXPECT_EQ(6, bytes[44]);
  MapItemRequest back;
  ASSERT_TRUE(MapItemRequest::Read(bytes, sizeof(bytes), back));
  EXPECT_EQ(r.key, back.key);
  EXPECT_EQ(r.ground, back.ground);
  EXPECT_FLOAT_EQ(-0.25f, back.position[3]);
  EXPECT_EQ(r.flags, back.flags);
  EXPECT_EQ(105, back.contents.lines[5].durability);
  EXPECT_FALSE(MapItemRequest::Read(bytes, sizeof(bytes) - 1, back));
  // Byte 44 is the line count, and a record has room for six lines. Seven would read past the
  // array, so Read refuses it and leaves the output record at its defaults.
  bytes[44] = 7;
  MapItemRequest untouched;
  EXPECT_FALSE(MapItemRequest::Read(bytes, sizeof(bytes), untouched));
  EXPECT_EQ(0, untouched.key);
}

}  // namespace

// The object classes' inline members, the fixed name strings with their set and list,
// the shared world operations (creators, shared hit records, object lookup) and the
// placed features on the world's hook table.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLXString.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Math/Quaternion.h"
#include "Source/Field/WorldObjUtil.h"
#include "Source/Field/FixedNameString.h"
#include "Source/Field/WorldFeatureHooks.h"
#include "Source/Field/WorldManCreators.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/WorldSoundMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/tests/FeatureTestSupport.h"

namespace featuretest {

namespace {
// The letters cycle through the alphabet, so a cut at the wrong place shows up in a comparison.
// Text(40) runs a to z and then a to n.
std::u16string Text(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
  return s;
}
// Gives a view of the string's own characters, not a copy, so the string must outlive the pointer.
// A temporary made from a literal lasts until the end of the full expression, which is enough for
// a constructor or call argument.
const tl_wchar* W(const std::u16string& s) { return reinterpret_cast<const tl_wchar*>(s.c_str()); }
}  // namespace

TEST(ObjIns, AcquiringTwiceCountsOnceAndTheRecordQueuesAtFirstUseAndLastRelease) {
  ObjResChangeList changes;
  ObjRes res(&changes);
  ObjIns a(&res), b(&res);
  // The hold is remembered per ObjIns, so repeating the call leaves the shared count at 1.
  a.AcquireResUse();
  a.AcquireResUse();
  EXPECT_EQ(res.GetUseCount(), 1);
  EXPECT_EQ(changes.head, &res);
  EXPECT_TRUE(res.GetUseWord() & ObjRes::kQueued);
  // The owner takes the list and clears the mark.
  changes.head = nullptr;
  // The mark shares its word with the use count. Masking out kQueued alone keeps the count of 1,
  // which the next acquire raises to 2.
  res.SetUseWord(static_cast<tl_uint16>(res.GetUseWord() & ~ObjRes::kQueued));
  b.AcquireResUse();
  EXPECT_EQ(res.GetUseCount(), 2);
  EXPECT_EQ(changes.head, nullptr);  // not queued again at the second use
  a.ReleaseResUse();
  EXPECT_EQ(changes.head, nullptr);
  b.ReleaseResUse();
  b.ReleaseResUse();  // without a hold: nothing
  EXPECT_EQ(res.GetUseCount(), 0);
  EXPECT_EQ(changes.head, &res);  // the last use went
  // A record the owner holds (bit 15) is never queued.
  ObjRes held(&changes);
  // The head still points at res from the release above, so it is emptied first; otherwise the
  // null check below could not show that held stayed out of the list.
  changes.head = nullptr;
  held.SetUseWord(ObjRes::kHeld);
  ObjIns c(&held);
  c.AcquireResUse();
  EXPECT_EQ(changes.head, nullptr);
  EXPECT_EQ(held.GetUseCount(), 1);
}

TEST(ObjAttachSlots, TheShineSlotIsFoundAgainAndMarked) {
  ObjAttachSlotList list;
  ObjBurnSlot* burn = CreateObjBurnSlot(list);
  ASSERT_NE(burn, nullptr);
  ObjShineTreasureSlot* shine = GetOrCreateObjShineTreasureSlot(list);
  ASSERT_NE(shine, nullptr);
  EXPECT_EQ(list.head, shine);  // linked at the head
  EXPECT_EQ(shine->GetNext(), burn);
  EXPECT_TRUE(shine->GetFlags() & AttachSysSlotBaseImpl::kInUse);
  EXPECT_FALSE(shine->GetFlags() & AttachSysSlotBaseImpl::kReused);
  // A second request returns the existing slot instead of linking another, and kReused tells the
  // two outcomes apart.
  EXPECT_EQ(GetOrCreateObjShineTreasureSlot(list), shine);
  EXPECT_TRUE(shine->GetFlags() & AttachSysSlotBaseImpl::kReused);
  ObjRigidOffsetSfxSlot* rigid = CreateObjRigidOffsetSfxSlot(list);
  ASSERT_NE(rigid, nullptr);
  // The slot must start on a 16-byte boundary, whatever was allocated before it.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(rigid) % 16, 0u);
  EXPECT_EQ(rigid->GetKind(), 2);
  list.Clear();
  EXPECT_EQ(list.head, nullptr);
}

TEST(ObjActStates, FixedAnswers) {
  ObjActOneState one;
  ObjActDoorState door;
  ObjActOneLoopState loop;
  EXPECT_EQ(one.GetKind(), 0);
  EXPECT_EQ(door.GetKind(), 1);
  EXPECT_EQ(loop.GetKind(), 2);
  EXPECT_TRUE(door.HasNavMeshLink());
  EXPECT_TRUE(loop.IsLoop());
  one.SetEventFlagId(5);
  door.SetEventFlagId(5);
  // ObjActOneState ignores the id it was given and still answers -1, while the door state stores
  // it.
  EXPECT_EQ(one.GetEventFlagId(), -1);
  EXPECT_EQ(door.GetEventFlagId(), 5);
}

TEST(WorldBlockTables, IndicesAtTheCountGiveNull) {
  // A map block part before its block is activated holds no parts.
  WorldBlockMap map;
  EXPECT_EQ(map.GetMapPartCount(), 0);
  // With a count of 0, index 0 is already one past the end, so the upper bound must be exclusive.
  // The -1 below covers the lower bound.
  EXPECT_EQ(map.GetMapPart(0), nullptr);
  EXPECT_EQ(map.GetMapPart(-1), nullptr);
}

TEST(FixedNames, ConstructionKeeps31AndGrowthBeyondRaisesStringTooLong) {
  const std::u16string forty = Text(40);
  // The constructor cuts its input silently at 31 characters, whereas append and insert throw when
  // the result would be longer.
  FixedWName name(W(forty));
  EXPECT_EQ(name.size(), 31u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.c_str())), forty.substr(0, 31));
  try {
    name.append(W(u"x"));
    FAIL() << "no error";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(), "string too long");
  }
  // The failed append must leave the name as it was.
  EXPECT_EQ(name.size(), 31u);
  const std::u16string thirty = Text(30);
  // 30 characters still fit, but inserting two more would make 32, one over the limit.
  FixedWName two(W(thirty));
  EXPECT_THROW(two.insert(0, W(u"ab")), std::length_error);
}

TEST(FixedNames, SevenCharactersStayInlineEightUseTheBufferAndCopiesGetTheirOwn) {
  const std::u16string seven = Text(7), eight = Text(8);
  FixedWName a(W(seven));
  EXPECT_FALSE(a.UsesAllocatorBuffer());
  FixedWName b(W(eight));
  // Seven 16-bit characters and their terminator fill the 16 inline bytes, so the eighth moves the
  // text to a buffer. The narrow name below fits 15 characters and a terminator in the same space.
  EXPECT_TRUE(b.UsesAllocatorBuffer());
  FixedWName c(b);
  EXPECT_TRUE(c.UsesAllocatorBuffer());
  // Equal text at different addresses shows that the copy owns its buffer, so clearing b cannot
  // disturb c.
  EXPECT_NE(c.c_str(), b.c_str());
  EXPECT_TRUE(c == b);
  b.Clear();
  EXPECT_EQ(b.size(), 0u);
  // Clear gives up the buffer as well as the text, which brings the capacity back to the inline 7.
  EXPECT_EQ(b.capacity(), 7u);
  EXPECT_FALSE(b.UsesAllocatorBuffer());
  FixedName narrow("fifteen-chars!!");
  EXPECT_FALSE(narrow.UsesAllocatorBuffer());
}

TEST(FixedNames, TheSetKeepsOneOfTwoEqualNamesAndTheListMatchesWholeNamesOnly) {
  FixedNameSet set;
  EXPECT_TRUE(set.Insert(FixedWName(W(u"m1000"))));
  EXPECT_FALSE(set.Insert(FixedWName(W(u"m1000"))));
  EXPECT_TRUE(set.Insert(FixedWName(W(u"m100"))));
  EXPECT_EQ(set.Size(), 2u);
  EXPECT_TRUE(*set.begin() == FixedWName(W(u"m100")));  // the prefix sorts first
  FixedNameList list;
  list.Push(FixedWName(W(u"o1234")));
  // A shorter and a longer near match are both tried, since a comparison that stopped at the end
  // of either string would accept one of them.
  EXPECT_EQ(list.Find(W(u"o123")), nullptr);
  EXPECT_EQ(list.Find(W(u"o12345")), nullptr);
  ASSERT_NE(list.Find(W(u"o1234")), nullptr);
}

TEST(FixedNames, TheSetAndListTakeTheirNodesFromTheirHeapAndQuoteTheirErrors) {
  CountingHeap heap;
  {
    FixedNameSet set(&heap);
    FixedNameList list(&heap);
    EXPECT_EQ(set.GetHeap(), &heap);
    set.Insert(FixedWName(W(u"m1000")));
    list.Push(FixedWName(W(u"o1234")));
    // One node for each container. Five-character names stay inline, and neither container takes a
    // sentinel node from the heap.
    EXPECT_EQ(heap.allocations, 2);
    try {
      // end() has no node to remove, so Erase must throw before it changes the set. The valid
      // erase afterwards still finds its one element.
      set.Erase(set.end());
      FAIL() << "no error";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "invalid map/set<T> iterator");
    }
    set.Erase(set.begin());
    EXPECT_EQ(set.Size(), 0u);
  }
  // Checked after the inner scope closes, because the list's node is given back when the list is
  // destroyed.
  EXPECT_EQ(heap.frees, heap.allocations);
}

// Makes a new manager for each test and destroys it afterwards, so the in-use counts start from
// zero and no record carries over.
class HitRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateDmgHitRecordMan()); }
  void TearDown() override { DmgHitRecordManImp::Destroy(); }
};

TEST_F(HitRecordTest, TheManagerIsMadeOnceAndASharedRecordGoesBackAtItsSecondRelease) {
  DmgHitRecordManImp* man = DmgHitRecordManImp::GetInstance();
  // Creating again reports success but keeps the existing instance, so pointers to it stay valid.
  ASSERT_TRUE(CreateDmgHitRecordMan());
  EXPECT_EQ(DmgHitRecordManImp::GetInstance(), man);

  DmgHitRecord* record = man->GetRecord(0.0f);
  ASSERT_NE(record, nullptr);
  record->control |= DmgHitRecord::kAgeing;  // held twice, with both flags
  // The low bits of control count the holders. GetRecord gave the record one, and this adds a
  // second by hand.
  record->control += 1u;
  ASSERT_NE(record->Insert(0x10000005), nullptr);
  EXPECT_EQ(man->GetPooledRecordsInUse(), 1);
  EXPECT_EQ(man->GetPooledEntriesInUse(), 1);
  EXPECT_EQ(ReleaseSharedHitRecord(record), nullptr);
  // The count went from 2 to 1 and the two top flag bits were left alone. The release returns null
  // although the record is still in use, so a null result does not mean it was freed.
  EXPECT_EQ(record->control, 0xC0000001u);
  EXPECT_EQ(man->GetPooledRecordsInUse(), 1);
  EXPECT_EQ(ReleaseSharedHitRecord(record), nullptr);
  EXPECT_EQ(man->GetPooledRecordsInUse(), 0);
  // The last release also returns the record's entries to their pool.
  EXPECT_EQ(man->GetPooledEntriesInUse(), 0);
  // Reading the record after its release relies on it being a pooled one, whose storage stays with
  // the manager.
  EXPECT_EQ(record->first, nullptr);
}

TEST_F(HitRecordTest, EntriesStaySortedAndPoolsOverflowToTheHeap) {
  DmgHitRecordManImp* man = DmgHitRecordManImp::GetInstance();
  DmgHitRecord* record = man->GetRecord(0.0f);
  // The second 10 finds its handle already present and adds no entry, which leaves three. A
  // negative handle is refused with null.
  for (tl_int32 h : {30, 10, 20, 10}) record->Insert(h);
  EXPECT_EQ(record->Insert(-1), nullptr);
  tl_int32 seen[3], n = 0;
  // The bound on n keeps the walk inside seen.
  for (DmgHitRecordEntry* e = record->first; e && n < 3; e = e->next) seen[n++] = static_cast<tl_int32>(e->handle);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(seen[0], 10);
  EXPECT_EQ(seen[1], 20);
  EXPECT_EQ(seen[2], 30);
  EXPECT_TRUE(record->Contains(20));
  EXPECT_FALSE(record->Contains(25));

  std::vector<DmgHitRecord*> more;
  // record already occupies one pool slot, so the last of these kPoolSize requests finds the pool
  // full and comes from the heap.
  for (tl_int32 i = 0; i < DmgHitRecordManImp::kPoolSize; ++i) more.push_back(man->GetRecord(0.0f));
  EXPECT_EQ(man->GetPooledRecordsInUse(), DmgHitRecordManImp::kPoolSize);
  EXPECT_EQ(man->GetHeapRecordsInUse(), 1);
  // The heap record has a count of 1 and no flag bits. ReleaseRecord takes pooled and heap records
  // alike, so the caller need not know which it holds.
  EXPECT_EQ(more.back()->control, 1u);
  for (DmgHitRecord* r : more) man->ReleaseRecord(r);
  man->ReleaseRecord(record);
  EXPECT_EQ(man->GetPooledRecordsInUse(), 0);
  EXPECT_EQ(man->GetHeapRecordsInUse(), 0);
  EXPECT_EQ(man->GetPooledEntriesInUse(), 0);
}

TEST_F(HitRecordTest, TimedEntriesExpireAndARecordOnlyTheListHoldsIsReleased) {
  DmgHitRecordManImp* man = DmgHitRecordManImp::GetInstance();
  DmgHitRecord* record = man->GetRecord(0.5f);
  // A time above zero puts the record on the manager's timed list, which takes a reference of its
  // own.
  EXPECT_EQ(record->GetRefCount(), 2u);  // the caller and the timed list
  record->Insert(7);
  man->Update(0.25f);
  EXPECT_TRUE(record->Contains(7));
  EXPECT_NE(record->control & DmgHitRecord::kAgeing, 0u);
  // Two steps of 0.25 reach exactly 0.5, and the entry is gone at that moment rather than one
  // update later. Both values are exact in binary, so rounding does not blur the check.
  man->Update(0.25f);
  EXPECT_FALSE(record->Contains(7));
  EXPECT_EQ(man->GetPooledEntriesInUse(), 0);
  ReleaseSharedHitRecord(record);  // only the list holds it now
  // Dropping the caller's reference does not return the record at once; the next Update finds that
  // the list is the sole holder and lets it go.
  EXPECT_EQ(man->GetPooledRecordsInUse(), 1);
  man->Update(0.1f);
  EXPECT_EQ(man->GetPooledRecordsInUse(), 0);
}

TEST(WorldUtilities, PlacementsVectorsNamesAndTableEntries) {
  Mtx44 m;
  Mtx44FromEuler(&m, 0.0f, 1.5707964f, 0.0f);
  // The translation lives in row 3, from which PosRotFromMatrix takes the position.
  m.m[3][0] = 1.0f;
  m.m[3][1] = 2.0f;
  m.m[3][2] = 3.0f;
  PosRot p;
  EXPECT_EQ(PosRotFromMatrix(&p, m), &p);
  EXPECT_FLOAT_EQ(p.position.x, 1.0f);
  EXPECT_FLOAT_EQ(p.position.z, 3.0f);
  EXPECT_FLOAT_EQ(p.position.w, 1.0f);
  // The y part is sin(45 degrees), half the turn's angle. The sign is dropped because a quaternion
  // and its negation describe the same rotation.
  EXPECT_NEAR(std::fabs(p.rotation.y), 0.70710677f, 1e-5f);  // a quarter turn about y
  EXPECT_NEAR(p.rotation.x, 0.0f, 1e-6f);
  PosRot q;
  PosRotCopy(&q, p);
  EXPECT_EQ(q.rotation.y, p.rotation.y);

  Mtx44 t;
  Mtx44FromEuler(&t, 0.0f, 0.0f, 0.0f);
  t.m[1][3] = 2.0f;  // a row whose w is 2 moves twice as far
  // Each row gains its own w times the offset. Row 1 with w = 2 gets 0 + 2 * 1 = 2 in x and 1 + 2
  // * -1 = -1 in y, while row 3 with w = 1 moves by the plain offset.
  Mtx44TranslateBy(&t, 1.0f, -1.0f, 0.5f);
  EXPECT_FLOAT_EQ(t.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(t.m[1][0], 2.0f);
  EXPECT_FLOAT_EQ(t.m[1][1], -1.0f);
  EXPECT_FLOAT_EQ(t.m[3][0], 1.0f);
  EXPECT_FLOAT_EQ(t.m[3][2], 0.5f);
  Vec4 v = {1, 2, 3, 4}, w = {0.5f, 0.5f, 0.5f, 0.5f}, out = {9, 9, 9, 9};
  Vec3ScaleBy(&out, v, 2.0f);
  EXPECT_EQ(out.z, 6.0f);
  // Vec3ScaleBy leaves w untouched, so the 9 set beforehand survives; Vec4ScaleBy then overwrites
  // it with 4 * 2 = 8.
  EXPECT_EQ(out.w, 9.0f);
  Vec4ScaleBy(&out, v, 2.0f);
  EXPECT_EQ(out.w, 8.0f);
  Vec4Difference(&out, v, w);
  EXPECT_EQ(out.x, 0.5f);
  EXPECT_EQ(out.w, 3.5f);

  ZarnTextMap table;
  table[TLString(u"c1000")] = TLString(u"x");
  // The key is stored as a wide string but looked up by a narrow one. A mere prefix does not
  // match, and a null name counts as not found.
  EXPECT_TRUE(HasNamedEntry("c1000", table));
  EXPECT_FALSE(HasNamedEntry("c100", table));
  EXPECT_FALSE(HasNamedEntry(nullptr, table));

  tl_uint8 record[64] = {};
  // Entries of 16 bytes start at byte 32, so entry 1 is at 32 + 16 = 48.
  EXPECT_EQ(GetEntry16(record, 0), record + 32);
  EXPECT_EQ(GetEntry16(record, 1), record + 48);
}

TEST(GroupMasks, OrAndOrAssign) {
  DrawGroupMask a = {{1, 0, 4, 0}}, b = {{2, 8, 0, 0}}, out;
  GroupMaskOr(&out, a, b);
  EXPECT_EQ(out.words[0], 3u);
  EXPECT_EQ(out.words[1], 8u);
  // This form writes into its first argument and returns a reference to it, unlike GroupMaskOr,
  // which fills a separate result.
  EXPECT_EQ(&GroupMaskOrAssign(a, b), &a);
  EXPECT_EQ(a.words[2], 4u);
  EXPECT_EQ(a.words[1], 8u);
}

class WorldCreatorsTest : public FeatureFixture {};

TEST_F(WorldCreatorsTest, CreatorsConstructOnceAndTheHooksReachTheManagers) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  ASSERT_TRUE(CreateWorldPointManImp(&w));
  ASSERT_TRUE(CreateWorldSoundManImp(&w));
  ASSERT_TRUE(CreateWorldSfxManImp(&w));
  ASSERT_TRUE(CreateWorldMapPointLightManImp(&w));
  WorldPointManImp* points = WorldPointManImp::GetInstance();
  WorldSfxManImp* sfx = WorldSfxManImp::GetInstance();
  // Repeated calls succeed and keep the managers already made. CreateWorldMapManImp below differs:
  // it returns the new object, so its second call gives null.
  ASSERT_TRUE(CreateWorldPointManImp(&w));
  ASSERT_TRUE(CreateWorldSfxManImp(&w));
  EXPECT_EQ(WorldPointManImp::GetInstance(), points);
  EXPECT_EQ(WorldSfxManImp::GetInstance(), sfx);

  WorldMapManImp* parts = CreateWorldMapManImp(&w);
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(CreateWorldMapManImp(&w), nullptr);  // it exists: nothing new
  EXPECT_EQ(WorldMapManImp::GetInstance(), parts);

  MsbDesc d;
  // The ids 42 and 43 are what the lookups use later to tell whether the block's point and effect
  // are registered.
  d.regions = {Point("p", 42)};
  d.events = {reswrite::MsbPlacedEvent("fx", kMapEventSfx, -1, 0, 43, reswrite::MsbSfxEventData(1))};
  MsbEntryDesc piece;
  piece.name = "wall";
  piece.type = 0;
  // Refers to entry 0 of d.models, the model added below.
  piece.modelIndex = 0;
  piece.groups[0] = 1;
  d.models = {reswrite::MsbModel("m1234B1", 0)};
  d.parts = {piece};
  Activate(0, Layout(d));
  w.GetBlockInfo(0)->SetLocked(true);
  WorldHooks hooks;
  // From here the managers are driven through the table's function pointers, as the world would do
  // it, rather than called directly.
  InstallMapFeatureHooks(hooks);
  WorldHookCall call = {};
  call.block = w.GetBlockRes(0);
  call.hook = kHookBlockPointsActivate;
  ASSERT_TRUE(hooks.fn[kHookBlockPointsActivate](hooks.user, call));
  ASSERT_TRUE(hooks.fn[kHookBlockSfxActivate](hooks.user, call));
  call.hook = kHookBlockMapPartsActivate;
  ASSERT_TRUE(hooks.fn[kHookBlockMapPartsActivate](hooks.user, call));
  EXPECT_EQ(parts->GetBlockPart(0)->GetMapPartCount(), 1);
  call.hook = kHookBlockMapPartsRelease;
  ASSERT_TRUE(hooks.fn[kHookBlockMapPartsRelease](hooks.user, call));
  // Releasing empties the block part but keeps the object itself, so GetBlockPart(0) can still be
  // asked for its count.
  EXPECT_EQ(parts->GetBlockPart(0)->GetMapPartCount(), 0);
  EXPECT_TRUE(points->FindPointByEntityId(42));
  // The sfx is the first one in block 0, hence handle (0, 0). After the release the same lookup
  // must give kNoFeatureHandle.
  EXPECT_EQ(sfx->FindHandleByEntityId(43), MakeFeatureHandle(0, 0));
  ASSERT_TRUE(hooks.fn[kHookBlockSfxRelease](hooks.user, call));
  ASSERT_TRUE(hooks.fn[kHookBlockPointsRelease](hooks.user, call));
  EXPECT_FALSE(points->FindPointByEntityId(42));
  EXPECT_EQ(sfx->FindHandleByEntityId(43), kNoFeatureHandle);
  // One call takes down the managers made by the separate creators, after which GetInstance
  // answers null.
  DestroyWorldFeatureManagers();
  EXPECT_EQ(WorldPointManImp::GetInstance(), nullptr);
  EXPECT_EQ(WorldSoundManImp::GetInstance(), nullptr);
  EXPECT_EQ(WorldMapPointLightManImp::GetInstance(), nullptr);
  EXPECT_EQ(WorldMapManImp::GetInstance(), nullptr);
}

}  // namespace featuretest

namespace featuretest {

TEST(FixedNames, ConversionKeeps31ConvertedCharacters) {
  FixedName sjis("\x82\xa0m1000");  // "あm1000" in code page 932
  const FixedWName wide = FixedNameToWide(sjis);
  // Seven narrow bytes become six wide characters, because the first two bytes form a single
  // character in code page 932. Converting back must yield both bytes again.
  ASSERT_EQ(wide.size(), 6u);
  EXPECT_EQ(wide[0], 0x3042);
  EXPECT_EQ(wide[1], u'm');
  const FixedName back = FixedNameToNarrow(wide, kTLTextEncodingShiftJis);
  EXPECT_STREQ(back.c_str(), "\x82\xa0m1000");
  const std::u16string forty(40, u'x');
  FixedWName longName(reinterpret_cast<const tl_wchar*>(forty.c_str()));
  // The wide name was already cut from 40 to 31 characters, and each x takes one byte in UTF-8, so
  // the narrow name comes out exactly at the limit.
  EXPECT_EQ(FixedNameToNarrow(longName, kTLTextEncodingUtf8).size(), 31u);
}

}  // namespace featuretest

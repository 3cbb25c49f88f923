// The object classes' inline members, the fixed name strings with their set and list,
// the shared world operations (creators, shared hit records, object lookup) and the
// placed features on the world's hook table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ClassLibrary/Core/Text/TLXString.h"
#include "Source/Game/Field/FixedNameString.h"
#include "Source/Game/Field/WorldFeatureHooks.h"
#include "Source/Game/Field/WorldManCreators.h"
#include "Source/Game/Field/WorldPointMan.h"
#include "Source/Game/Field/WorldSfxMan.h"
#include "Source/Game/Field/WorldSoundMan.h"
#include "Source/Game/Field/WorldMapMan.h"
#include "Source/Game/Field/WorldMapPointLightMan.h"
#include "Source/Game/Field/tests/FeatureTestSupport.h"

namespace featuretest {

namespace {
// Letters cycle with period 26, so a name cut at the wrong place compares unequal: Text(40) cut to
// 31 ends in 'e' (30 % 26 = 4).
std::u16string Text(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
  return s;
}
// The result points into s, so it lives only as long as s; W(u"ab") holds until the end of the
// full expression, which is why longer-lived text is kept in a named string.
const tl_wchar* W(const std::u16string& s) { return reinterpret_cast<const tl_wchar*>(s.c_str()); }
}  // namespace

// The record counts holding instances, not calls: a second acquire by the same instance changes
// nothing. It goes on the change list only when the count leaves 0 or returns to it.
TEST(ObjIns, AcquiringTwiceCountsOnceAndTheRecordQueuesAtFirstUseAndLastRelease) {
  ObjResChangeList changes;
  ObjRes res(&changes);
  ObjIns a(&res), b(&res);
  a.AcquireResUse();
  a.AcquireResUse();
  EXPECT_EQ(res.GetUseCount(), 1);
  EXPECT_EQ(changes.head, &res);
  EXPECT_TRUE(res.GetUseWord() & ObjRes::kQueued);
  // The owner takes the list and clears the mark.
  changes.head = nullptr;
  // The mark shares a word with the count, so only that bit is cleared and the count stays at 1.
  // Resetting the head alone would leave the record still marked as queued.
  res.SetUseWord(static_cast<tl_uint16>(res.GetUseWord() & ~ObjRes::kQueued));
  b.AcquireResUse();
  EXPECT_EQ(res.GetUseCount(), 2);
  EXPECT_EQ(changes.head, nullptr);  // not queued again at the second use
  // The count falls from 2 to 1 here, which is no change worth queueing.
  a.ReleaseResUse();
  EXPECT_EQ(changes.head, nullptr);
  b.ReleaseResUse();
  b.ReleaseResUse();  // without a hold: nothing
  EXPECT_EQ(res.GetUseCount(), 0);
  EXPECT_EQ(changes.head, &res);  // the last use went
  // A record the owner holds (bit 15) is never queued.
  ObjRes held(&changes);
  changes.head = nullptr;
  // This writes the whole word, so the count starts at 0; the later reading of 1 shows that bit 15
  // is not part of the count.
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
  // The burn slot is already in the list, so the lookup has to pass over a slot of another kind
  // before it creates one.
  ObjShineTreasureSlot* shine = GetOrCreateObjShineTreasureSlot(list);
  ASSERT_NE(shine, nullptr);
  EXPECT_EQ(list.head, shine);  // linked at the head
  EXPECT_EQ(shine->GetNext(), burn);
  EXPECT_TRUE(shine->GetFlags() & AttachSysSlotBaseImpl::kInUse);
  EXPECT_FALSE(shine->GetFlags() & AttachSysSlotBaseImpl::kReused);
  // Only this second lookup sets kReused; a freshly made slot carries kInUse alone.
  EXPECT_EQ(GetOrCreateObjShineTreasureSlot(list), shine);
  EXPECT_TRUE(shine->GetFlags() & AttachSysSlotBaseImpl::kReused);
  ObjRigidOffsetSfxSlot* rigid = CreateObjRigidOffsetSfxSlot(list);
  ASSERT_NE(rigid, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(rigid) % 16, 0u);
  EXPECT_EQ(rigid->GetKind(), 2);
  list.Clear();
  EXPECT_EQ(list.head, nullptr);
}

TEST(ObjActStates, FixedAnswers) {
  ObjActOneState one;
  ObjActDoorState door;
  ObjActOneLoopState loop;
  EXPECT_EQ(one.GetStateKind(), 0);
  EXPECT_EQ(door.GetStateKind(), 1);
  EXPECT_EQ(loop.GetStateKind(), 2);
  EXPECT_TRUE(door.IsDoorState());
  EXPECT_TRUE(loop.IsLoopState());
  one.SetValue(5);
  door.SetValue(5);
  // A one-shot state drops the value and keeps answering -1, while a door state stores it.
  EXPECT_EQ(one.GetValue(), -1);
  EXPECT_EQ(door.GetValue(), 5);
}

TEST(WorldBlockTables, IndicesAtTheCountGiveNull) {
  ObjIns a, b;
  ObjIns* objects[] = {&a, &b};
  WorldObjManImp man(3);
  man.GetBlock(2)->SetObjects(objects, 2);
  // An id carries the block index from bit 20 upward and the object index below it: (2 << 20) | 1
  // is block 2, object 1, hence b.
  EXPECT_EQ(man.GetObjInsById((2 << 20) | 1), &b);
  EXPECT_EQ(man.GetObjInsById((2 << 20) | 2), nullptr);
  // Block 3 equals the block count given to the constructor, so the block index fails before an
  // object is looked up.
  EXPECT_EQ(man.GetObjInsById((3 << 20) | 0), nullptr);
  EXPECT_EQ(man.GetObjInsById(-1), nullptr);
  EXPECT_EQ(man.GetBlock(2)->GetObjIns(-1), nullptr);
  // A map block part before its block is activated holds no parts.
  WorldBlockMap map;
  EXPECT_EQ(map.GetMapPartCount(), 0);
  EXPECT_EQ(map.GetMapPart(0), nullptr);
  EXPECT_EQ(map.GetMapPart(-1), nullptr);
}

// Construction cuts an overlong text silently, but growing an existing name past 31 throws.
TEST(FixedNames, ConstructionKeeps31AndGrowthBeyondRaisesStringTooLong) {
  const std::u16string forty = Text(40);
  FixedWName name(W(forty));
  EXPECT_EQ(name.size(), 31u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.c_str())), forty.substr(0, 31));
  try {
    name.append(W(u"x"));
    FAIL() << "no error";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(), "string too long");
  }
  // The failed append leaves the name as it was.
  EXPECT_EQ(name.size(), 31u);
  const std::u16string thirty = Text(30);
  FixedWName two(W(thirty));
  // 30 + 2 = 32, one over the limit, although the name itself still had room for one character.
  EXPECT_THROW(two.insert(0, W(u"ab")), std::length_error);
}

// The inline limit differs by character type: 7 wide characters or 15 narrow ones, beyond which
// the text moves to the allocator's buffer.
TEST(FixedNames, SevenCharactersStayInlineEightUseTheBufferAndCopiesGetTheirOwn) {
  const std::u16string seven = Text(7), eight = Text(8);
  FixedWName a(W(seven));
  EXPECT_FALSE(a.UsesAllocatorBuffer());
  FixedWName b(W(eight));
  EXPECT_TRUE(b.UsesAllocatorBuffer());
  FixedWName c(b);
  EXPECT_TRUE(c.UsesAllocatorBuffer());
  EXPECT_NE(c.c_str(), b.c_str());
  EXPECT_TRUE(c == b);
  b.Clear();
  EXPECT_EQ(b.size(), 0u);
  // Clearing gives the buffer up instead of keeping it for reuse, so the capacity falls back to
  // the inline 7.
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
  // One probe is a prefix of the stored name and the next extends it, so a comparison that stops
  // at the shorter length would wrongly match.
  EXPECT_EQ(list.Find(W(u"o123")), nullptr);
  EXPECT_EQ(list.Find(W(u"o12345")), nullptr);
  ASSERT_NE(list.Find(W(u"o1234")), nullptr);
}

TEST(SharedHitRecord, TheSecondReleaseHandsItOverWithTheFlagsKept) {
  // Static, because a lambda without captures, usable as a plain function pointer, can't reach an
  // ordinary local. It is reset by hand since a static keeps its value if the test runs again.
  static DmgSharedHitRecord* released;
  released = nullptr;
  SetDmgHitRecordReleaser([](DmgSharedHitRecord* r) { released = r; });
  // The last word holds the count in its low bits and flags in the top two: 0xC0000002 is two
  // holders with both flags set.
  DmgSharedHitRecord record = {{0, 0, 0, 0xC0000002u}};
  EXPECT_EQ(ReleaseSharedHitRecord(&record), nullptr);
  EXPECT_EQ(released, nullptr);
  EXPECT_EQ(record.words[3], 0xC0000001u);
  ReleaseSharedHitRecord(&record);
  EXPECT_EQ(released, &record);
  EXPECT_EQ(record.words[3], 0xC0000000u);
  // The releaser stays set beyond this test, so it is taken out again.
  SetDmgHitRecordReleaser(nullptr);
}

TEST(GroupMasks, OrAndOrAssign) {
  DrawGroupMask a = {{1, 0, 4, 0}}, b = {{2, 8, 0, 0}}, out;
  GroupMaskOr(&out, a, b);
  EXPECT_EQ(out.words[0], 3u);
  EXPECT_EQ(out.words[1], 8u);
  // The result is a reference to the first operand, which now holds the union; its word 2 stays 4
  // | 0 = 4.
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
  // Creating again still reports success but must keep the existing instance, or the pointers
  // taken above would go stale.
  ASSERT_TRUE(CreateWorldPointManImp(&w));
  ASSERT_TRUE(CreateWorldSfxManImp(&w));
  EXPECT_EQ(WorldPointManImp::GetInstance(), points);
  EXPECT_EQ(WorldSfxManImp::GetInstance(), sfx);

  MsbDesc d;
  d.regions = {Point("p", 42)};
  d.events = {reswrite::MsbPlacedEvent("fx", kMapEventSfx, -1, 0, 43, reswrite::MsbSfxEventData(1))};
  Activate(0, Layout(d));
  WorldHooks hooks;
  InstallMapFeatureHooks(hooks);
  WorldHookCall call = {};
  call.block = w.GetBlockRes(0);
  // The table index picks the function to run; the same call record, with this hook value, serves
  // all four calls below.
  call.hook = kHookBlockPointsActivate;
  ASSERT_TRUE(hooks.fn[kHookBlockPointsActivate](hooks.user, call));
  ASSERT_TRUE(hooks.fn[kHookBlockSfxActivate](hooks.user, call));
  EXPECT_TRUE(points->FindPointByEntityId(42));
  EXPECT_EQ(sfx->FindHandleByEntityId(43), MakeFeatureHandle(0, 0));
  // Release runs in the reverse order of activation, and afterwards neither entity id is found.
  ASSERT_TRUE(hooks.fn[kHookBlockSfxRelease](hooks.user, call));
  ASSERT_TRUE(hooks.fn[kHookBlockPointsRelease](hooks.user, call));
  EXPECT_FALSE(points->FindPointByEntityId(42));
  EXPECT_EQ(sfx->FindHandleByEntityId(43), kNoFeatureHandle);
  // The pointers points and sfx must not be used after this.
  DestroyWorldFeatureManagers();
  EXPECT_EQ(WorldPointManImp::GetInstance(), nullptr);
  EXPECT_EQ(WorldSoundManImp::GetInstance(), nullptr);
  EXPECT_EQ(WorldMapPointLightManImp::GetInstance(), nullptr);
}

}  // namespace featuretest

namespace featuretest {

TEST(FixedNames, ConversionKeeps31ConvertedCharacters) {
  // The first two bytes form one character, so 7 bytes become 6 wide characters. The hex escape
  // ends at 'm', which is no hex digit.
  FixedName sjis("\x82\xa0m1000");  // "あm1000" in code page 932
  const FixedWName wide = FixedNameToWide(sjis);
  ASSERT_EQ(wide.size(), 6u);
  EXPECT_EQ(wide[0], 0x3042);
  EXPECT_EQ(wide[1], u'm');
  const FixedName back = FixedNameToNarrow(wide, kTLTextEncodingShiftJis);
  EXPECT_STREQ(back.c_str(), "\x82\xa0m1000");
  const std::u16string forty(40, u'x');
  // The wide name is already cut to 31 here; each 'x' takes one byte in UTF-8, so the narrow name
  // is 31 long too.
  FixedWName longName(reinterpret_cast<const tl_wchar*>(forty.c_str()));
  EXPECT_EQ(FixedNameToNarrow(longName, kTLTextEncodingUtf8).size(), 31u);
}

}  // namespace featuretest

/*
 * Checks how mapping contexts, per-extension settings and mapper sets are stored, without running
 * a device frame. Mapper calls are followed by reads of the context lists, which show what counts
 * as the same mapping and how ranges are altered on the way in. Traits calls are followed by reads
 * through GetSetting and GetSettingAt, where both the entry values and the position of a setting
 * matter. The last part constructs each container on a heap that lacks one capability and compares
 * the panic text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/UserInput/TLUserInputConverters.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDetectors.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputRecord.h"
#include "ClassLibrary/Extended/UserInput/tests/ScriptedDevice.h"

using namespace uitest;

TEST(Mapper, AddKeepsOneContextPerIdentityAndReplacesItsValues) {
  Mapper mapper(Heap());
  mapper.AddD2D(4, 40, 0, 0, 0);
  // Target, source and masks match the first call, so the existing context takes over the new
  // flags and the list does not grow.
  mapper.AddD2D(4, 40, 0, 0, 1);
  ASSERT_EQ(1u, mapper.GetD2DList().size());
  EXPECT_EQ(1, mapper.GetD2DList()[0]->GetFlags());
  mapper.AddD2D(4, 40, 1, 0, 0);  // another required mask: another identity
  EXPECT_EQ(2u, mapper.GetD2DList().size());

  mapper.AddD2A(7, 40, 1.0f, 0, 0, 0);
  // Neither the value nor the last argument belongs to the identity, so a key cannot push the same
  // analog both ways through two such calls; the later -1.0 wins.
  mapper.AddD2A(7, 40, -1.0f, 0, 0, 1);
  ASSERT_EQ(1u, mapper.GetD2AList().size());
  EXPECT_EQ(-1.0f, mapper.GetD2AList()[0]->GetValue());

  mapper.AddA2A(2, 3);
  mapper.AddA2A(2, 3);
  mapper.AddA2A(2, 4);
  EXPECT_EQ(2u, mapper.GetA2AList().size());
  // A single-source context answers its source for any index.
  EXPECT_EQ(3, mapper.GetA2AList()[0]->GetSource(1));

  mapper.AddAA2D(9, 3, 4, 0.5f, 1.0f, -1.0f, 1.0f);
  // The ranges are not part of the identity either. This call overwrites the rectangle of the one
  // above, and its low bound -1.0 is stored as -1.001. Two rectangles over the same pair of
  // sources therefore need different targets.
  mapper.AddAA2D(9, 3, 4, -1.0f, -0.5f, -1.0f, 1.0f);
  ASSERT_EQ(1u, mapper.GetAA2DList().size());
  const TLUID::AA2DMappingContext* c = mapper.GetAA2DList()[0];
  EXPECT_EQ(2, c->GetSourceCount());
  EXPECT_EQ(3, c->GetSource(0));
  EXPECT_EQ(4, c->GetSource(1));
  EXPECT_FLOAT_EQ(-1.001f, c->GetLowOf(0));
}

TEST(Mapper, AnalogToDigitalRangesAreWidenedAndMovedOffZero) {
  // A zero bound is moved first and the range is widened by 0.001 on both sides afterwards: high 0
  // becomes -0.0001 and then 0.0009. With both bounds zero the low one stays in place and ends as
  // -0.001.
  struct Case {
    float low, high, storedLow, storedHigh;
  } cases[] = {
      {0.5f, 1.0f, 0.499f, 1.001f},
      {-1.0f, 0.0f, -1.001f, 0.0009f},   // high 0 becomes -0.0001
      {0.0f, 1.0f, -0.0009f, 1.001f},    // low 0 becomes 0.0001
      {0.0f, 0.0f, -0.001f, 0.0009f},    // only the high bound moves
  };
  for (const Case& k : cases) {
    Mapper mapper(Heap());
    mapper.AddA2D(14, 11, k.low, k.high);
    ASSERT_EQ(1u, mapper.GetA2DList().size());
    const TLUID::A2DMappingContext* c = mapper.GetA2DList()[0];
    EXPECT_FLOAT_EQ(k.storedLow, c->GetLow()) << k.low << " " << k.high;
    EXPECT_FLOAT_EQ(k.storedHigh, c->GetHigh()) << k.low << " " << k.high;
    EXPECT_EQ(14, c->GetTarget());
    EXPECT_EQ(11, c->GetSource(0));
  }
  // Computed in double precision, stored as float.
  Mapper mapper(Heap());
  mapper.AddA2D(1, 2, 0.5f, 1.0f);
  // Compared exactly, since EXPECT_FLOAT_EQ allows a few units in the last place and would hide a
  // change from double to float arithmetic.
  EXPECT_EQ(static_cast<float>(0.5 - 0.001), mapper.GetA2DList()[0]->GetLow());
  // The constant is a float that is then converted to double, so its float rounding enters the
  // sum. Writing -0.0001 as a double literal could change the last bit.
  EXPECT_EQ(static_cast<float>(static_cast<double>(-0.0001f) + 0.001), [] {
    Mapper m(Heap());
    m.AddA2D(1, 2, -1.0f, 0.0f);
    return m.GetA2DList()[0]->GetHigh();
  }());
}

TEST(Mapper, SectorOperationsAddTheirRectanglesInOrder) {
  // Lists the contexts in stored order, so the comparisons below cover the order of insertion as
  // well as the bounds. Four decimals show the widening of 0.001 and drop the float noise behind
  // it.
  auto describe = [](const Mapper& m) {
    std::vector<std::string> out;
    for (auto it = m.AA2DIterator(); it.HasCurrent(); it.Next()) {
      const TLUID::AA2DMappingContext* c = it.Current();
      char text[128];
      std::snprintf(text, sizeof text, "%d:[%.4f,%.4f]x[%.4f,%.4f]", c->GetTarget(), c->GetLowOf(0), c->GetHighOf(0),
                    c->GetLowOf(1), c->GetHighOf(1));
      out.push_back(text);
    }
    return out;
  };
  Mapper fourWay(Heap());
  // Stored as nx, px, ny, py, which is not the order of the arguments. The rectangles overlap in
  // the corners: a stick at (0.8, 0.8) lies in those of targets 4 and 1, so a diagonal can press
  // two directions.
  fourWay.AddAA2DFourWay(/*py*/ 1, /*ny*/ 2, /*nx*/ 3, /*px*/ 4, 9, 10, 0.5f, 1.0f, 0.5f);
  EXPECT_EQ((std::vector<std::string>{"3:[-1.0010,-0.4990]x[-1.0010,1.0010]", "4:[0.4990,1.0010]x[-1.0010,1.0010]",
                                      "2:[-1.0010,1.0010]x[-1.0010,-0.4990]", "1:[-1.0010,1.0010]x[0.4990,1.0010]"}),
            describe(fourWay));

  Mapper horizontal(Heap());
  // With 0.25 as inner bound and as last argument, the other axis is limited to 0.5 either way
  // before widening. A stick at (0.8, 0.8) thus hits neither rectangle, unlike in the four-way
  // case.
  horizontal.AddAA2DHorizontal(/*n*/ 5, /*p*/ 6, 3, 4, 0.25f, 1.0f, 0.25f);
  EXPECT_EQ((std::vector<std::string>{"5:[-1.0010,-0.2490]x[-0.5010,0.5010]", "6:[0.2490,1.0010]x[-0.5010,0.5010]"}),
            describe(horizontal));

  Mapper vertical(Heap());
  // The positive target comes first among the arguments, but the negative rectangle is stored
  // first.
  vertical.AddAA2DVertical(/*p*/ 7, /*n*/ 8, 3, 4, 0.25f, 1.0f, 0.25f);
  EXPECT_EQ((std::vector<std::string>{"8:[-0.5010,0.5010]x[-1.0010,-0.2490]", "7:[-0.5010,0.5010]x[0.2490,1.0010]"}),
            describe(vertical));
}

TEST(Traits, StartWithTheFiveBuiltInSettingsAndGetSettingCreatesOnce) {
  Traits traits(Heap());
  const char* builtIns[] = {"TLUserInputPhysicalAnalogModifierSetting", "TLUserInputDirectConverterSetting",
                            "TLUserInputADConverterSetting", "TLUserInputDAConverterSetting",
                            "TLUserInputVirtualAnalogModifierSetting"};
  ASSERT_EQ(5, traits.GetSettingCount());
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(builtIns[i], traits.GetSettingAt(i)->GetRuntimeClass()->GetName());

  // The argument true puts a newly created setting at the front, which shifts the built-ins by
  // one; false, used for the player setting below, puts it at the end.
  TLUI::TLUserInputPressDetectorSetting* press = traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(true);
  ASSERT_NE(nullptr, press);
  ASSERT_EQ(6, traits.GetSettingCount());
  EXPECT_EQ(press, traits.GetSettingAt(0));
  EXPECT_EQ(press, traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false));
  // Once the setting exists, the flag has no effect: the same pointer comes back and the setting
  // keeps its place.
  EXPECT_EQ(press, traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(true));
  EXPECT_EQ(6, traits.GetSettingCount());

  TLUI::TLUserInputPlayerSetting* player = traits.GetSetting<TLUI::TLUserInputPlayerSetting>(false);
  EXPECT_EQ(player, traits.GetSettingAt(6));
  // Seven settings exist by now, so 7 is one past the end. An index outside the range on either
  // side gives null.
  EXPECT_EQ(nullptr, traits.GetSettingAt(7));
  EXPECT_EQ(nullptr, traits.GetSettingAt(-1));
}

TEST(Traits, ModifierSettersWriteTheirEntries) {
  Traits traits(Heap());
  traits.SetPhysicalAnalogModifierSingle(3, 0.2f, 2.0f, 1.0f, true);
  traits.SetPhysicalAnalogModifier(3, 0.3f, 4, 0.25f, 1.0f, 0.5f, false);  // replaces the entry of 3
  traits.SetPhysicalAnalogModifierSingle(6, 0.1f, 1.0f, 1.0f, false);
  auto* physical = traits.GetSetting<TLUI::TLUserInputPhysicalAnalogModifierSetting>(false);
  // Three calls leave two entries because the second one overwrote the entry of analog 3 in place,
  // keeping it at index 0.
  ASSERT_EQ(2, physical->Count());
  const auto& e = physical->Get(0);
  EXPECT_EQ(3, e.id);
  EXPECT_EQ(4, e.partner);
  EXPECT_EQ(0.3f, e.deadZone);
  EXPECT_EQ(0.25f, e.partnerDeadZone);
  EXPECT_EQ(0.5f, e.limit);
  EXPECT_FALSE(e.rescale);
  // The single form stores -1 as partner and 0 as the partner's dead zone, which is how an entry
  // without a second axis looks.
  EXPECT_EQ(-1, physical->Get(1).partner);
  EXPECT_EQ(0.0f, physical->Get(1).partnerDeadZone);

  traits.SetVirtualAnalogThreshold(2, 0.37f);
  traits.SetVirtualAnalogOffset(2, -0.37f);
  traits.SetVirtualAnalogScale(5, 3.0f);
  auto* virtualSetting = traits.GetSetting<TLUI::TLUserInputVirtualAnalogModifierSetting>(false);
  // Threshold and offset of analog 2 were set by separate calls and share one entry. Fields that
  // no call has set keep their defaults, 1.0 for the scale and 0.0 for the others.
  ASSERT_EQ(2, virtualSetting->Count());
  const auto& v = virtualSetting->Get(0);
  EXPECT_EQ(2, v.id);
  EXPECT_EQ(-1, v.partner);
  EXPECT_EQ(0.37f, v.threshold);
  EXPECT_EQ(-0.37f, v.offset);
  EXPECT_EQ(1.0f, v.scale);
  EXPECT_EQ(0.0f, v.limit);
  EXPECT_EQ(3.0f, virtualSetting->Get(1).scale);
  EXPECT_EQ(0.0f, virtualSetting->Get(1).threshold);
}

TEST(MapperSet, HoldsItsEntriesInOrder) {
  MapperSet set(Heap());
  EXPECT_EQ(0, set.GetCount());
  Mapper a(Heap()), b(Heap());
  Traits t(Heap());
  set.Add(&a, &t, 0);
  // Traits may be null for an entry; it still counts and keeps its position.
  set.Add(&b, nullptr, 1);
  ASSERT_EQ(2, set.GetCount());
  EXPECT_EQ(&a, set.GetMapper(0));
  EXPECT_EQ(&t, set.GetTraits(0));
  EXPECT_EQ(0, set.GetKeepState(0));
  EXPECT_EQ(&b, set.GetMapper(1));
  EXPECT_EQ(1, set.GetKeepState(1));
  EXPECT_EQ(nullptr, set.GetMapper(2));
}

namespace {

// An engine heap that refuses to carry containers (it lends the default heap's memory).
class NoContainerHeap : public TLKR::TLAllocator {
 public:
  TLKR::TLAllocator* base = TLGetDefaultHeap();
  tl_int32 GetHeapId() override { return base->GetHeapId(); }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) override {
    // Clears a single capability bit and passes the others on, so a refusal can be traced to that
    // bit alone.
    return base->GetCapabilities(backEnd) & ~TLKR::kContainerCompatible;
  }
  tl_uint32 GetSize() override { return base->GetSize(); }
  tl_uint32 GetFreeBytes() override { return base->GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return base->GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override { return base->CountBlocksInUse(); }
  tl_uint32 GetBlockSize(void* block) override { return base->GetBlockSize(block); }
  void* Allocate(tl_size size) override { return base->Allocate(size); }
  void* AllocateAligned(tl_size size, tl_size alignment) override { return base->AllocateAligned(size, alignment); }
  void* Reallocate(void* block, tl_size size) override { return base->Reallocate(block, size); }
  void* ReallocateAligned(void* block, tl_size size, tl_size a) override {
    return base->ReallocateAligned(block, size, a);
  }
  void Free(void* block) override { base->Free(block); }
  // Not forwarded, because the default heap is shared and freeing it as a whole would take memory
  // from its other users.
  void FreeAll() override {}
  void* BackAllocate(tl_size size) override { return base->BackAllocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size a) override { return base->BackAllocateAligned(size, a); }
  void* BackReallocate(void* block, tl_size size) override { return base->BackReallocate(block, size); }
  void* BackReallocateAligned(void* block, tl_size size, tl_size a) override {
    return base->BackReallocateAligned(block, size, a);
  }
  void BackFree(void* block) override { base->BackFree(block); }
  bool CheckHeap() override { return base->CheckHeap(); }
  bool IsValidBlock(void* address) override { return base->IsValidBlock(address); }
  bool WalkBlocks(TLKR::TLHeapBlockInfo* info) override { return base->WalkBlocks(info); }
  void Lock() override { base->Lock(); }
  void Unlock() override { base->Unlock(); }
  void* VerifyBlock(void* block) override { return base->VerifyBlock(block); }
  void FillBlock(void* block, const void* pattern, tl_uint32 size) override { base->FillBlock(block, pattern, size); }
};

// Runs the callable and returns the panic's message. The fallback text differs from the expected
// one, so a constructor that accepts the heap fails the comparison with a readable result.
// Exceptions of other types pass through.
template <class F>
std::string PanicText(F&& f) {
  try {
    f();
  } catch (const tessaline2::TLPanicException& e) {
    return e.what();
  }
  return "(no panic)";
}

}  // namespace

TEST(Containers, AHeapWithoutTheContainerCapabilityIsRefused) {
  NoContainerHeap heap;
  const std::string refused = "Tried to create container with incompatible heap.";
  // Each object is built inside the lambda, so the panic has to come from construction, before the
  // container is used.
  EXPECT_EQ(refused, PanicText([&] { Mapper mapper(&heap); }));
  EXPECT_EQ(refused, PanicText([&] { Traits traits(&heap); }));
  EXPECT_EQ(refused, PanicText([&] { MapperSet set(&heap); }));
  EXPECT_EQ(refused, PanicText([&] { ScriptedDevice device(ScriptedDevice::kAnyKind, &heap); }));
  EXPECT_EQ(refused, PanicText([&] { TLUI::TLUserInputRecord record(&heap); }));
}

/*
 * Turns short text descriptions into effect images with the writer, loads them and checks that the
 * loader gives either a complete image or null. Write produces the bytes and the offsets of named
 * objects, Put and Get change and read single words in them, and the fixture's Load passes them to
 * the loader with the test's heap. Accepted images are read back through their definition or by
 * stored offset and then released. Refusal tests damage one field of a good image, or write an
 * impossible structure. Providers and appearance builders act during loading, so they are
 * installed before Load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace {

// The loader refuses a null third argument, so the tests pass this constant's address.
const int kSecond = 0;

// A definition with both sets, stored values, a sequence and a reference.
const char kSample[] =
    "type main group=3 local=locals params=params\n"
    "real seven FXIntParamReal 7\n"
    "real half FXFloatParamReal 0.5\n"
    "real colour FXRGBAParamReal 1 0.5 0.25 1\n"
    "sequence fade FXFloatLinearSequenceParamReal 0:1 2:0.5\n"
    "ref other FXFloatParamRef 2 4\n"
    "definition act FXActionParamReal 119 overrides=inner\n"
    "real count FXIntParamReal 3\n"
    "set inner count\n"
    "set locals seven\n"
    "set params head=1 half colour fade other act\n";

// Returns the file's bytes and, if asked, the whole written image, whose offsets let a test patch
// an object by name. A text the writer refuses fails the test but does not stop it.
std::vector<tl_uint8> Write(const std::string& text, GWTools::FxrImage* out = nullptr) {
  GWTools::FxrImage image;
  std::string error;
  EXPECT_TRUE(GWTools::WriteFxr(text, &image, &error)) << error;
  if (out) *out = image;
  return image.bytes;
}

// Stores the word low byte first whatever the host's byte order: 0x00020000 at 4 puts the 2 in
// byte 6. The four bytes must already exist, as the vector does not grow.
void Put(std::vector<tl_uint8>& b, tl_uint32 at, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<tl_uint8>(v >> (8 * i));
}
// The top byte is made unsigned before its shift; as a plain int, a byte of 0x80 or more moved up
// by 24 would not fit.
tl_uint32 Get(const std::vector<tl_uint8>& b, tl_uint32 at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<tl_uint32>(b[at + 3]) << 24;
}

// Each test gets the started library and its heap from the base. Images must be released before
// the test ends, since their memory comes from that heap.
class FXEffectImageTest : public qfxtest::StartedLibrary {
 protected:
  QFX::FXEffectImage* Load(const std::vector<tl_uint8>& bytes) {
    // Gives null for a refused image. The tests hand that null on to FXReleaseEffectImage, so
    // accepted and refused cases share one path.
    return QFX::FXLoadEffectImage(bytes.data(), static_cast<tl_uint32>(bytes.size()), &kSecond, heap.Get());
  }
};

TEST_F(FXEffectImageTest, AWrittenImageBecomesADefinitionWithItsSets) {
  // Taken before anything is loaded, and compared at the end with what is in use after the release
  // and the trim.
  const tl_uint32 before = heap.InUse();
  GWTools::FxrImage written;
  const std::vector<tl_uint8> bytes = Write(kSample, &written);
  EXPECT_TRUE(QFX::FXIsEffectFile(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  QFX::FXEffectImage* image = Load(bytes);
  ASSERT_NE(nullptr, image);
  // One type, six values and one action. The three sets are not counted as objects.
  EXPECT_EQ(8u, image->GetObjectCount());
  QFX::FXCreatableEffect* definition = image->GetDefinition();
  ASSERT_NE(nullptr, definition);
  QFX::FXObjectType* type = definition->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  // The definition's key is the image it came from.
  EXPECT_EQ(image, definition->resourceKey);
  EXPECT_EQ(3, type->groupIndex);
  ASSERT_EQ(1, type->localValues.count);
  EXPECT_EQ(7, static_cast<QFX::FXIntParam*>(type->localValues.params[0])->GetValue(nullptr));
  ASSERT_EQ(5, type->parameters.count);
  // The head=1 in the text marks the first of the five entries as the head part of the set.
  EXPECT_EQ(1, type->parameters.headCount);
  QFX::FXParam** p = type->parameters.params;
  EXPECT_EQ(0.5f, static_cast<QFX::FXFloatParam*>(p[0])->GetValue(nullptr));
  const QFX::FXColorRGBA c = static_cast<QFX::FXRGBAParam*>(p[1])->GetValue(nullptr);
  EXPECT_EQ(0.25f, c.b);
  auto* fade = static_cast<QFX::FXFloatSequenceParam*>(p[2]);
  ASSERT_EQ(2, fade->GetKeyCount(nullptr));
  // The keys are 0:1 and 2:0.5, so tick 2 falls on the last key, which is also the smallest value.
  EXPECT_EQ(0.5f, fade->Evaluate(nullptr, 2.0f));
  EXPECT_EQ(0.5f, fade->GetMinimum(nullptr));
  // The reference keeps the two numbers of its text line: kind 2 and index 4. Nothing is resolved
  // while loading.
  EXPECT_EQ(2, p[3]->GetReferenceKind());
  EXPECT_EQ(4, static_cast<QFX::FXFloatParamRef*>(p[3])->index);
  // The action with id 119 gives the definition its draw set; flags are computed.
  auto* action = static_cast<QFX::FXActionParam*>(p[4]);
  EXPECT_EQ(119, action->GetValue(nullptr));
  ASSERT_NE(nullptr, action->GetOverrides(nullptr));
  // The same pointer, not a copy: the draw set stays owned by the action.
  EXPECT_EQ(action->GetOverrides(nullptr), type->drawSet);
  EXPECT_EQ(3, static_cast<QFX::FXIntParam*>(action->GetOverrides(nullptr)->params[0])->GetValue(nullptr));
  EXPECT_NE(0u, type->flags & QFX::FXObjectType::kFlagsComputed);
  EXPECT_TRUE(type->GetFlagA());  // no provider: both flags
  EXPECT_TRUE(type->GetFlagB());
  // Objects are found by their stored offsets and belong to the image.
  EXPECT_EQ(p[0], image->FindParam(written.offsets["half"]));
  EXPECT_TRUE(p[0]->IsFromImage());
  EXPECT_EQ(nullptr, image->FindObject(written.offsets["half"] + 4));
  // Clearing a copy of an image set leaves the image's objects alone.
  QFX::FXParamSet copy;
  // Copying clones the values into the test's heap, so the entries are new objects with equal
  // values, and the image's own objects stay where they are.
  ASSERT_TRUE(copy.CopyFrom(heap.Get(), nullptr, type->parameters));
  EXPECT_EQ(5, copy.count);
  EXPECT_NE(copy.params[0], p[0]);
  EXPECT_EQ(0.5f, static_cast<QFX::FXFloatParam*>(copy.params[0])->GetValue(nullptr));
  EXPECT_EQ(nullptr, copy.params[3]);  // a reference without an instance has nothing to clone
  // The clones lie in the same heap as the image, so they have to go before the heap's use is
  // compared.
  copy.Clear();
  QFX::FXReleaseEffectImage(image);
  QFX::FXTrimSmallObjectHeaps();
  EXPECT_EQ(before, heap.InUse());
}

TEST_F(FXEffectImageTest, AnEffectParameterNamingAGameActionCarriesItsPreparedRecord) {
  // A looping action's list: end age 1.5 s (entry 0), the release flags (entries 1, 7),
  // the count (entry 5) and the period 0.25 s (entry 6); a second parameter names an effect
  // that is no game action.
  const char text[] =
      "type main group=0 params=params\n"
      "real limit FXTickParamReal 1.5\n"
      "real on FXIntParamReal 1\n"
      "real count FXIntParamReal 4\n"
      "real period FXTickParamReal 0.25\n"
      "real off FXIntParamReal 0\n"
      "set loopSet limit on - - - count period off\n"
      "definition loop FXEffectParamReal 2020 overrides=loopSet\n"
      "real other FXIntParamReal 1\n"
      "set plainSet other\n"
      "definition plain FXEffectParamReal 30 overrides=plainSet\n"
      "set params loop plain\n";
  // In loopSet the three dashes leave entries 2 to 4 empty, which puts the count at entry 5, the
  // period at 6 and the second flag at 7.
  const std::vector<tl_uint8> bytes = Write(text);
  QFX::FXInstallBasicActionInfoProvider();
  // The same bytes are loaded with game actions off and then on. The record is prepared during
  // loading, so the switch has to be set before Load.
  for (bool enabled : {false, true}) {
    QFX::FXEnableGameActions(enabled);
    QFX::FXEffectImage* image = Load(bytes);
    ASSERT_NE(nullptr, image);
    QFX::FXObjectType* type = image->GetDefinition()->GetObjectType(nullptr);
    ASSERT_EQ(2, type->parameters.count);
    auto* loop = static_cast<QFX::FXEffectParam*>(type->parameters.params[0]);
    auto* plain = static_cast<QFX::FXEffectParam*>(type->parameters.params[1]);
    // Effect 30 gets no record with the switch in either position, though a provider is installed.
    EXPECT_EQ(nullptr, plain->GetOverrides(nullptr)->handler) << enabled;
    const QFX::FXActionData* data = loop->GetOverrides(nullptr)->handler;
    if (!enabled) {
      EXPECT_EQ(nullptr, data);
    } else {
      ASSERT_NE(nullptr, data);
      // The kind is checked before the cast below, which relies on the record being a game
      // action's.
      EXPECT_EQ(3, data->kind);
      const auto* record = static_cast<const QFX::FXActionDataGame*>(data);
      EXPECT_EQ(2020, record->id);
      // Entry 0 goes to times[0] and entry 6 to times[1], while entries 1 and 7 become the two
      // flags. Values that all differ except where a flag is meant show up a swapped entry.
      EXPECT_EQ(1.5f, record->times[0]);
      EXPECT_EQ(4, record->integer);
      EXPECT_EQ(0.25f, record->times[1]);
      EXPECT_EQ(1, record->flags[0]);
      EXPECT_EQ(0, record->flags[1]);
    }
    QFX::FXReleaseEffectImage(image);
  }
  // The switch and the provider are global. Both are put back, because the sample test expects the
  // flags that a type gets when there is no provider.
  QFX::FXEnableGameActions(false);
  QFX::FXInstallActionInfoProvider(nullptr);
}

TEST_F(FXEffectImageTest, TypeFixupsMakeTheirClasses) {
  QFX::FXEffectImage* image = Load(Write("type t\nreal v FXIntParamReal 7\n"));
  ASSERT_NE(nullptr, image);
  // Starts at a value that is no type code, so the 133 must have been written by FindObject.
  tl_int32 code = -1;
  // 0x20 is where the body starts, right after the header, so the first object of the text lies
  // there and the next follows at 0x80.
  void* object = image->FindObject(0x20, &code);
  EXPECT_EQ(133, code);
  EXPECT_EQ(image->GetDefinition(), object);
  QFX::FXParam* seven = image->FindParam(0x80);
  ASSERT_NE(nullptr, seven);
  EXPECT_EQ(QFX::FXIntParamReal::GetRuntimeClassStatic(), seven->GetRuntimeClass());
  EXPECT_EQ(7, static_cast<QFX::FXIntParam*>(seven)->GetValue(nullptr));
  QFX::FXReleaseEffectImage(image);
  // A placeholder and an invalid definition.
  image = Load(Write("invalid bad\nplaceholder p\n"));
  ASSERT_NE(nullptr, image);
  ASSERT_NE(nullptr, image->GetDefinition());
  EXPECT_EQ(nullptr, image->GetDefinition()->GetObjectType(nullptr));
  // A placeholder is an object but not a parameter: FindParam gives null at its offset while
  // FindObject finds it with code 0. The code still holds 133 from before, so the 0 is a fresh
  // answer.
  EXPECT_EQ(nullptr, image->FindParam(0x30));
  EXPECT_NE(nullptr, image->FindObject(0x30, &code));
  EXPECT_EQ(0, code);
  QFX::FXReleaseEffectImage(image);
}

// Each case changes one header field of the smallest image: the version at 4, the body's offset at
// 8, the table's at 12, the two fix-up counts at 16 and 20, and the format byte at 0x18. The
// version limit lies between 0x0001FFFF, which loads, and 0x00020000, which does not.
TEST_F(FXEffectImageTest, HeaderChecks) {
  const std::vector<tl_uint8> good = Write("type t\n");
  struct Case {
    const char* what;
    std::function<void(std::vector<tl_uint8>&)> change;
    bool loads;
  } cases[] = {
      {"as written", [](std::vector<tl_uint8>&) {}, true},
      {"version 0x0001FFFF", [](std::vector<tl_uint8>& b) { Put(b, 4, 0x0001FFFF); }, true},
      {"version 0", [](std::vector<tl_uint8>& b) { Put(b, 4, 0); }, true},
      {"version 0x00020000", [](std::vector<tl_uint8>& b) { Put(b, 4, 0x00020000); }, false},
      {"format byte 2", [](std::vector<tl_uint8>& b) { b[0x18] = 2; }, false},
      {"magic", [](std::vector<tl_uint8>& b) { b[2] = 'S'; }, false},
      {"table before the header end", [](std::vector<tl_uint8>& b) { Put(b, 12, 0x10); }, false},
      {"table past the file", [](std::vector<tl_uint8>& b) { Put(b, 12, 0x7FFFFFF0); }, false},
      {"body past the file", [](std::vector<tl_uint8>& b) { Put(b, 8, static_cast<tl_uint32>(b.size())); }, false},
      {"body unaligned", [](std::vector<tl_uint8>& b) { Put(b, 8, 0x21); }, false},
      {"huge pointer count", [](std::vector<tl_uint8>& b) { Put(b, 16, 0x40000000); }, false},
      {"huge type count", [](std::vector<tl_uint8>& b) { Put(b, 20, 0xFFFFFFFF); }, false},
      {"cut short", [](std::vector<tl_uint8>& b) { b.resize(b.size() - 1); }, false},
      {"only a header", [](std::vector<tl_uint8>& b) { b.resize(0x1F); }, false},
  };
  // The counts are chosen to catch sizes that wrap: 0x40000000 entries of 4 bytes make 2^32 bytes,
  // which is 0 in 32 bits and would seem to fit in any file.
  for (const Case& c : cases) {
    // A fresh copy for each case, so one change cannot hide behind another.
    std::vector<tl_uint8> bytes = good;
    c.change(bytes);
    QFX::FXEffectImage* image = Load(bytes);
    EXPECT_EQ(c.loads, image != nullptr) << c.what;
    QFX::FXReleaseEffectImage(image);
  }
  // With good bytes the null third argument alone is enough for a refusal, and so is null data
  // with a length that would cover a header.
  EXPECT_EQ(nullptr, QFX::FXLoadEffectImage(good.data(), static_cast<tl_uint32>(good.size()), nullptr, heap.Get()));
  EXPECT_EQ(nullptr, QFX::FXLoadEffectImage(nullptr, 64, &kSecond, heap.Get()));
}

TEST_F(FXEffectImageTest, FixupAndFieldChecks) {
  GWTools::FxrImage written;
  const std::vector<tl_uint8> good = Write(kSample, &written);
  // Header words 12 and 16 give the place of the fix-up table and the number of its pointer
  // entries.
  const tl_uint32 table = Get(good, 12);
  const tl_uint32 pointers = Get(good, 16);
  // Pointer entries come first, 4 bytes each, and the type entries follow: with 3 pointers the
  // first type entry is at table + 12.
  const tl_uint32 typeEntry = table + 4 * pointers;  // the first type fix-up
  // An object's first word in the file is its type code, so writing a number at this offset turns
  // the object into another kind.
  const tl_uint32 seven = written.offsets["seven"];
  // The sequence's key count lies 12 bytes in; the cases try a negative count and one whose keys
  // would run past the block.
  const tl_uint32 fade = written.offsets["fade"];
  const tl_uint32 act = written.offsets["act"];
  // A set starts with the link to its entries, then its count at 4 and its head count at 8. A link
  // is stored as an offset in the file, so Get(b, inner) leads to the entry that the ownership
  // case overwrites.
  const tl_uint32 inner = written.offsets["inner"];
  const tl_uint32 mainAt = written.offsets["main"];
  struct Case {
    const char* what;
    std::function<void(std::vector<tl_uint8>&)> change;
  } cases[] = {
      {"type code 141", [&](std::vector<tl_uint8>& b) { Put(b, seven, 141); }},
      {"a node evaluated by the game's binding (no loader)", [&](std::vector<tl_uint8>& b) { Put(b, seven, 131); }},
      {"a set entry pointing at an expression node", [&](std::vector<tl_uint8>& b) { Put(b, seven, 96); }},
      {"a random factor without its sequence", [&](std::vector<tl_uint8>& b) { Put(b, seven, 80); }},
      {"a set entry pointing at a placeholder", [&](std::vector<tl_uint8>& b) { Put(b, seven, 0); }},
      {"a set entry pointing at a definition", [&](std::vector<tl_uint8>& b) { Put(b, seven, 135); }},
      {"type entry unaligned", [&](std::vector<tl_uint8>& b) { Put(b, typeEntry, Get(b, typeEntry) + 2); }},
      {"type entry outside the block", [&](std::vector<tl_uint8>& b) { Put(b, typeEntry, table); }},
      {"pointer entry outside the block", [&](std::vector<tl_uint8>& b) { Put(b, table + 4, 0x10); }},
      {"pointer entry 0 outside the block", [&](std::vector<tl_uint8>& b) { Put(b, table, table + 8); }},
      {"link to outside the block", [&](std::vector<tl_uint8>& b) { Put(b, Get(b, table + 4), table + 4); }},
      {"an unnamed link word", [&](std::vector<tl_uint8>& b) { Put(b, act + 12, act); }},
      {"negative key count", [&](std::vector<tl_uint8>& b) { Put(b, fade + 12, 0xFFFFFFFF); }},
      {"key count past the block", [&](std::vector<tl_uint8>& b) { Put(b, fade + 12, 0x10000); }},
      {"set count past the block", [&](std::vector<tl_uint8>& b) { Put(b, inner + 4, 0x10000); }},
      {"head above count", [&](std::vector<tl_uint8>& b) { Put(b, inner + 8, 5); }},
      {"a set that owns itself",
       [&](std::vector<tl_uint8>& b) {
         // The inner set's entry names the action that owns the inner set.
         Put(b, Get(b, inner), act);
       }},
      {"state items", [&](std::vector<tl_uint8>& b) { Put(b, mainAt + 92, 1); }},
      {"a type fix-up twice", [&](std::vector<tl_uint8>& b) { Put(b, typeEntry + 4, Get(b, typeEntry)); }},
  };
  // Every case must be refused, and each starts again from the good bytes, so the change named is
  // the only reason for the refusal.
  for (const Case& c : cases) {
    std::vector<tl_uint8> bytes = good;
    c.change(bytes);
    QFX::FXEffectImage* image = Load(bytes);
    EXPECT_EQ(nullptr, image) << c.what;
    QFX::FXReleaseEffectImage(image);
  }
  // Nothing is left behind by the refusals.
  QFX::FXEffectImage* image = Load(good);
  // The unchanged bytes still load in the same heap after the whole row of refusals.
  ASSERT_NE(nullptr, image);
  QFX::FXReleaseEffectImage(image);
}

TEST_F(FXEffectImageTest, AOnePointerTableChangesNothing) {
  // Entry 0 is not a link: an image whose only pointer fix-up is entry 0 loads its
  // words unchanged.
  const std::vector<tl_uint8> bytes = Write("type t\nreal v FXIntParamReal 0x20\n");
  ASSERT_EQ(1u, Get(bytes, 16));
  QFX::FXEffectImage* image = Load(bytes);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(0x20, static_cast<QFX::FXIntParam*>(image->FindParam(0x80))->GetValue(nullptr));
  QFX::FXReleaseEffectImage(image);
}

TEST_F(FXEffectImageTest, AnImageThatDoesNotFitTheHeapIsRefusedWhole) {
  // Far too small for 200 parameters and their set, so the loader runs out of room and not into a
  // bad field.
  qfxtest::EngineHeap small(4096, TLKR::TLHeapManager::AllocateHeapId());
  std::string text = "type t params=s\nset s";
  for (int i = 0; i < 200; ++i) text += " v" + std::to_string(i);
  text += "\n";
  for (int i = 0; i < 200; ++i) text += "real v" + std::to_string(i) + " FXIntParamReal " + std::to_string(i) + "\n";
  const std::vector<tl_uint8> bytes = Write(text);
  EXPECT_EQ(nullptr,
            QFX::FXLoadEffectImage(bytes.data(), static_cast<tl_uint32>(bytes.size()), &kSecond, &small.allocator));
  // A refusal has to give back whatever was already allocated: not one block may remain in the
  // small heap.
  EXPECT_EQ(0u, small.allocator.CountBlocksInUse());
  // The same bytes load from the larger heap, so it was the room that failed and not the image.
  // The 201 objects are the type and its 200 values; the set is not counted.
  QFX::FXEffectImage* image = Load(bytes);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(201u, image->GetObjectCount());
  QFX::FXReleaseEffectImage(image);
}

}  // namespace

namespace {

// Every value family in one image: eased, random and runtime sequences and an expression
// tree, read back and evaluated.
const char kFamilies[] =
    "type main params=params\n"
    "sequence ease FXFloatCubicSequenceParamReal 0:0,0.7853982,0.7853982 1:2,0.7853982,0.7853982\n"
    "sequence glow FXRGBALinearSequenceParamReal 0:1,0,0,1 1:0,0,1,1\n"
    "random spark FXFloatSequenceParamRandomSingleBase 0.5 1.5\n"
    "sequence base FXFloatLinearSequenceParamReal 0:2 1:2\n"
    "randomseq jitter FXFloatSequenceParamRandomSequenceBase base 0.25\n"
    "runtime wind FXFloatLinearSequenceParamRuntime 5 child=gust 0:2 1:4\n"
    "sequence gust FXFloatSequenceParamReal 0:3\n"
    "node late FXEvaluatableOperatorGT<tl_float32> now limit\n"
    "node now FXEvaluatableCurrentTick<tl_float32>\n"
    "node limit FXEvaluatableConstant<tl_float32> 0.5\n"
    "node notLate FXEvaluatableOperatorNot lateInt\n"
    "node lateInt FXEvaluatableConstant<tl_int32> 0\n"
    "set params ease glow spark jitter wind\n";

}  // namespace

// Expected values are worked out from the text of kFamilies. Instance pointers are null
// throughout, so each family has to evaluate without a running effect.
TEST_F(FXEffectImageTest, EveryValueFamilyLoadsAndEvaluates) {
  GWTools::FxrImage written;
  const std::vector<tl_uint8> bytes = Write(kFamilies, &written);
  QFX::FXEffectImage* image = Load(bytes);
  ASSERT_NE(nullptr, image);
  QFX::FXParamSet& p = image->GetDefinition()->GetObjectType(nullptr)->parameters;
  ASSERT_EQ(5, p.count);
  // Both keys carry the same extra numbers, so the curve is symmetric about its middle and passes
  // halfway between 0 and 2 there. The cubic is computed in floats, hence the tolerance.
  EXPECT_NEAR(1.0f, static_cast<QFX::FXFloatSequenceParam*>(p.params[0])->Evaluate(nullptr, 0.5f), 1e-6f);
  // Halfway between red (1, 0, 0) and blue (0, 0, 1), red and blue are both 0.5.
  const QFX::FXColorRGBA mid = static_cast<QFX::FXRGBASequenceParam*>(p.params[1])->Evaluate(nullptr, 0.5f);
  EXPECT_EQ(0.5f, mid.r);
  EXPECT_EQ(0.5f, mid.b);
  // The value is drawn at random, so only its range from the text can be checked.
  const tl_float32 spark = static_cast<QFX::FXFloatSequenceParam*>(p.params[2])->Evaluate(nullptr, 0.0f);
  EXPECT_GE(spark, 0.5f);
  EXPECT_LE(spark, 1.5f);
  // The base is 2 at both keys and the factor 0.25 raises it by at most a quarter: 2 * 1.25 = 2.5.
  EXPECT_FLOAT_EQ(2.5f, static_cast<QFX::FXFloatSequenceParam*>(p.params[3])->GetMaximum(nullptr));
  // No runtime value: the first key times the child's 3.
  EXPECT_EQ(6.0f, static_cast<QFX::FXFloatSequenceParam*>(p.params[4])->Evaluate(nullptr, 0.0f));
  // The nodes belong to no set and are reached by offset only. The comparison works on floats but
  // its result is an integer, hence the cast to the tl_int32 kind.
  auto* late = static_cast<QFX::FXEvaluatable<tl_int32>*>(image->FindObject(written.offsets["late"]));
  ASSERT_NE(nullptr, late);
  EXPECT_EQ(0, late->Evaluate(nullptr, nullptr));  // no instance: time 0
  // Has a constant of its own as operand, because an operand shared by two nodes would make the
  // loader refuse the image. Not of 0 gives 1.
  auto* notLate = static_cast<QFX::FXEvaluatable<tl_int32>*>(image->FindObject(written.offsets["notLate"]));
  EXPECT_EQ(1, notLate->Evaluate(nullptr, nullptr));
  QFX::FXReleaseEffectImage(image);
}

// Evaluating a ring would not end, and an operand read as another type would give a wrong value,
// so such graphs are turned away while loading. Each text here is well formed for the writer; only
// the relations between its objects are at fault.
TEST_F(FXEffectImageTest, RingsSharedOperandsAndUncompilableFactorsAreRefused) {
  const std::string head = "type main\n";
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"runtime children in a ring",
       "runtime a FXFloatSequenceParamRuntime 1 child=b 0:1\nruntime b FXFloatSequenceParamRuntime 2 child=a 0:1\n"},
      {"a runtime sequence its own child", "runtime a FXFloatSequenceParamRuntime 1 child=a 0:1\n"},
      {"operators in a ring", "node x FXEvaluatableOperatorNot y\nnode y FXEvaluatableOperatorNot x\n"},
      {"a shared operand",
       "node c FXEvaluatableConstant<tl_int32> 1\nnode x FXEvaluatableOperatorNot c\n"
       "node y FXEvaluatableOperatorNot c\n"},
      {"an operand of the wrong type",
       "node c FXEvaluatableConstant<tl_int32> 1\nnode x FXEvaluatableOperatorAdd<tl_float32> c c2\n"
       "node c2 FXEvaluatableConstant<tl_float32> 1\n"},
      {"a random factor over a runtime sequence",
       "runtime a FXFloatSequenceParamRuntime 1 0:1\nrandomseq r FXFloatSequenceParamRandomSequenceBase a 0.5\n"},
      {"a random factor over a random factor",
       "random a FXFloatSequenceParamRandomSingleBase 1 2\nrandomseq r FXFloatSequenceParamRandomSequenceBase a 0.5\n"},
      {"a random factor over another kind",
       "sequence a FXIntSequenceParamReal 0:1\nrandomseq r FXFloatSequenceParamRandomSequenceBase a 0.5\n"},
      {"a runtime child of another kind",
       "sequence a FXIntSequenceParamReal 0:1\nruntime r FXFloatSequenceParamRuntime 1 child=a 0:1\n"},
  };
  for (const auto& c : cases) {
    const std::vector<tl_uint8> bytes = Write(head + c.text);
    QFX::FXEffectImage* image = Load(bytes);
    EXPECT_EQ(nullptr, image) << c.what;
    QFX::FXReleaseEffectImage(image);
  }
  // A deep chain of Not nodes is refused past the depth limit and loads below it.
  auto chain = [&](tl_int32 n) {
    std::string text = head + "node n0 FXEvaluatableConstant<tl_int32> 0\n";
    for (tl_int32 i = 1; i <= n; ++i) {
      text += "node n" + std::to_string(i) + " FXEvaluatableOperatorNot n" + std::to_string(i - 1) + "\n";
    }
    return Write(text);
  };
  // kMostDepth Not nodes above the constant still load, and one more is refused, which pins the
  // limit from both sides.
  QFX::FXEffectImage* shallow = Load(chain(QFX::FXEvaluatableNode::kMostDepth));
  EXPECT_NE(nullptr, shallow);
  QFX::FXReleaseEffectImage(shallow);
  EXPECT_EQ(nullptr, Load(chain(QFX::FXEvaluatableNode::kMostDepth + 1)));
}

// A state action of a registered particle appearance carries the block its list builds;
// a list the builder refuses (orientation type 7) fails the image; an appearance kind
// registered without a builder is left alone.
TEST_F(FXEffectImageTest, AppearanceActionsCarryTheirBlocks) {
  // Registered before the first load, because the block is built while the image loads.
  ASSERT_TRUE(QFX::FXRegisterParticleAppearance(59, &QFX::FXParticleAppearance_Billboard::CreateParameterBlock, nullptr,
                                                nullptr, nullptr));
  // Kind 40 has no builder, so its action must load with its list but without a block.
  ASSERT_TRUE(QFX::FXRegisterParticleAppearance(40, nullptr, nullptr, nullptr, nullptr));
  const std::string lists =
      "type main group=0\n"
      "real width FXFloatParamReal 2.0\n"
      "real colour FXRGBAParamReal 1 1 1 1\n"
      "real width2 FXFloatParamReal 2.0\n"
      "real orientation FXIntParamReal ORIENTATION\n"
      "appearance board billboard width=width colour=colour orientation=orientation\n"
      "appearance trace billboard width=width2\n"
      "state on main action=59:board action=40:trace\n";
  // Puts the given value in place of the capital word, which occurs once; the search is
  // case-sensitive and passes over the lower-case names. The 11 is the length of that word and has
  // to change with it.
  auto with = [&](const char* orientation) {
    std::string text = lists;
    text.replace(text.find("ORIENTATION"), 11, orientation);
    return Write(text);
  };
  QFX::FXEffectImage* image = Load(with("1"));
  ASSERT_NE(nullptr, image);
  QFX::FXObjectType* type = image->GetDefinition()->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  // The type's only state, with its actions in the order of the text: 59 first, then 40.
  const QFX::FXEffectState* state = type->stateArray.At(0);
  ASSERT_EQ(2, state->actionCount);
  const void* block = state->actions[0].params.GetPrimitive();
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(59, QFX::FXParamBlockView(block).GetTypeCode());
  // The block is built beside the list and does not replace it.
  EXPECT_EQ(28, state->actions[0].params.count);  // every entry kept
  EXPECT_EQ(nullptr, state->actions[1].params.GetPrimitive());
  QFX::FXReleaseEffectImage(image);
  EXPECT_EQ(nullptr, Load(with("7")));
}

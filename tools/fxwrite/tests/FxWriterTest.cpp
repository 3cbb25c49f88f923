#include <gtest/gtest.h>

#include <string>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/fxwrite/FxWriter.h"

namespace {

class FxWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr)); }
  void TearDown() override { QFX::FXSystemShutdown(); }

  QFX::FXCreatableEffect* Read(const std::vector<tl_uint8>& bytes) {
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    TLIO::TLEndianInputStreamReader reader(&stream, 1);
    QFX::FXCreatableEffect* slot = nullptr;
    QFX::FXSerializer(slot, &reader, TLGetDefaultHeap(), true);
    return slot;
  }
};

TEST_F(FxWriterTest, DescriptionsReadBackAsTheirDefinitions) {
  using GWTools::WriteEffectFile;
  std::string error;
  const std::vector<tl_uint8> bytes = WriteEffectFile(
      "# two alternatives\n"
      "type a id=1 group=3 relative=1 loop=1 flagids=7,8 flagtypes=1 res6=5,6,7 states=2\n"
      "type b id=2\n"
      "collection c id=9 selector=7 entries=a,b,a,-\n",
      &error);
  ASSERT_FALSE(bytes.empty()) << error;
  QFX::FXCreatableEffect* definition = Read(bytes);
  ASSERT_NE(nullptr, definition);
  ASSERT_TRUE(definition->GetRuntimeClass()->IsDerivedFrom(QFX::FXObjectTypeCollection::GetRuntimeClassStatic()));
  auto* collection = static_cast<QFX::FXObjectTypeCollection*>(definition);
  EXPECT_EQ(9u, collection->effectId);
  EXPECT_EQ(7u, collection->selector);
  ASSERT_EQ(4u, collection->entryCount);
  EXPECT_EQ(collection->entries[0], collection->entries[2]);
  EXPECT_EQ(nullptr, collection->entries[3]);
  auto* a = static_cast<QFX::FXObjectType*>(collection->entries[0]);
  EXPECT_EQ(1u, a->effectId);
  EXPECT_EQ(3, a->groupIndex);
  EXPECT_EQ(2u, a->statusFlagIdCount);
  EXPECT_EQ(1u, a->statusFlagTypeCount);
  EXPECT_EQ(2, a->stateArray.count);
  EXPECT_TRUE(a->stateArray.At(1)->IsLoaded());
  EXPECT_NE(0u, a->flags & QFX::FXObjectType::kFlagLoop);
  ASSERT_NE(nullptr, a->blockC);
  EXPECT_EQ(3u, static_cast<const tl_uint32*>(a->blockC)[6]);
  delete definition;
}

TEST_F(FxWriterTest, BadDescriptionsAreRefusedWithTheirLine) {
  using GWTools::WriteEffectFile;
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"type a id=x\n", "line 1: bad item: id=x"},
      {"type a\ntype a\n", "line 2: the name is taken: a"},
      {"collection c entries=nope\n", "line 1: unknown entry: nope"},
      {"type a\ncollection c entries=a\ncollection d entries=a\n", "line 3: an entry of another collection: a"},
      {"shape s\n", "line 1: unknown item kind: shape"},
      {"type a\nroot z\n", "line 2: unknown root: z"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(WriteEffectFile(c.text, &error).empty()) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
  std::string error;
  EXPECT_FALSE(WriteEffectFile("root none\n", &error).empty()) << error;
}

}  // namespace

/*
 * Loads scripts, effect definitions and navigation files through their managers and checks sharing
 * by name, form detection, reloading and copying. The fixture makes the managers for each test,
 * and each test gives back the references it took, because destroying a manager frees its buckets
 * but not the capsules still linked. Only the test of serialized definitions starts the effects
 * library; elsewhere a serialized file is kept as bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Source/Res/Script/LuaResCap.h"
#include "Source/Res/Script/NvmResCap.h"
#include "Source/Res/Script/QfxResCap.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/fxrwrite/FxrWriter.h"
#include "tools/fxwrite/FxWriter.h"

using namespace NS_ZARN;

namespace scriptrestest {

// Create also answers true when the manager already exists, so TearDown has to destroy all five,
// or the next test would see the old tables.
class ScriptResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LuaMan::Create());
    ASSERT_TRUE(QfxMan::Create());
    ASSERT_TRUE(NvmMan::Create());
    ASSERT_TRUE(McpMan::Create());
    ASSERT_TRUE(McgMan::Create());
  }
  void TearDown() override {
    LuaMan::Destroy();
    QfxMan::Destroy();
    NvmMan::Destroy();
    McpMan::Destroy();
    McgMan::Destroy();
  }
};

TEST_F(ScriptResTest, OneScriptNameFromTwoBindersGivesOneCapsule) {
  const std::string common = "function a() end", block = "function b() end";
  LuaResCap* first = LuaMan::GetInstance()->LoadLua(u"t400000", common.data(), static_cast<tl_uint32>(common.size()));
  // The capital T folds to t, so this finds the first capsule. The bytes of block are never
  // loaded, and the spare capsule made for them is destroyed by Insert.
  LuaResCap* second = LuaMan::GetInstance()->LoadLua(u"T400000", block.data(), static_cast<tl_uint32>(block.size()));
  ASSERT_EQ(first, second);
  EXPECT_EQ(std::string(first->GetBegin(), first->GetEnd()), common);
  EXPECT_EQ(LuaMan::GetInstance()->FindLua(u"t400000"), first);
  EXPECT_EQ(first->GetRefCount(), 2);
  // The count goes from 2 to 1 here and the capsule stays; the second release takes it to 0 and,
  // with no holds, destroys it.
  LuaMan::GetInstance()->ReleaseLua(first);
  LuaMan::GetInstance()->ReleaseLua(first);
  EXPECT_EQ(LuaMan::GetInstance()->FindLua(u"t400000"), nullptr);
  // No bytes: an empty capsule.
  LuaResCap* empty = LuaMan::GetInstance()->LoadLua(u"none", nullptr, 0);
  EXPECT_EQ(empty->GetSize(), 0u);
  LuaMan::GetInstance()->ReleaseLua(empty);
}

TEST_F(ScriptResTest, EffectDefinitionsAreRecognisedByTheirHeader) {
  // Lengths are given because the zeros inside would otherwise end the strings early. The first
  // case has 1 in byte 5 and is still in place, since the FXR mark is tested before the byte
  // order. The last has 2 bytes, fewer than the 6 a serialized header needs.
  const struct {
    const char* what;
    std::string bytes;
    QfxForm form;
  } kCases[] = {
      {"in place, byte 5 set", std::string("FXR\0\0\1\0\0", 8), kQfxInPlace},
      {"serialized, this order", std::string("qVSL\1\0\0\0", 8), kQfxSerialized},
      {"serialized, other order", std::string("QVSL\0\1\0\0", 8), kQfxSerializedForeign},
      {"FXR without its zero", std::string("FXRX\0\0\0\0", 8), kQfxSerialized},
      {"too short", std::string("ab"), kQfxNone},
  };
  for (const auto& c : kCases) {
    QfxResCap* q = QfxMan::GetInstance()->LoadQfx(u"f000100", c.bytes.data(), static_cast<tl_uint32>(c.bytes.size()));
    EXPECT_EQ(q->GetForm(), c.form) << c.what;
    EXPECT_EQ(q->GetInPlaceFlag(), c.form == kQfxInPlace ? 1 : 0) << c.what;
    // A file that is too short is never copied, so there is no definition to compare.
    if (c.form != kQfxNone) {
      EXPECT_EQ(std::memcmp(q->GetDefinition(), c.bytes.data(), c.bytes.size()), 0) << c.what;
    }
    // Every case uses the same name, so the capsule must be destroyed here; otherwise the next
    // load would answer it with the previous form.
    QfxMan::GetInstance()->ReleaseQfx(q);
  }
  // A reload replaces the definition.
  QfxResCap* q = QfxMan::GetInstance()->LoadQfx(u"f1", "FXR\0abcd", 8);
  // Called on the capsule, because LoadQfx with a known name would keep the old bytes. The size
  // goes from 8 to 9, which shows that the copy was replaced.
  q->LoadImage("qVSL\0\0\0\0\0", 9);
  EXPECT_EQ(q->GetForm(), kQfxSerialized);
  EXPECT_EQ(q->GetSize(), 9u);
  QfxMan::GetInstance()->ReleaseQfx(q);
}

TEST_F(ScriptResTest, EffectImagesBecomeDefinitions) {
  GWTools::FxrImage image;
  std::string error;
  // The text asks for group 2 and one parameter with the integer value 7, the numbers read back
  // below.
  ASSERT_TRUE(GWTools::WriteFxr("type fx group=2 params=p\nset p v\nreal v FXIntParamReal 7\n", &image, &error))
      << error;
  QfxResCap* q =
      QfxMan::GetInstance()->LoadQfx(u"f000200", image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()));
  // The effects library is not started in this test; the in-place path does not ask for it.
  ASSERT_NE(nullptr, q->GetEffectImage());
  QFX::FXCreatableEffect* definition = q->GetEffectDefinition();
  ASSERT_NE(nullptr, definition);
  QFX::FXObjectType* type = definition->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  EXPECT_EQ(2, type->groupIndex);
  ASSERT_EQ(1, type->parameters.count);
  EXPECT_EQ(7, static_cast<QFX::FXIntParam*>(type->parameters.params[0])->GetValue(nullptr));
  // The objects were made from the capsule's own copy, not from the caller's bytes.
  image.bytes.assign(image.bytes.size(), 0);
  EXPECT_EQ(7, static_cast<QFX::FXIntParam*>(type->parameters.params[0])->GetValue(nullptr));
  // A damaged image keeps its bytes but makes no definition; a reload drops the old image.
  std::string damaged(reinterpret_cast<const char*>(q->GetDefinition()), q->GetSize());
  // The FXR mark in bytes 0 to 3 is untouched, so the form stays in place while the library
  // refuses the image.
  damaged[0x18] = 2;
  // This releases the old image, so definition and type must not be used after it.
  q->LoadImage(damaged.data(), static_cast<tl_uint32>(damaged.size()));
  EXPECT_EQ(kQfxInPlace, q->GetForm());
  EXPECT_EQ(nullptr, q->GetEffectImage());
  EXPECT_EQ(nullptr, q->GetEffectDefinition());
  QfxMan::GetInstance()->ReleaseQfx(q);
  // Serialized forms are the effects serializer's: no image.
  q = QfxMan::GetInstance()->LoadQfx(u"f2", "qVSL\0\0\0\0\0", 9);
  EXPECT_EQ(nullptr, q->GetEffectImage());
  QfxMan::GetInstance()->ReleaseQfx(q);
}

TEST_F(ScriptResTest, SerializedFilesBecomeDefinitions) {
  // Without the library started, LoadImage would only keep the bytes and the definition would be
  // null.
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  std::string error;
  const std::vector<tl_uint8> file =
      GWTools::WriteEffectFile("type a id=300 group=2 res6=1,2 states=1\n", &error);
  ASSERT_FALSE(file.empty()) << error;
  for (bool keep : {false, true}) {
    // Set before the load, because LoadImage reads the flag while it builds the definition.
    QfxResCap::SetKeepDebugData(keep);
    QfxResCap* q = QfxMan::GetInstance()->LoadQfx(u"f000300", file.data(), static_cast<tl_uint32>(file.size()));
    // Either byte order will do: the form follows the one the file was written in.
    EXPECT_TRUE(q->GetForm() == kQfxSerialized || q->GetForm() == kQfxSerializedForeign);
    EXPECT_EQ(nullptr, q->GetEffectImage());
    QFX::FXCreatableEffect* definition = q->GetEffectDefinition();
    ASSERT_NE(nullptr, definition);
    QFX::FXObjectType* type = definition->GetObjectType(nullptr);
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(300u, type->effectId);
    EXPECT_EQ(2, type->groupIndex);
    // blockC is there only when the flag was on during the load.
    EXPECT_EQ(keep, type->blockC != nullptr);
    // A damaged file (cut short) replaces the definition with none; the bytes stay.
    q->LoadImage(file.data(), static_cast<tl_uint32>(file.size() - 3));
    EXPECT_NE(kQfxInPlace, q->GetForm());
    EXPECT_EQ(file.size() - 3, q->GetSize());
    EXPECT_EQ(nullptr, q->GetEffectDefinition());
    // The count drops from 1 to 0, so the next round makes a new capsule that is loaded under the
    // other flag value.
    QfxMan::GetInstance()->ReleaseQfx(q);
  }
  // The flag is static and would otherwise stay true for later tests.
  QfxResCap::SetKeepDebugData(false);
  // Both capsules are destroyed by now, so no definition outlives the library.
  QFX::FXSystemShutdown();
}

TEST_F(ScriptResTest, NavigationFilesAreKeptAsCopied) {
  std::string mcp(64, '\0');
  mcp[0] = 1;  // version 1: not the layout the navigation system reads
  // Starting at 4 keeps the version word intact. Each later byte holds its own index, so a shifted
  // or shortened copy would not compare equal.
  for (std::size_t i = 4; i < mcp.size(); ++i) mcp[i] = static_cast<char>(i);
  McpResCap* c = McpMan::GetInstance()->LoadMcp(u"m10_00_00_00", mcp.data(), static_cast<tl_uint32>(mcp.size()));
  ASSERT_NE(c->GetHolder(), nullptr);
  EXPECT_EQ(c->GetHolder()->GetVersion(), 1u);
  ASSERT_EQ(c->GetHolder()->size, mcp.size());
  EXPECT_EQ(std::memcmp(c->GetHolder()->copy, mcp.data(), mcp.size()), 0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c->GetHolder()->copy) % 16, 0u);
  McpMan::GetInstance()->ReleaseMcp(c);

  // With no bytes LoadImage returns before it makes a holder, but the capsule itself exists and
  // has to be released.
  NvmResCap* n = NvmMan::GetInstance()->LoadNvm(u"n0000", nullptr, 0);
  EXPECT_EQ(n->GetHolder(), nullptr);
  NvmMan::GetInstance()->ReleaseNvm(n);
  // Three bytes are enough for a holder and a copy, but not for the 4-byte version word.
  McgResCap* g = McgMan::GetInstance()->LoadMcg(u"m10_00_00_00", "\1\0\0", 3);
  EXPECT_EQ(g->GetHolder()->GetVersion(), 0u);  // shorter than its version word
  McgMan::GetInstance()->ReleaseMcg(g);
}

}  // namespace scriptrestest

// The texture-name registry of the graphics thread: registrations count per name and the
// first entity stays; the texture manager's names reach it through the stream.
#include <gtest/gtest.h>

#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Res/Tex/TexManEntity.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace texmanentitytest {

using namespace NS_ZARN;

class TexManEntityTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    handle_ = Make<TexManEntitySeed>();
    registry_ = Get<TexManEntity>(handle_);
    ASSERT_NE(nullptr, registry_);
  }
  tl_uint32 NoneEntity() { return Make<ZarnTextureEntitySeed_None>(); }

  tl_uint32 handle_ = 0;
  TexManEntity* registry_ = nullptr;
};

TEST_F(TexManEntityTest, ANameRegisteredTwiceKeepsTheFirstEntityUntilTheSecondUnregister) {
  const tl_uint32 first = NoneEntity(), second = NoneEntity();
  TexManEntity::WriteRegister(W(), handle_, u"c1000_body", first);
  TexManEntity::WriteRegister(W(), handle_, u"C1000_BODY", second);
  Replay();
  TexEntResCap* entry = registry_->Find(u"c1000_body");
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(Get<ZarnTextureEntity>(first), entry->GetEntity());
  EXPECT_EQ(2, entry->GetRefCount());
  EXPECT_EQ(2, entry->GetEntity()->GetReferenceCount());  // the fixture's and the entry's

  TexManEntity::WriteUnregister(W(), handle_, u"c1000_body");
  Replay();
  EXPECT_EQ(entry, registry_->Find(u"c1000_body"));
  TexManEntity::WriteUnregister(W(), handle_, u"c1000_body");
  Replay();
  EXPECT_EQ(nullptr, registry_->Find(u"c1000_body"));
  EXPECT_EQ(1, Get<ZarnTextureEntity>(first)->GetReferenceCount());
}

TEST_F(TexManEntityTest, UnknownNamesOtherKindsAndBrokenNamesChangeNothing) {
  registry_->Register(NoneEntity(), u"a");
  registry_->Unregister(u"never");
  EXPECT_NE(nullptr, registry_->Find(u"a"));
  EXPECT_EQ(1, registry_->Find(u"a")->GetRefCount());
  EXPECT_FALSE(Dispatch(registry_, 0x8017, nullptr).handled);
  // A name without its terminator inside the packet: read to the packet's end, ignored.
  const Dispatched d = Dispatch(registry_, kTexManCmdUnregister, [](TLHG::HGCommandWriter* w) {
    w->PutU16('a');
    w->PutU16('b');
  });
  EXPECT_TRUE(d.handled);
  EXPECT_NE(nullptr, registry_->Find(u"a"));
  // A handle that names no texture entity gives an entry without one.
  registry_->Register(handle_, u"self");
  ASSERT_NE(nullptr, registry_->Find(u"self"));
  EXPECT_EQ(nullptr, registry_->Find(u"self")->GetEntity());
}

TEST_F(TexManEntityTest, ANoneEntityHasNoTextureOfItsOwn) {
  ZarnTextureEntity* none = Get<ZarnTextureEntity>(NoneEntity());
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(nullptr, none->GetOwnTexture());
}

TEST_F(TexManEntityTest, TheTextureManagersNamesReachItsEntity) {
  DrawEnvMan::Create(&system_);
  ASSERT_TRUE(CreateTexMan());
  Replay();
  TexMan* tex = TexMan::GetInstance();
  TexManEntity* registry = Get<TexManEntity>(tex->GetEntityHandle());
  ASSERT_NE(nullptr, registry);
  TexHdlResCap* held = tex->HoldTexture(u"m10_wall");
  Replay();
  ASSERT_NE(nullptr, registry->Find(u"m10_wall"));
  EXPECT_EQ(Get<ZarnTextureEntity>(held->GetEntity()), registry->Find(u"m10_wall")->GetEntity());
  const tl_uint32 entity = held->GetEntity();
  tex->UnholdTexture(held);
  Replay();
  EXPECT_EQ(nullptr, registry->Find(u"m10_wall"));
  EXPECT_EQ(nullptr, M()->FindLiveEntity(entity));
  DestroyTexMan();
  DrawEnvMan::Delete();
  Replay();
}

}  // namespace texmanentitytest

namespace tex_class_test {

// The texture capsules' runtime classes sit under ResCap; destroying through a holder
// whose class chain does not hold the class clears the holder and leaves the instance.
TEST(TexClasses, CapsulesDeriveFromResCapAndAForeignHolderIsOnlyCleared) {
  for (const char* name : {"TexEntResCap", "TexHdlResCap"}) {
    SCOPED_TRACE(name);
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, record->GetBaseClass());
    EXPECT_STREQ("ResCap", record->GetBaseClass()->GetName());
  }
  int untouched = 7;
  TLRF::TLObjectRef holder;
  holder.runtimeClass = TLRF::TLRuntimeClass::FindByName("TexManEntity");
  holder.object = &untouched;
  TLRF::TLRuntimeClass::FindByName("TexHdlResCap")->DestroyInstance(holder, nullptr);
  EXPECT_EQ(nullptr, holder.object);
  EXPECT_EQ(7, untouched);
}

}  // namespace tex_class_test

// The texture manager, texture packs and shader programs over a headless HG system core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Res/Tex/TexMan.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace texman_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;
using drawtest::Packet;
using Bytes = std::vector<tl_uint8>;

// Every pixel has the same value, as the tests look only at sizes and identity. The width is
// widened before the multiplication so the product is formed in size_t. EXPECT is used because a
// gtest ASSERT cannot stand in a function that returns a value.
Bytes Png(tl_uint32 w, tl_uint32 h) {
  Bytes out;
  const std::vector<std::uint32_t> px(static_cast<size_t>(w) * h, 0xFF808080u);
  EXPECT_TRUE(D3D9LocalEncodePng(px.data(), w, h, true, &out));
  return out;
}

// Each name gets an 8x4 image, which is where the 8, the 4 and the "[8x4x1]" expected further down
// come from. The type applies to all textures of the pack.
Bytes Pack(const std::vector<std::string>& names, tl_uint8 type = 0) {
  std::vector<GWTools::TpfTexture> textures;
  for (const std::string& n : names) {
    GWTools::TpfTexture t;
    t.name = n;
    t.image = Png(8, 4);
    t.type = type;
    textures.push_back(t);
  }
  Bytes out;
  std::string error;
  EXPECT_TRUE(GWTools::WriteTexturePack(GWTools::TpfOptions(), textures, &out, &error)) << error;
  return out;
}

class TexManTest : public DrawFixture {
 protected:
  // The draw environment comes first because the texture manager's entity is kept in one of its
  // slots. The Replay at the end consumes the creation packets, so each test starts with an empty
  // recording and can compare exact packet lists.
  void SetUp() override {
    DrawFixture::SetUp();
    DrawEnvMan::Create(&system_);
    ASSERT_TRUE(CreateTexMan());
    ASSERT_TRUE(TpfMan::Create());
    Replay();
    tex_ = TexMan::GetInstance();
  }
  // Undone in reverse order: packs refer to texture capsules, so they go before the texture
  // manager. The fallback handle is static state and would otherwise carry over into the next
  // test.
  void TearDown() override {
    TpfMan::Destroy();
    DestroyTexMan();
    DrawEnvMan::Delete();
    Replay();
    ZarnTextureEntity::SetFallbackHandle(0);
    DrawFixture::TearDown();
  }
  // The codes of the packets recorded since the last Replay, in order.
  std::vector<tl_uint32> Codes() {
    std::vector<tl_uint32> out;
    for (const Packet& p : Recorded()) out.push_back(p.code);
    return out;
  }
  TexMan* tex_ = nullptr;
};

TEST_F(TexManTest, TheManagerHasItsEntityInTheDrawEnvironment) {
  EXPECT_NE(tex_->GetEntityHandle(), 0u);
  EXPECT_EQ(DrawEnvMan::GetInstance()->GetSlot(0), tex_->GetEntityHandle());
}

// Follows one capsule and its entity through hold, pack load, pack release and unhold. The entity
// stays the same throughout; only the texture it shows changes.
TEST_F(TexManTest, AHeldNameShowsTheInvalidTextureUntilAPackProvidesIt) {
  TexHdlResCap* held = tex_->HoldTexture(u"c1000_body");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetOwner(), TexHdlResCap::NoPack());
  const std::vector<Packet> made = Recorded();
  // The order of the two packets matters: registering looks the entity up among the live ones, so
  // a register replayed before the create would leave the name without an entity.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].code, TLHG::kHGCmdCreate);
  EXPECT_EQ(made[1].code, kTexManCmdRegister);
  Replay();
  // The invalid texture over an existing texture entity.
  TLGR::TLTexture2D* black = factory_->CreateTexture2D(device_);
  ASSERT_TRUE(black->CreateTexture(2, 2, 45, 1, nullptr, nullptr));
  ZarnEntityFactory zarn(&system_);
  const tl_uint32 blackEntity = zarn.CreateTexture2D(black);
  // The same entity is given twice, so the expected texture is the same whichever of the two is
  // current.
  const tl_uint32 invalid = zarn.CreateInvalidTexture(blackEntity, blackEntity);
  Track(blackEntity);
  Track(invalid);
  Replay();
  ZarnTextureEntity::SetFallbackHandle(invalid);
  ZarnTextureEntity* entity = Get<ZarnTextureEntity>(held->GetEntity());
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetTexture(), black);

  const Bytes pack = Pack({"c1000_body"});
  TpfResCap* tpf = TpfMan::GetInstance()->LoadTpf(u"c1000", pack.data(), static_cast<tl_uint32>(pack.size()));
  // The entity and its name registration already exist from the hold, so the pack adds just the
  // texture.
  EXPECT_EQ(Codes(), (std::vector<tl_uint32>{kZarnCmdTextureSet}));
  Replay();
  ASSERT_NE(entity->GetOwnTexture(), nullptr);
  EXPECT_EQ(entity->GetTexture()->GetWidth(), 8u);
  EXPECT_EQ(entity->GetOwnTexture()->GetReferenceCount(), 1);
  // Hold and pack together show a count of 1, yet the capsule outlives the pack below and goes
  // only with UnholdTexture.
  EXPECT_EQ(held->GetRefCount(), 1);
  // Width and height are stored less one: 7, 3 << 12 and one level at bit 24 give 0x01003007.
  EXPECT_EQ(held->GetDescription(), TexMan::PackDescription(0, 8, 4, 1, false));
  EXPECT_GT(held->GetBytes(), 0u);
  // The capsule's debug line names it with its size, levels and memory; the manager's
  // label node counts the capsules.
  tl_wchar label[160];
  TexHdlResCap::FormatDebugLabel(held, label, 160);
  // Whole kilobytes, rounded down, as the label prints them. The digits are plain ASCII, so
  // copying them char by char gives valid UTF-16.
  const std::string kb = std::to_string(held->GetBytes() / 1024);
  const std::u16string kb16(kb.begin(), kb.end());
  EXPECT_EQ(u"c1000_body[8x4x1][" + kb16 + u"kB]", std::u16string(label));
  NS_ZARN::DbgMenuStaticLabelNode* node = NS_ZARN::NewDbgMenuStaticLabelNode(u"TEX");
  NS_ZARN::DbgMenuItem* item = TexHdlResCap::CreateDebugItem(node, held);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(std::u16string(label), dbgmenutest::DrawnLine(*item));
  EXPECT_EQ(nullptr, TexHdlResCap::CreateDebugItem(nullptr, held));
  NS_ZARN::DbgMenuStaticLabelNode* title = TexMan::CreateDebugLabelNode(tex_, 0);
  NS_ZARN::DbgMenuString text;
  // One capsule exists, so the title's total equals that capsule's own memory.
  title->GetText(text);
  EXPECT_EQ(u"[1][" + kb16 + u"kB]", std::u16string(text.c_str()));
  delete title;
  delete node;

  // The last pack goes: the held name shows the invalid texture again.
  TpfMan::GetInstance()->ReleaseTpf(tpf);
  // The hold keeps the entity, so the pack's end clears its texture instead of releasing it.
  EXPECT_EQ(Codes(), (std::vector<tl_uint32>{kZarnCmdTextureClear}));
  Replay();
  EXPECT_EQ(entity->GetTexture(), black);
  EXPECT_EQ(held->GetDescription(), 0u);
  EXPECT_EQ(tex_->FindTexture(u"c1000_body"), held);
  const tl_uint32 heldEntity = held->GetEntity();
  tex_->UnholdTexture(held);
  // The table entry has a reference of its own, so the entity dies only after both packets have
  // been replayed; hence the lookup of the handle comes after Replay.
  EXPECT_EQ(Codes(), (std::vector<tl_uint32>{kTexManCmdUnregister, TLHG::kHGCmdRelease}));
  EXPECT_EQ(tex_->FindTexture(u"c1000_body"), nullptr);
  Replay();
  EXPECT_EQ(M()->FindLiveEntity(heldEntity), nullptr);
  // Gives back the test's own reference from the creation of the texture.
  black->ReleaseReference();
}

// The second pack shares the capsule the first one made, and the texture must survive the first
// pack's release without being rebuilt.
TEST_F(TexManTest, TwoPacksWithOneNameBuildItOnce) {
  const Bytes first = Pack({"shared", "only_first"});
  const Bytes second = Pack({"shared"});
  TpfResCap* a = TpfMan::GetInstance()->LoadTpf(u"a", first.data(), static_cast<tl_uint32>(first.size()));
  Replay();
  TexHdlResCap* shared = tex_->FindTexture(u"shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetOwner(), a);
  // Kept to compare by address at the end: the same pointer shows that the texture was neither
  // cleared nor built again.
  TLGR::TLTextureBase* built = Get<ZarnTextureEntity>(shared->GetEntity())->GetOwnTexture();
  TpfResCap* b = TpfMan::GetInstance()->LoadTpf(u"b", second.data(), static_cast<tl_uint32>(second.size()));
  // No packet at all: the name is already provided, so the second pack only takes a reference.
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(b->GetTexture(0), shared);
  EXPECT_EQ(shared->GetRefCount(), 2);
  TpfMan::GetInstance()->ReleaseTpf(a);
  EXPECT_EQ(shared->GetRefCount(), 1);
  // The owner was the released pack. It is now null, unlike a name that was only held, whose owner
  // is NoPack().
  EXPECT_EQ(shared->GetOwner(), nullptr);
  EXPECT_EQ(tex_->FindTexture(u"only_first"), nullptr);
  Replay();
  EXPECT_EQ(Get<ZarnTextureEntity>(shared->GetEntity())->GetOwnTexture(), built);
  TpfMan::GetInstance()->ReleaseTpf(b);
  EXPECT_EQ(tex_->FindTexture(u"shared"), nullptr);
  Replay();
}

TEST_F(TexManTest, DescriptionPacksSizeLevelsAndTheCubeBit) {
  // 1024 - 1 = 0x3FF in the low bits, 512 - 1 = 0x1FF shifted by 12 and 11 levels shifted by 24
  // add up to 0x0B1FF3FF.
  EXPECT_EQ(TexMan::PackDescription(0, 1024, 512, 11, false), 0x0B1FF3FFu);
  // Size 1x1 adds nothing, one level adds 0x01000000 and the cube bit 0x10000000; the top bits
  // passed in are kept, which gives 0xF1000000.
  EXPECT_EQ(TexMan::PackDescription(0xE0000000u, 1, 1, 1, true), 0xF1000000u);
}

TEST_F(TexManTest, APackTextureThatCannotBeBuiltStaysOnTheInvalidTexture) {
  const Bytes pack = Pack({"volume"}, 2);
  TpfResCap* tpf = TpfMan::GetInstance()->LoadTpf(u"v", pack.data(), static_cast<tl_uint32>(pack.size()));
  // The texture still counts and has a named capsule although nothing can be built for it; users
  // see the fallback.
  ASSERT_EQ(tpf->GetTextureCount(), 1u);
  TexHdlResCap* volume = tex_->FindTexture(u"volume");
  ASSERT_NE(volume, nullptr);
  Replay();
  EXPECT_EQ(Get<ZarnTextureEntity>(volume->GetEntity())->GetOwnTexture(), nullptr);
  // Right first letters but cut short: the load still returns a capsule, an empty one, which has
  // to be released like any other.
  const Bytes damaged = {'T', 'P', 'F', 0, 1, 2};
  TpfResCap* none = TpfMan::GetInstance()->LoadTpf(u"d", damaged.data(), static_cast<tl_uint32>(damaged.size()));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetTextureCount(), 0u);
  TpfMan::GetInstance()->ReleaseTpf(none);
  TpfMan::GetInstance()->ReleaseTpf(tpf);
  Replay();
}

TEST_F(TexManTest, RegisteringAnEntityUnderAProvidedNameKeepsTheFirstEntity) {
  const Bytes pack = Pack({"movie"});
  TpfResCap* tpf = TpfMan::GetInstance()->LoadTpf(u"m", pack.data(), static_cast<tl_uint32>(pack.size()));
  Replay();
  TexHdlResCap* capsule = tex_->FindTexture(u"movie");
  const tl_uint32 kept = capsule->GetEntity();
  ZarnEntityFactory zarn(&system_);
  const tl_uint32 offered = zarn.CreateTextureNone();
  Replay();
  // The call takes over the offered handle. As the name is known, in whatever letter case, the
  // handle is released at once, so the test must neither track nor release it.
  EXPECT_EQ(tex_->GetTexHdlResCap(u"MOVIE", offered), capsule);
  const std::vector<Packet> packets = Recorded();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].code, TLHG::kHGCmdRelease);
  EXPECT_EQ(packets[0].target, offered);
  Replay();
  EXPECT_EQ(capsule->GetEntity(), kept);
  // One reference for the pack and one for the call above; each is given back separately below.
  EXPECT_EQ(capsule->GetRefCount(), 2);
  tex_->ReleaseTexHdlResCap(nullptr, capsule);
  TpfMan::GetInstance()->ReleaseTpf(tpf);
  Replay();
}

TEST_F(TexManTest, ShaderProgramsMakeEntitiesOnlyFromAcceptedByteCode) {
  ASSERT_TRUE(CreateVpoMan());
  ASSERT_TRUE(CreateFpoMan());
  VpoResCap* vs = VpoMan::GetInstance()->LoadVpo(u"vs", hgdrawtest::kVertexTokens);
  FpoResCap* ps = FpoMan::GetInstance()->LoadFpo(u"ps", hgdrawtest::kPixelTokens);
  static const DWORD kBad[] = {0x12345678u, 0x0000FFFFu};
  VpoResCap* bad = VpoMan::GetInstance()->LoadVpo(u"bad", kBad);
  Replay();
  ASSERT_NE(Get<TLHG::HGVertexShaderEntity>(vs->GetEntity()), nullptr);
  EXPECT_NE(Get<TLHG::HGVertexShaderEntity>(vs->GetEntity())->GetShader(), nullptr);
  EXPECT_NE(Get<TLHG::HGFragmentShaderEntity>(ps->GetEntity()), nullptr);
  // Refused byte code still gives a capsule, with entity 0, so it needs its release too.
  EXPECT_EQ(bad->GetEntity(), 0u);
  const tl_uint32 entity = vs->GetEntity();
  // A load under the same name in other case returns the same capsule and adds a reference, which
  // is why vs is released twice.
  EXPECT_EQ(VpoMan::GetInstance()->LoadVpo(u"VS", hgdrawtest::kVertexTokens), vs);
  VpoMan::GetInstance()->ReleaseVpo(vs);
  VpoMan::GetInstance()->ReleaseVpo(vs);
  VpoMan::GetInstance()->ReleaseVpo(bad);
  FpoMan::GetInstance()->ReleaseFpo(ps);
  Replay();
  EXPECT_EQ(M()->FindLiveEntity(entity), nullptr);
  // The fixture does not know these two managers, so the test destroys them itself and replays
  // what that records.
  VpoMan::Destroy();
  FpoMan::Destroy();
  Replay();
}

}  // namespace texman_test

namespace texman_test {

// Uses the real setup path instead of a hand-made invalid texture. The pack has to be loaded first
// because the black texture is found by its name.
TEST_F(TexManTest, TheInvalidTextureAlternatesOverTheBlackSystemTexture) {
  const Bytes pack = Pack({"SYSTEX_BLACK"});
  TpfResCap* tpf = TpfMan::GetInstance()->LoadTpf(u"SYSTEX_TEX", pack.data(), static_cast<tl_uint32>(pack.size()));
  TexHdlResCap* held = tex_->HoldTexture(u"not_loaded");
  const tl_uint32 invalid = SetUpInvalidTexture();
  ASSERT_NE(invalid, 0u);
  EXPECT_EQ(ZarnTextureEntity::GetFallbackHandle(), invalid);
  const TexHdlResCap* registered = tex_->FindTexture(u"SYSTEX_INVALID");
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->GetEntity(), invalid);
  Replay();
  TLGR::TLTextureBase* black =
      Get<ZarnTextureEntity>(tex_->FindTexture(u"SYSTEX_BLACK")->GetEntity())->GetOwnTexture();
  // The held name has no pack, so it shows the fallback, whose current texture is the black one.
  EXPECT_EQ(Get<ZarnTextureEntity>(held->GetEntity())->GetTexture(), black);
  UpdateInvalidTexture(0.6f);
  const std::vector<Packet> packets = Recorded();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].code, kZarnCmdInvalidTextureTime);
  EXPECT_EQ(packets[0].target, invalid);
  Replay();
  // The time takes effect on replay only: the 0.6 sent above has moved the current index to 1.
  EXPECT_EQ(Get<ZarnInvalidTextureEntity>(invalid)->GetCurrent(), 1);
  tex_->UnholdTexture(held);
  TpfMan::GetInstance()->ReleaseTpf(tpf);
  Replay();
  // The manager takes the registration with it.
  DestroyTexMan();
  // Checked before the replay: the handle must be gone from the static before the entity it names
  // dies. TearDown calls DestroyTexMan again, so that call has to cope with the manager already
  // gone.
  EXPECT_EQ(ZarnTextureEntity::GetFallbackHandle(), 0u);
  Replay();
  EXPECT_EQ(M()->FindLiveEntity(invalid), nullptr);
}

}  // namespace texman_test

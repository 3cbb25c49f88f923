// Shader sets: the references they hold, the edge declarations and the order in which
// they give everything back.
#include <gtest/gtest.h>

#include "Source/Shader/ZarnShaderSet.h"
#include "Source/Shader/tests/ShaderTestSupport.h"

namespace zarn_shader_set_test {

using namespace NS_ZARN;
using namespace TLHG;

// An entity that notes its death.
class Noted : public HGEntity {
 public:
  // The log is borrowed, not owned: it must outlive the entity, because the destructor writes to
  // it.
  Noted(HGSystem* s, tl_uint32 h, std::string name, std::vector<std::string>* log)
      : HGEntity(s, h), name_(std::move(name)), log_(log) {}
  // The name is pushed at the moment of destruction, so the order of the log is the order in which
  // last references went away.
  ~Noted() override { log_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Keeps a bare pointer to the name, since a seed in the stream is never destroyed and a string
// member would never free its memory. The text must stay valid until the entity is made; the tests
// pass literals.
class NotedSeed : public HGEntitySeed {
 public:
  NotedSeed(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<Noted>(s, h, name_, log_); }

 private:
  const char* name_;
  std::vector<std::string>* log_;
};

class ShaderSetTest : public shadertest::ShaderFixture {
 protected:
  tl_uint32 Noted(const char* name) { return Make<NotedSeed>(name, &log_); }
  // Puts a copy of a prepared seed in the command stream under a new handle. The replay creates
  // the entity, so references can be counted as soon as this returns.
  template <class Seed>
  tl_uint32 MakeSet(const Seed& seed) {
    const tl_uint32 h = M()->AllocHandle();
    W()->CreateSeed<Seed>(h, seed);
    Replay();
    handles_.push_back(h);
    return h;
  }
  // The handle must name a live entity, as the result of the lookup is used unchecked.
  tl_int32 Refs(tl_uint32 h) { return M()->FindLiveEntity(h)->GetReferenceCount(); }
  // Replays at once, so a death caused by this release is already in the log when the call
  // returns.
  void Release(tl_uint32 h) {
    TLHG::HGCommandWriter::ReleaseEntity(W(), h);
    Replay();
  }
};

TEST_F(ShaderSetTest, ZeroHandlesTakeNoReferenceAndAZeroContextIsNeitherTakenNorReleased) {
  const tl_uint32 ctx = Noted("context");
  ZarnShaderSet_WithMultiStreamEdgeEntitySeed seed(ctx);
  seed.SetPass(0, 0, 0, 0, 2.0f);
  const tl_uint32 set = MakeSet(seed);
  // One reference from its creation and one taken by the set.
  EXPECT_EQ(2, Refs(ctx));
  Release(set);
  EXPECT_EQ(1, Refs(ctx));

  ZarnShaderSet_WithMultiStreamEdgeEntitySeed none(0);
  const tl_uint32 orphan = MakeSet(none);
  ASSERT_NE(nullptr, Get<ZarnShaderSetEntity>(orphan));
  Release(orphan);  // nothing to give back, nothing breaks
  EXPECT_EQ(nullptr, M()->FindLiveEntity(orphan));
  EXPECT_EQ(1, Refs(ctx));
}

TEST_F(ShaderSetTest, SetPassWithoutFragmentShaderStoresOne) {
  ZarnShaderSet_WithMultiStreamEdgeEntitySeed seed(0);
  seed.SetPass(3, 0, 0, 0, 0.25f);
  EXPECT_EQ(1.0f, seed.GetParameter(3));
  // The 7 names no entity; it only has to be nonzero, as this seed never becomes a set.
  seed.SetPass(3, 0, 0, 7, 0.25f);
  EXPECT_EQ(0.25f, seed.GetParameter(3));
}

TEST_F(ShaderSetTest, TheEdgeFlagChoosesTheEdgeDeclarationEvenWhenThereIsNone) {
  const tl_uint32 ctx = Noted("context");
  const tl_uint32 decl = Decl(), edge = Decl(), vs = Vs();
  ZarnShaderSet_WithMultiStreamEdgeEntitySeed seed(ctx);
  seed.SetPass(0, decl, vs, 0, 1.0f);
  seed.SetPass(1, decl, vs, 0, 1.0f);
  seed.SetEdgeVertexDeclaration(0, edge);
  seed.SetEdgeVertexDeclaration(32, edge);  // ignored
  auto* s = Get<ZarnShaderSet_WithMultiStreamEdgeEntity>(MakeSet(seed));
  ASSERT_NE(nullptr, s);
  // One from creation and one for pass 0; the call with index 32 added none.
  EXPECT_EQ(2, Refs(edge));
  EXPECT_EQ(decl, s->GetVertexDeclaration(0));
  s->SetMultiStreamEdge(1);
  EXPECT_EQ(edge, s->GetVertexDeclaration(0));
  // Pass 1 was given no edge declaration, and the answer is 0 rather than a fall back to decl.
  EXPECT_EQ(0u, s->GetVertexDeclaration(1));
  tl_uint32 c = 0, v = 0, f = 0, d = 0;
  s->GetPass(1, &c, &v, &f, &d);
  // The order is context, vertex shader, fragment shader, declaration; the last 0 is the missing
  // edge of pass 1.
  EXPECT_EQ((std::vector<tl_uint32>{ctx, vs, 0, 0}), (std::vector<tl_uint32>{c, v, f, d}));
  s->GetPass(0, &c, &v, &f, &d);
  EXPECT_EQ(edge, d);

  // The plain set has no edge: the switch changes nothing.
  ZarnShaderSetEntitySeed plainSeed(ctx);
  plainSeed.SetPass(0, decl, vs, 0, 1.0f);
  auto* plain = Get<ZarnShaderSetEntity>(MakeSet(plainSeed));
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(nullptr, dynamic_cast<ZarnShaderSet_WithMultiStreamEdgeEntity*>(plain));
  plain->SetMultiStreamEdge(1);
  EXPECT_EQ(decl, plain->GetVertexDeclaration(0));
}

TEST_F(ShaderSetTest, DestructionGivesBackEdgesThenContextThenEachPassInOrder) {
  const tl_uint32 ctx = Noted("context"), e0 = Noted("edge 0"), e5 = Noted("edge 5");
  const tl_uint32 d0 = Noted("decl 0"), v0 = Noted("vs 0"), f0 = Noted("fs 0"), d2 = Noted("decl 2");
  ZarnShaderSet_WithMultiStreamEdgeEntitySeed seed(ctx);
  seed.SetPass(0, d0, v0, f0, 1.0f);
  // Pass 1 stays empty and pass 2 has a declaration alone, so the zero handles must be skipped on
  // the way out.
  seed.SetPass(2, d2, 0, 0, 1.0f);
  seed.SetEdgeVertexDeclaration(0, e0);
  seed.SetEdgeVertexDeclaration(5, e5);
  const tl_uint32 set = MakeSet(seed);
  for (tl_uint32 h : {ctx, e0, e5, d0, v0, f0, d2}) Release(h);  // only the set holds them now
  EXPECT_TRUE(log_.empty());
  Release(set);
  // Edge 5 is given back although pass 5 was never set.
  EXPECT_EQ((std::vector<std::string>{"edge 0", "edge 5", "context", "decl 0", "vs 0", "fs 0", "decl 2"}), log_);
}

}  // namespace zarn_shader_set_test

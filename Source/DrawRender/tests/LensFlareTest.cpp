// The lens flare: the occlusion count's acceptance and the visibility it gives, the query
// states (not ready, device lost, refused), the bank table of a slot, the elements'
// placement, size, colour and rotation, the source's projection and the commands the
// game-side object sends, and the occlusion quad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Math/Matrix.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DrawRender/LensFlare.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManEntity.h"
#include "tools/paramgen/ParamWriter.h"

namespace lens_flare_test {

using namespace rendertest;

// A device query whose answers the test sets.
class FakeQuery : public IDirect3DQuery9 {
 public:
  // The count is plain bookkeeping: Release lowers it but deletes nothing, so a fake can live on a
  // test's stack and may be released without being freed.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_OCCLUSION; }
  HRESULT Issue(DWORD flags) override {
    issued.push_back(flags);
    return S_OK;
  }
  // The value is copied only for S_OK and a buffer of at least four bytes. With S_FALSE or a lost
  // device the caller's buffer keeps its old content, so the visibility read must go by the result
  // code and not by the buffer.
  HRESULT GetData(void* data, DWORD size, DWORD flags) override {
    lastFlags = flags;
    if (answer == S_OK && data && size >= 4) std::memcpy(data, &value, 4);
    return answer;
  }
  ULONG refs = 1;
  HRESULT answer = S_OK;
  DWORD value = 0;
  DWORD lastFlags = 0;
  std::vector<DWORD> issued;
};

class LensFlareTest : public RenderFixture {
 protected:
  // A query argument of 1 builds the entity that owns a query object, 0 the one that draws the
  // flare and owns none. A partner of 0 means no partner.
  tl_uint32 MakeEntity(tl_uint32 partner, tl_uint8 query) {
    return Make<LensFlareDrawEntitySeed>(0u, 0xFFFFFFFFu, env_->GetEntityHandle(), partner, query);
  }
  // A query entity whose device query is the fake (the fake holds the only reference
  // the query object gives back).
  LensFlareDrawEntity* QueryEntityWith(FakeQuery* fake) {
    LensFlareDrawEntity* e = Get<LensFlareDrawEntity>(MakeEntity(0, 1));
    // Two references, one for the test and one for the query object to give back, so a single
    // release by the object leaves the count at 1.
    fake->refs = 2;
    // The helper returns a value, so it cannot use the ASSERT macros, which return void. It skips
    // the hookup on null and leaves the caller to assert on the returned entity.
    if (e && e->GetQuery()) e->GetQuery()->SetD3DQuery(fake);
    return e;
  }
};

// A 24 x 24 quad expects 24 x 24 x 0.8 = 460.8 pixels; counts at or above trunc(460.8 x
// 1.5) = 691 are implausible and leave the last accepted count.
TEST_F(LensFlareTest, QueryCountsAreAcceptedBelowOneAndAHalfTimesTheExpectedCount) {
  FakeQuery fake;
  LensFlareDrawEntity* e = QueryEntityWith(&fake);
  ASSERT_NE(nullptr, e);
  ASSERT_NE(nullptr, e->GetQuery());
  // The steps share one entity and their order matters, because each expected value depends on
  // what was accepted before. 1000 leaves 300, 690 is the largest accepted count and 691 leaves
  // 690. 0xFFFFFFFF would pass as -1 in a signed comparison. S_FALSE keeps the last count, whereas
  // a lost device resets it to 0, after which 460 is accepted afresh.
  struct Step {
    HRESULT answer;
    DWORD count;
    tl_uint32 last;
  } const steps[] = {
      {S_OK, 300, 300},  {S_OK, 1000, 300}, {S_OK, 690, 690}, {S_OK, 691, 690},       {S_OK, 0xFFFFFFFFu, 690},
      {S_FALSE, 5, 690}, {S_OK, 300, 300},  {D3DERR_DEVICELOST, 400, 0}, {S_OK, 460, 460},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.count);
    fake.answer = s.answer;
    fake.value = s.count;
    const tl_float32 v = e->ReadVisibility();
    EXPECT_EQ(s.last, e->GetLastPixelCount());
    // Accepted counts may exceed the expected one, so the fraction is capped: 300 gives 300 /
    // 460.8 = 0.651, while 690 gives 1.497 and reads as 1.
    EXPECT_FLOAT_EQ(std::fmin(static_cast<tl_float32>(s.last) / 460.8f, 1.0f), v);
  }
  // The fraction never exceeds 1.
  EXPECT_FLOAT_EQ(1.0f, e->TakeCount(600));
  // The fake is a local and nothing in this body destroys the entity, so the query object must let
  // go of it before the fake goes out of scope.
  e->GetQuery()->SetD3DQuery(nullptr);
}

TEST_F(LensFlareTest, AFlushIsAskedForOnlyUntilTheQueryAnswers) {
  FakeQuery fake;
  LensFlareDrawEntity* e = QueryEntityWith(&fake);
  ASSERT_NE(nullptr, e);
  // No draw has issued a query here, so the pending state is set by hand.
  e->GetQuery()->SetFlushPending(true);
  fake.answer = S_FALSE;
  e->ReadVisibility();
  EXPECT_EQ(static_cast<DWORD>(D3DGETDATA_FLUSH), fake.lastFlags);
  EXPECT_TRUE(e->GetQuery()->IsFlushPending());
  fake.answer = S_OK;
  // This read still goes out with the flush flag, since the state is cleared by its S_OK answer.
  // The effect on the flags therefore shows one read later, which is why a third read follows
  // before lastFlags is compared with 0.
  e->ReadVisibility();
  EXPECT_FALSE(e->GetQuery()->IsFlushPending());
  e->ReadVisibility();
  EXPECT_EQ(0u, fake.lastFlags);
  e->GetQuery()->SetD3DQuery(nullptr);
}

TEST_F(LensFlareTest, WithoutAQueryTheVisibilityIsZero) {
  // The drawing entity owns none; a query object whose device refused its query has none.
  LensFlareDrawEntity* drawing = Get<LensFlareDrawEntity>(MakeEntity(0, 0));
  ASSERT_NE(nullptr, drawing);
  EXPECT_EQ(nullptr, drawing->GetQuery());
  EXPECT_EQ(0.0f, drawing->ReadVisibility());
  LensFlareDrawEntity* query = Get<LensFlareDrawEntity>(MakeEntity(0, 1));
  ASSERT_NE(nullptr, query);
  ASSERT_NE(nullptr, query->GetQuery());
  // A count of 300 is stored first, so that the zero checked below proves that the read cleared it
  // and is not just the initial value.
  query->TakeCount(300);
  query->GetQuery()->SetD3DQuery(nullptr);
  EXPECT_EQ(0.0f, query->ReadVisibility());
  EXPECT_EQ(0u, query->GetLastPixelCount());
}

TEST_F(LensFlareTest, TheDeviceAnswersNotReadyLostAndRefusedQueries) {
  IDirect3DQuery9* q = nullptr;
  ASSERT_EQ(S_OK, D3D()->CreateQuery(D3DQUERYTYPE_OCCLUSION, &q));
  DWORD value = 7;
  EXPECT_EQ(S_FALSE, q->GetData(&value, sizeof value, D3DGETDATA_FLUSH));  // nothing issued yet
  q->Issue(D3DISSUE_BEGIN);
  q->Issue(D3DISSUE_END);
  EXPECT_EQ(S_OK, q->GetData(&value, sizeof value, 0));
  // The query had answered S_OK just before, so the changed result comes from the loss alone. The
  // loss is ended again before the device is used for the next part.
  D3D9LocalLoseDevice(D3D());
  EXPECT_EQ(D3DERR_DEVICELOST, q->GetData(&value, sizeof value, 0));
  D3D9LocalEndDeviceLoss(D3D());
  q->Release();
  // A device that refuses occlusion queries: the entity is made without one and sees 0.
  D3D9LocalSetQueriesRefused(true);
  IDirect3DQuery9* refused = nullptr;
  EXPECT_EQ(D3DERR_NOTAVAILABLE, D3D()->CreateQuery(D3DQUERYTYPE_OCCLUSION, &refused));
  EXPECT_EQ(nullptr, refused);
  LensFlareDrawEntity* e = Get<LensFlareDrawEntity>(MakeEntity(0, 1));
  // Switched back before the assertions below: a failing ASSERT leaves the test at once and would
  // otherwise keep queries refused for the tests that follow.
  D3D9LocalSetQueriesRefused(false);
  ASSERT_NE(nullptr, e);
  // Refusal costs the entity its device query but not its query object, so code that holds the
  // object still has to check GetD3DQuery for null.
  ASSERT_NE(nullptr, e->GetQuery());
  EXPECT_EQ(nullptr, e->GetQuery()->GetD3DQuery());
  EXPECT_EQ(0.0f, e->ReadVisibility());
}

TEST_F(LensFlareTest, TheCommandsSetTheParametersAndThePosition) {
  LensFlareDrawEntity* e = Get<LensFlareDrawEntity>(MakeEntity(0, 0));
  ASSERT_NE(nullptr, e);
  // The values before any command: distance 300 and slot 11, the slot that FindTable also falls
  // back to.
  EXPECT_EQ(LensFlareDrawEntity::kStageMask, e->GetStageMask());
  EXPECT_EQ(300.0f, e->GetOcclusionDistance());
  EXPECT_EQ(11, e->GetSlot());
  // The payload as the writer lays it out.
  const Dispatched set = Dispatch(e, kCmdLensFlareSetParams, [](TLHG::HGCommandWriter* w) {
    const Vec4 colour = {0.5f, 0.25f, 1.0f, 0.75f};
    // The colour is reserved as one block with 16-byte alignment, and the width, height, distance
    // and slot follow in that order. The reader depends on this exact layout.
    std::memcpy(w->Reserve(sizeof colour, 16), &colour, sizeof colour);
    w->PutF32(32.0f);
    w->PutF32(16.0f);
    w->PutF32(120.0f);
    w->PutU32(4);
  });
  EXPECT_TRUE(set.handled);
  EXPECT_EQ(0.25f, e->GetColour().y);
  EXPECT_EQ(32.0f, e->GetOcclusionWidth());
  EXPECT_EQ(16.0f, e->GetOcclusionHeight());
  EXPECT_EQ(120.0f, e->GetOcclusionDistance());
  EXPECT_EQ(4, e->GetSlot());
  const Dispatched pos = Dispatch(e, kCmdLensFlareSetScreenPosition, [](TLHG::HGCommandWriter* w) {
    // Seven floats: source x and y, visibility, then the camera's field of view, aspect ratio,
    // near and far distances, in the order SetPerspective takes them.
    for (tl_float32 v : {0.25f, -0.5f, 1.0f, 0.8f, 1.5f, 0.1f, 100.0f}) w->PutF32(v);
  });
  EXPECT_TRUE(pos.handled);
  EXPECT_EQ(0.25f, e->GetSourceX());
  EXPECT_EQ(-0.5f, e->GetSourceY());
  EXPECT_EQ(1.0f, e->GetVisibility());
  // An id the entity does not know is reported as unhandled instead of being silently accepted.
  EXPECT_FALSE(Dispatch(e, 0x805F, nullptr).handled);
}

TEST_F(LensFlareTest, TheOcclusionQuadSitsAtItsDistanceAroundTheSource) {
  LensFlareDrawEntity* e = Get<LensFlareDrawEntity>(MakeEntity(0, 1));
  ASSERT_NE(nullptr, e);
  Dispatch(e, kCmdLensFlareSetScreenPosition, [](TLHG::HGCommandWriter* w) {
    for (tl_float32 v : {0.5f, 0.25f, 1.0f, 1.0f, 2.0f, 0.1f, 1000.0f}) w->PutF32(v);
  });
  Vec4 q[4];
  e->OcclusionQuad(q);
  // X and Y are half the width and height of the view at distance 300, for a field of view of 1
  // and an aspect ratio of 2: tan(0.5) x 600 = 327.8 and tan(0.5) x 300 = 163.9.
  const tl_float32 t = std::tan(0.5f), X = t * 2.0f * 300.0f, Y = t * 300.0f;
  // Half of 24 pixels as a fraction of half the 1280 x 720 screen: 0.01875 across and 0.0333 down.
  // Scaling by the view size at the quad's distance keeps it 24 pixels wide on screen, which the
  // expected pixel count relies on. The first corner is (0.48125 x 327.8, 0.2167 x 163.9), about
  // (157.7, 35.5).
  const tl_float32 hw = 24.0f / 640.0f * 0.5f, hh = 24.0f / 360.0f * 0.5f;
  const tl_float32 want[4][2] = {{(0.5f - hw) * X, (0.25f - hh) * Y},
                                 {(0.5f + hw) * X, (0.25f - hh) * Y},
                                 {(0.5f + hw) * X, (0.25f + hh) * Y},
                                 {(0.5f - hw) * X, (0.25f + hh) * Y}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(want[i][0], q[i].x);
    EXPECT_FLOAT_EQ(want[i][1], q[i].y);
    EXPECT_EQ(300.0f, q[i].z);
  }
}

TEST_F(LensFlareTest, ASlotOutsideTheTablesUsesTheDefaultSlotsTable) {
  paramgen::ParamTable table;
  table.typeName = "LENS_FLARE_BANK";
  paramgen::RowBuilder row;
  // The order and widths are those LensFlareRow::Read expects: a signed texture number, three flag
  // bytes, two floats and four 16-bit colour channels.
  row.S8(3).U8(0).U8(0).U8(0).F32(1.0f).F32(1.0f).S16(255).S16(255).S16(255).S16(255);
  table.rows.push_back({0, "r0", row.Get()});
  const paramgen::Bytes image = paramgen::WriteParamTable(table);
  // Both entities are made from the same image, so the cases below tell them apart by identity and
  // not by content.
  const tl_uint32 defaults = Make<LensFlareBankEntitySeed>(image.data());
  const tl_uint32 area = Make<LensFlareBankEntitySeed>(image.data());
  const tl_uint32 man = Make<DrawParamManEntitySeed>();
  auto* entity = Get<DrawParamManEntity>(man);
  ASSERT_NE(nullptr, entity);
  entity->SetBankEntry(11, 0, 3, defaults);
  entity->SetBankEntry(4, 0, 3, area);
  struct Case {
    tl_int32 slot;
    tl_uint32 want;
  } const cases[] = {{4, area}, {-1, defaults}, {12, defaults}, {0, defaults}, {11, defaults}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(Get(c.want), LensFlareDrawEntity::FindTable(entity, c.slot));
  }
  // With the default entry gone the lookup gives null and does not go on to another filled slot,
  // although slot 4 still has a table. A null manager also gives null, so callers must handle a
  // missing table.
  entity->ClearBankEntry(11, 0, 3);
  EXPECT_EQ(nullptr, LensFlareDrawEntity::FindTable(entity, 12));
  EXPECT_EQ(nullptr, LensFlareDrawEntity::FindTable(nullptr, 4));
}

// All channels are 255, so a vertex colour built from such a row depends only on the colour and
// visibility passed along with it.
LensFlareRow Row(tl_float32 axis, tl_float32 scale, bool centre, bool aligned, bool sized) {
  LensFlareRow r = {};
  r.texture = 0;
  r.centreOriented = centre;
  r.aligned = aligned;
  r.visibilitySized = sized;
  r.axisPosition = axis;
  r.scale = scale;
  r.red = r.green = r.blue = r.alpha = 255;
  return r;
}

TEST(LensFlareElements, AxisPositionsPlaceTheElementAlongTheFlareLine) {
  // The source runs from -1 to 1 with y up, while the result is in pixels with y down. The cases
  // fit x = 640 + 640 sx (1 - axis) and y = 360 - 360 sy (1 - axis). Axis 2 with a source of (0.5,
  // 0.5) gives 640 - 320 = 320 and 360 + 180 = 540.
  struct Case {
    tl_float32 axis, sx, sy, x, y;
  } const cases[] = {
      {1.0f, 0.3f, -0.7f, 640.0f, 360.0f},   // the centre whatever the source
      {1.0f, -1.0f, 1.0f, 640.0f, 360.0f},
      {0.0f, 0.5f, 0.5f, 960.0f, 180.0f},    // at the source
      {2.0f, 0.5f, 0.5f, 320.0f, 540.0f},    // mirrored through the centre
  };
  for (const Case& c : cases) {
    tl_float32 x, y;
    LensFlareElementPosition(c.axis, c.sx, c.sy, &x, &y);
    EXPECT_FLOAT_EQ(c.x, x);
    EXPECT_FLOAT_EQ(c.y, y);
  }
}

TEST(LensFlareElements, VerticesCarryFixedPointCornersColourAndTextureCorners) {
  LensFlareVertex v[4];
  // 64 x 32 texture, scale 0.5: half sizes 16 x 8 around the centre.
  LensFlareElementVertices(Row(1.0f, 0.5f, false, false, false), 0.2f, 0.2f, 0.5f, Vec4{1.0f, 1.0f, 1.0f, 1.0f}, 64,
                           32, v);
  // Positions are in eighths of a pixel, so 656 is stored as 5248. A signed 16-bit value therefore
  // reaches just under 4096 pixels. Texture coordinates use 4096 for 1.0.
  const tl_int16 want[4][2] = {{624 * 8, 352 * 8}, {656 * 8, 352 * 8}, {656 * 8, 368 * 8}, {624 * 8, 368 * 8}};
  const tl_uint16 uv[4][2] = {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(want[i][0], v[i].x);
    EXPECT_EQ(want[i][1], v[i].y);
    EXPECT_EQ(uv[i][0], v[i].u);
    EXPECT_EQ(uv[i][1], v[i].v);
    // Alpha 255 / 255 x visibility 0.5 = 127.5, rounded away from zero: 128.
    EXPECT_EQ(0x80FFFFFFu, v[i].colour);
  }
  // Centre-oriented and visibility-sized: the size follows the visibility.
  LensFlareElementVertices(Row(1.0f, 0.5f, true, false, true), 0.2f, 0.2f, 0.5f, Vec4{1.0f, 1.0f, 1.0f, 1.0f}, 64, 32,
                           v);
  // The half sizes of 16 x 8 shrink by the visibility of 0.5 to 8 x 4, which puts the first corner
  // at (640 - 8, 360 - 4).
  EXPECT_EQ(632 * 8, v[0].x);
  EXPECT_EQ(356 * 8, v[0].y);
}

TEST(LensFlareElements, AlignedElementsTurnTowardsTheirDirection) {
  LensFlareVertex v[4];
  // At the centre with a centre-oriented aligned element: no direction, drawn unrotated.
  LensFlareElementVertices(Row(1.0f, 1.0f, true, true, false), 0.4f, 0.0f, 1.0f, Vec4{1, 1, 1, 1}, 16, 8, v);
  EXPECT_EQ((640 - 8) * 8, v[0].x);
  EXPECT_EQ((360 - 4) * 8, v[0].y);
  // At the source (axis 0) pointing at the centre: the direction is (-1, 0), so U = hx (0,
  // 1) and V = hy (-1, 0).
  LensFlareElementVertices(Row(0.0f, 1.0f, true, true, false), 0.5f, 0.0f, 1.0f, Vec4{1, 1, 1, 1}, 16, 8, v);
  // P - U - V = (960, 360) - (0, 8) - (-4, 0) = (964, 352).
  EXPECT_EQ(964 * 8, v[0].x);
  EXPECT_EQ(352 * 8, v[0].y);
}

TEST(LensFlareElements, ColoursAreClampedAndRounded) {
  // Arguments come as red, green, blue, alpha, but alpha lands in the top byte. Clamping comes
  // before packing, as -1 or 2 would otherwise spill into neighbouring channels.
  EXPECT_EQ(0xFF000000u, LensFlarePackColour(-1.0f, 0.0f, 0.0f, 2.0f));
  EXPECT_EQ(0x00FF8000u, LensFlarePackColour(1.0f, 128.0f / 255.0f, 0.0f, 0.0f));
  // 0.5 / 255 scales back to exactly one half, which rounds up to 1 where truncation would give 0.
  EXPECT_EQ(0x00000001u, LensFlarePackColour(0.0f, 0.0f, 0.5f / 255.0f, 0.0f));
}

TEST(LensFlareRows, ARowIsReadFieldByField) {
  paramgen::RowBuilder row;
  // Distinct and negative values reveal a swapped field or an unsigned read. Green stays at -20,
  // so reading does not clamp.
  row.S8(-1).U8(1).U8(0).U8(1).F32(1.5f).F32(0.25f).S16(10).S16(-20).S16(30).S16(40);
  const LensFlareRow r = LensFlareRow::Read(row.Get().data());
  EXPECT_EQ(-1, r.texture);
  EXPECT_EQ(1, r.centreOriented);
  EXPECT_EQ(0, r.aligned);
  EXPECT_EQ(1, r.visibilitySized);
  EXPECT_EQ(1.5f, r.axisPosition);
  EXPECT_EQ(0.25f, r.scale);
  EXPECT_EQ(-20, r.green);
  EXPECT_EQ(40, r.alpha);
  tl_wchar name[32];
  LensFlareTextureName(3, name);
  // The number is padded to two digits. Both sides are wrapped in strings so that the characters
  // are compared and not the pointers.
  EXPECT_EQ(std::u16string(u"lensflare_03"), std::u16string(name));
}

// A camera at the origin looking along +z (the identity world matrix).
TEST(LensFlareProjection, SourcesBehindTheCameraOrOutsideTheMarginAreNotVisible) {
  ZarnPersCam camera;
  camera.SetPerspective(1.0f, 16.0f / 9.0f, 0.1f, 1000.0f);
  Mtx44 world;
  Mtx44SetIdentity(&world);
  camera.SetWorldMatrix(world);
  Mtx44 view, projection;
  camera.GetInverseMatrix(&view);
  ZarnCam::GetProjectionMatrix(&camera, &projection);
  // The source at (5, 0, 1) projects to 5 / (tan(0.5) x 16 / 9), about 5.1, well past the margin
  // of 1.1. The source straight behind would also project to the centre of the screen, so only its
  // depth can rule it out.
  struct Case {
    Vec4 direction;  // the source lies opposite
    bool visible;
  } const cases[] = {
      {{0.0f, 0.0f, -1.0f, 0.0f}, true},    // straight ahead
      {{0.0f, 0.0f, 1.0f, 0.0f}, false},    // behind
      {{-5.0f, 0.0f, -1.0f, 0.0f}, false},  // far to the right, beyond 1.1
      {{0.0f, -0.2f, -1.0f, 0.0f}, true},   // a little up
  };
  for (const Case& c : cases) {
    // Starting from 9 proves that a rejected source has its outputs set to 0 and not just left
    // alone.
    tl_float32 x = 9.0f, y = 9.0f;
    EXPECT_EQ(c.visible, LensFlare::ProjectSource(view, world, projection, c.direction, &x, &y));
    if (!c.visible) {
      EXPECT_EQ(0.0f, x);
      EXPECT_EQ(0.0f, y);
    }
  }
  tl_float32 x = 1.0f, y = 1.0f;
  ASSERT_TRUE(LensFlare::ProjectSource(view, world, projection, Vec4{0.0f, 0.0f, -1.0f, 0.0f}, &x, &y));
  EXPECT_NEAR(0.0f, x, 1e-6f);
  EXPECT_NEAR(0.0f, y, 1e-6f);
  ASSERT_TRUE(LensFlare::ProjectSource(view, world, projection, Vec4{0.0f, -0.2f, -1.0f, 0.0f}, &x, &y));
  EXPECT_GT(y, 0.0f);  // up on the screen
}

TEST_F(LensFlareTest, AnInvisibleSourceDrawsNothingAndIssuesNoQuery) {
  LensFlareDrawEntity* query = Get<LensFlareDrawEntity>(MakeEntity(0, 1));
  ASSERT_NE(nullptr, query);
  const tl_uint32 factory = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
  auto* context = static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory)->CreateDrawContext(device_));
  ASSERT_NE(nullptr, context);
  // The counter is static and carries over from earlier draws, so the test compares against its
  // value at the start.
  const tl_uint32 issued = LensFlareDrawEntity::GetQueriesIssued();
  context->stageMask = LensFlareDrawEntity::kStageMask;
  query->SetVisibility(0.0f);
  query->Draw(context, 0);
  EXPECT_EQ(issued, LensFlareDrawEntity::GetQueriesIssued());
  EXPECT_FALSE(query->GetQuery()->IsOpen());
  // Out of its stage nothing happens either.
  query->SetVisibility(1.0f);
  context->stageMask = 0x100u;
  query->Draw(context, 0);
  EXPECT_EQ(issued, LensFlareDrawEntity::GetQueriesIssued());
  context->stageMask = LensFlareDrawEntity::kStageMask;
  // With both conditions met the same entity issues exactly one query, which shows that the two
  // earlier draws were stopped by their conditions and not by a broken setup.
  query->Draw(context, 0);
  EXPECT_EQ(issued + 1, LensFlareDrawEntity::GetQueriesIssued());
  EXPECT_FALSE(query->GetQuery()->IsOpen());  // begun and ended
  // The test asked the factory for this context itself, so it must also free it, on the entity
  // heap it is paired with.
  TLDeleteToHeap(context, HGGetEntityHeap(&system_));
}

}  // namespace lens_flare_test

namespace lens_flare_test {

TEST_F(LensFlareTest, TheGameSideSendsBothEntitiesTheParametersAndThePosition) {
  auto* flare = new LensFlare(&system_);
  // The game-side object works through commands, so its entities can be looked up only after a
  // replay. Each Update and the final delete are followed by one for the same reason.
  Replay();
  auto* query = Get<LensFlareDrawEntity>(flare->GetQueryEntity());
  auto* drawing = Get<LensFlareDrawEntity>(flare->GetDrawEntity());
  ASSERT_NE(nullptr, query);
  ASSERT_NE(nullptr, drawing);
  EXPECT_TRUE(query->OwnsQuery());
  EXPECT_FALSE(drawing->OwnsQuery());
  // The drawing entity has no query of its own and names the query entity as its partner.
  EXPECT_EQ(flare->GetQueryEntity(), drawing->GetPartner());
  EXPECT_NE(nullptr, Get(flare->GetOcclusionPlan()));
  EXPECT_NE(nullptr, Get(flare->GetFlarePlan()));
  ZarnPersCam camera;
  camera.SetPerspective(1.0f, 16.0f / 9.0f, 0.1f, 1000.0f);
  Mtx44 world;
  Mtx44SetIdentity(&world);
  camera.SetWorldMatrix(world);
  struct Case {
    tl_uint8 enabled;
    Vec4 direction;
    tl_float32 visible;
  } const cases[] = {
      {1, {0.0f, 0.0f, -1.0f, 0.0f}, 1.0f},  // ahead
      {1, {0.0f, 0.0f, 1.0f, 0.0f}, 0.0f},   // behind
      {0, {0.0f, 0.0f, -1.0f, 0.0f}, 0.0f},  // switched off
  };
  for (const Case& c : cases) {
    flare->enabled = c.enabled;
    flare->direction = c.direction;
    flare->slot = 4;
    flare->colour = Vec4{0.5f, 0.5f, 0.5f, 1.0f};
    flare->Update(&camera);
    Replay();
    EXPECT_EQ(c.visible, flare->GetLastVisible());
    // Both entities must receive the same values, as one draws the occlusion quad and the other
    // the flare.
    for (LensFlareDrawEntity* e : {query, drawing}) {
      EXPECT_EQ(c.visible, e->GetVisibility());
      EXPECT_EQ(4, e->GetSlot());
      EXPECT_EQ(0.5f, e->GetColour().x);
      // The test does not set a distance, so 300 is the one the flare sends by itself.
      EXPECT_EQ(300.0f, e->GetOcclusionDistance());
      EXPECT_NEAR(0.0f, e->GetSourceX(), 1e-6f);
    }
  }
  // The handles are copied before the delete, since the flare's getters cannot be called
  // afterwards. They cover both entities, both plans and both cameras, all of which must go with
  // the flare.
  const tl_uint32 handles[] = {flare->GetQueryEntity(), flare->GetDrawEntity(), flare->GetOcclusionPlan(),
                               flare->GetFlarePlan(), flare->GetOcclusionCamera(), flare->GetFlareCamera()};
  delete flare;
  Replay();
  for (tl_uint32 h : handles) EXPECT_EQ(nullptr, M()->FindLiveEntity(h)) << h;
}

}  // namespace lens_flare_test

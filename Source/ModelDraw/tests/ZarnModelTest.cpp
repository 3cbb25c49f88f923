// Game-side model instances: the commands each update sends, the presets, the packed
// draw-parameter ids, the dummy queries and the character look.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"

namespace zarn_model_test {

using namespace modeldrawtest;

// Keeps the kind and world matrix of every replayed shape in two parallel lists, so index i in
// both belongs to the same shape, in the order of the draw calls. Lines are dropped.
class Shapes : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState&) override {
    kinds.push_back(kind);
    worlds.push_back(world);
  }
  std::vector<EzDrawShapeKind> kinds;
  std::vector<Mtx34> worlds;
};

class ZarnModelTest : public ModelDrawFixture {
 protected:
  // Builds a model of class M with all draw flags zero. ZarnModel and ChrModel take the model data
  // first and the others take the flags first; if constexpr drops the branch whose argument order
  // does not suit M.
  template <class M>
  std::unique_ptr<M> New(const FlverModel* model) {
    ZarnDrawFlags flags = {};
    std::unique_ptr<M> m;
    if constexpr (std::is_same_v<M, ZarnModel> || std::is_same_v<M, ChrModel>)
      m = std::make_unique<M>(model, flags, &system_);
    else
      m = std::make_unique<M>(flags, model, &system_);
    // A handle of 0 means there is no draw entity, so there is nothing to track.
    if (m->GetDrawEntity()) Track(m->GetDrawEntity());
    return m;
  }
  // The command codes in the order they were recorded. Tests replay between steps, so that the
  // list holds what the last step sent and nothing older.
  std::vector<tl_uint32> Codes() {
    std::vector<tl_uint32> out;
    for (const drawtest::Packet& p : Recorded()) out.push_back(p.code);
    return out;
  }
  // The packets of one code since the last replay.
  std::vector<drawtest::Packet> Of(tl_uint32 code) {
    std::vector<drawtest::Packet> out;
    for (const drawtest::Packet& p : Recorded())
      if (p.code == code) out.push_back(p);
    return out;
  }
  // Reads a T at a byte offset of the payload. It copies the bytes because the offset need not
  // suit T's alignment; the caller has to pick an offset with sizeof(T) bytes left.
  template <class T>
  static T At(const drawtest::Packet& p, size_t offset) {
    T v;
    std::memcpy(&v, p.payload.data() + offset, sizeof v);
    return v;
  }
};

// A new model starts with all its commands pending, and an update spends what it sends. After that
// a command goes out again when its value changes, while the step 0x8043 goes out with each update
// and comes last.
TEST_F(ZarnModelTest, FirstUpdateSendsEveryCommandInBitOrderThenOnlyTheStep) {
  TestModel data(1, 3);
  auto m = New<ZarnModel>(data.Get());
  ASSERT_NE(0u, m->GetDrawEntity());
  // Runs the creation commands first, so that the entity exists and the codes read below come from
  // Update alone.
  Replay();
  ASSERT_NE(nullptr, Get<ZarnModelDrawEntity>(m->GetDrawEntity()));
  m->Update(0.25f);
  const std::vector<tl_uint32> first = {0x8037, 0x803A, 0x803B, 0x803C, 0x803D, 0x8042, 0x8039,
                                        0x803F, 0x8040, 0x8033, 0x8045, 0x8046, 0x8043};
  EXPECT_EQ(first, Codes());
  const auto bones = Of(0x8037);
  ASSERT_EQ(1u, bones.size());
  EXPECT_EQ(3u, At<tl_uint32>(bones[0], 0));  // the bind pose's three matrices
  const auto targets = Of(0x803D);
  ASSERT_EQ(1u, targets.size());
  EXPECT_EQ(0.5f, At<tl_float32>(targets[0], 0));
  // The packed id is the area times 256 plus the index: 11 * 256 + 0 = 0xB00. An index of 255
  // gives -1 instead, whatever the area.
  EXPECT_EQ(0xB00, At<tl_int32>(targets[0], 4));  // area 11, light index 0
  EXPECT_EQ(-1, At<tl_int32>(targets[0], 8));     // fog index 255
  EXPECT_EQ(-1, At<tl_int32>(targets[0], 12));    // scattering index 255
  EXPECT_EQ(1, Of(0x8039)[0].payload[0]);         // 0x5F: visible
  EXPECT_EQ(0, Of(0x8046)[0].payload[0]);
  const auto step = Of(0x8043);
  EXPECT_EQ(0.25f, At<tl_float32>(step[0], 0));
  Replay();  // the entity takes every command

  m->Update(0.1f);
  EXPECT_EQ(std::vector<tl_uint32>{0x8043}, Codes());
  Replay();

  // 6 is binary 110. The payload turns to 0 although two of the three bits are still set, so one
  // cleared bit is enough to hide the model.
  m->SetVisibleBits(6);  // bit 0 cleared
  m->Update(0.1f);
  EXPECT_EQ((std::vector<tl_uint32>{0x8039, 0x8043}), Codes());
  EXPECT_EQ(0, Of(0x8039)[0].payload[0]);
  Replay();

  // The request holds for one update. That update sends 1, the next sends 0 to take it back
  // without being asked, and the third sends nothing.
  m->RequestShadowSkip();
  m->Update(0.1f);
  ASSERT_EQ(1u, Of(0x8046).size());
  EXPECT_EQ(1, Of(0x8046)[0].payload[0]);
  Replay();
  m->Update(0.1f);
  ASSERT_EQ(1u, Of(0x8046).size());
  EXPECT_EQ(0, Of(0x8046)[0].payload[0]);
  Replay();
  m->Update(0.1f);
  EXPECT_TRUE(Of(0x8046).empty());
  Replay();

  // The handle is read before the reset because the model is gone afterwards. The entity is looked
  // up after the replay, when the commands recorded by the model's destruction have run.
  const tl_uint32 h = m->GetDrawEntity();
  m.reset();
  Replay();
  EXPECT_EQ(nullptr, M()->FindLiveEntity(h));
}

TEST_F(ZarnModelTest, BoneMatricesGoOutByTheSetsMode) {
  TestModel data(1, 2);
  auto m = New<ZarnModel>(data.Get());
  Replay();
  Mtx34 world = TestModel::Identity();
  world.m[0][3] = 5.0f;
  m->SetWorldMatrix(world);
  // 7 stands for a mode the update does not know; it sends no matrices then.
  for (tl_int32 mode : {0, 1, 2, 7}) {
    m->GetOwnMdlMtx()->mode = mode;
    // The mode is written straight into the set, so the model has to be told that its bones
    // changed; the previous update has spent the earlier mark.
    m->MarkBonesChanged();
    m->Update(0.0f);
    const auto bones = Of(0x8037);
    if (mode == 7) {
      EXPECT_TRUE(bones.empty());
    } else {
      ASSERT_EQ(1u, bones.size()) << mode;
      // Modes 0 and 1 carry the world translation; mode 2 the set as it is.
      Mtx34 first;
      // The matrices start at byte 16 of the payload, behind the count at byte 0. The translation
      // of a 3x4 matrix is in column 3, so m[0][3] shows whether the world's x of 5 was applied.
      std::memcpy(&first, bones[0].payload.data() + 16, sizeof first);
      EXPECT_EQ(mode == 2 ? 0.0f : 5.0f, first.m[0][3]) << mode;
    }
    Replay();
  }
  // The same world matrix again sets no bit.
  m->SetWorldMatrix(world);
  // This also shows that the mode 7 update spent its mark although it sent no matrices; a mark
  // left over would show up here.
  EXPECT_EQ(0u, m->GetOneShotBits());
}

// The base masks are 1 for map models, 2 for objects and 4 for characters. A model with a
// scattering material adds 128, as in 2 + 128 = 130.
TEST_F(ZarnModelTest, KindsSendTheirMaskPresets) {
  TestModel plain(1, 1);
  TestModel scattering(2, 1);
  // Entry 1 alone gets the flag, so one such entry is enough to change the preset of the whole
  // model.
  scattering.Entry(1).flags |= 0x40;  // blend mode bit 5
  struct Row {
    const FlverModel* model;
    tl_uint32 mask;
  };
  // Takes a function that makes the model, keeps the model alive while its mask packet is read,
  // then replays so that the next call starts with an empty record. Without a packet it answers 0,
  // which matches no preset.
  auto maskOf = [&](auto make) {
    auto m = make();
    const auto p = Of(0x8034);
    EXPECT_EQ(1u, p.size());
    const tl_uint32 mask = p.empty() ? 0 : At<tl_uint32>(p[0], 0);
    Replay();
    return mask;
  };
  EXPECT_EQ(2u, maskOf([&] { return New<ObjModel>(plain.Get()); }));
  EXPECT_EQ(130u, maskOf([&] { return New<ObjModel>(scattering.Get()); }));
  EXPECT_EQ(1u, maskOf([&] { return New<MapModel>(plain.Get()); }));
  EXPECT_EQ(129u, maskOf([&] { return New<MapModel>(scattering.Get()); }));
  EXPECT_EQ(4u, maskOf([&] { return New<ChrModel>(plain.Get()); }));
  EXPECT_EQ(132u, maskOf([&] { return New<ChrModel>(scattering.Get()); }));
  // The last model was destroyed after maskOf's own replay, so what its destruction recorded is
  // run here.
  Replay();
  // The map parts' factory: null without model data, else a map model with its entity.
  const ZarnDrawFlags flags = {{0x26, 1, 7, 3}};
  EXPECT_EQ(nullptr, MapModel::Create(nullptr, flags, &system_));
  std::unique_ptr<MapModel> made(MapModel::Create(plain.Get(), flags, &system_));
  ASSERT_NE(nullptr, made);
  // This model did not come from New, so its entity has to be tracked by hand.
  Track(made->GetDrawEntity());
  EXPECT_NE(0u, made->GetDrawEntity());
  EXPECT_EQ(0, std::memcmp(flags.bytes, made->GetDrawFlags().bytes, 4));
  // There has been no replay since Create, so its mask packet is still in the record for maskOf to
  // find. The move hands the model over, and made is empty afterwards.
  EXPECT_EQ(1u, maskOf([&] { return std::move(made); }));
}

// Categories 0, 2, 3 and 4 overwrite the four bytes, but in each of these rows bit 7 of byte 1
// comes out as it went in: 0x81 becomes 0x84, and 0x7F becomes 1. Categories 5 and -1 leave the
// flags alone.
TEST(ZarnModelFlags, MakeDrawFlagsPresets) {
  const struct {
    tl_int32 category;
    ZarnDrawFlags in, out;
  } rows[] = {
      {2, {{9, 0x80, 9, 9}}, {{102, 0xB3, 15, 0}}}, {0, {{9, 0x7F, 9, 9}}, {{103, 1, 7, 0}}},
      {3, {{9, 0x81, 9, 9}}, {{96, 0x84, 15, 255}}}, {4, {{9, 0, 9, 9}}, {{16, 5, 0, 255}}},
      {5, {{9, 0x80, 9, 9}}, {{9, 0x80, 9, 9}}},    {-1, {{1, 2, 3, 4}}, {{1, 2, 3, 4}}},
  };
  for (const auto& r : rows) {
    ZarnDrawFlags f = r.in;
    ZarnModel::MakeDrawFlags(&f, r.category);
    EXPECT_EQ(0, std::memcmp(f.bytes, r.out.bytes, 4)) << r.category;
  }
}

TEST_F(ZarnModelTest, PackedParamIds) {
  TestModel data(1, 1);
  auto m = New<ZarnModel>(data.Get());
  // The area sits above the three visible bits: 5 << 3 = 0x28, and with the three bits set 0x2F.
  m->SetArea(5);  // visibility byte 0x2F: g = 0x28 | visible bits
  // The index's bit 7 means none: 0x85 gives -1, while 5 gives 0x505 and 0 is a valid index that
  // gives 0x500.
  m->SetDrawParamIndices(5, 0x85, 0);
  EXPECT_EQ(0x505, m->GetPackedParamId(0));
  EXPECT_EQ(-1, m->GetPackedParamId(1));
  EXPECT_EQ(0x500, m->GetPackedParamId(2));
  m->SetArea(-1);  // bit 7: negative as a signed byte
  EXPECT_EQ(-1, m->GetPackedParamId(0));

  // The bank and the four-word value set only when they change, with their bits.
  m->SetArea(5);
  m->ClearOneShotBits();
  // The bank is a signed five-bit number above the visible bits, from -16 to 15: 15 << 3 = 0x78
  // gives 0x7F, and -16 gives 0x80 and so 0x87. A change sets the three bits 0xE0; the first row
  // and the repeated -1 set none.
  const struct {
    tl_int32 bank;
    tl_uint32 bits;
    tl_uint8 byte;
  } banks[] = {{5, 0, 0x2F}, {-1, 0xE0, 0xFF}, {-1, 0, 0xFF}, {15, 0xE0, 0x7F}, {-16, 0xE0, 0x87}};
  for (const auto& b : banks) {
    SetModelParamBankIfChanged(b.bank, m.get());
    EXPECT_EQ(b.bits, m->GetOneShotBits()) << b.bank;
    EXPECT_EQ(b.byte, m->GetVisibilityByte()) << b.bank;
    // Cleared after each row, or the bits of one change would still be there in the next row.
    m->ClearOneShotBits();
  }
  SetModelParamBankIfChanged(-1, nullptr);  // no model: nothing
  const DrawGroupMask colour = {{0x3F800000u, 0u, 0u, 0x3F800000u}};
  // All ones is what a new model already holds, so this call changes nothing.
  SetModelColorIfChanged(DrawGroupMask{{~0u, ~0u, ~0u, ~0u}}, m.get());
  EXPECT_EQ(0u, m->GetOneShotBits());
  SetModelColorIfChanged(colour, m.get());
  EXPECT_EQ(ZarnModel::kBitDrawGroupMask, m->GetOneShotBits());
  EXPECT_EQ(0x3F800000u, m->GetDrawGroupMask().words[3]);
  Replay();
}

TEST_F(ZarnModelTest, DebugDrawingInWorldSpace) {
  TestModel data(1, 2);
  data.AddDummy(3, Vec4{1.0f, 0.0f, 0.0f, 1.0f});
  data.AddDummy(4, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
  auto m = New<ZarnModel>(data.Get());
  Mtx34 world = TestModel::Identity();
  world.m[2][3] = 5.0f;
  m->SetWorldMatrix(world);
  m->GetOwnMdlMtx()->mode = MdlMtx::kModeModel;
  EzDraw ez(nullptr, 0, 4096);
  // The list of kinds below follows these calls: two axes, the box, one axes for id 3, one for the
  // other dummy, then two for all.
  m->DebugDraw(&ez);          // both dummies, moved by the world matrix
  m->DebugDrawBounds(&ez);    // the box
  m->DebugDrawDummiesOf(3, &ez, data.Get()->bindMatrices);
  m->DebugDrawDummiesExcept(3, &ez, data.Get()->bindMatrices);
  m->DebugDrawDummiesAll(data.Get()->bindMatrices, &ez);
  // One matrix for two bones. These two calls add nothing to the expected list, so a shape drawn
  // here would make the comparison fail.
  m->GetOwnMdlMtx()->Resize(1);  // fewer matrices than bones: nothing
  m->DebugDraw(&ez);
  m->DebugDrawBounds(&ez);
  Shapes sink;
  ez.GetCommandBuffer()->Replay(&sink);
  const std::vector<EzDrawShapeKind> kinds = {kEzDrawAxes, kEzDrawAxes, kEzDrawBox, kEzDrawAxes,
                                              kEzDrawAxes, kEzDrawAxes, kEzDrawAxes};
  // Stops the test on a mismatch, since the lines below index into the list.
  ASSERT_EQ(kinds, sink.kinds);
  // The z of 5 comes from the world matrix and the x of 1 from the dummy itself.
  EXPECT_FLOAT_EQ(5.0f, sink.worlds[0].m[2][3]);
  EXPECT_FLOAT_EQ(1.0f, sink.worlds[0].m[0][3]);
  EXPECT_FLOAT_EQ(5.0f, sink.worlds[2].m[2][3]);  // the box's centre
  EXPECT_FLOAT_EQ(1.0f, sink.worlds[3].m[0][3]);  // given bones: in their own space
  EXPECT_FLOAT_EQ(1.0f, sink.worlds[4].m[1][3]);
  Replay();
}

// The dummies' debug drawing: per dummy its axes cross, each axis 0.4 long, drawn solid
// (a wireframe setting before is cleared), then its reference id as 3D text at its world
// position in text mode 2; all dummies, those of one id, or all others.
TEST_F(ZarnModelTest, DummyDebugDrawingDrawsAxesAndTheIdText) {
  // Inside this test the name hides the Recorded() that the fixture's helpers call. Entry i of
  // axes and frameSettings belongs to one cross, and entry i of the three text lists to one text.
  class Recorded : public EzDrawReplaySink {
   public:
    void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
    void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) override {
      if (kind != kEzDrawAxes) return;
      axes.push_back(world);
      frameSettings.push_back(state.frameSetting);
    }
    void Text(const Vec4& position, const tl_float32 (&)[2], const tl_wchar* text, const EzDrawState& state) override {
      texts.emplace_back(text);
      positions.push_back(position);
      textModes.push_back(state.textMode);
    }
    std::vector<Mtx34> axes;
    std::vector<tl_uint32> frameSettings;
    std::vector<std::u16string> texts;
    std::vector<Vec4> positions;
    std::vector<tl_uint32> textModes;
  };
  TestModel data(1, 2);
  data.AddDummy(3, Vec4{1.0f, 0.0f, 0.0f, 1.0f});
  data.AddDummy(4, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
  data.AddDummy(7, Vec4{0.0f, 0.0f, 2.0f, 1.0f});
  const FlverModel* model = data.Get();
  const MdlDmy& dummies = model->dummies;
  const MdlMtx& pose = model->bindMatrices;
  const MdlMtx& inverse = model->inverseBindMatrices;
  {
    EzDraw ez(nullptr, 0, 4096);
    // Set to 1 beforehand so that the 0 expected below proves that the dummy's drawing resets it.
    ez.GetState()->SetFrameSetting(1);
    dummies.DebugDrawOne(dummies.dummies[2], &ez, pose, inverse);
    Recorded r;
    ez.GetCommandBuffer()->Replay(&r);
    ASSERT_EQ(1u, r.axes.size());
    EXPECT_EQ(0u, r.frameSettings[0]);
    // The axes are the columns of the 3x4 matrix, so the length is taken down the three rows of
    // one column.
    for (int axis = 0; axis < 3; ++axis) {
      const float length = std::sqrt(r.axes[0].m[0][axis] * r.axes[0].m[0][axis] +
                                     r.axes[0].m[1][axis] * r.axes[0].m[1][axis] +
                                     r.axes[0].m[2][axis] * r.axes[0].m[2][axis]);
      EXPECT_NEAR(0.4f, length, 1e-5f) << axis;
    }
    EXPECT_FLOAT_EQ(2.0f, r.axes[0].m[2][3]);
    ASSERT_EQ(1u, r.texts.size());
    EXPECT_EQ(u"7", r.texts[0]);
    EXPECT_FLOAT_EQ(0.0f, r.positions[0].x);
    EXPECT_FLOAT_EQ(2.0f, r.positions[0].z);
    EXPECT_EQ(2u, r.textModes[0]);
  }
  struct Case {
    int filter;  // 0 all, 1 the id, 2 all but the id
    tl_int16 id;
    std::vector<std::u16string> texts;
  };
  // The last case asks for id 5, which no dummy has: neither axes nor text are drawn.
  for (const Case& c : {Case{0, 0, {u"3", u"4", u"7"}}, Case{1, 4, {u"4"}}, Case{2, 4, {u"3", u"7"}},
                        Case{1, 5, {}}}) {
    // Packs the case into one number for the failure message: filter 2 with id 4 reads 204.
    SCOPED_TRACE(c.filter * 100 + c.id);
    EzDraw ez(nullptr, 0, 4096);
    if (c.filter == 0) dummies.DebugDrawAll(&ez, pose, inverse);
    if (c.filter == 1) dummies.DebugDrawId(c.id, &ez, pose, inverse);
    if (c.filter == 2) dummies.DebugDrawExceptId(c.id, &ez, pose, inverse);
    Recorded r;
    ez.GetCommandBuffer()->Replay(&r);
    EXPECT_EQ(c.texts, r.texts);
    EXPECT_EQ(c.texts.size(), r.axes.size());
  }
  dummies.DebugDrawAll(nullptr, pose, inverse);  // no drawer: nothing
  Replay();
}

// Five dummies share id 100 at x = 1 to 5 and a sixth has id 220 at x = 6. The world matrix adds
// 10 to y, which shows in the results that the bones were taken to world space.
TEST_F(ZarnModelTest, DummyQueries) {
  TestModel data(1, 1);
  MdlDmyRecord d[6] = {};
  for (int i = 0; i < 6; ++i) {
    d[i].hasOrientation = 1;
    d[i].refId = static_cast<tl_int16>(i < 5 ? 100 : 220);
    d[i].localMatrix.m[0][0] = d[i].localMatrix.m[1][1] = d[i].localMatrix.m[2][2] = d[i].localMatrix.m[3][3] = 1;
    // A dummy's own matrix is a 4x4 with its translation in row 3, unlike the 3x4 matrices, which
    // have it in column 3.
    d[i].localMatrix.m[3][0] = static_cast<tl_float32>(i + 1);
  }
  // Each record pairs an id with the index of its first dummy, so the dummies of one id must lie
  // together. The third record is not counted in idCount; it carries the end index 6, which closes
  // the run of id 220.
  MdlDmyId ids[3] = {{100, 0}, {220, 5}, {0x7FFF, 6}};
  FlverModel* f = const_cast<FlverModel*>(data.Get());
  f->dummies.dummies = d;
  f->dummies.dummyCount = 6;
  f->dummies.idTable = ids;
  f->dummies.idCount = 2;
  auto m = New<ZarnModel>(data.Get());
  Mtx34 world = TestModel::Identity();
  world.m[1][3] = 10.0f;
  m->SetWorldMatrix(world);
  m->GetOwnMdlMtx()->mode = MdlMtx::kModeModel;  // multiplied by the world matrix

  Mtx44 out[5];
  // Zeroed so that an element the query leaves alone can be told by m[3][3] being 0.
  for (Mtx44& o : out) o = Mtx44{};
  // The answer is limited by the capacity: five dummies match, two are written and 2 is returned.
  EXPECT_EQ(2, m->GetDmyPolyMatrices44(out, 100, 2));
  EXPECT_EQ(1.0f, out[0].m[3][0]);
  EXPECT_EQ(10.0f, out[0].m[3][1]);
  EXPECT_EQ(2.0f, out[1].m[3][0]);
  EXPECT_EQ(0.0f, out[2].m[3][3]);  // nothing past the capacity
  // Without an output array the matches are still counted, up to the given capacity.
  EXPECT_EQ(5, m->GetDmyPolyMatrices44(nullptr, 100, 5));
  EXPECT_EQ(0, m->GetDmyPolyMatrices44(out, 7, 5));
  Mtx44 one;
  // An id without a dummy gives the identity, and the position query below gives the origin with w
  // = 1.
  m->GetDmyPolyMatrix44(&one, 7);
  EXPECT_EQ(0, std::memcmp(&one, &Mtx44Identity, sizeof one));
  Vec4 pos;
  m->GetDmyPolyPosition(&pos, 7);
  EXPECT_EQ(0.0f, pos.x);
  EXPECT_EQ(1.0f, pos.w);
  TLUT::TLVector<Mtx44> all;
  // The range holds no id, so the answer is null. Otherwise it is the first matching record, and
  // the vector receives the matrices of all matches.
  EXPECT_EQ(nullptr, m->CollectDmyPolyMatrices(&all, 300, 400));
  EXPECT_EQ(&d[0], m->CollectDmyPolyMatrices(&all, 0, 300));
  EXPECT_EQ(6u, all.size());
  EXPECT_EQ(1, m->CountDmyPolys220To228());

  // Debug drawing: an axes cross per dummy at its world place; the selections.
  struct Axes : EzDrawReplaySink {
    void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
    void Shape(EzDrawShapeKind kind, const Mtx34& w, const EzDrawState&) override {
      if (kind == kEzDrawAxes) ys.push_back(w.m[1][3]);
    }
    std::vector<float> ys;
  };
  auto Drawn = [](EzDraw& ez) {
    Axes a;
    ez.GetCommandBuffer()->Replay(&a);
    return a.ys;
  };
  {
    EzDraw ez(nullptr, 0, 8192);
    m->DebugDraw(&ez);
    TempMdlMtx temp;
    const MdlMtx* bones = nullptr;
    // The bones pointer stays null unless this succeeds, and it is dereferenced right below.
    ASSERT_TRUE(m->GetWorldBones(&temp, &bones));
    m->DebugDrawDummiesOf(220, &ez, *bones);
    m->DebugDrawDummiesExcept(220, &ez, *bones);
    const std::vector<float> ys = Drawn(ez);
    ASSERT_EQ(12u, ys.size());  // 6 + 1 + 5
    EXPECT_EQ(10.0f, ys[0]);
  }

  // The dummies are still there, but without a known mode there are no world bones to place them
  // with, so the count is 0 and nothing is drawn.
  m->GetOwnMdlMtx()->mode = 9;  // unknown mode
  EXPECT_EQ(0, m->GetDmyPolyMatrices44(out, 100, 5));
  {
    EzDraw ez(nullptr, 0, 8192);
    m->DebugDraw(&ez);
    EXPECT_TRUE(Drawn(ez).empty());
  }
  Replay();
  // The model data points at the local arrays d and ids, which are destroyed before data because
  // they were declared after it. The pointers are taken out so that data's teardown does not meet
  // them.
  f->dummies.dummies = nullptr;
  f->dummies.dummyCount = 0;
  f->dummies.idTable = nullptr;
  f->dummies.idCount = 0;
}

// The first dummy of an id as a 3x4: the plain form keeps the dummy's scale, the
// orthonormalised one has unit axes; both answer the number found by the set's mode.
TEST_F(ZarnModelTest, FirstDummyMatricesPlainAndOrthonormalised) {
  TestModel data(1, 1);
  MdlDmyRecord d[3] = {};
  for (int i = 0; i < 3; ++i) {
    d[i].hasOrientation = 1;
    d[i].refId = static_cast<tl_int16>(i < 2 ? 40 : 41);
    d[i].localMatrix.m[0][0] = d[i].localMatrix.m[1][1] = d[i].localMatrix.m[2][2] = 2.0f;  // scaled by 2
    d[i].localMatrix.m[3][3] = 1.0f;
    d[i].localMatrix.m[3][0] = static_cast<tl_float32>(i + 1);
  }
  MdlDmyId ids[3] = {{40, 0}, {41, 2}, {-1, 3}};
  FlverModel* f = const_cast<FlverModel*>(data.Get());
  f->dummies.dummies = d;
  f->dummies.dummyCount = 3;
  f->dummies.idTable = ids;
  f->dummies.idCount = 2;
  auto m = New<ZarnModel>(data.Get());
  Mtx34 world = TestModel::Identity();
  world.m[2][3] = 5.0f;
  m->SetWorldMatrix(world);
  m->GetOwnMdlMtx()->mode = MdlMtx::kModeModel;

  // The count is 1 for id 40 although two dummies carry it, because the search ends with the
  // first. A null output changes nothing in the count; a missing id or the unknown mode 9 gives 0.
  struct Case {
    tl_int32 mode;
    tl_int16 id;
    bool output;
    tl_int32 count;
  } const cases[] = {
      {MdlMtx::kModeModel, 40, true, 1},  {MdlMtx::kModeModel, 41, true, 1}, {MdlMtx::kModeModel, 40, false, 1},
      {MdlMtx::kModeModel, 39, true, 0},  {MdlMtx::kModeWorld, 40, true, 1}, {9, 40, true, 0},
      {9, 40, false, 0},
  };
  for (const Case& c : cases) {
    m->GetOwnMdlMtx()->mode = c.mode;
    // Both start as the identity, so the comparison below can tell that a failed query wrote
    // nothing.
    Mtx34 plain = Mtx34Identity, ortho = Mtx34Identity;
    EXPECT_EQ(c.count, m->GetDmyPolyFirstMatrix34(c.id, c.output ? &plain : nullptr)) << c.mode << " " << c.id;
    EXPECT_EQ(c.count, m->GetDmyPolyFirstOrthoMatrix34(c.id, c.output ? &ortho : nullptr)) << c.mode << " " << c.id;
    if (c.count == 0 || !c.output) {
      EXPECT_EQ(0, std::memcmp(&plain, &Mtx34Identity, sizeof plain));  // nothing written
      EXPECT_EQ(0, std::memcmp(&ortho, &Mtx34Identity, sizeof ortho));
      continue;
    }
    const float x = c.id == 40 ? 1.0f : 3.0f;  // the first dummy of the id
    // In world mode the bones are taken as they are, so the world matrix's z of 5 is not added.
    const float z = c.mode == MdlMtx::kModeModel ? 5.0f : 0.0f;
    EXPECT_FLOAT_EQ(x, plain.m[0][3]);
    EXPECT_FLOAT_EQ(z, plain.m[2][3]);
    EXPECT_FLOAT_EQ(x, ortho.m[0][3]);
    EXPECT_FLOAT_EQ(z, ortho.m[2][3]);
    // The dummy's scale of 2 stays on the diagonal of the plain form and becomes 1 in the other;
    // the translation is the same in both.
    for (int a = 0; a < 3; ++a) {
      EXPECT_FLOAT_EQ(2.0f, plain.m[a][a]);
      EXPECT_FLOAT_EQ(1.0f, ortho.m[a][a]);
    }
  }
  // The one-matrix entry point answers the identity without the dummy.
  m->GetOwnMdlMtx()->mode = MdlMtx::kModeModel;
  Mtx34 one;
  m->GetDmyPolyMatrix34(&one, 39);
  EXPECT_EQ(0, std::memcmp(&one, &Mtx34Identity, sizeof one));
  m->GetDmyPolyMatrix34(&one, 41);
  EXPECT_FLOAT_EQ(3.0f, one.m[0][3]);
  Replay();
  // Same as in the test before: the local arrays go before data does, so their pointers must not
  // stay in it.
  f->dummies.dummies = nullptr;
  f->dummies.dummyCount = 0;
  f->dummies.idTable = nullptr;
  f->dummies.idCount = 0;
}

// The flag can pick a neighbouring id, as with type 2 and second 7, which give 18 without it and
// 19 with it. The attribute decides where the type has no id of its own: type 99 with attribute 2
// gives 10.
TEST(ChrLook, EffectParamIdAndShaderVariant) {
  const struct {
    tl_uint8 flag;
    tl_uint32 type, first, second, attribute;
    tl_int32 id, variant;
  } rows[] = {
      {0, 2, 0, 7, 0, 18, 1},  {1, 2, 0, 7, 0, 19, 1},  {0, 5, 0, 0, 0, 0, 0},   {1, 5, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0},   {1, 0, 0, 0, 0, 6, 1},   {0, 12, 0, 0, 0, 20, 1}, {1, 12, 0, 0, 0, 21, 1},
      {0, 99, 0, 0, 2, 10, 1}, {0, 1, 3, 0, 0, 16, 1},  {1, 1, 3, 0, 0, 17, 1},  {0, 2, 0, 4, 0, 20, 1},
      {0, 2, 0, 12, 0, 3, 1},  {1, 2, 0, 5, 0, 7, 1},   {0, 3, 0, 0, 0, 4, 1},   {0, 10, 0, 0, 0, 5, 1},
      {0, 11, 0, 0, 0, 1, 1},  {0, 7, 0, 0, 3, 3, 1},   {0, 9, 0, 0, 1, 9, 1},   {0, 0xFFFFFFFFu, 0, 0, 4, 0, 0},
  };
  for (const auto& r : rows) {
    // Mind the argument orders: the id function takes the flag first, the variant function takes
    // it last and does not see first and second.
    EXPECT_EQ(r.id, ChrTypeEffectParamId(r.flag, r.type, r.first, r.second, r.attribute)) << r.type;
    EXPECT_EQ(r.variant, ChrTypeShaderVariant(r.type, r.attribute, r.flag)) << r.type;
    // A ghost look always draws with variant 1.
    EXPECT_EQ(r.id != 0, r.variant == 1) << r.type;
  }
}

TEST_F(ZarnModelTest, SameCharacterLookTwiceSetsNoBit) {
  TestModel data(1, 1);
  auto m = New<ChrModel>(data.Get());
  // A new model has its bits set for the first update, so they are cleared before the setters are
  // watched.
  m->ClearOneShotBits();
  m->SetEffectParam(0, 2, 0, 7, 0);
  m->SetShaderVariant(2, 0, 0);
  EXPECT_EQ(ZarnModel::kBitEffectParam | ZarnModel::kBitShaderVariant, m->GetOneShotBits());
  EXPECT_EQ(18, m->GetEffectParamId());
  // The setter also brings the weight to 1, and the weight is part of what it compares.
  EXPECT_EQ(1.0f, m->GetEffectWeight());
  m->ClearOneShotBits();
  m->SetEffectParam(0, 2, 0, 7, 0);
  m->SetShaderVariant(2, 0, 0);
  EXPECT_EQ(0u, m->GetOneShotBits());
  // Type 0 without the flag: id 0 at weight 0 still counts as a change (the weight becomes 1).
  auto fresh = New<ChrModel>(data.Get());
  fresh->ClearOneShotBits();
  fresh->SetEffectParam(0, 0, 0, 0, 0);
  EXPECT_EQ(ZarnModel::kBitEffectParam, fresh->GetOneShotBits());
  Replay();
}

}  // namespace zarn_model_test

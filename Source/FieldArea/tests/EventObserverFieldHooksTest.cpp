// The event observer in a program that links the field area: its regions are the field's
// shapes filed by the map point's entity id, and while it exists it is the physics
// contact callback's pair observer.
#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Ai/AiEventLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Fx/ZarnContactPairCallback.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/ZarnRegion.h"

namespace NS_ZARN {
namespace {

MapPointParam Point(tl_int32 entityId, tl_int32 shape, tl_float32 x, tl_float32 radius) {
  MapPointParam p;
  p.name = "point";
  p.shapeKind = shape;
  p.position[0] = x;
  p.hasShape = true;
  p.shape[0] = radius;
  p.shape[1] = radius;
  p.shape[2] = radius;
  p.hasEntity = entityId != -1;
  p.entityId = entityId;
  return p;
}

TEST(EventObserverFieldHooksTest, RegionsAreTheFieldsShapesFiledByEntityId) {
  ZarnEventObserver* observer = CreateZarnEventObserver();
  ASSERT_NE(nullptr, observer);
  MapPointParam sphere = Point(2000100, 2, 10.0f, 1.0f);
  MapPointParam plain = Point(2000101, 0, 0.0f, 1.0f);
  MapPointParam unknown = Point(2000102, 9, 0.0f, 1.0f);
  MapPointParam anonymous = Point(-1, 2, 0.0f, 1.0f);
  EXPECT_TRUE(observer->AddRegion(&sphere, 0));
  EXPECT_FALSE(observer->AddRegion(&sphere, 0)) << "filed already";
  EXPECT_TRUE(observer->AddRegion(&plain, 1));
  EXPECT_FALSE(observer->AddRegion(&unknown, 2));
  EXPECT_FALSE(observer->AddRegion(&anonymous, 3));
  EXPECT_EQ(nullptr, observer->FindRegion(2000101));
  ZarnRegion* region = observer->FindRegion(2000100);
  ASSERT_NE(nullptr, region);
  EXPECT_TRUE(region->IsInside(Vec4{10.5f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(region->IsInside(Vec4{0.0f, 0.0f, 0.0f, 1.0f}));
  observer->RemoveRegion(2000100);
  EXPECT_EQ(nullptr, observer->FindRegion(2000100));
  EXPECT_TRUE(observer->AddRegion(&sphere, 0)) << "a removed id may be filed again";
  DestroyZarnEventObserver(observer);  // frees the region with the observer
}

TEST(EventObserverFieldHooksTest, TheObserverIsTheContactPairObserverWhileItExists) {
  EXPECT_EQ(nullptr, ZarnGetContactPairObserver());
  ZarnEventObserver* observer = CreateZarnEventObserver();
  ASSERT_NE(nullptr, observer);
  ZarnContactPairObserver* pairs = ZarnGetContactPairObserver();
  ASSERT_NE(nullptr, pairs);
  int chr = 0, hit = 0;
  pairs->RegisterContactPair(&chr, &hit);
  ASSERT_EQ(1u, observer->GetContactPairs().size());
  EXPECT_EQ(&chr, observer->GetContactPairs()[0].first);
  EXPECT_EQ(&hit, observer->GetContactPairs()[0].second);
  observer->Update(nullptr, 1.0f / 30);
  EXPECT_TRUE(observer->GetContactPairs().empty()) << "the pairs are the frame's";
  DestroyZarnEventObserver(observer);
  EXPECT_EQ(nullptr, ZarnGetContactPairObserver());
}

// The AI's event side is the field's event manager while it exists: the regions of its
// observer by entity id, the flag store; without the manager nothing answers.
TEST(EventObserverFieldHooksTest, TheAisEventLinksAreTheEventManagersWhileItExists) {
  AiEventLinks* base = &GetAiEventLinks();
  const Vec4 inside{10.5f, 0.0f, 0.0f, 1.0f};
  ASSERT_NE(nullptr, ZarnEventFlagManImp::Create());
  GetFieldAreaLinks().CreateEventMan(false);
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  ASSERT_NE(nullptr, man);
  EXPECT_NE(base, &GetAiEventLinks());
  ZarnEventObserver* observer = CreateZarnEventObserver();
  ASSERT_NE(nullptr, observer);
  man->observer = observer;
  MapPointParam sphere = Point(2000100, 2, 10.0f, 1.0f);
  ASSERT_TRUE(observer->AddRegion(&sphere, 0));
  AiEventLinks& links = GetAiEventLinks();
  EXPECT_TRUE(links.IsPointInEventRegion(2000100, inside));
  EXPECT_FALSE(links.IsPointInEventRegion(2000100, Vec4{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(links.IsPointInEventRegion(2000101, inside));
  links.SetEventFlag(1111, true);
  EXPECT_TRUE(links.GetEventFlag(1111));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(1111));
  links.SetEventFlag(1111, false);
  EXPECT_FALSE(links.GetEventFlag(1111));
  links.EventLuaCall(54, 1120, 0, 0);  // no proxy: nothing runs
  man->observer = nullptr;
  DestroyZarnEventObserver(observer);
  GetFieldAreaLinks().DestroyEventMan();
  EXPECT_EQ(nullptr, ZarnEventMan::GetInstance());
  EXPECT_EQ(base, &GetAiEventLinks());
  EXPECT_FALSE(GetAiEventLinks().IsPointInEventRegion(2000100, inside));
  ZarnEventFlagManImp::Destroy();
}

}  // namespace
}  // namespace NS_ZARN

// ---- the event conditions' debug shapes in the world's debug drawer

#include "Source/Draw/EzDraw.h"
#include "Source/Event/EventConditionDraw.h"
#include "Source/Field/WorldFeature.h"

namespace NS_ZARN {
namespace {

class ConditionShapeSink : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState& s) override {
    ++lines;
    alpha = s.primaryColor[3];
  }
  void Shape(EzDrawShapeKind kind, const Mtx34&, const EzDrawState&) override { shapes.push_back(kind); }
  void Text(const Vec4&, const tl_float32 (&)[2], const tl_wchar*, const EzDrawState&) override {}
  int lines = 0;
  tl_float32 alpha = 0.0f;
  std::vector<EzDrawShapeKind> shapes;
};

// A condition's shape is a sphere with the arrow and the fan's lines in the condition
// colour; a region chosen by its switches is drawn highlighted; without a drawer nothing.
TEST(EventObserverFieldHooksTest, TheConditionShapesGoToTheWorldsDebugDrawer) {
  const EventConditionDrawHooks* hooks = GetEventConditionDrawHooks();
  ASSERT_NE(nullptr, hooks);
  const Vec4 point = {1, 0, 2, 1}, front = {0, 0, 1, 0};
  hooks->shape(point, front, 2.0f, 45.0f, kEventConditionFanSegments, kEventConditionDrawColour);  // no drawer
  EzDraw ez(nullptr, 0, 16384);
  SetWorldDebugEzDraw(&ez);
  ez.FlipBuffers();
  hooks->shape(point, front, 2.0f, 45.0f, kEventConditionFanSegments, kEventConditionDrawColour);
  ConditionShapeSink sink;
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(1u, sink.shapes.size());
  EXPECT_EQ(kEzDrawSphere, sink.shapes[0]);
  EXPECT_GT(sink.lines, kEventConditionFanSegments);  // the arrow and both sides of the fan
  EXPECT_EQ(0.7f, sink.alpha);
  // A region's switches.
  ZarnEventObserver* observer = CreateZarnEventObserver();
  MapPointParam sphere = Point(2000100, 2, 10.0f, 1.0f);
  ASSERT_TRUE(observer->AddRegion(&sphere, 0));
  ZarnRegion* region = observer->FindRegion(2000100);
  ASSERT_NE(nullptr, region);
  EXPECT_FALSE(hooks->regionShown(region));
  region->SetShow(true);
  EXPECT_TRUE(hooks->regionShown(region));
  region->SetShow(false);
  region->SetHighlight(true);
  EXPECT_TRUE(hooks->regionShown(region));
  const tl_int32 draws = region->GetDrawCount();
  hooks->drawRegion(region);
  EXPECT_EQ(draws + 1, region->GetDrawCount());
  SetWorldDebugEzDraw(nullptr);
  DestroyZarnEventObserver(observer);
}

}  // namespace
}  // namespace NS_ZARN

/*
 * Builds projects in memory, saves them and loads them back through the XML and the binary
 * archive, and compares the results. MakeSample gives the common object graph, and Describe turns
 * a project into text in which pointers become list positions, so that two separate graphs can be
 * compared. Subclasses that override the output _Serialize write older or wrong record layouts,
 * which the model's own classes then read. Further tests cover creation by registered name and the
 * packing of events into records. The fixture counts heap blocks when it is constructed, so a test
 * has to delete what it made before it calls ExpectNoLeak.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ApplicationLibrary/VaRerez/Loader/tests/ProjectTestSupport.h"

namespace projecttest {

namespace {

// Make, the code buffers, the containers and the block count of the fixture use this one heap, so
// a block lost by one of them shows up in ExpectNoLeak.
TLKR::TLAllocator* Heap() { return TLGetDefaultHeap(); }

// Allocates from the heap and constructs in place, so the result must go back through TLDelete,
// called directly or by the owner it is handed to, and not through plain delete.
template <class T>
T* Make() {
  void* memory = TLAllocate(sizeof(T), alignof(T), Heap());
  // The test has to be a constexpr one: the branch not taken is then not instantiated, and types
  // without an allocator constructor, such as VaRerezKillChildEvent, still compile.
  if constexpr (std::is_constructible_v<T, TLKR::TLAllocator*>) {
    return new (memory) T(Heap());
  } else {
    return new (memory) T();
  }
}

// Returns void because a fatal assertion needs that; when it fails, only this helper is left and
// the calling test goes on. The vector dies at the end of the call, so the buffer has to hold its
// own copy of the bytes.
void SetCode(VaRerezCodeBuffer& buffer, std::initializer_list<tl_uint8> bytes) {
  const std::vector<tl_uint8> v(bytes);
  ASSERT_TRUE(CopyIntoCodeBuffer(buffer, v.data(), static_cast<tl_uint32>(v.size()), Heap()));
}

// The sample: map 7 with three states and three transitions, events of every kind,
// shared and delayed references, a null map between two maps.
VaRerezProject* MakeSample() {
  VaRerezProject* p = Make<VaRerezProject>();
  // Sixteen different values from -60 to 75, of both signs, so that swapped bytes or a lost sign
  // would change the description.
  for (int i = 0; i < 16; ++i) p->projectKey[i] = static_cast<tl_int8>(i * 9 - 60);
  p->name.assign(u"demo project");
  VaRerezMap* m = Make<VaRerezMap>();
  m->id = 7;
  VaRerezMapState* s[3];
  VaRerezTransition* t[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = Make<VaRerezMapState>();
    s[i]->id = 100 + i;
    m->states.push_back(s[i]);
    t[i] = Make<VaRerezTransition>();
    m->transitions.push_back(t[i]);
    // The transition now stands in two lists. The map's list is the owning one; the state's list
    // only refers to it.
    s[i]->transitions.push_back(t[i]);
  }
  // The second state, not the first, so that a loader which simply took the first one would be
  // noticed.
  m->initialState = s[1];
  t[0]->targetState = s[1];
  // The third transition gets no target here; the failure tests below point it at states that do
  // not belong to this map.
  t[1]->targetState = s[2];
  SetCode(t[0]->condition, {1, 2, 3});
  auto* ext = Make<VaRerezExternalEvent>();
  ext->eventId = 5;
  // The count is one more than the number of arguments: 3 means arguments 0 and 1. Argument 1 is
  // left without code, so an empty argument makes the trip too.
  ext->valueCount = 3;
  SetCode(ext->arguments[0], {0x10, 0x11});
  s[0]->entryEvents.push_back(ext);
  auto* spawn = Make<VaRerezSpawnChildEvent>();
  spawn->childMapId = 9;
  auto* kill = Make<VaRerezKillChildEvent>();
  kill->id = 4;
  s[0]->exitEvents.push_back(spawn);
  s[0]->exitEvents.push_back(kill);
  auto* set = Make<VaRerezRegisterSetEvent>();
  set->registerIndex.code.push_back(1);
  set->value.code.push_back(2);
  set->value.code.push_back(3);
  auto* wide = Make<VaRerezExternalEventT<14>>();
  wide->eventId = 33;
  s[1]->whileEvents.push_back(set);
  s[1]->whileEvents.push_back(wide);
  // A null entry inside an event list has to keep its place when saved and loaded.
  s[1]->whileEvents.push_back(nullptr);
  auto* host = Make<VaRerezTransitionHostEvent>();
  // A reference, not ownership: the host event points at a transition that the map's list owns,
  // and one that comes later in that list than the transition holding the event.
  host->transition = t[2];
  t[0]->passEvents.push_back(host);
  t[0]->passEvents.push_back(Make<VaRerezInternalEvent>());
  t[0]->passEvents.push_back(Make<VaRerezEventImpl>());
  p->maps.push_back(m);
  p->maps.push_back(nullptr);
  VaRerezMap* empty = Make<VaRerezMap>();
  empty->id = 8;
  p->maps.push_back(empty);
  // The caller owns the project; one TLDelete on it destroys the maps and what they own.
  return p;
}

// Gives text such as "[1,2,3]". With size 0 the result is "[]" and the pointer is not read, so it
// may be null.
std::string Code(const tl_uint8* code, tl_uint32 size) {
  std::string text = "[";
  for (tl_uint32 i = 0; i < size; ++i) text += std::to_string(code[i]) + (i + 1 < size ? "," : "");
  return text + "]";
}

// Gives the position of the item, -1 for a null pointer and -2 for a pointer that is not in the
// list, so a missing reference and one that leads outside the map read differently. The search
// comes first: a null item in a list that holds a null gives that entry's position.
template <class V, class T>
int IndexOf(const V& items, const T* item) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == item) return static_cast<int>(i);
  }
  return item ? -2 : -1;
}

// The map is needed to print a host event's transition as a position in the map's list, since an
// address would differ between two graphs.
std::string DescribeEvents(const VaRerezEventVector& events, const VaRerezMap& map) {
  std::string text = "{";
  for (VaRerezEventImpl* e : events) {
    if (!e) {
      text += "null ";
      continue;
    }
    // With the class name and version in the text, an event that comes back as another class fails
    // the comparison even if its fields agree.
    text += std::string(e->GetRuntimeClass()->GetName()) + "/v" + std::to_string(e->GetVersion());
    // Matches the plain external event as well, because it derives from the six form. The wider
    // forms are separate instantiations and do not match.
    if (auto* x = dynamic_cast<VaRerezExternalEventT<6>*>(e)) {
      text += " id " + std::to_string(x->eventId) + " n " + std::to_string(x->valueCount);
      // Written as i + 1 < count and not i < count - 1, because the count is unsigned: at 0 the
      // subtraction would wrap to a huge limit. A count of 3 prints arguments 0 and 1.
      for (tl_uint32 i = 0; i + 1 < x->valueCount; ++i) text += Code(x->arguments[i].code, x->arguments[i].size);
    }
    if (auto* x = dynamic_cast<VaRerezExternalEventT<14>*>(e)) text += " id " + std::to_string(x->eventId);
    if (auto* x = dynamic_cast<VaRerezSpawnChildEvent*>(e)) text += " child " + std::to_string(x->childMapId);
    if (auto* x = dynamic_cast<VaRerezKillChildEvent*>(e)) text += " kill " + std::to_string(x->id);
    if (auto* x = dynamic_cast<VaRerezRegisterSetEvent*>(e)) {
      text += Code(x->registerIndex.code.data(), static_cast<tl_uint32>(x->registerIndex.code.size()));
      text += Code(x->value.code.data(), static_cast<tl_uint32>(x->value.code.size()));
    }
    if (auto* x = dynamic_cast<VaRerezTransitionHostEvent*>(e)) {
      text += " host " + std::to_string(IndexOf(map.transitions, x->transition));
    }
    text += " ";
  }
  return text + "}";
}

// Two projects with the same structure and values give the same text, wherever their objects lie
// in memory. lookupTable and runtimeWord are left out, so a test that cares about them has to
// check them itself.
std::string Describe(const VaRerezProject& p) {
  std::string text = "key";
  for (tl_int8 k : p.projectKey) text += " " + std::to_string(k);
  text += " name ";
  // Narrows each character to one byte, which keeps names in plain ASCII readable; other
  // characters could collide.
  for (const tl_wchar* c = p.name.c_str(); *c; ++c) text.push_back(static_cast<char>(*c));
  for (const VaRerezMap* m : p.maps) {
    if (!m) {
      text += "\nmap null";
      continue;
    }
    // For the first map of the sample this gives "map 7 initial 1".
    text += "\nmap " + std::to_string(m->id) + " initial " + std::to_string(IndexOf(m->states, m->initialState));
    for (const VaRerezMapState* s : m->states) {
      text += "\n state " + std::to_string(s->id) + " transitions";
      for (const VaRerezTransition* t : s->transitions) text += " " + std::to_string(IndexOf(m->transitions, t));
      text += " entry " + DescribeEvents(s->entryEvents, *m) + " exit " + DescribeEvents(s->exitEvents, *m) +
              " while " + DescribeEvents(s->whileEvents, *m);
    }
    for (const VaRerezTransition* t : m->transitions) {
      text += "\n transition to " + std::to_string(IndexOf(m->states, t->targetState)) + " cond " +
              Code(t->condition.code, t->condition.size) + " pass " + DescribeEvents(t->passEvents, *m);
    }
  }
  return text;
}

const tl_int32 kKinds[] = {TLSZ::kTLSerializerXml, TLSZ::kTLSerializerBinary};

}  // namespace

class ProjectModelTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so the count is taken just before the
  // body runs and blocks held from earlier do not matter.
  ProjectModelTest() : blocks_(Heap()->CountBlocksInUse()) {}
  // Nothing a run made is left behind.
  void ExpectNoLeak() { EXPECT_EQ(blocks_, Heap()->CountBlocksInUse()); }

 private:
  tl_uint32 blocks_;
};

TEST_F(ProjectModelTest, TheClassesConstructByName) {
  const char16_t* names[] = {
      u"VaRerezProject", u"VaRerezExternalEvent", u"VaRerezExternalEventT<ES_EVENT_PARAM_NUM_6>",
      u"VaRerezExternalEventT<ES_EVENT_PARAM_NUM_14>", u"VaRerezExternalEventT<ES_EVENT_PARAM_NUM_22>",
      u"VaRerezExternalEventT<ES_EVENT_PARAM_NUM_30>", u"VaRerezKillChildEvent", u"VaRerezRegisterSetEvent",
      u"VaRerezSpawnChildEvent", u"VaRerezMap", u"VaRerezEvaluator", u"VaRerezEventImpl", u"VaRerezTransition",
      u"VaRerezTransitionHostEvent", u"VaRerezInternalEvent", u"VaRerezMapState",
      u"VaRerez::detail::VaRerezCondition"};
  for (const char16_t* name : names) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
    // The message gives the length of the name, as a number prints in a narrow stream where 16-bit
    // text does not.
    ASSERT_NE(nullptr, c) << std::u16string(name).size();
    EXPECT_EQ(std::u16string(name), std::u16string(c->GetWideName()));
    EXPECT_NE(nullptr, c->FindMethodByWideName(u"_Serialize"));
    // Each class is created twice, first without arguments and then with the heap as its single
    // argument, to reach both registered constructors.
    for (bool withAllocator : {false, true}) {
      TLRF::TLRuntimeConstructionContext context(Heap(), false);
      if (withAllocator) context.SetArgument(0, Heap());
      TLRF::TLObjectRef ref;
      c->CreateInstance(ref, &context);
      // Works out from the name which classes have an allocator constructor: "Child" rules out the
      // spawn and kill events, "Host" the transition host event, and the two full comparisons the
      // remaining ones. A class that gains or loses that constructor in the registration needs a
      // change here.
      const bool takesAllocator = std::u16string(name).find(u"Child") == std::u16string::npos &&
                                  std::u16string(name) != u"VaRerezEventImpl" &&
                                  std::u16string(name).find(u"Host") == std::u16string::npos &&
                                  std::u16string(name) != u"VaRerezInternalEvent";
      if (withAllocator && !takesAllocator) {
        // An argument that fits no constructor must leave the reference empty; falling back to the
        // constructor without arguments would be wrong.
        EXPECT_TRUE(ref.IsEmpty()) << "no allocator constructor";
        continue;
      }
      ASSERT_FALSE(ref.IsEmpty());
      EXPECT_EQ(c, ref.runtimeClass);
      // The instance goes back to the heap it was made from, and the reference must be cleared so
      // that it cannot be used again.
      c->DestroyInstance(ref, Heap());
      EXPECT_EQ(nullptr, ref.object);
    }
  }
  // "_Serialize" takes exactly an archive and a version.
  {
    VaRerezMap map(Heap());
    TLRF::TLRuntimeClass* c = VaRerezMap::GetRuntimeClassStatic();
    // The reference borrows the map on the stack and must not be used to destroy it.
    TLRF::TLObjectRef target;
    target.runtimeClass = c;
    target.object = &map;
    TLRF::TLClassMethodRecord* method = c->FindMethodByWideName(u"_Serialize");
    // Here the version stands in slot 0, where the archive belongs, and nothing is in slot 1.
    TLRF::TLMethodInvokeContext versionOnly(target, method);
    SetVersionArgument(versionOnly, 0, 2);
    EXPECT_FALSE(method->Resolve(&versionOnly));
    // The slots are filled and the version is in its right place, but the object in slot 0 is a
    // map and not an archive, so neither registered form fits.
    TLRF::TLMethodInvokeContext wrongObject(target, method);
    wrongObject.SetObject(0, c, &map);
    SetVersionArgument(wrongObject, 1, 2);
    EXPECT_FALSE(method->Resolve(&wrongObject));
  }
  // The class chains.
  EXPECT_TRUE(VaRerezExternalEvent::GetRuntimeClassStatic()->IsDerivedFrom(VaRerezEventImpl::GetRuntimeClassStatic()));
  EXPECT_TRUE(VaRerezSpawnChildEvent::GetRuntimeClassStatic()->IsDerivedFrom(
      VaRerezInternalEvent::GetRuntimeClassStatic()));
  // The names share a beginning, yet the two classes are unrelated.
  EXPECT_FALSE(VaRerezMapState::GetRuntimeClassStatic()->IsDerivedFrom(VaRerezMap::GetRuntimeClassStatic()));
  ExpectNoLeak();
}

TEST_F(ProjectModelTest, AProjectRoundTripsThroughBothArchiveKinds) {
  VaRerezProject* original = MakeSample();
  // Taken once before the first save, so both archive kinds are held to the same text.
  const std::string expected = Describe(*original);
  for (tl_int32 kind : kKinds) {
    SCOPED_TRACE(kind);
    const Saved saved = Save(kind, *original);
    ASSERT_TRUE(saved.ok);
    const Loaded loaded = Load(kind, saved.bytes);
    ASSERT_NE(nullptr, loaded.project) << loaded.status;
    EXPECT_EQ(expected, Describe(*loaded.project));
    // Shared and delayed references come back as the same objects.
    VaRerezMap* m = loaded.project->maps[0];
    EXPECT_EQ(m->states[1], m->initialState);
    EXPECT_EQ(m->states[1], m->transitions[0]->targetState);
    EXPECT_EQ(m->transitions[0], m->states[0]->transitions[0]);
    // The sample does not set these two and Describe does not print them, so it is checked here
    // that loading leaves them empty and zero.
    EXPECT_TRUE(m->lookupTable.empty());
    EXPECT_EQ(0u, loaded.project->runtimeWord);
    TLDelete(loaded.project);
  }
  TLDelete(original);
  ExpectNoLeak();
}

namespace {

// Old record forms, written by the model's own classes at an older version.
class ProjectV1 : public VaRerezProject {
 public:
  using VaRerezProject::VaRerezProject;
  // The number and the layout belong together: the reader chooses the layout by the version, so an
  // override of one needs the matching override of the other. The runtime class is not overridden,
  // so the object still reports itself as VaRerezProject.
  tl_uint32 GetVersion() const override { return 1; }
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32) override { WritePointerVector(archive, maps); }
};

class ProjectV2 : public VaRerezProject {
 public:
  using VaRerezProject::VaRerezProject;
  tl_uint32 GetVersion() const override { return 2; }
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32) override {
    WritePointerVector(archive, maps);
    tl_int64 key;
    // Takes the first eight of the sixteen key bytes in memory order; memcpy avoids reading a byte
    // array through an integer pointer. The other eight bytes are not written.
    std::memcpy(&key, projectKey, 8);
    archive.Saver().WriteInt64(key);
  }
};

class MapV1 : public VaRerezMap {
 public:
  using VaRerezMap::VaRerezMap;
  tl_uint32 GetVersion() const override { return 1; }
  // The initial state comes before the list that holds it, and the transition list is not written
  // at all, so a reader has to collect the transitions from the states.
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32) override {
    archive.Saver().WriteUInt32(id);
    WriteOwnedPointer(archive, initialState);
    WritePointerVector(archive, states);
  }
};

class StateV2 : public VaRerezMapState {
 public:
  using VaRerezMapState::VaRerezMapState;
  tl_uint32 GetVersion() const override { return 2; }
  // Ends after the exit events; this layout has no while events, and a loaded state must show an
  // empty list for them.
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32) override {
    archive.Saver().WriteUInt32(id);
    WritePointerVector(archive, transitions);
    WritePointerVector(archive, entryEvents);
    WritePointerVector(archive, exitEvents);
  }
};

// A transition of version 1: the condition as a condition record, then the target as an
// owned pointer, then the pass events.
class TransitionV1 : public VaRerezTransition {
 public:
  using VaRerezTransition::VaRerezTransition;
  tl_uint32 GetVersion() const override { return 1; }
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32) override {
    VaRerezCondition* record = nullptr;
    // Empty code becomes a null record and not a record without bytes, which gives the test a null
    // condition to read.
    if (condition.size) {
      record = Make<VaRerezCondition>();
      for (tl_uint32 i = 0; i < condition.size; ++i) record->evaluator.code.push_back(condition.code[i]);
    }
    WriteOwnedPointer(archive, record);
    WriteOwnedPointer(archive, targetState);
    WritePointerVector(archive, passEvents);
    // The archive knows the record by its address until the save ends: it lives as long
    // as the transition, so that no later record of the same save can take its place.
    TLDelete(written_);
    // The transition owns the record from here on. A further save replaces it, and the destructor
    // frees the last one, so the heap count is level again once the project is gone.
    written_ = record;
  }
  ~TransitionV1() override { TLDelete(written_); }

 private:
  VaRerezCondition* written_ = nullptr;
};

// An external event of version 1: arguments as evaluator records.
class ExternalV1 : public VaRerezExternalEvent {
 public:
  using VaRerezExternalEvent::VaRerezExternalEvent;
  tl_uint32 GetVersion() const override { return 1; }
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32) override {
    archive.Saver().WriteUInt32(eventId);
    archive.Saver().WriteUInt32(valueCount);
    for (tl_uint32 i = 0; i + 1 < valueCount; ++i) {
      // A local is enough because the evaluator is written in place. The condition record above
      // goes out as an owned pointer and therefore has to outlive the save.
      VaRerezEvaluator evaluator(Heap());
      for (tl_uint32 j = 0; j < arguments[i].size; ++j) evaluator.code.push_back(arguments[i].code[j]);
      WriteEmbeddedObject(archive, evaluator);
    }
  }
};

}  // namespace

TEST_F(ProjectModelTest, OlderVersionsReadIntoTodaysModel) {
  for (tl_int32 kind : kKinds) {
    SCOPED_TRACE(kind);
    {
      SCOPED_TRACE("a version 1 project has a zero key and no name");
      ProjectV1 old(Heap());
      // The key and name are filled although this version does not write them: zeros and an empty
      // name after the load then show that nothing of them reached the archive.
      std::memset(old.projectKey, 5, 16);
      old.name.assign(u"lost");
      old.maps.push_back(Make<VaRerezMap>());
      old.maps[0]->id = 3;
      const Loaded loaded = Load(kind, Save(kind, old).bytes);
      ASSERT_NE(nullptr, loaded.project);
      for (tl_int8 k : loaded.project->projectKey) EXPECT_EQ(0, k);
      EXPECT_TRUE(loaded.project->name.empty());
      ASSERT_EQ(1u, loaded.project->maps.size());
      EXPECT_EQ(3u, loaded.project->maps[0]->id);
      TLDelete(loaded.project);
    }
    {
      SCOPED_TRACE("a version 2 project has its 64-bit key in the first eight bytes");
      ProjectV2 old(Heap());
      // Bytes 1 to 16 go in, of which 1 to 8 must come back, followed by eight zeros.
      for (int i = 0; i < 16; ++i) old.projectKey[i] = static_cast<tl_int8>(i + 1);
      const Loaded loaded = Load(kind, Save(kind, old).bytes);
      ASSERT_NE(nullptr, loaded.project);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(i < 8 ? i + 1 : 0, loaded.project->projectKey[i]) << i;
      TLDelete(loaded.project);
    }
    {
      SCOPED_TRACE("a version 1 map rebuilds its transitions A, B, C; old states, transitions and events");
      VaRerezProject project(Heap());
      MapV1* map = Make<MapV1>();
      project.maps.push_back(map);
      VaRerezMapState* s0 = Make<StateV2>();
      VaRerezMapState* s1 = Make<StateV2>();
      VaRerezMapState* s2 = Make<StateV2>();
      VaRerezTransition* a = Make<TransitionV1>();
      VaRerezTransition* b = Make<TransitionV1>();
      VaRerezTransition* c = Make<TransitionV1>();
      SetCode(a->condition, {7, 7});
      SetCode(c->condition, {9});
      a->targetState = s1;
      b->targetState = s2;
      // The first state leaves by A and B, the second by none, the third by C. Walking the states
      // in order therefore gives A, B, C.
      s0->transitions.push_back(a);
      s0->transitions.push_back(b);
      s2->transitions.push_back(c);
      map->states.push_back(s0);
      map->states.push_back(s1);
      map->states.push_back(s2);
      // The map owns the transitions (a version 1 map does not write its list).
      map->transitions.push_back(c);
      // Added as C, A, B on purpose: if the loaded order came from this list and not from the
      // states, the checks below would fail.
      map->transitions.push_back(a);
      map->transitions.push_back(b);
      ExternalV1* event = Make<ExternalV1>();
      event->eventId = 12;
      // Two arguments, of which only the first has code; the second is written as an evaluator
      // without bytes.
      event->valueCount = 3;
      SetCode(event->arguments[0], {4, 5});
      s1->entryEvents.push_back(event);
      const Loaded loaded = Load(kind, Save(kind, project).bytes);
      ASSERT_NE(nullptr, loaded.project) << loaded.status;
      const VaRerezMap* m = loaded.project->maps[0];
      ASSERT_EQ(3u, m->transitions.size());
      // The rebuilt list must hold the very objects the states refer to, not copies of them.
      EXPECT_EQ(m->states[0]->transitions[0], m->transitions[0]);
      EXPECT_EQ(m->states[0]->transitions[1], m->transitions[1]);
      EXPECT_EQ(m->states[2]->transitions[0], m->transitions[2]);
      EXPECT_EQ("[7,7]", Code(m->transitions[0]->condition.code, m->transitions[0]->condition.size));
      EXPECT_EQ(nullptr, m->transitions[1]->condition.code) << "a null condition record";
      EXPECT_EQ("[9]", Code(m->transitions[2]->condition.code, m->transitions[2]->condition.size));
      EXPECT_EQ(m->states[1], m->transitions[0]->targetState);
      EXPECT_EQ(m->states[2], m->transitions[1]->targetState);
      for (const VaRerezMapState* s : m->states) EXPECT_TRUE(s->whileEvents.empty());
      const auto* loadedEvent = dynamic_cast<VaRerezExternalEvent*>(m->states[1]->entryEvents[0]);
      ASSERT_NE(nullptr, loadedEvent);
      EXPECT_EQ("[4,5]", Code(loadedEvent->arguments[0].code, loadedEvent->arguments[0].size));
      // An evaluator without bytes turns into a null code pointer, like the null condition record
      // above.
      EXPECT_EQ(nullptr, loadedEvent->arguments[1].code);
      TLDelete(loaded.project);
    }
  }
  ExpectNoLeak();
}

namespace {

// A project whose map list holds a state: a class that is not a map.
class ForeignMapsProject : public VaRerezProject {
 public:
  using VaRerezProject::VaRerezProject;
  void _Serialize(TLSZ::TLOArchive& archive, tl_uint32) override {
    // Puts states where the maps belong. The rest of the record keeps the present layout and
    // version, so that the foreign class is the one thing wrong with it.
    WritePointerVector(archive, states);
    archive.Saver().BeginSized(u"array", 16);
    for (int i = 0; i < 16; ++i) {
      // Only the first of the sixteen elements carries a name; for the others it has to be
      // suppressed before each write.
      if (i) archive.Saver().SuppressNextName();
      archive.Saver().WriteInt8(0);
    }
    archive.Saver().EndNamedElement(u"array");
    archive.Saver().WriteNamedWString(u"TLString", u"");
    archive.Saver().EndNamedElement(u"TLString");
  }
  VaRerezStateVector states{Heap()};
};

}  // namespace

TEST_F(ProjectModelTest, BadArchivesFailCleanly) {
  for (tl_int32 kind : kKinds) {
    SCOPED_TRACE(kind);
    {
      SCOPED_TRACE("an owned pointer naming a foreign class");
      ForeignMapsProject project(Heap());
      project.states.push_back(Make<VaRerezMapState>());
      const Loaded loaded = Load(kind, Save(kind, project).bytes);
      EXPECT_EQ(nullptr, loaded.project);
      EXPECT_EQ(TLSZ::kTLSerializeReadError, loaded.status);
      // The project frees its maps but knows nothing of this extra list, so the state is deleted
      // by hand and its pointer then dropped.
      TLDelete(project.states[0]);
      project.states.clear();
    }
    {
      SCOPED_TRACE("a target outside the map");
      VaRerezProject* project = MakeSample();
      VaRerezMap* other = Make<VaRerezMap>();
      VaRerezMapState* stray = Make<VaRerezMapState>();
      // The stray state has an owner, the added map, so the reference can be resolved; the load
      // must fail because a transition may only lead to a state of its own map.
      other->states.push_back(stray);
      project->maps.push_back(other);
      project->maps[0]->transitions[2]->targetState = stray;
      const Loaded loaded = Load(kind, Save(kind, *project).bytes);
      EXPECT_EQ(nullptr, loaded.project);
      TLDelete(project);
    }
    {
      SCOPED_TRACE("a delayed target that no one owns");
      VaRerezProject* project = MakeSample();
      // Put in no list, so the archive holds a reference to it but no owner's record. Deleting the
      // project does not reach it, which is why it is freed separately below.
      VaRerezMapState* loose = Make<VaRerezMapState>();
      project->maps[0]->transitions[2]->targetState = loose;
      const Loaded loaded = Load(kind, Save(kind, *project).bytes);
      EXPECT_EQ(nullptr, loaded.project);
      TLDelete(project);
      TLDelete(loose);
    }
    {
      SCOPED_TRACE("a state owned by two maps");
      VaRerezProject* project = MakeSample();
      VaRerezMap* other = Make<VaRerezMap>();
      other->states.push_back(project->maps[0]->states[0]);
      project->maps.push_back(other);
      const Loaded loaded = Load(kind, Save(kind, *project).bytes);
      EXPECT_EQ(nullptr, loaded.project);
      // The borrowed state must leave this list before the project is deleted, or both maps would
      // destroy it.
      other->states.clear();
      TLDelete(project);
    }
    {
      SCOPED_TRACE("an external event with more arguments than it holds");
      VaRerezProject* project = MakeSample();
      // The plain cast relies on MakeSample putting a VaRerezExternalEvent first among the entry
      // events of the first state.
      auto* ext = static_cast<VaRerezExternalEvent*>(project->maps[0]->states[0]->entryEvents[0]);
      // By the one-more rule 8 stands for seven arguments, one too many for the six form.
      ext->valueCount = 8;
      const Saved saved = Save(kind, *project);
      // Put back once the bytes exist, so that the project is destroyed with the count it was
      // built with.
      ext->valueCount = 3;
      const Loaded loaded = Load(kind, saved.bytes);
      EXPECT_EQ(nullptr, loaded.project);
      EXPECT_EQ(TLSZ::kTLSerializeReadError, loaded.status);
      TLDelete(project);
    }
  }
  ExpectNoLeak();
}

TEST_F(ProjectModelTest, TruncatedArchivesFailWithoutLeaks) {
  VaRerezProject* project = MakeSample();
  for (tl_int32 kind : kKinds) {
    SCOPED_TRACE(kind);
    const Saved saved = Save(kind, *project);
    ASSERT_TRUE(saved.ok);
    // The XML document's closing tags follow the project: cuts inside the project.
    size_t end = saved.bytes.size();
    if (kind == TLSZ::kTLSerializerXml) {
      // The bytes of "</doc" in 16-bit little-endian characters, as the search runs over raw
      // bytes. If they were not found, end would equal the size and the assertion below would stop
      // the test.
      const std::vector<tl_uint8> closing = {'<', 0, '/', 0, 'd', 0, 'o', 0, 'c', 0};
      end = static_cast<size_t>(
          std::search(saved.bytes.begin(), saved.bytes.end(), closing.begin(), closing.end()) - saved.bytes.begin());
      ASSERT_LT(end, saved.bytes.size());
    }
    // The binary form is cut at each length, while the longer XML text is sampled. The step is
    // odd, so cuts also fall between the two bytes of a character.
    const size_t step = kind == TLSZ::kTLSerializerXml ? 37 : 1;
    // Starts with an empty archive and stops short of end, so the whole project is never offered.
    for (size_t n = 0; n < end; n += step) {
      const std::vector<tl_uint8> cut(saved.bytes.begin(), saved.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      const Loaded loaded = Load(kind, cut);
      EXPECT_EQ(nullptr, loaded.project) << n;
      // Expected to delete null; if a cut did load, this keeps it from also showing up as a leak.
      TLDelete(loaded.project);
    }
  }
  TLDelete(project);
  ExpectNoLeak();
}

TEST_F(ProjectModelTest, EventsFlattenIntoRecords) {
  alignas(4) tl_uint8 block[256];
  // A filler other than zero, so that a field Build fails to write does not pass for an empty one.
  std::memset(block, 0xCD, sizeof block);
  // Measures and builds from the same start and returns the bytes used after it. The record lies
  // at offset 0 and the calls below start at 16, so argument data lands behind it.
  const auto run = [&](const VaRerezEventImpl& event, tl_uint32 start) {
    tl_uint32 measured = start;
    event.Measure(measured);
    VaRerez::VaRerezEventRecord record(block, 0);
    tl_uint32 cursor = start;
    EXPECT_TRUE(event.Build(cursor, record));
    EXPECT_EQ(measured, cursor) << "measure and build advance alike";
    return cursor - start;
  };
  VaRerezExternalEvent ext(Heap());
  ext.eventId = 40;
  ext.valueCount = 4;
  SetCode(ext.arguments[0], {1, 2, 3});
  SetCode(ext.arguments[2], {4});
  // Count 4 means three arguments. Each takes an 8-byte entry, the empty one included, and the
  // code adds 3 and 1 bytes: 28 in all, so the cursor moves from 16 to 44.
  EXPECT_EQ(3u * 8 + 3 + 1, run(ext, 16));
  // A view of the block, not a copy: each further run overwrites offset 0, and the same variable
  // then shows the newest event.
  VaRerez::VaRerezEventRecord record(block, 0);
  EXPECT_EQ(VaRerez::kVaRerezEventExternal, record.GetKind());
  EXPECT_EQ(40, record.GetId());
  ASSERT_EQ(3u, record.GetArgCount());
  EXPECT_EQ(3u, record.GetArg(0).GetSize());
  EXPECT_EQ(2, record.GetArg(0).GetCode()[1]);
  EXPECT_EQ(0u, record.GetArg(1).GetSize()) << "an empty argument is (none, 0)";
  EXPECT_EQ(nullptr, record.GetArg(1).GetCode());
  EXPECT_EQ(4, record.GetArg(2).GetCode()[0]);

  VaRerezExternalEvent bare(Heap());
  // The lowest count that still follows the one-more rule: no arguments, so neither entries nor
  // code are added.
  bare.valueCount = 1;
  EXPECT_EQ(0u, run(bare, 16));
  EXPECT_EQ(0u, record.GetArgCount());

  VaRerezRegisterSetEvent set(Heap());
  // Register index and value are stored as two arguments even without code, which gives 2 * 8
  // bytes.
  EXPECT_EQ(16u, run(set, 16)) << "two empty entries";
  EXPECT_EQ(VaRerez::kVaRerezEventRegisterSet, record.GetKind());
  EXPECT_EQ(2u, record.GetArgCount());
  EXPECT_EQ(0u, record.GetArg(0).GetSize());

  VaRerezSpawnChildEvent spawn;
  spawn.childMapId = 6;
  // The child map id fits in the record itself, so no bytes follow it.
  EXPECT_EQ(0u, run(spawn, 16));
  EXPECT_EQ(VaRerez::kVaRerezEventSpawnChild, record.GetKind());
  EXPECT_EQ(6, record.GetId());
  VaRerezKillChildEvent kill;
  kill.id = 2;
  run(kill, 16);
  EXPECT_EQ(VaRerez::kVaRerezEventKillChild, record.GetKind());
  EXPECT_EQ(2, record.GetId());
}

}  // namespace projecttest


// The event files: the formats read through their views, the capsules and the event-file
// resource manager, the instances with their list, the wait synchronisation between two
// peers on a loopback session, and the condition groups. Files are written with the
// project's assembler; a test-only bank (7000) gives the instances something to run.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EmevdInstructions.h"
#include "Source/Event/EmevdMan.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventResManImp.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "tools/emevdasm/EmevdAssembler.h"

namespace eventtest {
namespace {

using namespace NS_ZARN;

// EXPECT_TRUE is used because a function that returns a value can't hold a fatal ASSERT. A text
// that does not assemble fails the test with the assembler's message, but the caller still gets
// the bytes of whatever the description holds by then.
std::vector<tl_uint8> Assemble(const std::string& text) {
  gwtools::EmevdFileDesc file;
  std::string error;
  EXPECT_TRUE(gwtools::AssembleEmevd(text, &file, &error)) << error;
  return gwtools::WriteEmevd(file);
}

// Owns one reference to the parsed data and gives it back in the destructor. Copying is deleted
// because two holders of one pointer would release that reference twice.
struct DataHolder {
  explicit DataHolder(const std::vector<tl_uint8>& bytes)
      : data(EmevdData::Parse(bytes.data(), static_cast<tl_uint32>(bytes.size()))) {}
  // The vector that Assemble returns is a temporary and is gone once the delegated constructor has
  // finished. Tests read the bytes through `data` long after that, so the parsed data must not
  // point into the caller's buffer.
  explicit DataHolder(const std::string& text) : DataHolder(Assemble(text)) {}
  ~DataHolder() { EmevdData::Release(data); }
  DataHolder(const DataHolder&) = delete;
  DataHolder& operator=(const DataHolder&) = delete;
  EmevdData* data;
};

// ---- the test bank 7000: what instances did, and conditions they wait on

struct Probe {
  // One log for all instances of a test, in the order in which their rows ran. Tests compare it
  // whole, so an instruction that runs once too often or in the wrong frame shows up as an extra
  // or misplaced entry.
  std::vector<std::string> log;  // "<event>:<row>"
  std::map<int, bool> switches;  // the values that conditions of row 3 read
  std::vector<tl_int32> entities;
  std::vector<tl_uint16> masks;
  // Holds copies of the parameter blocks, since the instance that ran row 4 may already have ended
  // and left its list when the test looks.
  std::vector<std::vector<tl_uint8>> params;
};
// Instruction rows are plain functions without a context argument, so they reach the running
// test's probe through this pointer. It is null outside SetUp..TearDown, and the code that uses it
// tests for that first.
Probe* g_probe = nullptr;

// Stores the number of a switch, not its value, so each update sees what the test has set since
// the last one. A test can therefore release a waiting instance between two frames by changing the
// map.
class SwitchCondition : public EventCondition {
 public:
  explicit SwitchCondition(int which) : which_(which) {}
  void Update(tl_float32, ZarnEventIns*) override {
    ++updates;
    // operator[] adds an absent switch with the value false, so a condition on a switch that no
    // test has set simply does not hold.
    SetResult(g_probe && g_probe->switches[which_]);
  }
  int updates = 0;

 private:
  int which_;
};

void Log(ZarnEmkEventIns& ins, int row) {
  if (g_probe) g_probe->log.push_back(std::to_string(ins.GetEventId()) + ":" + std::to_string(row));
}
// 0: logs; 1: logs and yields the frame; 2: restarts its own instance; 3 (i8 group,
// u8 switch): files a condition on the switch; 4: records the entity 10000 stands for and
// the latched mask.
void Row0(ZarnEmkEventIns& ins, const tl_uint8*, tl_uint32) { Log(ins, 0); }
void Row1(ZarnEmkEventIns& ins, const tl_uint8*, tl_uint32) {
  Log(ins, 1);
  // Clearing the continue mark stops the instance for this frame, after the log entry is made.
  // Three of these in a row therefore log one entry per update, not three in the first.
  ins.SetContinue(false);
}
void Row2(ZarnEmkEventIns& ins, const tl_uint8*, tl_uint32) {
  Log(ins, 2);
  // The argument true asks for a restart instead of a plain end: the instance stays in the list
  // with its counter at 0 and takes up work again in the next frame.
  ins.End(true);
}
// The group byte is read as signed, so FF means group -1. For example raw=0101 files switch 1 in
// group 1, and raw=0000 files switch 0 in the main group, which makes the instance wait. With
// fewer than two bytes nothing is filed.
void Row3(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32 size) {
  if (size < 2) return;
  ins.AddTestedCondition(static_cast<tl_int8>(args[0]), new SwitchCondition(args[1]));
}
// The three lists grow together, one entry per run, so index n in each of them belongs to the same
// run. The entity 10000 is resolved at the moment of the run, which is what the synchronisation
// tests look at after a message has changed it.
void Row4(ZarnEmkEventIns& ins, const tl_uint8*, tl_uint32) {
  if (!g_probe) return;
  g_probe->entities.push_back(ins.ResolveEntity(10000));
  g_probe->masks.push_back(ins.GetLatchedMask());
  g_probe->params.push_back(ins.GetParameters());
}
// Rows are paired with their numbers here, and the count passed to RegisterEmevdBank must follow
// the length of this table. Scripts in the tests also use 7000[9]; no such row exists, so it
// serves as an instruction that does nothing.
const EmevdInstructionRow kTestBank[] = {{0, &Row0}, {1, &Row1}, {2, &Row2}, {3, &Row3}, {4, &Row4}};

class EventFilesTest : public ::testing::Test {
 protected:
  // Derived fixtures that override this must call it first, and call TearDown last; otherwise
  // their scripts run without the bank or the rows find no probe.
  void SetUp() override {
    g_probe = &probe;
    RegisterEmevdBank(7000, kTestBank, 5);
  }
  void TearDown() override {
    // The registration is global and outlives the fixture object, so the bank is taken out again
    // with a null table and a count of 0 before the next test starts.
    RegisterEmevdBank(7000, nullptr, 0);
    g_probe = nullptr;
  }
  Probe probe;
};

// A condition with a constant answer. When given an order vector it appends its tag on every
// update, the one made at filing included, so a test that checks update order has to clear the
// vector after filing.
class FixedCondition : public EventCondition {
 public:
  FixedCondition(bool value, std::vector<int>* order = nullptr, int tag = 0) : value_(value), order_(order), tag_(tag) {}
  void Update(tl_float32, ZarnEventIns*) override {
    ++updates;
    if (order_) order_->push_back(tag_);
    SetResult(value_);
  }
  int updates = 0;

 private:
  bool value_;
  std::vector<int>* order_;
  int tag_;
};

// ---- formats

TEST_F(EventFilesTest, TheIndexSortsUnsignedIdsAndFindsEveryEvent) {
  // The events stand in the order 5, 4294967295, 3, so the index has to sort them itself. A signed
  // comparison would take 4294967295 for -1 and put it first. The size is the 80-byte header plus
  // three event records of 28 bytes: 80 + 84 = 164.
  const std::vector<tl_uint8> bytes = Assemble("event 5\nevent 4294967295\nevent 3\n");
  ASSERT_EQ(164u, bytes.size());
  DataHolder file(bytes);
  ASSERT_TRUE(file.data->GetView().IsValid());
  const std::vector<EmevdIndexEntry>& index = file.data->GetIndex();
  ASSERT_EQ(3u, index.size());
  EXPECT_EQ(3u, index[0].id);
  EXPECT_EQ(5u, index[1].id);
  EXPECT_EQ(4294967295u, index[2].id);
  for (tl_uint32 id : {3u, 5u, 4294967295u}) {
    EmevdEvent event;
    ASSERT_TRUE(file.data->FindEvent(id, &event)) << id;
    EXPECT_EQ(id, event.id);
  }
  EmevdEvent none;
  // Id 4 falls between the entries 3 and 5, so a search that returned the nearest entry instead of
  // an equal one would be caught here.
  EXPECT_FALSE(file.data->FindEvent(4, &none));
}

TEST_F(EventFilesTest, ParameterRecordsOverwriteInFileOrderAndStayInsideBothBuffers) {
  // Instruction 1 carries bytes 00..0F; the block is A0..AF.
  const std::string raw = "000102030405060708090a0b0c0d0e0f";
  // Each record reads: instruction, target offset, source offset, length. The first puts A0..A3 at
  // bytes 4..7, the second puts A8 A9 over bytes 6..7, which leaves A0 A1 A8 A9. The third would
  // end at 14 + 4 = 18 in a 16-byte argument buffer, the fourth at 15 + 2 = 17 in a 16-byte block,
  // so neither writes even a part.
  DataHolder file("event 7\n7000[0]\n7000[0] raw=" + raw +
                  "\nparam 1 4 0 4\nparam 1 6 8 2\nparam 1 14 0 4\nparam 1 0 15 2\n");
  EmevdEvent event;
  ASSERT_TRUE(file.data->FindEvent(7, &event));
  EmevdInstruction instruction;
  ASSERT_TRUE(file.data->GetView().GetInstruction(event, 1, &instruction));
  std::vector<tl_uint8> block(16);
  for (int i = 0; i < 16; ++i) block[static_cast<size_t>(i)] = static_cast<tl_uint8>(0xA0 + i);
  std::vector<tl_uint8> out;
  SubstituteEmevdParameters(file.data->GetView(), event, 1, instruction, block.data(), 16, &out);
  // Records 3 and 4 leave the argument buffer and the block: skipped.
  EXPECT_EQ((std::vector<tl_uint8>{0, 1, 2, 3, 0xA0, 0xA1, 0xA8, 0xA9, 8, 9, 10, 11, 12, 13, 14, 15}), out);
  // Instruction 0 has no record: an unchanged (empty) copy.
  ASSERT_TRUE(file.data->GetView().GetInstruction(event, 0, &instruction));
  // `out` still holds the 16 bytes of the call before. Finding it empty afterwards shows that the
  // function replaces the content and does not append to it.
  SubstituteEmevdParameters(file.data->GetView(), event, 0, instruction, block.data(), 16, &out);
  EXPECT_TRUE(out.empty());
}

TEST_F(EventFilesTest, AnInstanceWithABlockReadsItsOwnCopyEvenWithoutARecord) {
  DataHolder file("event 7\n7000[9] raw=01020304\n");
  EmkEventInsList list;
  const tl_uint8 block[4] = {9, 9, 9, 9};
  // The slots differ for a reason: a second call with slot 0 would return the first instance,
  // while slot -1 makes a new one. The block holds only nines, but no parameter record refers to
  // it, so the arguments must still read 01 02 03 04.
  ZarnEmkEventIns* withBlock = list.CreateInstanceById(file.data, 7, false, 0, block, 4, 0);
  ZarnEmkEventIns* without = list.CreateInstanceById(file.data, 7, false, -1, nullptr, 0, 0);
  ASSERT_TRUE(withBlock && without);
  tl_uint32 a = 0, b = 0;
  const tl_uint8* copy = withBlock->GetArguments(&a);
  const tl_uint8* inPlace = without->GetArguments(&b);
  ASSERT_EQ(4u, a);
  ASSERT_EQ(4u, b);
  EXPECT_EQ(0, std::memcmp(copy, inPlace, 4));
  // Equal content at different addresses: with a block the arguments live in the instance's own
  // buffer, and without one they are read directly from the script's bytes, as the range test
  // below confirms.
  EXPECT_NE(copy, inPlace);
  EXPECT_TRUE(inPlace >= file.data->GetBytes() && inPlace + 4 <= file.data->GetBytes() + file.data->GetByteSize());
}

// Takes the vector by value, so the caller's bytes stay as they were and calls can be nested to
// change two words. The value is written with its lowest byte first: 0x7FFFFFF0 becomes F0 FF FF
// 7F. `at + 4` must not pass the end of the vector.
std::vector<tl_uint8> Patched(std::vector<tl_uint8> bytes, size_t at, tl_uint32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<tl_uint8>(value >> (8 * i));
  return bytes;
}

TEST_F(EventFilesTest, AFileThatDoesNotHoldTogetherLoadsAsNoEvents) {
  const std::vector<tl_uint8> good =
      Assemble("link other\nevent 1\n7000[9] raw=01020304\n7000[9]\nparam 0 0 0 4\n");
  // The unpatched bytes must pass first; only then does a refusal below come from the one word
  // that a case changes.
  ASSERT_TRUE(EmevdView::Check(good.data(), static_cast<tl_uint32>(good.size()), nullptr));
  tl_uint32 linkTable = 0, strings = 0;
  EventFileRead32(good.data(), static_cast<tl_uint32>(good.size()), 0x3C, &linkTable);
  EventFileRead32(good.data(), static_cast<tl_uint32>(good.size()), 0x4C, &strings);
  // With a single event its record starts at 80 and the first instruction record at 80 + 28 = 108.
  // The event has two instructions, so a count of 3 runs past the table. The case with count 1 and
  // offset 4 would fit by length alone; it is refused because 4 is not the start of a record.
  const struct {
    const char* what;
    std::vector<tl_uint8> bytes;
  } kCases[] = {
      {"size word", Patched(good, 0x0C, static_cast<tl_uint32>(good.size() + 1))},
      {"event count", Patched(good, 0x10, 1000)},
      {"event table", Patched(good, 0x14, 0xFFFFFF00u)},
      {"instruction range", Patched(good, 80 + 4, 3)},
      {"instruction offset inside a record", Patched(Patched(good, 80 + 4, 1), 80 + 8, 4)},
      {"negative count", Patched(good, 80 + 4, 0xFFFFFFFFu)},
      {"parameter range", Patched(good, 80 + 12, 100)},
      {"argument offset", Patched(good, 80 + 28 + 12, 0x7FFFFFF0u)},
      {"argument length", Patched(good, 80 + 28 + 8, 4096)},
      {"no argument block", Patched(good, 0x44, 0xFFFFFFFFu)},
      {"link name", Patched(good, linkTable, static_cast<tl_uint32>(good.size()))},
      {"header only", std::vector<tl_uint8>(good.begin(), good.begin() + 40)},
  };
  // A refused file still gives a data object that can be queried and keeps its byte count. It just
  // has no index and finds no event, so callers need no separate path for a damaged script.
  for (const auto& c : kCases) {
    DataHolder file(c.bytes);
    EXPECT_FALSE(file.data->GetView().IsValid()) << c.what;
    EXPECT_TRUE(file.data->GetIndex().empty()) << c.what;
    EmevdEvent event;
    EXPECT_FALSE(file.data->FindEvent(1, &event)) << c.what;
    EXPECT_EQ(c.bytes.size(), file.data->GetByteSize()) << c.what;
  }
  (void)strings;
}

TEST_F(EventFilesTest, NamesAndDefinitionsLabelEventsAndInstructionsAndDamageOnlyLosesNames) {
  gwtools::EmevdFileDesc desc;
  std::string error;
  ASSERT_TRUE(gwtools::AssembleEmevd("layername 1 \"Room\" 2 \"North\"\nevent 11000 name=\"Door\"\n", &desc, &error));
  // The names come from the same description as a script would, while the definitions are built
  // from the assembler's own row table. The category and instruction names expected below
  // therefore change when that table does.
  const std::vector<tl_uint8> names = gwtools::WriteEmeld(desc);
  const std::vector<tl_uint8> defs = gwtools::WriteEmedf(gwtools::EmevdRowDefinitions());
  ASSERT_TRUE(EmeldView::Check(names.data(), static_cast<tl_uint32>(names.size())));
  ASSERT_TRUE(EmedfView::Check(defs.data(), static_cast<tl_uint32>(defs.size())));
  EmeldView eld(names.data(), static_cast<tl_uint32>(names.size()));
  EmedfView edf(defs.data(), static_cast<tl_uint32>(defs.size()));
  std::u16string text;
  EXPECT_TRUE(eld.GetEventName(11000, &text));
  EXPECT_EQ(u"Door", text);
  EXPECT_FALSE(eld.GetEventName(11001, &text));
  EXPECT_TRUE(eld.GetLayerName(1, &text));
  EXPECT_EQ(u"Room", text);
  EXPECT_TRUE(eld.GetLayerSubName(1, 2, &text));
  EXPECT_EQ(u"North", text);
  EXPECT_FALSE(eld.GetLayerSubName(1, 3, &text));
  EXPECT_TRUE(edf.GetCategoryName(3, &text));
  EXPECT_EQ(u"Flags and values", text);
  EXPECT_TRUE(edf.GetInstructionName(3, 0, &text));
  EXPECT_EQ(u"IfEventFlag", text);
  EXPECT_TRUE(edf.GetInstructionName(2000, 0, &text));
  EXPECT_EQ(u"InitializeEvent", text);
  EXPECT_FALSE(edf.GetInstructionName(3, 99, &text));
  EXPECT_FALSE(edf.GetCategoryName(12345, &text));
  // A name offset past the file and a string block past it: no name, no read outside.
  std::vector<tl_uint8> badName = Patched(names, 0x30 + 4, 0x7FFFFFF0u);
  // The view is built without calling Check, so the lookup itself has to compare the offset with
  // the file size. 0x7FFFFFF0 stays positive as a signed number, which means that a test for
  // negative offsets would not catch it.
  EmeldView bad(badName.data(), static_cast<tl_uint32>(badName.size()));
  EXPECT_FALSE(bad.GetEventName(11000, &text));
  std::vector<tl_uint8> badTable = Patched(defs, 0x14, 0x7FFFFFF0u);
  EXPECT_FALSE(EmedfView::Check(badTable.data(), static_cast<tl_uint32>(badTable.size())));
  EmedfView unchecked(badTable.data(), static_cast<tl_uint32>(badTable.size()));
  EXPECT_FALSE(unchecked.GetCategoryName(3, &text));
}

// ---- resources

class FakeFile {
 public:
  std::u16string path;
  EventFileLinks::FileKind kind;
  // Files start as not loaded and stay so until a test sets this, which lets a test look at the
  // manager between the request and the end of the load.
  bool loaded = false;
};

// Stands in for the game's file system. It records requests, releases and writes by path and never
// touches a disk, and the fixed clock makes the names of captured files predictable.
class FakeFileLinks : public EventFileLinks {
 public:
  // The raw pointer returned by RequestFile is the handle that the manager keeps. Each file is
  // allocated on its own so that the handle stays valid while the vector grows, and a release only
  // notes the path, so the object lives until the fixture ends.
  std::vector<std::unique_ptr<FakeFile>> files;
  std::vector<std::u16string> released;
  std::vector<std::u16string> written;
  tl_int32 clock[6] = {2024, 3, 5, 6, 7, 8};
  void* RequestFile(FileKind kind, const tl_wchar* path) override {
    files.push_back(std::make_unique<FakeFile>());
    files.back()->path = path;
    files.back()->kind = kind;
    return files.back().get();
  }
  bool IsFileLoaded(void* file) override { return static_cast<FakeFile*>(file)->loaded; }
  void ReleaseFile(void* file) override { released.push_back(static_cast<FakeFile*>(file)->path); }
  void GetLocalDateTime(tl_int32 (&out)[6]) override {
    for (int i = 0; i < 6; ++i) out[i] = clock[i];
  }
  bool WriteWholeFile(const tl_wchar* path, const tl_uint8*, tl_uint32) override {
    written.emplace_back(path);
    return true;
  }
  FakeFile* Find(const std::u16string& path) {
    for (auto& f : files) {
      if (f->path == path) return f.get();
    }
    return nullptr;
  }
};

class EventResourcesTest : public EventFilesTest {
 protected:
  void SetUp() override {
    EventFilesTest::SetUp();
    // The links have to be in place before the manager is created and must stay until it is
    // destroyed, since it requests and releases files through them. TearDown undoes the steps in
    // the opposite order.
    EventFileLinks::Set(&links);
    // A fatal failure here makes gtest skip the test body, so the tests can use GetInstance()
    // without checking it each time. TearDown still runs.
    ASSERT_TRUE(ZarnEventResManImp::Create());
  }
  void TearDown() override {
    ZarnEventResManImp::Destroy();
    EventFileLinks::Set(nullptr);
    EventFilesTest::TearDown();
  }
  FakeFileLinks links;
};

TEST_F(EventResourcesTest, TwoLoadsOfOneNameShareTheCapsuleAndParseOnce) {
  const std::vector<tl_uint8> bytes = Assemble("event 1\n");
  EmevdMan* man = EmevdMan::GetInstance();
  ASSERT_NE(nullptr, man);
  EmevdResCap* first = man->LoadEmevd(u"m10_01_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, first);
  EmevdData* data = first->GetData();
  const std::vector<tl_uint8> other = Assemble("event 2\n");
  // The name alone decides. The second load brings different bytes, yet it returns the first
  // capsule with event 1 in it, and its own event 2 is not found anywhere. All it adds is a
  // reference, so the count goes from 1 to 2 and two releases are needed before the name is gone.
  EmevdResCap* second = man->LoadEmevd(u"m10_01_00_00", other.data(), static_cast<tl_uint32>(other.size()));
  EXPECT_EQ(first, second);
  EXPECT_EQ(data, second->GetData());
  EXPECT_EQ(2, first->GetRefCount());
  EmevdEvent event;
  EXPECT_TRUE(data->FindEvent(1, &event));
  EXPECT_FALSE(data->FindEvent(2, &event));
  man->ReleaseEmevd(second);
  EXPECT_EQ(first, ZarnEventResManImp::FindEmevd(u"m10_01_00_00"));
  man->ReleaseEmevd(first);
  EXPECT_EQ(nullptr, ZarnEventResManImp::FindEmevd(u"m10_01_00_00"));
}

TEST_F(EventResourcesTest, ALinkToANameNotLoadedStaysNullAfterThatNameLoads) {
  EmevdMan* man = EmevdMan::GetInstance();
  const std::vector<tl_uint8> common = Assemble("event 0\n");
  const std::vector<tl_uint8> linking = Assemble("link common\nlink later\nlink m10_00_00_00\nevent 0\n");
  EmevdResCap* c = man->LoadEmevd(u"common", common.data(), static_cast<tl_uint32>(common.size()));
  // Links are resolved once, while the script loads. `common` is already there and is bound,
  // `later` is not and stays null even after the next line loads it, so files that others link to
  // must be loaded first.
  EmevdResCap* block = man->LoadEmevd(u"m10_00_00_00", linking.data(), static_cast<tl_uint32>(linking.size()));
  EmevdResCap* later = man->LoadEmevd(u"later", common.data(), static_cast<tl_uint32>(common.size()));
  ASSERT_EQ(3, block->GetLinkCount());
  EXPECT_EQ(c, block->GetLink(0));
  EXPECT_EQ(c->GetData(), block->GetData()->GetLink(0));
  EXPECT_EQ(nullptr, block->GetLink(1));
  EXPECT_EQ(nullptr, block->GetData()->GetLink(1));
  // A file naming itself holds no link to itself.
  EXPECT_EQ(nullptr, block->GetLink(2));
  // One reference comes from the load and one from the block's link. Releasing the block gives the
  // link's reference back, which is why the count is 1 again further down.
  EXPECT_EQ(2, c->GetRefCount());
  man->ReleaseEmevd(later);
  man->ReleaseEmevd(block);
  EXPECT_EQ(1, c->GetRefCount());
  man->ReleaseEmevd(c);
}

TEST_F(EventResourcesTest, AScriptTakesTheCommonDefinitionsAndItsOwnNamesWhenLoaded) {
  const std::vector<tl_uint8> defs = gwtools::WriteEmedf(gwtools::EmevdRowDefinitions());
  // The definitions must be loaded before the script, because the script looks them up under the
  // name `common` while it loads. The names file is looked up under the script's own name instead,
  // and none has been loaded here.
  EmedfResCap* d = EmedfMan::GetInstance()->LoadEmedf(u"common", defs.data(), static_cast<tl_uint32>(defs.size()));
  const std::vector<tl_uint8> bytes = Assemble("event 0\n");
  EmevdResCap* script = EmevdMan::GetInstance()->LoadEmevd(u"m10_00_00_00", bytes.data(),
                                                          static_cast<tl_uint32>(bytes.size()));
  EXPECT_EQ(d, script->GetDefinitionsCap());
  EXPECT_EQ(d->GetData(), script->GetData()->GetDefinitions());
  // One reference belongs to the definitions capsule and one to the script's data. Releasing the
  // script must return exactly the second, or the definitions would stay alive after their own
  // release.
  EXPECT_EQ(2, d->GetData()->GetRefCount());
  // Without a names file the script still runs; its names read empty.
  EXPECT_EQ(nullptr, script->GetNamesCap());
  EXPECT_EQ(nullptr, script->GetData()->GetNames());
  EmevdMan::GetInstance()->ReleaseEmevd(script);
  EXPECT_EQ(1, d->GetData()->GetRefCount());
  EmedfMan::GetInstance()->ReleaseEmedf(d);
}

TEST_F(EventResourcesTest, RequestsFollowTheWorldAndANullCapsuleCountsAsLoaded) {
  ZarnEventResManImp* man = ZarnEventResManImp::GetInstance();
  EventWorldDesc world;
  world.areas.push_back({10, u"m10_00_00_00"});
  world.blocks.push_back({0x0A000000u, u"m10_00_00_00"});
  world.blocks.push_back({0x0A010000u, u"m10_01_00_00"});
  man->BindWorld(world);
  man->RequestCommonFiles();
  man->RequestAreaFiles(0);
  man->RequestBlockFiles(1);
  man->RequestBlockFiles(2);  // outside the world: nothing
  std::vector<std::u16string> paths;
  for (auto& f : links.files) paths.push_back(f->path);
  // The order of requests is part of what is checked: names before the script in each slot, with
  // the definitions ahead of both for the common files. Area files come from `event:` while block
  // and common files come from `eventpatch:`.
  EXPECT_EQ((std::vector<std::u16string>{u"eventpatch:/common.emedf", u"eventpatch:/common.emeld",
                                         u"eventpatch:/common.emevd", u"event:/m10_00_00_00.emeld",
                                         u"event:/m10_00_00_00.emevd", u"eventpatch:/m10_01_00_00.emeld",
                                         u"eventpatch:/m10_01_00_00.emevd"}),
            paths);
  EXPECT_FALSE(man->AreCommonFilesLoaded());
  EXPECT_FALSE(man->IsBlockSlotLoaded(1));
  // Marks only the scripts as loaded. Slot 1 still has its names file outstanding, so it must go
  // on answering false: a slot is loaded when all its files are.
  for (auto& f : links.files) f->loaded = f->path.find(u"emevd") != std::u16string::npos;
  EXPECT_FALSE(man->IsBlockSlotLoaded(1));
  for (auto& f : links.files) f->loaded = true;
  EXPECT_TRUE(man->AreCommonFilesLoaded());
  EXPECT_TRUE(man->IsAreaSlotLoaded(0));
  EXPECT_TRUE(man->IsBlockSlotLoaded(1));
  // Slots never requested, and indices outside the world, are loaded.
  EXPECT_TRUE(man->IsBlockSlotLoaded(0));
  EXPECT_TRUE(man->IsBlockSlotLoaded(27));
  EXPECT_TRUE(man->IsAreaSlotLoaded(-1));
  // The area slot is left alone, so its two files do not appear among the released ones. The total
  // is 2 for the block plus 3 for the common files, and a release of the unknown slot 99 must
  // leave it at 5.
  man->ReleaseBlockSlot(1);
  man->ReleaseCommonFiles();
  EXPECT_EQ((std::vector<std::u16string>{u"eventpatch:/m10_01_00_00.emeld", u"eventpatch:/m10_01_00_00.emevd",
                                         u"eventpatch:/common.emedf", u"eventpatch:/common.emeld",
                                         u"eventpatch:/common.emevd"}),
            links.released);
  man->ReleaseBlockSlot(99);
  EXPECT_EQ(5u, links.released.size());
}

TEST_F(EventResourcesTest, ADefinitionsCapsuleDropsItsReferenceWhenItGoes) {
  // Reports its own destruction through a flag outside the object, since the object can't be asked
  // once it has been deleted.
  struct Counted : EmedfData {
    explicit Counted(bool* gone) : gone_(gone) {}
    ~Counted() override { *gone_ = true; }
    bool* gone_;
  };
  bool gone = false;
  Counted* data = new Counted(&gone);
  data->AddRef();  // a script's reference
  {
    EmedfResCap capsule;
    capsule.SetData(data);
  }
  EXPECT_FALSE(gone);
  EXPECT_EQ(1, data->GetRefCount());
  // The capsule gave back only its own reference, so the one taken above keeps the data alive with
  // a count of 1. This call drops the last one, which deletes the object and returns null.
  EXPECT_EQ(nullptr, EmedfData::Release(data));
  EXPECT_TRUE(gone);
}

TEST_F(EventResourcesTest, TheScriptPageListsEventsAndInstructionsWithTheirNames) {
  // SetUp made a manager without a debug parent, and the parent is passed only at creation, so the
  // manager has to be made again with `root`. At the end it is destroyed while `root` still
  // exists, and a plain one is created so that TearDown finds the state it expects.
  ZarnEventResManImp::Destroy();
  DbgMenuStaticLabelNode root(u"root");
  ASSERT_TRUE(ZarnEventResManImp::Create(&root));
  ASSERT_EQ(1u, root.GetChildCount());
  gwtools::EmevdFileDesc desc;
  std::string error;
  ASSERT_TRUE(gwtools::AssembleEmevd("layername 1 \"Room\" 2 \"North\"\nevent 11000 restart=1 name=\"Door\"\n"
                                     "3[0] g=1 mode=1 flag=5 layer=1:2\n3[77]\n4321[0] layer=1:9\n",
                                     &desc, &error));
  const std::vector<tl_uint8> script = gwtools::WriteEmevd(desc), names = gwtools::WriteEmeld(desc);
  const std::vector<tl_uint8> defs = gwtools::WriteEmedf(gwtools::EmevdRowDefinitions());
  EmedfResCap* d = EmedfMan::GetInstance()->LoadEmedf(u"common", defs.data(), static_cast<tl_uint32>(defs.size()));
  EmeldResCap* n = EmeldMan::GetInstance()->LoadEmeld(u"m10_00_00_00", names.data(), static_cast<tl_uint32>(names.size()));
  EmevdResCap* c = EmevdMan::GetInstance()->LoadEmevd(u"m10_00_00_00", script.data(), static_cast<tl_uint32>(script.size()));
  // Without names the page has its option node only.
  EmevdResCap* bare = EmevdMan::GetInstance()->LoadEmevd(u"other", script.data(), static_cast<tl_uint32>(script.size()));
  ASSERT_NE(nullptr, c->GetDebugEntry());
  const auto* page = static_cast<DbgMenuItemNode*>(c->GetDebugEntry());
  ASSERT_EQ(2u, page->GetChildCount());  // OPTION and the one event
  EXPECT_EQ(1u, static_cast<DbgMenuItemNode*>(bare->GetDebugEntry())->GetChildCount());
  DbgMenuString text;
  static_cast<DbgMenuItemNode*>(page->GetChild(1))->GetText(text);
  EXPECT_EQ(u"11000(1):Door", std::u16string(text.c_str()));
  EXPECT_EQ(3u, static_cast<DbgMenuItemNode*>(page->GetChild(1))->GetChildCount());
  // The capture item writes only when decided with both flags.
  DbgMenuItem* capture = static_cast<DbgMenuItemNode*>(page->GetChild(0))->GetChild(0);
  ASSERT_NE(nullptr, capture);
  DbgMenuInput input;
  input.flags = DbgMenuInput::kDecide;
  capture->Update(input, 0);
  EXPECT_TRUE(links.written.empty());
  input.flags = DbgMenuInput::kDecide | DbgMenuInput::kTimes100;
  capture->Update(input, 0);
  EXPECT_EQ((std::vector<std::u16string>{u"cap_event:/m10_00_00_00_240305_060708.emevd"}), links.written);
  EmevdEvent event;
  ASSERT_TRUE(c->GetData()->FindEvent(11000, &event));
  // The part before the bar names the layer and its sub-layer, the part after it the category and
  // the instruction. Instruction 1 has no layer and leaves both sides of the colon empty; its
  // category 3 is known, but row 77 is not, so both ids are printed. Instruction 2 has the unnamed
  // sub-layer 9 and the unknown category 4321, which leaves nothing to show after the last colon.
  const struct {
    tl_int32 n;
    const char16_t* label;
  } kLabels[] = {{0, u"Room:North|Flags and values:IfEventFlag"},
                 {1, u":|Flags and values:不明なアクション カテゴリID[3]　アクションID[77]"},
                 {2, u"Room:?謎?|不明なアクションカテゴリ カテゴリID[4321]:"}};
  for (const auto& k : kLabels) {
    EmevdInstruction instruction;
    ASSERT_TRUE(c->GetData()->GetView().GetInstruction(event, k.n, &instruction));
    EXPECT_EQ(k.label, EmevdResCap::InstructionLabel(*c->GetData(), instruction)) << k.n;
  }
  // Without definitions the category and instruction read "?謎?".
  DataHolder plain(script);
  EmeldData* eld = EmeldData::Parse(names.data(), static_cast<tl_uint32>(names.size()));
  // The script's data takes its own reference to the names, so the local one can be released at
  // once. The label below still reads them.
  plain.data->SetNames(eld);
  EmeldData::Release(eld);
  EmevdInstruction first;
  ASSERT_TRUE(plain.data->GetView().GetInstruction(event, 0, &first));
  EXPECT_EQ(u"Room:North|?謎?:?謎?", EmevdResCap::InstructionLabel(*plain.data, first));
  EmevdMan::GetInstance()->ReleaseEmevd(bare);
  EmevdMan::GetInstance()->ReleaseEmevd(c);
  EmeldMan::GetInstance()->ReleaseEmeld(n);
  EmedfMan::GetInstance()->ReleaseEmedf(d);
  ZarnEventResManImp::Destroy();
  EXPECT_EQ(0u, root.GetChildCount());
  ASSERT_TRUE(ZarnEventResManImp::Create());
}

TEST_F(EventResourcesTest, TheCaptureWritesTheFileAsLoadedUnderATimedName) {
  // A capsule without data has nothing to write: Capture returns false and no file is made. For a
  // loaded script the name is built from the capsule's name and the clock, so 2024, 3, 5, 6, 7, 8
  // becomes 240305_060708, with a two-digit year and padded fields.
  EmevdResCap empty;
  EXPECT_FALSE(empty.Capture());
  EXPECT_TRUE(links.written.empty());
  const std::vector<tl_uint8> bytes = Assemble("event 0\n");
  EmevdResCap* script = EmevdMan::GetInstance()->LoadEmevd(u"common", bytes.data(),
                                                          static_cast<tl_uint32>(bytes.size()));
  EXPECT_TRUE(script->Capture());
  EXPECT_EQ((std::vector<std::u16string>{u"cap_event:/common_240305_060708.emevd"}), links.written);
  EmevdMan::GetInstance()->ReleaseEmevd(script);
}

// ---- instances

class EventInstancesTest : public EventFilesTest {
 protected:
  void SetUp() override {
    EventFilesTest::SetUp();
    flags.links.fieldArea = true;
    flags.links.worldBlocks = {{10, 0}};
  }
  bool Flag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }
  // Declared before the list so that the list is destroyed first, while the flag store still
  // exists. A script held in a test body is released earlier than both, so instances can still be
  // in the list when the test's own reference is gone.
  ScopedFlagStore flags;
  EmkEventInsList list;
};

TEST_F(EventInstancesTest, ASlotAtOrAboveZeroMakesOneInstanceAndSlotMinusOneMakesMore) {
  DataHolder file("event 12000\n7000[1]\n");
  ZarnEmkEventIns* a = list.CreateInstanceById(file.data, 12000, false, 0, nullptr, 0, 0);
  // Event id and slot together identify an instance from slot 0 upwards, so repeating the call
  // returns the one that exists. Slot -1 is never matched: the two calls below add two more, for 1
  // + 2 = 3 pending. An id that the file does not hold gives null.
  ZarnEmkEventIns* b = list.CreateInstanceById(file.data, 12000, false, 0, nullptr, 0, 0);
  EXPECT_EQ(a, b);
  list.CreateInstanceById(file.data, 12000, false, -1, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 12000, false, -1, nullptr, 0, 0);
  EXPECT_EQ(3u, list.GetPending().size());
  EXPECT_EQ(nullptr, list.CreateInstanceById(file.data, 12001, false, 0, nullptr, 0, 0));
}

TEST_F(EventInstancesTest, AFileStartRunsFiftyAtOnceAndZeroInTheNextFrame) {
  DataHolder file("event 0\n7000[1]\n7000[1]\n7000[1]\nevent 50\n7000[0]\n");
  list.StartFileEvents(file.data, 0x0A000000);
  // Event 50 ran in the start and is done; event 0 and the follower wait for the frame.
  EXPECT_EQ((std::vector<std::string>{"50:0"}), probe.log);
  EXPECT_EQ(1, list.GetPostConstructorCount());
  // The three are event 0, event 50, which has finished but is removed only by the next update,
  // and the follower instance. The follower sits at the back and survives the first update, then
  // disappears in the second.
  ASSERT_EQ(3u, list.GetPending().size());
  EXPECT_EQ(ZarnEventIns::kPostConstructorEventId, list.GetPending().back()->GetEventId());
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::string>{"50:0", "0:1"}), probe.log);
  EXPECT_NE(nullptr, list.FindInstance(ZarnEventIns::kPostConstructorEventId, -1));
  EXPECT_EQ(nullptr, list.FindInstance(50, -1));
  list.Update(0.033f);
  EXPECT_EQ(nullptr, list.FindInstance(ZarnEventIns::kPostConstructorEventId, -1));
  EXPECT_EQ(0, list.GetPostConstructorCount());
  EXPECT_NE(nullptr, list.FindForMap(0, 0x0A000000));
  list.StopFileEvents(file.data, 0x0A000000);
  EXPECT_TRUE(list.GetRunning().empty());
  EXPECT_TRUE(list.GetPending().empty());
  EXPECT_TRUE(list.GetStartedFiles().empty());
}

TEST_F(EventInstancesTest, EndingSetsTheFlagOfIdPlusSlotFromNinetyNineAndSlotZero) {
  DataHolder file("event 98\nevent 99\nevent 11000000\nevent 11000100\n");
  // An event that ends turns on flag id + slot, but only from id 99 and from slot 0 upwards.
  // 11000000 with slot 3 gives 11000003. 98 is one below the limit, and for 11000100 with slot -1
  // neither 11000099 nor the bare id may be set. The events have no instructions, so each ends in
  // its first update.
  const struct {
    tl_uint32 id;
    tl_int32 slot;
    tl_int32 flag;
    bool set;
  } kCases[] = {{98, 0, 98, false}, {99, 0, 99, true}, {11000000, 3, 11000003, true}, {11000100, -1, 11000099, false}};
  for (const auto& c : kCases) {
    list.CreateInstanceById(file.data, c.id, false, c.slot, nullptr, 0, 0);
    list.Update(0.033f);
    EXPECT_EQ(c.set, Flag(c.flag)) << c.id << " slot " << c.slot;
  }
  EXPECT_FALSE(Flag(11000100));
  EXPECT_TRUE(list.GetRunning().empty());
}

TEST_F(EventInstancesTest, ARestartSetsTheFlagAndResumesAtZeroInTheNextFrame) {
  DataHolder file("event 11000000\n7000[0]\n7000[2]\n7000[1]\n");
  list.CreateInstanceById(file.data, 11000000, false, 3, nullptr, 0, 0);
  list.Update(0.033f);
  EXPECT_TRUE(Flag(11000003));
  // Row 1, after the restart, is never logged: the restart ends the instance's turn at once. The
  // flag 11000000 + 3 is set although the instance goes on, just as with a real end.
  EXPECT_EQ((std::vector<std::string>{"11000000:0", "11000000:2"}), probe.log);
  ZarnEmkEventIns* ins = list.FindInstance(11000000, 3)->GetCursor();
  EXPECT_EQ(0, ins->GetProgramCounter());
  EXPECT_FALSE(ins->IsEnded());
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::string>{"11000000:0", "11000000:2", "11000000:0", "11000000:2"}), probe.log);
}

TEST_F(EventInstancesTest, InstancesRunFromTheHighestKeyDownWithTiesInCreationOrder) {
  DataHolder file("event 5\n7000[1]\nevent 7\n7000[1]\nevent 6\n7000[1]\n");
  list.CreateInstanceById(file.data, 5, false, -1, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 7, false, 1, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 6, false, -1, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 7, false, 2, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 5, false, -1, nullptr, 0, 0);
  ASSERT_EQ(5u, list.GetPending().size());
  std::vector<std::pair<int, int>> keys;
  for (ZarnEventIns* i : list.GetPending()) keys.push_back({i->GetEventId(), i->GetSerial()});
  // Serials count creations from 0. The key covers the slot as well as the id, so event 7 with
  // slot 2 (serial 3) comes before event 7 with slot 1 (serial 1). The two instances of event 5
  // share id and slot -1, and there the older serial goes first.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{7, 3}, {7, 1}, {6, 2}, {5, 0}, {5, 4}}), keys);
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::string>{"7:1", "7:1", "6:1", "5:1", "5:1"}), probe.log);
}

TEST_F(EventInstancesTest, AReloadBringsBackRestartingEventsAndDropsEndingOnes) {
  // 11000 restarts on a reload (digit 1) and has ended; 12000 (digit 2) is still running.
  DataHolder file("event 11000 restart=1\n7000[4]\nevent 12000 restart=2\n7000[3] raw=0001\n7000[9]\n"
                  "event 1000000000\n7000[1]\n7000[9]\n");
  DataHolder other("event 1000000000\n7000[1]\n7000[9]\n");
  // Installs itself as the file links for as long as it exists and clears them when the test body
  // ends. The list reads and advances the reload state through it: 3 becomes 4 in the update that
  // reloads and 5 in the one after.
  struct ReloadLinks : EventFileLinks {
    ReloadLinks() { EventFileLinks::Set(this); }
    ~ReloadLinks() override { EventFileLinks::Set(nullptr); }
    tl_int32 state = 0;
    tl_int32 GetReloadState() override { return state; }
    void SetReloadState(tl_int32 s) override { state = s; }
  } reload;
  const tl_uint8 block[4] = {1, 2, 3, 4};
  // The map with the higher id is started first. The expected order -1, 0x0A010000 can therefore
  // come only from sorting by map id, not from the order of the starts.
  list.StartFileEvents(other.data, 0x0A010000);
  list.StartFileEvents(file.data, -1);
  // Event 11000 runs row 4 once and ends, which leaves a restart record that keeps the parameter
  // block. Event 12000 waits in its main group on switch 1, which no one turns on, so it is still
  // running when the reload comes.
  list.CreateInstanceById(file.data, 11000, false, 0, block, 4, -1);
  list.CreateInstanceById(file.data, 12000, false, 0, nullptr, 0, -1);
  list.Update(0.033f);
  list.Update(0.033f);
  EXPECT_EQ(1, list.GetRestartRecordCount());
  EXPECT_EQ(nullptr, list.FindInstance(11000, 0));
  ASSERT_NE(nullptr, list.FindInstance(12000, 0));
  // Only the log is cleared. The first run of event 11000 stays in probe.params at index 0, so
  // index 1 below is the run that the reload brought about, and its block must equal the one given
  // at creation.
  probe.log.clear();
  reload.state = 3;
  list.Update(0.033f);
  EXPECT_EQ(4, reload.state);
  EXPECT_EQ(nullptr, list.FindInstance(12000, 0));
  // The reload made the restart record's instance (with its block) and event 1000000000
  // of each started file in ascending map id order; they run in this frame's update.
  EXPECT_EQ((std::vector<std::string>{"1000000000:1", "1000000000:1"}), probe.log);
  ASSERT_EQ(2u, probe.params.size());
  EXPECT_EQ((std::vector<tl_uint8>{1, 2, 3, 4}), probe.params[1]);
  EXPECT_EQ(1, list.GetRestartRecordCount());
  std::vector<tl_int32> maps;
  for (ZarnEventIns* i : list.GetRunning()) {
    if (i->GetEventId() == ZarnEventIns::kReloadEventId) maps.push_back(i->GetMapId());
  }
  EXPECT_EQ((std::vector<tl_int32>{-1, 0x0A010000}), maps);
  list.Update(0.033f);
  EXPECT_EQ(5, reload.state);
}

TEST_F(EventInstancesTest, TheDebugLabelShowsNameSlotCounterAndLatchedGroups) {
  gwtools::EmevdFileDesc desc;
  std::string error;
  ASSERT_TRUE(gwtools::AssembleEmevd("event 11000000 name=\"Door\"\n7000[1]\n7000[1]\nevent 12\n7000[1]\n", &desc, &error));
  const std::vector<tl_uint8> bytes = gwtools::WriteEmevd(desc), names = gwtools::WriteEmeld(desc);
  DataHolder file(bytes);
  EmeldData* eld = EmeldData::Parse(names.data(), static_cast<tl_uint32>(names.size()));
  file.data->SetNames(eld);
  EmeldData::Release(eld);
  // Declared outside the inner block so that the list dies first. Its destructor has to take its
  // node out of the tree, which the last check reads as 0 children.
  DbgMenuStaticLabelNode root(u"root");
  {
    EmkEventInsList paged;
    paged.SetDebugParent(&root);
    ASSERT_NE(nullptr, paged.GetDebugNode());
    ZarnEmkEventIns* door = paged.CreateInstanceById(file.data, 11000000, false, 3, nullptr, 0, 0);
    ZarnEmkEventIns* plain = paged.CreateInstanceById(file.data, 12, false, -1, nullptr, 0, 0);
    EXPECT_EQ(u"12《-1》 ACT:0/1\n条件グルプフラグ:OR(1~):○○○○○○○○| AND(1~):△△△△△△△△", plain->GetDebugLabel());
    EXPECT_EQ(2u, paged.GetDebugNode()->GetChildCount());
    // Event 12 ends in this update and takes its node with it.
    paged.Update(0.033f);
    EXPECT_EQ(1u, paged.GetDebugNode()->GetChildCount());
    // Sets the latched bits directly, without any groups. The first circle stands for OR group 1
    // and the second triangle for AND group 2, so exactly these two marks are filled. The counter
    // reads 1/2 because the door ran one of its two instructions.
    door->SetLatchedMask(static_cast<tl_uint16>(EventGroupBit(-1) | EventGroupBit(2)));
    EXPECT_EQ(u"Door《3》 ACT:1/2\n条件グルプフラグ:OR(1~):●○○○○○○○| AND(1~):△▲△△△△△△", door->GetDebugLabel());
    DbgMenuString text;
    static_cast<DbgMenuItemNode*>(paged.GetDebugNode()->GetChild(0))->GetText(text);
    EXPECT_EQ(door->GetDebugLabel(), std::u16string(text.c_str()));
    EXPECT_EQ(1u, root.GetChildCount());
    // The door's condition groups hang under its "EventCondition" node.
    const auto* doorNode = static_cast<DbgMenuItemNode*>(paged.GetDebugNode()->GetChild(0));
    ASSERT_EQ(1u, doorNode->GetChildCount());
    const auto* conditions = static_cast<DbgMenuItemNode*>(doorNode->GetChild(0));
    // Two conditions of one group share a node, so three filings make two nodes. The label of OR2
    // counts one true condition of two and holds, while the main group has none of one and does
    // not.
    door->AddTestedCondition(-2, new FixedCondition(false));
    door->AddTestedCondition(-2, new FixedCondition(true));
    door->AddTestedCondition(0, new FixedCondition(false));
    ASSERT_EQ(2u, conditions->GetChildCount());
    DbgMenuString groupText;
    static_cast<DbgMenuItemNode*>(conditions->GetChild(0))->GetText(groupText);
    EXPECT_EQ(u"[OR2]:[○]:[1/2]", std::u16string(groupText.c_str()));
    EXPECT_EQ(u"[実行条件]:[×]:[0/1]", EventGroupLabel(*FindGroup(door->GetConditions(), 0)));
    ClearGroups(door->GetConditions());
    EXPECT_EQ(0u, conditions->GetChildCount());
    door->AddTestedCondition(3, new FixedCondition(true));
    EXPECT_EQ(u"[AND3]:[○]:[1/1]", EventGroupLabel(*FindGroup(door->GetConditions(), 3)));
  }
  EXPECT_EQ(0u, root.GetChildCount());
}

TEST_F(EventInstancesTest, StoppingAMapDropsItsEffectsEventsAndBodiesOnly) {
  struct DeletedIds : EventObserver {
    std::vector<tl_int32> ids;
    void Update(ZarnEventProxy*, tl_float32) override {}
    bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
    void MarkDeletedById(tl_int32 eventId) override { ids.push_back(eventId); }
  } observer;
  CreateEventMan();
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  ASSERT_NE(nullptr, man);
  // The manager's own observer is put aside and set back before DestroyEventMan, because the local
  // one ends with this function and must not be left in the manager.
  EventObserver* own = man->observer;
  man->observer = &observer;
  // Event 11000 is recorded twice for one map and both entries are kept. ForgetMapEvent takes out
  // only the earlier one, so 11001, 11000 remain and are reported in that order when the map
  // stops.
  man->RecordMapEvent(0x0A000000, 11000);
  man->RecordMapEvent(0x0A000000, 11001);
  man->RecordMapEvent(0x0A000000, 11000);
  man->RecordMapEvent(0x0A010000, 12000);
  man->ForgetMapEvent(0x0A000000, 11000);
  // Object-effect records and event bodies of the map, of another map and of a script.
  AddObjSfxSet(true, 1000100, 200, 1, false, -1, 0x0A000000);
  AddObjSfxSet(true, 1000100, 200, 2, false, -1, 0x0A010000);
  AddObjSfxSet(true, 1000100, 200, 3, false, -1);
  AddObjSfxSet(true, 1000101, 200, 4, false, -1, 0x0B000000);
  ASSERT_NE(nullptr, man->AddEventBody(7, 1000200, 100, 0x0A000000));
  ASSERT_NE(nullptr, man->AddEventBody(8, 1000200, 100, 0x0A010000));
  ASSERT_NE(nullptr, man->AddEventBody(9, 1000200, 100, 0x0B000000));
  // Reads the live sets anew on each call and reduces them to their map ids. The record added
  // without a map shows as -1 and must survive the stop of every map.
  auto effects = [] {
    std::vector<tl_int32> ids;
    for (const ObjSfxSet* set : *GetObjSfxSets()) ids.push_back(set->GetMapId());
    return ids;
  };
  DataHolder file("event 0\n7000[1]\n7000[1]\n");
  list.StartFileEvents(file.data, 0x0A000000);
  list.StopFileEvents(file.data, 0x0A000000);
  EXPECT_EQ((std::vector<tl_int32>{11001, 11000}), observer.ids);
  EXPECT_EQ(0u, man->mapEvents.count(0x0A000000));
  EXPECT_EQ(1u, man->mapEvents.count(0x0A010000));
  EXPECT_EQ((std::vector<tl_int32>{0x0A010000, -1, 0x0B000000}), effects());
  EXPECT_EQ(nullptr, man->FindEventBody(7, 1000200));
  EXPECT_NE(nullptr, man->FindEventBody(8, 1000200));
  // A map without a record only does the other steps.
  list.StartFileEvents(file.data, 0x0B000000);
  list.StopFileEvents(file.data, 0x0B000000);
  EXPECT_EQ(2u, observer.ids.size());
  EXPECT_EQ((std::vector<tl_int32>{0x0A010000, -1}), effects());
  EXPECT_EQ(nullptr, man->FindEventBody(9, 1000200));
  EXPECT_NE(nullptr, man->FindEventBody(8, 1000200));
  // The effect sets and the event manager are global, so what is left of them has to be cleared
  // here or the next test would find it.
  DeleteAllObjSfxSets();
  man->observer = own;
  DestroyEventMan();
}

// ---- control flow (banks 0 and 1000) and the relative flag ids

TEST_F(EventInstancesTest, WaitsSkipsAndEndsFollowTheGroupsAndComparisons) {
  // The 7000[1] rows stand where a skip or the jump past the end has to pass them, so a 12000:1 in
  // the log points to a branch that went wrong. Only the two 7000[0] rows are meant to run: the
  // one after the wait and the one after the untaken skip on group 0.
  DataHolder file("event 12000\n"
                  "3[0] g=1 mode=1 flag=500\n"
                  "3[0] g=-1 mode=1 flag=501\n"
                  "1000[0] target=1 group=1\n"     // waits for flag 500
                  "7000[0]\n"
                  "1000[7] n=1 target=0 group=-1\n"  // -1 never latched: skips one
                  "7000[1]\n"
                  "1000[5] n=2 cmp=3 left=3 right=4\n"  // 3 < 4: skips two
                  "7000[1]\n7000[1]\n"
                  "1000[5] n=1 cmp=6 left=3 right=4\n"  // code 6: nothing
                  "1000[3] n=0\n"                       // skip 0: nothing
                  "1000[1] n=1 target=1 group=5\n"      // no group 5: state 1, skips one
                  "7000[1]\n"
                  "1000[7] n=1 target=1 group=0\n"      // group 0 is never latched
                  "7000[0]\n"
                  "1000[3] n=255\n"                     // past the end: ends now
                  "7000[1]\n");
  ZarnEmkEventIns* ins = list.CreateInstanceById(file.data, 12000, false, 0, nullptr, 0, 0);
  ASSERT_NE(nullptr, ins);
  list.Update(0.033f);
  EXPECT_TRUE(probe.log.empty());
  // The wait is the instruction at index 2. The counter has already moved on, so an instance that
  // waits reports the index of the next instruction, 3.
  EXPECT_EQ(3, ins->GetConditions().progressIndex);
  ZarnEventFlagManImp::SetEventFlagOfStore(500, true);
  // The main group, made last, is updated first: it sees group 1 hold one frame later,
  // when group 1 has already latched.
  list.Update(0.033f);
  EXPECT_TRUE(probe.log.empty());
  EXPECT_EQ(0x0001, ins->GetLatchedMask());
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::string>{"12000:0", "12000:0"}), probe.log);
  // Ended in that update, and its flag (12000 + slot 0) is on.
  EXPECT_TRUE(list.GetRunning().empty());
}

TEST_F(EventInstancesTest, EndsAndRestartsOnGroupsAndComparisons) {
  // All three are settled in one update. Event 11000001 can test group 2 right after filing into
  // it because a condition is evaluated once when it is added: 5 against 4 under code 2 holds, so
  // the group is already true when the next instruction asks.
  DataHolder file("event 11000000\n1000[6] kind=0 cmp=0 left=1 right=1\n7000[1]\n"
                  "event 11000001\n0[1] g=2 cmp=2 left=5 right=4\n1000[2] kind=1 target=1 group=2\n7000[1]\n"
                  "event 11000002\n1000[8] kind=0 target=1 group=0\n1000[4] kind=0\n7000[1]\n");
  list.CreateInstanceById(file.data, 11000000, false, 0, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 11000001, false, 0, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 11000002, false, 0, nullptr, 0, 0);
  list.Update(0.033f);
  // 11000000 ended on 1 = 1; 11000001 restarted on its group (flag set, still there);
  // 11000002 passed its latched test (group 0 never latches) and ended on 1000[4].
  EXPECT_TRUE(probe.log.empty());
  EXPECT_TRUE(Flag(11000000));
  EXPECT_TRUE(Flag(11000001));
  EXPECT_TRUE(Flag(11000002));
  ASSERT_EQ(1u, list.GetRunning().size());
  EXPECT_EQ(11000001, list.GetRunning()[0]->GetEventId());
  EXPECT_EQ(0, list.GetRunning()[0]->GetCursor()->GetProgramCounter());
}

TEST_F(EventInstancesTest, RelativeFlagsAddTheEventIdAndSlotAndShortArgumentsDoNothing) {
  // r = 2 in event 11000000 slot 3: flag 100 is 11000103.
  DataHolder file("event 11000000\n3[0] g=0 mode=1 r=2 flag=100\n7000[0]\n"
                  "event 7\n1000[5] raw=0203\n7000[0]\n7000[0]\n7000[0]\n");
  list.CreateInstanceById(file.data, 11000000, false, 3, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 7, false, -1, nullptr, 0, 0);
  list.Update(0.033f);
  // 1000[5] with 2 of its 12 bytes skipped nothing.
  EXPECT_EQ((std::vector<std::string>{"7:0", "7:0", "7:0"}), probe.log);
  ASSERT_NE(nullptr, list.FindInstance(11000000, 3));
  ZarnEventFlagManImp::SetEventFlagOfStore(11000100, true);
  list.Update(0.033f);
  EXPECT_NE(nullptr, list.FindInstance(11000000, 3));
  ZarnEventFlagManImp::SetEventFlagOfStore(11000103, true);
  list.Update(0.033f);
  EXPECT_EQ(nullptr, list.FindInstance(11000000, 3));
}

TEST_F(EventInstancesTest, FlagFlowAndTimedWaits) {
  DataHolder file("event 11000000\n"
                  "1003[1] n=1 target=0 r=2 flag=100\n"  // skips while 11000103 is off
                  "7000[0]\n"
                  "1003[0] mode=3 flag=1\n"              // mode 3: neither waits nor files
                  "1003[0] mode=2 flag=600\n"            // waits for flag 600 to change
                  "7000[1]\n"
                  "1001[1] frames=2\n"
                  "7000[1]\n"
                  "1[1] g=0 frames=0\n"                  // satisfied when added
                  "7000[0]\n");
  ZarnEmkEventIns* ins = list.CreateInstanceById(file.data, 11000000, false, 3, nullptr, 0, 0);
  // The step is 1/30 s as a float, not the 0.033 used elsewhere. Twice 0.033 is 0.066 and falls
  // short of two thirtieths, so a wait counted in frames would not be sure to end in the expected
  // update.
  list.Update(0.033333335f);
  EXPECT_TRUE(probe.log.empty());
  // The counter is already 4: the first skip passed the log row, the mode 3 line did nothing, and
  // the mode 2 line at index 3 is the one that waits. An unchanged flag 600 keeps it there through
  // the next update.
  EXPECT_EQ(4, ins->GetConditions().progressIndex);
  list.Update(0.033333335f);
  EXPECT_TRUE(probe.log.empty());
  ZarnEventFlagManImp::SetEventFlagOfStore(600, true);
  list.Update(0.033333335f);
  EXPECT_EQ((std::vector<std::string>{"11000000:1"}), probe.log);
  // Two frames of waiting, then the timer of 0 frames passes at once.
  list.Update(0.033333335f);
  EXPECT_EQ(1u, probe.log.size());
  list.Update(0.033333335f);
  list.Update(0.033333335f);
  EXPECT_EQ((std::vector<std::string>{"11000000:1", "11000000:1"}), probe.log);
  list.Update(0.033333335f);
  EXPECT_EQ((std::vector<std::string>{"11000000:1", "11000000:1", "11000000:0"}), probe.log);
  EXPECT_TRUE(list.GetRunning().empty());
  // The relative flag on: the skip no longer happens.
  ZarnEventFlagManImp::SetEventFlagOfStore(11000103, true);
  probe.log.clear();
  // The earlier instance has ended, so slot 3 is free and a new instance is made. Flag 600 is on
  // now, but mode 2 waits for a change from here on, so the run stops again after the single log
  // entry.
  list.CreateInstanceById(file.data, 11000000, false, 3, nullptr, 0, 0);
  list.Update(0.033333335f);
  EXPECT_EQ((std::vector<std::string>{"11000000:0"}), probe.log);
}

TEST_F(EventInstancesTest, AFlagRangeBelowItsFirstIdIsFalseInEveryMode) {
  // With 501 on and 500 off, modes 0 and 1 fail on the mixed range while 2 and 3 hold. The last
  // check uses mode 3 on a range that includes 501, so a plain scan would answer true; false can
  // come only from the limit on the width, which also avoids walking through 2147483648 ids.
  ZarnEventFlagManImp::SetEventFlagOfStore(501, true);
  for (tl_uint8 mode = 0; mode < 5; ++mode) {
    EXPECT_FALSE(EcTestMultiEventFlagState::EvaluateOnce(mode, 510, 500, nullptr)) << int(mode);
  }
  EXPECT_FALSE(EcTestMultiEventFlagState::EvaluateOnce(0, 500, 501, nullptr));
  EXPECT_TRUE(EcTestMultiEventFlagState::EvaluateOnce(0, 501, 501, nullptr));
  EXPECT_TRUE(EcTestMultiEventFlagState::EvaluateOnce(2, 500, 501, nullptr));
  EXPECT_TRUE(EcTestMultiEventFlagState::EvaluateOnce(3, 500, 501, nullptr));
  EXPECT_FALSE(EcTestMultiEventFlagState::EvaluateOnce(1, 500, 501, nullptr));
  // A range wider than the store holds answers false at once.
  EXPECT_FALSE(EcTestMultiEventFlagState::EvaluateOnce(3, 0, 0x7FFFFFFF, nullptr));
}

// ---- the wait synchronisation on a loopback session

class LoopbackSession {
 public:
  // Two members; member 0 is the host. Packets sent by one wait in the other's queue.
  struct View : EventSessionLinks {
    LoopbackSession* session;
    int self;
    // Kept as a variable so that a test can leave a player alone in the session.
    tl_int32 members = 2;
    tl_int32 GetSessionState() override { return self == 0 ? 3 : 6; }
    tl_int32 GetMemberCount() override { return members; }
    tl_int32 GetHostMember() override { return 0; }
    // Member 1 has session slot 3, so code that confuses a member's number with its slot gives a
    // wrong result for that peer.
    tl_int32 GetMemberSlot(tl_int32 member) override { return member == 0 ? 0 : 3; }
    tl_int32 GetLocalSlot() override { return self == 0 ? 0 : 3; }
    bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) override {
      // Goes into the other peer's queue only: a sender never receives its own packet. The sender
      // is stored with it because the receiver asks member by member.
      session->queues[1 - self].push_back({self, kind, std::vector<tl_uint8>(bytes, bytes + size)});
      return true;
    }
    // Takes out the oldest packet that matches both member and kind and leaves the others in
    // order. The full size is returned even when the buffer is smaller and only a part was copied,
    // and -1 means that nothing matches, which is different from an empty packet of size 0.
    tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
      auto& q = session->queues[self];
      for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->from != member || it->kind != kind) continue;
        const tl_int32 n = static_cast<tl_int32>(it->bytes.size());
        std::memcpy(buffer, it->bytes.data(), std::min<size_t>(capacity, it->bytes.size()));
        q.erase(it);
        return n;
      }
      return -1;
    }
  };
  struct Packet {
    int from;
    tl_int32 kind;
    std::vector<tl_uint8> bytes;
  };
  // Each view points back at this object, so a session must stay where it was built; a copy would
  // send its packets into the queues of the first one.
  LoopbackSession() {
    for (int i = 0; i < 2; ++i) {
      views[i].session = this;
      views[i].self = i;
    }
  }
  std::deque<Packet> queues[2];
  View views[2];
};

class EventSyncTest : public EventFilesTest {
 protected:
  // Four instructions that do nothing, the wait (group 1 always true, the main group on
  // the peer's switch) at index 4, then a record of the entity and the mask.
  const char* kText =
      "event 12000\n7000[9]\n7000[9]\n7000[3] raw=0101\n7000[3] raw=0000\n7000[4]\n7000[1]\n";
  // The session links and the probe's switches are global and shared by both peers. They are set
  // for one peer just before its update, so the same script sees a different session and different
  // condition values on each side, and the links are cleared afterwards.
  void Step(int peer) {
    EventSessionLinks::Set(&session.views[peer]);
    probe.switches[0] = ready[peer];
    probe.switches[1] = peer == 0;  // only A's group 1 holds
    lists[peer].Update(0.033f);
    EventSessionLinks::Set(nullptr);
  }
  // Each instance is created under its own peer's links, as in a process of its own. Both peers
  // use the same event id and slot, which is the key that a message is matched by.
  void Start() {
    for (int p = 0; p < 2; ++p) {
      EventSessionLinks::Set(&session.views[p]);
      lists[p].CreateInstanceById(file.data, 12000, false, 0, nullptr, 0, 0);
      EventSessionLinks::Set(nullptr);
    }
  }
  // Places raw bytes in a peer's queue without going through the sender, so tests can hand over
  // packets that a normal peer would not send. `from` is the member the packet claims to come
  // from.
  void Inject(int peer, int from, std::vector<tl_uint8> bytes) {
    session.queues[peer].push_back({from, EventSessionLinks::kEventSyncPacket, std::move(bytes)});
  }
  DataHolder file{Assemble(kText)};
  LoopbackSession session;
  EmkEventInsList lists[2];
  bool ready[2] = {false, false};
};

TEST_F(EventSyncTest, AWaitSatisfiedOnOnePeerReleasesTheOtherWithItsMaskAndPlayer) {
  Start();
  Step(0);
  Step(1);
  EXPECT_TRUE(probe.entities.empty());
  ASSERT_EQ(4, lists[1].FindInstance(12000, 0)->GetConditions().progressIndex);
  ready[0] = true;
  Step(0);
  ASSERT_EQ(1u, probe.entities.size());
  // A satisfied its wait itself, so 10000 stays 10000, its own player. B resolves the same id to
  // A's player further down, because A's message ended B's wait.
  EXPECT_EQ(10000, probe.entities[0]);
  EXPECT_EQ(0x0001, probe.masks[0]);
  ASSERT_EQ(1u, session.queues[1].size());
  EXPECT_EQ(24u, session.queues[1].front().bytes.size());
  // Peer B's own main group never holds; A's message lets it go on.
  Step(1);
  ASSERT_EQ(2u, probe.entities.size());
  EXPECT_EQ(10001, probe.entities[1]);  // 10001 + A's session slot 0
  // B's own group 1 never holds, since its switch 1 is off. The bit can only have come with A's
  // message, which replaces the local result so that both peers branch alike afterwards.
  EXPECT_EQ(0x0001, probe.masks[1]);
  EXPECT_EQ(1, lists[1].debug.messagesTaken);
  // B sent nothing back: its wait was satisfied elsewhere.
  EXPECT_TRUE(session.queues[0].empty());
}

TEST_F(EventSyncTest, MessagesOutsideTheRulesAreIgnored) {
  Start();
  Step(1);
  tl_uint8 packet[EmkEventInsList::kSyncPacketBytes];
  // Reads the packet buffer at the moment of the call, so bytes changed after BuildEventSyncPacket
  // are included in the copy.
  const auto bytes = [&](tl_uint32 n) { return std::vector<tl_uint8>(packet, packet + n); };
  // Type 1 for index 5 (B waits at 4).
  tl_uint32 n = BuildEventSyncPacket(packet, 1, 12000, 0, 0, 0, 5, 0x00FF);
  Inject(1, 0, bytes(n));
  // A first header word that is not 0.
  n = BuildEventSyncPacket(packet, 1, 12000, 0, 0, 0, 4, 0x00FF);
  packet[0] = 1;
  Inject(1, 0, bytes(n));
  // A payload size over 240, and one past what arrived.
  n = BuildEventSyncPacket(packet, 1, 12000, 0, 0, 0, 4, 0x00FF);
  packet[4] = 241;
  Inject(1, 0, bytes(n));
  // 200 is within the limit of 240, but the packet that arrives is far shorter than that, so the
  // size in the header has to be compared with the received length as well.
  packet[4] = 200;
  Inject(1, 0, bytes(n));
  // Type 2 from a member that is not the host, and a negative entity from the host.
  n = BuildEventSyncPacket(packet, 2, 12000, 0, 0, 10000, 5, 0x00FF);
  Inject(1, 1, bytes(n));
  n = BuildEventSyncPacket(packet, 2, 12000, 0, 0, -5, 5, 0x00FF);
  Inject(1, 0, bytes(n));
  // Another event's key, and a packet shorter than its header.
  n = BuildEventSyncPacket(packet, 1, 12001, 0, 0, 0, 4, 0x00FF);
  Inject(1, 0, bytes(n));
  Inject(1, 0, bytes(8));
  Step(1);
  EXPECT_TRUE(probe.entities.empty());
  EXPECT_EQ(0, lists[1].FindInstance(12000, 0)->GetLatchedMask());
  // Eight packets were injected and five are counted here; the other three are passed over without
  // being counted. All eight leave the queue. The mask 0x00FF in them makes any packet wrongly
  // taken visible, since the latched mask must still be 0.
  EXPECT_EQ(5, lists[1].debug.messagesRefused);
  EXPECT_TRUE(session.queues[1].empty());
}

TEST_F(EventSyncTest, AHandOverFromTheHostTakesItsEntityIndexAndMask) {
  Start();
  Step(1);
  tl_uint8 packet[EmkEventInsList::kSyncPacketBytes];
  // The host's own player (10000 there) arrives as 10001 + its slot.
  EventSessionLinks::Set(&session.views[0]);
  // Built under the host's links because the sender translates its own player: 10000 is written as
  // 10001 plus the host's slot 0. The packet is 28 bytes long, four more than the 24 of a type 1
  // message.
  const tl_uint32 n = BuildEventSyncPacket(packet, 2, 12000, 0, 0, 10000, 5, 0x0102);
  EventSessionLinks::Set(nullptr);
  ASSERT_EQ(28u, n);
  Inject(1, 0, std::vector<tl_uint8>(packet, packet + n));
  Step(1);
  ASSERT_EQ(1u, probe.entities.size());
  EXPECT_EQ(10001, probe.entities[0]);
  EXPECT_EQ(0x0102, probe.masks[0]);
}

TEST_F(EventSyncTest, TheHostHandsAWaitOverAndAPlayerAloneDoesNotWait) {
  DataHolder handOver("event 12000\n7000[9]\n1000[9] seconds=10\n7000[4]\n7000[1]\n");
  for (int p = 0; p < 2; ++p) {
    EventSessionLinks::Set(&session.views[p]);
    lists[p].CreateInstanceById(handOver.data, 12000, false, 0, nullptr, 0, 0);
    EventSessionLinks::Set(nullptr);
  }
  // The client waits first (its timer of 10 s).
  Step(1);
  // The client stays in its timer of 10 s after a single frame and sends nothing. Only the host
  // may hand a wait over: it passes the instruction in its own first update and tells the client
  // with a type 2 packet.
  EXPECT_TRUE(probe.entities.empty());
  EXPECT_TRUE(session.queues[0].empty());
  Step(0);
  ASSERT_EQ(1u, probe.entities.size());
  ASSERT_EQ(1u, session.queues[1].size());
  const std::vector<tl_uint8>& packet = session.queues[1].front().bytes;
  ASSERT_EQ(28u, packet.size());
  EXPECT_EQ(2, packet[2]);
  // Joins the two low bytes of the entity, lowest first. The shift binds more tightly than the OR,
  // so no brackets are needed.
  EXPECT_EQ(10001u, packet[16] | packet[17] << 8);  // the host's own player: 10001 + slot 0
  EXPECT_EQ(2, packet[20]);                          // the next instruction
  Step(1);
  ASSERT_EQ(2u, probe.entities.size());
  EXPECT_EQ(10001, probe.entities[1]);
  // Alone, nothing waits.
  session.views[1].members = 1;
  // A fresh list, so the instance starts from instruction 0. With one member there is nobody to
  // wait for, and the record row runs in the first update, which takes the count from 2 to 3.
  EmkEventInsList alone;
  EventSessionLinks::Set(&session.views[1]);
  alone.CreateInstanceById(handOver.data, 12000, false, 0, nullptr, 0, 0);
  alone.Update(0.033f);
  EventSessionLinks::Set(nullptr);
  EXPECT_EQ(3u, probe.entities.size());
}

// ---- condition groups

class EventGroupsTest : public ::testing::Test {
 protected:
  // A group's state reads 2 when syncedIndex equals progressIndex. Giving the latter a known value
  // here lets a test bring that about on purpose and undo it again.
  void SetUp() override { ins.GetConditions().progressIndex = 1; }
  // Has no script behind it; the tests use only its condition set and its latched mask, and drive
  // both by hand.
  ZarnEventIns ins{nullptr, 12000, 0, -1, 0};
};

TEST_F(EventGroupsTest, EmptyGroupsHoldAndSatisfiedGroupsLatchTheirBits) {
  EventConditionSet& set = ins.GetConditions();
  const EventConditionGroup emptyAnd(2), emptyOr(-3);
  EXPECT_TRUE(EvaluateGroup(emptyAnd));
  EXPECT_TRUE(EvaluateGroup(emptyOr));
  ins.AddTestedCondition(3, new FixedCondition(true));
  ins.AddTestedCondition(-2, new FixedCondition(false));
  ins.AddTestedCondition(-2, new FixedCondition(true));
  ins.AddTestedCondition(4, new FixedCondition(true));
  ins.AddTestedCondition(4, new FixedCondition(false));
  ins.AddTestedCondition(0, new FixedCondition(true));
  UpdateConditions(ins, set, 0.0f);
  // Groups 3 and -2 hold; 4 does not; 0 owns no bit.
  EXPECT_EQ(0x0204, ins.GetLatchedMask());
  EXPECT_FALSE(IsLatched(ins, 0));
  EXPECT_TRUE(IsLatched(ins, 3));
  EXPECT_TRUE(IsLatched(ins, -2));
  EXPECT_FALSE(IsLatched(ins, 4));
  // The bits outlive the groups.
  ClearGroups(set);
  EXPECT_TRUE(IsLatched(ins, 3));
  // Numbers outside -8..8 file nothing.
  EXPECT_FALSE(ins.AddTestedCondition(9, new FixedCondition(true)));
  EXPECT_FALSE(ins.AddTestedCondition(-9, new FixedCondition(true)));
  EXPECT_EQ(nullptr, set.first);
}

TEST_F(EventGroupsTest, GroupStatesForcingAndOrder) {
  EventConditionSet& set = ins.GetConditions();
  // A group that does not exist counts as satisfied, state 1, the same answer that an empty group
  // gives.
  EXPECT_EQ(1, GetGroupState(set, 1));
  FixedCondition* c = new FixedCondition(false);
  ins.AddTestedCondition(0, c);
  EXPECT_EQ(1, c->updates);  // tested once when added
  EXPECT_EQ(0, GetGroupState(set, 0));
  // Forcing overrides the stored result without an update, and the group's state follows at once
  // in both directions.
  c->SetForced(true, true);
  EXPECT_EQ(1, GetGroupState(set, 0));
  c->SetForced(false, true);
  EXPECT_EQ(0, GetGroupState(set, 0));
  set.syncedIndex = set.progressIndex;
  EXPECT_EQ(2, GetGroupState(set, 0));
  // Put back to -1 so that the two indices differ again and the groups are judged by their
  // conditions from here on.
  set.syncedIndex = -1;
  // A later group is updated earlier; conditions of one group in insertion order.
  std::vector<int> order;
  ins.AddTestedCondition(1, new FixedCondition(true, &order, 1));
  ins.AddTestedCondition(2, new FixedCondition(true, &order, 2));
  ins.AddTestedCondition(1, new FixedCondition(true, &order, 3));
  // Filing tests each condition once, which has already written 1, 2, 3 here. Without the clear
  // these would stand in front of the order of the update. Group 2 was made after group 1 and goes
  // first, then group 1 with its tags 1 and 3.
  order.clear();
  UpdateConditions(ins, set, 0.0f);
  EXPECT_EQ((std::vector<int>{2, 1, 3}), order);
  // Reaching: an AND group stops at a false condition, an OR group at a true one.
  EventConditionGroup* orGroup = FindOrCreateGroup(set, -1);
  FixedCondition* t = new FixedCondition(true);
  FixedCondition* after = new FixedCondition(false);
  ins.AddTestedCondition(-1, t);
  ins.AddTestedCondition(-1, after);
  EXPECT_FALSE(IsReachedInGroup(*orGroup, after));
  EXPECT_TRUE(IsReachedInGroup(*orGroup, t));
  EXPECT_EQ(1, CountTrueConditions(*orGroup));
}

TEST_F(EventGroupsTest, AnInstanceWhoseMainConditionHoldsGoesOnInTheSameFrame) {
  // Mode 0 waits for off and mode 1 for on. Event 7's condition holds when it is filed, so the
  // instance runs on to its end in that update and leaves the list. Event 8 stays at its first
  // instruction's wait with progressIndex 1, the index of the instruction that follows.
  DataHolder file("event 7\n3[0] g=0 mode=0 flag=99\n7000[9]\nevent 8\n3[0] g=0 mode=1 flag=99\n7000[9]\n");
  EmkEventInsList list;
  list.CreateInstanceById(file.data, 7, false, -1, nullptr, 0, 0);
  list.CreateInstanceById(file.data, 8, false, -1, nullptr, 0, 0);
  list.Update(0.033f);
  // Flag 99 is off (no store): event 7 waits for off and ran through; 8 waits for on.
  ASSERT_EQ(1u, list.GetRunning().size());
  EXPECT_EQ(8, list.GetRunning()[0]->GetEventId());
  EXPECT_EQ(1, list.GetRunning()[0]->GetConditions().progressIndex);
}

}  // namespace
}  // namespace eventtest

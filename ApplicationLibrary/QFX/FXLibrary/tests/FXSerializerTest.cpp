/*
 * Builds effect definitions or hand-written archive bytes, loads them back through the library's
 * binary serializer and checks the result with gtest. Data takes one path throughout: a walk
 * writes members into an output archive, the bytes are copied out, and a loader reads them into a
 * definition or a bound value. Walks that mirror real objects go through the binders, while the
 * others write raw members, so that wrong versions, counts, classes and ids can be produced. Tests
 * on the started library also compare heap blocks in use before and after, so a refused file has
 * to give back what was read so far.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace {

using namespace QFX;

// Stands both for a whole file and for a fragment nested in one. Save runs it twice, so a walk
// must write the same members on each call and may not use up what it captured.
typedef std::function<void(TLSZ::TLOArchive&)> Walk;

// A binary effect file made by the walk (the counting pass first, as the saver needs).
std::vector<tl_uint8> Save(const Walk& walk) {
  // This heap belongs to the call alone, so writing a file never shows up in the block counts a
  // test takes on its own heap.
  qfxtest::TestHeap heap;
  std::vector<tl_uint8> bytes;
  TLIO::TLMemoryOutputStream stream(heap.Get(), 256, true, 256);
  TLIO::TLEndianOutputStreamWriter writer(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, nullptr, heap.Get());
  serializer->SetOutput(&writer);
  TLSZ::TLOArchive* archive = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
  const bool ok = serializer->Run([&] {
    TLSZ::TLArchiveSaver& saver = archive->Saver();
    saver.SetCountingPass(true);
    // The first run writes no document; it comes before BeginDocument so that the saver has its
    // counts by then.
    walk(*archive);
    saver.SetCountingPass(false);
    // The counting run has already met the shared objects. Without this, the second run would find
    // them in the table, as if their bodies had been written before.
    archive->ClearObjectTable();
    saver.BeginDocument(0, 16);
    walk(*archive);
    saver.EndDocument();
  });
  // EXPECT rather than ASSERT: a failed run is reported with its status, and the clean-up below
  // still happens. gtest's ASSERT macros also cannot be used in a function that returns a value.
  EXPECT_TRUE(ok) << serializer->GetStatus();
  // Tell() is the number of bytes written, which can be less than the buffer's capacity. The copy
  // has to be made here because the stream and its heap end with this function.
  if (stream.GetData()) bytes.assign(stream.GetData(), stream.GetData() + stream.Tell());
  // The archive goes back through the serializer that created it, so this must precede Destroy.
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return bytes;
}

// The walk keeps the bare pointer: the definition must live until Save has returned, and the
// caller still owns it and deletes it afterwards. A new binder is made on each pass, so nothing
// carries over from the counting run.
Walk WriteEffect(FXCreatableEffect* definition) {
  return [definition](TLSZ::TLOArchive& archive) {
    FXSerializableEffect binder(definition);
    FXWriteObjectByValue(archive, binder);
  };
}

// An object framed as the root with the version, the members written by body.
Walk Framed(const tl_wchar* name, tl_uint32 version, const Walk& body) {
  // Captured by copy because the walk outlives this call: body is copied, but of name just the
  // pointer is, so callers pass string literals.
  return [=](TLSZ::TLOArchive& archive) {
    archive.Saver().BeginVersioned(name, version);
    body(archive);
    archive.Saver().EndElement(name);
  };
}

// Writes an id list of length zero, with the same framing a filled list would have.
void WriteEmptyIds(TLSZ::TLOArchive& a) {
  a.Saver().BeginSized(u"TLVector", 0);
  a.Saver().EndNamedElement(u"TLVector");
}

class FXSerializerTest : public qfxtest::StartedLibrary {
 protected:
  // Blocks in use on the test heap once the small-object pools gave back their free chunks.
  tl_uint32 InUse() {
    // Pools may hold on to freed chunks. Counting without this trim would make a definition that
    // was deleted correctly look as if it were still in use.
    FXTrimSmallObjectHeaps();
    return heap.InUse();
  }

  // Reads with the fixture's heap, so that InUse sees what loading allocates. The slot is the
  // caller's: it owns a definition after true, and the tests expect it to stay null after false.
  // With keep set to false, an object type comes back without its resource block.
  bool Load(const std::vector<tl_uint8>& bytes, FXCreatableEffect*& slot, bool keep = true) {
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    TLIO::TLEndianInputStreamReader reader(&stream, 1);
    return FXSerializer(slot, &reader, heap.Get(), keep);
  }

  // A definition made in code as the writer's input: id 123, relative, group 4, status
  // flag ids (7, 8), only a kind-6 resource list (5, 6, 7), looping.
  FXObjectType* MakeType(tl_uint32 id) {
    FXObjectType* type = new FXObjectType();
    type->effectId = id;
    type->flags = FXObjectType::kFlagRelative | FXObjectType::kFlagLoop;
    type->groupIndex = 4;
    // The type owns this array and the block below and frees them when deleted, so both come from
    // the fixture's heap and must not be freed by the caller.
    tl_uint32* ids = static_cast<tl_uint32*>(TLAllocate(8, 4, heap.Get()));
    ids[0] = 7;
    ids[1] = 8;
    type->blockA = ids;
    type->statusFlagIdCount = 2;
    tl_uint32* block = static_cast<tl_uint32*>(TLAllocate(44, 4, heap.Get()));
    // Eleven words of 4 bytes make the 44 allocated above. words[2] is the byte offset of the ids,
    // 32, which is word 8, where 5, 6, 7 begin; the 3 is their number. Lists with offset 0 are
    // absent.
    const tl_uint32 words[11] = {0, 0, 32, 0, 0, 0, 3, 0, 5, 6, 7};
    std::memcpy(block, words, sizeof words);
    type->blockC = block;
    return type;
  }
};

TEST(FXSerializerStartup, PanicsBeforeTheLibraryStarts) {
  // This test does not use the fixture, and it shuts the library down itself, so that the check
  // holds whatever ran before it in the same process.
  QFX::FXSystemShutdown();
  FXCreatableEffect* slot = nullptr;
  const std::vector<tl_uint8> bytes(16, 0);
  TLIO::TLMemoryInputStream stream(bytes.data(), 16);
  TLIO::TLEndianInputStreamReader reader(&stream, 1);
  const std::string text = gwtest::PanicText([&] { FXSerializer(slot, &reader, TLGetDefaultHeap(), true); });
  // rfind with position 0 can match just at the start, so this is a prefix test: the panic text
  // may go on after the sentence.
  EXPECT_EQ(0u, text.rfind("FXSerializerを使う前にFXSystemStartup()を呼んでください。", 0)) << text;
  // All 16 bytes are left, so the panic comes before anything is read from the stream.
  EXPECT_EQ(16u, stream.GetRemaining());
}

TEST_F(FXSerializerTest, FilesWithoutADefinitionAreRefused) {
  const std::vector<std::pair<const char*, std::vector<tl_uint8>>> cases = {
      {"empty file", {}},
      {"root of kind 2", Save(Framed(u"FXSerializableEffect", 5, [](TLSZ::TLOArchive& a) { a.Saver().WriteUInt32(2); }))},
      {"root of kind 9", Save(Framed(u"FXSerializableEffect", 5, [](TLSZ::TLOArchive& a) { a.Saver().WriteUInt32(9); }))},
      // Version 4: nothing of it is read, the members that follow are skipped by size.
      {"root of version 4",
       Save(Framed(u"FXSerializableEffect", 4, [](TLSZ::TLOArchive& a) {
         a.Saver().WriteUInt32(0);
         a.Saver().WriteUInt32(123);
       }))},
      {"root of another class", Save(Framed(u"FXSerializableStateMap", 1, [](TLSZ::TLOArchive& a) {
         a.Saver().WriteInt32(0);
       }))},
  };
  // Taken after the files were built. Each refused load must return to this same figure, which
  // shows that a partly read root is released.
  const tl_uint32 start = InUse();
  for (const auto& c : cases) {
    FXCreatableEffect* slot = nullptr;
    EXPECT_FALSE(Load(c.second, slot)) << c.first;
    EXPECT_EQ(nullptr, slot) << c.first;
    EXPECT_EQ(start, InUse()) << c.first;
  }
}

TEST_F(FXSerializerTest, AnObjectTypeReadsBackWithItsIdsFlagsAndResourceLists) {
  FXObjectType* source = MakeType(123);
  const std::vector<tl_uint8> bytes = Save(WriteEffect(source));
  // The source is deleted before loading, so whatever is checked below can have come from the
  // bytes alone.
  delete source;

  FXCreatableEffect* slot = nullptr;
  ASSERT_TRUE(Load(bytes, slot, true));
  ASSERT_NE(nullptr, slot);
  ASSERT_TRUE(slot->GetRuntimeClass()->IsDerivedFrom(FXObjectType::GetRuntimeClassStatic()));
  FXObjectType* type = static_cast<FXObjectType*>(slot);
  EXPECT_EQ(123u, type->effectId);
  EXPECT_EQ(4, type->groupIndex);
  // Bits 0, 3 and 4 must all be set after loading, although MakeType names just two flags. The
  // mask leaves the other bits unchecked.
  EXPECT_EQ((1u << 0) | (1u << 3) | (1u << 4), type->flags & ((1u << 0) | (1u << 3) | (1u << 4)));
  ASSERT_EQ(2u, type->statusFlagIdCount);
  EXPECT_EQ(7u, static_cast<tl_uint32*>(type->blockA)[0]);
  EXPECT_EQ(8u, static_cast<tl_uint32*>(type->blockA)[1]);
  EXPECT_EQ(nullptr, type->blockB);
  EXPECT_EQ(0u, type->statusFlagTypeCount);
  ASSERT_NE(nullptr, type->blockC);
  const tl_uint32* words = static_cast<const tl_uint32*>(type->blockC);
  // The loaded block has to match the written one word for word, offsets included, so the layout
  // itself is pinned and not just the ids.
  const tl_uint32 expected[11] = {0, 0, 32, 0, 0, 0, 3, 0, 5, 6, 7};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(expected[i], words[i]) << i;
  tl_uint32 n = 0;
  // Index 2 picks the list whose offset is 32 and sets n to 3, so list[1] is the 6 of 5, 6, 7.
  // Index 0 has offset 0 and gives null.
  const tl_uint32* list = FXGetResourceList(type->blockC, 2, &n);
  ASSERT_EQ(3u, n);
  EXPECT_EQ(6u, list[1]);
  EXPECT_EQ(nullptr, FXGetResourceList(type->blockC, 0, &n));
  EXPECT_EQ(nullptr, type->stateArray.table);
  EXPECT_EQ(0, type->parameters.count);
  delete slot;

  FXCreatableEffect* lean = nullptr;
  // The same bytes with keep off still load, but the resource block is left out.
  ASSERT_TRUE(Load(bytes, lean, false));
  EXPECT_EQ(nullptr, static_cast<FXObjectType*>(lean)->blockC);
  delete lean;
}

// The binary archive ends with the root's last member: a cut end is the damaged footer.
TEST_F(FXSerializerTest, ADamagedEndDeletesTheDefinitionReadSoFar) {
  FXObjectType* source = MakeType(5);
  std::vector<tl_uint8> bytes = Save(WriteEffect(source));
  delete source;
  const tl_uint32 start = InUse();
  // Cuts 1, 4, 7 and so on bytes from the end, down to a file that is nearly empty, so the break
  // falls in different members as well as in the footer. Every length must be refused with the
  // slot null and the heap back at its start.
  for (size_t cut = 1; cut < bytes.size(); cut += 3) {
    std::vector<tl_uint8> damaged(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
    FXCreatableEffect* slot = nullptr;
    EXPECT_FALSE(Load(damaged, slot)) << cut;
    EXPECT_EQ(nullptr, slot) << cut;
    EXPECT_EQ(start, InUse()) << cut;
  }
}

TEST_F(FXSerializerTest, ACollectionSharesRepeatedEntriesAndSelectsByUserSlot) {
  FXObjectType* a = MakeType(1);
  FXObjectType* b = MakeType(2);
  FXObjectTypeCollection* source = new FXObjectTypeCollection();
  source->effectId = 9;
  source->selector = 7;
  // The collection takes over this array and the types in it. The type a stands at 0 and 2 but is
  // one object, so it must be deleted once, and a and b are not deleted here.
  source->entries = static_cast<FXCreatableEffect**>(TLAllocate(3 * sizeof(void*), alignof(void*), heap.Get()));
  source->entries[0] = a;
  source->entries[1] = b;
  source->entries[2] = a;
  source->entryCount = 3;
  const std::vector<tl_uint8> bytes = Save(WriteEffect(source));
  delete source;

  const tl_uint32 start = InUse();
  FXCreatableEffect* slot = nullptr;
  ASSERT_TRUE(Load(bytes, slot));
  ASSERT_TRUE(slot->GetRuntimeClass()->IsDerivedFrom(FXObjectTypeCollection::GetRuntimeClassStatic()));
  FXObjectTypeCollection* collection = static_cast<FXObjectTypeCollection*>(slot);
  EXPECT_EQ(9u, collection->effectId);
  ASSERT_EQ(3u, collection->entryCount);
  // Pointer equality, not equal contents: the repeated entry must come back as one shared object,
  // while the second entry is a different one.
  EXPECT_EQ(collection->entries[0], collection->entries[2]);
  EXPECT_NE(collection->entries[0], collection->entries[1]);
  EXPECT_EQ(1u, collection->entries[0]->effectId);
  EXPECT_EQ(2u, collection->entries[1]->effectId);
  {
    FXManager manager;
    // Slot 7 is the collection's selector. The value 5 lies beyond the three entries and gives the
    // type shared by entries 0 and 2, so this check cannot tell those two indices apart; the value
    // 1 below gives entry 1.
    manager.SetUserSlot(7, 5);
    EXPECT_EQ(collection->entries[0], collection->SelectEntry(&manager));
    manager.SetUserSlot(7, 1);
    EXPECT_EQ(collection->entries[1], collection->SelectEntry(&manager));
    EXPECT_EQ(collection->entries[1], collection->GetObjectType(&manager));
  }
  delete slot;
  EXPECT_EQ(start, InUse());

  // A null entry is written as reference id 0 and read back as null; no entries select
  // nothing.
  FXCreatableEffect* lone = MakeType(3);
  FXObjectTypeCollection* withNull = new FXObjectTypeCollection();
  withNull->entries = static_cast<FXCreatableEffect**>(TLAllocate(2 * sizeof(void*), alignof(void*), heap.Get()));
  withNull->entries[0] = nullptr;
  // From here withNull owns lone, so deleting withNull also deletes it and lone must not be used
  // again.
  withNull->entries[1] = lone;
  withNull->entryCount = 2;
  FXObjectTypeCollection* empty = new FXObjectTypeCollection();
  const std::vector<tl_uint8> nullBytes = Save(WriteEffect(withNull));
  const std::vector<tl_uint8> emptyBytes = Save(WriteEffect(empty));
  delete withNull;
  delete empty;
  // The slot still holds the address of the definition deleted above, so it is cleared before the
  // next load.
  slot = nullptr;
  ASSERT_TRUE(Load(nullBytes, slot));
  collection = static_cast<FXObjectTypeCollection*>(slot);
  ASSERT_EQ(2u, collection->entryCount);
  EXPECT_EQ(nullptr, collection->entries[0]);
  ASSERT_NE(nullptr, collection->entries[1]);
  EXPECT_EQ(3u, collection->entries[1]->effectId);
  delete slot;
  slot = nullptr;
  ASSERT_TRUE(Load(emptyBytes, slot));
  collection = static_cast<FXObjectTypeCollection*>(slot);
  EXPECT_EQ(0u, collection->entryCount);
  EXPECT_EQ(nullptr, collection->entries);
  // With no entries the answer is null even without a manager.
  EXPECT_EQ(nullptr, collection->SelectEntry(nullptr));
  delete slot;
  EXPECT_EQ(start, InUse());
}

// A collection whose entry list is written by hand: one reference.
Walk CollectionWith(const std::function<void(TLSZ::TLOArchive&)>& references, tl_uint32 count) {
  return Framed(u"FXSerializableEffect", 5, [=](TLSZ::TLOArchive& a) {
    a.Saver().WriteUInt32(1);
    a.Saver().WriteUInt32(3);
    a.Saver().WriteUInt32(0);
    a.Saver().BeginSized(u"TLVector", count);
    references(a);
    a.Saver().EndNamedElement(u"TLVector");
  });
}

TEST_F(FXSerializerTest, ReferencesNamingOtherClassesAreRefused) {
  // The class exists in the registry but is not the effect binder, so the reference is refused
  // although its body is complete.
  const Walk stateMap = CollectionWith(
      [](TLSZ::TLOArchive& a) {
        a.Saver().WritePointer(u"FXSerializableStateMap", 1);
        a.Saver().BeginVersioned(u"FXSerializableStateMap", 1);
        a.Saver().WriteInt32(0);
        a.Saver().EndElement(u"FXSerializableStateMap");
        a.Saver().EndNamedElement(u"pointer");
      },
      1);
  const Walk unknown = CollectionWith(
      [](TLSZ::TLOArchive& a) {
        a.Saver().WritePointer(u"NoSuchClass", 1);
        a.Saver().BeginVersioned(u"NoSuchClass", 5);
        a.Saver().WriteUInt32(2);
        a.Saver().EndElement(u"NoSuchClass");
        a.Saver().EndNamedElement(u"pointer");
      },
      1);
  // A collection (id 1) listing itself while it is read.
  const Walk cycle = CollectionWith(
      [](TLSZ::TLOArchive& a) {
        a.Saver().WritePointer(u"FXSerializableEffect", 1);
        a.Saver().BeginVersioned(u"FXSerializableEffect", 5);
        a.Saver().WriteUInt32(1);
        a.Saver().WriteUInt32(4);
        a.Saver().WriteUInt32(0);
        a.Saver().BeginSized(u"TLVector", 1);
        // Names id 1 while the object with id 1 is still being read. A repeated reference consists
        // of the id and the end of the element, with no body, as in the shared entry of a real
        // collection.
        a.Saver().WritePointer(u"FXSerializableEffect", 1);
        a.Saver().EndNamedElement(u"pointer");
        a.Saver().EndNamedElement(u"TLVector");
        a.Saver().EndElement(u"FXSerializableEffect");
        a.Saver().EndNamedElement(u"pointer");
      },
      1);
  // The root lists a collection (id 1) holding a type (id 2), then names the type again:
  // two collections would own it.
  const Walk twoOwners = CollectionWith(
      [](TLSZ::TLOArchive& a) {
        a.Saver().WritePointer(u"FXSerializableEffect", 1);
        a.Saver().BeginVersioned(u"FXSerializableEffect", 5);
        a.Saver().WriteUInt32(1);
        a.Saver().WriteUInt32(4);
        a.Saver().WriteUInt32(0);
        a.Saver().BeginSized(u"TLVector", 1);
        a.Saver().WritePointer(u"FXSerializableEffect", 2);
        a.Saver().BeginVersioned(u"FXSerializableEffect", 5);
        // Kind 2 stands for no definition. Id 2 therefore resolves to a null entry here, yet
        // naming it a second time from the root is still refused.
        a.Saver().WriteUInt32(2);
        a.Saver().EndElement(u"FXSerializableEffect");
        a.Saver().EndNamedElement(u"pointer");
        a.Saver().EndNamedElement(u"TLVector");
        a.Saver().EndElement(u"FXSerializableEffect");
        a.Saver().EndNamedElement(u"pointer");
        a.Saver().SuppressNextName();
        a.Saver().WritePointer(u"FXSerializableEffect", 2);
        a.Saver().EndNamedElement(u"pointer");
      },
      2);
  const tl_uint32 start = InUse();
  FXCreatableEffect* slot = nullptr;
  EXPECT_FALSE(Load(Save(cycle), slot));
  EXPECT_EQ(nullptr, slot);
  EXPECT_FALSE(Load(Save(twoOwners), slot));
  EXPECT_EQ(nullptr, slot);
  // Counted after both refusals: the collections built before the bad reference was met must have
  // been released, each exactly once.
  EXPECT_EQ(start, InUse());
  EXPECT_FALSE(Load(Save(stateMap), slot));
  EXPECT_EQ(nullptr, slot);
  // An unknown class is read as an effect binder: here one of kind 2, a null entry.
  ASSERT_TRUE(Load(Save(unknown), slot));
  FXObjectTypeCollection* collection = static_cast<FXObjectTypeCollection*>(slot);
  ASSERT_EQ(1u, collection->entryCount);
  EXPECT_EQ(nullptr, collection->entries[0]);
  delete slot;
  EXPECT_EQ(start, InUse());
}

TEST_F(FXSerializerTest, NestingDeeperThanTheLimitIsRefused) {
  // Collections nested by reference, each holding the next.
  std::function<void(TLSZ::TLOArchive&, int)> nest = [&](TLSZ::TLOArchive& a, int level) {
    a.Saver().WriteUInt32(level == 0 ? 2u : 1u);
    if (level == 0) return;
    a.Saver().WriteUInt32(0);
    a.Saver().WriteUInt32(0);
    a.Saver().BeginSized(u"TLVector", 1);
    a.Saver().WritePointer(u"FXSerializableEffect", static_cast<tl_uint32>(level));
    a.Saver().BeginVersioned(u"FXSerializableEffect", 5);
    nest(a, level - 1);
    a.Saver().EndElement(u"FXSerializableEffect");
    a.Saver().EndNamedElement(u"pointer");
    a.Saver().EndNamedElement(u"TLVector");
  };
  const tl_uint32 start = InUse();
  // The limit lies somewhere between these: 10 nested collections load and 200 are refused. The
  // test does not pin the exact figure.
  for (int levels : {10, 200}) {
    const std::vector<tl_uint8> bytes =
        Save(Framed(u"FXSerializableEffect", 5, [&](TLSZ::TLOArchive& a) { nest(a, levels); }));
    FXCreatableEffect* slot = nullptr;
    EXPECT_EQ(levels == 10, Load(bytes, slot)) << levels;
    // Runs for the refused file too, where the slot is expected to be null and delete does
    // nothing.
    delete slot;
    EXPECT_EQ(start, InUse()) << levels;
  }
}

// A kind-0 root whose state map and parameter lists are written by the callers.
Walk TypeWith(const Walk& attribute, const Walk& stateMap) {
  return Framed(u"FXSerializableEffect", 5, [=](TLSZ::TLOArchive& a) {
    a.Saver().WriteUInt32(0);
    a.Saver().WriteUInt32(1);
    a.Saver().WriteInt32(0);
    a.Saver().WriteUInt32(0);
    WriteEmptyIds(a);
    WriteEmptyIds(a);
    attribute(a);
    // The second parameter list is always an empty one of version 2; just the first one varies.
    Framed(u"FXSerializableParamList", 2, [](TLSZ::TLOArchive& b) {
      b.Saver().WriteInt32(0);
      b.Saver().WriteInt32(0);
    })(a);
    stateMap(a);

    a.Saver().BeginVersioned(u"FXResourceSet", 1);
    for (int i = 0; i < 5; ++i) {
      a.Saver().BeginSized(u"list", 0);
      a.Saver().EndNamedElement(u"list");
    }
    a.Saver().EndElement(u"FXResourceSet");
    a.Saver().WriteBool(false);
  });
}

// Writes the numbers as given, without checking that they fit the version. Version 1 has a count
// alone, version 2 adds the leading number, and version 3 adds a block size, so {0, 0, 4, 0} is an
// empty list followed by a 4-byte block.
Walk ParamList(tl_uint32 version, std::vector<tl_int32> values) {
  return Framed(u"FXSerializableParamList", version, [=](TLSZ::TLOArchive& a) {
    for (tl_int32 v : values) a.Saver().WriteInt32(v);
  });
}

// The count is independent of the states actually written, so a file can claim more than it holds.
// In each pair the first number is the action count and the second the trigger count.
Walk StateMap(std::vector<std::pair<tl_int32, tl_int32>> states, tl_int32 count) {
  return Framed(u"FXSerializableStateMap", 1, [=](TLSZ::TLOArchive& a) {
    a.Saver().WriteInt32(count);
    for (const auto& s : states) {
      Framed(u"FXSerializableState", 1, [=](TLSZ::TLOArchive& b) {
        b.Saver().WriteInt32(s.first);
        b.Saver().WriteInt32(s.second);
      })(a);
    }
  });
}

TEST_F(FXSerializerTest, StateMapsAndParameterListsReadTheirCountsAndVersions) {
  const Walk emptyList = ParamList(2, {0, 0});
  struct Case {
    const char* name;
    Walk walk;
    bool ok;
    tl_int32 states;
    tl_int32 triggerCount;
  };
  // In the refused cases the last two numbers are not compared. The trigger count of -2 is
  // accepted and must be kept as it is, with no trigger array; the claim of 1 << 24 states with
  // none written must be refused.
  const std::vector<Case> cases = {
      {"no states", TypeWith(emptyList, StateMap({}, 0)), true, 0, 0},
      {"two empty states", TypeWith(emptyList, StateMap({{0, 0}, {0, 0}}, 2)), true, 2, 0},
      {"a trigger count of -2", TypeWith(emptyList, StateMap({{0, -2}}, 1)), true, 1, -2},
      {"a state with an action", TypeWith(emptyList, StateMap({{1, 0}}, 1)), false, 0, 0},
      {"more states than the file holds", TypeWith(emptyList, StateMap({}, 1 << 24)), false, 0, 0},
      {"list version 1", TypeWith(ParamList(1, {0}), StateMap({}, 0)), true, 0, 0},
      {"list version 3 without a block", TypeWith(ParamList(3, {0, 0, 0}), StateMap({}, 0)), true, 0, 0},
      {"list version 3 with a block", TypeWith(ParamList(3, {0, 0, 4, 0}), StateMap({}, 0)), false, 0, 0},
      {"a negative count", TypeWith(ParamList(2, {-1, 0}), StateMap({}, 0)), false, 0, 0},
      {"leading above the count", TypeWith(ParamList(2, {0, 1}), StateMap({}, 0)), false, 0, 0},
  };
  const tl_uint32 start = InUse();
  for (const Case& c : cases) {
    FXCreatableEffect* slot = nullptr;
    // ASSERT, because the checks below dereference the slot and would crash on null if a load
    // failed unexpectedly.
    ASSERT_EQ(c.ok, Load(Save(c.walk), slot)) << c.name;
    if (c.ok) {
      FXObjectType* type = static_cast<FXObjectType*>(slot);
      EXPECT_EQ(c.states, type->stateArray.count) << c.name;
      // The table is null exactly when there are no states, so an empty map allocates none.
      EXPECT_EQ(c.states == 0, type->stateArray.table == nullptr) << c.name;
      if (c.states > 0) {
        EXPECT_EQ(c.triggerCount, type->stateArray.At(0)->triggerCount) << c.name;
        EXPECT_EQ(nullptr, type->stateArray.At(0)->triggers) << c.name;
      }
      EXPECT_EQ(0, type->parameters.count) << c.name;
    }
    delete slot;
    EXPECT_EQ(start, InUse()) << c.name;
  }
}

template <class Kind>
std::vector<tl_uint8> SavePrimitive(typename FXSerializablePrimitive<Kind>::Value value) {
  // The lambda holds its own copy of the value; mutable is needed because Bind takes a pointer to
  // a value that can be changed, and captures are const otherwise.
  return Save([value](TLSZ::TLOArchive& a) mutable {
    FXSerializablePrimitive<Kind> binder;
    binder.Bind(&value);
    FXWriteObjectByValue(a, binder);
  });
}

// The bytes one more binder of the kind adds to a file (its class name is then stored
// once already).
template <class Kind>
size_t PrimitiveBytes() {
  typename FXSerializablePrimitive<Kind>::Value value{};
  auto walk = [&](int count) {
    return Save([&, count](TLSZ::TLOArchive& a) {
      for (int i = 0; i < count; ++i) {
        FXSerializablePrimitive<Kind> binder;
        binder.Bind(&value);
        FXWriteObjectByValue(a, binder);
      }
    });
  };
  // The difference cancels what both files have once, such as the document's start and end. What
  // is left is the framing of one object plus its value, so two kinds can be compared by the size
  // of their values.
  return walk(2).size() - walk(1).size();
}

template <class Kind>
typename FXSerializablePrimitive<Kind>::Value LoadPrimitive(const std::vector<tl_uint8>& bytes,
                                                            typename FXSerializablePrimitive<Kind>::Value value) {
  qfxtest::TestHeap heap;
  TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLIO::TLEndianInputStreamReader reader(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, &reader, heap.Get());
  TLSZ::TLIArchive* archive = static_cast<TLSZ::TLIArchive*>(serializer->CreateArchive());
  const bool ok = serializer->Run([&] {
    // A false return is turned into a serializer failure, so Run reports it and the EXPECT below
    // catches it.
    if (!archive->BeginDocument()) serializer->Fail(5);
    FXSerializablePrimitive<Kind> binder;
    binder.Bind(&value);
    FXReadObjectByValue(*archive, binder);
    archive->EndDocument();
  });
  EXPECT_TRUE(ok);
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return value;
}

TEST(FXSerializablePrimitives, ValuesMoveComponentByComponent) {
  const size_t one = PrimitiveBytes<FXPrimitiveInt>();
  EXPECT_EQ(one, PrimitiveBytes<FXPrimitiveFloat>());
  EXPECT_EQ(one, PrimitiveBytes<FXPrimitiveTick>());
  // The figure called one already includes a 4-byte value, so the extra bytes give the totals: 4 +
  // 2 * 4 is three floats, 4 + 6 * 4 is seven, and 4 + 3 * 4 is four.
  EXPECT_EQ(one + 2 * 4, PrimitiveBytes<FXPrimitivePosDistinct>());
  EXPECT_EQ(one + 6 * 4, PrimitiveBytes<FXPrimitivePosDir>());
  EXPECT_EQ(one + 3 * 4, PrimitiveBytes<FXPrimitiveColor>());
  EXPECT_EQ(-5, LoadPrimitive<FXPrimitiveInt>(SavePrimitive<FXPrimitiveInt>(-5), 0));
  EXPECT_EQ(2.5f, LoadPrimitive<FXPrimitiveFloat>(SavePrimitive<FXPrimitiveFloat>(2.5f), 0));
  EXPECT_EQ(0.25f, LoadPrimitive<FXPrimitiveTick>(SavePrimitive<FXPrimitiveTick>(0.25f), 0));

  const std::vector<tl_uint8> pos = SavePrimitive<FXPrimitivePosDistinct>(FXVector4{1, 2, 3, 1});
  const FXVector4 p = LoadPrimitive<FXPrimitivePosDistinct>(pos, FXVector4{9, 9, 9, 9});
  EXPECT_EQ(1.0f, p.x);
  EXPECT_EQ(3.0f, p.z);
  // Three floats are stored, so the saved w of 1 is lost, and reading sets w to 0 instead of
  // leaving the 9 it started with.
  EXPECT_EQ(0.0f, p.w);

  FXPosDir dir{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  const std::vector<tl_uint8> dirBytes = SavePrimitive<FXPrimitivePosDir>(dir);
  const FXPosDir back = LoadPrimitive<FXPrimitivePosDir>(dirBytes, FXPosDir{{0, 0, 0, 40}, {50, 0, 0, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(3.0f, back.position.z);
  // The seven stored floats are position x, y, z and the whole rotation. The start values 40 and
  // 50 survive, and the 4 and 5 that were saved do not appear.
  EXPECT_EQ(40.0f, back.position.w);
  EXPECT_EQ(50.0f, back.unused.x);
  EXPECT_EQ(9.0f, back.rotation.x);
  EXPECT_EQ(12.0f, back.rotation.w);

  const std::vector<tl_uint8> colorBytes = SavePrimitive<FXPrimitiveColor>(FXColorRGBA{0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(0.4f, LoadPrimitive<FXPrimitiveColor>(colorBytes, FXColorRGBA{}).a);
}

TEST(FXSerializerRegistry, EveryBinderIsFoundByNameWithBothSerializeMethods) {
  const char* names[] = {"FXSerializableEffect",
                         "FXSerializableStateMap",
                         "FXSerializableParamList",
                         "FXSerializableState",
                         "FXSerializablePrimitive<tl_int32>",
                         "FXSerializablePrimitive<tl_float32>",
                         "FXSerializablePrimitive<FXPosDistinct>",
                         "FXSerializablePrimitive<FXPosDir>",
                         "FXSerializablePrimitive<FXTick>",
                         "FXSerializablePrimitive<FXColorRGBA>",
                         "FXSerializableParam",
                         "FXSerializableAction",
                         "FXSerializableTrigger",
                         "FXSerializableEvaluatable<tl_int32>",
                         "FXSerializableEvaluatable<tl_float32>"};
  for (const char* name : names) {
    TLRF::TLRuntimeClass* narrow = TLRF::TLRuntimeClass::FindByName(name);
    // Widens the name one char at a time, which is enough because the names are plain ASCII. Both
    // lookups must return the same class object, not just equal ones.
    std::u16string wide(name, name + std::strlen(name));
    ASSERT_NE(nullptr, narrow) << name;
    EXPECT_EQ(narrow, TLRF::TLRuntimeClass::FindByName(wide.c_str())) << name;
    EXPECT_NE(nullptr, narrow->FindMethodByWideName(u"_Serialize")) << name;
  }
  // "_Serialize" with an argument that is no archive, or with the version alone, applies
  // to nothing and calls nothing.
  TLRF::TLRuntimeClass* stateMapClass = FXSerializableStateMap::GetRuntimeClassStatic();
  FXSerializableStateMap binder;
  TLRF::TLObjectRef target;
  target.runtimeClass = stateMapClass;
  target.object = &binder;
  {
    TLRF::TLMethodInvokeContext context(target, stateMapClass->FindMethodByWideName(u"_Serialize"));
    // Argument 0 is the binder itself: an object of a registered class, but not an archive, so
    // neither form may accept it.
    context.SetObject(0, stateMapClass, &binder);
    context.SetNumber(1, 1.0);
    EXPECT_FALSE(stateMapClass->FindMethodByWideName(u"_Serialize")->Resolve(&context));
  }
  {
    TLRF::TLMethodInvokeContext context(target, stateMapClass->FindMethodByWideName(u"_Serialize"));
    context.SetNumber(0, 1.0);
    EXPECT_FALSE(stateMapClass->FindMethodByWideName(u"_Serialize")->Resolve(&context));
  }
  TLRF::TLRuntimeClass* collection = TLRF::TLRuntimeClass::FindByName("FXObjectTypeCollection");
  ASSERT_NE(nullptr, collection);
  EXPECT_EQ(collection, TLRF::TLRuntimeClass::FindByName(u"FXObjectTypeCollection"));
  EXPECT_TRUE(collection->IsDerivedFrom(TLRF::TLRuntimeClass::FindByName("FXCreatableEffect")));
}

// Each "_Serialize" form takes its own archive direction: the input form given an output
// archive (and the output form given an input archive) does not apply and moves nothing;
// the record dispatches each archive to its own form.
TEST(FXSerializerRegistry, EachSerializeFormTakesOnlyItsArchiveDirection) {
  qfxtest::TestHeap heap;
  // A file whose root is a state map of no states.
  const std::vector<tl_uint8> bytes = Save(Framed(u"FXSerializableStateMap", 1, [](TLSZ::TLOArchive& a) {
    a.Saver().WriteInt32(0);
  }));
  TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLIO::TLEndianInputStreamReader reader(&stream, 1);
  TLSZ::TLSerializer* loading = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, &reader, heap.Get());
  TLSZ::TLIArchive* input = static_cast<TLSZ::TLIArchive*>(loading->CreateArchive());
  TLSZ::TLSerializer* saving = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, nullptr, heap.Get());
  TLSZ::TLOArchive* output = static_cast<TLSZ::TLOArchive*>(saving->CreateArchive());
  // This saver is given no output writer and stays in the counting pass, so the output form can
  // run without a stream.
  output->Saver().SetCountingPass(true);
  ASSERT_TRUE(input->BeginDocument());
  tl_uint32 version = 0;
  // The input is moved past the document start and the root's frame by hand, so the next thing in
  // it is the state count, which is where the binder's Serialize begins.
  ASSERT_TRUE(input->Loader().BeginVersioned(u"FXSerializableStateMap", version));

  FXEffectStateArray states;
  // A marker no file here contains: as long as it reads -5, the input form has not run.
  states.count = -5;
  FXSerializableStateMap binder;
  binder.Bind(nullptr, &states);
  TLRF::TLRuntimeClass* binderClass = FXSerializableStateMap::GetRuntimeClassStatic();
  TLRF::TLObjectRef target;
  target.runtimeClass = binderClass;
  target.object = &binder;
  TLRF::TLClassMethodRecord* record = binderClass->FindMethodByWideName(u"_Serialize");
  // Makes a new context for each call, so no argument is left from the last one. In the calls
  // below the unique_ptr is a temporary that lives to the end of the full expression, so get()
  // stays valid during the call.
  auto context = [&](TLRF::TLRuntimeClass* archiveClass, void* archive) {
    auto made = std::make_unique<TLRF::TLMethodInvokeContext>(target, record);
    made->SetObject(0, archiveClass, archive);
    made->SetNumber(1, 1.0);
    return made;
  };
  // Serialize is overloaded, so its address needs a cast to an exact member pointer type; these
  // two types choose between the input and the output form.
  typedef void (FXSerializableStateMap::*InForm)(TLSZ::TLIArchive&, tl_uint32);
  typedef void (FXSerializableStateMap::*OutForm)(TLSZ::TLOArchive&, tl_uint32);
  TLRF::TLConcreteMethodInvoker<FXSerializableStateMap, void, TLRF::TLTypeList<TLSZ::TLIArchive&, tl_uint32>, false>
      inForm(static_cast<InForm>(&FXSerializableStateMap::Serialize));
  TLRF::TLConcreteMethodInvoker<FXSerializableStateMap, void, TLRF::TLTypeList<TLSZ::TLOArchive&, tl_uint32>, false>
      outForm(static_cast<OutForm>(&FXSerializableStateMap::Serialize));
  // Calling the invokers directly goes round the record's choice of form, so each must reject the
  // wrong archive by itself.
  EXPECT_FALSE(inForm.Invoke(context(TLSZ::TLOArchive::GetRuntimeClassStatic(), output).get()));
  EXPECT_FALSE(outForm.Invoke(context(TLSZ::TLIArchive::GetRuntimeClassStatic(), input).get()));
  EXPECT_EQ(-5, states.count);
  // Through the record each archive reaches its own form: the input form reads the count.
  EXPECT_TRUE(record->Resolve(context(TLSZ::TLOArchive::GetRuntimeClassStatic(), output).get()));
  EXPECT_EQ(-5, states.count);
  EXPECT_TRUE(record->Resolve(context(TLSZ::TLIArchive::GetRuntimeClassStatic(), input).get()));
  // The marker is replaced by the 0 in the file, which shows that the earlier calls had not
  // consumed it from the input.
  EXPECT_EQ(0, states.count);

  // Each archive is returned to the serializer that created it, before that serializer is
  // destroyed.
  loading->DeleteArchive(input);
  TLSZ::TLSerializer::Destroy(loading);
  saving->DeleteArchive(output);
  TLSZ::TLSerializer::Destroy(saving);
}

}  // namespace

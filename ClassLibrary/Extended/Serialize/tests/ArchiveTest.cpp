/*
 * Saves small object graphs and values, loads them back through the XML, binary and linear-heap
 * archive kinds, and compares the two sides. A round-trip test gives Save a walk, passes the
 * resulting bytes to Load with a walk that reads in the same order, and then releases what was
 * loaded. Several tests end by comparing the heap's allocation and free counts, which catches an
 * object that was made twice or lost. The remaining tests drive TLSerializer directly to reach its
 * heap check, its object tables and the status left by a writer that stops accepting bytes.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/Serialize/tests/SerializeTestSupport.h"

using namespace sztest;

namespace archivetest {

// A chain a -> b -> a's own link to b again would repeat b: here two pointers share b.
struct Shared {
  Node a, b;
  Shared() {
    a.value = 5;
    b.value = -9;
    a.next = &b;
  }
};

// For a Shared, b is met first through a.next while a is being saved. The second call then meets
// an object the archive already knows and has to write a reference, not a second body.
void SaveTwoPointers(TLSZ::TLOArchive& archive, Node* first, Node* second) {
  TLSZ::TLSavePointer(archive, first);
  TLSZ::TLSavePointer(archive, second);
}

const tl_int32 kKinds[] = {TLSZ::kTLSerializerXml, TLSZ::kTLSerializerBinary, TLSZ::kTLSerializerBinaryLinearHeap};

}  // namespace archivetest

using namespace archivetest;

TEST(Serializer, KindsAndHeap) {
  CountingHeap heap;
  // A kind outside 0 to 2 gives null, not a panic. The balance check after the loop covers this
  // call too, so it must leave nothing allocated.
  EXPECT_EQ(nullptr, TLSZ::TLSerializer::Create(3, nullptr, &heap));
  for (tl_int32 kind : {0, 1, 2}) {
    TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(kind, nullptr, &heap);
    ASSERT_NE(nullptr, serializer);
    EXPECT_EQ(kind, serializer->GetKind());
    TLSZ::TLSerializer::Destroy(serializer);
  }
  EXPECT_EQ(heap.allocations, heap.frees);
  struct PlainHeap : CountingHeap {
    TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0x03; }
  } plain;
  for (tl_int32 kind : {0, 1}) {
    // Create succeeds on a heap with these capabilities; the refusal comes only from
    // CreateArchive. The serializer therefore still exists after the panic and has to be
    // destroyed.
    TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(kind, nullptr, &plain);
    EXPECT_EQ("Tried to create container with incompatible heap.",
              gwtest::PanicText([&] { serializer->CreateArchive(); }));
    TLSZ::TLSerializer::Destroy(serializer);
  }
}

TEST(Serializer, ObjectIdTables) {
  CountingHeap heap;
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(0, nullptr, &heap);
  TLIO::TLMemoryOutputStream stream(&heap, 16, true, 16);
  TLIO::TLOutputStreamWriter writer(&stream);
  serializer->SetOutput(&writer);
  TLSZ::TLArchive* archive = serializer->CreateArchive();
  int x, y;
  EXPECT_TRUE(archive->RegisterObjectId(4, &x));
  EXPECT_FALSE(archive->RegisterObjectId(4, &y));
  EXPECT_EQ(&x, archive->GetObjectById(4));
  EXPECT_TRUE(archive->RegisterObjectId(5, nullptr));
  EXPECT_EQ(nullptr, archive->GetObjectById(5));
  // Saving ids: from 1; asking for null enters a null entry.
  EXPECT_TRUE(archive->RegisterObjectPointer(&x));
  EXPECT_EQ(1u, archive->FindObjectPointer(&x));
  EXPECT_FALSE(archive->RegisterObjectPointer(&x));
  EXPECT_EQ(0u, archive->FindObjectPointer(nullptr));
  EXPECT_TRUE(archive->RegisterObjectPointer(&y));
  // x took id 1 and the null query used up id 2, so y gets 3. The ids 4 and 5 entered by
  // RegisterObjectId do not move this sequence.
  EXPECT_EQ(3u, archive->FindObjectPointer(&y));
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(Serializer, SharedObjectWrittenOnceAndLoadedShared) {
  for (tl_int32 kind : kKinds) {
    SCOPED_TRACE(kind);
    Shared s;
    const SaveResult saved = Save(kind, [&](TLSZ::TLOArchive& ar) { SaveTwoPointers(ar, &s.a, &s.b); });
    ASSERT_TRUE(saved.ok) << saved.status;
    CountingHeap heap;
    Node* first = nullptr;
    Node* second = nullptr;
    const LoadResult loaded = Load(kind, saved.bytes, [&](TLSZ::TLIArchive& ar) {
      TLSZ::TLLoadPointer(ar, first);
      TLSZ::TLLoadPointer(ar, second);
    }, &heap);
    ASSERT_TRUE(loaded.ok) << loaded.status;
    ASSERT_TRUE(loaded.document);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(5, first->value);
    EXPECT_EQ(3u, first->loadedVersion);
    EXPECT_EQ(second, first->next);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(-9, second->value);
    EXPECT_EQ(nullptr, second->next);
    // Deleting first does not delete the node behind its next pointer, so second is released
    // separately. Had b been loaded twice, one copy would remain and the counts would differ.
    TLDeleteToHeap(first, &heap);
    TLDeleteToHeap(second, &heap);
    EXPECT_EQ(heap.allocations, heap.frees);
  }
}

TEST(Serializer, ReflectedRecordsAndNull) {
  for (tl_int32 kind : kKinds) {
    SCOPED_TRACE(kind);
    Item item;
    item.number = 42;
    item.ratio = 0.25;
    TLRF::TLRuntimeClass* itemClass = TLRF::TLGetRuntimeClassOf<Item>();
    const SaveResult saved = Save(kind, [&](TLSZ::TLOArchive& ar) {
      TLSZ::TLSaveReflected(ar, {itemClass, &item, 1, sizeof(Item), 8});
      TLSZ::TLSaveReflected(ar, {itemClass, &item, 1, sizeof(Item), 8});
      TLSZ::TLSavePointer<Node>(ar, nullptr);
    });
    ASSERT_TRUE(saved.ok) << saved.status;
    CountingHeap heap;
    TLRF::TLObjectRef a, b;
    TLKR::TLAllocator* objects = nullptr;
    Node dummy;
    // Starts out non-null so that the null check at the end proves the load stored a null, not
    // that it left the pointer alone.
    Node* none = &dummy;
    const LoadResult loaded = Load(kind, saved.bytes, [&](TLSZ::TLIArchive& ar) {
      // Objects may come from an allocator other than the heap passed to Load, as with the
      // linear-heap kind. It has to be fetched inside the walk, while the archive exists, and kept
      // for DestroyInstance.
      objects = ar.GetObjectAllocator();
      a = TLSZ::TLLoadReflected(ar);
      b = TLSZ::TLLoadReflected(ar);
      TLSZ::TLLoadPointer(ar, none);
    }, &heap);
    ASSERT_TRUE(loaded.ok) << loaded.status;
    ASSERT_NE(nullptr, a.object);
    EXPECT_EQ(itemClass, a.runtimeClass);
    EXPECT_EQ(a.object, b.object);
    EXPECT_EQ(42, static_cast<Item*>(a.object)->number);
    EXPECT_EQ(0.25, static_cast<Item*>(a.object)->ratio);
    EXPECT_EQ(nullptr, none);
    // Both refs name one object, so it is destroyed through a alone.
    itemClass->DestroyInstance(a, objects);
    EXPECT_EQ(heap.allocations, heap.frees);
  }
}

TEST(Serializer, StringsArraysVectorsAndBuffers) {
  for (tl_int32 kind : kKinds) {
    SCOPED_TRACE(kind);
    Node n1, n2;
    n1.value = 1;
    n2.value = 2;
    const tl_int32 numbers[3] = {7, -8, 9};
    const tl_uint8 block[4] = {0x00, 0xAB, 0x7F, 0x10};
    const SaveResult saved = Save(kind, [&](TLSZ::TLOArchive& ar) {
      TLUT::TLVector<Node*> nodes(ar.GetAllocator());
      nodes.push_back(&n1);
      nodes.push_back(&n2);
      // n1 goes in twice, so the list has three entries but only two objects; entry 2 must load as
      // the same pointer as entry 0.
      nodes.push_back(&n1);
      TLSZ::TLSavePointerVector<Node>(ar, nodes);
      // Holds the characters that XML markup reserves, so the text survives the XML kind only if
      // it is escaped on saving and restored on loading.
      TLSZ::TLSaveString(ar, TLTX::TLString(u"a<b>&\"c'", ar.GetAllocator()));
      TLSZ::TLSaveArray(ar, numbers);
      ar.WriteByteBuffer(block, 4);
      ar.Saver().WriteNamedString(u"narrow", "plain");
    });
    ASSERT_TRUE(saved.ok) << saved.status;
    CountingHeap heap;
    TLUT::TLVector<Node*> nodes(&heap);
    TLTX::TLString text(&heap);
    TLTX::TLBasicStringA narrow(&heap);
    tl_int32 read[3] = {};
    void* bytes = nullptr;
    tl_uint32 length = 0;
    TLKR::TLAllocator* objects = nullptr;
    const LoadResult loaded = Load(kind, saved.bytes, [&](TLSZ::TLIArchive& ar) {
      objects = ar.GetObjectAllocator();
      TLSZ::TLLoadPointerVector<Node>(ar, nodes);
      TLSZ::TLLoadString(ar, text);
      TLSZ::TLLoadArray(ar, read);
      ar.ReadByteBuffer(bytes, length);
      ar.Loader().ReadNamedString(u"narrow", narrow);
      ar.Loader().EndNamedElement(u"narrow");
    }, &heap);
    ASSERT_TRUE(loaded.ok) << loaded.status;
    ASSERT_EQ(3u, nodes.size());
    EXPECT_EQ(1, nodes[0]->value);
    EXPECT_EQ(2, nodes[1]->value);
    EXPECT_EQ(nodes[0], nodes[2]);
    EXPECT_TRUE(text == TLTX::TLString(u"a<b>&\"c'"));
    EXPECT_EQ(-8, read[1]);
    ASSERT_EQ(4u, length);
    EXPECT_EQ(0, std::memcmp(bytes, block, 4));
    EXPECT_STREQ("plain", narrow.c_str());
    // nodes[2] is nodes[0] again, so only the first two entries are deleted. The byte block goes
    // back to the object allocator, not to the heap given to Load.
    TLDeleteToHeap(nodes[0], &heap);
    TLDeleteToHeap(nodes[1], &heap);
    TLDeallocateToHeap(bytes, objects);
  }
}

TEST(Serializer, ArrayOfTheWrongLengthIsAReadError) {
  for (tl_int32 kind : kKinds) {
    const tl_int32 numbers[3] = {1, 2, 3};
    const SaveResult saved = Save(kind, [&](TLSZ::TLOArchive& ar) { TLSZ::TLSaveArray(ar, numbers); });
    TrackingHeap heap;
    tl_int32 two[2];
    // The expected length comes from the destination's type: three numbers were saved and two are
    // asked for, which is an error and not a partial read.
    const LoadResult loaded = Load(kind, saved.bytes, [&](TLSZ::TLIArchive& ar) { TLSZ::TLLoadArray(ar, two); }, &heap);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(TLSZ::kTLSerializeReadError, loaded.status);
  }
}

TEST(Serializer, ShortWriteIsStatus4) {
  for (tl_int32 kind : {0, 1}) {
    CountingHeap heap;
    // Accepts 20 bytes in total and then reports fewer than it was asked for. After a request for
    // 16, a request for 8 returns 4, and later ones return 0.
    struct Refusing : TLIO::TLWriter {
      tl_int32 left = 20;
      tl_int32 WriteBytes(const void*, tl_int32 count) override {
        const tl_int32 n = count < left ? count : left;
        left -= n;
        return n;
      }
      void Flush() override {}
      void Close() override {}
      bool IsOpen() override { return true; }
    } writer;
    TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(kind, nullptr, &heap);
    serializer->SetOutput(&writer);
    TLSZ::TLOArchive* archive = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
    Node node;
    const bool ok = serializer->Run([&] {
      // Kind 0 needs the walk twice, first counting and then writing. The object table is cleared
      // in between because the counting pass has already entered the node, and the writing pass
      // would otherwise take it for one already written.
      if (kind == 0) {
        archive->Saver().SetCountingPass(true);
        TLSZ::TLSavePointer(*archive, &node);
        archive->Saver().SetCountingPass(false);
        archive->ClearObjectTable();
      }
      archive->Saver().BeginDocument(0, 4);
      TLSZ::TLSavePointer(*archive, &node);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(TLSZ::kTLSerializeShortWrite, serializer->GetStatus());
    serializer->DeleteArchive(archive);
    TLSZ::TLSerializer::Destroy(serializer);
  }
}

// The fuzz harnesses' seeds are archives the savers write from the sample walk, and
// small XML texts. Run with GW_WRITE_CORPUS=1 to write them again after a change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/Serialize/tests/SerializeTestSupport.h"

namespace corpustest {

// The walk the archive harness reads: a node chain, a reflected record, a vector, a
// string, a byte block and an array.
void SampleWalk(TLSZ::TLOArchive& ar) {
  // Static, so each pass and each of the three saves meets the same addresses. The order of the
  // calls below is the format of the seeds: the archive harness and the load at the end of this
  // test read in exactly this order.
  static sztest::Node a, b;
  static sztest::Item item;
  a.value = 1;
  b.value = 2;
  a.next = &b;
  item.number = 3;
  TLSZ::TLSavePointer(ar, &a);
  TLSZ::TLSaveReflected(ar, {TLRF::TLGetRuntimeClassOf<sztest::Item>(), &item, 1, sizeof(item), 8});
  TLUT::TLVector<sztest::Node*> nodes(ar.GetAllocator());
  // Both nodes were already saved through the first pointer, so the vector refers to known
  // objects. a goes in second, which is why the loaded root must equal entry 1.
  nodes.push_back(&b);
  nodes.push_back(&a);
  TLSZ::TLSavePointerVector<sztest::Node>(ar, nodes);
  TLSZ::TLSaveString(ar, TLTX::TLString(u"text", ar.GetAllocator()));
  const tl_uint8 block[3] = {1, 2, 3};
  ar.WriteByteBuffer(block, 3);
  const tl_int32 numbers[3] = {4, 5, 6};
  TLSZ::TLSaveArray(ar, numbers);
}

std::vector<tl_uint8> ReadFile(const std::string& file) {
  // A file that cannot be opened yields an empty vector, so a missing seed shows up as a mismatch
  // in Check. Binary mode and the stream buffer iterators keep line ends and white space as they
  // are.
  std::ifstream in(file, std::ios::binary);
  return std::vector<tl_uint8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(const std::filesystem::path& dir, const char* name, const std::vector<tl_uint8>& bytes) {
  const std::string file = (dir / name).string();
  // Only the presence of the variable counts, so setting it to 0 writes the files too.
  if (std::getenv("GW_WRITE_CORPUS")) {
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the comparison below
    // reads the finished file back, in writing mode as well.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(bytes, ReadFile(file)) << file << " differs from the saver's output (GW_WRITE_CORPUS=1 writes it)";
}

}  // namespace corpustest

TEST(SerializeCorpus, SeedsAreTheSaversOutput) {
  const std::filesystem::path root = std::filesystem::path(GW_SOURCE_DIR) / "ClassLibrary/Extended/Serialize/fuzz/corpus";
  const sztest::SaveResult xml = sztest::Save(TLSZ::kTLSerializerXml, corpustest::SampleWalk);
  // The byte order is given explicitly, 1 for little and 0 for big, so the seed does not depend on
  // the order of the machine that runs the test.
  const sztest::SaveResult little = sztest::Save(TLSZ::kTLSerializerBinary, corpustest::SampleWalk, 1);
  const sztest::SaveResult big = sztest::Save(TLSZ::kTLSerializerBinary, corpustest::SampleWalk, 0);
  ASSERT_TRUE(xml.ok && little.ok && big.ok);
  corpustest::Check(root / "gw_serialize_archives", "sample.xml", xml.bytes);
  corpustest::Check(root / "gw_serialize_archives", "sample-little.bin", little.bytes);
  corpustest::Check(root / "gw_serialize_archives", "sample-big.bin", big.bytes);
  corpustest::Check(root / "gw_serialize_sax", "sample.xml", xml.bytes);
  // Packs many syntax forms into a short text: both quote styles, a named entity, decimal and
  // hexadecimal character references, a comment and a CDATA section. The value of y reads as <AB.
  const std::string narrow = "<?xml version='1.0'?><a x='1' y=\"&lt;&#65;&#x42;\"><!-- c --><![CDATA[d]]>e</a>";
  corpustest::Check(root / "gw_serialize_sax", "narrow.xml", std::vector<tl_uint8>(narrow.begin(), narrow.end()));
  // Every seed loads back as the sample.
  sztest::TrackingHeap heap;
  for (const auto* saved : {&xml, &little, &big}) {
    // Both binary seeds use the same kind; the loader learns the byte order from the archive
    // itself.
    const tl_int32 kind = saved == &xml ? TLSZ::kTLSerializerXml : TLSZ::kTLSerializerBinary;
    const sztest::LoadResult r = sztest::Load(kind, saved->bytes, [](TLSZ::TLIArchive& ar) {
      sztest::Node* node = nullptr;
      TLSZ::TLLoadPointer(ar, node);
      EXPECT_EQ(2, node->next->value);
      const TLRF::TLObjectRef item = TLSZ::TLLoadReflected(ar);
      EXPECT_EQ(3, static_cast<sztest::Item*>(item.object)->number);
      TLUT::TLVector<sztest::Node*> nodes(ar.GetAllocator());
      TLSZ::TLLoadPointerVector<sztest::Node>(ar, nodes);
      EXPECT_EQ(node, nodes[1]);
      TLTX::TLString text(ar.GetAllocator());
      TLSZ::TLLoadString(ar, text);
      void* block = nullptr;
      tl_uint32 length = 0;
      ar.ReadByteBuffer(block, length);
      EXPECT_EQ(3u, length);
      tl_int32 numbers[3];
      TLSZ::TLLoadArray(ar, numbers);
      EXPECT_EQ(6, numbers[2]);
    }, &heap);
    EXPECT_TRUE(r.ok) << r.status << " kind " << kind << (saved == &big ? " big" : "");
  }
}

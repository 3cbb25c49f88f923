#include <gtest/gtest.h>

#include <atomic>

#include "ClassLibrary/Extended/Serialize/detail/TLXmlArchive.h"
#include "ClassLibrary/Extended/Serialize/tests/SerializeTestSupport.h"

using namespace sztest;

namespace xmlarchivetest {

const std::string kHead = "<xml>\r\n  <document type=\"tl2_serialize\">\r\n";
const std::string kTail = "  </document>\r\n</xml>\r\n";

LoadResult LoadText(const std::string& body, const LoadWalk& walk, TrackingHeap& heap) {
  return Load(TLSZ::kTLSerializerXml, Utf16(kHead + body + kTail), walk, &heap);
}

}  // namespace xmlarchivetest

using namespace xmlarchivetest;

TEST(XmlArchive, TextLayoutAndValues) {
  const SaveResult saved = Save(TLSZ::kTLSerializerXml, [](TLSZ::TLOArchive& ar) {
    ar.Saver().WriteInt32(5);
    ar.Saver().WriteUInt32(3000000000u);
    ar.Saver().WriteInt64(-5000000000LL);
    ar.Saver().WriteFloat64(1e-7);
    ar.Saver().WriteFloat32(1.5f);
    ar.Saver().WriteBool(true);
    ar.Saver().WriteChar(static_cast<char>(-3));
    ar.Saver().WritePointer(u"A<&>", 2);
    ar.Saver().EndNamedElement(u"pointer");
  });
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(kHead +
                "    <tl_int32 value=\"5\" />\r\n"
                "    <tl_uint32 value=\"-1294967296\" />\r\n"
                "    <tl_int64 value=\"-5000000000\" />\r\n"
                "    <tl_float64 value=\"0.000000\" />\r\n"
                "    <tl_float32 value=\"1.500000\" />\r\n"
                "    <bool value=\"1\" />\r\n"
                "    <tl_char value=\"-3\" />\r\n"
                "    <pointer type=\"A&amp;lt;&amp;amp;&amp;gt;\" id=\"2\" />\r\n" +
                kTail,
            Narrow(saved.bytes));
}

TEST(XmlArchive, LoadsValuesAndPointerTypeEscapedTwice) {
  TrackingHeap heap;
  tl_int32 i = 0;
  tl_float64 f = 1;
  tl_uint32 id = 0;
  tl_wchar type[64] = {};
  const LoadResult r = LoadText(
      "<tl_int32 value=\"-12\" /><tl_float64 value=\"0.000000\" />"
      "<pointer type=\"A&amp;lt;&amp;amp;&amp;gt;\" id=\"3\" ref_id=\"9\" />",
      [&](TLSZ::TLIArchive& ar) {
        ar.Loader().ReadInt32(i);
        ar.Loader().ReadFloat64(f);
        EXPECT_EQ(0, ar.Loader().ReadPointer(type, 64, id));
        ar.Loader().EndNamedElement(u"pointer");
      },
      heap);
  ASSERT_TRUE(r.ok) << r.status;
  EXPECT_EQ(-12, i);
  EXPECT_EQ(0.0, f);
  EXPECT_EQ(3u, id);  // "id" wins over "ref_id"
  EXPECT_EQ(std::u16string(u"A<&>"), std::u16string(type));
}

TEST(XmlArchive, FailuresEndWithAStatus) {
  struct Case {
    const char* name;
    std::string body;
    std::function<void(TLSZ::TLIArchive&)> walk;
    tl_int32 status;
  };
  static tl_uint8 bytes[4];
  static tl_int32 value;
  static tl_wchar small[4];
  static tl_uint32 id;
  const Case cases[] = {
      {"odd buffer", "<buffer value=\"abc\" />", [](TLSZ::TLIArchive& ar) { ar.Loader().ReadBuffer(bytes, 2); }, 8},
      {"short buffer", "<buffer value=\"ab\" />", [](TLSZ::TLIArchive& ar) { ar.Loader().ReadBuffer(bytes, 2); }, 8},
      {"wrong type", "<tl_int16 value=\"1\" />", [](TLSZ::TLIArchive& ar) { ar.Loader().ReadInt32(value); }, 1},
      {"missing value", "<tl_int32 v=\"1\" />", [](TLSZ::TLIArchive& ar) { ar.Loader().ReadInt32(value); }, 8},
      {"no id", "<pointer type=\"A\" />",
       [](TLSZ::TLIArchive& ar) { ar.Loader().ReadPointer(small, 4, id); }, 8},
      {"type beyond the buffer", "<pointer type=\"ABCD\" id=\"1\" />",
       [](TLSZ::TLIArchive& ar) { ar.Loader().ReadPointer(small, 4, id); }, 1},
      {"name beyond the listener", "<" + std::string(1100, 'n') + " value=\"1\" />",
       [](TLSZ::TLIArchive& ar) { ar.Loader().ReadInt32(value); }, 1},
      {"syntax error", "<tl_int32 value=\"1\" <",
       [](TLSZ::TLIArchive& ar) { ar.Loader().ReadInt32(value); }, 1},
      {"syntax error later", "<tl_int32 value=\"1\" /><!DOCTYPE x>",
       [](TLSZ::TLIArchive& ar) {
         ar.Loader().ReadInt32(value);
         ar.Loader().ReadInt32(value);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackingHeap heap;
    const LoadResult r = LoadText(c.body, c.walk, heap);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.status, r.status);
  }
}

TEST(XmlArchive, BufferDigitsAndUnreadFieldsSkipped) {
  TrackingHeap heap;
  tl_uint8 bytes[3] = {};
  Node* node = nullptr;
  WideNode wide;
  wide.value = 31;
  const SaveResult saved = Save(TLSZ::kTLSerializerXml, [&](TLSZ::TLOArchive& ar) { TLSZ::TLSavePointer<Node>(ar, &wide); });
  // The reader of the older class takes sztest::Node's fields only.
  std::string text = Narrow(saved.bytes);
  const std::string from = "sztest::WideNode";
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from)) text.replace(at, from.size(), "sztest::Node");
  const LoadResult r = Load(TLSZ::kTLSerializerXml, Utf16(text), [&](TLSZ::TLIArchive& ar) {
    TLSZ::TLLoadPointer(ar, node);
  }, &heap);
  ASSERT_TRUE(r.ok) << r.status;
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(31, node->value);
  TLDeleteToHeap(node, &heap);
  const LoadResult b = LoadText("<buffer value=\"0aFF7f\" />",
                                [&](TLSZ::TLIArchive& ar) { ar.Loader().ReadBuffer(bytes, 3); }, heap);
  ASSERT_TRUE(b.ok) << b.status;
  EXPECT_EQ(0x0A, bytes[0]);
  EXPECT_EQ(0x00, bytes[1]);  // uppercase digits count as zero
  EXPECT_EQ(0x7F, bytes[2]);
}

TEST(XmlArchive, FifthAttributeDroppedAndSizedText) {
  TrackingHeap heap;
  tl_uint32 id = 0;
  tl_wchar type[16];
  tl_uint32 count = 0;
  tl_int32 values[3] = {};
  const LoadResult r = LoadText(
      "<pointer a=\"1\" b=\"2\" c=\"3\" type=\"T\" id=\"4\" />"
      "<list type=\"tl_int32\" size=\"3\">4 5  6</list>",
      [&](TLSZ::TLIArchive& ar) {
        ar.Loader().ReadPointer(type, 16, id);
      },
      heap);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(TLSZ::kTLSerializeMissing, r.status);  // "id" was the fifth attribute
  const LoadResult s = LoadText("<list type=\"tl_int32\" size=\"3\">4 5  6</list>", [&](TLSZ::TLIArchive& ar) {
    ar.Loader().BeginSized(u"list", count);
    for (tl_int32& v : values) ar.Loader().ReadInt32(v);
    ar.Loader().EndNamedElement(u"list");
  }, heap);
  ASSERT_TRUE(s.ok) << s.status;
  EXPECT_EQ(3u, count);
  EXPECT_EQ(6, values[2]);
}

TEST(XmlArchive, NotAnArchive) {
  TrackingHeap heap;
  const LoadResult r = Load(TLSZ::kTLSerializerXml, Utf16("<xml><document type=\"other\"/></xml>"),
                            [](TLSZ::TLIArchive&) {}, &heap);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.document);
}

TEST(XmlArchive, ObjectsOfAnotherTypeAreRefused) {
  // A pointer whose class is not the declared type, and an id that names an object of
  // another class, are read errors rather than objects of the wrong type.
  const std::string item =
      "<pointer type=\"sztest::Item\" id=\"1\"><sztest::Item version=\"1\">"
      "<tl_int32 value=\"1\" /><tl_float64 value=\"0\" /></sztest::Item></pointer>";
  const std::string asNode = "<pointer type=\"sztest::Node\" id=\"1\" />";
  TrackingHeap heap;
  Node* node = nullptr;
  LoadResult r = LoadText(item, [&](TLSZ::TLIArchive& ar) { TLSZ::TLLoadPointer(ar, node); }, heap);
  EXPECT_EQ(TLSZ::kTLSerializeReadError, r.status);
  r = LoadText(item + asNode, [&](TLSZ::TLIArchive& ar) {
    TLSZ::TLLoadReflected(ar);
    TLSZ::TLLoadPointer(ar, node);
  }, heap);
  EXPECT_EQ(TLSZ::kTLSerializeReadError, r.status);
  EXPECT_EQ(nullptr, node);
}

TEST(XmlArchive, ParserRunsOnItsOwnThread) {
  // The reader records the thread that reads: the parser's, not the loading one.
  struct ThreadReader : TLIO::TLInputStreamReader {
    explicit ThreadReader(TLIO::TLInputStream* s) : TLIO::TLInputStreamReader(s) {}
    tl_int32 ReadBytes(void* buffer, tl_int32 count) override {
      reader = TLGetCurrentThreadId();
      return TLIO::TLInputStreamReader::ReadBytes(buffer, count);
    }
    std::atomic<tl_uint32> reader{0};
  };
  const std::vector<tl_uint8> bytes = Utf16(kHead + kTail);
  TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ThreadReader reader(&stream);
  TrackingHeap heap;
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerXml, &reader, &heap);
  {
    TLSZD::TLXmlArchiveLoader loader(serializer, &reader, &heap);
    ASSERT_TRUE(loader.HasParserThread());
    EXPECT_STREQ("Ext.Serialize.XMLArchiveLoader", loader.GetParserThread()->GetName());
    tl_uint32 a = 0, b = 0;
    EXPECT_TRUE(loader.BeginDocument(a, b));
    EXPECT_EQ(loader.GetParserThread()->GetThreadId(), reader.reader.load());
    EXPECT_NE(TLGetCurrentThreadId(), reader.reader.load());
  }
  TLSZ::TLSerializer::Destroy(serializer);
}

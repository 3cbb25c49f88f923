#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Extended/Serialize/TLSaxParser.h"

namespace saxparsertest {

// Records every event as one line of text.
class Recorder : public TLUT::TLSaxEventListener {
 public:
  static std::string Text(const tl_wchar* t, tl_uint32 n) {
    std::string s;
    for (tl_uint32 i = 0; i < n; ++i) s.push_back(t[i] < 128 ? static_cast<char>(t[i]) : '?');
    return s;
  }
  tl_int32 StartDocument() override { return Log("doc"); }
  tl_int32 EndDocument() override { return Log("/doc"); }
  tl_int32 StartElement(const tl_wchar* name, tl_uint32 n, const TLUT::TLSaxAttribute* a, tl_uint32 count) override {
    std::string line = "<" + Text(name, n);
    for (tl_uint32 i = 0; i < count; ++i) line += " " + Text(a[i].name, a[i].nameLength) + "=" + Text(a[i].value, a[i].valueLength);
    return Log(line);
  }
  tl_int32 Characters(const tl_wchar* t, tl_uint32 n, bool more) override {
    return Log("text " + Text(t, n) + (more ? " +" : ""));
  }
  tl_int32 EndElement(const tl_wchar* name, tl_uint32 n) override { return Log("</" + Text(name, n)); }
  tl_int32 StartCDATA() override { return Log("cdata"); }
  tl_int32 CDATA(const tl_wchar* t, tl_uint32 n, bool more) override {
    return Log("cdata " + Text(t, n) + (more ? " +" : ""));
  }
  tl_int32 EndCDATA() override { return Log("/cdata"); }
  tl_int32 Error(tl_int32 code, const char* message) override {
    errorCode = code;
    return Log(std::string("error ") + message);
  }
  tl_int32 Log(const std::string& line) {
    events.push_back(line);
    return events.size() == abortAt ? -1 : 0;
  }
  std::vector<std::string> events;
  size_t abortAt = 0;
  tl_int32 errorCode = 0;
};

struct Outcome {
  tl_int32 result;
  std::vector<std::string> events;
};

Outcome ParseBytes(const std::vector<tl_uint8>& bytes, size_t abortAt = 0) {
  TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLIO::TLInputStreamReader reader(&stream);
  Recorder recorder;
  recorder.abortAt = abortAt;
  TLUT::TLSaxParser parser(&recorder, &reader);
  const tl_int32 result = parser.Parse();
  return {result, recorder.events};
}

Outcome ParseNarrow(const std::string& text, size_t abortAt = 0) {
  return ParseBytes(std::vector<tl_uint8>(text.begin(), text.end()), abortAt);
}

std::vector<tl_uint8> Wide(const std::string& text, bool bigEndian) {
  std::vector<tl_uint8> bytes;
  for (char c : text) {
    bytes.push_back(bigEndian ? 0 : static_cast<tl_uint8>(c));
    bytes.push_back(bigEndian ? static_cast<tl_uint8>(c) : 0);
  }
  return bytes;
}

}  // namespace saxparsertest

using namespace saxparsertest;

TEST(SaxParser, EventsOfSmallDocuments) {
  struct Case {
    std::string text;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"<a/>", {"doc", "<a", "</a", "/doc"}},
      {"<a x='1' y = \"&lt;2&#x41;&#66;\" >t &lt; u</b>",
       {"doc", "<a x=1 y=<2AB", "text t < u", "</b", "/doc"}},
      {"<a>\r\n \t</a>", {"doc", "<a", "</a", "/doc"}},
      {"<?xml version='1.0'?><!-- a-b --- -> --><a/>", {"doc", "<a", "</a", "/doc"}},
      {"<!--x--->y-->", {"doc", "/doc"}},
      {"<a><![CDATA[x]]]>]]></a>", {"doc", "<a", "cdata", "cdata x]]]>", "/cdata", "</a", "/doc"}},
      {"<a>&#;</a>", {"doc", "<a", std::string("text ") + '\0', "</a", "/doc"}},
      // Tag names keep their entity references for the archive reader to unescape.
      {"<T&lt;N&gt; v='1'></T&lt;N&gt;>", {"doc", "<T&lt;N&gt; v=1", "</T&lt;N&gt;", "/doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome o = ParseNarrow(c.text);
    EXPECT_EQ(TLUT::TLSaxParser::kParseOk, o.result);
    EXPECT_EQ(c.events, o.events);
  }
}

TEST(SaxParser, EncodingsAndByteOrderMarks) {
  const std::vector<std::string> expected = {"doc", "<a", "</a", "/doc"};
  EXPECT_EQ(expected, ParseBytes(Wide("<a/>", false)).events);
  EXPECT_EQ(expected, ParseBytes(Wide("<a/>", true)).events);
  std::vector<tl_uint8> marked = {0xFF, 0xFE};
  const std::vector<tl_uint8> body = Wide("<a/>", false);
  marked.insert(marked.end(), body.begin(), body.end());
  EXPECT_EQ(expected, ParseBytes(marked).events);
  const Outcome utf8 = ParseBytes({0xEF, 0xBB, 0xBF, '<', 'a', '/', '>'});
  EXPECT_EQ(TLUT::TLSaxParser::kParseSyntaxError, utf8.result);
  EXPECT_EQ("error Unrecognized encoding (parser does not support UTF-8 language encodings) : 1 Line",
            utf8.events.back());
}

TEST(SaxParser, SyntaxErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  std::string many = "<a";
  for (int i = 0; i < 33; ++i) many += " a" + std::to_string(i) + "='1'";
  many += "/>";
  const Case cases[] = {
      {many, "Elements may not have more than 32 attributes : 1 Line"},
      {"<!DOCTYPE a>", "Expecting '<![CDATA[' : 1 Line"},
      {"<!-x", "Expecting '-' after '<!-' : 1 Line"},
      {"<a b/>", "Expecting '=' character after attribute name : 1 Line"},
      {"<a b=1/>", "Attribute values must be enclosed in quotes : 1 Line"},
      {"<a b='<'/>", "Illegal character '<' in element tag : 1 Line"},
      {"<a /x", "Expecting '>' after '/' in element tag : 1 Line"},
      {"<1/>", "Names must start with an alphabetic character or _ or : : 1 Line"},
      {"</a x>", "Expecting '>' after name for closing entity reference : 1 Line"},
      {"<a>\n\n&foo;</a>", "Unrecognized entity name after & - (should be lt, gt, amp, apos, or quot) : 3 Line"},
      {"<a>&lt</a>", "Expected terminating ; for entity reference : 1 Line"},
      {"<a>&#xg;</a>", "Expected hex digit as part of &#x escape sequence : 1 Line"},
      {"<a>&#1a;</a>", "Expected decimal digit as part of &# escape sequence : 1 Line"},
      {"<a", "Unexpected EOF while parsing XML file : 1 Line"},
      {"<" + std::string(2100, 'n') + "/>", "Total element tag size may not be more than 2048 characters : 1 Line"},
      {std::string("<a>x") + '\0' + "y</a>", "Illegal zero character in XML text : 1 Line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const Outcome o = ParseNarrow(c.text);
    EXPECT_EQ(TLUT::TLSaxParser::kParseSyntaxError, o.result);
    ASSERT_FALSE(o.events.empty());
    EXPECT_EQ("error " + c.message, o.events.back());
  }
}

TEST(SaxParser, ResultsAndLongText) {
  Recorder recorder;
  TLUT::TLSaxParser noListener;
  EXPECT_EQ(TLUT::TLSaxParser::kParseNoListener, noListener.Parse());
  const Outcome aborted = ParseNarrow("<a><b/></a>", 2);
  EXPECT_EQ(TLUT::TLSaxParser::kParseAborted, aborted.result);
  EXPECT_EQ(2u, aborted.events.size());
  // A reference behind nearly full text: its name never runs past the buffer.
  const std::string text = std::string(2046, 'x') + "&" + std::string(40, 'q') + ";";
  const Outcome longName = ParseNarrow("<a>" + text + "</a>");
  EXPECT_EQ(TLUT::TLSaxParser::kParseSyntaxError, longName.result);
  const Outcome split = ParseNarrow("<a>" + std::string(2047, 'x') + "&amp;yz</a>");
  ASSERT_EQ(TLUT::TLSaxParser::kParseOk, split.result);
  EXPECT_EQ("text " + std::string(2047, 'x') + "& +", split.events[2]);
  EXPECT_EQ("text yz", split.events[3]);
  // Wide text across chunk ends, with the split at an odd byte.
  std::vector<tl_uint8> wide = Wide("<a>" + std::string(3000, 'w') + "</a>", false);
  const Outcome big = ParseBytes(wide);
  EXPECT_EQ(TLUT::TLSaxParser::kParseOk, big.result);
}

// Fuzz harness: arbitrary bytes parsed as XML text. Every event's text must lie inside
// the parser's limits, and the parse must end with one of its results.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Extended/Serialize/TLSaxParser.h"

namespace {

// Checks the lengths the parser reports at each event, so a wrong one aborts the run at the event
// that carried it.
class CheckingListener : public TLUT::TLSaxEventListener {
 public:
  tl_int32 StartDocument() override { return 0; }
  tl_int32 EndDocument() override { return 0; }
  tl_int32 StartElement(const tl_wchar* name, tl_uint32 length, const TLUT::TLSaxAttribute* attributes,
                        tl_uint32 count) override {
    if (length == 0 || length > TLUT::TLSaxParser::kTokenCharacters || count > TLUT::TLSaxParser::kMaxAttributes) {
      std::abort();
    }
    // The element name and the names and values of its attributes share one limit: a 3-character
    // name with one attribute of 1 and 4 characters counts as 8.
    tl_uint32 sum = 0;
    for (tl_uint32 i = 0; i < count; ++i) sum += attributes[i].nameLength + attributes[i].valueLength;
    if (sum + length > TLUT::TLSaxParser::kTokenCharacters) std::abort();
    // Reading the last character makes a length that overruns the text a real out-of-bounds read,
    // which a sanitizer can report. The check above has ruled out length 0, so the index cannot
    // wrap.
    touched += name[length - 1];
    return 0;
  }
  tl_int32 Characters(const tl_wchar* text, tl_uint32 length, bool) override {
    if (length == 0 || length > TLUT::TLSaxParser::kTokenCharacters) std::abort();
    touched += text[length - 1];
    return 0;
  }
  tl_int32 EndElement(const tl_wchar*, tl_uint32 length) override {
    if (length > TLUT::TLSaxParser::kTokenCharacters) std::abort();
    return 0;
  }
  tl_int32 StartCDATA() override { return 0; }
  tl_int32 CDATA(const tl_wchar*, tl_uint32 length, bool) override {
    if (length > TLUT::TLSaxParser::kTokenCharacters) std::abort();
    return 0;
  }
  tl_int32 EndCDATA() override { return 0; }
  tl_int32 Error(tl_int32, const char*) override { return 0; }
  tl_uint32 touched = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TLIO::TLMemoryInputStream stream(data, static_cast<tl_uint32>(size));
  TLIO::TLInputStreamReader reader(&stream);
  CheckingListener listener;
  TLUT::TLSaxParser parser(&listener, &reader);
  const tl_int32 result = parser.Parse();
  // Arbitrary bytes are mostly not well-formed XML, so a syntax error is an ordinary end; another
  // nonzero result aborts.
  if (result != 0 && result != TLUT::TLSaxParser::kParseSyntaxError) std::abort();
  return 0;
}

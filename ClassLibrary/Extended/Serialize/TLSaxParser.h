// A small streaming XML parser: reads UTF-16 (either byte order) or single-byte XML
// text from a reader and reports start and end tags, character data and CDATA sections
// to a listener. It reads no document type declaration and no external entity, expands
// only the five named entities and numeric references, keeps fixed buffers and does
// not check that end tags match start tags. Every text an event carries points into the
// parser's own buffers and is valid only during the call.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLIO {
class TLReader;
}

namespace TLUT {

// One attribute of a start tag: lengths in 16-bit units.
struct TLSaxAttribute {
  const tl_wchar* name;
  tl_uint32 nameLength;
  const tl_wchar* value;
  tl_uint32 valueLength;
};

// A negative result of any operation aborts the parse.
class TLSaxEventListener {
 public:
  virtual ~TLSaxEventListener() {}
  virtual tl_int32 StartDocument() = 0;
  virtual tl_int32 EndDocument() = 0;
  virtual tl_int32 StartElement(const tl_wchar* name, tl_uint32 nameLength, const TLSaxAttribute* attributes,
                                tl_uint32 attributeCount) = 0;
  // more: the text continues in the next call.
  virtual tl_int32 Characters(const tl_wchar* text, tl_uint32 length, bool more) = 0;
  virtual tl_int32 EndElement(const tl_wchar* name, tl_uint32 nameLength) = 0;
  virtual tl_int32 StartCDATA() = 0;
  virtual tl_int32 CDATA(const tl_wchar* text, tl_uint32 length, bool more) = 0;
  virtual tl_int32 EndCDATA() = 0;
  virtual tl_int32 Error(tl_int32 code, const char* message) = 0;
};

class TLSaxParser {
 public:
  enum : tl_int32 {
    kParseOk = 0,
    kParseNoListener = -65535,
    kParseSyntaxError = -65536,
    kParseAborted = -65534,
  };
  static constexpr tl_uint32 kChunkBytes = 2048;
  static constexpr tl_uint32 kTokenCharacters = 2048;
  static constexpr tl_uint32 kMaxAttributes = 32;

  TLSaxParser(TLSaxEventListener* listener = nullptr, TLIO::TLReader* reader = nullptr)
      : listener_(listener), reader_(reader) {}
  TLSaxParser(const TLSaxParser&) = delete;
  TLSaxParser& operator=(const TLSaxParser&) = delete;

  void SetListener(TLSaxEventListener* listener) { listener_ = listener; }
  void SetReader(TLIO::TLReader* reader) { reader_ = reader; }

  // Parses one document: 0, or one of the negative results above.
  tl_int32 Parse();

 private:
  struct Stop {
    tl_int32 result;
  };

  // Reads the next chunk behind what is left; false at the end of the input.
  bool FillChunk();
  // The next character; -1 at the end of the input.
  tl_int32 ReadOrEnd();
  // The next character; the end of the input is an error here.
  tl_wchar Read();
  void PushBack() { pushBack_ = true; }
  void DetectEncoding();
  [[noreturn]] void Fail(const char* format, tl_int32 value = 0);
  void Check(tl_int32 result);

  void AddData(tl_wchar c);
  void FlushData(bool more);
  void ParseMarkup();
  void SkipComment();
  void ParseCData();
  void ParseEndTag();
  void ParseStartTag();
  tl_wchar SkipWhiteSpace();
  // Reads a name into the token buffer at the fill position; its length.
  tl_uint32 ReadTagName();
  tl_wchar ParseReference(bool inTag);
  static bool IsWhiteSpace(tl_wchar c) { return c == 9 || c == 10 || c == 13 || c == 32; }

  TLSaxEventListener* listener_;
  TLIO::TLReader* reader_;
  // The chunk, its two zero units and one byte carried over a split code unit.
  tl_uint8 chunk_[kChunkBytes + 4];
  tl_uint32 chunkLength_ = 0;
  tl_uint32 position_ = 0;
  tl_uint32 carry_ = 0;
  tl_wchar token_[kTokenCharacters];
  tl_uint32 fill_ = 0;
  tl_wchar current_ = 0;
  bool wide_ = false;
  bool swap_ = false;
  bool pushBack_ = false;
  bool atEnd_ = false;
  tl_int32 line_ = 1;
};

}  // namespace TLUT

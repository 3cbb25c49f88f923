// The XML text writer the XML saver writes through, and the escaping both sides share.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLIO {
class TLWriter;
}

namespace TLSZD {

// Appends text (length characters) to out with the five XML escapes.
void TLXmlEscape(TLTX::TLString& out, const tl_wchar* text, tl_size length);
// Undoes the five escapes of text in place; the new length.
tl_size TLXmlUnescape(tl_wchar* text, tl_size length);

class TLXmlTextWriter {
 public:
  // The indentation unit is `indent` spaces (at most 8).
  TLXmlTextWriter(TLIO::TLWriter* writer, TLKR::TLAllocator* heap, tl_uint32 indent, bool lineBreaks);
  TLXmlTextWriter(const TLXmlTextWriter&) = delete;
  TLXmlTextWriter& operator=(const TLXmlTextWriter&) = delete;

  // Every operation answers false when the writer accepted fewer bytes than given.
  bool StartElement(const tl_wchar* name);
  // Only while a start tag is open.
  bool WriteAttribute(const tl_wchar* name, const tl_wchar* value);
  bool WriteAttribute(const tl_wchar* name, tl_int32 value);
  bool WriteAttribute(const tl_wchar* name, tl_float64 value);
  bool WriteAttribute(const tl_wchar* name, const char* value);
  bool EndElement();
  bool WriteText(const tl_wchar* text);
  bool WriteComment(const tl_wchar* text, bool inlineComment);
  // A whole element with text content.
  bool WriteElement(const tl_wchar* name, const tl_wchar* text);
  bool WriteElement(const tl_wchar* name, tl_int32 value);
  bool WriteElement(const tl_wchar* name, tl_float64 value);
  bool WriteElement(const tl_wchar* name, const char* text);

 private:
  bool Put(const tl_wchar* text, tl_size length);
  bool Put(const tl_wchar* text);
  bool PutEscaped(const tl_wchar* text);
  bool LineBreak();
  bool Indent(tl_size depth);

  TLIO::TLWriter* writer_;
  TLKR::TLAllocator* heap_;
  TLUT::TLVector<TLTX::TLString> names_;
  TLTX::TLString indent_;
  bool startTagOpen_ = false;
  bool lineBreaks_;
  bool lastItemEnded_ = false;
};

}  // namespace TLSZD

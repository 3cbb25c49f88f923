/*
 * Produces XML text piece by piece and converts the five reserved characters to entities and back.
 * A start tag is left unfinished until the next call shows what follows: attributes extend it,
 * text, a comment or a child closes it, and an immediate end makes it self-closing. A stack of
 * open element names supplies both the end tags and the indentation depth, so starts and ends have
 * to nest. A failed write is reported as false, but what was already written stays in the output.
 */
#include "ClassLibrary/Extended/Serialize/detail/TLXmlText.h"

#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLSZD {

namespace {

struct Escape {
  tl_wchar c;
  const tl_wchar* text;
  tl_size length;
};
// Used in both directions. No entity here is the beginning of another, so at most one can match at
// a position and the searches needn't stop at the first hit.
const Escape kEscapes[] = {
    {u'"', u"&quot;", 6}, {u'&', u"&amp;", 5}, {u'\'', u"&apos;", 6}, {u'<', u"&lt;", 4}, {u'>', u"&gt;", 4},
};

}  // namespace

void TLXmlEscape(TLTX::TLString& out, const tl_wchar* text, tl_size length) {
  for (tl_size i = 0; i < length; ++i) {
    const Escape* found = nullptr;
    for (const Escape& e : kEscapes) {
      if (e.c == text[i]) found = &e;
    }
    if (found) {
      out.append(found->text, found->length);
    } else {
      out.push_back(text[i]);
    }
  }
}

// Works in place because an entity is always longer than its character, so the write position
// never passes the read position. Replaced characters aren't scanned again: &amp;lt; becomes &lt;
// and not a bare angle bracket. Unknown entities such as &#10; are copied unchanged.
tl_size TLXmlUnescape(tl_wchar* text, tl_size length) {
  tl_size out = 0;
  for (tl_size i = 0; i < length;) {
    const Escape* found = nullptr;
    if (text[i] == u'&') {
      for (const Escape& e : kEscapes) {
        // The length test comes first so that the comparison stays inside the text; a cut-off &lt
        // at the end is kept as it is.
        if (i + e.length <= length && TLWcsncmp(text + i, e.text, e.length) == 0) found = &e;
      }
    }
    if (found) {
      text[out++] = found->c;
      i += found->length;
    } else {
      text[out++] = text[i++];
    }
  }
  return out;
}

TLXmlTextWriter::TLXmlTextWriter(TLIO::TLWriter* writer, TLKR::TLAllocator* heap, tl_uint32 indent, bool lineBreaks)
    : writer_(writer), heap_(heap), names_(heap), indent_(heap), lineBreaks_(lineBreaks) {
  names_.reserve(32);
  if (indent > 8) indent = 8;
  for (tl_uint32 i = 0; i < indent; ++i) indent_.push_back(u' ');
}

bool TLXmlTextWriter::Put(const tl_wchar* text, tl_size length) {
  if (length == 0) return true;
  const tl_int32 count = static_cast<tl_int32>(length);
  // WriteWChars is given a count of characters but its result is compared in bytes, two per UTF-16
  // unit: 5 characters must yield 10.
  return writer_->WriteWChars(text, count) == count * 2;
}

bool TLXmlTextWriter::Put(const tl_wchar* text) { return Put(text, TLWcslen(text)); }

bool TLXmlTextWriter::PutEscaped(const tl_wchar* text) {
  TLTX::TLString escaped(heap_);
  TLXmlEscape(escaped, text, TLWcslen(text));
  return Put(escaped.data(), escaped.size());
}

bool TLXmlTextWriter::LineBreak() { return !lineBreaks_ || Put(u"\r\n", 2); }

bool TLXmlTextWriter::Indent(tl_size depth) {
  for (tl_size i = 0; i < depth; ++i) {
    if (!Put(indent_.data(), indent_.size())) return false;
  }
  return true;
}

bool TLXmlTextWriter::StartElement(const tl_wchar* name) {
  // A start tag still open here belongs to the parent, which now turns out to have content.
  if (startTagOpen_) {
    if (!Put(u">", 1) || !LineBreak()) return false;
  }
  // Indenting before the push places the element at its parent's depth plus one unit: with two
  // elements open and a unit of 2 spaces, it starts after 4.
  if (!Indent(names_.size())) return false;
  names_.push_back(TLTX::TLString(name, heap_));
  startTagOpen_ = true;
  lastItemEnded_ = false;
  return Put(u"<", 1) && Put(name);
}

bool TLXmlTextWriter::WriteAttribute(const tl_wchar* name, const tl_wchar* value) {
  // Once the tag has been closed by text, a comment or an end, an attribute would land in the
  // content, so it is refused.
  if (!startTagOpen_) return false;
  return Put(u" ", 1) && Put(name) && Put(u"=\"", 2) && PutEscaped(value) && Put(u"\"", 1);
}

bool TLXmlTextWriter::WriteAttribute(const tl_wchar* name, tl_int32 value) {
  tl_wchar text[32];
  TLFormatWUnchecked(text, 31, u"%d", value);
  return WriteAttribute(name, text);
}

bool TLXmlTextWriter::WriteAttribute(const tl_wchar* name, tl_float64 value) {
  // %f writes large values out in full: the largest double takes 309 digits before the point,
  // about 317 characters with sign and decimals, which fits.
  tl_wchar text[400];
  TLFormatWUnchecked(text, 399, u"%f", value);
  return WriteAttribute(name, text);
}

bool TLXmlTextWriter::WriteAttribute(const tl_wchar* name, const char* value) {
  TLTX::TLString wide(heap_);
  // A null value leaves the string empty, so the attribute is still written, with an empty value.
  if (value) wide.InsertNarrow(0, value, TLTX::TLString::npos, kTLTextEncodingNative);
  return WriteAttribute(name, wide.c_str());
}

bool TLXmlTextWriter::EndElement() {
  if (names_.empty()) return false;
  // This has to be a copy, since pop_back destroys the stored string. Popping before the
  // indentation lines the end tag up with its start tag.
  const TLTX::TLString name = names_.back();
  names_.pop_back();
  bool ok;
  if (startTagOpen_) {
    ok = Put(u" />", 3);
  } else {
    ok = Indent(names_.size()) && Put(u"</", 2) && Put(name.data(), name.size()) && Put(u">", 1);
  }
  startTagOpen_ = false;
  lastItemEnded_ = true;
  return ok && LineBreak();
}

bool TLXmlTextWriter::WriteText(const tl_wchar* text) {
  if (startTagOpen_) {
    // No line break follows, because white space here would become part of the element's text.
    if (!Put(u">", 1)) return false;
    startTagOpen_ = false;
  }
  return PutEscaped(text);
}

bool TLXmlTextWriter::WriteComment(const tl_wchar* text, bool inlineComment) {
  if (startTagOpen_) {
    if (!Put(u">", 1) || !LineBreak()) return false;
    startTagOpen_ = false;
  }
  if (!inlineComment && !Indent(names_.size())) return false;
  // The comment text goes out unescaped, as XML doesn't expand entities inside comments.
  if (!Put(u"<!-- ", 5) || !Put(text) || !Put(u" -->", 4)) return false;
  return inlineComment || LineBreak();
}

// Doesn't go through EndElement, which would put indentation between the text and the end tag.
// Empty text therefore gives a start and an end tag, not the self-closing form.
bool TLXmlTextWriter::WriteElement(const tl_wchar* name, const tl_wchar* text) {
  if (!StartElement(name) || !WriteText(text)) return false;
  // The end tag follows the text on the same line.
  names_.pop_back();
  lastItemEnded_ = true;
  return Put(u"</", 2) && Put(name) && Put(u">", 1) && LineBreak();
}

bool TLXmlTextWriter::WriteElement(const tl_wchar* name, tl_int32 value) {
  tl_wchar text[32];
  TLFormatWUnchecked(text, 31, u"%d", value);
  return WriteElement(name, text);
}

bool TLXmlTextWriter::WriteElement(const tl_wchar* name, tl_float64 value) {
  tl_wchar text[400];
  TLFormatWUnchecked(text, 399, u"%f", value);
  return WriteElement(name, text);
}

bool TLXmlTextWriter::WriteElement(const tl_wchar* name, const char* text) {
  TLTX::TLString wide(heap_);
  if (text) wide.InsertNarrow(0, text, TLTX::TLString::npos, kTLTextEncodingNative);
  return WriteElement(name, wide.c_str());
}

}  // namespace TLSZD

#include "ClassLibrary/Extended/Serialize/TLSaxParser.h"

#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/IO/TLReaderWriter.h"

namespace TLUT {

namespace {

bool IsNameStart(tl_int32 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }

bool IsNameCharacter(tl_int32 c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Tag names also keep entity references as they stand (a class name such as
// "T&lt;N&gt;"): the archive reader unescapes the name it receives.
bool IsTagNameCharacter(tl_int32 c) { return IsNameCharacter(c) || c == '&' || c == ';' || c == '#'; }

tl_int32 HexDigit(tl_int32 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool SameName(const tl_wchar* name, tl_uint32 length, const char* text) {
  tl_uint32 i = 0;
  for (; i < length; ++i) {
    if (text[i] == 0 || name[i] != static_cast<tl_wchar>(text[i])) return false;
  }
  return text[i] == 0;
}

}  // namespace

tl_int32 TLSaxParser::Parse() {
  if (!listener_) return kParseNoListener;
  pushBack_ = false;
  position_ = 0;
  chunkLength_ = 0;
  carry_ = 0;
  fill_ = 0;
  atEnd_ = false;
  wide_ = false;
  swap_ = false;
  line_ = 1;
  try {
    Check(listener_->StartDocument());
    const tl_int32 n = reader_ ? reader_->ReadBytes(chunk_, kChunkBytes) : -1;
    if (n < 0) {
      Check(listener_->EndDocument());
      Fail("Unexpected EOF while parsing XML file");
    }
    chunkLength_ = static_cast<tl_uint32>(n > static_cast<tl_int32>(kChunkBytes) ? kChunkBytes : n);
    chunk_[chunkLength_] = 0;
    chunk_[chunkLength_ + 1] = 0;
    DetectEncoding();
    for (;;) {
      const tl_int32 c = ReadOrEnd();
      if (c < 0) break;
      if (c == '<') {
        FlushData(false);
        ParseMarkup();
      } else if (c == '&') {
        AddData(ParseReference(false));
      } else {
        if (c == 10) ++line_;
        AddData(static_cast<tl_wchar>(c));
      }
    }
    FlushData(false);
    Check(listener_->EndDocument());
    return kParseOk;
  } catch (const Stop& stop) {
    return stop.result;
  }
}

void TLSaxParser::DetectEncoding() {
  const tl_uint32 mark = static_cast<tl_uint32>(chunk_[0]) | static_cast<tl_uint32>(chunk_[1]) << 8;
  if (chunkLength_ >= 2 && mark == 0x003C) {
    wide_ = true;
  } else if (chunkLength_ >= 2 && mark == 0x3C00) {
    wide_ = true;
    swap_ = true;
  } else if (chunkLength_ >= 2 && mark == 0xFEFF) {
    wide_ = true;
    position_ = 2;
  } else if (chunkLength_ >= 2 && mark == 0xFFFE) {
    wide_ = true;
    swap_ = true;
    position_ = 2;
  } else if (chunkLength_ >= 1 && chunk_[0] == '<') {
    wide_ = false;
  } else {
    Fail("Unrecognized encoding (parser does not support UTF-8 language encodings)");
  }
  // A code unit split across chunks is finished by the next read.
  if (wide_ && (chunkLength_ & 1)) {
    carry_ = 1;
    --chunkLength_;
  }
}

bool TLSaxParser::FillChunk() {
  for (;;) {
    if (atEnd_ || !reader_) return false;
    tl_uint32 start = 0;
    if (carry_) {
      chunk_[0] = chunk_[chunkLength_];
      start = 1;
    }
    const tl_int32 n = reader_->ReadBytes(chunk_ + start, static_cast<tl_int32>(kChunkBytes - start));
    if (n <= 0) {
      // A lone byte left over at the end is not a character.
      atEnd_ = true;
      return false;
    }
    tl_uint32 length = start + static_cast<tl_uint32>(n > static_cast<tl_int32>(kChunkBytes) ? kChunkBytes : n);
    carry_ = 0;
    if (wide_ && (length & 1)) {
      carry_ = 1;
      --length;
    }
    // The carried byte stays behind the chunk for the next read.
    chunkLength_ = length;
    position_ = 0;
    if (length == 0) continue;
    if (!carry_) {
      chunk_[length] = 0;
      chunk_[length + 1] = 0;
    }
    return true;
  }
}

tl_int32 TLSaxParser::ReadOrEnd() {
  if (pushBack_) {
    pushBack_ = false;
    return current_;
  }
  const tl_uint32 unit = wide_ ? 2 : 1;
  if (position_ + unit > chunkLength_ && !FillChunk()) return -1;
  tl_wchar c;
  if (wide_) {
    const tl_uint32 a = chunk_[position_];
    const tl_uint32 b = chunk_[position_ + 1];
    c = static_cast<tl_wchar>(swap_ ? (a << 8 | b) : (b << 8 | a));
  } else {
    c = static_cast<tl_wchar>(static_cast<tl_int16>(static_cast<tl_int8>(chunk_[position_])));
  }
  position_ += unit;
  // A zero unit is not text: the rest of the input is not skipped over it.
  if (c == 0) Fail("Illegal zero character in XML text");
  current_ = c;
  return c;
}

tl_wchar TLSaxParser::Read() {
  const tl_int32 c = ReadOrEnd();
  if (c < 0) Fail("Unexpected EOF while parsing XML file");
  return static_cast<tl_wchar>(c);
}

void TLSaxParser::Fail(const char* format, tl_int32 value) {
  char message[256];
  char line[32];
  std::snprintf(message, sizeof(message) - 32, format, value);
  std::snprintf(line, sizeof(line), " : %d Line", line_);
  std::snprintf(message + std::strlen(message), 32, "%s", line);
  listener_->Error(kParseSyntaxError, message);
  throw Stop{kParseSyntaxError};
}

void TLSaxParser::Check(tl_int32 result) {
  if (result < 0) throw Stop{kParseAborted};
}

void TLSaxParser::AddData(tl_wchar c) {
  token_[fill_++] = c;
  if (fill_ == kTokenCharacters) FlushData(true);
}

void TLSaxParser::FlushData(bool more) {
  if (fill_ == 0) return;
  bool blank = true;
  for (tl_uint32 i = 0; i < fill_ && blank; ++i) blank = IsWhiteSpace(token_[i]);
  const tl_uint32 length = fill_;
  fill_ = 0;
  if (!blank) Check(listener_->Characters(token_, length, more));
}

tl_wchar TLSaxParser::SkipWhiteSpace() {
  tl_wchar c = Read();
  while (IsWhiteSpace(c)) c = Read();
  return c;
}

void TLSaxParser::ParseMarkup() {
  tl_wchar c = Read();
  if (c == '!') {
    c = Read();
    if (c == '-') {
      if (Read() != '-') Fail("Expecting '-' after '<!-'");
      SkipComment();
      return;
    }
    static const char kOpen[] = "[CDATA[";
    for (tl_uint32 i = 0; i < 7; ++i) {
      if (i != 0) c = Read();
      if (c != static_cast<tl_wchar>(kOpen[i])) Fail("Expecting '<![CDATA['");
    }
    ParseCData();
  } else if (c == '/') {
    ParseEndTag();
  } else if (c == '?') {
    while (Read() != '>') {
    }
  } else {
    PushBack();
    ParseStartTag();
  }
}

void TLSaxParser::SkipComment() {
  tl_uint32 dashes = 0;
  for (;;) {
    const tl_wchar c = Read();
    if (c == '-') {
      ++dashes;
    } else if (c == '>' && dashes == 2) {
      return;
    } else {
      dashes = 0;
    }
  }
}

void TLSaxParser::ParseCData() {
  Check(listener_->StartCDATA());
  fill_ = 0;
  auto emit = [this](tl_wchar c) {
    token_[fill_++] = c;
    if (fill_ == kTokenCharacters) {
      fill_ = 0;
      Check(listener_->CDATA(token_, kTokenCharacters, true));
    }
  };
  tl_uint32 brackets = 0;
  for (;;) {
    const tl_wchar c = Read();
    if (c == ']') {
      // Only the last two brackets may be the closing ones.
      if (++brackets > 2) emit(']');
      continue;
    }
    if (c == '>' && brackets == 2) break;
    for (tl_uint32 i = 0; i < brackets && i < 2; ++i) emit(']');
    brackets = 0;
    emit(c);
  }
  const tl_uint32 length = fill_;
  fill_ = 0;
  Check(listener_->CDATA(token_, length, false));
  Check(listener_->EndCDATA());
}

tl_uint32 TLSaxParser::ReadTagName() {
  tl_wchar c = Read();
  if (!IsNameStart(c)) Fail("Names must start with an alphabetic character or _ or :");
  tl_uint32 length = 0;
  for (;;) {
    if (fill_ >= kTokenCharacters) Fail("Total element tag size may not be more than %d characters", kTokenCharacters);
    token_[fill_++] = c;
    ++length;
    c = Read();
    if (!IsTagNameCharacter(c)) {
      PushBack();
      return length;
    }
  }
}

void TLSaxParser::ParseEndTag() {
  fill_ = 0;
  const tl_uint32 length = ReadTagName();
  Check(listener_->EndElement(token_, length));
  if (SkipWhiteSpace() != '>') Fail("Expecting '>' after name for closing entity reference");
  fill_ = 0;
}

void TLSaxParser::ParseStartTag() {
  fill_ = 0;
  const tl_uint32 nameLength = ReadTagName();
  TLSaxAttribute attributes[kMaxAttributes];
  tl_uint32 count = 0;
  for (;;) {
    tl_wchar c = SkipWhiteSpace();
    if (c == '>') {
      Check(listener_->StartElement(token_, nameLength, attributes, count));
      fill_ = 0;
      return;
    }
    if (c == '/') {
      if (Read() != '>') Fail("Expecting '>' after '/' in element tag");
      Check(listener_->StartElement(token_, nameLength, attributes, count));
      Check(listener_->EndElement(token_, nameLength));
      fill_ = 0;
      return;
    }
    PushBack();
    if (count == kMaxAttributes) Fail("Elements may not have more than %d attributes", kMaxAttributes);
    TLSaxAttribute& attribute = attributes[count];
    attribute.name = token_ + fill_;
    attribute.nameLength = ReadTagName();
    if (SkipWhiteSpace() != '=') Fail("Expecting '=' character after attribute name");
    const tl_wchar quote = SkipWhiteSpace();
    if (quote != '"' && quote != '\'') Fail("Attribute values must be enclosed in quotes");
    attribute.value = token_ + fill_;
    tl_uint32 length = 0;
    for (;;) {
      c = Read();
      if (c == quote) break;
      if (c == '<') Fail("Illegal character '<' in element tag");
      if (c == '&') c = ParseReference(true);
      if (fill_ >= kTokenCharacters) Fail("Total element tag size may not be more than %d characters", kTokenCharacters);
      token_[fill_++] = c;
      ++length;
    }
    attribute.valueLength = length;
    ++count;
  }
}

tl_wchar TLSaxParser::ParseReference(bool inTag) {
  tl_wchar c = Read();
  if (c == '#') {
    tl_uint32 value = 0;
    c = Read();
    if (c == 'x') {
      for (;;) {
        c = Read();
        if (c == ';') break;
        const tl_int32 digit = HexDigit(c);
        if (digit < 0) Fail("Expected hex digit as part of &#x escape sequence");
        value = ((value << 4) | static_cast<tl_uint32>(digit)) & 0xFFFFu;
      }
    } else {
      for (;; c = Read()) {
        if (c == ';') break;
        if (c < '0' || c > '9') Fail("Expected decimal digit as part of &# escape sequence");
        value = (value * 10 + static_cast<tl_uint32>(c - '0')) & 0xFFFFu;
      }
    }
    return static_cast<tl_wchar>(value);
  }
  // The name is read behind the content: only the few characters an entity name can
  // have are kept, so a long name never runs past the token buffer.
  if (!IsNameStart(c)) Fail("Names must start with an alphabetic character or _ or :");
  tl_wchar name[8];
  tl_uint32 length = 0;
  while (IsNameCharacter(c)) {
    if (inTag && fill_ + length >= kTokenCharacters) {
      Fail("Total element tag size may not be more than %d characters", kTokenCharacters);
    }
    if (length < 8) name[length] = c;
    ++length;
    c = Read();
  }
  if (c != ';') Fail("Expected terminating ; for entity reference");
  if (length <= 8) {
    if (SameName(name, length, "lt")) return '<';
    if (SameName(name, length, "gt")) return '>';
    if (SameName(name, length, "amp")) return '&';
    if (SameName(name, length, "apos")) return '\'';
    if (SameName(name, length, "quot")) return '"';
  }
  Fail("Unrecognized entity name after & - (should be lt, gt, amp, apos, or quot)");
}

}  // namespace TLUT

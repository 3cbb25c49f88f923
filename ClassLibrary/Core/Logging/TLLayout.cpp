/*
 * Turns one logging event into text, either by a simple layout that writes switched fields in a
 * fixed order or by a pattern layout that runs a chain of converters. SetPattern has a parser
 * build that chain once, and Format then walks it for each event, so pattern syntax costs nothing
 * per line. Output goes through TLLayoutWriteText or WriteBlank, which choose wide or encoded
 * output from the layout's encoding. The chain is owned through its head: each converter deletes
 * its successor, and the layout deletes the head on a pattern change and in its destructor.
 */
#include "ClassLibrary/Core/Logging/TLLayout.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLWideNumber.h"

namespace TLLG {

TL_IMPLEMENT_RUNTIME_CLASS(TLLayout, "TLLayout");
TL_IMPLEMENT_RUNTIME_CLASS(TLSimpleLayout, "TLSimpleLayout");
TL_RUNTIME_BASE_CLASS(TLSimpleLayout, TLLayout);
TL_RUNTIME_CONSTRUCTOR(TLSimpleLayout, "TLSimpleLayout");
TL_RUNTIME_METHOD(TLSimpleLayout, "GetFooter", &TLSimpleLayout::GetFooter);
TL_RUNTIME_METHOD(TLSimpleLayout, "GetHeader", &TLSimpleLayout::GetHeader);
// Registers a setter and getter pair per switch: LogLevel yields "SetLogLevelEnabled" and
// "IsLogLevelEnabled". The names have to match those generated by TL_LG_SWITCH in the header, so a
// new switch needs an entry in both lists.
#define TL_LG_REFLECT_SWITCH(Name)                                                                   \
  TL_RUNTIME_METHOD(TLSimpleLayout, "Set" #Name "Enabled", &TLSimpleLayout::Set##Name##Enabled); \
  TL_RUNTIME_METHOD(TLSimpleLayout, "Is" #Name "Enabled", &TLSimpleLayout::Is##Name##Enabled)
TL_LG_REFLECT_SWITCH(LogLevel);
TL_LG_REFLECT_SWITCH(LogLevelNumber);
TL_LG_REFLECT_SWITCH(ThreadID);
TL_LG_REFLECT_SWITCH(Message);
TL_LG_REFLECT_SWITCH(EventCategory);
TL_LG_REFLECT_SWITCH(ProcessorCategory);
TL_LG_REFLECT_SWITCH(NDC);
TL_LG_REFLECT_SWITCH(Date);
TL_LG_REFLECT_SWITCH(Time);
TL_LG_REFLECT_SWITCH(FilePath);
TL_LG_REFLECT_SWITCH(FileLine);
#undef TL_LG_REFLECT_SWITCH
TL_IMPLEMENT_RUNTIME_CLASS(TLPatternLayout, "TLPatternLayout");
TL_RUNTIME_BASE_CLASS(TLPatternLayout, TLLayout);
TL_RUNTIME_CONSTRUCTOR(TLPatternLayout, "TLPatternLayout");
TL_RUNTIME_CONSTRUCTOR(TLPatternLayout, "TLPatternLayout", const tl_wchar*);
TL_RUNTIME_METHOD(TLPatternLayout, "SetPattern", &TLPatternLayout::SetPattern);

namespace {

constexpr tl_int32 kFieldChars = 128;

// The diagnostic context is not kept on this platform.
bool TLNdcIsAvailable() { return false; }

// A formatted field through a 128-character buffer (at most 127 characters).
template <class... Args>
tl_int32 FormatField(tl_wchar (&buffer)[kFieldChars], const tl_wchar* format, Args... args) {
  // The length is measured from the buffer afterwards, so it has to hold a valid empty string even
  // if the formatter stores nothing.
  buffer[0] = 0;
  // The formatter writes its terminator after the capacity.
  TLFormatWUnchecked(buffer, kFieldChars - 1, format, args...);
  // Guarantees a terminator inside the array before TLWcslen scans it, whatever the formatter did
  // with long input.
  buffer[kFieldChars - 1] = 0;
  return static_cast<tl_int32>(TLWcslen(buffer));
}

// Pads with one code unit of 0x20: 16 bits wide for UTF-16, a single byte for the other encodings.
void WriteBlank(TLIO::TLWriter& writer, tl_uint8 encoding) {
  if (encoding == kTLTextEncodingUtf16) {
    writer.WriteUInt16(0x20);
  } else {
    writer.WriteUInt8(0x20);
  }
}

}  // namespace

void TLLayoutWriteText(TLIO::TLWriter& writer, tl_uint8 encoding, const tl_wchar* text, tl_uint32 length) {
  if (encoding == kTLTextEncodingUtf16) {
    // Wide text is written with its explicit length and needs no terminator.
    writer.WriteWChars(text, static_cast<tl_int32>(length));
    return;
  }
  char buffer[256];
  tl_size count = length;
  // One byte is held back from the encoder for the terminator, so it is offered 255 bytes of the
  // 256.
  const tl_size bytes = TLTextEncode(encoding, buffer, sizeof(buffer) - 1, text, &count);
  // WriteCString gets no length, so the bytes must be terminated here. The index is clamped to 255
  // to keep this store inside the array.
  buffer[bytes < sizeof(buffer) ? bytes : sizeof(buffer) - 1] = 0;
  writer.WriteCString(buffer);
}

// ---- the layout base

TLLayout::TLLayout() : name_(TLLogObjectHeap()) {}
TLLayout::~TLLayout() {}

const tl_wchar* TLLayout::GetFooter() { return nullptr; }

// The mark sits in a static array, so the returned pointer stays valid after the call and the
// caller must not free it.
const tl_wchar* TLLayout::GetHeader() {
  static const tl_wchar kByteOrderMark[] = {0xFEFF, 0};
  return encoding_ == kTLTextEncodingUtf16 ? kByteOrderMark : nullptr;
}

// A null name is stored as an empty string.
void TLLayout::SetName(const tl_wchar* name) { name_.assign(name ? name : u""); }

// ---- the simple layout

void TLSimpleLayout::Format(const TLLoggingEvent& event, TLIO::TLWriter& writer) {
  // One buffer serves all formatted fields, so each field has to be written out before the next
  // one is formatted.
  tl_wchar buffer[kFieldChars];
  const tl_uint8 enc = encoding_;
  auto field = [&](tl_int32 n) {
    TLLayoutWriteText(writer, enc, buffer, static_cast<tl_uint32>(n));
    WriteBlank(writer, enc);
  };
  // Strings of the event go straight to the writer, bypassing the buffer and its 127-character
  // limit.
  auto text = [&](const TLString& s) {
    TLLayoutWriteText(writer, enc, s.c_str(), static_cast<tl_uint32>(s.size()));
  };
  // The order of output is the order of these tests, not of the bits. The default switches value
  // 29 is 1 + 4 + 8 + 16, which gives level, category, thread and message, in that order.
  if (switches_ & kLogLevel) field(FormatField(buffer, u"[%s] ", TLLogLevelName(event.logLevel)));
  if (switches_ & kLogLevelNumber) field(FormatField(buffer, u"(%u) ", static_cast<tl_uint32>(event.logLevel)));
  if (switches_ & kEventCategory) {
    text(event.eventCategory);
    WriteBlank(writer, enc);
  }
  if (switches_ & kProcessorCategory) {
    TLLayoutWriteText(writer, enc, u"(", 1);
    // A missing processor category and one with an empty name are both shown as ROOT, so the
    // parentheses are not left empty.
    const TLString* name = event.processorCategory ? &event.processorCategory->GetName() : nullptr;
    if (name && !name->empty()) {
      text(*name);
    } else {
      TLLayoutWriteText(writer, enc, u"ROOT", 4);
    }
    TLLayoutWriteText(writer, enc, u") ", 2);
  }
  if (switches_ & kThreadID) field(FormatField(buffer, u"[thread:0x%x]", event.threadId));
  // The switch alone is not enough: TLNdcIsAvailable returns false here, so this field is skipped
  // even when enabled.
  if ((switches_ & kNDC) && TLNdcIsAvailable()) field(FormatField(buffer, u"[NDC: %s]", event.ndc.c_str()));
  if (switches_ & kDate) {
    field(FormatField(buffer, u"%d/%02d/%02d", event.dateTime.GetYear(), event.dateTime.GetMonth(),
                      event.dateTime.GetDay()));
  }
  if (switches_ & kTime) {
    field(FormatField(buffer, u"%02d:%02d:%02d", event.dateTime.GetHour(), event.dateTime.GetMinute(),
                      event.dateTime.GetSecond()));
  }
  if (switches_ & kMessage) {
    text(event.message);
    WriteBlank(writer, enc);
  }
  // A null path is replaced by an empty string before it reaches %s, giving "[]".
  if (switches_ & kFilePath) field(FormatField(buffer, u"[%s]", event.filePath ? event.filePath : u""));
  if (switches_ & kFileLine) field(FormatField(buffer, u"(%d)", event.fileLine));
  // The line end belongs to no switch; with all switches off an event still produces a newline.
  TLLayoutWriteText(writer, enc, u"\n", 1);
}

// ---- converters

namespace pattern {

// Deleting one converter deletes its successor, whose destructor does the same, so deleting the
// head frees the chain. A converter must therefore belong to one chain only.
PatternConverter::~PatternConverter() { TLDelete(next); }

void PatternConverter::Format(const TLLoggingEvent& event, TLIO::TLWriter& writer, tl_uint8 encoding) {
  TLString converted;
  Convert(event, converted);
  const tl_int32 n = static_cast<tl_int32>(converted.size());
  // No width was requested, so the text is written unchanged. These two values must match the
  // FormattingInfo defaults.
  if (info_.min == -1 && info_.max == 2147483647) {
    TLLayoutWriteText(writer, encoding, converted.c_str(), static_cast<tl_uint32>(n));
    return;
  }
  // Empty text still fills its column: a minimum of 5 writes five blanks, while -1 makes the loop
  // run zero times.
  if (n == 0) {
    for (tl_int32 i = 0; i < info_.min; ++i) WriteBlank(writer, encoding);
    return;
  }
  // Too long a text loses its beginning, not its end: "abcdef" with a maximum of 4 is written as
  // "cdef". For dotted names and paths this keeps the most specific part.
  if (n > info_.max) {
    TLLayoutWriteText(writer, encoding, converted.c_str() + (n - info_.max), static_cast<tl_uint32>(info_.max));
    return;
  }
  // With a minimum of 5, "abc" becomes two blanks and "abc", or "abc" and two blanks when
  // left-aligned. The loop starts at n, so it writes just the missing characters.
  if (n < info_.min) {
    if (info_.leftAlign) TLLayoutWriteText(writer, encoding, converted.c_str(), static_cast<tl_uint32>(n));
    for (tl_int32 i = n; i < info_.min; ++i) WriteBlank(writer, encoding);
    if (!info_.leftAlign) TLLayoutWriteText(writer, encoding, converted.c_str(), static_cast<tl_uint32>(n));
    return;
  }
  TLLayoutWriteText(writer, encoding, converted.c_str(), static_cast<tl_uint32>(n));
}

// A state machine over the pattern characters that builds the converter chain. It is meant for one
// Parse call, since the read position and chain ends are not reset, and it has no destructor that
// frees the chain.
class PatternParser {
 public:
  class BasicPatternConverter final : public PatternConverter {
   public:
    BasicPatternConverter(const FormattingInfo& info, tl_int32 kind) : PatternConverter(info), kind_(kind) {}
    void Convert(const TLLoggingEvent& event, TLString& out) override {
      tl_wchar buffer[kFieldChars];
      tl_int32 n = 0;
      // The kind numbers are private to this parser and are assigned in FinalizeConverter; the two
      // switches must be changed together.
      switch (kind_) {
        case 10: n = FormatField(buffer, u"0x%x", event.threadId); break;
        case 11: n = FormatField(buffer, u"%u", static_cast<tl_uint32>(event.logLevel)); break;
        case 12: n = FormatField(buffer, u"%s", TLLogLevelName(event.logLevel)); break;
        case 13: n = FormatField(buffer, u"%s", event.ndc.c_str()); break;
        // The message is copied whole rather than formatted, so the 127-character buffer does not
        // shorten it.
        case 14: out.assign(event.message.c_str(), event.message.size()); return;
        case 15: n = FormatField(buffer, u"%s", event.filePath ? event.filePath : u""); break;
        case 16: n = FormatField(buffer, u"%d", event.fileLine); break;
        default: break;
      }
      // An unknown kind arrives here with n still 0 and yields empty text without reading the
      // buffer.
      out.assign(buffer, static_cast<tl_size>(n));
    }

   private:
    tl_int32 kind_;
  };

  class CategoryPatternConverter final : public PatternConverter {
   public:
    CategoryPatternConverter(const FormattingInfo& info, tl_int32 precision)
        : PatternConverter(info), precision_(precision) {}
    void Convert(const TLLoggingEvent& event, TLString& out) override {
      const TLString& name = event.eventCategory;
      const tl_int32 length = static_cast<tl_int32>(name.size());
      if (precision_ > 0 && length > 1) {
        tl_int32 found = 0;
        // Scans backwards for the dot that precedes the last precision_ parts. For "a.b.c.d" and
        // precision 2, dots are found at 5 and 3, and "c.d" is kept from index 4. Starting at
        // length - 2 keeps a trailing dot from counting.
        for (tl_int32 i = length - 2; i >= 0; --i) {
          if (name[static_cast<tl_size>(i)] == u'.' && ++found == precision_) {
            out.assign(name.c_str() + i + 1, static_cast<tl_size>(length - i - 1));
            return;
          }
        }
      }
      // Reached with no precision, or when the name has too few dots: the full name is used.
      out.assign(name.c_str(), name.size());
    }

   private:
    tl_int32 precision_;
  };

  class DatePatternConverter final : public PatternConverter {
   public:
    explicit DatePatternConverter(const FormattingInfo& info) : PatternConverter(info) {}
    void Convert(const TLLoggingEvent& event, TLString& out) override {
      tl_wchar buffer[kFieldChars];
      const TLDateTime& t = event.dateTime;
      const tl_int32 n = FormatField(buffer, u"%d/%02d/%02d %02d:%02d:%02d ", t.GetYear(), t.GetMonth(), t.GetDay(),
                                     t.GetHour(), t.GetMinute(), t.GetSecond());
      out.assign(buffer, static_cast<tl_size>(n));
    }
  };

  // Holds its own copy of the text, because the parser reuses its literal buffer. It overrides
  // Format to write that copy directly, with no width handling and no temporary string.
  class LiteralPatternConverter final : public PatternConverter {
   public:
    LiteralPatternConverter(const tl_wchar* text, tl_size length)
        : PatternConverter(FormattingInfo()), text_(TLLogObjectHeap()) {
      text_.assign(text, length);
    }
    void Convert(const TLLoggingEvent&, TLString& out) override { out.assign(text_.c_str(), text_.size()); }
    void Format(const TLLoggingEvent&, TLIO::TLWriter& writer, tl_uint8 encoding) override {
      TLLayoutWriteText(writer, encoding, text_.c_str(), static_cast<tl_uint32>(text_.size()));
    }

   private:
    TLString text_;
  };

  explicit PatternParser(const TLString& pattern) : literal_(TLLogObjectHeap()), pattern_(pattern) {}

  PatternConverter* Parse() {
    const tl_size length = pattern_.size();
    while (pos_ < length) {
      // The position moves on before the character is handled, so pattern_[pos_] below is the
      // lookahead. A '%' that ends the pattern has none and is kept as literal text.
      const tl_wchar ch = pattern_[pos_++];
      switch (state_) {
        case kLiteral:
          if (ch == u'%' && pos_ < length) {
            const tl_wchar next = pattern_[pos_];
            if (next == u'%') {
              literal_.push_back(u'%');
              ++pos_;
            } else if (next == u'n') {
              literal_.push_back(u'\n');
              ++pos_;
            } else {
              // Text collected so far becomes its own converter, ahead of the conversion that
              // starts here. In "%p %n" the blank and the newline share one literal, since "%n" is
              // resolved to a character above.
              if (!literal_.empty()) AddConverter(NewLiteral(literal_));
              literal_.assign(u"%");
              state_ = kConverter;
            }
          } else {
            literal_.push_back(ch);
          }
          break;
        case kConverter:
          // The raw conversion text is collected alongside its meaning, so that an unknown
          // conversion such as "%-5q" can be written back exactly as it stood.
          literal_.push_back(ch);
          if (ch == u'-') {
            info_.leftAlign = true;
          } else if (ch == u'.') {
            state_ = kDot;
          } else if (ch >= u'0' && ch <= u'9') {
            // The first digit replaces the -1 default; later digits are appended in kMin, so
            // "%20m" goes from 2 to 20.
            info_.min = ch - u'0';
            state_ = kMin;
          } else {
            FinalizeConverter(ch);
          }
          break;
        case kDot:
          literal_.push_back(ch);
          if (ch >= u'0' && ch <= u'9') {
            info_.max = ch - u'0';
            maxGiven_ = true;
            state_ = kMax;
          } else {
            // A dot without a digit is no conversion: "%.m" stays in literal_ and comes out as
            // plain text.
            state_ = kLiteral;
          }
          break;
        case kMin:
          literal_.push_back(ch);
          if (ch >= u'0' && ch <= u'9') {
            info_.min = Widened(info_.min, ch);
          } else if (ch == u'.') {
            state_ = kDot;
          } else {
            FinalizeConverter(ch);
          }
          break;
        case kMax:
          literal_.push_back(ch);
          if (ch >= u'0' && ch <= u'9') {
            info_.max = Widened(info_.max, ch);
          } else {
            FinalizeConverter(ch);
          }
          break;
      }
    }
    // Flushes trailing text, including a conversion cut off by the end of the pattern: "%5" is
    // written as "%5". The caller takes ownership of the returned chain.
    if (!literal_.empty()) AddConverter(NewLiteral(literal_));
    return head_;
  }

 private:
  enum State { kLiteral, kConverter, kDot, kMin, kMax };

  // A width with one more digit; widths beyond the 32-bit range stay at its end.
  static tl_int32 Widened(tl_int32 width, tl_wchar digit) {
    // Computed in 64 bits so the sum cannot overflow: 214748364 followed by 8 gives 2147483648,
    // which is held at 2147483647.
    const tl_int64 wider = static_cast<tl_int64>(width) * 10 + (digit - u'0');
    return wider > 2147483647 ? 2147483647 : static_cast<tl_int32>(wider);
  }

  template <class T, class... Args>
  static PatternConverter* New(Args&&... args) {
    void* memory = TLAllocate(sizeof(T), alignof(T), TLLogObjectHeap());
    // Failed allocation is reported as null, which AddConverter ignores; the rest of the pattern
    // still works without that piece.
    if (!memory) return nullptr;
    return new (memory) T(static_cast<Args&&>(args)...);
  }
  static PatternConverter* NewLiteral(const TLString& text) {
    return New<LiteralPatternConverter>(text.c_str(), text.size());
  }

  void AddConverter(PatternConverter* converter) {
    if (!converter) return;
    // Appending at the tail keeps the converters in pattern order, which is the order of output.
    if (tail_) {
      tail_->next = converter;
    } else {
      head_ = converter;
    }
    tail_ = converter;
  }

  // The option in braces at the read position, when a closing brace follows.
  bool ExtractOption(TLString& option) {
    // Called with the position just past the conversion letter. Without a closing brace the
    // position does not move, so the brace and what follows are parsed as literal text.
    if (pos_ >= pattern_.size() || pattern_[pos_] != u'{') return false;
    for (tl_size end = pos_ + 1; end < pattern_.size(); ++end) {
      if (pattern_[end] == u'}') {
        option.assign(pattern_.c_str() + pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return true;
      }
    }
    return false;
  }

  tl_int32 ExtractPrecisionOption() {
    TLString option(TLLogObjectHeap());
    if (!ExtractOption(option)) return 0;
    // Read as the run-time library reads a long: leading blanks and a sign are taken.
    const tl_int32 value = TLWcstol10(option.c_str());
    // Zero stands for "no precision" and makes the category converter use the full name; it also
    // covers negative and non-numeric options.
    return value < 1 ? 0 : value;
  }

  // The letters must match the cases in FinalizeConverter, or a new conversion would escape the
  // width check.
  static bool IsConversion(tl_wchar ch) {
    for (const tl_wchar* c = u"cdtpPxmfl"; *c; ++c) {
      if (*c == ch) return true;
    }
    return false;
  }

  // A width or precision beyond the bound is refused here, once, rather than padding
  // or scanning every line that the layout formats.
  void RefuseOversizedWidths(tl_wchar ch) {
    // Unknown conversions become literals, which ignore widths, so there is nothing to refuse.
    if (!IsConversion(ch)) return;
    // An unwritten maximum is 2147483647, above the bound by itself, so it is tested only when
    // maxGiven_ is set. "%4096m" passes; "%.5000m" does not.
    if (info_.min <= kMaxFieldWidth && !(maxGiven_ && info_.max > kMaxFieldWidth)) return;
    TLTrace("TLPatternLayout: the width or precision of conversion %%%c is above %d; the conversion is written "
            "without it.",
            static_cast<tl_int32>(ch < 0x80 ? ch : u'?'), kMaxFieldWidth);
    // Drops the whole formatting, including alignment and a width that was within the bound.
    info_ = FormattingInfo();
  }

  void FinalizeConverter(tl_wchar ch) {
    // Must run before the switch, because the converters copy info_ when they are constructed.
    RefuseOversizedWidths(ch);
    PatternConverter* converter = nullptr;
    switch (ch) {
      case u'c': {
        const FormattingInfo info = info_;
        converter = New<CategoryPatternConverter>(info, ExtractPrecisionOption());
        break;
      }
      case u'd': converter = New<DatePatternConverter>(info_); break;
      case u't': converter = New<BasicPatternConverter>(info_, 10); break;
      case u'p': converter = New<BasicPatternConverter>(info_, 11); break;
      case u'P': converter = New<BasicPatternConverter>(info_, 12); break;
      case u'x': converter = New<BasicPatternConverter>(info_, 13); break;
      case u'm': converter = New<BasicPatternConverter>(info_, 14); break;
      case u'f': converter = New<BasicPatternConverter>(info_, 15); break;
      case u'l': converter = New<BasicPatternConverter>(info_, 16); break;
      // Writes the collected raw text, percent sign and modifiers included.
      default: converter = NewLiteral(literal_); break;
    }
    AddConverter(converter);
    // Clears everything gathered for this conversion so that no width, alignment or raw text
    // carries over into the next one.
    literal_.clear();
    info_ = FormattingInfo();
    maxGiven_ = false;
    state_ = kLiteral;
  }

  State state_ = kLiteral;
  TLString literal_;
  tl_size pos_ = 0;
  PatternConverter* head_ = nullptr;
  PatternConverter* tail_ = nullptr;
  FormattingInfo info_;
  bool maxGiven_ = false;  // a maximum width was written (2147483647 is also "none")
  // Held by reference, so the string must outlive the parser and stay unchanged during Parse.
  const TLString& pattern_;
};

}  // namespace pattern

// ---- the pattern layout

TLPatternLayout::TLPatternLayout() : pattern_(TLLogObjectHeap()) { SetPattern(u""); }

TLPatternLayout::TLPatternLayout(const tl_wchar* pattern) : pattern_(TLLogObjectHeap()) { SetPattern(pattern); }

TLPatternLayout::~TLPatternLayout() { TLDelete(head_); }

// Frees the chain that Format walks, so the two must not overlap on one layout.
void TLPatternLayout::SetPattern(const tl_wchar* pattern) {
  // Stored first because the parser reads from this member. Null is treated like an empty pattern.
  pattern_.assign(pattern && *pattern ? pattern : u"%p %n");
  TLDelete(head_);
  // Leaves no dangling head while the new chain is being built.
  head_ = nullptr;
  pattern::PatternParser parser(pattern_);
  head_ = parser.Parse();
}

void TLPatternLayout::Format(const TLLoggingEvent& event, TLIO::TLWriter& writer) {
  // The encoding is passed in on each call rather than stored in the converters, so the chain does
  // not depend on it.
  for (pattern::PatternConverter* c = head_; c; c = c->next) c->Format(event, writer, encoding_);
}

}  // namespace TLLG

// The engine's text formatter. One core, written once for both character types and
// both failure policies; the front ends below pick the instance.
#include "ClassLibrary/Core/Text/TLFormat.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {

// The source name and lines the formatter's fatal errors report.
const char kSourceFile[] = "ClassLibrary/Core/Text/Source/TLFormat";
constexpr tl_int32 kLineIntegerOverflow = 442;
constexpr tl_int32 kLinePointerOverflow = 900;
constexpr tl_int32 kLineExponentShort = 662;
constexpr tl_int32 kLineExponentLong = 663;
constexpr tl_int32 kLineExponentFormOverflow = 749;
constexpr tl_int32 kLineFixedFormOverflow = 757;

// As a capacity this makes the room checks pass for ordinary output. It is the largest tl_int32,
// so the returned count, capacity minus room left, still fits its type.
constexpr tl_int32 kUnbounded = 0x7FFFFFFF;

// The format text itself sets the first six except kFlagSigned, which Integer adds for d and i.
// Run adds kFlagUpper for a capital conversion letter, Float adds kFlagStripZeros for g, and
// DropAlternateForZero adds kFlagOctalZero.
enum : tl_uint32 {
  kFlagZeroPad = 0x01,
  kFlagSigned = 0x02,
  kFlagPlus = 0x04,
  kFlagSpace = 0x08,
  kFlagLeft = 0x10,
  kFlagAlternate = 0x20,
  kFlagUpper = 0x40,
  kFlagStripZeros = 0x80,
  kFlagOctalZero = 0x100,
};

// Integer scratch text: at most 20 characters (31 for pointers).
constexpr int kIntegerTextLimit = 20;
constexpr int kPointerTextLimit = 31;
// Float scratch text: at most 317 characters.
constexpr int kFloatTextLimit = 317;

// Carries a converted number from IntegerText to its user. The text has no terminator; length
// alone bounds it.
struct ScratchText {
  char text[80];
  int length = 0;
  int radixPrefix = 0;  // 0, x or X after the sign
};

// The integer to text step: sign, radix prefix, digits.
void IntegerText(ScratchText& out, tl_uint64 value, int radix, tl_uint32 flags, int limit, tl_int32 line) {
  out.length = 0;
  out.radixPrefix = 0;
  // An unsupported radix leaves the text empty, with length 0. The calls here pass 2, 8, 10 and
  // 16.
  if (radix < 2 || radix > 36) return;
  const char* digits = (flags & kFlagUpper) ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789abcdefghijklmnopqrstuvwxyz";
  char reversed[70];
  int count = 0;
  // The sign is tested on all 64 bits, so a narrower signed argument has to be sign-extended
  // before it gets here.
  if ((flags & kFlagSigned) && static_cast<tl_int64>(value) < 0) {
    out.text[out.length++] = '-';
    value = 0 - value;  // the magnitude, also of the most negative value
  } else if ((flags & kFlagSigned) && (flags & kFlagPlus)) {
    out.text[out.length++] = '+';
  }
  if (flags & kFlagAlternate) {
    if (radix == 8) {
      out.text[out.length++] = '0';
      out.radixPrefix = 1;
    } else if (radix == 16) {
      out.text[out.length++] = '0';
      out.text[out.length++] = (flags & kFlagUpper) ? 'X' : 'x';
      out.radixPrefix = 2;
    }
  }
  // Digits come out lowest first, and a do loop makes zero still give one digit. 64 binary digits
  // is the longest case, which reversed holds.
  do {
    reversed[count++] = digits[value % static_cast<unsigned>(radix)];
    value /= static_cast<unsigned>(radix);
  } while (value != 0);
  // The check counts sign and prefix too and comes before the copy. With the limit of 20, the most
  // negative 64-bit decimal (sign and 19 digits) just fits, while a binary value of 21 digits,
  // such as 1048576, is fatal.
  if (out.length + count > limit) TLPanic(kSourceFile, line, "_formatInteger() tmpbuf overflow.");
  while (count > 0) out.text[out.length++] = reversed[--count];
}

// The float scratch text; producing its 318th character is fatal.
struct FloatText {
  // The limit of 317 exactly takes the largest negative double in fixed form with the default
  // precision: sign, 309 integer digits, point and six fraction digits.
  char text[kFloatTextLimit + 1];
  int length = 0;
  // Has no initial value: set it before the first Put, which reports it when the text is full.
  tl_int32 line;
  void Put(char c) {
    if (length >= kFloatTextLimit) TLPanic(kSourceFile, line, "tmp buffer overflow");
    text[length++] = c;
  }
};

// Fixed form of x with q fraction digits.
void FixedForm(FloatText& out, double x, int q, tl_uint32 flags) {
  // Negative zero does not compare below zero, so it is written without a minus.
  if (x < 0) {
    out.Put('-');
    x = -x;
  } else if (flags & kFlagPlus) {
    out.Put('+');
  }
  double integer = 0;
  double fraction = std::modf(x, &integer);

  // Integer digits, least significant first, then put in order.
  const int integerStart = out.length;
  if (integer == 0) {
    out.Put('0');
  } else {
    // Added before the digit is truncated, because the division by ten is inexact. For 127, 127 /
    // 10 leaves a fraction of about 0.69999999999999929, times ten 6.9999999999999929, which would
    // truncate to 6; with the tenth added it gives 7.
    const double tenth = static_cast<double>(0.1f);
    while (integer != 0) {
      double rest = 0;
      double part = std::modf(integer / 10, &rest);
      out.Put(static_cast<char>('0' + static_cast<int>(part * 10 + tenth)));
      integer = rest;
    }
    // The reversal starts at integerStart, so a sign already written stays in front.
    for (int i = integerStart, j = out.length - 1; i < j; ++i, --j) {
      char t = out.text[i];
      out.text[i] = out.text[j];
      out.text[j] = t;
    }
  }
  // Leaving here means that 2.7 with q = 0 gives 2. It also keeps the zeros of an integer such as
  // 100 out of reach of the stripping below.
  if (q < 1) return;  // no point, no rounding

  out.Put('.');
  int pointAt = out.length - 1;
  // Each step moves one decimal digit in front of the point and keeps the remainder, which after
  // the last step decides the rounding. A very large q ends in the fatal limit of Put.
  for (int i = 0; i < q; ++i) {
    fraction *= 10;
    double digit = 0;
    fraction = std::modf(fraction, &digit);
    out.Put(static_cast<char>('0' + static_cast<int>(digit)));
  }
  // Only a remainder above one half rounds up: 0.125 with q = 2 leaves exactly 0.5 and stays 0.12.
  if (fraction > 0.5) {
    int i = out.length - 1;
    // The carry runs left through the nines, stepping over the point, and stops at the first digit
    // it can raise. An index below integerStart afterwards tells that all digits were nines.
    for (; i >= integerStart; --i) {
      if (i == pointAt) continue;
      if (out.text[i] != '9') {
        ++out.text[i];
        break;
      }
      out.text[i] = '0';
    }
    if (i < integerStart) {
      // Carry out of the first digit: a leading 1.
      out.Put('0');
      // The added zero only makes the text one longer; the digits then move right to free the
      // first place. With q = 1, 9.96 is first written as 9.9, turns into 0.0 by the carry and
      // ends as 10.0.
      for (int j = out.length - 1; j > integerStart; --j) out.text[j] = out.text[j - 1];
      out.text[integerStart] = '1';
      // The point moved along with the digits, and the stripping below relies on its index.
      ++pointAt;
    }
  }
  if ((flags & kFlagStripZeros) && !(flags & kFlagAlternate)) {
    while (out.length - 1 > pointAt && out.text[out.length - 1] == '0') --out.length;
    // When no fraction digit is left the point goes as well: 2.000 becomes 2, while 1.500 becomes
    // 1.5.
    if (out.length - 1 == pointAt) --out.length;
  }
}

// Exponent form of x with q fraction digits in the mantissa; b is the estimate of the
// decimal exponent. The mantissa is not normalised: it may lie below 1 or reach 10.
void ExponentForm(FloatText& out, double x, double b, int q, tl_uint32 flags) {
  // The cast truncates toward zero, then a remainder beyond 0.8 moves k one further out. For 8192,
  // b is 13 / 3.321928, about 3.91, so k becomes 4 and the mantissa 0.8192. For 1000, b is about
  // 2.71, so k stays 2 and the mantissa is 10.
  int k = static_cast<int>(b);
  const double rest = b - k;
  if (rest > 0.8) {
    ++k;
  } else if (rest < -0.8) {
    --k;
  }
  const double scale = std::pow(10.0, k);
  FixedForm(out, scale == 0 ? 0.0 : x / scale, q, flags);
  out.Put((flags & kFlagUpper) ? 'E' : 'e');
  ScratchText exponent;
  // The cast through tl_int64 keeps a negative k negative in the 64-bit value. Both flags together
  // force a sign, so the text has at least two characters, and the code below can take the first
  // one as the sign.
  IntegerText(exponent, static_cast<tl_uint64>(static_cast<tl_int64>(k)), 10, kFlagSigned | kFlagPlus,
              kIntegerTextLimit, kLineIntegerOverflow);
  if (exponent.length < 2) {
    TLPanic(kSourceFile, kLineExponentShort, "Logical error. _formatInteger() did not have enough buffer on tmp buf.");
  }
  if (exponent.length > 15) TLPanic(kSourceFile, kLineExponentLong, "Logical error. _formatInteger() tmpbuffer overflow.");
  out.Put(exponent.text[0]);
  // Fills the exponent up to three digits: 5 is written as +005, 12 as +012.
  for (int digits = exponent.length - 1; digits < 3; ++digits) out.Put('0');
  for (int i = 1; i < exponent.length; ++i) out.Put(exponent.text[i]);
}

// The range ends at 0xEF, so bytes from 0xF0 up are copied as single characters, unlike
// cp932::IsLeadByte, which runs to 0xFC.
constexpr bool IsShiftJisLead(tl_uint32 value) { return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xEF); }

template <class Char>
constexpr Char Letter(char c) {
  // The step through unsigned char keeps a negative char from being sign-extended into a wide
  // unit.
  return static_cast<Char>(static_cast<unsigned char>(c));
}

// One formatting call: the cursors, the room left and the current conversion.
template <class Char, bool Strict>
class Formatter {
 public:
  // A null buffer selects a counting run: the same steps, but nothing is stored. The argument list
  // is copied, so the caller's own list does not advance, and the destructor ends the copy.
  Formatter(Char* buffer, tl_int32 capacity, const Char* format, va_list args)
      : format_(format), out_(buffer), countOnly_(buffer == nullptr) {
    // A negative capacity counts as 0, so remaining_ starts at zero or above, and the checks
    // before each Put keep it there.
    capacity_ = capacity < 0 ? 0 : capacity;
    remaining_ = capacity_;
    va_copy(args_, args);
  }
  ~Formatter() { va_end(args_); }
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  tl_int32 Run() {
    while (*format_ != 0) {
      if (*format_ != '%') {
        if (!CopyFormatCharacter()) return Finish(false);
        continue;
      }
      ++format_;
      ParseConversion();
      // A width beyond the room ends the whole run under both policies. Without a width the value
      // is -1, which passes.
      if (remaining_ < width_) return Finish(false);
      Char c = *format_;
      if (c == 0) break;  // a lone % at the end of the format
      ++format_;
      // Convert sees only lower case. The capital survives as kFlagUpper, which selects capital
      // digits and exponent letter, the argument type of S, and the letter printed for an unknown
      // conversion.
      if (c >= 'A' && c <= 'Z') {
        flags_ |= kFlagUpper;
        c = static_cast<Char>(c - 'A' + 'a');
      }
      // Without Strict a field that does not fit is left out and the run goes on. Its argument has
      // already been read, so later ones stay in step: with capacity 3, "%d%d" of 1234 and 5 gives
      // 5.
      if (!Convert(c) && Strict) return Finish(false);
    }
    return Finish(true);
  }

 private:
  // Does not check the room; the caller must have done so for the whole field.
  void Put(Char c) {
    if (!countOnly_) *out_++ = c;
    --remaining_;
  }
  void PutRepeated(Char c, tl_int32 count) {
    // A negative count puts nothing, which the fields use when the text is wider than the width.
    for (tl_int32 i = 0; i < count; ++i) Put(c);
  }

  tl_int32 Finish(bool completed) {
    // The terminator is not charged to remaining_. Text that uses up the capacity puts it at
    // buffer[capacity], so the buffer needs capacity + 1 characters. A strict failure also leaves
    // its partial text terminated.
    if (!countOnly_) *out_ = 0;
    if (Strict && !completed) return -1;
    return capacity_ - remaining_;
  }

  // Format text is copied character by character, a Shift-JIS character whole or not at all.
  bool CopyFormatCharacter() {
    tl_int32 size = 1;
    if constexpr (sizeof(Char) == 1) {
      // A lead byte right before the end of the format is copied alone; taking two would step over
      // the terminator.
      if (IsShiftJisLead(static_cast<unsigned char>(format_[0])) && format_[1] != 0) size = 2;
    }
    if (remaining_ < size) return false;
    for (tl_int32 i = 0; i < size; ++i) Put(*format_++);
    return true;
  }

  static bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

  // Decimal digits, saturating instead of overflowing.
  tl_int32 ReadNumber() {
    // Without a digit the result is 0, so a point with nothing after it means precision 0.
    tl_int32 value = 0;
    while (IsDigit(*format_)) {
      const tl_int32 digit = *format_++ - '0';
      // The test is made before multiplying. For 2147483648 the last step has value 214748364 and
      // digit 8, above the bound 214748363, so the result becomes 0x7FFFFFFF and further digits
      // leave it there.
      value = value > (0x7FFFFFFF - digit) / 10 ? 0x7FFFFFFF : value * 10 + digit;
    }
    return value;
  }

  void ParseConversion() {
    // All conversion state is reset here, so nothing carries over from the previous conversion. -1
    // stands for a width or precision not given. Arguments for * are read in the order width,
    // precision, and before the value itself.
    flags_ = 0;
    width_ = -1;
    precision_ = -1;
    modifier_ = 0;
    for (;; ++format_) {
      const Char c = *format_;
      if (c == ' ') {
        flags_ |= kFlagSpace;
      } else if (c == '#') {
        flags_ |= kFlagAlternate;
      } else if (c == '+') {
        flags_ |= kFlagPlus;
      } else if (c == '-') {
        flags_ |= kFlagLeft;
      } else if (c == '0') {
        // Zeros are taken here as flags, so a width read from the text starts with another digit:
        // in "%05d" the 0 is the flag and 5 the width.
        flags_ |= kFlagZeroPad;
      } else {
        break;
      }
    }
    if (*format_ == '*') {
      ++format_;
      const tl_int32 w = va_arg(args_, tl_int32);
      if (w < 0) {
        flags_ |= kFlagLeft;
        // The most negative value has no positive counterpart in tl_int32, so it becomes the
        // largest width instead of being negated.
        width_ = w == -0x7FFFFFFF - 1 ? 0x7FFFFFFF : -w;
      } else {
        width_ = w;
      }
    } else if (IsDigit(*format_)) {
      width_ = ReadNumber();
    }
    if (*format_ == '.') {
      ++format_;
      if (*format_ == '*') {
        ++format_;
        const tl_int32 p = va_arg(args_, tl_int32);
        // A negative precision argument acts as 0, not as a missing precision.
        precision_ = p < 0 ? 0 : p;
      } else {
        precision_ = ReadNumber();
      }
    }
    const Char c = *format_;
    if (c == 'I' && format_[1] == '6' && format_[2] == '4') {
      modifier_ = 'I';
      format_ += 3;
    } else if (c == 'L' || c == 'h' || c == 'l' || c == 'w') {
      modifier_ = static_cast<char>(c);
      ++format_;
    } else if (c == 'Z') {
      const Char n = format_[1];
      // Z counts as a modifier only in front of these letters. Otherwise it stays in place as the
      // conversion letter and is printed as Z.
      if (n == 'X' || n == 'b' || n == 'd' || n == 'i' || n == 'o' || n == 'u' || n == 'x') {
        modifier_ = 'Z';
        ++format_;
      }
    }
    // Turns a doubled l into L, which Integer reads as 64 bits.
    if (modifier_ != 0 && *format_ == 'l') {
      modifier_ = 'L';
      ++format_;
    }
  }

  bool Convert(Char c) {
    switch (c) {
      case 'b':
        return Integer(2, false);
      case 'o':
        return Integer(8, false);
      case 'u':
        return Integer(10, false);
      case 'x':
        return Integer(16, false);
      case 'd':
      case 'i':
        return Integer(10, true);
      case 'p':
        return Pointer();
      case 'c': {
        const tl_int32 value = va_arg(args_, tl_int32);
        const Char ch = sizeof(Char) == 1 ? static_cast<Char>(value & 0xFF) : static_cast<Char>(value & 0xFFFF);
        // A character goes through the string field, so width, precision and the cut to the room
        // apply to it too. A zero value is put and counted like any other.
        return TextField(&ch, 1);
      }
      case 's':
        return String();
      case 'e':
      case 'f':
      case 'g':
        return Float(static_cast<char>(c));
      case 'n': {
        tl_int32* count = va_arg(args_, tl_int32*);
        // Stores the characters put so far. FormatToHeap runs the format twice, so there the store
        // happens in both runs.
        if (count != nullptr) *count = capacity_ - remaining_;
        return true;
      }
      default: {
        if (remaining_ < 1) return false;
        // Unknown letters print themselves in their original case and read no argument; "%%" gets
        // its percent sign this way.
        Put((flags_ & kFlagUpper) && c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c);
        return true;
      }
    }
  }

  bool Integer(int radix, bool isSigned) {
    if (isSigned) {
      flags_ |= kFlagSigned;
    } else {
      // IntegerField puts a space whenever the flag is set and the text has no sign, so unsigned
      // conversions must clear it.
      flags_ &= ~kFlagSpace;
    }
    tl_uint64 value;
    if (modifier_ == 'I' || modifier_ == 'L') {
      value = va_arg(args_, tl_uint64);
    } else if (modifier_ == 'l' || !isSigned) {
      value = va_arg(args_, tl_uint32);
    } else {
      // Sign extension lets IntegerText recognise the sign: -5 becomes 0xFFFFFFFFFFFFFFFB, whose
      // magnitude is 5.
      value = static_cast<tl_uint64>(static_cast<tl_int64>(va_arg(args_, tl_int32)));
    }
    DropAlternateForZero(value, radix);
    ScratchText text;
    IntegerText(text, value, radix, flags_, kIntegerTextLimit, kLineIntegerOverflow);
    return IntegerField(text);
  }

  bool Pointer() {
    const tl_uint64 value = reinterpret_cast<tl_uint64>(va_arg(args_, const void*));
    // Without a width the pointer is filled with zeros to eight characters: 0x1234 gives 00001234.
    // Longer values are not cut.
    if (width_ == -1) {
      width_ = 8;
      flags_ |= kFlagZeroPad;
    }
    DropAlternateForZero(value, 16);
    ScratchText text;
    IntegerText(text, value, 16, flags_, kPointerTextLimit, kLinePointerOverflow);
    return IntegerField(text);
  }

  // A zero gets no radix prefix; an octal zero keeps its digit even with precision 0.
  void DropAlternateForZero(tl_uint64 value, int radix) {
    if (value == 0 && (flags_ & kFlagAlternate)) {
      flags_ &= ~kFlagAlternate;
      if (radix == 8) flags_ |= kFlagOctalZero;
    }
  }

  bool IntegerField(const ScratchText& t) {
    const char* s = t.text;
    tl_int32 n = t.length;
    // Precision 0 prints a plain zero as nothing, though the width still pads; kFlagOctalZero
    // exempts "%#.0o".
    if (n == 1 && s[0] == '0' && precision_ == 0 && !(flags_ & kFlagOctalZero)) n = 0;
    tl_int32 w = width_;
    tl_int32 p = precision_;
    if (remaining_ < w || remaining_ < (n > p ? n : p)) return false;
    char sign = 0;
    if (n > 0 && (s[0] == '+' || s[0] == '-')) {
      sign = s[0];
      ++s;
      --n;
      // The sign takes one place of the width, so the padding below is worked out without it.
      --w;
    } else if (flags_ & kFlagSpace) {
      sign = ' ';
      --w;
    }
    const tl_int32 prefix = t.radixPrefix < n ? t.radixPrefix : n;
    // Zero padding is done as a precision that fills the width, so an explicit precision overrides
    // it. "%05d" of -42 has w = 4 after the sign, p = 4 and n = 2, and gives -0042.
    if ((flags_ & kFlagZeroPad) && p == -1) p = w;
    if (p < n) p = n;
    const tl_int32 pad = w - p;
    // The sign or the space may go beyond what the checks above counted: such a
    // field does not fit either.
    const tl_int64 total = (sign ? 1 : 0) + static_cast<tl_int64>(p) + (pad > 0 ? pad : 0);
    if (total > remaining_) return false;
    if (!(flags_ & kFlagLeft)) PutRepeated(' ', pad);
    if (sign) Put(Letter<Char>(sign));
    for (tl_int32 i = 0; i < prefix; ++i) Put(Letter<Char>(s[i]));
    // Fill zeros go between radix prefix and digits, and the prefix counts in n: "%#08x" of 255
    // has n = 4 and p = 8, giving 0x0000ff.
    PutRepeated('0', p - n);
    for (tl_int32 i = prefix; i < n; ++i) Put(Letter<Char>(s[i]));
    if (flags_ & kFlagLeft) PutRepeated(' ', pad);
    return true;
  }

  bool String() {
    // In a wide format only "%hS" takes narrow text. In a narrow format "%ls", "%ws" and "%S" take
    // wide text, while "%s" and "%hS" take narrow. The choice must match what the caller passed.
    const bool wideArgument = sizeof(Char) == 2
                                  ? !((flags_ & kFlagUpper) && modifier_ == 'h')
                                  : (modifier_ == 'l' || modifier_ == 'w' || ((flags_ & kFlagUpper) && modifier_ != 'h'));
    if (wideArgument) return StringField(va_arg(args_, const tl_wchar*));
    return StringField(va_arg(args_, const char*));
  }

  template <class Source>
  bool StringField(const Source* text) {
    static const Source kNull[] = {'<', 'N', 'U', 'L', 'L', '>', 0};
    if (text == nullptr) text = kNull;
    // Measure no further than the cut below can use.
    const tl_int64 bound = (precision_ >= 0 && precision_ < remaining_ ? precision_ : remaining_) + static_cast<tl_int64>(1);
    // The bound lies one above the room so that TextField can tell text that is too long from text
    // that just fits.
    tl_int32 n = 0;
    while (n < bound && text[n] != 0) ++n;
    return TextField(text, n);
  }

  // The string field: the text cut to the room left (not a failure), then to the precision.
  template <class Source>
  bool TextField(const Source* text, tl_int32 n) {
    // Text that is too long leaves one place unused: with room for 5, "abcde" goes in whole but
    // "abcdef" becomes "abcd". With no room this gives -1, which is raised to 0 below.
    if (n > remaining_) n = remaining_ - 1;
    if (precision_ >= 0 && n > precision_) n = precision_;
    if (n < 0) n = 0;
    if (remaining_ < width_) return false;
    const tl_int32 pad = width_ - n;
    if (!(flags_ & kFlagLeft)) PutRepeated((flags_ & kFlagZeroPad) ? '0' : ' ', pad);
    for (tl_int32 i = 0; i < n; ++i) Put(Widen(text[i]));
    if (flags_ & kFlagLeft) PutRepeated(' ', pad);
    return true;
  }

  // Between the two text forms nothing is converted: a wide unit keeps its low byte,
  // a narrow byte at or above 0x80 becomes 0xFF00 + byte.
  static Char Widen(char c) {
    if constexpr (sizeof(Char) == 1) {
      return c;
    } else {
      const tl_uint32 byte = static_cast<unsigned char>(c);
      // The low byte is unchanged, so narrowing the result gives the byte back: 0x83 becomes
      // 0xFF83 and then 0x83 again.
      return static_cast<Char>(byte >= 0x80 ? 0xFF00 + byte : byte);
    }
  }
  static Char Widen(tl_wchar c) { return static_cast<Char>(sizeof(Char) == 1 ? (c & 0xFF) : c); }

  bool Float(char conversion) {
    const double x = va_arg(args_, double);
    // These must not reach FixedForm: dividing them by ten never gives the zero that ends its
    // digit loop. Dropping the precision keeps the words from being cut.
    if (std::isnan(x) || std::isinf(x)) {
      precision_ = -1;
      return StringField(std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "+inf"));
    }
    const tl_int32 p = precision_ == -1 ? 6 : precision_;
    double b = 0;
    if (conversion != 'f') {
      tl_uint64 bits;
      __builtin_memcpy(&bits, &x, sizeof bits);
      const int exponentField = static_cast<int>((bits >> 52) & 0x7FF);
      // Takes the binary exponent from the double's bits and divides by the binary digits per
      // decimal digit. 1000 lies between 2^9 and 2^10, so b is 9 / 3.321928, about 2.71.
      b = (exponentField - 1023) / 3.321928;
    }
    FloatText text;
    if (conversion == 'g') {
      flags_ |= kFlagStripZeros;
      if (b < p && b >= -4) {
        text.line = kLineFixedFormOverflow;
        // The precision of g counts significant digits, so the integer digits are taken off. For
        // 1000 with p = 6, b + 1 truncates to 3, so q is 3 and 1000.000 is stripped to 1000. A
        // negative b can raise q above p, hence the 64-bit arithmetic and the cap.
        const tl_int64 q = static_cast<tl_int64>(p) - static_cast<tl_int64>(b + 1);
        FixedForm(text, x, q > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(q), flags_);
      } else {
        text.line = kLineExponentFormOverflow;
        // One of the p significant digits stands before the point. 1e10 has b of about 9.93, not
        // below 6, and is printed as 1e+010.
        ExponentForm(text, x, b, p - 1, flags_);
      }
    } else if (conversion == 'e') {
      text.line = kLineExponentFormOverflow;
      ExponentForm(text, x, b, p, flags_);
    } else {
      text.line = kLineFixedFormOverflow;
      FixedForm(text, x, p, flags_);
    }
    return FloatField(text);
  }

  bool FloatField(const FloatText& t) {
    const char* s = t.text;
    tl_int32 n = t.length;
    tl_int32 w = width_;
    // Numbers are put whole or not at all, unlike strings. Here n still includes a sign in the
    // text; a space from the flag is counted only in total below.
    if (remaining_ < w || remaining_ < n) return false;
    char sign = 0;
    if (n > 0 && (s[0] == '+' || s[0] == '-')) {
      sign = s[0];
      ++s;
      --n;
      --w;
    } else if (flags_ & kFlagSpace) {
      sign = ' ';
      --w;
    }
    const tl_int32 pad = w - n;
    const tl_int64 total = (sign ? 1 : 0) + static_cast<tl_int64>(n) + (pad > 0 ? pad : 0);
    if (total > remaining_) return false;
    if (flags_ & kFlagLeft) {
      if (sign) Put(Letter<Char>(sign));
      for (tl_int32 i = 0; i < n; ++i) Put(Letter<Char>(s[i]));
      PutRepeated(' ', pad);
    } else if (flags_ & kFlagZeroPad) {
      if (sign) Put(Letter<Char>(sign));
      // The zeros follow the sign: "%08.2f" of -3.5 has w = 7 and n = 4 after the sign is taken
      // off, so three zeros give -0003.50.
      PutRepeated('0', pad);
      for (tl_int32 i = 0; i < n; ++i) Put(Letter<Char>(s[i]));
    } else {
      PutRepeated(' ', pad);
      if (sign) Put(Letter<Char>(sign));
      for (tl_int32 i = 0; i < n; ++i) Put(Letter<Char>(s[i]));
    }
    return true;
  }

  const Char* format_;
  Char* out_;
  tl_int32 remaining_;
  tl_int32 capacity_;
  tl_uint32 flags_ = 0;
  tl_int32 width_ = -1;
  tl_int32 precision_ = -1;
  char modifier_ = 0;
  // While set, out_ is neither written nor advanced; only remaining_ moves.
  bool countOnly_;
  va_list args_;
};

template <class Char>
Char* FormatToHeap(TLKR::TLAllocator* allocator, const Char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  // The first run only counts, on its own copy of the arguments, so args is still at its start for
  // the run that writes.
  const tl_int32 length = Formatter<Char, false>(nullptr, kUnbounded, format, measure).Run();
  va_end(measure);
  const tl_int32 size = length > 0 ? length : 0;
  Char* block = static_cast<Char*>(allocator->Allocate((static_cast<tl_size>(size) + 1) * sizeof(Char)));
  if (block == nullptr) return nullptr;
  // An empty result still returns a block holding just the terminator, so null means only that the
  // allocation failed.
  if (length <= 0) {
    block[0] = 0;
  } else {
    Formatter<Char, false>(block, length + 1, format, args).Run();
  }
  return block;
}

}  // namespace

tl_int32 TLVFormatCoreA(char* buffer, tl_int32 capacity, const char* format, va_list args) {
  return Formatter<char, false>(buffer, capacity, format, args).Run();
}
tl_int32 TLVFormatStrictCoreA(char* buffer, tl_int32 capacity, const char* format, va_list args) {
  return Formatter<char, true>(buffer, capacity, format, args).Run();
}
tl_int32 TLVFormatCoreW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args) {
  return Formatter<tl_wchar, false>(buffer, capacity, format, args).Run();
}
tl_int32 TLVFormatStrictCoreW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args) {
  return Formatter<tl_wchar, true>(buffer, capacity, format, args).Run();
}

tl_int32 TLVFormatA(char* buffer, tl_int32 capacity, const char* format, va_list args) {
  return TLVFormatCoreA(buffer, capacity, format, args);
}
tl_int32 TLVFormatW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args) {
  return TLVFormatCoreW(buffer, capacity, format, args);
}
tl_int32 TLVFormatAUnbounded(char* buffer, const char* format, va_list args) {
  return TLVFormatCoreA(buffer, kUnbounded, format, args);
}
tl_int32 TLFormatWUnboundedV(tl_wchar* buffer, const tl_wchar* format, va_list args) {
  return TLVFormatCoreW(buffer, kUnbounded, format, args);
}
tl_int32 TLVFormatStrictA(char* buffer, tl_int32 capacity, const char* format, va_list args) {
  // Capacity 0 returns before the buffer is touched, so not even a terminator is written. A
  // negative capacity goes on to the core, which treats it as 0.
  return capacity == 0 ? 0 : TLVFormatStrictCoreA(buffer, capacity, format, args);
}
tl_int32 TLVFormatStrictW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args) {
  return capacity == 0 ? 0 : TLVFormatStrictCoreW(buffer, capacity, format, args);
}
char* TLFormatToHeap(TLKR::TLAllocator* allocator, const char* format, va_list args) {
  return FormatToHeap(allocator, format, args);
}
tl_wchar* TLFormatToHeapW(TLKR::TLAllocator* allocator, const tl_wchar* format, va_list args) {
  return FormatToHeap(allocator, format, args);
}

// The last parameter before the dots must be named format, and the call must use args. The result
// is held in a variable because va_end has to run before the return. The macro forms the whole
// function body.
#define TL_FORWARD_VARIADIC(call) \
  va_list args;                   \
  va_start(args, format);         \
  auto result = call;             \
  va_end(args);                   \
  return result

tl_int32 TLFormatAUnchecked(char* buffer, tl_int32 capacity, const char* format, ...) {
  TL_FORWARD_VARIADIC(TLVFormatCoreA(buffer, capacity, format, args));
}
tl_int32 TLFormatWUnchecked(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, ...) {
  TL_FORWARD_VARIADIC(TLVFormatCoreW(buffer, capacity, format, args));
}
tl_int32 TLFormatAUnboundedUnchecked(char* buffer, const char* format, ...) {
  TL_FORWARD_VARIADIC(TLVFormatCoreA(buffer, kUnbounded, format, args));
}
tl_int32 TLFormatWUnboundedUnchecked(tl_wchar* buffer, const tl_wchar* format, ...) {
  TL_FORWARD_VARIADIC(TLVFormatCoreW(buffer, kUnbounded, format, args));
}
char* TLFormatToHeapVariadicUnchecked(TLKR::TLAllocator* allocator, const char* format, ...) {
  TL_FORWARD_VARIADIC(FormatToHeap(allocator, format, args));
}
tl_wchar* TLFormatToHeapVariadicWUnchecked(TLKR::TLAllocator* allocator, const tl_wchar* format, ...) {
  TL_FORWARD_VARIADIC(FormatToHeap(allocator, format, args));
}

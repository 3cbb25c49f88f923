/*
 * Cuts a parameter string into key and value pieces without copying, so the caller's text must
 * outlive them. GetParameterToken runs NthPiece twice, first over the whole string and then at "="
 * inside the token it found. Since pieces are not terminated, the comparing and converting methods
 * go by length.
 */
#include "ClassLibrary/Core/Compression/TLCompressionParameterText.h"

#include <cstring>

namespace TLCMD {

namespace {

const char kTokenSeparators[] = "; \t\r\n";

// strchr also finds the terminator, so '\0' is ruled out first.
bool IsSeparator(char c, const char* separators) { return c != '\0' && std::strchr(separators, c) != nullptr; }

// The n-th (0-based) piece of [text, text + length) split at the separators.
TextPiece NthPiece(const char* text, tl_size length, const char* separators, tl_uint32 n) {
  // For "a=1; b=2" and n = 1, the scan passes "a=1", skips the run "; " and returns "b=2". A
  // present piece has at least one character.
  tl_size i = 0;
  for (tl_uint32 index = 0;; ++index) {
    while (i < length && IsSeparator(text[i], separators)) ++i;
    if (i >= length) return TextPiece();
    const tl_size start = i;
    while (i < length && !IsSeparator(text[i], separators)) ++i;
    if (index == n) {
      TextPiece piece;
      piece.text = text + start;
      piece.length = i - start;
      piece.present = true;
      return piece;
    }
  }
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool TextPiece::Equals(const char* other) const {
  return present && std::strlen(other) == length && std::memcmp(text, other, length) == 0;
}

bool TextPiece::EqualsIgnoreCase(const char* other) const {
  if (!present || std::strlen(other) != length) return false;
  for (tl_size i = 0; i < length; ++i) {
    if (Lower(text[i]) != Lower(other[i])) return false;
  }
  return true;
}

tl_int32 TextPiece::ToNumber() const {
  if (!present) return 0;
  tl_size i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  tl_int64 value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once value passes 2^31 further digits are read but not added, so it cannot overflow 64 bits;
    // "99999999999" stops at 9999999999 and is then clamped to 0x7FFFFFFF.
    if (value <= 0x80000000LL) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) return 0x7FFFFFFF;
  if (value < -0x80000000LL) return static_cast<tl_int32>(-0x7FFFFFFF - 1);
  return static_cast<tl_int32>(value);
}

ParameterToken GetParameterToken(const char* text, tl_uint32 position) {
  ParameterToken token;
  // Here the key stays absent, whereas a position past the last token gives a present, empty key
  // that equals "".
  if (!text || position == 0) return token;
  const TextPiece whole = NthPiece(text, std::strlen(text), kTokenSeparators, position - 1);
  if (!whole.present) {
    token.key.text = "";
    token.key.present = true;
    return token;
  }
  // Leading "=" signs are skipped too: "=9" gives the key "9" and no value, and "a==b" gives "a"
  // and "b".
  token.key = NthPiece(whole.text, whole.length, "=", 0);
  if (!token.key.present) {
    token.key.text = "";
    token.key.present = true;
  }
  token.value = NthPiece(whole.text, whole.length, "=", 1);
  return token;
}

}  // namespace TLCMD

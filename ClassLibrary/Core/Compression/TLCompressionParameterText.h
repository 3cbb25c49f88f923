// Reading of parameter strings ("algorithm=deflate;level=9"): tokens split at any of
// "; \t\r\n" (runs count as one, leading separators skipped), each token split the same
// way at "=" into a key and a value. Tokens are positional.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLCMD {

// One piece of text: not terminated, length may be 0.
struct TextPiece {
  const char* text = nullptr;
  tl_size length = 0;
  bool present = false;

  // Exact, case-sensitive.
  bool Equals(const char* other) const;
  // ASCII case folded.
  bool EqualsIgnoreCase(const char* other) const;
  // Decimal with an optional sign; reading stops at the first non-digit; no digits
  // (or no piece) give 0; values beyond the 32-bit range stay at its ends.
  tl_int32 ToNumber() const;
};

struct ParameterToken {
  TextPiece key;    // empty when the token is missing
  TextPiece value;  // absent when the token has no "="
};

// The token at a 1-based position of the string.
ParameterToken GetParameterToken(const char* text, tl_uint32 position);

}  // namespace TLCMD

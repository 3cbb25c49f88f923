// Layouts turn one event into text written through a writer: the simple layout prints
// a fixed sequence of switched fields; the pattern layout follows a printf-like
// conversion pattern parsed once into a chain of converters.
#pragma once

#include "ClassLibrary/Core/Logging/TLLogLevel.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLIO {
class TLWriter;
}

namespace TLLG {

struct TLLoggingEvent;

class TLLayout {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLLayout();
  virtual ~TLLayout();
  TLLayout(const TLLayout&) = delete;
  TLLayout& operator=(const TLLayout&) = delete;

  virtual void Format(const TLLoggingEvent& event, TLIO::TLWriter& writer) = 0;
  virtual const tl_wchar* GetFooter();
  // U+FEFF (the UTF-16 byte-order mark) for UTF-16 layouts, else null.
  virtual const tl_wchar* GetHeader();
  const TLString& GetName() const { return name_; }
  void SetName(const tl_wchar* name);
  tl_uint8 GetEncoding() const { return encoding_; }

 protected:
  TLString name_;
  tl_uint8 encoding_ = 1;
};

class TLSimpleLayout final : public TLLayout {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_uint16 {
    kLogLevel = 1u << 0,
    kLogLevelNumber = 1u << 1,
    kThreadID = 1u << 2,
    kMessage = 1u << 3,
    kEventCategory = 1u << 4,
    kProcessorCategory = 1u << 5,
    kNDC = 1u << 6,
    kDate = 1u << 7,
    kTime = 1u << 8,
    kFilePath = 1u << 9,
    kFileLine = 1u << 10,
  };

  TLSimpleLayout() = default;
  void Format(const TLLoggingEvent& event, TLIO::TLWriter& writer) override;
  tl_uint16 GetSwitches() const { return switches_; }

#define TL_LG_SWITCH(Name, bit)                       \
  void Set##Name##Enabled(bool on) { Set(bit, on); } \
  bool Is##Name##Enabled() const { return (switches_ & (bit)) != 0; }
  TL_LG_SWITCH(LogLevel, kLogLevel)
  TL_LG_SWITCH(LogLevelNumber, kLogLevelNumber)
  TL_LG_SWITCH(ThreadID, kThreadID)
  TL_LG_SWITCH(Message, kMessage)
  TL_LG_SWITCH(EventCategory, kEventCategory)
  TL_LG_SWITCH(ProcessorCategory, kProcessorCategory)
  TL_LG_SWITCH(NDC, kNDC)
  TL_LG_SWITCH(Date, kDate)
  TL_LG_SWITCH(Time, kTime)
  TL_LG_SWITCH(FilePath, kFilePath)
  TL_LG_SWITCH(FileLine, kFileLine)
#undef TL_LG_SWITCH

 private:
  void Set(tl_uint16 bit, bool on) { switches_ = static_cast<tl_uint16>(on ? (switches_ | bit) : (switches_ & ~bit)); }
  tl_uint16 switches_ = 29;
};

namespace pattern {

// Minimum width (-1: none), maximum width (2147483647: none), left alignment.
// A pattern that asks for a minimum or maximum width above kMaxFieldWidth gets its
// conversion with the default formatting, and a trace says so: a width of a billion
// would otherwise pad every line without end.
constexpr tl_int32 kMaxFieldWidth = 4096;
struct FormattingInfo {
  tl_int32 min = -1;
  tl_int32 max = 2147483647;
  bool leftAlign = false;
};

class PatternConverter {
 public:
  explicit PatternConverter(const FormattingInfo& info) : info_(info) {}
  PatternConverter(const PatternConverter&) = delete;
  PatternConverter& operator=(const PatternConverter&) = delete;
  virtual void Convert(const TLLoggingEvent& event, TLString& out) = 0;
  // Destroys the rest of the chain.
  virtual ~PatternConverter();
  // The converted text with the width modifiers applied.
  virtual void Format(const TLLoggingEvent& event, TLIO::TLWriter& writer, tl_uint8 encoding);

  PatternConverter* next = nullptr;

 protected:
  FormattingInfo info_;
};

}  // namespace pattern

class TLPatternLayout final : public TLLayout {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLPatternLayout();
  explicit TLPatternLayout(const tl_wchar* pattern);
  ~TLPatternLayout() override;
  void Format(const TLLoggingEvent& event, TLIO::TLWriter& writer) override;
  // Replaces the pattern ("" becomes "%p %n") and rebuilds the converter chain. Widths
  // above pattern::kMaxFieldWidth are refused there, with a trace.
  void SetPattern(const tl_wchar* pattern);
  const TLString& GetPattern() const { return pattern_; }

 private:
  pattern::PatternConverter* head_ = nullptr;
  TLString pattern_;
};

// Writes text in the layout's encoding: UTF-16 as wide text, else converted.
void TLLayoutWriteText(TLIO::TLWriter& writer, tl_uint8 encoding, const tl_wchar* text, tl_uint32 length);

}  // namespace TLLG

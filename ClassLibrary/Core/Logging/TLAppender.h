// Appenders: the outputs of the logging framework. Each turns an event into text
// through its layout and sends it to one destination. The repository registers every
// appender under its name and owns it.
#pragma once

#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLKR {
class TLAllocator;
}

namespace TLLG {

struct TLLoggingEvent;
class TLLayout;
class TLLogCondition;

class TLAppender {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // A null heap means the log manager's heap; a null name gives the empty name; the
  // layout is the repository's for the layout name (its default for null).
  TLAppender(const tl_wchar* name, const tl_wchar* layoutName, TLKR::TLAllocator* heap);
  TLAppender() : TLAppender(nullptr, nullptr, nullptr) {}
  TLAppender(const TLAppender&) = delete;
  TLAppender& operator=(const TLAppender&) = delete;

  virtual bool Activate(TLKR::TLAllocator* heap);
  virtual bool Close();
  virtual void Append(const TLLoggingEvent& event) = 0;
  virtual TLLayout& GetLayout();
  virtual const TLString& GetName() const;
  virtual void SetLayoutByName(const tl_wchar* layoutName);
  virtual void SetLayout(TLLayout* layout);
  virtual void SetName(const tl_wchar* name);
  virtual ~TLAppender();

 protected:
  TLLayout* layout_ = nullptr;
  TLString name_;
};

class TLWriterAppender : public TLAppender {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLWriterAppender() = default;
  ~TLWriterAppender() override;
  void Append(const TLLoggingEvent& event) override;
  virtual TLIO::TLWriter* CreateWriter();
  virtual void CloseWriter();

 protected:
  // Writes the footer (when the layout has one) and closes the writer; derived
  // destructors call it while their writer still exists.
  void FinishWriter();
  TLIO::TLWriter* writer_ = nullptr;
};

class TLFileAppender final : public TLWriterAppender {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLFileAppender() = default;
  ~TLFileAppender() override;
  TLIO::TLWriter* CreateWriter() override;
  void CloseWriter() override;
  // Binds the file name; with createDate on, the name gets the local date and time
  // ("_YYYYMMDD_hhmmss", then "_0", "_1"... while such a file exists).
  void SetFilePath(const tl_wchar* path);
  void SetCreateDate(bool on) { createDate_ = on; }
  const TLString& GetFilePath() const { return path_; }

 private:
  TLString path_;
  TLIO::TLWriter* file_ = nullptr;
  bool append_ = false;
  bool createDate_ = false;
};

class TLConsoleAppender final : public TLWriterAppender {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Collects what a layout writes (at most 511 UTF-16 units) and hands it to the
  // platform console output on Flush or when full; a leading U+FEFF is skipped.
  class ConsoleWriter final : public TLIO::TLWriter {
   public:
    ~ConsoleWriter() override { Close(); }
    tl_int32 WriteBytes(const void* bytes, tl_int32 count) override;
    void Flush() override;
    void Close() override;
    bool IsOpen() override { return open_; }
    tl_uint32 channel = 0;

   private:
    static constexpr tl_uint32 kTextBytes = 1022;
    alignas(2) unsigned char buffer_[1024] = {};
    bool open_ = true;
    tl_uint32 used_ = 0;
  };

  TLConsoleAppender() = default;
  ~TLConsoleAppender() override;
  TLIO::TLWriter* CreateWriter() override { return &console_; }
  void CloseWriter() override { console_.Close(); }
  void SetChannel(tl_uint32 channel) { console_.channel = channel; }
  tl_uint32 GetChannel() const { return console_.channel; }

 private:
  ConsoleWriter console_;
};

class TLStdOutAppender final : public TLAppender {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLStdOutAppender() = default;
  ~TLStdOutAppender() override;
  void Append(const TLLoggingEvent& event) override;

 private:
  bool headerPending_ = true;
};

class TLConditionalAppender final : public TLAppender {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLConditionalAppender() = default;
  ~TLConditionalAppender() override;
  void Append(const TLLoggingEvent& event) override;
  // Destroys the current condition and owns the new one. A condition that another
  // conditional appender owns is refused (false), and so is, in SetAppender, a pair
  // through which events would come back to this appender.
  bool SetFilter(TLLogCondition* condition);
  bool SetAppender(TLAppender* first, TLAppender* second);
  // Whether events appended to from would reach target, following conditional appenders.
  static bool Forwards(TLAppender* from, const TLAppender* target);
  // How many SetFilter and SetAppender calls were refused.
  tl_uint32 GetRefusals() const { return refusals_; }
  void SetDefaultAllow(bool allow) { invert_ = !allow; }
  TLLogCondition* GetFilter() const { return condition_; }
  TLAppender* GetAppender(bool first) const { return first ? first_ : second_; }

 private:
  TLAppender* first_ = nullptr;
  TLAppender* second_ = nullptr;
  TLLogCondition* condition_ = nullptr;
  bool invert_ = false;
  tl_uint32 refusals_ = 0;
};

}  // namespace TLLG

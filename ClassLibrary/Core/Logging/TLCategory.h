// Categories and the category repository. A category is a named node of the dotted
// category tree with a level, a set of appenders and a terminating flag; the
// repository holds the tree and the registries of appenders and layouts by name.
#pragma once

#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Logging/TLLogLevel.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLLG {

class TLAppender;
class TLLayout;
struct TLLoggingEvent;

class TLCategory {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  typedef std::set<TLAppender*, std::less<TLAppender*>, TLKR::TLStdAllocator<TLAppender*>> AppenderSet;
  typedef AppenderSet::const_iterator iterator;

  // Level DEBUG, no appenders, not terminating; advances the generation counter.
  explicit TLCategory(TLKR::TLAllocator* heap);
  virtual ~TLCategory();
  TLCategory(const TLCategory&) = delete;
  TLCategory& operator=(const TLCategory&) = delete;

  void SetLevel(TLLogLevel level);
  TLLogLevel GetLevel() const { return level_; }
  void SetTerminating(bool terminating) { terminating_ = terminating; }
  bool IsTerminating() const { return terminating_; }
  const TLString& GetName() const { return name_; }
  void SetNameInternal(const tl_wchar* name, tl_size length);

  void AddAppender(TLAppender* appender);
  // The current repository's appender of that name (its default for unknown names).
  void AddAppenderByName(const tl_wchar* name);
  void RemoveAppender(TLAppender* appender);
  void RemoveAppenderByName(const tl_wchar* name);
  void ClearAppenders();
  iterator GetFirstAppender() const { return appenders_.begin(); }
  iterator GetAppenderEnd() const { return appenders_.end(); }
  bool HasAppenders() const { return !appenders_.empty(); }

  // The delivery step of one category (the repository's lock is held).
  void CallAppenders(const TLLoggingEvent& event);

 private:
  AppenderSet appenders_;
  tl_int32 level_ = kTLLogLevelDebug;
  TLString name_;
  bool terminating_ = false;
};

class TLCategoryRepository {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  virtual void SetAllocator(TLKR::TLAllocator* allocator) = 0;
  virtual TLKR::TLAllocator* GetAllocator() = 0;
  virtual bool HasCategory(const tl_wchar* name) = 0;
  virtual bool HasLayout(const tl_wchar* name) = 0;
  virtual bool HasAppender(const tl_wchar* name) = 0;
  virtual TLCategory* GetCategory(const tl_wchar* name) = 0;
  virtual TLCategory* LookupCategory(const tl_wchar* name) = 0;
  virtual TLCategory* GetCategoryCached(const tl_wchar* name) = 0;
  virtual TLAppender* GetAppender(const tl_wchar* name) = 0;
  virtual bool AddAppender(TLAppender* appender) = 0;
  virtual TLAppender* CreateAppender(const char* className, const tl_wchar* name) = 0;
  virtual TLLayout* GetLayout(const tl_wchar* name) = 0;
  virtual bool AddLayout(TLLayout* layout) = 0;
  virtual TLLayout* CreateLayout(const char* className, const tl_wchar* name) = 0;
  virtual void RemoveCategory(const tl_wchar* name) = 0;
  virtual TLCategory* CreateCategory(const tl_wchar* name) = 0;
  virtual TLCategory* GetRootCategory() = 0;
  virtual void DispatchEvent(const TLLoggingEvent& event) = 0;
  virtual tl_int32 GetUserValue() = 0;
  virtual void SetUserValue(tl_int32 value) = 0;
  virtual void ActivateAppenders() = 0;
  virtual void CloseAppenders() = 0;
  virtual ~TLCategoryRepository() {}
};

// The only repository: the tree of categories keyed by dotted names.
class TLHierarchy final : public TLCategoryRepository {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHierarchy();
  ~TLHierarchy() override;

  void SetAllocator(TLKR::TLAllocator* allocator) override;
  TLKR::TLAllocator* GetAllocator() override;
  bool HasCategory(const tl_wchar* name) override;
  bool HasLayout(const tl_wchar* name) override;
  bool HasAppender(const tl_wchar* name) override;
  TLCategory* GetCategory(const tl_wchar* name) override;
  TLCategory* LookupCategory(const tl_wchar* name) override;
  TLCategory* GetCategoryCached(const tl_wchar* name) override;
  TLAppender* GetAppender(const tl_wchar* name) override;
  bool AddAppender(TLAppender* appender) override;
  TLAppender* CreateAppender(const char* className, const tl_wchar* name) override;
  TLLayout* GetLayout(const tl_wchar* name) override;
  bool AddLayout(TLLayout* layout) override;
  TLLayout* CreateLayout(const char* className, const tl_wchar* name) override;
  void RemoveCategory(const tl_wchar* name) override;
  TLCategory* CreateCategory(const tl_wchar* name) override;
  TLCategory* GetRootCategory() override;
  void DispatchEvent(const TLLoggingEvent& event) override;
  tl_int32 GetUserValue() override;
  void SetUserValue(tl_int32 value) override;
  void ActivateAppenders() override;
  void CloseAppenders() override;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace TLLG

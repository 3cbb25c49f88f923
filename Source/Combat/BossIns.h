// A boss as the bullet code knows it: an interface that nothing implements yet. It owns
// one debug-menu item, which its destructor removes.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItem;

class BossIns {
 public:
  BossIns() = default;
  BossIns(const BossIns&) = delete;
  BossIns& operator=(const BossIns&) = delete;
  virtual ~BossIns();

  virtual void Update(tl_float32 dt) = 0;
  virtual void DrawDebug() = 0;
  virtual tl_int32 GetHandle() const = 0;

  // The item is owned from here on (null: none).
  void SetDebugItem(DbgMenuItem* item) { debugItem_ = item; }
  DbgMenuItem* GetDebugItem() const { return debugItem_; }

 private:
  DbgMenuItem* debugItem_ = nullptr;
};

}  // namespace NS_ZARN

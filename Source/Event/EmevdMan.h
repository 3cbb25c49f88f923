// The managers of the event-file capsules: one name table each (17 buckets), made and
// deleted by the event-file resource manager (ZarnEventResManImp.h). Load is the
// get-or-create by base name with one more reference, whose set-up runs only for a new
// capsule; find takes no reference; release applies the resource release rule.
#pragma once

#include "Source/Event/EmevdResCap.h"
#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class DbgMenuItemNode;

// The managers' debug nodes ("EMEVD MAN", "EMELD MAN", "EMEDF MAN"), each hung under the
// event-file resource manager's node; null without one.
struct EventFileDebugNodes {
  static DbgMenuItemNode* emevd;
  static DbgMenuItemNode* emeld;
  static DbgMenuItemNode* emedf;
};

class EmevdMan : public ResKindMan<EmevdMan, EmevdResCap> {
 public:
  static constexpr tl_uint32 kBuckets = 17;
  static bool Create() { return CreateInstance(kBuckets); }
  static void Destroy() { DestroyInstance(); }
  EmevdResCap* LoadEmevd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  EmevdResCap* FindEmevd(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseEmevd(EmevdResCap* capsule) {
    if (capsule) ReleaseCap(capsule);
  }

 private:
  friend class ResKindMan<EmevdMan, EmevdResCap>;
  EmevdMan() {}
};

class EmeldMan : public ResKindMan<EmeldMan, EmeldResCap> {
 public:
  static bool Create() { return CreateInstance(EmevdMan::kBuckets); }
  static void Destroy() { DestroyInstance(); }
  EmeldResCap* LoadEmeld(const tl_wchar* name, const void* bytes, tl_uint32 size);
  EmeldResCap* FindEmeld(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseEmeld(EmeldResCap* capsule) {
    if (capsule) ReleaseCap(capsule);
  }

 private:
  friend class ResKindMan<EmeldMan, EmeldResCap>;
  EmeldMan() {}
};

class EmedfMan : public ResKindMan<EmedfMan, EmedfResCap> {
 public:
  static bool Create() { return CreateInstance(EmevdMan::kBuckets); }
  static void Destroy() { DestroyInstance(); }
  EmedfResCap* LoadEmedf(const tl_wchar* name, const void* bytes, tl_uint32 size);
  EmedfResCap* FindEmedf(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseEmedf(EmedfResCap* capsule) {
    if (capsule) ReleaseCap(capsule);
  }

 private:
  friend class ResKindMan<EmedfMan, EmedfResCap>;
  EmedfMan() {}
};

}  // namespace NS_ZARN

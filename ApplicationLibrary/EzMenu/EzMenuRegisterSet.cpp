/*
 * Keeps menu script values in two flat lists, one searched by wide name and one by integer key.
 * Setting overwrites the first matching entry or appends a new one, so a key appears once, and the
 * getters walk the list and hand back a copy.
 */
#include "ApplicationLibrary/EzMenu/EzMenuRegisterSet.h"

namespace EzMenu::detail {

namespace {

// Lengths are compared before the text, so "ab" does not match a stored "abc"; a null name or a
// non-string value matches nothing.
bool SameName(const VaRerez::VaRerezValue& stored, const tl_wchar* name) {
  if (!name || !stored.IsString()) return false;
  const VaRerez::VaRerezValue::VaRerezSharedString* s = stored.GetString();
  tl_uint32 length = 0;
  while (name[length] != 0) ++length;
  if (length != s->GetLength()) return false;
  for (tl_uint32 i = 0; i < length; ++i) {
    if (s->GetText()[i] != name[i]) return false;
  }
  return true;
}

}  // namespace

EzMenuSystemRegisterSet::EzMenuSystemRegisterSet(TLKR::TLAllocator* allocator)
    : allocator_(allocator), named_(allocator), numbered_(allocator) {}

const EzMenuSystemRegisterSet::Named* EzMenuSystemRegisterSet::FindNamed(const tl_wchar* name) const {
  for (const Named& r : named_) {
    if (SameName(r.name, name)) return &r;
  }
  return nullptr;
}

VaRerez::VaRerezValue EzMenuSystemRegisterSet::GetNamed(const tl_wchar* name) const {
  const Named* r = FindNamed(name);
  return r ? r->value : VaRerez::VaRerezValue();
}

void EzMenuSystemRegisterSet::SetNamed(const tl_wchar* name, VaRerez::VaRerezValue value) {
  if (!name) return;
  Named* r = const_cast<Named*>(FindNamed(name));
  if (!r) {
    VaRerez::VaRerezValue stored = VaRerez::VaRerezMakeStringValue(allocator_, name);
    if (!stored.IsString()) return;  // no room for the name: nothing is stored
    named_.push_back(Named{stored, 1, VaRerez::VaRerezValue()});
    // Taken after the append, since growing the list can move its entries.
    r = &named_.back();
  }
  r->value = value;
}

VaRerez::VaRerezValue EzMenuSystemRegisterSet::GetNumbered(tl_int32 key) const {
  for (const Numbered& r : numbered_) {
    if (r.key == key) return r.value;
  }
  // An unset key reads as a default value, the same answer a missing name gets.
  return VaRerez::VaRerezValue();
}

void EzMenuSystemRegisterSet::SetNumbered(tl_int32 key, VaRerez::VaRerezValue value) {
  for (Numbered& r : numbered_) {
    if (r.key == key) {
      r.value = value;
      return;
    }
  }
  numbered_.push_back(Numbered{key, value});
}

}  // namespace EzMenu::detail

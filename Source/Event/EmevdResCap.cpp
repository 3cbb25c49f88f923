#include "Source/Event/EmevdResCap.h"

#include <cstdio>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/EmevdMan.h"
#include "Source/Event/EventFileLinks.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(EmevdResCap, "EmevdResCap");
TL_RUNTIME_BASE_CLASS(EmevdResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(EmedfResCap, "EmedfResCap");
TL_RUNTIME_BASE_CLASS(EmedfResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(EmeldResCap, "EmeldResCap");
TL_RUNTIME_BASE_CLASS(EmeldResCap, ResCap);

EmedfResCap::~EmedfResCap() { data_ = EmedfData::Release(data_); }

void EmedfResCap::SetData(EmedfData* data) {
  EmedfData::Release(data_);
  data_ = data;
}

EmeldResCap::~EmeldResCap() { data_ = EmeldData::Release(data_); }

void EmeldResCap::SetData(EmeldData* data) {
  EmeldData::Release(data_);
  data_ = data;
}

EmevdResCap::~EmevdResCap() {
  data_ = EmevdData::Release(data_);
  EmevdMan* man = EmevdMan::GetInstance();
  for (EmevdResCap* link : links_) {
    if (link && man) man->ReleaseEmevd(link);
  }
  links_.clear();
}

void EmevdResCap::SetUp(const void* bytes, tl_uint32 size) {
  if (data_) return;
  data_ = EmevdData::Parse(bytes, size, GetName());
  EmevdMan* man = EmevdMan::GetInstance();
  links_.assign(static_cast<size_t>(data_->GetLinkCount()), nullptr);
  for (tl_int32 i = 0; i < data_->GetLinkCount(); ++i) {
    std::u16string name;
    if (!man || !data_->GetView().GetLinkedFileName(i, &name)) continue;
    EmevdResCap* link = man->FindEmevd(name.c_str());
    if (!link || link == this) continue;
    link->AddRef();
    links_[static_cast<size_t>(i)] = link;
    data_->SetLink(i, link->GetData());
  }
  EmedfMan* definitions = EmedfMan::GetInstance();
  EmeldMan* names = EmeldMan::GetInstance();
  definitions_ = definitions ? definitions->FindEmedf(u"common") : nullptr;
  names_ = names && GetName() ? names->FindEmeld(GetName()) : nullptr;
  if (definitions_ && definitions_->GetData()) data_->SetDefinitions(definitions_->GetData());
  if (names_ && names_->GetData()) data_->SetNames(names_->GetData());
}

std::u16string EmevdResCap::CaptureName(const tl_int32 (&t)[6]) const {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d_%02d%02d%02d.emevd", t[0] % 100, t[1], t[2], t[3], t[4], t[5]);
  std::u16string path = u"cap_event:/";
  if (GetName()) path += GetName();
  for (const char* c = stamp; *c; ++c) path.push_back(static_cast<char16_t>(*c));
  return path;
}

bool EmevdResCap::Capture() const {
  if (!data_) return false;
  EventFileLinks& links = EventFileLinks::Get();
  tl_int32 t[6] = {};
  links.GetLocalDateTime(t);
  return links.WriteWholeFile(CaptureName(t).c_str(), data_->GetBytes(), data_->GetByteSize());
}

EmevdResCap* EmevdMan::LoadEmevd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](EmevdResCap* c) { c->SetUp(bytes, size); });
}

EmeldResCap* EmeldMan::LoadEmeld(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](EmeldResCap* c) { c->SetData(EmeldData::Parse(bytes, size)); });
}

EmedfResCap* EmedfMan::LoadEmedf(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](EmedfResCap* c) { c->SetData(EmedfData::Parse(bytes, size)); });
}

}  // namespace NS_ZARN

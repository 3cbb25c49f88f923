/*
 * Answers the map objects' questions by passing each one to the manager that knows. The managers
 * are looked up afresh on every call, and a missing one gives a neutral answer such as null, false
 * or zero. Binder capsules travel as untyped pointers: what RequestBinder hands out is what
 * GetLoadState and ReleaseCapsule expect back. The character questions all pass through ObjAsChr
 * first.
 */
#include "Source/Game/Field/Area/ObjFieldLinks.h"

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Combat/DmgManImpl.h"
#include "Source/Game/Field/WorldObjUtil.h"
#include "Source/Game/Field/WorldObjects.h"
#include "Source/Res/File/FileMan.h"

namespace NS_ZARN {

namespace {

// The kind is checked before the cast because a static_cast checks nothing itself. Null and other
// kinds give null, which the callers turn into false or -1.
ChrIns* ObjAsChr(FieldInsBase* f) {
  return f && f->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(f) : nullptr;
}

}  // namespace

ObjFieldLinks& GetObjFieldLinks() {
  static ObjFieldLinks links;
  return links;
}

void* ObjFieldLinks::RequestBinder(const tl_wchar* path, bool alternative) {
  // The alternative loader's request makes the same capsule; its mark would share the
  // capsule flags' queue bits here, so it is not kept.
  (void)alternative;
  FileMan* files = FileMan::GetInstance();
  return files && path ? files->LoadObjbndFile(path, nullptr) : nullptr;
}

tl_int32 ObjFieldLinks::GetLoadState(void* capsule) {
  // A request that failed left a null capsule, which reads as state 0.
  return capsule ? static_cast<FileCap*>(capsule)->GetState() : 0;
}

void ObjFieldLinks::ReleaseCapsule(void* capsule) {
  if (!capsule) return;
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(static_cast<FileCap*>(capsule));
}

bool ObjFieldLinks::IsBinderKnown(const ObjRes& res) {
  FileMan* files = FileMan::GetInstance();
  // This only looks the path up among the capsules; it starts no load.
  return files && res.GetBinderPath() && files->FindFileCap(res.GetBinderPath());
}

void ObjFieldLinks::PlaySound(const Vec4& position, tl_int32 type, tl_int32 number) {
  PlaySoundById(type, number, position, nullptr);
}

bool ObjFieldLinks::IsLocalPlayer(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr && chr->IsLocalPlayer();
}

bool ObjFieldLinks::IsOtherPlayer(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr && chr->IsRemotePlayer();
}

tl_int32 ObjFieldLinks::GetChrType(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr ? chr->GetChrType() : -1;
}

tl_int32 ObjFieldLinks::GetTeamType(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr ? chr->GetTeamType() : -1;
}

bool ObjFieldLinks::GetChrPosition(FieldInsBase* f, Vec4* out) {
  ChrIns* chr = ObjAsChr(f);
  if (!chr || !out) return false;
  tl_float32 p[4];
  // Only x, y and z are used; w is written as 1 whatever p[3] holds. On failure out is left
  // untouched.
  chr->GetPosition(p);
  *out = {p[0], p[1], p[2], 1.0f};
  return true;
}

tl_float32 ObjFieldLinks::GetSparkDistance() {
  const DmgManImpl* dmg = DmgManImpl::GetInstance();
  return dmg ? dmg->sparkDistance : 0.0f;
}

}  // namespace NS_ZARN

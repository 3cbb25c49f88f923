/*
 * Unpacks a model binder into capsules of other kinds and gives them back when the binder's
 * capsule goes. LoadImage walks the entries, derives a slot from each id and hands the bytes to
 * the loader for that group; the destructor releases each filled slot through the matching manager
 * or callback pair. Loaders must therefore be in place before a binder loads, and still be there
 * when it is destroyed.
 */
#include "Source/Res/Model/MdlbndResCap.h"

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Model/ResBinderEntry.h"

namespace NS_ZARN {

typedef MdlbndResCap<2> PartsbndResCapBase;
typedef MdlbndResCap<4> ObjbndResCapBase;
TL_REGISTER_RUNTIME_CLASS(PartsbndResCapBase, "PartsbndResCapBase");
TL_RUNTIME_BASE_CLASS(PartsbndResCapBase, ResCap);
TL_REGISTER_RUNTIME_CLASS(ObjbndResCapBase, "ObjbndResCapBase");
TL_RUNTIME_BASE_CLASS(ObjbndResCapBase, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(PartsbndResCap, "PartsbndResCap");
TL_RUNTIME_BASE_CLASS(PartsbndResCap, PartsbndResCapBase);
TL_IMPLEMENT_RUNTIME_CLASS(ObjbndResCap, "ObjbndResCap");
TL_RUNTIME_BASE_CLASS(ObjbndResCap, ObjbndResCapBase);

namespace {

MdlbndTexturePacks g_texturePacks;
MdlbndCollisions g_collisions;

}  // namespace

void SetMdlbndTexturePacks(const MdlbndTexturePacks* packs) {
  // The pair is copied, so the caller's struct need not outlive the call. Without a load function
  // both pointers are cleared, release included.
  g_texturePacks = packs && packs->load ? *packs : MdlbndTexturePacks();
}

void SetMdlbndCollisions(const MdlbndCollisions* collisions) {
  g_collisions = collisions && collisions->load ? *collisions : MdlbndCollisions();
}

template <tl_int32 N>
MdlbndResCap<N>::~MdlbndResCap() {
  for (tl_int32 i = 0; i < N; ++i) {
    if (packages_[i] && AnibndMan::GetInstance()) AnibndMan::GetInstance()->ReleaseAnibnd(packages_[i]);
    if (models_[i] && FlverMan::GetInstance()) FlverMan::GetInstance()->ReleaseFlver(models_[i]);
    // Uses the pair installed at this moment, not the one that loaded the pack, so a change of
    // pair must wait until the binders holding packs are gone.
    if (texturePacks_[i] && g_texturePacks.release) g_texturePacks.release(texturePacks_[i]);
    if (collisions_[i] && g_collisions.release) g_collisions.release(collisions_[i]);
  }
}

template <tl_int32 N>
void MdlbndResCap<N>::LoadImage(const void* bytes, tl_uint32 size) {
  TLIO::TLBinder3Archive archive;
  if (!ResOpenBinder(archive, bytes, size, GetName())) return;
  for (tl_uint32 i = 0; i < archive.GetEntryCount(); ++i) {
    TLIO::TLBinder3Entry entry;
    if (archive.GetEntry(i, &entry) < 0) continue;
    const tl_uint32 id = entry.GetId();
    // Id 203 gives group 2 and index 3: model slot 3 of an object binder, but skipped in a parts
    // binder, where N is 2. Ids below 100 give group 0 and are skipped too.
    const tl_int32 index = static_cast<tl_int32>(id % 100);
    const tl_uint32 group = id / 100;
    if (index >= N || group < 1 || group > 4) continue;
    const ResBinderData data = ResGetEntryData(bytes, size, entry);
    if (!data) continue;
    const std::u16string name = ResGetEntryBaseName(archive, entry);
    switch (group) {
      case 1:
        // The break leaves only the switch; the loop goes on with the next entry, so one absent
        // loader does not stop the other groups.
        if (!g_texturePacks.load) break;
        // The first entry to fill a slot keeps it. Overwriting the pointer would lose a reference
        // that the destructor has to release. A load that returned null leaves the slot empty, so
        // a repeated id is then tried again.
        if (texturePacks_[index]) {
          TLTrace("MdlbndResCap: %ls: entry %u repeats a slot and is skipped", GetName(), id);
          break;
        }
        texturePacks_[index] = g_texturePacks.load(name.c_str(), data.bytes, data.size);
        break;
      case 2:
        if (!FlverMan::GetInstance()) break;
        if (models_[index]) {
          TLTrace("MdlbndResCap: %ls: entry %u repeats a slot and is skipped", GetName(), id);
          break;
        }
        // The entry's base name matters beyond lookup here: FlverResCap derives the model's
        // category from it.
        models_[index] = FlverMan::GetInstance()->LoadFlver(name.c_str(), data.bytes, data.size);
        break;
      case 3:
        if (!g_collisions.load) break;
        if (collisions_[index]) {
          TLTrace("MdlbndResCap: %ls: entry %u repeats a slot and is skipped", GetName(), id);
          break;
        }
        collisions_[index] = g_collisions.load(name.c_str(), data.bytes, data.size);
        break;
      case 4:
        if (!AnibndMan::GetInstance()) break;
        if (packages_[index]) {
          TLTrace("MdlbndResCap: %ls: entry %u repeats a slot and is skipped", GetName(), id);
          break;
        }
        packages_[index] = AnibndMan::GetInstance()->LoadAnibnd(name.c_str(), data.bytes, data.size);
        break;
    }
  }
}

// The member bodies are in this source file, so other units can link only against the sizes
// instantiated here; a binder kind with another N needs its own line.
template class MdlbndResCap<2>;
template class MdlbndResCap<4>;

PartsbndResCap* PartsbndMan::LoadPartsbnd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](PartsbndResCap* c) { c->LoadImage(bytes, size); });
}

ObjbndResCap* ObjbndMan::LoadObjbnd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](ObjbndResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN

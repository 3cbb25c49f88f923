// The file manager's entry points of the game's file kinds: a capsule of the kind on the
// capsule heap, its queue, container flag and heap choice, registered under the path.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/ResFileKind/SoundFileCaps.h"

namespace NS_ZARN {

namespace {

// Flags go on the capsule before it is handed over, so the manager never receives one that is half
// set up. Callers get what the registration returns, not the capsule pointer made here.
template <class Kind>
FileCap* Register(FileMan* man, const tl_wchar* path, FileCapWaitLink* link, tl_int32 queue, bool dcx,
                  bool kindHeap = false) {
  Kind* capsule = new (ResGetHeap()) Kind(link);
  // A failed allocation ends the request here, before the manager has heard of the path.
  if (!capsule) return nullptr;
  capsule->SetDcx(dcx);
  capsule->SetUseKindHeap(kindHeap);
  return man->RegisterFileCapAt(path, capsule, queue);
}

}  // namespace

// Kind is pasted into two names: GW_LOAD_ENTRY(Nfd, 0, false) defines FileMan::LoadNfdFile, which
// makes an NfdFileCap. The heap choice is left at its default, so a kind that needs its own heap
// can't be added through this macro.
#define GW_LOAD_ENTRY(Kind, Queue, Dcx)                                      \
  FileCap* FileMan::Load##Kind##File(const tl_wchar* path, FileCapWaitLink* link) { \
    return Register<Kind##FileCap>(this, path, link, Queue, Dcx);          \
  }

// Esd and Tpf also have a queue-taking overload further down that sets the container flag, while
// their rows here leave it clear. For those two, the argument list a caller picks decides the flag
// as well as the queue.
GW_LOAD_ENTRY(Nfd, 0, false)
GW_LOAD_ENTRY(Breakobj, 0, false)
GW_LOAD_ENTRY(Mcp, 0, false)
GW_LOAD_ENTRY(Mcg, 0, false)
GW_LOAD_ENTRY(Lua, 0, false)
GW_LOAD_ENTRY(Qfx, 0, false)
GW_LOAD_ENTRY(Fsb, 0, false)
GW_LOAD_ENTRY(Itl, 0, false)
GW_LOAD_ENTRY(Fev, 0, false)
GW_LOAD_ENTRY(Msb, 0, false)
GW_LOAD_ENTRY(Mtd, 0, false)
GW_LOAD_ENTRY(Fpo, 0, false)
GW_LOAD_ENTRY(Vpo, 0, false)
GW_LOAD_ENTRY(Rumblebnd, 0, false)
GW_LOAD_ENTRY(Loadlist, 0, false)
GW_LOAD_ENTRY(Loadlistlist, 0, false)
GW_LOAD_ENTRY(Hkx, 0, false)
GW_LOAD_ENTRY(Esd, 0, false)
GW_LOAD_ENTRY(Tpf, 0, false)
GW_LOAD_ENTRY(Flver, 0, false)
GW_LOAD_ENTRY(Emeld, 0, true)
GW_LOAD_ENTRY(Emevd, 0, true)
GW_LOAD_ENTRY(Msgbnd, 0, true)
GW_LOAD_ENTRY(Nvmbnd, 0, true)
GW_LOAD_ENTRY(Drb, 0, true)
GW_LOAD_ENTRY(Remobnd, 0, true)
GW_LOAD_ENTRY(Partsbnd, 0, true)
GW_LOAD_ENTRY(Mtdbnd, 0, true)
GW_LOAD_ENTRY(Shaderbnd, 0, true)
GW_LOAD_ENTRY(Ccm, 0, true)
GW_LOAD_ENTRY(Luabnd, 0, true)
GW_LOAD_ENTRY(Chresdbnd, 0, true)
GW_LOAD_ENTRY(Talkesdbnd, 0, true)
GW_LOAD_ENTRY(Menuesdbnd, 0, true)
GW_LOAD_ENTRY(Parambnd, 0, true)

#undef GW_LOAD_ENTRY

#define GW_LOAD_ENTRY_AT(Kind)                                                                      \
  FileCap* FileMan::Load##Kind##File(const tl_wchar* path, tl_int32 queue, FileCapWaitLink* link) { \
    return Register<Kind##FileCap>(this, path, link, queue, true);                                  \
  }

GW_LOAD_ENTRY_AT(Esd)
GW_LOAD_ENTRY_AT(Objbnd)
GW_LOAD_ENTRY_AT(Tpf)
GW_LOAD_ENTRY_AT(Qfxbnd)
GW_LOAD_ENTRY_AT(Chrbnd)
GW_LOAD_ENTRY_AT(Anibnd)

#undef GW_LOAD_ENTRY_AT

FileCap* FileMan::LoadMovtaeFile(FileCapWaitLink* link) {
  return Register<MovtaeFileCap>(this, u"other:/MovTaeZARN.movtae", link, 0, false);
}

FileCap* FileMan::LoadEmedfFile(FileCapWaitLink* link) {
  return Register<EmedfFileCap>(this, u"eventpatch:/common.emedf", link, 0, true);
}

// Differs from the three-argument LoadTpfFile with queue 0 only in choosing the kind heap.
FileCap* FileMan::LoadTpfFileWithKindHeap(const tl_wchar* path, FileCapWaitLink* link) {
  return Register<TpfFileCap>(this, path, link, 0, true, true);
}

// Shares its name with the queue-taking overload, but only this one selects the kind heap.
FileCap* FileMan::LoadQfxbndFile(const tl_wchar* path, FileCapWaitLink* link) {
  return Register<QfxbndFileCap>(this, path, link, 0, true, true);
}

// Uses queue 2 and the kind heap. Load lists call the three-argument overload with queue 0
// instead, so the same file requested from a list gets neither.
FileCap* FileMan::LoadObjbndFile(const tl_wchar* path, FileCapWaitLink* link) {
  return Register<ObjbndFileCap>(this, path, link, 2, true, true);
}

// The plain LoadFlverFile uses queue 0 with the container flag clear; this one changes both.
FileCap* FileMan::LoadFlverFileInContainer(const tl_wchar* path, FileCapWaitLink* link) {
  return Register<FlverFileCap>(this, path, link, 2, true);
}

}  // namespace NS_ZARN

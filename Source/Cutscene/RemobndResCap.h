// Cutscene bundles as resources: RemobndMan keeps one RemobndResCap per bundle name
// (case-insensitive, a table of 31 chains); a capsule owns the scene data parsed from
// its bundle once. The bundle's file capsule calls LoadRemobnd with the file's base
// name and bytes after its load and ReleaseRemobnd when it goes; playback takes and
// drops references of its own. Main thread only.
#pragma once

#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class DbgMenuNode;
class RemoScnDat;

class RemobndResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~RemobndResCap() override;
  // Builds the scene data (named after the capsule) from the bundle.
  void LoadImage(const void* bytes, tl_uint32 size);
  // Null only before LoadImage or when the scene data could not be made.
  const RemoScnDat* GetScnDat() const { return scene_; }

 private:
  RemoScnDat* scene_ = nullptr;
};

class RemobndMan : public ResKindMan<RemobndMan, RemobndResCap> {
 public:
  static constexpr tl_uint32 kBucketCount = 31;

  // Makes the one manager; with a debug parent (the resource manager's debug node) its
  // node "REMOBND MAN" goes under it. True when it exists already.
  static bool Create(DbgMenuNode* debugParent = nullptr);
  // Deletes it (dropping its debug node) and clears the instance.
  static void Destroy() { DestroyInstance(); }

  // The get-or-create: the capsule of that name with one more reference. Only a new
  // capsule parses the bytes and, when the manager has a debug node, adds a label with
  // its name under it. Null only when no capsule could be made.
  RemobndResCap* LoadRemobnd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  RemobndResCap* FindRemobnd(const tl_wchar* name) const { return FindCap(name); }
  // Drops one reference; the last one (with no load pending) destroys the capsule.
  void ReleaseRemobnd(RemobndResCap* capsule) { ReleaseCap(capsule); }
  DbgMenuNode* GetDebugNode() const { return debugNode_; }

  ~RemobndMan() override;

 private:
  friend class ResKindMan<RemobndMan, RemobndResCap>;
  RemobndMan() {}

  DbgMenuNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN

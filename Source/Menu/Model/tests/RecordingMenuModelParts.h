// A model side for the menus' model instances in tests: it records what the menus ask of
// it. A build gives the instance a part resource (so later builds stop at the instance)
// that counts its release; an instance's frame answers ready from its `readyFrom`-th
// frame on; face models are tokens, made, updated and given back by count. And the menu
// renderer's plain instances, whose frame is the model side's.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/System/ZarnMenuDc.h"

namespace NS_ZARN::menumodeltest {

class RecordingParts : public MenuModelParts {
 public:
  class Resource : public EzMenuResourceRef {
   public:
    explicit Resource(tl_int32* released) : released_(released) {}
    void Release() override {
      ++*released_;
      delete this;
    }

   private:
    tl_int32* released_;
  };
  explicit RecordingParts(tl_int32 readyFromFrame) : readyFrom(readyFromFrame) {}
  void BuildModel(MenuAsmMdlIns& instance) override {
    ++builds;
    instance.SetResource(0, new Resource(&resourcesReleased));
  }
  bool UpdateModel(MenuAsmMdlIns& instance, tl_float32) override {
    facesSeen.push_back(instance.faceModel);
    return ++frames[&instance] >= readyFrom;
  }
  FgModel* CreateFaceModel(PlayerGameData&) override {
    made.push_back(reinterpret_cast<FgModel*>(static_cast<std::uintptr_t>(0x1000 + 16 * made.size())));
    return made.back();
  }
  void UpdateFaceModel(FgModel* model) override { ++faceUpdates[model]; }
  void ReleaseFaceModel(FgModel* model) override { released.push_back(model); }

  tl_int32 readyFrom;
  tl_int32 builds = 0;
  tl_int32 resourcesReleased = 0;
  std::map<const MenuAsmMdlIns*, tl_int32> frames;
  std::vector<FgModel*> facesSeen;
  std::vector<FgModel*> made;
  std::map<FgModel*, tl_int32> faceUpdates;
  std::vector<FgModel*> released;
};

inline MenuPlayerMdlIns* MakePlainBody() { return new MenuPlayerMdlIns(); }
inline MenuFaceMdlIns* MakePlainFace() { return new MenuFaceMdlIns(); }
inline MenuProfMdlIns* MakePlainPreview(tl_int32 i) { return new MenuProfMdlIns(i); }
inline void DropPlainBody(MenuPlayerMdlIns* m) { delete m; }
inline void DropPlainFace(MenuFaceMdlIns* m) { delete m; }
inline void DropPlainPreview(MenuProfMdlIns* m) { delete m; }
inline constexpr MenuRend::ModelMaker kPlainModels = {&MakePlainBody,  &MakePlainFace,  &MakePlainPreview,
                                                      &DropPlainBody, &DropPlainFace, &DropPlainPreview};

}  // namespace NS_ZARN::menumodeltest

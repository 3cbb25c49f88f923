// A cutscene bundle written by the project's writers: one cut per entry of `frames`,
// each a camera track of that many frames and an empty time-act animation; with
// `partBone` the first cut also has a skeleton of that one root bone.
#pragma once

#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sibcamwrite/SibcamWriter.h"
#include "tools/taewrite/TaeWriter.h"

namespace worldstepstest {

inline std::string SceneBundle(const std::vector<int>& frames, const std::string& partBone = "") {
  std::vector<gwtools::Bnd3Entry> entries;
  gwtools::TaeFileDesc tae;
  std::uint32_t id = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    gwtools::SibcamFile camera;
    gwtools::SibcamNode node;
    node.firstFrame = 0;
    node.lastFrame = frames[i];
    gwtools::SibcamElement element;
    element.keys.push_back(gwtools::SibcamKey());
    node.elements.push_back(element);
    camera.nodes.push_back(node);
    const std::string n = "\\cut" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + "\\c.sibcam";
    gwtools::Bnd3Entry e;
    e.id = id++;
    e.name = std::u16string(n.begin(), n.end());
    e.data = gwtools::WriteSibcam(camera);
    entries.push_back(e);
    if (i == 0 && !partBone.empty()) {
      gwtools::HkxSkeleton skeleton;
      gwtools::HkxBone bone;
      bone.name = partBone;
      skeleton.bones.push_back(bone);
      gwtools::Bnd3Entry parts;
      parts.id = id++;
      parts.name = u"\\cut0000\\parts.hkx";
      parts.data = gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
      entries.push_back(parts);
    }
    gwtools::TaeAnimDesc anim;
    anim.id = static_cast<int>(i);
    tae.anims.push_back(anim);
  }
  gwtools::Bnd3Entry scene;
  scene.id = id;
  scene.name = u"scene.tae";
  scene.data = gwtools::WriteTae(tae);
  entries.push_back(scene);
  std::string file, data;
  gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, nullptr);
  return file;
}

}  // namespace worldstepstest

// hkxwrite: writes the engine's packfiles with generated content.
//
//   hkxwrite skeleton OUT            the humanoid skeleton
//   hkxwrite idle|walk|walk-chunked|turn90|turn180 OUT [--with-skeleton]
//                                    a clip over the humanoid skeleton with its binding
//                                    (walk-chunked: the walk in the chunked kind, 4 blocks)
//   hkxwrite collision OUT [BOXES]   map collision: a floor and BOXES boxes (10) as one
//                                    fixed parameter mesh with per-triangle materials
//   hkxwrite boxes OUT [COUNT]       COUNT (100) dynamic boxes in one system
//   hkxwrite ragdoll OUT             a ragdoll with its skeletons, mappers and scene
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/hkxwrite/HkxWriter.h"

int main(int argc, char** argv) {
  if (argc >= 3 && (std::strcmp(argv[1], "collision") == 0 || std::strcmp(argv[1], "boxes") == 0 ||
                    std::strcmp(argv[1], "ragdoll") == 0)) {
    const bool collision = std::strcmp(argv[1], "collision") == 0;
    const bool ragdoll = std::strcmp(argv[1], "ragdoll") == 0;
    const int count = argc >= 4 ? std::atoi(argv[3]) : (collision ? 10 : 100);
    if (argc > 4 || count < 0 || count > 100000) {
      std::fprintf(stderr, "usage: hkxwrite collision|boxes|ragdoll OUT [COUNT]\n");
      return 2;
    }
    const std::string bytes = gwtools::WriteHkx(ragdoll     ? gwtools::RagdollSampleFile()
                                                : collision ? gwtools::MapCollisionFile(count)
                                                            : gwtools::BoxSystemFile(count));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      std::fprintf(stderr, "hkxwrite: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--with-skeleton") != 0)) {
    std::fprintf(stderr, "usage: hkxwrite skeleton|idle|walk|walk-chunked|turn90|turn180 OUT [--with-skeleton]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  gwtools::HkxFile file;
  if (kind == "skeleton") {
    file = gwtools::SkeletonFile(skeleton);
  } else {
    gwtools::HkxAnimation clip;
    if (kind == "idle") {
      clip = gwtools::IdleClip(skeleton);
    } else if (kind == "walk") {
      clip = gwtools::WalkClip(skeleton);
    } else if (kind == "walk-chunked") {
      clip = gwtools::WalkClip(skeleton);
      clip.type = 2;
      clip.blocks = 4;
    } else if (kind == "turn90") {
      clip = gwtools::TurnClip(skeleton, 90.0f);
    } else if (kind == "turn180") {
      clip = gwtools::TurnClip(skeleton, 180.0f);
    } else {
      std::fprintf(stderr, "hkxwrite: unknown kind %s\n", kind.c_str());
      return 2;
    }
    file = gwtools::AnimationFile(skeleton, clip, argc == 4);
  }
  const std::string bytes = gwtools::WriteHkx(file);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "hkxwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

// soundwrite rpc <description.txt> <out.rpc>: writes an ".rpc" image.
// soundwrite fev <description.txt> <out.fev>: compiles an event project.
// soundwrite fsb <description.txt> <out.fsb>: writes a sample bank of tones and noise.
// soundwrite itl <description.txt> <out.itl>: writes an ITL table.
// soundwrite mix <description.txt> <out.mix>: writes a mixer data image.
// soundwrite mch <description.txt> <out.mch>: writes a multichannel data image.
// soundwrite set <folder>: writes the sound sample set into the folder.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/soundwrite/ItlWriter.h"
#include "tools/soundwrite/MixWriter.h"
#include "tools/soundwrite/SoundKitWriter.h"
#include "tools/soundwrite/SoundSampleSet.h"
#include "tools/soundwrite/SoundWriter.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "set") {
    std::vector<soundwrite::SampleSetFile> files;
    std::string error;
    if (!soundwrite::WriteSoundSampleSet(&files, &error)) {
      std::fprintf(stderr, "soundwrite: %s\n", error.c_str());
      return 1;
    }
    for (const soundwrite::SampleSetFile& file : files) {
      const std::string path = std::string(argv[2]) + "/" + file.name;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
      if (!out) {
        std::fprintf(stderr, "soundwrite: cannot write %s\n", path.c_str());
        return 1;
      }
    }
    return 0;
  }
  const std::string kind = argc == 4 ? argv[1] : "";
  if (kind != "rpc" && kind != "fev" && kind != "fsb" && kind != "itl" && kind != "mix" && kind != "mch") {
    std::fprintf(stderr, "usage: soundwrite rpc|fev|fsb|itl|mix|mch <description.txt> <out> | soundwrite set <folder>\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "soundwrite: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> image;
  std::string error;
  bool ok = kind == "rpc"   ? soundwrite::WriteRpcImageFromText(text, &image, &error)
            : kind == "fev" ? soundwrite::WriteEventProjectFromText(text, &image, &error)
            : kind == "itl" ? soundwrite::WriteItlTableFromText(text, &image, &error)
            : kind == "mix" ? soundwrite::WriteMixImageFromText(text, &image, &error)
            : kind == "mch" ? soundwrite::WriteChannelImageFromText(text, &image, &error)
                            : soundwrite::WriteSampleBankFromText(text, &image, &error);
  if (!ok) {
    std::fprintf(stderr, "soundwrite: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  if (!out) {
    std::fprintf(stderr, "soundwrite: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

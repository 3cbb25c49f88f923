#include "tools/sampledata/SampleData.h"

#include <set>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/dcxwrite/DcxWriter.h"
#include "tools/outfile/OutFile.h"
#include "tools/sampledata/FirstBlockEffects.h"
#include "tools/sampledata/SampleFonts.h"
#include "tools/sampledata/SampleIcons.h"
#include "tools/sampledata/SampleWriterParts.h"

// The sample writer: each kind of file it writes has its own file of tools/sampledata
// (SampleWriterParts.h lists them); BuildSampleFiles calls them in turn, and
// WriteSampleArchives puts what they wrote into the four archives.
namespace gwtools::sampledata {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The bytes in a DCX container (what a request with the container flag reads).
bool InContainer(const std::string& data, std::string& out, std::string* error) {
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), data.data(), data.size(), &bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// A binder of the entries in a DCX container (the boot steps read binders in theirs).
bool BinderInContainer(const std::vector<Bnd3Entry>& entries, std::string& out, std::string* error) {
  std::string file, data;
  if (!WriteBnd3(entries, Bnd3Options(), file, data, error)) return false;
  return InContainer(file, out, error);
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string Bytes(const paramgen::Bytes& b) { return std::string(b.begin(), b.end()); }

// The resident system resources the boot steps load: parameters, messages of every
// language folder, the materials with the 21 ghost looks, the three fonts of every font
// folder, the localized menu textures and the common effects.
bool BuildSampleSystemResources(std::vector<SampleFile>& files, std::string* error) {
  if (!BuildSampleGameParams(files, error)) return false;
  if (!BuildSampleDrawParams(files, error)) return false;
  std::set<tl_uint32> textCodes;
  if (!BuildSampleMessages(files, textCodes, error)) return false;
  if (!BuildSampleMaterials(files, error)) return false;
  // Fonts, drawn from typefaces over the characters of every text written above.
  if (!BuildSampleFonts(textCodes, {"japanese", "english", "polish", "korean", "tchinese"}, files, error)) return false;
  if (!BuildSampleLocalMenuTextures(files, error)) return false;
  if (!BuildSampleCommonEffects(files, error)) return false;
  if (!BuildSampleAreaEffects(files, error)) return false;
  return true;
}

}  // namespace gwtools::sampledata

namespace gwtools {

using namespace sampledata;

bool BuildSampleFiles(std::vector<SampleFile>& files, std::string* error) {
  files.clear();
  if (!BuildSampleSystemTextures(files, error)) return false;
  if (!BuildSampleMovieList(files, error)) return false;
  if (!BuildSampleRumble(files, error)) return false;
  AddSampleSaveIcons(files);

  if (!BuildSampleArea10(files, error) || !BuildSampleFirstBlockEffects(files, error)) return false;
  if (!BuildSampleStartArea18(files, error)) return false;
  if (!BuildSampleArenaArea12(files, error)) return false;

  if (!BuildSampleEventScripts(files, error)) return false;
  if (!BuildSampleAiScripts(files, error) || !BuildSampleEvents(files, error)) return false;
  if (!BuildSampleTalk(files, error)) return false;
  if (!BuildSampleShaders(files, error) || !BuildSampleSystemResources(files, error)) return false;

  if (!BuildSampleMenuTextures(files, error)) return false;
  if (!BuildSampleIcons(files, error)) return false;
  if (!BuildSampleLoadingPictures(files, error)) return false;
  if (!BuildSampleMenuLayouts(files, error)) return false;
  if (!BuildSampleMenuScripts(files, error)) return false;

  if (!BuildSampleCharacterScripts(files, error)) return false;
  if (!AddPlayerActionScript(files, error)) return false;

  if (!BuildSampleFaceData(files, error)) return false;

  if (!BuildSampleSounds(files, error)) return false;
  return true;
}

bool WriteArchivePair(const std::string& stem, const std::string& header, const std::string& data,
                      std::string* error) {
  // Written only when they change (a sample writer run again leaves what was built on
  // them), and as one: the data, then the header that indexes it, neither when either
  // cannot be written.
  return WriteFilesIfChanged({{stem + ".bdt", &data}, {stem + ".bhd5", &header}}, error);
}

bool WriteSampleArchives(const std::string& folder, std::string* error) {
  std::vector<SampleFile> files;
  if (!BuildSampleFiles(files, error)) return false;
  for (int archive = 0; archive < 4; ++archive) {
    std::vector<Bhd5File> entries;
    for (const SampleFile& f : files) {
      if (f.archive == archive) entries.push_back({f.path, f.data});
    }
    std::string header, data;
    if (!WriteBhd5(entries, Bhd5Options(), header, data, error)) return false;
    if (!WriteArchivePair(folder + "/dvdbnd" + std::to_string(archive), header, data, error)) return false;
  }
  return true;
}

}  // namespace gwtools

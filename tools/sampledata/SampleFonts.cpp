/*
 * Gathers one set of character codes, rasterizes three fonts from it and appends their page packs
 * and glyph files, each in its container, to the sample's file list. The codes join the caller's
 * texts, printable ASCII and what the source tree scan adds. Nothing is appended until all three
 * fonts have succeeded, so a failure leaves the list as it was.
 */
#include "tools/sampledata/SampleFonts.h"

#include "tools/dcxwrite/DcxWriter.h"
#include "tools/fontwrite/FontRaster.h"

namespace gwtools {

namespace {

bool Contained(const std::vector<tl_uint8>& data, std::string& out, std::string* error) {
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), data.data(), data.size(), &bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

struct Written {
  std::string font, pack;  // in their containers
};

// The pack and the glyph file come from the same raster, so they must be shipped as a pair. A
// failure may leave the pack filled and the font empty; error must not be null, as a raster
// failure is written straight through it.
bool WriteOne(const GWTools::RasterFontOptions& options, const std::set<tl_uint32>& codes, const std::string& name,
              Written* out, std::string* error) {
  GWTools::RasterFont font;
  std::string why;
  if (!GWTools::RasterizeFont(options, codes, &font, &why)) {
    *error = "the font " + name + " did not write: " + why;
    return false;
  }
  std::vector<tl_uint8> pack;
  return GWTools::WriteRasterPagePack(name, font, &pack, error) && Contained(pack, out->pack, error) &&
         Contained(GWTools::RasterFontBytes(font), out->font, error);
}

// Widens byte by byte, so a folder name must be plain ASCII.
std::u16string Wide16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

bool BuildSampleFonts(const std::set<tl_uint32>& textCodes, const std::vector<std::string>& fontFolders,
                      std::vector<SampleFile>& files, std::string* error) {
  std::set<tl_uint32> codes = textCodes;
  // Space to tilde, 95 codes; 0x7F, a control code, stays out.
  for (tl_uint32 c = 0x20; c < 0x7F; ++c) codes.insert(c);
  const std::string root = GW_SOURCE_ROOT;
  if (!GWTools::CollectSourceTreeCodes({root + "/Source", root + "/ApplicationLibrary", root + "/ClassLibrary"},
                                       &codes, error)) {
    return false;
  }
  GWTools::RasterFontOptions debug;
  debug.typefaces = {GW_JAPANESE_TYPEFACE};
  debug.height = 14;
  debug.side = 1024;
  GWTools::RasterFontOptions game;
  game.typefaces = {GW_LATIN_TYPEFACE, GW_JAPANESE_PROPORTIONAL_TYPEFACE};
  game.height = 24;
  game.side = 1024;
  // Copied once game is complete, so the two differ only in ccm2; a setting changed on game below
  // this line would not reach talk.
  GWTools::RasterFontOptions talk = game;
  talk.ccm2 = true;
  Written d, g, t;
  if (!WriteOne(debug, codes, "DbgFont14h", &d, error) || !WriteOne(game, codes, "GWFont24", &g, error) ||
      !WriteOne(talk, codes, "TalkFont24", &t, error)) {
    return false;
  }
  files.push_back({1, u"/font/dbgfont14h.tpf.dcx", d.pack});
  files.push_back({1, u"/font/dbgfont14h.ccm.dcx", d.font});
  // Every folder gets the same bytes; with no folders only the debug font is added.
  for (const std::string& folder : fontFolders) {
    const std::u16string stem = u"/font/" + Wide16(folder);
    files.push_back({1, stem + u"/gwfont24.tpf.dcx", g.pack});
    files.push_back({1, stem + u"/gwfont24.ccm.dcx", g.font});
    files.push_back({1, stem + u"/talkfont24.tpf.dcx", t.pack});
    files.push_back({1, stem + u"/talkfont24.ccm.dcx", t.font});
  }
  return true;
}

}  // namespace gwtools

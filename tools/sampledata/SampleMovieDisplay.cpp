#include "tools/sampledata/SampleMovieDisplay.h"

#include <cstdint>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/dcxwrite/DcxWriter.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace gwtools {

namespace {

bool InContainer(const std::vector<tl_uint8>& data, std::string& out, std::string* error) {
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), data.data(), data.size(), &bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

bool AddSampleMovieDisplay(std::vector<SampleFile>& files, std::string* error) {
  // The pack: one black 16 x 16 texture under the movie texture's name (what shows
  // should the name not be taken over).
  GWTools::TpfTexture texture;
  texture.name = "SYSTEX_MOVIE";
  const std::vector<std::uint32_t> pixels(16 * 16, 0xFF000000u);
  if (!D3D9LocalEncodePng(pixels.data(), 16, 16, true, &texture.image)) {
    if (error) *error = "the movie display's texture did not encode";
    return false;
  }
  std::vector<tl_uint8> pack;
  std::string packDcx;
  if (!GWTools::WriteTexturePack(GWTools::TpfOptions(), {texture}, &pack, error) || !InContainer(pack, packDcx, error)) {
    return false;
  }
  files.push_back({1, u"/menu/r06.tpf.dcx", packDcx});
  // The layout: the sprite over the whole screen, texture 0 of the pack, its texture
  // rectangle the movie's picture, opaque white.
  const std::string layoutText =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "control st Static\n"
      "texture SYSTEX_MOVIE SYSTEX_MOVIE\n"
      "shape picture Sprite i16:0 i16:0 i16:1280 i16:720 i16:0 i16:0 i16:" + std::to_string(kSampleMovieWidth) +
      " i16:" + std::to_string(kSampleMovieHeight) + " u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "dialog r06 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object movie picture st\n";
  const MenuLayoutResult layout = WriteMenuLayout(layoutText);
  if (!layout.ok) {
    if (error) *error = "the movie display's layout: " + layout.error;
    return false;
  }
  // Read as it stands by the menu system (no file request waits for it).
  files.push_back({1, u"/menu/r06.drb", std::string(layout.bytes.begin(), layout.bytes.end())});
  return true;
}

std::string SampleMovieDisplayScript() {
  return "project \"r06-00\"\nmap 0\ninitial load\n"
         "state load 0\n"
         "entry External 18 : \"movie\" , \"menu:/r06.drb\" , \"r06\"\n"
         "entry External 17 : \"movie\"\n"
         "go loaded\n"
         "state wait 1\ngo asked\n"
         "state shown 2\n"
         "entry External 1 : \"movie\" , \"r06\" , -1 , \"ZarnMenuDlgMovieDisplay\"\n"
         "go done\n"
         "state closed 3\n"
         "entry External 4 : \"movie\" , 0 , 1\n"
         "go back\n"
         "transition loaded wait\nwhen 1\n"
         "transition asked shown\nwhen 1004 41 env1 !=0\n"
         "transition done closed\nwhen 1004 41 env1 ==0\n"
         "transition back wait\nwhen 1\n";
}

}  // namespace gwtools

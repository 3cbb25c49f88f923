#include "tools/sampledata/SampleBonfire.h"

#include <cstdint>

#include "tools/dcxwrite/DcxWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/fxrwrite/FxrWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sampledata/SampleWalls.h"
#include "tools/sampledata/SampleWriterParts.h"

namespace gwtools {

namespace {

std::string Number(float v) { return std::to_string(v); }

// The flame's point light (action 24, made when the flame starts, kept while it burns): its
// colour (entry 0, the alpha the colour's scale over 2.55), its reach (entry 2) and the
// distance up to which it shines at full strength (entry 5, none).
std::string FlameLight() {
  const float scale = kSampleBonfireLightStrength / 2.55f;
  return "real lightColour FXRGBAParamReal " + Number(kSampleBonfireLightColour[0]) + " " +
         Number(kSampleBonfireLightColour[1]) + " " + Number(kSampleBonfireLightColour[2]) + " " + Number(scale) + "\n"
         "real lightReach FXFloatParamReal " + Number(kSampleBonfireLightReach) + "\n"
         "real lightNear FXFloatParamReal 0\n"
         "set light lightColour - lightReach - - lightNear - - - - - -\n";
}

// The tail with one more action on its first state ("state start ...").
std::string WithStartAction(std::string tail, const std::string& action) {
  const std::size_t start = tail.find("state start ");
  const std::size_t end = start == std::string::npos ? start : tail.find('\n', start);
  if (end != std::string::npos) tail.insert(end, " action=" + action);
  return tail;
}

}  // namespace

bool AddSampleBonfireObject(std::vector<SampleFile>& files, std::string* error) {
  // Six stones of 0.3 m in a ring of 0.45 m, and the sword standing in the middle.
  std::vector<HkxBoxDesc> boxes;
  const float ring[6][2] = {{0.45f, 0.0f}, {0.225f, 0.39f}, {-0.225f, 0.39f},
                            {-0.45f, 0.0f}, {-0.225f, -0.39f}, {0.225f, -0.39f}};
  for (const auto& at : ring) boxes.push_back({at[0], 0.1f, at[1], 0.15f, 0.1f, 0.15f});
  boxes.push_back({0.0f, 0.55f, 0.0f, 0.03f, 0.55f, 0.015f});
  boxes.push_back({0.0f, 0.85f, 0.0f, 0.12f, 0.02f, 0.02f});
  GWTools::FlverDescription flver = WallsFlver(boxes);
  GWTools::FlverDummy fire;
  fire.id = 100;
  fire.position[1] = kSampleBonfireFireHeight;
  fire.parent = -1;
  fire.attachBone = -1;
  flver.dummies.push_back(fire);
  GWTools::FlverDummy top = fire;
  top.id = 192;
  top.position[1] = 1.0f;
  flver.dummies.push_back(top);
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(flver);
  const std::string modelBytes(model.begin(), model.end());
  const std::string collision = WriteHkx(BoxSystemFile(1));
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\obj\\";
  std::string file, data;
  if (!WriteBnd3({{dir + u"o1003.flver", modelBytes, 200},
                  {dir + u"o1003_1.flver", modelBytes, 201},
                  {dir + u"o1003.hkx", collision, 300},
                  {dir + u"o1003_1.hkx", collision, 301}},
                 Bnd3Options(), file, data, error)) {
    return false;
  }
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), file.data(), file.size(), &bytes, error)) return false;
  files.push_back({1, u"/obj/o1003.objbnd.dcx", std::string(bytes.begin(), bytes.end())});
  return true;
}

bool AddSampleBonfireFlames(std::vector<Bnd3Entry>& entries, std::uint32_t firstIndex, std::string* error) {
  // The flame: a box emitter over the ring (0.5 x 0.1 x 0.5, a 15-degree cone about +Y at
  // 1.2 m/s) whose particles rise faster as they go (the acceleration movement with a
  // gravity of -1.5) and live 0.3 to 0.6 s: 0.18 m square billboards of the flame's colour
  // with the common white texture. Its first state sizes the cluster (up to 40 places)
  // and asks for six particles, the second six more every 0.1 s, entering itself again.
  const std::string colour = Number(kSampleBonfireFlameColour[0]) + " " + Number(kSampleBonfireFlameColour[1]) + " " +
                             Number(kSampleBonfireFlameColour[2]);
  std::string effectError;
  GWTools::FxrImage flame;
  if (!GWTools::WriteFxr("type f0090000 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 0.5\n"
                         "real sizeY FXFloatParamReal 0.1\n"
                         "real sizeZ FXFloatParamReal 0.5\n"
                         "real halfAngle FXFloatParamReal 15.0\n"
                         "real speed FXFloatParamReal 1.2\n"
                         "real upward FXIntParamReal 4\n"
                         "real width FXFloatParamReal 0.18\n"
                         "real height FXFloatParamReal 0.18\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "emitter fire box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height emitType=upward colour=white\n"
                         "real gravity FXFloatParamReal -1.5\n"
                         "movement rising acceleration gravity=gravity\n"
                         "real texture FXIntParamReal 5\n"
                         "array life FXFloatArrayParamReal 0.3 0.6\n"
                         "real columns FXIntParamReal 1\n"
                         "real frames FXIntParamReal 1\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal " + colour + " 1\n"
                         "real unlit FXFloatParamReal -1\n"
                         "appearance tongues cluster-billboard texture=texture lifeSpan=life columns=columns "
                         "frames=frames scaleX=one scaleY=one2 colour=tint translucent=unlit\n"
                         "definition emit FXActionParamReal 32 overrides=fire\n"
                         "definition move FXActionParamReal 55 overrides=rising\n"
                         "definition draw FXActionParamReal 71 overrides=tongues\n"
                         "set params emit move draw\n"
                         + FlameLight() + WithStartAction(sampledata::PacedEmitterTail("f0090000", "burning"), "24:light"),
                         &flame, &effectError)) {
    if (error) *error = "the sample bonfire's flame: " + effectError;
    return false;
  }
  // The embers of a blocked bonfire: one dim red 0.25 m billboard on the stones.
  GWTools::FxrImage embers;
  if (!GWTools::WriteFxr("type f0090005 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.25\n"
                         "real height FXFloatParamReal 0.25\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.4 0.12 0.04 1\n"
                         "appearance glow billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state smouldering f0090005 action=59:glow\n",
                         &embers, &effectError)) {
    if (error) *error = "the sample bonfire's embers: " + effectError;
    return false;
  }
  entries.push_back({u"f0090000.qfx", std::string(flame.bytes.begin(), flame.bytes.end()), firstIndex});
  entries.push_back({u"f0090005.qfx", std::string(embers.bytes.begin(), embers.bytes.end()), firstIndex + 1});
  return true;
}

}  // namespace gwtools

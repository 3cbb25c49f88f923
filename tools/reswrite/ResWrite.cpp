// reswrite: writes a small resource file from a text description.
//   reswrite msb <out> <description>     lines:
//     model <name> <type>
//     event <name> <type> <id> [link <part index> | offset <x> <y> <z>]
//     region <name> <rx> <ry> <rz>                  (degrees)
//     part <name> <type> <id> <rx> <ry> <rz> [linked <k> | grouped <k> | connect <area> <block>]
//     point <name> <shape kind> <id> <x> <y> <z> [<shape float> ...]
//     placed <name> <kind 0|1|2|4> <part index> <point index> <id> <value> [<value 2>]
//                                  (light param id; sound category and number; effect id;
//                                   treasure item lot)
//     grouppart <name> <type> <id> <group word 0> <light id> <fog id> <scattering id>
//     chrpart <name> <kind 2|7> <model index> <id> <x> <y> <z> <npc param id> <talk id>
//             <chara-init id> <collision part index>
//     hitpart <name> <model index> <id> <x> <y> <z> <rx> <ry> <rz> <draw group word 0>
//             <display group word 0> <nvm group word 0> <hit_filter_id> <disable_start>
//             <light-map spot index>       (a collision part, type 5)
//     connecthit <name> <collision index> <area> <block> <third> <fourth> <draw group word 0>
//                <display group word 0>    (a connect-collision part, type 11; -1 any)
//     objpart <name> <model index> <id> <x> <y> <z> <group word 0> <initial animation id>
//             <damage rule> <animation sync>   (an object part, type 1; models "o%04d")
//     lightspot <name> <id>                (an environment light-map spot, event type 11)
//     objact <name> <event entity id> <part index> <parameter id> <kind> <event flag id>
//             (an object action entry, event type 5; kind 0 one-shot, 1 door, 2 loop, 3 paired)
//     generator <name> <id> <max> <type> <limit> <min gen> <max gen> <min interval>
//               <max interval> <initial> <4 points> [<spawn part index> ...]
//   reswrite msp <out> <version> <payload bytes> [<offset> ...]
//   reswrite hkxpwv <out> <description>  lines: counts <count1> <count2>; rigid <value> <code> <kind>;
//                                        breakable (bit 0 of the flags word)
//   reswrite chrsync <out> <description> lines, one input frame each:
//     state <map id> <count> <dead indices, comma-separated or -> [<map id> <count> <dead>]...
//                                  (a "CHR " block, frame kind 0)
//     packet <kind> <value> ...    (a session packet; a value is a 32-bit word, or h:<n> a
//                                   16-bit half, b:<n> a byte, all little-endian)
//   reswrite rumble <out> <description>  lines: record <curve 1 key times, comma-separated or ->
//                                                <curve 2 key times or ->
// "#" starts a comment line.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/reswrite/ResWriter.h"

namespace {

bool ReadLines(const char* path, std::vector<std::vector<std::string>>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (!w.empty() && w[0][0] != '#') lines.push_back(w);
  }
  return true;
}

std::vector<std::int16_t> Keys(const std::string& text) {
  std::vector<std::int16_t> keys;
  if (text == "-") return keys;
  std::istringstream in(text);
  for (std::string t; std::getline(in, t, ',');) keys.push_back(static_cast<std::int16_t>(std::stoi(t)));
  return keys;
}

int Fail(const std::string& why) {
  std::cerr << "reswrite: " << why << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Fail("usage: reswrite msb|msp|hkxpwv|chrsync|rumble <out> <input...>");
  const std::string kind = argv[1];
  std::string bytes;
  try {
    std::vector<std::vector<std::string>> lines;
    if (kind == "msp") {
      std::vector<std::uint32_t> offsets;
      for (int i = 5; i < argc; ++i) offsets.push_back(static_cast<std::uint32_t>(std::stoul(argv[i], nullptr, 0)));
      if (argc < 5) return Fail("msp needs a version and a payload size");
      bytes = reswrite::WriteMsp(static_cast<std::uint32_t>(std::stoul(argv[3], nullptr, 0)), offsets,
                                 std::string(std::stoul(argv[4], nullptr, 0), '\0'));
    } else if (!ReadLines(argv[3], lines)) {
      return Fail(std::string("cannot read ") + argv[3]);
    } else if (kind == "msb") {
      reswrite::MsbDesc desc;
      for (const auto& w : lines) {
        reswrite::MsbEntryDesc e;
        if (w.size() < 2) return Fail("a line needs a name");
        e.name = w[1];
        if (w[0] == "model" && w.size() >= 3) {
          e.type = std::stoi(w[2]);
          desc.models.push_back(e);
        } else if (w[0] == "event" && w.size() >= 4) {
          e.type = std::stoi(w[2]);
          e.id = std::stoi(w[3]);
          if (w.size() >= 6 && w[4] == "link") e.typeData = reswrite::MsbPartLinkEventData(std::stoi(w[5]));
          if (w.size() >= 8 && w[4] == "offset")
            e.typeData = reswrite::MsbMapOffsetData(std::stof(w[5]), std::stof(w[6]), std::stof(w[7]));
          desc.events.push_back(e);
        } else if (w[0] == "region" && w.size() >= 5) {
          for (int i = 0; i < 3; ++i) e.rotation[i] = std::stof(w[2 + i]);
          desc.regions.push_back(e);
        } else if (w[0] == "point" && w.size() >= 7) {
          const float pos[3] = {std::stof(w[4]), std::stof(w[5]), std::stof(w[6])};
          std::vector<float> shape;
          for (std::size_t i = 7; i < w.size(); ++i) shape.push_back(std::stof(w[i]));
          desc.regions.push_back(reswrite::MsbPoint(w[1], std::stoi(w[2]), shape, std::stoi(w[3]), pos));
        } else if (w[0] == "placed" && w.size() >= 7) {
          const int k = std::stoi(w[2]);
          const int v = std::stoi(w[6]);
          std::string data;
          if (k == 0) data = reswrite::MsbLightEventData(v);
          if (k == 1) data = reswrite::MsbSoundEventData(v, w.size() >= 8 ? std::stoi(w[7]) : 0);
          if (k == 2) data = reswrite::MsbSfxEventData(v);
          if (k == 4) data = reswrite::MsbTreasureEventData(v, false, false, std::stoi(w[3]));
          desc.events.push_back(
              reswrite::MsbPlacedEvent(w[1], k, std::stoi(w[3]), std::stoi(w[4]), std::stoi(w[5]), data));
        } else if (w[0] == "objact" && w.size() >= 7) {
          desc.events.push_back(reswrite::MsbPlacedEvent(
              w[1], 5, -1, -1, static_cast<std::int32_t>(desc.events.size()),
              reswrite::MsbObjActEventData(std::stoi(w[2]), std::stoi(w[3]), static_cast<std::int16_t>(std::stoi(w[4])),
                                           static_cast<std::uint8_t>(std::stoi(w[5])), std::stoi(w[6]))));
        } else if (w[0] == "objpart" && w.size() >= 11) {
          const float at[3] = {std::stof(w[4]), std::stof(w[5]), std::stof(w[6])};
          const float rot[3] = {0, 0, 0};
          reswrite::MsbObjectData data;
          data.initialAnimId = std::stoi(w[8]);
          data.damageRule = static_cast<std::uint8_t>(std::stoi(w[9]));
          data.animSync = static_cast<std::uint8_t>(std::stoi(w[10]));
          desc.parts.push_back(reswrite::MsbObjectPart(w[1], std::stoi(w[2]), std::stoi(w[3]), at, rot,
                                                       static_cast<std::uint32_t>(std::stoul(w[7], nullptr, 0)), data));
        } else if (w[0] == "grouppart" && w.size() >= 8) {
          e.type = std::stoi(w[2]);
          e.id = std::stoi(w[3]);
          e.groups[0] = static_cast<std::uint32_t>(std::stoul(w[4], nullptr, 0));
          for (int i = 0; i < 3; ++i) e.entityBytes[i] = static_cast<std::int8_t>(std::stoi(w[5 + i]));
          desc.parts.push_back(e);
        } else if (w[0] == "chrpart" && w.size() >= 12) {
          const float at[3] = {std::stof(w[5]), std::stof(w[6]), std::stof(w[7])};
          const float rot[3] = {0, 0, 0};
          reswrite::MsbCharacterData data;
          data.npcParamId = std::stoi(w[8]);
          data.talkId = std::stoi(w[9]);
          data.charaInitId = std::stoi(w[10]);
          data.collisionIndex = std::stoi(w[11]);
          desc.parts.push_back(
              reswrite::MsbCharacterPart(w[1], std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]), at, rot, data));
        } else if (w[0] == "hitpart" && w.size() >= 16) {
          const float at[3] = {std::stof(w[4]), std::stof(w[5]), std::stof(w[6])};
          const float rot[3] = {std::stof(w[7]), std::stof(w[8]), std::stof(w[9])};
          reswrite::MsbCollisionData data;
          data.nvmGroups[0] = static_cast<std::uint32_t>(std::stoul(w[12], nullptr, 0));
          data.hitFilterId = static_cast<std::uint8_t>(std::stoi(w[13]));
          data.disableStart = static_cast<std::uint8_t>(std::stoi(w[14]));
          data.lightSpotIndex = static_cast<std::int16_t>(std::stoi(w[15]));
          desc.parts.push_back(reswrite::MsbCollisionPart(
              w[1], std::stoi(w[2]), std::stoi(w[3]), at, rot, static_cast<std::uint32_t>(std::stoul(w[10], nullptr, 0)),
              static_cast<std::uint32_t>(std::stoul(w[11], nullptr, 0)), data));
        } else if (w[0] == "connecthit" && w.size() >= 9) {
          const std::int8_t bytes4[4] = {static_cast<std::int8_t>(std::stoi(w[3])), static_cast<std::int8_t>(std::stoi(w[4])),
                                         static_cast<std::int8_t>(std::stoi(w[5])), static_cast<std::int8_t>(std::stoi(w[6]))};
          desc.parts.push_back(reswrite::MsbConnectCollision(w[1], std::stoi(w[2]), bytes4,
                                                             static_cast<std::uint32_t>(std::stoul(w[7], nullptr, 0)),
                                                             static_cast<std::uint32_t>(std::stoul(w[8], nullptr, 0))));
        } else if (w[0] == "lightspot" && w.size() >= 3) {
          desc.events.push_back(reswrite::MsbLightMapSpot(w[1], std::stoi(w[2])));
        } else if (w[0] == "generator" && w.size() >= 15) {
          reswrite::MsbGeneratorData g;
          g.maxNum = static_cast<std::uint8_t>(std::stoi(w[3]));
          g.genType = static_cast<std::uint8_t>(std::stoi(w[4]));
          g.limit = static_cast<std::int16_t>(std::stoi(w[5]));
          g.minGenerate = static_cast<std::uint16_t>(std::stoi(w[6]));
          g.maxGenerate = static_cast<std::uint16_t>(std::stoi(w[7]));
          g.minInterval = std::stof(w[8]);
          g.maxInterval = std::stof(w[9]);
          g.initialNum = static_cast<std::uint8_t>(std::stoi(w[10]));
          for (int i = 0; i < 4; ++i) g.points[i] = std::stoi(w[11 + i]);
          for (std::size_t i = 15; i < w.size() && i < 15 + 32; ++i) g.spawns[i - 15] = std::stoi(w[i]);
          desc.events.push_back(reswrite::MsbGenerator(w[1], std::stoi(w[2]), g));
        } else if (w[0] == "part" && w.size() >= 7) {
          e.type = std::stoi(w[2]);
          e.id = std::stoi(w[3]);
          for (int i = 0; i < 3; ++i) e.rotation[i] = std::stof(w[4 + i]);
          if (w.size() >= 9 && w[7] == "linked") e.typeData = reswrite::MsbLinkedPartData(std::stoi(w[8]));
          if (w.size() >= 9 && w[7] == "grouped") e.typeData = reswrite::MsbGroupedPartData(std::stoi(w[8]));
          if (w.size() >= 10 && w[7] == "connect")
            e.typeData = reswrite::MsbConnectionData(static_cast<std::int8_t>(std::stoi(w[8])),
                                                     static_cast<std::int8_t>(std::stoi(w[9])));
          desc.parts.push_back(e);
        } else {
          return Fail("unknown or short line: " + w[0]);
        }
      }
      bytes = reswrite::WriteMsb(desc);
    } else if (kind == "hkxpwv") {
      std::uint16_t c1 = 0, c2 = 0;
      bool breakable = false;
      std::vector<reswrite::HkxPwvRigid> rigids;
      for (const auto& w : lines) {
        if (w[0] == "breakable") {
          breakable = true;
        } else if (w[0] == "counts" && w.size() >= 3) {
          c1 = static_cast<std::uint16_t>(std::stoi(w[1]));
          c2 = static_cast<std::uint16_t>(std::stoi(w[2]));
        } else if (w[0] == "rigid" && w.size() >= 4) {
          rigids.push_back({static_cast<std::int16_t>(std::stoi(w[1])), static_cast<std::int16_t>(std::stoi(w[2])),
                            static_cast<std::uint8_t>(std::stoi(w[3]))});
        } else {
          return Fail("unknown or short line: " + w[0]);
        }
      }
      bytes = reswrite::WriteHkxPwv(c1, c2, rigids, breakable);
    } else if (kind == "chrsync") {
      for (const auto& w : lines) {
        if (w[0] == "state" && w.size() >= 4) {
          std::vector<reswrite::ChrStateSection> sections;
          for (size_t i = 1; i + 2 < w.size(); i += 3) {
            reswrite::ChrStateSection section;
            section.mapId = static_cast<std::uint32_t>(std::stoul(w[i], nullptr, 0));
            section.count = static_cast<std::uint32_t>(std::stoul(w[i + 1], nullptr, 0));
            for (std::int16_t k : Keys(w[i + 2])) section.dead.push_back(static_cast<std::uint32_t>(k));
            sections.push_back(section);
          }
          bytes += reswrite::WriteChrSyncFrame(0, reswrite::WriteChrStateBlock(sections));
        } else if (w[0] == "packet" && w.size() >= 2) {
          std::string payload;
          for (size_t i = 2; i < w.size(); ++i) {
            const std::string& t = w[i];
            int width = 4;
            std::string number = t;
            if (t.rfind("h:", 0) == 0) width = 2, number = t.substr(2);
            if (t.rfind("b:", 0) == 0) width = 1, number = t.substr(2);
            const std::uint32_t v = static_cast<std::uint32_t>(std::stoll(number, nullptr, 0));
            for (int k = 0; k < width; ++k) payload.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
          }
          bytes += reswrite::WriteChrSyncFrame(static_cast<std::uint8_t>(std::stoul(w[1], nullptr, 0)), payload);
        } else {
          return Fail("unknown or short line: " + w[0]);
        }
      }
    } else if (kind == "rumble") {
      std::vector<reswrite::RumbleRecord> records;
      for (const auto& w : lines) {
        if (w[0] != "record" || w.size() < 3) return Fail("unknown or short line: " + w[0]);
        reswrite::RumbleRecord record;
        record.curve1 = Keys(w[1]);
        record.curve2 = Keys(w[2]);
        records.push_back(record);
      }
      bytes = reswrite::WriteRumbleTable(records);
    } else {
      return Fail("unknown kind " + kind);
    }
  } catch (const std::exception& e) {
    return Fail(std::string("bad number: ") + e.what());
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : Fail(std::string("cannot write ") + argv[2]);
}

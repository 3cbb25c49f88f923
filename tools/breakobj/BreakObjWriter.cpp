// The breakable-object file writer.
#include "tools/breakobj/BreakObjWriter.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "Source/HavokPose/BodyPosePack.h"

namespace gwtools {

namespace {
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
}  // namespace

std::string WritePoseRecord(std::int32_t variant, const std::vector<BreakObjBodyDesc>& bodies) {
  if (bodies.size() > 255) throw std::invalid_argument("a pose record holds at most 255 bodies");
  if (variant < 0 || variant > 7) throw std::invalid_argument("a pose variant is 0..7");
  // Three leading bytes plus eight for each body, so kBodyPoseSize has to be 8 for the size to be
  // true. The largest record, 3 + 8 * 255 = 2043, fits the 13 bits. For 40 bodies and variant 1
  // the size is 323 = 0x143, giving the bytes 0x09, 0x43 and 40.
  const std::uint32_t size = 3 + 8 * static_cast<std::uint32_t>(bodies.size());
  std::string out;
  out.push_back(static_cast<char>((variant & 7) | (((size >> 8) & 0x1F) << 3)));
  out.push_back(static_cast<char>(size & 0xFF));
  out.push_back(static_cast<char>(bodies.size()));
  for (const BreakObjBodyDesc& b : bodies) {
    std::uint8_t packed[NS_ZARN::kBodyPoseSize];
    NS_ZARN::PackBodyPose(b.rotation, b.offset, b.inWorld, b.hidden, packed);
    out.append(reinterpret_cast<const char*>(packed), sizeof packed);
  }
  return out;
}

std::string WriteBreakObj(std::int32_t objectCount, const std::vector<BreakObjPoseDesc>& poses) {
  if (objectCount < 0) throw std::invalid_argument("the object count is not negative");
  // Ordered by object index. A record doesn't carry its object's number, so the records must
  // follow in the same order as the set bits of the mask.
  std::map<std::int32_t, std::string> records;
  for (const BreakObjPoseDesc& p : poses) {
    // Also keeps the mask index below within the string.
    if (p.object < 0 || p.object >= objectCount) throw std::invalid_argument("a pose names an object outside the block");
    records[p.object] = WritePoseRecord(p.variant, p.bodies);
  }
  std::string out;
  PutU32(out, 0x4F424A42u);
  PutU32(out, 0x08051701u);
  PutU32(out, static_cast<std::uint32_t>(objectCount));
  // Rounded up to whole bytes: 10 objects take 2 bytes, and none take 0.
  std::string mask(static_cast<size_t>((objectCount + 7) / 8), '\0');
  // Lowest bit first: object 10 sets bit 2 of byte 1.
  for (const auto& r : records) mask[static_cast<size_t>(r.first / 8)] |= static_cast<char>(1u << (r.first % 8));
  out += mask;
  for (const auto& r : records) out += r.second;
  return out;
}

std::string WriteBreakObjFromText(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  // Stays negative until an objects line is read, which is how a missing one is noticed at the
  // end.
  std::int32_t count = -1;
  std::vector<BreakObjPoseDesc> poses;
  // Blank and comment lines are counted too, so the number in a message matches the text.
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (word == "objects") {
      if (!(in >> count)) throw std::invalid_argument(where + "objects <n>");
    } else if (word == "pose") {
      BreakObjPoseDesc p;
      // Only the form is checked here. The ranges wait for WriteBreakObj, when the count is known,
      // so the objects line may also come after the poses.
      if (!(in >> p.object >> p.variant)) throw std::invalid_argument(where + "pose <object> <variant>");
      poses.push_back(p);
    } else if (word == "body") {
      if (poses.empty()) throw std::invalid_argument(where + "a body before any pose");
      BreakObjBodyDesc b;
      if (!(in >> b.rotation[0] >> b.rotation[1] >> b.rotation[2] >> b.rotation[3] >> b.offset[0] >> b.offset[1] >>
            b.offset[2])) {
        throw std::invalid_argument(where + "body <qx> <qy> <qz> <qw> <dx> <dy> <dz> [world] [hidden]");
      }
      // The flags are optional and may come in either order; the loop ends with the line.
      while (in >> word) {
        if (word == "world") b.inWorld = true;
        else if (word == "hidden") b.hidden = true;
        else throw std::invalid_argument(where + "unknown body flag " + word);
      }
      poses.back().bodies.push_back(b);
    } else {
      throw std::invalid_argument(where + "unknown item " + word);
    }
  }
  if (count < 0) throw std::invalid_argument("no objects line");
  try {
    return WriteBreakObj(count, poses);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(std::string("the description: ") + e.what());
  }
}

}  // namespace gwtools

/*
 * Builds little-endian binary resource files in memory and returns each as a std::string holding
 * raw bytes. The writers size a zero-filled buffer first and then fill in words at fixed
 * positions, so whatever is not written stays zero. Variable-length data is appended behind the
 * fixed part and its position stored back as an offset. For map layouts, the small helpers produce
 * entry descriptions and type data, which WriteMsb turns into entries and then into a chain of
 * linked sections. The remaining writers stand alone and share only the byte helpers; nothing is
 * kept between calls.
 */
#include "tools/reswrite/ResWriter.h"

#include <cstdio>

#include <cstring>
#include <utility>

namespace reswrite {

namespace {

// Stores v low byte first, whatever the host byte order, so 0x01020304 becomes 04 03 02 01. A
// position past the end grows the string with zeros; otherwise the four bytes are overwritten in
// place. Signed values come in cast to unsigned, which makes -1 four 0xFF bytes.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  if (s.size() < at + 4) s.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// Copies the float's bit pattern through memcpy, which avoids an aliasing violation, so 1.0f is
// stored as 00 00 80 3F.
void PutF(std::string& s, std::size_t at, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(s, at, v);
}

// Pads with zeros up to the next multiple of `to`, which must not be zero. A size that is already
// a multiple is left alone.
void Align(std::string& s, std::size_t to) {
  while (s.size() % to) s.push_back('\0');
}

// Appends text and its terminator; answers where it starts.
std::uint32_t AppendText(std::string& s, const std::string& text) {
  // The position is taken before the text is added. Padding afterwards leaves the string at a
  // multiple of four, ready for the next append.
  const std::uint32_t at = static_cast<std::uint32_t>(s.size());
  s += text;
  s.push_back('\0');
  Align(s, 4);
  return at;
}

// Unlike AppendText, this aligns before taking the position, so the block starts on a multiple of
// four even if the string did not end on one. The padding behind it is not recorded anywhere; a
// reader has to know the block's length from its kind.
std::uint32_t AppendBlock(std::string& s, const std::string& block) {
  Align(s, 4);
  const std::uint32_t at = static_cast<std::uint32_t>(s.size());
  s += block;
  Align(s, 4);
  return at;
}

// The values index kSize in Entry, so the order here and the order of the sizes there have to
// match.
enum Kind { kModels, kEvents, kRegions, kParts, kRoutes };

// Builds one entry as a self-contained string: the fixed part of kSize[kind] bytes, then its texts
// and blocks. Offsets are counted from the entry's own start, so AppendSection can place the
// finished string anywhere without patching it. A model named "c1234", for example, has its name
// at 0x10 and, after 6 bytes padded to 8, its path text at 0x18.
std::string Entry(Kind kind, const MsbEntryDesc& e, std::int32_t place, std::int32_t placeInType) {
  static const std::size_t kSize[] = {0x10, 0x18, 0x38, 0x60, 0x10};
  std::string s(kSize[kind], '\0');
  // The append runs before Put32 writes, so the offset goes into the string after it has grown.
  // The same nesting is used for the other texts and blocks.
  Put32(s, 0x00, AppendText(s, e.name));
  switch (kind) {
    case kModels:
      Put32(s, 0x04, static_cast<std::uint32_t>(e.type));
      Put32(s, 0x0C, AppendText(s, e.path.empty() ? e.name : e.path));
      break;
    case kEvents: {
      Put32(s, 0x04, static_cast<std::uint32_t>(place));
      Put32(s, 0x08, static_cast<std::uint32_t>(e.type));
      // Counts only among events of the same type, while `place` counts across the whole section.
      // For types 4, 2, 4 the places are 0, 1, 2 and the places within the type 0, 0, 1.
      Put32(s, 0x0C, static_cast<std::uint32_t>(placeInType));
      std::string id(0x10, '\0');
      Put32(id, 0x00, static_cast<std::uint32_t>(e.partIndex));
      Put32(id, 0x04, static_cast<std::uint32_t>(e.pointIndex));
      Put32(id, 0x08, static_cast<std::uint32_t>(e.id));
      Put32(s, 0x10, AppendBlock(s, id));
      // Without type data the offset keeps its initial zero, which no real block can have because
      // the fixed part comes first. Absent shapes, entity blocks and route points are shown the
      // same way.
      if (!e.typeData.empty()) Put32(s, 0x14, AppendBlock(s, e.typeData));
      break;
    }
    case kRegions: {
      Put32(s, 0x04, static_cast<std::uint32_t>(e.type));
      Put32(s, 0x08, static_cast<std::uint32_t>(place));
      Put32(s, 0x0C, static_cast<std::uint32_t>(e.shapeKind));
      for (int i = 0; i < 3; ++i) PutF(s, 0x10 + 4 * i, e.position[i]);
      for (int i = 0; i < 3; ++i) PutF(s, 0x1C + 4 * i, e.rotation[i]);
      if (!e.shape.empty()) {
        std::string shape(4 * e.shape.size(), '\0');
        for (std::size_t i = 0; i < e.shape.size(); ++i) PutF(shape, 4 * i, e.shape[i]);
        Put32(s, 0x2C, AppendBlock(s, shape));
      }
      if (!e.noEntity) {
        std::string id(0x10, '\0');
        Put32(id, 0, static_cast<std::uint32_t>(e.id));
        Put32(s, 0x30, AppendBlock(s, id));
      }
      break;
    }
    case kParts: {
      Put32(s, 0x04, static_cast<std::uint32_t>(e.type));
      Put32(s, 0x0C, static_cast<std::uint32_t>(e.modelIndex));
      // The name is stored a second time as the path text, so the words at 0x00 and 0x10 hold
      // different offsets to equal strings. The description's `path` plays no part here.
      Put32(s, 0x10, AppendText(s, e.name));
      for (int i = 0; i < 3; ++i) PutF(s, 0x14 + 4 * i, e.position[i]);
      for (int i = 0; i < 3; ++i) PutF(s, 0x20 + 4 * i, e.rotation[i]);
      for (int i = 0; i < 3; ++i) PutF(s, 0x2C + 4 * i, e.scale[i]);
      for (int i = 0; i < 4; ++i) Put32(s, 0x38 + 4 * i, e.groups[i]);
      for (int i = 0; i < 4; ++i) Put32(s, 0x48 + 4 * i, e.displayGroups[i]);
      std::string id(0x18, '\0');
      Put32(id, 0, static_cast<std::uint32_t>(e.id));
      for (int i = 0; i < 3; ++i) id[4 + i] = static_cast<char>(e.entityBytes[i]);
      // Continues directly behind the id (0 to 3) and the entity bytes (4 to 6), filling 7 to 21.
      // The last two bytes of the 0x18 stay zero.
      for (int i = 0; i < 15; ++i) id[7 + i] = static_cast<char>(e.commonBytes[i]);
      Put32(s, 0x58, AppendBlock(s, id));
      if (!e.typeData.empty()) Put32(s, 0x5C, AppendBlock(s, e.typeData));
      break;
    }
    case kRoutes: {
      Put32(s, 0x04, static_cast<std::uint32_t>(e.type));
      Put32(s, 0x08, static_cast<std::uint32_t>(place));
      if (!e.noRoutePoints) {
        std::string points(56, '\0');
        for (int i = 0; i < 8; ++i) {
          // There are eight slots in each case: missing points become -1, and points past the
          // eighth are dropped. For {3, 5} the slots hold 3, 5 and then six times -1.
          const std::int16_t v = i < static_cast<int>(e.routePoints.size()) ? e.routePoints[i] : -1;
          points[40 + 2 * i] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF);
          points[41 + 2 * i] = static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
        }
        Put32(s, 0x0C, AppendBlock(s, points));
      }
      break;
    }
  }
  Align(s, 4);
  return s;
}

// Appends a section (header, offset list, entries) whose next-section word is patched
// later; answers where that word is.
std::size_t AppendSection(std::string& out, const std::string& name, const std::vector<std::string>& entries) {
  // Offsets written here are counted from the start of `out`, unlike those inside entries.
  // Aligning each section and entry to four also keeps the entries' inner blocks aligned in the
  // finished file.
  Align(out, 4);
  const std::size_t header = out.size();
  // The count includes the next-section word that closes the offset list. Three entries give a
  // count of 4, with entry offsets at 0x0C, 0x10 and 0x14 from the header and the next-section
  // word at 0x18.
  const std::size_t count = entries.size() + 1;
  out.resize(header + 0x0C + 4 * count, '\0');
  Put32(out, header + 0x08, static_cast<std::uint32_t>(count));
  Put32(out, header + 0x04, AppendText(out, name));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Align(out, 4);
    Put32(out, header + 0x0C + 4 * i, static_cast<std::uint32_t>(out.size()));
    out += entries[i];
  }
  return header + 0x0C + 4 * entries.size();
}

}  // namespace

// Writes the sections in a fixed order and chains them through their next-section words. The four
// parameter sections are written even when they have no entries, while the extra, route and tree
// sections are optional.
std::string WriteMsb(const MsbDesc& desc) {
  std::string out;
  struct Part {
    const char* name;
    Kind kind;
    const std::vector<MsbEntryDesc>* entries;
  };
  const Part parts[] = {{"MODEL_PARAM_ST", kModels, &desc.models},
                        {"EVENT_PARAM_ST", kEvents, &desc.events},
                        {"POINT_PARAM_ST", kRegions, &desc.regions},
                        {"PARTS_PARAM_ST", kParts, &desc.parts}};
  // Position of the previous section's next-section word, or npos before the first section.
  std::size_t pending = std::string::npos;
  // Has to run right before AppendSection, while `pending` still refers to the previous section.
  // It aligns first, so the size it stores is exactly where the new header will start; the
  // alignment in AppendSection then adds nothing.
  auto link = [&]() {
    Align(out, 4);
    if (pending != std::string::npos) Put32(out, pending, static_cast<std::uint32_t>(out.size()));
  };
  // No link call is needed, because nothing comes before this section.
  if (!desc.extraSection.empty()) pending = AppendSection(out, desc.extraSection, {});
  for (const Part& p : parts) {
    std::vector<std::string> entries;
    std::vector<std::int32_t> perType(64, 0);
    for (std::size_t i = 0; i < p.entries->size(); ++i) {
      const MsbEntryDesc& e = (*p.entries)[i];
      // Keeps the index inside the 64 counters. Types below 0 or above 63 share the counter of
      // type 0, but the entry still stores its real type.
      const std::int32_t t = e.type >= 0 && e.type < 64 ? e.type : 0;
      entries.push_back(Entry(p.kind, e, static_cast<std::int32_t>(i), perType[t]++));
    }
    link();
    pending = AppendSection(out, p.name, entries);
  }
  if (!desc.routes.empty()) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < desc.routes.size(); ++i)
      entries.push_back(Entry(kRoutes, desc.routes[i], static_cast<std::int32_t>(i), 0));
    link();
    pending = AppendSection(out, "ROUTE_PARAM_ST", entries);
  }
  if (desc.tree) {
    link();
    pending = AppendSection(out, "MAPSTUDIO_TREE_ST", {});
  }
  // The last section's next-section word was never patched, so it stays zero and ends the chain.
  return out;
}

std::string MsbPartLinkEventData(std::int32_t partIndex) {
  std::string s(0x10, '\0');
  Put32(s, 4, static_cast<std::uint32_t>(partIndex));
  return s;
}

std::string MsbMapOffsetData(float x, float y, float z) {
  std::string s(0x10, '\0');
  PutF(s, 0, x);
  PutF(s, 4, y);
  PutF(s, 8, z);
  return s;
}

// Each vector takes a 16-byte slot whose fourth float stays zero, and the second half of the block
// is zero as well.
std::string MsbMapWindData(const float (&minVec)[3], const float (&maxVec)[3]) {
  std::string s(0x40, '\0');
  for (int i = 0; i < 3; ++i) {
    PutF(s, 4 * i, minVec[i]);
    PutF(s, 0x10 + 4 * i, maxVec[i]);
  }
  return s;
}

std::string MsbLinkedPartData(std::int32_t partIndex) {
  std::string s(0x10, '\0');
  Put32(s, 0, 0);
  Put32(s, 4, static_cast<std::uint32_t>(partIndex));
  return s;
}

std::string MsbGroupedPartData(std::int32_t partIndex) {
  std::string s(0x20, '\0');
  Put32(s, 0x1C, static_cast<std::uint32_t>(partIndex));
  return s;
}

// Bytes 4 and 5 are the first two map bytes of the layout MsbConnectCollisionData writes. The
// collision index at 0 and the other two map bytes are left zero here.
std::string MsbConnectionData(std::int8_t area, std::int8_t block) {
  std::string s(0x10, '\0');
  s[4] = static_cast<char>(area);
  s[5] = static_cast<char>(block);
  return s;
}

std::string MsbLightEventData(std::int32_t paramId) {
  std::string s(0x10, '\0');
  Put32(s, 0, static_cast<std::uint32_t>(paramId));
  return s;
}

std::string MsbSoundEventData(std::int32_t category, std::int32_t number) {
  std::string s(0x10, '\0');
  Put32(s, 0, static_cast<std::uint32_t>(category));
  Put32(s, 4, static_cast<std::uint32_t>(number));
  return s;
}

std::string MsbSfxEventData(std::int32_t effectId) {
  std::string s(0x10, '\0');
  Put32(s, 0, static_cast<std::uint32_t>(effectId));
  return s;
}

std::string MsbColourWaveData(const float (&colourA)[3], const float (&colourB)[3], const float (&periods)[4],
                              const float (&amplitudes)[4]) {
  std::string s(0x40, '\0');
  for (int i = 0; i < 3; ++i) PutF(s, 4 * i, colourA[i]);
  for (int i = 0; i < 3; ++i) PutF(s, 0x10 + 4 * i, colourB[i]);
  for (int i = 0; i < 4; ++i) PutF(s, 0x20 + 4 * i, periods[i]);
  for (int i = 0; i < 4; ++i) PutF(s, 0x30 + 4 * i, amplitudes[i]);
  return s;
}

// The argument order differs from the byte order: the part index goes to 4 and the item lot to 8.
// Bytes not named here, the first word among them, are zero.
std::string MsbTreasureEventData(std::int32_t itemLotId, bool inChest, bool startInactive, std::int32_t partIndex) {
  std::string s(0x40, '\0');
  Put32(s, 4, static_cast<std::uint32_t>(partIndex));
  Put32(s, 8, static_cast<std::uint32_t>(itemLotId));
  s[0x30] = static_cast<char>(inChest ? 1 : 0);
  s[0x31] = static_cast<char>(startInactive ? 1 : 0);
  return s;
}

std::string MsbObjActEventData(std::int32_t entityId, std::int32_t partIndex, std::int16_t paramId, std::uint8_t kind,
                               std::int32_t flagId) {
  std::string s(0x10, '\0');
  Put32(s, 0, static_cast<std::uint32_t>(entityId));
  Put32(s, 4, static_cast<std::uint32_t>(partIndex));
  Put16(s, 8, static_cast<std::uint16_t>(paramId));
  s[10] = static_cast<char>(kind);
  Put32(s, 12, static_cast<std::uint32_t>(flagId));
  return s;
}

// The type keeps its default of 0. An empty `shape` makes Entry leave out the shape data, and any
// other is written float by float, with no check of its length against the shape kind.
MsbEntryDesc MsbPoint(const std::string& name, std::int32_t shapeKind, std::vector<float> shape, std::int32_t id,
                      const float (&position)[3]) {
  MsbEntryDesc e;
  e.name = name;
  e.shapeKind = shapeKind;
  e.shape = std::move(shape);
  e.id = id;
  for (int i = 0; i < 3; ++i) e.position[i] = position[i];
  return e;
}

// Indices and type data are passed on unchecked. partIndex and pointIndex need an explicit -1 for
// none, since 0 names the first entry.
MsbEntryDesc MsbPlacedEvent(const std::string& name, std::int32_t kind, std::int32_t partIndex,
                            std::int32_t pointIndex, std::int32_t id, const std::string& typeData) {
  MsbEntryDesc e;
  e.name = name;
  e.type = kind;
  e.partIndex = partIndex;
  e.pointIndex = pointIndex;
  e.id = id;
  e.typeData = typeData;
  return e;
}

MsbEntryDesc MsbModel(const std::string& name, std::int32_t type) {
  MsbEntryDesc e;
  e.name = name;
  e.type = type;
  return e;
}

// Puts the group words into the type data, not into the entry's own draw groups, which stay zero.
// The entity id stays -1.
MsbEntryDesc MsbNavmeshPart(const std::string& name, std::int32_t modelIndex, const float (&position)[3],
                            const std::uint32_t (&groups)[4]) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 8;
  e.modelIndex = modelIndex;
  for (int i = 0; i < 3; ++i) e.position[i] = position[i];
  std::string data(0x10, '\0');
  for (int i = 0; i < 4; ++i) Put32(data, 4 * static_cast<std::size_t>(i), groups[i]);
  e.typeData = data;
  return e;
}

// The points are taken over as given; the limit of eight is applied only when the entry is
// written.
MsbEntryDesc MsbRoute(const std::string& name, std::int32_t moveType, std::vector<std::int16_t> points) {
  MsbEntryDesc e;
  e.name = name;
  e.type = moveType;
  e.routePoints = std::move(points);
  return e;
}

MsbEntryDesc MsbConnectionPart(const std::string& name, std::int8_t area, std::int8_t block) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 11;
  e.typeData = MsbConnectionData(area, block);
  return e;
}

// Bytes 0 to 7 and 20 to 21 are not filled from the data and stay zero. The seven free words run
// from 36 to 60, which ends the block exactly at 64 bytes.
std::string MsbCharacterPartData(const MsbCharacterData& d) {
  std::string s(64, '\0');
  Put32(s, 8, static_cast<std::uint32_t>(d.thinkId));
  Put32(s, 12, static_cast<std::uint32_t>(d.npcParamId));
  Put32(s, 16, static_cast<std::uint32_t>(d.talkId));
  Put16(s, 22, static_cast<std::uint16_t>(d.word22));
  Put32(s, 24, static_cast<std::uint32_t>(d.charaInitId));
  Put32(s, 28, static_cast<std::uint32_t>(d.collisionIndex));
  Put32(s, 32, static_cast<std::uint32_t>(d.routeIndex));
  for (int i = 0; i < 7; ++i) Put32(s, 36 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(d.more[i]));
  return s;
}

MsbEntryDesc MsbCharacterPart(const std::string& name, std::int32_t kind, std::int32_t modelIndex, std::int32_t entityId,
                              const float (&position)[3], const float (&rotation)[3], const MsbCharacterData& data) {
  MsbEntryDesc e;
  e.name = name;
  e.type = kind;
  e.modelIndex = modelIndex;
  e.id = entityId;
  for (int i = 0; i < 3; ++i) {
    e.position[i] = position[i];
    e.rotation[i] = rotation[i];
  }
  e.typeData = MsbCharacterPartData(data);
  return e;
}

std::string MsbObjectPartData(const MsbObjectData& d) {
  std::string s(0x10, '\0');
  // This word is a fixed -1 and cannot be set through MsbObjectData.
  Put32(s, 0, 0xFFFFFFFFu);
  Put32(s, 4, static_cast<std::uint32_t>(d.partIndex));
  Put32(s, 8, static_cast<std::uint32_t>(d.initialAnimId));
  s[0x0C] = static_cast<char>(d.damageRule);
  s[0x0D] = static_cast<char>(d.breakTerm);
  s[0x0E] = static_cast<char>(d.animSync);
  return s;
}

MsbEntryDesc MsbObjectPart(const std::string& name, std::int32_t modelIndex, std::int32_t entityId,
                           const float (&position)[3], const float (&rotation)[3], std::uint32_t group0,
                           const MsbObjectData& data) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 1;
  e.modelIndex = modelIndex;
  e.id = entityId;
  for (int i = 0; i < 3; ++i) {
    e.position[i] = position[i];
    e.rotation[i] = rotation[i];
  }
  // Only the first group word is set; the other three and all display groups stay zero, and the
  // scale stays 1.
  e.groups[0] = group0;
  e.typeData = MsbObjectPartData(data);
  return e;
}

MsbEntryDesc MsbObjectModel(std::int32_t number) {
  char name[16];
  // Four digits is a minimum width: 7 gives "o0007" and 12345 gives "o12345". The longest 32-bit
  // int takes 11 characters, so with the letter and the terminator 13 of the 16 bytes are enough.
  std::snprintf(name, sizeof name, "o%04d", static_cast<int>(number));
  return MsbModel(name, 1);
}

// Most fields are packed without gaps from 0 to 0x33, and the last 12 bytes stay zero. Any new
// field has to fit there to keep the block at 0x40 bytes.
std::string MsbCollisionPartData(const MsbCollisionData& d) {
  std::string s(0x40, '\0');
  s[0] = static_cast<char>(d.hitFilterId);
  s[1] = static_cast<char>(d.soundSpaceType);
  Put16(s, 2, static_cast<std::uint16_t>(d.lightSpotIndex));
  PutF(s, 4, d.reflectPlaneHeight);
  for (int i = 0; i < 4; ++i) Put32(s, 8 + 4 * static_cast<std::size_t>(i), d.nvmGroups[i]);
  for (int i = 0; i < 3; ++i) Put32(s, 0x18 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(d.vagrantIds[i]));
  Put16(s, 0x24, static_cast<std::uint16_t>(d.mapNameId));
  s[0x26] = static_cast<char>(d.disableStart);
  s[0x27] = static_cast<char>(d.flag);
  Put32(s, 0x28, static_cast<std::uint32_t>(d.disableBonfireId));
  Put32(s, 0x2C, static_cast<std::uint32_t>(d.playRegionId));
  Put16(s, 0x30, static_cast<std::uint16_t>(d.lockCamIds[0]));
  Put16(s, 0x32, static_cast<std::uint16_t>(d.lockCamIds[1]));
  return s;
}

MsbEntryDesc MsbCollisionPart(const std::string& name, std::int32_t modelIndex, std::int32_t entityId,
                              const float (&position)[3], const float (&rotation)[3], std::uint32_t drawGroup0,
                              std::uint32_t dispGroup0, const MsbCollisionData& data) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 5;
  e.modelIndex = modelIndex;
  e.id = entityId;
  for (int i = 0; i < 3; ++i) {
    e.position[i] = position[i];
    e.rotation[i] = rotation[i];
  }
  e.groups[0] = drawGroup0;
  e.displayGroups[0] = dispGroup0;
  e.typeData = MsbCollisionPartData(data);
  return e;
}

std::string MsbConnectCollisionData(std::int32_t collisionIndex, const std::int8_t (&mapBytes)[4]) {
  std::string s(0x10, '\0');
  Put32(s, 0, static_cast<std::uint32_t>(collisionIndex));
  for (int i = 0; i < 4; ++i) s[4 + static_cast<std::size_t>(i)] = static_cast<char>(mapBytes[i]);
  return s;
}

// The model index stays 0, the entity id -1 and the position at the origin; what sets this part
// apart is its type data and its first group words.
MsbEntryDesc MsbConnectCollision(const std::string& name, std::int32_t collisionIndex, const std::int8_t (&mapBytes)[4],
                                 std::uint32_t drawGroup0, std::uint32_t dispGroup0) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 11;
  e.groups[0] = drawGroup0;
  e.displayGroups[0] = dispGroup0;
  e.typeData = MsbConnectCollisionData(collisionIndex, mapBytes);
  return e;
}

// Type 11 is an event type here and unrelated to part type 11. Both indices are set to -1 because
// their default of 0 would name the first part and the first region.
MsbEntryDesc MsbLightMapSpot(const std::string& name, std::int32_t id) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 11;
  e.id = id;
  e.partIndex = -1;
  e.pointIndex = -1;
  return e;
}

std::string MsbGeneratorParams(const MsbGeneratorData& d) {
  // A 64-byte head followed by 32 words, 192 bytes in all. The four points at 48 fill the head up
  // to its end.
  std::string s(64 + 4 * 32, '\0');
  s[0] = static_cast<char>(d.maxNum);
  s[1] = static_cast<char>(d.genType);
  Put16(s, 2, static_cast<std::uint16_t>(d.limit));
  Put16(s, 4, d.minGenerate);
  Put16(s, 6, d.maxGenerate);
  PutF(s, 8, d.minInterval);
  PutF(s, 12, d.maxInterval);
  s[16] = static_cast<char>(d.initialNum);
  for (int i = 0; i < 4; ++i) Put32(s, 48 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(d.points[i]));
  for (int i = 0; i < 32; ++i) Put32(s, 64 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(d.spawns[i]));
  return s;
}

// Part and point are -1 because a generator names its regions and parts inside its parameter
// block.
MsbEntryDesc MsbGenerator(const std::string& name, std::int32_t entityId, const MsbGeneratorData& data) {
  return MsbPlacedEvent(name, 6, -1, -1, entityId, MsbGeneratorParams(data));
}

std::string WriteMsp(std::uint32_t version, const std::vector<std::uint32_t>& offsets, const std::string& payload) {
  std::string s(96, '\0');
  // Copying four bytes takes the literal's terminator along as the fourth byte of the tag.
  std::memcpy(&s[0], "MSP", 4);
  Put32(s, 4, version);
  // Offset words are 8 bytes apart, with a zero word after each. The limit of 11 matters: the last
  // one lands at 88, and a twelfth would land at 96, past the header. The values are stored as
  // given, without being adjusted to the payload.
  for (std::size_t i = 0; i < offsets.size() && i < 11; ++i) Put32(s, 8 + 8 * i, offsets[i]);
  return s + payload;
}

std::string WriteHkxPwv(std::uint16_t count1, std::uint16_t count2, const std::vector<HkxPwvRigid>& rigids,
                        bool breakable, std::int32_t declaredCount) {
  std::string s(32, '\0');
  Put16(s, 6, count1);
  Put16(s, 8, count2);
  // Any negative declared count selects the real number of entries. A declared count changes only
  // this header word; every entry in `rigids` is still written below.
  Put16(s, 10, static_cast<std::uint16_t>(declaredCount >= 0 ? declaredCount : static_cast<std::int32_t>(rigids.size())));
  Put16(s, 12, breakable ? 1 : 0);
  // Reserves both tables as zeros, so the entries start right behind them. With count1 = 2 and
  // count2 = 1 they start at 32 + 8 + 8 = 48.
  s.resize(32 + 4u * count1 + 8u * count2, '\0');
  for (const HkxPwvRigid& r : rigids) {
    const std::size_t at = s.size();
    s.resize(at + 8, '\0');
    Put16(s, at, static_cast<std::uint16_t>(r.value));
    Put16(s, at + 2, static_cast<std::uint16_t>(r.code));
    s[at + 4] = static_cast<char>(r.kind);
  }
  return s;
}

std::string WriteRumbleTable(const std::vector<RumbleRecord>& records) {
  std::string s(16, '\0');
  Put16(s, 0, static_cast<std::uint16_t>(records.size()));
  // With no records the result is the bare 16-byte header, and the table offset stays zero.
  if (records.empty()) return s;
  const std::size_t table = s.size();
  Put32(s, 4, static_cast<std::uint32_t>(table));
  // All records are reserved before any keys are appended, so the table stays contiguous. One
  // record with two keys in curve1 and one in curve2 gives the table at 16, the keys at 32 and 48,
  // and a total of 56 bytes.
  s.resize(table + 16 * records.size(), '\0');
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::vector<std::int16_t>* curves[2] = {&records[r].curve1, &records[r].curve2};
    const std::vector<RumbleKeyShape>* shapes[2] = {&records[r].shape1, &records[r].shape2};
    for (int c = 0; c < 2; ++c) {
      Put16(s, table + 16 * r + 2 * c, static_cast<std::uint16_t>(curves[c]->size()));
      // An empty curve leaves both its key count and its key offset at zero.
      if (curves[c]->empty()) continue;
      // The record and key positions are kept as indices, which stay valid when the string
      // reallocates as it grows.
      const std::size_t keys = s.size();
      Put32(s, table + 16 * r + 8 + 4 * c, static_cast<std::uint32_t>(keys));
      s.resize(keys + 8 * curves[c]->size(), '\0');
      for (std::size_t k = 0; k < curves[c]->size(); ++k) {
        Put16(s, keys + 8 * k, static_cast<std::uint16_t>((*curves[c])[k]));
        // Keys without a shape get the all-zero default, and shapes without a key are ignored.
        const RumbleKeyShape shape = k < shapes[c]->size() ? (*shapes[c])[k] : RumbleKeyShape();
        Put16(s, keys + 8 * k + 2, static_cast<std::uint16_t>(shape.length));
        s[keys + 8 * k + 4] = static_cast<char>(shape.from);
        s[keys + 8 * k + 5] = static_cast<char>(shape.to);
      }
    }
  }
  return s;
}

// The layout is fixed, so the positions never vary: node at 32, element at 96, track at 340, key
// at 352, and 384 bytes in total. Only the two frames and the element kind come from the
// arguments.
std::string WriteCameraTrack(std::int32_t firstFrame, std::int32_t lastFrame, std::int32_t elementKind) {
  // Header, node table, node (64 bytes), element (244 bytes), key track (12 bytes) and
  // its one key (32 bytes: the first frame, every channel without a value).
  std::string s(16, '\0');
  Put32(s, 0, 1);
  Put32(s, 4, 8);   // the node table, one offset
  Put32(s, 8, 32);  // the node
  s.resize(32, '\0');
  const std::size_t node = 32;
  s.resize(node + 64, '\0');
  Put32(s, node + 4, static_cast<std::uint32_t>(firstFrame));
  Put32(s, node + 8, static_cast<std::uint32_t>(lastFrame));
  const std::size_t element = s.size();
  Put32(s, node + 12, static_cast<std::uint32_t>(element));
  Put32(s, node + 16, 1);
  s.resize(element + 244, '\0');
  Put32(s, element + 4, static_cast<std::uint32_t>(elementKind));
  Align(s, 4);
  const std::size_t track = s.size();
  Put32(s, element + 56, static_cast<std::uint32_t>(track));
  s.resize(track + 12, '\0');
  Put32(s, track + 8, 3);
  const std::size_t key = s.size();
  s.resize(key + 32, '\0');
  Put32(s, track, static_cast<std::uint32_t>(key));
  Put32(s, track + 4, 1);
  Put32(s, key, static_cast<std::uint32_t>(firstFrame));
  // Seven channel words behind the frame fill the key's 32 bytes exactly.
  for (int c = 0; c < 7; ++c) Put32(s, key + 4 + 4 * c, 0xFFFFFFFFu);
  return s;
}

std::string WriteChrStateBlock(const std::vector<ChrStateSection>& sections) {
  std::string out;
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Written low byte first like every other word, so the file's first bytes are 20 52 48 43.
  u32(0x43485220u);
  u32(0x10080300u);
  for (const ChrStateSection& s : sections) {
    // Rounds up to whole bytes, one bit per character: a count of 10 needs (10 + 7) >> 3 = 2
    // bytes. The section size then is 14, since it includes the section's own three words. No
    // padding follows, so the next section may start off a multiple of four.
    const std::uint32_t bytes = (s.count + 7) >> 3;
    u32(s.mapId);
    u32(bytes + 12);
    u32(s.count);
    std::string bits(bytes, '\0');
    for (std::uint32_t i : s.dead) {
      // Index 9 sets bit 1 of byte 1. Indices at or past the count are skipped, which also keeps
      // the write inside `bits`, and a repeated index sets the same bit again.
      if (i < s.count) bits[i >> 3] = static_cast<char>(bits[i >> 3] | (1 << (i & 7)));
    }
    out += bits;
  }
  // The terminator has the shape of a section head, with 0xFFFFFFFF in place of the map id and
  // zero for size and count.
  u32(0xFFFFFFFFu);
  u32(0);
  u32(0);
  return out;
}

// The length covers the payload alone, not the three bytes in front of it: 300 bytes are announced
// as 2C 01. It has 16 bits, so a payload must not exceed 65535 bytes.
std::string WriteChrSyncFrame(std::uint8_t kind, const std::string& payload) {
  std::string out;
  out.push_back(static_cast<char>(kind));
  out.push_back(static_cast<char>(payload.size() & 0xFF));
  out.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
  return out + payload;
}

}  // namespace reswrite

/*
 * Builds the debug-information image in memory: the record types are registered, one root record
 * is filled, and the nested rows hang below it. A row is stored as a pointer to its first record
 * followed by a 32-bit count, so its records have to be added back to back. Small lambdas over one
 * shared writer do this, and they nest: filling a map adds its states, and filling a state adds
 * its triples. Field offsets are plain numbers that must agree with the registered record sizes.
 * Byte order matters only in the final write.
 */
#include "tools/varerezasm/VaRerezDebugInfoWriter.h"

#include "tools/lightimage/LightImageWriter.h"

namespace gwtools {

namespace {

using W = LightImageWriter;

}  // namespace

// Types whose result is dropped get no records here, but they are still registered so that the
// sequence stays complete.
std::vector<std::uint8_t> WriteVaRerezDebugInfo(const VaRerezDebugSource& source, bool littleEndian) {
  W w;
  // The runtime's registration order.
  const std::uint32_t root = w.AddType(52);
  const std::uint32_t name = w.AddType(8);
  w.AddType(4, 2);  // pair
  const std::uint32_t keyedName = w.AddType(8);
  w.AddType(8);  // pair list
  w.AddType(8);  // pair-list list
  const std::uint32_t keyedList = w.AddType(16);
  const std::uint32_t triple = w.AddType(4, 2);
  w.AddType(8);  // triple list
  const std::uint32_t stateInfo = w.AddType(60);
  const std::uint32_t mapInfo = w.AddType(48);

  const W::Record r = w.AddRecord(root);
  // Takes 8 bytes at the given offset, pointer first and count 4 bytes later. A zero count forces
  // an empty pointer, whatever target was passed in.
  const auto array = [&](W::Record owner, std::uint32_t at, W::Target first, std::size_t count) {
    w.SetPointer(owner, at, count ? first : W::None());
    w.SetU32(owner, at + 4, static_cast<std::uint32_t>(count));
  };
  const auto units = [&](W::Record owner, std::uint32_t at, const std::vector<std::uint16_t>& values) {
    array(owner, at, w.Values16(values), values.size());
  };
  // Records of a type in a row, filled by fill; the first as a target.
  const auto records = [&](std::uint32_t type, std::size_t count, auto fill) {
    // Stays empty for a count of zero, so no record is added.
    W::Target first = W::None();
    std::vector<W::Record> made;
    // The whole row is added before any record is filled, because fill may add records of its own.
    // With two maps, filling the first at once would put its states between them and break the
    // row.
    for (std::size_t i = 0; i < count; ++i) made.push_back(w.AddRecord(type));
    for (std::size_t i = 0; i < count; ++i) {
      if (i == 0) first = W::RecordTarget(made[0]);
      fill(made[i], i);
    }
    return first;
  };
  const auto putKeyedName = [&](W::Record rec, std::uint32_t at, const VaRerezDebugSource::KeyedName& k) {
    // The cast keeps the bit pattern, so a key of -1 is stored as 0xFFFFFFFF.
    w.SetU32(rec, at, static_cast<std::uint32_t>(k.key));
    w.SetU16(rec, at + 4, k.name);
  };
  const auto putKeyedLists = [&](W::Record owner, std::uint32_t at,
                                 const std::vector<VaRerezDebugSource::KeyedList>& lists) {
    array(owner, at, records(keyedList, lists.size(), [&](W::Record rec, std::size_t i) {
            w.SetU32(rec, 0, static_cast<std::uint32_t>(lists[i].key));
            units(rec, 4, lists[i].names);
            w.SetU16(rec, 12, lists[i].name);
          }), lists.size());
  };
  const auto putKeyedNames = [&](W::Record owner, std::uint32_t at,
                                 const std::vector<VaRerezDebugSource::KeyedName>& names) {
    array(owner, at, records(keyedName, names.size(), [&](W::Record rec, std::size_t i) {
            putKeyedName(rec, 0, names[i]);
          }), names.size());
  };

  // The root's 52 bytes: rows at 4, 12 and 20, the 16-byte key from 28 to 43, and the name row at
  // 44.
  putKeyedLists(r, 4, source.keyedLists);
  putKeyedNames(r, 12, source.keyedNames);
  array(r, 20, records(mapInfo, source.maps.size(), [&](W::Record m, std::size_t i) {
          const VaRerezDebugSource::MapInfo& map = source.maps[i];
          putKeyedName(m, 0, map.map);
          // Eight 16-bit values fill offsets 8 to 23, right up to the list row at 24.
          for (std::uint32_t k = 0; k < 8; ++k) w.SetU16(m, 8 + 2 * k, map.extra[k]);
          putKeyedLists(m, 24, map.lists);
          putKeyedNames(m, 32, map.items);
          array(m, 40, records(stateInfo, map.states.size(), [&](W::Record s, std::size_t j) {
                  const VaRerezDebugSource::StateInfo& state = map.states[j];
                  w.SetU32(s, 0, static_cast<std::uint32_t>(state.key));
                  units(s, 4, state.names);
                  array(s, 12, records(triple, state.triples.size(), [&](W::Record t, std::size_t k) {
                          w.SetU16(t, 0, state.triples[k].a);
                          w.SetU8(t, 2, state.triples[k].b);
                          w.SetU8(t, 3, state.triples[k].c);
                        }), state.triples.size());
                  // These five rows end at 52 + 8 = 60, the size of a state record.
                  for (std::uint32_t at : {20u, 28u, 36u, 44u, 52u}) array(s, at, W::None(), 0);
                }), map.states.size());
        }), source.maps.size());
  w.SetBytes(r, 28, std::vector<std::uint8_t>(source.projectKey.begin(), source.projectKey.end()));
  array(r, 44, records(name, source.names.size(), [&](W::Record n, std::size_t i) {
          const std::u16string& text = source.names[i];
          std::vector<std::uint16_t> values(text.begin(), text.end());
          values.push_back(0);  // the terminator lies after the counted units
          // Set directly rather than through array, so an empty name still points at its
          // terminator, with a count of 0.
          w.SetPointer(n, 0, w.Values16(values));
          w.SetU32(n, 4, static_cast<std::uint32_t>(text.size()));
        }), source.names.size());
  return w.Write(littleEndian);
}

}  // namespace gwtools

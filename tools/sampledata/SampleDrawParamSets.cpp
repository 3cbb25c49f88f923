/*
 * Appends a set-1 copy of each area 10 table already in the list, so tables added after the call
 * get no copy.
 */
#include "tools/sampledata/SampleDrawParamSets.h"

#include <cstdint>
#include <string>

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

void AddSampleSecondDrawParamSet(std::vector<Bnd3Entry>& tables) {
  const std::u16string prefix = u"DrawParam\\m10_";
  std::uint32_t next = 0;
  // Takes the highest id plus one, not the count, so gaps cannot cause clashes: ids 0, 1, 2 give
  // 3.
  for (const Bnd3Entry& e : tables) next = e.id + 1 > next ? e.id + 1 : next;
  // Collected apart because growing tables inside the loop would invalidate its iterators.
  std::vector<Bnd3Entry> copies;
  for (const Bnd3Entry& e : tables) {
    if (e.name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::u16string kind = e.name.substr(prefix.size());
    Bnd3Entry copy = e;
    copy.name = prefix + u"1_" + kind;
    copy.id = next++;
    // The replacement holds row 0 alone, with strength 100 whatever the variant.
    if (kind == u"DofBank.param") {
      paramgen::ParamTable dof;
      dof.typeName = "DOF_BANK";
      paramgen::RowBuilder row;
      row.F32(kSampleSecondSetDofFarStart).F32(120.0f).U8(100).Pad(3).F32(1.0f).F32(0.0f).U8(0).Pad(3).F32(5.0f);
      dof.rows.push_back({0, "r0", row.Get()});
      const std::vector<std::uint8_t> bytes = paramgen::WriteParamTable(dof);
      copy.data.assign(bytes.begin(), bytes.end());
    }
    copies.push_back(copy);
  }
  tables.insert(tables.end(), copies.begin(), copies.end());
}

}  // namespace gwtools

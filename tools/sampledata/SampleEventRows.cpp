/*
 * Builds further event text for block m10_00_00_00, which BuildSampleEvents appends to that
 * block's script before assembling it.
 */
#include "tools/sampledata/SampleEventRows.h"

#include "tools/sampledata/SampleServiceRows.h"

namespace gwtools {

// Nothing separates this text from the script before it, so rows placed ahead of the first event
// line would fall to that script's last event, 1000000000.
std::string SampleBlockEventRows() {
  // Adjacent literals join without a separator, so each row must carry its own newline.
  return "event 50 name=\"Starts the bystander's event\"\n"
         "2000[0] slot=0 event=11000200\n"
         "2000[0] slot=0 event=11000203\n"
         "2000[0] slot=0 event=11000210\n"
         "event 11000200 name=\"The player's blow on the bystander\"\n"
         "4[1] g=0 chr=1000230 attacker=10000\n"
         "2000[4] id=11000200\n"
         // The door's nodes blocked (0x20000000) by the bank's entity id.
         "2003[13] entity=1000101 value=536870912 switch=0\n"
         "2002[2] remo=100100 value=0 point=1000520 area=10 block=0\n"
         "2003[2] flag=11000201 on=1\n"
         "2003[12] param=0\n"
         "event 11000203 name=\"The player in the block's region asks for a prefetch\"\n"
         "3[2] g=0 target=1 chr=10000 region=1000500\n"
         "2000[4] id=11000203\n" + SampleServiceRowEvents();
}

}  // namespace gwtools

/*
 * Returns fixed assembler text in which the event id and sign point are literals, so changing the
 * header's constants means changing them here too.
 */
#include "tools/sampledata/SampleServiceRows.h"

namespace gwtools {

std::string SampleServiceRowEvents() {
  return "event 11000210 name=\"The blow on the bystander switches the area's draw set, the lock camera and a sign\"\n"
         "4[1] g=0 chr=1000230 attacker=10000\n"
         "2003[19] area=10 set=1\n"
         "2008[3] area=10 block=0 value=1\n"
         "2003[25] type=0 entity=10000 point=1000520 init=11000211 end=11000212\n";
}

}  // namespace gwtools

/*
 * Readies a pooled task for its next request: both Setup functions clear the finished flag and the
 * control word before they attach the info, so no state of an earlier transfer carries over; the
 * stream one also lifts a pause.
 */
#include "ClassLibrary/Core/Resource/TransferTasks.h"

bool TLRSD::FileTransferTask::Setup(TLResourceFileLoadEventQueue*, TLResourceManagerImpl*, TransferTaskManager*,
                                    TLResourceInfo* info, const TLResourceFileRequest&, bool) {
  SetFinished(false);
  __atomic_store_n(&control_, 0, __ATOMIC_SEQ_CST);
  SetInfo(info);
  return true;
}

bool TLRSD::StreamTransferTask::Setup(TLResourceStreamLoadEventQueue*, TLResourceManagerImpl*, TransferTaskManager*,
                                      TLResourceInfo* info, const TLResourceStreamRequest&) {
  SetFinished(false);
  __atomic_store_n(&control_, 0, __ATOMIC_SEQ_CST);
  __atomic_store_n(&paused_, 0, __ATOMIC_SEQ_CST);
  SetInfo(info);
  return true;
}

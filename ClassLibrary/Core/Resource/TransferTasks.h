// The tasks the resource manager's pools hold: one file transfer task per whole-file
// request, one stream transfer task per stream request.
#pragma once

#include "ClassLibrary/Core/Resource/FileTransferTask.h"
#include "ClassLibrary/Core/Resource/StreamTransferTask.h"

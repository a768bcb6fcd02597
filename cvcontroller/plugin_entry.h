// `main` of Pelwick.dll.
// [control-thread, may-allocate] One new converter per call; null when it
// cannot be made.
#pragma once

#include "se_sdk/se_abi.h"

extern "C" SEModDescriptor* SE_CALL PelwickMain(HostCallback callback);

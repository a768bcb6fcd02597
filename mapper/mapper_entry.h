// The entry of MIDITovrel.dll, exported as `main`.
#pragma once

#include "se_sdk/se_abi.h"

// [control-thread, may-allocate] One new mapper per call; null when it cannot be made.
extern "C" SEModDescriptor* SE_CALL MIDITovrelMain(HostCallback callback);

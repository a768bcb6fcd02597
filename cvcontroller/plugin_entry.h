// `main` of Pelwick.dll: one new converter per call.
#pragma once

#include "se_sdk/se_abi.h"

extern "C" SEModDescriptor* SE_CALL PelwickMain(HostCallback callback);

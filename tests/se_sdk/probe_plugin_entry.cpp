// The probe module as a DLL, so that the checks every module DLL must pass run
// on a module that the framework alone makes.
#include "tests/se_sdk/probe_module.h"

extern "C" SEModDescriptor* SE_CALL SeProbeMain(HostCallback callback) {
  return probe::ProbeMain(callback);
}

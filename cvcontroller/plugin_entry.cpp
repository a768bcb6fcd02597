/*
 * Ties the converter class to the C-linkage entry point, handing the host's callback to the SDK's
 * factory.
 */
#include "cvcontroller/plugin_entry.h"

#include "cvcontroller/converter_module.h"

extern "C" SEModDescriptor* SE_CALL PelwickMain(HostCallback callback) {
  return SeCreateModule<cvcontroller::Module>(callback);
}

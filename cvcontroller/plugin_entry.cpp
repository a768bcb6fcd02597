#include "plugin_entry.h"

#include "converter_module.h"

extern "C" SEModDescriptor* SE_CALL PelwickMain(HostCallback callback) {
  return SeCreateModule<cvcontroller::Module>(callback);
}

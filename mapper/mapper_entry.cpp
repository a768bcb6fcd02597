/*
 * Exports the entry point, which leaves building the module to SeCreateModule.
 */
#include "mapper/mapper_entry.h"

#include "mapper/mapper_module.h"

extern "C" SEModDescriptor* SE_CALL MIDITovrelMain(HostCallback callback) {
  return SeCreateModule<mapper::Module>(callback);
}

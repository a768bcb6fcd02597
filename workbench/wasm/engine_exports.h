// The workbench engine's C API, as the page calls it (engine_exports.cpp),
// declared from its table (engine_exports.def). Every text is a C text, any
// pointer may be null (read as an empty text), and every answer stays valid
// until the next call. `pins` is what each rule pin holds before it is given
// its text, one line a row, as the rows' answer wrote them ("pin";
// pin_rules.h); "" for fresh pins.
#pragma once

extern "C" {

// Each a C text; the names say what the page puts in it (engine_exports.def).
typedef const char* wb_json;
typedef const char* wb_text;
typedef const char* wb_lines;
typedef const char* wb_bytes;

#define WB_EXPORT(answer, name, parameters) answer name parameters;
#include "workbench/wasm/engine_exports.def"
#undef WB_EXPORT

}  // extern "C"

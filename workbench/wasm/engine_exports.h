// The workbench engine's C API, as the page calls it (engine_exports.cpp).
// Every text is a C text, any pointer may be null (read as an empty text), and
// every answer stays valid until the next call. `pins` is what each rule pin
// holds before it is given its text, one line a row, as the rows' answer
// wrote them ("pin"; pin_rules.h); "" for fresh pins. A rules file comes as
// its bytes, two hexadecimal digits each, so that a NUL in it is read too.
#pragma once

extern "C" {

const char* wb_rows(const char* rules, const char* pins);
// `lengths`: one line a row, the whole length of a text the page gave only the
// first part of, for the verdict's words; an empty line or 0 for one given whole.
const char* wb_check(const char* rules, const char* pins, const char* lengths);
// The advice of Rule `rule`'s `warning`-th warning (0 first) in wb_check's verdict, checked.
const char* wb_advice(const char* rules, const char* pins, int rule, int warning);
const char* wb_with_field(const char* text, int field, const char* value);
const char* wb_map(const char* rules, const char* pins, const char* messages);
const char* wb_scaling(const char* rules);
const char* wb_bends(const char* rules);
const char* wb_read_rules(const char* fileHex);
const char* wb_read_link(const char* lines);
const char* wb_pelwick(const char* settings);
const char* wb_recipes();
const char* wb_fill_recipe(const char* name, const char* values);
const char* wb_learn(const char* text, const char* learnt, const char* message);
const char* wb_examples(const char* pairs, const char* rules, const char* pins);
// A MIDI file (its bytes as hexadecimal digits) through the rules: the notes in
// and out, the summary and the mapped file (recording.h).
const char* wb_recording(const char* rules, const char* fileHex);

}  // extern "C"

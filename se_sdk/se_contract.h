// Checks of what the host has promised (calling order, time stamps, block sizes).
//
// A broken promise is reported with the text of the failed expression and the
// caller then takes a safe path; it never stops the host's process.
#pragma once

// [any-thread] Receives the text of each failed check, also on the audio thread.
typedef void (*SeReportHook)(const char* expression);

// Installs a hook and returns the previous one; null restores the default, which
// writes to the debugger output on Windows and to standard error elsewhere.
SeReportHook SeSetReportHook(SeReportHook hook) noexcept;

void SeReportBrokenContract(const char* expression) noexcept;

// The report of an opcode outside the opcode table (SeOpcode ends in its count),
// so that the text stays right whatever opcodes the table gains.
inline constexpr char kUnknownOpcodeReport[] = "opcode >= 0 && opcode < kOpcodeCount";

// True when the condition holds; otherwise reports its text and yields false.
#define SE_EXPECT(condition) ((condition) ? true : (SeReportBrokenContract(#condition), false))

// As SE_EXPECT, but reports `promise`: for a check written differently from the
// promise it keeps (times compared across the clock's wrap), so that the report
// still names what the host promised.
#define SE_EXPECT_PROMISE(condition, promise) \
  ((condition) ? true : (SeReportBrokenContract(promise), false))

/*
 * Gathers reports in a list per thread, which the hook appends to and TakeReports empties by
 * swapping, so each report is handed over once.
 */
#include "validator/report_tap.h"

#include <mutex>

#include "se_sdk/se_contract.h"

namespace validator {
namespace {

thread_local std::vector<std::string> t_reports;

void Record(const char* expression) { t_reports.emplace_back(expression); }

}  // namespace

std::vector<std::string> TakeReports() {
  static std::once_flag installed;
  std::call_once(installed, [] { SeSetReportHook(&Record); });
  std::vector<std::string> taken;
  taken.swap(t_reports);
  return taken;
}

}  // namespace validator

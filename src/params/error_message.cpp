// The checker's fragments and its one report-mode diagnostic.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "brsv_services.h"
#include "kelvo_sim_common/param_checker.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace sys = dspshared::system;

// Keeps the looked-up text, not the message object, which is a temporary in verdict. The texts
// stay in the order in which the checks ran.
void dspParamCheckerID::recordFragment(const resource_core::BaseMsgID& fragment) {
  fragments.push_back(brsvGetMessageFromMessageIDAsUString(fragment, true));
}

// The maker is called only for a failure in report mode, so a quiet check builds no message and
// leaves the fragment list alone.
bool dspParamCheckerID::verdict(bool met, FragmentMaker make) {
  if (!met && reportErrors && make != nullptr) recordFragment(make());
  return met;
}

void dspParamCheckerID::printFloat(char* buffer, double value) {
  // The buffer must hold kLimitTextSize characters. Longer text is cut to that size, terminator
  // included, which matters because %f writes a value like 1e300 with over 300 digits.
  std::snprintf(buffer, kLimitTextSize, "%f", value);
}

void dspParamCheckerID::printInt(char* buffer, int value) {
  std::snprintf(buffer, kLimitTextSize, "%d", value);
}

bool dspParamCheckerID::checkAndSetErrorString(BlockAdaptor* S,
                                               const resource_core::BaseMsgID& prompt,
                                               dspParam& p) {
  const bool ok = checkParam(p, true);
  // The list is empty again after every report-mode run, the one that raises included.
  const std::vector<std::u16string> f = std::move(fragments);
  fragments.clear();
  if (ok) return true;
  if (f.empty() || f.size() > 6) return false;  // nothing to name, or more than a message holds

  const std::string text = brsvGetMessageFromMessageIDAsStdString(prompt, true);
  const char* t = text.c_str();
  // The size is 1 to 6 here, so default means six. No case needs a break, because dspError leaves
  // by throwing.
  switch (f.size()) {
    case 1:
      dspError(S, sys::settingWrong(t, f[0]));
    case 2:
      dspError(S, sys::settingWrong2(t, f[0], f[1]));
    case 3:
      dspError(S, sys::settingWrong3(t, f[0], f[1], f[2]));
    case 4:
      dspError(S, sys::settingWrong4(t, f[0], f[1], f[2], f[3]));
    case 5:
      dspError(S, sys::settingWrong5(t, f[0], f[1], f[2], f[3], f[4]));
    default:
      dspError(S, sys::settingWrong6(t, f[0], f[1], f[2], f[3], f[4], f[5]));
  }
}

}  // namespace KelvoSimCommon

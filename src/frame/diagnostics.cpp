/*
 * Turns message objects and plain text into host errors and warnings. An error first marks the
 * simulation as stopped, then builds a diagnostic and hands it to the host to be thrown, under an
 * identifier made of the block's class name and the running method. A warning is reported and
 * control goes back to the caller.
 */
#include "kelvo_sim_common/diagnostics.h"

#include <cstring>
#include <string>

#include "brsv_services.h"
#include "host_owners.h"

namespace KelvoSimCommon {

namespace {

// Identifier text "Class/method"; the host's call operator and base-function wrappers are not
// methods a user wrote, so they give the class alone.
std::string errorIdentifier(sysobj::SysObjAdaptorSFun* S) {
  std::string id = sysobj::ssGetSComponentClassName(S);
  const char* method = sysObjGetCurrentlyExecutingFcnName();
  if (std::strcmp(method, "parenReference") != 0 && std::strcmp(method, "__base_function") != 0) {
    id += '/';
    id += method;
  }
  return id;
}

}  // namespace

void dspError(sysobj::SysObjAdaptorSFun* S, const resource_core::BaseMsgID& msg) {
  sysobj::SS_SimStatus status = sysobj::SIMSTATUS_STOPPED;
  sysobj::ssGetSimStatus(S, &status);
  // A simulation that is already terminating keeps that status, since writing the stopped status
  // over it would hide that the shutdown is under way.
  if (status != sysobj::SIMSTATUS_TERMINATING) sysobj::ssSetSimStatus(S, sysobj::SIMSTATUS_STOPPED);

  detail::HostDiagnostic diag(brsvCreateDiagnosticFromMessageID(msg));
  const std::string identifier = errorIdentifier(S);
  // The identifier is built while diag still owns the diagnostic, so an exception from the string
  // work frees it. After release only the throwing call holds the pointer.
  brsvDiagnosticImpl* handedOver = diag.release();
  brsvThrowIExceptionFromDiagnostic(handedOver, identifier.c_str());
}

void dspWarning(const resource_core::BaseMsgID& msg) {
  brsvDiagnosticImpl* diag = brsvCreateDiagnosticFromMessageID(msg);
  brsvReportAsWarning(diag);
}

void dspWarn(sysobj::SysObjAdaptorSFun* S, const char* text, const char* warningId) {
  std::string message = text == nullptr ? "" : text;
  message += " (";
  message += sysobj::ssGetPath(S);
  message += ')';
  if (warningId != nullptr)
    ostxWarnMsgIdAndTxt(warningId, "%s", message.c_str());
  else
    ostxWarnMsgTxt("%s", message.c_str());
}

}  // namespace KelvoSimCommon

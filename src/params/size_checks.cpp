// The checker's dimensions and size checks.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "kelvo_sim_common/param_checker.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace frag = dspshared::blockmessagefragment;
using detail::fragment;

namespace {

// Word of a length rule in the size fragments' keys, or null for a rule without one.
const char* ruleWord(paramSize rule) {
  switch (rule) {
    case PARAM_SIZE_EQ:
      return "Eq";
    case PARAM_SIZE_LT:
      return "Lt";
    case PARAM_SIZE_GT:
      return "Gt";
    case PARAM_SIZE_MO:
      return "Mo";
    case PARAM_SIZE_POT:
      return "Pot";
    case PARAM_SIZE_ODD:
      return "Odd";
    case PARAM_SIZE_EVEN:
      return "Even";
    default:
      return nullptr;
  }
}

bool carriesNumber(paramSize rule) { return rule >= PARAM_SIZE_EQ && rule <= PARAM_SIZE_MO; }

// One failed length of a size fragment: the key's subject word ("Vector", "MatRow", "MatCol" or,
// after a row part, "Col"), the rule and its number.
struct FailedLength {
  const char* subject;
  paramSize rule;
  std::size_t number;
};

// The fragment "mapAll" + subject + rule word for each failed length, with the numbers of the rules
// that take one, in order. None when a rule has no word (nothing to name).
std::optional<resource_core::BaseMsgID> sizeFragment(std::initializer_list<FailedLength> parts) {
  std::string key = "mapAll";
  std::vector<resource_core::MsgArgument> args;
  for (const FailedLength& part : parts) {
    const char* word = ruleWord(part.rule);
    if (word == nullptr) return std::nullopt;
    key += part.subject;
    key += word;
    if (carriesNumber(part.rule)) args.emplace_back(static_cast<std::int64_t>(part.number));
  }
  return resource_core::BaseMsgID(detail::kFragmentCatalog, key, std::move(args));
}

}  // namespace

bool dspParamCheckerID::checkDimensions(dspParam& p) {
  switch (dimensionsCheck) {
    case PARAM_DIMS_SCALAR:
      return verdict(p.getNumberOfElements() == 1, &fragment<frag::mapAllScalar>);
    case PARAM_DIMS_VECTOR:
      return verdict(p.isVector(), &fragment<frag::mapAllVector>);
    case PARAM_DIMS_ROW_VECTOR:
      return verdict(p.isRowVector(), &fragment<frag::mapAllRowVector>);
    case PARAM_DIMS_COL_VECTOR:
      return verdict(p.isColumnVector(), &fragment<frag::mapAllColVector>);
    case PARAM_DIMS_MATRIX:
      return verdict(p.isMatrix(), &fragment<frag::mapAllMatrix>);
    case PARAM_DIMS_FULL_MATRIX:
      return verdict(p.isFullMatrix(), &fragment<frag::mapAllFullMatrix>);
    default:
      return true;
  }
}

bool dspParamCheckerID::checkWidth(std::size_t length, paramSize rule, std::size_t number) {
  if (length == 0) return false;
  switch (rule) {
    case PARAM_SIZE_EQ:
      return length == number;
    case PARAM_SIZE_LT:
      return length < number;
    case PARAM_SIZE_GT:
      return length > number;
    case PARAM_SIZE_MO:
      return number != 0 && length % number == 0;  // nothing is a multiple of 0
    case PARAM_SIZE_POT:
      return (length & (length - 1)) == 0;
    case PARAM_SIZE_ODD:
      return length % 2 == 1;
    case PARAM_SIZE_EVEN:
      return length % 2 == 0;
    default:
      return true;
  }
}

bool dspParamCheckerID::checkSize(dspParam& p) {
  std::optional<resource_core::BaseMsgID> failed;
  if (sizeCheckKind == 1) {
    if (checkWidth(p.getNumberOfElements(), vectorSizeRule, vectorLength)) return true;
    if (reportErrors) failed = sizeFragment({{"Vector", vectorSizeRule, vectorLength}});
  } else if (sizeCheckKind == 2) {
    const bool rowOk = matrixRowRule == PARAM_SIZE_NONE ||
                       checkWidth(p.getNumberOfRows(), matrixRowRule, matrixRows);
    const bool colOk = matrixColRule == PARAM_SIZE_NONE ||
                       checkWidth(p.getNumberOfColumns(), matrixColRule, matrixCols);
    if (rowOk && colOk) return true;
    if (reportErrors) {
      const FailedLength rows{"MatRow", matrixRowRule, matrixRows};
      if (rowOk)
        failed = sizeFragment({{"MatCol", matrixColRule, matrixCols}});
      else if (colOk)
        failed = sizeFragment({rows});
      else
        failed = sizeFragment({rows, {"Col", matrixColRule, matrixCols}});
    }
  } else {
    return true;
  }
  if (failed) recordFragment(*failed);
  return false;
}

}  // namespace KelvoSimCommon

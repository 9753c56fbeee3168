/*
 * Plays the host function "dspModifyBuildInfo" for tests: install registers a callback into run,
 * which notes its inputs when recording is on, then turns `results` into cell arrays and hands
 * them out through the output slots. Set the results and status before the entry is called. The
 * callback holds the object's address, so the object must stay alive and in place while it can be
 * called.
 */
#include "build_info_support.h"

#include <memory>

#include "kelvo_host/arrays.h"

namespace kelvo::test {
namespace {
namespace api = matrix::detail::noninlined::ost_array_api;
}

std::optional<std::string> textOf(const ostArray_tag* a) {
  // The host allocates the text, so ostFree has to release it; the returned string is a copy.
  std::unique_ptr<char, void (*)(void*)> text(api::ostArrayToString(a), &api::ostFree);
  if (text == nullptr) return std::nullopt;
  return std::string(text.get());
}

BuildInfoFunction::BuildInfoFunction() = default;

void BuildInfoFunction::install() {
  kelvo::host::registerOstrelFunction(
      "dspModifyBuildInfo",
      [this](int l, ostArray* plhs, int r, ostArray* prhs) { return run(l, plhs, r, prhs); });
}

int BuildInfoFunction::run(int l, ostArray* plhs, int r, ostArray* prhs) {
  ++runs;
  if (record) {
    nlhs = l;
    nrhs = r;
    texts.clear();
    lists.clear();
    listLeadingDims.clear();
    listsAreCells.clear();
    for (int i = 0; i < r && i < 3; ++i) texts.push_back(textOf(prhs[i]));
    for (int i = 3; i < r; ++i) {
      const ostArray cell = prhs[i];
      listsAreCells.push_back(api::ostIsCell(cell));
      listLeadingDims.push_back(api::ostGetDimensions(cell)[0]);
      std::vector<std::string> elements;
      for (std::size_t e = 0; e < api::ostGetNumberOfElements(cell); ++e)
        elements.push_back(textOf(api::ostGetCell(cell, e)).value_or("<no text>"));
      lists.push_back(std::move(elements));
    }
  }
  // Build every result first, so that running out of memory half-way leaves nothing behind.
  std::vector<kelvo::host::ArrayPtr> built;
  for (const ResultList& list : results) {
    const std::size_t n = list.size();
    kelvo::host::ArrayPtr cell(api::ostCreateCellArray(1, &n));
    for (std::size_t e = 0; e < n; ++e) {
      // The slot stays without an array, which expectedTexts renders as an empty text.
      if (list[e].kind == ResultElement::Unset) continue;
      kelvo::host::ArrayPtr value(list[e].kind == ResultElement::Text
                                      ? kelvo::host::makeChar(list[e].text)
                                      : kelvo::host::makeDouble({7.0}));
      api::ostSetCell(cell.get(), e, value.get());
      // Released only after the cell has the pointer, or both would destroy the same array.
      static_cast<void>(value.release());  // the cell owns it now
    }
    built.push_back(std::move(cell));
  }
  // Arrays the caller left no slot for are destroyed together with `built`.
  for (int i = 0; i < l && static_cast<std::size_t>(i) < built.size(); ++i)
    plhs[i] = built[static_cast<std::size_t>(i)].release();
  return status;
}

std::vector<std::string> expectedTexts(const ResultList& list) {
  std::vector<std::string> texts;
  for (const ResultElement& e : list) texts.push_back(e.kind == ResultElement::Text ? e.text : "");
  return texts;
}

}  // namespace kelvo::test

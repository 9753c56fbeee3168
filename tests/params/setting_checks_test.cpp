#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "kelvo_sim_common/params.h"
#include "params_test_util.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::makeDouble;
using kelvo::test::kInf;
using kelvo::test::kNaN;
using kelvo::test::MakeArray;

class SettingChecksTest : public kelvo::test::HostTest {};

// Settings that fail the shape test whatever their value.
const struct {
  const char* label;
  // Run once per use, so the checkbox and popup tests each put their own new array on the block.
  MakeArray make;
} kMisshapen[] = {
    {"missing", [] { return ostArray{nullptr}; }},
    {"empty 0x0",
     [] {
       return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 0});
     }},
    {"empty 1x0",
     [] {
       return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {1, 0});
     }},
    {"sparse 1x1", [] { return kelvo::host::makeSparse(makeDouble({1})); }},
    {"logical true", [] { return kelvo::host::makeLogical({true}); }},
    {"single 1", [] { return kelvo::host::makeNumeric(ostSINGLE_CLASS, {1}); }},
    {"int8 1", [] { return kelvo::host::makeNumeric(ostINT8_CLASS, {1}); }},
    {"char", [] { return kelvo::host::makeChar("1"); }},
    {"cell", [] { return kelvo::host::makeCell({makeDouble({1})}); }},
    {"struct",
     [] {
       return kelvo::host::makeStruct({{"on", makeDouble({1})}});
     }},
    {"complex 1+0i", [] { return kelvo::host::makeComplexDouble({1}, {0}); }},
    {"1x2",
     [] {
       return makeDouble({1, 1});
     }},
    {"1x1x1",
     [] {
       // Holds a single element, yet is refused because it has three dimensions.
       return makeDouble({1}, {1, 1, 1});
     }},
};

TEST_F(SettingChecksTest, CheckboxAcceptsOnlyAPlainDoubleZeroOrOne) {
  // Negative zero compares equal to 0, so it counts as unchecked.
  for (double v : {0.0, 1.0, -0.0}) {
    SCOPED_TRACE(v);
    Block b;
    b.param(makeDouble({v}));
    EXPECT_EQ(dspIsCheckboxParamValid(b, 0), 1);
  }
  for (double v : {0.5, 2.0, -1.0, kNaN, kInf}) {
    SCOPED_TRACE(v);
    Block b("Switch", "model/Switch");
    // Parameter 0 holds 5, so the reported index 1 shows which setting was examined.
    b.param(makeDouble({5})).param(makeDouble({v}));
    // The running method's name becomes the second half of the error identifier, after the block
    // type.
    const kelvo::host::MethodScope running("stepImpl");
    const auto r = kelvo::test::raisedBy([&] { dspIsCheckboxParamValid(b, 1); });
    EXPECT_EQ(r.key(), "settingNotBinary");
    EXPECT_EQ(r.msg.arguments(), kelvo::test::Args(1));
    EXPECT_EQ(r.identifier, "Switch/stepImpl");
  }
  for (const auto& c : kMisshapen) {
    SCOPED_TRACE(c.label);
    Block b;
    b.param(makeDouble({0})).param(makeDouble({0})).param(c.make());
    EXPECT_RAISES(dspIsCheckboxParamValid(b, 2), "settingNotBinary", 2);
  }
}

TEST_F(SettingChecksTest, PopupAcceptsAWholeNumberWithinTheMenu) {
  struct Case {
    double value;
    int minimum, maximum;
    bool valid;
  };
  // Both ends belong to the menu: 1 and 3 pass in 1 to 3, while 0, 4 and 2.5 fail. With minimum 3
  // above maximum 1 no value can pass. The lowest int is exact as a double, so it passes as its
  // own minimum.
  const Case cases[] = {
      {1, 1, 3, true},     {2, 1, 3, true},
      {3, 1, 3, true},     {0, 1, 3, false},
      {4, 1, 3, false},    {2.5, 1, 3, false},
      {kInf, 1, 3, false}, {-kInf, 1, 3, false},
      {kNaN, 1, 3, false}, {5, 5, 5, true},
      {4, 5, 5, false},    {2, 3, 1, false},
      {-2, -3, -1, true},  {-2147483648.0, std::numeric_limits<int>::min(), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in [" << c.minimum << ", " << c.maximum << "]");
    Block b;
    b.param(makeDouble({c.value}));
    if (c.valid)
      EXPECT_EQ(dspIsPopupParamValid(b, 0, c.minimum, c.maximum), 1);
    else
      EXPECT_RAISES(dspIsPopupParamValid(b, 0, c.minimum, c.maximum), "settingNotInRange", 0,
                    c.minimum, c.maximum);
  }
  for (const auto& c : kMisshapen) {
    SCOPED_TRACE(c.label);
    Block b;
    b.param(makeDouble({1})).param(c.make());
    // The range -1 to 4 contains 1, so the logical, single and int8 entries are refused for their
    // class, not their value.
    EXPECT_RAISES(dspIsPopupParamValid(b, 1, -1, 4), "settingNotInRange", 1, -1, 4);
  }
}

TEST_F(SettingChecksTest, NullBlockIsThrownDirectlyWithTheSameMessage) {
  const auto box = kelvo::test::raisedBy([] { dspIsCheckboxParamValid(nullptr, 4); });
  EXPECT_EQ(box.key(), "settingNotBinary");
  EXPECT_EQ(box.msg.arguments(), kelvo::test::Args(4));
  EXPECT_TRUE(box.direct);
  const auto popup = kelvo::test::raisedBy([] { dspIsPopupParamValid(nullptr, 0, 1, 2); });
  EXPECT_EQ(popup.key(), "settingNotInRange");
  EXPECT_EQ(popup.msg.arguments(), kelvo::test::Args(0, 1, 2));
  EXPECT_TRUE(popup.direct);
  // The index is the zero-based one the block passed, and the text says so.
  EXPECT_EQ(popup.text,
            "The pop-up menu setting (dialog parameter 0, counting from 0) must be a real double "
            "scalar holding a whole number from 1 to 2.");
}

}  // namespace
}  // namespace KelvoSimCommon

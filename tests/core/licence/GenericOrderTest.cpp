#include "shell/GenericOrder.h"

#include <gtest/gtest.h>

#include <limits>

namespace telva {
namespace {

struct OrderCase {
    const char* a;
    const char* b;
    int expected; // sign of GenericCompare(a, b)
};

class GenericCompareTest : public testing::TestWithParam<OrderCase> {};

int Sign(int value) { return (value > 0) - (value < 0); }

TEST_P(GenericCompareTest, GivesTheOrderAndItsMirror)
{
    const OrderCase& c = GetParam();
    const QString a = QString::fromUtf8(c.a);
    const QString b = QString::fromUtf8(c.b);
    EXPECT_EQ(Sign(GenericCompare(a, b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(GenericCompare(b, a)), -c.expected) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenericCompareTest,
    testing::Values(OrderCase{"2", "10", -1},                // numbers by value, not by text
                    OrderCase{"-3", "2", -1},                // signed
                    OrderCase{"1.5", "1.25", 1},             // fractions
                    OrderCase{" 7\t", "10", -1},             // surrounding blanks still a number
                    OrderCase{"1E3", "999", 1},              // with an exponent
                    OrderCase{"01", "1", 0},                 // equal values: a stable sort keeps their order
                    OrderCase{"999", "A", -1},               // numbers before texts
                    OrderCase{"1e999", "ZZZ", -1},           // an overflowing number is still a number
                    OrderCase{"10", "", -1},                 // the empty text is no number
                    OrderCase{"1E", "2", 1},                 // an "E" without digits: a text
                    OrderCase{"10.EXE", "9.EXE", -1},        // a file name is text, even with digits
                    OrderCase{"abc.exe", "ABD.EXE", -1},     // texts without regard to case
                    OrderCase{"SETUP.EXE", "setup.exe", 0},  // equal but for case
                    OrderCase{"\u00C9DIT.EXE", "\u00E9dit.exe", 0}, // beyond ASCII too
                    OrderCase{"1.2.3", "1.3", 1}));          // two points: a text

TEST(IsGenericNumber, ReadsTheValueOfWholeNumbersOnly)
{
    struct ValueCase {
        const char* text;
        double value;
    };
    for (const ValueCase& c : {ValueCase{"-12.5", -12.5}, ValueCase{".5", 0.5}, ValueCase{"+2e3", 2000},
                               ValueCase{"1e400", std::numeric_limits<double>::infinity()},
                               ValueCase{"-1e400", -std::numeric_limits<double>::infinity()},
                               ValueCase{"0.0001e-400", 0}}) {
        double value = -1;
        EXPECT_TRUE(IsGenericNumber(QString::fromUtf8(c.text), &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    for (const char* text : {"", "-", ".", "12a", "inf", "nan", "1,000", "0x10", "e5", "1 2"})
        EXPECT_FALSE(IsGenericNumber(QString::fromUtf8(text))) << text;
}

} // namespace
} // namespace telva

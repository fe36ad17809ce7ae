#include "shell/GenericOrder.h"

#include <gtest/gtest.h>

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
    testing::Values(OrderCase{"2", "10", -1},            // numbers by value, not by text
                    OrderCase{"-3", "2", -1},            // signed
                    OrderCase{"1.5", "1.25", 1},         // fractions
                    OrderCase{" 7 ", "10", -1},          // surrounding blanks still a number
                    OrderCase{"01", "1", -1},            // equal values fall back to their texts
                    OrderCase{"999", "A", -1},           // numbers before texts
                    OrderCase{"10", "", -1},             // the empty text is no number
                    OrderCase{"1E5", "2", 1},            // no exponents: a text
                    OrderCase{"10.EXE", "9.EXE", -1},    // a file name is text, even with digits
                    OrderCase{"abc.exe", "ABD.EXE", -1}, // texts without regard to case
                    OrderCase{"SETUP.EXE", "setup.exe", -1}, // then with it, for a total order
                    OrderCase{"1.2.3", "1.3", 1},        // two points: a text
                    OrderCase{"SETUP.EXE", "SETUP.EXE", 0}));

TEST(IsGenericNumber, ReadsTheValueOfWholeNumbersOnly)
{
    double value = 0;
    EXPECT_TRUE(IsGenericNumber(QStringLiteral("-12.5"), &value));
    EXPECT_DOUBLE_EQ(value, -12.5);
    EXPECT_TRUE(IsGenericNumber(QStringLiteral(".5"), &value));
    EXPECT_DOUBLE_EQ(value, 0.5);
    for (const char* text : {"", "-", ".", "12a", "inf", "nan", "1,000", "0x10"})
        EXPECT_FALSE(IsGenericNumber(QString::fromUtf8(text))) << text;
}

} // namespace
} // namespace telva

/*
 * Feeds ToBool and ToDate with the different forms in which a driver may hand back a flag or a
 * date. No database is involved: the values are built by hand as QVariants, so each form is tested
 * whichever drivers are installed. Both functions follow the same pattern, a table of cases and
 * one comparison run for each of them.
 */
#include "db/Values.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace telva::db {
namespace {

// One driver value and the flag it must become. Missing values have an answer too: null, invalid
// and empty all read as false. Among numbers only zero is false, so -1 counts as true, as a number
// and as text. The name becomes part of the test's name and has to stay unique within the table.
struct BoolCase {
    const char* name;
    QVariant value;
    bool expected;
};

class ToBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ToBoolTest, ReadsWhatTheDriversReturn) { EXPECT_EQ(ToBool(GetParam().value), GetParam().expected); }

// psqlODBC gives "1"/"0" texts, the SQLite driver numbers, other drivers "true"/"t" or -1.
INSTANTIATE_TEST_SUITE_P(
    Values, ToBoolTest,
    ::testing::Values(BoolCase{"TextOne", QVariant(QStringLiteral("1")), true},
                      BoolCase{"TextZero", QVariant(QStringLiteral("0")), false},
                      BoolCase{"TextMinusOne", QVariant(QStringLiteral("-1")), true},
                      BoolCase{"TextTrue", QVariant(QStringLiteral("True")), true},
                      BoolCase{"TextFalse", QVariant(QStringLiteral("false")), false},
                      BoolCase{"TextT", QVariant(QStringLiteral("t")), true},
                      BoolCase{"TextF", QVariant(QStringLiteral("f")), false},
                      BoolCase{"TextPadded", QVariant(QStringLiteral(" 1 ")), true},
                      BoolCase{"TextEmpty", QVariant(QString()), false},
                      BoolCase{"IntOne", QVariant(1), true},
                      BoolCase{"IntZero", QVariant(0), false},
                      BoolCase{"LongLongMinusOne", QVariant(qlonglong(-1)), true},
                      BoolCase{"BoolTrue", QVariant(true), true},
                      BoolCase{"BoolFalse", QVariant(false), false},
                      BoolCase{"Null", QVariant(QMetaType::fromType<int>()), false},
                      BoolCase{"Invalid", QVariant(), false}),
    [](const ::testing::TestParamInfo<BoolCase>& info) { return std::string(info.param.name); });

// One driver value and the day it must become. An invalid QDate() as the expected result stands
// for "no date"; two invalid dates compare equal, so those cases need no separate test.
struct DateCase {
    const char* name;
    QVariant value;
    QDate expected;
};

class ToDateTest : public ::testing::TestWithParam<DateCase> {};

// Unreadable input has to come back as an invalid date, so callers test isValid() to find out.
TEST_P(ToDateTest, ReadsWhatTheDriversReturn) { EXPECT_EQ(ToDate(GetParam().value), GetParam().expected); }

// A time of day is dropped without rounding: 23:59:59 on 29 February stays on the 29th. Text may
// separate date and time by a space or a T. 2023-02-29 has the right shape but names no real day,
// as 2023 is not a leap year, so it must not slip to 1 March.
INSTANTIATE_TEST_SUITE_P(
    Values, ToDateTest,
    ::testing::Values(DateCase{"Date", QVariant(QDate(2024, 2, 29)), QDate(2024, 2, 29)},
                      DateCase{"DateTime", QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))), QDate(2024, 2, 29)},
                      DateCase{"IsoText", QVariant(QStringLiteral("2024-02-29")), QDate(2024, 2, 29)},
                      DateCase{"IsoTextWithTime", QVariant(QStringLiteral("1999-12-31 10:11:12")), QDate(1999, 12, 31)},
                      DateCase{"IsoTextWithT", QVariant(QStringLiteral("1999-12-31T10:11:12")), QDate(1999, 12, 31)},
                      DateCase{"NoDateText", QVariant(QStringLiteral("soon")), QDate()},
                      DateCase{"ImpossibleDate", QVariant(QStringLiteral("2023-02-29")), QDate()},
                      DateCase{"EmptyText", QVariant(QString()), QDate()},
                      DateCase{"NullDate", QVariant(QMetaType::fromType<QDate>()), QDate()}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace telva::db

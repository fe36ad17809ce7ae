/*
 * Checks how the session's lists count: an empty SessionList still holds one blank entry, so
 * EntryCount gives 1 while Count gives 0.
 */
#include "shell/ScanSession.h"

#include <gtest/gtest.h>

namespace telva {
namespace {

TEST(SessionList, EmptyListHoldsOneEmptyEntryAndAppendFillsIt)
{
    SessionList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.EntryCount(), 1);
    EXPECT_EQ(list.Count(), 0);

    // The first append fills the blank entry instead of adding one; only the second makes the list
    // longer.
    list.Append(QStringLiteral("D:\\A.TXT"));
    EXPECT_EQ(list.EntryCount(), 1);
    EXPECT_EQ(list.Count(), 1);
    list.Append(QStringLiteral("D:\\B.TXT"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1), QStringLiteral("D:\\B.TXT"));

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.EntryCount(), 1);
}

TEST(CheckedFilesList, FollowsTheSameConvention)
{
    CheckedFilesList log;
    EXPECT_EQ(log.Count(), 0u);
    log.Append({QStringLiteral("D:\\A.JPG (1 KB)"), QStringLiteral("Image")});
    // One entry, not two: no blank is left in front.
    EXPECT_EQ(log.Entries().size(), 1u);
    log.Append({QStringLiteral("D:\\B.JPG (1 KB)"), QStringLiteral("Image")});
    EXPECT_EQ(log.Count(), 2u);
    log.Clear();
    EXPECT_TRUE(log.IsEmpty());
}

} // namespace
} // namespace telva

/*
 * Checks which names ListReports picks from the reports folder and in what order, with TELVA_HOME
 * set to a fresh temporary folder for each test, so that the reports folder does not exist until a
 * test makes it.
 */
#include "ReportFixture.h"
#include "report/ReportList.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telva {
namespace {

class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", QDir::toNativeSeparators(home_.path()).toLocal8Bit());
    }
    void TearDown() override { qunsetenv("TELVA_HOME"); }

    // Needs the reports folder to exist, as QFile makes no folders. The assertion ends only this
    // helper, not the test that called it.
    static void Touch(const QString& name)
    {
        QFile file(JoinPath(ReportsFolder(), name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }

    QTemporaryDir home_;
};

TEST_F(ReportListTest, ListsOnlyReportEndingsAsWrittenInGenericOrder)
{
    ASSERT_TRUE(QDir().mkpath(ReportsFolder()));
    // REPORT.HTML and OLD.TXT are absent from the expected list: the ending must be lower case,
    // although the order ignores case.
    for (const char* name : {"b.html", "C.txt", "a.html", "A.txt", "REPORT.HTML", "OLD.TXT", "notes.doc",
                             "htmlicon.jpg", "backdrop.jpg", "x.html.bak", "10.txt", "9.txt"})
        Touch(QString::fromLatin1(name));
    // A folder with a report's ending is not a report.
    ASSERT_TRUE(QDir(ReportsFolder()).mkpath(QStringLiteral("sub.html")));
    ASSERT_TRUE(QDir(ReportsFolder()).mkpath(QStringLiteral("sub")));
    // Files in subfolders are not looked for.
    Touch(QStringLiteral("sub/inner.html"));

    const QList<ReportFile> reports = ListReports();
    QStringList names;
    for (const ReportFile& report : reports) {
        names.append(report.Name);
        EXPECT_EQ(report.Path, JoinPath(ReportsFolder(), report.Name));
    }
    // Names with an ending are texts, so 10.txt comes before 9.txt; case does not order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("10.txt"), QStringLiteral("9.txt"), QStringLiteral("a.html"),
                                  QStringLiteral("A.txt"), QStringLiteral("b.html"), QStringLiteral("C.txt")}));
}

TEST_F(ReportListTest, MissingOrEmptyFolderGivesNoReports)
{
    EXPECT_TRUE(ListReports().isEmpty());
    ASSERT_TRUE(QDir().mkpath(ReportsFolder()));
    // A folder with only a picture in it gives no reports either.
    Touch(QStringLiteral("htmlicon.jpg"));
    EXPECT_TRUE(ListReports().isEmpty());
}

} // namespace
} // namespace telva

#include "ReportFixture.h"
#include "RecordingServices.h"
#include "TestMain.h"

#include "report/ReportWriter.h"
#include "shell/AppPaths.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

namespace telva {
namespace {

// The written HTML report as a browser shows it: headless Chromium dumps the page's
// DOM and takes a screenshot, with the two pictures of the reports folder in place.
class ReportInBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        chromium_ = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium_.isEmpty())
            chromium_ = QStandardPaths::findExecutable(QStringLiteral("chromium-browser"));
        if (chromium_.isEmpty())
            GTEST_SKIP() << "chromium is not installed: the HTML report was not checked in a browser";
        ASSERT_TRUE(profile_.isValid());
    }

    // Runs one headless Chromium on the page and gives its standard output.
    QByteArray RunChromium(const QString& page, const QStringList& task)
    {
        QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                              QStringLiteral("--user-data-dir=") + profile_.path()};
        if (geteuid() == 0)
            arguments << QStringLiteral("--no-sandbox");
        arguments << task << QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
        QProcess chromium;
        chromium.start(chromium_, arguments);
        if (!chromium.waitForFinished(90000)) {
            chromium.kill();
            chromium.waitForFinished();
            ADD_FAILURE() << "chromium did not finish";
        }
        return chromium.readAllStandardOutput();
    }

    QString chromium_;
    QTemporaryDir profile_;
};

// Small solid pictures whose colours the screenshot can find.
const QColor kIconColour(220, 20, 20);
const QColor kBackdropColour(20, 160, 40);

bool Near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40
           && std::abs(qBlue(pixel) - colour.blue()) < 40;
}

TEST_F(ReportInBrowser, ShowsHeaderCaptionsNamesAndBothPictures)
{
    test::RecordingMessages messages;
    test::RecordingDesktop desktop;
    test::ScannedDisc disc;
    disc.SetReportContent(QStringLiteral("ALL"));
    ASSERT_EQ(SaveReport(disc.session, ReportType::Html, disc.counts, FixedAudit(disc.audit)), SaveOutcome::Written);
    const QString report = ReportFilePath(disc.session.CatalogueNumber, ReportType::Html);

    QImage icon(64, 64, QImage::Format_RGB32);
    icon.fill(kIconColour);
    ASSERT_TRUE(icon.save(JoinPath(ReportsFolder(), QStringLiteral("htmlicon.jpg")), "JPEG"));
    QImage backdrop(32, 32, QImage::Format_RGB32);
    backdrop.fill(kBackdropColour);
    ASSERT_TRUE(backdrop.save(JoinPath(ReportsFolder(), QStringLiteral("backdrop.jpg")), "JPEG"));

    const QString dom = QString::fromUtf8(RunChromium(report, {QStringLiteral("--dump-dom")}));
    ASSERT_FALSE(dom.isEmpty()) << "chromium gave no DOM";
    EXPECT_TRUE(dom.contains(QLatin1String("Catalogue Code: CAT-001 Client: O'Neill Media &amp; Sons")))
        << dom.toStdString();
    for (const char* caption : {"APPLICATION RESULTS", "Unlicensed Applications - 1", "Licensed Applications - 1",
                                "Unknown Programs - 1", "Warez Suite &amp; Co", "Acme Installer"})
        EXPECT_TRUE(dom.contains(QString::fromLatin1(caption))) << caption;
    // Read as UTF-8, not as a single-byte code page (which would show Ã‰ for É).
    EXPECT_TRUE(dom.contains(disc.DiscPath(QString::fromUtf8("Music/été.mp3")))) << dom.toStdString();
    // A file name with markup characters stays text: the browser made no element of it.
    EXPECT_TRUE(dom.contains(QLatin1String("TOM &amp; JERRY &lt;1&gt;.BIN")));
    EXPECT_FALSE(dom.contains(QLatin1String("<1>")));

    const QString shot = QDir(profile_.path()).filePath(QStringLiteral("report.png"));
    RunChromium(report, {QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=1024,768"),
                         QStringLiteral("--hide-scrollbars")});
    const QImage screenshot(shot);
    ASSERT_FALSE(screenshot.isNull()) << "chromium wrote no screenshot";
    if (const QByteArray keep = qgetenv("TELVA_REPORT_SCREENSHOT"); !keep.isEmpty())
        screenshot.save(QString::fromLocal8Bit(keep));
    qsizetype iconPixels = 0;
    qsizetype backdropPixels = 0;
    for (int y = 0; y < screenshot.height(); ++y) {
        for (int x = 0; x < screenshot.width(); ++x) {
            const QRgb pixel = screenshot.pixel(x, y);
            iconPixels += Near(pixel, kIconColour) ? 1 : 0;
            backdropPixels += Near(pixel, kBackdropColour) ? 1 : 0;
        }
    }
    // The icon shows whole; the tiled backdrop fills most of the page behind the text.
    EXPECT_GE(iconPixels, 64 * 64 * 9 / 10);
    EXPECT_GE(backdropPixels, qsizetype(screenshot.width()) * screenshot.height() / 2);
}

// WCAG's contrast ratio of two colours: 1 for the same luminance, 21 for black on white.
double ContrastRatio(QRgb first, QRgb second)
{
    const auto luminance = [](QRgb pixel) {
        const auto linear = [](int channel) {
            const double value = channel / 255.0;
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The section headings on the program's own backdrop. A second copy of the page makes only
// the headings' text transparent: the pixels that differ are the text, and the copy shows
// what stands behind each of them.
TEST_F(ReportInBrowser, SectionHeadingsStandOutFromWhatIsBehindThem)
{
    test::RecordingMessages messages;
    test::RecordingDesktop desktop;
    test::ScannedDisc disc;
    disc.SetReportContent(QStringLiteral("CHK"));
    ASSERT_EQ(SaveReport(disc.session, ReportType::Html, disc.counts, FixedAudit(disc.audit)), SaveOutcome::Written);
    const QString report = ReportFilePath(disc.session.CatalogueNumber, ReportType::Html);
    const QString artwork = QStringLiteral(TELVA_TEST_DATA "/../../resources/artwork/");
    for (const QString& name : {QStringLiteral("htmlicon.jpg"), QStringLiteral("backdrop.jpg")}) {
        QFile::remove(JoinPath(ReportsFolder(), name));
        ASSERT_TRUE(QFile::copy(artwork + name, JoinPath(ReportsFolder(), name))) << name.toStdString();
    }

    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray page = written.readAll();
    const qsizetype head = page.indexOf("<head>");
    ASSERT_GE(head, 0);
    page.insert(head + 6, "\n<style>font[color='#FFFFFF'],font[color='FFFFFF']{color:transparent!important}</style>");
    const QString probe = JoinPath(ReportsFolder(), QStringLiteral("probe.html"));
    QFile probeFile(probe);
    ASSERT_TRUE(probeFile.open(QIODevice::WriteOnly));
    probeFile.write(page);
    probeFile.close();

    const auto screenshot = [this](const QString& html, const QString& name) {
        const QString shot = QDir(profile_.path()).filePath(name);
        RunChromium(html,
                    {QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=1024,1400"),
                     QStringLiteral("--hide-scrollbars")});
        return QImage(shot).convertToFormat(QImage::Format_RGB32);
    };
    const QImage shown = screenshot(report, QStringLiteral("headings.png"));
    const QImage behind = screenshot(probe, QStringLiteral("behind.png"));
    ASSERT_FALSE(shown.isNull()) << "chromium wrote no screenshot";
    ASSERT_EQ(shown.size(), behind.size());
    if (const QByteArray keep = qgetenv("TELVA_REPORT_SCREENSHOT"); !keep.isEmpty())
        shown.save(QString::fromLocal8Bit(keep));

    std::vector<double> ratios;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != behind.pixel(x, y))
                ratios.push_back(ContrastRatio(shown.pixel(x, y), behind.pixel(x, y)));
        }
    }
    // Two headings at least (applications and video) are on the page.
    ASSERT_GE(ratios.size(), 300U) << "no heading text found on the page";
    // Edges of the letters blend into what is behind; their cores must stand out clearly.
    std::sort(ratios.begin(), ratios.end());
    const double core = ratios.at(ratios.size() * 3 / 4);
    EXPECT_GE(core, 4.5) << "heading text contrast " << core << " over " << ratios.size() << " pixels";
}

} // namespace
} // namespace telva

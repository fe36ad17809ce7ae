/*
 * Checks the help pages as files on disk: links and pictures must lead to files inside the
 * documentation folder, and every page must be reachable from the index. The pages are searched
 * with regular expressions, not parsed as HTML, so a link inside an HTML comment counts too.
 * HelpPages lists the pages, ReadText loads them and References yields the targets that both
 * larger tests follow.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The build has to define TELVA_DOCUMENTATION_DIR as a string literal.
const QString Documentation = QStringLiteral(TELVA_DOCUMENTATION_DIR);

QStringList HelpPages()
{
    QStringList pages;
    QDirIterator files(Documentation, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        pages.append(files.next());
    // QDirIterator promises no order; sorting makes failures appear in the same order on each
    // machine.
    pages.sort();
    return pages;
}

// A page that cannot be read gives empty text, and so no references and no anchors.
QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Every href and src value of a page, in order.
QStringList References(const QString& html)
{
    static const QRegularExpression attribute(QStringLiteral(R"re(\b(?:href|src)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    // Group 1 holds a value in double quotes, group 2 one in single quotes. For href="" both are
    // empty, and the empty string is kept so that the link test can refuse it.
    for (const QRegularExpressionMatch& match : attribute.globalMatch(html))
        found.append(match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));
    return found;
}

QSet<QString> Anchors(const QString& html)
{
    // Takes values in double quotes from any tag, so an anchor written in single quotes would not
    // be found.
    static const QRegularExpression anchor(QStringLiteral(R"re(\b(?:id|name)\s*=\s*"([^"]+)")re"),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : anchor.globalMatch(html))
        found.insert(match.captured(1));
    return found;
}

bool IsInside(const QString& path, const QString& folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty for a missing file and has links and dots resolved. The added
    // slash keeps a neighbour such as documentation2 from passing as documentation.
    return !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'));
}

TEST(HelpPages, TheIndexThatHelpContentsOpensExists)
{
    EXPECT_TRUE(QFileInfo(QDir(Documentation).filePath(QStringLiteral("help_index.htm"))).isFile());
}

// A broken link or picture in the help is only seen by the operator who needs the page.
TEST(HelpPages, EveryLinkAndPictureResolvesToAFileOfTheDocumentation)
{
    const QStringList pages = HelpPages();
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& page : pages) {
        const QString html = ReadText(page);
        for (const QString& reference : References(html)) {
            SCOPED_TRACE(qPrintable(QDir(Documentation).relativeFilePath(page) + QStringLiteral(": ") + reference));
            const QUrl url(reference);
            // The help is read offline; addresses outside it are not expected.
            ASSERT_TRUE(url.scheme().isEmpty()) << "the help refers outside its own folder";
            ASSERT_FALSE(reference.isEmpty());
            const QString pathPart = url.path();
            // A reference such as #top has no path and means the page itself. Others are relative
            // to the folder of the page, with percent escapes undone, so a%20b.htm means the file
            // "a b.htm".
            const QString target = pathPart.isEmpty()
                                       ? page
                                       : QDir::cleanPath(QFileInfo(page).dir().filePath(QUrl::fromPercentEncoding(
                                             pathPart.toUtf8())));
            ASSERT_TRUE(QFileInfo(target).isFile()) << "no such file";
            EXPECT_TRUE(IsInside(target, Documentation)) << "outside the documentation folder";
            if (url.hasFragment()) {
                const QString targetHtml = ReadText(target);
                // Anchor names are compared with regard to case.
                EXPECT_TRUE(Anchors(targetHtml).contains(url.fragment())) << "no such anchor";
            }
            if (QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif")}.contains(
                    QFileInfo(target).suffix().toLower())) {
                QImageReader picture(target);
                EXPECT_TRUE(picture.canRead()) << "picture cannot be read: " << qPrintable(picture.errorString());
            }
        }
    }
}

// A page no link leads to cannot be found from Help -> Contents.
TEST(HelpPages, EveryPageIsReachableFromTheIndex)
{
    const QString index = QFileInfo(QDir(Documentation).filePath(QStringLiteral("help_index.htm"))).canonicalFilePath();
    // Canonical paths serve as keys, so a page linked by different relative paths is visited once,
    // and pages that link to each other do not keep the loop going.
    QSet<QString> reached{index};
    QStringList toVisit{index};
    while (!toVisit.isEmpty()) {
        const QString page = toVisit.takeFirst();
        for (const QString& reference : References(ReadText(page))) {
            const QString path = QUrl(reference).path();
            // Links to pictures and to anchors of the same page are skipped. A page ending in
            // .html is not followed either, though HelpPages would list it, so it would be
            // reported as unreachable.
            if (path.isEmpty() || !path.endsWith(QLatin1String(".htm")))
                continue;
            const QString target = QFileInfo(QFileInfo(page).dir().filePath(path)).canonicalFilePath();
            if (!target.isEmpty() && !reached.contains(target)) {
                reached.insert(target);
                toVisit.append(target);
            }
        }
    }
    for (const QString& page : HelpPages())
        EXPECT_TRUE(reached.contains(QFileInfo(page).canonicalFilePath()))
            << qPrintable(QDir(Documentation).relativeFilePath(page)) << " is linked from no page";
}

} // namespace

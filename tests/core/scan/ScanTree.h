#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telva::test {

// A drive folder and an application folder in one temporary folder, with helpers that make
// real files and real archives with Info-ZIP's zip.
class ScanTree {
public:
    ScanTree() : drive_(root_.filePath(QStringLiteral("drive"))), home_(root_.filePath(QStringLiteral("home")))
    {
        QDir().mkpath(drive_);
        QDir().mkpath(home_ + QStringLiteral("/extract"));
        qputenv("TELVA_HOME", QFile::encodeName(home_));
    }
    ~ScanTree() { qunsetenv("TELVA_HOME"); }
    ScanTree(const ScanTree&) = delete;
    ScanTree& operator=(const ScanTree&) = delete;

    [[nodiscard]] const QString& Drive() const { return drive_; }
    [[nodiscard]] const QString& Home() const { return home_; }
    [[nodiscard]] QString Extract() const { return home_ + QStringLiteral("/extract"); }
    [[nodiscard]] QString Scratch() const { return root_.filePath(QStringLiteral("scratch")); }
    // The listed form of a path below the drive or the extract folder, named without regard to
    // case: the real path as the file system spells it (the given spelling where nothing is there).
    [[nodiscard]] QString OnDrive(const QString& relative) const { return RealBelow(drive_, relative); }
    [[nodiscard]] QString InExtract(const QString& relative) const { return RealBelow(Extract(), relative); }
    static QString RealBelow(const QString& folder, const QString& relative)
    {
        QString path = folder;
        for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
            QString spelled = part;
            const QStringList entries
                = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    spelled = entry;
                    break;
                }
            }
            path += u'/' + spelled;
        }
        if (relative.isEmpty() || relative.endsWith(u'/'))
            path += u'/';
        return path;
    }

    static void Write(const QString& path, const QByteArray& content = QByteArrayLiteral("x"))
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }
    void File(const QString& relative, const QByteArray& content = QByteArrayLiteral("x")) const
    {
        Write(drive_ + u'/' + relative, content);
    }

    // Makes an archive of the given files, named relative to a fresh scratch folder.
    static void Run(const QString& program, const QStringList& arguments, const QString& folder = QString())
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }
    // Zips the files (relative names, each with its own content) into archivePath.
    void Zip(const QString& archivePath, const QList<std::pair<QString, QByteArray>>& files,
             const QStringList& zipOptions = {}) const
    {
        const QString folder = Scratch() + QStringLiteral("/z") + QString::number(++zipCount_);
        QStringList names;
        for (const auto& [name, content] : files) {
            Write(folder + u'/' + name, content);
            names.append(name);
        }
        QDir().mkpath(QFileInfo(archivePath).absolutePath());
        Run(QStringLiteral("zip"), QStringList {QStringLiteral("-q")} + zipOptions + QStringList {archivePath} + names,
            folder);
    }
    void Python(const QString& script) const { Run(QStringLiteral("python3"), {QStringLiteral("-c"), script}); }

private:
    QTemporaryDir root_;
    QString drive_;
    QString home_;
    mutable int zipCount_ = 0;
};

} // namespace telva::test

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace telva::test {

// A small master disc in a temporary folder: nested folders, an empty file, a file of several
// blocks, and names a manifest must escape or that are not UTF-8. Paths are relative bytes.
class FixtureDisc {
public:
    FixtureDisc() : drive_(QFile::encodeName(root_.filePath(QStringLiteral("master"))))
    {
        QDir().mkpath(QFile::decodeName(drive_));
        Add("README.TXT", "Disc of the week\n");
        Add("empty.dat", {});
        Add("VIDEO/clip.mpg", Pattern(3 * 1024 * 1024 + 17));
        Add("deep/a/b/c.bin", "c");
        Add("caf\xe9.txt", "latin-1 name");
        Add("two\nlines.txt", "newline in the name");
        Add("back\\slash.doc", "backslash in the name");
        Add("carriage\rreturn.txt", "carriage return in the name");
        Add(" leading blank.txt", "blank");
    }
    // QTemporaryDir cannot remove a name that is not valid UTF-8; rm takes the bytes as they are.
    ~FixtureDisc() { RemoveTree(QFile::encodeName(root_.path())); }
    FixtureDisc(const FixtureDisc&) = delete;
    FixtureDisc& operator=(const FixtureDisc&) = delete;

    static void RemoveTree(const QByteArray& folder)
    {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(folder)});
    }

    [[nodiscard]] const QByteArray& Drive() const { return drive_; }
    [[nodiscard]] QByteArray Scratch(const char* name) const { return QFile::encodeName(root_.path()) + '/' + name; }

    // Writes a file by its exact bytes, making its folders.
    static void Write(const QByteArray& path, const QByteArray& content)
    {
        const qsizetype slash = path.lastIndexOf('/');
        QDir().mkpath(QFile::decodeName(path.left(slash)));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    }
    void Add(const QByteArray& relative, const QByteArray& content) { Write(drive_ + '/' + relative, content); }

    // A copy of the disc, as a replica that carries the same bytes.
    [[nodiscard]] QByteArray Copy(const char* name) const
    {
        const QByteArray copy = Scratch(name);
        EXPECT_EQ(QProcess::execute(QStringLiteral("cp"),
                                    {QStringLiteral("-a"), QFile::decodeName(drive_), QFile::decodeName(copy)}),
                  0);
        return copy;
    }

    // Bytes that are not the same in any two blocks.
    static QByteArray Pattern(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 state = 12345;
        for (char& c : bytes) {
            state = state * 1103515245U + 12345U;
            c = char(state >> 24);
        }
        return bytes;
    }

    // sha256sum's own hashes of the files in a folder, by name: with -z it writes names as they
    // are, without escapes, each line ended by a zero byte.
    static std::map<QByteArray, QByteArray> ReferenceHashes(const QByteArray& folder)
    {
        QProcess process;
        process.setWorkingDirectory(QFile::decodeName(folder));
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sha256sum -z -- *")});
        EXPECT_TRUE(process.waitForFinished(60000));
        std::map<QByteArray, QByteArray> hashes;
        for (const QByteArray& line : process.readAllStandardOutput().split('\0')) {
            if (line.size() > 66)
                hashes[line.mid(66)] = line.left(64);
        }
        return hashes;
    }

private:
    QTemporaryDir root_;
    QByteArray drive_;
};

} // namespace telva::test

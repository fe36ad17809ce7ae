#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace telva::test {

// A PE fixture of tests/data/pe as its bytes.
inline QByteArray PeFixtureBytes(const char* name)
{
    QFile file(QStringLiteral(TELVA_TEST_DATA "/pe/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// basic32.exe whose version information calls it originalFileName (at most ten characters) instead
// of "MASTER.EXE": what a renamed program or another maker's program carries. The value is padded
// with NULs, so the version block keeps its layout; the reader stops at the first NUL.
inline QByteArray ProgramCalled(const char* originalFileName)
{
    const auto utf16 = [](const QByteArray& text) {
        QByteArray bytes;
        for (const char c : text)
            bytes.append(c).append('\0');
        return bytes;
    };
    const QByteArray master = utf16("MASTER.EXE");
    QByteArray name = utf16(originalFileName);
    EXPECT_LE(name.size(), master.size()) << originalFileName;
    name.append(QByteArray(master.size() - name.size(), '\0'));
    QByteArray program = PeFixtureBytes("basic32.exe");
    EXPECT_EQ(program.count(master), 1);
    program.replace(master, name);
    return program;
}

} // namespace telva::test

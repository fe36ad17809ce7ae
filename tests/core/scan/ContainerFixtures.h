#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <utility>

namespace telva::test {

using FileList = QList<std::pair<QString, QByteArray>>;

inline QByteArray ProgramBytes()
{
    QFile file(QStringLiteral(TELVA_TEST_DATA "/pe/basic32.exe"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Containers of every kind the scan reads, made with the real tools in a temporary folder; RAR,
// which no free tool writes, as stored archives written byte by byte.
class ContainerFixtures {
public:
    [[nodiscard]] QString Path(const QString& name) const { return root_.filePath(name); }
    [[nodiscard]] QByteArray Bytes(const QString& name) const { return QFile::encodeName(Path(name)); }

    QString Write(const QString& name, const QByteArray& content) const
    {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        return path;
    }

    // A folder holding the files, for the tools to pack.
    QString Folder(const QString& name, const FileList& files) const
    {
        for (const auto& [file, content] : files)
            Write(name + u'/' + file, content);
        return Path(name);
    }

    static void Run(const QString& program, const QStringList& arguments, const QString& folder = QString())
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(120000)) << program.toStdString();
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
        ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }

    static QStringList Names(const FileList& files)
    {
        QStringList names;
        for (const auto& file : files)
            names.append(file.first);
        return names;
    }

    // kind: zip, cab, 7z, tar, tar.gz, tar.bz2, tar.xz, iso, rar4, rar5.
    QString Make(const QString& kind, const QString& name, const FileList& files) const
    {
        const QString out = Path(name);
        if (kind == u"rar4")
            return Write(name, Rar4(files));
        if (kind == u"rar5")
            return Write(name, Rar5(files));
        const QString folder = Folder(name + QStringLiteral(".in"), files);
        const QStringList names = Names(files);
        if (kind == u"zip")
            Run(QStringLiteral("zip"), QStringList {QStringLiteral("-q"), out} + names, folder);
        else if (kind == u"cab")
            Run(QStringLiteral("gcab"), QStringList {QStringLiteral("-c"), QStringLiteral("-z"), out} + names, folder);
        else if (kind == u"7z")
            Run(QStringLiteral("7z"),
                QStringList {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-y"), out} + names, folder);
        else if (kind.startsWith(u"tar"))
            Run(QStringLiteral("tar"),
                QStringList {kind == u"tar.gz"        ? QStringLiteral("-czf")
                                 : kind == u"tar.bz2" ? QStringLiteral("-cjf")
                                 : kind == u"tar.xz"  ? QStringLiteral("-cJf")
                                                      : QStringLiteral("-cf"),
                             out}
                    + names,
                folder);
        else if (kind == u"iso")
            Iso(folder, out, {QStringLiteral("-J"), QStringLiteral("-R")}, QStringLiteral("FIXTURE"));
        else
            ADD_FAILURE() << "no such kind " << kind.toStdString();
        return out;
    }

    static void Iso(const QString& folder, const QString& out, const QStringList& options, const QString& label)
    {
        Run(QStringLiteral("xorriso"),
            QStringList {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet")} + options
                + QStringList {QStringLiteral("-V"), label, QStringLiteral("-o"), out, folder});
    }

    // A program with the archive appended, as a self-extractor is.
    QString SelfExtractor(const QString& name, const QString& archive) const
    {
        QFile file(archive);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Write(name, ProgramBytes() + file.readAll());
    }

    static quint32 Crc32(const QByteArray& data)
    {
        quint32 crc = 0xFFFFFFFFU;
        for (const char byte : data) {
            crc ^= static_cast<unsigned char>(byte);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320U ^ (crc >> 1) : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFU;
    }
    static QByteArray Le(quint64 value, int bytes)
    {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        return out;
    }
    static QByteArray Vint(quint64 value)
    {
        QByteArray out;
        do {
            const char low = static_cast<char>(value & 0x7F);
            value >>= 7;
            out.append(static_cast<char>(low | (value != 0 ? 0x80 : 0)));
        } while (value != 0);
        return out;
    }

    // RAR 4 with the stored method: marker, main header, one file header and its data per file, end.
    static QByteArray Rar4(const FileList& files)
    {
        QByteArray out("Rar!\x1A\x07\x00", 7);
        const auto block = [&out](const QByteArray& body) { out += Le(Crc32(body) & 0xFFFF, 2) + body; };
        block(QByteArray("\x73", 1) + Le(0, 2) + Le(13, 2) + Le(0, 6));
        for (const auto& [name, data] : files) {
            QByteArray stored = name.toUtf8();
            stored.replace('/', '\\');
            block(QByteArray("\x74", 1) + Le(0x8000, 2) + Le(32 + stored.size(), 2) + Le(data.size(), 4)
                  + Le(data.size(), 4) + Le(2, 1) + Le(Crc32(data), 4) + Le(0x5A210000, 4) + Le(20, 1) + Le(0x30, 1)
                  + Le(stored.size(), 2) + Le(0x20, 4) + stored);
            out += data;
        }
        out += QByteArray("\xC4\x3D\x7B\x00\x40\x07\x00", 7);
        return out;
    }

    // RAR 5 with the stored method.
    static QByteArray Rar5(const FileList& files)
    {
        QByteArray out("Rar!\x1A\x07\x01\x00", 8);
        const auto header = [&out](const QByteArray& body) {
            const QByteArray sized = Vint(static_cast<quint64>(body.size())) + body;
            out += Le(Crc32(sized), 4) + sized;
        };
        header(Vint(1) + Vint(0) + Vint(0));
        for (const auto& [name, data] : files) {
            const QByteArray utf8 = name.toUtf8();
            header(Vint(2) + Vint(0x0002) + Vint(quint64(data.size())) + Vint(0x0004) + Vint(quint64(data.size()))
                   + Vint(0x20) + Le(Crc32(data), 4) + Vint(0) + Vint(0) + Vint(quint64(utf8.size())) + utf8);
            out += data;
        }
        header(Vint(5) + Vint(0) + Vint(0));
        return out;
    }

    // A compound file whose root storage has the given class id: enough of one for its signature.
    static QByteArray CompoundFile(const QByteArray& classId)
    {
        QByteArray file(1024, '\0');
        file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        file.replace(0x18, 6, QByteArray(Le(0x3E, 2) + Le(3, 2) + QByteArray("\xFE\xFF", 2)));
        file.replace(0x1E, 4, QByteArray(Le(9, 2) + Le(6, 2)));
        file.replace(0x30, 4, Le(0, 4)); // the directory is sector 0, right after the header
        const QByteArray root = QByteArray("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0\0\0", 22);
        file.replace(512, root.size(), root);
        file[512 + 0x40] = 22;
        file[512 + 0x42] = 5;
        file.replace(512 + 0x50, 16, classId);
        return file;
    }

    // Volume descriptors of a UDF file system and no ISO 9660 one.
    static QByteArray UdfOnlyImage()
    {
        QByteArray image(0xA000, '\0');
        image.replace(0x8001, 5, "BEA01");
        image.replace(0x8801, 5, "NSR02");
        image.replace(0x9001, 5, "TEA01");
        return image;
    }

    // A program inside each kind of container the scan expands, as the files of a disc's folder.
    struct Packed {
        QString Container; // relative to the disc folder; the innermost container is its last part
        QString Member; // the program's path inside it
    };
    // Writes into `disc` a Cabinet, a 7-Zip, a RAR, a RAR 5, a tar.gz, a tar.xz and an ISO 9660
    // image each holding a program, a self-extractor carrying a 7-Zip, and a ZIP holding a
    // 7-Zip holding a tar.gz; gives where each program lies (the nested one by the chain of
    // containers). Made with the real tools.
    QList<Packed> ContainerDisc(const QString& disc) const
    {
        const QByteArray program = ProgramBytes();
        const auto pack = [&](const QString& kind, const QString& container, const QString& member) {
            const QString made = Make(kind, QStringLiteral("made/") + container, {{member, program}});
            QDir().mkpath(QFileInfo(disc + u'/' + container).absolutePath());
            EXPECT_TRUE(QFile::copy(made, disc + u'/' + container)) << container.toStdString();
            return Packed {container, member};
        };
        QList<Packed> packed {
            pack(QStringLiteral("cab"), QStringLiteral("SETUP1.CAB"), QStringLiteral("CABAPP.EXE")),
            pack(QStringLiteral("7z"), QStringLiteral("tools/TOOLS.7Z"), QStringLiteral("bin/SEVENAPP.EXE")),
            pack(QStringLiteral("rar4"), QStringLiteral("DATA.RAR"), QStringLiteral("RARAPP.EXE")),
            pack(QStringLiteral("rar5"), QStringLiteral("DATA5.RAR"), QStringLiteral("RAR5APP.EXE")),
            pack(QStringLiteral("tar.gz"), QStringLiteral("src/SOURCE.TAR.GZ"), QStringLiteral("GZAPP.EXE")),
            pack(QStringLiteral("tar.xz"), QStringLiteral("src/SOURCE.TAR.XZ"), QStringLiteral("XZAPP.EXE")),
            pack(QStringLiteral("iso"), QStringLiteral("IMAGE.ISO"), QStringLiteral("ISOAPP.EXE")),
        };
        const QString inner
            = Make(QStringLiteral("7z"), QStringLiteral("made/SFX.7Z"), {{QStringLiteral("SFXAPP.EXE"), program}});
        EXPECT_TRUE(QFile::copy(SelfExtractor(QStringLiteral("made/INSTALL.EXE"), inner),
                                disc + QStringLiteral("/INSTALL.EXE")));
        packed.append({QStringLiteral("INSTALL.EXE"), QStringLiteral("SFXAPP.EXE")});
        // Nested: ZIP > 7-Zip > tar.gz.
        QFile tar(Make(QStringLiteral("tar.gz"), QStringLiteral("made/DEEP.TGZ"),
                       {{QStringLiteral("DEEPAPP.EXE"), program}}));
        EXPECT_TRUE(tar.open(QIODevice::ReadOnly));
        QFile seven(Make(QStringLiteral("7z"), QStringLiteral("made/MIDDLE.7Z"),
                         {{QStringLiteral("DEEP.TGZ"), tar.readAll()}}));
        EXPECT_TRUE(seven.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QFile::copy(Make(QStringLiteral("zip"), QStringLiteral("made/OUTER.ZIP"),
                                     {{QStringLiteral("MIDDLE.7Z"), seven.readAll()}}),
                                disc + QStringLiteral("/OUTER.ZIP")));
        packed.append({QStringLiteral("OUTER.ZIP/MIDDLE.7Z/DEEP.TGZ"), QStringLiteral("DEEPAPP.EXE")});
        return packed;
    }

private:
    QTemporaryDir root_;
};

} // namespace telva::test

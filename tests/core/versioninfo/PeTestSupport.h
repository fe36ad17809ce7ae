/*
 * Shared helpers for the version-information tests: they locate and load fixtures and give
 * GoogleTest readable output for failed comparisons.
 */
#pragma once

#include "licence/VersionInfo.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace telva {

inline void PrintTo(const VersionInfoFields& fields, std::ostream* out)
{
    *out << "{Translation=" << fields.TranslationKey.toStdString();
    for (const VersionInfoField& field : VersionInfoFieldTable())
        *out << ", " << QString(field.Name).toStdString() << "=\"" << (fields.*field.Member).toStdString() << '"';
    *out << '}';
}

namespace test {

inline QString PeFixture(const QString& name)
{
    return QStringLiteral(TELVA_TEST_DATA "/pe/") + name;
}

// ASSERT needs a void function, so a missing fixture is recorded as a non-fatal failure and the
// caller goes on with an empty array.
inline QByteArray PeFixtureBytes(const QString& name)
{
    QFile file(PeFixture(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture missing: " << name.toStdString();
    return file.readAll();
}

} // namespace test
} // namespace telva

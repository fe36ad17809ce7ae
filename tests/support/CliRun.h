#pragma once

// telva-cli as its own process, and the check of its JSON against schema/telva-cli.schema.json
// with the packaged validator (python3-jsonschema).

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace telva::test {

struct CliResult {
    int Status = -1; // -1: did not end normally within the time
    QByteArray Out;
    QString Err;
    QJsonObject Json; // standard output read as one JSON object (empty when it is none)
};

CliResult RunCli(const QStringList& arguments,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// The same for a given program: a copy of telva-cli elsewhere, for one.
CliResult RunProgram(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Empty when every line of output is valid against the schema; otherwise the validator's words.
QString SchemaErrors(const QByteArray& output);

} // namespace telva::test

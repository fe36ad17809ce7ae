#pragma once

#include <QStringList>

namespace telva::cli {

// Each command takes the arguments after its own name and gives the exit code.
int RunDbCommand(const QStringList& arguments);
int RunScanCommand(const QStringList& arguments);
int RunVersionInfoCommand(const QStringList& arguments);
int RunVerifyCommand(const QStringList& arguments);

} // namespace telva::cli

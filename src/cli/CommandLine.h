#pragma once

#include "report/JsonWriter.h"
#include "shell/FileHelpers.h"
#include "shell/Services.h"

#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace telva::cli {

// What a command could not do: the system's own message where there is one, the path or
// value concerned and the reason, and the exit status it ends with.
struct Failure {
    int Status = 0;
    QString Message;
    QString Path;
    QString Reason;
};

// Writes the failure on standard error as "<command>: <message>" and "<command>: <path>:
// <reason>", and gives its status.
int Report(const QString& command, const Failure& failure);
// The --json form of a failure, written into an output object: "error": {message, path, reason}.
void AddError(const Failure& failure, QJsonObject& out);
void AddError(const Failure& failure, JsonMembers& out);
// A failure before any result: the error object alone on standard output, plus standard error.
int ReportJson(const QString& command, const Failure& failure);
// The output of --json: one compact object on one line, keys in a fixed order.
void PrintJson(QJsonObject out);
// The same written member by member as it is made; the failure (status 74) when standard
// output took less than the whole document.
std::optional<Failure> PrintJson(JsonMembers out);
// The same for an object of its own, without the schema member.
std::optional<Failure> PrintJsonObject(const JsonMembers& out);
// Whatever write puts into the stream, on standard output; the failure (status 74) when
// standard output took less than all of it.
std::optional<Failure> PrintOutput(const std::function<void(OutputStream&)>& write);

// An option or value the command does not take: named on standard error with the way to help, 64.
int UsageError(const QString& command, const QString& error, bool json);

// Parses a command's arguments (without its name) with the --help option added. Gives the
// exit status when the command is done already: its help printed (0) or a usage error (64).
std::optional<int> ParseCommand(QCommandLineParser& parser, const QString& command, const QStringList& arguments,
                                const QString& synopsis);

// The help of one command: its synopsis, the options as Qt describes them and the exit statuses.
QString HelpText(const QCommandLineParser& parser, const QString& synopsis);

// An installed program folder is read-only: without TELVA_HOME the command line then uses the
// launcher's application folder, ${XDG_DATA_HOME:-~/.local/share}/telva, creating it.
void UseWritableApplicationFolder();


// The strerror text of an errno value, the same whatever the process locale.
QString ErrorText(int errorNumber);

// Messages of the core go to a list instead of a window; a request to end the process is
// remembered, so the command can end with its own status after saying what failed.
class CommandLineServices final : public MessageService, public DesktopService {
public:
    CommandLineServices();
    ~CommandLineServices() override;
    CommandLineServices(const CommandLineServices&) = delete;
    CommandLineServices& operator=(const CommandLineServices&) = delete;

    MessageAnswer Show(const Message& message) override;
    bool OpenUrl(const QUrl&) override { return false; }
    bool StartProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString AskOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString AskFolderName(const QString&, const QString&) override { return {}; }
    void EndProcess(int exitCode) override { endRequested_ = exitCode; }

    // The last message shown since the last call, and whether the core asked to end.
    QString TakeMessage();
    [[nodiscard]] bool EndRequested() const { return endRequested_.has_value(); }

private:
    QStringList messages_;
    std::optional<int> endRequested_;
};

CommandLineServices& Services();

} // namespace telva::cli

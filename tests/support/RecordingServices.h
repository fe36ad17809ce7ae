/*
 * Stands in for message boxes and desktop actions, so that code under test runs without an
 * operator. Each object installs itself as the service in its constructor and takes itself out in
 * its destructor. A test queues answers first, lets the program run, and then reads back what was
 * shown, asked, opened or started.
 */
#pragma once

#include "shell/Services.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <deque>

namespace telva::test {

// Answers message boxes from a queue (Ok, or No for questions, when it runs dry) and
// records every message shown.
class RecordingMessages final : public MessageService {
public:
    RecordingMessages() { InstallMessageService(this); }
    ~RecordingMessages() override { InstallMessageService(nullptr); }
    // The service is installed by address, so a copy would record apart from it, and the copy's
    // end would uninstall it.
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    void SetNextAnswers(std::initializer_list<MessageAnswer> answers) { answers_.insert(answers_.end(), answers); }
    MessageAnswer Show(const Message& message) override;

    [[nodiscard]] const QList<Message>& Shown() const { return shown_; }
    [[nodiscard]] QStringList Texts() const;
    [[nodiscard]] QString LastText() const { return shown_.isEmpty() ? QString() : shown_.last().text; }
    // Forgets the messages only; answers not yet used stay in the queue.
    void Clear() { shown_.clear(); }

private:
    std::deque<MessageAnswer> answers_;
    QList<Message> shown_;
};

// StartProgram fills this by position, so the order of the members must match its arguments: two
// exchanged strings would still compile.
struct StartedProgram {
    QString program;
    QStringList arguments;
    QString workingFolder;
};

// Records what would have been opened, started or ended.
class RecordingDesktop final : public DesktopService {
public:
    RecordingDesktop() { InstallDesktopService(this); }
    ~RecordingDesktop() override { InstallDesktopService(nullptr); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    bool OpenUrl(const QUrl& url) override
    {
        // Recorded whatever the result, so an attempt that fails through openSucceeds is in
        // Opened() too.
        opened_.append(url);
        return openSucceeds;
    }
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override
    {
        started_.append({program, arguments, workingFolder});
        return startSucceeds;
    }
    QString AskOpenFileName(const QString&, const QString&, const QString&) override
    {
        return nextFileNames_.isEmpty() ? QString() : nextFileNames_.takeFirst();
    }
    QString AskFolderName(const QString& title, const QString&) override
    {
        folderTitles_.append(title);
        return nextFolders_.isEmpty() ? QString() : nextFolders_.takeFirst();
    }
    QString AskDriveName(const QString& title, const QString&, const QString& imageFilter) override
    {
        // A drive dialog draws on the same queue and title list as a folder dialog. With /a and /b
        // queued, a drive dialog followed by a folder dialog gives /a, then /b, and leaves two
        // titles but one filter.
        imageFilters_.append(imageFilter);
        return AskFolderName(title, {});
    }
    // Returns to the caller, unlike a real end of the process, so the code after the call still
    // runs.
    void EndProcess(int exitCode) override { exitCodes_.append(exitCode); }

    void SetNextFileName(const QString& name) { nextFileNames_.append(name); }
    // The answers of the next folder dialogs, in turn; without one the dialog is cancelled.
    void SetNextFolder(const QString& folder) { nextFolders_.append(folder); }
    [[nodiscard]] const QStringList& FolderDialogTitles() const { return folderTitles_; }
    // The image filters the drive dialogs offered.
    [[nodiscard]] const QStringList& DriveDialogFilters() const { return imageFilters_; }
    [[nodiscard]] const QList<QUrl>& Opened() const { return opened_; }
    [[nodiscard]] const QList<StartedProgram>& Started() const { return started_; }
    [[nodiscard]] const QList<int>& ExitCodes() const { return exitCodes_; }
    [[nodiscard]] bool Ended() const { return !exitCodes_.isEmpty(); }

    // These hold for every later call until the test changes them; they are not used up as the
    // queued names are.
    bool openSucceeds = true;
    bool startSucceeds = true;

private:
    QList<QUrl> opened_;
    QList<StartedProgram> started_;
    QStringList nextFileNames_;
    QStringList nextFolders_;
    QStringList folderTitles_;
    QStringList imageFilters_;
    QList<int> exitCodes_;
};

} // namespace telva::test

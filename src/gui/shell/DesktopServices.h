#pragma once

#include "shell/Services.h"

namespace telva {

// The real message boxes of the program.
class WidgetMessageService final : public MessageService {
public:
    MessageAnswer Show(const Message& message) override;
};

// The real desktop: associated programs, detached processes, the file dialog, exit.
class SystemDesktopService final : public DesktopService {
public:
    bool OpenUrl(const QUrl& url) override;
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    QString AskOpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString AskFolderName(const QString& title, const QString& folder) override;
    QString AskDriveName(const QString& title, const QString& folder, const QString& imageFilter) override;
    void EndProcess(int exitCode) override;
};

} // namespace telva

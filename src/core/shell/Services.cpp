/*
 * Holds the message and desktop services in force as two pointers, which start at built-in
 * defaults and can be swapped while the program runs. ShowMessage packs its arguments into a
 * Message and passes it to the current service; the default one prints the text and answers at
 * once through DefaultAnswer, so no caller waits for an operator.
 */
#include "shell/Services.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace telva {
namespace {

class StandardErrorMessages final : public MessageService {
public:
    MessageAnswer Show(const Message& message) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
        return DefaultAnswer(message.buttons);
    }
};

class InertDesktop final : public DesktopService {
public:
    bool OpenUrl(const QUrl&) override { return false; }
    bool StartProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString AskOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString AskFolderName(const QString&, const QString&) override { return {}; }
    // Unlike its neighbours this one acts: std::exit does not return to the caller.
    void EndProcess(int exitCode) override { std::exit(exitCode); }
};

StandardErrorMessages defaultMessages;
InertDesktop defaultDesktop;
MessageService* currentMessages = &defaultMessages;
DesktopService* currentDesktop = &defaultDesktop;

} // namespace

MessageAnswer DefaultAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

MessageService& Messages() { return *currentMessages; }
DesktopService& Desktop() { return *currentDesktop; }

void InstallMessageService(MessageService* service)
{
    // The pointer is kept without taking ownership, so the service must outlive its use;
    // installing null brings the default back.
    currentMessages = service != nullptr ? service : &defaultMessages;
}

void InstallDesktopService(DesktopService* service)
{
    currentDesktop = service != nullptr ? service : &defaultDesktop;
}

MessageAnswer ShowMessage(const QString& text, MessageIcon icon, MessageButtons buttons, const QString& title)
{
    return Messages().Show(Message{text, title, icon, buttons});
}

} // namespace telva

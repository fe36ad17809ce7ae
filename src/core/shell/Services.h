#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace telva {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The answer when nobody can be asked (no screen, or a test that set none): the cautious one.
MessageAnswer DefaultAnswer(MessageButtons buttons);

struct Message {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// Everything that would block a test or leave the process goes through these two
// interfaces; the program installs the real ones, tests install recording ones.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer Show(const Message& message) = 0;
};

class DesktopService {
public:
    virtual ~DesktopService() = default;
    // Opens a document, folder or web address with the program associated with it.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Starts a program with an argument list, never through a shell.
    virtual bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
    // The file-open dialog; an empty text when the operator cancels.
    virtual QString AskOpenFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    // The folder dialog; an empty text when the operator cancels.
    virtual QString AskFolderName(const QString& title, const QString& folder) = 0;
    // The drive dialog: a folder, or a disc image file the filter names; an empty text when the
    // operator cancels. A desktop without the image choice asks for a folder.
    virtual QString AskDriveName(const QString& title, const QString& folder, const QString& /*imageFilter*/)
    {
        return AskFolderName(title, folder);
    }
    // Ends the process. A recording implementation returns, so callers return right after it.
    virtual void EndProcess(int exitCode) = 0;
};

// The services in force. Until the program or a test installs its own, messages go to
// standard error with the default answer and the desktop does nothing.
MessageService& Messages();
DesktopService& Desktop();
void InstallMessageService(MessageService* service);
void InstallDesktopService(DesktopService* service);

// Shorthand for the common case of one button and an icon.
MessageAnswer ShowMessage(const QString& text, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok,
                          const QString& title = QString());

} // namespace telva

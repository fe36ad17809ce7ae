#include "shell/SingleInstance.h"

#include "shell/AppPaths.h"
#include "shell/Screens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QWidget>

namespace telva {
namespace {

const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");
constexpr int kConnectTimeoutMs = 1000;

QString UserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

// The display the windows go to: a Wayland display, else the X display, else the login
// session (a text console has neither display).
QString DisplayName()
{
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = qEnvironmentVariable("DISPLAY");
    if (name.isEmpty())
        name = qEnvironmentVariable("XDG_SESSION_ID");
    return name;
}

void RaiseCurrentWindow()
{
    QWidget* window = CurrentWindow();
    if (window == nullptr)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), raise_(RaiseCurrentWindow) {}

SingleInstance::~SingleInstance()
{
    if (server_ != nullptr)
        server_->close();
}

QString SingleInstance::Key()
{
    return KeyFor(UserName(), DisplayName(), ApplicationFolder());
}

QString SingleInstance::KeyFor(const QString& user, const QString& display, const QString& applicationFolder)
{
    // Socket names become file names; keep only what every platform accepts. The display
    // and the folder can be long and hold anything, so they go in as a digest.
    QString name = user;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QByteArray where = display.toUtf8() + '\0' + QDir::cleanPath(applicationFolder).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("telva-") + (name.isEmpty() ? QStringLiteral("user") : name.left(32)) + QLatin1Char('-')
        + QString::fromLatin1(digest);
}

bool SingleInstance::Claim()
{
    const QString key = Key();
    // Two starts at the same moment must not both decide to be the first.
    QLockFile lock(QDir(QDir::tempPath()).filePath(key + QStringLiteral(".lock")));
    lock.lock();

    QLocalSocket probe;
    probe.connectToServer(key);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
        probe.write(kRaiseRequest);
        probe.waitForBytesWritten(kConnectTimeoutMs);
        probe.disconnectFromServer();
        if (probe.state() != QLocalSocket::UnconnectedState)
            probe.waitForDisconnected(kConnectTimeoutMs);
        return false;
    }

    // Nobody answered: whatever socket file is left belongs to an instance that has gone.
    QLocalServer::removeServer(key);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (server->listen(key)) {
        server_ = server;
        connect(server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    } else {
        delete server;
    }
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readRequest = [this, socket] {
            if (socket->readAll().contains(kRaiseRequest.trimmed()) && raise_)
                raise_();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        if (socket->bytesAvailable() > 0)
            readRequest();
    }
}

} // namespace telva

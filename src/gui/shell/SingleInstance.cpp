#include "shell/SingleInstance.h"

#include "shell/Screens.h"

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
    // Socket names become file names; keep only what every platform accepts.
    QString user = UserName();
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("telva-") + (user.isEmpty() ? QStringLiteral("user") : user);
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

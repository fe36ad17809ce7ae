#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;

namespace telva {

// One running TELVA per user, display and installation (application folder). The first start
// listens on a local socket named after the three; a later start finds it there, asks it to
// bring its window to the front and ends. A start on another display, or of another
// installation, runs its own instance.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first: it now listens for later starts. False when
    // another instance runs; it has been asked to come to the front.
    bool Claim();

    // What the first instance does when a later start asks (default: raise CurrentWindow()).
    void SetRaiseHandler(std::function<void()> handler) { raise_ = std::move(handler); }

    // The socket's name for the current user, display and application folder.
    static QString Key();
    static QString KeyFor(const QString& user, const QString& display, const QString& applicationFolder);

private:
    void OnNewConnection();

    QPointer<QLocalServer> server_;
    std::function<void()> raise_;
};

} // namespace telva

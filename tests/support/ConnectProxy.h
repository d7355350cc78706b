#pragma once

#include <QStringList>
#include <QTcpServer>

namespace nuvora::test {

// An HTTP proxy on 127.0.0.1 that tunnels every CONNECT, whatever host it names, to one
// port on this computer: a browser engine told to use it reaches the test's server for
// any host name, and nothing else. Anything but CONNECT is refused.
class ConnectProxy : public QTcpServer {
    Q_OBJECT
public:
    explicit ConnectProxy(quint16 targetPort, QObject *parent = nullptr);

    quint16 port() const { return serverPort(); }
    // The "host:port" of every tunnel asked for, in order.
    QStringList tunnels() const { return m_tunnels; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    class Tunnel;

    quint16 m_targetPort;
    QStringList m_tunnels;
};

} // namespace nuvora::test

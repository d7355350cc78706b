#include "support/ConnectProxy.h"

#include <QTcpSocket>

#include <utility>

namespace nuvora::test {

// One client: its CONNECT request, then the bytes both ways until either side closes.
class ConnectProxy::Tunnel : public QObject {
public:
    Tunnel(ConnectProxy *proxy, qintptr descriptor) : QObject(proxy), m_proxy(proxy)
    {
        m_client.setSocketDescriptor(descriptor);
        connect(&m_client, &QTcpSocket::readyRead, this, &Tunnel::fromClient);
        connect(&m_client, &QTcpSocket::disconnected, this, &Tunnel::end);
        connect(&m_upstream, &QTcpSocket::connected, this, &Tunnel::opened);
        connect(&m_upstream, &QTcpSocket::readyRead, this, [this] { m_client.write(m_upstream.readAll()); });
        connect(&m_upstream, &QTcpSocket::disconnected, this, &Tunnel::end);
        connect(&m_upstream, &QTcpSocket::errorOccurred, this, &Tunnel::end);
    }

    // A socket still open when it is destroyed says it disconnected: by then the
    // tunnel's other socket may be gone, so the tunnel stops listening first.
    ~Tunnel() override
    {
        m_client.disconnect(this);
        m_upstream.disconnect(this);
    }

private:
    void fromClient()
    {
        if (m_upstream.state() == QAbstractSocket::ConnectedState) {
            m_upstream.write(m_client.readAll());
            return;
        }
        m_head += m_client.readAll();
        const qsizetype headEnd = m_head.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_head.size() > 8192)
                end();
            return;
        }
        const QList<QByteArray> request = m_head.first(m_head.indexOf("\r\n")).split(' ');
        if (request.size() != 3 || request.at(0) != "CONNECT") {
            m_client.write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_client.disconnectFromHost();
            return;
        }
        m_proxy->m_tunnels.append(QString::fromLatin1(request.at(1)));
        m_head.remove(0, headEnd + 4); // what the client sent ahead goes through once open
        m_upstream.connectToHost(QHostAddress::LocalHost, m_proxy->m_targetPort);
    }

    void opened()
    {
        m_client.write("HTTP/1.1 200 Connection established\r\n\r\n");
        m_upstream.write(std::exchange(m_head, {}));
    }

    void end()
    {
        m_client.disconnectFromHost();
        m_upstream.disconnectFromHost();
        deleteLater();
    }

    ConnectProxy *m_proxy;
    QTcpSocket m_client;
    QTcpSocket m_upstream;
    QByteArray m_head;
};

ConnectProxy::ConnectProxy(quint16 targetPort, QObject *parent) : QTcpServer(parent), m_targetPort(targetPort)
{
    listen(QHostAddress::LocalHost, 0);
}

void ConnectProxy::incomingConnection(qintptr socketDescriptor)
{
    new Tunnel(this, socketDescriptor);
}

} // namespace nuvora::test

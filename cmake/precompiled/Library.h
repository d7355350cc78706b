// The precompiled header of our libraries and programs: the standard library and Qt
// headers that many of our files include, parsed once per target rather than once per
// file. Each Qt module's part is taken only where the target can see that module, so
// a target precompiles no more than it may include. Our own headers stay out, so
// editing one of them rebuilds no precompiled header.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#if __has_include(<QNetworkReply>)
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#endif

#if __has_include(<qcorotask.h>)
#include <qcorotask.h>
#endif

#if __has_include(<QDBusConnection>)
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#if __has_include(<QWidget>)
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#endif

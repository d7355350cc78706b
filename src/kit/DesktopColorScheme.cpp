/*
 * Decides whether the desktop is light or dark from what GTK is configured with. read() fills a
 * GtkSettings from the first settings.ini that yields a value, lays the theme name published on
 * the X server over it, and leaves the decision to of(). Fetching and parsing are kept apart:
 * fromSettingsIni() and themeNameFromXSettings() work on plain bytes, the latter through
 * XSettingsReader, which carries the position and byte order. No result is kept, so a later call
 * sees changed settings.
 */
#include "kit/DesktopColorScheme.h"

#include "kit/X11Display.h"

#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace nuvora::DesktopColorScheme {

namespace {

// The XSETTINGS manager's settings on the application's display, raw.
QByteArray xSettingsProperty()
{
    using namespace X11Display;
    xcb_connection_t *display = connection();
    if (!display)
        return {};
    // The settings are a property on the window that owns the manager's selection for this screen;
    // without an owner there is nothing to read.
    const xcb_window_t manager = screenSelectionOwner(display, "_XSETTINGS_S");
    const xcb_atom_t settings = atom(display, "_XSETTINGS_SETTINGS", true);
    if (manager == XCB_WINDOW_NONE || settings == XCB_ATOM_NONE)
        return {};
    // Settings blocks are a few kilobytes; 64 KiB bounds a broken one.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        display, xcb_get_property(display, 0, manager, settings, settings, 0, 16384), nullptr));
    // Format 8 is a plain run of bytes. A property that does not exist is answered with format 0,
    // so it ends here too.
    if (!reply || reply->format != 8)
        return {};
    // Copies the bytes, so that they outlive the reply.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Three answers: " TRUE " gives true, "0" gives false, and a word such as "yes" gives none, so an
// unreadable switch counts as unset.
std::optional<bool> truth(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == u"1"_s || v == u"true"_s)
        return true;
    if (v == u"0"_s || v == u"false"_s)
        return false;
    return std::nullopt;
}

// Reads the XSETTINGS block, bounds-checked at every step.
class XSettingsReader {
public:
    // Keeps a reference, not a copy: the array must outlive the reader.
    explicit XSettingsReader(const QByteArray &data) : m_data(data) {}

    bool skip(qsizetype bytes)
    {
        // Compares with the bytes left instead of adding to m_at, so a huge request cannot
        // overflow. A read that fails moves nothing and leaves its output untouched.
        if (bytes < 0 || m_data.size() - m_at < bytes)
            return false;
        m_at += bytes;
        return true;
    }
    bool byte(quint8 &value)
    {
        if (m_data.size() - m_at < 1)
            return false;
        value = quint8(m_data.at(m_at++));
        return true;
    }
    bool card16(quint16 &value)
    {
        if (m_data.size() - m_at < 2)
            return false;
        const auto *p = m_data.constData() + m_at;
        value = m_bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
        m_at += 2;
        return true;
    }
    bool card32(quint32 &value)
    {
        if (m_data.size() - m_at < 4)
            return false;
        const auto *p = m_data.constData() + m_at;
        value = m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
        m_at += 4;
        return true;
    }
    // `length` bytes, then the padding to a multiple of four.
    bool text(quint32 length, QByteArray &value)
    {
        // Rounds up to a multiple of four: 13 takes 16 bytes, 12 takes 12. The length is widened
        // first, so with a 64-bit qsizetype one near quint32's maximum does not wrap round to 0.
        const qsizetype padded = (qsizetype(length) + 3) & ~qsizetype(3);
        if (m_data.size() - m_at < padded)
            return false;
        value = m_data.mid(m_at, length);
        m_at += padded;
        return true;
    }
    // Call before the first card16() or card32(); byte() and text() do not depend on it.
    void setBigEndian(bool big) { m_bigEndian = big; }

private:
    const QByteArray &m_data;
    qsizetype m_at = 0;
    bool m_bigEndian = false;
};

} // namespace

std::optional<ColorScheme> of(const GtkSettings &settings)
{
    // The switch wins over the name: with it on, even a theme named "Light" gives dark.
    if (settings.preferDark.value_or(false))
        return ColorScheme::dark;
    // An empty name counts as unset. The name also outweighs a switch that is off: "Adwaita-dark"
    // stays dark.
    if (settings.themeName && !settings.themeName->isEmpty())
        return settings.themeName->contains(u"dark"_s, Qt::CaseInsensitive) ? ColorScheme::dark : ColorScheme::light;
    // Only an explicit false can get here, as true returned above.
    if (settings.preferDark)
        return ColorScheme::light;
    return std::nullopt;
}

GtkSettings fromSettingsIni(const QByteArray &ini)
{
    GtkSettings found;
    bool inSettings = false;
    for (const QByteArray &raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other group header ends the reading until [Settings] comes again; the comparison
            // is exact, case included.
            inSettings = line == u"[Settings]"_s;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSettings || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        // Strips one pair of quotes. The size check keeps a lone quote, which both starts and ends
        // the value, from counting as a pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // When a key is repeated the last one counts, even if truth() cannot read it and so unsets
        // the switch.
        if (key == u"gtk-theme-name"_s)
            found.themeName = value;
        else if (key == u"gtk-application-prefer-dark-theme"_s)
            found.preferDark = truth(value);
    }
    return found;
}

std::optional<QString> themeNameFromXSettings(const QByteArray &property)
{
    // The byte order is read from the first byte below, so there must be one.
    if (property.isEmpty())
        return std::nullopt;
    XSettingsReader reader(property);
    reader.setBigEndian(property.at(0) == 1); // MSBFirst
    quint32 serial = 0;
    quint32 count = 0;
    // The 12-byte header: the byte order with three unused bytes, a serial read only to get past
    // it, and the number of settings.
    if (!reader.skip(4) || !reader.card32(serial) || !reader.card32(count))
        return std::nullopt;
    // The count comes from the data, but a false one does no harm: the first read past the end
    // returns.
    for (quint32 i = 0; i < count; ++i) {
        quint8 type = 0;
        quint16 nameLength = 0;
        QByteArray name;
        quint32 changed = 0;
        // The type, one unused byte, the name's length, the name padded to four bytes
        // and the serial of its last change; then the value.
        if (!reader.byte(type) || !reader.skip(1) || !reader.card16(nameLength) || !reader.text(nameLength, name)
            || !reader.card32(changed))
            return std::nullopt;
        // Values that are not wanted must still be read to their exact size, since the next
        // setting starts right after.
        switch (type) {
        case 0: { // integer
            quint32 value = 0;
            if (!reader.card32(value))
                return std::nullopt;
            break;
        }
        case 1: { // string
            quint32 length = 0;
            QByteArray value;
            if (!reader.card32(length) || !reader.text(length, value))
                return std::nullopt;
            // The first match ends the search; what follows it is not checked.
            if (name == "Net/ThemeName")
                return QString::fromUtf8(value);
            break;
        }
        case 2: // colour: four 16-bit channels
            if (!reader.skip(8))
                return std::nullopt;
            break;
        // The size of an unknown type's value is unknown, so the next setting cannot be found.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<ColorScheme> read()
{
    GtkSettings settings;
    // The user's file first, then the system's; the first that says something counts.
    for (const QString &path :
         QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, u"gtk-3.0/settings.ini"_s)) {
        QFile file(path);
        // Files over 1 MiB are passed over like unreadable ones.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
            continue;
        // Replaces both values at once, so one file's theme name is never combined with another's
        // switch.
        settings = fromSettingsIni(file.readAll());
        if (settings.themeName || settings.preferDark)
            break;
    }
    // A running XSETTINGS manager is what GTK applications follow for the theme.
    if (const std::optional<QString> theme = themeNameFromXSettings(xSettingsProperty()))
        settings.themeName = theme;
    // The manager replaces only the name: a prefer-dark switch from the file still gives dark
    // under a published "Adwaita".
    return of(settings);
}

} // namespace nuvora::DesktopColorScheme

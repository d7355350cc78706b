// The desktop's own light or dark setting where no portal says: the theme an
// XSETTINGS manager publishes, GTK's settings.ini, and the order the look takes them.
#include "kit/DesktopColorScheme.h"
#include "kit/SystemLook.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPalette>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

// An _XSETTINGS_SETTINGS block as managers write it.
class XSettingsBlock {
public:
    // The flag sets both the first byte of the block and the order of each number in it, so one
    // builder yields either layout.
    explicit XSettingsBlock(bool bigEndian = false) : m_big(bigEndian) {}

    XSettingsBlock &integer(const QByteArray &name, quint32 value)
    {
        header(0, name);
        card32(value);
        ++m_count;
        return *this;
    }
    XSettingsBlock &string(const QByteArray &name, const QByteArray &value)
    {
        header(1, name);
        // The length written is that of the bare value. The zeros that padded() adds after it are
        // not counted, so a reader has to round up by itself to find the next setting.
        card32(quint32(value.size()));
        padded(value);
        ++m_count;
        return *this;
    }
    XSettingsBlock &colour(const QByteArray &name)
    {
        header(2, name);
        // A colour value is eight bytes with no length in front. Eight is already a multiple of
        // four, so no padding follows.
        m_settings.append(8, '\x7f');
        ++m_count;
        return *this;
    }
    // Puts the twelve-byte head before the settings gathered so far: the order byte, three unused
    // bytes, the serial and the count. A second builder with the same byte order is used just to
    // encode the two numbers, so this object stays unchanged.
    QByteArray bytes() const
    {
        QByteArray block(1, m_big ? '\1' : '\0');
        block.append(3, '\0');
        XSettingsBlock start(m_big);
        start.card32(7); // serial
        start.card32(m_count);
        return block + start.m_settings + m_settings;
    }

private:
    void header(char type, const QByteArray &name)
    {
        m_settings.append(type);
        m_settings.append('\0');
        // As with string values, the name's length leaves out its padding. "Net/ThemeName" is
        // written as 13 but takes 16 bytes, which makes its whole header 1 + 1 + 2 + 16 + 4 = 24
        // bytes.
        card16(quint16(name.size()));
        padded(name);
        card32(1); // last change
    }
    void card16(quint16 value)
    {
        char bytes[2];
        m_big ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        m_settings.append(bytes, 2);
    }
    void card32(quint32 value)
    {
        char bytes[4];
        m_big ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        m_settings.append(bytes, 4);
    }
    void padded(const QByteArray &text)
    {
        m_settings.append(text);
        // The outer remainder keeps a text that already fits from gaining four zeros: 13 bytes get
        // 3, while 12 bytes get (4 - 0) % 4 = 0.
        m_settings.append((4 - text.size() % 4) % 4, '\0');
    }

    bool m_big;
    quint32 m_count = 0;
    QByteArray m_settings;
};

TEST(DesktopColorScheme, FindsTheThemeNameAmongTheManagersSettings)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MSBFirst" : "LSBFirst");
        // The theme name comes last, so the reader must step over one setting of each type first.
        // "Sans 10" has seven bytes, so a reader that forgets the padding byte loses its place.
        const QByteArray block = XSettingsBlock(big)
                                     .integer("Net/DoubleClickTime", 400)
                                     .colour("Gtk/ColorPalette")
                                     .string("Gtk/FontName", "Sans 10")
                                     .string("Net/ThemeName", "Greybird-dark")
                                     .bytes();
        EXPECT_EQ(DesktopColorScheme::themeNameFromXSettings(block), u"Greybird-dark"_s);
    }
    EXPECT_EQ(DesktopColorScheme::themeNameFromXSettings(XSettingsBlock().string("Net/IconThemeName", "elementary").bytes()),
              std::nullopt);
}

// A block that ends early or claims more than it holds is read no further.
TEST(DesktopColorScheme, AMalformedBlockGivesNothing)
{
    const QByteArray whole = XSettingsBlock().string("Net/ThemeName", "Adwaita-dark").bytes();
    // The block is 12 + 24 + 4 + 12 = 52 bytes and ends with the value itself, not padding, so
    // even the cut at 51 loses part of the theme name.
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_EQ(DesktopColorScheme::themeNameFromXSettings(whole.left(length)), std::nullopt) << length;
    QByteArray lying = whole;
    // Byte 8 is the low byte of the count in this little-endian block.
    lying[8] = '\x50'; // eighty settings
    lying.chop(4);
    EXPECT_EQ(DesktopColorScheme::themeNameFromXSettings(lying), std::nullopt);
    QByteArray unknownType = whole;
    // Byte 12, right after the head, is the type of the first setting.
    unknownType[12] = '\x09';
    EXPECT_EQ(DesktopColorScheme::themeNameFromXSettings(unknownType), std::nullopt);
}

struct IniCase {
    std::string name;
    QByteArray ini;
    std::optional<ColorScheme> scheme;
};

// GoogleTest finds this by its name and prints the case's name where it would otherwise dump the
// struct's bytes.
void PrintTo(const IniCase &c, std::ostream *os) { *os << c.name; }

class SettingsIni : public ::testing::TestWithParam<IniCase> {};

TEST_P(SettingsIni, DecidesTheScheme)
{
    EXPECT_EQ(DesktopColorScheme::of(DesktopColorScheme::fromSettingsIni(GetParam().ini)), GetParam().scheme);
}

// An explicit 0 with no theme name still means light, while a file that sets neither key gives no
// answer, so the palette can decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsIni,
    ::testing::Values(
        IniCase{"preferDark", "[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-theme-name=Adwaita\n", ColorScheme::dark},
        IniCase{"preferDarkTrue", "[Settings]\ngtk-application-prefer-dark-theme = true\n", ColorScheme::dark},
        IniCase{"darkThemeName", "[Settings]\ngtk-theme-name=Arc-Dark\n", ColorScheme::dark},
        IniCase{"quotedLightTheme", "[Settings]\ngtk-theme-name=\"Breeze\"\n", ColorScheme::light},
        IniCase{"preferLightOnly", "[Settings]\ngtk-application-prefer-dark-theme=0\n", ColorScheme::light},
        IniCase{"otherGroup", "[Other]\ngtk-theme-name=Adwaita-dark\n", std::nullopt},
        IniCase{"commentsOnly", "# gtk-theme-name=Adwaita-dark\n[Settings]\n; nothing\n", std::nullopt},
        IniCase{"empty", "", std::nullopt}),
    nuvora::test::CaseName());

// Without the portal the desktop's setting decides before the palette does; the
// palette decides where the desktop sets nothing.
TEST(DesktopColorScheme, TheLookTakesItBeforeThePalette)
{
    // The palette belongs to the whole application, so it is put back at the end. The checks
    // between are EXPECTs, which do not return early and skip that.
    const QPalette saved = QApplication::palette();
    QPalette light = saved;
    // A white window colour stands for light, so a dark result can come only from the function
    // passed in.
    light.setColor(QPalette::Window, Qt::white);
    QApplication::setPalette(light);
    const QDBusConnection noBus(u"not-connected"_s);
    EXPECT_EQ(SystemLook(noBus, [] { return std::optional(ColorScheme::dark); }).colorScheme(), ColorScheme::dark);
    EXPECT_EQ(SystemLook(noBus, [] { return std::optional<ColorScheme>(); }).colorScheme(), ColorScheme::light);
    QApplication::setPalette(saved);
}

} // namespace

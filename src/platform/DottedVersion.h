#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace nuvora {

// A version written as decimal numbers joined by dots ("0.1.1", "2.10"), compared
// number by number, any number of digits each; a missing trailing number counts as 0,
// so "1.2" and "1.2.0" are the same version.
class DottedVersion {
public:
    static constexpr qsizetype maxLength = 64;

    // None unless the text, blanks around it aside, is such a version of at most
    // maxLength characters.
    static std::optional<DottedVersion> parse(QStringView text);

    // As written, without the blanks around it.
    const QString &text() const { return m_text; }

    friend std::strong_ordering operator<=>(const DottedVersion &a, const DottedVersion &b);
    friend bool operator==(const DottedVersion &a, const DottedVersion &b)
    {
        return (a <=> b) == std::strong_ordering::equal;
    }

private:
    QString m_text;
    QList<QString> m_numbers; // digits without leading zeros ("" for 0)
};

} // namespace nuvora

#pragma once

#include "kit/ColorScheme.h"
#include "settings/TransferDuotoneIcon.h"

#include <QWidget>

class QLineEdit;

namespace nuvora {

class TextLabel;
class NuvoraFieldChrome;
class TransferGlyphView;

// A titled password field of the transfer sheet: the title (medium, secondary) over
// a box `boxHeight` high holding a glyph (lock or check) and a masked field whose
// text, prompt (at `promptOpacity`), caret and selection are white on a dark sheet
// and black on a light one. The box is an input region, a press anywhere in it puts
// the focus in the field, and it wears the field chrome (not compact) focused
// exactly while the field has the focus. Takes the width it is offered.
class PasswordEntry final : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 42;
    static constexpr qreal promptOpacity = 0.58;

    PasswordEntry(const QString &title, const QString &placeholder, TransferIconKind glyph, QWidget *parent = nullptr);

    // White on a dark sheet, black otherwise.
    static QColor fieldColor(ColorScheme scheme);

    QString text() const;
    void clear();
    bool hasFieldFocus() const;

    QLineEdit *field() const { return m_field; }
    NuvoraFieldChrome *box() const { return m_box; }
    TextLabel *titleLabel() const { return m_title; }
    TransferGlyphView *glyph() const { return m_glyph; }

Q_SIGNALS:
    void textChanged();
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restyle();

    TextLabel *m_title;
    NuvoraFieldChrome *m_box;
    TransferGlyphView *m_glyph;
    QLineEdit *m_field;
};

} // namespace nuvora

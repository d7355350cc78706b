#pragma once

#include "kit/NuvoraFieldChrome.h"

class QLineEdit;

namespace nuvora {

class UiBus;

// The whole treatment of a small single-line field, as the nickname of a settings
// account row has it: the field `padding` in from each side of a box at least
// `leastHeight` high, the box an input region (a press in it keeps editing alive), the
// compact rounded chrome that shows whether the field has keyboard focus, and the field
// giving up its focus whenever editing is asked to end on the bus it is given
// (UiBus endEditing), whatever window that names. A field that is not being edited shows
// the start of its text.
//
// The text stands on one baseline whatever it holds (Chinese characters as high as
// Latin capitals), which the field places itself: keep its vertical alignment.
// The field's font, text and signals are the caller's:
//     auto *nickname = new NuvoraFieldFeedback(bus);
//     nickname->field()->setPlaceholderText(u"工作账号 / 个人账号"_s);
class NuvoraFieldFeedback final : public NuvoraFieldChrome {
    Q_OBJECT
public:
    // Wraps `field` (made here when null); it loses its frame and background.
    explicit NuvoraFieldFeedback(UiBus &bus, QLineEdit *field = nullptr, QWidget *parent = nullptr);
    ~NuvoraFieldFeedback() override;

    static constexpr int padding = 6;
    static constexpr int leastHeight = 27;

    QLineEdit *field() const { return m_field; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeText();

    QLineEdit *m_field;
};

} // namespace nuvora

#pragma once

#include "settings/TransferMode.h"

#include <QWidget>

namespace nuvora {

class TextLabel;
class TransferGlyphView;

// The head of the transfer sheet: the mode's glyph in a square tile of the surface
// colour with continuous corners, beside the mode's title (large, semibold) over its
// subtitle (small, secondary, wrapping).
class TransferSheetHeader final : public QWidget {
    Q_OBJECT
public:
    explicit TransferSheetHeader(TransferMode mode, QWidget *parent = nullptr);

    static QString title(TransferMode mode);
    static QString subtitle(TransferMode mode);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    class Tile;

    TextLabel *m_title;
    TextLabel *m_subtitle;
};

} // namespace nuvora

#pragma once

#include "core/Provider.h"
#include "kit/ColorScheme.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace nuvora {

// The square provider tile at the head of every account: the "terminal" symbol on
// an accent tile for Codex, the "asterisk" in the Claude colour on an orange tint for
// Claude. Inside a highlighted kit control (hovered or pressed) both take the
// control's label colour instead. A `side` square, decorative: what is around it names the
// provider.
class ProviderBadge final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 34;

    struct Colors {
        QColor tile;
        QColor glyph;
        bool operator==(const Colors &other) const = default;
    };

    // The first that applies: inside an active control, its foreground (ink when it
    // publishes none) for the glyph and at 0.12 for the tile; Claude; Codex.
    static Colors colors(Provider provider, bool controlActive, const std::optional<QColor> &controlForeground,
                         ColorScheme scheme);

    explicit ProviderBadge(Provider provider, QWidget *parent = nullptr);

    Provider provider() const { return m_provider; }
    void setProvider(Provider provider);
    // The colours where the badge sits now.
    Colors colors() const;

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Provider m_provider;
};

} // namespace nuvora

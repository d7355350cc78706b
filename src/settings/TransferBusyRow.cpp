/*
 * Puts a spinner and a fixed text side by side; the row itself does not start or stop the spinner,
 * and isSpinning() just passes on the spinner's answer.
 */
#include "settings/TransferBusyRow.h"

#include "kit/ActivityIndicator.h"
#include "kit/AppFont.h"
#include "kit/TextLabel.h"

#include <QHBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal labelSize = 10;
constexpr int spacing = 8;
// The spokes below reach 7 points from the centre, 14 across, which leaves 1 point free on each
// side. With twelve spokes in 1000 ms, a step takes about 83 ms.
constexpr qreal spinnerSide = 16;

// Twelve spokes between 4 and 7 points from the centre, secondary, the brightest one
// stepping round once a second.
const ActivityIndicator::Look spinnerLook{
    .spokes = 12, .turnMs = 1000, .inner = 4, .outer = 7, .width = 1.6, .style = ForegroundStyle::secondary};

} // namespace

TransferBusyRow::TransferBusyRow(QWidget *parent)
    : QWidget(parent), m_spinner(new ActivityIndicator(spinnerSide, spinnerLook)),
      m_label(new TextLabel(u"正在安全处理，请稍候…"_s, labelSize, AppFont::regular))
{
    m_label->setForeground(ForegroundStyle::secondary);
    m_label->setWordWrap(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
}

bool TransferBusyRow::isSpinning() const { return m_spinner->isSpinning(); }

} // namespace nuvora

#include "moc_TransferBusyRow.cpp"

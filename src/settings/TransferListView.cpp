#include "settings/TransferListView.h"

#include "kit/NuvoraMenuScrollChrome.h"

#include <QVBoxLayout>

#include <algorithm>

namespace nuvora {

TransferListView::TransferListView(int spacing, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    NuvoraMenuScrollChrome::apply(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_column->addStretch(1);
    setWidget(content);
    // The area fills its content's background on taking it; the card shows through.
    content->setAutoFillBackground(false);
}

void TransferListView::addRow(QWidget *row, Qt::Alignment alignment)
{
    // Before the stretch that keeps the rows at the top.
    m_column->insertWidget(m_column->count() - 1, row, 0, alignment);
}

void TransferListView::clear()
{
    while (m_column->count() > 1) {
        QLayoutItem *item = m_column->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void TransferListView::fitRows(qsizetype rows, int rowHeight, int cap)
{
    setFixedHeight(int(std::min<qsizetype>(rows * rowHeight, cap)));
}

} // namespace nuvora

#include "moc_TransferListView.cpp"

#include "ui/workspace/text_cell.hpp"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace zelkora {

namespace {
constexpr int LINE_EDIT_MARGIN = 2;  // QLineEdit's own space between its contents and the text
}  // namespace

QRect TextCell::textRect() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins()).adjusted(LINE_EDIT_MARGIN, 0, -LINE_EDIT_MARGIN, 0);
}

bool TextCell::isElided() const {
    return !text().isEmpty() && fontMetrics().horizontalAdvance(text()) > textRect().width();
}

void TextCell::paintEvent(QPaintEvent* event) {
    if (hasFocus() || !isElided()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The frame as the line edit draws it, and the text from its start to the "…".
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect r = textRect();
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

bool TextCell::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this, rect());
        else
            QToolTip::hideText();
        return true;
    }
    return QLineEdit::event(event);
}

}  // namespace zelkora

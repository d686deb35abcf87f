/*
 * Reads and writes dates as strict "yyyy-MM-dd" text and builds the pop-up date picker on top of
 * that. DateField keeps its value as plain text, shows it on a picker button and, on a click,
 * opens a PopupFrame holding a MonthCalendar, which draws a six-week grid of day buttons from its
 * shown month and its selected day. A day click, the Today button and outside calls all go through
 * setValue, which redraws the button and moves an open calendar to the new selection. Only
 * change() goes on to call the onChange_ callback, so values loaded from outside are not echoed
 * back. Both widgets redraw through followTheme, because their colours are written into style
 * sheets.
 */
#include "ui/dialogs/date_field.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/i18n/translate.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/popup_frame.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {
namespace {

// The same format is used to read the value and to write it, so text from Today or from a calendar
// click always passes readDateText.
const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd");

}  // namespace

std::optional<QDate> readDateText(const QString& text) {
    // The pattern fixes the shape (four, two and two digits, nothing before or after), and
    // fromString then checks that the numbers name a real day; the static regex is compiled once.
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    const QDate d = QDate::fromString(text, DATE_FORMAT);
    // Text of the right shape can still be no date: "2023-02-30" matches the pattern but gives an
    // invalid QDate, so the result is none.
    if (!d.isValid()) return std::nullopt;
    return d;
}

// ---- MonthCalendar -----------------------------------------------------------------------------

MonthCalendar::MonthCalendar(AppStore& store, const std::string& locale, QWidget* parent)
    : QWidget(parent),
      locale_(locale),
      qlocale_(isChineseLocale(locale) ? QLocale(QLocale::Chinese, QLocale::China)
                                       : QLocale(QLocale::English, QLocale::UnitedStates)),
      firstDay_(isChineseLocale(locale) ? Qt::Monday : Qt::Sunday) {
    // Lays out a header row (previous, title, next), a row of weekday labels and a 6×7 grid of day
    // buttons; rebuild() fills in all of their text and colours.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    previous_ = new QPushButton(this);
    next_ = new QPushButton(this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("calendarTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont tf = title_->font();
    tf.setPixelSize(12);
    tf.setWeight(QFont::Medium);
    title_->setFont(tf);
    for (QPushButton* b : {previous_, next_}) {
        b->setFixedSize(28, 28);
        styleOutlineButton(b, store, 28);
        // Appended after styleOutlineButton so the outline style is kept and only the padding is
        // cleared, which leaves room for the 16 px chevron in the 28 px button.
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QAbstractButton { padding: 0px; }"));
    }
    // The chevron icons are repainted in the palette's foreground colour at the screen's pixel
    // ratio each time the theme changes.
    followTheme(this, store, [this] {
        const QColor c = currentPalette().foreground;
        previous_->setIcon(QIcon(lucidePixmap(QStringLiteral("chevron-left"), c, 16, devicePixelRatioF())));
        next_->setIcon(QIcon(lucidePixmap(QStringLiteral("chevron-right"), c, 16, devicePixelRatioF())));
    });
    previous_->setAccessibleName(catalogueText(locale_, "date.previousMonth"));
    next_->setAccessibleName(catalogueText(locale_, "date.nextMonth"));
    connect(previous_, &QPushButton::clicked, this, [this] {
        // month_ is always the 1st, so one month back from 2024-01-01 lands on 2023-12-01 and the
        // year rolls over by itself.
        const QDate p = month_.addMonths(-1);
        showMonth(p.year(), p.month());
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        const QDate n = month_.addMonths(1);
        showMonth(n.year(), n.month());
    });
    head->addWidget(previous_);
    head->addWidget(title_, 1);
    head->addWidget(next_);
    column->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // Row 0 of the grid holds the seven weekday labels; their text is set in rebuild() because it
    // depends on firstDay_.
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setPixelSize(11);
        label->setFont(f);
        weekdays_ << label;
        grid->addWidget(label, 0, i);
    }
    // 42 buttons are six weeks, enough for any month: with 31 days starting in the last column,
    // the offset of 6 plus 31 days is 37 cells, more than five rows of 35.
    for (int i = 0; i < 42; ++i) {
        auto* b = new QPushButton(this);
        b->setFixedSize(32, 32);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // The button's date is read from its property when it is clicked, so the same 42 buttons
        // serve every month that rebuild() shows.
        connect(b, &QPushButton::clicked, this, [this, b] { emit dayClicked(b->property("date").toDate()); });
        days_ << b;
        // Days start at row 1, below the weekdays: i = 9 goes to row 2, column 2.
        grid->addWidget(b, 1 + i / 7, i % 7);
    }
    column->addLayout(grid);
    const QDate today = QDate::currentDate();
    // Until a date is selected, the calendar opens on the current month.
    month_ = QDate(today.year(), today.month(), 1);
    // The day colours are written into each button's style sheet, so every theme change has to
    // rebuild them.
    followTheme(this, store, [this] { rebuild(); });
}

void MonthCalendar::setSelected(std::optional<QDate> date) {
    selected_ = date;
    // A date moves the view to its month; none clears the selection and keeps the month that is
    // shown.
    if (date) month_ = QDate(date->year(), date->month(), 1);
    rebuild();
}

void MonthCalendar::showMonth(int year, int month) {
    month_ = QDate(year, month, 1);
    rebuild();
}

QString MonthCalendar::title() const {
    // The month title's format comes from the locale's catalogue, so English and Chinese order and
    // name the parts in their own way.
    return qlocale_.toString(month_, catalogueText(locale_, "date.monthTitleFormat"));
}

void MonthCalendar::rebuild() {
    const ThemePalette& pal = currentPalette();
    title_->setText(title());
    for (int i = 0; i < 7; ++i) {
        // Maps the column to Qt's Monday=1..Sunday=7 numbering, starting from firstDay_. With
        // Sunday (7) first, column 0 gives (6+0)%7+1 = 7 and column 1 gives (6+1)%7+1 = 1, Monday.
        const int day = (static_cast<int>(firstDay_) - 1 + i) % 7 + 1;
        // Chinese uses the narrow day names; English cuts the short names to two letters, as in
        // "Su" or "Mo".
        weekdays_[i]->setText(isChineseLocale(locale_) ? qlocale_.dayName(day, QLocale::NarrowFormat)
                                                       : qlocale_.dayName(day, QLocale::ShortFormat).left(2));
        weekdays_[i]->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(pal.mutedForeground)));
    }
    // The first shown day: the start of the week that holds the 1st.
    const int offset = (month_.dayOfWeek() - static_cast<int>(firstDay_) + 7) % 7;
    // For a month starting on a Wednesday (3) with Sunday (7) first, (3−7+7)%7 = 3, so three days
    // of the previous month come first; with Monday first it is (3−1+7)%7 = 2.
    QDate d = month_.addDays(-offset);
    const QDate today = QDate::currentDate();
    for (QPushButton* b : days_) {
        b->setProperty("date", d);
        b->setText(QString::number(d.day()));
        b->setAccessibleName(qlocale_.toString(d, QLocale::LongFormat));
        // Comparing the month number alone is enough: the 42 days reach only into the months on
        // either side of month_, and neither has its number.
        const bool outside = d.month() != month_.month();
        const bool isSelected = selected_ && *selected_ == d;
        QColor bg = Qt::transparent;
        QColor fg = outside ? pal.mutedForeground : pal.foreground;
        // The selected day's colours win over today's when they are the same day.
        if (isSelected) {
            bg = pal.primary;
            fg = pal.primaryForeground;
        } else if (d == today) {
            bg = pal.accent;
            fg = pal.accentForeground;
        }
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 0px;"
                           " font-size: 12px; padding: 0px; min-width: 0px; }"
                           "QPushButton:hover { background: %3; }")
                .arg(cssColour(bg), cssColour(fg), cssColour(isSelected ? pal.primary : pal.accent)));
        b->setProperty("selected", isSelected);
        d = d.addDays(1);
    }
}

// ---- DateField ---------------------------------------------------------------------------------

DateField::DateField(AppStore& store, const std::string& locale, QWidget* parent)
    : QWidget(parent), store_(store), locale_(locale) {
    // The picker button stretches to fill the row, and the Today button keeps its natural width
    // beside it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    picker_ = new QPushButton(this);
    styleOutlineButton(picker_, store_, 32);
    picker_->setAccessibleName(QString::fromStdString(translate(locale_, "chainHeader.date")));
    today_ = new QPushButton(QString::fromStdString(translate(locale_, "chainHeader.today")), this);
    styleOutlineButton(today_, store_, 32);
    row->addWidget(picker_, 1);
    row->addWidget(today_);
    connect(picker_, &QPushButton::clicked, this, &DateField::openPopup);
    connect(today_, &QPushButton::clicked, this,
            [this] { change(QDate::currentDate().toString(DATE_FORMAT)); });
    followTheme(this, store_, [this] { refresh(); });
}

void DateField::setValue(const QString& value) {
    // The value is kept exactly as given, even when it is no date; refresh() decides what the
    // button shows.
    value_ = value;
    refresh();
    // calendar_ is a QPointer, so this is skipped when no pop-up has been opened or its calendar
    // is gone; setSelected also moves the calendar to the value's month.
    if (calendar_) calendar_->setSelected(readDateText(value_));
}

void DateField::change(const QString& value) {
    // Unlike setValue alone, this also tells the owner, which is why user actions come here and
    // loaded values do not.
    setValue(value);
    if (onChange_) onChange_(value_);
}

void DateField::refresh() {
    const ThemePalette& pal = currentPalette();
    const auto date = readDateText(value_);
    picker_->setText(date ? date->toString(DATE_FORMAT)
                          : QString::fromStdString(translate(locale_, "chainHeader.datePlaceholder")));
    // The placeholder is muted only for an empty value; an unreadable date shows it in the text colour.
    const QColor text = value_.isEmpty() ? pal.mutedForeground : pal.foreground;
    picker_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 0px; padding: 0px 10px; text-align: left;"
                                          " font-size: 12px; font-weight: 400; }"
                                          "QPushButton:hover { background: %4; }"
                                          "QPushButton:focus { border-color: %5; }")
                               .arg(cssColour(pal.background), cssColour(text), cssColour(pal.input),
                                    cssColour(pal.accent), cssColour(pal.ring)));
    // The calendar icon uses the same colour as the text, so it is muted together with it.
    picker_->setIcon(QIcon(lucidePixmap(QStringLiteral("calendar"), text, 14, devicePixelRatioF())));
    picker_->setIconSize(QSize(14, 14));
}

void DateField::openPopup() {
    // Only one pop-up is kept: an earlier one is closed before the new one replaces it in popup_.
    if (popup_) popup_->close();
    auto* popup = new PopupFrame(this);
    popup_ = popup;
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* calendar = new MonthCalendar(store_, locale_, popup);
    calendar_ = calendar;
    // The calendar opens on the value's month, or on the current month when the value reads as no
    // date.
    calendar->setSelected(readDateText(value_));
    // Clicking the selected day clears the date; the calendar stays open.
    connect(calendar, &MonthCalendar::dayClicked, this, [this](const QDate& day) {
        const auto current = readDateText(value_);
        // With the value "2024-05-10", clicking 10 May gives the empty string and clicking 11 May
        // gives "2024-05-11".
        change(current && *current == day ? QString() : day.toString(DATE_FORMAT));
    });
    layout->addWidget(calendar);
    popup->adjustSize();
    // mapToGlobal turns the point 4 px below the picker's bottom edge into screen coordinates for
    // the pop-up.
    popup->move(picker_->mapToGlobal(QPoint(0, picker_->height() + 4)));
    // Filtering the pop-up's events is what lets eventFilter see its Escape key.
    popup->installEventFilter(this);
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popup_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape closes the calendar only, not the dialog under it.
        popup_->close();
        // Returning true stops the key here, so it goes no further.
        return true;
    }
    // Every other event goes on to its normal handling.
    return QWidget::eventFilter(watched, event);
}

}  // namespace zelkora

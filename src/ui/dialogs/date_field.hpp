// DateField: a date as "yyyy-MM-dd" text (or empty), picked from a month calendar in a pop-up, with
// a Today button beside it.
#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace zelkora {

class AppStore;

// The date that the text gives in the form yyyy-MM-dd, or none.
std::optional<QDate> readDateText(const QString& text);

// The month calendar of the pop-up. English weeks start on Sunday, Chinese on Monday.
class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    // In the palette the store puts in force.
    MonthCalendar(AppStore& store, const std::string& locale, QWidget* parent = nullptr);
    void setSelected(std::optional<QDate> date);
    void showMonth(int year, int month);

signals:
    void dayClicked(const QDate& date);

private:
    void rebuild();
    QString title() const;

    std::string locale_;
    QLocale qlocale_;
    Qt::DayOfWeek firstDay_;
    QDate month_;
    std::optional<QDate> selected_;
    QLabel* title_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QList<QLabel*> weekdays_;
    QList<QPushButton*> days_;
};

class DateField : public QWidget {
    Q_OBJECT
public:
    DateField(AppStore& store, const std::string& locale, QWidget* parent = nullptr);

    QString value() const { return value_; }
    // Shows the value as it is; the button shows the placeholder when it is no date.
    void setValue(const QString& value);
    void setOnChange(std::function<void(const QString&)> f) { onChange_ = std::move(f); }

    void openPopup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(const QString& value);
    void refresh();

    AppStore& store_;
    std::string locale_;
    QString value_;
    QPushButton* picker_ = nullptr;
    QPushButton* today_ = nullptr;
    QPointer<QWidget> popup_;
    QPointer<MonthCalendar> calendar_;
    std::function<void(const QString&)> onChange_;
};

}  // namespace zelkora

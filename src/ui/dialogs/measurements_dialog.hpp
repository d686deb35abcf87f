// MeasurementsDialog: the measured sizes of one part, pasted as text. It reads them as they are
// typed (the reader of core/simulation/measurements_text), shows their count, mean, standard
// deviation and a small histogram, and refuses text it cannot take with a message that names the
// problem and the line. "Use These Values" hands the values on; nothing is stored before it.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/records.hpp"
#include "ui/dialogs/modal_dialog.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelkora {

class MeasurementsHistogram;

class MeasurementsDialog : public ModalDialog {
    Q_OBJECT
public:
    // given: the part's values so far (shown one a line), or none.
    MeasurementsDialog(AppStore& store, const std::string& locale, const Measurements& given,
                       QWidget* window);

    void setOnUse(std::function<void(Measurements)> f) { onUse_ = std::move(f); }

    // Reads the text now rather than after the typing pause.
    void readNow();

signals:
    void finished();

private:
    void read();
    void use();

    std::string locale_;
    QPlainTextEdit* edit_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* mean_ = nullptr;
    QLabel* sd_ = nullptr;
    MeasurementsHistogram* histogram_ = nullptr;
    QPushButton* use_ = nullptr;
    QTimer pause_;
    std::shared_ptr<const std::vector<double>> values_;  // what the text reads as, when it can be taken
    std::function<void(Measurements)> onUse_;
};

}  // namespace zelkora

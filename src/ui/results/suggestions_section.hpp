// The "Suggestions" section of the results: for the active chain the centring shift, the factor
// on every tolerance, and for a picked row part the tolerance that reaches the target Cpk and the
// one that keeps the worst case inside the limits; each with an Apply button that makes one
// undoable step through the store.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "core/solve/suggestions.hpp"

class QComboBox;
class QLabel;
class QPushButton;

namespace zelkora {

class AppStore;

class SuggestionsSection : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionsSection(AppStore& store, QWidget* parent = nullptr);
    // Computes the suggestions of the store's active chain again and shows them.
    void refresh();
    // The chain changed: what is shown is out of date until refreshIfStale() or refresh().
    void markStale() { stale_ = true; }
    bool stale() const { return stale_; }
    void refreshIfStale() {
        if (stale_) refresh();
    }
    void applyTheme();

    // The fields of a row that a part's label in the picker is made from.
    struct LabelSource {
        RowPart part = RowPart::Linear;
        ItemType itemType = ItemType::Linear;
        OptNum no;
        std::string partCode, description, shaftPartCode, shaftDescription;
    };

private:
    struct Line {
        QLabel* title = nullptr;
        QLabel* text = nullptr;
        QPushButton* apply = nullptr;
    };
    Line addLine(const char* objectName);
    void showLine(Line& line, const QString& title, const QString& text, bool canApply);
    const PartSuggestion* pickedPart() const;
    // The counted parts to pick from: the user's pick where it still exists, else the largest.
    void fillPartPicker();
    void applyCentre();
    void applyScale();
    void applyTolerance(bool worstCase);

    AppStore& store_;
    ChainSuggestions suggestions_;
    QLabel* partLabel_ = nullptr;
    QComboBox* part_ = nullptr;
    Line centre_, scale_, target_, worstCase_;
    bool filling_ = false;
    bool stale_ = true;
    // What each of the picker's labels was made from, and in which language.
    std::vector<LabelSource> pickerSources_;
    std::string pickerLocale_;
    std::string pickedRowId_;  // the user's pick, kept across edits
    int pickedPart_ = -1;      // its RowPart
};

}  // namespace zelkora

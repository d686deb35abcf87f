// The Edit menu and its keys: undo and redo of the document (a text field's own undo goes first),
// and the chain's rows through the clipboard as text a spreadsheet takes and gives. The chain
// table's selected rows also take Delete and a context menu (cut, copy, paste, delete, duplicate),
// each action one step.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <string>
#include <vector>

#include "core/clipboard/row_clipboard.hpp"
#include "core/store/app_store.hpp"
#include "ui/host_services.hpp"

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QWidget;

namespace zelkora {

class ChainTable;

class EditActions : public QObject {
    Q_OBJECT
public:
    // window: where the chain table is looked for.
    EditActions(AppStore& store, HostServices& host, QWidget* window);
    ~EditActions() override;

    // Puts the Edit menu into the bar in front of `before` (the View menu).
    void addMenuTo(QMenuBar* bar, QAction* before);
    QMenu* menu() const { return menu_; }

    void undo();
    void redo();
    // The selected rows, or all rows without a selection, as tab-separated text with a head line.
    void copyRows();
    // Rows from the clipboard's text after the selected rows (at the end without a selection),
    // as one step; cells that could not be read are named in one message.
    void pasteRows();
    // A text over a megabyte is read on a worker thread and its rows inserted when it is done.
    void pasteRowsFromText(const std::string& text);
    // The selected rows: copied then removed, removed, or copied in after the last of them.
    void cutRows();
    void deleteRows();
    void duplicateRows();
    // The table's row menu at a point of the screen.
    void showRowMenu(QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // unreadable: the characters of the text that were not UTF-8.
    void insertPasted(PastedRows pasted, std::size_t unreadable);
    bool roomFor(std::size_t count, const QString& title);
    enum class Key { None, Undo, Redo, Copy, Paste, SelectAll, Cut, Delete, Duplicate };
    Key keyOf(const QKeyEvent* key) const;
    bool handledByFocus(Key key, QObject* watched) const;
    ChainTable* table() const;
    std::vector<std::string> selectedRows() const;
    bool inTableOutsideFields(QObject* watched) const;
    void retranslate();

    AppStore& store_;
    HostServices& host_;
    QWidget* window_;
    Subscription subscription_;
    QMenu* menu_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
};

}  // namespace zelkora
